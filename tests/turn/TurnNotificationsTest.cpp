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

// Without the scene (a headless game) a computer's kill pays BonusUnitKilled all the same.
TEST_F(turn, ComputerKillPaysTheKillBonusHeadless) {
  Grid({".........."});
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Player* enemy = MakePlayer();
  enemy->abilities.push_back(CivilizationAbility{CivilizationAbilityEnum::BonusUnitKilled});
  Relation(user, enemy, DiplomacyTypeEnum::War);
  City* home = MakeCity(enemy, 1, 0, 2, 0);
  Unit* fighter = MakeUnit(enemy, Soldier(9, 1), 4, 0);
  fighter->origin = home;
  Unit* defender = MakeUnit(user, Soldier(1, 1), 5, 0);
  defender->currentHitPoints(1);
  // A unit of a plan keeps the plan's target.
  auto plan = std::make_shared<Tactical>();
  plan->targetUnit = defender;
  plan->action = A::Attack;
  plan->units = {fighter};
  fighter->tactical = plan.get();
  enemy->tacticals.push_back(plan);
  fighter->currentAction(A::Attack);
  fighter->targetUnit = defender;
  fighter->targetPosition = defender->position;
  const int gold = enemy->gold, culture = home->totalCulture;
  ASSERT_GE(Run(EndOfTurn_AI_Unit(fighter)), 0);
  ASSERT_TRUE(user->units.empty()) << "the defender fell";
  EXPECT_EQ(enemy->gold, gold + 25);
  EXPECT_EQ(home->totalCulture, culture + 1);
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
    Session().players.clear();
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

// At the start of a party turn the spy results the party reported since the last one tell the
// user of sabotage and arrests in his cities and his allies' ones, and of arrests at his friends'.
TEST_F(turn, PartyTurnReportsSpyResultsOfTheUserAndHisAllies) {
  Grid({"........"});
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Player* spying = MakePlayer();
  Player* ally = MakePlayer();
  Player* friendly = MakePlayer();
  Player* neutral = MakePlayer();
  spying->user->name = "Boris";
  ally->user->name = "Alice";
  friendly->user->name = "Fred";
  Relation(user, ally, DiplomacyTypeEnum::Ally);
  Relation(user, friendly, DiplomacyTypeEnum::Friend);
  auto granary = AddBuildingType(BuildingTypeEnum::Granary, 30);
  auto barracks = AddBuildingType(BuildingTypeEnum::Barracks, 30);
  auto warrior = Soldier();
  City* home = MakeCity(user, 0, 0, 1, 0);
  City* allied = MakeCity(ally, 2, 0, 1, 0);
  City* friends = MakeCity(friendly, 4, 0, 1, 0);
  City* other = MakeCity(neutral, 6, 0, 1, 0);

  using C = ConstructTypeEnum;
  enum class Builds { Nothing, Granary, Warrior };
  struct Case {
    const char* why;
    City* city;
    SpyResultEnum result;
    C recorded;     // what the sabotage hit, as the record says
    Builds builds;  // what the city builds now
    int spies;
    bool notified;
    std::string message;
  } cases[] = {
      {"the user's building under way", home, SpyResultEnum::CitySabotage, C::Building, Builds::Granary, 0,
       true, "Sabotage happened on Granary at " + home->name()},
      {"the user's building destroyed", home, SpyResultEnum::CitySabotage, C::Nothing, Builds::Granary, 0,
       true, "Sabotage happened on Barracks at " + home->name()},
      {"the user's city builds nothing now", home, SpyResultEnum::CitySabotage, C::Building, Builds::Nothing,
       0, true, ""},
      {"the user's spies caught", home, SpyResultEnum::CitySpyDiscovered, C::Nothing, Builds::Nothing, 2,
       true, "2 spies from Boris have been arrested at " + home->name()},
      {"a theft tells nothing", home, SpyResultEnum::TechStolen, C::Nothing, Builds::Nothing, 0, false, ""},
      {"an ally's unit under way", allied, SpyResultEnum::CitySabotage, C::Unit, Builds::Warrior, 0, true,
       "Sabotage happened on Warrior at " + allied->name() + " (Alice)"},
      {"an ally's building destroyed", allied, SpyResultEnum::CitySabotage, C::Unit, Builds::Nothing, 0, true,
       "Sabotage happened on Barracks at " + allied->name() + " (Alice)"},
      {"an ally's spies caught", allied, SpyResultEnum::CitySpyDiscovered, C::Nothing, Builds::Nothing, 3,
       true, "3 spies from Boris have been arrested at " + allied->name() + " (Alice)"},
      {"a friend's spies caught", friends, SpyResultEnum::CitySpyDiscovered, C::Nothing, Builds::Nothing, 3,
       true, "Spies have been arrested at " + friends->name() + " (Fred)"},
      {"a friend's sabotage", friends, SpyResultEnum::CitySabotage, C::Building, Builds::Granary, 0, false,
       ""},
      {"anybody else's", other, SpyResultEnum::CitySpyDiscovered, C::Nothing, Builds::Nothing, 1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    turnWorld.notes.clear();
    c.city->constructType(C::Nothing);
    if (c.builds == Builds::Granary) c.city->StartBuildingConstruction(granary);
    if (c.builds == Builds::Warrior) c.city->StartUnitConstruction(warrior);
    for (City* city : {home, allied, friends, other})
      if (city != c.city) city->StartBuildingConstruction(granary);  // no empty-queue notification
    SpyResult r;
    r.fromPlayer = spying;
    r.toPlayer = c.city->owner;
    r.city = c.city;
    r.nbSpies = c.spies;
    r.result = c.result;
    r.constructType = c.recorded;
    r.buildingType = BuildingTypeEnum::Barracks;
    turnWorld.lastSpyResults = {r};
    std::vector<Unit*> idle;
    GenerateNotifications(*user, idle);
    EXPECT_TRUE(turnWorld.lastSpyResults.empty());
    std::vector<TurnNotification> spyNotes;
    for (const auto& n : turnWorld.notes)
      if (n.type == N::CitySabotage || n.type == N::CitySpyDiscovered) spyNotes.push_back(n);
    ASSERT_EQ(spyNotes.size(), c.notified ? 1u : 0u);
    if (!c.notified) continue;
    EXPECT_EQ(spyNotes[0].type,
              c.result == SpyResultEnum::CitySabotage ? N::CitySabotage : N::CitySpyDiscovered);
    EXPECT_EQ(spyNotes[0].message, c.message);
    EXPECT_EQ(spyNotes[0].city, c.city);
    EXPECT_EQ(spyNotes[0].fromPlayer, spying);
    EXPECT_EQ(spyNotes[0].toPlayer, c.city->owner);
  }
  (void)barracks;
}

}  // namespace turn_test
