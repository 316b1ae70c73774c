/*
 * Serves random integers and floats through one process-wide source pointer, falling back to a
 * built-in Mersenne Twister while none is set. Draws go to whichever source is current, but
 * seeding and saving or restoring state always act on the built-in generator, even while another
 * source is installed. A scripted source replays queued values instead, and a scoped guard
 * installs a source and puts the earlier one back when it ends.
 */
#include "engine/PlatformRandom.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tarnwick::engine {
namespace {

// Mapped by hand rather than with std distributions, whose output differs between libraries.
class EngineSource : public IRandomSource {
 public:
  EngineSource() : engine_(std::random_device{}()) {}
  void Seed(uint32_t seed) {
    std::lock_guard lock(mutex_);
    engine_.seed(seed);
  }
  void Seed(std::seed_seq& words) {
    std::lock_guard lock(mutex_);
    engine_.seed(words);
  }
  std::string State() {
    std::ostringstream out;
    {
      std::lock_guard lock(mutex_);
      out << engine_;
    }
    std::string text = out.str();
    // Slashes make the state one token without spaces; SetState turns them back before parsing.
    std::replace(text.begin(), text.end(), ' ', '/');
    return text;
  }
  bool SetState(std::string_view state) {
    // The generator's own words and its place among them, nothing else.
    constexpr size_t kWords = std::mt19937::state_size + 1;
    // Each of the 625 numbers has at most 10 digits plus a separator, so longer text is refused
    // before it is copied.
    if (state.empty() || state.size() > kWords * 11) return false;
    std::string text(state);
    if (text.find_first_not_of("0123456789/") != std::string::npos) return false;
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '/')) != kWords - 1) return false;
    std::replace(text.begin(), text.end(), '/', ' ');
    std::istringstream in(text);
    // Parsed into a separate generator, so text that fails leaves the running one as it was.
    std::mt19937 restored;
    in >> restored;
    if (in.fail()) return false;
    std::lock_guard lock(mutex_);
    engine_ = restored;
    return true;
  }
  int RangeInt(int a, int b) override {
    if (b <= a) return a;
    // Widened before subtracting, since a span such as INT_MIN to INT_MAX overflows int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    const uint64_t draw = Next();
    // Takes the high half of a 64-bit product: for 0 to 6, a draw of 2147483648 gives 3 and the
    // largest draw gives 5, so b never comes out.
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>((draw * span) >> 32));
  }
  float RangeFloat(float a, float b) override {
    const double unit = static_cast<double>(Next()) / 4294967295.0;  // [0, 1]
    // Unlike RangeInt, the largest draw yields b itself.
    return static_cast<float>(a + (static_cast<double>(b) - a) * unit);
  }

 private:
  uint32_t Next() {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(engine_());
  }
  std::mutex mutex_;
  std::mt19937 engine_;
};

EngineSource& Engine() {
  static EngineSource source;
  return source;
}

IRandomSource* g_source = nullptr;

}  // namespace

IRandomSource::~IRandomSource() = default;

int PlatformRandom::Range(int a, int b) {
  // An empty or reversed range uses up no draw, so a scripted queue keeps its next value.
  if (b <= a) return a;
  return Source()->RangeInt(a, b);
}

float PlatformRandom::Range(float a, float b) { return Source()->RangeFloat(a, b); }

void PlatformRandom::Seed(uint32_t seed) { Engine().Seed(seed); }

void PlatformRandom::SeedUnpredictably() {
  std::random_device device;
  const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // The clock alone still differs where the device is a fixed sequence.
  std::seed_seq words{device(), device(), device(), device(), static_cast<uint32_t>(now),
                      static_cast<uint32_t>(now >> 32)};
  Engine().Seed(words);
}
std::string PlatformRandom::State() { return Engine().State(); }
bool PlatformRandom::SetState(std::string_view state) { return Engine().SetState(state); }

void PlatformRandom::SetSource(IRandomSource* source) { g_source = source; }

IRandomSource* PlatformRandom::Source() { return g_source ? g_source : &Engine(); }

ScriptedRandom::ScriptedRandom(std::initializer_list<int> ints, std::initializer_list<float> floats)
    : ints_(ints), floats_(floats) {}

namespace {
// The bounds only word the error; the queued value is returned unchanged.
template <typename T>
T TakeScripted(std::deque<T>& queue, const char* kind, T a, T b) {
  if (queue.empty())
    throw std::logic_error(std::string("ScriptedRandom: unscripted ") + kind + " draw between " +
                           std::to_string(a) + " and " + std::to_string(b));
  T value = queue.front();
  queue.pop_front();
  return value;
}
}  // namespace

int ScriptedRandom::RangeInt(int a, int b) { return TakeScripted(ints_, "integer", a, b); }

float ScriptedRandom::RangeFloat(float a, float b) { return TakeScripted(floats_, "float", a, b); }

// The source is held by address and must outlive this scope; nested scopes must end in reverse
// order to restore correctly.
ScopedRandomSource::ScopedRandomSource(IRandomSource& source) : previous_(PlatformRandom::Source()) {
  PlatformRandom::SetSource(&source);
}

ScopedRandomSource::~ScopedRandomSource() { PlatformRandom::SetSource(previous_); }

}  // namespace tarnwick::engine
