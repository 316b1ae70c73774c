#pragma once
// What the online lobby's tests share: the lobby's rig with an online party server stand-in, the
// parties it keeps, and a device's menu connected to it as a logged-in user would be.
#include <cstdlib>
#include <ctime>

#include "LobbyRig.h"
#include "OnlinePartyServer.h"
#include "engine/Time.h"
#include "menu/Lobby.h"
#include "ui/UIDropDownHelper.h"

namespace lobby_test {

using online_test::OnlinePartyServer;
using tarnwick::shared::ui::UIOnlinePartyHelper;
using tarnwick::shared::ui::UIPlayerInvitationHelper;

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
  OnlineRig() { EXPECT_TRUE(online.Start()); }
  ~OnlineRig() {
    for (VardoClient* c : {&lobbyClient, &peer, &third}) {
      c->ResetEvents(true);
      c->Disconnect();
    }
    tarnwick::engine::WallClock::Reset();
    Global::worldServer.reset();
    Global::onlinePartySelected.reset();
    Global::savedGameToLoad.clear();
  }

  // The menu with the online choice open, its client connected to the stand-in as `userId`.
  UIMainMenu& StartOnline(int32_t userId, const std::string& name, bool connected = true) {
    scene.LoadScene("MainMenu");
    scene.RunFrame();
    auto* found = scene.FindObjectOfType<UIMainMenu>();
    EXPECT_NE(found, nullptr);
    UIMainMenu& menu = *found;
    menu.ShowMultiPlayerMenu();
    Global::netGameLocation = NetGameLocationEnum::Wan;
    lobbyClient.player = Seat(userId, PlayerControlEnum::Human, CivilizationEnum::None, name);
    lobbyClient.port = online.Port();
    lobbyClient.StartClient();
    lobbyClient.ResetEvents(true);
    lobbyClient.ErrorReceived.Subscribe([&menu](const std::string& function, const std::string& message) {
      menu.VardoClient_ErrorReceived(function, message);
    });
    bool up = false;
    lobbyClient.ClientConnected.Subscribe([&up] { up = true; });
    EXPECT_TRUE(lobbyClient.Connect("127.0.0.1"));
    if (connected) {
      EXPECT_TRUE(Until([&] { return up; }));
    }
    lobbyClient.ClientConnected.Clear();
    menu.panMultiPlayer->SetActive(false);
    menu.panCreateJoinParty->SetActive(true);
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
};

}  // namespace lobby_test
