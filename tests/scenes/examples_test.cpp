// The scene files in examples/: each reads, and its solid lies inside the
// cage with a margin: the field is positive all over the faces of the cube
// [-0.95, 0.95]^3 and negative somewhere inside it.
#include <gtest/gtest.h>

#include <string>

#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "tests/support/files.h"

namespace {

const float margin = 0.95f;  // the solid stays within this of the centre on every axis
const int steps = 60;        // grid points along each edge of a face, and inside

TEST(Examples, ReadAndStayInsideTheCage)
{
    static SceneDefinition scene;
    int files = 0;
    for (const std::string& name : dir_entries(VP_EXAMPLES_DIR)) {
        if (name.size() < 6 || name.compare(name.size() - 6, 6, ".scene") != 0) {
            continue;
        }
        files++;
        SCOPED_TRACE(name);
        const std::string path = std::string(VP_EXAMPLES_DIR) + "/" + name;
        char message[maxSceneMessage];
        ASSERT_TRUE(load_scene_file(path.c_str(), scene, message, sizeof message)) << message;
        int outsideOnFaces = 0;
        int facePoints = 0;
        int insideCount = 0;
        for (int i = 0; i <= steps; i++) {
            for (int j = 0; j <= steps; j++) {
                const float a = -margin + 2.0f * margin * i / steps;
                const float b = -margin + 2.0f * margin * j / steps;
                const Vec3 faces[6] = {{margin, a, b}, {-margin, a, b}, {a, margin, b},
                                       {a, -margin, b}, {a, b, margin}, {a, b, -margin}};
                for (const Vec3& p : faces) {
                    Vec3 g;
                    Rgba c;
                    facePoints++;
                    outsideOnFaces += scene_definition_field(scene, 0, p, g, c) > 0.0f ? 1 : 0;
                }
                for (int k = 0; k <= steps; k += 6) {
                    const Vec3 p = {a, b, -margin + 2.0f * margin * k / steps};
                    Vec3 g;
                    Rgba c;
                    insideCount += scene_definition_field(scene, 0, p, g, c) < 0.0f ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(outsideOnFaces, facePoints);
        EXPECT_GT(insideCount, 0);
    }
    EXPECT_GE(files, 5);
}

}  // namespace
