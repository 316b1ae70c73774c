// The online lobby's pages drawn in an offscreen window and used by taps against the online party
// server stand-in: the user's parties, their invitees and a date proposed, and a party hosted
// there; pictures go under pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include "LobbyWindow.h"
#include "OnlineRig.h"
#include "net/GameParty.h"

namespace lobby_test {
namespace {

using tarnwick::shared::ui::build::Caption;

// Ann, user 11, has a seat in both kept parties, so the server lists both for her. Steps that
// depend on a server reply are wrapped in Until, while panels expected to open at once are checked
// directly after the tap.
TEST(app, OnlineLobbyWindowContinuesInvitesAndHosts) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  OnlineRig t;
  Drawn d(t, *window);
  const auto now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{8};
  // Pinned to 18 December 2026, 08:00 UTC, so the date steps do not depend on the day of the run.
  // The owls' date, 30 hours later, is 19 December, 14:00. The rig's destructor resets the clock.
  tarnwick::engine::WallClock::Set([now] { return now; });
  auto bob = Seat(22, PlayerControlEnum::Human, CivilizationEnum::English, "Bob");
  bob->invitation = true;
  auto owls = KeptParty("owls", {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann"), bob,
                                 Seat(33, PlayerControlEnum::Human, CivilizationEnum::German, "Cid"),
                                 Seat(-1, PlayerControlEnum::IA, CivilizationEnum::Roman, "AI")});
  owls->invitationDate = now + std::chrono::hours{30};
  t.online.AddParty(owls);
  // KeptParty names each party "Night Owls" at turn 7, so this one gets its own name and turn to
  // tell the two rows apart.
  auto harbour = KeptParty("harbour", {Seat(44, PlayerControlEnum::Human, CivilizationEnum::French, "Dee"),
                                       Seat(11, PlayerControlEnum::Human, CivilizationEnum::English, "Ann")});
  harbour->name = "Harbour Wars";
  harbour->turn = 31;
  t.online.AddParty(harbour);

  UIMainMenu& menu = t.StartLoggedIn(11, "Ann");
  d.Click("btnMultiPlayer");
  d.Click("btnOnline");
  ASSERT_TRUE(menu.panWorldServer->activeSelf());
  d.Click("btnSelectServer");
  EXPECT_EQ(menu.txtWorldServerSelected->text, "Vardo Loopback");
  d.Shot("online-servers");
  d.Click("btnPlayOnline");
  ASSERT_TRUE(d.Until([&] { return menu.panCreateJoinParty->activeSelf(); }));
  d.Shot("online-host-or-join");

  d.Click("btnContinueParty");
  ASSERT_TRUE(d.Until([&] { return menu.panOnlineParties->activeSelf(); }));
  d.Click("btnSelectParty");
  EXPECT_FALSE(menu.txtOnlinePartySelected->text.empty());
  d.Shot("online-parties");

  // The second party, whose invitees have answered in part.
  const auto rows = tarnwick::shared::ui::build::RowsOf<UIOnlinePartyHelper>(menu.lstOnlineParties);
  ASSERT_EQ(rows.size(), 2u);
  // The server sends its parties in order of id, "harbour" before "owls", so row 1 is taken as the
  // owls, where Bob has accepted.
  d.Click(*rows[1]->btnInvite);
  ASSERT_TRUE(d.Until([&] { return menu.panPartyInvitation->activeSelf(); }));
  d.Shot("online-invitees");
  d.Click("btnProposeDate");
  ASSERT_TRUE(menu.datePicker->gameObject().activeSelf());
  d.Shot("online-date-picker");
  eui::Button* tomorrow = nullptr;
  // Inactive day cells are passed over. The pointer stays null if no visible day reads 19, and the
  // assertion stops the test before it is dereferenced.
  for (auto* day : menu.datePicker->days)
    if (day->gameObject().activeSelf() && Caption(*day)->text == "19") tomorrow = day;
  ASSERT_NE(tomorrow, nullptr);
  d.Click(*tomorrow);
  ASSERT_TRUE(menu.timePicker->gameObject().activeSelf());
  d.Shot("online-hour-picker");
  d.Click("btnConfirmHour");
  EXPECT_FALSE(menu.timePicker->gameObject().activeSelf());
  d.Click("btnClosePartyInvitation");
  // The server counts a command before handling it, so this proves that one C40 arrived, not that
  // its date is stored yet.
  ASSERT_TRUE(d.Until([&] { return t.online.Count("C40") == 1; }));

  d.Click("btnCloseOnlineParties");
  d.Click("btnCreateParty");
  ASSERT_TRUE(menu.panCreateParty->activeSelf());
  d.Shot("online-party-set-up");
  d.Click("btnShowWaitOnPlayers");
  ASSERT_TRUE(menu.inputBox->gameObject().activeSelf());
  d.Shot("online-party-name");
  d.Click(*menu.inputBox->inputField);
  // Clears any name already in the box, so that the party's name is exactly what is typed next.
  menu.inputBox->inputField->SetText("");
  menu.inputBox->inputField->Type("Night Owls II");
  d.Click(*menu.inputBox->btnOk);
  ASSERT_TRUE(d.Until([&] { return menu.panWaitOnPlayers->activeSelf(); }));
  d.Shot("online-seat-list");
  // Read from the service's record, which the server filled from the client's own C04, because the
  // game server keeps no name.
  EXPECT_EQ(t.online.KeptParty(PartyOfSession().party->id)->name, "Night Owls II");
}

}  // namespace
}  // namespace lobby_test
#endif
