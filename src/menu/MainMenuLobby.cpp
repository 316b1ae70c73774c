// The network lobby's multiplayer page and the hosting side: the player's name, the local
// server, the party's seats, the wait for the other players and the start of the party.
#include <algorithm>
#include <cmath>
#include <thread>

#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "model/SafeName.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/NetworkDiscovery.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::CivilizationEnum;
using game::PlayerControlEnum;
using net::NetGameLocationEnum;
using net::Party;
using net::PartyMode;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;
using shared::net::SetSessionParty;

namespace {

// Humans and computer players of one party together.
constexpr int kMaxPartySeats = 14;
// Kept clear of the computer seats, whose ids count down from -1: with two humans among 14 seats
// the last of them is -12.
constexpr int32_t kBarbariansUserId = -100;

// The user id tells the kinds of seat apart: 0 is a human seat nobody has taken, which
// StartPartyRefusal relies on, and negative ids belong to computers and barbarians. The id is
// written through `seat->user`, so a new Player must come with a user record.
std::shared_ptr<game::Player> NewSeat(std::string name, PlayerControlEnum control, int32_t userId,
                                      glm::vec4 color) {
  auto seat = std::make_shared<game::Player>();
  seat->name = std::move(name);
  seat->control = control;
  seat->color = color;
  seat->user->id = userId;
  return seat;
}

std::shared_ptr<game::Civilization> CivilizationNamed(const std::string& name) {
  for (const auto& civ : Global::civilizations)
    if (civ && civ->name == name) return civ;
  return nullptr;
}

// Cuts spaces only, no tabs or line ends. For "  Ada " the first other character is at 2 and the
// last at 4, so 3 characters are kept. Text of nothing but spaces gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A missing dropdown, or a value outside the options such as -1, gives an empty caption, so
// callers need no check of their own before looking it up.
std::string Caption(const engine::ui::Dropdown* dropdown) {
  if (!dropdown || dropdown->value() < 0 || dropdown->value() >= static_cast<int>(dropdown->options.size()))
    return {};
  return dropdown->options[static_cast<size_t>(dropdown->value())].text;
}

}  // namespace

// Null until ShowMultiPlayerMenu, or one of the other entry points, has set a client, which is why
// callers test the result.
net::VardoClient* UIMainMenu::Client() const { return net::VardoClient::current; }

// Network handlers use this to reach the interface. The check is made when the action runs, not
// when it is queued: if another menu has become current by then, the action is dropped and the old
// menu is not touched.
void UIMainMenu::Post(std::function<void()> action) {
  utils::MainThreadDispatcher::Enqueue([this, action = std::move(action)] {
    if (UIMainMenu::current == this) action();
  });
}

void UIMainMenu::ShowLobbyMessage(const std::string& text, float seconds, bool block) {
  if (messageBoxHelper) messageBoxHelper->ShowMessage(text, seconds, block, nullptr);
}

void UIMainMenu::SwitchPage(engine::GameObject* shown, engine::GameObject* hidden) {
  if (shown) shown->SetActive(true);
  if (hidden) hidden->SetActive(false);
}

// ---- The multiplayer page ----

void UIMainMenu::ShowMultiPlayerMenu() {
  SwitchPage(panMultiPlayer, panMain);
  // A client from an earlier visit is disconnected and stays the current one; otherwise the shared
  // instance becomes current.
  if (net::VardoClient::current)
    net::VardoClient::current->Disconnect();
  else
    net::VardoClient::current = &net::VardoClient::Instance();
}

void UIMainMenu::ReturnFromMultiPlayer() { SwitchPage(panMain, panMultiPlayer); }

// The location arrives as text and must parse as an enum value; anything else leaves the session
// as it was. The local network goes on only through the name box, whose confirmation runs
// UserNameEntered and opens the next page there.
void UIMainMenu::ShowCreateJoinParty(const std::string& location) {
  NetGameLocationEnum parsed{};
  if (!Parse(location, parsed)) return;
  Session().netGameLocation = parsed;
  if (txtCreateJoinPartyTitle)
    txtCreateJoinPartyTitle->text = Tr(parsed == NetGameLocationEnum::Wan ? "Online" : "Local network");
  if (parsed == NetGameLocationEnum::Wan) {
    ShowCreateJoinPartyWan();
    return;
  }
  if (parsed != NetGameLocationEnum::Lan || !inputBox) return;
  inputBox->Show(
      Tr("Please, enter your name :"), true, UIInputBoxHelper::InputBoxTypeEnum::Ok, "",
      Global::GameStateEnum::Nothing, Session().worldParam ? Session().worldParam->playerName : "",
      [this] { UserNameEntered(); }, nullptr, nullptr, nullptr);
}

