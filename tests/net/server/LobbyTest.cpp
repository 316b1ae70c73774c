/*
 * Drives the server object vardo with XML commands sent over test connections and checks three
 * things: the reply to the sender, the notices that reach the other members, and the party and
 * player records left behind. A typical test logs players in, seats them with MakeLobby or
 * MakeGame, sends commands with Ask or Say, then reads what each connection received with One or
 * Take. Messages wait per connection, so TakeAll is called where set-up traffic would mix with the
 * answers under test. gtest builds a new fixture for each test, which is why ids such as P1 and
 * player 1 can be used again.
 */
#include <gtest/gtest.h>

#include "ServerHarness.h"

namespace tarnwick::shared::net::testing {
namespace {

// Searching backwards from position 0 can match only at the very start, so the rest of a long
// reply is not scanned. An empty head matches any text.
bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Counts matches that do not overlap, since each search resumes after the whole needle: "aa" is
// found once in "aaa". The needle must not be empty, because the step forward is its length.
int CountOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

// Player 7 is logged in first so that the last case meets an id in use. An id of 0 is refused like
// a malformed one; elsewhere in these tests 0 is the id of a free seat.
TEST_F(net, HandshakeRefusals) {
  Login(7);
  struct Case {
    const char* command;
    const char* error;
  } cases[] = {
      {"<C06><Id>0</Id><Name>Ann</Name></C06>", "Syntax error"},
      {"<C06><Id>3</Id></C06>", "Syntax error"},
      {"<C06><Id>3</Id><Name></Name></C06>", "Syntax error"},
      {"<C06><Id>three</Id><Name>Ann</Name></C06>", "Syntax error"},
      {"<C06><Id>7</Id><Name>Again</Name></C06>", "Already connected"},
  };
  for (const Case& c : cases) {
    // Each case gets its own connection, so that no refusal can depend on what an earlier case
    // did.
    Conn fresh = Connect();
    EXPECT_EQ(Ask(fresh, c.command), Err("C06", c.error)) << c.command;
  }
  // One identity per connection: a second hand-shake would strand the first.
  Conn c = Login(8);
  EXPECT_EQ(Ask(c, "<C06><Id>9</Id><Name>Other</Name></C06>"), Err("C06", "Already connected"));
  // Only players 7 and 8 count: the five refused connections added nobody, and neither did the
  // second hand-shake for id 9.
  EXPECT_EQ(vardo.PlayerCount(), 2u);
}

TEST_F(net, EveryCommandButTheHandshakeNeedsIt) {
  const char* commands[] = {"<C00/>",
                            "<C01>P1</C01>",
                            "<C02 Id=\"P1\" />",
                            "<C03/>",
                            "<C04></C04>",
                            "<C05/>",
                            "<C07/>",
                            "<C08 Id=\"2\" />",
                            "<C10><Owner>1</Owner></C10>",
                            "<C11/>",
                            "<C12/>",
                            "<C16/>",
                            "<C19><Status>Ready</Status></C19>",
                            "<C20/>",
                            "<C21/>",
                            "<C22/>",
                            "<C23 Player=\"0\"/>",
                            "<C24><Civilization>French</Civilization></C24>",
                            "<C25 Player=\"1\" />",
                            "<C27 From=\"1\" To=\"2\"/>",
                            "<C33/>",
                            "<C34 Id=\"P1\" />",
                            "<C35/>",
                            "<C36 Player=\"1\" />",
                            "<C43/>",
                            "<C44/>"};
  // One connection serves the whole list, so a refused command must neither close it nor count as
  // an introduction.
  Conn c = Connect();
  for (const char* command : commands) {
    pugi::xml_document doc;
    ASSERT_TRUE(ParseMessage(command, doc));
    // The expected error carries the code of the command itself, read from its root element. The
    // parse is an ASSERT because without a document there would be no name to compare.
    const std::string code = doc.document_element().name();
    EXPECT_EQ(Ask(c, command), Err(code, "Not initialized")) << command;
  }
}

// Dropped means no reply at all, not even an error. The list mixes well-formed messages that get
// no answer with broken XML, empty text and a message carrying a DOCTYPE.
TEST_F(net, UnhandledInputIsDroppedAndTheConnectionGoesOn) {
  Conn c = Login(1);
  const char* dropped[] = {
      "<C09/>", "<C37/>",         "<C38/>", "<C42><Message>hi</Message></C42>",    "<S10/>",
      "<C00",   "not xml at all", "",       "<!DOCTYPE x [<!ENTITY e 'e'>]><C99/>"};
  for (const char* text : dropped) {
    Say(c, text);
    EXPECT_TRUE(Take(c).empty()) << text;
  }
  // The exact empty list proves that the login outlived the dropped input and that no party came
  // out of it.
  EXPECT_EQ(Ask(c, "<C00/>"), "<C00 Status=\"OK\"></C00>");
}

// Seats are written by user id: 1 is the creator, 0 a free seat and a negative id with "IA" a
// computer player. All three count as players in the reply, and the creator is in action from the
// start.
TEST_F(net, CreateParty) {
  Conn a = Login(1);
  const std::string reply = Ask(a, CreateCommand("P1", {{1}, {0}, {-1, "IA"}}));
  ASSERT_TRUE(StartsWith(reply, "<C04 Status=\"OK\"><Id>P1</Id>")) << reply;
  EXPECT_EQ(CountOf(reply, "<Player>"), 3);
  const auto party = vardo.FindParty("P1");
  ASSERT_TRUE(party);
  EXPECT_EQ(party->status, PartyStatusEnum::WaitingOnPlayers);
  ASSERT_TRUE(party->playerInAction);
  EXPECT_EQ(party->playerInAction->UserId(), 1);
  EXPECT_EQ(Ask(a, "<C00/>"), Err("C00", "Already joined in party"));

  // A taken party id: refused, and the sender stays outside any party.
  Conn b = Login(2);
  EXPECT_EQ(Ask(b, CreateCommand("P1", {{2}})), Err("C04", "Internal error"));
  // The list command is refused to a party member with "Already joined in party", so an OK here
  // shows that the sender belongs to none. Other tests use the same probe after a player has left
  // or was removed.
  EXPECT_TRUE(StartsWith(Ask(b, "<C00/>"), "<C00 Status=\"OK\">"));

  // "PlayerTurn" ahead of the players names no one yet.
  Conn c = Login(3);
  Say(c, "<C04><Id>P3</Id><PlayerTurn>3</PlayerTurn><Players>" + LobbyPlayer({3}) + "</Players></C04>");
  ASSERT_TRUE(vardo.FindParty("P3"));
  EXPECT_FALSE(vardo.FindParty("P3")->playerInAction);

  Conn d = Login(4);
  EXPECT_EQ(Ask(d, "<C04><Id>P4</Id><TurnTime>soon</TurnTime></C04>"), Err("C04", "Syntax error"));
  // A creator that cannot be told of its party does not keep one.
  Conn gone = Login(5);
  // The connection is cut after the login but before the command, so the creation is processed and
  // it is the answer that cannot be delivered.
  sink.Cut(gone.get());
  Say(gone, CreateCommand("P5", {{5}}));
  EXPECT_FALSE(vardo.FindParty("P5"));
  EXPECT_FALSE(vardo.FindParty("P4"));
  EXPECT_TRUE(StartsWith(Ask(d, "<C00/>"), "<C00 Status=\"OK\">"));
}

// Twelve open parties with a free seat exceed the ten that one reply lists. Each has its host and
// one free seat, hence a NumFreePlayers of 1.
TEST_F(net, OpenPartiesList) {
  for (int i = 0; i < 12; ++i) {
    // The Conn goes out of scope after each round, yet the party stays listed. In these tests a
    // player disconnects through Drop, not by the end of a local variable.
    Conn host = Login(100 + i);
    Say(host, CreateCommand("W" + std::to_string(i), {{100 + i}, {0}}));
  }
  Conn full = Login(200);
  Say(full, CreateCommand("Full", {{200}, {-1, "IA"}}));
  Conn closed = Login(201);
  Say(closed, "<C04><Id>Closed</Id><IsOpen>False</IsOpen><Players>" + LobbyPlayer({201}) + LobbyPlayer({0}) +
                  "</Players></C04>");
  Conn guest = Login(300);
  const std::string list = Ask(guest, "<C00/>");
  EXPECT_TRUE(StartsWith(list, "<C00 Status=\"OK\"><Party>")) << list;
  EXPECT_EQ(CountOf(list, "<Party>"), 10);
  EXPECT_EQ(list.find("<Id>Full</Id>"), std::string::npos);
  EXPECT_NE(list.find("<NumFreePlayers>1</NumFreePlayers>"), std::string::npos);
}

// Free seats are filled in seat order: player 6 gets index 1 and player 7 index 2. The newcomer
// gets the C02 reply, while those already seated get S04.
TEST_F(net, JoinParty) {
  Lobby lobby = MakeLobby({{1}, {0}, {0}, {-1, "IA"}});
  Conn six = Login(6);
  EXPECT_TRUE(StartsWith(Ask(six, "<C02 Id=\"P1\" />"), "<C02 Status=\"OK\">"));
  EXPECT_TRUE(StartsWith(One(lobby.creator), "<S04>"));
  Conn seven = Login(7);
  const std::string joined = Ask(seven, "<C02 Id=\"P1\" />");
  EXPECT_TRUE(StartsWith(joined, "<C02 Status=\"OK\"><Id>P1</Id>")) << joined;
  EXPECT_TRUE(StartsWith(One(lobby.creator), "<S04>"));
  EXPECT_TRUE(StartsWith(One(six), "<S04>"));
  const auto party = vardo.FindParty("P1");
  EXPECT_EQ(party->players[1], vardo.FindPlayer(6));
  EXPECT_EQ(party->players[2], vardo.FindPlayer(7));

  Conn late = Login(8);
  struct Case {
    std::string command, reply;
  } cases[] = {
      {"<C02 Id=\"P1\" />", Err("C02", "Party full")},
      {"<C02 Id=\"Nope\" />", ErrBlank("C02", "Unknown Party")},
      {"<C02 />", Err("C02", "Syntax error")},
      {"<C02 Id=\"\" />", Err("C02", "Syntax error")},
  };
  for (const Case& k : cases) EXPECT_EQ(Ask(late, k.command), k.reply) << k.command;
  // The party is full by now, yet player 6 hears that it has already joined: the sender's own
  // membership is decided before the seats are looked at.
  EXPECT_EQ(Ask(six, "<C02 Id=\"P1\" />"), Err("C02", "Already joined in party"));
}

TEST_F(net, JoinRetakesOwnSeatBeforeAFreeOne) {
  Conn host = Login(1);
  // Seat 1 is created for player 9 before that player has logged in. The join must find it by id;
  // taking the first free seat would put player 9 at index 2 and leave its own seat without a
  // connection.
  Say(host, CreateCommand("P1", {{1}, {9}, {0}}));
  Conn nine = Login(9);
  EXPECT_TRUE(StartsWith(Ask(nine, "<C02 Id=\"P1\" />"), "<C02 Status=\"OK\">"));
  const auto party = vardo.FindParty("P1");
  EXPECT_EQ(party->players[1], vardo.FindPlayer(9));
  EXPECT_EQ(party->players[2]->UserId(), 0);
}

// A party that is under way refuses joiners; whether it is open does not matter to a join.
TEST_F(net, JoinNeedsAWaitingPartyOpenOrNot) {
  Lobby lobby = MakeGame({{1}, {2}});
  Conn c = Login(3);
  // Both seats of this game are taken, but the answer is "Not allowed" and not "Party full", so
  // the party's status is judged before its seats.
  EXPECT_EQ(Ask(c, "<C02 Id=\"P1\" />"), Err("C02", "Not allowed"));

  Conn host = Login(10);
  Say(host, "<C04><Id>Closed</Id><IsOpen>False</IsOpen><Players>" + LobbyPlayer({10}) + LobbyPlayer({0}) +
                LobbyPlayer({11}) + "</Players></C04>");
  // The free seat of a closed party is taken, and the seat of who already holds one too.
  EXPECT_TRUE(StartsWith(Ask(c, "<C02 Id=\"Closed\" />"), "<C02 Status=\"OK\">"));
  const auto closed = vardo.FindParty("Closed");
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->players[1], vardo.FindPlayer(3));
  EXPECT_FALSE(closed->isOpen);
  Conn eleven = Login(11);
  EXPECT_TRUE(StartsWith(Ask(eleven, "<C02 Id=\"Closed\" />"), "<C02 Status=\"OK\">"));
  // With every seat taken it is full, as an open one would be.
  Conn twelve = Login(12);
  EXPECT_EQ(Ask(twelve, "<C02 Id=\"Closed\" />"), Err("C02", "Party full"));
}

// A free seat blocks the start, while a computer player's seat does not. Once the guest has
// joined, only the creator may start, and only once, because the party is then Initializing and no
// longer waiting.
TEST_F(net, StartParty) {
  Conn host = Login(1);
  Say(host, CreateCommand("P1", {{1}, {0}, {-1, "IA"}}));
  EXPECT_EQ(Ask(host, "<C03/>"), Err("C03", "Waiting on Players"));
  Conn guest = Login(2);
  Say(guest, "<C02 Id=\"P1\" />");
  // Clears the notices and replies of the join, so that S05 is what One finds for the guest below.
  TakeAll();
  EXPECT_EQ(Ask(guest, "<C03/>"), Err("C03", "Not allowed"));
  EXPECT_EQ(Ask(host, "<C03/>"), Ok("C03"));
  EXPECT_EQ(One(guest), "<S05/>");
  EXPECT_EQ(vardo.FindParty("P1")->status, PartyStatusEnum::Initializing);
  EXPECT_EQ(Ask(host, "<C03/>"), Err("C03", "Not allowed"));
  Conn loner = Login(3);
  EXPECT_EQ(Ask(loner, "<C03/>"), Err("C03", "Not in party"));
}

// In the lobby a guest's seat is kept and returns to id 0 instead of being erased. The guests are
// looked up by user id and the seats by position, so guests[2] sits at players[1].
TEST_F(net, ExitParty) {
  Lobby lobby = MakeLobby({{1}, {2}, {3}});
  Say(lobby.guests[2], "<C07/>");
  EXPECT_EQ(One(lobby.guests[2]), "<C07 Status=\"OK\" />");
  EXPECT_EQ(One(lobby.creator), "<S03 Id=\"2\"/>");
  EXPECT_EQ(One(lobby.guests[3]), "<S03 Id=\"2\"/>");
  EXPECT_EQ(vardo.FindParty("P1")->players[1]->UserId(), 0);
  EXPECT_EQ(Ask(lobby.guests[2], "<C07/>"), Err("C07", "Not in party"));

  // The creator leaving deletes the party; it gets S02 and no reply.
  Say(lobby.creator, "<C07/>");
  EXPECT_EQ(One(lobby.creator), "<S02/>");
  EXPECT_EQ(One(lobby.guests[3]), "<S02/>");
  EXPECT_FALSE(vardo.FindParty("P1"));
  EXPECT_TRUE(StartsWith(Ask(lobby.guests[3], "<C00/>"), "<C00 Status=\"OK\">"));
}

// Only the creator may reject, and not itself. The rejected player gets S02, as if the party had
// been deleted, while the remaining guest gets the same S03 as when a player leaves by itself.
TEST_F(net, RejectPlayerInTheLobby) {
  Lobby lobby = MakeLobby({{1}, {2}, {3}});
  EXPECT_EQ(Ask(lobby.guests[2], "<C08 Id=\"3\" />"), Err("C08", "Not allowed"));
  EXPECT_EQ(Ask(lobby.creator, "<C08 Id=\"42\" />"), Err("C08", "Unknown player"));
  EXPECT_EQ(Ask(lobby.creator, "<C08 Id=\"1\" />"), Err("C08", "Not allowed"));
  EXPECT_EQ(Ask(lobby.creator, "<C08 Id=\"2\" />"), "<C08 Status=\"OK\"><Id>2</Id></C08>");
  EXPECT_EQ(One(lobby.guests[2]), "<S02/>");
  EXPECT_EQ(One(lobby.guests[3]), "<S03 Id=\"2\"/>");
  EXPECT_EQ(vardo.FindParty("P1")->players[1]->UserId(), 0);
  EXPECT_TRUE(StartsWith(Ask(lobby.guests[2], "<C00/>"), "<C00 Status=\"OK\">"));
}

TEST_F(net, RejectPlayerFromAPausedGame) {
  Lobby lobby = MakeGame({{1}, {2}, {3}});
  // The turn moves from 1 to 2 and then to 3, so that the player who drops is the one in action.
  Say(lobby.creator, "<C25 Player=\"1\" />");
  Say(lobby.guests[2], "<C25 Player=\"2\" />");
  Drop(lobby.guests[3]);
  TakeAll();
  ASSERT_EQ(vardo.FindParty("P1")->status, PartyStatusEnum::Paused);
  // Player 3 was in action: its turn passes on, or nobody could ever end it.
  Say(lobby.creator, "<C08 Id=\"3\" />");
  // The order matters: the removal, then the new turn, which wraps from the last seat to player 1,
  // then the status. With player 3 gone everybody left is Ready, so the game goes from Paused back
  // to Playing. The creator's own reply comes last.
  const std::vector<std::string> expected = {
      "<S36 Player=\"3\" />", "<S25><Player>1</Player></S25>",
      "<S09><Status>Playing</Status><Player><Id>1</Id><Status>Ready</Status></Player>"
      "<Player><Id>2</Id><Status>Ready</Status></Player></S09>"};
  std::vector<std::string> creatorGets = expected;
  creatorGets.push_back("<C08 Status=\"OK\"><Id>3</Id></C08>");
  EXPECT_EQ(Take(lobby.creator), creatorGets);
  EXPECT_EQ(Take(lobby.guests[2]), expected);
  // During a game the seat is erased, unlike in the lobby, where it would stay as a free one.
  EXPECT_EQ(vardo.FindParty("P1")->players.size(), 2u);
  // The game is playing again, and the answer is "Not allowed" although player 3 has no seat any
  // more; in the lobby an id without a seat gives "Unknown player".
  EXPECT_EQ(Ask(lobby.creator, "<C08 Id=\"3\" />"), Err("C08", "Not allowed"));
}

TEST_F(net, RejectedPlayerLeavesBeforeThePartyHearsOfIt) {
  Lobby lobby = MakeGame({{1}, {2}, {3}, {4}});
  Say(lobby.creator, "<C25 Player=\"1\" />");
  Say(lobby.guests[2], "<C25 Player=\"2\" />");  // 3 in action
  // Dropping player 4 pauses the game, which lets the creator reject player 3 while that one is
  // still connected.
  Drop(lobby.guests[4]);
  TakeAll();
  // Player 3 is still connected, but its seat is gone before S36 and S25 go out.
  Say(lobby.creator, "<C08 Id=\"3\" />");
  // The turn passes to player 4 although it is disconnected. No S09 follows, because player 4
  // still keeps the game paused and the status does not change.
  const std::vector<std::string> told = {"<S36 Player=\"3\" />", "<S25><Player>4</Player></S25>"};
  std::vector<std::string> creatorGets = told;
  creatorGets.push_back("<C08 Status=\"OK\"><Id>3</Id></C08>");
  EXPECT_EQ(Take(lobby.creator), creatorGets);
  EXPECT_EQ(Take(lobby.guests[2]), told);
  EXPECT_TRUE(Take(lobby.guests[3]).empty());
  EXPECT_EQ(Ask(lobby.guests[3], "<C12><Unit/></C12>"), Err("C12", "Not in party"));
}

TEST_F(net, PartySettingsBelongToTheCreator) {
  Lobby lobby = MakeLobby({{1}, {2}});
  const Conn& guest = lobby.guests[2];
  EXPECT_EQ(Ask(guest, "<C05><Size>Medium</Size></C05>"), ErrBlank("C05", "Not allowed"));
  EXPECT_EQ(Ask(guest, "<C20>" + LobbyPlayer({-1, "IA"}) + "</C20>"), Err("C20", "Not allowed"));
  EXPECT_EQ(Ask(guest, "<C21><TurnTime>5</TurnTime></C21>"), Err("C21", "Not allowed"));
  EXPECT_EQ(Ask(guest, "<C23 Player=\"0\"><SavedGame>x</SavedGame></C23>"), Err("C23", "Not allowed"));
  // The refused C21 asked for 5, so a turn time still at 60 shows that nothing was applied before
  // the refusal.
  EXPECT_EQ(vardo.FindParty("P1")->turnTime, 60);

  EXPECT_EQ(Ask(lobby.creator, "<C05><Size>Medium</Size><IsOpen>False</IsOpen></C05>"),
            "<C05 Status=\"OK\" ><Size>Medium</Size><IsOpen>False</IsOpen></C05>");
  EXPECT_EQ(Ask(lobby.creator, "<C05><Size>Huge</Size></C05>"), Err("C05", "Syntax error"));
  // Settings changed through C05 are echoed to the creator only; a new seat added through C20 is
  // announced to the guest with S04.
  EXPECT_TRUE(Take(guest).empty());

  const std::string added = Ask(lobby.creator, "<C20>" + LobbyPlayer({-1, "IA"}) + "</C20>");
  EXPECT_TRUE(StartsWith(added, "<C20 Status=\"OK\"><Player><Id>-1</Id>")) << added;
  EXPECT_TRUE(StartsWith(One(guest), "<S04>"));
  EXPECT_EQ(Ask(lobby.creator, "<C20><Player><Control>Robot</Control></Player></C20>"),
            Err("C20", "Syntax error"));

  Conn loner = Login(9);
  EXPECT_EQ(Ask(loner, "<C05/>"), ErrBlank("C05", "Not in party"));
  // Starting the party freezes its settings, even for the creator. The start works because no seat
  // is free: players 1 and 2 and the computer player fill all three.
  Say(lobby.creator, "<C03/>");
  EXPECT_EQ(Ask(lobby.creator, "<C05><Size>Small</Size></C05>"),
            ErrBlank("C05", "Cannot change settings when party is running"));
}

TEST_F(net, SeatsAreBounded) {
  Conn host = Login(1);
  std::vector<Seat> seats = {{1}};
  // The host and maxSeatsInParty - 1 computer players fill the limit exactly. The Barbarian comes
  // on top of it, so the party is accepted with maxSeatsInParty + 1 seats. After that neither
  // another computer player nor a second Barbarian gets in.
  for (int i = 1; i < VardoServer::maxSeatsInParty; ++i) seats.push_back({-i, "IA"});
  seats.push_back({-100, "Barbarian"});
  ASSERT_TRUE(StartsWith(Ask(host, CreateCommand("P1", seats)), "<C04 Status=\"OK\">"));
  EXPECT_EQ(Ask(host, "<C20>" + LobbyPlayer({-20, "IA"}) + "</C20>"), Err("C20", "Not allowed"));
  EXPECT_EQ(Ask(host, "<C20>" + LobbyPlayer({-101, "Barbarian"}) + "</C20>"), Err("C20", "Not allowed"));
  EXPECT_EQ(vardo.FindParty("P1")->players.size(), seats.size());

  Conn other = Login(2);
  seats.front().id = 2;
  // One more computer player puts the list over the limit even without the Barbarian. At creation
  // this is a "Syntax error", where adding a seat to an existing party gives "Not allowed".
  seats.insert(seats.begin() + 1, Seat{-30, "IA"});
  EXPECT_EQ(Ask(other, CreateCommand("P2", seats)), Err("C04", "Syntax error"));
}

// Entries are matched to seats by their position under Players, and an unknown element uses up a
// position without changing its seat. Seats 1, 2, 0 therefore become 1, -1, 0, -2: "Other" leaves
// index 2 free, and the last entry is appended as a fourth seat.
TEST_F(net, UpdatePartySeats) {
  Lobby lobby = MakeLobby({{1}, {2}, {0}});
  // Seat 1 goes to a computer player: its holder is told and the seat takes the record.
  Say(lobby.creator, "<C21><TurnTime>90</TurnTime><Players>" + LobbyPlayer({1, "Human", "French"}) +
                         LobbyPlayer({-1, "IA"}) + "<Other/>" + LobbyPlayer({-2, "IA"}) + "</Players></C21>");
  EXPECT_EQ(One(lobby.guests[2]), "<S02/>");
  EXPECT_EQ(One(lobby.creator), Ok("C21"));
  const auto party = vardo.FindParty("P1");
  EXPECT_EQ(party->turnTime, 90);
  ASSERT_EQ(party->players.size(), 4u);
  // The creator's seat still holds the connected player's record; only its civilization was
  // updated.
  EXPECT_EQ(party->players[0], vardo.FindPlayer(1));
  EXPECT_EQ(party->players[0]->civilization->race, game::CivilizationEnum::French);
  EXPECT_EQ(party->players[1]->UserId(), -1);
  EXPECT_EQ(party->players[2]->UserId(), 0);
  EXPECT_EQ(party->players[3]->UserId(), -2);
  EXPECT_TRUE(StartsWith(Ask(lobby.guests[2], "<C00/>"), "<C00 Status=\"OK\">"));

  EXPECT_EQ(Ask(lobby.creator, "<C21><TurnTime>x</TurnTime></C21>"), Err("C21", "Syntax error"));
  // The creator's own seat never goes to someone else.
  EXPECT_EQ(Ask(lobby.creator, "<C21><Players>" + LobbyPlayer({-5, "IA"}) + "</Players></C21>"),
            Err("C21", "Not allowed"));
  EXPECT_EQ(party->players[0], vardo.FindPlayer(1));
}

TEST_F(net, Civilizations) {
  Lobby lobby = MakeLobby({{1, "Human", "French"}, {2}});
  const Conn& guest = lobby.guests[2];
  EXPECT_EQ(Ask(guest, "<C24><Civilization>French</Civilization></C24>"),
            Err("C24", "Civilization already used"));
  // C24 refuses even the civilization the sender already holds, so asking for it again is not a
  // quiet success.
  EXPECT_EQ(Ask(lobby.creator, "<C24><Civilization>French</Civilization></C24>"),
            Err("C24", "Civilization already used"));
  EXPECT_EQ(Ask(guest, "<C24><Civilization>Klingon</Civilization></C24>"), Err("C24", "Syntax error"));
  EXPECT_EQ(Ask(guest, "<C24><Civilization>Roman</Civilization></C24>"),
            "<C24 Status=\"OK\"><Civilization>Roman</Civilization></C24>");
  EXPECT_TRUE(StartsWith(One(lobby.creator), "<S04>"));

  // Through C22, in contrast, a player may repeat its own civilization. The name is stored and,
  // with the civilization unchanged, no reply is sent; only the later change to Greek is answered
  // with OK.
  Say(guest, "<C22><Name>Gus</Name><Civilization>Roman</Civilization></C22>");
  EXPECT_TRUE(Take(guest).empty());
  EXPECT_EQ(vardo.FindPlayer(2)->name, "Gus");
  EXPECT_EQ(Ask(guest, "<C22><Civilization>French</Civilization></C22>"),
            Err("C22", "Civilization Already Used"));
  EXPECT_EQ(Ask(guest, "<C22><Civilization>Greek</Civilization></C22>"), Ok("C22"));
  EXPECT_TRUE(StartsWith(One(lobby.creator), "<S04>"));
  EXPECT_EQ(Ask(guest, "<C22><Status>Sleepy</Status></C22>"), Err("C22", "Syntax error"));

  Conn loner = Login(5);
  // French is taken in the party, but this player is in none, so there is nobody to clash with.
  EXPECT_EQ(Ask(loner, "<C22><Name>Lone</Name><Civilization>French</Civilization></C22>"), Ok("C22"));
}

TEST_F(net, LostPartyAndReconnect) {
  Lobby lobby = MakeGame({{1}, {2}, {3}});
  Say(lobby.creator, "<C25 Player=\"1\" />");  // player 2 in action
  Drop(lobby.guests[2]);
  TakeAll();
  const auto party = vardo.FindParty("P1");
  // The seat keeps the dropped record until someone comes back, but not its connection.
  const auto dropped = party->players[1];
  EXPECT_FALSE(vardo.IsConnected(*dropped));
  // Logging in again does not give the seat back. It only lets player 2 find the party through
  // C33, where its own abandoned seat is the one counted as free, and then claim it through C34.
  Conn back = Login(2);
  const std::string lost = Ask(back, "<C33/>");
  EXPECT_TRUE(StartsWith(lost, "<C33 Status=\"OK\"><Party><Id>P1</Id>")) << lost;
  EXPECT_EQ(CountOf(lost, "<Party>"), 1);
  EXPECT_NE(lost.find("<NumFreePlayers>1</NumFreePlayers>"), std::string::npos) << lost;
  EXPECT_EQ(Ask(back, "<C34 Id=\"Nope\" />"), Err("C34", "Syntax error"));
  Conn stranger = Login(8);
  EXPECT_EQ(Ask(stranger, "<C33/>"), "<C33 Status=\"OK\"></C33>");
  EXPECT_EQ(Ask(stranger, "<C34 Id=\"P1\" />"), Err("C34", "Not allowed"));

  EXPECT_EQ(Ask(back, "<C34 Id=\"P1\" />"), "<C34 Status=\"OK\" />");
  EXPECT_EQ(One(lobby.creator), "<S34 UserId=\"2\" />");
  EXPECT_EQ(One(lobby.guests[3]), "<S34 UserId=\"2\" />");
  EXPECT_EQ(party->players[1], vardo.FindPlayer(2));
  EXPECT_TRUE(vardo.IsConnected(*party->players[1]));
  // The player in action is held apart from the seats and must be switched to the new record as
  // well, or the turn would stay with the dropped one.
  EXPECT_EQ(party->playerInAction, vardo.FindPlayer(2));
  EXPECT_EQ(party->status, PartyStatusEnum::Paused);
  // Coming back leaves the game paused; it plays again only when the returned player reports
  // Ready.
  Say(back, "<C19><Status>Ready</Status></C19>");
  EXPECT_EQ(party->status, PartyStatusEnum::Playing);
}

TEST_F(net, SavedGameHandOver) {
  Lobby lobby = MakeLobby({{1}, {2}, {3}, {-1, "IA"}});
  Say(lobby.creator, "<C03/>");
  TakeAll();
  // The saved text contains "]]>", which cannot stand inside one CDATA section, so it is split
  // over two: "line]]" ends the first and ">two" begins the second. The forwarded S23 must have
  // the same split to match.
  const std::string save = "<SavedGame><![CDATA[0.38###line]]]]><![CDATA[>two]]></SavedGame>";
  // Player 0 addresses all the other connected members; a user id, as in the second command,
  // addresses that member alone.
  Say(lobby.creator, "<C23 Player=\"0\">" + save + "</C23>");
  EXPECT_EQ(One(lobby.creator), "<C23 Status=\"OK\" />");
  EXPECT_EQ(One(lobby.guests[2]), "<S23>" + save + "</S23>");
  EXPECT_EQ(One(lobby.guests[3]), "<S23>" + save + "</S23>");
  Say(lobby.creator, "<C23 Player=\"3\">" + save + "</C23>");
  EXPECT_EQ(One(lobby.creator), "<C23 Status=\"OK\" />");
  EXPECT_TRUE(Take(lobby.guests[2]).empty());
  EXPECT_EQ(One(lobby.guests[3]), "<S23>" + save + "</S23>");
}

TEST_F(net, PartyStatusFollowsThePlayers) {
  struct Case {
    const char* status;  // player 2's, the others being Ready
    PartyStatusEnum expected;
  } cases[] = {
      {"Ready", PartyStatusEnum::Playing},
      {"Loading", PartyStatusEnum::Initializing},
      {"None", PartyStatusEnum::Paused},
      {"Busy", PartyStatusEnum::Playing},  // counts nowhere: the status stays
      {"Asleep", PartyStatusEnum::Playing},
  };
  int round = 0;
  for (const Case& c : cases) {
    // Earlier lobbies stay on the server, so each round needs new ids: the first uses players 11
    // to 13 in party R1, the second 21 to 23 in R2.
    const int base = 10 * ++round;
    const std::string id = "R" + std::to_string(round);
    Lobby lobby = MakeGame({{base + 1}, {base + 2}, {base + 3}}, id);
    // The game is already Playing when this arrives. One player Loading or None is enough to
    // change the whole party's status, while "Asleep", which is no known status, changes nothing.
    Say(lobby.guests[base + 2], std::string("<C19><Status>") + c.status + "</Status></C19>");
    EXPECT_EQ(vardo.FindParty(id)->status, c.expected) << c.status;
    EXPECT_TRUE(Take(lobby.guests[base + 2]).size() <= 1u);  // S09 at most, never a reply
  }
}

TEST_F(net, DisconnectOfAMemberPausesTheGame) {
  Lobby lobby = MakeGame({{1}, {2}, {3}});
  Drop(lobby.guests[2]);
  // In a running game the lost player keeps its seat, shown with status None, so that it can
  // return. S06 names who left before S09 gives the new status.
  const std::vector<std::string> expected = {
      "<S06 Id=\"2\"/>",
      "<S09><Status>Paused</Status><Player><Id>1</Id><Status>Ready</Status></Player>"
      "<Player><Id>2</Id><Status>None</Status></Player>"
      "<Player><Id>3</Id><Status>Ready</Status></Player></S09>"};
  EXPECT_EQ(Take(lobby.creator), expected);
  EXPECT_EQ(Take(lobby.guests[3]), expected);
  EXPECT_FALSE(vardo.FindPlayer(2));
  EXPECT_EQ(vardo.FindParty("P1")->status, PartyStatusEnum::Paused);
}

// Before the start there is nothing to come back to: the seat becomes free and the others get the
// same S03 as for a voluntary exit. A new player can take it, after which the party can start.
TEST_F(net, DisconnectOfAGuestInTheLobbyFreesItsSeat) {
  Lobby lobby = MakeLobby({{1}, {2}, {3}});
  Drop(lobby.guests[2]);
  EXPECT_EQ(Take(lobby.creator), std::vector<std::string>{"<S03 Id=\"2\"/>"});
  EXPECT_EQ(Take(lobby.guests[3]), std::vector<std::string>{"<S03 Id=\"2\"/>"});
  const auto party = vardo.FindParty("P1");
  EXPECT_EQ(party->status, PartyStatusEnum::WaitingOnPlayers);
  EXPECT_EQ(party->players[1]->UserId(), 0);
  Conn next = Login(4);
  EXPECT_TRUE(StartsWith(Ask(next, "<C02 Id=\"P1\" />"), "<C02 Status=\"OK\">"));
  TakeAll();
  EXPECT_EQ(Ask(lobby.creator, "<C03/>"), Ok("C03"));
}

TEST_F(net, DisconnectOfTheCreatorDeletesTheParty) {
  Lobby lobby = MakeGame({{1}, {2}, {3}});
  Drop(lobby.creator);
  // The guests get S02 alone, without the S06 and S09 sent when another member drops, because the
  // party itself is gone.
  EXPECT_EQ(Take(lobby.guests[2]), std::vector<std::string>{"<S02/>"});
  EXPECT_EQ(Take(lobby.guests[3]), std::vector<std::string>{"<S02/>"});
  EXPECT_FALSE(vardo.FindParty("P1"));
  EXPECT_FALSE(vardo.FindPlayer(1));
  EXPECT_TRUE(StartsWith(Ask(lobby.guests[2], "<C00/>"), "<C00 Status=\"OK\">"));

  // A connection that never introduced itself leaves no trace.
  const std::size_t players = vardo.PlayerCount();
  Conn quiet = Connect();
  Drop(quiet);
  EXPECT_EQ(vardo.PlayerCount(), players);
}

TEST_F(net, PartyDetailsForItsMembersOnly) {
  Lobby lobby = MakeLobby({{1}, {2}});
  EXPECT_TRUE(StartsWith(Ask(lobby.guests[2], "<C01>P1</C01>"), "<C01 Status=\"OK\" ><Id>P1</Id>"));
  // An id that matches no party is reported as unknown, while an existing party the sender does
  // not belong to gives "Not allowed".
  EXPECT_EQ(Ask(lobby.guests[2], "<C01>P9</C01>"), ErrBlank("C01", "Unknown Party"));
  Conn other = Login(3);
  EXPECT_EQ(Ask(other, "<C01>P1</C01>"), Err("C01", "Not allowed"));
}

}  // namespace
}  // namespace tarnwick::shared::net::testing
