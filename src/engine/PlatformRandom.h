#pragma once
// The engine's unseeded random range, for choices that need not be reproducible (sounds,
// idle animations, names). World generation uses its own seeded generator.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnwick::engine {

struct IRandomSource {
  virtual ~IRandomSource();
  virtual int RangeInt(int a, int b) = 0;          // a <= n < b
  virtual float RangeFloat(float a, float b) = 0;  // a <= x <= b
};

class PlatformRandom {
 public:
  // a <= n < b; a when b <= a.
  static int Range(int a, int b);
  // Between a and b, both ends included.
  static float Range(float a, float b);
  static void Seed(uint32_t seed);
  // A seed nobody chose: the system's random device mixed with the clock, so that no two
  // launches draw alike. For the unseeded play; seeded runs call Seed.
  static void SeedUnpredictably();
  // The engine generator's whole state as words joined by "/", and back: false, with the state
  // unchanged, for a text that is no such state. A saved game holds it, so that a loaded game
  // draws what the game that wrote it would have drawn.
  static std::string State();
  static bool SetState(std::string_view state);
  // nullptr restores the engine's own generator.
  static void SetSource(IRandomSource* source);
  static IRandomSource* Source();
};

// A scripted source for tests: queued values come out in order; a draw beyond the script
// throws std::logic_error so a test never silently gets an unplanned value.
class ScriptedRandom : public IRandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<int> ints, std::initializer_list<float> floats = {});
  void PushInt(int value) { ints_.push_back(value); }
  void PushFloat(float value) { floats_.push_back(value); }
  int RangeInt(int a, int b) override;
  float RangeFloat(float a, float b) override;
  bool Exhausted() const { return ints_.empty() && floats_.empty(); }

 private:
  std::deque<int> ints_;
  std::deque<float> floats_;
};

// Installs a source for its lifetime, then restores the previous one.
class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(IRandomSource& source);
  ~ScopedRandomSource();
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

 private:
  IRandomSource* previous_;
};

}  // namespace tarnwick::engine
