// The rows of online play without a network: a server's load colour, message and choice, an
// online party's invitation buttons, and the month of the date picker.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "menu/Lobby.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "rules/Player.h"
#include "rules/User.h"
#include "ui/UiBuild.h"

namespace {

using tarnwick::engine::Color;
using tarnwick::shared::game::Player;
using tarnwick::shared::net::Party;
using tarnwick::shared::net::ServerStatus;
using tarnwick::shared::net::WorldServer;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::UIWorldServerHelper;
using tarnwick::shared::ui::build::Tr;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::shared::net::PartyOfSession;

// The loads sit on both sides of the colour limits: 50 is still green, 51 and 75 are orange, 76 is
// red. A server's own message is shown as it is; the busy server without one gets "Server Down!",
// while the server that is up without one shows nothing.
TEST_F(menu, OnlineServerRowLoadAndChoice) {
  struct Case {
    int load;
    ServerStatus status;
    std::string message, shown;
    bool colourGreen, colourOrange;  // neither: red
  };
  const Case cases[] = {
      {50, ServerStatus::Up, "", "", true, false},
      {51, ServerStatus::Up, "Busy tonight", "Busy tonight", false, true},
      {75, ServerStatus::Busy, "", "Server Down!", false, true},
      {76, ServerStatus::Down, "Back at noon", "Back at noon", false, false},
  };
  UIMainMenu& menu = StartMenu();
  for (const Case& c : cases) {
    // The choice and its caption are cleared in each round. Otherwise the server chosen at load 51
    // would still be there when the busy and the down server are checked for not being chosen.
    PartyOfSession().worldServer.reset();
    menu.txtWorldServerSelected->text.clear();
    auto server = std::make_shared<WorldServer>();
    server->name = "Vardo " + std::to_string(c.load);
    server->loadLevel = static_cast<uint8_t>(c.load);
    server->status = c.status;
    server->message = c.message;
    UIWorldServerHelper* row = menu.makeWorldServerRow(*menu.lstWorldServers);
    row->InitFromWorldServer(server, &menu);
    EXPECT_EQ(row->txtLoadLevelValue->text, std::to_string(c.load) + " %");
    EXPECT_EQ(row->txtMessage->text, c.shown) << c.load;
    const Color colour = row->colorLevel->color;
    // Orange is compared exactly, green only by its green part exceeding the red one. A red row
    // has to fail both tests, and orange itself must not count as green.
    EXPECT_EQ(colour == UIWorldServerHelper::orangeColor, c.colourOrange) << c.load;
    EXPECT_EQ(colour.g > colour.r, c.colourGreen) << c.load;
    row->Select();
    const bool up = c.status == ServerStatus::Up;
    // The pointers are compared, so the session must hold this very server and not an equal one.
    // Select on a server that is not up leaves both the session and the caption empty.
    EXPECT_EQ(PartyOfSession().worldServer == server, up) << c.load;
    EXPECT_EQ(menu.txtWorldServerSelected->text, up ? server->name : "") << c.load;
  }
  // The chosen server lives in the session's party, which the fixture's TearDown does not clear.
  PartyOfSession().worldServer.reset();
}

// The buttons offer the answers still open to the user. Without an invitation date there is
// nothing to answer; with one, an unanswered or rejected invitation can be accepted and an
// accepted one can be rejected. A party where the user has no seat shows both buttons.
TEST_F(menu, OnlinePartyRowInvitationButtons) {
  struct Case {
    const char* what;
    bool dated, seated;
    std::optional<bool> answer;
    bool accept, reject;
  };
  const Case cases[] = {
      {"no date", false, true, std::nullopt, false, false},
      {"a date, no answer", true, true, std::nullopt, true, false},
      {"a date, accepted", true, true, true, false, true},
      {"a date, rejected", true, true, false, true, false},
      {"a date, no seat for the user", true, false, std::nullopt, true, true},
  };
  tarnwick::shared::net::VardoClient client;
  client.player = std::make_shared<Player>();
  // The row finds the user's own seat by this id: a seat with 11 is the user's, one with 22
  // belongs to somebody else.
  client.player->user->id = 11;
  // The static pointer refers to a local object, so it is cleared at the end of the test, before
  // the client is destroyed.
  tarnwick::shared::net::VardoClient::current = &client;
  UIMainMenu& menu = StartMenu();
  for (const Case& c : cases) {
    auto party = std::make_shared<Party>();
    party->name = "Night Owls";
    party->turn = 12;
    party->updateDate = std::chrono::sys_days{std::chrono::year{2026} / 12 / 20} + std::chrono::hours{9};
    // The invitation lies 24 * 3 + 5 = 77 hours after the update: 20 December 09:00 plus three
    // days and five hours is 23 December 14:00, the text expected below.
    if (c.dated) party->invitationDate = party->updateDate + std::chrono::hours{24 * 3 + 5};
    auto seat = std::make_shared<Player>();
    seat->user->id = c.seated ? 11 : 22;
    seat->invitation = c.answer;
    party->players = {seat};
    auto* row = menu.makeOnlinePartyRow(*menu.lstOnlineParties);
    row->InitFromParty(party, &menu);
    EXPECT_EQ(row->btnAccept->gameObject().activeSelf(), c.accept) << c.what;
    EXPECT_EQ(row->btnReject->gameObject().activeSelf(), c.reject) << c.what;
    EXPECT_EQ(row->txtTurn->text, Tr("TURN") + " : 12");
    EXPECT_EQ(row->txtUpdateDate->text, "2026-12-20 09:00");
    // Without a date the caption ends at the colon; the space belongs to the date and is not left
    // hanging.
    EXPECT_EQ(row->txtInvitationDate->text,
              Tr("Invited the :") + (c.dated ? std::string(" 2026-12-23 14:00") : std::string()))
        << c.what;
  }
  tarnwick::shared::net::VardoClient::current = nullptr;
}

// The day buttons form weeks that begin on Monday, so the weekday of the 1st decides which button
// carries it. The two months are chosen for that: one starts on the first button, the other on the
// second.
TEST_F(menu, OnlineDatePickerMonths) {
  UIMainMenu& menu = StartMenu();
  auto& picker = *menu.datePicker;
  // A std::tm counts years from 1900 and months from 0, so month 1 is February and month 11
  // December.
  std::tm today{};
  today.tm_year = 2027 - 1900;
  today.tm_mon = 1;  // February 2027 starts on a Monday and has 28 days
  today.tm_mday = 18;
  picker.Show(today);
  int shown = 0;
  // activeSelf() adds 1 for a visible button and 0 for a hidden one, so the sum is the number of
  // days shown.
  for (auto* day : picker.days) shown += day->gameObject().activeSelf();
  EXPECT_EQ(shown, 28);
  EXPECT_TRUE(picker.days[0]->gameObject().activeSelf());
  EXPECT_EQ(tarnwick::shared::ui::build::Caption(*picker.days[0])->text, "1");
  // Back over the year's end: December 2026 starts on a Tuesday.
  picker.NextMonth(-2);
  // Two months back from month 1 gives -1, which has to become month 11 of the year before.
  EXPECT_EQ(picker.shownMonth.tm_year, 2026 - 1900);
  EXPECT_EQ(picker.shownMonth.tm_mon, 11);
  // With a Tuesday start the Monday button stays hidden and day n sits at index n, which is why
  // index 31 below is the 31st.
  EXPECT_FALSE(picker.days[0]->gameObject().activeSelf());
  EXPECT_EQ(tarnwick::shared::ui::build::Caption(*picker.days[1])->text, "1");
  picker.days[31]->Click();  // the 31st
  ASSERT_TRUE(picker.selectedDate);
  EXPECT_EQ(picker.selectedDate->tm_mday, 31);
  // The chosen date takes its month from the page shown, December, and not from the February day
  // the picker was opened with.
  EXPECT_EQ(picker.selectedDate->tm_mon, 11);
}

}  // namespace
