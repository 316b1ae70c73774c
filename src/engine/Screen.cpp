/*
 * Keeps the display state in file-level variables, so all callers in the process share one screen.
 * Setters store values that the getters return later; none of them calls the platform from here.
 */
#include "engine/Screen.h"

#include <algorithm>

namespace tarnwick::engine {
namespace {
int g_width = 1280, g_height = 720;
float g_dpi = 96;
int g_sleepTimeout = Screen::kSystemSetting;
ScreenOrientation g_orientation = ScreenOrientation::LandscapeLeft;
}  // namespace

bool Screen::autorotateToPortrait = true;
bool Screen::autorotateToPortraitUpsideDown = true;
bool Screen::autorotateToLandscapeLeft = true;
bool Screen::autorotateToLandscapeRight = true;

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
void Screen::SetSize(int width, int height) {
  // Clamped to at least 1, so a size reported as 0 x 0 is stored as 1 x 1.
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}
void Screen::SetDpi(float dpi) { g_dpi = std::max(0.0f, dpi); }
int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { g_sleepTimeout = timeout; }
ScreenOrientation Screen::orientation() { return g_orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { g_orientation = orientation; }

}  // namespace tarnwick::engine