void UIMainMenu::UserNameEntered() {
  if (!inputBox || !inputBox->inputField || !Client()) return;
  // The name travels to the other devices and into saved games: it is kept to a plain name.
  const std::string text = Trimmed(text::SanitizeName(inputBox->inputField->text()));
  if (text.empty()) return;
  if (text != Session().worldParam->playerName) SetPlayerName(text);
  // This very object, not a copy, becomes the first seat in AppendPartySeats, so a civilization
  // set on the client's player is also the one in the party.
  auto player =
      NewSeat(Session().worldParam->playerName, PlayerControlEnum::Human, Global::playerId, {0, 0, 0, 1});
  player->user->name = Session().worldParam->playerName;
  Client()->player = player;
  // The server's refusals are shown whatever the flow (a refused civilization, an old version).
  Client()->ErrorReceived.Unsubscribe(errorToken_);
  // The token is kept so that the next visit can remove this handler first; otherwise one error
  // would be shown several times.
  errorToken_ =
      Client()->ErrorReceived.Subscribe([this](const std::string& function, const std::string& message) {
        VardoClient_ErrorReceived(function, message);
      });
  // The client's own main-menu actions find the live menu when they run.
  Client()->hooks.civilizationAccepted = [] {
    if (UIMainMenu::current) UIMainMenu::current->CivilizationAccepted();
  };
  SwitchPage(panCreateJoinParty, panMultiPlayer);
}

void UIMainMenu::SetPlayerName(const std::string& name) {
  Session().worldParam->playerName = name;
  SaveSettings();
}

void UIMainMenu::ReturnFromCreateJoinParty() {
  SwitchPage(panMultiPlayer, panCreateJoinParty);
  if (Client() && Client()->client() && Client()->IsConnected()) Client()->Disconnect();
}

// ---- Hosting ----

void UIMainMenu::ShowCreateParty() {
  PartyOfSession().partyMode = PartyMode::Created;
  // A party from an earlier visit is reused with its world settings and number of computer
  // players, so the page opens as the user left it. The seats, the saved game and the id are
  // renewed, and the humans go back to 2.
  if (PartyOfSession().party) {
    Party& party = *PartyOfSession().party;
    std::lock_guard seats(party.lockObject);
    party.players.clear();
    party.numHumanPlayers = 2;
    party.savedGameUsed.reset();
    party.playerInAction = nullptr;
    party.status = net::PartyStatusEnum::WaitingOnPlayers;
    party.createDate = std::chrono::system_clock::now();
    party.id = net::NewGuid();
  } else {
    auto party = std::make_shared<Party>();
    party->numHumanPlayers = 2;
    party->worldParam = std::make_shared<hex::HexWorldParam>(false);
    SetSessionParty(party);
  }
  // Filled only while empty; a later visit would add every name again.
  if (dropDownCreatePartyCivilizations && dropDownCreatePartyCivilizations->options.empty()) {
    std::vector<std::string> names;
    for (const auto& civ : Global::civilizations)
      if (civ) names.push_back(civ->name);
    dropDownCreatePartyCivilizations->AddOptions(names);
  }
  // The page shows what the party holds.
  if (dropDownNumPlayers) dropDownNumPlayers->SetValueWithoutNotify(PartyOfSession().party->numHumanPlayers - 2);
  if (dropDownNumAI) dropDownNumAI->SetValueWithoutNotify(PartyOfSession().party->numAIPlayers);
  if (Session().netGameLocation == NetGameLocationEnum::Wan) {
    // No server of this device's: the online one is connected already.
    if (dropDownVisibility) dropDownVisibility->interactable = true;
    if (txtVisibility) txtVisibility->color = engine::Color::white();
    SwitchPage(panCreateParty, panCreateJoinParty);
    SelectFirstPartyCivilization();
    return;
  }
  if (Session().netGameLocation != NetGameLocationEnum::Lan) return;
  if (dropDownVisibility) dropDownVisibility->interactable = false;
  if (txtVisibility) txtVisibility->color = disableGrayColor;
  // With the server still running, VardoServer_ServerStarted is not due again and only the page
  // changes.
  if (ILanServer::instance && ILanServer::instance->Running()) {
    SwitchPage(panCreateParty, panCreateJoinParty);
    return;
  }
  ILanServer* server = ILanServer::instance;
  if (!server) {
    ShowLobbyMessage(Tr("Error"), 2, false);
    return;
  }
  if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("Starting Server ..."), 100, true, nullptr);
  // The server first: the party is announced only once it listens, and a server that cannot
  // start says so at once instead of leaving the user behind the box.
  if (!server->Start([this] { VardoServer_ServerStarted(); })) {
    if (messageBoxHelper) messageBoxHelper->Hide();
    ShowLobbyMessage(Tr("Error Connecting Server"), 2, false);
  }
}

