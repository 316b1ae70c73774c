// The lobby of the main menu against this program's game server on 127.0.0.1: one device's menu
#include "net/GameParty.h"
// hosts or joins, and a plain game client plays the other device.
#include <fstream>
#include <sstream>

#include "LobbyRig.h"

namespace lobby_test {
namespace {

// Goes through both refusals before the start that works: a free seat first, then a player who
// sits but has no civilization. Each step builds on the seats the one before left.
TEST(app, LobbyHostsAPartyUntilItStarts) {
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(11, "Ann");
  menu.ShowCreateParty();
  ASSERT_TRUE(t.Until([&] { return t.lobbyClient.IsConnected() && menu.panCreateParty->activeSelf(); }));
  EXPECT_TRUE(t.host.Running());
  menu.dropDownNumAI->SetValue(1);
  menu.ShowWaitOnPlayers();
  ASSERT_TRUE(t.Until([&] { return menu.panWaitOnPlayers->activeSelf(); }));
  t.scene.RunFrame();
  // The menu shows two rows while the server holds four seats, since the computer and the
  // barbarians get no row.
  EXPECT_EQ(t.SeatNames(menu), (std::vector<std::string>{"Ann", Tr("Waiting on player ...")}));
  // The t.server holds the seats in their order: the t.host, a free seat, the computer, the barbarians.
  auto held = t.server.FindParty(PartyOfSession().party->id);
  ASSERT_TRUE(held);
  std::vector<int32_t> ids;
  for (const auto& seat : held->players) ids.push_back(seat->user->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{11, 0, -1, -100}));

  // A free seat: nothing starts.
  menu.StartParty();
  EXPECT_EQ(t.Message(menu), Tr("NotAllPlayersConnected"));

  t.Connect(t.peer, 22, "Bob", t.peerHeard);
  t.peer.JoinParty(PartyOfSession().party->id);
  ASSERT_TRUE(t.Until([&] { return t.SeatNames(menu) == std::vector<std::string>{"Ann", "Bob"}; }));
  menu.StartParty();
  EXPECT_EQ(t.Message(menu), Tr("SomePlayersNotChooseCiv"));

  // Bob's choice reaches the t.host's seat list.
  const auto red = menu.uiCreateParty->players[1]->background->color;
  t.peer.SetCivilization(CivilizationEnum::English);
  // The size is tested before players[1] is read, so a frame with a shorter list fails the
  // condition instead of reading past the end. A changed colour is how the host's menu shows that
  // Bob has chosen.
  ASSERT_TRUE(t.Until([&] {
    return menu.uiCreateParty->players.size() == 2 &&
           menu.uiCreateParty->players[1]->background->color != red;
  }));
  EXPECT_EQ(t.peerHeard.Count("PartyStarted"), 0) << "a refused start sends nothing";
  EXPECT_EQ(held->status, PartyStatusEnum::WaitingOnPlayers);

  menu.StartParty();
  // The host's own world load is done when the call returns, so it is checked without a wait;
  // Bob's notice crosses the network and needs one.
  EXPECT_EQ(t.worldLoads, 1);
  EXPECT_EQ(PartyOfSession().partyMode, PartyMode::Created);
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
  t.peer.JoinParty(PartyOfSession().party->id);
  const std::vector<std::string> joined{"Ann", "Bob", Tr("Waiting on player ...")};
  ASSERT_TRUE(t.Until([&] { return t.SeatNames(menu) == joined; }));

  // Row 1 is Bob, as the joined list above shows. The menu's party, Bob's client and the server
  // are then each checked, because the removal has to reach all three.
  menu.uiCreateParty->players[1]->Remove();
  t.scene.RunFrame();
  EXPECT_EQ(t.SeatNames(menu),
            (std::vector<std::string>{"Ann", Tr("Waiting on player ..."), Tr("Waiting on player ...")}));
  ASSERT_GE(PartyOfSession().party->players.size(), 3u);
  EXPECT_EQ(PartyOfSession().party->players[1]->user->id, 0) << "the seat is free at its place";
  EXPECT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyClosed") == 1; })) << "Bob was sent away";
  auto held = t.server.FindParty(PartyOfSession().party->id);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->players[1]->user->id, 0);
}

