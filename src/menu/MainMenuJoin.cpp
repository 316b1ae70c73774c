// The joining side of the local-network lobby: the first server heard, a party of the user's to
// take back or an open one to join, the civilization, and the world that the host sends.
#include <filesystem>

#include "engine/Paths.h"
#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/NetworkDiscovery.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "saves/SavedGameFormat.h"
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

using PartyList = std::vector<std::shared_ptr<Party>>;

}  // namespace

// On the local network each stage is started by an event: discovery hears a server,
// UPDServerReceived connects to it, ClientConnected opens the join page and asks for the user's
// lost party, and VardoClient_PartyLostReceived takes the answer. The connection handlers are
// subscribed before the client and discovery start, so a quick server finds them in place.
void UIMainMenu::ShowJoinParty() {
  net::VardoClient* client = Client();
  if (Session().netGameLocation == NetGameLocationEnum::Wan) {
    ShowJoinPartyWan();
    return;
  }
  if (!client || Session().netGameLocation != NetGameLocationEnum::Lan) return;
  // The PartyClosed handler of VardoClient_PartiesReceived acts only in this mode.
  PartyOfSession().partyMode = PartyMode::Joined;
  ShowLobbyMessage(Tr("Looking for Server ..."), 10, true);
  client->ClientConnected.Subscribe([this] {
    Post([this] {
      net::VardoClient* c = Client();
      if (!c) return;
      c->ResetEvents(false);
      SwitchPage(panJoinParty, panCreateJoinParty);
      c->PartyLostReceived.Subscribe(
          [this](const PartyList& parties) { VardoClient_PartyLostReceived(parties); });
      c->PartiesReceived.Subscribe(
          [this](const PartyList& parties) { VardoClient_PartiesReceived(parties); });
      // Asked last, because the answer needs PartyLostReceived and the request for open parties
      // that may follow it needs PartiesReceived.
      c->GetLostParty();
    });
  });
  client->ClientDisconnected.Subscribe([this] {
    Post([this] {
      ShowLobbyMessage(Tr("No Server found"), 4, true);
      if (Client()) Client()->ResetEvents(false);
    });
  });
  client->StartClient();
  if (networkDiscovery) {
    networkDiscovery->Init([this](const std::string& ip) { UPDServerReceived(ip); });
    networkDiscovery->StartDiscovery(false);
  }
}

void UIMainMenu::UPDServerReceived(const std::string& ipAddress) {
  net::VardoClient* client = Client();
  // The first server heard wins.
  if (!client || client->IsConnected()) return;
  if (!client->Connect(ipAddress)) ShowLobbyMessage(Tr("Error"), 2, false);
}

// Rows are appended and nothing is cleared, so a caller that wants a fresh list calls ClearParties
// first. The lost parties are passed with `running` true, the open ones with false. A party for
// which the factory gives no row is skipped.
void UIMainMenu::AddPartyRows(const PartyList& parties, bool running) {
  if (!makePartyRow || !lstPartiesObject) return;
  for (const auto& party : parties)
    if (UIPartyInfoHelper* row = makePartyRow(*lstPartiesObject)) row->Init(party, this, running);
}

void UIMainMenu::ShowPartiesListed(const PartyList& parties) {
  AddPartyRows(parties, false);
  if (parties.empty())
    ShowLobbyMessage(Tr("No Party"), 2, false);
  else if (messageBoxHelper)
    messageBoxHelper->Hide();
}

// Exactly one lost party is put to the user as a yes or no question, and the open parties are
// requested only after a no. With none, or with two or more, they are requested at once; the lost
// ones stay listed, since VardoClient_PartiesReceived adds its rows without clearing.
void UIMainMenu::VardoClient_PartyLostReceived(const PartyList& parties) {
  Post([this] { ClearParties(); });
  if (!parties.empty()) Post([this, parties] { AddPartyRows(parties, true); });
  if (parties.size() == 1) {
    Post([this, party = parties.front()] {
      // JoinPlayingParty gets no argument and reads the party from the session, so it is stored
      // before the question opens.
      SetSessionParty(party);
      if (inputBox)
        inputBox->Show(
            Tr("PartyWaitingYou"), false, UIInputBoxHelper::InputBoxTypeEnum::YesNo, "",
            Global::GameStateEnum::Nothing, "", nullptr, nullptr, [this] { JoinPlayingParty(); },
            [this] { NotJoinPlayingParty(); });
    });
    return;
  }
  if (Client()) Client()->GetOpenParties();
}

