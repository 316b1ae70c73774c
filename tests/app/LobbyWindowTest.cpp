// The lobby's pages drawn in an offscreen window and used by taps, as a player goes through them
// on the host and on a joining device; pictures go under pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include "LobbyWindow.h"
#include "WindowPlayer.h"
#include "net/GameParty.h"

namespace lobby_test {
namespace {

using tarnwick::shared::game::AIDifficultyLevelEnum;
using tarnwick::shared::game::CivilizationAgeEnum;
using tarnwick::shared::game::VictoryConditionEnum;

// The menu's main page, loaded unless it is up, after a frame.
UIMainMenu& MainPage(LobbyRig& t, Drawn& d) {
  if (!t.scene.FindObjectOfType<UIMainMenu>()) t.scene.LoadScene("MainMenu");
  d.Frame();
  return *t.scene.FindObjectOfType<UIMainMenu>();
}

// The menu up and its discovery on this machine, through the main page's buttons.
UIMainMenu& OpenLobby(LobbyRig& t, Drawn& d, int32_t userId, const std::string& name) {
  UIMainMenu& menu = MainPage(t, d);
  menu.serverSettleTime = {};
  menu.networkDiscovery->broadcastPort = 0;
  menu.networkDiscovery->broadcastAddresses = {"127.0.0.1"};
  menu.networkDiscovery->wait = nullptr;
  Global::playerId = userId;
  d.Click("btnMultiPlayer");
  EXPECT_TRUE(menu.panMultiPlayer->activeSelf());
  d.Click("btnLocalNetwork");
  d.Click(*menu.inputBox->inputField);
  menu.inputBox->inputField->SetText("");
  menu.inputBox->inputField->Type(name);
  d.Click(*menu.inputBox->btnOk);
  EXPECT_TRUE(menu.panCreateJoinParty->activeSelf());
  return menu;
}

// A party of the user's own, hosted from the lobby: whether its page came up with the server.
bool CreateParty(LobbyRig& t, Drawn& d, UIMainMenu& menu) {
  d.Click("btnCreateParty");
  return d.Until([&] { return t.lobbyClient.IsConnected() && menu.panCreateParty->activeSelf(); });
}

TEST(app, LobbyWindowHostsAndWaitsOnItsPlayers) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  LobbyRig t;
  Drawn d(t, *window);
  t.scene.LoadScene("MainMenu");
  d.Shot("lobby-main-page");
  UIMainMenu& menu = OpenLobby(t, d, 11, "Ann");
  d.Shot("lobby-host-or-join");

  ASSERT_TRUE(CreateParty(t, d, menu));
  d.Shot("lobby-party-set-up");
  d.Click("btnShowWaitOnPlayers");
  ASSERT_TRUE(d.Until([&] { return menu.panWaitOnPlayers->activeSelf(); }));
  t.Connect(t.peer, 22, "Bob", t.peerHeard);
  t.peer.JoinParty(PartyOfSession().party->id);
  ASSERT_TRUE(d.Until([&] { return t.SeatNames(menu) == std::vector<std::string>{"Ann", "Bob"}; }));
  d.Shot("lobby-seat-list");
  d.Click("btnStartParty");
  EXPECT_EQ(t.Message(menu), Tr("SomePlayersNotChooseCiv"));
  d.Shot("lobby-start-refused");
  EXPECT_EQ(t.worldLoads, 0);
}

TEST(app, LobbyWindowJoinsAPartyAndPicksACivilization) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  LobbyRig t;
  Drawn d(t, *window);
  t.HostAnnsParty();
  UIMainMenu& menu = OpenLobby(t, d, 22, "Bob");
  d.Click("btnJoinParty");
  auto* announcer =
      t.scene.CreateGameObject("announcer")->AddComponent<tarnwick::shared::net::VardoNetworkDiscovery>();
  announcer->broadcastAddresses = {"127.0.0.1"};
  announcer->broadcastPort = menu.networkDiscovery->LocalPort();
  announcer->StartDiscovery(true);
  ASSERT_TRUE(d.Until([&] { return t.PartyRows(menu).size() == 1; }));
  announcer->StopBroadcast();
  d.Shot("lobby-party-list");

  // The party's world, seen before joining it.
  const auto party = t.PartyRows(menu).front()->party;
  ASSERT_TRUE(party && party->worldParam);
  d.Click("btnWorld");
  ASSERT_TRUE(menu.worldConfigParty->gameObject().activeSelf());
  EXPECT_EQ(menu.worldConfigParty->sliderPlain->value(), static_cast<float>(party->worldParam->plainPercent));
  EXPECT_EQ(menu.worldConfigParty->sliderNbSmallIslands->value(),
            static_cast<float>(party->worldParam->numSmallIslands));
  EXPECT_EQ(menu.worldConfigParty->txtClimat->text, Tr(ToString(party->worldParam->worldClimat())));
  d.Shot("lobby-party-world");
  d.Click("btnCloseWorldConfigParty");
  EXPECT_FALSE(menu.worldConfigParty->gameObject().activeSelf());

