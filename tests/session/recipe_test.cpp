// Recipe text without a window: what parses into which events, the round
// trip through the writer, and every kind of bad recipe with its message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "painter/session/commands.h"
#include "painter/session/recipe.h"
#include "painter/session/settings.h"
#include "tests/support/files.h"

namespace {

// Shared by the tests and overwritten by each parse, so a test must parse before it reads this,
// and a second parse in the same test replaces what the first one left.
Recipe recipe;
// Holds the second reading where a test compares two: the rewritten text in the round trip, and
// the bytes from memory against the same bytes from disk. Parsing into it leaves the first result
// intact for the comparison.
Recipe again;
// One byte more than the longest recipe text, which leaves room for the terminator: the tests read
// the written text as a C string.
char text[maxRecipeText + 1];

// Parses source into the shared recipe under the fixed name "r.recipe", which is why the expected
// messages below begin with that name. A caller that passes message gets the parser's text there,
// replacing what it held.
bool parse(const std::string& source, std::string* message = nullptr)
{
    // Starts empty, so message ends up as an empty string if the parser writes nothing.
    char buffer[1024] = "";
    // The length is passed along with the pointer, so a source with a zero byte inside it reaches
    // the parser whole; a C string would end at that byte, and the zero-byte case below would test
    // a shorter text.
    const bool ok = parse_recipe(source.data(), source.size(), "r.recipe", recipe, buffer,
                                 sizeof buffer);
    if (message != nullptr) {
        *message = buffer;
    }
    return ok;
}

TEST(Recipe, EveryCommandParsesIntoItsEvent)
{
    // The text also varies its layout: header settings in a different order from the one the
    // writer uses, a blank line, blanks before and around a label, one line ending in CR LF, an
    // indented comment, and a last line without a newline. None of these may add or lose an event.
    const std::string source =
        "# a face, painted by hand\n"
        "painter-recipe 1 seed=7 size=640x480 brushes=250\n"
        "\n"
        "menu Face\n"
        "menu slower\n"            // case and the label's trailing blank do not matter
        "   menu  More Opaque  \n"
        "resume\n"
        "paint 240\r\n"
        "pause\n"
        "menu Rotate\n"
        "turn 10 -4\n"
        "leave-rotate\n"
        "resize 1024x768\n"
        "  # done";
    // The checks below read the shared recipe, which means something only after a successful
    // parse, so a failure has to end the test here.
    ASSERT_TRUE(parse(source));
    EXPECT_EQ(recipe.header.width, 640);
    EXPECT_EQ(recipe.header.height, 480);
    EXPECT_EQ(recipe.header.brushes, 250);
    EXPECT_EQ(recipe.header.seed, 7u);
    // One entry for each command line of the source in the same order; the header, blank line and
    // comments yield none. The menu entries pin the command values that the labels resolve to,
    // with "Face" expected as 12.
    const RecipeEvent expected[] = {
        menu_event(12),
        menu_event(slowerCommand),
        menu_event(moreOpaqueCommand),
        plain_event(resumeEvent),
        paint_event(240),
        plain_event(pauseEvent),
        menu_event(rotateCommand),
        turn_event(10, -4),
        plain_event(leaveRotateEvent),
        resize_event(1024, 768),
    };
    const int count = sizeof expected / sizeof expected[0];
    // Ends the test on a different count, so the loop below compares only events that were parsed
    // and pairs each with its own line.
    ASSERT_EQ(recipe.eventCount, count);
    for (int i = 0; i < count; i++) {
        // The kind is compared separately so that a failure shows the two kinds, where same_event
        // gives just true or false.
        EXPECT_EQ(recipe.events[i].kind, expected[i].kind) << i;
        EXPECT_TRUE(same_event(recipe.events[i], expected[i])) << i;
    }
    // The source has a single paint line, so the total is its 240 frames; turns, resizes and menu
    // commands add none.
    EXPECT_EQ(recipe_frames(recipe), 240);
}

TEST(Recipe, WrittenTextReadsBackToTheSameEventsAndText)
{
    std::string source = "painter-recipe 1 size=800x800 brushes=100 seed=1\n";
    for (int i = 0; i < commandCount; i++) {
        const int value = commandTable[i].value;
        // Save Image and exit are refused by the parser, as the bad recipes below show. Rotate is
        // held back because it enters the rotate view, where the next menu line would be refused;
        // it is added after the loop, with its turn and leave-rotate.
        if (value != saveImageCommand && value != exitCommand && value != rotateCommand) {
            source += std::string("menu ") + commandTable[i].label + "\n";
        }
    }
    // The order matters: a recipe starts paused, so resume must precede paint, and pause must
    // precede Rotate, which is refused while painting. The resize comes after the view is left.
    source += "menu Chicken\nresume\npaint 3\npause\nmenu Rotate\nturn -1 2\nleave-rotate\n"
              "resize 9x9\n";
    ASSERT_TRUE(parse(source));
    // The result is the number of characters written, without the terminator; a buffer that is too
    // small gives -1, so the next check also keeps a negative value from becoming a huge size_t.
    const long length = format_recipe(recipe, text, sizeof text);
    ASSERT_GT(length, 0);
    const std::string written(text, static_cast<size_t>(length));
    // Labels are written without their trailing blanks.
    EXPECT_NE(written.find("\nmenu Slower\n"), std::string::npos) << written;
    // A position of 0 means that the written text starts with exactly these two lines. This fixes
    // the order of the header settings, the version 1 that menu commands alone need, and Faster as
    // the first label of the table.
    EXPECT_EQ(written.find("painter-recipe 1 size=800x800 brushes=100 seed=1\nmenu Faster\n"), 0u);
    char message[256];
    // Goes into the second recipe, since the first is still needed for comparing the events and
    // their text.
    ASSERT_TRUE(parse_recipe(text, static_cast<size_t>(length), "w", again, message,
                             sizeof message))
        << message;
    ASSERT_EQ(again.eventCount, recipe.eventCount);
    // Compares the raw bytes of the events, including fields their kind does not use and any
    // padding. Both parses must therefore fill whole events the same way; a field left unset in
    // the parser could fail here though same_event would hold. The counts were found equal first,
    // so one size serves for both arrays.
    EXPECT_EQ(memcmp(again.events, recipe.events, sizeof(RecipeEvent) * recipe.eventCount), 0);
    char second[65536];
    // Writing what was read back must give the same text again, so one pass through the writer
    // already reaches the final spelling. The length is compared first, then the characters.
    ASSERT_EQ(format_recipe(again, second, sizeof second), length);
    EXPECT_EQ(std::string(second), written);
}

TEST(Recipe, TheLargestSeedReadsAndWritesBack)
{
    // The seed is 2^32 - 1, the top of the accepted range. A conversion through a signed 32-bit
    // integer could not hold it, either when reading or when writing.
    ASSERT_TRUE(parse("painter-recipe 1 size=8x8 brushes=1 seed=4294967295\n"));
    EXPECT_EQ(recipe.header.seed, 4294967295u);
    ASSERT_GT(format_recipe(recipe, text, sizeof text), 0);
    EXPECT_STREQ(text, "painter-recipe 1 size=8x8 brushes=1 seed=4294967295\n");
}

TEST(Recipe, WritingIntoTooSmallABufferFails)
{
    ASSERT_TRUE(parse("painter-recipe 1 size=8x8 brushes=1 seed=1\nresume\npaint 5\n"));
    // The header line alone takes 43 characters with its newline, so 20 bytes run out before the
    // first event is reached.
    char small[20];
    // A text that does not fit is reported as -1, so a caller can tell it from a valid length.
    EXPECT_EQ(format_recipe(recipe, small, sizeof small), -1);
}

// One refused recipe. The name only labels a failure; message is the whole expected text with file
// name and line number, compared for equality, so rewording a message in the parser means changing
// its entry here.
struct BadRecipe {
    const char* name;
    // A string with its own length, not a C string, because two entries hold bytes that need an
    // explicit count: "menu Fa\0ce\n" is 11 bytes with the zero inside, and the junk entry is 15
    // bytes of good lines followed by 3 bad ones.
    std::string text;
    const char* message;
};

const std::string header = "painter-recipe 1 size=800x800 brushes=100 seed=1\n";

const BadRecipe badRecipes[] = {
    {"empty file", "", "r.recipe:1: not a recipe: no \"painter-recipe\" header line"},
    {"only comments", "# nothing\n\n", "r.recipe:1: not a recipe: no \"painter-recipe\" header line"},
    {"wrong header word", "painter-recipes 1 size=8x8 brushes=1 seed=1\n",
     "r.recipe:1: not a recipe: the first line must start with \"painter-recipe\""},
    {"command before the header", "paint 4\n",
     "r.recipe:1: not a recipe: the first line must start with \"painter-recipe\""},
    {"no version", "painter-recipe\n", "r.recipe:1: the header has no format version"},
    {"future version", "painter-recipe 3 size=8x8 brushes=1 seed=1\n",
     "r.recipe:1: format version 3 is not 1 or 2, the ones this program reads"},
    {"version zero", "painter-recipe 0 size=8x8 brushes=1 seed=1\n",
     "r.recipe:1: format version 0 is not 1 or 2, the ones this program reads"},
    {"missing seed", "painter-recipe 1 size=8x8 brushes=1\n",
     "r.recipe:1: the header needs size=WxH brushes=N seed=N, each once"},
    {"repeated key", "painter-recipe 1 size=8x8 size=8x8 brushes=1\n",
     "r.recipe:1: unknown or repeated header setting \"size\""},
    {"unknown key", "painter-recipe 1 size=8x8 brushes=1 colour=red\n",
     "r.recipe:1: unknown or repeated header setting \"colour\""},
    {"setting without value", "painter-recipe 1 size brushes=1 seed=1\n",
     "r.recipe:1: header setting \"size\" is not key=value"},
    {"size beyond the limit", "painter-recipe 1 size=200000x8 brushes=1 seed=1\n",
     "r.recipe:1: size \"200000x8\" is not WxH with sides from 1 to 100000"},
    {"zero brushes", "painter-recipe 1 size=8x8 brushes=0 seed=1\n",
     "r.recipe:1: brushes \"0\" is not a whole number from 1 to 65536"},
    {"too many brushes", "painter-recipe 1 size=8x8 brushes=65537 seed=1\n",
     "r.recipe:1: brushes \"65537\" is not a whole number from 1 to 65536"},
    {"negative seed", "painter-recipe 1 size=8x8 brushes=1 seed=-1\n",
     "r.recipe:1: seed \"-1\" is not a whole number from 0 to 4294967295"},
    {"unknown command", header + "menu Face\nresume\npaint 10\njump 3\n",
     "r.recipe:5: unknown command \"jump\""},
    {"unknown menu label", header + "\n\n\n\n\nresume\nmenu Wider!\n",
     "r.recipe:8: unknown menu label \"Wider!\""},
    {"save cannot be replayed", header + "menu Save Image\n",
     "r.recipe:2: menu \"Save Image\" does not change the picture and cannot be replayed"},
    {"exit cannot be replayed", header + "menu [esc] exit\n",
     "r.recipe:2: menu \"[esc] exit\" does not change the picture and cannot be replayed"},
    {"menu without label", header + "menu\n", "r.recipe:2: \"menu\" needs a label"},
    {"negative count", header + "paint -5\n", "r.recipe:2: count -5 is not positive"},
    {"zero count", header + "paint 0\n", "r.recipe:2: count 0 is not positive"},
    {"count not a number", header + "paint lots\n", "r.recipe:2: \"lots\" is not a whole number"},
    {"count with a fraction", header + "paint 2.5\n", "r.recipe:2: \"2.5\" is not a whole number"},
    {"count beyond the limit", header + "paint 100000001\n",
     "r.recipe:2: count 100000001 is beyond the limit of 100000000"},
    {"count too long to be a number", header + "paint 99999999999999999999\n",
     "r.recipe:2: \"99999999999999999999\" is not a whole number"},
    {"frames beyond the limit in all",
     header + "resume\npaint 100000000\npaint 100000000\npaint 100000000\npaint 100000000\n"
              "paint 100000000\npaint 100000000\npaint 100000000\npaint 100000000\n"
              "paint 100000000\npaint 100000000\npaint 1\n",
     "r.recipe:13: more than 1000000000 frames in all"},
    {"paint without count", header + "paint\n", "r.recipe:2: \"paint\" takes one count of frames"},
    {"pause with argument", header + "pause now\n", "r.recipe:2: \"pause\" takes no argument"},
    {"turn beyond the limit", header + "turn 10001 0\n",
     "r.recipe:2: turn 10001 is beyond the limit of 10000 pixels"},
    {"turn with one offset", header + "turn 5\n", "r.recipe:2: \"turn\" takes two offsets, dx and dy"},
    {"resize without size", header + "resize big\n", "r.recipe:2: \"resize\" takes the new size as WxH"},
    {"binary junk", header + std::string("resume\npaint 3\n\x01\x02\xff", 18),
     "r.recipe:4: not text (a control byte)"},
    {"a zero byte", header + std::string("menu Fa\0ce\n", 11), "r.recipe:2: not text (a control byte)"},
    {"line too long", header + "menu " + std::string(600, 'x') + "\n", "r.recipe:2: line too long"},
    // Lines a window could not have recorded where they stand.
    {"painting while paused", header + "menu Face\npaint 5\n",
     "r.recipe:3: \"paint\" while paused: \"resume\" comes first"},
    {"painting after a pause", header + "resume\npaint 5\npause\npaint 5\n",
     "r.recipe:5: \"paint\" while paused: \"resume\" comes first"},
    {"painting in the rotate view", header + "menu Rotate\npaint 300\n",
     "r.recipe:3: \"paint\" in the rotate view: \"leave-rotate\" comes first"},
    {"resuming in the rotate view", header + "menu Rotate\nresume\npaint 300\n",
     "r.recipe:3: \"resume\" in the rotate view, where the space bar does nothing"},
    {"pausing in the rotate view", header + "menu Rotate\nturn 3 4\npause\n",
     "r.recipe:4: \"pause\" in the rotate view, where the space bar does nothing"},
    {"pausing while paused", header + "pause\n", "r.recipe:2: \"pause\" while paused"},
    {"resuming while painting", header + "resume\npaint 2\nresume\n",
     "r.recipe:4: \"resume\" while painting"},
    {"turning outside the rotate view", header + "turn 40 -12\n",
     "r.recipe:2: \"turn\" outside the rotate view: \"menu Rotate\" comes first"},
    {"turning after leaving the rotate view", header + "menu Rotate\nturn 1 1\nleave-rotate\nturn 1 1\n",
     "r.recipe:5: \"turn\" outside the rotate view: \"menu Rotate\" comes first"},
    {"leaving a rotate view not entered", header + "leave-rotate\n",
     "r.recipe:2: \"leave-rotate\" outside the rotate view: \"menu Rotate\" comes first"},
    {"a menu in the rotate view", header + "menu Rotate\nmenu Wider\n",
     "r.recipe:3: menu \"Wider\" in the rotate view, where no menu is shown"},
    {"rotate while painting", header + "resume\npaint 9\nmenu Rotate\n",
     "r.recipe:4: menu \"Rotate\" while painting: it is chosen while paused"},
    // Settings by value.
    {"unknown setting", header + "set wideness 2\n", "r.recipe:2: unknown setting \"wideness\""},
    {"setting without value", header + "set width\n",
     "r.recipe:2: \"set\" takes a setting's name and its value"},
    {"setting with two values", header + "set width 0.1 0.2\n",
     "r.recipe:2: \"set\" takes a setting's name and its value"},
    {"setting out of range", header + "set opacity 11\n",
     "r.recipe:2: opacity \"11\" is not 0 to 10"},
    {"negative setting", header + "set width -0.01\n", "r.recipe:2: width \"-0.01\" is not 0 to 1"},
    {"setting not a number", header + "set jitter lots\n",
     "r.recipe:2: jitter \"lots\" is not 0 to 100"},
    {"setting not finite", header + "set jitter nan\n", "r.recipe:2: jitter \"nan\" is not 0 to 100"},
    {"setting infinite", header + "set attraction inf\n",
     "r.recipe:2: attraction \"inf\" is not 0 to 10"},
    {"setting beyond a float", header + "set width 1e999\n",
     "r.recipe:2: width \"1e999\" is not 0 to 1"},
    {"whole setting with a fraction", header + "set mosaic 0.5\n",
     "r.recipe:2: mosaic \"0.5\" is not a whole number 0 to 1"},
    {"setting with junk after the number", header + "set width 0.1x\n",
     "r.recipe:2: width \"0.1x\" is not 0 to 1"},
    {"setting in the rotate view", header + "menu Rotate\nset width 0.1\n",
     "r.recipe:3: \"set width\" in the rotate view, where no menu is shown"},
    // A tab is text, but shows as an escape in the message.
    {"tab inside a label", header + "menu Fa\tce\n", "r.recipe:2: unknown menu label \"Fa\\tce\""},
    {"tab inside a refused label", header + "menu Save\tImage\n",
     "r.recipe:2: unknown menu label \"Save\\tImage\""},
    // A submenu is not a command; both spellings of Transparency say so.
    {"submenu", header + "menu Transparency\n",
     "r.recipe:2: \"Transparency\" is a submenu; give one of its entries: More Transparent, More Opaque"},
    {"submenu as the menu spells it", header + "menu transparancy  \n",
     "r.recipe:2: \"transparancy\" is a submenu; give one of its entries: More Transparent, More Opaque"},
    {"speed submenu", header + "menu Speed\n",
     "r.recipe:2: \"Speed\" is a submenu; give one of its entries: Faster, Slower"},
    {"background without colour", header + "background\n",
     "r.recipe:2: \"background\" takes one colour, #rrggbb or R,G,B from 0 to 255"},
    {"background not a colour", header + "background #12345g\n",
     "r.recipe:2: \"background\" takes one colour, #rrggbb or R,G,B from 0 to 255"},
    {"background beyond a byte", header + "background 0,256,0\n",
     "r.recipe:2: \"background\" takes one colour, #rrggbb or R,G,B from 0 to 255"},
    {"background in the rotate view", header + "menu Rotate\nbackground #000000\n",
     "r.recipe:3: \"background\" in the rotate view, where no menu is shown"},
    {"painting right after a background", header + "resume\npaint 3\nbackground #ffffff\npaint 3\n",
     "r.recipe:5: \"paint\" while paused: \"resume\" comes first"},
};

// A setting reads as the float its text is, and is written back as the
// shortest text of that float, in a version-2 recipe; without one the
// recipe stays version 1.
TEST(Recipe, SettingsReadAndWriteBackAsTheSameFloats)
{
    // Faster's step length is no short decimal: its nine digits read back.
    const float faster = 0.02f * 1.6f;
    char fasterText[32];
    // The same text goes into the source and the expected output below, so the test does not spell
    // out the digits itself.
    format_setting_value(faster, fasterText, sizeof fasterText);
    // Exact equality is intended: the text has to lead back to the identical float, not to a near
    // one.
    EXPECT_EQ(strtof(fasterText, nullptr), faster) << fasterText;
    // The header says version 1, and set lines are still read under it; the version in the written
    // text follows from the events and not from the header that was parsed.
    ASSERT_TRUE(parse(header + "set width 0.05\nset jitter 1e-3\nset surface-only 1\n"
                               "set step-length " + fasterText + "\nset opacity 10\n"
                               "resume\npaint 2\npause\n"));
    // Five settings, then resume, paint and pause.
    ASSERT_EQ(recipe.eventCount, 8);
    EXPECT_EQ(recipe.events[0].kind, setEvent);
    // Compared with a float literal, because the double 0.05 differs from the float nearest to it
    // and the check would fail.
    EXPECT_EQ(recipe.events[0].value, 0.05f);
    EXPECT_EQ(recipe.events[1].value, 0.001f);
    EXPECT_EQ(recipe.events[2].value, 1.0f);
    EXPECT_EQ(recipe.events[3].value, faster);
    ASSERT_GT(format_recipe(recipe, text, sizeof text), 0);
    // 1e-3 comes back as 0.001, so the writer works from the stored float and does not keep the
    // spelling that was read. The opacity value is checked only through this text.
    EXPECT_EQ(std::string(text), "painter-recipe 2 size=800x800 brushes=100 seed=1\nset width 0.05\n"
                                 "set jitter 0.001\nset surface-only 1\nset step-length " +
                                     std::string(fasterText) + "\nset opacity 10\n"
                                 "resume\npaint 2\npause\n");
    // Replaces the recipe above with one that changes a setting by a menu command alone, which
    // version 1 can express.
    ASSERT_TRUE(parse(header + "menu Wider\nresume\npaint 2\npause\n"));
    ASSERT_GT(format_recipe(recipe, text, sizeof text), 0);
    // Only the first 17 characters are compared: the 14 of the header word, a blank, the version
    // digit and the blank after it, so that a version such as 10 would not match.
    EXPECT_EQ(std::string(text).compare(0, 17, "painter-recipe 1 "), 0) << text;
}

// A background line is a Clean onto its colour, read in either spelling and
// written as #rrggbb in a version-2 recipe.
TEST(Recipe, BackgroundLinesReadAndWriteBack)
{
    // The second resume is needed because a background line leaves the recipe paused. The two
    // colours use the two accepted spellings, the second in mixed case.
    ASSERT_TRUE(parse(header + "resume\npaint 2\nbackground 32,48,255\nresume\npaint 1\n"
                               "background #FFfe00\n"));
    ASSERT_EQ(recipe.eventCount, 6);
    EXPECT_EQ(recipe.events[2].kind, backgroundEvent);
    // The colour is packed with red in the highest of the three bytes: 32 is 0x20, 48 is 0x30 and
    // 255 is 0xff, which gives 0x2030ff.
    EXPECT_EQ(recipe.events[2].colour, 0x2030ff);
    EXPECT_EQ(recipe.events[5].colour, 0xfffe00);
    ASSERT_GT(format_recipe(recipe, text, sizeof text), 0);
    // Both lines come out as lower-case hex whichever way they were read, so 32,48,255 becomes
    // #2030ff and #FFfe00 becomes #fffe00.
    EXPECT_EQ(std::string(text), "painter-recipe 2 size=800x800 brushes=100 seed=1\nresume\n"
                                 "paint 2\nbackground #2030ff\nresume\npaint 1\n"
                                 "background #fffe00\n");
}

// Lines in every state a window leaves them: what painter-render's options
// write (a menu command while painting, as --settle's Clean), every state
// change, and a resize anywhere.
TEST(Recipe, LinesInTheStatesAWindowCanBeInAreRead)
{
    // Clean is chosen here while painting and stops it. The resume after it is accepted for that
    // reason alone, as a resume while painting is refused.
    EXPECT_TRUE(parse(header + "menu Face\nresume\npaint 60\nmenu Clean\nresume\npaint 9\npause\n"));
    // Resizes while paused, in the rotate view and while painting. Entering the view and leaving
    // it without a turn is allowed, leaving it ends in the paused state so that resume may follow,
    // and a resume needs no paint before the next pause.
    EXPECT_TRUE(parse(header + "resize 9x9\nmenu Rotate\nresize 5x5\nturn 1 2\nturn -3 4\n"
                               "leave-rotate\nmenu Rotate\nleave-rotate\nresume\nresize 7x7\n"
                               "paint 1\npause\nresume\npause\n"));
}

TEST(Recipe, BadRecipesAreRefusedWithFileAndLine)
{
    // The checks do not stop the loop, so one run reports every entry that differs, each under its
    // name.
    for (const BadRecipe& c : badRecipes) {
        std::string message;
        EXPECT_FALSE(parse(c.text, &message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

TEST(Recipe, FileNamesInMessagesHaveTheirControlCharactersEscaped)
{
    struct Named {
        const char* fileName;
        const char* message;
    };
    // A control character in the file name must come out as visible text: the newline as a
    // backslash and n, the escape byte as \x1b and the tab as \t. Unescaped, the first name would
    // split its message over two lines.
    const Named cases[] = {
        {"a\nb.recipe", "a\\nb.recipe:1: not a recipe: no \"painter-recipe\" header line"},
        {"\x1b[31mred", "\\x1b[31mred:1: not a recipe: no \"painter-recipe\" header line"},
        {"tab\there", "tab\\there:1: not a recipe: no \"painter-recipe\" header line"},
    };
    for (const Named& c : cases) {
        char message[256];
        EXPECT_FALSE(parse_recipe("", 0, c.fileName, recipe, message, sizeof message));
        EXPECT_STREQ(message, c.message);
    }
    // The scene it carries names the recipe in its messages, escaped once.
    const std::string withScene = header + "scene-file ball.scene\n| painter-scene 1\n| cube\n";
    char message[256];
    // The scene's rows are the lines that start with a bar, and they count as lines of the recipe:
    // header 1, scene-file 2, "painter-scene 1" 3 and "cube" 4. The raw name is passed in, so a
    // name escaped once for the recipe and again for the scene would show a doubled backslash.
    EXPECT_FALSE(parse_recipe(withScene.data(), withScene.size(), "\x1b[31mred", recipe, message,
                              sizeof message));
    EXPECT_STREQ(message, "\\x1b[31mred:4: unknown row kind \"cube\"");
}

TEST(Recipe, MoreCommandsThanTheLimitAreRefused)
{
    std::string source = header;
    // The bound is inclusive, which gives one command more than the limit, 20001 in all.
    for (int i = 0; i <= maxRecipeEvents; i++) {
        // Alternates because two resumes or two pauses in a row are refused for their state, and
        // that message would come before the limit is reached. Resume goes first, as a recipe
        // starts paused.
        source += i % 2 == 0 ? "resume\n" : "pause\n";
    }
    std::string message;
    EXPECT_FALSE(parse(source, &message));
    EXPECT_EQ(message, "r.recipe:20002: more than 20000 commands");
}

TEST(Recipe, TextOverAMebibyteIsRefused)
{
    // The padding alone is as long as the limit, so the total is over by the length of the header.
    // The message names no line, since it is the text as a whole that is refused.
    std::string source = header + std::string(maxRecipeText, '#');
    std::string message;
    EXPECT_FALSE(parse(source, &message));
    EXPECT_EQ(message, "r.recipe: too long for a recipe (over 1 MiB)");
}

// A PNG of a 2 x 2 picture with a text chunk of key, if not null.
std::string png_with(const char* key, const std::string& chunkText)
{
    // Two rows of two pixels at three bytes each.
    const unsigned char pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    FileError error;
    unsigned char* png = nullptr;
    size_t size = 0;
    if (!encode_png_memory({pixels, 2, 2, topRowFirst}, key, chunkText.c_str(), &png, &size, &error)) {
        return std::string();
    }
    // Built from pointer and size, as a PNG has zero bytes in it. The copy must come before the
    // free, because the encoder hands its buffer over to the caller.
    std::string bytes(reinterpret_cast<const char*>(png), size);
    free(png);
    return bytes;
}

TEST(Recipe, AFileInMemoryReadsAsTheSameFileOnDisk)
{
    const std::string good = header + "menu Face\nresume\npaint 3\npause\n";
    const std::string png = png_with(recipeTextKey, good);
    ASSERT_FALSE(png.empty());
    std::string badChecksum = png;
    // The signature takes 8 bytes, then the chunk has 4 of length, 4 of type and 13 of data, so
    // its checksum begins at byte 8 + 4 + 4 + 13 = 29. XOR with a nonzero value is certain to
    // change the byte, whatever it was.
    badChecksum[29] ^= 0x5a;  // the IHDR chunk's checksum
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // after "FILE", or empty when it reads
    };
    // The line number for a recipe inside a PNG counts lines of the recipe text, not of the file.
    // Cutting at 40 bytes leaves the signature and the whole IHDR chunk, 33 bytes, and 7 bytes of
    // the next. The last entry begins like a PNG but lacks the full signature, so it is expected
    // to be read as text and refused for its bytes; its length of 8 takes in the literal's own
    // terminator.
    const Case cases[] = {
        {"recipe text", good, ""},
        {"PNG with its recipe", png, ""},
        {"PNG with a bad recipe", png_with(recipeTextKey, header + "menu Wider!\n"),
         ":2: unknown menu label \"Wider!\""},
        {"PNG without the chunk", png_with("Comment", good), ": no painter-recipe text chunk"},
        {"PNG cut short", png.substr(0, 40), ": damaged PNG: file ends early"},
        {"PNG with a bad IHDR checksum", badChecksum, ": damaged PNG: invalid chunk checksum"},
        {"text over a mebibyte", good + std::string(maxRecipeText, '#'),
         ": too long for a recipe (over 1 MiB)"},
        {"bytes of no kind", std::string("\x89PNG\0\0\0", 8), ":1: not text (a control byte)"},
    };
    const std::string dir = make_temp_dir("recipe_test");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/r.recipe";
    // Each case overwrites the same file, so the path, and with it the start of each message,
    // stays the same throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_bytes(path, c.bytes));
        char fromFile[1024] = "";
        char fromMemory[1024] = "";
        // The two readers get separate recipes and buffers but the same path as the name, so their
        // messages can be compared character for character.
        const bool fileOk = load_recipe(path.c_str(), recipe, fromFile, sizeof fromFile);
        const bool memoryOk =
            read_recipe_bytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                              path.c_str(), again, fromMemory, sizeof fromMemory);
        // An empty message in the table marks a case that should read. The next check then ties
        // the disk reader to the same outcome, so an error in just one of the two shows up.
        EXPECT_EQ(memoryOk, c.message[0] == '\0');
        EXPECT_EQ(fileOk, memoryOk);
        // On success the buffer must still be empty; on failure it holds the path followed by the
        // table's text.
        EXPECT_STREQ(fromMemory, fileOk ? "" : (path + c.message).c_str());
        EXPECT_STREQ(fromMemory, fromFile);
        // After a failure neither recipe is worth comparing, so the texts are written only when
        // both reads succeeded.
        if (fileOk && memoryOk) {
            char a[4096];
            char b[4096];
            ASSERT_GE(format_recipe(recipe, a, sizeof a), 0);
            ASSERT_GE(format_recipe(again, b, sizeof b), 0);
            // Compares the two recipes by their written form, which covers the header and the
            // events together.
            EXPECT_STREQ(a, b);
        }
    }
    // Runs after the last case, as the file inside the directory is used by all of them.
    EXPECT_TRUE(remove_dir(dir));
}

}  // namespace
