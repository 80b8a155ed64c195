// --curve F through both programs, with no display: a bad formula is one
// line naming the option with the column muParser gives and exit status 2,
// and nothing is drawn or written (flowsketch stops before it looks for a
// display); a good one gives flowsketch-render's picture of the curve, which
// carries the formula.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "flowsketch/render_options.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

#ifndef FLOWSKETCH_BINARY
#error "FLOWSKETCH_BINARY must name the flowsketch program"
#endif
#ifndef FLOWSKETCH_RENDER_BINARY
#error "FLOWSKETCH_RENDER_BINARY must name the flowsketch-render program"
#endif

namespace {

using CurveOptionTest = ProgramDirTest;

struct BadCurve {
    std::vector<std::string> args;
    const char* message;  // after "PROGRAM: "
};

// The same bad formulas through both programs; flowsketch-render is also
// given a good -o.
TEST_F(CurveOptionTest, BadCurvesGiveOneLineWithTheColumnStatus2AndNoFile)
{
    const BadCurve cases[] = {
        {{"--curve", "x**2"}, "--curve: 1:3: unexpected operator \"*\""},
        {{"--curve", ""}, "--curve: 1:1: expression is empty"},
        {{"--curve", "x+z"}, "--curve: 1:3: unexpected token \"z\""},  // a curve has x and y only
        {{"--curve", "sin(x"}, "--curve: 1:6: missing parenthesis"},
        {{"--curve", "x^2+y^2-"}, "--curve: 1:9: unexpected end of expression"},
        {{"--curve", "(x))"}, "--curve: 1:4: unexpected parenthesis \")\""},
        {{"--curve", "x>0 ? 1"}, "--curve: 1:1: if-then-else operator is missing an else clause"},
        {{"--curve", "x,y"}, "--curve: 1:2: a formula is one value, not several separated by commas"},
        {{"--curve", "y=x^2"}, "--curve: 1:2: unexpected operator \"=\""},
        {{"--curve", "x+\x01"}, "--curve: 1:3: not text (a control byte)"},
        {{"--curve", "x+\ny"}, "--curve: 1:3: not text (a control byte)"},
        {{"--curve", std::string(1001, '1')}, "--curve: 1:1: formula longer than 1000 bytes"},
        {{"--curve", std::string(5000, 'x')}, "--curve: 1:1: formula longer than 1000 bytes"},
        {{"--curve"}, "--curve: 1 required F missing"},
    };
    struct Program {
        const char* name;
        const char* binary;
        std::vector<std::string> more;  // arguments after the case's
    };
    const Program programs[] = {
        {"flowsketch-render", FLOWSKETCH_RENDER_BINARY, {"-o", "out.png"}},
        {"flowsketch", FLOWSKETCH_BINARY, {}},
    };
    for (const Program& program : programs) {
        for (const BadCurve& c : cases) {
            std::vector<std::string> args = {program.binary};
            args.insert(args.end(), c.args.begin(), c.args.end());
            if (c.args.size() > 1) {
                args.insert(args.end(), program.more.begin(), program.more.end());
            }
            SCOPED_TRACE(joined_args(args).substr(0, 200));
            const ProgramRun run = run_program(args, inDir);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, std::string(program.name) + ": " + c.message + "\n");
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(dir_entries(dir).empty());
        }
    }
    // flowsketch-render takes the last of its options, as it does for every
    // option; its field is --field's or --curve's, not both.
    const ProgramRun last = run_program({FLOWSKETCH_RENDER_BINARY, "--curve", "x", "--curve", "x**2"}, inDir);
    EXPECT_EQ(last.status, 2);
    EXPECT_EQ(last.err, "flowsketch-render: --curve: 1:3: unexpected operator \"*\"\n");
    const ProgramRun both =
        run_program({FLOWSKETCH_RENDER_BINARY, "--field", "Square", "--curve", "x^2+y^2-0.09", "-o", "out.png"}, inDir);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "flowsketch-render: --curve: not with --field; the curve is a field of its own\n");
    EXPECT_TRUE(dir_entries(dir).empty());
}

// The picture's pixels as drawn: RGB, top row first.
struct Picture {
    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;
};

bool load_picture(const std::string& path, Picture& picture)
{
    unsigned char* pixels = nullptr;
    FileError error;
    if (!load_png_rgb(path.c_str(), &pixels, &picture.width, &picture.height, &error)) {
        ADD_FAILURE() << path << ": " << error.reason;
        return false;
    }
    picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
    free(pixels);
    return true;
}