  d.Click("btnJoin");
  ASSERT_TRUE(d.Until([&] { return menu.panPartyChooseCivilization->activeSelf(); }));
  d.Shot("lobby-joined-choose");
  // The choice waits until the message has gone.
  ASSERT_TRUE(d.Until([&] { return !menu.messageBoxHelper->_isVisible; }));
  UICivAttributeHelper* german = t.Card(menu, CivilizationEnum::German);
  ASSERT_NE(german, nullptr);
  d.Click(*german->btn);
  EXPECT_EQ(menu.txtPartyCivilization->text, german->civilization->name);
  d.Shot("lobby-civilizations");
  d.Click("btnSetCivilization");
  ASSERT_TRUE(d.Until([&] { return !menu.panPartyChooseCivilization->activeSelf(); }));
  d.Shot("lobby-joined-waiting");
}

// The host sets the party's world page by page, by taps, and comes back to the party's page.
TEST(app, LobbyWindowSetsThePartysWorld) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  LobbyRig t;
  Drawn d(t, *window);
  UIMainMenu& menu = OpenLobby(t, d, 11, "Ann");
  ASSERT_TRUE(CreateParty(t, d, menu));
  d.Click("btnWorldConfigParty");
  ASSERT_TRUE(menu.panWorldConfigParty->activeSelf());
  d.Click(*eui::Find<eui::Toggle>(*menu.panWorldConfigParty, "togglePartyFogOfWar"));
  EXPECT_FALSE(PartyOfSession().party->worldParam->useFogOfWar);
  d.Shot("party-world-1-turn-and-map");
  d.Click("btnWorldConfigPartyNext");
  d.Click(*eui::Find<eui::Toggle>(*menu.panWorldConfigParty2, "togglePartyRandomBiome"));
  EXPECT_FALSE(PartyOfSession().party->worldParam->isIsland);
  d.Shot("party-world-2-islands");
  d.Click("btnWorldConfigParty2Next");
  d.Shot("party-world-3-terrain");
  d.Click("btnWorldConfigParty3Next");
  d.Shot("party-world-4-rarities");
  d.Click("btnHackModeParty");
  d.Click(*eui::Find<eui::Toggle>(*menu.panHackModeParty, "toggleHackWarParty"));
  EXPECT_TRUE(PartyOfSession().party->hackWar);
  d.Shot("party-world-5-hacks");
  d.Click("btnFinishWorldConfigParty");
  EXPECT_TRUE(menu.panCreateParty->activeSelf());
  d.Shot("party-world-back-on-the-party");
}

// The promotion note of a first start, in its corner of the main page, and gone after its button.
TEST(app, LobbyWindowShowsThePromotionNote) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  LobbyRig t;
  Drawn d(t, *window);
  UIMainMenu& menu = MainPage(t, d);
  if (!menu.promotion) menu.promotion = menu.makePromotion(*menu.panMain);
  d.Shot("promotion-note");
  d.Click("btnDownloadQEL2");
  EXPECT_FALSE(menu.promotion->gameObject().activeSelf());
}

// The civilization page of a new game, reached by taps: every card with its emblem and bonus lines.
TEST(app, LobbyWindowShowsTheCivilizationCards) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  LobbyRig t;
  Drawn d(t, *window);
  UIMainMenu& menu = MainPage(t, d);
  if (menu.promotion) menu.promotion->Download();
  for (const char* button : {"btnNewGame", "btnWorldConfigNext", "btnWorldConfig2Next", "btnWorldConfig3Next",
                             "btnWorldConfig4Next", "btnWorldConfig5Next"})
    d.Click(button);
  ASSERT_TRUE(menu.panCivConfig->activeSelf());
  UICivAttributeHelper* roman = nullptr;
  for (auto* card : tarnwick::shared::ui::build::RowsOf<UICivAttributeHelper>(menu.lstCivilizationObject))
    if (card->civilization && card->civilization->race == CivilizationEnum::Roman) roman = card;
  ASSERT_NE(roman, nullptr);
  EXPECT_FALSE(roman->imgCivilization->sprite.empty());
  d.Click(*roman->btn);
  d.Shot("civilization-cards");
}

}  // namespace
}  // namespace lobby_test
#endif