// Ann is the plain client peer (11), Bob is the menu (22) and Cid is third (33). The order
// matters: the counts of PartyChanged that Ann hears are used as proof that the server has handled
// one step before the next is taken.
TEST(app, LobbyJoinsChoosesACivilizationAndLoadsTheWorld) {
  LobbyRig t;
  t.HostAnnsParty();
  UIMainMenu& menu = t.JoinLobby();
  ASSERT_EQ(t.PartyRows(menu).size(), 1u);
  UIPartyInfoHelper& row = *t.PartyRows(menu).front();
  // Ann's own seat and 2 free ones make the 3; the party's fourth seat, the computer, is not in
  // the number.
  EXPECT_EQ(row.txtNumPlayers->text, "Num Players: 3");
  EXPECT_EQ(row.txtJoin->text, Tr("Join"));
  EXPECT_FALSE(menu.networkDiscovery->running()) << "listening ends with the first list";

  // Ann's world came through her device's record, the server and the list of parties, and comes
  // again with the joined party; her device's rules (the computers' level, the era, the victory
  // rules) stay on it.
  const auto rulesOf = [](const Party& party) {
    const auto& p = *party.worldParam;
    // A fresh HexWorldParam(false) is what Ann's began as before HostAnnsParty changed these four
    // values, so equality shows that Bob got the starting values and not hers.
    const tarnwick::shared::hex::HexWorldParam defaults(false);
    EXPECT_EQ(p.difficultyLevel, defaults.difficultyLevel);
    EXPECT_EQ(p.startAge, defaults.startAge);
    EXPECT_EQ(p.victories, defaults.victories);
    EXPECT_EQ(p.victoryTurns, defaults.victoryTurns);
  };
  ASSERT_TRUE(row.party && row.party->worldParam);
  rulesOf(*row.party);
  row.Join();
  ASSERT_TRUE(t.Until([&] { return menu.panPartyChooseCivilization->activeSelf(); }));
  ASSERT_TRUE(PartyOfSession().party && PartyOfSession().party->worldParam);
  rulesOf(*PartyOfSession().party);
  EXPECT_EQ(t.Card(menu, CivilizationEnum::French), nullptr) << "Ann's civilization is not offered";
  ASSERT_NE(t.Card(menu, CivilizationEnum::English), nullptr);
  EXPECT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") >= 1; }))
      << "Ann heard of the new player";

  // Cid takes English after the cards were laid out; Bob's English is refused.
  t.Connect(t.third, 33, "Cid", t.thirdHeard);
  t.third.JoinParty("party-1");
  ASSERT_TRUE(t.Until([&] { return t.thirdHeard.Count("PartyJoined") == 1; }));
  t.third.SetCivilization(CivilizationEnum::English);
  // The three changes are Bob's joining, Cid's joining and Cid's choice. Waiting for the third
  // makes sure the server has given English to Cid before Bob asks for it; otherwise Bob could be
  // first and no refusal would come.
  ASSERT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") >= 3; }));
  t.Card(menu, CivilizationEnum::English)->Select();
  EXPECT_EQ(menu.txtPartyCivilization->text, t.Card(menu, CivilizationEnum::English)->civilization->name);
  menu.SetCivilization();
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("Civilization already used"); }));
  EXPECT_TRUE(menu.panPartyChooseCivilization->activeSelf());

  // Counted before the choice, so the wait below sees a new change whatever number came earlier.
  const int changesBefore = t.peerHeard.Count("PartyChanged");
  t.Card(menu, CivilizationEnum::German)->Select();
  menu.SetCivilization();
  ASSERT_TRUE(t.Until([&] { return !menu.panPartyChooseCivilization->activeSelf(); }));
  EXPECT_TRUE(row.panelWaiting->activeSelf()) << "the joined row waits";
  ASSERT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") > changesBefore; }))
      << "S04 reached the t.host";
  {
    auto held = t.server.FindParty("party-1");
    ASSERT_TRUE(held);
    std::lock_guard lock(held->lockObject);  // the server's threads change its seats under it
    EXPECT_EQ(held->players[1]->user->id, 22);
    EXPECT_EQ(held->players[1]->civilization->race, CivilizationEnum::German);
  }

  t.peer.StartParty();
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("ServerGeneratingWorld"); }));
  // The world travels on one line; a t.peer's text never chooses where it is written.
  t.peer.SendPartyDetails("Vardo###N###../../escape.vdxn", 0);
  ASSERT_TRUE(t.Until([&] { return t.worldLoads == 1; }));
  ASSERT_TRUE(Session().netFileGame);
  const std::filesystem::path file = *Session().netFileGame;
  // equivalent compares the folders on disk, so a different spelling of the same path, for example
  // through a symbolic link, still counts as equal.
  EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), Global::savedGameTempDropBoxFolder));
  EXPECT_EQ(file.extension(), ".vdxn");
  // Only the length of the name is checked: 36 characters, where the name in the sent text,
  // escape, has 6.
  EXPECT_EQ(file.stem().string().size(), 36u);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Each ### has become a line break of \r\n, giving three lines; the path sent by the peer is
  // merely the third line of the content.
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

