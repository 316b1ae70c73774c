// The land searches that run on the world's flat grid find the very paths of the search over
// the hex records, step for step and cost for cost, on generated worlds with foreign units,
// foreign territory and roads on them.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/HexPathFinder.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"

#include "TestWorld.h"

namespace {

using namespace scene_test;
using tarnwick::shared::hex::pathfinding::HexPathFinder;
using tarnwick::shared::hex::pathfinding::PathPtr;
namespace detail = tarnwick::shared::hex::pathfinding::detail;

// Equality compares the hex pointer and the exact double, with no tolerance, so two searches match
// only if they reach the same hex objects and their summed costs agree to the last bit.
struct Step {
  const HexData* hex;
  double cost;
  bool operator==(const Step&) const = default;
};

// Last step first.
std::vector<Step> Steps(PathPtr path) {
  // A null path gives an empty list, so two searches that both find no way compare as equal.
  std::vector<Step> out;
  for (; path; path = path->PreviousSteps()) out.push_back({path->LastStep, path->TotalCost});
  return out;
}

template <class Find>
void ExpectSamePaths(const std::vector<std::pair<HexData*, HexData*>>& pairs, Find&& find, const char* what,
                     int seed) {
  // Runs each pair twice through the same callable, first with the RecordsOnly switch on for the
  // reference, then off. The switch is global state and is left off after each pair.
  int found = 0, differ = 0;
  for (auto [a, b] : pairs) {
    detail::RecordsOnly() = true;
    const auto reference = Steps(find(a, b));
    detail::RecordsOnly() = false;
    const auto flat = Steps(find(a, b));
    found += !reference.empty();
    // The count rises only on a mismatch, and details stop after three: five differing pairs print
    // three reports, then fail the total below with 5.
    if (flat != reference && ++differ <= 3)
      ADD_FAILURE() << what << " on world " << seed << " from " << a->worldPosition.x << ","
                    << a->worldPosition.y << " to " << b->worldPosition.x << "," << b->worldPosition.y << ": "
                    << flat.size() << " steps against " << reference.size();
  }
  EXPECT_EQ(differ, 0) << what << " on world " << seed;
  // Without this floor, searches that never found anything would agree and pass. For 1500 pairs,
  // at least 151 must have a path.
  EXPECT_GT(found, static_cast<int>(pairs.size()) / 10) << what << " on world " << seed;  // the fixture finds paths
}

}  // namespace

TEST_F(scene, FlatLandSearchesFindTheRecordsPaths) {
  for (const int seed : {3, 17, 2024}) {
    Session().worldParam->worldWidth = Session().worldParam->worldHeight = 12;
    Scene stage;
    World* world = stage.CreateGameObject("World")->AddComponent<World>();
    world->builder().worldSeed = static_cast<uint32_t>(seed);
    world->play = &tarnwick::vardo::WorldAlone();
    // Either flag ends the wait, so a failed generation stops here and the assertion after it
    // reports the seed.
    stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000);
    ASSERT_TRUE(world->isInitialized) << seed;
    HexWorld::instance = world;

    std::vector<HexData*> land;
    for (const auto& column : world->hexes())
      for (const auto& hex : column)
        if (hex->biome != BiomeEnum::Ocean && hex->biome != BiomeEnum::Lake && hex->biome != BiomeEnum::Mountain)
          land.push_back(hex.get());
    // Also guarantees that land.front() and the modulo by land.size() below are valid.
    ASSERT_GT(land.size(), 100u);

    // A mover that may not embark, and a stranger whose units and land it may not enter.
    auto mover = std::make_shared<Player>();
    auto stranger = std::make_shared<Player>();
    auto type = std::make_shared<UnitType>();
    type->type = UnitTypeEnum::Warrior;
    type->dimension = UnitDimensionEnum::Land;
    auto unit = std::make_shared<Unit>("Warrior", mover.get(), land.front()->worldPosition, type, nullptr, 1);
    auto guard = std::make_shared<Unit>("Warrior", stranger.get(), land.front()->worldPosition, type, nullptr, 1);
    auto strangersCity = std::make_shared<City>();
    strangersCity->owner = stranger.get();
    auto road = std::make_shared<UrbanImprovementType>();
    road->type = UrbanImprovementTypeEnum::Roads;
    auto rail = std::make_shared<UrbanImprovementType>();
    rail->type = UrbanImprovementTypeEnum::Railroads;
    std::mt19937 rng(static_cast<uint32_t>(seed));
    for (HexData* h : land) {
      // One draw per hex puts it in at most one band: 0-2 guard, 3-7 foreign territory, 8-19 road,
      // 20-23 rail, the rest bare. A draw of 7 gives territory. The same guard is listed on many
      // hexes.
      const unsigned r = rng() % 100;
      if (r < 3) h->AddUnit(guard.get());
      else if (r < 8) h->SetTerritory(strangersCity.get());
      else if (r < 20) h->SetUrbanImprovement(road);
      else if (r < 24) h->SetUrbanImprovement(rail);
    }
    std::vector<std::pair<HexData*, HexData*>> pairs;
    // Hexes are drawn with replacement, so a pair may repeat or start and end on the same hex.
    for (int i = 0; i < 1500; ++i) pairs.emplace_back(land[rng() % land.size()], land[rng() % land.size()]);

    ExpectSamePaths(pairs, [](HexData* a, HexData* b) { return HexPathFinder::FindLandPath(a, b); }, "land",
                    seed);
    ExpectSamePaths(
        pairs,
        [&](HexData* a, HexData* b) {
          // Puts the unit's hex at this pair's start before both the reference and the flat
          // search, since one unit serves all pairs.
          unit->unitHexData = a;
          return HexPathFinder::FindLandPath(a, b, unit.get());
        },
        "unit land", seed);
    // The hexes keep plain pointers to the guard and the city, which are destroyed before the
    // stage because they were declared after it. Roads are handed over as shared pointers and can
    // stay.
    for (HexData* h : land) {
      h->ClearUnits();
      h->SetTerritory(nullptr);
    }
    HexWorld::instance = nullptr;
  }
}
