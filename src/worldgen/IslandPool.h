#pragma once
// Island maps of a new world built ahead on worker threads. The world draws every island's
// seeds in one fixed order on the main thread; a map depends on nothing but those parameters
// and the world's settings, which no one changes while the world is made. So the map an island
// takes from here is the very one it would have generated itself, on any number of cores.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/HexWorld.h"
#include "worldgen/HexMap.h"
#include "worldgen/Random.h"

namespace tarnwick::shared::hex {

class IslandPool {
 public:
  // What a generated island's map is made from.
  struct Key {
    float tileSize = 0;
    uint32_t seed = 0;
    uint32_t islandSeed = 0;
    HexMapShapeEnum shape = HexMapShapeEnum::Square;
    float islandFactor = 0;
    HexMapSizeEnum size = HexMapSizeEnum::Nothing;
    bool randomBiome = false;
    bool operator==(const Key&) const = default;
  };

  static IslandPool& Shared();
  IslandPool();
  ~IslandPool();

  // Worker threads of later starts; 0 builds nothing ahead (every island generates itself),
  // -1 goes back to the default: the machine's cores less one, at most 8.
  static void SetThreads(int n);
  static int Threads();

  // The islands a world layout makes, in the order the world adds them, each with the seeds
  // and shape that order draws from a copy of `random`.
  static std::vector<Key> Plan(const std::vector<std::vector<HexMapSizeEnum>>& sizes, utils::Random random,
                               bool randomBiome, float tileSize);
  // Starts building the lattice graph of every island size on a worker, ahead of the first world
  // (the first island of each size would otherwise build it); nothing when already started or
  // without workers.
  void Prepare();
  // What a worker does to a map after generating it, for the layers above (hex records ahead of
  // the terrain). It must depend on the map alone and touch nothing shared.
  using AfterGenerate = void (*)(HexMap& map);
  // Drops what an earlier world left, then builds the given maps for `world`.
  void Start(HexWorld* world, std::vector<Key> keys, AfterGenerate prepare = nullptr);
  // The built map for `key` in `world`, waiting for it; null when none was asked for (or it failed).
  std::unique_ptr<HexMap> Take(const HexWorld* world, const Key& key);
  // Whether Take would hand out the map for `key` at once.
  bool Ready(const HexWorld* world, const Key& key);
  // Waits until more than `done` maps of `world` are built, or no map is left to build, running
  // open pieces of the maps in the making meanwhile; returns how many are built.
  size_t WaitForMore(const HexWorld* world, size_t done);
  void Clear();
  // Clear, and waits for the lattice worker too: for a program that ends without running the
  // destructors of its statics, which do the same.
  void Stop();
  // Maps handed out by Take since the last Start.
  int taken() const { return taken_; }

  // Runs piece(0) ... piece(count - 1) and returns once all have run: on the calling thread and on
  // the shared pool's workers, which take open pieces before a map of their own. Each piece must
  // write only its own part of the result, which is then the same on any number of workers. The
  // first exception a piece throws is thrown here once every piece has run.
  static void Share(int count, const std::function<void(int)>& piece);

 private:
  // The pieces of one Share call; `next` counts the pieces taken, `running` those still running.
  struct Batch {
    const std::function<void(int)>* piece = nullptr;
    int count = 0, next = 0, running = 0;
    std::exception_ptr error;
  };
  struct Job {
    Key key;
    std::unique_ptr<HexMap> map;
    bool done = false;
    bool claimed = false;
  };
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable work_;       // an idle worker waits here for a map or a piece
  std::condition_variable pieceDone_;  // a Share call waits here for pieces run by others
  std::vector<Batch*> batches_;        // the Share calls with pieces not yet taken
  std::vector<Job> jobs_;
  std::vector<size_t> order_;  // the jobs by the order workers pick them
  size_t done_ = 0;
  std::vector<std::thread> workers_;
  std::thread lattices_;
  size_t next_ = 0;
  bool stop_ = false;
  int taken_ = 0;
  HexWorld* world_ = nullptr;
  AfterGenerate prepare_ = nullptr;

  void Work();
  Batch* OpenBatch();
  // Runs one piece of an open batch, unlocking meanwhile; false when no piece is open.
  bool RunOpenPiece(std::unique_lock<std::mutex>& lock);
};

}  // namespace tarnwick::shared::hex