void UIMainMenu::SubscribePartyDetails() {
  net::VardoClient* client = Client();
  if (!client) return;
  // The lobby's handler replaces any other, one left from an earlier visit included.
  client->PartyDetailsReceived.Clear();
  // The text is captured by value because the posted action runs after the event has returned. The
  // token lets NotJoinPlayingParty remove this handler again.
  partyDetailsToken_ = client->PartyDetailsReceived.Subscribe([this](const std::string& savedGame) {
    Post([this, savedGame] { VardoClient_PartyDetailsReceived(savedGame); });
  });
}

void UIMainMenu::JoinPlayingParty() {
  Post([this] {
    net::VardoClient* client = Client();
    if (!client || !PartyOfSession().party) return;
    ShowLobbyMessage(Tr("Waiting on Server ..."), 1000, true);
    SubscribePartyDetails();
    // The party is taken here: the reply may come after the menu's party has changed.
    client->PartyReconnected.Subscribe([this, client, party = PartyOfSession().party] {
      client->SetParty(party);
      Post([this] { ShowLobbyMessage(Tr("PartyConnectedWait"), 1000, true); });
    });
    // Sent only after both handlers are subscribed, so neither the confirmation nor a saved game
    // that follows it closely is missed.
    client->ReconnectParty(PartyOfSession().party->id);
  });
}

void UIMainMenu::NotJoinPlayingParty() {
  if (!Client()) return;
  Client()->PartyDetailsReceived.Unsubscribe(partyDetailsToken_);
  Client()->GetOpenParties();
}

void UIMainMenu::ClearParties() {
  if (lstPartiesObject) build::ClearChildren(*lstPartiesObject);
  // Forgotten together with the list, so that CivilizationAccepted does not block an entry of the
  // old one.
  joinedParty = nullptr;
}

// Serves the first list after connecting. Once the rows are shown, the handlers for the next stage
// are set up, a party joined or closed, and discovery stops because a server has been found. Later
// refreshes go through GetOpenParties, which brings its own handler.
void UIMainMenu::VardoClient_PartiesReceived(const PartyList& parties) {
  Post([this, parties] {
    ShowPartiesListed(parties);
    net::VardoClient* client = Client();
    if (!client) return;
    client->ResetEvents(false);
    client->PartyJoined.Subscribe([this] { VardoClient_PartyJoined(); });
    client->PartyClosed.Subscribe([this] {
      if (PartyOfSession().partyMode != PartyMode::Joined) return;
      Post([this] {
        ShowLobbyMessage(Tr("Party closed"), 2, true);
        ReturnFromJoinParty();
      });
    });
    if (networkDiscovery) networkDiscovery->Stop();
  });
}

// The handler has to know its own token, which exists only once Subscribe has returned; a plain
// captured copy would still hold 0, so the token is shared. The first answer removes the handler,
// and so does a request that could not be sent.
void UIMainMenu::GetOpenParties() {
  net::VardoClient* client = Client();
  if (!client) return;
  // A fresh list in place of the shown one, for this answer only.
  auto token = std::make_shared<uint64_t>(0);
  *token = client->PartiesReceived.Subscribe([this, client, token](const PartyList& parties) {
    client->PartiesReceived.Unsubscribe(*token);
    Post([this, parties] {
      ClearParties();
      ShowPartiesListed(parties);
    });
  });
  const bool sent = client->GetOpenParties();
  if (!sent) client->PartiesReceived.Unsubscribe(*token);
  Post([this, sent] {
    if (sent)
      ShowLobbyMessage(Tr("Getting Parties ..."), 20, false);
    else
      ShowLobbyMessage(Tr("Error getting OpenParties"), 3, false);
  });
}

void UIMainMenu::VardoClient_PartyJoined() {
  Post([this] {
    net::VardoClient* client = Client();
    if (!client) return;
    ShowLobbyMessage(Tr("JoinedChooseCiv"), 2, true);
    SubscribePartyDetails();
    client->PartyStarted.Subscribe(
        [this] { Post([this] { ShowLobbyMessage(Tr("ServerGeneratingWorld"), 100, true); }); });
    // FillPartyCivilizations reads the seats from the session's party, so this comes before the
    // list is filled.
    SetSessionParty(client->CurrentParty());
    if (panPartyChooseCivilization) panPartyChooseCivilization->SetActive(true);
    ClearPartyCivilizations();
    FillPartyCivilizations();
  });
}

