// One unit's passes and the computer player's whole turn, driven frame by frame.
#include "TurnFixture.h"
#include "rules/Tactical.h"

namespace turn_test {

// An order without a rule spends the five passes and gets its move points back; a pass waits
// for the next frame only once the frame has spent its time (in a network party the turn also
// waits one frame before the first), so unseen passes cost no frames of their own. A carried
// unit whose ship is under way is skipped.
TEST_F(turn, UnitPassesAreBoundedAndRestoreMovePoints) {
  Grid({"~~~~~", "~...~", "~~~~~"});
  Player* a = MakePlayer();
  using tarnwick::shared::net::NetGameLocationEnum;
  struct Case {
    NetGameLocationEnum game;
    double secondsPerPass;  // of real time, as the real-time clock moves between two looks
    int frames;
  } cases[] = {{NetGameLocationEnum::Standalone, 1.0, 4},
               {NetGameLocationEnum::Lan, 1.0, 5},
               {NetGameLocationEnum::Standalone, 0.0, 0},
               {NetGameLocationEnum::Lan, 0.0, 1}};
  for (const Case& c : cases) {
    double now = 0;
    tarnwick::engine::Time::SetRealtimeClock([&now, &c] { return now += c.secondsPerPass; });
    Unit* u = MakeUnit(a, Soldier(), 2, 1);
    u->currentAction(UnitActionEnum::Rest);
    u->currentMovePoints = 0.5f;
    Session().netGameLocation = c.game;
    EXPECT_EQ(Run(EndOfTurn_AI_Unit(u)), c.frames) << ToString(c.game) << " " << c.secondsPerPass;
    Session().netGameLocation = NetGameLocationEnum::Standalone;
    StepsFillTheirFrames();
    EXPECT_EQ(u->currentMovePoints, static_cast<float>(u->movePoints));
    EXPECT_EQ(u->currentAction(), UnitActionEnum::Rest);
  }

  auto boat = AddUnitType(UnitTypeEnum::Trireme, 1, 2, 10, UnitDimensionEnum::Naval);
  Unit* ship = MakeUnit(a, boat, 0, 1);
  ship->targetPosition = HexPoint(4, 1);
  Unit* passenger = MakeUnit(a, Soldier(), 0, 1);
  ship->transportedUnits.push_back(passenger);
  passenger->transportedInUnit = ship;
  passenger->currentMovePoints = 0.25f;
  passenger->currentAction(UnitActionEnum::Rest);
  EXPECT_GE(Run(EndOfTurn_AI_Unit(passenger)), 0);
  EXPECT_EQ(passenger->currentMovePoints, 0.25f);
}

// A walk the scene never reports as ended holds the turn at most for the bound.
struct StuckWalks : RecordingTurnWorld {
  bool IsMoving(Unit*) override { return true; }
};

TEST_F(turn, WaitsAreBoundedOnTheSceneClock) {
  StuckWalks stuck;
  SetTurnWorld(&stuck);
  Grid({"......."});
  Player* a = MakePlayer();
  Unit* u = MakeUnit(a, Soldier(), 0, 0);
  u->movePoints = 1;
  u->currentMovePoints = 1.0f;
  u->currentAction(UnitActionEnum::Move);
  u->targetPosition = HexPoint(3, 0);
  const int frames = Run(EndOfTurn_AI_Unit(u), 100000);
  ASSERT_GT(frames, 0);
  // One step of the walk, waited out for the bound at the headless frame rate, and little else.
  const int perSecond = tarnwick::engine::Time::targetFrameRate();
  EXPECT_LE(frames, static_cast<int>(kMoveWaitSeconds * perSecond) + 20);
  EXPECT_EQ(u->position, HexPoint(1, 0));
}

TEST_F(turn, MeleeUnitTakesAnUndefendedRuinedCity) {
  Grid({"....."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Relation(a, b, DiplomacyTypeEnum::War);
  a->isAtWar = true;
  b->isAtWar = true;
  MakeCity(a, 0, 0, 1, 0);
  City* city = MakeCity(b, 3, 0, 1, 0);
  city->hp(0);
  Unit* u = MakeUnit(a, Soldier(), 2, 0);
  u->currentAction(UnitActionEnum::Attack);
  u->targetCity = city;
  u->tactical = nullptr;
  tarnwick::engine::PlatformRandom::Seed(7);
  EXPECT_GT(Run(EndOfTurn_AI_Unit(u)), 0);
  EXPECT_EQ(city->owner, a);
  EXPECT_EQ(u->position, HexPoint(3, 0));
}

// The turn runs every unit once, even when one leaves the list during its turn (a work boat
// used up by its improvement), and a barbarian ends with C30 then C25 and builds nothing.
TEST_F(turn, TurnRunsEveryUnitAndBarbariansBuildNothing) {
  Grid({"~~~~~", "~...~", "~~~~~"});
  Player* barb = MakePlayer(PlayerControlEnum::Barbarian);
  City* village = MakeCity(barb, 2, 1, 0, 0);
  auto boatType = AddUnitType(UnitTypeEnum::WorkBoat, 0, 1, 10, UnitDimensionEnum::Naval);
  auto fishing = std::make_shared<TerrainImprovementType>();
  fishing->type = TerrainImprovementTypeEnum::Fishing_Boats;
  data.terrainImprovements.push_back(fishing);
  Unit* boat = MakeUnit(barb, boatType, 0, 0);
  boat->currentAction(UnitActionEnum::Improve);
  boat->improvement = TerrainImprovementTypeEnum::Fishing_Boats;
  boat->turnsForEndingAction = 1;
  Unit* soldier = MakeUnit(barb, Soldier(), 1, 1);
  soldier->currentMovePoints = 0.0f;
  tarnwick::engine::PlatformRandom::Seed(11);
  EXPECT_GT(Run(EndOfTurn_AI_New(barb)), 0);
  ASSERT_EQ(barb->units.size(), 1u);
  EXPECT_EQ(barb->units.front().get(), soldier);
  EXPECT_EQ(soldier->currentMovePoints, static_cast<float>(soldier->movePoints));
  EXPECT_EQ(
      At(0, 0)->terrainImprovement ? At(0, 0)->terrainImprovement->type : TerrainImprovementTypeEnum::None,
      TerrainImprovementTypeEnum::Fishing_Boats);
  EXPECT_EQ(village->constructType(), ConstructTypeEnum::Nothing);
  EXPECT_EQ(turnWorld.order, (std::vector<std::string>{"C30", "C25"}));
}

// Under hackWar no offer is made, but an enemy at war with no plan against him gets one.
TEST_F(turn, DiplomacyPassPlansAgainstEnemiesAtWar) {
  Grid(std::vector<std::string>(3, std::string(10, '.')));
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  MakeCity(a, 1, 1, 1, 0);
  MakeCity(b, 8, 1, 1, 0);
  Relation(a, b, DiplomacyTypeEnum::War);
  Session().hackWar = true;
  EXPECT_GT(Run(EndOfTurn_AI_Diplomacy(a)), 0);
  Session().hackWar = false;
  ASSERT_EQ(a->tacticals.size(), 1u);
  EXPECT_EQ(a->tacticals.front()->targetCity->owner, b);
  // A plan exists now: the next pass makes no second one.
  Session().hackWar = true;
  Run(EndOfTurn_AI_Diplomacy(a));
  Session().hackWar = false;
  EXPECT_EQ(a->tacticals.size(), 1u);
}

}  // namespace turn_test

namespace turn_test {

// A ranged attack never takes a city, even one left without hit points.
TEST_F(turn, RangedAttackNeverTakesACity) {
  Grid({"....."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Relation(a, b, DiplomacyTypeEnum::War);
  City* city = MakeCity(b, 3, 0, 1, 0);
  city->hp(0);
  auto archer = AddUnitType(UnitTypeEnum::Archer, 1, 2, 10);
  archer->rangedAttack = 3;
  archer->rangedAttackDistance = 2;
  Unit* u = MakeUnit(a, archer, 1, 0);
  u->currentAction(UnitActionEnum::Bombarde);
  u->targetCity = city;
  u->targetPosition = city->position;
  // A unit of a plan keeps its target at the start of its turn.
  auto plan = std::make_shared<Tactical>();
  plan->targetCity = city;
  plan->action = UnitActionEnum::Sentry;
  plan->units = {u};
  u->tactical = plan.get();
  a->tacticals.push_back(plan);
  tarnwick::engine::PlatformRandom::Seed(3);
  EXPECT_GT(Run(EndOfTurn_AI_Unit(u)), 0);
  EXPECT_TRUE(city->isAttacked);  // the bombardment took place
  EXPECT_EQ(city->owner, b);
  EXPECT_EQ(city->hp(), 0);
  EXPECT_EQ(u->position, HexPoint(1, 0));
}

// A land unit waiting in its own port boards the first ship there with room and stops.
TEST_F(turn, WaitingUnitBoardsAShipInPort) {
  Grid({"~~~~", "~.~~", "~~~~"});
  Player* a = MakePlayer();
  MakeCity(a, 1, 1, 1, 0);
  auto galley = AddUnitType(UnitTypeEnum::Trireme, 1, 2, 10, UnitDimensionEnum::Naval);
  galley->transportCapacity = 1;
  Unit* ship = MakeUnit(a, galley, 1, 1);
  ship->currentAction(UnitActionEnum::Sentry);
  Unit* u = MakeUnit(a, Soldier(), 1, 1);
  u->currentAction(UnitActionEnum::WaitOnUnit);
  u->currentMovePoints = 2.0f;
  EXPECT_GT(Run(EndOfTurn_AI_Unit(u)), 0);
  EXPECT_EQ(u->transportedInUnit, ship);
  ASSERT_EQ(ship->transportedUnits.size(), 1u);
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Nothing);
  EXPECT_EQ(std::count(At(1, 1)->units.begin(), At(1, 1)->units.end(), u), 0);
}

}  // namespace turn_test
