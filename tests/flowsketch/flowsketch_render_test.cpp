// flowsketch-render run as a program, with no display: its options, the
// files it writes (PNG and PPM hold the same pixels, SVG parses and holds the
// traced store; standard output, a device or a FIFO get the same bytes) and
// what it leaves behind when it fails or is signalled.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "flowsketch/flow_field.h"
#include "tests/support/driver_limit.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/signal_while_writing.h"
#include "tests/support/sketches.h"
#include "tests/support/temp_dir_test.h"

#ifndef FLOWSKETCH_RENDER_BINARY
#error "FLOWSKETCH_RENDER_BINARY must name the flowsketch-render program"
#endif
#ifndef VP_VERSION
#error "VP_VERSION must give the programs' version"
#endif

namespace {

// Kept apart from render() because the signal test and the readelf test need the path itself.
const char program[] = FLOWSKETCH_RENDER_BINARY;

// Takes args by value, as the program's path is inserted at the front of the list. Tests that pass
// inDir name their files relative to the test's directory; the ones that do not give full paths.
ProgramRun render(std::vector<std::string> args, const RunSetting& setting = RunSetting())
{
    args.insert(args.begin(), program);
    return run_program(args, setting);
}

using RenderTest = ProgramDirTest;

// One refused command line. The message is kept without its newline, which the comparison adds.
struct BadCase {
    std::vector<std::string> args;
    std::string message;  // after "flowsketch-render: "
};

// Builds one list of cases from the table of single options, the hand-written ones, the video
// options and the driver's limit, then runs them all through the same checks at the end.
TEST_F(RenderTest, BadOptionsGiveOneLineNamingTheOptionStatus2AndNoFile)
{
    // Each format is filled by snprintf with the row's value, so it must hold exactly one %s.
    const char* noField = "--field: no field \"%s\"; give a menu label such as \"Four Circles\" or a number 0 to 8";
    const char* noCount = "--trajectories: \"%s\" is not a whole number from 1 to 10000";
    const char* noSize = "--size: \"%s\" is not N or WxH with sides from 1 to 1000000 pixels";
    const char* noSeed = "--seed: \"%s\" is not a whole number from 0 to 4294967295";
    const char* noFormat = "-o: \"%s\" does not end in .png, .ppm or .svg";
    const char* noThreads = "--threads: \"%s\" is not a whole number from 1 to 16";
    struct Row {
        const char* option;
        const char* value;
        const char* format;
    };
    // Most rows sit just outside a range or break the form of the value. The twenty nines do not
    // fit in 64 bits, so that size has to be refused as too large and not wrap round to a small
    // number.
    const Row rows[] = {
        {"--field", "Spiral", noField},     // no such label
        {"--field", "9", noField},          // one past the last number
        {"--field", "-1", noField},
        {"--field", " Square", noField},    // only trailing blanks are ignored
        {"--field", "Four", noField},       // no prefix matching
        {"--trajectories", "0", noCount},
        {"--trajectories", "10001", noCount}, // beyond the store
        {"--trajectories", "-3", noCount},
        {"--trajectories", "12a", noCount},
        {"--trajectories", "", noCount},
        {"--size", "0", noSize},
        {"--size", "800x", noSize},
        {"--size", "x800", noSize},
        {"--size", "80x0", noSize},
        {"--size", "8x8x8", noSize},
        {"--size", "1000001", noSize},
        {"--size", "99999999999999999999", noSize},
        {"--seed", "-1", noSeed},
        {"--seed", "4294967296", noSeed},   // the state is 32 bits
        {"--seed", "1.5", noSeed},
        {"--threads", "0", noThreads},
        {"--threads", "17", noThreads},     // painter-render's limit
        {"--threads", "-1", noThreads},
        {"--threads", "2.0", noThreads},
        {"--threads", "", noThreads},
        {"-o", "picture.jpg", noFormat},
        {"-o", "png", noFormat},
        {"-o", "", noFormat},
        {"-o", "out.svg.part", noFormat},
    };
    std::vector<BadCase> cases;
    for (const Row& row : rows) {
        // A longer message would be cut at 255 characters and no longer match what the program
        // prints.
        char message[256];
        snprintf(message, sizeof message, row.format, row.value);
        // A good -o beside the bad option: still nothing is written.
        std::vector<std::string> args = {row.option, row.value};
        // The -o rows carry their own bad name; a second, good -o after it could hide the error
        // under test.
        if (strcmp(row.option, "-o") != 0) {
            args.push_back("-o");
            args.push_back("out.png");
        }
        cases.push_back({args, message});
    }
    // Errors in the command line's shape: an unknown option, a stray argument, and an option with
    // no value, whose message uses the placeholder that --help shows for it.
    cases.push_back({{"--bogus"}, "unknown option \"--bogus\""});
    cases.push_back({{"--size", "64", "extra.png"}, "unexpected argument \"extra.png\""});
    cases.push_back({{"--field"}, "--field: 1 required LABEL missing"});
    // The output's rule, and what the user typed shown with its control
    // characters escaped.
    cases.push_back({{"-o", "."}, "-o: \".\" is a directory"});
    cases.push_back({{"-o", "./"}, "-o: \"./\" is a directory"});
    // With - there is no suffix to tell the format, so --format stands alone and its own value is
    // what gets refused.
    cases.push_back({{"--format", "jpg", "-o", "-"}, "--format: \"jpg\" is not png, ppm or svg"});
    // Both values are good by themselves; what is refused is that they disagree.
    cases.push_back({{"--format", "svg", "-o", "a.png"}, "--format: \"svg\" does not match \"a.png\""});
    cases.push_back({{"-o", "a\nb.jpg"}, "-o: \"a\\nb.jpg\" does not end in .png, .ppm or .svg"});
    cases.push_back({{"--field", "Four\nCircles"},
                     "--field: no field \"Four\\nCircles\"; give a menu label such as \"Four Circles\" or a "
                     "number 0 to 8"});
    // ESC [2J clears a terminal's screen. Escaped, it reaches the user as plain text instead of
    // acting on the terminal.
    cases.push_back({{"--size", "\x1b[2J"}, "--size: \"\\x1b[2J\" is not N or WxH with sides from 1 to 1000000 pixels"});
    cases.push_back({{"--trajectories", "5\t"}, "--trajectories: \"5\\t\" is not a whole number from 1 to 10000"});
    cases.push_back({{"--seed", "\x01"}, "--seed: \"\\x01\" is not a whole number from 0 to 4294967295"});
    cases.push_back({{"--bogus\r"}, "unknown option \"--bogus\\r\""});
    cases.push_back({{"--size", "64", "--trajectories"}, "--trajectories: 1 required N missing"});
    cases.push_back({{"--threads"}, "--threads: 1 required N missing"});

    // The video options, with painter-render's checks and messages.
    const std::string noVideo = "does not end in .mp4, .webm or .gif";
    // It ends in a good suffix, so the length, 5004 bytes, is the one thing wrong with it.
    const std::string longName = std::string(5000, 'v') + ".mp4";
    // In v.mp4.png the last suffix decides, and v.GIF is held to the GIF limit although it is in
    // capitals. --fps and --video-every are refused without --video, even with good values.
    const BadCase videoCases[] = {
        {{"--video", "v.avi", "-o", "out.png"}, "--video: \"v.avi\" " + noVideo},
        {{"--video", "mp4"}, "--video: \"mp4\" " + noVideo},
        {{"--video", "v.mp4.png"}, "--video: \"v.mp4.png\" " + noVideo},
        {{"--video", ""}, "--video: \"\" " + noVideo},
        {{"--video"}, "--video: 1 required FILE missing"},
        {{"--video", longName}, "--video: path too long"},
        {{"--video", "v.mp4", "--video-every", "0"}, "--video-every: \"0\" is not a whole number from 1 to 10000"},
        {{"--video", "v.mp4", "--video-every", "10001"},
         "--video-every: \"10001\" is not a whole number from 1 to 10000"},
        {{"--video", "v.mp4", "--video-every", "-2"}, "--video-every: \"-2\" is not a whole number from 1 to 10000"},
        {{"--video", "v.webm", "--fps", "0"}, "--fps: \"0\" is not a whole number from 1 to 120"},
        {{"--video", "v.webm", "--fps", "121"}, "--fps: \"121\" is not a whole number from 1 to 120"},
        {{"--video", "v.webm", "--fps", "2.5"}, "--fps: \"2.5\" is not a whole number from 1 to 120"},
        {{"--video", "v.GIF", "--fps", "51"}, "--fps: a GIF shows at most 50 frames a second"},
        {{"--fps", "24"}, "--fps: needs --video"},
        {{"--video-every", "2", "-o", "p.png"}, "--video-every: needs --video"},
        {{"--video", "v.mp4", "-o", "p.jpg"}, "-o: \"p.jpg\" does not end in .png, .ppm or .svg"},
        // What the user typed is shown with its control characters escaped.
        {{"--video", "v\n.avi"}, "--video: \"v\\n.avi\" " + noVideo},
        {{"--video", "v.mp4", "--video-every", "2\n"},
         "--video-every: \"2\\n\" is not a whole number from 1 to 10000"},
        {{"--video", "v.webm", "--fps", "\x1b[2J"}, "--fps: \"\\x1b[2J\" is not a whole number from 1 to 120"},
    };
    cases.insert(cases.end(), std::begin(videoCases), std::end(videoCases));

    // The limit depends on the machine's driver, so these sizes and messages are built at run
    // time. With a limit of 16384, the first size is 16385x8 and its message ends in 16384 x
    // 16384.
    const int limit = driver_limit();
    char tooWide[32];
    snprintf(tooWide, sizeof tooWide, "%dx8", limit + 1);
    char beyond[128];
    snprintf(beyond, sizeof beyond, "--size: %d x 8 is beyond the driver's largest framebuffer, %d x %d", limit + 1,
             limit, limit);
    cases.push_back({{"--size", tooWide}, beyond});
    // The buffer can be used again because the case above already holds its own copy as a
    // std::string. From here on it names the tall size, 8 wide.
    snprintf(tooWide, sizeof tooWide, "8x%d", limit + 1);
    char beyondTall[128];
    snprintf(beyondTall, sizeof beyondTall, "--size: 8 x %d is beyond the driver's largest framebuffer, %d x %d",
             limit + 1, limit, limit);
    cases.push_back({{"--size", tooWide, "-o", "out.ppm"}, beyondTall});
    cases.push_back({{"--size", tooWide, "-o", "out.svg", "--video", "v.webm"}, beyondTall});  // the video is drawn

    // No case may leave a file behind, so one directory serves them all: a file written by one
    // would also fail the listings of the cases after it.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(joined_args(c.args));
        ProgramRun run = render(c.args, inDir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("flowsketch-render: ") + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(dir_entries(dir).empty());
    }
}

// Looks for pieces of the help text, so its layout may change while options, placeholders and
// defaults stay checked.
TEST_F(RenderTest, HelpListsEveryOptionWithItsDefault)
{
    ProgramRun run = render({"--help"}, inDir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The frame count in the last entry follows from the defaults: 500 trajectories with a frame
    // every 5 make 100 frames, and 100 frames at 30 a second last 3.3 s. Changing one default
    // means changing that sentence too.
    const char* expected[] = {
        "--field LABEL=Four Circles",
        "--trajectories N=500",
        "--size N|WxH=800",
        "--seed N=1",
        "--threads N=1",
        "traced and drawn on one thread, so N changes nothing",
        "-o FILE=four-circles.png",
        "- for standard output",
        "--format png|ppm|svg",
        "-q,--quiet",
        "--version",
        "Circle (0), noname1 (1), Parabola (2), noname2 (3), noname3 (4), noname4 (5), Square (6), Triangle (7), "
        "Four Circles (8)",
        "--video FILE",
        "--curve F",
        "instead of --field, the field of a curve of your own: F, a formula in x and y",
        "curve.png with --curve",
        "--video-every N=5",
        "--fps N=30",
        "5 makes the default 500 trajectories 100 frames, 3.3 s at 30 fps",
    };
    for (const char* text : expected) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
    EXPECT_TRUE(dir_entries(dir).empty());
}

// The default file name is the field's label in small letters with a dash for the blank: Four
// Circles gives four-circles.png. The picture is then read back to check its size.
TEST_F(RenderTest, FieldsMatchByLabelOrNumberAndNameTheDefaultFile)
{
    struct Case {
        std::vector<std::string> args;
        const char* file;
        int width;
        int height;
        const char* summary;
    };
    // The rows cover no options at all, a label in other capitals with trailing blanks, a number
    // with a trailing blank, and a repeated option. A count of 1 also changes the summary to the
    // singular.
    const Case cases[] = {
        {{}, "four-circles.png", 800, 800, "four-circles.png: 800 x 800 PNG, 500 trajectories of Four Circles\n"},
        {{"--field", "four circles \t ", "--trajectories", "3", "--size", "64"}, "four-circles.png", 64, 64,
         "four-circles.png: 64 x 64 PNG, 3 trajectories of Four Circles\n"},
        {{"--field", "SQUARE", "--trajectories", "1", "--size", "40x30"}, "square.png", 40, 30,
         "square.png: 40 x 30 PNG, 1 trajectory of Square\n"},
        {{"--field", "1 ", "--size", "32"}, "noname1.png", 32, 32, "noname1.png: 32 x 32 PNG, 500 trajectories of noname1\n"},
        {{"--field", "Parabola", "--field", "7", "--size", "16x24"}, "triangle.png", 16, 24,
         "triangle.png: 16 x 24 PNG, 500 trajectories of Triangle\n"},  // the last one counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProgramRun run = render(c.args, inDir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.summary);
        // The whole listing is compared, so a leftover temporary or a second file fails as well as
        // a wrong name.
        ASSERT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        FileError error;
        std::string path = dir + "/" + c.file;
        ASSERT_TRUE(load_png_rgb(path.c_str(), &pixels, &width, &height, &error)) << error.reason;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // load_png_rgb hands its pixel buffer to the caller, who has to free it.
        free(pixels);
        // The first two cases write the same name; without this, the first picture could stand in
        // for a second one that was not written.
        unlink(path.c_str());
    }
    // Both spellings must silence the summary line, leaving nothing on either stream.
    for (const char* flag : {"--quiet", "-q"}) {
        ProgramRun quiet = render({flag, "--size", "8"}, inDir);
        EXPECT_EQ(quiet.status, 0) << flag;
        EXPECT_EQ(quiet.out, "") << flag;
        EXPECT_EQ(quiet.err, "") << flag;
    }
}

// The expected number comes from the build's VP_VERSION, so a new version needs no change here.
TEST_F(RenderTest, VersionPrintsTheProgramAndItsVersion)
{
    ProgramRun run = render({"--version"}, inDir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("flowsketch-render ") + VP_VERSION + "\n");
    EXPECT_TRUE(dir_entries(dir).empty());
}

// Draws each picture twice, to standard output and to a file, and compares the bytes. This relies
// on equal options giving equal pictures.
TEST_F(RenderTest, DashWritesThePictureToStandardOutputAndNothingElse)
{
    // format is what the run to standard output adds; the run to a file gets its format from the
    // suffix instead. The empty list shows that - alone means PNG.
    struct Case {
        std::vector<std::string> format;
        const char* file;  // the same picture written to a file
    };
    const Case cases[] = {
        {{}, "a.png"},
        {{"--format", "ppm"}, "a.ppm"},
        {{"--format", "SVG"}, "a.svg"},
    };
    const std::vector<std::string> drawing = {"--field", "Parabola", "--trajectories", "30", "--size", "80x60"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // This run has no -q, so equal bytes below also show that the summary line is left out
        // when the picture goes to standard output.
        ProgramRun run = render(joined(joined(drawing, {"-o", "-"}), c.format), inDir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(dir_entries(dir).empty());
        ASSERT_EQ(render(joined(drawing, {"-o", c.file, "-q"}), inDir).status, 0);
        // Compared inside EXPECT_TRUE, so that a failure prints this sentence and not two binary
        // pictures.
        EXPECT_TRUE(run.out == read_file(dir + "/" + c.file)) << "standard output is not the file's bytes";
        unlink((dir + "/" + c.file).c_str());
    }
    // The PNG read back from the pipe is the picture.
    ProgramRun run = render(joined(drawing, {"-o", "-"}), inDir);
    // load_png_rgb reads from a named file, so the captured bytes are saved first.
    ASSERT_TRUE(write_bytes(dir + "/piped", run.out));
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    FileError error;
    ASSERT_TRUE(load_png_rgb((dir + "/piped").c_str(), &pixels, &width, &height, &error)) << error.reason;
    free(pixels);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
}

// Three parts: a FIFO with a reader gets the same bytes as a file, a FIFO without one is an error,
// and a null device stays a device. The last part may skip, which ends the test, so it has to come
// last.
TEST_F(RenderTest, ADeviceOrFifoIsWrittenInPlaceWhateverItsName)
{
    const std::vector<std::string> drawing = {"--trajectories", "10", "--size", "40", "-q"};
    struct Case {
        std::vector<std::string> format;
        const char* same;  // the file with the same bytes
    };
    const Case cases[] = {{{}, "a.png"}, {{"--format", "ppm"}, "a.ppm"}, {{"--format", "svg"}, "a.svg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.same);
        // The ordinary file is drawn first, as the reference for what the FIFO gets.
        ASSERT_EQ(render(joined(drawing, {"-o", c.same}), inDir).status, 0);
        HeldFifo fifo;
        ASSERT_TRUE(hold_fifo(dir + "/pipe", fifo));
        ProgramRun run = render(joined(joined(drawing, {"-o", "pipe"}), c.format), inDir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(drain_fifo(fifo) == read_file(dir + "/" + c.same)) << "the FIFO got other bytes";
        // Had the program renamed a temporary file over the name, this would now be a regular
        // file.
        EXPECT_EQ(file_kind(dir + "/pipe"), "fifo");
        // The next round makes its own FIFO under the same name.
        ASSERT_EQ(unlink((dir + "/pipe").c_str()), 0);
    }

    // Opening a FIFO for writing normally blocks until a reader comes. The program has to report
    // the missing reader instead, and the alarm ends a run that hangs.
    ASSERT_EQ(mkfifo((dir + "/lonely").c_str(), 0600), 0);
    RunSetting guarded = inDir;
    guarded.alarmSeconds = 60;
    ProgramRun run = render(joined(drawing, {"-o", "lonely"}), guarded);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "flowsketch-render: cannot write lonely: FIFO has no reader\n");
    EXPECT_EQ(file_kind(dir + "/lonely"), "fifo");

    // On Linux, character device 1, 3 is the null device. Making one needs privileges that an
    // ordinary user lacks, hence the skip.
    if (mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "mknod of a null device failed (" << strerror(errno)
                     << "): making a device needs root; the device case is not run";
    }
    run = render(joined(drawing, {"-o", "null"}), inDir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(file_kind(dir + "/null"), "char");
    // The three reference files stay from the loop, whose FIFO was removed each time. Nothing else
    // may be here, so writing in place left no temporary.
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string>{"a.png", "a.ppm", "a.svg", "lonely", "null"}));
}

// Colour of an 8-bit RGB pixel as one number, for counting.
int colour_key(const unsigned char* p)
{
    // Red ends up in the highest byte: the bytes b2, cc, cc give 0xb2cccc, the form in which the
    // colours are written below. p must point to three bytes.
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

// Decodes the PNG to plain RGB rows and compares them with the PPM's bytes after its header, which
// are the same layout. The PPM's suffix is in capitals, which must be accepted too.
TEST_F(RenderTest, PngAndPpmHoldTheSamePixels)
{
    const std::vector<std::string> common = {"--field", "Circle", "--trajectories", "40", "--size", "320x240",
                                             "--quiet"};
    std::vector<std::string> pngArgs = common;
    pngArgs.insert(pngArgs.end(), {"-o", "c.png"});
    std::vector<std::string> ppmArgs = common;
    ppmArgs.insert(ppmArgs.end(), {"-o", "c.PPM"});
    ASSERT_EQ(render(pngArgs, inDir).status, 0);
    ASSERT_EQ(render(ppmArgs, inDir).status, 0);

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    FileError error;
    ASSERT_TRUE(load_png_rgb((dir + "/c.png").c_str(), &pixels, &width, &height, &error)) << error.reason;
    // 320 x 240 x 3 is 230400 bytes. The cast comes first, so the whole product is worked out in
    // size_t.
    std::string png(reinterpret_cast<char*>(pixels), static_cast<size_t>(width) * height * 3);
    free(pixels);
    std::string ppm = read_file(dir + "/c.PPM");
    // Width, height and the largest sample value, 255, follow the mark of a binary PPM. The exact
    // header matters, as the pixel comparison starts right after it.
    const std::string header = "P6 320 240\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    EXPECT_TRUE(ppm.substr(header.size()) == png) << "PNG and PPM pixels differ";

    // The window's three colours, background most of all.
    int background = 0;
    int line = 0;
    int marker = 0;
    // Colours are matched exactly, which works because the lines are drawn aliased: no blended
    // shades lie between line and background.
    for (size_t i = 0; i + 2 < png.size(); i += 3) {
        int key = colour_key(reinterpret_cast<const unsigned char*>(&png[i]));
        background += key == 0xb2cccc ? 1 : 0;
        line += key == 0x669999 ? 1 : 0;
        marker += key == 0xb21a1a ? 1 : 0;
    }
    // Half the picture is 38400 pixels.
    EXPECT_GT(background, width * height / 2);
    EXPECT_GT(line, 500);
    EXPECT_GT(marker, 40);  // markers are under a pixel across at this size
}

// --threads is accepted for one command line with painter-render; the
// sketch is drawn on one thread, so every N gives the same bytes.
TEST_F(RenderTest, AnyThreadCountDrawsTheSameBytes)
{
    // The first entry sets the bytes that the others must repeat; the empty one leaves the option
    // out.
    const std::vector<std::string> threads[] = {{"--threads", "1"}, {}, {"--threads", "7"}};
    for (const char* file : {"t.png", "t.svg"}) {
        // Empty means that no run has been kept yet. That is unambiguous, as the size check below
        // refuses a file of 100 bytes or fewer.
        std::string first;
        for (const std::vector<std::string>& t : threads) {
            std::vector<std::string> args = {"--field", "Square", "--trajectories", "60", "--size", "96", "--quiet",
                                              "-o", file};
            args.insert(args.end(), t.begin(), t.end());
            const ProgramRun run = render(args, inDir);
            ASSERT_EQ(run.status, 0) << joined_args(args) << ": " << run.err;
            const std::string bytes = read_file(dir + "/" + file);
            ASSERT_GT(bytes.size(), 100u);
            if (first.empty()) {
                first = bytes;
            } else {
                EXPECT_TRUE(bytes == first) << joined_args(args) << " draws other bytes";
            }
        }
    }
}

// The attribute's value, "" when missing.
std::string attribute(xmlNode* node, const char* name)
{
    // xmlGetProp returns a copy that the caller must free, so the text is taken over first. For a
    // missing attribute it returns null, which xmlFree accepts. Where a number is expected, the
    // empty string makes std::stof throw, which fails the test.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<char*>(value) : "";
    xmlFree(value);
    return text;
}

// The type is checked first because a node's children also include the white space between
// elements, as text nodes.
bool is_element(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Reads pairs until one fails to parse: "0.1,0.2 0.3,0.4" gives two points. Empty text gives an
// empty list, and anything unreadable ends the list there.
std::vector<FlowPoint> parse_points(const std::string& text)
{
    std::vector<FlowPoint> points;
    std::istringstream in(text);
    FlowPoint point;
    char comma = 0;
    while (in >> point.x >> comma >> point.y) {
        points.push_back(point);
    }
    return points;
}

// Distance from p to the nearest segment of a polyline.
double distance_to_polyline(const FlowPoint& p, const std::vector<FlowPoint>& line)
{
    // The line must have at least one point. Starting from the distance to that point also covers
    // a polyline of a single point, for which the loop does not run.
    double nearest = std::hypot(p.x - line[0].x, p.y - line[0].y);
    for (size_t i = 1; i < line.size(); i++) {
        const double ax = line[i - 1].x;
        const double ay = line[i - 1].y;
        const double dx = line[i].x - ax;
        const double dy = line[i].y - ay;
        // This is the squared length, which is what the projection divides by.
        const double length = dx * dx + dy * dy;
        // t is where p falls along the segment, 0 at its start and 1 at its end, then clamped to
        // that range. For the segment (0,0) to (4,0) and p (5,3), t is 20/16 = 1.25, clamped to 1,
        // and the distance is that to (4,0), about 3.16. A segment of no length takes t = 0, which
        // avoids dividing by zero.
        double t = length > 0.0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / length : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        nearest = std::min(nearest, std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy)));
    }
    return nearest;
}

// The polylines are the traced trajectories simplified: every traced point
// within a twentieth of a pixel of its polyline, every written point a
// traced one.
TEST_F(RenderTest, SvgIsWellFormedWithOneMarkerAndPolylinePerTrajectory)
{
    // The count and the seed appear again as text in the program's arguments; they have to be
    // changed together.
    const int count = 37;
    const unsigned int seed = 7;
    ProgramRun run = render({"--field", "Square", "--trajectories", "37", "--seed", "7", "--size", "300x200", "-o",
                             "s.svg"},
                            inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "s.svg: 300 x 200 SVG, 37 trajectories of Square\n");

    // The same store, traced here.
    SketchHolder sketch = make_sketch();
    ASSERT_NE(sketch, nullptr);
    // Seed, field and count repeat the program's arguments, since the file's points are compared
    // with this store one by one.
    reset_sketch(*sketch, RandomSource{seed});
    select_flow_field(*sketch, squareField);
    for (int i = 0; i < count; i++) {
        trace_trajectory(*sketch);
    }

    // A twentieth of a pixel of the longer side, 300 pixels, and the
    // rounding of five decimals.
    const double tolerance = 0.05 / 300;
    // Half a unit of the fifth decimal, plus a little for the coordinates being floats.
    const double rounding = 0.5e-5 + 1e-7;
    // Simplification is judged on the sums over all trajectories: the file must hold fewer than a
    // quarter of the traced points.
    size_t written = 0;
    size_t traced = 0;
    // XML_PARSE_NONET keeps the parser off the network. The result is null when the file is not
    // well-formed.
    xmlDoc* doc = xmlReadFile((dir + "/s.svg").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << "not well-formed XML";
    xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_TRUE(is_element(root, "svg"));
    // Without a namespace declaration ns is null, so this must hold before href is read.
    ASSERT_NE(root->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "http://www.w3.org/2000/svg");
    EXPECT_EQ(attribute(root, "width"), "300");
    EXPECT_EQ(attribute(root, "height"), "200");
    // The drawing is one unit square centred on the origin; with no aspect ratio kept, it is
    // stretched to the full 300 x 200.
    EXPECT_EQ(attribute(root, "viewBox"), "-0.5 -0.5 1 1");
    EXPECT_EQ(attribute(root, "preserveAspectRatio"), "none");

    std::vector<xmlNode*> circles;
    std::vector<xmlNode*> polylines;
    xmlNode* group = nullptr;
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (is_element(node, "rect")) {
            EXPECT_EQ(attribute(node, "fill"), "#b2cccc");
        } else if (is_element(node, "g")) {
            group = node;
        }
    }
    ASSERT_NE(group, nullptr);
    // In SVG y grows downwards. The group turns it over, so the coordinates inside can be compared
    // with the store's without a change of sign.
    EXPECT_EQ(attribute(group, "transform"), "scale(1,-1)");
    for (xmlNode* node = group->children; node != nullptr; node = node->next) {
        if (is_element(node, "circle")) {
            circles.push_back(node);
        } else if (is_element(node, "polyline")) {
            polylines.push_back(node);
        }
    }
    // Both counts are asserted before the loop, which uses t as an index into the two lists and
    // the store alike. The markers and polylines therefore have to be written in the order of
    // tracing.
    ASSERT_EQ(circles.size(), static_cast<size_t>(count));
    ASSERT_EQ(polylines.size(), static_cast<size_t>(count));
    for (int t = 0; t < count; t++) {
        SCOPED_TRACE(t);
        const Trajectory& trajectory = sketch->trajectories[t];
        EXPECT_EQ(attribute(circles[t], "stroke"), "#b21a1a");
        EXPECT_EQ(attribute(polylines[t], "stroke"), "#669999");
        // The marker sits at the trajectory's start, which is its first traced point.
        EXPECT_NEAR(std::stof(attribute(circles[t], "cx")), trajectory.points[0].x, rounding);
        EXPECT_NEAR(std::stof(attribute(circles[t], "cy")), trajectory.points[0].y, rounding);
        EXPECT_FLOAT_EQ(std::stof(attribute(circles[t], "r")), 0.003f);
        std::vector<FlowPoint> points = parse_points(attribute(polylines[t], "points"));
        ASSERT_FALSE(points.empty());
        ASSERT_LE(points.size(), static_cast<size_t>(trajectory.pointCount));
        written += points.size();
        traced += static_cast<size_t>(trajectory.pointCount);
        // Each written point is a traced one, in order, the start first.
        int next = 0;
        // next moves forward through the traced points and does not go back, which is what checks
        // the order. If the written points are the traced ones 0, 4 and 9, the second search
        // starts at 1, passes 1 to 3 and stops at 4.
        for (size_t k = 0; k < points.size(); k++) {
            while (next < trajectory.pointCount &&
                   !(std::fabs(points[k].x - trajectory.points[next].x) <= rounding &&
                     std::fabs(points[k].y - trajectory.points[next].y) <= rounding)) {
                // Passing over traced points is what simplifying means, but the first written
                // point may pass over none.
                ASSERT_NE(k, 0u) << "the polyline does not start at the start point";
                next++;
            }
            ASSERT_LT(next, trajectory.pointCount) << "written point " << k << " was not traced";
            // Moves past the match, so that one traced point cannot account for two written ones.
            next++;
        }
        // Every traced point lies on the polyline, within the tolerance.
        for (int n = 0; n < trajectory.pointCount; n++) {
            // The polyline's own corners were rounded when written, so the rounding is allowed on
            // top of the tolerance.
            ASSERT_LE(distance_to_polyline(trajectory.points[n], points), tolerance + rounding)
                << "point " << n;
        }
    }
    // Simplified: far fewer points than were traced.
    EXPECT_LT(written * 4, traced);
    xmlFreeDoc(doc);
}

// The default SVG, simplified, is small, and rasterised (librsvg, its
// lines smoothed) it is the PNG (OpenGL's, aliased) within the PSNR the
// whole store gave: 29.05 dB with every point, 29.01 simplified; a
// tolerance of half a pixel would give 28.3. At the largest count the
// store is 20 times the default's and the file stays within that.
TEST_F(RenderTest, SimplifiedSvgIsSmallAndDrawsThePicture)
{
    // The bound for the default count; the bound for the largest count below is scaled up from it.
    const long maxDefaultSvg = 2L * 1024 * 1024;
    ASSERT_EQ(render({"-q", "-o", "f.svg"}, inDir).status, 0);
    ASSERT_EQ(render({"-q", "-o", "f.png"}, inDir).status, 0);
    EXPECT_LE(file_size(path("f.svg")), maxDefaultSvg);
    // This test needs rsvg-convert installed at this path. The file names are full ones, since
    // this run is not given the test's directory.
    const ProgramRun raster = run_program({"/usr/bin/rsvg-convert", "-o", path("svg.png"), path("f.svg")});
    ASSERT_EQ(raster.status, 0) << raster.err;
    const Picture drawn = load_png_picture(path("f.png"));
    const Picture rasterised = load_png_picture(path("svg.png"));
    // The two pictures are compared pixel by pixel, so their sizes must agree first.
    ASSERT_EQ(rasterised.width, drawn.width);
    // The bound lies between the 29.01 dB of the present tolerance and the 28.3 dB of half a
    // pixel, so simplifying that coarsely would fail.
    EXPECT_GT(psnr(rasterised, drawn), 28.8);

    const ProgramRun most = render({"--trajectories", std::to_string(maxRenderTrajectories), "-o", "most.svg"}, inDir);
    ASSERT_EQ(most.status, 0) << most.err;
    EXPECT_EQ(most.out, "most.svg: 800 x 800 SVG, 10000 trajectories of Four Circles\n");
    // Multiplied before dividing, to keep the ratio exact: 2097152 x 10000 / 500 is 41943040
    // bytes, or 40 MiB. The product on the way, about 21 thousand million, needs a 64-bit long.
    EXPECT_LE(file_size(path("most.svg")), maxDefaultSvg * maxRenderTrajectories / maxTrajectories);
}

// Puts an earlier file under the output's name before each run and expects it unchanged
// afterwards, with nothing beside it.
TEST_F(RenderTest, FailedWritesGiveStatus1AndKeepTheEarlierFile)
{
    const std::string earlier = "an earlier picture\n";
    struct Case {
        const char* name;
        const char* file;
        bool unwritableDir;  // the directory cannot be written by the program
        long sizeLimit;      // RLIMIT_FSIZE in bytes, or -1
        const char* reason;
    };
    // At 64 x 64 the PPM's pixels alone take 12288 bytes, far past the limit of 1000. Passing that
    // limit raises SIGXFSZ, which by default kills the process, so the expected message and status
    // 1 also show that the program outlives the signal.
    const Case cases[] = {
        {"unwritable directory, PNG", "out.png", true, -1, "Permission denied"},
        {"unwritable directory, SVG", "out.svg", true, -1, "Permission denied"},
        {"file size limit, PPM", "out.ppm", false, 1000, "File too large"},
        {"file size limit, SVG", "out.svg", false, 1000, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.file;
        ASSERT_TRUE(write_bytes(path, earlier));
        RunSetting setting;
        setting.fileSizeLimit = c.sizeLimit;
        if (c.unwritableDir) {
            // Takes the setting as well as the directory, so it has to come before the run that
            // uses them.
            ASSERT_TRUE(deny_writes(dir, setting));
        }
        // The name is given in full because this setting is not inDir, and the error message must
        // repeat it as it was given.
        ProgramRun run = render({"--trajectories", "20", "--size", "64", "-o", path}, setting);
        // Write permission comes back before the checks, as removing the file below and writing
        // the next case's file both need it.
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "flowsketch-render: cannot write " + path + ": " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(read_file(path), earlier);
        // The earlier file alone: a temporary left by the failed write would show up here.
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
        unlink(path.c_str());
    }
    // A directory that is not there.
    std::string missing = dir + "/no/such/dir/out.png";
    ProgramRun run = render({"--size", "8", "-o", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "flowsketch-render: cannot write " + missing + ": No such file or directory\n");
}

TEST_F(RenderTest, SignalsWhileWritingRemoveTheTemporaryAndExitWith128PlusTheSignal)
{
    // A large PPM is written row by row, long enough to be caught at it; a
    // run that was stopped too late is tried again.
    const int attempts = 5;
    // 6000 x 6000 pixels of three bytes are 108 million bytes to write. The program's path is
    // included because this command line does not go through render().
    const std::vector<std::string> args = {program, "--size", "6000", "--trajectories", "1", "--quiet",
                                           "-o", "big.ppm"};
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        SignalledWrite run;
        // Stops at the first run that was caught while writing, and gives up after five.
        for (int i = 0; i < attempts && !run.midWrite; i++) {
            // Written anew for each attempt, since a run that finished before the signal has
            // replaced it with its own picture.
            ASSERT_TRUE(write_bytes(dir + "/big.ppm", "an earlier picture"));
            run = signal_while_writing(args, dir, "big.ppm", signal);
        }
        ASSERT_TRUE(run.midWrite) << "never caught while writing: " << run.err;
        // The shell's convention for a death by signal: 143 for SIGTERM, 130 for SIGINT and 129
        // for SIGHUP.
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_EQ(run.err, "");
        // The unfinished temporary must be gone, and the earlier picture must still be whole.
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"big.ppm"});
        EXPECT_EQ(read_file(dir + "/big.ppm"), "an earlier picture");
    }
}

TEST_F(RenderTest, NoEglPathGivesStatus1AndSaysWhatWasTried)
{
    // GLVND with no vendor library: neither EGL platform is offered.
    RunSetting noVendor = inDir;
    noVendor.environment = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json";
    // The message names both ways that were tried, in order, with the extension each one lacked,
    // all on one line.
    const std::string noEgl =
        "flowsketch-render: no headless OpenGL: surfaceless EGL: no EGL_MESA_platform_surfaceless; "
        "EGL devices: no EGL_EXT_platform_device\n";
    ProgramRun run = render({"-o", "out.png"}, noVendor);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, noEgl);
    EXPECT_TRUE(dir_entries(dir).empty());

    // A video is drawn, even beside an SVG.
    run = render({"--size", "8", "-o", "out.svg", "--video", "v.mp4"}, noVendor);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, noEgl);
    // The SVG could have been written without OpenGL, but a run that cannot make its video leaves
    // neither file.
    EXPECT_TRUE(dir_entries(dir).empty());

    // SVG needs no OpenGL at all.
    run = render({"--size", "8", "-o", "out.svg", "--quiet"}, noVendor);
    // The same setting now succeeds, so the failures above come from the drawing and not from the
    // changed environment.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"out.svg"});
}

// A plain TEST, as it reads the program file and needs no directory. readelf lists the libraries
// that the program itself asks for, not the ones those load in turn.
TEST(RenderProgram, NeedsNoWindowSystemLibrary)
{
    ProgramRun run = run_program({"/usr/bin/readelf", "--dynamic", program});
    ASSERT_EQ(run.status, 0) << run.err;
    // libOpenGL has the OpenGL calls without GLX, the part tied to X11, and libEGL provides the
    // context.
    EXPECT_NE(run.out.find("[libEGL.so.1]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[libOpenGL.so.0]"), std::string::npos) << run.out;
    // The opening bracket ties each entry to the start of a library's name, and leaving out the
    // version lets it match them all.
    const char* forbidden[] = {"[libGL.so", "[libGLX", "[libglut", "[libX11"};
    for (const char* name : forbidden) {
        EXPECT_EQ(run.out.find(name), std::string::npos) << name;
    }
}

}  // namespace
