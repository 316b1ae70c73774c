// The online lobby against an online party server stand-in on 127.0.0.1: continuing one of the
#include "net/GameParty.h"
// user's parties with the world the service kept, hosting and joining there, the invitations with
// their dates, and the server's own messages.
#include <fstream>
#include <sstream>

#include "OnlineRig.h"

namespace lobby_test {
namespace {

using tarnwick::shared::ui::UIWorldServerHelper;
using tarnwick::shared::ui::build::RowsOf;

// Calls the menu's own methods on an OnlineRig, which joins the menu and this device's client to a
// web service (`web`), a party server (`online`) and a second client (`peer`). The server's
// answers come later than the calls, so a test acts, waits with Until for a message, a panel or a
// world load, and then compares the menu, the session and what the server holds. Count tells how
// often a message code reached the server, which also proves that something was not sent or was
// sent once.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The refusals come in the order a player would meet them: no login, a failing service, no server
// chosen, a silent server. Each leaves the menu on a page where the next try can start.
TEST(app, OnlineNeedsALoginAServerListAndAServerThatAnswers) {
  OnlineRig t;
  UIMainMenu& menu = t.LoadMenu();
  menu.ShowMultiPlayerMenu();
  menu.ShowWorldServer();
  EXPECT_EQ(t.Message(menu), "Not connected");
  menu.ShowCreateJoinParty("Wan");
  // This text has a capital C where the one above has a small one; both are compared exactly.
  EXPECT_EQ(t.Message(menu), "Not Connected");
  EXPECT_EQ(t.web.Requests().size(), 0u) << "nothing is asked without a login";

  t.LogIn(11, "Ann");
  // Only the next request fails, so the same call succeeds when it is made again below.
  t.web.ReplyNext(500);
  menu.ShowWorldServer();
  EXPECT_EQ(t.Message(menu), "No response from server");
  EXPECT_TRUE(menu.panMultiPlayer->activeSelf());
  menu.ShowWorldServer();
  ASSERT_TRUE(menu.panWorldServer->activeSelf());
  const auto rows = RowsOf<UIWorldServerHelper>(menu.lstWorldServers);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->txtServerName->text, "Vardo Loopback");
  EXPECT_EQ(rows[0]->txtMessage->text, "Welcome");
  menu.ShowCreateJoinParty("Wan");
  EXPECT_EQ(t.Message(menu), "Select a Server");

  rows[0]->Select();
  // The server stays silent, so the connecting message shows first and the refusal only comes
  // after a wait. The page and the chosen row are kept, and the next try needs no new Select.
  t.online.answersHandshake = false;
  menu.ShowCreateJoinParty("Wan");
  EXPECT_EQ(t.Message(menu), Tr("Connecting ..."));
  ASSERT_TRUE(t.Until([&] { return t.Message(menu) == "No response from server"; }));
  EXPECT_TRUE(menu.panWorldServer->activeSelf());