// User 22 appears twice: first as the plain client third, which joins and goes away, then as the
// menu. The shared id is what ties the menu to the seat left in the running party.
TEST(app, LobbyAsksToTakeBackARunningSeat) {
  LobbyRig t;
  t.HostAnnsParty(1);
  // Bob sat in the party, which started; his device went away.
  t.Connect(t.third, 22, "Bob", t.thirdHeard);
  t.third.JoinParty("party-1");
  ASSERT_TRUE(t.Until([&] { return t.thirdHeard.Count("PartyJoined") == 1; }));
  t.third.SetCivilization(CivilizationEnum::English);
  // The two changes are Bob's joining and his choice; with him seated no seat is free, and Ann can
  // start.
  ASSERT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyChanged") >= 2; }));
  t.peer.StartParty();
  ASSERT_TRUE(t.Until([&] { return t.thirdHeard.Count("PartyStarted") == 1; }));
  t.third.ResetEvents(true);
  t.third.Disconnect();

  UIMainMenu& menu = t.StartLobby(22, "Bob");
  menu.ShowJoinParty();
  // Hands the menu a server address directly, as if discovery had heard one, so no announcer is
  // needed here.
  menu.UPDServerReceived("127.0.0.1");
  ASSERT_TRUE(t.Until([&] { return menu.inputBox->gameObject().activeSelf(); }));
  EXPECT_EQ(menu.inputBox->txtMessage->text, Tr("PartyWaitingYou"));
  ASSERT_EQ(t.PartyRows(menu).size(), 1u);
  EXPECT_EQ(t.PartyRows(menu).front()->txtJoin->text, Tr("Reconnect"));
  ASSERT_TRUE(PartyOfSession().party);
  EXPECT_EQ(PartyOfSession().party->id, "party-1");
  // No: the open parties are asked for; there is none.
  menu.inputBox->No();
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("No Party"); }));
  EXPECT_EQ(t.PartyRows(menu).size(), 1u);
  // The row takes the seat back after all: the client is in the party again.
  EXPECT_EQ(t.lobbyClient.CurrentParty(), nullptr);
  menu.JoinPlayingParty();
  ASSERT_TRUE(t.Until([&] { return t.Message(menu) == Tr("PartyConnectedWait"); }));
  // Compares pointers and not ids: the client and the session have to hold the very same party
  // object, not two with equal ids.
  EXPECT_EQ(t.lobbyClient.CurrentParty(), PartyOfSession().party);
  EXPECT_EQ(t.lobbyClient.CurrentParty()->id, "party-1");
}