// The host is also a client of its own server: once the address is known and the party announced,
// it connects to that address like the other players. Without an address the server is stopped
// again and the page stays closed.
void UIMainMenu::VardoServer_ServerStarted() {
  Post([this] {
    if (messageBoxHelper) messageBoxHelper->Hide();
    ILanServer* server = ILanServer::instance;
    const auto address = server ? server->Address() : std::nullopt;
    if (!address) {
      // No address the others could reach: nothing to announce, nobody to host.
      if (server) server->Stop();
      ShowLobbyMessage(Tr("Error Connecting Server"), 2, false);
      return;
    }
    if (networkDiscovery) {
      networkDiscovery->Init([this](const std::string& ip) { UPDServerReceived(ip); });
      networkDiscovery->StartDiscovery(true);
    }
    SwitchPage(panCreateParty, panCreateJoinParty);
    net::VardoClient* client = Client();
    SelectFirstPartyCivilization();
    // Blocks the thread that runs the posted actions, so the interface stands still for this time;
    // a zero duration skips the pause.
    if (serverSettleTime.count() > 0) std::this_thread::sleep_for(serverSettleTime);
    if (!client) return;
    client->StartClient();
    client->port = server->Port();
    if (!client->Connect(*address)) ShowLobbyMessage(Tr("Error Connecting Server"), 2, false);
  });
}

// The dropdown starts at two humans, so value 4 means 6. With 10 computer players that makes 16,
// above the limit of 14, and the other dropdown is set to 14 - 6 = 8. The count changed last wins
// and the other one gives way.
void UIMainMenu::PartySetNumPlayers(int value) {
  if (!PartyOfSession().party) return;
  PartyOfSession().party->numHumanPlayers = value + 2;
  if (PartyOfSession().party->numHumanPlayers + PartyOfSession().party->numAIPlayers > kMaxPartySeats && dropDownNumAI)
    dropDownNumAI->SetValue(kMaxPartySeats - PartyOfSession().party->numHumanPlayers);
}

// The counterpart of PartySetNumPlayers: 10 computer players beside 6 humans set the human
// dropdown to 14 - 2 - 10 = 2, which stands for 4 humans.
void UIMainMenu::PartySetNumAI(int value) {
  if (!PartyOfSession().party) return;
  PartyOfSession().party->numAIPlayers = value;
  if (PartyOfSession().party->numHumanPlayers + PartyOfSession().party->numAIPlayers > kMaxPartySeats && dropDownNumPlayers)
    dropDownNumPlayers->SetValue(kMaxPartySeats - 2 - PartyOfSession().party->numAIPlayers);
}

// Looks the caption up by the civilization's name. A caption that matches none clears the choice,
// both on the player and in the session.
void UIMainMenu::PartySetCivilization(int) {
  auto civ = CivilizationNamed(Caption(dropDownCreatePartyCivilizations));
  if (Client() && Client()->player) Client()->player->civilization = civ;
  Session().civSelected = civ;
}

// Reads the caption as the name of an enum value instead, and keeps the present choice when it
// does not parse.
void UIMainMenu::SetPartyPlayerCivilization() {
  CivilizationEnum race{};
  if (!Parse(Caption(dropDownCreatePartyCivilizations), race) || !Client() || !Client()->player) return;
  for (const auto& civ : Global::civilizations)
    if (civ && civ->race == race) Client()->player->civilization = civ;
}