  t.online.answersHandshake = true;
  menu.ShowCreateJoinParty("Wan");
  ASSERT_TRUE(t.Until([&] { return menu.panCreateJoinParty->activeSelf(); }));
  EXPECT_FALSE(menu.panWorldServer->activeSelf());
  EXPECT_EQ(t.Message(menu), "") << "the connecting message is gone with its expiry";
  ASSERT_TRUE(t.lobbyClient.player);
  EXPECT_EQ(t.lobbyClient.player->user->id, 11) << "the online account's id";
  EXPECT_EQ(t.lobbyClient.player->name, "Ann");
}

TEST(app, OnlineContinuesAPartyWithTheKeptWorld) {
  OnlineRig t;
  // Two human seats and a computer's, with the world in its one-line form. The text holds "]]>",
  // which ends a CDATA section in XML, so the file and the peer's copy below must show that it
  // came through whole.
  t.online.AddParty(KeptParty("owls", {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann"),
                                       Seat(22, PlayerControlEnum::Human, CivilizationEnum::English, "Bob"),
                                       Seat(-1, PlayerControlEnum::IA, CivilizationEnum::German, "AI")}),
                    "1.20###N###Ann]]>Bob");
  UIMainMenu& menu = t.StartOnline(11, "Ann");
  auto rows = t.ListOnlineParties(menu);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->txtPartyName->text, "Night Owls");
  EXPECT_EQ(rows[0]->txtTurn->text, Tr("TURN") + " : 7");
  // Nothing chosen: nothing loads.
  menu.LoadOnlineParty();
  rows[0]->Select();
  EXPECT_EQ(menu.txtOnlinePartySelected->text, "Night Owls");
  menu.LoadOnlineParty();
  ASSERT_TRUE(t.Until([&] { return t.Message(menu) == Tr("Waiting on players ..."); }));
  // The device that continues a party is its host, just as if it had created it.
  EXPECT_EQ(PartyOfSession().partyMode, PartyMode::Created);
  EXPECT_EQ(t.online.Count("C04"), 1);
  EXPECT_EQ(t.online.Count("C03"), 0) << "Bob's seat is not back yet";

  // Bob's device finds the party and takes his seat back: the host starts and hands the world over.
  std::mutex mutex;
  // Filled in by the peer's handler and polled by the wait below, both under the mutex.
  std::string received;
  t.ConnectOnline(t.peer, 22, "Bob", t.peerHeard);
  t.peer.PartyDetailsReceived.Subscribe([&](const std::string& save) {
    std::lock_guard lock(mutex);
    received = save;
  });
  t.peer.ReconnectParty("owls");
  // Bob's return fills the last human seat, and that alone starts the game; the host makes no
  // further call.
  ASSERT_TRUE(t.Until([&] { return t.worldLoads == 1; }));
  const std::string file = Global::savedGameTempDropBoxFolder + "Online.vardo";
  EXPECT_EQ(Session().savedGameToLoad, file);
  // The file has a UTF-8 byte order mark, and each "###" has become a line break, with none at the
  // end. The mark is a literal of its own because a hex escape takes in every hex digit after it,
  // and would swallow the "1" of "1.20".
  EXPECT_EQ(FileText(file),
            "\xEF\xBB\xBF"
            "1.20\r\nN\r\nAnn]]>Bob");
  ASSERT_TRUE(t.Until([&] {
    std::lock_guard lock(mutex);
    return !received.empty();
  }));
  // The peer gets the one-line form, not the file's lines.
  EXPECT_EQ(received, "1.20###N###Ann]]>Bob");
  EXPECT_EQ(t.online.Count("C03"), 1);
  EXPECT_EQ(t.online.Count("C38"), 1);
}

TEST(app, OnlineContinueWithoutAKeptWorldStartsANewOne) {
  OnlineRig t;
  // No world text is given this time, so the server knows the party but has nothing to load.
  t.online.AddParty(KeptParty("solo", {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann"),
                                       Seat(-1, PlayerControlEnum::IA, CivilizationEnum::German, "AI")}));
  // A path from an earlier game must be cleared, or the new world would open with that save.
  Session().savedGameToLoad = "left over";
  UIMainMenu& menu = t.StartOnline(11, "Ann");
  auto rows = t.ListOnlineParties(menu);
  ASSERT_EQ(rows.size(), 1u);
  rows[0]->Select();
  menu.LoadOnlineParty();
  // One human seat: nobody else comes back, the party starts at once.
  ASSERT_TRUE(t.Until([&] { return t.worldLoads == 1; }));
  EXPECT_TRUE(Session().savedGameToLoad.empty());
  EXPECT_EQ(t.online.Count("C03"), 1);
  EXPECT_EQ(t.online.Count("C23"), 0) << "no world to hand over";
}

