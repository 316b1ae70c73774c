#pragma once
// The hexes whose path-relevant fields changed, newest last. Path searches keep compact copies of
// those fields and each keeps its own place here, so it refreshes just the hexes changed since.
// Writers on any thread; a reader that finds an entry lost (overwritten, or still being written)
// takes everything anew.
#include <array>
#include <atomic>
#include <cstdint>

namespace tarnwick::shared::hex {

class HexChanges {
 public:
  static constexpr uint64_t kKept = uint64_t{1} << 14;

  // After the change is made.
  static void Record(int worldX, int worldY) {
    const uint64_t n = head_.fetch_add(1, std::memory_order_acq_rel);
    entries_[n & (kKept - 1)].store(Pack(n, worldX, worldY), std::memory_order_release);
  }
  static uint64_t Head() { return head_.load(std::memory_order_acquire); }

  // Calls seen(x, y) for the changes [from, to) (to from Head()); false when one of them is
  // lost, and the reader must refresh everything.
  template <class F>
  static bool Read(uint64_t from, uint64_t to, F&& seen) {
    if (to - from > kKept) return false;
    for (uint64_t n = from; n < to; ++n) {
      const uint64_t e = entries_[n & (kKept - 1)].load(std::memory_order_acquire);
      if (static_cast<uint32_t>(e >> 32) != static_cast<uint32_t>(n)) return false;
      seen(static_cast<int16_t>(e & 0xffff), static_cast<int16_t>((e >> 16) & 0xffff));
    }
    // An entry overwritten while it was read: its number no longer matches.
    for (uint64_t n = from; n < to; ++n)
      if (static_cast<uint32_t>(entries_[n & (kKept - 1)].load(std::memory_order_acquire) >> 32) !=
          static_cast<uint32_t>(n))
        return false;
    return true;
  }

 private:
  // Positions outside 16 bits are kept as -1, which no grid slot has.
  static uint64_t Pack(uint64_t n, int x, int y) {
    auto part = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(v < 0 || v > 32767 ? -1 : v)); };
    return (n << 32) | (part(y) << 16) | part(x);
  }
  // Numbers start a ring past 0, so no zeroed entry ever matches one still being written.
  static inline std::atomic<uint64_t> head_{kKept};
  static inline std::array<std::atomic<uint64_t>, kKept> entries_{};
};

}  // namespace tarnwick::shared::hex
