/*
 * Checks what a city's buildings do to the city, to its player and to the other players: hit
 * points, free buildings, wonders, the capital, the list of things to build and the models in the
 * scene. A test lays out a map with Grid, registers the types it needs, then makes players and
 * cities, in that order, and reads the result from the city, the player or the session. Players
 * and cities are set up by hand, so numbers such as 35 hit points follow from the few values given
 * in the test.
 */
#include "RulesFixture.h"

namespace rules_test {
namespace {

// Stands for a city's scene object: the rules only test that there is one.
tarnwick::engine::GameObject* FakeSceneObject() {
  // The address of a static is never null and stays the same, which is what a presence test needs.
  // No GameObject lives there, so code reached from these tests must not read through the pointer.
  static char object;
  return reinterpret_cast<tarnwick::engine::GameObject*>(&object);
}

// A city of size 1 has 25 hit points, so one set of walls makes 35. The two calls pass different
// Building objects of one type, so the second is refused by type and not by pointer. Deleting
// takes back exactly the 10 points that were added once.
TEST_F(rules, AddingABuildingTwiceChangesNothing) {
  Grid({"...", "..."});
  Player* p = MakePlayer();
  auto walls = AddBuildingType(BuildingTypeEnum::Walls);
  walls->hp = 10;
  walls->spyDefense = 2;
  City* city = MakeCity(p, 0, 0, 1, 0);
  city->AddBuilding(std::make_shared<Building>(city, walls));
  city->AddBuilding(std::make_shared<Building>(city, walls));
  EXPECT_EQ(city->buildings.size(), 1u);
  EXPECT_EQ(city->hp(), 35);
  EXPECT_EQ(city->hpMax(), 35);
  EXPECT_EQ(city->spyDefense, 2);
  city->DeleteBuilding(city->buildings.front());
  EXPECT_EQ(city->hp(), 25);
  EXPECT_EQ(city->hpMax(), 25);
}

// The free building is made from the registered type of that kind, so Walls, Garden and Candi must
// exist in the rules data even where the test ignores what AddBuildingType returns. The bare city
// gets 25 + 10 = 35 from the free walls; the walled city stays at 35 with two buildings.
TEST_F(rules, WondersGiveFreeBuildingsOnlyWhenMissing) {
  Grid({"...", "..."});
  Player* p = MakePlayer();
  auto walls = AddBuildingType(BuildingTypeEnum::Walls);
  walls->hp = 10;
  auto greatWall = AddBuildingType(BuildingTypeEnum::WW_Great_Wall);
  greatWall->isUniqueInWorld = true;
  AddBuildingType(BuildingTypeEnum::Garden);
  AddBuildingType(BuildingTypeEnum::Candi);
  auto gardens = AddBuildingType(BuildingTypeEnum::WW_Hanging_Gardens);

  City* bare = MakeCity(p, 0, 0, 1, 0);
  bare->AddBuilding(std::make_shared<Building>(bare, greatWall));
  EXPECT_TRUE(bare->HasBuilding(BuildingTypeEnum::Walls));
  EXPECT_EQ(bare->hpMax(), 35);

  City* walled = MakeCity(p, 2, 0, 1, 0);
  walled->AddBuilding(std::make_shared<Building>(walled, walls));
  walled->AddBuilding(std::make_shared<Building>(walled, greatWall));
  EXPECT_EQ(walled->buildings.size(), 2u);
  EXPECT_EQ(walled->hpMax(), 35);

  // The race is changed just before the wonder is added, because it decides which free building
  // comes with it: the Indonesian city gets a Candi in place of the Garden.
  p->civilization->race = CivilizationEnum::Indonesian;
  bare->AddBuilding(std::make_shared<Building>(bare, gardens));
  EXPECT_TRUE(bare->HasBuilding(BuildingTypeEnum::Candi));
  EXPECT_FALSE(bare->HasBuilding(BuildingTypeEnum::Garden));
}

// Starting a world wonder already takes it off the starting player's list; finishing it takes it
// off the builder's list too and cancels the rival's work. The 60 points stay with the rival's
// city for its next project. Deleting the wonder clears the session's record and offers it to both
// players again.
TEST_F(rules, FinishedWonderStopsOthersButKeepsTheirProduction) {
  Grid({".....", "....."});
  Player* builder = MakePlayer();
  Player* rival = MakePlayer();
  auto wonder = AddBuildingType(BuildingTypeEnum::WW_Colossus, 100);
  wonder->isUniqueInWorld = true;
  builder->availableBuildings = {wonder};
  rival->availableBuildings = {wonder};
  City* mine = MakeCity(builder, 0, 0, 1, 0);
  City* theirs = MakeCity(rival, 4, 0, 1, 0);
  theirs->StartBuildingConstruction(wonder);
  EXPECT_TRUE(rival->availableBuildings.empty());  // taken while it is built
  theirs->totalProduction = 60;

  mine->AddBuilding(std::make_shared<Building>(mine, wonder));
  EXPECT_EQ(theirs->constructType(), ConstructTypeEnum::Nothing);
  EXPECT_EQ(theirs->buildingInConstruction, nullptr);
  EXPECT_EQ(theirs->totalProduction, 60);
  EXPECT_TRUE(builder->availableBuildings.empty());
  ASSERT_EQ(Session().uniqueBuildings.size(), 1u);
  EXPECT_TRUE(builder->HasUniqueBuilding(BuildingTypeEnum::WW_Colossus));

  mine->DeleteBuilding(mine->buildings.front());
  EXPECT_TRUE(Session().uniqueBuildings.empty());
  EXPECT_FALSE(builder->HasUniqueBuilding(BuildingTypeEnum::WW_Colossus));
  ASSERT_EQ(builder->availableBuildings.size(), 1u);
  ASSERT_EQ(rival->availableBuildings.size(), 1u);
  // The second round of adding and deleting would leave two entries in the rival's list if the
  // wonder were put back without taking it off first.
  mine->AddBuilding(std::make_shared<Building>(mine, wonder));
  mine->DeleteBuilding(mine->buildings.front());
  EXPECT_EQ(rival->availableBuildings.size(), 1u);  // offered once, not once per removal
}

// The other player's wonder is completed through the turn, not by a direct AddBuilding: 100 stored
// points plus 1 cover the cost of 10. The user owns no city here, so the single notification comes
// from the rival's success.
TEST_F(rules, FinishedWonderNotifiesTheUser) {
  Grid({".....", "....."});
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Player* other = MakePlayer();
  auto wonder = AddBuildingType(BuildingTypeEnum::WW_Colossus, 10);
  wonder->isUniqueInWorld = true;
  City* theirs = MakeCity(other, 4, 0, 1, 0);
  theirs->StartBuildingConstruction(wonder);
  theirs->totalProduction = 100;
  theirs->production = 1;
  theirs->DoEndOfTurn();
  ASSERT_EQ(user->notifications.size(), 1u);
  EXPECT_EQ(user->notifications.front()->type, NotificationTypeEnum::WWConstructedByOther);
}

// Losing the palace leaves the player's capital in place, so a player is not left without one in
// between. The next palace must then clear the flag on the old city as well as set it on the new
// one, or two cities would claim to be the capital.
TEST_F(rules, PalaceMovesTheCapital) {
  Grid({".....", "....."});
  Player* p = MakePlayer();
  auto palace = AddBuildingType(BuildingTypeEnum::Palace);
  palace->isUniqueInCivilization = true;
  City* first = MakeCity(p, 0, 0, 1, 0);
  City* second = MakeCity(p, 4, 0, 1, 0);
  first->AddBuilding(std::make_shared<Building>(first, palace));
  EXPECT_TRUE(first->isCapital);
  EXPECT_EQ(p->capital, first);
  first->DeleteBuilding(first->buildings.front());
  EXPECT_EQ(p->capital, first);  // the capital stays until another Palace
  second->AddBuilding(std::make_shared<Building>(second, palace));
  EXPECT_FALSE(first->isCapital);
  EXPECT_TRUE(second->isCapital);
  EXPECT_EQ(p->capital, second);
}

// The user also sees buildings that can't be built yet, marked by isAvailableForCity, while the
// computer's list leaves them out. Harbor is missing for both. Forge names Iron and Coal but the
// city has just Coal, so one of the listed resources is enough.
TEST_F(rules, AvailableBuildingsFollowPlaceAndRequirements) {
  Grid({".....", ".....", "....."});
  auto harbor = AddBuildingType(BuildingTypeEnum::Harbor);
  auto observatory = AddBuildingType(BuildingTypeEnum::Observatory);
  auto bank = AddBuildingType(BuildingTypeEnum::Bank);
  bank->buildingRequired = BuildingTypeEnum::Market;
  auto forge = AddBuildingType(BuildingTypeEnum::Forge);
  forge->resourcesRequired = {ResourceTypeEnum::Iron, ResourceTypeEnum::Coal};
  auto granary = AddBuildingType(BuildingTypeEnum::Granary);
  for (bool user : {true, false}) {
    SCOPED_TRACE(user ? "user" : "computer");
    // The second round needs a session without the first player, and userPlayer must be cleared
    // with the list or it would still point to the user of the first round.
    Session().players.clear();
    Session().userPlayer = nullptr;
    Player* p = MakePlayer(user ? PlayerControlEnum::Human : PlayerControlEnum::IA, user);
    p->availableBuildings = {harbor, observatory, bank, forge, granary};
    City* city = MakeCity(p, 2, 1, 1);
    city->resourcesAvailable = {ResourceTypeEnum::Coal};
    auto list = city->GetAvailableBuildings();
    std::vector<BuildingTypeEnum> kinds;
    for (const auto& b : list) kinds.push_back(b->type);
    if (user) {
      EXPECT_EQ(kinds, (std::vector<BuildingTypeEnum>{BuildingTypeEnum::Observatory, BuildingTypeEnum::Bank,
                                                      BuildingTypeEnum::Forge, BuildingTypeEnum::Granary}));
      // The flag sits on the shared building type, not on the city, so it has to be read right
      // after the call that set it.
      EXPECT_FALSE(observatory->isAvailableForCity);
      EXPECT_FALSE(bank->isAvailableForCity);
      EXPECT_TRUE(forge->isAvailableForCity);
    } else {
      EXPECT_EQ(kinds, (std::vector<BuildingTypeEnum>{BuildingTypeEnum::Forge, BuildingTypeEnum::Granary}));
    }
    // Grid runs once, so the hexes outlive the round. They must let go of this city before the
    // next round clears the players and founds a new one on the same hex.
    for (HexData* h : city->ownedTerrains) h->SetTerritory(nullptr);
    At(2, 1)->SetCity(nullptr);
  }
}

TEST_F(rules, SixthWeaponBuildingHasNoModel) {
  Grid({"...", "..."});
  Player* p = MakePlayer();
  City* city = MakeCity(p, 0, 0, 1, 0);
  // Models are placed for a city that has a scene object, so the fake one has to be set before the
  // first building is added.
  city->cityObject = FakeSceneObject();
  const BuildingTypeEnum kinds[] = {
      BuildingTypeEnum::LandTowerDefense, BuildingTypeEnum::AirTowerDefense, BuildingTypeEnum::Walls,
      BuildingTypeEnum::Castle,           BuildingTypeEnum::Citadel,         BuildingTypeEnum::Arsenal};
  for (BuildingTypeEnum kind : kinds) {
    auto t = AddBuildingType(kind);
    t->isWeapon = true;
    t->sceneObjectPath = "Weapons/" + std::string(ToString(kind));
    city->AddBuilding(std::make_shared<Building>(city, t));
  }
  EXPECT_EQ(city->weapons.size(), 6u);
  EXPECT_EQ(hooks.weaponsPlaced, 5);
  // Resetting the counter shows that AddBuildingsObject places the five models itself, again
  // stopping before the sixth weapon, though the city keeps all six in its weapons.
  hooks.weaponsPlaced = 0;
  city->AddBuildingsObject();
  EXPECT_EQ(hooks.weaponsPlaced, 5);
}

// A unique building leaves the list when its construction starts, so switching to a unit has to
// put it back, or the player could never build it again.
TEST_F(rules, UniqueBuildingInConstructionGoesBackWhenSwitching) {
  Grid({"...", "..."});
  Player* p = MakePlayer();
  auto palace = AddBuildingType(BuildingTypeEnum::Palace);
  palace->isUniqueInCivilization = true;
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  p->availableBuildings = {palace};
  City* city = MakeCity(p, 0, 0, 1, 0);
  city->StartBuildingConstruction(palace);
  EXPECT_TRUE(p->availableBuildings.empty());
  city->StartUnitConstruction(warrior);
  EXPECT_EQ(p->availableBuildings, std::vector<std::shared_ptr<BuildingType>>{palace});
  EXPECT_EQ(city->buildingInConstruction, nullptr);
}

}  // namespace
}  // namespace rules_test
