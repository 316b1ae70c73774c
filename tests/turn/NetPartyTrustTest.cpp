// Changes of another player's cities and units, as a hostile or an honest device sends them: the
// receiving device takes only what the rules let the sender do.
#include <functional>

#include "NetPartyFixture.h"
#include "TurnFixture.h"
#include "model/GameData.h"
#include "net/GameObjectXml.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/SpyResult.h"
#include "rules/Unit.h"

namespace turn_test {

using namespace party_test;
namespace Utils = tarnwick::shared::net::Utils;

namespace {

// Bob (22) is the user; Ann (11) owns a city and a unit; Cy (33) plays on a third device.
struct Trust {
  StandInDevice d{PartyMode::Joined};
  Player* cy = d.AddPlayer("Cy", 33, PlayerControlEnum::Human);
  City* arles = d.Found(d.ann, {4, 4}, "Arles");
  Unit* guard = d.Place(d.ann, {8, 8});
  Unit* raider = d.Place(cy, {8, 7});
  Unit* siege = d.Place(cy, {5, 4});

  Trust() {
    arles->AddBuilding(std::make_shared<Building>(arles, GameData::instance->GetBuildingType(BuildingTypeEnum::Granary)));
    built = arles->buildings.size();
  }
  size_t built = 0;  // the palace and the granary
  // The record of the city or the unit as it would be after `change`; the object itself is
  // written with the change and put back as it was.
  std::string CityAfter(const std::function<void(City&)>& change, int32_t sender) {
    Player* owner = arles->owner;
    const std::string name = arles->name();
    const int hp = arles->hp();
    const auto buildings = arles->buildings;
    change(*arles);
    const std::string record = Utils::GenerateXMLFromCity(*arles);
    arles->owner = owner;
    arles->name(name);
    arles->hp(hp);
    arles->buildings = buildings;
    return "<S15 Sender=\"" + std::to_string(sender) + "\">" + record + "</S15>";
  }
  std::string UnitAfter(const std::function<void(Unit&)>& change, int32_t sender, bool lastOwner = false) {
    Player* owner = guard->owner;
    const int hp = guard->currentHitPoints();
    change(*guard);
    const std::string record = Utils::GenerateXMLFromUnit(*guard);
    guard->owner = owner;
    guard->currentHitPoints(hp);
    return std::string("<S16") + (lastOwner ? " LastOwner=\"11\"" : "") + " Sender=\"" + std::to_string(sender) +
           "\">" + record + "</S16>";
  }
  std::string Attack(const Unit& by, const std::string& target) {
    return "<S29><FromUnit><Id>" + std::to_string(by.id) + "</Id><Owner>33</Owner></FromUnit>" + target +
           "<Action>Attack</Action></S29>";
  }
  std::string AtCity() {
    return "<ToCity><Id>" + std::to_string(arles->id) + "</Id><Owner>11</Owner></ToCity>";
  }
  std::string AtGuard() {
    return "<ToUnit><Id>" + std::to_string(guard->id) + "</Id><Owner>11</Owner></ToUnit>";
  }
  std::string Sabotage(BuildingTypeEnum building, bool production, int total = 0) {
    SpyResult r;
    r.fromPlayer = cy;
    r.toPlayer = d.ann;
    r.city = arles;
    r.result = SpyResultEnum::CitySabotage;
    r.buildingType = building;
    if (production) {
      r.constructType = ConstructTypeEnum::Building;
      r.totalProduction = total;
    }
    return "<S44>" + r.ToXML() + "</S44>";
  }
  size_t Buildings() const { return arles->buildings.size(); }
};

}  // namespace

// Nothing Cy's device says about Ann's city or unit takes where none of his units has been.
TEST_F(turn, ForgedForeignUpdatesAreRefused) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  const auto library = GameData::instance->GetBuildingType(BuildingTypeEnum::Library);
  const int hp = t.guard->currentHitPoints();
  const std::vector<std::string> forged = {
      t.CityAfter([&](City& c) { c.owner = t.cy; }, 33),
      t.CityAfter([](City& c) { c.name("Cyville"); }, 33),
      t.CityAfter([&](City& c) { c.buildings.push_back(std::make_shared<Building>(&c, library)); }, 33),
      t.CityAfter([](City& c) { c.hp(0); }, 33),
      t.UnitAfter([&](Unit& u) { u.owner = t.cy; }, 33, true),
      t.UnitAfter([](Unit& u) { u.currentHitPoints(1); }, 33),
      // No sender named: nobody's change.
      "<S15>" + Utils::GenerateXMLFromCity(*t.arles) + "</S15>",
      // The spy result of a mission Cy has not got in the city.
      t.Sabotage(BuildingTypeEnum::Granary, false),
  };
  for (const std::string& message : forged) t.d.Hear(message);
  EXPECT_EQ(t.arles->owner, t.d.ann);
  EXPECT_EQ(t.arles->name(), "Arles");
  EXPECT_EQ(t.Buildings(), t.built);
  EXPECT_GT(t.arles->hp(), 0);
  EXPECT_EQ(t.guard->owner, t.d.ann);
  EXPECT_EQ(t.guard->currentHitPoints(), hp);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);

  // Ann's own device may change all of it.
  t.d.Hear(t.CityAfter([](City& c) { c.name("Arelate"); }, 11));
  EXPECT_EQ(t.arles->name(), "Arelate");
}

