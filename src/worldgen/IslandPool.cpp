#include "worldgen/IslandPool.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "worldgen/WorldLayout.h"

namespace tarnwick::shared::hex {
namespace {
std::atomic<int> threadsWanted{-1};
}

IslandPool& IslandPool::Shared() {
  static IslandPool pool;
  return pool;
}

// Statics go at exit in the reverse order they were made: the lattice store, made first, after the
// pool, which joins the thread that may still be writing to it.
IslandPool::IslandPool() { generator::map::Graph::MakeLatticeStore(); }

IslandPool::~IslandPool() { Stop(); }

void IslandPool::Stop() {
  Clear();
  std::thread lattices;
  {
    std::lock_guard lock(mutex_);
    lattices.swap(lattices_);
  }
  if (lattices.joinable()) lattices.join();
}

void IslandPool::Prepare() {
  std::lock_guard lock(mutex_);
  // The thread is joined only in the destructor, so it stays joinable even after its work is
  // finished, and later calls return here.
  if (lattices_.joinable() || Threads() <= 0) return;
  // The largest first: it takes longest, and a world often starts with one.
  lattices_ = std::thread([] {
    for (HexMapSizeEnum s :
         {HexMapSizeEnum::ExtraLarge, HexMapSizeEnum::Large, HexMapSizeEnum::Medium, HexMapSizeEnum::Small})
      generator::map::Graph::PrepareLattice(s);
  });
}

void IslandPool::SetThreads(int n) { threadsWanted = std::max(n, -1); }

int IslandPool::Threads() {
  const int wanted = threadsWanted;
  if (wanted >= 0) return wanted;
  // Read once: each asking reads a system file, and a world asks many times on the main thread.
  static const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, 8);
}

std::vector<IslandPool::Key> IslandPool::Plan(const std::vector<std::vector<HexMapSizeEnum>>& sizes,
                                              utils::Random random, bool randomBiome, float tileSize) {
  // The world's walk over its cells: rows, then columns; a block marks the cells it covers.
  const int n = static_cast<int>(sizes.size());
  std::vector<std::vector<bool>> done(static_cast<size_t>(n), std::vector<bool>(static_cast<size_t>(n)));
  std::vector<Key> keys;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (done[x][y] || static_cast<size_t>(y) >= sizes[x].size()) continue;
      const HexMapSizeEnum v = sizes[x][y];
      if (v == HexMapSizeEnum::Nothing) continue;
      const int s = BlockCells(v);
      // Skipped cells leave before the draws below, so they use up no random numbers.
      if (s == 0) continue;
      Key k;
      k.tileSize = tileSize;
      // The order of these three draws is fixed: swapping them, or adding one, changes this key
      // and those of the islands after it, and Take would no longer find a match.
      k.seed = random.NextInt();
      k.islandSeed = random.NextInt();
      k.shape = random.NextIntRange(1, 2) == 1 ? HexMapShapeEnum::Perlin : HexMapShapeEnum::Radial;
      k.islandFactor = k.shape == HexMapShapeEnum::Perlin ? 0.35f : 1.07f;
      k.size = v;
      k.randomBiome = randomBiome;
      keys.push_back(k);
      for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) done[std::min(x + i, n - 1)][std::min(y + j, n - 1)] = true;
    }
  return keys;
}

