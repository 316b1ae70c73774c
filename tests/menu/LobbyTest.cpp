// The lobby's decisions without a network: the seats of a new party, the 14-seat bound of the
// count drop-downs, why a party cannot start, the server's refusals and the rows' texts.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "MenuFixture.h"
#include "menu/Lobby.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace {

using tarnwick::shared::game::CivilizationEnum;
using tarnwick::shared::game::Player;
using tarnwick::shared::game::PlayerControlEnum;
using tarnwick::shared::net::NetGameLocationEnum;
using tarnwick::shared::net::Party;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::build::Tr;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::shared::net::PartyOfSession;

// The user id says who holds the seat: a positive id is a person, 0 a free human seat, and a
// negative one a computer or the barbarians. Player creates its own user and civilization, which
// are filled in here.
std::shared_ptr<Player> Seat(int32_t userId, PlayerControlEnum control, CivilizationEnum race,
                             std::string name = {}) {
  auto seat = std::make_shared<Player>();
  seat->name = std::move(name);
  seat->control = control;
  seat->user->id = userId;
  seat->civilization->race = race;
  return seat;
}

// Sets only the numbers and the world settings and adds no seats. Tests add those themselves or
// let AppendPartySeats derive them from the numbers.
std::shared_ptr<Party> NewParty(int humans, int computers, bool barbarians) {
  auto party = std::make_shared<Party>();
  party->numHumanPlayers = humans;
  party->numAIPlayers = computers;
  party->worldParam = std::make_shared<tarnwick::shared::hex::HexWorldParam>(false);
  party->worldParam->withBarbarians = barbarians;
  return party;
}

TEST_F(menu, LobbySeatsOfANewParty) {
  struct Case {
    int humans, computers;
    bool barbarians;
    std::vector<std::pair<PlayerControlEnum, int32_t>> seats;  // after the local player
  };
  using C = PlayerControlEnum;
  // The human count includes the local player, so 3 humans, 3 computers and barbarians give two
  // free seats, ids -1 to -3 for the computers and -100 for the barbarians: seven seats with the
  // local one.
  const Case cases[] = {
      {2, 0, false, {{C::Human, 0}}},
      {3,
       3,
       true,
       {{C::Human, 0}, {C::Human, 0}, {C::IA, -1}, {C::IA, -2}, {C::IA, -3}, {C::Barbarian, -100}}},
      {2, 1, true, {{C::Human, 0}, {C::IA, -1}, {C::Barbarian, -100}}},
  };
  for (const Case& c : cases) {
    auto party = NewParty(c.humans, c.computers, c.barbarians);
    auto local = Seat(11, C::Human, CivilizationEnum::French, "Ann");
    UIMainMenu::AppendPartySeats(*party, local);
    // Fatal on a wrong size, because the loop below indexes the seats.
    ASSERT_EQ(party->players.size(), c.seats.size() + 1)
        << c.humans << " humans, " << c.computers << " computers";
    // Compares pointers: the local player's own object must take the first seat, not a copy of it.
    EXPECT_EQ(party->players[0], local);
    for (size_t i = 0; i < c.seats.size(); ++i) {
      const Player& seat = *party->players[i + 1];
      EXPECT_EQ(seat.control, c.seats[i].first) << "seat " << i + 1;
      EXPECT_EQ(seat.user->id, c.seats[i].second) << "seat " << i + 1;
      EXPECT_EQ(seat.civilization->race, CivilizationEnum::None);
      const std::string name = seat.control == C::IA          ? "AI"
                               : seat.control == C::Barbarian ? "Barbarians"
                                                              : "";
      EXPECT_EQ(seat.name, name);
    }
  }
}

TEST_F(menu, LobbyWhyAPartyCannotStart) {
  using C = PlayerControlEnum;
  using R = CivilizationEnum;
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<Player>> seats;
    std::string refusal;
  };
  // A free seat is reported before a missing civilization: in the first row the free seat has no
  // civilization either, yet the connection is what is named. Computers and barbarians may start
  // without one.
  const Case cases[] = {
      {"a free seat, every taken seat with a civilization",
       {Seat(11, C::Human, R::French), Seat(0, C::Human, R::None), Seat(-1, C::IA, R::None)},
       "NotAllPlayersConnected"},
      {"every seat taken, one civilization missing",
       {Seat(11, C::Human, R::French), Seat(22, C::Human, R::None), Seat(-1, C::IA, R::None)},
       "SomePlayersNotChooseCiv"},
      {"ready",
       {Seat(11, C::Human, R::French), Seat(22, C::Human, R::English), Seat(-100, C::Barbarian, R::None)},
       ""},
  };
  for (const Case& c : cases) {
    Party party;
    party.players = c.seats;
    // The refusal is a translation key, not a finished text; StartParty shows it translated. An
    // empty string means that the party may start.
    EXPECT_EQ(UIMainMenu::StartPartyRefusal(party), c.refusal) << c.what;
  }
}

