// The world scene's side of a network party: whose turn it is, the party's status, the
// disconnected players, the lost connection, and the other devices' changes applied here in
// the order of the server's messages.
#include "NetPartyFixture.h"
#include "engine/Effects.h"
#include "TurnFixture.h"
#include "net/GameObjectXml.h"
#include "net/GameParty.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/SpyResult.h"
#include "rules/Unit.h"
#include "scene/UnitController.h"
#include "turn/LocalTurn.h"

namespace turn_test {

using namespace party_test;

namespace {
std::string Id(const Player* p) { return std::to_string(p->UserId()); }
}  // namespace

// S25 for each kind of player, on the creating device and on a joined one.
TEST_F(turn, PartyTurnGoesToTheNamedPlayer) {
  enum class Who { User, UserAlone, UserWithNothing, Computer, ComputerWithNothing, Human };
  const struct {
    const char* name;
    Who who;
    PartyMode mode;
    // What the screen must show (in order, among its lines), what goes to the server.
    std::vector<std::string> shown;
    std::string sent;
    bool userMayAct;
  } cases[] = {
      {"the user's turn",
       Who::User,
       PartyMode::Joined,
       {"message " + Translate("It is your turn") + " 2", "timer Init 60"},
       "",
       true},
      {"the last player left",
       Who::UserAlone,
       PartyMode::Joined,
       {"box " + Translate("YouWonCongratulations") + " 5 blocking"},
       "",
       true},
      {"the user lost everything, on the host",
       Who::UserWithNothing,
       PartyMode::Created,
       {"message " + Translate("HaveBeenEliminatedButServer") + " 5"},
       "<C36 Player=\"22\"",
       false},
      {"the user lost everything, joined",
       Who::UserWithNothing,
       PartyMode::Joined,
       {"box " + Translate("HaveBeenEliminated") + " 5 blocking"},
       "<C36 Player=\"22\"",
       false},
      {"a computer player, on the host", Who::Computer, PartyMode::Created, {}, "<C25", false},
      {"a computer player left without anything",
       Who::ComputerWithNothing,
       PartyMode::Created,
       {},
       "<C36 Player=\"-1\"",
       false},
      {"a computer player, joined",
       Who::Computer,
       PartyMode::Joined,
       {"wait Unknown AI is playing, please wait ..."},
       "",
       false},
      // A human the user has not met is nobody's computer.
      {"another human, on the host",
       Who::Human,
       PartyMode::Created,
       {"wait Unknown is playing, please wait ..."},
       "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInDevice d(c.mode);
    Player* cid = d.AddPlayer("Cid", -1, PlayerControlEnum::IA);
    if (c.who == Who::Computer) d.Place(cid, {8, 8});
    if (c.who == Who::User || c.who == Who::UserAlone) d.Place(d.bob, {3, 3});
    if (c.who == Who::UserAlone) {
      std::erase_if(Session().players, [&](const auto& p) { return p.get() != d.bob; });
    }
    d.world->isEndOfTurn = true;
    const int turn = Session().turnNumber;
    Player* named = (c.who == Who::Computer || c.who == Who::ComputerWithNothing) ? cid
                    : c.who == Who::Human                                         ? d.ann
                                                                                  : d.bob;
    d.Hear("<S25><Player>" + Id(named) + "</Player></S25>");
    if (c.who == Who::Computer && c.mode == PartyMode::Created) {
      EXPECT_TRUE(d.RunUntil([&] { return d.server->received.Take("<C25", 0ms).has_value(); }, 10s))
          << "the computer player's turn did not end";
    }
    EXPECT_EQ(Session().playerTurn, named);
    size_t at = 0;
    for (const std::string& line : c.shown) {
      const auto found =
          std::find(d.screen.lines.begin() + static_cast<long>(at), d.screen.lines.end(), line);
      EXPECT_NE(found, d.screen.lines.end()) << "not shown: " << line;
      if (found != d.screen.lines.end()) at = static_cast<size_t>(found - d.screen.lines.begin());
    }
    if (!c.sent.empty() && c.sent != "<C25") d.server->received.TakeOrFail(c.sent);
    if (c.sent.empty()) {
      EXPECT_EQ(d.server->received.Take("<C36", 50ms), std::nullopt);
    }
    EXPECT_EQ(!d.world->isEndOfTurn, c.userMayAct);
    // One turn is no new round; only the user's own turn starts the timer.
    EXPECT_EQ(Session().turnNumber, turn);
    if (c.who != Who::User) {
      EXPECT_FALSE(d.screen.Has("timer Init 60"));
    }
  }
}

// The turn number counts rounds: every device shows the same one, whichever seat its user has,
// and a player eliminated at the start of his turn does not make his round count twice.
TEST_F(turn, PartyTurnNumberIsTheSameOnEveryDevice) {
  for (const PartyMode mode : {PartyMode::Created, PartyMode::Joined}) {
    SCOPED_TRACE(mode == PartyMode::Created ? "the host" : "a joined device");
    StandInDevice d(mode);
    Player* cid = d.AddPlayer("Cid", 33, PlayerControlEnum::Human);
    // Ann sits first and hosts; Bob is the joined device's user.
    if (mode == PartyMode::Created) Session().userPlayer = d.ann;
    for (Player* p : {d.ann, d.bob, cid}) d.Place(p, {2 + 3 * static_cast<int>(p->UserId() / 11), 2});
    Session().playerTurn = d.ann;  // the party resumes on the host's first turn
    d.netParty->ResumeParty();
    const struct {
      std::string heard;
      int turn;
    } steps[] = {
        {"<S25><Player>22</Player></S25>", 1}, {"<S25><Player>33</Player></S25>", 1},
        {"<S25><Player>11</Player></S25>", 2}, {"<S25><Player>22</Player></S25>", 2},
        {"<S25><Player>33</Player></S25>", 2}, {"<S25><Player>11</Player></S25>", 3},
    };
    for (const auto& step : steps) {
      d.Hear(step.heard);
      EXPECT_EQ(Session().turnNumber, step.turn) << step.heard;
    }
    if (mode == PartyMode::Joined) {
      // Ann goes at the start of her turn; the round she began goes on with Bob.
      d.Hear("<S36 Player=\"11\" />");
      for (const auto& [heard, turn] : {std::pair{"<S25><Player>22</Player></S25>", 3},
                                        {"<S25><Player>33</Player></S25>", 3},
                                        {"<S25><Player>22</Player></S25>", 4}}) {
        d.Hear(heard);
        EXPECT_EQ(Session().turnNumber, turn) << heard << " after Ann's elimination";
      }
    }
  }
}

// The server naming the user again while his turn is under way does not give him a second
// turn; once he has ended it, nothing opens it again before the server names him anew.
TEST_F(turn, PartyTurnOfTheUserStartsOnce) {
  StandInDevice d(PartyMode::Joined);
  Unit* warrior = d.Place(d.bob, {3, 3});
  d.Place(d.ann, {8, 8});
  Session().playerTurn = d.ann;
  const std::string yourTurn = "message " + Translate("It is your turn") + " 2";
  auto count = [&](const std::string& line) {
    return std::count(d.screen.lines.begin(), d.screen.lines.end(), line);
  };
  d.Hear("<S25><Player>22</Player></S25>");
  ASSERT_EQ(count(yourTurn), 1);
  warrior->currentMovePoints = 0;  // he has moved
  const int turn = Session().turnNumber;
  d.Hear("<S25><Player>22</Player></S25>");
  EXPECT_EQ(count(yourTurn), 1);
  EXPECT_EQ(count("timer Init 60"), 1);
  EXPECT_EQ(warrior->currentMovePoints, 0);
  EXPECT_EQ(Session().turnNumber, turn);
  EXPECT_FALSE(d.world->isEndOfTurn);

  // He ends it; the party pausing and playing again meanwhile leaves it ended.
  d.world->isEndOfTurn = true;
  d.turn->EndOfTurn(d.bob);
  d.server->received.TakeOrFail("<C25 Player=\"22\"");
  d.party->status = PartyStatusEnum::Paused;
  d.Hear("<S09><Status>Paused</Status></S09>");
  d.Hear("<S09><Status>Playing</Status></S09>");
  EXPECT_TRUE(d.world->isEndOfTurn);
  EXPECT_EQ(count("timer Init 60"), 1);

  d.Hear("<S25><Player>11</Player></S25>");
  d.Hear("<S25><Player>22</Player></S25>");
  EXPECT_EQ(count(yourTurn), 2);
  EXPECT_GT(warrior->currentMovePoints, 0);
  EXPECT_FALSE(d.world->isEndOfTurn);
}

// The party's status during the user's turn: a pause stops the timer, play goes on with what
// was left, and play after a wait on the players starts a full turn. Play also ends the wait
// for disconnected players, whose question then never comes.
TEST_F(turn, PartyStatusPausesAndGoesOnWithTheTurn) {
  StandInDevice d(PartyMode::Created);
  Session().playerTurn = d.bob;
  d.party->status = PartyStatusEnum::Playing;
  d.Hear("<S09><Status>Paused</Status></S09>");
  EXPECT_TRUE(d.world->isEndOfTurn);
  EXPECT_TRUE(d.screen.Has("timer Pause Paused"));
  d.Hear("<S09><Status>Playing</Status></S09>");
  EXPECT_FALSE(d.world->isEndOfTurn);
  EXPECT_TRUE(d.screen.Has("timer Restart"));
  EXPECT_FALSE(d.screen.Has("timer Init 60"));
  d.Hear("<S09><Status>WaitingOnPlayers</Status></S09>");
  d.Hear("<S09><Status>Playing</Status></S09>");
  EXPECT_TRUE(d.screen.Has("timer Init 60"));

  // A player leaves: the host's 60 s box; play comes back before it ends.
  d.Hear("<S06 Id=\"11\" />");
  EXPECT_EQ(d.screen.lines.back(), "box " + Translate("SomePlayersDisconnected") + " 60 blocking");
  EXPECT_TRUE(d.screen.boxEnd);
  d.Hear("<S09><Status>Playing</Status></S09>");
  EXPECT_EQ(d.screen.lines.back(), "hidden");
  EXPECT_FALSE(d.screen.boxEnd);
}

// The host's dialogue about a disconnected player, through every branch, ending with his
// three units and two cities deleted here and on the other devices, and the player rejected.
TEST_F(turn, HostDeletesDisconnectedPlayersAfterAsking) {
  StandInDevice d(PartyMode::Created);
  d.party->status = PartyStatusEnum::Paused;
  for (HexPoint at : {HexPoint(1, 1), HexPoint(2, 1), HexPoint(3, 1)}) d.Place(d.ann, at);
  ASSERT_NE(d.Found(d.ann, {6, 6}, "Lyon"), nullptr);
  ASSERT_NE(d.Found(d.ann, {9, 9}, "Nice"), nullptr);
  d.Place(d.bob, {5, 2});
  d.ann->status = PlayerStatusEnum::None;
  d.bob->status = PlayerStatusEnum::Ready;
  d.server->received.Drain();

  d.Hear("<S06 Id=\"11\" />");
  d.screen.EndBox();
  ASSERT_EQ(d.screen.lines.back(), "ask Do you want to wait more time ? yes/no");
  d.screen.yes();  // wait more: the box again, and the question at its end
  EXPECT_EQ(d.screen.lines.back(), "box Some players are disconnected. Please wait ... 60 blocking");
  d.screen.EndBox();
  ASSERT_EQ(d.screen.lines.back(), "ask Do you want to wait more time ? yes/no");
  d.screen.no();
  ASSERT_EQ(d.screen.lines.back(), "ask Do you want to delete disconnected players ? yes/no");
  d.screen.no();  // do not delete: waiting again
  EXPECT_EQ(d.screen.lines.back(), "box Some players are disconnected. Please wait ... 60 blocking");
  d.screen.EndBox();
  d.screen.no();
  d.screen.yes();

  EXPECT_TRUE(d.ann->units.empty());
  EXPECT_TRUE(d.ann->cities.empty());
  EXPECT_EQ(d.bob->units.size(), 1u);  // a connected player keeps everything
  for (const char* head : {"<C17", "<C17", "<C17", "<C18", "<C18", "<C08 Id=\"11\""})
    d.server->received.TakeOrFail(head);
  EXPECT_EQ(d.server->received.Take("<C08", 50ms), std::nullopt);
  scene_test::GameFixture::ExpectConsistent(*d.world);
}

// The dialogue stops at any answer once the party plays again.
TEST_F(turn, DisconnectedPlayersDialogueEndsWhenThePartyPlays) {
  StandInDevice d(PartyMode::Created);
  d.Place(d.ann, {1, 1});
  d.ann->status = PlayerStatusEnum::None;
  d.party->status = PartyStatusEnum::Playing;
  d.netParty->DeleteDisconnectedPlayers();
  d.netParty->DontWaitDisconnectedPlayers();
  d.netParty->PlayerDisconnectedWaitMoreTime();
  EXPECT_EQ(d.ann->units.size(), 1u);
  EXPECT_TRUE(d.screen.lines.empty());
  // A joined device only ever shows the long box.
  PartyOfSession().partyMode = PartyMode::Joined;
  d.party->status = PartyStatusEnum::Paused;
  d.netParty->PlayerDisconnectedAfterLongTime();
  d.Hear("<S06 Id=\"11\" />");
  EXPECT_EQ(d.screen.lines,
            std::vector<std::string>{"box " + Translate("SomePlayersDisconnected") + " 600 blocking"});
  EXPECT_FALSE(d.screen.boxEnd);
}

// Messages, errors, eliminations and a returning player.
TEST_F(turn, PartyMessagesErrorsAndEliminations) {
  StandInDevice d(PartyMode::Joined);
  d.Hear("<S42 fromPlayer=\"11\"><Message><![CDATA[CM_GameBlocked]]></Message></S42>");
  EXPECT_EQ(d.screen.lines.back(), "box Message received from <color=black>Ann</color>: " +
                                       Translate("CM_GameBlocked") + " 4 blocking");
  d.Hear("<S42 fromPlayer=\"11\"><Message><![CDATA[Hello Bob]]></Message></S42>");
  EXPECT_EQ(d.screen.lines.back(),
            "box Message received from <color=black>Ann</color>: Hello Bob 4 blocking");
  d.Hear("<C12 Status=\"ERR\"><Error>Not allowed</Error></C12>");
  EXPECT_EQ(d.screen.lines.back(), "box Error from Server: Not allowed 3 open");
  d.Hear("<S02 />");
  EXPECT_EQ(d.screen.lines.back(), "box Party closed 3 blocking");

  // A joined device of a local party hands nobody the game.
  d.Hear("<S34 UserId=\"11\" />");
  EXPECT_EQ(d.server->received.Take("<C23", 50ms), std::nullopt);

  // Ann is not met: an unknown nation. Her record leaves the game.
  d.Hear("<S36 Player=\"11\" />");
  ASSERT_EQ(d.bob->notifications.size(), 1u);
  EXPECT_EQ(d.bob->notifications[0]->name, "An unknown nation has been eliminated");
  EXPECT_EQ(std::count_if(Session().players.begin(), Session().players.end(),
                          [&](const auto& p) { return p.get() == d.ann; }),
            0);
  // Later news of the player that left changes nothing.
  const size_t shown = d.screen.lines.size();
  d.Hear("<S26><From>11</From><To>22</To><Diplomacy>War</Diplomacy></S26>");
  d.Hear("<S25><Player>11</Player></S25>");
  EXPECT_EQ(d.screen.lines.size(), shown);
}

// The server goes away: the user is told and can only leave, which drops the client.
TEST_F(turn, LostServerConnectionLeavesTheGame) {
  auto d = std::make_unique<StandInDevice>(PartyMode::Joined);
  d->server.reset();
  ASSERT_TRUE(d->RunUntil([&] { return !d->screen.lines.empty(); }));
  EXPECT_EQ(d->screen.lines.back(), "ask " + Translate("DisconnectedServer") + " ok");
  ASSERT_TRUE(d->screen.yes);
  d->screen.yes();
  EXPECT_EQ(tarnwick::shared::net::VardoClient::current, nullptr);
  EXPECT_FALSE(d->client.IsConnected());
}

}  // namespace turn_test

namespace turn_test {

namespace {
std::string Walk(const Unit& unit, const std::vector<HexPoint>& points) {
  std::string out = "<S10><Id>" + std::to_string(unit.id) + "</Id><Owner>" +
                    std::to_string(unit.owner->UserId()) + "</Owner><List>";
  for (const HexPoint& p : points) out += "<HexPoint>" + p.ToSimpleString() + "</HexPoint>";
  return out + "</List></S10>";
}
// As the server relays it: from the owner's device.
std::string Gone(const Unit& unit) {
  return "<S17 Sender=\"" + std::to_string(unit.owner->UserId()) + "\"><Id>" + std::to_string(unit.id) + "</Id><Owner>" + std::to_string(unit.owner->UserId()) +
         "</Owner></S17>";
}
}  // namespace

// The other device's messages apply on the main thread in the order they came: a second walk
// of a unit waits for its first, and what came after it waits too; messages about a unit that
// has left the game by the time they apply change nothing.
TEST_F(turn, ReceivedChangesApplyInMessageOrder) {
  party_test::StandInDevice d(PartyMode::Joined);
  // A scout: two hexes a turn.
  Unit* scout = d.Place(d.ann, {2, 2}, UnitTypeEnum::Scout);
  Unit* doomed = d.Place(d.ann, {6, 6});
  ASSERT_NE(scout, nullptr);
  const int hp = scout->currentHitPoints();
  // The update the other device sends after the walks: a wounded scout where they ended.
  scout->currentHitPoints(hp - 3);
  std::string update =
      "<S16 Sender=\"11\">" + tarnwick::shared::net::Utils::GenerateXMLFromUnit(*scout) + "</S16>";
  scout->currentHitPoints(hp);
  const std::string at = "<Position>2;2</Position>";
  ASSERT_NE(update.find(at), std::string::npos);
  update.replace(update.find(at), at.size(), "<Position>4;4</Position>");

  d.server->Send(Walk(*scout, {{3, 2}, {4, 2}}));
  d.server->Send(Walk(*scout, {{4, 3}, {4, 4}}));
  d.server->Send(update);
  d.server->Send(Gone(*doomed));
  d.server->Send(Walk(*doomed, {{6, 7}}));
  d.server->Send("<S29><FromUnit><Id>" + std::to_string(doomed->id) +
                 "</Id><Owner>11</Owner></FromUnit><ToUnit><Id>" + std::to_string(scout->id) +
                 "</Id><Owner>11</Owner></ToUnit><Action>Attack</Action></S29>");
  ASSERT_TRUE(d.RunUntil([&] { return d.netParty->Waiting() > 0; })) << "the second walk did not wait";
  // The first walk is under way; the second and everything after it wait.
  EXPECT_TRUE(Walking(*d.world, scout));
  EXPECT_EQ(scout->currentHitPoints(), hp);
  ASSERT_TRUE(d.RunUntil([&] { return d.netParty->Waiting() == 0 && !Walking(*d.world, scout); }, 20s));
  EXPECT_EQ(scout->position, HexPoint(4, 4));
  EXPECT_EQ(scout->currentHitPoints(), hp - 3);
  EXPECT_EQ(d.ann->units.size(), 1u);
  scene_test::GameFixture::ExpectConsistent(*d.world);
}

// A walk that never reports its end holds the messages behind it for the bound only.
TEST_F(turn, ReceivedWalkWaitsNoLongerThanItsBound) {
  party_test::StandInDevice d(PartyMode::Joined);
  Unit* stuck = d.Place(d.ann, {2, 2});
  d.world->ControllerOf(stuck)->isMoving = true;
  d.Hear(Walk(*stuck, {{3, 2}}));
  d.Hear("<S36 Player=\"11\" />");
  ASSERT_EQ(d.netParty->Waiting(), 2u);
  for (int s = 0; s < 28; ++s) d.stage->RunFrame(1.0);
  EXPECT_EQ(d.netParty->Waiting(), 2u);
  EXPECT_TRUE(InGame(d.ann));
  for (int s = 0; s < 4; ++s) d.stage->RunFrame(1.0);
  EXPECT_EQ(d.netParty->Waiting(), 0u);
  EXPECT_FALSE(InGame(d.ann));
}

// A unit the other device removes after a fight replayed here plays its death where the user
// sees it; one removed without a fight, or out of sight, goes at once.
TEST_F(turn, UnitsFallenInAReplayedFightPlayTheirDeathInSight) {
  struct Case {
    const char* name;
    bool fought, seen, deathShown;
  };
  for (const Case& k : {Case{"fought in sight", true, true, true}, Case{"removed without a fight", false, true, false},
                        Case{"fought out of sight", true, false, false}}) {
    SCOPED_TRACE(k.name);
    party_test::StandInDevice d(PartyMode::Joined);
    d.world->worldParam->isUnitsAnimated = true;
    d.world->worldParam->useFogOfWar = true;
    Unit* attacker = d.Place(d.ann, {4, 4});
    Unit* defender = d.Place(d.bob, {5, 4});
    ASSERT_TRUE(attacker && defender && defender->sceneObject);
    d.bob->hexVisibility[5][4] = k.seen;
    const tarnwick::engine::ObjectRef<tarnwick::engine::GameObject> model(defender->sceneObject);
    if (k.fought)
      d.Hear("<S29><FromUnit><Id>" + std::to_string(attacker->id) + "</Id><Owner>11</Owner></FromUnit><ToUnit><Id>" +
             std::to_string(defender->id) + "</Id><Owner>22</Owner></ToUnit><Action>Attack</Action></S29>");
    d.Hear(Gone(*defender));
    EXPECT_TRUE(d.bob->units.empty());
    if (!k.deathShown) {
      EXPECT_FALSE(model);
      continue;
    }
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetComponent<tarnwick::engine::Animation>()->clip(), "Death");
    for (int i = 0; i < 100 && model; ++i) d.stage->RunFrame(0.1);
    EXPECT_FALSE(model);
  }
}

// An update read while a walk held the messages names a home city and a new owner that leave the
// game on this device before it is applied: the unit keeps its own and follows no freed record.
TEST_F(turn, HeldUnitUpdateOutlivesTheHomeAndOwnerItNames) {
  party_test::StandInDevice d(PartyMode::Joined);
  Player* cy = d.AddPlayer("Cy", 33, PlayerControlEnum::Human);
  Unit* stuck = d.Place(d.ann, {2, 2});
  Unit* homed = d.Place(d.bob, {5, 2});
  Unit* taken = d.Place(d.bob, {5, 5});
  City* home = d.Found(d.bob, {8, 8}, "Home");
  ASSERT_TRUE(stuck && homed && taken && home);
  d.world->ControllerOf(stuck)->isMoving = true;
  d.Hear(Walk(*stuck, {{3, 2}}));
  homed->origin = home;
  d.Hear("<S16 Sender=\"22\">" + tarnwick::shared::net::Utils::GenerateXMLFromUnit(*homed) + "</S16>");
  homed->origin = nullptr;
  std::string capture = tarnwick::shared::net::Utils::GenerateXMLFromUnit(*taken);
  const std::string owner = "<Owner>22</Owner>";
  ASSERT_NE(capture.find(owner), std::string::npos);
  capture.replace(capture.find(owner), owner.size(), "<Owner>33</Owner>");
  d.Hear("<S16 LastOwner=\"22\" Sender=\"22\">" + capture + "</S16>");
  ASSERT_EQ(d.netParty->Waiting(), 3u);

  d.world->DestroyCity(home, false);
  DeletePlayer(*d.world, cy);
  d.world->ControllerOf(stuck)->isMoving = false;
  d.Settle();
  EXPECT_EQ(d.netParty->Waiting(), 0u);
  EXPECT_EQ(homed->origin, nullptr);
  EXPECT_EQ(taken->owner, d.bob);
  EXPECT_TRUE(InGame(taken));
  scene_test::GameFixture::ExpectConsistent(*d.world);
}

// The same for a city update whose new owner leaves the game before it is applied.
TEST_F(turn, HeldCityUpdateOutlivesTheOwnerItNames) {
  party_test::StandInDevice d(PartyMode::Joined);
  Player* cy = d.AddPlayer("Cy", 33, PlayerControlEnum::Human);
  Unit* stuck = d.Place(d.ann, {2, 2});
  City* city = d.Found(d.bob, {8, 8}, "Kept");
  ASSERT_TRUE(stuck && city);
  d.world->ControllerOf(stuck)->isMoving = true;
  d.Hear(Walk(*stuck, {{3, 2}}));
  std::string update = tarnwick::shared::net::Utils::GenerateXMLFromCity(*city);
  const std::string owner = "<Owner>22</Owner>";
  ASSERT_NE(update.find(owner), std::string::npos);
  update.replace(update.find(owner), owner.size(), "<Owner>33</Owner>");
  d.Hear("<S15 Sender=\"22\">" + update + "</S15>");
  ASSERT_EQ(d.netParty->Waiting(), 2u);

  DeletePlayer(*d.world, cy);
  d.world->ControllerOf(stuck)->isMoving = false;
  d.Settle();
  EXPECT_EQ(d.netParty->Waiting(), 0u);
  EXPECT_EQ(city->owner, d.bob);
  EXPECT_TRUE(InGame(city));
  scene_test::GameFixture::ExpectConsistent(*d.world);
}

// A held city update whose trade route names a city destroyed before it is applied: the route
// is not started, and nothing follows the city that has gone.
TEST_F(turn, HeldCityUpdateDropsARouteToACityGoneSince) {
  party_test::StandInDevice d(PartyMode::Joined);
  Unit* stuck = d.Place(d.ann, {2, 2});
  City* kept = d.Found(d.bob, {8, 8}, "Kept");
  City* lyon = d.Found(d.ann, {4, 9}, "Lyon");
  ASSERT_TRUE(stuck && kept && lyon);
  CommercialExchange route;
  route.fromCity.city = kept;
  route.toCity.city = lyon;
  route.nbTurns = 5;
  kept->commExchanges.push_back(&route);
  const std::string update = tarnwick::shared::net::Utils::GenerateXMLFromCity(*kept);
  kept->commExchanges.clear();
  ASSERT_NE(update.find("<Trades>"), std::string::npos);
  d.world->ControllerOf(stuck)->isMoving = true;
  d.Hear(Walk(*stuck, {{3, 2}}));
  d.Hear("<S15 Sender=\"22\">" + update + "</S15>");
  ASSERT_EQ(d.netParty->Waiting(), 2u);

  d.world->DestroyCity(lyon, true);
  ASSERT_FALSE(InGame(lyon));
  d.world->ControllerOf(stuck)->isMoving = false;
  d.Settle();
  EXPECT_EQ(d.netParty->Waiting(), 0u);
  EXPECT_TRUE(kept->commExchanges.empty());
  EXPECT_TRUE(d.world->allCommExchanges.empty());
  scene_test::GameFixture::ExpectConsistent(*d.world);
}

}  // namespace turn_test

