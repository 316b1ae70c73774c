/*
 * Sends the server client commands, XML text whose root is a C code, and checks the S messages and
 * replies that land in the members' inboxes. MakeLobby gives a party that has not started,
 * MakeGame one that is running with the turn at its first seat; that first seat is the creator,
 * and the other humans are found in guests by user id. Negative ids are computer seats, for which
 * the creator's connection acts. A test speaks on one connection and then empties the inboxes it
 * cares about, so whatever an earlier step left behind has to be cleared with TakeAll before the
 * next exact check. Many expectations are literal text, so even a space before a closing bracket
 * counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ServerHarness.h"

namespace tarnwick::shared::net::testing {
namespace {

// The first seat becomes the creator, so user 1 speaks through creator, and users 2 and 3 through
// guests[2] and guests[3].
const std::vector<Seat> kThreeHumans = {{1}, {2}, {3}};

// User 2 sends each command once, and both other members must get the same children under the
// matching S code. The C15, C17 and C18 cases name owner 3 although user 2 sends them: updates and
// deletions of another player's things are relayed, while the creation commands name the sender
// himself.
TEST_F(net, RelaysReachTheOthersWithTheSameChildren) {
  struct Case {
    // The C13 name splits its CDATA section because a section cannot contain its own end mark.
    // Parsed, the two sections together read "Tar & ]]>wick", so a relay that cuts at the first
    // end mark or loses the second section fails here.
    std::string command;
    std::string message;  // code of what the others get
    // True where the sender is told OK. A relayed C10, C43 or C44 is silent towards its sender, so
    // a reply there would be a failure too.
    bool reply;
  } cases[] = {
      {"<C10><Id>4</Id><Owner>2</Owner><List><Point>1;2</Point><Point>2;2</Point></List></C10>", "S10",
       false},
      {"<C12><Unit><Id>4</Id><Type>Warrior</Type><Owner>2</Owner><MP>1.5</MP></Unit></C12>", "S12", true},
      {"<C13><City><Id>1</Id><Name><![CDATA[Tar & ]]]]><![CDATA[>wick]]></Name><Owner>2</Owner></City></C13>",
       "S13", true},
      {"<C14><HexData><Position>3;4</Position><Territory>7</Territory></HexData></C14>", "S14", true},
      {"<C15><City><Id>1</Id><Owner>3</Owner><Trades></Trades></City></C15>", "S15", true},
      {"<C17><Id>4</Id><Owner>3</Owner></C17>", "S17", true},
      {"<C18><Id>1</Id><Owner>3</Owner></C18>", "S18", true},
      {"<C26><From>2</From><To>3</To><Diplomacy>War</Diplomacy></C26>", "S26", true},
      {"<C29><FromUnit><Id>4</Id><Owner>2</Owner></FromUnit><ToCity><Id>1</Id><Owner>3</Owner></ToCity>"
       "<Action>Attack</Action></C29>",
       "S29", true},
      {"<C30><Player><Id>2</Id><Gold>120</Gold><Technologies></Technologies></Player></C30>", "S30", true},
      {"<C43><CityOwner>3</CityOwner><City>1</City><SpiesOwner>2</SpiesOwner><NbSpies>0</NbSpies>"
       "<Action>Nothing</Action><NbTurns>0</NbTurns></C43>",
       "S43", false},
      {"<C44><SpyResult><FromPlayer>2</FromPlayer><City>1</City></SpyResult></C44>", "S44", false},
  };
  Lobby game = MakeGame(kThreeHumans);
  const Conn& sender = game.guests[2];
  for (const Case& c : cases) {
    Say(sender, c.command);
    pugi::xml_document doc;
    ASSERT_TRUE(ParseMessage(c.command, doc));
    // The expected message is built from the parsed command and not written out by hand, so a new
    // case needs just its command, the S code and the reply flag.
    const std::string expected = CopyChildren(c.message, doc.document_element());
    EXPECT_EQ(Canonical(One(game.creator)), expected) << c.command;
    EXPECT_EQ(Canonical(One(game.guests[3])), expected) << c.command;
    // The sender's whole inbox is compared, which also proves that he does not get his own relay
    // back. The code is cut from the command itself: "<C12>..." gives "C12".
    const std::vector<std::string> back = Take(sender);
    if (c.reply)
      EXPECT_EQ(back, std::vector<std::string>{Ok(c.command.substr(1, 3))}) << c.command;
    else
      EXPECT_TRUE(back.empty()) << c.command;
  }
}

// However the command was written, the others get its child elements under the
// server's code and nothing else: no attribute of the root, no text between children.
TEST_F(net, RelaysCarryOnlyTheChildElements) {
  const std::string unit = "<Unit><Id>4</Id><Owner>2</Owner><Name><![CDATA[a]]></Name></Unit>";
  // The second command hides a closing bracket and a complete end tag inside quoted attribute
  // values, which would mislead a reader that looks for the first such mark. The others put text,
  // line breaks or a comment around the record, or blanks after the root.
  const std::string cases[] = {
      "<C12>" + unit + "</C12>",
      "<C12 Junk=\"a>b\" Other='</C12>'>" + unit + "</C12>",
      "<C12>stray text" + unit + "more</C12>",
      "<C12>\n  " + unit + "\n</C12>",
      "<C12><!-- a note -->" + unit + "</C12>",
      "<C12>" + unit + "</C12>  ",
      "<C12 Junk=\"1\"><Unit><Owner>2</Owner></Unit></C12>",
  };
  Lobby game = MakeGame(kThreeHumans);
  for (const std::string& command : cases) {
    Say(game.guests[2], command);
    pugi::xml_document sent;
    ASSERT_TRUE(ParseMessage(command, sent));
    const std::string received = One(game.guests[3]);
    pugi::xml_document doc;
    // The received text is parsed again, so the checks below look at its structure and would also
    // notice a relay that is no longer well formed.
    ASSERT_TRUE(ParseMessage(received, doc)) << received;
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "S12") << received;
    // pugixml returns an empty handle when there is no attribute, and that converts to false.
    EXPECT_FALSE(root.first_attribute()) << received;
    // Text and comment nodes are children in pugixml too, so this fails if stray text or the note
    // came through. It would hold for a root without children; the comparison with the command's
    // own children below rules that out.
    EXPECT_TRUE(std::all_of(root.begin(), root.end(), [](const pugi::xml_node& n) {
      return n.type() == pugi::node_element;
    })) << received;
    EXPECT_EQ(Canonical(received), CopyChildren("S12", sent.document_element())) << command;
    // Clears the sender's OK and the creator's copy, which were not looked at, before the next
    // command.
    TakeAll();
  }
}

// The party is still in its lobby, so the refusal has to come from its state. Each command names
// user 1, who is the sender, as its actor, so that the check of the actor cannot be the reason for
// it.
TEST_F(net, RelaysNeedARunningParty) {
  Lobby lobby = MakeLobby(kThreeHumans);
  const std::pair<const char*, const char*> bodies[] = {
      {"C10", "<Owner>1</Owner>"},           {"C12", "<Unit><Owner>1</Owner></Unit>"},
      {"C16", "<Unit><Owner>1</Owner></Unit>"}, {"C25", ""},
      {"C26", "<From>1</From>"},            {"C27", "<FromPlayer/>"},
      {"C30", "<Player><Id>1</Id></Player>"}, {"C35", "<From>1</From>"},
      {"C43", "<SpiesOwner>1</SpiesOwner>"}, {"C44", "<SpyResult><FromPlayer>1</FromPlayer></SpyResult>"}};
  for (const auto& [code, body] : bodies) {
    // The root carries Player, From and To for all codes alike, since C25 names its player and C27
    // its sides there, while the other bodies name the actor in a child element.
    const std::string command =
        std::string("<") + code + " Player=\"1\" From=\"1\" To=\"2\">" + body + "</" + code + ">";
    EXPECT_EQ(Ask(lobby.creator, command), Err(code, "Party is not running")) << code;
    EXPECT_TRUE(Take(lobby.guests[2]).empty());
  }
  // A user who has logged in but joined no party gets a different refusal from that of a member
  // whose party is not running.
  Conn loner = Login(9);
  EXPECT_EQ(Ask(loner, "<C12><Unit/></C12>"), Err("C12", "Not in party"));
}

TEST_F(net, NothingIsRelayedToComputerPlayers) {
  // The creator is the one human here, so there is nobody to relay to. The command must still
  // succeed, and the OK is all he hears although he also runs the computer seats.
  Lobby game = MakeGame({{1}, {-1, "IA"}, {-2, "IA"}, {-100, "Barbarian"}});
  EXPECT_EQ(Ask(game.creator, "<C12><Unit><Id>1</Id><Owner>-1</Owner></Unit></C12>"), Ok("C12"));
}

// A guest may act as himself alone; the creator may act as himself and as the computer seats, but
// not as another human. A missing owner or player is refused like a wrong one. For offers, C27 and
// C31, the actor is From; for answers, C28 and C32, it is To, because the answering side speaks.
// So the creator may send a C32 from 2 to -1, but user 2 may not answer an offer made to 3.
TEST_F(net, ActorsMustBeTheSender) {
  Lobby game = MakeGame({{1}, {2}, {3}, {-1, "IA"}, {-100, "Barbarian"}});
  const Conn& guest = game.guests[2];
  struct Case {
    // A pointer, so that the loop can tell by address whether the guest or the creator is
    // speaking.
    const Conn* sender;
    std::string command;
    bool allowed;
  } cases[] = {
      {&guest, "<C10><Id>4</Id><Owner>3</Owner><List></List></C10>", false},
      {&guest, "<C10><Id>4</Id><List></List></C10>", false},
      {&guest, "<C10><Id>4</Id><Owner>-1</Owner><List></List></C10>", false},
      {&game.creator, "<C10><Id>4</Id><Owner>-1</Owner><List></List></C10>", true},
      {&game.creator, "<C10><Id>4</Id><Owner>-100</Owner><List></List></C10>", true},
      {&game.creator, "<C10><Id>4</Id><Owner>3</Owner><List></List></C10>", false},
      {&guest, "<C29><FromUnit><Id>4</Id><Owner>3</Owner></FromUnit><Action>Attack</Action></C29>", false},
      {&guest, "<C30><Player><Id>3</Id></Player></C30>", false},
      {&guest, "<C12><Unit><Id>4</Id><Owner>3</Owner></Unit></C12>", false},
      {&guest, "<C12><Unit><Id>4</Id></Unit></C12>", false},
      {&guest, "<C12><Unit><Id>4</Id><Owner>-100</Owner></Unit></C12>", false},
      {&guest, "<C12><Unit><Id>4</Id><Owner>2</Owner></Unit></C12>", true},
      {&game.creator, "<C12><Unit><Id>4</Id><Owner>-100</Owner></Unit></C12>", true},
      {&guest, "<C13><City><Id>4</Id><Owner>3</Owner></City></C13>", false},
      {&guest, "<C13><City><Id>4</Id><Owner>-1</Owner></City></C13>", false},
      {&game.creator, "<C13><City><Id>4</Id><Owner>-1</Owner></City></C13>", true},
      {&game.creator, "<C13><City><Id>4</Id><Owner>3</Owner></City></C13>", false},
      {&guest, "<C43><CityOwner>2</CityOwner><City>1</City><SpiesOwner>3</SpiesOwner></C43>", false},
      {&guest, "<C35><From>3</From><Type>None</Type></C35>", false},
      {&game.creator, "<C35><From>-1</From><Type>None</Type></C35>", true},
      {&guest, "<C27 From=\"3\" To=\"1\" ><FromPlayer/><ToPlayer/></C27>", false},
      {&guest, "<C28 From=\"1\" To=\"3\" Accept=\"True\" ><FromPlayer/><ToPlayer/></C28>", false},
      {&guest, "<C31 From=\"3\" To=\"1\" ><Trade/></C31>", false},
      {&guest, "<C32 From=\"1\" To=\"3\" Accept=\"False\" ><Trade/></C32>", false},
      {&game.creator, "<C32 From=\"2\" To=\"-1\" Accept=\"False\" ><Trade/></C32>", true},
      {&guest, "<C25 Player=\"1\" />", false},
      {&guest, "<C36 Player=\"3\" />", false},
      {&guest, "<C44><SpyResult><FromPlayer>3</FromPlayer><ToPlayer>1</ToPlayer></SpyResult></C44>", false},
      {&guest, "<C44><SpyResult><ToPlayer>1</ToPlayer></SpyResult></C44>", false},
      {&guest, "<C44><SpyResult><FromPlayer>2</FromPlayer><ToPlayer>1</ToPlayer></SpyResult></C44>", true},
      {&game.creator, "<C44><SpyResult><FromPlayer>-1</FromPlayer><ToPlayer>2</ToPlayer></SpyResult></C44>",
       true},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(ParseMessage(c.command, doc));
    const std::string code = doc.document_element().name();
    TakeAll();
    Say(*c.sender, c.command);
    const std::vector<std::string> back = Take(*c.sender);
    // Picks a human other than the sender as the witness: user 3 when the guest speaks, the guest
    // when the creator does.
    const std::vector<std::string> others = Take(c.sender == &guest ? game.guests[3] : guest);
    if (c.allowed) {
      // An allowed command is only required not to end in this one refusal. Some relays give no
      // reply at all, so an empty inbox counts as success, and what the others receive is left to
      // other tests.
      EXPECT_TRUE(back.empty() || back.back() != Err(code, "Not allowed")) << c.command;
    } else {
      EXPECT_EQ(back, std::vector<std::string>{Err(code, "Not allowed")}) << c.command;
      EXPECT_TRUE(others.empty()) << c.command;
    }
  }
  // None of the commands may have cost anybody his seat, in particular the refused C36 that names
  // player 3.
  EXPECT_EQ(vardo.FindParty("P1")->players.size(), 5u);
}

// A record with a field given twice, or a root holding another record than its code names, is
// read differently by the server's check (the first copy) and the devices (the last): it is refused
// whole, however it is written (the quick reading or the full parser), and nobody hears of it.
TEST_F(net, MisshapenRecordsAreRefusedWhole) {
  Lobby game = MakeGame({{1}, {2}, {3}, {-1, "IA"}, {-100, "Barbarian"}});
  const Conn& guest = game.guests[2];
  // In the first command the leading Id is 2, the sender, and the later one is 3: a check of the
  // first copy alone would let it pass. Others repeat the whole record, put a City before the Unit
  // of a C12, or repeat a field that names no actor, such as Diplomacy. The last one holds no
  // record at all.
  const std::string forged[] = {
      "<C30><Player><Id>2</Id><Gold>1</Gold><Id>3</Id><Gold>4242</Gold></Player></C30>",
      "<C12><Unit><Id>4</Id><Owner>2</Owner><Owner>-100</Owner></Unit></C12>",
      "<C13><City><Id>4</Id><Owner>2</Owner><Owner>-1</Owner></City></C13>",
      "<C44><SpyResult><FromPlayer>2</FromPlayer><FromPlayer>3</FromPlayer></SpyResult></C44>",
      "<C29><FromUnit><Id>4</Id><Owner>2</Owner><Owner>3</Owner></FromUnit><Action>Attack</Action></C29>",
      "<C29><FromUnit><Id>4</Id><Owner>2</Owner></FromUnit><FromUnit><Id>5</Id><Owner>3</Owner></FromUnit>"
      "<Action>Attack</Action></C29>",
      "<C12><City><Id>4</Id><Owner>3</Owner></City><Unit><Id>4</Id><Owner>2</Owner></Unit></C12>",
      "<C16><Unit><Id>4</Id><Owner>2</Owner></Unit><Unit><Id>5</Id><Owner>3</Owner></Unit></C16>",
      "<C10><Id>4</Id><Owner>2</Owner><Owner>3</Owner><List><Point>1;1</Point></List></C10>",
      "<C26><From>2</From><To>3</To><Diplomacy>War</Diplomacy><Diplomacy>Ally</Diplomacy></C26>",
      "<C12></C12>",
  };
  for (const std::string& plain : forged) {
    const std::string code = plain.substr(1, 3);
    // A note after the root's tag sends it to the full parser.
    const std::string noted = "<" + code + "><!-- n -->" + plain.substr(5);
    for (const std::string& command : {plain, noted}) {
      TakeAll();
      Say(guest, command);
      EXPECT_EQ(Take(guest), std::vector<std::string>{Err(code, "Syntax error")}) << command;
      EXPECT_TRUE(Take(game.creator).empty()) << command;
      EXPECT_TRUE(Take(game.guests[3]).empty()) << command;
    }
  }
  // Lists repeat their items.
  const std::string city = "<C15><City><Id>1</Id><Owner>2</Owner><Trades><Trade><Turns>1</Turns></Trade>"
                           "<Trade><Turns>2</Turns></Trade></Trades><ConstructionQueue><Construction>"
                           "<Type>Unit</Type></Construction><Construction><Type>Unit</Type></Construction>"
                           "</ConstructionQueue></City></C15>";
  // The city above holds two Trade and two Construction elements inside their lists. The rule
  // against repeats must not reach into those, so the command is accepted and relayed once.
  TakeAll();
  EXPECT_EQ(Ask(guest, city), Ok("C15"));
  EXPECT_EQ(Take(game.guests[3]).size(), 1u);
}

// The commands of one read go out together, yet every member hears them in the order
// they were sent, refusals and the replies of other commands in their place.
TEST_F(net, CommandsOfOneReadKeepTheirOrder) {
  // The batch mixes accepted moves, moves and a city for another owner, text that is no XML and an
  // unknown code, so one bad command must not stop those after it.
  Lobby game = MakeGame(kThreeHumans);
  const Conn& guest = game.guests[2];
  const auto move = [](int id, int owner) {
    return "<C10><Id>" + std::to_string(id) + "</Id><Owner>" + std::to_string(owner) + "</Owner></C10>";
  };
  const std::string note = "<C35><From>2</From><Type>None</Type></C35>";
  const std::string read[] = {move(1, 2),
                              move(2, 3),
                              "<C12><Unit><Id>4</Id><Owner>2</Owner></Unit></C12>",
                              "<C13><City><Id>5</Id><Owner>3</Owner></City></C13>",
                              "not markup",
                              "<C99/>",
                              note,
                              move(3, 2),
                              move(4, 2)};
  // The views point into the strings of the array above, which therefore has to outlive the call.
  const std::vector<std::string_view> batch(std::begin(read), std::end(read));
  // Called directly with the whole batch, because handing over the commands one at a time would
  // not exercise the joint sending.
  vardo.Server_MessagesReceived(batch, guest);
  const std::vector<std::string> heard = {
      "<S10><Id>1</Id><Owner>2</Owner></S10>", "<S12><Unit><Id>4</Id><Owner>2</Owner></Unit></S12>",
      "<S35><From>2</From><Type>None</Type></S35>", "<S10><Id>3</Id><Owner>2</Owner></S10>",
      "<S10><Id>4</Id><Owner>2</Owner></S10>"};
  EXPECT_EQ(Take(game.creator), heard);
  EXPECT_EQ(Take(game.guests[3]), heard);
  // Of the nine commands, four leave a reply: the move for owner 3 and the city for owner 3 are
  // refused, the unit and the notification get OK. The accepted moves are silent, and so are the
  // unreadable text and the unknown code.
  EXPECT_EQ(Take(guest), (std::vector<std::string>{Err("C10", "Not allowed"), Ok("C12"),
                                                   Err("C13", "Not allowed"), Ok("C35")}));

  // A command that takes the sender out of its party ends the relays queued before it.
  const std::string leaving[] = {move(5, 2), "<C07/>", move(6, 2)};
  vardo.Server_MessagesReceived(std::vector<std::string_view>(std::begin(leaving), std::end(leaving)), guest);
  EXPECT_EQ(Take(game.guests[3]),
            (std::vector<std::string>{"<S10><Id>5</Id><Owner>2</Owner></S10>", "<S03 Id=\"2\"/>"}));
  EXPECT_EQ(Take(guest), (std::vector<std::string>{"<C07 Status=\"OK\" />", Err("C10", "Not in party")}));
}

TEST_F(net, UpdateUnitKeepsLastOwner) {
  // LastOwner is the one attribute of the command carried over here, and Sender is added to it;
  // without a LastOwner, none is made up. Both forms are compared as literal text, including the
  // blank before the bracket that only the form with LastOwner has.
  Lobby game = MakeGame(kThreeHumans);
  Say(game.guests[2], "<C16 LastOwner=\"3\"><Unit><Id>4</Id></Unit></C16>");
  EXPECT_EQ(One(game.creator), "<S16 LastOwner=\"3\" Sender=\"2\" ><Unit><Id>4</Id></Unit></S16>");
  Say(game.guests[2], "<C16><Unit><Id>4</Id></Unit></C16>");
  EXPECT_EQ(One(game.creator), "<S16 Sender=\"2\"><Unit><Id>4</Id></Unit></S16>");
  // Both updates are accepted although their units name no owner, which a C12 would not get away
  // with.
  EXPECT_EQ(Take(game.guests[2]), (std::vector<std::string>{Ok("C16"), Ok("C16")}));
}

// The devices judge a change of a city, a unit or a treaty by who sent it: the relay names the
// sender as the server knows him, whatever the command claimed.
TEST_F(net, UpdatesDeletionsAndTreatiesNameTheirSender) {
  Lobby game = MakeGame(kThreeHumans);
  // Each pair is the command as user 2 sends it and the exact text the others get. A Sender of 3
  // or 1 in the command has to come out as 2, while a LastOwner is passed on as it was given.
  const std::string cases[][2] = {
      {"<C15><City><Id>1</Id></City></C15>", "<S15 Sender=\"2\"><City><Id>1</Id></City></S15>"},
      {"<C15 Sender=\"3\"><City><Id>1</Id></City></C15>", "<S15 Sender=\"2\"><City><Id>1</Id></City></S15>"},
      {"<C16 Sender=\"1\"><Unit><Id>4</Id></Unit></C16>", "<S16 Sender=\"2\"><Unit><Id>4</Id></Unit></S16>"},
      {"<C16 LastOwner=\"1\" Sender=\"1\"><Unit><Id>4</Id></Unit></C16>",
       "<S16 LastOwner=\"1\" Sender=\"2\" ><Unit><Id>4</Id></Unit></S16>"},
      // Deletions too: a device judges the loss of another's unit or city by who sent it.
      {"<C17 Sender=\"3\"><Id>4</Id><Owner>3</Owner></C17>", "<S17 Sender=\"2\"><Id>4</Id><Owner>3</Owner></S17>"},
      {"<C18><Id>1</Id><Owner>3</Owner></C18>", "<S18 Sender=\"2\"><Id>1</Id><Owner>3</Owner></S18>"},
      // And a treaty, which is only one of its two sides' to change.
      {"<C26><From>3</From><To>1</To><Diplomacy>War</Diplomacy></C26>",
       "<S26 Sender=\"2\"><From>3</From><To>1</To><Diplomacy>War</Diplomacy></S26>"},
  };
  for (const auto& c : cases) {
    Say(game.guests[2], c[0]);
    EXPECT_EQ(One(game.creator), c[1]) << c[0];
    EXPECT_EQ(One(game.guests[3]), c[1]) << c[0];
    // The sender's own reply is still waiting in his inbox.
    TakeAll();
  }
}

TEST_F(net, EndOfTurnPassesAndWraps) {
  Lobby game = MakeGame({{1}, {2}, {-1, "IA"}});
  const Conn& guest = game.guests[2];
  // The player who ended the turn gets the same S25 as the others, so both humans are checked
  // after each step.
  auto everyone = [&](const std::string& message) {
    EXPECT_EQ(One(game.creator), message);
    EXPECT_EQ(One(guest), message);
  };
  // User 2 names himself correctly and is still refused, since the turn is with user 1: being the
  // actor is not enough for C25.
  EXPECT_EQ(Ask(guest, "<C25 Player=\"2\" />"), Err("C25", "Not allowed"));
  Say(game.creator, "<C25 Player=\"1\" />");
  everyone("<S25><Player>2</Player></S25>");
  // The same command that was accepted a moment ago is now refused, so a repeated end of turn
  // cannot skip user 2.
  EXPECT_EQ(Ask(game.creator, "<C25 Player=\"1\" />"), Err("C25", "Not allowed"));
  Say(guest, "<C25 Player=\"2\" />");
  everyone("<S25><Player>-1</Player></S25>");
  // The creator's device ends its computer players' turns; the last slot wraps to the first.
  Say(game.creator, "<C25 Player=\"-1\" />");
  everyone("<S25><Player>1</Player></S25>");
}

// A guest who is eliminated loses his seat in the list of players. The turn moves on only when it
// was his, and an S36 goes out in each case.
TEST_F(net, EliminatingAPlayer) {
  Lobby game = MakeGame({{1}, {2}, {3}, {4}});
  Say(game.creator, "<C25 Player=\"1\" />");  // 2 in action
  TakeAll();
  // The player in action is eliminated: the turn goes to the next seat, and
  // only those still in the party hear whose it is.
  Say(game.guests[2], "<C36 Player=\"2\" />");
  // The eliminated player still gets the S36 about himself, after his OK, but not the S25 that
  // follows it for the others.
  EXPECT_EQ(Take(game.guests[2]), (std::vector<std::string>{Ok("C36"), "<S36 Player=\"2\" />"}));
  EXPECT_EQ(Take(game.guests[3]),
            (std::vector<std::string>{"<S36 Player=\"2\" />", "<S25><Player>3</Player></S25>"}));
  TakeAll();
  // The creator may eliminate another human. Player 4 is not in action, so no S25 follows the S36.
  Say(game.creator, "<C36 Player=\"4\" />");
  EXPECT_EQ(Take(game.creator), (std::vector<std::string>{Ok("C36"), "<S36 Player=\"4\" />"}));
  EXPECT_EQ(Take(game.guests[3]), (std::vector<std::string>{"<S36 Player=\"4\" />"}));
  const auto party = vardo.FindParty("P1");
  // Seats 2 and 4 are gone, which leaves users 1 and 3, with the turn still at 3.
  ASSERT_EQ(party->players.size(), 2u);
  EXPECT_EQ(party->playerInAction->UserId(), 3);
  // An unknown id is announced and changes nothing.
  Say(game.creator, "<C36 Player=\"77\" />");
  EXPECT_EQ(Take(game.creator), (std::vector<std::string>{Ok("C36"), "<S36 Player=\"77\" />"}));
  EXPECT_EQ(party->players.size(), 2u);
  EXPECT_EQ(Ask(game.guests[2], "<C12><Unit/></C12>"), Err("C12", "Not in party"));
}

// Unlike a guest, the eliminated creator keeps his seat and his connection to the party, because
// the computer seats depend on them. The turn passes him over from then on.
TEST_F(net, AnEliminatedCreatorNeverPlaysAgain) {
  Lobby game = MakeGame({{1}, {2}, {-1, "IA"}});
  const Conn& guest = game.guests[2];
  Say(game.creator, "<C36 Player=\"1\" />");
  EXPECT_EQ(Take(guest), (std::vector<std::string>{"<S36 Player=\"1\" />", "<S25><Player>2</Player></S25>"}));
  const auto party = vardo.FindParty("P1");
  // All three seats remain, where an eliminated guest's would have been removed.
  EXPECT_EQ(party->players.size(), 3u);
  TakeAll();
  Say(guest, "<C25 Player=\"2\" />");
  EXPECT_EQ(One(guest), "<S25><Player>-1</Player></S25>");
  // The creator's device still serves the computer player, and the turn skips its seat.
  Say(game.creator, "<C10><Id>1</Id><Owner>-1</Owner><List></List></C10>");
  EXPECT_EQ(One(guest), "<S10><Id>1</Id><Owner>-1</Owner><List></List></S10>");
  Say(game.creator, "<C25 Player=\"-1\" />");
  // After the last seat the turn would wrap to user 1; it goes on to user 2 instead.
  EXPECT_EQ(One(guest), "<S25><Player>2</Player></S25>");
  // Its seat is neither free for strangers nor holding up the party.
  Say(guest, "<C19><Status>Loading</Status></C19>");
  Say(guest, "<C19><Status>Ready</Status></C19>");
  // The guest's Ready alone has to be enough, since the eliminated creator sends no status here.
  EXPECT_EQ(party->status, PartyStatusEnum::Playing);
}

TEST_F(net, Propositions) {
  Lobby game = MakeGame({{1}, {2}, {3}, {-1, "IA"}, {-100, "Barbarian"}});
  const Conn& two = game.guests[2];
  const std::string offer = "<FromPlayer><Gold>5</Gold></FromPlayer><ToPlayer><Gold>0</Gold></ToPlayer>";
  // An offer goes to its To side alone, and the S27 carries the children without the root's From
  // and To.
  EXPECT_EQ(Ask(two, "<C27 From=\"2\" To=\"3\" >" + offer + "</C27>"), Ok("C27"));
  EXPECT_EQ(One(game.guests[3]), "<S27>" + offer + "</S27>");
  EXPECT_TRUE(Take(game.creator).empty());
  // The creator answers for its computer players.
  EXPECT_EQ(Ask(two, "<C27 From=\"2\" To=\"-1\" >" + offer + "</C27>"), Ok("C27"));
  EXPECT_EQ(One(game.creator), "<S27>" + offer + "</S27>");
  // An answer keeps the From and To of the offer, so it travels the other way: sent for -1, it is
  // delivered to From, user 2.
  Say(game.creator, "<C28 From=\"2\" To=\"-1\" Accept=\"False\" >" + offer + "</C28>");
  EXPECT_EQ(One(game.creator), Ok("C28"));
  EXPECT_EQ(One(two), "<S28 Accept=\"False\" From=\"2\" To=\"-1\" >" + offer + "</S28>");
  // Accept is written lower case here and must reach the other side as "True".
  Say(game.guests[3], "<C32 From=\"2\" To=\"3\" Accept=\"true\" ><Trade><NbTurns>3</NbTurns></Trade></C32>");
  EXPECT_EQ(One(two), "<S32 Accept=\"True\" From=\"2\" To=\"3\" ><Trade><NbTurns>3</NbTurns></Trade></S32>");
  EXPECT_EQ(One(game.guests[3]), Ok("C32"));

  EXPECT_EQ(Ask(two, "<C31 From=\"2\" To=\"9\" ><Trade/></C31>"), ErrBlank("C31", "Unknown Player"));
  // The Barbarian seat exists, so the player is not unknown, but unlike -1 it cannot be offered a
  // trade.
  EXPECT_EQ(Ask(two, "<C31 From=\"2\" To=\"-100\" ><Trade/></C31>"), Err("C31", "Internal error"));
  // Dropping user 3 pauses the party. An offer to him then fails with the same internal error, not
  // with the refusal that a party not running gives in its lobby.
  Drop(game.guests[3]);
  TakeAll();
  ASSERT_EQ(vardo.FindParty("P1")->status, PartyStatusEnum::Paused);
  EXPECT_EQ(Ask(two, "<C31 From=\"2\" To=\"3\" ><Trade/></C31>"), Err("C31", "Internal error"));
}

// Without a To, a notification goes to the other humans; with one, to that player alone. One for a
// computer player gets its OK and is delivered to nobody, whereas an offer to the same seat goes
// to the creator.
TEST_F(net, Notifications) {
  Lobby game = MakeGame({{1}, {2}, {3}, {-1, "IA"}});
  const std::string body =
      "<Type>None</Type><FromObjId>1</FromObjId><ToObjId>2</ToObjId><Pt>1;1</Pt><ObjId>0</ObjId>";
  Say(game.guests[2], "<C35><From>2</From>" + body + "</C35>");
  EXPECT_EQ(One(game.guests[2]), Ok("C35"));
  EXPECT_EQ(One(game.creator), "<S35><From>2</From>" + body + "</S35>");
  EXPECT_EQ(One(game.guests[3]), "<S35><From>2</From>" + body + "</S35>");
  Take(game.guests[2]);
  Say(game.guests[2], "<C35><From>2</From><To>3</To>" + body + "</C35>");
  EXPECT_EQ(One(game.guests[3]), "<S35><From>2</From><To>3</To>" + body + "</S35>");
  EXPECT_TRUE(Take(game.creator).empty());
  Take(game.guests[2]);
  Say(game.guests[2], "<C35><From>2</From><To>-1</To>" + body + "</C35>");
  EXPECT_EQ(One(game.guests[2]), Ok("C35"));
  EXPECT_TRUE(Take(game.creator).empty());
  EXPECT_TRUE(Take(game.guests[3]).empty());
}

// The same configuration is refused in the lobby and accepted once C03 has begun the start, and
// even then from the creator alone.
TEST_F(net, WorldConfigDuringInitialization) {
  Lobby lobby = MakeLobby(kThreeHumans);
  const std::string config = "<C11><WorldParam><Climat>Normal</Climat></WorldParam><Maps></Maps></C11>";
  EXPECT_EQ(Ask(lobby.creator, config), Err("C11", "Not allowed"));
  Say(lobby.creator, "<C03/>");
  TakeAll();
  EXPECT_EQ(Ask(lobby.guests[2], config), Err("C11", "Not allowed"));
  EXPECT_EQ(Ask(lobby.creator, config), Ok("C11"));
  EXPECT_EQ(One(lobby.guests[2]), "<S11><WorldParam><Climat>Normal</Climat></WorldParam><Maps></Maps></S11>");
}

// The one who leaves was in action, so the others hear first that he is gone and then whose turn
// it is. He himself gets only the answer to his C07.
TEST_F(net, LeavingARunningGamePassesTheTurnOn) {
  Lobby game = MakeGame(kThreeHumans);
  Say(game.creator, "<C25 Player=\"1\" />");  // 2 in action
  TakeAll();
  Say(game.guests[2], "<C07/>");
  EXPECT_EQ(Take(game.guests[3]),
            (std::vector<std::string>{"<S03 Id=\"2\"/>", "<S25><Player>3</Player></S25>"}));
  EXPECT_EQ(Take(game.guests[2]), std::vector<std::string>{"<C07 Status=\"OK\" />"});
  // The freed seat is skipped from now on.
  Say(game.guests[3], "<C25 Player=\"3\" />");
  // User 3's end of turn wraps to 1, and user 1's then passes the empty seat 2 and comes back to
  // 3. The inbox holds both S25 messages, so the last one is looked at.
  Say(game.creator, "<C25 Player=\"1\" />");
  EXPECT_EQ(Take(game.guests[3]).back(), "<S25><Player>3</Player></S25>");
}

// Members of several parties play at once while others list parties: every
// move reaches every other member once and every passed turn reaches everyone.
TEST_F(net, ConcurrentPartiesStayConsistent) {
  // Three parties of four members with 150 rounds each: every member sends 150 moves and tries 150
  // times to end a turn.
  constexpr int kParties = 3, kMembers = 4, kMoves = 150;
  std::vector<Lobby> games;
  std::vector<std::pair<int, Conn>> members;
  for (int p = 0; p < kParties; ++p) {
    std::vector<Seat> seats;
    for (int m = 0; m < kMembers; ++m) seats.push_back({100 * (p + 1) + m});
    // Party 0 gets the ids 100 to 103, party 1 the ids 200 to 203, and so on. Dividing an id by
    // 100 thus gives its party's number plus one, which the check at the end relies on.
    games.push_back(MakeGame(seats, "G" + std::to_string(p)));
    members.emplace_back(seats[0].id, games.back().creator);
    for (auto& [id, guest] : games.back().guests) members.emplace_back(id, guest);
  }
  Conn lister = Login(9);
  std::vector<std::thread> threads;
  for (auto& [id, conn] : members) {
    // The names from the structured binding are copied into the thread under the same names, so no
    // thread depends on the loop's variables.
    threads.emplace_back([this, id = id, conn = conn] {
      const std::string own = std::to_string(id);
      for (int i = 0; i < kMoves; ++i) {
        Say(conn, "<C10><Id>" + std::to_string(i) + "</Id><Owner>" + own + "</Owner><List></List></C10>");
        // Sent whether or not it is this member's turn. How many attempts succeed depends on how
        // the threads run, so the test counts the refusals instead of expecting a fixed number.
        Say(conn, "<C25 Player=\"" + own + "\" />");
      }
    });
  }
  threads.emplace_back([this, lister] {
    for (int i = 0; i < kMoves; ++i) {
      Say(lister, "<C00/>");
      Say(lister, "<C33/>");
    }
  });
  // The inboxes are read only after all threads have ended, so nothing more can arrive while they
  // are counted.
  for (auto& t : threads) t.join();

  for (int p = 0; p < kParties; ++p) {
    std::vector<std::vector<std::string>> inboxes;
    int refused = 0;
    for (auto& [id, conn] : members) {
      if (id / 100 != p + 1) continue;
      inboxes.push_back(Take(conn));
      refused += static_cast<int>(
          std::count(inboxes.back().begin(), inboxes.back().end(), Err("C25", "Not allowed")));
    }
    // The refusals of all four members have to be added up before any inbox can be judged, hence
    // two loops. With 600 attempts and, say, 520 refusals, 80 turns were passed, and each member
    // must hold exactly 80 S25 messages, his own included.
    const long passed = static_cast<long>(kMembers) * kMoves - refused;
    for (const auto& inbox : inboxes) {
      const auto moves = std::count_if(inbox.begin(), inbox.end(),
                                       [](const std::string& m) { return m.rfind("<S10>", 0) == 0; });
      const auto turns = std::count_if(inbox.begin(), inbox.end(),
                                       [](const std::string& m) { return m.rfind("<S25>", 0) == 0; });
      // A member gets the moves of the three others but not his own: 3 times 150, that is 450. A
      // lost relay or one delivered twice changes the number.
      EXPECT_EQ(moves, (kMembers - 1) * kMoves);
      EXPECT_EQ(turns, passed);
    }
  }
}

}  // namespace
}  // namespace tarnwick::shared::net::testing
