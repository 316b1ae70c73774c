// The rows of the lobby's lists: a party a server holds, and a seat of the party being set up.
#include <algorithm>
#include <cctype>

#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/Flags.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::CivilizationEnum;
using game::PlayerControlEnum;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;
using shared::net::SetSessionParty;

namespace {

constexpr engine::Color kYellow{0.55f, 0.5f, 0.12f, 1};
constexpr engine::Color kGreen{0.12f, 0.42f, 0.18f, 1};
constexpr engine::Color kRed{0.5f, 0.14f, 0.14f, 1};

}  // namespace

// Stores the party, the menu and the running flag before looking at the party, so Join and
// ShowWorld see the new state even when the row gets no party. The labels are optional: a layout
// may leave some out.
void UIPartyInfoHelper::Init(std::shared_ptr<net::Party> p, UIMainMenu* mm, bool isRunning) {
  party = std::move(p);
  mainMenu = mm;
  partyIsRunning = isRunning;
  if (!party) return;
  if (txtNumAI) txtNumAI->text = "Num AI: " + std::to_string(party->numAIPlayers);
  if (txtNumPlayers) txtNumPlayers->text = "Num Players: " + std::to_string(party->numHumanPlayers);
  if (txtNumFree) txtNumFree->text = "Num Free: " + std::to_string(party->numFreePlayers);
  if (txtJoin) txtJoin->text = Tr(isRunning ? "Reconnect" : "Join");
  // Only a running party recolours its row; a party that still waits for players keeps the
  // layout's colour.
  if (isRunning && background) background->color = kYellow;
  if (txtWorld) txtWorld->text = Tr("World");
  if (txtWaiting) txtWaiting->text = Tr("Wait");
  // A name from the network is only ever shown.
  if (txtPartyName)
    txtPartyName->text +=
        Session().netGameLocation == net::NetGameLocationEnum::Lan ? "(No Name)" : party->name;
  if (txtHack) {
    // Gold counts as changed above 0, production only above 1. With gold 0, production 2 and war
    // set, the joined text is "Production / War".
    std::vector<std::string> options;
    if (party->hackGold > 0) options.push_back("Gold");
    if (party->hackProduction > 1) options.push_back("Production");
    if (party->hackTechnology) options.push_back("Technology");
    if (party->hackWar) options.push_back("War");
    for (size_t i = 0; i < options.size(); ++i) txtHack->text += (i ? " / " : "") + options[i];
  }
}

// A running party becomes the session's party and the menu goes straight on with it. For one not
// yet running, the client only sends the request, and the menu keeps this row as joinedParty.
void UIPartyInfoHelper::Join() {
  if (!party || !mainMenu) return;
  if (partyIsRunning) {
    SetSessionParty(party);
    mainMenu->JoinPlayingParty();
    return;
  }
  if (net::VardoClient::current) net::VardoClient::current->JoinParty(party->id);
  mainMenu->joinedParty = this;
}

void UIPartyInfoHelper::Block() {
  if (panelWaiting) panelWaiting->SetActive(true);
}

// Draws the seat from its player. Without a player or user it shows the waiting text and no
// country, and the background keeps the layout's colour.
void UIPartyPlayerHelper::Start() {
  if (!player || !player->user) {
    if (txtPlayerName) txtPlayerName->text = Tr("Waiting on player ...");
    ShowCountry(imgCountry, txtCountry, "");
    return;
  }
  if (txtPlayerName) txtPlayerName->text = player->name;
  // The flag list writes its codes in capitals.
  std::string country = player->user->country;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ShowCountry(imgCountry, txtCountry, country);
  // Green once the player has picked a civilization, red while there is none or it is still None.
  const bool chosen = player->civilization && player->civilization->race != CivilizationEnum::None;
  if (background) background->color = chosen ? kGreen : kRed;
}

// Rejects the player at the server, takes him out of the confirmed party, destroys this row, puts
// a free seat in the old place and rebuilds the list from the party.
void UIPartyPlayerHelper::Remove() {
  net::VardoClient* client = net::VardoClient::current;
  if (!player || !client || !PartyOfSession().party) return;
  // A free seat has no user or the user id 0, so there is nobody to reject.
  if (player->control != PlayerControlEnum::Human || !player->user || player->user->id == 0) return;
  // These copies keep the player and the party alive after this row and its own player field are
  // gone.
  const std::shared_ptr<game::Player> removed = player;
  const std::shared_ptr<net::Party> party = PartyOfSession().party;
  std::lock_guard seatsLock(party->lockObject);
  auto& seats = party->players;
  const auto at = std::find(seats.begin(), seats.end(), removed);
  // Taken before the lists change. A player who is not found gives the size of the list, so the
  // free seat then goes to the end.
  const auto index = at - seats.begin();
  client->RejectPlayer(removed.get());
  if (auto confirmed = client->CurrentParty()) {
    std::lock_guard confirmedLock(confirmed->lockObject);
    std::erase(confirmed->players, removed);
  }
  auto* list = UIMainMenu::current ? UIMainMenu::current->uiCreateParty : nullptr;
  // The list holds plain pointers, so the row must leave it before it is destroyed.
  if (list) std::erase(list->players, this);
  // This row is destroyed here; from now on only local variables may be used, no members.
  scene().DestroyImmediate(&gameObject());
  auto freeSeat = std::make_shared<game::Player>();
  freeSeat->control = PlayerControlEnum::Human;
  // The list may have become shorter since the index was taken: with index 3 and two seats left,
  // the free seat goes in at 2, the end.
  seats.insert(seats.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(seats.size())),
               freeSeat);
  if (list) list->InitFromParty(*party);
}

// Rows and pointers go together, since the vector would otherwise point at destroyed rows.
void UICreateParty::ClearPlayers() {
  if (gridPlayers) build::ClearChildren(*gridPlayers);
  players.clear();
}

UIPartyPlayerHelper* UICreateParty::AddPlayer(PlayerControlEnum, std::shared_ptr<game::Player> player) {
  if (!gridPlayers || !makeSeatRow) return nullptr;
  UIPartyPlayerHelper* row = makeSeatRow(*gridPlayers);
  if (!row) return nullptr;
  row->player = std::move(player);
  players.push_back(row);
  return row;
}

// Takes the party's lock while it reads the seats.
void UICreateParty::InitFromParty(const net::Party& party) {
  ClearPlayers();
  net::VardoClient* client = net::VardoClient::current;
  const auto local = client ? client->player : nullptr;
  if (UIPartyPlayerHelper* first = AddPlayer(PlayerControlEnum::Human, local); first && first->btnDelete)
    first->btnDelete->interactable = false;
  const int32_t localId = local && local->user ? local->user->id : 0;
  std::lock_guard lock(party.lockObject);
  for (const auto& seat : party.players) {
    if (!seat || seat->control != PlayerControlEnum::Human) continue;
    const int32_t id = seat->user ? seat->user->id : 0;
    // The local player already has the first row.
    if (id == localId) continue;
    AddPlayer(PlayerControlEnum::Human, id != 0 ? seat : nullptr);
  }
}

void UICreateParty::Init() {
  if (!PartyOfSession().party) return;
  InitFromParty(*PartyOfSession().party);
  // Row 0 is the local player's and stays; the others become free seats.
  for (size_t i = 1; i < players.size(); ++i) players[i]->player = nullptr;
}

void UICreateParty::AddAIPlayer() { AddPlayer(PlayerControlEnum::IA, nullptr); }

void UICreateParty::AddHumanPlayer() { AddPlayer(PlayerControlEnum::Human, nullptr); }

}  // namespace tarnwick::shared::ui
