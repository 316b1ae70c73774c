// The user's units carry out their standing orders at the end of his turn.
#include "TurnFixture.h"
#include "turn/StandingOrders.h"

namespace turn_test {

using A = UnitActionEnum;

namespace {
// The coroutine holds references to `workers` and `removed`, not copies, so both must outlive the
// task; the tests keep them as locals and let Run finish the task before reading them.
Task Order(Unit* unit, std::vector<Unit*>& workers, bool& removed) {
  co_await DoStandingOrder(unit, workers, removed);
}
}  // namespace

TEST_F(turn, StandingOrdersByAction) {
  struct Case {
    const char* why;
    A action;
    int targetX;  // -1: no target
    float movePoints;
    // Starting values of the two counters. Waiting from 1 gives 2 and heals, from 0 gives 1 and
    // does not; defending turns 3 and 1 into 0 and 2, so the idle count is cleared while the other
    // rises.
    int doingNothing, defending;
    A after;
    int x;  // where the unit ends, on row 0
    int doingNothingAfter, defendingAfter;
    bool healed;
  } cases[] = {
      {"a walk that reaches its target ends the order", A::Move, 2, 4, 0, 0, A::None, 2, 0, 0, false},
      {"a walk short of its target keeps the order", A::Move, 8, 2, 0, 0, A::Move, 2, 0, 0, false},
      {"no move points: nothing happens", A::Move, 8, 0, 0, 0, A::Move, 1, 0, 0, false},
      {"a move without a target ends", A::Move, -1, 2, 0, 0, A::None, 1, 0, 0, false},
      {"waiting heals from the second turn and ends", A::Nothing, -1, 2, 1, 0, A::None, 1, 2, 0, true},
      {"the first turn of waiting does not heal", A::Nothing, -1, 2, 0, 0, A::None, 1, 1, 0, false},
      {"rest goes on", A::Rest, -1, 2, 1, 0, A::Rest, 1, 2, 0, true},
      {"defence counts its turns", A::Defend, -1, 2, 3, 1, A::Defend, 1, 0, 2, true},
      {"alert never counts above 2", A::Alert, -1, 2, 0, 2, A::Alert, 1, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Grid({".........."});
    Player* user = MakePlayer(PlayerControlEnum::Human, true);
    Unit* u = MakeUnit(user, Soldier(), 1, 0);
    u->currentAction(c.action);
    // With -1 the target stays unset, which is how the row for a move without a target gets its
    // state.
    if (c.targetX >= 0) u->targetPosition = HexPoint(c.targetX, 0);
    u->currentMovePoints = c.movePoints;
    u->nbTurnDoingNothing = c.doingNothing;
    u->nbTurnDefending = c.defending;
    // 5 is the mark the `healed` column is measured against at the end of the loop.
    u->currentHitPoints(5);
    std::vector<Unit*> workers;
    // Starts as true so that the check below proves the order itself writes false for a unit that
    // stays.
    bool removed = true;
    // Run gives -1 for a task that never ends, so 0 or more means the order was carried out to its
    // end.
    ASSERT_GE(Run(Order(u, workers, removed)), 0);
    EXPECT_FALSE(removed);
    EXPECT_EQ(u->currentAction(), c.after);
    EXPECT_EQ(u->position, HexPoint(c.x, 0));
    EXPECT_EQ(u->nbTurnDoingNothing, c.doingNothingAfter);
    EXPECT_EQ(u->nbTurnDefending, c.defendingAfter);
    EXPECT_EQ(u->currentHitPoints() > 5, c.healed);
  }
}

// An improvement counts down; when it is done the worker is free and a work boat is used up.
TEST_F(turn, FinishedImprovementFreesTheWorkerAndUsesUpAWorkBoat) {
  // The worker stands on land at x = 1 and the naval boat on water at x = 2.
  Grid({"..~~"});
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Unit* worker = MakeUnit(user, AddUnitType(UnitTypeEnum::Worker, 0, 1, 10), 1, 0);
  Unit* boat = MakeUnit(user, AddUnitType(UnitTypeEnum::WorkBoat, 0, 1, 10, UnitDimensionEnum::Naval), 2, 0);
  for (Unit* u : {worker, boat}) {
    u->currentAction(A::Improve);
    u->improvement = TerrainImprovementTypeEnum::Farm;
    // The first order takes 2 to 1 and the worker goes on improving; the second takes 1 to 0 and
    // frees it.
    u->turnsForEndingAction = 2;
    // Not 0, so that the reset by the first order can be seen.
    u->nbTurnDoingNothing = 3;
  }
  std::vector<Unit*> workers;
  bool removed = false;
  ASSERT_GE(Run(Order(worker, workers, removed)), 0);
  EXPECT_EQ(worker->currentAction(), A::Improve) << "one turn left";
  EXPECT_EQ(worker->nbTurnDoingNothing, 0);
  ASSERT_GE(Run(Order(worker, workers, removed)), 0);
  EXPECT_FALSE(removed);
  EXPECT_EQ(worker->currentAction(), A::None);
  EXPECT_EQ(worker->improvement, TerrainImprovementTypeEnum::None);
  // One turn left, so a single order finishes the boat's work.
  boat->turnsForEndingAction = 1;
  ASSERT_GE(Run(Order(boat, workers, removed)), 0);
  EXPECT_TRUE(removed);
  // The boat has left its owner's list, so its pointer may dangle and is not read again; the check
  // goes through the unit that remains.
  ASSERT_EQ(user->units.size(), 1u);
  EXPECT_EQ(user->units.front().get(), worker);
}

// Two automatic workers never go for the same hex in one turn.
TEST_F(turn, AutomaticWorkersChooseDifferentHexes) {
  Grid({".....", ".....", "....."});
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  MakeCity(user, 2, 1, 1, 1);
  auto farm = std::make_shared<TerrainImprovementType>();
  farm->type = TerrainImprovementTypeEnum::Farm;
  farm->food = 1;
  user->terrainImprovements.push_back(farm);
  auto kind = AddUnitType(UnitTypeEnum::Worker, 0, 1, 10);
  // Both start on the same hex with the same type, so they would rate the hexes alike if the
  // second took no account of the first's choice.
  Unit* a = MakeUnit(user, kind, 0, 0);
  Unit* b = MakeUnit(user, kind, 0, 0);
  // Declared outside the loop because it carries the first worker over to the second order; a new
  // list for each call would lose that.
  std::vector<Unit*> workers;
  for (Unit* u : {a, b}) {
    u->currentAction(A::AutoImprove);
    u->currentMovePoints = 0;  // they choose, but cannot walk this turn
    bool removed = false;
    ASSERT_GE(Run(Order(u, workers, removed)), 0);
  }
  EXPECT_EQ(workers, (std::vector<Unit*>{a, b}));
  ASSERT_TRUE(a->targetPosition);
  ASSERT_TRUE(b->targetPosition);
  EXPECT_NE(*a->targetPosition, *b->targetPosition);
  EXPECT_EQ(a->currentAction(), A::AutoImprove);
}

}  // namespace turn_test