namespace turn_test {

// Two devices through the real server: the other device (a bare client here) moves a unit,
// founds a city, declares war, reports its player and ends its turn; this device's world shows
// each change and the turn passes to its user, whose end of turn goes back to the other device.
TEST_F(turn, AnotherDevicePlaysATurnThroughTheServer) {
  // The clients raise their events on this thread: each wait runs the work queued for it.
  client_test::Lines::pump = [] {
    if (auto* main = tarnwick::shared::utils::MainThreadDispatcher::Instance()) main->Drain();
  };
  struct Unpump {
    ~Unpump() { client_test::Lines::pump = nullptr; }
  } unpump;
  client_test::Lines hostLines, localLines;
  party_test::PartyDevice d(PartyMode::Joined);
  client_test::ServerProcess server;
  ASSERT_GT(server.port(), 0) << "the server program did not start";
  Unit* scout = d.Place(d.ann, {2, 2}, UnitTypeEnum::Scout);
  d.Place(d.bob, {9, 3});

  VardoClient host;
  host.port = server.port();
  host.player = std::make_shared<Player>();
  host.player->user->id = 11;
  host.player->user->name = "Ann";
  client_test::RecordEvents(host, hostLines);
  host.StartClient();
  ASSERT_TRUE(host.Connect("127.0.0.1"));
  hostLines.TakeOrFail("ClientConnected");
  client_test::RecordEvents(d.client, localLines);
  d.Connect(server.port());
  localLines.TakeOrFail("ClientConnected");

  auto lobby = std::make_shared<tarnwick::shared::net::Party>();
  lobby->id = "party-1";
  lobby->name = "Ann's";
  lobby->worldParam = std::make_shared<HexWorldParam>();
  lobby->players = {client_test::Seat(11, PlayerControlEnum::Human, CivilizationEnum::French),
                    client_test::Seat(0, PlayerControlEnum::Human, CivilizationEnum::None)};
  host.CreateParty(*lobby, false);
  hostLines.TakeOrFail("PartyCreated C04");
  d.client.JoinParty("party-1");
  localLines.TakeOrFail("PartyJoined");
  d.client.SetCivilization(CivilizationEnum::English);
  hostLines.TakeOrFail("PartyChanged");
  host.StartParty();
  localLines.TakeOrFail("PartyStarted");

  // Both worlds are loaded: the host is ready, this device resumes the party it received.
  Session().playerTurn = d.ann;
  host.player->status = PlayerStatusEnum::Ready;
  host.SendPlayerStatus();
  d.netParty->ResumeParty();
  hostLines.TakeOrFail("PartyStatusChanged", " Playing");
  ASSERT_TRUE(d.RunUntil([&] { return d.screen.Has("hidden"); })) << "the party did not start here";
  EXPECT_TRUE(d.world->isEndOfTurn);  // Ann's turn

  host.MoveUnit(*scout, std::vector<HexPoint>{{3, 2}, {4, 2}});
  ASSERT_TRUE(d.RunUntil([&] { return scout->position == HexPoint(4, 2) && !Walking(*d.world, scout); }));

  auto lyon = std::make_shared<City>();
  lyon->id = 77;
  lyon->size = 1;
  lyon->name("Lyon");
  lyon->owner = d.ann;
  lyon->position = {8, 8};
  lyon->cityHexData = d.world->GetHexData(lyon->position);
  host.CreateCity(*lyon);
  ASSERT_TRUE(d.RunUntil([&] { return !d.ann->cities.empty() && d.ann->cities[0]->cityObject; }))
      << localLines.Dump() << hostLines.Dump();
  EXPECT_EQ(d.ann->cities[0]->name(), "Lyon");

  host.UpdateDiplomacy(*d.ann, *d.bob, DiplomacyTypeEnum::War);
  ASSERT_TRUE(d.RunUntil([&] { return d.bob->GetDiplomacy(d.ann) == DiplomacyTypeEnum::War; }));
  EXPECT_TRUE(d.RunUntil([&] { return d.screen.Has("message Ann declared war on Bob 2"); }));

  Player state;
  state.user->id = 11;
  state.gold = 321;
  host.UpdatePlayerInParty(state);
  ASSERT_TRUE(d.RunUntil([&] { return d.ann->gold == 321; }));

  const int turn = Session().turnNumber;
  host.EndOfTurn(*host.player);
  ASSERT_TRUE(d.RunUntil([&] { return !d.world->isEndOfTurn; })) << "the turn did not come to the user";
  EXPECT_EQ(Session().playerTurn, d.bob);
  EXPECT_EQ(Session().turnNumber, turn);  // Ann's round goes on
  EXPECT_TRUE(d.screen.Has("timer Init 60"));

  ASSERT_TRUE(DoEndOfTurn(*d.world));
  EXPECT_TRUE(d.RunUntil([&] { return hostLines.Take("PlayerInPartyUpdated 22", 0ms).has_value(); }));
  EXPECT_TRUE(d.RunUntil([&] { return hostLines.Take("NextPlayerTurn 11", 0ms).has_value(); }));
  EXPECT_TRUE(d.RunUntil([&] { return d.screen.Has("wait Ann is playing, please wait ..."); }));
  EXPECT_EQ(Session().turnNumber, turn + 1);
  EXPECT_TRUE(d.world->isEndOfTurn);
  host.ResetEvents(true);
  host.Disconnect();
  scene_test::GameFixture::ExpectConsistent(*d.world);
}

}  // namespace turn_test