// The index picks the row of the table, and worlds are square: index 1 gives 12 by 12 and Medium.
// Other indices change nothing.
void UIMainMenu::SetPartyWorldSize(int index) {
  static constexpr std::pair<int, net::WorldSizeEnum> kSizes[] = {
      {8, net::WorldSizeEnum::Small}, {12, net::WorldSizeEnum::Medium}, {16, net::WorldSizeEnum::Large}};
  if (!PartyOfSession().party || !PartyOfSession().party->worldParam || index < 0 || index > 2) return;
  const auto [cells, size] = kSizes[index];
  PartyOfSession().party->worldParam->worldWidth = PartyOfSession().party->worldParam->worldHeight = cells;
  PartyOfSession().party->size = size;
}

void UIMainMenu::SetPartyBarbarians(bool on) {
  if (PartyOfSession().party && PartyOfSession().party->worldParam) PartyOfSession().party->worldParam->withBarbarians = on;
}

// The slider counts steps of 30 seconds above a minute: 3.7 is cut to 3 and gives 150 seconds, 0
// gives 60.
void UIMainMenu::SetPartyTurnTime(float value) {
  if (!PartyOfSession().party) return;
  PartyOfSession().party->turnTime = 30 * static_cast<int32_t>(std::trunc(value)) + 60;
  if (txtPartyTurnTime) txtPartyTurnTime->text = std::to_string(PartyOfSession().party->turnTime) + " sec";
}

void UIMainMenu::SetPartyVisibility(int index) {
  if (PartyOfSession().party && index >= 0 && index <= 2)
    PartyOfSession().party->visibility = static_cast<net::PartyVisibilityEnum>(index + 1);
}

// The order is the local player, the open human seats, the computer players and the barbarians.
// Three humans and two computers with barbarians make six seats, with the ids local, 0, 0, -1, -2
// and -100. The loop for humans starts at 1 because the local player already fills one place.
// CreateParty holds the same lock during the call, so it has to allow a second locking by one
// thread.
void UIMainMenu::AppendPartySeats(Party& party, const std::shared_ptr<game::Player>& local) {
  std::lock_guard lock(party.lockObject);
  party.players.push_back(local);
  for (int i = 1; i < party.numHumanPlayers; ++i)
    party.players.push_back(NewSeat({}, PlayerControlEnum::Human, 0, {0, 0, 0, 1}));
  for (int i = 1; i <= party.numAIPlayers; ++i)
    party.players.push_back(NewSeat("AI", PlayerControlEnum::IA, -i, {0, 0, 0, 1}));
  if (party.worldParam && party.worldParam->withBarbarians)
    party.players.push_back(
        NewSeat("Barbarians", PlayerControlEnum::Barbarian, kBarbariansUserId, {1, 0, 0, 1}));
}

// On the local network the party is created at once; online it needs a name first, and
// PartyNameEntered carries on from there.
void UIMainMenu::ShowWaitOnPlayers() {
  if (Session().netGameLocation == NetGameLocationEnum::Lan) CreateParty();
  if (Session().netGameLocation == NetGameLocationEnum::Wan && inputBox)
    inputBox->Show(
        Tr("EnterPartyName"), true, UIInputBoxHelper::InputBoxTypeEnum::Ok, "Party Name",
        Global::GameStateEnum::Nothing, "Party", [this] { PartyNameEntered(); }, nullptr, nullptr, nullptr);
}

void UIMainMenu::CreateParty() {
  net::VardoClient* client = Client();
  if (!client || !client->player || !PartyOfSession().party) return;
  if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("Creating Party ..."), 100, true, nullptr);
  {
    std::lock_guard seats(PartyOfSession().party->lockObject);
    // Emptied first because AppendPartySeats only adds; a second attempt would otherwise double
    // the seats.
    PartyOfSession().party->players.clear();
    AppendPartySeats(*PartyOfSession().party, client->player);
  }
  // One answer is awaited: the subscription ends with it.
  auto token = std::make_shared<net::Event<const pugi::xml_document&>::Token>(0);
  *token = client->PartyCreated.Subscribe([this, client, token](const pugi::xml_document&) {
    Post([this] { ShowWaitOnPlayersAfterPartyCreated(); });
    // Removal is queued rather than done inside the handler, so the event is not changed while it
    // is calling its handlers. It goes to the dispatcher directly and not through Post, because it
    // must happen even when this menu is no longer the current one.
    utils::MainThreadDispatcher::Enqueue([client, token] { client->PartyCreated.Unsubscribe(*token); });
  });
  client->CreateParty(*PartyOfSession().party, false);
}

