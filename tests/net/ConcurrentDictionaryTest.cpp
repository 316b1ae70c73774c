/*
 * Exercises the dictionary first from one thread and then from many: adding, conditional changes,
 * refused arguments, growth, hashing and walking. Entries sit in buckets guarded by a fixed number
 * of stripes, and several tests choose both numbers so that growth and order can be predicted. A
 * walk keeps the bucket array it met at its first step, which is why it can outlast a Clear or a
 * growth. The last test lets walkers run while workers add, replace and remove, then checks totals
 * that hold for whatever order the threads ran in.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/ConcurrentDictionary.h"

using tarnwick::shared::utils::ArgumentError;
using tarnwick::shared::utils::ArgumentNullError;
using tarnwick::shared::utils::ArgumentOutOfRangeError;
using tarnwick::shared::utils::ConcurrentDictionary;
using tarnwick::shared::utils::KeyNotFoundError;

namespace {

// Returns a set because the order of a walk depends on the buckets. A key met twice would not show
// here, so tests that care about repeats collect into a vector.
template <class Map>
std::set<int> WalkKeys(const Map& map) {
  std::set<int> keys;
  for (const auto& [key, value] : map) keys.insert(key);
  return keys;
}

}  // namespace

TEST_F(net, ConcurrentDictionaryAddLookupRemove) {
  ConcurrentDictionary<std::string, std::shared_ptr<int>> map;
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  EXPECT_TRUE(map.TryAdd("party", first));
  EXPECT_FALSE(map.TryAdd("party", second));
  std::shared_ptr<int> got;
  EXPECT_TRUE(map.TryGetValue("party", got));
  EXPECT_EQ(got, first);
  EXPECT_FALSE(map.TryGetValue("Party", got));  // case-sensitive
  // A failed lookup overwrites the out value: got held the first pointer and is now null.
  EXPECT_EQ(got, nullptr);
  // The key exists, so the stored value comes back and the second one is not stored.
  EXPECT_EQ(map.GetOrAdd("party", second), first);

  map.Set("party", second);
  EXPECT_EQ(map["party"], second);
  EXPECT_EQ(map.Count(), 1);

  EXPECT_TRUE(map.TryRemove("party", got));
  EXPECT_EQ(got, second);
  EXPECT_FALSE(map.TryRemove("party", got));
  EXPECT_EQ(got, nullptr);
  EXPECT_TRUE(map.IsEmpty());
  // Reading an absent key throws and does not insert a default entry, unlike operator[] on
  // std::map.
  EXPECT_THROW(map["party"], KeyNotFoundError);
}

TEST_F(net, ConcurrentDictionaryConditionalChanges) {
  ConcurrentDictionary<int, int> map;
  map.Add(1, 10);
  // The arguments are key, new value and expected old value. The stored 10 is not 99, so nothing
  // changes; the next call expects 10 and stores 11. An absent key is never added this way.
  EXPECT_FALSE(map.TryUpdate(1, 11, 99));
  EXPECT_TRUE(map.TryUpdate(1, 11, 10));
  EXPECT_FALSE(map.TryUpdate(2, 1, 0));
  EXPECT_EQ(map[1], 11);

  // The first call finds no key 2 and stores 20 as given. The second runs the update function on
  // it, 20 + 1 = 21. The third builds its value from the key, 3 * 100.
  EXPECT_EQ(map.AddOrUpdate(2, 20, [](int, int old) { return old + 1; }), 20);
  EXPECT_EQ(map.AddOrUpdate(2, 20, [](int, int old) { return old + 1; }), 21);
  EXPECT_EQ(map.AddOrUpdate(
                3, [](int key) { return key * 100; }, [](int, int old) { return old; }),
            300);
  // Counts factory calls: key 3 already exists, so the factory must not run at all.
  int calls = 0;
  EXPECT_EQ(map.GetOrAdd(3, [&](int) { return ++calls; }), 300);
  EXPECT_EQ(calls, 0);

  // A pair matches only if both key and value do. Key 2 now holds 21, so {2, 20} is neither found
  // nor removed.
  EXPECT_FALSE(map.Contains({2, 20}));
  EXPECT_TRUE(map.Contains({2, 21}));
  EXPECT_FALSE(map.Remove(std::pair{2, 20}));
  EXPECT_TRUE(map.Remove(std::pair{2, 21}));
  EXPECT_FALSE(map.ContainsKey(2));
  EXPECT_THROW(map.Add(1, 0), ArgumentError);

  // Snapshots list the same entries in the same order.
  const auto keys = map.Keys();
  const auto values = map.Values();
  const auto pairs = map.ToArray();
  ASSERT_EQ(keys.size(), 2u);
  ASSERT_EQ(pairs.size(), 2u);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].first, keys[i]);
    EXPECT_EQ(pairs[i].second, values[i]);
    EXPECT_EQ(map[keys[i]], values[i]);
  }
}

TEST_F(net, ConcurrentDictionaryRefusesBadArguments) {
  // Turns a thrown error into its text and a missing one into "no error", so an argument that is
  // wrongly accepted shows up as a plain mismatch.
  const auto message = [](auto&& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  using IntMap = ConcurrentDictionary<int, int>;
  EXPECT_EQ(message([] { IntMap m(0, 31); }), "ConcurrentDictionary_ConcurrencyLevelMustBePositive");
  EXPECT_EQ(message([] { IntMap m(1, -1); }), "ConcurrentDictionary_CapacityMustNotBeNegative");
  EXPECT_EQ(message([] {
              IntMap m(std::vector<std::pair<int, int>>{{1, 1}, {1, 2}});
            }),
            "ConcurrentDictionary_SourceContainsDuplicateKeys");
  IntMap map(std::vector<std::pair<int, int>>{{1, 1}, {2, 2}});
  std::vector<std::pair<int, int>> target(3);
  // The two entries need two free places in a target of three. Index 2 leaves one and is refused,
  // while index 1 just fits and leaves target[0] untouched.
  EXPECT_EQ(message([&] { map.CopyTo(target, -1); }), "ConcurrentDictionary_IndexIsNegative");
  EXPECT_EQ(message([&] { map.CopyTo(target, 2); }), "ConcurrentDictionary_ArrayNotLargeEnough");
  map.CopyTo(target, 1);
  EXPECT_EQ(target[0], (std::pair<int, int>{}));
  EXPECT_EQ(std::set<int>({target[1].first, target[2].first}), (std::set<int>{1, 2}));
  // Errors about a null argument carry the bare parameter name as their message, here and for the
  // absent keys below.
  EXPECT_EQ(message([&] { map.GetOrAdd(5, IntMap::ValueFactory{}); }), "valueFactory");

  // A text key that is absent is refused before anything changes.
  ConcurrentDictionary<std::optional<std::string>, int> texts;
  // Stands in the out value to show the order of checks: the key is refused before the value is
  // reset, whereas an ordinary miss does overwrite it.
  int value = 7;
  EXPECT_EQ(message([&] { texts.TryAdd(std::nullopt, 1); }), "key");
  EXPECT_EQ(message([&] { texts.TryGetValue(std::nullopt, value); }), "key");
  EXPECT_EQ(message([&] { texts.TryRemove(std::nullopt, value); }), "key");
  EXPECT_THROW(texts.TryAdd(std::nullopt, 1), ArgumentNullError);
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(texts.IsEmpty());
}

TEST_F(net, ConcurrentDictionaryGrowsThroughTheFixedSizes) {
  // Four processors: 16 stripes over 31 buckets.
  ConcurrentDictionary<int, int> map(16, 31);
  map.TryAdd(0, 0);
  EXPECT_EQ(map.BucketCount(), 31);
  map.TryAdd(16, 0);  // bucket 16, stripe 0 again: two entries in one stripe
  // Only two of the 31 buckets are in use, yet the table grows, because fullness is judged by
  // stripe and not over the whole table.
  EXPECT_EQ(map.BucketCount(), 67);

  std::vector<int> sizes = {31, 67};
  // Keys 1 to 2999 join key 0. Key 16 is already there, so its TryAdd changes nothing and the
  // final count is 3000.
  for (int key = 1; key < 3000; ++key) {
    map.TryAdd(key, key);
    // Notes each new size as soon as it appears, so a skipped or repeated step would show in the
    // list.
    if (map.BucketCount() != sizes.back()) sizes.push_back(map.BucketCount());
  }
  // Each size fits one rule: double the last, add one, then go up by two past multiples of 3, 5
  // and 7. So 31 gives 63, 65, then 67, and 67 gives 135, then 137. The sizes need not be prime:
  // 4477 is 11 * 11 * 37.
  EXPECT_EQ(sizes, (std::vector<int>{31, 67, 137, 277, 557, 1117, 2237, 4477}));
  EXPECT_EQ(map.Count(), 3000);
  EXPECT_EQ(map.ConcurrencyLevel(), 16);
  for (int key = 0; key < 3000; ++key) ASSERT_TRUE(map.ContainsKey(key)) << key;

  ConcurrentDictionary<int, int> wide(32, 31);
  // The bucket count is raised to the number of stripes when fewer are asked for, so no stripe is
  // left without a bucket.
  EXPECT_EQ(wide.BucketCount(), 32);

  // Clear goes back to 31 buckets, whatever the table had, and keeps its stripes.
  map.Clear();
  ConcurrentDictionary<int, int> large(4, 500);
  large.TryAdd(1, 1);
  large.Clear();
  for (const auto* m : {&map, &large}) {
    EXPECT_EQ(m->BucketCount(), 31);
    EXPECT_EQ(m->Count(), 0);
    EXPECT_TRUE(m->IsEmpty());
  }
  EXPECT_EQ(map.ConcurrencyLevel(), 16);
  EXPECT_EQ(large.ConcurrencyLevel(), 4);
}

TEST_F(net, ConcurrentDictionaryIntegerKeysHashToThemselves) {
  // A negative key hashes to its own value, so it lands in the bucket of its
  // low 31 bits: -1 in bucket 1, -31 in bucket 2 (of 31).
  const tarnwick::shared::utils::DefaultComparer<int> comparer;
  for (int key : {0, 7, -1, -31, INT_MIN, INT_MAX}) EXPECT_EQ(comparer.GetHashCode(key), key);

  ConcurrentDictionary<int, int> map(1, 31);
  for (int key : {0, -1, -31, 5}) map.TryAdd(key, key);
  // The low 31 bits of -1 are 2147483647, which leaves 1 when divided by 31; those of -31 are
  // 2147483617, which leaves 2. Keys lists by bucket, here 0, 1, 2 and 5.
  EXPECT_EQ(map.Keys(), (std::vector<int>{0, -1, -31, 5}));
}

TEST_F(net, ConcurrentDictionaryWalkKeepsTheArrayItCaptured) {
  ConcurrentDictionary<int, int> map(4, 31);
  for (int key = 0; key < 10; ++key) map.TryAdd(key, key);
  const std::set<int> all = WalkKeys(map);
  ASSERT_EQ(all.size(), 10u);

  // Started before a Clear: the walk goes on over the old entries.
  auto walk = map.GetEnumerator();
  ASSERT_TRUE(walk.MoveNext());
  // The first key is kept before the Clear, since MoveNext has already stepped past it.
  std::set<int> seen = {walk.Key()};
  map.Clear();
  while (walk.MoveNext()) seen.insert(walk.Key());
  EXPECT_EQ(seen, all);

  // Made but not stepped: it sees the table of its first step.
  for (int key = 0; key < 10; ++key) map.TryAdd(key, key);
  auto late = map.GetEnumerator();
  map.Clear();
  map.TryAdd(42, 42);
  std::set<int> lateSeen;
  while (late.MoveNext()) lateSeen.insert(late.Key());
  EXPECT_EQ(lateSeen, std::set<int>{42});

  // A growth in the middle of a walk: the walk finishes over the old array,
  // meeting each old entry once (entries added before the growth may show too).
  map.Clear();
  for (int key = 0; key < 10; ++key) map.TryAdd(key, key);
  auto growing = map.GetEnumerator();
  ASSERT_TRUE(growing.MoveNext());
  // A vector, so that an old key met twice would be counted twice.
  std::vector<int> grownSeen = {growing.Key()};
  for (int key = 100; key < 400; ++key) map.TryAdd(key, key);
  // Without a growth in the middle of the walk, the checks below would prove nothing about the old
  // array.
  ASSERT_GT(map.BucketCount(), 31);
  while (growing.MoveNext()) grownSeen.push_back(growing.Key());
  for (int key : all) EXPECT_EQ(std::count(grownSeen.begin(), grownSeen.end(), key), 1) << key;
  // The table now holds 10 + 300 = 310 entries. Seeing fewer shows that the walk stayed on the old
  // array and missed those added after the growth.
  EXPECT_LT(grownSeen.size(), 310u);

  // Removing what the walk has just yielded does not disturb it.
  std::set<int> removed;
  for (const auto& [key, value] : map) {
    int ignored;
    EXPECT_TRUE(map.TryRemove(key, ignored));
    removed.insert(key);
  }
  EXPECT_EQ(removed.size(), 310u);
  EXPECT_TRUE(map.IsEmpty());
}

TEST_F(net, ConcurrentDictionaryStaysConsistentUnderConcurrentUse) {
  // Few stripes and few buckets are chosen on purpose: six workers must share four stripes, and
  // thousands of entries make the table grow while it is being walked.
  ConcurrentDictionary<int, std::shared_ptr<const int>> map(4, 31);
  constexpr int kThreads = 6;
  constexpr int kKeysPerThread = 1500;
  constexpr int kShared = 500;
  std::atomic<bool> stop{false};
  std::atomic<int> badWalks{0};
  std::atomic<int> sharedAdds{0}, sharedRemoves{0};

  // Walkers check that every entry they meet is whole: its value matches its key.
  std::vector<std::thread> walkers;
  for (int w = 0; w < 2; ++w)
    walkers.emplace_back([&] {
      while (!stop) {
        for (const auto& [key, value] : map)
          if (!value || *value != key * 3) ++badWalks;
        (void)map.Count();
      }
    });

  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      // Each worker has a range of its own, 100000 to 101499 for the first, which meets neither
      // another worker's range nor the shared keys 0 to 499. Its own adds and removals must
      // therefore succeed.
      const int base = 100000 * (t + 1);
      for (int i = 0; i < kKeysPerThread; ++i) {
        const int key = base + i;
        // A failed ASSERT only leaves this lambda, so the thread still ends and the joins below
        // still return.
        ASSERT_TRUE(map.TryAdd(key, std::make_shared<const int>(key * 3)));
        std::shared_ptr<const int> got;
        ASSERT_TRUE(map.TryGetValue(key, got));
        ASSERT_EQ(*got, key * 3);
        // Replaces every third value with a new object holding the same number, so walkers meet
        // swapped pointers while the rule value = key * 3 still holds.
        if (i % 3 == 0) map.Set(key, std::make_shared<const int>(key * 3));
      }
      // Removes the even offsets, which leaves 750 of each worker's 1500 keys.
      for (int i = 0; i < kKeysPerThread; i += 2) {
        std::shared_ptr<const int> got;
        ASSERT_TRUE(map.TryRemove(base + i, got));
      }
      // Every thread races for the same keys: each add and each removal wins once.
      for (int key = 0; key < kShared; ++key)
        if (map.TryAdd(key, std::make_shared<const int>(key * 3))) ++sharedAdds;
      for (int key = 0; key < kShared; ++key) {
        std::shared_ptr<const int> got;
        if (map.TryRemove(key, got)) ++sharedRemoves;
      }
    });
  // The workers finish before stop is set, so walks go on for as long as the table changes. The
  // counters and the map are checked only after both groups have ended.
  for (auto& t : workers) t.join();
  stop = true;
  for (auto& t : walkers) t.join();

  EXPECT_EQ(badWalks.load(), 0);
  // Each worker sweeps the shared keys after adding its own, so none stays behind and removals
  // equal adds. Each key is added at least once, hence no fewer than 500; how often it is added
  // again depends on timing.
  EXPECT_EQ(sharedAdds.load(), sharedRemoves.load());
  EXPECT_GE(sharedAdds.load(), kShared);
  // 6 * 1500 / 2 = 4500 keys remain, the odd offsets of each range.
  EXPECT_EQ(map.Count(), kThreads * kKeysPerThread / 2);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kKeysPerThread; ++i) ASSERT_EQ(map.ContainsKey(100000 * (t + 1) + i), i % 2 == 1);
}
