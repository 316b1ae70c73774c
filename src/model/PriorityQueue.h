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
        uint64_t sequence;
        V value;
    };

    static bool Before(const Entry& a, const Entry& b) {
        if (a.priority < b.priority) return true;
        if (b.priority < a.priority) return false;
        return a.sequence < b.sequence;
    }

    void SiftUp(std::size_t i) {
        while (i > 0) {
            std::size_t parent = (i - 1) / 2;
            if (!Before(heap_[i], heap_[parent])) break;
            std::swap(heap_[i], heap_[parent]);
            i = parent;
        }
    }

    void SiftDown(std::size_t i) {
        const std::size_t n = heap_.size();
        for (;;) {
            std::size_t best = i;
            std::size_t left = 2 * i + 1;
            std::size_t right = left + 1;
            if (left < n && Before(heap_[left], heap_[best])) best = left;
            if (right < n && Before(heap_[right], heap_[best])) best = right;
            if (best == i) break;
            std::swap(heap_[i], heap_[best]);
            i = best;
        }
    }

    std::vector<Entry> heap_;
    uint64_t nextSequence_ = 0;
};

}  // namespace tarnwick::shared::hex::pathfinding
