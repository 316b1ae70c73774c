/*
 * Puts in place the process-wide state a lobby test needs (paths, clock, screen size, scenes,
 * current client, LAN server) and clears the shared pointers and the session at the end, so only
 * one rig may live at a time. A test builds a LobbyRig, opens the menu through StartLobby or
 * JoinLobby, and lets the other devices act through Connect. Results arrive from network threads,
 * so tests pump frames with Until and then check the menu, the server or the event counts kept in
 * Heard. HostAnnsParty has to run before JoinLobby, which waits for exactly one listed party.
 */
#pragma once
// What the lobby's tests share: one device's main menu on this program's game server at
// 127.0.0.1, and plain game clients for the other devices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/LanServer.h"
#include "../engine/support/Patience.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/NetworkDiscovery.h"
#include "net/client/VardoClient.h"
#include "net/server/VardoServer.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace lobby_test {

using namespace std::chrono_literals;
using tarnwick::engine::Scene;
using tarnwick::shared::game::CivilizationEnum;
using tarnwick::shared::game::Player;
using tarnwick::shared::game::PlayerControlEnum;
using tarnwick::shared::game::PlayerStatusEnum;
using tarnwick::shared::net::NetGameLocationEnum;
using tarnwick::shared::net::Party;
using tarnwick::shared::net::PartyMode;
using tarnwick::shared::net::PartyStatusEnum;
using tarnwick::shared::net::VardoClient;
using tarnwick::shared::net::VardoServer;
using tarnwick::shared::ui::UICivAttributeHelper;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::UIPartyInfoHelper;
using tarnwick::shared::ui::build::Tr;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::shared::net::PartyOfSession;

inline std::shared_ptr<Player> Seat(int32_t userId, PlayerControlEnum control, CivilizationEnum race,
                                    std::string name = {}) {
  auto seat = std::make_shared<Player>();
  // The name is copied here before it is moved two lines below; the other way round, the seat
  // could be left without its name.
  seat->name = name;
  seat->user->id = userId;
  seat->user->name = std::move(name);
  seat->control = control;
  seat->civilization->race = race;
  return seat;
}

// What a plain client heard, by event name.
class Heard {
 public:
  void Add(const std::string& what) {
    std::lock_guard lock(mutex_);
    heard_.push_back(what);
  }
  // Matches the whole string, so an error is found only under its two parts joined by a space, as
  // Connect records it. The lock allows a count while another thread adds.
  int Count(const std::string& what) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(heard_.begin(), heard_.end(), what));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> heard_;
};

// One device's menu, this program's server and the plain clients of the other devices.
class LobbyRig {
 public:
  LobbyRig() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test programs apart and the counter keeps the rigs within one
    // program apart, as in vardo-lobby-4711-0 and then vardo-lobby-4711-1.
    folder = std::filesystem::temp_directory_path() /
             ("vardo-lobby-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Global::InitPaths(folder);
    tarnwick::engine::Time::Reset();
    tarnwick::engine::Screen::SetSize(1280, 720);
    Scene::RegisterScene("MainMenu", [](Scene& s) { tarnwick::vardo::menu::BuildMainMenu(s); });
    // This handler holds the rig's own pointer, so the scene has to be unregistered before the rig
    // is gone. No world is built; a load only raises the count.
    Scene::RegisterScene("World", [this](Scene&) { ++worldLoads; });
    // Port 0 lets the system pick a free port, so the real one is read with LocalPort() once the
    // server listens.
    server.Transport()->port = 0;
    server.Transport()->bindAddresses = {"127.0.0.1"};
    tarnwick::shared::ui::ILanServer::instance = &host;
    VardoClient::current = &lobbyClient;
    // The clients' messages are handled on the main thread, before any menu is up too; the
    // menu keeps this dispatcher.
    scene.CreateGameObject("MainThreadDispatcher")->AddComponent<tarnwick::shared::utils::MainThreadDispatcher>();
  }

