#pragma once
// The screen the game draws on: its size in pixels and density, and the platform's display
// settings the game switches. Headless: a fixed 1280 x 720 at 96 dpi unless set.
namespace tarnwick::engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // The window back end and tests report the size and density here.
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);

  // Never: the screen never dims; SystemSetting: the platform decides.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);

  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation orientation);
  // Which orientations automatic rotation may choose.
  static bool autorotateToPortrait, autorotateToPortraitUpsideDown, autorotateToLandscapeLeft,
      autorotateToLandscapeRight;
};

}  // namespace tarnwick::engine
