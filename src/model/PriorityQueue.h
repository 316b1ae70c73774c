#pragma once
// Lowest priority first; among equal priorities, first in first out. The tie order decides
// which of several equally cheap paths the search returns, so it is part of the behaviour.
//
// One first-in first-out bucket per distinct priority, the buckets kept sorted. A search
// has few distinct priorities alive at once and adds mostly near the lowest, so this beats
// a heap, and buckets and their storage are reused: a queue that is cleared and filled
// again allocates nothing.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarnwick::shared::hex::pathfinding {

template <typename P, typename V>
class PriorityQueue {
 public:
  PriorityQueue() = default;

  void Enqueue(P priority, V value) {
    // order_ runs from the highest priority down, so the lowest is at the back.
    auto it = std::lower_bound(order_.begin(), order_.end(), priority,
                               [this](uint32_t b, const P& p) { return p < buckets_[b].priority; });
    uint32_t bucket;
    if (it != order_.end() && !(buckets_[*it].priority < priority) && !(priority < buckets_[*it].priority)) {
      bucket = *it;
    } else {
      bucket = TakeBucket(priority);
      order_.insert(it, bucket);
    }
    buckets_[bucket].items.push_back(std::move(value));
    ++count_;
  }

  // Callers test IsEmpty first.
  V Dequeue() {
    const uint32_t b = order_.back();
    Bucket& bucket = buckets_[b];
    V value = std::move(bucket.items[bucket.head++]);
    if (bucket.head == bucket.items.size()) {
      bucket.items.clear();
      bucket.head = 0;
      free_.push_back(b);
      order_.pop_back();
    }
    --count_;
    return value;
  }

  // The value Dequeue would return next; callers test IsEmpty first.
  const V& Peek() const {
    const Bucket& bucket = buckets_[order_.back()];
    return bucket.items[bucket.head];
  }

  // The lowest priority held; callers test IsEmpty first.
  const P& PeekPriority() const { return buckets_[order_.back()].priority; }

  bool IsEmpty() const { return count_ == 0; }
  std::size_t Count() const { return count_; }

  void Clear() {
    for (uint32_t b : order_) {
      buckets_[b].items.clear();
      buckets_[b].head = 0;
      free_.push_back(b);
    }
    order_.clear();
    count_ = 0;
  }

 private:
  struct Bucket {
    P priority{};
    std::vector<V> items;
    std::size_t head = 0;
  };

  uint32_t TakeBucket(P priority) {
    uint32_t b;
    if (!free_.empty()) {
      b = free_.back();
      free_.pop_back();
    } else {
      b = static_cast<uint32_t>(buckets_.size());
      buckets_.emplace_back();
    }
    buckets_[b].priority = priority;
    return b;
  }

  std::vector<Bucket> buckets_;
  std::vector<uint32_t> order_;
  std::vector<uint32_t> free_;
  std::size_t count_ = 0;
};

}  // namespace tarnwick::shared::hex::pathfinding

namespace tarnwick::shared::hex::pathfinding {

// The same order as PriorityQueue, for non-negative priorities that mostly rise by small steps
// from the lowest one taken: a ring of buckets, one per whole number just above it, each sorted
// by priority with first in first out among equals; farther entries wait in a PriorityQueue
// and join their bucket, in their order, before any later entry can. Storage is reused.
template <typename V>
class RisingQueue {
 public:
  void Enqueue(double priority, V value) {
    ++count_;
    int64_t whole = static_cast<int64_t>(priority);
    if (whole >= low_ + kRing) {
      far_.Enqueue(priority, std::move(value));
      return;
    }
    if (whole < low_) whole = low_;  // below every entry left: it goes first
    Insert(ring_[static_cast<std::size_t>(whole) & (kRing - 1)], priority, std::move(value));
    ++near_;
  }

  // Callers test IsEmpty first.
  V Dequeue() {
    Bucket* bucket = &ring_[static_cast<std::size_t>(low_) & (kRing - 1)];
    while (bucket->head == bucket->items.size()) {
      bucket->items.clear();
      bucket->head = 0;
      if (near_ == 0) {
        low_ = static_cast<int64_t>(far_.PeekPriority());  // skip the empty stretch at once
      } else {
        ++low_;
      }
      // Far entries whose bucket comes into reach join it before any later entry can.
      while (!far_.IsEmpty() && static_cast<int64_t>(far_.PeekPriority()) < low_ + kRing) {
        const double p = far_.PeekPriority();
        Insert(ring_[static_cast<std::size_t>(p) & (kRing - 1)], p, far_.Dequeue());
        ++near_;
      }
      bucket = &ring_[static_cast<std::size_t>(low_) & (kRing - 1)];
    }
    --near_;
    --count_;
    return std::move(bucket->items[bucket->head++].value);
  }

  bool IsEmpty() const { return count_ == 0; }
  std::size_t Count() const { return count_; }

  void Clear() {
    for (Bucket& b : ring_) {
      b.items.clear();
      b.head = 0;
    }
    far_.Clear();
    low_ = 0;
    count_ = near_ = 0;
  }

 private:
  static constexpr int64_t kRing = 64;
  struct Item {
    double priority;
    V value;
  };
  struct Bucket {
    std::vector<Item> items;
    std::size_t head = 0;
  };
  static void Insert(Bucket& b, double priority, V value) {
    // Mostly the entry goes last: equal priorities keep their arrival order.
    if (b.head == b.items.size() || !(priority < b.items.back().priority)) {
      b.items.push_back(Item{priority, std::move(value)});
      return;
    }
    InsertEarlier(b, priority, std::move(value));
  }
  static void InsertEarlier(Bucket& b, double priority, V value) {
    b.items.push_back(Item{priority, std::move(value)});
    std::size_t i = b.items.size() - 1;
    while (i > b.head && priority < b.items[i - 1].priority) {
      std::swap(b.items[i], b.items[i - 1]);
      --i;
    }
  }

  Bucket ring_[kRing];
  PriorityQueue<double, V> far_;
  int64_t low_ = 0;
  std::size_t count_ = 0, near_ = 0;
};

}  // namespace tarnwick::shared::hex::pathfinding