void IslandPool::Start(HexWorld* world, std::vector<Key> keys, AfterGenerate prepare) {
  // Joins the previous workers before the job list is rebuilt. If no thread is wanted or there are
  // no keys, the pool stays empty and Take returns null.
  Clear();
  const int threads = std::min<int>(Threads(), static_cast<int>(keys.size()));
  if (threads <= 0) return;
  std::lock_guard lock(mutex_);
  world_ = world;
  prepare_ = prepare;
  for (const Key& k : keys) jobs_.push_back(Job{k, nullptr, false, false});
  // The largest maps take longest: started first, the last of them is not left alone at the end.
  order_.resize(jobs_.size());
  // Workers pick through these indices, so jobs_ itself keeps the order of the keys, and the
  // stable sort keeps that order among equal sizes.
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::stable_sort(order_.begin(), order_.end(),
                   [this](size_t a, size_t b) { return jobs_[a].key.size > jobs_[b].key.size; });
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

void IslandPool::Work() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The pieces of a map in the making before a map of its own: only the largest maps share
    // theirs, and they are the ones the world waits for.
    if (RunOpenPiece(lock)) continue;
    if (next_ < jobs_.size()) {
      const size_t i = order_[next_++];
      const Key key = jobs_[i].key;
      HexWorld* world = world_;
      const AfterGenerate prepare = prepare_;
      lock.unlock();
      std::unique_ptr<HexMap> map;
      try {
        map = std::make_unique<HexMap>(key.tileSize, glm::vec2(0.0f), HexPoint(0, 0), world, key.seed,
                                       key.islandSeed, key.shape, key.islandFactor, key.size, nullptr,
                                       key.randomBiome);
        map->Generate();
        if (prepare) prepare(*map);
      } catch (const std::exception&) {
        map.reset();  // the island generates itself and meets the error there
      }
      lock.lock();
      jobs_[i].map = std::move(map);
      jobs_[i].done = true;
      ++done_;
      ready_.notify_all();
      // Idle workers wake for a piece, or to leave once every map is built; not for each map.
      if (done_ >= jobs_.size()) work_.notify_all();
      continue;
    }
    if (done_ >= jobs_.size()) break;
    work_.wait(lock);
  }
}

bool IslandPool::RunOpenPiece(std::unique_lock<std::mutex>& lock) {
  Batch* batch = OpenBatch();
  if (!batch) return false;
  const int i = batch->next++;
  ++batch->running;
  lock.unlock();
  std::exception_ptr error;
  try {
    (*batch->piece)(i);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  if (error && !batch->error) batch->error = error;
  if (--batch->running == 0) pieceDone_.notify_all();
  return true;
}

IslandPool::Batch* IslandPool::OpenBatch() {
  for (Batch* batch : batches_)
    if (batch->next < batch->count) return batch;
  return nullptr;
}

void IslandPool::Share(int count, const std::function<void(int)>& piece) {
  if (count <= 0) return;
  if (count == 1) {
    piece(0);
    return;
  }
  IslandPool& pool = Shared();
  Batch batch;
  batch.piece = &piece;
  batch.count = count;
  std::unique_lock lock(pool.mutex_);
  pool.batches_.push_back(&batch);
  pool.work_.notify_all();
  pool.ready_.notify_all();  // a thread waiting for maps runs pieces meanwhile
  while (batch.next < count) {
    const int i = batch.next++;
    lock.unlock();
    std::exception_ptr error;
    try {
      piece(i);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !batch.error) batch.error = error;
  }
  std::erase(pool.batches_, &batch);
  pool.pieceDone_.wait(lock, [&] { return batch.running == 0; });
  lock.unlock();
  if (batch.error) std::rethrow_exception(batch.error);
}

std::unique_ptr<HexMap> IslandPool::Take(const HexWorld* world, const Key& key) {
  std::unique_lock lock(mutex_);
  if (world != world_) return nullptr;
  for (Job& job : jobs_) {
    if (job.claimed || !(job.key == key)) continue;
    // Claimed before the wait, which releases the mutex: a second caller with an equal key then
    // moves on to the next matching job instead of this one.
    job.claimed = true;
    ready_.wait(lock, [&] { return job.done; });
    if (job.map) ++taken_;
    return std::move(job.map);
  }
  return nullptr;
}

bool IslandPool::Ready(const HexWorld* world, const Key& key) {
  std::lock_guard lock(mutex_);
  if (world != world_) return false;
  for (const Job& job : jobs_)
    if (!job.claimed && job.key == key) return job.done;
  return false;
}

size_t IslandPool::WaitForMore(const HexWorld* world, size_t done) {
  std::unique_lock lock(mutex_);
  if (world != world_) return done_;
  // The thread that waits is an idle core too: it runs the open pieces of the maps in the making.
  while (!(done_ > done || done_ >= jobs_.size() || workers_.empty()))
    if (!RunOpenPiece(lock)) ready_.wait(lock);
  return done_;
}

void IslandPool::Clear() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    work_.notify_all();
  }
  for (std::thread& t : workers_) t.join();
  std::lock_guard lock(mutex_);
  workers_.clear();
  jobs_.clear();
  order_.clear();
  done_ = 0;
  next_ = 0;
  stop_ = false;
  taken_ = 0;
  world_ = nullptr;
  prepare_ = nullptr;
}

}  // namespace tarnwick::shared::hex
