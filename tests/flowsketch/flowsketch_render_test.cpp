// flowsketch-render run as a program, with no display: its options, the
// files it writes (PNG and PPM hold the same pixels, SVG parses and holds the
// traced store) and what it leaves behind when it fails.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "common/random.h"
#include "flowsketch/flow_field.h"
#include "tests/support/driver_limit.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

#ifndef FLOWSKETCH_RENDER_BINARY
#error "FLOWSKETCH_RENDER_BINARY must name the flowsketch-render program"
#endif

namespace {

const char program[] = FLOWSKETCH_RENDER_BINARY;

ProgramRun render(std::vector<std::string> args, const RunSetting& setting = RunSetting())
{
    args.insert(args.begin(), program);
    return run_program(args, setting);
}

using RenderTest = ProgramDirTest;

struct BadCase {
    std::vector<std::string> args;
    std::string message;  // after "flowsketch-render: "
};

TEST_F(RenderTest, BadOptionsGiveOneLineNamingTheOptionStatus2AndNoFile)
{
    const char* noField = "--field: no field \"%s\"; give a menu label such as \"Four Circles\" or a number 0 to 8";
    const char* noCount = "--trajectories: \"%s\" is not a whole number from 1 to 500";
    const char* noSize = "--size: \"%s\" is not N or WxH with sides from 1 to 1000000 pixels";
    const char* noSeed = "--seed: \"%s\" is not a whole number from 0 to 4294967295";
    const char* noFormat = "-o: \"%s\" does not end in .png, .ppm or .svg";
    struct Row {
        const char* option;
        const char* value;
        const char* format;
    };
    const Row rows[] = {
        {"--field", "Spiral", noField},     // no such label
        {"--field", "9", noField},          // one past the last number
        {"--field", "-1", noField},
        {"--field", " Square", noField},    // only trailing blanks are ignored
        {"--field", "Four", noField},       // no prefix matching
        {"--trajectories", "0", noCount},
        {"--trajectories", "501", noCount}, // beyond the store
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
        {"-o", "picture.jpg", noFormat},
        {"-o", "png", noFormat},
        {"-o", "", noFormat},
    };
    std::vector<BadCase> cases;
    for (const Row& row : rows) {
        char message[256];
        snprintf(message, sizeof message, row.format, row.value);
        // A good -o beside the bad option: still nothing is written.
        std::vector<std::string> args = {row.option, row.value};
        if (strcmp(row.option, "-o") != 0) {
            args.push_back("-o");
            args.push_back("out.png");
        }
        cases.push_back({args, message});
    }
    cases.push_back({{"--bogus"}, "unknown option \"--bogus\""});
    cases.push_back({{"--size", "64", "extra.png"}, "unexpected argument \"extra.png\""});
    cases.push_back({{"--field"}, "--field: 1 required LABEL missing"});
    cases.push_back({{"--size", "64", "--trajectories"}, "--trajectories: 1 required N missing"});

    const int limit = driver_limit();
    char tooWide[32];
    snprintf(tooWide, sizeof tooWide, "%dx8", limit + 1);
    char beyond[128];
    snprintf(beyond, sizeof beyond, "--size: %d x 8 is beyond the driver's largest framebuffer, %d x %d", limit + 1,
             limit, limit);
    cases.push_back({{"--size", tooWide}, beyond});
    snprintf(tooWide, sizeof tooWide, "8x%d", limit + 1);
    char beyondTall[128];
    snprintf(beyondTall, sizeof beyondTall, "--size: 8 x %d is beyond the driver's largest framebuffer, %d x %d",
             limit + 1, limit, limit);
    cases.push_back({{"--size", tooWide, "-o", "out.ppm"}, beyondTall});

    for (const BadCase& c : cases) {
        SCOPED_TRACE(joined_args(c.args));
        ProgramRun run = render(c.args, inDir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("flowsketch-render: ") + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(dir_entries(dir).empty());
    }
}

TEST_F(RenderTest, HelpListsEveryOptionWithItsDefault)
{
    ProgramRun run = render({"--help"}, inDir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const char* expected[] = {
        "--field LABEL=Four Circles", "--trajectories N=500", "--size N|WxH=800",
        "--seed N=1",                 "-o FILE=four-circles.png", "--quiet",
        "0 Circle, 1 noname1, 2 Parabola, 3 noname2, 4 noname3, 5 noname4, 6 Square, 7 Triangle, 8 Four Circles",
    };
    for (const char* text : expected) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
    EXPECT_TRUE(dir_entries(dir).empty());
}

TEST_F(RenderTest, FieldsMatchByLabelOrNumberAndNameTheDefaultFile)
{
    struct Case {
        std::vector<std::string> args;
        const char* file;
        int width;
        int height;
        const char* summary;
    };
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
        ASSERT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        FileError error;
        std::string path = dir + "/" + c.file;
        ASSERT_TRUE(load_png_rgb(path.c_str(), &pixels, &width, &height, &error)) << error.reason;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        free(pixels);
        unlink(path.c_str());
    }
    ProgramRun quiet = render({"--quiet", "--size", "8"}, inDir);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

// Colour of an 8-bit RGB pixel as one number, for counting.
int colour_key(const unsigned char* p)
{
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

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
    std::string png(reinterpret_cast<char*>(pixels), static_cast<size_t>(width) * height * 3);
    free(pixels);
    std::string ppm = read_file(dir + "/c.PPM");
    const std::string header = "P6 320 240\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    EXPECT_TRUE(ppm.substr(header.size()) == png) << "PNG and PPM pixels differ";

    // The window's three colours, background most of all.
    int background = 0;
    int line = 0;
    int marker = 0;
    for (size_t i = 0; i + 2 < png.size(); i += 3) {
        int key = colour_key(reinterpret_cast<const unsigned char*>(&png[i]));
        background += key == 0xb2cccc ? 1 : 0;
        line += key == 0x669999 ? 1 : 0;
        marker += key == 0xb21a1a ? 1 : 0;
    }
    EXPECT_GT(background, width * height / 2);
    EXPECT_GT(line, 500);
    EXPECT_GT(marker, 40);  // markers are under a pixel across at this size
}

// The attribute's value, "" when missing.
std::string attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<char*>(value) : "";
    xmlFree(value);
    return text;
}

bool is_element(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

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

TEST_F(RenderTest, SvgIsWellFormedWithOneMarkerAndPolylinePerTrajectory)
{
    const int count = 37;
    const unsigned int seed = 7;
    ProgramRun run = render({"--field", "Square", "--trajectories", "37", "--seed", "7", "--size", "300x200", "-o",
                             "s.svg"},
                            inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "s.svg: 300 x 200 SVG, 37 trajectories of Square\n");

    // The same store, traced here.
    set_field_parameters();
    set_random_state(seed);
    select_flow_field(squareField);
    for (int i = 0; i < count; i++) {
        trace_trajectory();
    }

    xmlDoc* doc = xmlReadFile((dir + "/s.svg").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << "not well-formed XML";
    xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_TRUE(is_element(root, "svg"));
    ASSERT_NE(root->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "http://www.w3.org/2000/svg");
    EXPECT_EQ(attribute(root, "width"), "300");
    EXPECT_EQ(attribute(root, "height"), "200");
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
    EXPECT_EQ(attribute(group, "transform"), "scale(1,-1)");
    for (xmlNode* node = group->children; node != nullptr; node = node->next) {
        if (is_element(node, "circle")) {
            circles.push_back(node);
        } else if (is_element(node, "polyline")) {
            polylines.push_back(node);
        }
    }
    ASSERT_EQ(circles.size(), static_cast<size_t>(count));
    ASSERT_EQ(polylines.size(), static_cast<size_t>(count));
    for (int t = 0; t < count; t++) {
        SCOPED_TRACE(t);
        const Trajectory& trajectory = trajectoryStore[t];
        EXPECT_EQ(attribute(circles[t], "stroke"), "#b21a1a");
        EXPECT_EQ(attribute(polylines[t], "stroke"), "#669999");
        EXPECT_NEAR(std::stof(attribute(circles[t], "cx")), trajectory.points[0].x, 1e-6);
        EXPECT_NEAR(std::stof(attribute(circles[t], "cy")), trajectory.points[0].y, 1e-6);
        EXPECT_FLOAT_EQ(std::stof(attribute(circles[t], "r")), 0.003f);
        std::vector<FlowPoint> points = parse_points(attribute(polylines[t], "points"));
        ASSERT_EQ(points.size(), static_cast<size_t>(trajectory.pointCount));
        for (int n = 0; n < trajectory.pointCount; n++) {
            ASSERT_NEAR(points[n].x, trajectory.points[n].x, 1e-6) << "point " << n;
            ASSERT_NEAR(points[n].y, trajectory.points[n].y, 1e-6) << "point " << n;
        }
    }
    xmlFreeDoc(doc);
}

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
            ASSERT_TRUE(deny_writes(dir, setting));
        }
        ProgramRun run = render({"--trajectories", "20", "--size", "64", "-o", path}, setting);
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "flowsketch-render: cannot write " + path + ": " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(read_file(path), earlier);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
        unlink(path.c_str());
    }
    // A directory that is not there.
    std::string missing = dir + "/no/such/dir/out.png";
    ProgramRun run = render({"--size", "8", "-o", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "flowsketch-render: cannot write " + missing + ": No such file or directory\n");
}

TEST_F(RenderTest, NoEglPathGivesStatus1AndSaysWhatWasTried)
{
    // GLVND with no vendor library: neither EGL platform is offered.
    RunSetting noVendor = inDir;
    noVendor.environment = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json";
    ProgramRun run = render({"-o", "out.png"}, noVendor);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "flowsketch-render: no headless OpenGL: surfaceless EGL: no EGL_MESA_platform_surfaceless; "
              "EGL devices: no EGL_EXT_platform_device\n");
    EXPECT_TRUE(dir_entries(dir).empty());

    // SVG needs no OpenGL at all.
    run = render({"--size", "8", "-o", "out.svg", "--quiet"}, noVendor);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"out.svg"});
}

TEST(RenderProgram, NeedsNoWindowSystemLibrary)
{
    ProgramRun run = run_program({"/usr/bin/readelf", "--dynamic", program});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[libEGL.so.1]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[libOpenGL.so.0]"), std::string::npos) << run.out;
    const char* forbidden[] = {"[libGL.so", "[libGLX", "[libglut", "[libX11"};
    for (const char* name : forbidden) {
        EXPECT_EQ(run.out.find(name), std::string::npos) << name;
    }
}

}  // namespace
