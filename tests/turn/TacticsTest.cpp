// Attack plans and what computer cities build.
#include "TurnFixture.h"
#include "rules/Tactical.h"

namespace turn_test {

// D = the city's maximum hit points and defence plus its owner's defenders on and around it;
// the first units counted stay out while the sum is not above D, and the plan asks for
// reinforcements while it holds less than 0.9 D.
TEST_F(turn, AttackPlanTargetPowerAndAssembly) {
  struct Case {
    std::vector<int> strengths;  // nearest unit first
    size_t joined;
    int currentPower;
    bool reinforced;
  } cases[] = {
      {{10, 10, 15, 20}, 1, 35, false},  // 10, 20 counted; 35 > 30 joins and ends it
      {{10, 10}, 0, 20, true},           // never above D, and 20 < 27
      {{31, 5}, 1, 31, false},
  };
  for (const Case& c : cases) {
    Session().players.clear();
    data.unitTypes.clear();
    Grid(std::vector<std::string>(5, std::string(14, '.')));
    Player* a = MakePlayer();
    Player* b = MakePlayer();
    City* home = MakeCity(a, 1, 2, 1, 0);
    City* target = MakeCity(b, 12, 2, 1, 0);
    target->hpMax(20);
    target->hp(20);
    target->defense(5);
    MakeUnit(b, AddUnitType(UnitTypeEnum::Spearman, 1, 3, 10), 12, 2);
    MakeUnit(b, AddUnitType(UnitTypeEnum::Pikeman, 1, 2, 10), 11, 2);
    auto balanced = AddUnitType(UnitTypeEnum::Swordsman, 4, 4, 20);
    a->availableUnits = {balanced};
    std::vector<Unit*> units;
    for (size_t i = 0; i < c.strengths.size(); ++i) {
      units.push_back(MakeUnit(a, AddUnitType(UnitTypeEnum::Warrior, c.strengths[i], 1, 10),
                               10 - static_cast<int>(i), 2));
    }
    ScriptedRandom draws({});
    ScopedRandomSource scope(draws);
    ASSERT_TRUE(PrepareAttack(*a, b, 20));
    ASSERT_EQ(a->tacticals.size(), 1u);
    const Tactical& tac = *a->tacticals.front();
    EXPECT_EQ(tac.targetCity, target);
    EXPECT_EQ(tac.action, UnitActionEnum::Sentry);
    EXPECT_EQ(tac.targetPower, 27);
    EXPECT_EQ(tac.currentPower, c.currentPower);
    ASSERT_EQ(tac.units.size(), c.joined);
    for (Unit* u : tac.units) {
      EXPECT_EQ(u->tactical, &tac);
      EXPECT_EQ(u->currentAction(), UnitActionEnum::Move);
      ASSERT_TRUE(u->targetPosition);
      // Toward the city, stopping before its territory (its own hex here).
      EXPECT_LE(u->targetPosition->DistanceTo(target->position), 2);
    }
    EXPECT_EQ(tac.constructionInProgress == home, c.reinforced);
    EXPECT_EQ(home->tactical == &tac, c.reinforced);
    EXPECT_EQ(home->unitInConstruction == balanced, c.reinforced);
    // A city that is a plan's target already gives no second plan.
    EXPECT_FALSE(PrepareAttack(*a, b, 20));
  }
}

TEST_F(turn, AttackPlanWithoutCitiesMakesNothing) {
  Grid({"....."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  MakeCity(a, 0, 0, 1, 0);
  EXPECT_TRUE(PrepareAttack(*a, b, 20));
  EXPECT_TRUE(PrepareAttack(*b, a, 20));
  EXPECT_TRUE(a->tacticals.empty());
  EXPECT_TRUE(b->tacticals.empty());
  MakeCity(b, 4, 0, 1, 0);
  EXPECT_FALSE(PrepareAttack(*a, b, 3));  // beyond the distance
}

// At peace, a plan that has gathered is launched without notice; one whose target is gone
// is dropped.
TEST_F(turn, ReviewLaunchesGatheredPlanAndDropsLostOne) {
  Grid(std::vector<std::string>(3, std::string(8, '.')));
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  City* target = MakeCity(b, 6, 1, 1, 0);
  Unit* u = MakeUnit(a, AddUnitType(UnitTypeEnum::Archer, 1, 1, 10), 4, 1);
  u->rangedAttack = 3;
  auto tac = std::make_shared<Tactical>();
  tac->targetCity = target;
  tac->action = UnitActionEnum::Sentry;
  tac->units = {u};
  tac->targetPower = 3;
  tac->currentPower = 3;
  u->tactical = tac.get();
  u->targetPosition = HexPoint(3, 1);  // not there yet
  a->tacticals.push_back(tac);
  CheckTacticals(*a);
  EXPECT_EQ(a->GetDiplomacy(b), DiplomacyTypeEnum::None);
  u->targetPosition = u->position;
  CheckTacticals(*a);
  EXPECT_EQ(a->GetDiplomacy(b), DiplomacyTypeEnum::War);
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Bombarde);
  EXPECT_EQ(u->targetCity, target);

  target->hp(0);
  CheckTacticals(*a);
  EXPECT_TRUE(a->tacticals.empty());
  EXPECT_EQ(u->tactical, nullptr);
  EXPECT_FALSE(u->targetPosition);
}

// The 6-turn test counts the computer's scaled cost; a human's cost is never scaled.
TEST_F(turn, StrongestUnitWithinSixTurns) {
  Grid({"..."});
  struct Case {
    PlayerControlEnum control;
    AIDifficultyLevelEnum level;
    bool started;
  } cases[] = {
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Easy, false},     // 12 / 2 = 6
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Normal, true},    // 10 / 2 = 5
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::VeryHard, true},  // 5 / 2 = 2
      {PlayerControlEnum::Human, AIDifficultyLevelEnum::Easy, true},   // 10 / 2 = 5
  };
  auto type = AddUnitType(UnitTypeEnum::Warrior, 3, 1, 10);
  for (const Case& c : cases) {
    Player* p = MakePlayer(c.control);
    p->difficultyLevel = c.level;
    p->availableUnits = {type};
    City* city = MakeCity(p, 1, 0, 1, 0);
    city->production = 2;
    city->totalProduction = 0;
    ConstructMostPowerfullUnit(*p, city, 0);
    EXPECT_EQ(city->unitInConstruction == type, c.started) << ToString(c.level);
    p->cities.clear();
  }
  // Out of reach but affordable: bought, the stored production set to the unscaled cost.
  Player* rich = MakePlayer();
  rich->difficultyLevel = AIDifficultyLevelEnum::Easy;
  rich->availableUnits = {type};
  rich->gold = 1000;
  City* city = MakeCity(rich, 1, 0, 1, 0);
  city->production = 1;
  city->totalProduction = 0;
  const int price = city->GetPriceToBuyUnit(type.get());
  ConstructMostPowerfullUnit(*rich, city, 0);
  EXPECT_EQ(city->unitInConstruction, type);
  EXPECT_EQ(city->totalProduction, 10);
  EXPECT_EQ(rich->gold, 1000 - price);
}