TEST(app, OnlineContinueWithoutPartiesSaysSo) {
  OnlineRig t;
  // The server does hold a party, but its only seat is user 33's, so user 11 has none to continue.
  t.online.AddParty(
      KeptParty("others", {Seat(33, PlayerControlEnum::Human, CivilizationEnum::French, "Cid")}));
  UIMainMenu& menu = t.StartOnline(11, "Ann");
  menu.ShowContinueParty();
  EXPECT_EQ(t.Message(menu), Tr("Getting Parties ..."));
  ASSERT_TRUE(t.Until([&] { return t.Message(menu) == "No Party"; }));
  EXPECT_FALSE(menu.panOnlineParties->activeSelf());
}

TEST(app, OnlineHostedPartyIsNamedAndHasNoBarbarians) {
  OnlineRig t;
  UIMainMenu& menu = t.StartOnline(11, "Ann");
  menu.ShowCreateParty();
  EXPECT_TRUE(menu.panCreateParty->activeSelf());
  EXPECT_TRUE(menu.dropDownVisibility->interactable);
  EXPECT_FALSE(t.host.Running()) << "no server of this device's";
  // Switched on beforehand, so that the exact list of seats below shows an online party without a
  // barbarian player in spite of it.
  PartyOfSession().party->worldParam->withBarbarians = true;
  menu.dropDownNumAI->SetValue(1);
  menu.ShowWaitOnPlayers();
  ASSERT_TRUE(menu.inputBox->gameObject().activeSelf());
  EXPECT_EQ(menu.inputBox->inputField->text(), "Party");
  // Spaces alone count as empty, so the box stays open. Around a real name they are cut off: "
  // Night Owls " is kept as "Night Owls".
  menu.inputBox->inputField->SetText("   ");
  menu.inputBox->Ok();
  EXPECT_TRUE(menu.inputBox->gameObject().activeSelf()) << "an empty name is asked again";
  menu.inputBox->inputField->SetText("  Night Owls ");
  menu.inputBox->Ok();
  ASSERT_TRUE(t.Until([&] { return menu.panWaitOnPlayers->activeSelf(); }));
  auto held = t.online.RunningParty(PartyOfSession().party->id);
  ASSERT_TRUE(held);
  std::vector<int32_t> ids;
  for (const auto& seat : held->players) ids.push_back(seat->user->id);
  // In order: the host's account 11, the human seat still open as 0, and the one computer player
  // as -1.
  EXPECT_EQ(ids, (std::vector<int32_t>{11, 0, -1}));
  ASSERT_TRUE(t.online.KeptParty(PartyOfSession().party->id));
  EXPECT_EQ(t.online.KeptParty(PartyOfSession().party->id)->name, "Night Owls");

  // Back from the set-up page the online connection closes.
  menu.ReturnFromWaitOnPlayers();
  // The first return only goes back to the set-up page; this second one leaves hosting and closes
  // the connection.
  menu.ReturnFromCreateParty();
  EXPECT_FALSE(t.lobbyClient.IsConnected());
}

