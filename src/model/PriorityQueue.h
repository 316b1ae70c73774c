#pragma once
// Lowest priority first; among equal priorities, first in first out. The tie order decides
// which of several equally cheap paths the search returns, so it is part of the behaviour.
#include <cstdint>
#include <utility>
#include <vector>

namespace tarnwick::shared::hex::pathfinding {

template <typename P, typename V>
class PriorityQueue {
public:
    PriorityQueue() = default;

    void Enqueue(P priority, V value) {
        heap_.push_back(Entry{priority, nextSequence_++, std::move(value)});
        SiftUp(heap_.size() - 1);
    }

    // Callers test IsEmpty first.
    V Dequeue() {
        V value = std::move(heap_.front().value);
        heap_.front() = std::move(heap_.back());
        heap_.pop_back();
        if (!heap_.empty()) SiftDown(0);
        return value;
    }

    bool IsEmpty() const { return heap_.empty(); }
    std::size_t Count() const { return heap_.size(); }

    // Keeps the storage, so a reused queue does not allocate again.
    void Clear() {
        heap_.clear();
        nextSequence_ = 0;
    }
    void Reserve(std::size_t n) { heap_.reserve(n); }

private:
    struct Entry {
        P priority;
        uint32_t sequence;  // wraps only after four billion entries in one run
        V value;
    };

    static bool Before(const Entry& a, const Entry& b) {
        if (a.priority < b.priority) return true;
        if (b.priority < a.priority) return false;
        return a.sequence < b.sequence;
    }

    // A four-way heap: half the levels of a binary one, and siblings share a cache line.
    static constexpr std::size_t kWays = 4;

    void SiftUp(std::size_t i) {
        Entry moving = std::move(heap_[i]);
        while (i > 0) {
            const std::size_t parent = (i - 1) / kWays;
            if (!Before(moving, heap_[parent])) break;
            heap_[i] = std::move(heap_[parent]);
            i = parent;
        }
        heap_[i] = std::move(moving);
    }

    void SiftDown(std::size_t i) {
        const std::size_t n = heap_.size();
        Entry moving = std::move(heap_[i]);
        for (;;) {
            const std::size_t first = kWays * i + 1;
            if (first >= n) break;
            std::size_t best = first;
            const std::size_t last = first + kWays < n ? first + kWays : n;
            for (std::size_t c = first + 1; c < last; ++c)
                if (Before(heap_[c], heap_[best])) best = c;
            if (!Before(heap_[best], moving)) break;
            heap_[i] = std::move(heap_[best]);
            i = best;
        }
        heap_[i] = std::move(moving);
    }

    std::vector<Entry> heap_;
    uint32_t nextSequence_ = 0;
};

}  // namespace tarnwick::shared::hex::pathfinding
