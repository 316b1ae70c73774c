/*
 * Checks the XML records of units, cities, hexes, trade routes and diplomacy offers by writing an
 * object, comparing the exact text, reading it back and often writing it again. Records refer to
 * other objects by id, so AddCity and AddUnit first put those into a player's lists, where the
 * readers look them up. The tests also pin how bad input ends: the city reader logs and returns
 * null, while the unit, trade, hex and diplomacy readers throw FormatError. The fixture supplies
 * players 11 and 22, the data rows and the 8 x 8 grid, and rebuilds them for each test.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"

#include "engine/Log.h"
#include "net/GameObjectXml.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Unit.h"

namespace nu = tarnwick::shared::net::Utils;
using tarnwick::shared::net::FormatError;
using namespace tarnwick::shared::game;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexWorld;
using tarnwick::shared::ui::CityManageEnum;
using tarnwick::shared::ui::ConstructTypeEnum;

namespace {

// Collects what the records write to the engine's log.
class LogCapture {
 public:
  // The hook captures this, so the object has to stay where it was built for as long as the hook
  // is registered. Messages arrive as views and are copied into strings, which lets a test read
  // them after the logging call has returned.
  LogCapture() {
    id_ = tarnwick::engine::Log::AddHook([this](tarnwick::engine::LogLevel, std::string_view message,
                                                std::string_view) { lines.emplace_back(message); });
  }
  // Unregisters by the id AddHook returned; without this, a later log message would call into a
  // destroyed object.
  ~LogCapture() { tarnwick::engine::Log::RemoveHook(id_); }
  std::vector<std::string> lines;

 private:
  int id_ = 0;
};

}  // namespace

namespace {

// The owner's list holds the shared_ptr and the caller gets a plain pointer, valid while the city
// stays in that list. Being in the list is also what lets a reader turn a city id back into this
// object. The hex comes from HexWorld::instance, so the fixture must have set the world up first.
City* AddCity(Player* owner, int id, const std::string& name, HexPoint position) {
  auto city = std::make_shared<City>();
  city->id = id;
  city->name(name);
  city->owner = owner;
  city->position = position;
  city->cityHexData = HexWorld::instance->GetHexData(position);
  owner->cities.push_back(city);
  return city.get();
}

// Ownership works as in AddCity: the player keeps the unit and the returned pointer only borrows
// it. The kind gives both the unit's name and its data row, and the origin stays null unless a
// home city is passed.
Unit* AddUnit(Player* owner, GameData& data, int id, UnitTypeEnum kind, HexPoint position,
              City* origin = nullptr) {
  auto unit = std::make_shared<Unit>(std::string(ToString(kind)), owner, position, data.GetUnitType(kind),
                                     origin, id);
  owner->units.push_back(unit);
  return unit.get();
}

}  // namespace

TEST_F(net, UnitRecordWritesAndReadsBack) {
  // The record stores the home city as id 7 alone, so Paris must be among Ann's cities for the
  // origin to be found again.
  City* paris = AddCity(ann, 7, "Paris", {3, 4});
  // Built as a local and not through AddUnit, so Ann's unit list is empty and the last check can
  // show that reading adds nothing to it.
  Unit unit("Warrior", ann, {2, 3}, data.GetUnitType(UnitTypeEnum::Warrior), paris, 5);
  unit.attack = 4;
  unit.rangedAttack = 1;
  unit.rangedAttackDistance = 2;
  unit.defense = 3;
  // Maximum and current hit points differ on purpose: the maximum 12 goes out as HPMax and the
  // current 9 as HP, so a swap of the two would show in the text.
  unit.hitPoints(12);
  unit.currentHitPoints(9);
  unit.movePoints = 2;
  unit.currentMovePoints = 1.5f;  // roads leave fractions
  unit.distanceVisibility = 2;
  unit.currentAction(UnitActionEnum::Improve);
  unit.improvement = TerrainImprovementTypeEnum::Farm;
  unit.turnsForEndingAction = 3;
  const std::string text = nu::GenerateXMLFromUnit(unit);
  EXPECT_EQ(
      text,
      "<Unit><Id>5</Id><Type>Warrior</Type><Attack>4</Attack><RangedAttack>1</RangedAttack>"
      "<RangedAttackDistance>2</RangedAttackDistance><Defense>3</Defense><HP>9</HP><MP>1.5</MP>"
      "<HPMax>12</HPMax><MPMax>2</MPMax><Visibility>2</Visibility><Owner>11</Owner><Origin>7</Origin>"
      "<Position>2;3</Position><Action>Improve</Action><Urban>None</Urban><Improvement>Farm</Improvement>"
      "<TurnBeforeEnding>3</TurnBeforeEnding></Unit>");

  // Root keeps the parsed document in the fixture, because a pugixml node is just a handle into it
  // and would dangle if the document were a temporary.
  const auto read = nu::GetUnitFromXMLNode(Root(text));
  EXPECT_EQ(read->id, 5);
  EXPECT_EQ(read->type, data.GetUnitType(UnitTypeEnum::Warrior));
  EXPECT_EQ(read->owner, ann);
  EXPECT_EQ(read->origin, paris);
  EXPECT_EQ(read->unitHexData, world.GetHexData(2, 3));
  EXPECT_FLOAT_EQ(read->currentMovePoints, 1.5f);
  EXPECT_EQ(read->currentHitPoints(), 9);
  EXPECT_EQ(read->hitPoints(), 12);
  EXPECT_EQ(read->currentAction(), UnitActionEnum::Improve);
  // Writing the copy again covers the fields not compared one by one, such as attack, defense,
  // visibility and the improvement being built.
  EXPECT_EQ(nu::GenerateXMLFromUnit(*read), text);
  EXPECT_TRUE(ann->units.empty());  // detached
}

TEST_F(net, UnitRecordFindsItsHomeCity) {
  City* london = AddCity(bob, 7, "London", {5, 5});
  AddCity(ann, 8, "Paris", {3, 4});
  // The origin belongs to another player than the owner: no origin.
  EXPECT_EQ(
      nu::GetUnitFromXMLNode(Root("<Unit><Type>Warrior</Type><Owner>11</Owner><Origin>7</Origin></Unit>"))
          ->origin,
      nullptr);
  // Without an owner the city is looked for among all players.
  EXPECT_EQ(nu::GetUnitFromXMLNode(Root("<Unit><Type>Warrior</Type><Origin>7</Origin></Unit>"))->origin,
            london);
  // Off the grid: no hex.
  EXPECT_EQ(
      nu::GetUnitFromXMLNode(Root("<Unit><Type>Settler</Type><Position>8;0</Position></Unit>"))->unitHexData,
      nullptr);

  // Type is the one element a unit cannot do without, as the records above read fine with no Id or
  // Owner. The others here fail on a value: an unknown kind name, a position with one number
  // instead of two, movement points that are not a number.
  for (const char* bad :
       {"<Unit><Id>1</Id></Unit>", "<Unit><Type>Dragon</Type></Unit>",
        "<Unit><Type>Warrior</Type><Position>2</Position></Unit>",
        "<Unit><Type>Warrior</Type><MP>fast</MP></Unit>", "<Unit><Type>Scout</Type></Unit>"})
    EXPECT_THROW(nu::GetUnitFromXMLNode(Root(bad)), FormatError) << bad;
}

// Queue, units, resources, buildings and trades leave no element behind when empty, but Terrains
// is written with its two empty children. The reader has to accept both forms and give back empty
// lists.
TEST_F(net, CityRecordWithEmptyListsWritesNoneOfThem) {
  City city;
  city.id = 3;
  city.name("Lyon");
  city.owner = ann;
  city.size = 2;
  city.position = {1, 1};
  city.hpMax(20);
  city.hp(15);
  city.defense(4);
  city.totalFood = 6;
  city.totalProduction = 7;
  city.totalCulture = 8;
  city.manage = CityManageEnum::Science;
  const std::string text = nu::GenerateXMLFromCity(city);
  EXPECT_EQ(
      text,
      "<City><Id>3</Id><Name><![CDATA[Lyon]]></Name><Owner>11</Owner><Size>2</Size><Position>1;1</Position>"
      "<HP>15</HP><HPMax>20</HPMax><Defense>4</Defense><Food>6</Food><Production>7</Production>"
      "<Culture>8</Culture><ConstructionType>Nothing</ConstructionType><Manage>Science</Manage>"
      "<Terrains><OwnedTerrains></OwnedTerrains><WorkingTerrains></WorkingTerrains></Terrains></City>");
  const auto read = nu::GetCityFromXMLNode(Root(text));
  // The city reader reports a refused record with null, so this must stop the test before the
  // pointer is used.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name(), "Lyon");
  EXPECT_EQ(read->owner, ann);
  EXPECT_EQ(read->hp(), 15);
  EXPECT_EQ(read->cityHexData, world.GetHexData(1, 1));
  EXPECT_EQ(read->manage, CityManageEnum::Science);
  EXPECT_TRUE(read->constructionQueue.empty());
  EXPECT_TRUE(read->units.empty());
  EXPECT_TRUE(read->resourcesAvailable.empty());
  EXPECT_TRUE(read->buildings.empty());
  EXPECT_TRUE(read->commExchanges.empty());
  EXPECT_EQ(nu::GenerateXMLFromCity(*read), text);
}

// The city here is full, so each list's text form is pinned: Units and ResourcesAvailable end with
// a semicolon, while Buildings and the terrain lists use it only between values.
TEST_F(net, CityRecordCarriesQueueUnitsTerrainsBuildingsAndTrades) {
  City* paris = AddCity(ann, 7, "Paris", {3, 4});
  City* london = AddCity(bob, 2, "London", {6, 6});
  Unit* warrior = AddUnit(ann, data, 5, UnitTypeEnum::Warrior, {3, 4}, paris);
  Unit* settler = AddUnit(ann, data, 6, UnitTypeEnum::Settler, {3, 4}, paris);
  // The caravan is left out of the city's own units below, so the trade must find it by id 8 and
  // owner 11 among Ann's units.
  Unit* caravan = AddUnit(ann, data, 8, UnitTypeEnum::Caravan, {3, 4}, paris);
  paris->size = 3;
  paris->constructType(ConstructTypeEnum::Building);
  paris->buildingInConstruction = data.GetBuildingType(BuildingTypeEnum::Walls);
  // Each entry holds the kind, then a building row, then a unit row, and the row that does not fit
  // the kind is null. The last entry has neither, so it is written with a Type and no Name.
  paris->constructionQueue = {
      {ConstructTypeEnum::Unit, nullptr, data.GetUnitType(UnitTypeEnum::Warrior)},
      {ConstructTypeEnum::Building, data.GetBuildingType(BuildingTypeEnum::Granary), nullptr},
      {ConstructTypeEnum::Nothing, nullptr, nullptr}};
  paris->units = {warrior, settler};
  paris->resourcesAvailable = {ResourceTypeEnum::Wheat, ResourceTypeEnum::Gold};
  // Hexes are written as one flat run of numbers, two per hex: (3,4), (4,4), (2,4) becomes
  // 3;4;4;4;2;4. The reader therefore needs an even count.
  paris->ownedTerrains = {world.GetHexData(3, 4), world.GetHexData(4, 4), world.GetHexData(2, 4)};
  paris->workingTerrains = {world.GetHexData(3, 4), world.GetHexData(4, 4)};
  paris->buildings = {std::make_shared<Building>(paris, data.GetBuildingType(BuildingTypeEnum::Palace)),
                      std::make_shared<Building>(paris, data.GetBuildingType(BuildingTypeEnum::Granary))};
  CommercialExchange route;
  route.withUnit = caravan;
  route.nbTurns = 20;
  route.fromCity.city = paris;
  route.fromCity.gold = 2;
  route.toCity.city = london;
  route.toCity.food = 1;
  route.toCity.resources = {ResourceTypeEnum::Wheat};
  // The city stores the address of a local, so route has to outlive every use of the list in this
  // test.
  paris->commExchanges = {&route};

  const std::string text = nu::GenerateXMLFromCity(*paris);
  const std::string tail =
      "<ConstructionType>Building</ConstructionType><BuildingInConstruction>Walls</BuildingInConstruction>"
      "<ConstructionQueue><Construction><Type>Unit</Type><Name>Warrior</Name></Construction>"
      "<Construction><Type>Building</Type><Name>Granary</Name></Construction>"
      "<Construction><Type>Nothing</Type></Construction></ConstructionQueue>"
      "<Units>5;6;</Units><ResourcesAvailable>Wheat;Gold;</ResourcesAvailable><Manage>Expansion</Manage>"
      "<Terrains><OwnedTerrains>3;4;4;4;2;4</OwnedTerrains><WorkingTerrains>3;4;4;4</WorkingTerrains></"
      "Terrains>"
      "<Buildings>Palace;Granary</Buildings>"
      "<Trades><Trade><Unit><Id>8</Id><Owner>11</Owner></Unit><Turns>20</Turns>"
      "<FromCity><Id>7</Id><Owner>11</Owner><Gold>2</Gold></FromCity>"
      "<ToCity><Id>2</Id><Owner>22</Owner><Food>1</Food><Resources>Wheat;</Resources></ToCity></Trade></"
      "Trades></City>";
  // Only the end of the text is compared; the elements before ConstructionType are pinned by the
  // test with empty lists.
  EXPECT_TRUE(text.ends_with(tail)) << text;

  const auto read = nu::GetCityFromXMLNode(Root(text));
  ASSERT_TRUE(read);
  // The Nothing entry adds nothing.
  ASSERT_EQ(read->constructionQueue.size(), 2u);
  EXPECT_EQ(read->constructionQueue[0].unitType, data.GetUnitType(UnitTypeEnum::Warrior));
  EXPECT_EQ(read->constructionQueue[1].buildingType, data.GetBuildingType(BuildingTypeEnum::Granary));
  // The ids 5 and 6 resolve to the very units Ann owns, not to copies, and their order is kept.
  EXPECT_EQ(read->units, (std::vector<Unit*>{warrior, settler}));
  ASSERT_EQ(read->buildings.size(), 2u);
  // Buildings are made anew for the city being read, so they must point back to it and not to the
  // Paris that was written.
  EXPECT_EQ(read->buildings[1]->city, read.get());
  EXPECT_EQ(read->buildings[1]->type->type, BuildingTypeEnum::Granary);
  EXPECT_NE(read->buildings[1]->type, data.GetBuildingType(BuildingTypeEnum::Granary));  // a copy of the row
  EXPECT_EQ(read->buildingInConstruction, data.GetBuildingType(BuildingTypeEnum::Walls));
  ASSERT_EQ(read->commExchanges.size(), 1u);
  EXPECT_EQ(read->commExchanges[0]->withUnit, caravan);
  EXPECT_EQ(read->commExchanges[0]->toCity.city, london);
  // The expected text for the second writing is the first one minus the Nothing entry, which the
  // reader dropped. If the writer stopped emitting that entry, find would return npos and erase
  // would throw, so the test would still fail.
  std::string withoutNothing = text;
  const std::string nothing = "<Construction><Type>Nothing</Type></Construction>";
  withoutNothing.erase(withoutNothing.find(nothing), nothing.size());
  EXPECT_EQ(nu::GenerateXMLFromCity(*read), withoutNothing);

  // Points off the grid are left out of the owned and worked hexes.
  const auto offGrid =
      nu::GetCityFromXMLNode(Root("<City><Terrains><OwnedTerrains>1;1;9;9</"
                                  "OwnedTerrains><WorkingTerrains>-1;0</WorkingTerrains></Terrains></City>"));
  ASSERT_TRUE(offGrid);
  // On the 8 x 8 grid coordinates run from 0 to 7, so 1;1 stays while 9;9 and -1;0 are dropped
  // without refusing the city.
  EXPECT_EQ(offGrid->ownedTerrains, (std::vector<tarnwick::shared::hex::HexData*>{world.GetHexData(1, 1)}));
  EXPECT_TRUE(offGrid->workingTerrains.empty());
}

TEST_F(net, CityRecordWithABadValueIsRefusedWhole) {
  // Unit 5 exists, so the record that lists it under owner 99 is refused for its unknown owner and
  // not for a missing unit.
  AddUnit(ann, data, 5, UnitTypeEnum::Warrior, {3, 4});
  LogCapture log;
  // The later cases break on an id that is not a number, on three coordinates that cannot form
  // pairs, and on a queued unit whose name is no unit kind.
  const char* cases[] = {
      // A name that is no building: the record is refused, not cut short.
      "<City><Id>4</Id><Name>Nice</Name><Buildings>Palace;Dragon</Buildings><Trades></Trades></City>",
      // Units with no owner known.
      "<City><Id>4</Id><Owner>99</Owner><Units>5;</Units></City>",
      "<City><Id>four</Id></City>",
      "<City><Terrains><OwnedTerrains>1;2;3</OwnedTerrains></Terrains></City>",
      "<City><ConstructionQueue><Construction><Type>Unit</Type><Name>Dragon</Name></Construction></"
      "ConstructionQueue></City>",
  };
  // FormatError does not leave the city reader: the caller sees null, and the reason goes to the
  // log.
  for (const char* bad : cases) EXPECT_EQ(nu::GetCityFromXMLNode(Root(bad)), nullptr) << bad;
  // One line per refused record, so five cases must give five lines; a reader that logged twice or
  // stayed silent would break the count.
  EXPECT_EQ(log.lines.size(), std::size(cases));
  EXPECT_NE(log.lines[0].find("Dragon"), std::string::npos);
  // A name met before the type is not read.
  const auto early = nu::GetCityFromXMLNode(
      Root("<City><ConstructionQueue><Construction><Name>Warrior</Name><Type>Unit</Type></Construction>"
           "</ConstructionQueue></City>"));
  ASSERT_TRUE(early);
  ASSERT_EQ(early->constructionQueue.size(), 1u);
  // The entry is still queued, but Type has to come before Name for the name to be looked up, so
  // its unit row remains null.
  EXPECT_EQ(early->constructionQueue[0].unitType, nullptr);
}

TEST_F(net, CityKeepsItsOtherBuildingsWhenOneHasNoDataRow) {
  // Castle is a building, but this game's data has no row for it.
  const auto city = nu::GetCityFromXMLNode(
      Root("<City><Id>4</Id><Name>Nice</Name><Buildings>Palace;Castle;Granary</Buildings></City>"));
  ASSERT_TRUE(city);
  // A known building name without a row is skipped, unlike a name such as Dragon, which refuses
  // the whole city. Three names give two buildings, and Granary moves up to index 1.
  ASSERT_EQ(city->buildings.size(), 2u);
  EXPECT_EQ(city->buildings[0]->type->type, BuildingTypeEnum::Palace);
  EXPECT_EQ(city->buildings[1]->type->type, BuildingTypeEnum::Granary);
}

TEST_F(net, RecordsPutEveryObjectBackOnItsWorldHex) {
  // Every hex here lies on an island away from the world's corner, so its place inside the island
  // is not its world position.
  const auto at = [&](int x, int y) { return world.GetHexData(x, y); };
  // Guards the test's own premise: hex (5,6) has place (1,2) in its island. If the two were equal,
  // the checks below would pass even when the wrong one was written.
  ASSERT_NE(at(5, 6)->position, at(5, 6)->worldPosition);
  City* city = AddCity(ann, 7, "Oslo", {5, 6});
  city->ownedTerrains = {at(5, 6), at(6, 2), at(1, 5)};
  city->workingTerrains = {at(6, 2)};
  Unit* unit = AddUnit(ann, data, 5, UnitTypeEnum::Warrior, {6, 5});
  // Confirms that the Unit constructor took its position as a world position, before the record is
  // tried.
  ASSERT_EQ(unit->unitHexData, at(6, 5));

  const auto cityRead = nu::GetCityFromXMLNode(Root(nu::GenerateXMLFromCity(*city)));
  ASSERT_TRUE(cityRead);
  EXPECT_EQ(cityRead->cityHexData, at(5, 6));
  // Compares pointers, so the same hexes of the grid must come back in the same order. Written by
  // island place, (6,2) would return as hex (2,2).
  EXPECT_EQ(cityRead->ownedTerrains, city->ownedTerrains);
  EXPECT_EQ(cityRead->workingTerrains, city->workingTerrains);
  EXPECT_EQ(nu::GetUnitFromXMLNode(Root(nu::GenerateXMLFromUnit(*unit)))->unitHexData, at(6, 5));
  // The hex read back carries its world position (7,3) in position, whereas the grid's own hex
  // holds its island place (3,3) there.
  EXPECT_EQ(nu::GetHexDataFromXMLNode(Root(nu::GenerateXMLFromHexData(*at(7, 3))))->position, HexPoint(7, 3));
}

TEST_F(net, TradeRouteRecordsFindTheirUnitAndCities) {
  City* paris = AddCity(ann, 7, "Paris", {3, 4});
  AddUnit(ann, data, 8, UnitTypeEnum::Caravan, {3, 4}, paris);
  // An empty side still writes both ids, as 0, and leaves out gold, food and resources. The text
  // has no root element of its own, since the trade wraps it in FromCity or ToCity.
  EXPECT_EQ(nu::GenerateXMLFromCommercialExchangeCity(CommercialExchangeSide{}),
            "<Id>0</Id><Owner>0</Owner>");

  // City id 7 appears on both sides with different owners, which shows that the id is searched
  // only among the cities of the named owner.
  const auto sides = nu::GetCommercialExchangeFromXML(
      Root("<Trade><Unit><Id>0</Id><Owner>11</Owner></Unit><Turns>5</Turns>"
           "<FromCity><Id>7</Id><Owner>11</Owner></FromCity><ToCity><Id>7</Id><Owner>22</Owner>"
           "<Resources>Gold;</Resources></ToCity></Trade>"));
  EXPECT_EQ(sides->withUnit, nullptr);  // id 0: no unit even though the owner exists
  EXPECT_EQ(sides->nbTurns, 5);
  EXPECT_EQ(sides->fromCity.city, paris);
  EXPECT_TRUE(sides->fromCity.resources.empty());
  EXPECT_EQ(sides->toCity.city, nullptr);  // Bob has no city 7
  EXPECT_EQ(sides->toCity.resources, std::vector<ResourceTypeEnum>{ResourceTypeEnum::Gold});

  // Turns and both cities may be missing: the unit is still found from its id and owner.
  EXPECT_EQ(nu::GetCommercialExchangeFromXML(Root("<Trade><Unit><Id>8</Id><Owner>11</Owner></Unit></Trade>"))
                ->withUnit,
            ann->units[0].get());
  EXPECT_THROW(nu::GetCommercialExchangeFromXML(Root("<Trade><Turns>x</Turns></Trade>")), FormatError);
  // Gold is a valid resource and Ore is not; one unknown name rejects the trade instead of being
  // skipped.
  EXPECT_THROW(nu::GetCommercialExchangeFromXML(
                   Root("<Trade><ToCity><Resources>Gold;Ore;</Resources></ToCity></Trade>")),
               FormatError);
}

TEST_F(net, HexRecordWritesAndReadsBack) {
  City* seven = AddCity(ann, 7, "Paris", {3, 4});
  AddCity(bob, 9, "London", {6, 6});
  HexData& hex = *world.GetHexData(3, 4);
  hex.SetBiome(BiomeEnum::Grassland);
  hex.resourceType = ResourceTypeEnum::Wheat;
  hex.terrainImprovement = data.GetTerrainImprovement(TerrainImprovementTypeEnum::Farm);
  hex.SetUrbanImprovement(data.GetUrbanImprovement(UrbanImprovementTypeEnum::Roads));
  // The hex record stores just the city's id for the territory, with no owner, so the reader must
  // find city 7 from the id alone.
  hex.SetTerritory(seven);
  hex.SetCity(seven);
  const std::string text = nu::GenerateXMLFromHexData(hex);
  EXPECT_EQ(
      text,
      "<HexData><Position>3;4</Position><Biome>Grassland</Biome><Resource>Wheat</Resource>"
      "<Improvement>Farm</Improvement><Urban>Roads</Urban><Territory>7</Territory><City>7</City></HexData>");
  const auto read = nu::GetHexDataFromXMLNode(Root(text));
  EXPECT_EQ(read->position, HexPoint(3, 4));
  // The reader builds a separate hex and leaves the one in the grid as it was; putting the values
  // into the world is up to the caller.
  EXPECT_NE(read.get(), &hex);
  EXPECT_EQ(read->territory, seven);
  EXPECT_EQ(read->city, seven);
  EXPECT_EQ(nu::GenerateXMLFromHexData(*read), text);

  // A city id other than the territory's is not used.
  const auto other = nu::GetHexDataFromXMLNode(
      Root("<HexData><Position>0;0</Position><Territory>7</Territory><City>9</City></HexData>"));
  EXPECT_EQ(other->territory, seven);
  // City 9 does exist, as Bob's London, so the null comes from its id differing from territory 7
  // and not from a failed search.
  EXPECT_EQ(other->city, nullptr);
  // Missing elements fall back to Ocean and None, and those two are always written. Improvement,
  // Urban, Territory and City appear only when set.
  EXPECT_EQ(nu::GenerateXMLFromHexData(
                *nu::GetHexDataFromXMLNode(Root("<HexData><Position>1;2</Position></HexData>"))),
            "<HexData><Position>1;2</Position><Biome>Ocean</Biome><Resource>None</Resource></HexData>");
  EXPECT_THROW(nu::GetHexDataFromXMLNode(Root("<HexData><Biome>Lava</Biome></HexData>")), FormatError);
}

TEST_F(net, DiplomacyOfferPairWritesAndReadsBack) {
  City* paris = AddCity(ann, 7, "Paris", {3, 4});
  Unit* warrior = AddUnit(ann, data, 5, UnitTypeEnum::Warrior, {3, 4}, paris);
  // A third player lets the war target differ from both sides of the offer; it is written as his
  // user id, 33.
  Player* carl = AddPlayer(33, "Carl", PlayerControlEnum::IA);
  PlayersDiplomacyProposition offer;
  offer.player1 = std::make_shared<DiplomacyProposition>();
  offer.player1->player = ann;
  offer.player1->gold = 50;
  offer.player1->openBorders = true;
  offer.player1->treaty = DiplomacyTypeEnum::Ally;
  offer.player1->resources = {ResourceTypeEnum::Wheat};
  offer.player1->technologies = {TechnologyTypeEnum::Pottery, TechnologyTypeEnum::Mining};
  offer.player1->units = {warrior};
  offer.player1->cities = {paris};
  offer.player1->declareWarOnPlayer = carl;
  offer.player2 = std::make_shared<DiplomacyProposition>();
  // Bob's side has nothing but its player, so it shrinks to a lone Id: terms that are not set
  // leave no element.
  offer.player2->player = bob;
  const std::string text = nu::GenerateXMLFromDiplomacyPropositions(offer);
  EXPECT_EQ(text,
            "<FromPlayer><Id>11</Id><Gold>50</Gold><OpenBorders>True</OpenBorders><Treaty>Ally</Treaty>"
            "<Resources><Resource>Wheat</Resource></Resources>"
            "<Technologies><Technology>Pottery</Technology><Technology>Mining</Technology></Technologies>"
            "<Units><Unit>5</Unit></Units><Cities><City>7</City></Cities>"
            "<DeclareWarOnPlayer>33</DeclareWarOnPlayer></FromPlayer><ToPlayer><Id>22</Id></ToPlayer>");

  // The pair is written as two sibling elements, which is not a well-formed document by itself, so
  // a carrier element is put around it for parsing.
  const auto carrier = Wrapped(text);
  const auto from = nu::GetDiplomacyPropositionFromXMLNode(carrier.child("FromPlayer"));
  const auto to = nu::GetDiplomacyPropositionFromXMLNode(carrier.child("ToPlayer"));
  EXPECT_EQ(from->player, ann);
  // Units and cities are stored as ids and searched in the lists of the side's player, so the
  // result must be the same objects, compared by pointer.
  EXPECT_EQ(from->units, std::vector<Unit*>{warrior});
  EXPECT_EQ(from->cities, std::vector<City*>{paris});
  EXPECT_EQ(from->declareWarOnPlayer, carl);
  EXPECT_EQ(from->point, 1);  // not recomputed
  EXPECT_EQ(to->player, bob);
  // An absent Treaty stays unset, which keeps no treaty offered distinct from any treaty value.
  EXPECT_FALSE(to->treaty);
  PlayersDiplomacyProposition back{from, to};
  EXPECT_EQ(nu::GenerateXMLFromDiplomacyPropositions(back), text);

  // Units before Id find nobody to look them up in; ids the player lacks are dropped.
  const auto early = nu::GetDiplomacyPropositionFromXMLNode(
      Root("<FromPlayer><Units><Unit>5</Unit></Units><Id>11</Id></FromPlayer>"));
  // Elements are handled in document order, so Id has to come first; the unit is dropped here
  // although Ann does own unit 5.
  EXPECT_TRUE(early->units.empty());
  const auto unknown = nu::GetDiplomacyPropositionFromXMLNode(
      Root("<FromPlayer><Id>11</Id><Cities><City>8</City></Cities></FromPlayer>"));
  EXPECT_TRUE(unknown->cities.empty());
  // An unknown treaty name throws, in contrast to the unknown ids above, which are dropped
  // quietly.
  EXPECT_THROW(
      nu::GetDiplomacyPropositionFromXMLNode(Root("<FromPlayer><Treaty>Peace</Treaty></FromPlayer>")),
      FormatError);
}
