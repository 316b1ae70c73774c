// Relayed messages per second through the server on loopback: 8 parties of 4
// players, every player moving units; each move reaches the 3 others.
//
// The players are plain sockets with a reader thread each, so that what is
// measured is the server alone.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocketPlayer.h"
#include "net/server/VardoServer.h"

namespace {

using namespace tarnwick::shared::net;

constexpr int kParties = 8;
constexpr int kPlayersPerParty = 4;
constexpr int kMovesPerPlayer = 250;                  // per iteration
constexpr auto kPatience = std::chrono::seconds(30);  // for all the moves of one iteration

class Counter {
 public:
  void Add() {
    if (count_.fetch_add(1) + 1 >= target_.load()) {
      std::lock_guard lock(mutex_);
      done_.notify_all();
    }
  }
  void Reset(long target) {
    count_ = 0;
    target_ = target;
  }
  long Value() const { return count_.load(); }
  bool Wait() {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, kPatience, [&] { return count_.load() >= target_.load(); });
  }

 private:
  std::atomic<long> count_{0};
  std::atomic<long> target_{0};
  std::mutex mutex_;
  std::condition_variable done_;
};

struct Player {
  Player(int id, int port, Counter& moves)
      : id(id), socket(port, [&moves](const std::string& m) {
          if (m.rfind("<S10>", 0) != 0) return false;
          moves.Add();
          return true;
        }) {}
  void Send(const std::string& message) { socket.Send(message); }
  bool Expect(const std::string& head) { return socket.NextStartingWith(head).has_value(); }

  const int id;
  testing::SocketPlayer socket;
};

// Creates, joins and starts the party of `players`; false when a step got no answer.
bool SetUpParty(const std::string& id, const std::vector<Player*>& players) {
  Player& creator = *players.front();
  std::string seats = "<Player><Id>" + std::to_string(creator.id) + "</Id><Control>Human</Control></Player>";
  for (std::size_t i = 1; i < players.size(); ++i) seats += "<Player><Control>Human</Control></Player>";
  for (Player* p : players) {
    p->Send("<C06><Id>" + std::to_string(p->id) + "</Id><Name>P</Name></C06>");
    if (!p->Expect("<C06 Status=\"OK\"")) return false;
  }
  creator.Send("<C04><Id>" + id + "</Id><Players>" + seats + "</Players></C04>");
  if (!creator.Expect("<C04 Status=\"OK\"")) return false;
  for (std::size_t i = 1; i < players.size(); ++i) {
    players[i]->Send("<C02 Id=\"" + id + "\" />");
    if (!players[i]->Expect("<C02 Status=\"OK\"")) return false;
  }
  creator.Send("<C03/>");
  if (!creator.Expect("<C03 Status=\"OK\"")) return false;
  for (Player* p : players) p->Send("<C19><Status>Ready</Status></C19>");
  return creator.Expect("<S09><Status>Playing");
}

void RelayThroughput(benchmark::State& state) {
  VardoServer server;
  server.Transport()->port = 0;
  server.Transport()->bindAddresses = {"127.0.0.1"};
  if (!server.StartServer()) {
    state.SkipWithError("server did not start");
    return;
  }
  const int port = server.Transport()->LocalPort();
  Counter relayed;
  std::vector<std::unique_ptr<Player>> players;
  for (int party = 0; party < kParties; ++party) {
    std::vector<Player*> members;
    for (int seat = 0; seat < kPlayersPerParty; ++seat) {
      players.push_back(std::make_unique<Player>(party * 10 + seat + 1, port, relayed));
      members.push_back(players.back().get());
    }
    if (!SetUpParty("B" + std::to_string(party), members)) {
      state.SkipWithError("a party did not start");
      return;
    }
  }

  const long perIteration = static_cast<long>(players.size()) * kMovesPerPlayer * (kPlayersPerParty - 1);
  for (auto _ : state) {
    relayed.Reset(perIteration);
    for (int move = 0; move < kMovesPerPlayer; ++move)
      for (auto& p : players)
        p->Send("<C10><Id>" + std::to_string(move) + "</Id><Owner>" + std::to_string(p->id) +
                "</Owner><List><Point>1;2</Point><Point>2;2</Point><Point>3;2</Point></List></C10>");
    if (!relayed.Wait()) {
      std::fprintf(stderr, "relayed %ld of %ld\n", relayed.Value(), perIteration);
      state.SkipWithError("relayed messages went missing");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * perIteration);
  state.counters["relayed_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * perIteration), benchmark::Counter::kIsRate);
  players.clear();
  server.StopServer();
}

BENCHMARK(RelayThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