// The computer players' objects change only from the device that plays them: the creator's, who
// holds the party's first seat.
TEST_F(turn, ComputerPlayersObjectsChangeOnlyFromTheCreatorsDevice) {
  party_test::StandInDevice d(PartyMode::Joined);
  Player* ai = d.AddPlayer("AI", -1, PlayerControlEnum::IA);
  City* town = d.Found(ai, {6, 6}, "Town");
  ASSERT_TRUE(town);
  const std::string renamed = [&] {
    town->name("Renamed");
    const std::string record = tarnwick::shared::net::Utils::GenerateXMLFromCity(*town);
    town->name("Town");
    return record;
  }();
  d.Hear("<S15 Sender=\"22\">" + renamed + "</S15>");
  EXPECT_EQ(town->name(), "Town") << "Bob did not create the party";
  d.Hear("<S15 Sender=\"11\">" + renamed + "</S15>");
  EXPECT_EQ(town->name(), "Renamed") << "Ann, in the first seat, plays the computers";
}

// After a fight with Ann's city and unit, Cy's device brings their damage and the unit's capture,
// never a new name or building; his spies' sabotage takes a building or production, never gives.
TEST_F(turn, FoughtAndSpiedUpdatesTakeOnlyTheirLoss) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  const auto library = GameData::instance->GetBuildingType(BuildingTypeEnum::Library);
  const int cityHp = t.arles->hp();
  const int hp = t.guard->currentHitPoints();
  t.d.Hear(t.Attack(*t.siege, t.AtCity()));
  t.d.Hear(t.CityAfter(
      [&](City& c) {
        c.hp(cityHp - 2);
        c.name("Cyville");
        c.buildings.push_back(std::make_shared<Building>(&c, library));
      },
      33));
  EXPECT_EQ(t.arles->hp(), cityHp - 2);
  EXPECT_EQ(t.arles->name(), "Arles");
  EXPECT_EQ(t.Buildings(), t.built);
  EXPECT_EQ(t.arles->owner, t.d.ann);

  t.d.Hear(t.Attack(*t.raider, t.AtGuard()));
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.currentHitPoints(hp - 4); }, 33));
  EXPECT_EQ(t.guard->currentHitPoints(), hp - 4);
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.currentHitPoints(hp); }, 33));
  EXPECT_EQ(t.guard->currentHitPoints(), hp - 4) << "no healing of another's unit";
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.owner = t.cy; }, 33, true));
  EXPECT_EQ(t.guard->owner, t.cy);
  EXPECT_TRUE(InGame(t.guard));

  // The next player's turn: the fights are over.
  t.d.Hear("<S25><Player>11</Player></S25>");
  t.d.Hear(t.CityAfter([](City& c) { c.hp(0); }, 33));
  EXPECT_EQ(t.arles->hp(), cityHp - 2);

  // Cy's spies in the city, as his device placed them.
  t.d.Hear("<S43><CityOwner>11</CityOwner><City>" + std::to_string(t.arles->id) +
           "</City><SpiesOwner>33</SpiesOwner><NbSpies>1</NbSpies><Action>Sabotage</Action><NbTurns>2</NbTurns></S43>");
  t.arles->totalProduction = 40;
  t.d.Hear(t.Sabotage(BuildingTypeEnum::None, true, 90));
  EXPECT_EQ(t.arles->totalProduction, 40) << "a sabotage never adds production";
  t.d.Hear(t.Sabotage(BuildingTypeEnum::None, true, 15));
  EXPECT_EQ(t.arles->totalProduction, 15);
  t.d.Hear(t.Sabotage(BuildingTypeEnum::Granary, false));
  EXPECT_EQ(t.Buildings(), t.built - 1);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

// A capture after a fight hands over the unit or city where and as it stood: the captor's record
// neither moves it nor makes it stronger, richer or wider.
TEST_F(turn, CaptureTakesTheOwnerAlone) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  const HexPoint at = t.guard->position;
  const int attack = t.guard->attack, defense = t.guard->defense;
  t.d.Hear(t.Attack(*t.raider, t.AtGuard()));
  const std::string taken = t.UnitAfter(
      [&](Unit& u) {
        u.owner = t.cy;
        u.position = HexPoint(1, 1);
        u.attack = 99;
        u.defense = 99;
      },
      33, true);
  t.guard->position = at;
  t.guard->attack = attack;
  t.guard->defense = defense;
  t.d.Hear(taken);
  EXPECT_EQ(t.guard->owner, t.cy);
  EXPECT_EQ(t.guard->position, at);
  EXPECT_EQ(t.guard->attack, attack);
  EXPECT_EQ(t.guard->defense, defense);

  t.arles->totalProduction = 10;
  const auto land = t.arles->ownedTerrains;
  const int hpMax = t.arles->hpMax();
  t.d.Hear(t.Attack(*t.siege, t.AtCity()));
  const std::string capture = t.CityAfter(
      [&](City& c) {
        c.owner = t.cy;
        c.totalProduction = 900;
        c.hpMax(hpMax + 50);
        c.ownedTerrains.push_back(t.d.world->GetHexData(HexPoint(9, 9)));
      },
      33);
  t.arles->totalProduction = 10;
  t.arles->ownedTerrains = land;
  t.arles->hpMax(hpMax);
  t.d.Hear(capture);
  EXPECT_EQ(t.arles->owner, t.cy);
  EXPECT_EQ(t.arles->totalProduction, 10);
  EXPECT_EQ(t.arles->hpMax(), hpMax);
  EXPECT_EQ(t.arles->ownedTerrains, land);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

}  // namespace turn_test
