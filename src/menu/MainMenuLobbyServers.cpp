// The way to an online party server: the service's list of servers, the one chosen, and the
// connection to it under the user's online account.
#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "online/API.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using net::NetGameLocationEnum;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;

namespace {

using vardoapi::API;

// The online account as the game's user record: its id is the user's id on the online server.
std::shared_ptr<game::User> OnlineUser() {
  auto user = std::make_shared<game::User>();
  user->id = API::user ? API::user->id : API::tokenId.id;
  if (API::user) {
    user->name = API::user->name;
    user->country = API::user->country;
  }
  return user;
}

}  // namespace

void UIMainMenu::ShowWorldServer() {
  if (!API::IsConnected()) {
    ShowLobbyMessage("Not connected", 2, false);
    return;
  }
  auto reply = API::GetServers();
  if (reply.status != 200) {
    ShowLobbyMessage("No response from server", 2, false);
    return;
  }
  std::vector<net::WorldServer> servers =
      reply.data ? std::move(*reply.data) : std::vector<net::WorldServer>{};
  SwitchPage(panWorldServer, panMultiPlayer);
  if (txtWorldServerSelected) txtWorldServerSelected->text.clear();
  PartyOfSession().worldServer = nullptr;
  ClearWorldServers();
  if (!makeWorldServerRow || !lstWorldServers) return;
  for (net::WorldServer& server : servers)
    if (UIWorldServerHelper* row = makeWorldServerRow(*lstWorldServers))
      row->InitFromWorldServer(std::make_shared<net::WorldServer>(std::move(server)), this);
}

void UIMainMenu::ClearWorldServers() {
  if (lstWorldServers) build::ClearChildren(*lstWorldServers);
}

void UIMainMenu::ReturnFromWorldServer() { SwitchPage(panMultiPlayer, panWorldServer); }

void UIMainMenu::ShowCreateJoinPartyWan() {
  if (!API::IsConnected()) {
    ShowLobbyMessage("Not Connected", 2, false);
    return;
  }
  if (!PartyOfSession().worldServer) {
    ShowLobbyMessage("Select a Server", 2, false);
    return;
  }
  if (!net::VardoClient::current) net::VardoClient::current = &net::VardoClient::Instance();
  net::VardoClient* client = Client();
  if (!client->client()) client->StartClient();
  client->ResetEvents(true);
  auto player = std::make_shared<game::Player>();
  player->user = OnlineUser();
  player->name = player->user->name;
  player->control = game::PlayerControlEnum::Human;
  client->player = player;
  errorToken_ =
      client->ErrorReceived.Subscribe([this](const std::string& function, const std::string& message) {
        VardoClient_ErrorReceived(function, message);
      });
  client->hooks.civilizationAccepted = [] {
    if (UIMainMenu::current) UIMainMenu::current->CivilizationAccepted();
  };
  client->ClientConnected.Subscribe([this] { VardoClient_ClientConnectedFromWan(); });
  // Only an address is taken: a host name would be looked up by nobody.
  client->port = worldServerPort;
  client->Connect(PartyOfSession().worldServer->ipV4);
  if (messageBoxHelper)
    messageBoxHelper->ShowMessage(Tr("Connecting ..."), 10, true, [this] { WanServerNoResponse(); });
}

}  // namespace tarnwick::shared::ui
