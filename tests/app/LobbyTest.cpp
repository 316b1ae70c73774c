// The lobby of the main menu against this program's game server on 127.0.0.1: one device's menu
// hosts or joins, and a plain game client plays the other device.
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
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/Party.h"
#include "net/client/NetworkDiscovery.h"
#include "net/client/VardoClient.h"
#include "net/server/VardoServer.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace {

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

std::shared_ptr<Player> Seat(int32_t userId, PlayerControlEnum control, CivilizationEnum race,
                             std::string name = {}) {
  auto seat = std::make_shared<Player>();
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
    folder = std::filesystem::temp_directory_path() /
             ("vardo-lobby-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Global::InitPaths(folder);
    tarnwick::engine::Time::Reset();
    tarnwick::engine::Screen::SetSize(1280, 720);
    Scene::RegisterScene("MainMenu", [](Scene& s) { tarnwick::vardo::menu::BuildMainMenu(s); });
    Scene::RegisterScene("World", [this](Scene&) { ++worldLoads; });
    server.Transport()->port = 0;
    server.Transport()->bindAddresses = {"127.0.0.1"};
    tarnwick::shared::ui::ILanServer::instance = &host;
    Global::vardoClient = &lobbyClient;
  }

  ~LobbyRig() {
    for (VardoClient* c : {&lobbyClient, &peer, &third}) {
      c->ResetEvents(true);
      c->Disconnect();
    }
    host.Stop();
    Global::mainMenu = nullptr;
    if (auto* dispatcher = tarnwick::shared::utils::MainThreadDispatcher::Instance()) dispatcher->Drain();
    tarnwick::shared::ui::ILanServer::instance = nullptr;
    Global::vardoClient = nullptr;
    Global::vardoServer = nullptr;
    Global::party.reset();
    Global::netFileGame.reset();
    Global::partyMode = PartyMode::Created;
    Global::netGameLocation = NetGameLocationEnum::Standalone;
    Global::worldParam.reset();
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
    EXPECT_TRUE(menu.panCreateJoinParty->activeSelf());
    return menu;
  }

  // Frames until the condition holds, on the wall clock: the network answers on its own threads.
  bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      scene.RunFrame();
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  std::string Message(const UIMainMenu& menu) const {
    return menu.messageBoxHelper->_isVisible ? menu.messageBoxHelper->txtMessage->text : "";
  }

  // A plain client of `userId` connected to the server, its events counted.
  void Connect(VardoClient& c, int32_t userId, const std::string& name, Heard& heard) {
    c.player = Seat(userId, PlayerControlEnum::Human, CivilizationEnum::None, name);
    c.port = server.Transport()->LocalPort();
    c.StartClient();
    c.ClientConnected.Subscribe([&heard] { heard.Add("ClientConnected"); });
    c.PartyJoined.Subscribe([&heard] { heard.Add("PartyJoined"); });
    c.PartyCreated.Subscribe([&heard](const pugi::xml_document&) { heard.Add("PartyCreated"); });
    c.PartyChanged.Subscribe([&heard] { heard.Add("PartyChanged"); });
    c.PartyStarted.Subscribe([&heard] { heard.Add("PartyStarted"); });
    c.PartyClosed.Subscribe([&heard] { heard.Add("PartyClosed"); });
    c.ErrorReceived.Subscribe(
        [&heard](const std::string& f, const std::string& m) { heard.Add(f + " " + m); });
    ASSERT_TRUE(c.Connect("127.0.0.1"));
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
    EXPECT_EQ(Global::partyMode, PartyMode::Joined);
    // Ann's device announces itself to this one's listener.
    auto* announcer =
        scene.CreateGameObject("announcer")->AddComponent<tarnwick::shared::net::VardoNetworkDiscovery>();
    announcer->broadcastAddresses = {"127.0.0.1"};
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
  tarnwick::vardo::app::LanServerHost host{server};
  VardoClient lobbyClient, peer, third;
  Heard peerHeard, thirdHeard;
};

TEST(app, LobbyHostsAPartyUntilItStarts) {
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(11, "Ann");
  menu.ShowCreateParty();
  ASSERT_TRUE(t.Until([&] { return t.lobbyClient.IsConnected() && menu.panCreateParty->activeSelf(); }));
  EXPECT_EQ(Global::vardoServer, &t.server);
  menu.dropDownNumAI->SetValue(1);
  menu.ShowWaitOnPlayers();
  ASSERT_TRUE(t.Until([&] { return menu.panWaitOnPlayers->activeSelf(); }));
  t.scene.RunFrame();
  EXPECT_EQ(t.SeatNames(menu), (std::vector<std::string>{"Ann", Tr("Waiting on player ...")}));
  // The t.server holds the seats in their order: the t.host, a free seat, the computer, the barbarians.
  auto held = t.server.FindParty(Global::party->id);
  ASSERT_TRUE(held);
  std::vector<int32_t> ids;
  for (const auto& seat : held->players) ids.push_back(seat->user->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{11, 0, -1, -100}));

  // A free seat: nothing starts.
  menu.StartParty();
  EXPECT_EQ(t.Message(menu), Tr("NotAllPlayersConnected"));

  t.Connect(t.peer, 22, "Bob", t.peerHeard);
  t.peer.JoinParty(Global::party->id);
  ASSERT_TRUE(t.Until([&] { return t.SeatNames(menu) == std::vector<std::string>{"Ann", "Bob"}; }));
  menu.StartParty();
  EXPECT_EQ(t.Message(menu), Tr("SomePlayersNotChooseCiv"));

  // Bob's choice reaches the t.host's seat list.
  const auto red = menu.uiCreateParty->players[1]->background->color;
  t.peer.SetCivilization(CivilizationEnum::English);
  ASSERT_TRUE(t.Until([&] {
    return menu.uiCreateParty->players.size() == 2 &&
           menu.uiCreateParty->players[1]->background->color != red;
  }));
  EXPECT_EQ(t.peerHeard.Count("PartyStarted"), 0) << "a refused start sends nothing";
  EXPECT_EQ(held->status, PartyStatusEnum::WaitingOnPlayers);

  menu.StartParty();
  EXPECT_EQ(t.worldLoads, 1);
  EXPECT_EQ(Global::partyMode, PartyMode::Created);
  EXPECT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyStarted") == 1; }));
}

