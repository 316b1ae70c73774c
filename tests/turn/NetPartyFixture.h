#pragma once
// A network party on a small scene world: this device's game client, connected to a stand-in
// server that records what it sends and says what a test wants (or to the real server program),
// and a screen that records the boxes, questions, waiting texts and timer calls of the party.
#include <atomic>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../net/client/ClientFixture.h"
#include "../scene/TestWorld.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "rules/PlayerDiplomacy.h"
#include "scene/SceneInterface.h"
#include "scene/UnitController.h"
#include "turn/NetParty.h"
#include "turn/SceneTurnWorld.h"
#include "turn/TurnDisplay.h"
#include "turn/TurnText.h"

namespace party_test {

using namespace tarnwick::shared::game;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::net::NetGameLocationEnum;
using tarnwick::shared::net::PartyMode;
using tarnwick::shared::net::PartyStatusEnum;
using tarnwick::shared::net::VardoClient;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::shared::net::PartyOfSession;
using tarnwick::vardo::HexWorld;
using namespace std::chrono_literals;

// What the party showed, one line each: "box <text> <seconds> blocking|open", "hidden",
// "ask <text>", "wait <text>", "timer Init 60", "timer Pause <text>", "timer Restart".
struct RecordingScreen : tarnwick::vardo::ISceneInterface,
                         ITurnDisplay,
                         tarnwick::vardo::IPartyTime,
                         tarnwick::vardo::WorldEvents {
  std::vector<std::string> lines;
  std::function<void()> boxEnd;  // the box on screen's end action
  std::function<void()> yes, no;
  void ShowPartyMessage(const std::string& text, float seconds, bool blocking,
                        std::function<void()> end) override {
    lines.push_back("box " + text + " " + std::to_string(static_cast<int>(seconds)) +
                    (blocking ? " blocking" : " open"));
    boxEnd = std::move(end);
  }
  void HidePartyMessage() override {
    lines.push_back("hidden");
    boxEnd = nullptr;
  }
  void AskParty(const std::string& text, std::function<void()> y, std::function<void()> n) override {
    lines.push_back("ask " + text + (n ? " yes/no" : " ok"));
    yes = std::move(y);
    no = std::move(n);
  }
  void ShowWaitingMessage(const std::string& text) override { lines.push_back("wait " + text); }
  void MessageRequested(const std::string& text, float seconds) override {
    lines.push_back("message " + text + " " + std::to_string(static_cast<int>(seconds)));
  }
  void Init(int seconds) override { lines.push_back("timer Init " + std::to_string(seconds)); }
  void Pause(const std::string& text) override { lines.push_back("timer Pause " + text); }
  void Restart() override { lines.push_back("timer Restart"); }
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The time-out of the box on screen: its end action runs once.
  void EndBox() {
    auto end = std::move(boxEnd);
    boxEnd = nullptr;
    if (end) end();
  }
};

// The scene area's world maker.
struct SceneWorld : scene_test::GameFixture {
  void TestBody() override {}
};

// One device of a party: a 12 x 12 land world with the scene's turn and party hooks, players Ann
// (11) and Bob (22, the user), and this device's client.
class PartyDevice {
 public:
  explicit PartyDevice(PartyMode mode, NetGameLocationEnum location = NetGameLocationEnum::Lan) {
    GameData::instance = nullptr;
    SetRulesHooks(nullptr);
    SetTurnWorld(nullptr);
    tarnwick::shared::utils::MainThreadDispatcher::network = {};
    fixture.SetUp();
    Session().netGameLocation = location;
    PartyOfSession().partyMode = mode;
    Session().turnNumber = 1;
    Global::savedGameFolder = ::testing::TempDir();
    party = std::make_shared<tarnwick::shared::net::Party>();
    party->id = "party-1";
    party->turnTime = 60;
    party->status = PartyStatusEnum::WaitingOnPlayers;
    PartyOfSession().party = party;
    client.player = std::make_shared<Player>();
    client.player->user->id = 22;
    client.player->user->name = "Bob";
    VardoClient::current = &client;
    world = fixture.Land(*stage, 12, 12);
    stage->CreateGameObject("Dispatcher")->AddComponent<tarnwick::shared::utils::MainThreadDispatcher>();
    ann = AddPlayer("Ann", 11, PlayerControlEnum::Human);
    bob = AddPlayer("Bob", 22, PlayerControlEnum::Human);
    Session().userPlayer = bob;
    turn = SceneTurnWorld::Attach(*world);
    netParty = world->gameObject().GetComponent<NetParty>();
    world->sceneInterface = &screen;
    world->partyTime = &screen;
    world->events = &screen;
    SetTurnDisplay(&screen);
  }
  ~PartyDevice() {
    SetTurnDisplay(nullptr);
    client.ResetEvents(true);
    client.Disconnect();
    VardoClient::current = nullptr;
    PartyOfSession().party.reset();
    Session().playerTurn = nullptr;
    Session().netGameLocation = NetGameLocationEnum::Standalone;
    PartyOfSession().partyMode = PartyMode::Created;
    world = nullptr;
    stage.reset();  // the scene goes before the game it shows
    fixture.TearDown();
    GameData::DestroyInstance();
  }

