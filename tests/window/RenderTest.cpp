/*
 * Renders one frame with empty lists into a small offscreen window and reads a pixel back as red,
 * skipping rather than failing when no window opens.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/window/Window.h"

namespace tarnwick::engine::window {
namespace {

TEST(window, SmokeClear) {
    std::string error;
    auto win = Window::Open({.width = 64, .height = 48, .offscreen = true}, &error);
    if (!win) GTEST_SKIP() << "no GL context: " << error;
    win->renderer().Render(win->width(), win->height(), {1, 0, 0, 1}, {}, {});
    Image frame = win->ReadPixels();
    EXPECT_EQ(frame.At(10, 10), (Rgba8{255, 0, 0, 255}));
}

}  // namespace
}  // namespace tarnwick::engine::window