void UIMainMenu::ShowWaitOnPlayersAfterPartyCreated() {
  if (messageBoxHelper) messageBoxHelper->Hide();
  SwitchPage(panWaitOnPlayers, panCreateParty);
  if (auto party = Client() ? Client()->CurrentParty() : nullptr; party && uiCreateParty)
    uiCreateParty->InitFromParty(*party);
  SubscribeHostEvents();
}

// The old subscription goes first, so that returning to the page does not refresh the list twice
// per change. The party is fetched anew when the action runs, so the list shows the state of that
// moment.
void UIMainMenu::SubscribeHostEvents() {
  net::VardoClient* client = Client();
  if (!client) return;
  client->PartyChanged.Unsubscribe(partyChangedToken_);
  partyChangedToken_ = client->PartyChanged.Subscribe([this] {
    Post([this] {
      auto party = Client() ? Client()->CurrentParty() : nullptr;
      if (!party || !uiCreateParty) return;
      uiCreateParty->InitFromParty(*party);
    });
  });
}

void UIMainMenu::AddNewPlayer() {
  if (Client()) Client()->AddPlayerInParty(*NewSeat({}, PlayerControlEnum::Human, 0, {0, 0, 0, 1}));
}

// Returns the key of a message for Tr, or an empty string when the party may start. Only human
// seats count: with user ids 5, 0 and 7, two of three are taken and the party is refused. Missing
// players are reported before missing civilizations, since an empty seat may well lack one too.
std::string UIMainMenu::StartPartyRefusal(const Party& party) {
  std::lock_guard lock(party.lockObject);
  int humans = 0, taken = 0;
  bool civilizationMissing = false;
  for (const auto& seat : party.players) {
    if (!seat || seat->control != PlayerControlEnum::Human) continue;
    ++humans;
    if (seat->user && seat->user->id != 0) ++taken;
    if (!seat->civilization || seat->civilization->race == CivilizationEnum::None) civilizationMissing = true;
  }
  if (taken < humans) return "NotAllPlayersConnected";
  if (civilizationMissing) return "SomePlayersNotChooseCiv";
  return {};
}

void UIMainMenu::StartParty() {
  if (!PartyOfSession().party || !Client()) return;
  std::string refusal;
  {
    // The lock covers only the check; messages and network calls follow after its release.
    std::lock_guard seats(PartyOfSession().party->lockObject);
    refusal = StartPartyRefusal(*PartyOfSession().party);
  }
  if (!refusal.empty()) {
    ShowLobbyMessage(Tr(refusal), 2, false);
    return;
  }
  ShowLobbyMessage(Tr("Starting ..."), 2, true);
  Client()->StartParty();
  StartGame();
}

// Only the seats are emptied. The party object and its settings stay for the page that is shown
// again.
void UIMainMenu::ReturnFromWaitOnPlayers() {
  if (Client()) Client()->ExitParty();
  if (auto party = PartyOfSession().party) {
    std::lock_guard seats(party->lockObject);
    party->players.clear();
  }
  SwitchPage(panCreateParty, panWaitOnPlayers);
}

// The client leaves before the server it is connected to stops, and the announcement ends last.
void UIMainMenu::ReturnFromCreateParty() {
  SwitchPage(panCreateJoinParty, panCreateParty);
  if (Client()) Client()->Disconnect();
  if (ILanServer::instance && ILanServer::instance->Running()) ILanServer::instance->Stop();
  if (Session().netGameLocation == NetGameLocationEnum::Lan && networkDiscovery) networkDiscovery->Stop();
}

// Two functions have known refusals, which are shown translated and blocking; another text from
// either of them shows nothing. Errors of other functions appear with the server's own words.
void UIMainMenu::VardoClient_ErrorReceived(const std::string& function, const std::string& message) {
  Post([this, function, message] {
    if (function == "C24") {
      if (message == "Civilization already used") ShowLobbyMessage(Tr("Civilization already used"), 2, true);
    } else if (function == "C06") {
      if (message == "Incorrect Version") ShowLobbyMessage(Tr("GameTooOldPleaseUpdate"), 3, true);
    } else {
      // The server's text goes into the label as it came.
      ShowLobbyMessage("Error from Server: " + message, 3, false);
    }
  });
}

}  // namespace tarnwick::shared::ui
