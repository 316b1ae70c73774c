// A saved network party continued on the local network: its saved game opens a new local server,
// the party comes back from the game's head, the players reconnect, and the host hands the saved
// world to everyone.
#include <algorithm>
#include <exception>
#include <filesystem>

#include "engine/Log.h"
#include "engine/UILayout.h"
#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/PartyXml.h"
#include "net/client/NetworkDiscovery.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "saves/SaveFiles.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::PlayerControlEnum;
using game::PlayerStatusEnum;
using net::NetGameLocationEnum;
using net::Party;
using net::PartyMode;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;
using shared::net::SetSessionParty;

namespace {

// The seat of `userId`; the caller holds the party's lock.
game::Player* SeatOf(const Party& party, int32_t userId) {
  // The first match is returned as a plain pointer that the party's list still owns, so it must
  // not be used after the lock is released or the list has changed.
  for (const auto& seat : party.players)
    if (seat && seat->user && seat->user->id == userId) return seat.get();
  return nullptr;
}

}  // namespace

// Lists only network games among the two file types. The error code makes a missing folder look
// like an empty one instead of throwing, and the try block sits inside the loop, so one unreadable
// file does not cost the others their rows.
void UIMainMenu::InitNetworkSavedGamesList() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Global::savedGameFolder, ec)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".vdxn" && file.extension() != ".vardo") continue;
    try {
      if (saves::IsNetSavedGame(file)) files.push_back(file);
    } catch (const std::exception&) {
      // An unreadable file is no party to continue.
    }
  }
  // A directory is read in no particular order; sorting keeps the list the same from one visit to
  // the next.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    if (dropBoxLog) dropBoxLog->text = Tr("Folder is empty");
    return;
  }
  for (const fs::path& file : files)
    AddSavedGameRow(std::make_shared<game::SaveGameInfo>(file.string(), file.stem().string()));
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
}

void UIMainMenu::ShowContinueParty() {
  if (Session().netGameLocation == NetGameLocationEnum::Wan) {
    ShowContinuePartyWan();
    return;
  }
  if (Session().netGameLocation != NetGameLocationEnum::Lan) return;
  InitSavedGamesList();
  SwitchPage(panContinue, panCreateJoinParty);
}

// The result tells whether the load was taken over here, not whether it succeeded: false means
// that the game is not on the local network, while a server that is missing or does not start
// still gives true, with the error already shown.
bool UIMainMenu::LoadNetworkGame() {
  if (Session().netGameLocation != NetGameLocationEnum::Lan) return false;
  ILanServer* server = ILanServer::instance;
  if (!server) {
    ShowLobbyMessage(Tr("Error"), 2, false);
    return true;
  }
  ShowLobbyMessage(Tr("Starting Server ..."), 3, true);
  if (!net::VardoClient::current) net::VardoClient::current = &net::VardoClient::Instance();
  if (!server->Start([this] { VardoServer_ServerStarted_LoadLan(); }))
    ShowLobbyMessage(Tr("Error Connecting Server"), 2, false);
  return true;
}

// Runs while the server is still starting, so everything that touches the interface or discovery
// goes through Post. The client connects first, then the party is read from the saved game and
// created on the server, and VardoClient_PartyCreated carries on from the answer.
void UIMainMenu::VardoServer_ServerStarted_LoadLan() {
  net::VardoClient* client = Client();
  ILanServer* server = ILanServer::instance;
  if (!client || !server) return;
  client->StartClient();
  Post([this] {
    if (!networkDiscovery) return;
    networkDiscovery->Init([this](const std::string& ip) { UPDServerReceived(ip); });
    networkDiscovery->StartDiscovery(true);
  });
  client->port = server->Port();
  const auto address = server->Address();
  if (!address || !client->Connect(*address)) {
    Post([this] { ShowLobbyMessage(Tr("Error Connecting Server"), 2, false); });
    return;
  }
  // A reload that cannot go on leaves nothing behind: no connection, announcement or server.
  // The server stops a frame later: it is still starting while this runs.
  const auto abandon = [this, client](const std::string& message) {
    client->Disconnect();
    Post([this, message] {
      if (networkDiscovery) networkDiscovery->Stop();
      if (ILanServer::instance) ILanServer::instance->Stop();
      ShowLobbyMessage(message, 3, false);
    });
  };
  try {
    auto party = net::Utils::GetPartyFromSavedGame(Session().savedGameToLoad);
    const int32_t localId = client->player && client->player->user ? client->player->user->id : 0;
    if (!party || !SeatOf(*party, localId)) {
      // The party waits on its players; a device that is not among them could never start it.
      abandon(Tr("This party has no seat for you"));
      return;
    }
    // Stored before the request, since VardoClient_PartyCreated and the later reconnections look
    // for the seats in the session's party.
    SetSessionParty(party);
    auto token = std::make_shared<uint64_t>(0);
    *token = client->PartyCreated.Subscribe([this, client, token](const pugi::xml_document&) {
      client->PartyCreated.Unsubscribe(*token);
      VardoClient_PartyCreated();
    });
    client->CreateParty(*PartyOfSession().party, false);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Lobby: the saved party cannot be continued: ") + e.what());
    abandon(Tr("Error"));
  }
}