void UIMainMenu::ClearPartyCivilizations() {
  if (lstPartyChooseCivilization) build::ClearChildren(*lstPartyChooseCivilization);
  if (txtPartyCivilization) txtPartyCivilization->text.clear();
}

// Offers the civilizations that no human seat holds; those of computer seats stay on offer. The
// taken ones are copied out under the party's lock, and the cards are built after its release, so
// no interface code runs while the seats are locked.
void UIMainMenu::FillPartyCivilizations() {
  if (!lstPartyChooseCivilization || !makeCivCard || !PartyOfSession().party) return;
  std::vector<CivilizationEnum> taken;
  {
    std::lock_guard lock(PartyOfSession().party->lockObject);
    for (const auto& seat : PartyOfSession().party->players)
      if (seat && seat->control == PlayerControlEnum::Human && seat->civilization &&
          seat->civilization->race != CivilizationEnum::None)
        taken.push_back(seat->civilization->race);
  }
  for (const auto& civ : Global::civilizations) {
    if (!civ || std::find(taken.begin(), taken.end(), civ->race) != taken.end()) continue;
    if (UICivAttributeHelper* card = makeCivCard(*lstPartyChooseCivilization)) {
      card->inParty = true;
      card->InitFromCiv(civ, this);
    }
  }
}

// The field may hold a civilization's name or the name of its enum value: the list is searched
// first, then Parse is tried. `found` is needed because a default `race` looks no different from a
// match. If neither fits, nothing is sent.
void UIMainMenu::SetCivilization() {
  net::VardoClient* client = Client();
  if (!client || !txtPartyCivilization || txtPartyCivilization->text.empty()) return;
  CivilizationEnum race{};
  bool found = false;
  for (const auto& civ : Global::civilizations)
    if (civ && civ->name == txtPartyCivilization->text) {
      race = civ->race;
      found = true;
    }
  if (!found && !Parse(txtPartyCivilization->text, race)) return;
  if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("Setting Civilization ..."), 20, true, nullptr);
  client->SetCivilization(race);
}

void UIMainMenu::CivilizationAccepted() {
  if (joinedParty) joinedParty->Block();
  if (panPartyChooseCivilization) panPartyChooseCivilization->SetActive(false);
  if (messageBoxHelper) messageBoxHelper->Hide();
}

// The order matters: the file is written, its path goes into the session, the server hears that
// this player is loading, and only then does loading begin. A failed write returns before all of
// that, so the session never names a file that was not written.
void UIMainMenu::VardoClient_PartyDetailsReceived(const std::string& savedGame) {
  ShowLobbyMessage(Tr("Starting ..."), 3, true);
  // The received game goes only to a file of this device's own naming in the exchange folder.
  const std::filesystem::path folder = Global::savedGameTempDropBoxFolder;
  // A folder that cannot be created is not reported here; it shows as a failed write below.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path file = folder / (net::NewGuid() + ".vdxn");
  if (!engine::WriteFileAtomically(file, tarnwick::saves::FromTransit(savedGame))) {
    ShowLobbyMessage(Tr("Error") + ": " + file.filename().string(), 4, false);
    return;
  }
  Session().netFileGame = file.string();
  if (net::VardoClient* client = Client()) {
    if (client->player) client->player->status = game::PlayerStatusEnum::Loading;
    client->SendPlayerStatus();
  }
  if (panLoading) panLoading->SetActive(true);
  LoadWorld();
}

void UIMainMenu::ReturnFromJoinParty() {
  if (net::VardoClient* client = Client()) {
    client->ResetEvents(false);
    if (Session().netGameLocation == NetGameLocationEnum::Lan) client->Disconnect();
    // Online the connection stays for the next step; only the party is left.
    if (Session().netGameLocation == NetGameLocationEnum::Wan) {
      client->ExitParty();
      SetSessionParty(nullptr);
    }
  }
  if (panPartyChooseCivilization) panPartyChooseCivilization->SetActive(false);
  SwitchPage(panCreateJoinParty, panJoinParty);
}

}  // namespace tarnwick::shared::ui
