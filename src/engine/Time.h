#pragma once
// Scene time is virtual: the frame loop advances it, by a fixed step when headless, so tests
// and computer-only games run as fast as the CPU allows. The wall clock is separate and injectable.
#include <chrono>
#include <cstdint>
#include <functional>

namespace tarnwick::engine {

class Time {
 public:
  // Seconds of scene time at the start of the current frame.
  static float time();
  static double timeAsDouble();
  // Seconds between the previous frame and this one, scaled by timeScale.
  static float deltaTime();
  static float unscaledDeltaTime();
  static int64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);

  // Frames per second the loop aims at; the headless step is 1 / targetFrameRate.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Called by the frame loop once per frame: one fixed step, or a measured one.
  static void Advance();
  static void AdvanceBy(double unscaledSeconds);
  // Back to time 0, frame 0, 30 fps, scale 1.
  static void Reset();

  // Real seconds since the current frame began (its work so far): what a long job spends in
  // one frame before it lets the frame be drawn. Read from a steady clock, or a test's clock.
  static double realtimeSinceFrameStart();
  // Replaces the steady clock (seconds from any origin); an empty function restores it.
  static void SetRealtimeClock(std::function<double()> clock);
};

class WallClock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  static time_point Now();
  static time_point UtcNow() { return Now(); }  // system_clock counts UTC
  // Replaces the clock (tests); an empty function restores the system clock.
  static void Set(std::function<time_point()> clock);
  static void Reset();
};

}  // namespace tarnwick::engine