// A saved network party of Ada (11) and the computer Bot (12), in the saved-games folder; with
// `botHuman`, Bot is a human who must come back.
std::filesystem::path SavedParty(bool botHuman) {
  std::ifstream in(std::filesystem::path(VARDO_FIXTURES_DIR) / "saves" / "sample.vdxn", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  if (botHuman) {
    // Only the last field differs in the replacement, IA against Human, so the text grows by 3
    // bytes. If the sample no longer holds this record, find gives npos, the check fails and
    // replace throws std::out_of_range.
    const std::string computer = "12;Bot;Human;Health;0;False;None;IA;";
    const auto at = bytes.find(computer);
    EXPECT_NE(at, std::string::npos);
    bytes.replace(at, computer.size(), "12;Bot;Human;Health;0;False;None;Human;");
  }
  std::filesystem::create_directories(Global::savedGameFolder);
  const auto file = std::filesystem::path(Global::savedGameFolder) / "Harbour party.vdxn";
  // The stream is a temporary that is closed at the end of this statement, so the whole file is
  // written out when the path is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

namespace eui = tarnwick::engine::ui;

// The lobby's continue page, the saved party chosen and loaded.
void ContinueParty(LobbyRig& t, UIMainMenu& menu) {
  // SavedParty must have run first: the page is expected to list exactly one game. A failed ASSERT
  // returns to the caller, which goes on with its own checks.
  menu.ShowContinueParty();
  ASSERT_TRUE(menu.panContinue->activeSelf());
  auto rows = tarnwick::shared::ui::build::RowsOf<eui::Widget>(menu.lstSavedGamesObject);
  ASSERT_EQ(rows.size(), 1u);
  tarnwick::engine::ui::Find<eui::Button>(rows[0]->gameObject(), "btnSavedGame")->onClick.Invoke();
  EXPECT_EQ(menu.dropBoxLog->text, "Harbour party");
  menu.LoadGame();
  EXPECT_TRUE(t.host.Running()) << t.Message(menu);
}

// Ada is the only human in the sample as it stands, so there is nobody to wait for and the world
// loads without another client.
TEST(app, LobbyContinuesAPartyOfOneHumanAtOnce) {
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(11, "Ada");
  const auto file = SavedParty(false);
  ContinueParty(t, menu);
  ASSERT_TRUE(t.Until([&] { return t.worldLoads == 1; }));
  EXPECT_EQ(Session().savedGameToLoad, file.string());
  EXPECT_EQ(PartyOfSession().partyMode, PartyMode::Created);
  ASSERT_TRUE(PartyOfSession().party);
  auto held = t.server.FindParty(PartyOfSession().party->id);
  ASSERT_TRUE(held);
  // The start leaves with the world; the server may take it a moment later.
  EXPECT_TRUE(t.Until([&] { return held->status != PartyStatusEnum::WaitingOnPlayers; }))
      << "the party was started";
}

TEST(app, LobbyContinuesAPartyOnceItsPlayersAreBack) {
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(11, "Ada");
  SavedParty(true);
  ContinueParty(t, menu);
  ASSERT_TRUE(t.Until([&] { return t.Message(menu) == Tr("Waiting on players ..."); }));
  EXPECT_EQ(t.worldLoads, 0);

  // Bot's device finds the party that holds its seat and takes it back.
  std::vector<std::shared_ptr<Party>> lost;
  // One mutex guards lost and world. Each condition below locks it only while it looks, so it is
  // free again when Until runs a frame; held across a frame, it would block a handler that runs
  // there.
  std::mutex lostMutex;
  t.peer.PartyLostReceived.Subscribe([&](const std::vector<std::shared_ptr<Party>>& parties) {
    std::lock_guard lock(lostMutex);
    lost = parties;
  });
  std::string world;
  t.peer.PartyDetailsReceived.Subscribe([&](const std::string& text) {
    std::lock_guard lock(lostMutex);
    world = text;
  });
  // Id 12 is the one the saved seat of Bot carries; the handlers above are subscribed first so
  // that no answer is lost.
  t.Connect(t.peer, 12, "Bot", t.peerHeard);
  t.peer.GetLostParty();
  ASSERT_TRUE(t.Until([&] {
    std::lock_guard lock(lostMutex);
    return lost.size() == 1;
  }));
  t.peer.ReconnectParty(lost.front()->id);
  ASSERT_TRUE(t.Until([&] { return t.worldLoads == 1; }));
  EXPECT_TRUE(t.Until([&] {
    std::lock_guard lock(lostMutex);
    return world.find("###N###") != std::string::npos;
  })) << "Bot receives the saved world";
}

// The sample seats 11 and 12, so 33 finds none. ContinueParty still sees the host running, because
// the refusal comes later, and the test then checks that everything started for the party is taken
// down again.
TEST(app, LobbyRefusesToContinueAPartyWithoutItsSeat) {
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(33, "Cid");
  SavedParty(false);
  ContinueParty(t, menu);
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("This party has no seat for you"); }));
  // Nothing is left running for a party that never comes.
  EXPECT_TRUE(t.Until([&] { return !t.host.Running() && !t.server.Transport()->IsUp(); }));
  EXPECT_FALSE(t.lobbyClient.IsConnected());
  EXPECT_EQ(t.server.PartyCount(), 0u);
  EXPECT_EQ(t.worldLoads, 0);
}

