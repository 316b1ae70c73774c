// Relayed messages per second through the server on loopback: 8 parties of 4
// players, every player moving units; each move reaches the 3 others.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/Transport.h"
#include "net/server/VardoServer.h"

namespace {

using namespace tarnwick::shared::net;

constexpr int kParties = 8;
constexpr int kPlayersPerParty = 4;
constexpr int kMovesPerPlayer = 250;  // per iteration
constexpr auto kPatience = std::chrono::seconds(30);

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
  int id = 0;
  Client client;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> inbox;  // everything but the moves
};

// Waits for a reply that starts with `head`.
bool Expect(Player& p, const std::string& head) {
  std::unique_lock lock(p.mutex);
  return p.arrived.wait_for(lock, kPatience, [&] {
    for (const auto& m : p.inbox)
      if (m.rfind(head, 0) == 0) return true;
    return false;
  });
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
    std::string seats;
    for (int seat = 0; seat < kPlayersPerParty; ++seat) {
      auto p = std::make_unique<Player>();
      p->id = party * 10 + seat + 1;
      Player* self = p.get();
      p->client.DataReceived.Subscribe([self, &relayed](const std::string& m) {
        if (m.rfind("<S10>", 0) == 0) return relayed.Add();
        std::lock_guard lock(self->mutex);
        self->inbox.push_back(m);
        self->arrived.notify_all();
      });
      if (!p->client.Connect("127.0.0.1", port)) {
        state.SkipWithError("connect failed");
        return;
      }
      p->client.SendData("<C06><Id>" + std::to_string(p->id) + "</Id><Name>P</Name></C06>");
      if (!Expect(*p, "<C06 Status=\"OK\"")) {
        state.SkipWithError("no hand-shake");
        return;
      }
      seats += seat == 0 ? "<Player><Id>" + std::to_string(p->id) + "</Id><Control>Human</Control></Player>"
                         : std::string("<Player><Control>Human</Control></Player>");
      players.push_back(std::move(p));
    }
    const std::string id = "B" + std::to_string(party);
    Player& creator = *players[party * kPlayersPerParty];
    creator.client.SendData("<C04><Id>" + id + "</Id><Players>" + seats + "</Players></C04>");
    Expect(creator, "<C04 Status=\"OK\"");
    for (int seat = 1; seat < kPlayersPerParty; ++seat) {
      Player& guest = *players[party * kPlayersPerParty + seat];
      guest.client.SendData("<C02 Id=\"" + id + "\" />");
      Expect(guest, "<C02 Status=\"OK\"");
    }
    creator.client.SendData("<C03/>");
    Expect(creator, "<C03 Status=\"OK\"");
    for (int seat = 0; seat < kPlayersPerParty; ++seat)
      players[party * kPlayersPerParty + seat]->client.SendData("<C19><Status>Ready</Status></C19>");
    if (!Expect(creator, "<S09><Status>Playing")) {
      state.SkipWithError("party did not start");
      return;
    }
  }

  const long perIteration = static_cast<long>(players.size()) * kMovesPerPlayer * (kPlayersPerParty - 1);
  for (auto _ : state) {
    relayed.Reset(perIteration);
    for (int move = 0; move < kMovesPerPlayer; ++move)
      for (auto& p : players)
        p->client.SendData("<C10><Id>" + std::to_string(move) + "</Id><Owner>" + std::to_string(p->id) +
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
  for (auto& p : players) p->client.Disconnect();
  server.StopServer();
}

BENCHMARK(RelayThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