// The lobby of a device whose client never connects, and a server that starts at once.
class Lobby : public tarnwick::shared::ui::ILanServer {
 public:
  // Puts this object in the two global places where the menu looks for its client and its LAN
  // server. It must therefore be created before the menu does anything in the lobby and must
  // outlive that use.
  Lobby() {
    tarnwick::shared::net::VardoClient::current = &client;
    client.player = Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann");
    instance = this;
  }
  // Clears both global pointers before the client member is destroyed, then drops the party and
  // the location, so the next test starts standalone and without a kept party.
  ~Lobby() override {
    instance = nullptr;
    tarnwick::shared::net::VardoClient::current = nullptr;
    PartyOfSession().party.reset();
    Session().netGameLocation = NetGameLocationEnum::Standalone;
  }
  // Calls back before returning, so hosting goes on at once and no test has to wait for a server
  // thread.
  bool Start(std::function<void()> started) override {
    running = true;
    started();
    return true;
  }
  void Stop() override { running = false; }
  bool Running() const override { return running; }
  // Listening, but not for this client: its connection is refused.
  std::optional<std::string> Address() const override { return "127.0.0.1"; }
  int Port() const override { return 0; }

  tarnwick::shared::net::VardoClient client;
  bool running = false;
};

// The host's set-up page, its party new.
UIMainMenu& Host(tarnwick::engine::Scene& scene, UIMainMenu& menu) {
  // No waiting for the server to settle, so one frame is enough to bring up the page.
  menu.serverSettleTime = {};
  // The location must be set before the page is opened, since the page differs for a LAN party:
  // its visibility choice, for one, is greyed.
  Session().netGameLocation = NetGameLocationEnum::Lan;
  menu.ShowCreateParty();
  scene.RunFrame();
  // Hides whatever setting up the page may have shown, so that later reads see only messages
  // caused by the test itself.
  menu.messageBoxHelper->Hide();
  return menu;
}

// Runs a frame before reading, so a message posted for the next frame has appeared by then. A
// hidden box gives an empty string, whatever text it still holds.
std::string Message(tarnwick::engine::Scene& scene, UIMainMenu& menu) {
  scene.RunFrame();
  return menu.messageBoxHelper->_isVisible ? menu.messageBoxHelper->txtMessage->text : "";
}

TEST_F(menu, LobbyCountDropDownsKeepFourteenSeats) {
  struct Case {
    int humans, computers;  // before
    bool choosingHumans;
    int chosen;  // the drop-down's option
    int wantHumans, wantComputers;
  };
  // The human drop-down starts at 2, so option 4 means 6 humans, while the computer drop-down's
  // option is the number itself. The number just chosen wins and the other one gives way: with 6
  // humans chosen, 14 - 6 leaves room for 8 of the 10 computers.
  const Case cases[] = {
      {2, 10, true, 4, 6, 8},     // 6 humans beside 10 computers: 8 computers
      {12, 0, false, 4, 10, 4},   // 4 computers beside 12 humans: 10 humans
      {2, 12, true, 12, 14, 0},   // the most humans leave no computer
      {3, 5, true, 1, 3, 5},      // within the bound nothing else moves
      {14, 0, false, 12, 2, 12},  // the most computers leave two humans
  };
  Lobby lobby;
  UIMainMenu& menu = Host(scene, StartMenu());
  for (const Case& c : cases) {
    // Sets the starting state without triggering the bound. The party's numbers are written to
    // match, because otherwise the later SetValue would start from the previous row's result.
    menu.dropDownNumPlayers->SetValueWithoutNotify(c.humans - 2);
    menu.dropDownNumAI->SetValueWithoutNotify(c.computers);
    PartyOfSession().party->numHumanPlayers = c.humans;
    PartyOfSession().party->numAIPlayers = c.computers;
    (c.choosingHumans ? menu.dropDownNumPlayers : menu.dropDownNumAI)->SetValue(c.chosen);
    EXPECT_EQ(PartyOfSession().party->numHumanPlayers, c.wantHumans) << c.humans << "+" << c.computers;
    EXPECT_EQ(PartyOfSession().party->numAIPlayers, c.wantComputers) << c.humans << "+" << c.computers;
    // The drop-down that gave way must show its new number too, or page and party would disagree.
    EXPECT_EQ(menu.dropDownNumPlayers->value(), c.wantHumans - 2);
    EXPECT_EQ(menu.dropDownNumAI->value(), c.wantComputers);
  }
}

