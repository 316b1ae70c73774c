/*
 * Checks what a player scores, learns, earns and decides, and how wars spread between players. The
 * tests fill the game's tables with just the technologies, units and buildings they need, then
 * call one rule directly or run DoEndOfTurn and read the fields it changed. Table rows must be in
 * place before the rule that looks them up. Where a rule draws random numbers, a scripted source
 * supplies them in a fixed order, so the outcome can be foretold and unused draws show up.
 */
#include <climits>
#include <set>

#include "RulesFixture.h"

namespace rules_test {
namespace {

using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;
using TT = TechnologyTypeEnum;
using Cat = TechnologyCategoryEnum;

TEST_F(rules, ScoreCountsCultureOncePerCity) {
  Grid({".....", "....."});
  Player* p = MakePlayer();
  for (int x : {0, 2, 4}) {
    City* c = MakeCity(p, x, 0, 1, 0);
    c->culture = 2;
    c->totalCulture = 5;
  }
  AddTech(TT::Pottery, 30, Cat::Health);
  AddTech(TT::Archery, 40, Cat::Army);
  p->technologies = {data.GetTechnologyType(TT::Pottery), data.GetTechnologyType(TT::Archery)};
  // Each city brings 2 + 5 = 7 and three give 21, which the score counts three times. The
  // technologies count with their costs, 30 + 40 = 70, so the score is 3 + 63 + 70 = 136.
  EXPECT_EQ(p->GetCulturalPoints(), 21);
  EXPECT_EQ(p->GetScorePoints(), 3 + 3 * 21 + 70);
  EXPECT_EQ(p->GetDiscoveryPoints(), 70);
  p->cities.front()->size = 2;  // size 2 adds 10 + 5 per expansion
  p->cities.front()->nbCityExpansions = 1;
  EXPECT_EQ(p->GetCulturalPoints(), 36);
  EXPECT_EQ(p->GetPower(), p->cities[0]->GetCityPoints() + p->cities[1]->GetCityPoints() +
                               p->cities[2]->GetCityPoints() + 2);
}

TEST_F(rules, EarningTechnologiesUnlocksOnce) {
  Grid({"..."});
  auto pottery = AddTech(TT::Pottery, 30, Cat::Health);
  pottery->units = {UnitTypeEnum::Settler};
  // Each building meets another rule: the Granary is taken as it is, the Theatre as a changed
  // copy, the fort in exchange for the castle, and the pyramids not at all, since they already
  // stand in the world.
  pottery->buildings = {BuildingTypeEnum::Granary, BuildingTypeEnum::Theatre, BuildingTypeEnum::Mughal_Fort,
                        BuildingTypeEnum::WW_Pyramids};
  auto astronomy = AddTech(TT::Astronomy, 30, Cat::Search);
  astronomy->civilizationAge = CivilizationAgeEnum::Medieval;
  auto medieval = std::make_shared<CivilizationAge>();
  medieval->age = CivilizationAgeEnum::Medieval;
  data.ages.push_back(medieval);
  AddUnitType(UnitTypeEnum::Settler, 0, 1, 30);
  AddBuildingType(BuildingTypeEnum::Granary);
  auto theatre = AddBuildingType(BuildingTypeEnum::Theatre);
  theatre->maintenanceCost = 2;
  auto castle = AddBuildingType(BuildingTypeEnum::Castle);
  auto fort = AddBuildingType(BuildingTypeEnum::Mughal_Fort);
  fort->isOnlyForCivilization = true;
  fort->forCivilization = CivilizationEnum::Indian;
  fort->replaceBuilding = BuildingTypeEnum::Castle;
  auto pyramids = AddBuildingType(BuildingTypeEnum::WW_Pyramids);
  pyramids->isUniqueInWorld = true;
  Session().uniqueBuildings.push_back(pyramids);  // already built elsewhere

  Player* p = MakePlayer();
  p->civilization->race = CivilizationEnum::Indian;
  p->abilities.push_back({CivilizationAbilityEnum::TheatreBonus, 1});
  // The castle has to be on offer beforehand, or the fort would have nothing to replace.
  p->availableBuildings = {castle};
  p->civilizationAge = data.GetCivilizationAge(CivilizationAgeEnum::Ancient);
  p->EarnTechnology(TT::Pottery);
  // Learning the same technology again must add nothing, or units and buildings would be listed
  // twice.
  p->EarnTechnology(TT::Pottery);
  EXPECT_EQ(p->technologies.size(), 1u);
  EXPECT_EQ(p->availableUnits.size(), 1u);
  ASSERT_EQ(p->availableBuildings.size(), 3u);  // Granary, the Theatre copy, the fort in place of the castle
  EXPECT_EQ(p->availableBuildings[0]->type, BuildingTypeEnum::Granary);
  EXPECT_EQ(p->availableBuildings[1]->type, BuildingTypeEnum::Theatre);
  // The bonus cuts maintenance from 2 to 0 and gives 1 culture. It has to work on a copy, because
  // a change to the table's row would reach other players too.
  EXPECT_NE(p->availableBuildings[1], theatre);
  EXPECT_EQ(p->availableBuildings[1]->maintenanceCost, 0);
  EXPECT_EQ(p->availableBuildings[1]->culture, 1);
  EXPECT_EQ(theatre->maintenanceCost, 2);  // the table row is untouched
  EXPECT_EQ(p->availableBuildings[2], fort);

  EXPECT_EQ(p->landUnitOnWater, 0);
  p->EarnTechnology(TT::Astronomy);
  // Level 2 is the one with which the path search lets land units embark on any water, coastal or
  // not.
  EXPECT_EQ(p->landUnitOnWater, 2);
  EXPECT_EQ(p->civilizationAge, medieval);
}

TEST_F(rules, AvailableSearchesFollowKnownTechnologies) {
  Grid({"..."});
  AddTech(TT::Agriculture, 10, Cat::Health, {TT::Pottery, TT::Archery});
  AddTech(TT::Mining, 10, Cat::Money, {TT::Writing, TT::Pottery});
  AddTech(TT::Pottery, 30, Cat::Health, {TT::Writing});
  AddTech(TT::Archery, 40, Cat::Army);
  AddTech(TT::Writing, 50, Cat::Search, {}, {TT::Pottery, TT::Mining});
  Player* p = MakePlayer();
  p->EarnTechnology(TT::Agriculture);
  p->EarnTechnology(TT::Mining);
  auto names = [&] {
    std::vector<TT> out;
    for (const auto& t : p->GetAvailableSearches()) out.push_back(t->type);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<TT>{TT::Pottery, TT::Archery}));  // Writing needs Pottery
  p->EarnTechnology(TT::Pottery);
  // The order follows the known technologies: Agriculture still offers Archery, then Mining offers
  // Writing. Pottery leads to Writing as well, but it is listed once.
  EXPECT_EQ(names(), (std::vector<TT>{TT::Archery, TT::Writing}));
}

// Research costs of computer players scale with their difficulty, never a human's.
TEST_F(rules, ResearchCostScalesWithDifficulty) {
  Grid({"..."});
  AddTech(TT::Pottery, 100, Cat::Health);
  AddTech(TT::Archery, 99, Cat::Army);
  // Computer players pay 50, 75, 100 or 125 percent of the table's cost. Fractions are cut off: 99
  // at 75 percent is 74.25 and costs 74.
  struct Case {
    PlayerControlEnum control;
    AIDifficultyLevelEnum level;
    TT tech;
    int cost;
  } cases[] = {
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::VeryHard, TT::Pottery, 50},
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Hard, TT::Pottery, 75},
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Hard, TT::Archery, 74},
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Normal, TT::Pottery, 100},
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Easy, TT::Pottery, 125},
      {PlayerControlEnum::Human, AIDifficultyLevelEnum::VeryHard, TT::Pottery, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.level)) + " " + std::string(ToString(c.tech)));
    for (int shortBy : {1, 0}) {
      Session().players.clear();
      Player* p = MakePlayer(c.control);
      p->difficultyLevel = c.level;
      p->currentSearch = data.GetTechnologyType(c.tech);
      // The turn adds 10, so it ends exactly at the cost or one point short. Pottery at Hard costs
      // 75: from 65 it is learned and the points return to 0, from 64 they stand at 74.
      p->searchPoint = c.cost - 10 - shortBy;
      p->searchPointPerTurn = 10;
      p->DoEndOfTurn();
      EXPECT_EQ(p->KnowsTechnology(c.tech), shortBy == 0);
      EXPECT_EQ(p->searchPoint, shortBy == 0 ? 0 : c.cost - 1);
    }
  }
}

