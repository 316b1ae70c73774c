// What each reply and server message raises, fed to the dispatcher as text; and what broken or
// hostile input does (nothing, and the next message is handled).
#include "ClientFixture.h"

#include <functional>

#include "net/GameParty.h"
#include "net/Party.h"

namespace client_test {
namespace {

using tarnwick::shared::net::Party;
using tarnwick::shared::net::PartyMode;
using tarnwick::shared::net::PartyStatusEnum;

using Events = std::vector<std::string>;

TEST_F(net, EachMessageRaisesItsEvent) {
  struct Case {
    const char* message;
    Events events;
  };
  const Case cases[] = {
      // Refusals carry their own command's code; some commands' refusals are not reported at all.
      {"<C12 Status=\"ERR\"><Error>Party is not running</Error></C12>",
       {"ErrorReceived C12 Party is not running"}},
      {"<C13 Status=\"ERR\"><Error>Party is not running</Error></C13>", {}},
      {"<C19 Status=\"ERR\"><Error>Not in party</Error></C19>", {"ErrorReceived C19 Not in party"}},
      {"<C33 Status=\"ERR\"><Error>Not initialized</Error></C33>", {"ErrorReceived C33 Not initialized"}},
      {"<C06 Status=\"ERR\" ><Error>Already connected</Error></C06>",
       {"ErrorReceived C06 Already connected"}},
      {"<C06 Status=\"OK\"/>", {"ClientConnected"}},
      {"<C00 Status=\"OK\"></C00>", {"PartiesReceived 0"}},
      {"<C00 Status=\"OK\"><Party><Id>a</Id></Party><Other/><Party><Id>b</Id></Party></C00>",
       {"PartiesReceived 2 a b"}},
      {"<C33 Status=\"OK\"><Party><Id>a</Id></Party></C33>", {"PartyLostReceived 1 a"}},
      {"<C37 Status=\"OK\"><Party><Id>a</Id></Party><Online><Id>b</Id></Online></C37>",
       {"OnlinePartiesReceived 2 a b"}},
      {"<C38 Status=\"OK\"><Save>game###text</Save></C38>", {"OnlinePartyReceived game###text"}},
      {"<C39 "
       "Status=\"OK\"><Status>Paused</Status><Player><Id>11</Id><Status>Ready</Status><IsConnected>True</"
       "IsConnected>"
       "</Player><Player><Id>22</Id><Status>None</Status><IsConnected>False</IsConnected></Player></C39>",
       {"PartyStatusReceived Paused 11:Ready:on 22:None:off"}},
      {"<C40 Status=\"OK\"><PartyId>p</PartyId><InvitationDate>2027-01-02T10:30:00Z</InvitationDate>"
       "<Status>Rejected</Status></C40>",
       {"PartyInvitationSet p 2027-01-02T10:30:00Z Rejected"}},
      {"<C40 Status=\"OK\"><PartyId>p</PartyId><Status>Maybe</Status></C40>", {"PartyInvitationSet p - -"}},
      {"<C41 Status=\"OK\"><Party><Id>a</Id></Party><Party><Id>b</Id></Party></C41>",
       {"PartyInvitationReceived b"}},
      {"<C41 Status=\"OK\"/>", {"PartyInvitationReceived none"}},
      {"<C34 Status=\"OK\" />", {"PartyReconnected"}},
      {"<C20 Status=\"OK\"><Player><Id>-2</Id><Control>IA</Control></Player></C20>", {"PlayerAdded -2"}},
      // Server messages.
      {"<S00><Text>Maintenance at noon</Text></S00>", {"ServerMessageReceived Maintenance at noon"}},
      {"<S02/>", {}},  // in no party
      {"<S06 Id=\"22\"/>", {"PlayerDisconnected 22"}},
      {"<S06 Id=\"99\"/>", {}},
      {"<S09><Player><Id>22</Id><Status>Ready</Status></Player></S09>",
       {"PartyStatusChanged WaitingOnPlayers WaitingOnPlayers"}},
      {"<S10><Id>1</Id><Owner>11</Owner><List><Point>1;2</Point><Point>3;4</Point></List></S10>",
       {"UnitMoved 11/1 1;2 3;4"}},
      {"<S10><Owner>11</Owner><List><Point>1;2</Point></List></S10>", {}},  // no id: unit -1
      {"<S11><WorldParam/></S11>", {}},
      {"<S17><Id>7</Id><Owner>22</Owner></S17>", {"UnitDeleted 22/7"}},
      {"<S17><Id>7</Id></S17>", {}},
      {"<S18><Id>4</Id><Owner>22</Owner></S18>", {"CityDeleted 22/4"}},
      {"<S23><SavedGame>head###line</SavedGame></S23>", {"PartyDetailsReceived head###line"}},
      {"<S25><Player>22</Player></S25>", {"NextPlayerTurn 22"}},
      {"<S25><Player>0</Player></S25>", {}},
      {"<S26><From>11</From><To>22</To></S26>", {"DiplomacyUpdated 11 22 Unknown"}},
      {"<S26><From>11</From><To>98</To><Diplomacy>War</Diplomacy></S26>", {}},
      {"<S28 Accept=\"False\" From=\"11\" To=\"98\" ></S28>",
       {"DiplomacyPropositionAcceptedRejected False 11 none"}},
      {"<S27><FromPlayer><Id>11</Id><Gold>5</Gold></FromPlayer><ToPlayer><Id>22</Id></ToPlayer></S27>",
       {"DiplomacyPropositionReceived 11 22 gold 5"}},
      {"<S27><FromPlayer><Id>11</Id></FromPlayer></S27>", {}},
      // A fight needs its attacker; with both targets the unit is the one attacked.
      {"<S29><FromUnit><Id>5</Id><Owner>11</Owner></FromUnit><ToUnit><Id>7</Id><Owner>22</Owner></ToUnit>"
       "<Action>Attack</Action></S29>",
       {}},
      {"<S29><FromUnit><Id>1</Id><Owner>11</Owner></FromUnit><ToUnit><Id>7</Id><Owner>22</Owner></"
       "ToUnit><ToCity><Id>4</Id>"
       "<Owner>22</Owner></ToCity><Action>Attack</Action></S29>",
       {"UnitAttacked 11/1 22/7 Attack"}},
      {"<S29><FromUnit><Id>1</Id><Owner>11</Owner></FromUnit><ToCity><Id>4</Id><Owner>22</Owner></ToCity>"
       "<Action>Bombarde</Action></S29>",
       {"CityAttacked 11/1 22/4 Bombarde"}},
      {"<S29><FromUnit><Id>1</Id><Owner>11</Owner></FromUnit></S29>", {}},
      // The barbarians and the villages count their units' ids below zero.
      {"<S29><FromUnit><Id>-99999998</Id><Owner>-1</Owner></FromUnit><ToUnit><Id>7</Id><Owner>22</Owner>"
       "</ToUnit><Action>Attack</Action></S29>",
       {"UnitAttacked -1/-99999998 22/7 Attack"}},
      {"<S29><FromUnit><Id>1</Id><Owner>11</Owner></FromUnit><ToUnit><Id>7</Id><Owner>22</Owner></ToUnit></"
       "S29>",
       {"UnitAttacked 11/1 22/7 None"}},
      {"<S34 UserId=\"22\" />", {"PlayerReconnected 22"}},
      // A notification is raised even from an unknown player; its addressee is not read.
      {"<S35><From>98</From><To>11</To><Type>WWConstructedByOther</Type><FromObjId>3</FromObjId><Pt>2;5</"
       "Pt></S35>",
       {"NotificationReceived WWConstructedByOther none 3 0 2;5 0"}},
      {"<S36 Player=\"22\" />", {"PlayerEliminated 22"}},
      {"<S42 fromPlayer=\"22\"><Message><![CDATA[Hello <all>]]></Message></S42>",
       {"MessageReceivedFromPlayer 22 Hello <all>"}},
      {"<S43><CityOwner>22</CityOwner><City>4</City><SpiesOwner>11</SpiesOwner><NbSpies>2</NbSpies>"
       "<Action>Sabotage</Action><NbTurns>4</NbTurns></S43>",
       {"SpyCityReceived 22/4 11 2 Sabotage 4"}},
      {"<S43><CityOwner>22</CityOwner><City>5</City><SpiesOwner>11</SpiesOwner></S43>", {}},
      {"<S43><CityOwner>22</CityOwner><City>4</City></S43>", {}},
      // The count becomes as many spies on this device: a count no game reaches is refused.
      {"<S43><CityOwner>22</CityOwner><City>4</City><SpiesOwner>11</SpiesOwner><NbSpies>2000000000</NbSpies>"
       "</S43>",
       {}},
      {"<S43><CityOwner>22</CityOwner><City>4</City><SpiesOwner>11</SpiesOwner><NbSpies>-1</NbSpies></S43>",
       {}},
      {"<S43><CityOwner>22</CityOwner><City>4</City><SpiesOwner>11</SpiesOwner></S43>",
       {"SpyCityReceived 22/4 11 0 Nothing 0"}},
      // Names outside the handled set, and input that is not what it claims.
      {"<S01 Id=\"22\"/>", {}},
      {"<C22 Status=\"OK\"/>", {}},
      {"<Hello/>", {}},
      {"this is not XML", {}},
      {"<S10><Id>1</Id><Owner>11</Owner><List><Point>1;2</Point><Point>99999999;1</Point></List></S10>", {}},
      {"<S25><Player>twenty-two</Player></S25>", {}},
      {"<S36/>", {}},
      {"<S12><Unit><Id>3</Id></Unit></S12>", {}},
      {"<S09><Status>Sleeping</Status></S09>", {}},
      // No document type is read and no entity of it expanded.
      {"<!DOCTYPE S00 [<!ENTITY big \"boom\">]><S00><Text>&big;</Text></S00>",
       {"ServerMessageReceived &big;"}},
  };
  auto& c = NewClient(11, 0);
  AddUnit(ann, 1, HexPoint(1, 1));
  AddUnit(bob, 7, HexPoint(2, 1));
  AddUnit(cid, -99999998, HexPoint(3, 1));
  AddCity(bob, 4, HexPoint(5, 5));
  for (const Case& test : cases) {
    Receive(c, test.message);
    EXPECT_EQ(LinesOf(c).Drain(), test.events) << test.message;
  }
  // After all that, the next message is handled as usual.
  Receive(c, "<S25><Player>11</Player></S25>");
  EXPECT_EQ(LinesOf(c).Drain(), Events{"NextPlayerTurn 11"});
}

TEST_F(net, MessagesChangeTheSharedStateTheyName) {
  auto& c = NewClient(11, 0);
  Lines& events = LinesOf(c);

  // Created and joined parties become the client's party; only the creator's becomes the game's.
  Receive(c, 
      "<C02 Status=\"OK\"><Id>joined</Id><Players><Player><Id>11</Id></Player><Player><Id>22</Id>"
      "<Civilization>English</Civilization></Player></Players></C02>");
  EXPECT_EQ(events.Drain(), Events{"PartyJoined"});
  ASSERT_TRUE(c.CurrentParty());
  EXPECT_EQ(c.CurrentParty()->id, "joined");
  EXPECT_FALSE(PartyOfSession().party);

  // A player leaving a waiting party frees the seat.
  Receive(c, "<S03 Id=\"22\"/>");
  EXPECT_EQ(events.Drain(), Events{"PartyChanged"});
  const auto& seat = c.CurrentParty()->players[1];
  EXPECT_EQ(seat->UserId(), 0);
  EXPECT_EQ(seat->civilization->race, CivilizationEnum::None);

  // Once the party has left the lobby the seat is kept for a return; an unknown id changes nothing.
  c.CurrentParty()->players[0]->status = PlayerStatusEnum::Playing;
  Receive(c, "<S05/>");
  EXPECT_EQ(c.CurrentParty()->status, PartyStatusEnum::Initializing);
  Receive(c, "<S03 Id=\"11\"/>");
  Receive(c, "<S03 Id=\"77\"/>");
  EXPECT_EQ(events.Drain(), (Events{"PartyStarted", "PartyChanged", "PartyChanged"}));
  EXPECT_EQ(c.CurrentParty()->players[0]->UserId(), 11);
  EXPECT_EQ(c.CurrentParty()->players[0]->status, PlayerStatusEnum::None);

  // Leaving for good.
  Receive(c, "<C07 Status=\"OK\" />");
  EXPECT_FALSE(c.CurrentParty());
  EXPECT_TRUE(events.Drain().empty());

  Receive(c, 
      "<C04 Status=\"OK\"><Id>mine</Id><Players><Player><Id>11</Id></Player><Player><Id>22</Id>"
      "</Player></Players><Status>WaitingOnPlayers</Status></C04>");
  EXPECT_EQ(events.Drain(), Events{"PartyCreated C04"});
  ASSERT_TRUE(PartyOfSession().party);
  EXPECT_EQ(PartyOfSession().party, c.CurrentParty());
  // The party is the user record's: a record put in its place (a name entered anew) sits in none.
  const auto user = c.player;
  c.player = std::make_shared<tarnwick::shared::game::Player>();
  EXPECT_FALSE(c.CurrentParty());
  EXPECT_FALSE(c.PartyOf(*user));
  c.player = user;
  EXPECT_EQ(c.PartyOf(*user), PartyOfSession().party);

  // A rejected seat loses its user; statuses land on the game's players.
  Receive(c, "<C08 Status=\"OK\"><Id>22</Id></C08>");
  EXPECT_FALSE(c.CurrentParty()->players[1]->user);
  Receive(c, "<S19><Id>22</Id><Status>Busy</Status></S19>");
  EXPECT_EQ(bob->status, PlayerStatusEnum::Busy);
  Receive(c, 
      "<S09><Status>Paused</Status><Player><Id>11</Id><Status>Loading</Status></Player></S09>");
  Receive(c, "<S09><Status>Paused</Status></S09>");
  EXPECT_EQ(ann->status, PlayerStatusEnum::Loading);
  EXPECT_EQ(PartyOfSession().party->status, PartyStatusEnum::Paused);
  EXPECT_EQ(events.Drain(),
            (Events{"PartyStatusChanged WaitingOnPlayers Paused", "PartyStatusChanged Paused Paused"}));

  // The party's new settings are taken into the game's party object itself.
  const auto before = PartyOfSession().party;
  Receive(c, "<S04><Id>mine</Id><TurnTime>90</TurnTime></S04>");
  EXPECT_EQ(PartyOfSession().party, before);
  EXPECT_EQ(events.Drain(), Events{"PartyChanged"});

  // New units and cities join their owners.
  Receive(c, 
      "<S12><Unit><Id>9</Id><Owner>22</Owner><Type>Warrior</Type><Position>3;3</Position></Unit></S12>");
  EXPECT_EQ(events.Drain(), Events{"UnitCreated 22/9"});
  ASSERT_EQ(bob->units.size(), 1u);
  EXPECT_EQ(bob->units[0]->id, 9);

  // This device becomes the creator when the server says so; the party closes.
  PartyOfSession().partyMode = PartyMode::Joined;
  Receive(c, "<S50/>");
  EXPECT_EQ(PartyOfSession().partyMode, PartyMode::Created);
  Receive(c, "<S02/>");
  EXPECT_EQ(events.Drain(), Events{"PartyClosed"});
  EXPECT_FALSE(c.CurrentParty());
}

// The reader thread only reads each message: the game, the party, the players and the events
// change when the main thread runs the message's work, in the order the messages came.
TEST_F(net, MessagesChangeNothingUntilTheMainThreadRunsThem) {
  struct Case {
    const char* message;
    std::function<bool()> applied;
  };
  auto& c = NewClient(11, 0);
  Receive(c,
          "<C04 Status=\"OK\"><Id>mine</Id><Players><Player><Id>11</Id></Player><Player><Id>22</Id>"
          "</Player></Players><Status>WaitingOnPlayers</Status></C04>");
  const std::shared_ptr<Party> party = PartyOfSession().party;
  ASSERT_TRUE(party);
  PartyOfSession().partyMode = PartyMode::Joined;
  const Case cases[] = {
      {"<S04><Id>mine</Id><Name>Renamed</Name><Players><Player><Id>11</Id></Player><Player><Id>22</Id>"
       "</Player></Players><Status>WaitingOnPlayers</Status></S04>",
       [&] { return party->name == "Renamed"; }},
      {"<S03 Id=\"22\"/>", [&] { return party->players[1]->UserId() == 0; }},
      {"<C08 Status=\"OK\"><Id>11</Id></C08>", [&] { return !party->players[0]->user; }},
      {"<S05/>", [&] { return party->status == PartyStatusEnum::Initializing; }},
      {"<S09><Status>Paused</Status><Player><Id>22</Id><Status>Loading</Status></Player></S09>",
       [&] { return party->status == PartyStatusEnum::Paused && bob->status == PlayerStatusEnum::Loading; }},
      {"<S19><Id>11</Id><Status>Busy</Status></S19>", [&] { return ann->status == PlayerStatusEnum::Busy; }},
      {"<S12><Unit><Id>9</Id><Owner>22</Owner><Type>Warrior</Type><Position>3;3</Position></Unit></S12>",
       [&] { return bob->units.size() == 1; }},
      {"<S13><City><Id>4</Id><Owner>22</Owner><Name>Ys</Name><Position>5;5</Position></City></S13>",
       [&] { return bob->cities.size() == 1; }},
      {"<S50/>", [&] { return PartyOfSession().partyMode == PartyMode::Created; }},
  };
  for (const Case& test : cases) {
    LinesOf(c).Drain();
    std::thread reader([&] { c.Client_DataReceived(test.message); });
    reader.join();
    EXPECT_FALSE(test.applied()) << test.message << ": changed on the reader thread";
    Pump();
    EXPECT_TRUE(test.applied()) << test.message;
  }
  // Several messages apply in the order they came, each with its event.
  std::thread reader([&] {
    c.Client_DataReceived("<S25><Player>22</Player></S25>");
    c.Client_DataReceived("<S09><Status>Playing</Status></S09>");
    c.Client_DataReceived("<S25><Player>11</Player></S25>");
  });
  reader.join();
  EXPECT_TRUE(LinesOf(c).Drain() ==
              (Events{"NextPlayerTurn 22", "PartyStatusChanged Paused Playing", "NextPlayerTurn 11"}));
}

// A message still queued when its client is gone is dropped.
TEST_F(net, MessagesOfAClientGoneAreDropped) {
  int turns = 0;
  {
    VardoClient gone;
    gone.NextPlayerTurn.Subscribe([&turns](Player*) { ++turns; });
    gone.Client_DataReceived("<S25><Player>22</Player></S25>");
  }
  Pump();
  EXPECT_EQ(turns, 0);
}

TEST_F(net, ThePartyPlaysOnlyWhenEverySeatIsReadyOrPlaying) {
  using S = PlayerStatusEnum;
  struct Case {
    std::vector<S> seats;
    PartyStatusEnum status;
  };
  const Case cases[] = {
      {{}, PartyStatusEnum::Playing},
      {{S::Ready, S::Playing}, PartyStatusEnum::Playing},
      {{S::Ready, S::None}, PartyStatusEnum::Paused},
      {{S::Busy, S::Playing}, PartyStatusEnum::Paused},
      {{S::Loading}, PartyStatusEnum::Paused},
  };
  auto& c = NewClient(11, 0);
  c.CheckPartyStatus();  // in no party: nothing to change
  Receive(c, "<C02 Status=\"OK\"><Id>p</Id></C02>");
  for (const Case& test : cases) {
    auto party = c.CurrentParty();
    party->players.clear();
    for (S status : test.seats) {
      party->players.push_back(Seat(22, PlayerControlEnum::Human, CivilizationEnum::None));
      party->players.back()->status = status;
    }
    party->status = PartyStatusEnum::WaitingOnPlayers;
    c.CheckPartyStatus();
    EXPECT_EQ(party->status, test.status) << test.seats.size() << " seats";
  }
}

TEST_F(net, ResetEventsKeepsTheErrorHandlersUnlessAsked) {
  auto& c = NewClient(11, 0);
  c.ResetEvents(false);
  Receive(c, "<S25><Player>22</Player></S25>");
  Receive(c, "<C12 Status=\"ERR\"><Error>Party is not running</Error></C12>");
  EXPECT_EQ(LinesOf(c).Drain(), Events{"ErrorReceived C12 Party is not running"});
  c.ResetEvents(true);
  Receive(c, "<C12 Status=\"ERR\"><Error>Party is not running</Error></C12>");
  EXPECT_TRUE(LinesOf(c).Drain().empty());
  // A handler subscribed after a reset gets each message once.
  int turns = 0;
  c.NextPlayerTurn.Subscribe([&turns](Player*) { ++turns; });
  Receive(c, "<S25><Player>22</Player></S25>");
  EXPECT_EQ(turns, 1);
}

}  // namespace
}  // namespace client_test