TEST(app, LobbyHostsAgainAfterTheServerFailedToStart) {
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(11, "Ann");
  // An address of no interface of this machine: no listener opens.
  t.server.Transport()->bindAddresses = {"192.0.2.1"};
  menu.ShowCreateParty();
  EXPECT_EQ(t.Message(menu), Tr("Error Connecting Server")) << "said at once, not after the box's 100 s";
  EXPECT_FALSE(menu.networkDiscovery->running()) << "nothing is announced";
  t.scene.RunFrame();
  EXPECT_FALSE(t.host.Running()) << "no server runs";
  EXPECT_FALSE(menu.panCreateParty->activeSelf());
  // The old message is closed and a usable address set, then the same menu and server try again;
  // nothing left from the first attempt may stand in the way.
  menu.messageBoxHelper->Hide();
  t.server.Transport()->bindAddresses = {"127.0.0.1"};
  menu.ShowCreateParty();
  EXPECT_TRUE(t.Until([&] { return t.lobbyClient.IsConnected() && menu.panCreateParty->activeSelf(); }));
  EXPECT_TRUE(t.host.Running());
}

// A server that listens where no other device can reach it: the host says so and announces nothing.
TEST(app, LobbyHostWithoutAnAddressAnnouncesNothing) {
  // Takes the place of the rig's host: starting succeeds and calls back at once, inside Start, but
  // Address gives nothing that could be announced. The count of stops records how the menu reacts.
  struct Unreachable : tarnwick::shared::ui::ILanServer {
    int stops = 0;
    bool running = false;
    bool Start(std::function<void()> started) override {
      running = true;
      started();
      return true;
    }
    void Stop() override {
      ++stops;
      running = false;
    }
    bool Running() const override { return running; }
    std::optional<std::string> Address() const override { return std::nullopt; }
    int Port() const override { return 0; }
  } unreachable;
  LobbyRig t;
  UIMainMenu& menu = t.StartLobby(11, "Ann");
  // Set after the rig is built, since its constructor installs its own host here.
  tarnwick::shared::ui::ILanServer::instance = &unreachable;
  menu.ShowCreateParty();
  t.scene.RunFrame();
  EXPECT_EQ(t.Message(menu), Tr("Error Connecting Server"));
  EXPECT_FALSE(menu.networkDiscovery->running());
  EXPECT_FALSE(menu.panCreateParty->activeSelf());
  // One stop exactly: the server that did start is shut down again, and not twice.
  EXPECT_EQ(unreachable.stops, 1);
  tarnwick::shared::ui::ILanServer::instance = &t.host;
}

}  // namespace
}  // namespace lobby_test