namespace turn_test {

// The news of a changed treaty names only the players the user has met, and says nothing of
// friendship or alliance offered to the user himself.
TEST_F(turn, TreatyNewsNamesOnlyPlayersTheUserHasMet) {
  party_test::PartyDevice d(PartyMode::Joined);
  Player* cid = d.AddPlayer("Cid", 33, PlayerControlEnum::Human);
  const struct {
    Player* from;
    Player* to;
    DiplomacyTypeEnum treaty;
    bool metFrom, metTo;
    std::string news;
  } cases[] = {
      {d.ann, cid, DiplomacyTypeEnum::Friend, true, true, "Ann and Cid are now friends"},
      {d.ann, cid, DiplomacyTypeEnum::Friend, true, false, ""},
      {d.ann, cid, DiplomacyTypeEnum::Ally, true, true, "Ann and Cid are now allied"},
      {d.ann, cid, DiplomacyTypeEnum::Ally, true, false, "Ann and an unknown civilization are now allied"},
      {d.ann, cid, DiplomacyTypeEnum::Ally, false, true, "An unknown civilization is now allied with Cid"},
      {d.ann, cid, DiplomacyTypeEnum::War, true, false, "Ann declared war on a unknown civilization"},
      {d.ann, cid, DiplomacyTypeEnum::War, false, true, "An unknown civilization declared war on Cid"},
      {d.ann, cid, DiplomacyTypeEnum::War, false, false, ""},
      {d.ann, d.bob, DiplomacyTypeEnum::Ally, false, true, ""},
      {d.ann, d.bob, DiplomacyTypeEnum::Friend, true, true, ""},
      // The user meets whoever declares war on him; he always knows himself.
      {d.ann, d.bob, DiplomacyTypeEnum::War, false, true, "Ann declared war on Bob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.news.empty() ? std::string(ToString(c.treaty)) + " without news" : c.news);
    d.bob->SetDiplomacy(d.ann, c.metFrom ? DiplomacyTypeEnum::None : DiplomacyTypeEnum::Unknown, true);
    d.bob->SetDiplomacy(cid, c.metTo ? DiplomacyTypeEnum::None : DiplomacyTypeEnum::Unknown, true);
    d.screen.lines.clear();
    d.netParty->DiplomacyUpdated(c.from, c.to, c.treaty, c.from->UserId());
    EXPECT_EQ(c.from->GetDiplomacy(c.to), c.treaty);
    EXPECT_EQ(c.to->GetDiplomacy(c.from), c.treaty);
    if (c.news.empty())
      EXPECT_TRUE(d.screen.lines.empty()) << d.screen.lines.front();
    else
      EXPECT_EQ(d.screen.lines, std::vector<std::string>{"message " + c.news + " 2"});
  }
}

// An answered proposition carries the proposer's treaty, else the addressee's, else the one the
// user has toward the addressee; a computer proposer stops waiting, the user is told.
TEST_F(turn, AnsweredPropositionCarriesItsTreaty) {
  party_test::PartyDevice d(PartyMode::Created);
  Player* cid = d.AddPlayer("Cid", -1, PlayerControlEnum::IA);
  using T = std::optional<DiplomacyTypeEnum>;
  const struct {
    Player* proposer;
    bool accept;
    T offered, asked;
    DiplomacyTypeEnum applied;
    const char* told;
  } cases[] = {
      {d.bob, true, DiplomacyTypeEnum::Friend, std::nullopt, DiplomacyTypeEnum::Friend, "Accepted"},
      {d.bob, true, std::nullopt, DiplomacyTypeEnum::Ally, DiplomacyTypeEnum::Ally, "Accepted"},
      {d.bob, true, std::nullopt, std::nullopt, DiplomacyTypeEnum::War, "Accepted"},
      {d.bob, false, DiplomacyTypeEnum::Friend, std::nullopt, DiplomacyTypeEnum::War, "Rejected"},
      {cid, true, DiplomacyTypeEnum::Friend, std::nullopt, DiplomacyTypeEnum::Friend, nullptr},
      {cid, false, DiplomacyTypeEnum::Friend, std::nullopt, DiplomacyTypeEnum::War, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.proposer->name) + (c.accept ? " accepted " : " rejected ") +
                 std::string(ToString(c.applied)));
    d.bob->SetDiplomacy(d.ann, DiplomacyTypeEnum::War, true);
    cid->SetDiplomacy(d.ann, DiplomacyTypeEnum::War, true);
    PlayersDiplomacyProposition prop;
    prop.player1 = std::make_shared<DiplomacyProposition>();
    prop.player1->player = c.proposer;
    prop.player1->treaty = c.offered;
    prop.player2 = std::make_shared<DiplomacyProposition>();
    prop.player2->player = d.ann;
    prop.player2->treaty = c.asked;
    TurnWorld().waitingOnLanDiplomacy = true;
    d.screen.lines.clear();
    d.netParty->DiplomacyPropositionAnswered(c.accept, prop);
    EXPECT_EQ(c.proposer->GetDiplomacy(d.ann), c.applied);
    if (c.told) {
      EXPECT_EQ(d.screen.lines, std::vector<std::string>{std::string("message ") + c.told + " 2"});
    } else {
      EXPECT_FALSE(TurnWorld().waitingOnLanDiplomacy);
      EXPECT_TRUE(d.screen.lines.empty());
    }
  }
}

// Hexes only gain what a record adds; spies in a city are replaced by the count received; a
// spy result about a building the city lacks is only recorded.
TEST_F(turn, ReceivedHexesAndSpiesKeepTheLocalState) {
  party_test::PartyDevice d(PartyMode::Joined);
  City* lyon = d.Found(d.ann, {6, 6}, "Lyon");
  ASSERT_NE(lyon, nullptr);
  HexData* farm = d.world->GetHexData({7, 6});
  d.world->PlaceTerrainImprovement(farm->worldPosition, TerrainImprovementTypeEnum::Farm, true);
  ASSERT_TRUE(farm->terrainImprovement);
  HexData bare(7, 6, nullptr, tarnwick::shared::hex::HexTypeEnum::SevenVertices, BiomeEnum::Grassland);
  bare.SetUrbanImprovement(GameData::instance->GetUrbanImprovement(UrbanImprovementTypeEnum::Roads));
  d.netParty->HexDataUpdated(bare, d.ann->UserId());
  EXPECT_TRUE(farm->terrainImprovement);
  ASSERT_TRUE(farm->urbanImprovement);
  EXPECT_EQ(farm->urbanImprovement->type, UrbanImprovementTypeEnum::Roads);
  HexData outside(40, 40, nullptr, tarnwick::shared::hex::HexTypeEnum::SevenVertices, BiomeEnum::Grassland);
  d.netParty->HexDataUpdated(outside, d.ann->UserId());  // nothing, and no fault

  d.netParty->SpyCityReceived(lyon, d.bob, 2, SpyActionEnum::StealTech, 3);
  ASSERT_EQ(lyon->spies[22].size(), 2u);
  EXPECT_EQ(d.bob->spies.size(), 2u);
  EXPECT_EQ(lyon->spies[22][0]->nbTurns, 3);
  d.netParty->SpyCityReceived(lyon, d.bob, 0, SpyActionEnum::Nothing, 0);
  EXPECT_TRUE(lyon->spies[22].empty());
  EXPECT_TRUE(d.bob->spies.empty());

  const size_t buildings = lyon->buildings.size();
  SpyResult result;
  result.fromPlayer = d.bob;
  result.toPlayer = d.ann;
  result.city = lyon;
  result.buildingType = BuildingTypeEnum::Library;
  TurnWorld().lastSpyResults.clear();
  d.netParty->SpyResultReceived(result);
  EXPECT_EQ(lyon->buildings.size(), buildings);
  EXPECT_EQ(TurnWorld().lastSpyResults.size(), 1u);
}

namespace {
// The saved games' writer of network games, as the test has it.
struct NetGameWriter : tarnwick::vardo::GameWriters {
  using Save = std::function<std::string(const std::optional<std::string>& file)>;
  explicit NetGameWriter(Save save) : save(std::move(save)) {}
  std::string SaveNetGame(const tarnwick::vardo::HexWorld&, const std::optional<std::string>& file) override {
    return save(file);
  }
  Save save;
};
}  // namespace

// The creator hands the new world to everyone, waits on the players and reports itself ready.
TEST_F(turn, CreatorHandsTheNewWorldOver) {
  party_test::StandInDevice d(PartyMode::Created);
  {
    NetGameWriter writer([](const std::optional<std::string>& file) {
      return std::string(file ? "file" : "the whole world");
    });
    scene_test::Registered registered(tarnwick::vardo::Sources().writers, &writer);
    d.netParty->StartParty();
  }
  const std::string handOver = d.server->received.TakeOrFail("<C23");
  EXPECT_NE(handOver.find("the whole world"), std::string::npos) << handOver;
  EXPECT_NE(d.server->received.TakeOrFail("<C19").find("Ready"), std::string::npos);
  d.server->received.TakeOrFail("<C39");
  EXPECT_EQ(d.screen.lines, (std::vector<std::string>{"timer Init 1000", "timer Pause Waiting on Players"}));
  EXPECT_TRUE(d.world->isEndOfTurn);
  // Its C39 answer: someone is not there.
  d.Hear(
      "<C39 Status=\"OK\"><Status>Playing</Status><Player><Id>11</Id><Status>Ready</Status>"
      "<IsConnected>False</IsConnected></Player></C39>");
  EXPECT_EQ(d.screen.lines.back(), "box Some players are disconnected. Please wait ... 600 blocking");
}

// A world that cannot be saved is never handed over: the party closes, so the others stay in their
// lobby instead of building an empty world, and the creator is told.
TEST_F(turn, CreatorSendsNoWorldItCannotSave) {
  const NetGameWriter::Save failures[] = {
      [](const auto&) -> std::string { throw std::runtime_error("disk full"); },
      [](const auto&) { return std::string(); },
  };
  for (const NetGameWriter::Save& failing : failures) {
    party_test::StandInDevice d(PartyMode::Created);
    {
      NetGameWriter writer(failing);
      scene_test::Registered registered(tarnwick::vardo::Sources().writers, &writer);
      d.netParty->StartParty();
    }
    d.server->received.TakeOrFail("<C07");
    d.Settle();
    for (const std::string& sent : d.server->received.Drain())
      EXPECT_EQ(sent.find("<C23"), std::string::npos) << sent;
    EXPECT_TRUE(d.screen.Has("ask The world could not be sent to the players ok"));
  }
}

}  // namespace turn_test

