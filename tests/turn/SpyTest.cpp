// Spy missions with scripted draws: theft, sabotage, arrest and war, and where spies go.
#include "TurnFixture.h"
#include "rules/Building.h"
#include "rules/Spy.h"

namespace turn_test {

// The chance is (2 x (defence + spies) + 1) in 100; three spies or fewer lose exactly one,
// eight lose one to three; in a local game war may follow (w from 50 to 99).
TEST_F(turn, ArrestChanceAndWar) {
  struct Case {
    int spies, defence;
    std::vector<int> draws;  // arrest, [count], [w, war]
    int left;
    bool war;
  } cases[] = {
      {1, 0, {3}, 1, false},            // 3 > 2: free
      {1, 0, {2, 60, 59}, 0, true},     // 2 <= 2: one taken, 59 < 60: war
      {1, 0, {2, 60, 60}, 0, false},    // 60 is not below 60
      {3, 1, {8, 50, 99}, 2, false},    // 8 <= 8; rand(1, 1) takes no draw
      {8, 0, {16, 3, 99, 0}, 5, true},  // rand(1, 4) gave 3
  };
  for (const Case& c : cases) {
    Session().players.clear();
    Mission(SpyActionEnum::StealTech, c.spies, c.defence);  // nothing to steal: no draw
    ScriptedRandom draws;
    for (int d : c.draws) draws.PushInt(d);
    {
      ScopedRandomSource scope(draws);
      CheckSpiesAction(*thief);
    }
    EXPECT_TRUE(draws.Exhausted());
    EXPECT_EQ(static_cast<int>(thief->spies.size()), c.left);
    EXPECT_EQ(static_cast<int>(city->spies[thief->UserId()].size()), c.left);
    EXPECT_EQ(victim->GetDiplomacy(thief) == DiplomacyTypeEnum::War, c.war);
  }
}

TEST_F(turn, ArrestInANetworkGameSendsNoWar) {
  Mission(SpyActionEnum::StealTech, 1);
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  ScriptedRandom draws({0});
  ScopedRandomSource scope(draws);
  CheckSpiesAction(*thief);
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  EXPECT_TRUE(thief->spies.empty());
  EXPECT_NE(victim->GetDiplomacy(thief), DiplomacyTypeEnum::War);
}

TEST_F(turn, TheftTakesATechnologyTheThiefLacks) {
  AddTech(TechnologyTypeEnum::Pottery, 10, TechnologyCategoryEnum::Health);
  AddTech(TechnologyTypeEnum::Writing, 10, TechnologyCategoryEnum::Health);
  Mission(SpyActionEnum::StealTech, 1);
  Session().userPlayer = victim;
  victim->EarnTechnology(TechnologyTypeEnum::Pottery);
  victim->EarnTechnology(TechnologyTypeEnum::Writing);
  thief->EarnTechnology(TechnologyTypeEnum::Pottery);
  ScriptedRandom draws({0, 99});  // the only candidate, then no arrest
  ScopedRandomSource scope(draws);
  CheckSpiesAction(*thief);
  EXPECT_TRUE(thief->KnowsTechnology(TechnologyTypeEnum::Writing));
  ASSERT_EQ(turnWorld.notes.size(), 1u);
  EXPECT_EQ(turnWorld.notes[0].type, NotificationTypeEnum::TechStolen);
  // The mission is over for the whole list.
  EXPECT_EQ(city->spies[thief->UserId()].front()->action, SpyActionEnum::Nothing);
  EXPECT_EQ(city->spies[thief->UserId()].front()->nbTurns, 0);
}

// Below power 100 a sabotage does nothing (the power is truncated to a whole hundred); at
// 100 it destroys an ordinary building or cuts the production of the one under way.
TEST_F(turn, SabotageNeedsFullPower) {
  struct Case {
    int spies;
    std::vector<int> draws;  // r, [t, [building]], arrest
    bool destroyed;
    int production;
  } cases[] = {
      {1, {0, 50, 99}, false, 150},    // power 15.5: t = 0, nothing costs 0 or less
      {1, {1, 99}, false, 150},        // production cut by 0
      {8, {0, 50, 0, 99}, true, 150},  // power 100: t = 200, the Granary drawn
      {8, {1, 99}, false, 50},
  };
  for (const Case& c : cases) {
    Session().players.clear();
    data.buildingTypes.clear();
    Mission(SpyActionEnum::Sabotage, c.spies);
    city->size = 1;
    city->AddBuilding(std::make_shared<Building>(city, AddBuildingType(BuildingTypeEnum::Granary, 60)));
    auto wonder = AddBuildingType(BuildingTypeEnum::WW_Pyramids, 10);
    wonder->isUniqueInWorld = true;
    city->AddBuilding(std::make_shared<Building>(city, wonder));
    city->StartBuildingConstruction(AddBuildingType(BuildingTypeEnum::Library, 80));
    city->totalProduction = 150;
    ScriptedRandom draws;
    for (int d : c.draws) draws.PushInt(d);
    ScopedRandomSource scope(draws);
    CheckSpiesAction(*thief);
    EXPECT_EQ(city->HasBuilding(BuildingTypeEnum::Granary), !c.destroyed);
    EXPECT_TRUE(city->HasBuilding(BuildingTypeEnum::WW_Pyramids));
    EXPECT_EQ(city->totalProduction, c.production);
  }
}

// A spy finds no room (the only city holds the most spies of its owner): it stays free and
// is sent again next turn instead of being lost.
TEST_F(turn, SpyThatCannotBePlacedIsKept) {
  Grid({"....."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  City* city = MakeCity(b, 2, 0, 3, 0);
  a->maxSpyInCity = 1;
  auto placed = std::make_shared<Spy>();
  placed->owner = a;
  auto second = std::make_shared<Spy>();
  second->owner = a;
  a->spies = {placed, second};
  a->freeSpies = {placed, second};
  ScriptedRandom draws({0, 0});  // the only known player, twice
  ScopedRandomSource scope(draws);
  PlaceSpies(*a);
  EXPECT_EQ(placed->city, city);
  EXPECT_EQ(city->spies[a->UserId()].size(), 1u);
  ASSERT_EQ(a->freeSpies.size(), 1u);
  EXPECT_EQ(a->freeSpies.front(), second);
  EXPECT_EQ(second->city, nullptr);
}

TEST_F(turn, SpiesGoToTheLargestCitiesOfKnownPlayers) {
  Grid({"......."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Player* stranger = MakePlayer();
  Relation(a, stranger, DiplomacyTypeEnum::Unknown);
  MakeCity(stranger, 0, 0, 9, 0);
  MakeCity(b, 2, 0, 2, 0);
  City* big = MakeCity(b, 4, 0, 5, 0);
  auto spy = std::make_shared<Spy>();
  spy->owner = a;
  a->spies = {spy};
  a->freeSpies = {spy};
  ScriptedRandom draws({0});
  ScopedRandomSource scope(draws);
  PlaceSpies(*a);
  EXPECT_EQ(spy->city, big);
  EXPECT_EQ(spy->action, SpyActionEnum::Nothing);
  // A mission is given while the power stays at or below the draw: sabotage for r < 3.
  ScriptedRandom missions({60, 2});
  ScopedRandomSource scope2(missions);
  ChooseSpiesStrategy(*a);
  EXPECT_EQ(spy->action, SpyActionEnum::Sabotage);
}

}  // namespace turn_test
