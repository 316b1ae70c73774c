/*
 * Measures lookups, add and remove pairs, a full walk and growth from empty. The first two run on
 * 1 to 8 threads over one global table, which thread 0 creates before the timed loop and deletes
 * after it. The library holds the threads at the start and end of that loop, so the others must
 * touch the table only inside it. The walk and growth benchmarks use a local map on one thread.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "net/ConcurrentDictionary.h"

using tarnwick::shared::utils::ConcurrentDictionary;

namespace {

// Shared by the threads of one run, like the server's tables.
ConcurrentDictionary<int, std::shared_ptr<int>>* gMap = nullptr;

}  // namespace

static void BM_MapLookup(benchmark::State& state) {
  if (state.thread_index() == 0) {
    gMap = new ConcurrentDictionary<int, std::shared_ptr<int>>();
    for (int i = 0; i < 1000; ++i) gMap->TryAdd(i, std::make_shared<int>(i));
  }
  int key = state.thread_index();
  std::shared_ptr<int> value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gMap->TryGetValue(key, value));
    // 7 and 1000 share no factor, so a thread visits all 1000 keys before one repeats, and each
    // key it asks for was added above.
    key = (key + 7) % 1000;
  }
  if (state.thread_index() == 0) {
    delete gMap;
    gMap = nullptr;
  }
}
BENCHMARK(BM_MapLookup)->ThreadRange(1, 8)->UseRealTime();

static void BM_MapAddRemove(benchmark::State& state) {
  if (state.thread_index() == 0) gMap = new ConcurrentDictionary<int, std::shared_ptr<int>>();
  // Gives each thread its own keys, so none adds or removes another's: thread 2 uses 2000000 to
  // 2000999.
  const int base = state.thread_index() * 1000000;
  int i = 0;
  auto value = std::make_shared<int>(1);
  for (auto _ : state) {
    gMap->TryAdd(base + i, value);
    std::shared_ptr<int> removed;
    gMap->TryRemove(base + i, removed);
    i = (i + 1) % 1000;
  }
  if (state.thread_index() == 0) {
    delete gMap;
    gMap = nullptr;
  }
}
BENCHMARK(BM_MapAddRemove)->ThreadRange(1, 8)->UseRealTime();

static void BM_MapWalk(benchmark::State& state) {
  ConcurrentDictionary<std::string, int> map;
  for (int i = 0; i < state.range(0); ++i) map.TryAdd("party-" + std::to_string(i), i);
  for (auto _ : state) {
    int sum = 0;
    for (const auto& [key, value] : map) sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapWalk)->Arg(10)->Arg(1000);

static void BM_MapGrowth(benchmark::State& state) {
  for (auto _ : state) {
    // A new map each time, so its construction and destruction are timed along with the inserts.
    ConcurrentDictionary<int, int> map;
    for (int i = 0; i < state.range(0); ++i) map.TryAdd(i, i);
    benchmark::DoNotOptimize(map.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapGrowth)->Arg(10000);