// The host is marked Ready at once, because it will not reconnect to itself. The counts are taken
// under the lock, which is released before VardoClient_PlayerReconnected locks the party again.
// With one human and two computers that method is called directly and the game starts without
// waiting.
void UIMainMenu::VardoClient_PartyCreated() {
  net::VardoClient* client = Client();
  if (!client) return;
  PartyOfSession().partyMode = PartyMode::Created;
  const int32_t localId = client->player && client->player->user ? client->player->user->id : 0;
  int humans = 0, computers = 0;
  {
    // This copy keeps the party alive if the session's is replaced meanwhile. It is declared
    // before the lock, so the lock is released first.
    const std::shared_ptr<Party> party = PartyOfSession().party;
    if (!party) return;
    std::lock_guard seats(party->lockObject);
    if (game::Player* seat = SeatOf(*party, localId)) seat->status = PlayerStatusEnum::Ready;
    for (const auto& seat : party->players) {
      if (!seat) continue;
      if (seat->control == PlayerControlEnum::Human) ++humans;
      if (seat->control == PlayerControlEnum::IA) ++computers;
    }
  }
  Post([this] { ShowLobbyMessage(Tr("Waiting on players ..."), 1000, true); });
  client->PlayerReconnected.Subscribe([this](int32_t userId) { VardoClient_PlayerReconnected(userId); });
  // Nobody else comes back to a party of one human.
  if (humans == 1 && computers >= 1) VardoClient_PlayerReconnected(localId);
}

// Marks the returning player Ready and goes on only when no human seat is left waiting; an id
// without a seat is ignored. With three humans, the host is Ready from the start, the second
// player's return still ends at the loop, and the third one's starts the party. Computer seats are
// not waited for.
void UIMainMenu::VardoClient_PlayerReconnected(int32_t userId) {
  net::VardoClient* client = Client();
  if (!client) return;
  {
    const std::shared_ptr<Party> party = PartyOfSession().party;
    if (!party) return;
    std::lock_guard seats(party->lockObject);
    game::Player* seat = SeatOf(*party, userId);
    if (!seat) return;
    seat->status = PlayerStatusEnum::Ready;
    for (const auto& other : party->players)
      if (other && other->control == PlayerControlEnum::Human && other->status != PlayerStatusEnum::Ready)
        return;
  }
  client->StartParty();
  if (Session().netGameLocation == NetGameLocationEnum::Wan) {
    // The online server keeps the party's world: it comes back with the reply.
    Post([this] { ShowLobbyMessage(Tr("Starting ..."), 2, true); });
    client->OnlinePartyReceived.Unsubscribe(onlinePartyToken_);
    // Subscribed before the world is requested, so the reply finds its handler.
    onlinePartyToken_ = client->OnlinePartyReceived.Subscribe(
        [this](const std::string& party) { VardoClient_OnlinePartyReceived(party); });
    client->GetOnlinyParty();
    return;
  }
  Post([this] {
    ShowLobbyMessage(Tr("Starting ..."), 2, true);
    try {
      // The saved game goes out before the host begins to load its own copy. If it cannot be read,
      // the host does not load either, so it does not enter a world that the others never
      // received.
      if (Client())
        Client()->SendPartyDetails(net::Utils::GenerateStringFromNetGame(Session().savedGameToLoad), 0);
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("Lobby: the saved party cannot be sent: ") + e.what());
      return;
    }
    if (panLoading) panLoading->SetActive(true);
    LoadWorld();
  });
}

}  // namespace tarnwick::shared::ui