TEST_F(turn, BalancedUnitFromTheMiddleThird) {
  Grid({"..."});
  Player* p = MakePlayer();
  City* city = MakeCity(p, 1, 0, 1, 0);
  auto cheap = AddUnitType(UnitTypeEnum::Warrior, 1, 2, 100);  // lowest score
  auto mid = AddUnitType(UnitTypeEnum::Spearman, 2, 3, 50);
  auto best = AddUnitType(UnitTypeEnum::Pikeman, 4, 4, 10);
  auto weak = AddUnitType(UnitTypeEnum::Scout, 9, 1, 1);  // defence below 2: never
  p->availableUnits = {best, weak, cheap, mid};
  ScriptedRandom draws({1});  // rand(1, 2)
  ScopedRandomSource scope(draws);
  ConstructMostEquilibratedUnit(*p, city);
  EXPECT_EQ(city->unitInConstruction, mid);
  // With fewer than three types the lowest-scoring one, without a draw.
  p->availableUnits = {best, cheap};
  city->unitInConstruction = nullptr;
  ConstructMostEquilibratedUnit(*p, city);
  EXPECT_EQ(city->unitInConstruction, cheap);
  p->availableUnits = {weak};
  city->unitInConstruction = nullptr;
  ConstructMostEquilibratedUnit(*p, city);
  EXPECT_EQ(city->unitInConstruction, nullptr);
}

TEST_F(turn, CityProductionChoice) {
  Grid({"....."});
  Player* p = MakePlayer();
  auto monument = AddBuildingType(BuildingTypeEnum::Monument, 30);
  auto settler = AddUnitType(UnitTypeEnum::Settler, 0, 1, 30);
  auto soldier = AddUnitType(UnitTypeEnum::Warrior, 3, 2, 10);
  p->availableUnits = {settler, soldier};
  City* city = MakeCity(p, 2, 0, 1, 0);
  city->culture = 0;
  ChooseCityConstruction(*p, city);
  EXPECT_EQ(city->buildingInConstruction, monument);

  // Under attack while building a settler: a combat unit replaces it.
  city->StartUnitConstruction(settler);
  city->isAttacked = true;
  city->production = 5;
  ChooseCityConstruction(*p, city);
  EXPECT_EQ(city->unitInConstruction, soldier);
}

}  // namespace turn_test

