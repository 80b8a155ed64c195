// The trajectory store drawn from vertex arrays gives the pixels of the same
// store drawn one vertex call at a time, for every field, in a real window.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <vector>

#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "tests/support/glut_window.h"
#include "tests/support/sketcher_shell.h"
#include "tests/support/sketches.h"

namespace {

const int width = 800;
const int height = 800;

std::vector<unsigned char> drawn_with(void (*draw)(const Sketch&), const Sketch& sketch)
{
    glClear(GL_COLOR_BUFFER_BIT);
    draw(sketch);
    glFinish();
    return read_window_rgb(width, height);
}

TEST(FlowArrays, ArraysDrawTheImmediateModePixelsForEveryField)
{
    for (int field = 0; field < flowFieldCount; field++) {
        SketchHolder sketch = make_sketch();
        ASSERT_NE(sketch, nullptr);
        select_flow_field(*sketch, static_cast<FlowFieldId>(field));
        while (sketch->trajectoryCount < maxTrajectories) {
            trace_trajectory(*sketch);
        }
        set_sketch_view(width, height);
        const std::vector<unsigned char> immediate = drawn_with(draw_trajectory_store_immediate, *sketch);
        const std::vector<unsigned char> arrays = drawn_with(draw_trajectory_store, *sketch);
        EXPECT_TRUE(arrays == immediate) << flowFieldLabels[field];
        GLboolean vertexArray = GL_TRUE;
        glGetBooleanv(GL_VERTEX_ARRAY, &vertexArray);
        EXPECT_FALSE(vertexArray) << "the client array state is put back";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The window shows an empty sketch; the test draws its own.
    SketchHolder shownSketch = make_sketch();
    if (shownSketch == nullptr) {
        return 1;
    }
    SketchWindow window;
    window.sketch = shownSketch.get();
    open_sketcher_window("flow_arrays_test", window);
    return RUN_ALL_TESTS();
}
