// The user's notifications of a new local turn, and the attacks of computer units they report.
#include "TurnFixture.h"
#include "turn/TurnNotifications.h"

namespace turn_test {

using N = NotificationTypeEnum;
using A = UnitActionEnum;

namespace {
std::vector<N> Kinds(const std::vector<TurnNotification>& notes) {
  std::vector<N> out;
  for (const auto& n : notes) out.push_back(n.type);
  return out;
}
}  // namespace

TEST_F(turn, TurnNotificationsReportAttacksAlertsAndIdleWork) {
  Grid({"..........", "..........", ".........."});
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Player* enemy = MakePlayer();
  Player* neutral = MakePlayer();
  Relation(user, enemy, DiplomacyTypeEnum::War);
  auto kind = Soldier();
  kind->distanceVisibility = 0;  // an alert looks one hex around
  auto tech =
      AddTech(TechnologyTypeEnum::Pottery, 10, TechnologyCategoryEnum::Money, {TechnologyTypeEnum::Sailing});
  AddTech(TechnologyTypeEnum::Sailing, 20, TechnologyCategoryEnum::Money);
  user->technologies.push_back(tech);

  City* city = MakeCity(user, 8, 1, 2, 0);  // builds nothing
  Unit* attacked = MakeUnit(user, kind, 6, 0);
  Unit* destroyed = MakeUnit(user, kind, 1, 0);
  Unit* captured = MakeUnit(user, kind, 3, 2);
  Unit* woken = MakeUnit(user, kind, 4, 1);
  Unit* calm = MakeUnit(user, kind, 1, 1);
  Unit* raider = MakeUnit(enemy, kind, 5, 0);
  MakeUnit(neutral, kind, 2, 1);  // beside the calm unit, but not at war
  raider->lastTurnAttacked = true;
  attacked->lastTurnAttacked = true;
  for (Unit* u : {attacked, woken, calm}) u->currentAction(A::Alert);

  turnWorld.citiesNotifications.push_back(WorldRules::Shared(city));
  for (Unit* u : {attacked, destroyed, captured})
    turnWorld.unitsNotifications.push_back(WorldRules::Shared(u));
  turnWorld.AttackedUnits() = {attacked};
  destroyed->currentHitPoints(0);
  turnWorld.DeleteUnit(destroyed, nullptr, false);
  WorldRules::SetUnitOwner(captured, enemy, false);
  std::vector<Unit*> idle = {destroyed};

  RaiseTurnNotifications(*user, idle);

  EXPECT_EQ(Kinds(turnWorld.notes),
            (std::vector<N>{N::CityAttacked, N::UnitAttacked, N::UnitDestroyed, N::UnitCaptured,
                            N::EnemyUnitsApproaching, N::CityConstructionQueueEmpty, N::UnitNoAction,
                            N::SearchNothing}));
  ASSERT_EQ(turnWorld.notes.size(), 8u);
  EXPECT_EQ(turnWorld.notes[0].city, city);
  EXPECT_EQ(turnWorld.notes[4].unit, woken) << "the attacked unit on alert is reported once, as attacked";
  // Both alert units beside the enemy woke; the calm one beside a neutral did not.
  EXPECT_EQ(woken->currentAction(), A::None);
  EXPECT_EQ(attacked->currentAction(), A::None);
  EXPECT_EQ(calm->currentAction(), A::Alert);
  EXPECT_EQ(idle, (std::vector<Unit*>{attacked, woken})) << "the destroyed unit left the idle list";
  // Only the units attacked in this turn keep their mark; the lists are consumed.
  EXPECT_TRUE(attacked->lastTurnAttacked);
  EXPECT_FALSE(raider->lastTurnAttacked);
  EXPECT_TRUE(turnWorld.AttackedUnits().empty());
  EXPECT_TRUE(turnWorld.unitsNotifications.empty());
  EXPECT_TRUE(turnWorld.citiesNotifications.empty());

  // With a research under way, or nothing left to research, no research notification.
  turnWorld.notes.clear();
  user->currentSearch = data.technologyTypes.back();
  RaiseTurnNotifications(*user, idle);
  user->currentSearch = nullptr;
  user->technologies.push_back(data.technologyTypes.back());
  RaiseTurnNotifications(*user, idle);
  const std::vector<N> later = Kinds(turnWorld.notes);
  EXPECT_EQ(std::count(later.begin(), later.end(), N::SearchNothing), 0);
}

// A computer melee unit going for an undefended city of the user reports the city even when it
// only walks toward it; a fight against a unit of the user reports the defender.
TEST_F(turn, ComputerAttacksOnTheUserAreRecordedOnce) {
  Grid({"..........", ".........."});
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Player* enemy = MakePlayer();
  Relation(user, enemy, DiplomacyTypeEnum::War);
  City* city = MakeCity(user, 8, 0, 2, 0);
  Unit* walker = MakeUnit(enemy, Soldier(), 2, 0);
  Unit* fighter = MakeUnit(enemy, Soldier(9, 1), 4, 1);
  Unit* defender = MakeUnit(user, Soldier(1, 1), 5, 1);
  // Units of a plan keep the plan's target.
  auto plan = [&](Unit* u, City* c, Unit* target) {
    auto p = std::make_shared<Tactical>();
    p->targetCity = c;
    p->targetUnit = target;
    p->action = A::Attack;
    p->units = {u};
    u->tactical = p.get();
    enemy->tacticals.push_back(p);
    u->currentAction(A::Attack);
    u->targetCity = c;
    u->targetUnit = target;
    u->targetPosition = c ? c->position : target->position;
  };
  plan(walker, city, nullptr);
  plan(fighter, nullptr, defender);
  for (Unit* u : {walker, fighter}) ASSERT_GE(Run(EndOfTurn_AI_Unit(u)), 0);
  ASSERT_GE(Run(EndOfTurn_AI_Unit(walker)), 0);
  ASSERT_EQ(turnWorld.citiesNotifications.size(), 1u);
  EXPECT_EQ(turnWorld.citiesNotifications.front().get(), city);
  EXPECT_GT(walker->position.x, 2) << "it walked toward the city";
  ASSERT_EQ(turnWorld.unitsNotifications.size(), 1u);
  EXPECT_EQ(turnWorld.unitsNotifications.front().get(), defender);
}

// A city of the user that computer units went for is reported by what became of it: taken,
// removed from the game, or still his (a ranged attack may leave it at 0 hit points).
TEST_F(turn, AttackedCityIsReportedByWhatBecameOfIt) {
  enum class Fate { Attacked, Emptied, Captured, Destroyed };
  struct Case {
    const char* why;
    Fate fate;
    N expected;
  } cases[] = {
      {"hit points left", Fate::Attacked, N::CityAttacked},
      {"bombarded to 0 hit points, still his", Fate::Emptied, N::CityAttacked},
      {"taken at 0 hit points", Fate::Captured, N::CityCaptured},
      {"removed from the game", Fate::Destroyed, N::CityDestroyed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Global::players.clear();
    turnWorld.notes.clear();
    Grid({"....."});
    Player* user = MakePlayer(PlayerControlEnum::Human, true);
    Player* enemy = MakePlayer();
    City* city = MakeCity(user, 2, 0, 1, 0);
    city->StartUnitConstruction(Soldier());  // no empty-queue notification
    turnWorld.citiesNotifications.push_back(WorldRules::Shared(city));
    if (c.fate != Fate::Attacked) city->hp(0);
    if (c.fate == Fate::Captured) turnWorld.SetCityOwner(city, enemy, false);
    if (c.fate == Fate::Destroyed) WorldRules::DestroyCity(city, false);
    std::vector<Unit*> idle;
    RaiseTurnNotifications(*user, idle);
    ASSERT_FALSE(turnWorld.notes.empty());
    EXPECT_EQ(turnWorld.notes.front().type, c.expected);
    EXPECT_EQ(turnWorld.notes.front().city, city);
  }
}

}  // namespace turn_test