  Player* AddPlayer(const std::string& name, int32_t userId, PlayerControlEnum control) {
    auto p = std::make_shared<Player>(name, Race{}, glm::vec4(1.0f), control);
    p->user->id = userId;
    p->user->name = name;
    p->hexVisibility.assign(12, std::vector<bool>(12, false));
    Session().players.push_back(p);
    // Everybody unknown to everybody, themselves included, as a new game starts.
    for (const auto& a : Session().players)
      for (const auto& b : Session().players) {
        if (a->control == PlayerControlEnum::Barbarian || b->control == PlayerControlEnum::Barbarian)
          continue;
        if (std::any_of(a->diplomacy.begin(), a->diplomacy.end(),
                        [&](const auto& d) { return d->player == b.get(); }))
          continue;
        auto entry = std::make_shared<PlayerDiplomacy>();
        entry->player = b.get();
        a->diplomacy.push_back(entry);
      }
    return p.get();
  }
  Unit* Place(Player* owner, HexPoint at, UnitTypeEnum type = UnitTypeEnum::Warrior) {
    return world->PlaceUnit(type, at, owner, nullptr, false);
  }
  City* Found(Player* owner, HexPoint at, const std::string& name) {
    return world->PlaceCity(world->HexToPixel3(at), at, CivilizationAgeEnum::Ancient, 1, name, owner);
  }
  // The client on a server of this process or the server program.
  void Connect(int port) {
    client.port = port;
    client.StartClient();
    // Counted after the client has handled each message, and so posted its work.
    client.client()->DataReceived.Subscribe([this](const std::string&) { ++messagesRead; });
    ASSERT_TRUE(client.Connect("127.0.0.1"));
  }
  // Frames until the condition holds, at most `wait` of the wall clock.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait = 5s) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
      stage->RunFrame();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
  // A few frames for what is already on its way.
  void Settle() {
    for (int i = 0; i < 30; ++i) {
      stage->RunFrame();
      std::this_thread::sleep_for(1ms);
    }
  }

  SceneWorld fixture;
  std::unique_ptr<tarnwick::engine::Scene> stage = std::make_unique<tarnwick::engine::Scene>();
  HexWorld* world = nullptr;
  SceneTurnWorld* turn = nullptr;
  NetParty* netParty = nullptr;
  RecordingScreen screen;
  std::atomic<int> messagesRead{0};
  VardoClient client;
  std::shared_ptr<tarnwick::shared::net::Party> party;
  Player* ann = nullptr;
  Player* bob = nullptr;
};

// A device in a party whose server is a stand-in: the client is in the party and the handlers
// are subscribed.
struct StandInDevice : PartyDevice {
  explicit StandInDevice(PartyMode mode, NetGameLocationEnum location = NetGameLocationEnum::Lan)
      : PartyDevice(mode, location) {
    client.SetParty(party);
    Connect(server->port());
    EXPECT_TRUE(server->WaitForClient());
    server->received.TakeOrFail("<C06");
    netParty->InitVardoClientEvents();
  }
  ~StandInDevice() {
    client.ResetEvents(true);
    client.Disconnect();
  }
  // The server says `text`, and the frames run until the main thread has handled it: however
  // loaded the machine, the client has read it before the frames that run its work (the same
  // frames as ever, for the tests that count the game's time in them).
  void Hear(const std::string& text) {
    const int before = messagesRead;
    server->Send(text);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (messagesRead <= before && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(1ms);
    EXPECT_GT(messagesRead, before) << "never read: " << text.substr(0, 80);
    Settle();
  }
  std::unique_ptr<client_test::StandInServer> server = std::make_unique<client_test::StandInServer>();
};

// Whether the unit's walk on this device goes on.
inline bool Walking(const HexWorld& world, const Unit* unit) {
  const UnitController* walker = world.WalkerOf(unit);
  return walker && walker->isMoving;
}

}  // namespace party_test