namespace turn_test {

// A plan's unit removed by somebody else (a battle of another player) and its reinforcement
// city razed are forgotten at the review instead of being read again.
TEST_F(turn, ReviewForgetsUnitsAndCitiesThatLeftTheGame) {
  Grid(std::vector<std::string>(3, std::string(8, '.')));
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  City* home = MakeCity(a, 1, 1, 1, 0);
  City* target = MakeCity(b, 6, 1, 1, 0);
  Unit* kept = MakeUnit(a, Soldier(), 3, 1);
  auto gone = std::make_shared<Unit>("gone", a, HexPoint(4, 1), Soldier(), nullptr);
  auto tac = std::make_shared<Tactical>();
  tac->targetCity = target;
  tac->action = UnitActionEnum::Sentry;
  tac->units = {kept, gone.get()};
  tac->targetPower = 100;
  tac->constructionInProgress = home;
  kept->tactical = tac.get();
  home->tactical = tac.get();
  a->tacticals.push_back(tac);
  WorldRules::DestroyCity(home, false);
  CheckTacticals(*a);
  ASSERT_EQ(a->tacticals.size(), 1u);
  EXPECT_EQ(tac->units, std::vector<Unit*>{kept});
  EXPECT_EQ(tac->constructionInProgress, nullptr);
  CancelTactic(*a, tac.get());
  EXPECT_EQ(kept->tactical, nullptr);
  EXPECT_TRUE(a->tacticals.empty());
}

// A plan whose target its own player has taken is over: it is dropped at the review, and a
// player never declares war on himself for a city that is already his.
TEST_F(turn, PlanWhoseTargetItsPlayerTookIsDropped) {
  for (const bool cityTarget : {true, false}) {
    SCOPED_TRACE(cityTarget ? "a city taken" : "a worker taken with its city");
    Session().players.clear();
    Grid(std::vector<std::string>(3, std::string(8, '.')));
    Player* a = MakePlayer();
    Player* b = MakePlayer();
    Relation(a, b, DiplomacyTypeEnum::War);
    City* target = MakeCity(b, 6, 1, 1, 0);
    Unit* worker = MakeUnit(b, AddUnitType(UnitTypeEnum::Worker, 0, 1, 10), 6, 1);
    Unit* u = MakeUnit(a, Soldier(), 5, 1);
    u->targetPosition = u->position;
    auto tac = std::make_shared<Tactical>();
    tac->targetCity = cityTarget ? target : nullptr;
    tac->targetUnit = cityTarget ? nullptr : worker;
    tac->action = UnitActionEnum::Sentry;
    tac->units = {u};
    tac->currentPower = tac->targetPower = 4;
    u->tactical = tac.get();
    a->tacticals.push_back(tac);
    target->hp(0);
    WorldRules::SetCityOwner(target, a, false);
    if (!cityTarget) WorldRules::SetUnitOwner(worker, a, false);
    target->hp(2);  // the new owner's turn mends it before the review
    CheckTacticals(*a);
    EXPECT_NE(a->GetDiplomacy(a), DiplomacyTypeEnum::War);
    EXPECT_TRUE(a->tacticals.empty());
    EXPECT_EQ(u->tactical, nullptr);
  }
}

// A launching city taken by another player builds no more reinforcements for its old owner's
// plan: the unit it finishes is its new owner's own.
TEST_F(turn, TakenLaunchingCityLeavesItsPlan) {
  Grid(std::vector<std::string>(3, std::string(8, '.')));
  Player* a = MakePlayer();
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  City* home = MakeCity(a, 1, 1, 1, 0);
  City* target = MakeCity(user, 6, 1, 1, 0);
  auto tac = std::make_shared<Tactical>();
  tac->targetCity = target;
  tac->action = UnitActionEnum::Sentry;
  tac->targetPower = 100;
  tac->constructionInProgress = home;
  home->tactical = tac.get();
  a->tacticals.push_back(tac);
  auto kind = Soldier();
  home->StartUnitConstruction(kind);
  turnWorld.SetCityOwner(home, user, false);
  home->production = kind->cost;
  home->DoEndOfTurn();
  ASSERT_EQ(user->units.size(), 1u);
  Unit* built = user->units.front().get();
  EXPECT_EQ(built->tactical, nullptr);
  EXPECT_FALSE(built->targetPosition);
  EXPECT_TRUE(tac->units.empty());
  EXPECT_EQ(tac->currentPower, 0);
  EXPECT_EQ(tac->constructionInProgress, nullptr);
}

}  // namespace turn_test
