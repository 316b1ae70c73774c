// What each command puts on the wire, what is never sent, and what a stand-in server's broken
// or hostile input does to the client.
#include "ClientFixture.h"

#include <functional>

#include "model/HexWorldParam.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/XmlText.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Spy.h"

namespace client_test {
namespace {

using tarnwick::shared::net::NetGameLocationEnum;
using tarnwick::shared::net::Party;
using tarnwick::shared::net::PartyMode;
using tarnwick::shared::net::PartyStatusEnum;

TEST_F(net, CommandsCarryTheirExactText) {
  auto& c = NewClient(11, 0);
  StandInServer server;
  c.port = server.port();
  ASSERT_TRUE(c.Connect("127.0.0.1"));
  ASSERT_TRUE(server.WaitForClient());
  // The hand-shake has to be taken out of the log here: the later reads ask for an empty head,
  // which matches any line, and would otherwise get this one first.
  EXPECT_EQ(server.received.TakeOrFail("<C06>"),
            "<C06><Id>11</Id><Name><![CDATA[User11]]></Name><Version>1.20</Version></C06>");
  Receive(c, "<C02 Status=\"OK\"><Id>p</Id></C02>");  // in a party from here on
  ASSERT_TRUE(c.CurrentParty());

  Session().userPlayer = ann;
  Unit* warrior = AddUnit(ann, 1, HexPoint(1, 1));
  Unit* enemy = AddUnit(bob, 7, HexPoint(2, 1));
  City* annCity = AddCity(ann, 3, HexPoint(3, 3));
  City* bobCity = AddCity(bob, 4, HexPoint(5, 5));
  PlayersDiplomacyProposition props;
  props.player1 = std::make_shared<DiplomacyProposition>();
  props.player1->player = ann;
  props.player1->gold = 12;
  props.player2 = std::make_shared<DiplomacyProposition>();
  props.player2->player = bob;
  CommercialExchange comm;
  comm.withUnit = warrior;
  comm.fromCity.city = annCity;
  comm.toCity.city = bobCity;
  // Read from text and expected back in the same form in the C40 case below, which checks parsing
  // and writing of the date together.
  const auto date = tarnwick::shared::net::xml::ParseDate("2027-01-02T10:30:00Z", "date");

  struct Case {
    std::function<void()> send;
    std::string text;
  };
  // The cases run in order and share the client, the session and the units above, so a case that
  // changes one of these changes it for the cases after it.
  const Case cases[] = {
      {[&] { c.GetOpenParties(); }, "<C00/>"},
      {[&] { c.JoinParty("a\" Evil=\"1"); }, "<C02 Id=\"a&quot; Evil=&quot;1\" />"},
      {[&] { c.StartParty(); }, "<C03/>"},
      {[&] { c.ExitParty(); }, "<C07/>"},
      {[&] { c.RejectPlayer(bob); }, "<C08 Id=\"22\" />"},
      {[&] {
         // SendPlayerStatus takes no argument: the status it sends is the one held by the client's
         // own player record, so it is set there first.
         c.player->status = PlayerStatusEnum::Ready;
         c.SendPlayerStatus();
       },
       "<C19><Status>Ready</Status></C19>"},
      {[&] { c.SendPartyDetails("a###b", 0); },
       "<C23 Player=\"0\"><SavedGame><![CDATA[a###b]]></SavedGame></C23>"},
      {[&] { c.SetCivilization(CivilizationEnum::English); },
       "<C24><Civilization>English</Civilization></C24>"},
      {[&] { c.GetLostParty(); }, "<C33/>"},
      {[&] { c.ReconnectParty("p"); }, "<C34 Id=\"p\" />"},
      {[&] { c.MoveUnit(*warrior, std::vector<HexPoint>{}); },
       "<C10><Id>1</Id><Owner>11</Owner><List></List></C10>"},
      {[&] { c.MoveUnit(*warrior, HexPoint(4, 5)); },
       "<C10><Id>1</Id><Owner>11</Owner><List><Point>4;5</Point></List></C10>"},
      {[&] { c.DeleteUnit(*enemy); }, "<C17><Id>7</Id><Owner>22</Owner></C17>"},
      {[&] { c.DeleteCity(*bobCity); }, "<C18><Id>4</Id><Owner>22</Owner></C18>"},
      {[&] { c.EndOfTurn(*ann); }, "<C25 Player=\"11\" />"},
      {[&] { c.UpdateDiplomacy(*ann, *bob, DiplomacyTypeEnum::War); },
       "<C26><From>11</From><To>22</To><Diplomacy>War</Diplomacy></C26>"},
      {[&] { c.SendResponseForDiplomacyProposition(false, props); },
       "<C28 From=\"11\" To=\"22\" Accept=\"False\" ></C28>"},
      {[&] { c.InitBattle(warrior, nullptr, bobCity, UnitActionEnum::Bombarde); },
       "<C29><FromUnit><Id>1</Id><Owner>11</Owner></FromUnit><ToCity><Id>4</Id><Owner>22</Owner></ToCity>"
       "<Action>Bombarde</Action></C29>"},
      {[&] {
         // The null third argument leaves no element in the text, while the zero after the 3 is
         // still written out as ToObjId 0.
         c.SendNotification(NotificationTypeEnum::WWConstructedByOther, *ann, nullptr, 3, 0, HexPoint(3, 3),
                            5);
       },
       "<C35><From>11</From><Type>WWConstructedByOther</Type><FromObjId>3</FromObjId><ToObjId>0</ToObjId>"
       "<Pt>3;3</Pt><ObjId>5</ObjId></C35>"},
      {[&] { c.EliminatePlayer(*ann); }, "<C36 Player=\"11\" />"},
      {[&] { c.SetCitySpy(*bobCity); },
       "<C43><CityOwner>22</CityOwner><City>4</City><SpiesOwner>11</SpiesOwner><NbSpies>0</NbSpies>"
       "<Action>Nothing</Action><NbTurns>0</NbTurns></C43>"},
      {[&] { c.GetOnlineParties(); }, "<C37/>"},
      {[&] { c.GetOnlinyParty(); }, "<C38/>"},
      {[&] { c.GetPartyStatus(); }, "<C39/>"},
      {[&] { c.SetPartyInvitation("p", std::nullopt, std::nullopt); }, "<C40><PartyId>p</PartyId></C40>"},
      {[&] { c.SetPartyInvitation("p", date, true); },
       "<C40><PartyId>p</PartyId><InvitationDate>2027-01-02T10:30:00Z</InvitationDate><Status>Accepted</"
       "Status></C40>"},
      {[&] { c.GetPartyInvitation("p"); }, "<C41 PartyId=\"p\"/>"},
  };
  // The empty head takes the oldest line whatever it is, so a wrong command fails the comparison
  // at once instead of waiting out the five seconds for a line that matches.
  for (const Case& test : cases) {
    test.send();
    EXPECT_EQ(server.received.TakeOrFail(""), test.text);
  }

  // Records go whole; their layouts are the records' own.
  c.UpdateUnit(*warrior);
  // rfind with position 0 can match only at the start, so this is a prefix test: a result of 0
  // means the text begins that way, and the rest of the record is left unchecked.
  EXPECT_EQ(server.received.TakeOrFail("").rfind("<C16><Unit><Id>1</Id>", 0), 0u);
  // The optional second argument becomes the LastOwner attribute; without it, as just above, the
  // tag has none.
  c.UpdateUnit(*warrior, 22);
  EXPECT_EQ(server.received.TakeOrFail("").rfind("<C16 LastOwner=\"22\"><Unit>", 0), 0u);
  c.SendResponseForTradeProposition(false, comm);
  const std::string refused = server.received.TakeOrFail("");
  EXPECT_EQ(refused.rfind("<C32 From=\"11\" To=\"22\" Accept=\"False\" ><Trade>", 0), 0u) << refused;
  c.SendDiplomacyProposition(props);
  EXPECT_EQ(server.received.TakeOrFail("").rfind(
                "<C27 From=\"11\" To=\"22\" ><FromPlayer><Id>11</Id><Gold>12</Gold>", 0),
            0u);

  // The world's islands, each once, and none of no size.
  PartyOfSession().party = std::make_shared<Party>();
  // SendWorldConfig takes no argument and works from the session's party, so both the party and
  // its world parameters are put in place before the call.
  PartyOfSession().party->worldParam = std::make_shared<tarnwick::shared::hex::HexWorldParam>();
  c.hooks.islandMaps = [] {
    tarnwick::shared::hex::IslandLine a, b, none;
    a.id = 1;
    b.id = 2;
    none.id = 3;
    none.size = tarnwick::shared::hex::HexMapSizeEnum::Nothing;
    return std::vector{a, b, a, none};
  };
  c.SendWorldConfig();
  {
    pugi::xml_document config;
    tarnwick::shared::net::xml::Load(config, server.received.TakeOrFail("<C11>"));
    const pugi::xml_node maps = config.child("C11").child("Maps");
    // Something other than the maps must come first in C11, so the message cannot consist of the
    // island list alone.
    EXPECT_TRUE(config.child("C11").first_child().name() != std::string("Maps"));
    // The hook returns ids 1, 2, 1 and 3. The second 1 is a repeat and 3 has size Nothing, which
    // leaves two children.
    EXPECT_EQ(std::distance(maps.children().begin(), maps.children().end()), 2);
  }

  // A text that would end its CDATA section reads back whole.
  c.SendMessageToAllPlayers("a]]>b<c>");
  // The message is compared after parsing and not as raw text, because a "]]>" cannot stand inside
  // one CDATA section and the test leaves open how the writer divides it.
  pugi::xml_document doc;
  tarnwick::shared::net::xml::Load(doc, server.received.TakeOrFail("<C42>"));
  EXPECT_EQ(tarnwick::shared::net::xml::Text(doc.child("C42").child("Message")), "a]]>b<c>");
}

// Silence is proved without waiting: every refused command is called first, then one that is
// allowed, and the allowed one must be the first text the server logs after the hand-shake.
TEST_F(net, CommandsOutOfPlaceSendNothing) {
  auto& c = NewClient(11, 0);
  StandInServer server;
  c.port = server.port();
  ASSERT_TRUE(c.Connect("127.0.0.1"));
  ASSERT_TRUE(server.WaitForClient());
  server.received.TakeOrFail("<C06>");
  Unit* warrior = AddUnit(ann, 1, HexPoint(1, 1));
  City* city = AddCity(ann, 3, HexPoint(3, 3));

  // In no party.
  c.StartParty();
  c.ExitParty();
  c.RejectPlayer(bob);
  c.UpdateParty();
  c.MoveUnit(*warrior, HexPoint(2, 2));
  c.CreateUnit(*warrior);
  c.CreateCity(*city);
  c.UpdateCity(*city);
  c.DeleteUnit(*warrior);
  c.EliminatePlayer(*ann);
  c.InitBattle(warrior, nullptr, city, UnitActionEnum::Attack);
  // In a party: creating another one, rejecting nobody or as a joined device, eliminating
  // another player from a joined device, and ending a turn of a standalone game.
  Receive(c, "<C02 Status=\"OK\"><Id>p</Id></C02>");
  c.CreateParty(*AnnsParty(), false);
  c.RejectPlayer(nullptr);
  // As a joined device, Ann may neither reject Bob nor eliminate him; userPlayer is set to her so
  // that Bob counts as another player.
  PartyOfSession().partyMode = PartyMode::Joined;
  Session().userPlayer = ann;
  c.RejectPlayer(bob);
  c.EliminatePlayer(*bob);
  // The creator's role is put back so that the joined role cannot be what keeps the end of turn
  // from being sent; the standalone location is.
  PartyOfSession().partyMode = PartyMode::Created;
  Session().netGameLocation = NetGameLocationEnum::Standalone;
  c.EndOfTurn(*ann);

  // GetLostParty works in this state, and the connection keeps its order, so any text sent by the
  // calls above would be taken here in place of C33.
  c.GetLostParty();
  EXPECT_EQ(server.received.TakeOrFail(""), "<C33/>");
}

// The message names the player whose turn ends, but the save inside it must already hold the next
// one. EndOfTurn therefore has to move playerTurn on before it calls saveNetGame; a save made
// earlier would give the turn back to the player who just finished.
TEST_F(net, AnOnlineEndOfTurnSavesTheGameWithTheNextPlayerInIt) {
  auto& c = NewClient(11, 0);
  StandInServer server;
  c.port = server.port();
  ASSERT_TRUE(c.Connect("127.0.0.1"));
  ASSERT_TRUE(server.WaitForClient());
  server.received.TakeOrFail("<C06>");
  Session().netGameLocation = NetGameLocationEnum::Wan;
  Session().turnNumber = 7;
  Session().playerTurn = cid;  // the last of three
  Player* turnAtSave = nullptr;
  // The hook notes whose turn the session shows at the moment of saving, which the text on the
  // wire cannot tell.
  c.hooks.saveNetGame = [&turnAtSave] {
    turnAtSave = Session().playerTurn;
    return std::string("saved###game");
  };
  c.EndOfTurn(*cid);
  EXPECT_EQ(server.received.TakeOrFail(""),
            "<C25 Player=\"-1\" Turn=\"7\" ><Save><![CDATA[saved###game]]></Save></C25>");
  // Cid is the last of three, so the turn wraps round to Ann. The message has arrived by now, so
  // the hook has run.
  EXPECT_EQ(turnAtSave, ann);
  EXPECT_EQ(Session().playerTurn, ann);
}

// The camera goes to the attacker when this device created the party, the attacker is a computer
// player, and the hex is either seen or not under fog of war. The client never connects: only the
// lookAtUnit hook is watched.
TEST_F(net, TheCreatorWatchesTheFightsOfItsComputerPlayers) {
  struct Case {
    PartyMode mode;
    Player* attacker;
    bool seen;
    bool fog;
    bool looks;
  };
  auto& c = NewClient(11, 0);
  Session().userPlayer = ann;
  Session().worldParam = std::make_unique<tarnwick::shared::hex::HexWorldParam>();
  ann->hexVisibility.assign(8, std::vector<bool>(8, false));
  // The first row meets every condition. The second hides the hex under fog and the third lifts
  // the fog, so the hex may stay unseen; the fourth has a human attacker and the fifth a joined
  // device.
  const Case cases[] = {
      {PartyMode::Created, cid, true, true, true},   {PartyMode::Created, cid, false, true, false},
      {PartyMode::Created, cid, false, false, true}, {PartyMode::Created, bob, true, true, false},
      {PartyMode::Joined, cid, true, false, false},
  };
  for (const Case& test : cases) {
    Unit* attacker = AddUnit(test.attacker, 50, HexPoint(2, 3));
    Unit* looked = nullptr;
    // Set anew on each pass, because it captures that pass's own variable by reference.
    c.hooks.lookAtUnit = [&looked](Unit* u) { looked = u; };
    PartyOfSession().partyMode = test.mode;
    Session().worldParam->useFogOfWar = test.fog;
    // The indexes are the two coordinates of the attacker's position, 2 and 3; the other hexes
    // stay hidden.
    ann->hexVisibility[2][3] = test.seen;
    c.InitBattle(attacker, nullptr, nullptr, UnitActionEnum::Attack);
    EXPECT_EQ(looked, test.looks ? attacker : nullptr) << test.attacker->name << " seen " << test.seen;
  }
  // The session is global and outlives this test, so the world parameters put into it are taken
  // out again.
  Session().worldParam.reset();
}

// The command is given straight after Connect, before the test knows that the server has accepted
// the client. The order depends on thread timing, hence twenty attempts, each with a new client
// and server.
TEST_F(net, TheHandshakeGoesAheadOfTheFirstCommand) {
  // The lobby creates its party the moment the connection stands.
  for (int attempt = 0; attempt < 20; ++attempt) {
    auto& c = NewClient(11, 0);
    StandInServer server;
    c.port = server.port();
    ASSERT_TRUE(c.Connect("127.0.0.1"));
    c.CreateParty(*AnnsParty(), true);
    ASSERT_TRUE(server.WaitForClient());
    EXPECT_EQ(server.received.TakeOrFail("").rfind("<C06>", 0), 0u);
    EXPECT_EQ(server.received.TakeOrFail(""), "<C04 OnlinePartyId=\"party-1\" />");
    // Nothing is expected, so the whole wait is spent each time: 20 times 50 ms, about one second
    // for the test.
    EXPECT_EQ(server.received.Take("", 50ms), std::nullopt) << "a second hand-shake";
    // The client goes while its server still stands, and the next attempt starts with none left
    // over. The reference c must not be used after this.
    clients.clear();
  }
}

TEST_F(net, ConnectionFailuresAreReportedAsSuch) {
  auto& c = NewClient(11, 0);
  // No transport yet, then nothing listening.
  VardoClient bare;
  EXPECT_FALSE(bare.Connect("127.0.0.1"));
  EXPECT_FALSE(bare.GetOpenParties());
  bare.Disconnect();
  EXPECT_FALSE(c.GetOpenParties());
  int closedPort = 0;
  {
    // A server is opened and closed only to learn a port number on which nothing listens any more.
    StandInServer gone;
    closedPort = gone.port();
  }
  c.port = closedPort;
  EXPECT_FALSE(c.Connect("127.0.0.1"));
  EXPECT_FALSE(c.Connect("not an address"));
  EXPECT_FALSE(c.IsConnected());
  // A failed attempt is told by the return value alone and raises no event, not even a
  // disconnection.
  EXPECT_TRUE(LinesOf(c).Drain().empty());
}

TEST_F(net, HostileServerInputNeverBringsTheClientDown) {
  auto& c = NewClient(11, 0);
  StandInServer server;
  c.port = server.port();
  // The limit lies between the two long inputs below: 3000 characters pass it and reach the
  // parser, while the last message, 8024 characters with its tags, does not.
  c.client()->maxMessageSize = 4096;
  ASSERT_TRUE(c.Connect("127.0.0.1"));
  ASSERT_TRUE(server.WaitForClient());
  Lines& events = LinesOf(c);

  // Broken text, bytes that are not UTF-8, numbers past any int, and names of nothing known: each
  // is dropped and the connection goes on.
  for (const std::string& text :
       {std::string("<S25><Player>"), std::string("\xff\xfe<S25/>"),
        std::string("<S25><Player>99999999999</Player></S25>"),
        std::string("<S10><Id>1</Id><Owner>11</Owner><List><Point>-5;2</Point></List></S10>"),
        std::string("<S16 LastOwner=\"x\"><Unit><Id>1</Id><Type>Warrior</Type></Unit></S16>"),
        std::string(
            "<S13><City><Id>2</Id><Owner>11</Owner><Buildings>NoSuchBuilding</Buildings></City></S13>"),
        std::string("<S44><SpyResult><Result>Explode</Result></SpyResult></S44>"), std::string(3000, '<')})
    server.Send(text);
  // Messages are handled in order, so this event shows that the broken ones are done with. Had the
  // number that overflows raised a turn, that line would have been taken first and the comparison
  // would fail.
  server.Send("<S25><Player>22</Player></S25>");
  EXPECT_EQ(events.TakeOrFail("NextPlayerTurn"), "NextPlayerTurn 22");
  EXPECT_TRUE(c.IsConnected());
  // The city with an unknown building is dropped whole, not added to Ann without the building.
  EXPECT_TRUE(ann->cities.empty());

  // A message past the client's limit ends the connection instead of filling its memory.
  server.Send("<S00><Text>" + std::string(8000, 'x') + "</Text></S00>");
  events.TakeOrFail("ClientDisconnected");
  EXPECT_FALSE(c.IsConnected());
  // The oversized message must not be delivered in part either, so its event stays out even after
  // the disconnection.
  EXPECT_EQ(events.Take("ServerMessageReceived", 100ms), std::nullopt);
}

}  // namespace
}  // namespace client_test
