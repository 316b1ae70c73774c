#pragma once
// What the game client's tests share: a small game (three players with users 11, 22 and -1, a few
// data rows, an 8 x 8 grid), a log of every event a client raises, the real server program on a
// free port of 127.0.0.1, and a stand-in server that records what a client sends and says what a
// test wants.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "net/GameParty.h"
#include "net/Transport.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/User.h"
#include "../support/ServerProcess.h"

namespace client_test {

using namespace tarnwick::shared::game;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::net::VardoClient;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::shared::net::PartyOfSession;
using namespace std::chrono_literals;

// Lines written from any thread, read by the test with a time-out.
class Lines {
 public:
  // Run by the test's thread before each look, when set: the client tests' main-thread work (the
  // clients handle their messages there).
  static inline std::function<void()> pump;

  void Add(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }
  // Takes the first line starting with `head` (and ending with `tail`), waiting for it; none
  // after the time-out.
  std::optional<std::string> Take(const std::string& head, std::chrono::milliseconds wait = 5s,
                                  const std::string& tail = "") {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (pump) pump();
      std::unique_lock lock(mutex_);
      for (auto it = lines_.begin(); it != lines_.end(); ++it)
        if (it->rfind(head, 0) == 0 && it->size() >= tail.size() &&
            it->compare(it->size() - tail.size(), tail.size(), tail) == 0) {
          std::string found = *it;
          lines_.erase(it);
          return found;
        }
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return std::nullopt;
      // Short waits while there is main-thread work to run between them.
      changed_.wait_for(lock, pump ? std::min<std::chrono::steady_clock::duration>(end - now, 2ms) : end - now);
    }
  }
  std::string TakeOrFail(const std::string& head, const std::string& tail = "") {
    auto line = Take(head, 5s, tail);
    EXPECT_TRUE(line) << "nothing like \"" << head << "..." << tail << "\"; have:\n" << Dump();
    return line.value_or("");
  }
  // Every line, in order, and none is kept.
  std::vector<std::string> Drain() {
    if (pump) pump();
    std::lock_guard lock(mutex_);
    std::vector<std::string> out(lines_.begin(), lines_.end());
    lines_.clear();
    return out;
  }
  std::string Dump() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& line : lines_) out += "  " + line + "\n";
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
};

// A seat of a lobby party.
std::shared_ptr<Player> Seat(int32_t userId, PlayerControlEnum control, CivilizationEnum race);
// Ann's party "party-1": her seat, a free seat for a human, and the computer player.
std::shared_ptr<tarnwick::shared::net::Party> AnnsParty();

// Subscribes a line per event of `client`: the event's name, then its arguments.
void RecordEvents(VardoClient& client, Lines& lines);

using tarnwick::shared::net::testing::ServerProcess;

// A server of our transport that keeps what its one client sends and sends what the test says.
class StandInServer {
 public:
  StandInServer();
  ~StandInServer();
  int port() const { return server_.LocalPort(); }
  // Waits for a client.
  bool WaitForClient();
  void Send(const std::string& text);
  void SendRaw(const std::string& bytes);  // frames written by the test itself
  Lines received;

 private:
  tarnwick::shared::net::Server server_;
  std::mutex mutex_;
  std::condition_variable connected_;
  std::shared_ptr<tarnwick::shared::net::ClientData> client_;
};

// The game that every device of a test shares.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Player* AddPlayer(int32_t userId, const std::string& name, PlayerControlEnum control);
  Unit* AddUnit(Player* owner, int id, HexPoint position);
  City* AddCity(Player* owner, int id, HexPoint position);
  // A client of `userId` on the port, with its events recorded; not yet connected.
  VardoClient& NewClient(int32_t userId, int port);
  // The message as the reader thread hands it over, then the main thread's work.
  void Receive(VardoClient& client, const std::string& message);
  // Runs the main thread's queued work: the clients' messages and what they post.
  void Pump();
  Lines& LinesOf(const VardoClient& client);

  // The server program, started on first use.
  int ServerPort();
  // Ann's device (user 11, the host) and Bob's (22), connected to the server program.
  void ConnectHostAndGuest();
  // Ann hosts her party (her seat, a free seat, the computer player), Bob joins it and picks a
  // civilization, Ann starts it.
  void StartParty();
  // ... and both devices are ready: the party plays.
  void PlayParty();
  Lines& Host() { return LinesOf(*host); }
  Lines& Guest() { return LinesOf(*guest); }

  tarnwick::engine::Scene stage;  // holds the main thread's dispatcher
  GameData data;
  tarnwick::shared::hex::HexWorld world;
  Player* ann = nullptr;  // 11, human
  Player* bob = nullptr;  // 22, human
  Player* cid = nullptr;  // -1, computer
  std::unique_ptr<ServerProcess> server;
  VardoClient* host = nullptr;
  VardoClient* guest = nullptr;
  std::vector<std::unique_ptr<VardoClient>> clients;
  std::vector<std::unique_ptr<Lines>> lines;
};

}  // namespace client_test

// Named after the area, so every test reads net.Behaviour.
class net : public client_test::ClientTest {};