TEST_F(menu, LobbyHostingResetsAKeptPartyAndGreysTheVisibility) {
  Lobby lobby;
  UIMainMenu& menu = Host(scene, StartMenu());
  // A copy, because the party's id is replaced when hosting starts again.
  const std::string firstId = PartyOfSession().party->id;
  // Neither the computers nor the extra humans are default numbers, so the checks below can tell
  // what a new hosting keeps from what it resets.
  PartyOfSession().party->numAIPlayers = 3;
  PartyOfSession().party->numHumanPlayers = 5;
  PartyOfSession().party->players.push_back(Seat(22, PlayerControlEnum::Human, CivilizationEnum::English));
  menu.ShowCreateParty();
  scene.RunFrame();
  EXPECT_NE(PartyOfSession().party->id, firstId);
  EXPECT_TRUE(PartyOfSession().party->players.empty());
  EXPECT_EQ(PartyOfSession().party->numHumanPlayers, 2);
  // The number of computers is kept, while the id, the seats and the number of humans start
  // afresh.
  EXPECT_EQ(PartyOfSession().party->numAIPlayers, 3);
  EXPECT_FALSE(menu.dropDownVisibility->interactable);
  EXPECT_EQ(menu.txtVisibility->color, menu.disableGrayColor);
  EXPECT_TRUE(menu.panCreateParty->activeSelf());
  // The civilization drop-down lists the civilizations by name.
  ASSERT_FALSE(menu.dropDownCreatePartyCivilizations->options.empty());
  // The first option is already a civilization; no "none" entry stands before it.
  EXPECT_EQ(menu.dropDownCreatePartyCivilizations->options[0].text, Global::civilizations.front()->name);
}

TEST_F(menu, LobbyServerRefusalsShown) {
  Lobby lobby;
  UIMainMenu& menu = StartMenu();
  struct Case {
    const char* function;
    const char* message;
    std::string shown;
  };
  // The function code decides how a message is treated. C24 and C06 each show one known message
  // and stay silent about others, while C02 shows the server's text behind a general prefix.
  const Case cases[] = {
      {"C24", "Civilization already used", Tr("Civilization already used")},
      {"C24", "Unknown Player", ""},
      {"C06", "Incorrect Version", Tr("GameTooOldPleaseUpdate")},
      {"C06", "Syntax error", ""},
      {"C02", "Party full", "Error from Server: Party full"},
  };
  for (const Case& c : cases) {
    // Without this, a silent row would read the message left by the row before it.
    menu.messageBoxHelper->Hide();
    menu.VardoClient_ErrorReceived(c.function, c.message);
    EXPECT_EQ(Message(scene, menu), c.shown) << c.function << " " << c.message;
  }
}

TEST_F(menu, LobbyStartRefusedShowsWhyAndLoadsNothing) {
  Lobby lobby;
  UIMainMenu& menu = Host(scene, StartMenu());
  // The local player is ready and the second seat is free, so the connection is the first
  // obstacle.
  PartyOfSession().party->players = {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French),
                            Seat(0, PlayerControlEnum::Human, CivilizationEnum::None)};
  menu.StartParty();
  EXPECT_EQ(Message(scene, menu), Tr("NotAllPlayersConnected"));
  // Giving the seat a user id is what makes it taken. It still has no civilization, so the same
  // party is now refused for the other reason.
  PartyOfSession().party->players[1]->user->id = 22;
  menu.StartParty();
  EXPECT_EQ(Message(scene, menu), Tr("SomePlayersNotChooseCiv"));
  // The fixture counts world loads; neither refused start may have caused one.
  EXPECT_EQ(worldLoads, 0);
}

TEST_F(menu, LobbyPartyRowTexts) {
  struct Case {
    int gold, production;
    bool technology, war, running;
    std::string hack, join;
  };
  // Gold 0 and production 1 are the neutral values and are not listed. 100 gold or a production of
  // 2 adds its word, and several words are joined with a slash. A running party offers to
  // reconnect instead of to join.
  const Case cases[] = {
      {0, 1, false, false, false, "", "Join"},
      {100, 1, false, true, false, "Gold / War", "Join"},
      {0, 2, true, false, true, "Production / Technology", "Reconnect"},
  };
  Lobby lobby;
  UIMainMenu& menu = StartMenu();
  Session().netGameLocation = NetGameLocationEnum::Lan;
  for (const Case& c : cases) {
    auto party = NewParty(3, 2, true);
    party->name = "<b>Ann's</b>";
    party->numFreePlayers = 1;
    party->hackGold = c.gold;
    party->hackProduction = c.production;
    party->hackTechnology = c.technology;
    party->hackWar = c.war;
    auto* row = menu.makePartyRow(*menu.lstPartiesObject);
    // Init appends to the text the label already has from the layout, so that text is read first
    // and each row of the table gets a fresh widget.
    const std::string hackBefore = row->txtHack->text, nameBefore = row->txtPartyName->text;
    row->Init(party, &menu, c.running);
    EXPECT_EQ(row->txtHack->text, hackBefore + c.hack);
    EXPECT_EQ(row->txtJoin->text, Tr(c.join));
    // The local network names no party.
    EXPECT_EQ(row->txtPartyName->text, nameBefore + "(No Name)");
    EXPECT_EQ(row->txtNumPlayers->text, "Num Players: 3");
    EXPECT_EQ(row->txtNumAI->text, "Num AI: 2");
    EXPECT_EQ(row->txtNumFree->text, "Num Free: 1");
  }
}