bool trajectory_pixel_near(const Picture& p, int x, int y)
{
    const unsigned char line[3] = {102, 153, 153};
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            const int px = x + dx;
            const int py = y + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) {
                continue;
            }
            const unsigned char* c = &p.rgb[(static_cast<size_t>(py) * p.width + px) * 3];
            if (c[0] == line[0] && c[1] == line[1] && c[2] == line[2]) {
                return true;
            }
        }
    }
    return false;
}

// The default picture of a curve is curve.png, named in the summary with its
// formula, which its text chunk carries; its trajectories are drawn along
// the whole circle of radius 0.3 and nowhere near the centre.
TEST_F(CurveOptionTest, ThePngShowsTheCurveAndCarriesItsFormula)
{
    const std::string formula = "x^2+y^2-0.09";
    const ProgramRun run =
        run_program({FLOWSKETCH_RENDER_BINARY, "--curve", formula, "--trajectories", "80", "--size", "200"}, inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "curve.png: 200 x 200 PNG, 80 trajectories of Curve \"x^2+y^2-0.09\"\n");
    ASSERT_EQ(dir_entries(dir), std::vector<std::string>{"curve.png"});

    char text[maxFormulaLength + 1];
    FileError error;
    ASSERT_TRUE(read_png_text(path("curve.png").c_str(), curveTextKey, text, sizeof text, &error)) << error.reason;
    EXPECT_EQ(std::string(text), formula);

    Picture picture;
    ASSERT_TRUE(load_picture(path("curve.png"), picture));
    const double radius = 0.3 * 200;  // pixels
    int drawnAngles = 0;
    const int angles = 360;
    for (int a = 0; a < angles; a++) {
        const double t = 2 * M_PI * a / angles;
        const int x = static_cast<int>(std::lround(100 + radius * std::cos(t)));
        const int y = static_cast<int>(std::lround(100 - radius * std::sin(t)));
        drawnAngles += trajectory_pixel_near(picture, x, y) ? 1 : 0;
    }
    EXPECT_GT(drawnAngles, angles * 9 / 10);
    int nearTheCentre = 0;
    for (int y = 90; y <= 110; y++) {
        for (int x = 90; x <= 110; x++) {
            nearTheCentre += trajectory_pixel_near(picture, x, y) ? 1 : 0;
        }
    }
    EXPECT_LT(nearTheCentre, 21 * 21 / 4) << "the trajectories do not leave the centre";

    // A built-in field's picture carries no such chunk.
    ASSERT_EQ(run_program({FLOWSKETCH_RENDER_BINARY, "--size", "8", "-q", "-o", "square.png"}, inDir).status, 0);
    EXPECT_FALSE(read_png_text(path("square.png").c_str(), curveTextKey, text, sizeof text, &error));
}

std::string description(xmlNode* root)
{
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>("desc")) == 0) {
            xmlChar* content = xmlNodeGetContent(node);
            std::string text = reinterpret_cast<char*>(content);
            xmlFree(content);
            return text;
        }
    }
    return "(none)";
}

// An SVG of a curve holds its formula, markup characters and all, in its
// <desc>; a built-in field's has none.
TEST_F(CurveOptionTest, TheSvgCarriesItsFormulaAsText)
{
    struct Case {
        std::vector<std::string> args;
        const char* desc;
    };
    const Case cases[] = {
        {{"--curve", "x<0 && y<0 ? x^2+y^2-0.04 : x^2+y^2-0.09"}, "x<0 && y<0 ? x^2+y^2-0.04 : x^2+y^2-0.09"},
        {{"--curve", "abs(x)+abs(y)>0.4 ? x^2+y^2-0.2 : y"}, "abs(x)+abs(y)>0.4 ? x^2+y^2-0.2 : y"},
        {{"--field", "Triangle"}, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {FLOWSKETCH_RENDER_BINARY, "--trajectories", "5", "--size", "64", "-q",
                                         "-o", "c.svg"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(run_program(args, inDir).status, 0);
        xmlDoc* doc = xmlReadFile(path("c.svg").c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr) << "not well-formed XML";
        EXPECT_EQ(description(xmlDocGetRootElement(doc)), c.desc);
        xmlFreeDoc(doc);
    }
}

}  // namespace
