/*
 * Sorts a vector in place, ascending by a key computed from each item. RankSort builds a temporary
 * RankSorter, whose Sort sets a depth budget and enters SortRange. That partitions around a median
 * of three, recurses into the right part and loops on the left one. Ranges of up to 16 items
 * finish in fixed swaps or insertion sort, and a larger range that has spent its budget goes to
 * heap sort. The bounds lo and hi are inclusive throughout.
 */
#pragma once
// The unstable introspective sort that ranks corners. Ties are common and
// decide which corner gets which rank, so the exact sequence of comparisons
// and swaps is fixed here rather than left to the standard library.
#include <cstdint>
#include <utility>
#include <vector>

namespace tarnwick::shared::hex::generator::map {

template <class T, class Key>
class RankSorter {
 public:
  RankSorter(std::vector<T>& items, Key key) : a_(items), key_(key) {}

  void Sort() {
    const int n = static_cast<int>(a_.size());
    if (n < 2) return;
    // The budget comes from the size rounded up to a power of two, at least 4: 100 items give 128,
    // log2 7 and a depth of 16. Changing it moves the point where heap sort takes over, and with
    // it the order of ties.
    int capacity = 4;
    while (capacity < n) capacity *= 2;
    int log2 = 0;
    while ((1 << (log2 + 1)) <= capacity) ++log2;
    SortRange(0, n - 1, 2 * log2 + 2);
  }

 private:
  std::vector<T>& a_;
  Key key_;

  bool Less(const T& x, const T& y) const { return key_(x) < key_(y); }

  void SwapIfGreater(int i, int j) {
    if (i != j && key_(a_[i]) > key_(a_[j])) std::swap(a_[i], a_[j]);
  }

  void SortRange(int lo, int hi, int depth) {
    while (hi > lo) {
      const int size = hi - lo + 1;
      if (size <= 16) {
        if (size == 2)
          SwapIfGreater(lo, hi);
        else if (size == 3) {
          SwapIfGreater(lo, hi - 1);
          SwapIfGreater(lo, hi);
          SwapIfGreater(hi - 1, hi);
        } else
          InsertionSort(lo, hi);
        return;
      }
      if (depth == 0) {
        HeapSort(lo, hi);
        return;
      }
      --depth;
      const int p = Partition(lo, hi);
      SortRange(p + 1, hi, depth);
      hi = p - 1;
    }
  }

  int Partition(int lo, int hi) {
    const int mid = lo + (hi - lo) / 2;
    SwapIfGreater(lo, mid);
    SwapIfGreater(lo, hi);
    SwapIfGreater(mid, hi);
    T pivot = a_[mid];
    std::swap(a_[mid], a_[hi - 1]);
    int left = lo, right = hi - 1;
    // The three swaps above leave a key no greater than the pivot at lo, and the pivot itself
    // waits at hi - 1. These two stop the scans, which have no bounds check of their own. Both
    // scans also stop on equal keys, so ties are swapped.
    while (left < right) {
      while (Less(a_[++left], pivot)) {
      }
      while (Less(pivot, a_[--right])) {
      }
      if (left >= right) break;
      std::swap(a_[left], a_[right]);
    }
    if (left != hi - 1) std::swap(a_[left], a_[hi - 1]);
    return left;
  }

  void InsertionSort(int lo, int hi) {
    for (int i = lo; i < hi; ++i) {
      int j = i;
      T t = a_[i + 1];
      while (j >= lo && Less(t, a_[j])) {
        a_[j + 1] = a_[j];
        --j;
      }
      a_[j + 1] = t;
    }
  }

  void HeapSort(int lo, int hi) {
    const int n = hi - lo + 1;
    for (int i = n / 2; i >= 1; --i) DownHeap(i, n, lo);
    for (int i = n; i > 1; --i) {
      std::swap(a_[lo], a_[lo + i - 1]);
      DownHeap(1, i - 1, lo);
    }
  }

  void DownHeap(int i, int n, int lo) {
    T d = a_[lo + i - 1];
    while (i <= n / 2) {
      int child = 2 * i;
      if (child < n && Less(a_[lo + child - 1], a_[lo + child])) ++child;
      if (!Less(d, a_[lo + child - 1])) break;
      a_[lo + i - 1] = a_[lo + child - 1];
      i = child;
    }
    a_[lo + i - 1] = d;
  }
};

template <class T, class Key>
void RankSort(std::vector<T>& items, Key key) {
  RankSorter<T, Key>(items, key).Sort();
}

}  // namespace tarnwick::shared::hex::generator::map