TEST(app, LobbyHostRemovesAJoinedPlayer) {
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(11, "Ann");
  menu.ShowCreateParty();
  ASSERT_TRUE(t.Until([&] { return t.lobbyClient.IsConnected() && menu.panCreateParty->activeSelf(); }));
  menu.dropDownNumPlayers->SetValue(1);  // three humans
  menu.ShowWaitOnPlayers();
  ASSERT_TRUE(t.Until([&] { return menu.panWaitOnPlayers->activeSelf(); }));
  t.Connect(t.peer, 22, "Bob", t.peerHeard);
  t.peer.JoinParty(Global::party->id);
  const std::vector<std::string> joined{"Ann", "Bob", Tr("Waiting on player ...")};
  ASSERT_TRUE(t.Until([&] { return t.SeatNames(menu) == joined; }));

  menu.uiCreateParty->players[1]->Remove();
  t.scene.RunFrame();
  EXPECT_EQ(t.SeatNames(menu),
            (std::vector<std::string>{"Ann", Tr("Waiting on player ..."), Tr("Waiting on player ...")}));
  ASSERT_GE(Global::party->players.size(), 3u);
  EXPECT_EQ(Global::party->players[1]->user->id, 0) << "the seat is free at its place";
  EXPECT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyClosed") == 1; })) << "Bob was sent away";
  auto held = t.server.FindParty(Global::party->id);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->players[1]->user->id, 0);
}