namespace turn_test {

namespace {
// The record with another id and position: the first of each element is the object's own.
std::string Moved(std::string record, int id, HexPoint at) {
  const auto swap = [&record](const std::string& open, const std::string& close, const std::string& value) {
    const std::size_t from = record.find(open);
    const std::size_t to = record.find(close, from);
    ASSERT_NE(from, std::string::npos) << open;
    record.replace(from + open.size(), to - from - open.size(), value);
  };
  swap("<Id>", "</Id>", std::to_string(id));
  swap("<Position>", "</Position>", at.ToSimpleString());
  return record;
}
}  // namespace

// Another device's new units and cities keep coming while this device's frames walk every
// player's units and cities (the thread checker sees any change of those lists off the main
// thread); each arrives once, in the frames' own thread.
TEST_F(turn, NewUnitsAndCitiesArriveWhileFramesWalkThem) {
  party_test::StandInDevice d(PartyMode::Joined);
  Unit* first = d.Place(d.ann, {1, 1});
  City* home = d.Found(d.ann, {6, 6}, "Home");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(home, nullptr);
  const std::string unit = tarnwick::shared::net::Utils::GenerateXMLFromUnit(*first);
  const std::string city = tarnwick::shared::net::Utils::GenerateXMLFromCity(*home);
  constexpr int kUnits = 160, kCities = 20;
  std::atomic<bool> sent = false;
  std::thread server([&] {
    for (int i = 0; i < kUnits; ++i) {
      d.server->Send("<S12>" + Moved(unit, 5000 + i, {1 + i % 10, 1 + (i / 10) % 10}) + "</S12>");
      // Cities on every other hex of rows 2 and 9, clear of the home city.
      if (i % (kUnits / kCities) == 0) {
        const int n = i / (kUnits / kCities);
        d.server->Send("<S13>" + Moved(city, 6000 + n, {1 + (n % 10), n < 10 ? 2 : 9}) + "</S13>");
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    sent = true;
  });
  const auto arrived = [&] {
    return d.ann->units.size() == 1 + kUnits && d.ann->cities.size() == 1 + kCities;
  };
  int64_t walked = 0;
  for (int frame = 0; frame < 300 || (!(sent && arrived()) && frame < 20000); ++frame) {
    d.stage->RunFrame();
    for (const auto& p : Session().players) {
      for (const auto& u : p->units) walked += u->position.x + u->id;
      for (const auto& c : p->cities) walked += c->position.y + c->size;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  server.join();
  EXPECT_GT(walked, 0);
  EXPECT_TRUE(arrived()) << d.ann->units.size() << " units, " << d.ann->cities.size() << " cities";
  scene_test::GameFixture::ExpectConsistent(*d.world);
}

}  // namespace turn_test