  ~LobbyRig() {
    // Handlers made by Connect refer to the Heard members, which are destroyed before the clients
    // because they are declared after them. The events are therefore reset here, while every
    // member still exists.
    for (VardoClient* c : {&lobbyClient, &peer, &third}) {
      c->ResetEvents(true);
      c->Disconnect();
    }
    host.Stop();
    UIMainMenu::current = nullptr;
    // Work already queued for the main thread is run while the clients, the server and the scene
    // still exist, after the connections and the host have been shut down.
    if (auto* dispatcher = tarnwick::shared::utils::MainThreadDispatcher::Instance()) dispatcher->Drain();
    tarnwick::shared::ui::ILanServer::instance = nullptr;
    VardoClient::current = nullptr;
    PartyOfSession().party.reset();
    Session().netFileGame.reset();
    PartyOfSession().partyMode = PartyMode::Created;
    Session().netGameLocation = NetGameLocationEnum::Standalone;
    Session().worldParam.reset();
    Scene::UnregisterScene("MainMenu");
    Scene::UnregisterScene("World");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The menu up, its discovery kept on this machine, and the player named through the name box.
  UIMainMenu& StartLobby(int32_t userId, const std::string& name) {
    scene.LoadScene("MainMenu");
    scene.RunFrame();
    auto* found = scene.FindObjectOfType<UIMainMenu>();
    EXPECT_NE(found, nullptr);
    UIMainMenu& menu = *found;
    menu.serverSettleTime = {};
    menu.networkDiscovery->broadcastPort = 0;
    menu.networkDiscovery->broadcastAddresses = {"127.0.0.1"};
    menu.networkDiscovery->wait = nullptr;
    Global::playerId = userId;
    menu.ShowMultiPlayerMenu();
    menu.ShowCreateJoinParty("Lan");
    menu.inputBox->inputField->SetText(name);
    menu.inputBox->Ok();
    // The function returns a reference, and the fatal ASSERT macros work only in functions that
    // return void, so a failed check here does not stop the test.
    EXPECT_TRUE(menu.panCreateJoinParty->activeSelf());
    return menu;
  }

  // Frames until the condition holds, on the wall clock: the network answers on its own threads.
  bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + tarnwick::testing::Patient(limit);
    // The condition is tried before any frame, so one that already holds returns at once with no
    // frame run; tests that need one more update of the menu call RunFrame themselves.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      scene.RunFrame();
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Empty while the box is hidden, so the text of a message already closed cannot satisfy a check.
  std::string Message(const UIMainMenu& menu) const {
    return menu.messageBoxHelper->_isVisible ? menu.messageBoxHelper->txtMessage->text : "";
  }

  // A plain client of `userId` connected to the server, its events counted.
  void Connect(VardoClient& c, int32_t userId, const std::string& name, Heard& heard) {
    c.player = Seat(userId, PlayerControlEnum::Human, CivilizationEnum::None, name);
    c.port = server.Transport()->LocalPort();
    c.StartClient();
    // Subscribed before the connection is made, so the first event is not missed. The handlers
    // keep a reference to heard, which must outlive the subscriptions.
    c.ClientConnected.Subscribe([&heard] { heard.Add("ClientConnected"); });
    c.PartyJoined.Subscribe([&heard] { heard.Add("PartyJoined"); });
    c.PartyCreated.Subscribe([&heard](const pugi::xml_document&) { heard.Add("PartyCreated"); });
    c.PartyChanged.Subscribe([&heard] { heard.Add("PartyChanged"); });
    c.PartyStarted.Subscribe([&heard] { heard.Add("PartyStarted"); });
    c.PartyClosed.Subscribe([&heard] { heard.Add("PartyClosed"); });
    c.ErrorReceived.Subscribe(
        [&heard](const std::string& f, const std::string& m) { heard.Add(f + " " + m); });
    ASSERT_TRUE(c.Connect("127.0.0.1"));
    // The count has to be exactly 1, so each Heard serves one connection. A failed ASSERT leaves
    // only this function; the test itself goes on.
    ASSERT_TRUE(Until([&] { return heard.Count("ClientConnected") == 1; }));
  }

  std::vector<UIPartyInfoHelper*> PartyRows(const UIMainMenu& menu) const {
    return tarnwick::shared::ui::build::RowsOf<UIPartyInfoHelper>(menu.lstPartiesObject);
  }
  std::vector<std::string> SeatNames(const UIMainMenu& menu) const {
    std::vector<std::string> names;
    for (auto* row : menu.uiCreateParty->players) names.push_back(row->txtPlayerName->text);
    return names;
  }
  UICivAttributeHelper* Card(const UIMainMenu& menu, CivilizationEnum race) const {
    for (auto* card :
         tarnwick::shared::ui::build::RowsOf<UICivAttributeHelper>(menu.lstPartyChooseCivilization))
      if (card->civilization && card->civilization->race == race) return card;
    return nullptr;
  }

  // Ann's device hosts with a plain client: her seat (French), free seats, a computer player.
  void HostAnnsParty(int freeSeats = 2) {
    ASSERT_TRUE(host.Start(nullptr));
    Connect(peer, 11, "Ann", peerHeard);
    Party party;
    party.id = "party-1";
    party.worldParam = std::make_shared<tarnwick::shared::hex::HexWorldParam>(false);
    // Her rules: Hard computers from the Middle Ages, supremacy alone within 300 turns.
    party.worldParam->difficultyLevel = tarnwick::shared::game::AIDifficultyLevelEnum::Hard;
    party.worldParam->startAge = tarnwick::shared::game::CivilizationAgeEnum::Medieval;
    party.worldParam->victories = {tarnwick::shared::game::VictoryConditionEnum::Supremacy};
    party.worldParam->victoryTurns = 300;
    // With the default of 2 free seats this is 3 humans, while the seat list built below has 4
    // entries: Ann at 0, free seats at 1 and 2, the computer at 3.
    party.numHumanPlayers = 1 + freeSeats;
    party.numAIPlayers = 1;
    party.players = {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann")};
    for (int i = 0; i < freeSeats; ++i)
      party.players.push_back(Seat(0, PlayerControlEnum::Human, CivilizationEnum::None));
    party.players.push_back(Seat(-1, PlayerControlEnum::IA, CivilizationEnum::None, "AI"));
    peer.CreateParty(party, false);
    ASSERT_TRUE(Until([&] { return peerHeard.Count("PartyCreated") == 1; }));
    lobbyClient.port = server.Transport()->LocalPort();
  }

  // The joining menu, connected through the server's announcement and showing the open parties.
  UIMainMenu& JoinLobby() {
    UIMainMenu& menu = StartLobby(22, "Bob");
    menu.ShowJoinParty();
    EXPECT_EQ(PartyOfSession().partyMode, PartyMode::Joined);
    // Ann's device announces itself to this one's listener.
    auto* announcer =
        scene.CreateGameObject("announcer")->AddComponent<tarnwick::shared::net::VardoNetworkDiscovery>();
    announcer->broadcastAddresses = {"127.0.0.1"};
    // The announcer sends straight to the port the menu's listener got, which is read only now
    // because StartLobby set no fixed one.
    announcer->broadcastPort = menu.networkDiscovery->LocalPort();
    announcer->StartDiscovery(true);
    EXPECT_TRUE(Until([&] { return menu.panJoinParty->activeSelf() && PartyRows(menu).size() == 1; }));
    announcer->StopBroadcast();
    return menu;
  }

  std::filesystem::path folder;
  Scene scene;
  int worldLoads = 0;
  VardoServer server;
  // Built from server, so it is declared after it and destroyed before it.
  tarnwick::vardo::app::LanServerHost host{server};
  VardoClient lobbyClient, peer, third;
  Heard peerHeard, thirdHeard;
};

}  // namespace lobby_test
