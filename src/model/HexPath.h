#pragma once
// One node of a path, linked backward. Extending a path shares the old nodes, so the paths
// found by one search form a tree and nothing is copied.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace tarnwick::shared::hex::pathfinding {

template <typename T>
class HexPath : public std::enable_shared_from_this<HexPath<T>> {
 public:
  using Ptr = std::shared_ptr<const HexPath<T>>;

  HexPath(T* lastStep, Ptr previousSteps, double totalCost)
      : LastStep(lastStep), PreviousSteps(std::move(previousSteps)), TotalCost(totalCost) {}
  explicit HexPath(T* start) : HexPath(start, nullptr, 0.0) {}

  static Ptr Start(T* start) { return std::make_shared<const HexPath<T>>(start); }

  // The path must be held by a shared pointer (as every path made here is).
  Ptr AddStep(T* step, double stepCost) const {
    return std::make_shared<const HexPath<T>>(step, this->shared_from_this(), TotalCost + stepCost);
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const HexPath* p = this; p; p = p->PreviousSteps.get()) ++n;
    return n;
  }

  // First hex to last.
  std::vector<T*> GetPath() const {
    std::vector<T*> steps = GetPathInverted();
    std::vector<T*> forward(steps.rbegin(), steps.rend());
    return forward;
  }

  // Last hex back to the first.
  std::vector<T*> GetPathInverted() const {
    std::vector<T*> steps;
    steps.reserve(Count());
    for (const HexPath* p = this; p; p = p->PreviousSteps.get()) steps.push_back(p->LastStep);
    return steps;
  }

  // Walks LastStep, then the last steps of the earlier nodes, back to the first hex.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T* const&;
    explicit Iterator(const HexPath* node) : node_(node) {}
    reference operator*() const { return node_->LastStep; }
    Iterator& operator++() {
      node_ = node_->PreviousSteps.get();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& o) const { return node_ == o.node_; }
    bool operator!=(const Iterator& o) const { return node_ != o.node_; }

   private:
    const HexPath* node_;
  };
  Iterator begin() const { return Iterator(this); }
  Iterator end() const { return Iterator(nullptr); }

  T* const LastStep;
  const Ptr PreviousSteps;
  const double TotalCost;
};

}  // namespace tarnwick::shared::hex::pathfinding
