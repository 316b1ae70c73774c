#pragma once
// What the online lobby's tests share: the lobby's rig with an online party server stand-in, the
// parties it keeps, and a device's menu connected to it as a logged-in user would be.
#include <cstdlib>
#include <ctime>

#include "LobbyRig.h"
#include "OnlinePartyServer.h"
#include "WebApiStandIn.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "menu/Lobby.h"
#include "net/GameParty.h"
#include "online/API.h"
#include "online/OnlineSettings.h"
#include "ui/UIDropDownHelper.h"

namespace lobby_test {

using online_test::OnlinePartyServer;
using tarnwick::shared::ui::UIOnlinePartyHelper;
using tarnwick::shared::ui::UIPlayerInvitationHelper;
using tarnwick::shared::ui::UIWorldServerHelper;
using tarnwick::vardoapi::API;

// A party the service keeps: its seats in order, a turn played and an update date.
inline std::shared_ptr<Party> KeptParty(const std::string& id, std::vector<std::shared_ptr<Player>> seats) {
  auto party = std::make_shared<Party>();
  party->id = id;
  party->name = "Night Owls";
  party->turn = 7;
  party->updateDate = std::chrono::sys_days{std::chrono::year{2026} / 12 / 20} + std::chrono::hours{9};
  party->worldParam = std::make_shared<tarnwick::shared::hex::HexWorldParam>(false);
  for (const auto& seat : seats) {
    if (seat->control == PlayerControlEnum::Human) ++party->numHumanPlayers;
    if (seat->control == PlayerControlEnum::IA) ++party->numAIPlayers;
  }
  party->players = std::move(seats);
  return party;
}

// A fixed time zone two hours ahead of UTC, without summer time, while it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

class OnlineRig : public LobbyRig {
 public:
  OnlineRig() {
    EXPECT_TRUE(online.Start());
    tarnwick::engine::PlayerPrefs::UseFile(folder / "PlayerPrefs.json");
    API::Reset();
    web.UseAsService();
  }
  ~OnlineRig() {
    for (VardoClient* c : {&lobbyClient, &peer, &third}) {
      c->ResetEvents(true);
      c->Disconnect();
    }
    tarnwick::engine::WallClock::Reset();
    API::Reset();
    tarnwick::vardo::OnlineSettings::Use({});
    PartyOfSession().worldServer.reset();
    PartyOfSession().onlinePartySelected.reset();
    Session().savedGameToLoad.clear();
  }

  UIMainMenu& LoadMenu() {
    scene.LoadScene("MainMenu");
    scene.RunFrame();
    auto* found = scene.FindObjectOfType<UIMainMenu>();
    EXPECT_NE(found, nullptr);
    found->worldServerPort = online.Port();
    return *found;
  }

  // The user logged in to the web service, which lists the stand-in among its servers.
  void LogIn(int32_t userId, const std::string& name) {
    const auto& account = web.AddUser(name, name + "@example.org", "secret", "FR");
    API::tokenId.id = account.id;
    API::tokenId.token = account.token;
    tarnwick::vardoapi::User user;
    user.id = userId;
    user.name = name;
    user.country = "FR";
    API::user = user;
    web.AddServerJson(R"({"id":1,"name":"Vardo Loopback","ipV4":"127.0.0.1","status":1,"loadLevel":20,)"
                      R"("message":"Welcome"})");
  }

  UIMainMenu& StartLoggedIn(int32_t userId, const std::string& name) {
    UIMainMenu& menu = LoadMenu();
    LogIn(userId, name);
    return menu;
  }

  // The menu with the online choice open, connected to the stand-in as `userId`, as a player gets
  // there: the server list, the stand-in's row chosen, and the online button.
  UIMainMenu& StartOnline(int32_t userId, const std::string& name, bool connected = true) {
    UIMainMenu& menu = StartLoggedIn(userId, name);
    menu.ShowMultiPlayerMenu();
    menu.ShowWorldServer();
    const auto rows = tarnwick::shared::ui::build::RowsOf<UIWorldServerHelper>(menu.lstWorldServers);
    EXPECT_EQ(rows.size(), 1u);
    if (!rows.empty()) rows.front()->Select();
    menu.ShowCreateJoinParty("Wan");
    if (connected) {
      EXPECT_TRUE(Until([&] { return menu.panCreateJoinParty->activeSelf(); }));
    }
    return menu;
  }

  // A plain client of another device on the stand-in.
  void ConnectOnline(VardoClient& c, int32_t userId, const std::string& name, Heard& heard) {
    c.player = Seat(userId, PlayerControlEnum::Human, CivilizationEnum::None, name);
    c.port = online.Port();
    c.StartClient();
    c.ClientConnected.Subscribe([&heard] { heard.Add("ClientConnected"); });
    c.PartyCreated.Subscribe([&heard](const pugi::xml_document&) { heard.Add("PartyCreated"); });
    c.PartyReconnected.Subscribe([&heard] { heard.Add("PartyReconnected"); });
    c.ErrorReceived.Subscribe(
        [&heard](const std::string& f, const std::string& m) { heard.Add(f + " " + m); });
    ASSERT_TRUE(c.Connect("127.0.0.1"));
    ASSERT_TRUE(Until([&] { return heard.Count("ClientConnected") == 1; }));
  }

  // The user's online parties listed, as the continue button lists them.
  std::vector<UIOnlinePartyHelper*> ListOnlineParties(UIMainMenu& menu) {
    menu.ShowContinueParty();
    EXPECT_TRUE(Until([&] { return menu.panOnlineParties->activeSelf(); }));
    return tarnwick::shared::ui::build::RowsOf<UIOnlinePartyHelper>(menu.lstOnlineParties);
  }

  OnlinePartyServer online;
  tarnwick::testing::WebApiStandIn web;
};

}  // namespace lobby_test
