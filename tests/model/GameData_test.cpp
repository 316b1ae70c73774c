/*
 * Checks the rule tables from the JSON files up to the numbers the game computes with them. The
 * shipped tables have to load and agree with one another, and a copy with one damaged file has to
 * be refused with a message that tells where the damage is. The draw tests build a small GameData
 * by hand and replace the random stream by a scripted one, so exact draws and bounds can be
 * compared. The HexWorld calls are handed no tables, so the look-up test points GameData::instance
 * at its own data and clears it before that data is freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/HexWorldParam.h"

using namespace tarnwick::shared::game;
using tarnwick::shared::hex::BiomeEnum;
namespace fs = std::filesystem;

namespace {

// The tables in the source folder are only read by these tests; edits go to a BrokenTables copy.
fs::path TablesFolder() { return fs::path(VARDO_SOURCE_DIR) / "data" / "Tables"; }

// A stream that hands out scripted draws and counts them.
struct FakeRandom {
  // Handed out from the front; once the list is empty, a draw gives 0.
  std::vector<uint32_t> draws;
  // The bounds of each call in order, which shows both the range asked for and whether a draw took
  // place at all.
  std::vector<std::pair<double, double>> asked;
  // The bounds are noted but not applied: a scripted value outside them is passed on as it stands.
  uint32_t NextUIntRange(double min, double max) {
    asked.emplace_back(min, max);
    uint32_t v = draws.empty() ? 0 : draws.front();
    if (!draws.empty()) draws.erase(draws.begin());
    return v;
  }
};

// A copy of the shipped tables with one file edited.
class BrokenTables {
 public:
  // The process id keeps test processes running side by side apart. Two objects alive in one
  // process would share the folder, so make one at a time.
  BrokenTables() : dir_(fs::temp_directory_path() / ("vardo-tables-" + std::to_string(::getpid()))) {
    // Files left by a killed run would make the copy fail, since fs::copy does not overwrite by
    // default.
    fs::remove_all(dir_);
    fs::copy(TablesFolder(), dir_);
  }
  ~BrokenTables() { fs::remove_all(dir_); }
  nlohmann::json Read(const std::string& file) {
    std::ifstream in(dir_ / file);
    return nlohmann::json::parse(in);
  }
  // The temporary stream closes at the end of the statement, so the loader finds the whole file on
  // disk.
  void Write(const std::string& file, const nlohmann::json& j) { std::ofstream(dir_ / file) << j.dump(1); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Gives the loader's message, or an empty string when the tables load. Only GameDataError is
// caught: damage reported by another exception type fails the test instead of passing as a
// message.
std::string LoadError(const fs::path& folder) {
  try {
    GameData::LoadFromFolder(folder);
  } catch (const GameDataError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(model, GameDataShippedTablesLoadAndCoverTheTree) {
  auto data = GameData::LoadFromFolder(TablesFolder());
  ASSERT_TRUE(data);
  // The tree starts from the one technology every player has.
  for (const auto& t : data->technologyTypes) {
    // This lets no second root into the tree: a technology without prerequisites has to be
    // Agriculture.
    if (t->requiredTechs.empty()) {
      EXPECT_EQ(t->type, TechnologyTypeEnum::Agriculture);
    }
  }

  // Collects what the technologies unlock, so that the loops below can find a unit, building or
  // improvement that no technology lists.
  std::set<UnitTypeEnum> units;
  std::set<BuildingTypeEnum> buildings;
  std::set<TerrainImprovementTypeEnum> improvements;
  for (const auto& t : data->technologyTypes) {
    units.insert(t->units.begin(), t->units.end());
    buildings.insert(t->buildings.begin(), t->buildings.end());
    improvements.insert(t->improvements.begin(), t->improvements.end());
    EXPECT_GT(t->cost, 0);
  }
  for (const auto& u : data->unitTypes) {
    // Barbarian units are exempt, as they need no technology to unlock them.
    if (u->type != UnitTypeEnum::Barbarian) {
      EXPECT_TRUE(units.count(u->type)) << ToString(u->type);
    }
  }
  for (const auto& b : data->buildingTypes) EXPECT_TRUE(buildings.count(b->type)) << ToString(b->type);
  for (const auto& i : data->terrainImprovements)
    EXPECT_TRUE(improvements.count(i->type)) << ToString(i->type);

  // Costs rise with the age.
  auto maxCost = [&](CivilizationAgeEnum age) {
    // Stays 0 for an age without technologies, so an empty Modern age would fail the comparison
    // below.
    int m = 0;
    for (const auto& t : data->technologyTypes)
      if (t->civilizationAge == age) m = std::max(m, t->cost);
    return m;
  };
  // Only the dearest technology of each of the two ages counts; a cheap Modern one may cost less
  // than a dear Ancient one.
  EXPECT_LT(maxCost(CivilizationAgeEnum::Ancient), maxCost(CivilizationAgeEnum::Modern));

  // Every upgrade names a unit row, and the free buildings exist.
  for (const auto& u : data->unitTypes) {
    if (u->upgradeUnit != UnitTypeEnum::None) {
      EXPECT_TRUE(data->GetUnitType(u->upgradeUnit)) << ToString(u->type);
    }
  }
  for (auto b : {BuildingTypeEnum::Lighthouse, BuildingTypeEnum::Walls, BuildingTypeEnum::Garden,
                 BuildingTypeEnum::Candi, BuildingTypeEnum::Temple, BuildingTypeEnum::BurialTomb,
                 BuildingTypeEnum::Castle, BuildingTypeEnum::Mughal_Fort})
    EXPECT_TRUE(data->GetBuildingType(b));
  // The look-up test expects the same 3 as the road ratio of the world, so a change in the table
  // touches both tests.
  EXPECT_EQ(data->GetUrbanImprovement(UrbanImprovementTypeEnum::Roads)->ratio, 3);
}

// Each case damages one table in a fresh copy and looks for a few parts in the message. The
// wording around them may change, the listed parts may not.
TEST(model, GameDataBrokenTablesNameFileAndRow) {
  struct Case {
    const char* name;
    std::function<void(BrokenTables&)> edit;
    std::vector<std::string> expected;  // parts of the message
  } cases[] = {
      {"missing row",
       [](BrokenTables& t) {
         auto j = t.Read("resources.json");
         // The index relies on the row order of the shipped table: if resources.json is reordered,
         // the expected name has to follow.
         j.erase(j.begin() + 2);  // Banana
         t.Write("resources.json", j);
       },
       {"resources.json", "Banana"}},
      {"unknown name",
       [](BrokenTables& t) {
         auto j = t.Read("units.json");
         // Rows count from zero, so this is the fourth one. The message has to give the index as
         // well as the name, Caravan.
         j[3]["dimension"] = "Underground";
         t.Write("units.json", j);
       },
       {"units.json", "row 3", "Caravan", "Underground"}},
      {"misspelt field",
       [](BrokenTables& t) {
         auto j = t.Read("buildings.json");
         // An unknown key has to be an error: if it were skipped, a misspelt column would go
         // unnoticed.
         j[1]["costt"] = 5;
         t.Write("buildings.json", j);
       },
       {"buildings.json", "row 1", "Barracks", "costt"}},
      {"technology cycle",
       [](BrokenTables& t) {
         auto j = t.Read("technologies.json");
         // Agriculture (row 0) now also needs Pottery (row 1), which needs Agriculture.
         j[0]["requiredTechs"] = {"Pottery"};
         // Both ends of the link are written, requiredTechs above and leadsTo here, so the two
         // columns still agree and the cycle is the one thing wrong.
         j[1]["leadsTo"].push_back("Agriculture");
         t.Write("technologies.json", j);
       },
       {"technologies.json", "cycle", "Agriculture", "Pottery"}},
      {"railroad ratio above 10",
       [](BrokenTables& t) {
         auto j = t.Read("urbanImprovements.json");
         // 11 is the first whole number past the limit; the shipped 10 loads, as the look-up test
         // shows.
         j[1]["ratio"] = 11;
         t.Write("urbanImprovements.json", j);
       },
       {"urbanImprovements.json", "row 1", "Railroads", "11"}},
      {"looping advisor chain",
       [](BrokenTables& t) {
         auto j = t.Read("advisorEvents.json");
         // With this link, following nextEvent comes round to GameStarted again instead of
         // reaching an end.
         j[1]["nextEvent"] = "GameStarted";
         t.Write("advisorEvents.json", j);
       },
       {"advisorEvents.json", "GameStarted", "loops"}},
      {"not JSON",
       [](BrokenTables& t) { std::ofstream(t.dir() / "weapons.json") << "[{"; },
       {"weapons.json", "JSON"}},
      {"unique building that replaces nothing",
       [](BrokenTables& t) {
         auto j = t.Read("civilizations.json");
         // Library is an ordinary building that names none it stands in for, which a
         // civilization's unique building has to do.
         j[0]["uniqueBuildings"] = {"Library"};
         t.Write("civilizations.json", j);
       },
       {"civilizations.json", "row 0", "American", "Library", "replaces no building"}},
      {"missing civilization",
       [](BrokenTables& t) {
         auto j = t.Read("civilizations.json");
         j.erase(j.begin() + 1);  // Arabian
         t.Write("civilizations.json", j);
       },
       {"civilizations.json", "Arabian"}},
      {"unknown ability",
       [](BrokenTables& t) {
         auto j = t.Read("civilizations.json");
         j[2]["abilities"][0]["ability"] = "Flying";
         t.Write("civilizations.json", j);
       },
       {"civilizations.json", "Flying"}},
  };
  for (auto& c : cases) {
    // Made inside the loop, so each case starts from whole tables and the folder is gone before
    // the next copy is made.
    BrokenTables tables;
    c.edit(tables);
    std::string message = LoadError(tables.dir());
    // An empty message means that the damaged tables loaded without complaint.
    ASSERT_FALSE(message.empty()) << c.name;
    for (const auto& part : c.expected)
      EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
  }
}

namespace {

// A tiny table set for the draws: one biome with three resources.
std::unique_ptr<GameData> DrawFixture(std::vector<ResourceTypeEnum> listed) {
  auto data = std::make_unique<GameData>();
  for (auto [t, w] : {std::pair{ResourceTypeEnum::Wheat, 100},
                      {ResourceTypeEnum::Corn, 60},
                      {ResourceTypeEnum::Banana, 60}}) {
    auto r = std::make_shared<Resource>();
    r->resourceType = t;
    // This weight is not the one the draw uses once InitResourceRarity has run: Corn has 60 here,
    // yet counts as 50 when the world parameters lack it.
    r->rarity = w;
    data->resources.push_back(r);
  }
  auto row = std::make_shared<TerrainResources>();
  row->biome = BiomeEnum::Grassland;
  row->resources = std::move(listed);
  data->terrainResources.push_back(row);
  // Ice has a row with an empty list while Desert has no row, the two ways for a biome to have
  // nothing to draw.
  auto empty = std::make_shared<TerrainResources>();
  empty->biome = BiomeEnum::Ice;
  data->terrainResources.push_back(empty);
  return data;
}

}  // namespace

TEST(model, GameDataWeightedResourceDraw) {
  using R = ResourceTypeEnum;
  auto data = DrawFixture({R::Wheat, R::Corn, R::Banana});
  tarnwick::shared::hex::HexWorldParam param(false);
  param.resourceRarity = {{R::Wheat, 100}, {R::Corn, 60}, {R::Banana, 60}};
  data->InitResourceRarity(param);
  // The weights become running totals: 100, 100 + 60 = 160, 160 + 60 = 220. A draw picks the first
  // resource whose total lies above it, so 99 is still Wheat, 100 is already Corn and 219 is the
  // last Banana.
  EXPECT_EQ(data->terrainResources[0]->resourceRarity, (std::vector<int>{100, 160, 220}));
  struct Case {
    int64_t draw;
    R expected;
  } cases[] = {{0, R::Wheat},  {99, R::Wheat},   {100, R::Corn},
               {159, R::Corn}, {160, R::Banana}, {219, R::Banana}};
  for (const auto& c : cases)
    EXPECT_EQ(data->PickResourceFromBiome(BiomeEnum::Grassland, c.draw), c.expected) << c.draw;

  FakeRandom random;
  // 150 is past Wheat's total of 100 and below Corn's 160, so Corn is expected.
  random.draws = {150};
  EXPECT_EQ(data->GetResourceFromBiome(BiomeEnum::Grassland, random), R::Corn);
  ASSERT_EQ(random.asked.size(), 1u);
  // The upper bound is the last usable draw, 220 - 1, and not the total itself.
  EXPECT_EQ(random.asked[0], std::make_pair(0.0, 219.0));

  // No row, or an empty list: no draw at all, so the island's stream does not move.
  EXPECT_EQ(data->GetResourceFromBiome(BiomeEnum::Ice, random), R::None);
  EXPECT_EQ(data->GetResourceFromBiome(BiomeEnum::Desert, random), R::None);
  EXPECT_EQ(random.asked.size(), 1u);

  // A type without an entry in the world parameters weighs 50.
  param.resourceRarity.erase(R::Corn);
  // A second call builds the totals anew instead of adding to the old ones: 100, 100 + 50 = 150,
  // 150 + 60 = 210.
  data->InitResourceRarity(param);
  EXPECT_EQ(data->terrainResources[0]->resourceRarity, (std::vector<int>{100, 150, 210}));
}

TEST(model, GameDataDrawWithAllWeightsZeroStillDraws) {
  using R = ResourceTypeEnum;
  auto data = DrawFixture({R::Wheat, R::Corn});
  tarnwick::shared::hex::HexWorldParam param(false);
  // With weights of 0 no running total lies above a draw, so the result is None. One number is
  // still taken from the stream, unlike for a biome without resources, and later draws depend on
  // that.
  param.resourceRarity = {{R::Wheat, 0}, {R::Corn, 0}};
  data->InitResourceRarity(param);
  FakeRandom random;
  random.draws = {0};
  EXPECT_EQ(data->GetResourceFromBiome(BiomeEnum::Grassland, random), R::None);
  EXPECT_EQ(random.asked.size(), 1u);
}

TEST(model, GameDataUniformDrawBeforeRarities) {
  using R = ResourceTypeEnum;
  auto data = DrawFixture({R::Wheat, R::Corn, R::Banana});
  // InitResourceRarity has not run, so there are no totals and the resources are equally likely:
  // three entries give the bounds 0 and 2, and the draw serves as an index, 2 being Banana.
  FakeRandom random;
  random.draws = {2};
  EXPECT_EQ(data->GetResourceFromBiome(BiomeEnum::Grassland, random), R::Banana);
  EXPECT_EQ(random.asked[0], std::make_pair(0.0, 2.0));
}

TEST(model, GameDataLookUps) {
  auto data = GameData::LoadFromFolder(TablesFolder());
  GameData::instance = data.get();
  // City models: none below the smallest size, the last above every size.
  auto age = data->GetCivilizationAge(CivilizationAgeEnum::Medieval);
  ASSERT_TRUE(age);
  int smallest = age->cities.front().size;
  EXPECT_EQ(data->GetCityFromAge(CivilizationAgeEnum::Medieval, smallest - 1), nullptr);
  EXPECT_EQ(data->GetCityFromAge(CivilizationAgeEnum::Medieval, 1000), &age->cities.back());
  // A model's size is an inclusive lower bound: at exactly the second model's size the second is
  // chosen, not the first.
  EXPECT_EQ(data->GetCityFromAge(CivilizationAgeEnum::Medieval, age->cities[1].size), &age->cities[1]);

  // A resource-specific improvement is a fresh record with that resource's yields.
  using tarnwick::shared::hex::HexWorld;
  auto mine = HexWorld::GetTerrainImprovementTypeWithResource(TerrainImprovementTypeEnum::Mine,
                                                              ResourceTypeEnum::Iron);
  auto mine2 = HexWorld::GetTerrainImprovementTypeWithResource(TerrainImprovementTypeEnum::Mine,
                                                               ResourceTypeEnum::Iron);
  ASSERT_TRUE(mine && mine2);
  EXPECT_NE(mine, mine2);
  EXPECT_NE(mine, data->GetTerrainImprovement(TerrainImprovementTypeEnum::Mine));
  EXPECT_EQ(mine->production, 2);
  auto farm = HexWorld::GetTerrainImprovementTypeWithResource(TerrainImprovementTypeEnum::Farm,
                                                              ResourceTypeEnum::Iron);
  // Where the resource brings nothing special, the table's own record comes back and not a copy,
  // so writing to the result would change the table.
  EXPECT_EQ(farm, data->GetTerrainImprovement(TerrainImprovementTypeEnum::Farm));

  // The world reads its road ratios and biome defence from the tables.
  HexWorld world;
  world.InitRatios();
  EXPECT_FLOAT_EQ(world.roadRatio, 3.0f);
  EXPECT_FLOAT_EQ(world.railRoadRatio, 10.0f);
  world.InitGrid(2, 2);
  world.SetHexData(std::make_shared<tarnwick::shared::hex::HexData>(
      1, 1, nullptr, tarnwick::shared::hex::HexTypeEnum::SevenVertices, BiomeEnum::Hill));
  EXPECT_EQ(world.GetDefenseBonusFromBiome(tarnwick::shared::hex::HexPoint(1, 1)),
            data->GetDefenseBonusFromBiome(BiomeEnum::Hill));
  EXPECT_GT(data->GetDefenseBonusFromBiome(BiomeEnum::Hill), 0);
  // The point lies outside the 2 by 2 grid: a hex that is not there defends with 0 instead of
  // failing.
  EXPECT_EQ(world.GetDefenseBonusFromBiome(tarnwick::shared::hex::HexPoint(5, 5)), 0);

  // An event is found by its advisor and its exact name together, so another letter case or
  // another advisor finds nothing. The spelling has to match the table's.
  EXPECT_TRUE(data->GetAdvisorEventType(AdvisorTypeEnum::Scientist, "SailingDisovered"));
  EXPECT_FALSE(data->GetAdvisorEventType(AdvisorTypeEnum::Scientist, "sailingdisovered"));
  EXPECT_FALSE(data->GetAdvisorEventType(AdvisorTypeEnum::Military, "SailingDisovered"));
  GameData::instance = nullptr;
}

TEST(model, GameDataResearchTurnsAndGrowthFood) {
  using tarnwick::shared::hex::HexWorld;
  TechnologyType tech;
  tech.cost = 100;
  // The turns are the missing points divided by the points per turn, rounded up: (100 - 30) / 20 =
  // 3.5 gives 4, and 70 / 35 gives 2. Without income the answer is 0, the same as for a finished
  // technology, so 0 alone does not mean done. A surplus comes out negative: (100 - 120) / 20 =
  // -1.
  struct Case {
    int stored, perTurn, turns;
  } cases[] = {{30, 20, 4}, {30, 70, 1}, {30, 0, 0}, {100, 20, 0}, {120, 20, -1}, {30, 35, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(HexWorld::NumTurnsToSearch(&tech, c.stored, c.perTurn), c.turns) << c.perTurn;
  // With no technology chosen there is nothing to wait for, whatever the income.
  EXPECT_EQ(HexWorld::NumTurnsToSearch(nullptr, 0, 10), 0);
  EXPECT_EQ(HexWorld::FoodRequiredForCitySize(1), 15);
  EXPECT_EQ(HexWorld::FoodRequiredForCitySize(10), 78);
}

// A start event of an active advisor is listed on turn 1, directly followed by the chain its
// nextEvent names: Start brings Then, the chain stops at the unknown Gone, and Later comes after
// it. The Military event is also called Start, but its advisor is off, so it does not appear.
TEST(model, GameDataAdvisorEventsDueAtStart) {
  GameData data;
  auto advisor = [&](AdvisorTypeEnum t, bool on) {
    auto a = std::make_shared<Advisor>();
    a->type = t;
    a->activated = on;
    data.advisors.push_back(a);
  };
  advisor(AdvisorTypeEnum::Domestic, true);
  advisor(AdvisorTypeEnum::Military, false);
  auto event = [&](AdvisorTypeEnum a, const char* name, AdvisorEventTypeEnum t, const char* next) {
    auto e = std::make_shared<AdvisorEventType>();
    e->advisor = a;
    e->name = name;
    e->eventType = t;
    e->nextEvent = next;
    // Set to 2, so the empty list on turn 2 also shows that this interval does not bring a start
    // event back.
    e->checkEveryTurnNumber = 2;
    data.advisorEvents.push_back(e);
  };
  event(AdvisorTypeEnum::Domestic, "Start", AdvisorEventTypeEnum::WhenGameStarted, "Then");
  event(AdvisorTypeEnum::Domestic, "Then", AdvisorEventTypeEnum::Explanation,
        "Gone");  // names no event: the chain ends
  event(AdvisorTypeEnum::Military, "Start", AdvisorEventTypeEnum::WhenGameStarted, "");  // inactive advisor
  event(AdvisorTypeEnum::Domestic, "Later", AdvisorEventTypeEnum::WhenGameStarted, "");
  auto names = [](const std::vector<std::shared_ptr<AdvisorEventType>>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e->name);
    return out;
  };
  tarnwick::vardo::Session().turnNumber = 1;
  EXPECT_EQ(names(data.GetAdvisorEvents()), (std::vector<std::string>{"Start", "Then", "Later"}));
  tarnwick::vardo::Session().turnNumber = 2;
  EXPECT_TRUE(data.GetAdvisorEvents().empty());
  // Back on the turn where the events were due, so the empty list can only come from
  // DisableAdvisors.
  tarnwick::vardo::Session().turnNumber = 1;
  data.DisableAdvisors();
  EXPECT_TRUE(data.GetAdvisorEvents().empty());
}
