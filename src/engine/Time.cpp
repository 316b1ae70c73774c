/*
 * Keeps scene time, which moves only when a frame advances it, apart from the real-time clock that
 * measures work within a frame and from the wall clock. Advance takes a fixed step and AdvanceBy a
 * measured one; both stamp the frame's real start first. Only the wall clock is guarded by a
 * mutex.
 */
#include "engine/Time.h"

#include <mutex>

namespace tarnwick::engine {
namespace {

constexpr int kDefaultFrameRate = 30;

// Time is kept as the start of the current rate plus whole frames at that rate, so that
// 60 frames at 30 fps are exactly 2 s rather than a sum of rounded steps.
struct SceneClock {
  double segmentStart = 0;
  int64_t segmentFrames = 0;
  double now = 0;
  double delta = 0;
  double unscaledDelta = 0;
  int64_t frames = 0;
  int fps = kDefaultFrameRate;
  float scale = 1;

  void Restart() {
    segmentStart = now;
    segmentFrames = 0;
  }
};

SceneClock g_clock;

std::function<double()> g_realtimeClock;
double g_frameStartRealtime = 0;

double RealtimeNow() {
  if (g_realtimeClock) return g_realtimeClock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::mutex g_wallMutex;
std::function<WallClock::time_point()> g_wallClock;

}  // namespace

float Time::time() { return static_cast<float>(g_clock.now); }
double Time::timeAsDouble() { return g_clock.now; }
float Time::deltaTime() { return static_cast<float>(g_clock.delta); }
float Time::unscaledDeltaTime() { return static_cast<float>(g_clock.unscaledDelta); }
int64_t Time::frameCount() { return g_clock.frames; }
float Time::timeScale() { return g_clock.scale; }

void Time::SetTimeScale(float scale) {
  // A negative scale becomes 0, which holds scene time still while frames go on being counted.
  g_clock.scale = scale < 0 ? 0 : scale;
  g_clock.Restart();
}

int Time::targetFrameRate() { return g_clock.fps; }

void Time::SetTargetFrameRate(int fps) {
  g_clock.fps = fps > 0 ? fps : kDefaultFrameRate;
  // Frames already counted must not be divided by the new rate. Switching to 60 fps at 2 s, 30
  // more frames give 2 + 30 / 60 = 2.5 s.
  g_clock.Restart();
}

void Time::Advance() {
  g_frameStartRealtime = RealtimeNow();
  ++g_clock.frames;
  g_clock.unscaledDelta = 1.0 / g_clock.fps;
  if (g_clock.scale == 1.0f) {
    ++g_clock.segmentFrames;
    const double before = g_clock.now;
    g_clock.now = g_clock.segmentStart + static_cast<double>(g_clock.segmentFrames) / g_clock.fps;
    g_clock.delta = g_clock.now - before;
  } else {
    g_clock.delta = g_clock.unscaledDelta * g_clock.scale;
    g_clock.now += g_clock.delta;
    // The segment start follows the scaled time, so a return to scale 1 continues from here
    // without a jump.
    g_clock.Restart();
  }
}

void Time::AdvanceBy(double unscaledSeconds) {
  g_frameStartRealtime = RealtimeNow();
  // A negative step counts as a frame of zero length.
  if (unscaledSeconds < 0) unscaledSeconds = 0;
  ++g_clock.frames;
  g_clock.unscaledDelta = unscaledSeconds;
  g_clock.delta = unscaledSeconds * g_clock.scale;
  g_clock.now += g_clock.delta;
  g_clock.Restart();
}

// Puts rate and scale back to their defaults too, but leaves the real-time and wall clocks as they
// were set.
void Time::Reset() { g_clock = SceneClock{}; }

double Time::realtimeSinceFrameStart() { return RealtimeNow() - g_frameStartRealtime; }

void Time::SetRealtimeClock(std::function<double()> clock) {
  g_realtimeClock = std::move(clock);
  // Stamped again with the new clock, since a difference between two clocks' readings would mean
  // nothing.
  g_frameStartRealtime = RealtimeNow();
}

WallClock::time_point WallClock::Now() {
  // Held while the installed clock runs, so that function must not call Now or Set itself: the
  // mutex is not recursive.
  std::lock_guard lock(g_wallMutex);
  return g_wallClock ? g_wallClock() : std::chrono::system_clock::now();
}

void WallClock::Set(std::function<time_point()> clock) {
  std::lock_guard lock(g_wallMutex);
  g_wallClock = std::move(clock);
}

void WallClock::Reset() { Set({}); }

}  // namespace tarnwick::engine