TEST(app, OnlineJoinListsNamedPartiesAndLeavesWithoutDisconnecting) {
  OnlineRig t;
  // The parts are swapped here: the peer is Ann, who hosts, and the menu under test belongs to
  // Bob.
  t.ConnectOnline(t.peer, 11, "Ann", t.peerHeard);
  Party party;
  party.id = "owls";
  party.name = "Night Owls";
  party.worldParam = std::make_shared<tarnwick::shared::hex::HexWorldParam>(false);
  // Matches the two human seats below, of which the one with user id 0 is free for Bob.
  party.numHumanPlayers = 2;
  party.players = {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann"),
                   Seat(0, PlayerControlEnum::Human, CivilizationEnum::None)};
  t.peer.CreateParty(party, false);
  ASSERT_TRUE(t.Until([&] { return t.peerHeard.Count("PartyCreated") == 1; }));

  UIMainMenu& menu = t.StartOnline(22, "Bob");
  menu.ShowJoinParty();
  EXPECT_EQ(PartyOfSession().partyMode, PartyMode::Joined);
  // The list arrives from the server after the page opens, so the rows are read afresh on each
  // try.
  ASSERT_TRUE(t.Until([&] { return t.PartyRows(menu).size() == 1; }));
  EXPECT_NE(t.PartyRows(menu)[0]->txtPartyName->text.find("Night Owls"), std::string::npos);
  t.PartyRows(menu)[0]->Join();
  ASSERT_TRUE(t.Until([&] { return menu.panPartyChooseCivilization->activeSelf(); }));

  // The server hands the party to this device.
  ASSERT_TRUE(t.online.SendTo(22, "<S50/>"));
  ASSERT_TRUE(t.Until([&] { return PartyOfSession().partyMode == PartyMode::Created; }));

  menu.ReturnFromJoinParty();
  // The session drops its party at once, but the client's copy goes only after the server has
  // dealt with the leaving, hence the wait.
  EXPECT_EQ(PartyOfSession().party, nullptr);
  ASSERT_TRUE(t.Until([&] { return !t.lobbyClient.CurrentParty(); })) << "the party was left";
  // Unlike the return from hosting, this one keeps the connection, so another party can be looked
  // for.
  EXPECT_TRUE(t.lobbyClient.IsConnected());
  EXPECT_TRUE(menu.panCreateJoinParty->activeSelf());
}

TEST(app, OnlineServerOfAnotherVersionRefusesTheDevice) {
  OnlineRig t;
  t.online.version = "1.30";
  UIMainMenu& menu = t.StartOnline(11, "Ann", false);
  // The refusal comes from comparing versions, so it shows without a party or a seat being
  // involved.
  EXPECT_TRUE(t.Until([&] { return t.Message(menu) == Tr("GameTooOldPleaseUpdate"); }));
}

TEST(app, OnlineInviteesAreFetchedOnceAndAnswered) {
  OnlineRig t;
  auto bob = Seat(22, PlayerControlEnum::Human, CivilizationEnum::English, "Bob");
  // Bob has accepted already and Ann has not answered, so the list must show both states.
  bob->invitation = true;
  auto kept = KeptParty("owls", {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann"), bob,
                                 Seat(-1, PlayerControlEnum::IA, CivilizationEnum::German, "AI")});
  kept->invitationDate = std::chrono::sys_days{std::chrono::year{2027} / 1 / 5} + std::chrono::hours{18};
  t.online.AddParty(kept);
  UIMainMenu& menu = t.StartOnline(11, "Ann");
  auto rows = t.ListOnlineParties(menu);
  ASSERT_EQ(rows.size(), 1u);
  UIOnlinePartyHelper& row = *rows[0];
  // Ann has not accepted yet, so only Accept is offered; her answer swaps the two buttons.
  EXPECT_TRUE(row.btnAccept->gameObject().activeSelf());
  EXPECT_FALSE(row.btnReject->gameObject().activeSelf());

  row.Invite();
  EXPECT_EQ(t.Message(menu), Tr("Loading ..."));
  ASSERT_TRUE(t.Until([&] { return menu.panPartyInvitation->activeSelf(); }));
  auto invitees = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto* r : RowsOf<UIPlayerInvitationHelper>(menu.lstPlayerInvitationObj))
      out.emplace_back(r->txtName->text, r->txtStatus->text);
    return out;
  };
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(invitees(), (Rows{{"Ann", Tr("No answer")}, {"Bob", Tr("Accepted")}}));
  menu.ClosePartyInvitation();
  row.Invite();
  // Checked without a wait: the invitees fetched the first time are shown again at once, and still
  // as two rows, not four.
  EXPECT_TRUE(menu.panPartyInvitation->activeSelf());
  EXPECT_EQ(invitees().size(), 2u);

  row.Accept();
  ASSERT_TRUE(t.Until([&] { return row.btnReject->gameObject().activeSelf(); }));
  EXPECT_FALSE(row.btnAccept->gameObject().activeSelf());
  EXPECT_EQ(t.online.KeptParty("owls")->players[0]->invitation, true);
  // The answer came after any second fetch would have.
  EXPECT_EQ(t.online.Count("C41"), 1);
}