TEST_F(menu, LobbySeatListShowsHumanSeatsOnly) {
  Lobby lobby;
  UIMainMenu& menu = StartMenu();
  Party party;
  // Five seats but four rows: the computer is left out, so Cid is players[4] in the party and
  // rows[3] in the list.
  party.players = {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann"),
                   Seat(22, PlayerControlEnum::Human, CivilizationEnum::None, "Bob"),
                   Seat(0, PlayerControlEnum::Human, CivilizationEnum::None),
                   Seat(-1, PlayerControlEnum::IA, CivilizationEnum::None, "AI"),
                   Seat(33, PlayerControlEnum::Human, CivilizationEnum::German, "Cid")};
  party.players[4]->user->country = "DE";
  menu.panWaitOnPlayers->SetActive(true);
  menu.uiCreateParty->InitFromParty(party);
  scene.RunFrame();
  std::vector<std::string> names;
  for (auto* row : menu.uiCreateParty->players) names.push_back(row->txtPlayerName->text);
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", Tr("Waiting on player ..."), "Cid"}));
  const auto& rows = menu.uiCreateParty->players;
  EXPECT_FALSE(rows[0]->btnDelete->interactable);
  EXPECT_NE(rows[1]->background->color, rows[3]->background->color) << "no civilization vs chosen";
  // A free seat has no user whose country could be shown, so its label is hidden and not merely
  // empty.
  EXPECT_FALSE(rows[2]->txtCountry->gameObject().activeSelf());
  EXPECT_EQ(rows[3]->txtCountry->text, "DE");
  // A free seat and the local player's own seat cannot be removed.
  rows[2]->Remove();
  // Called directly, past the disabled button, so the refusal has to come from Remove itself.
  rows[0]->Remove();
  EXPECT_EQ(menu.uiCreateParty->players.size(), 4u);
}

// The client's reader thread changes the seats under the party's lock (a player joins, the
// reply to a rejection): the lobby's own reads and changes of the seats wait for it.
TEST_F(menu, LobbySeatsWaitForThePartysLock) {
  Lobby lobby;
  UIMainMenu& menu = StartMenu();
  struct Case {
    const char* what;
    std::function<void()> action;
  };
  const Case cases[] = {
      {"the joiner's civilization cards", [&] { menu.FillPartyCivilizations(); }},
      {"the host removes a seat", [&] { menu.uiCreateParty->players[1]->Remove(); }},
      {"the host leaves the seat list", [&] { menu.ReturnFromWaitOnPlayers(); }},
  };
  for (const Case& c : cases) {
    // Each case gets its own party, since removing a seat or leaving the list changes it.
    PartyOfSession().party = NewParty(2, 0, false);
    // The first seat is the client's own player object, so the lobby recognises it as the local
    // one.
    PartyOfSession().party->players = {lobby.client.player,
                              Seat(22, PlayerControlEnum::Human, CivilizationEnum::English, "Bob")};
    menu.uiCreateParty->InitFromParty(*PartyOfSession().party);
    // held tells this thread that the lock is taken; release tells the reader to let it go.
    std::promise<void> held, release;
    std::thread reader([&] {
      std::lock_guard lock(PartyOfSession().party->lockObject);
      held.set_value();
      release.get_future().wait();
    });
    // The action may only start once the reader holds the lock. Otherwise it could finish first
    // and the check would fail by chance.
    held.get_future().wait();
    // The async policy forces a thread of its own. A deferred call would not run until it was
    // waited for, and wait_for would not report a timeout.
    auto done = std::async(std::launch::async, c.action);
    // Still unfinished after 200 ms means that the action is blocked on the lock. The check is not
    // fatal, because leaving here would destroy a running thread and end the whole program.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << c.what;
    // The lock must be released before waiting for the action, or both would wait forever. The
    // reader is joined last, while the promises it uses still exist.
    release.set_value();
    done.wait();
    reader.join();
  }
}

}  // namespace
