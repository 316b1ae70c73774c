/*
 * Checks how long the parts of a GameSession live: Part makes one object per type on first
 * request, returns the same one afterwards, and BeginSession ends it together with its game. The
 * order at the end of a game is observed from a part's destructor, and a second test lets several
 * threads ask for a new part at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "model/GameSession.h"
#include "model/HexWorldParam.h"

using tarnwick::vardo::BeginSession;
using tarnwick::vardo::GameSession;
using tarnwick::vardo::Session;
using tarnwick::vardo::SessionPart;

namespace {

// What a part saw of the sessions as it went.
struct Farewell {
  int gone = 0;
  bool ownersWorldThere = false;
  bool runningIsAnother = false;
};
// Kept outside the part, because the Watcher is gone by the time the test looks.
Farewell farewell;

struct Watcher : SessionPart {
  GameSession* owner = nullptr;
  int value = 0;
  ~Watcher() override {
    ++farewell.gone;
    // A Watcher without an owner, like the one the next session makes, only counts.
    if (!owner) return;
    farewell.ownersWorldThere = owner->worldParam != nullptr;
    farewell.runningIsAnother = &Session() != owner;
  }
};

struct Other : SessionPart {
  int value = 0;
};

std::atomic<int> made{0};
struct Counted : SessionPart {
  Counted() { ++made; }
};

}  // namespace

TEST(model, SessionPartsAreOnePerTypeAndEndWithTheirGame) {
  farewell = {};
  GameSession& first = Session();
  Watcher& watcher = first.Part<Watcher>();
  watcher.owner = &first;
  watcher.value = 7;
  first.Part<Other>().value = 3;
  EXPECT_EQ(&first.Part<Watcher>(), &watcher);
  EXPECT_EQ(first.Part<Watcher>().value, 7);
  EXPECT_EQ(first.Part<Other>().value, 3);
  first.worldParam = std::make_unique<tarnwick::shared::hex::HexWorldParam>();

  BeginSession();
  // The part went with its game, while that game's world was still there and the next game
  // was already the running one.
  EXPECT_EQ(farewell.gone, 1);
  EXPECT_TRUE(farewell.ownersWorldThere);
  EXPECT_TRUE(farewell.runningIsAnother);
  EXPECT_EQ(Session().Part<Watcher>().value, 0);
  EXPECT_EQ(Session().Part<Other>().value, 0);
}

TEST(model, SessionPartIsMadeOnceWhenThreadsAskTogether) {
  made = 0;
  constexpr int threads = 8;
  std::latch start(threads);
  std::vector<Counted*> seen(threads);
  std::vector<std::thread> askers;
  for (int i = 0; i < threads; ++i)
    askers.emplace_back([&, i] {
      // Holds each thread until the last has arrived, so that the first requests fall together.
      start.arrive_and_wait();
      seen[i] = &Session().Part<Counted>();
    });
  for (auto& t : askers) t.join();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(std::set<Counted*>(seen.begin(), seen.end()).size(), 1u);
}
