// Two sessions in one process, each painting its own recipe into its own
// window, their frames interleaved one by one: each canvas comes out
// exactly as the same recipe paints it alone. Nothing of one session
// reaches the other (brushes, random source, parameters, view, canvas).
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstring>
#include <memory>
#include <string>

#include "painter/session/replay.h"
#include "painter/session/session.h"
#include "tests/session/paired_recipes.h"
#include "tests/support/glut_window.h"
#include "tests/support/sessions.h"

namespace {

int windows[2] = {0, 0};

// A fresh session in window w, begun at the recipe's start.
SessionPtr start_in_window(int w, const Recipe& recipe)
{
    glutSetWindow(windows[w]);
    SessionPtr session = new_session();
    session->view.canvasWidth = pairedSize;
    session->view.canvasHeight = pairedSize;
    EXPECT_TRUE(begin_session(*session, recipe.header));
    init_gl_state(session->view);
    set_canvas_viewport(session->view);
    return session;
}

std::string canvas_bytes(const Session& session)
{
    const Canvas& c = session.canvas;
    return std::string(reinterpret_cast<const char*>(c.pixels),
                       static_cast<size_t>(c.width) * c.height * 3);
}

// The recipe alone in window w, to its end.
std::string paint_alone(int w, const Recipe& recipe)
{
    SessionPtr session = start_in_window(w, recipe);
    replay_events(*session, recipe, nullptr, nullptr);
    session_pause(*session);
    return canvas_bytes(*session);
}

TEST(SessionsInWindows, InterleavedFramesPaintWhatEachPaintsAlone)
{
    std::unique_ptr<Recipe> recipes[2] = {paired_recipe(0), paired_recipe(1)};
    std::string alone[2];
    for (int i = 0; i < 2; i++) {
        alone[i] = paint_alone(i, *recipes[i]);
    }
    ASSERT_NE(alone[0], alone[1]);
    const std::string background(alone[0].size(), '\0');

    SessionPtr sessions[2] = {start_in_window(0, *recipes[0]), start_in_window(1, *recipes[1])};
    ReplayPosition positions[2] = {replayStart, replayStart};
    bool going[2] = {true, true};
    long frames[2] = {0, 0};
    while (going[0] || going[1]) {
        for (int i = 0; i < 2; i++) {
            if (going[i]) {
                glutSetWindow(windows[i]);
                going[i] = replay_next(*sessions[i], *recipes[i], positions[i]);
                frames[i] += going[i] ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(frames[0], recipe_frames(*recipes[0]));
    EXPECT_EQ(frames[1], recipe_frames(*recipes[1]));
    for (int i = 0; i < 2; i++) {
        glutSetWindow(windows[i]);
        session_pause(*sessions[i]);
        const std::string together = canvas_bytes(*sessions[i]);
        EXPECT_TRUE(together == alone[i]) << "recipe " << i << " painted differently beside the other";
        EXPECT_EQ(sessions[i]->paintedFrames, frames[i]);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    glutInit(&argc, argv);
    // Side by side, so that neither window hides part of the other.
    for (int i = 0; i < 2; i++) {
        glutInitWindowPosition(i * (pairedSize + 40), 0);
        create_plain_window(i == 0 ? "first session" : "second session", pairedSize, pairedSize);
        windows[i] = glutGetWindow();
    }
    return RUN_ALL_TESTS();
}
