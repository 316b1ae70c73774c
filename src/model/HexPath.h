#pragma once
// A found path: its hexes first to last with the cost so far at each, held in one array.
// A search returns it with one allocation for the array and one for the path, and no
// reference counts per hex to raise and drop again.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace tarnwick::shared::hex::pathfinding {

template <typename T>
class HexPath {
 public:
  using Ptr = std::shared_ptr<const HexPath<T>>;

  struct Step {
    T* hex;
    double cost;  // of the whole path up to and including this hex
  };

  // `steps` is not empty, first hex first.
  explicit HexPath(std::vector<Step> steps)
      : LastStep(steps.back().hex), TotalCost(steps.back().cost), steps_(std::move(steps)) {}

  static Ptr Start(T* start) { return std::make_shared<const HexPath<T>>(std::vector<Step>{{start, 0.0}}); }

  // A new path one step longer; this one is left as it is.
  Ptr AddStep(T* step, double stepCost) const {
    std::vector<Step> steps;
    steps.reserve(steps_.size() + 1);
    steps.assign(steps_.begin(), steps_.end());
    steps.push_back({step, TotalCost + stepCost});
    return std::make_shared<const HexPath<T>>(std::move(steps));
  }

  // The path without its last step; none for a path of one hex.
  Ptr PreviousSteps() const {
    if (steps_.size() < 2) return nullptr;
    return std::make_shared<const HexPath<T>>(std::vector<Step>(steps_.begin(), steps_.end() - 1));
  }

  std::size_t Count() const { return steps_.size(); }

  // First hex to last.
  std::vector<T*> GetPath() const {
    std::vector<T*> hexes(steps_.size());
    for (std::size_t i = 0; i < steps_.size(); ++i) hexes[i] = steps_[i].hex;
    return hexes;
  }

  // Last hex back to the first.
  std::vector<T*> GetPathInverted() const { return std::vector<T*>(begin(), end()); }

  // Walks LastStep, then the hexes before it, back to the first hex.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T* const&;
    Iterator(const Step* steps, std::ptrdiff_t index) : steps_(steps), index_(index) {}
    reference operator*() const { return steps_[index_].hex; }
    Iterator& operator++() {
      --index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      --index_;
      return old;
    }
    bool operator==(const Iterator& o) const { return index_ == o.index_; }
    bool operator!=(const Iterator& o) const { return index_ != o.index_; }

   private:
    const Step* steps_;
    std::ptrdiff_t index_;
  };
  Iterator begin() const { return Iterator(steps_.data(), static_cast<std::ptrdiff_t>(steps_.size()) - 1); }
  Iterator end() const { return Iterator(steps_.data(), -1); }

  T* const LastStep;
  const double TotalCost;

 private:
  std::vector<Step> steps_;
};

}  // namespace tarnwick::shared::hex::pathfinding
