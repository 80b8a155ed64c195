// Two sessions on two threads, each in a headless context of its own,
// painting their own recipes at the same time: each canvas is exactly what
// the same recipe paints alone. The frames of both want the one worker
// pool; whichever finds it taken paints on its own thread, with the same
// result.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "egl/gl_context.h"
#include "painter/frame/frame_step.h"
#include "painter/session/replay.h"
#include "painter/session/session.h"
#include "tests/session/paired_recipes.h"
#include "tests/support/sessions.h"

namespace {

// The recipe painted as painter-render paints it, in a context of the
// calling thread's own; the canvas, or "" with the reason in error.
std::string paint_headless(const Recipe& recipe, std::string& error)
{
    GlContextError contextError;
    if (!open_gl_context(anyEglPlatform, &contextError) ||
        !create_framebuffer(pairedSize, pairedSize, &contextError)) {
        error = contextError.message;
        close_gl_context();
        return "";
    }
    SessionPtr session = new_session();
    Session& s = *session;
    s.view.canvasWidth = pairedSize;
    s.view.canvasHeight = pairedSize;
    s.canvas.rowOrder = topRowFirst;
    s.hooks.begin_canvas_pixels = set_lower_left_origin;
    s.hooks.end_canvas_pixels = set_upper_left_origin;
    std::string canvas;
    if (begin_session(s, recipe.header)) {
        set_clip_origin(upperLeftOrigin);
        init_gl_state(s.view);
        set_canvas_viewport(s.view);
        replay_events(s, recipe, nullptr, nullptr);
        session_pause(s);
        canvas.assign(reinterpret_cast<const char*>(s.canvas.pixels),
                      static_cast<size_t>(pairedSize) * pairedSize * 3);
    } else {
        error = "no canvas";
    }
    session.reset();
    close_gl_context();
    return canvas;
}

TEST(SessionsOnThreads, TwoContextsPaintWhatEachPaintsAlone)
{
    ASSERT_GT(frame_threads(), 1) << "the frames should contend for the worker pool";
    std::unique_ptr<Recipe> recipes[2] = {paired_recipe(0), paired_recipe(1)};
    std::string alone[2];
    std::string errors[2];
    for (int i = 0; i < 2; i++) {
        alone[i] = paint_headless(*recipes[i], errors[i]);
        ASSERT_FALSE(alone[i].empty()) << errors[i];
    }
    ASSERT_NE(alone[0], alone[1]);

    std::string together[2];
    std::thread threads[2];
    for (int i = 0; i < 2; i++) {
        threads[i] = std::thread([&, i] { together[i] = paint_headless(*recipes[i], errors[i]); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < 2; i++) {
        ASSERT_FALSE(together[i].empty()) << errors[i];
        EXPECT_TRUE(together[i] == alone[i]) << "recipe " << i << " painted differently on its thread";
    }
}

}  // namespace