// Gold of a hand-edited saved game near the int range's ends stays at the end it reaches.
TEST_F(rules, TurnGoldStopsAtTheIntLimits) {
  Grid({".....", "....."});
  AddTech(TT::Pottery, 1000, Cat::Health);
  // INT_MAX - 10 + 100 does not fit an int, and signed overflow is undefined in C++, so the sum
  // must be held at the limit. INT_MAX - 100 + 100 lands on the limit by itself, and the last row
  // stays well inside the range.
  const struct Case {
    int gold, perTurn, after;
  } cases[] = {
      {INT_MAX - 10, 100, INT_MAX},
      {INT_MAX - 100, 100, INT_MAX},
      {INT_MAX, 1, INT_MAX},
      {INT_MIN + 5, -100, INT_MIN},
      {2000000000, -100, 1999999900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + " + " + std::to_string(c.perTurn));
    Session().players.clear();
    Player* p = MakePlayer();
    p->currentSearch = data.GetTechnologyType(TT::Pottery);
    p->gold = c.gold;
    p->goldPerTurn = c.perTurn;
    p->DoEndOfTurn();
    EXPECT_EQ(p->gold, c.after);
  }
}

TEST_F(rules, NextResearchFollowsTheNeeds) {
  Grid({".....", "....."});
  // The order of this list matters: when the wanted category has nothing on offer, the first
  // entry, Pottery, is taken.
  AddTech(TT::Agriculture, 10, Cat::Health, {TT::Pottery, TT::Archery, TT::Mining, TT::Writing});
  AddTech(TT::Pottery, 30, Cat::Health);
  AddTech(TT::Archery, 40, Cat::Army);
  AddTech(TT::Mining, 40, Cat::Money);
  AddTech(TT::Writing, 40, Cat::Search);
  struct Case {
    const char* name;
    int goldPerTurn;
    bool atWar;
    std::vector<int> draws;
    TT expected;
  } cases[] = {
      {"no gold: money", 0, false, {}, TT::Mining},
      {"at war: army", 5, true, {}, TT::Archery},
      {"draw 1: research", 5, false, {1}, TT::Writing},
      {"draw 2: culture, none listed, so the first", 5, false, {2}, TT::Pottery},
      {"draw 0 then position 3: health", 5, false, {0, 3}, TT::Pottery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    Player* p = MakePlayer();
    Player* enemy = MakePlayer();
    if (c.atWar) Relation(p, enemy, DiplomacyTypeEnum::War);
    p->EarnTechnology(TT::Agriculture);
    City* city = MakeCity(p, 2, 0, 1, 0);
    city->food = 10;  // no food shortage
    city->production = 0;
    p->goldPerTurn = c.goldPerTurn;
    ScriptedRandom script(std::initializer_list<int>{});
    for (int d : c.draws) script.PushInt(d);
    // Declared after the script, so it is destroyed first and the random source does not outlive
    // the numbers it reads.
    ScopedRandomSource scope(script);
    city->manage = CityManageEnum::Custom;
    // With no search under way, the turn has to choose the next one.
    p->currentSearch = data.GetTechnologyType(TT::None);
    // The turn recomputes nothing that changes gold here: keep the wanted rate.
    p->DoEndOfTurn();
    ASSERT_TRUE(p->currentSearch);
    EXPECT_EQ(p->currentSearch->type, c.expected);
    // A draw left over would mean that the choice took another branch than the case intends.
    EXPECT_TRUE(script.Exhausted());
    At(2, 0)->SetCity(nullptr);
    At(2, 0)->SetTerritory(nullptr);
  }
}

TEST_F(rules, RandomAbilitiesSpendSixPointsWithoutDuplicates) {
  Grid({"..."});
  using A = CivilizationAbilityEnum;
  Session().abilities = std::make_unique<std::vector<CivilizationAbility>>(std::vector<CivilizationAbility>{
      {A::Merchant, 0}, {A::MilitaryTradition, 0}, {A::Worker, 0}, {A::Scientist, 0}, {A::LandedElite, 0}});
  // MilitaryTradition (2 points); again (drawn again); Merchant at 2; Worker at 1;
  // Scientist wants 2 with 1 point left (drawn again); LandedElite at 1.
  ScriptedRandom script({1, 1, 0, 2, 2, 1, 3, 2, 4, 1});
  // A pick reads a position in the list, then the points to spend; MilitaryTradition reads no
  // points and costs 2. The script thus splits into 1, 1, (0, 2), (2, 1), (3, 2), (4, 1). The six
  // points fall to 4, 2, 1 and 0, and the two rejected picks cost nothing.
  ScopedRandomSource scope(script);
  Player* p = MakePlayer();
  p->ChooseRandomAbilities();
  EXPECT_TRUE(script.Exhausted());
  ASSERT_EQ(p->abilities.size(), 4u);
  std::set<A> kinds;
  int points = 0;
  for (const auto& a : p->abilities) {
    kinds.insert(a.ability);
    points += a.ability == A::MilitaryTradition ? 2 : a.value;
  }
  EXPECT_EQ(kinds.size(), 4u);
  EXPECT_EQ(points, 6);
  EXPECT_EQ(p->AbilityValue(A::Merchant), 2);
  EXPECT_EQ(p->AbilityValue(A::LandedElite), 1);
  EXPECT_FALSE(p->HasAbility(A::Scientist));
}

TEST_F(rules, BarbariansArmEveryFifteenTurns) {
  Grid({".....", "....."});
  AddUnitType(UnitTypeEnum::Barbarian, 2, 1, 10);
  Player* barbarian = MakePlayer(PlayerControlEnum::Barbarian);
  City* crowded = MakeCity(barbarian, 0, 0, 1, 0);
  City* thin = MakeCity(barbarian, 4, 0, 1, 0);
  for (int i = 0; i < 3; ++i)
    WorldRules::PlaceUnit(UnitTypeEnum::Barbarian, crowded->position, barbarian, crowded, false);
  for (int i = 0; i < 2; ++i)
    WorldRules::PlaceUnit(UnitTypeEnum::Barbarian, thin->position, barbarian, thin, false);
  // 16 is not a multiple of 15, so the count must stay at 3 + 2 = 5.
  Session().turnNumber = 16;
  barbarian->DoEndOfTurn();
  EXPECT_EQ(barbarian->units.size(), 5u);
  Session().turnNumber = 15;
  barbarian->DoEndOfTurn();
  // On turn 15 the city with three units gets none and the one with two gets one: each city is
  // judged by its own units, not by the player's total.
  EXPECT_EQ(crowded->units.size(), 3u);
  EXPECT_EQ(thin->units.size(), 3u);
}

TEST_F(rules, WarDragsAlliesInAndEndsRoutes) {
  Grid({".....", "....."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Player* ally = MakePlayer();
  Relation(a, ally, DiplomacyTypeEnum::Ally);
  Relation(a, b, DiplomacyTypeEnum::Friend, true);
  City* ca = MakeCity(a, 0, 0, 1, 0);
  City* cb = MakeCity(b, 4, 0, 1, 0);
  CommercialExchange route;
  route.fromCity.city = ca;
  route.toCity.city = cb;
  route.toCity.gold = 3;
  WorldTrade::AddCommercialExchange(&route, true);
  ASSERT_EQ(ca->goldComm, 3);
  // One call must update both players' records, close the borders, pull in the ally and end the
  // trade between the two, including the 3 gold it brought.
  a->SetDiplomacy(b, DiplomacyTypeEnum::War, false);
  EXPECT_EQ(a->GetDiplomacy(b), DiplomacyTypeEnum::War);
  EXPECT_EQ(b->GetDiplomacy(a), DiplomacyTypeEnum::War);
  EXPECT_FALSE(a->GetPlayerDiplomacy(b)->openBorders);
  EXPECT_EQ(ally->GetDiplomacy(b), DiplomacyTypeEnum::War);
  EXPECT_TRUE(a->isAtWar);
  EXPECT_TRUE(b->isAtWar);
  EXPECT_TRUE(world.allCommExchanges.empty());
  EXPECT_TRUE(ca->commExchanges.empty());
  EXPECT_TRUE(cb->commExchanges.empty());
  EXPECT_EQ(ca->goldComm, 0);
  // isAtWar covers all of a player's relations, so it clears only when the last war ends. This
  // peace ends the one war of the first player, but it does not bind the ally.
  a->SetDiplomacy(b, DiplomacyTypeEnum::None, false);
  EXPECT_FALSE(a->isAtWar);
  EXPECT_TRUE(b->isAtWar);  // still at war with the ally
}

}  // namespace
}  // namespace rules_test
