#pragma once
// The pace of building a world: steps go on within a frame until the frame has spent its budget
// of real time, and objects that build themselves when they start (islands) are added as many
// per frame as the builds of the last frame say will fit.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/Time.h"

namespace tarnwick::vardo {

class BuildPacer {
 public:
  // A frame drawn every tenth of a second or so keeps the loading display moving.
  static constexpr double kSecondsPerFrame = 0.1;
  static constexpr int kMostPerFrame = 32;

  explicit BuildPacer(double secondsPerFrame = kSecondsPerFrame) : budget_(secondsPerFrame) {}

  // Awaited between two steps: on at once while the frame has time left, else the next frame.
  engine::BudgetAwaiter Step() const { return engine::NextFrameIfBusy(budget_); }
  // Objects to add before the frame in which they start.
  int batch() const { return batch_; }
  // Called in the frame where `count` objects started, once they have: the frame's time so far
  // is their cost, which sizes the next batch.
  void Started(int count) {
    if (count <= 0) return;
    const double each = engine::Time::realtimeSinceFrameStart() / count;
    const double fit = each > 0 ? budget_ / each : kMostPerFrame;
    batch_ = std::clamp(static_cast<int>(fit), 1, kMostPerFrame);
  }

 private:
  double budget_;
  int batch_ = 1;
};

// Objects that build themselves when they start (islands), made by `add(i)` for i from 0 to
// count - 1 in the batches the pacer sizes: each batch starts in the next frame, after which
// `take(i, object)` runs for its objects in order.
template <typename Add, typename Take>
engine::Task AddInBatches(BuildPacer& pacer, size_t count, Add add, Take take) {
  std::vector<std::pair<size_t, engine::GameObject*>> batch;
  for (size_t i = 0; i < count; ++i) {
    batch.emplace_back(i, add(i));
    if (i + 1 < count && static_cast<int>(batch.size()) < pacer.batch()) continue;
    co_await engine::NextFrame();
    pacer.Started(static_cast<int>(batch.size()));
    for (const auto& [j, object] : batch) take(j, object);
    batch.clear();
  }
}

}  // namespace tarnwick::vardo
