// Recipe text without a window: what parses into which events, the round
// trip through the writer, and every kind of bad recipe with its message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "painter/session/commands.h"
#include "painter/session/recipe.h"

namespace {

Recipe recipe;
Recipe again;
char text[maxRecipeText + 1];

bool parse(const std::string& source, std::string* message = nullptr)
{
    char buffer[1024] = "";
    const bool ok = parse_recipe(source.data(), source.size(), "r.recipe", recipe, buffer,
                                 sizeof buffer);
    if (message != nullptr) {
        *message = buffer;
    }
    return ok;
}

TEST(Recipe, EveryCommandParsesIntoItsEvent)
{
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
    ASSERT_TRUE(parse(source));
    EXPECT_EQ(recipe.header.width, 640);
    EXPECT_EQ(recipe.header.height, 480);
    EXPECT_EQ(recipe.header.brushes, 250);
    EXPECT_EQ(recipe.header.seed, 7u);
    const RecipeEvent expected[] = {
        {menuEvent, 12, 0, 0},
        {menuEvent, slowerCommand, 0, 0},
        {menuEvent, moreOpaqueCommand, 0, 0},
        {resumeEvent, 0, 0, 0},
        {paintEvent, 0, 0, 240},
        {pauseEvent, 0, 0, 0},
        {menuEvent, rotateCommand, 0, 0},
        {turnEvent, 10, -4, 0},
        {leaveRotateEvent, 0, 0, 0},
        {resizeEvent, 1024, 768, 0},
    };
    const int count = sizeof expected / sizeof expected[0];
    ASSERT_EQ(recipe.eventCount, count);
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(recipe.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(recipe.events[i].a, expected[i].a) << i;
        EXPECT_EQ(recipe.events[i].b, expected[i].b) << i;
        EXPECT_EQ(recipe.events[i].count, expected[i].count) << i;
    }
    EXPECT_EQ(recipe_frames(recipe), 240);
}

TEST(Recipe, WrittenTextReadsBackToTheSameEventsAndText)
{
    std::string source = "painter-recipe 1 size=800x800 brushes=100 seed=1\n";
    for (int i = 0; i < commandCount; i++) {
        const int value = commandTable[i].value;
        if (value != saveImageCommand && value != exitCommand) {
            source += std::string("menu ") + commandTable[i].label + "\n";
        }
    }
    source += "menu Chicken\nresume\npaint 3\npause\nturn -1 2\nleave-rotate\nresize 9x9\n";
    ASSERT_TRUE(parse(source));
    const long length = format_recipe(recipe, text, sizeof text);
    ASSERT_GT(length, 0);
    const std::string written(text, static_cast<size_t>(length));
    // Labels are written without their trailing blanks.
    EXPECT_NE(written.find("\nmenu Slower\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("painter-recipe 1 size=800x800 brushes=100 seed=1\nmenu Faster\n"), 0u);
    char message[256];
    ASSERT_TRUE(parse_recipe(text, static_cast<size_t>(length), "w", again, message,
                             sizeof message))
        << message;
    ASSERT_EQ(again.eventCount, recipe.eventCount);
    EXPECT_EQ(memcmp(again.events, recipe.events, sizeof(RecipeEvent) * recipe.eventCount), 0);
    char second[65536];
    ASSERT_EQ(format_recipe(again, second, sizeof second), length);
    EXPECT_EQ(std::string(second), written);
}

TEST(Recipe, TheLargestSeedReadsAndWritesBack)
{
    ASSERT_TRUE(parse("painter-recipe 1 size=8x8 brushes=1 seed=4294967295\n"));
    EXPECT_EQ(recipe.header.seed, 4294967295u);
    ASSERT_GT(format_recipe(recipe, text, sizeof text), 0);
    EXPECT_STREQ(text, "painter-recipe 1 size=8x8 brushes=1 seed=4294967295\n");
}

TEST(Recipe, WritingIntoTooSmallABufferFails)
{
    ASSERT_TRUE(parse("painter-recipe 1 size=8x8 brushes=1 seed=1\npaint 5\n"));
    char small[20];
    EXPECT_EQ(format_recipe(recipe, small, sizeof small), -1);
}

struct BadRecipe {
    const char* name;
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
    {"future version", "painter-recipe 2 size=8x8 brushes=1 seed=1\n",
     "r.recipe:1: format version 2 is not 1, the one this program reads"},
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
     "r.recipe:1: brushes \"0\" is not a whole number from 1 to 4000"},
    {"too many brushes", "painter-recipe 1 size=8x8 brushes=4001 seed=1\n",
     "r.recipe:1: brushes \"4001\" is not a whole number from 1 to 4000"},
    {"negative seed", "painter-recipe 1 size=8x8 brushes=1 seed=-1\n",
     "r.recipe:1: seed \"-1\" is not a whole number from 0 to 4294967295"},
    {"unknown command", header + "menu Face\npaint 10\njump 3\n",
     "r.recipe:4: unknown command \"jump\""},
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
     header + "paint 100000000\npaint 100000000\npaint 100000000\npaint 100000000\n"
              "paint 100000000\npaint 100000000\npaint 100000000\npaint 100000000\n"
              "paint 100000000\npaint 100000000\npaint 1\n",
     "r.recipe:12: more than 1000000000 frames in all"},
    {"paint without count", header + "paint\n", "r.recipe:2: \"paint\" takes one count of frames"},
    {"pause with argument", header + "pause now\n", "r.recipe:2: \"pause\" takes no argument"},
    {"turn beyond the limit", header + "turn 10001 0\n",
     "r.recipe:2: turn 10001 is beyond the limit of 10000 pixels"},
    {"turn with one offset", header + "turn 5\n", "r.recipe:2: \"turn\" takes two offsets, dx and dy"},
    {"resize without size", header + "resize big\n", "r.recipe:2: \"resize\" takes the new size as WxH"},
    {"binary junk", header + std::string("paint 3\n\x01\x02\xff", 11),
     "r.recipe:3: not text (a control byte)"},
    {"a zero byte", header + std::string("menu Fa\0ce\n", 11), "r.recipe:2: not text (a control byte)"},
    {"line too long", header + "menu " + std::string(600, 'x') + "\n", "r.recipe:2: line too long"},
};

TEST(Recipe, BadRecipesAreRefusedWithFileAndLine)
{
    for (const BadRecipe& c : badRecipes) {
        std::string message;
        EXPECT_FALSE(parse(c.text, &message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

TEST(Recipe, MoreCommandsThanTheLimitAreRefused)
{
    std::string source = header;
    for (int i = 0; i <= maxRecipeEvents; i++) {
        source += "pause\n";
    }
    std::string message;
    EXPECT_FALSE(parse(source, &message));
    EXPECT_EQ(message, "r.recipe:20002: more than 20000 commands");
}

TEST(Recipe, TextOverAMebibyteIsRefused)
{
    std::string source = header + std::string(maxRecipeText, '#');
    std::string message;
    EXPECT_FALSE(parse(source, &message));
    EXPECT_EQ(message, "r.recipe: too long for a recipe (over 1 MiB)");
}

}  // namespace