TEST(app, OnlineInvitationDateIsHalfAnHourAheadAtLeast) {
  OnlineRig t;
  // POSIX zone names count the other way round: "-02" lies east of Greenwich, so local time is UTC
  // plus two hours.
  TimeZone zone("ABC-02");  // two hours ahead of UTC
  const auto now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{8};
  // The clock stands still at 08:00 UTC, 10:00 local time, so that the limit between 29 and 30
  // minutes is exact however long the test takes.
  tarnwick::engine::WallClock::Set([now] { return now; });
  t.online.AddParty(
      KeptParty("owls", {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French, "Ann"),
                         Seat(22, PlayerControlEnum::Human, CivilizationEnum::English, "Bob")}));
  UIMainMenu& menu = t.StartOnline(11, "Ann");
  auto rows = t.ListOnlineParties(menu);
  ASSERT_EQ(rows.size(), 1u);
  rows[0]->Invite();
  ASSERT_TRUE(t.Until([&] { return menu.panPartyInvitation->activeSelf(); }));
  auto& dates = *menu.datePicker;
  auto& hours = *menu.timePicker;
  const auto open = [](const auto& picker) { return picker.gameObject().activeSelf(); };

  menu.ProposeInvitationDate();
  ASSERT_TRUE(open(dates));
  // Months in `tm` count from 0, so 11 is December and the 0 further down is January.
  EXPECT_EQ(dates.shownMonth.tm_mon, 11);
  dates.PickDay(17);  // yesterday
  // A past day is refused by leaving the date page open; the hour page only follows a day that is
  // accepted.
  EXPECT_TRUE(open(dates));
  EXPECT_FALSE(open(hours));
  // A later month's 5th comes after the 18th.
  dates.NextMonth(1);
  dates.PickDay(5);
  EXPECT_FALSE(open(dates));
  EXPECT_TRUE(open(hours));
  EXPECT_EQ(menu.invitationDate.tm_mon, 0);

  menu.ProposeInvitationDate();
  // Today itself is accepted, and the hour then decides. The result below is in December, so the
  // picker did not stay on January.
  dates.PickDay(18);
  ASSERT_TRUE(open(hours));
  hours.hour = 10;  // local time; now is 10:00
  hours.minute = 29;
  menu.SetInvitationHour();
  EXPECT_TRUE(open(hours)) << "29 minutes ahead is too soon";
  hours.minute = 30;
  menu.SetInvitationHour();
  EXPECT_FALSE(open(hours));
  // The row's text changes only when the server's answer is in; until then it is the bare label.
  ASSERT_TRUE(t.Until([&] { return rows[0]->txtInvitationDate->text != Tr("Invited the :"); }));
  EXPECT_EQ(rows[0]->txtInvitationDate->text, Tr("Invited the :") + "2026-12-18 10:30");
  // Proposing a date counts as accepting it, so the host is offered only Reject.
  EXPECT_FALSE(rows[0]->btnAccept->gameObject().activeSelf());
  EXPECT_TRUE(rows[0]->btnReject->gameObject().activeSelf());
  // 10:30 local time is 08:30 UTC, which is the clock's 08:00 and 30 minutes.
  EXPECT_EQ(t.online.KeptParty("owls")->invitationDate, now + std::chrono::minutes(30)) << "sent as UTC";
  // The refused day, the January day left without an hour and the refused hour sent nothing.
  EXPECT_EQ(t.online.Count("C40"), 1);
}

}  // namespace
}  // namespace lobby_test
