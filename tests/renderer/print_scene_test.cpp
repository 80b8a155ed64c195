// painter-render --print-scene, run as a program with no display: every
// built-in scene by label or number comes out on standard output as its
// scene file, status 0, no file written; an unknown scene is a usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "painter/scenes/builtin_scene_file.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scenes.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

namespace {

using PrintSceneTest = ProgramDirTest;

// The expected text is built in this process by builtin_scene_text and compared byte for byte with
// what the program prints.
TEST_F(PrintSceneTest, EverySceneByLabelAndNumber)
{
    static char text[maxSceneFileBytes];
    static SceneDefinition scene;
    for (int i = 0; i < sceneCount; i++) {
        const SceneEntry& entry = scene_entry(i);
        const long length = builtin_scene_text(entry.id, text, sizeof text);
        // Stops the test here on a zero or negative length, which the cast to size_t below would
        // turn into an empty or huge string.
        ASSERT_GT(length, 0) << entry.label;
        // The number is the entry's id, not the index i: ids have gaps, as the usage message below
        // goes from 8 to 10.
        for (const std::string& name : {std::string(entry.label), std::to_string(entry.id)}) {
            SCOPED_TRACE(name);
            const ProgramRun run = run_painter_render({"--print-scene", name}, inDir);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, std::string(text, static_cast<size_t>(length)));
            char message[maxSceneMessage];
            // The printed text must also parse as a scene file; on failure the parser's message is
            // shown.
            EXPECT_TRUE(parse_scene_file(run.out.data(), run.out.size(), "out.scene", scene,
                                         message, sizeof message))
                << message;
        }
    }
    EXPECT_TRUE(dir_entries(dir).empty());
}

TEST_F(PrintSceneTest, UnknownSceneIsAUsageError)
{
    const ProgramRun run = run_painter_render({"--print-scene", "Cube"}, inDir);
    EXPECT_EQ(run.status, 2);
    // The whole line is compared, so a change to the labels, numbers or order it lists has to be
    // made here too.
    EXPECT_EQ(run.err,
              "painter-render: --print-scene: unknown scene \"Cube\" (Sphere (1), Torus (4), "
              "Two Toroids (5), Four Spheres (6), Cylinders (7), Cowboy (2), House (3), "
              "Blinn (8), Chicken (10), Face (12))\n");
    EXPECT_EQ(run.out, "");
    // Here the option comes last with no value, a different error with the same status 2.
    const ProgramRun missing = run_painter_render({"--print-scene"}, inDir);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "painter-render: --print-scene: 1 required LABEL|N missing\n");
    EXPECT_TRUE(dir_entries(dir).empty());
}

TEST_F(PrintSceneTest, HelpNamesIt)
{
    const ProgramRun run = run_painter_render({"--help"}, inDir);
    EXPECT_EQ(run.status, 0);
    // The spaces around the name keep a longer option that starts the same way from matching.
    EXPECT_NE(run.out.find("  --print-scene "), std::string::npos) << run.out;
}

}  // namespace