TEST(app, LobbyJoinsChoosesACivilizationAndLoadsTheWorld) {
  LobbyRig t;
  t.HostAnnsParty();
  UIMainMenu& menu = t.JoinLobby();
  ASSERT_EQ(t.PartyRows(menu).size(), 1u);
  UIPartyInfoHelper& row = *t.PartyRows(menu).front();
  EXPECT_EQ(row.txtNumPlayers->text, "Num Players: 3");
  EXPECT_EQ(row.txtJoin->text, Tr("Join"));
  EXPECT_FALSE(menu.networkDiscovery->running()) << "listening ends with the first list";

  row.Join();
  ASSERT_TRUE(t.Until([&] { return menu.panPartyChooseCivilization->activeSelf(); }));
  EXPECT_EQ(t.Card(menu, CivilizationEnum::French), nullptr) << "Ann's civilization is not offered";
  ASSERT_NE(t.Card(menu, CivilizationEnum::English), nullptr);
  EXPECT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") >= 1; }))
      << "Ann heard of the new player";

  // Cid takes English after the cards were laid out; Bob's English is refused.
  t.Connect(t.third, 33, "Cid", t.thirdHeard);
  t.third.JoinParty("party-1");
  ASSERT_TRUE(t.Until([&] { return t.thirdHeard.Count("PartyJoined") == 1; }));
  t.third.SetCivilization(CivilizationEnum::English);
  ASSERT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") >= 3; }));
  t.Card(menu, CivilizationEnum::English)->Select();
  EXPECT_EQ(menu.txtPartyCivilization->text, t.Card(menu, CivilizationEnum::English)->civilization->name);
  menu.SetCivilization();
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("Civilization already used"); }));
  EXPECT_TRUE(menu.panPartyChooseCivilization->activeSelf());

  const int changesBefore = t.peerHeard.Count("PartyChanged");
  t.Card(menu, CivilizationEnum::German)->Select();
  menu.SetCivilization();
  ASSERT_TRUE(t.Until([&] { return !menu.panPartyChooseCivilization->activeSelf(); }));
  EXPECT_TRUE(row.panelWaiting->activeSelf()) << "the joined row waits";
  ASSERT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") > changesBefore; }))
      << "S04 reached the t.host";
  {
    std::lock_guard lock(Global::lockObject);
    auto held = t.server.FindParty("party-1");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->players[1]->user->id, 22);
    EXPECT_EQ(held->players[1]->civilization->race, CivilizationEnum::German);
  }

  t.peer.StartParty();
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("ServerGeneratingWorld"); }));
  // The world travels on one line; a t.peer's text never chooses where it is written.
  t.peer.SendPartyDetails("Vardo###N###../../escape.vdxn", 0);
  ASSERT_TRUE(t.Until([&] { return t.worldLoads == 1; }));
  ASSERT_TRUE(Global::netFileGame);
  const std::filesystem::path file = *Global::netFileGame;
  EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), Global::savedGameTempDropBoxFolder));
  EXPECT_EQ(file.extension(), ".vdxn");
  EXPECT_EQ(file.stem().string().size(), 36u);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Vardo\r\nN\r\n../../escape.vdxn");
  EXPECT_TRUE(t.Until([&] {
    auto seat = t.server.FindPlayer(22);
    return seat && seat->status == PlayerStatusEnum::Loading;
  })) << "the t.host hears that Bob loads";
}

TEST(app, LobbyLeavesWhenTheHostClosesTheParty) {
  LobbyRig t;
  t.HostAnnsParty();
  UIMainMenu& menu = t.JoinLobby();
  t.PartyRows(menu).front()->Join();
  ASSERT_TRUE(t.Until([&] { return menu.panPartyChooseCivilization->activeSelf(); }));
  t.peer.ExitParty();
  ASSERT_TRUE(t.Until([&] { return menu.panCreateJoinParty->activeSelf(); }));
  EXPECT_EQ(t.Message(menu), Tr("Party closed"));
  EXPECT_FALSE(menu.panJoinParty->activeSelf());
  EXPECT_FALSE(menu.panPartyChooseCivilization->activeSelf());
  EXPECT_TRUE(t.Until([&] { return !t.lobbyClient.IsConnected(); }));
}

TEST(app, LobbyAsksToTakeBackARunningSeat) {
  LobbyRig t;
  t.HostAnnsParty(1);
  // Bob sat in the party, which started; his device went away.
  t.Connect(t.third, 22, "Bob", t.thirdHeard);
  t.third.JoinParty("party-1");
  ASSERT_TRUE(t.Until([&] { return t.thirdHeard.Count("PartyJoined") == 1; }));
  t.third.SetCivilization(CivilizationEnum::English);
  ASSERT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") >= 2; }));
  t.peer.StartParty();
  ASSERT_TRUE(t.Until([&] { return t.thirdHeard.Count("PartyStarted") == 1; }));
  t.third.ResetEvents(true);
  t.third.Disconnect();

  UIMainMenu& menu = t.StartLobby(22, "Bob");
  menu.ShowJoinParty();
  menu.UPDServerReceived("127.0.0.1");
  ASSERT_TRUE(t.Until([&] { return menu.inputBox->gameObject().activeSelf(); }));
  EXPECT_EQ(menu.inputBox->txtMessage->text, Tr("PartyWaitingYou"));
  ASSERT_EQ(t.PartyRows(menu).size(), 1u);
  EXPECT_EQ(t.PartyRows(menu).front()->txtJoin->text, Tr("Reconnect"));
  ASSERT_TRUE(Global::party);
  EXPECT_EQ(Global::party->id, "party-1");
  // No: the open parties are asked for; there is none.
  menu.inputBox->No();
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("No Party"); }));
  EXPECT_EQ(t.PartyRows(menu).size(), 1u);
}

}  // namespace
