/*
 * Checks what a single hex yields and which improvements it offers, using a small hand-built rule
 * set. The fixture publishes its records through the global GameData::instance, so it has to be
 * alive before a hex is queried and until the last query. The yield tests set up a hex, pass
 * either a territory context or null, and compare four totals at once. The improvement test keeps
 * one hex and changes it step by step, so the order of its checks matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/GameData.h"
#include "model/HexData.h"

using namespace tarnwick::shared::hex;
using namespace tarnwick::shared::game;

namespace {

// Two resources and the improvements that work them, enough for the yield rules.
struct YieldData {
  GameData data;
  // The global pointer is set last, once the tables are filled. It points into this object, so the
  // fixture must stay where it was built.
  YieldData() {
    // Returns the same shared record that it registers, so a test can put that very object on a
    // hex.
    auto addImprovement = [&](TerrainImprovementTypeEnum t, int food, int prod, int gold) {
      auto r = std::make_shared<TerrainImprovementType>();
      r->type = t;
      r->food = food;
      r->production = prod;
      r->gold = gold;
      data.terrainImprovements.push_back(r);
      return r;
    };
    // These three each give one point of a different yield, so a wrong total shows which
    // improvement was counted.
    farm = addImprovement(TerrainImprovementTypeEnum::Farm, 1, 0, 0);
    mine = addImprovement(TerrainImprovementTypeEnum::Mine, 0, 1, 0);
    tradingPost = addImprovement(TerrainImprovementTypeEnum::Trading_Post, 0, 0, 1);
    for (auto t : {TerrainImprovementTypeEnum::Fort, TerrainImprovementTypeEnum::Roads,
                   TerrainImprovementTypeEnum::Railroads, TerrainImprovementTypeEnum::Pasture})
      addImprovement(t, 0, 0, 0);
    auto addResource = [&](ResourceTypeEnum t, TerrainImprovementTypeEnum worked) {
      auto r = std::make_shared<Resource>();
      r->resourceType = t;
      ResourceImprovement ri;
      ri.improvement = worked;
      ri.production = 5;  // never added by the hex yields
      r->improvements.push_back(ri);
      data.resources.push_back(r);
    };
    addResource(ResourceTypeEnum::Iron, TerrainImprovementTypeEnum::Mine);
    addResource(ResourceTypeEnum::Gold, TerrainImprovementTypeEnum::Mine);
    addResource(ResourceTypeEnum::Wheat, TerrainImprovementTypeEnum::Farm);
    auto plain = std::make_shared<TerrainResources>();
    // Trading_Post is left out of this list, yet a hex that already holds one still gets its
    // yield, as the trading post case below shows.
    plain->biome = BiomeEnum::Plain;
    plain->improvements = {TerrainImprovementTypeEnum::Farm,  TerrainImprovementTypeEnum::Mine,
                           TerrainImprovementTypeEnum::Roads, TerrainImprovementTypeEnum::Railroads,
                           TerrainImprovementTypeEnum::Fort,  TerrainImprovementTypeEnum::Pasture};
    data.terrainResources.push_back(plain);
    GameData::instance = &data;
  }
  // Resets to null rather than to an earlier pointer, so lifetimes of two fixtures must not
  // overlap.
  ~YieldData() { GameData::instance = nullptr; }
  std::shared_ptr<TerrainImprovementType> farm, mine, tradingPost;
};

struct Yields {
  int food, prod, gold, search;
  bool operator==(const Yields& o) const {
    return food == o.food && prod == o.prod && gold == o.gold && search == o.search;
  }
};
std::ostream& operator<<(std::ostream& os, const Yields& y) {
  return os << "food " << y.food << " prod " << y.prod << " gold " << y.gold << " search " << y.search;
}

Yields YieldsOf(const HexData& h, const TerritoryYieldContext* ctx) {
  // Zeroed first, so the totals hold whether the call sets its out parameters or adds to them.
  Yields y{};
  h.GetFoodProductionGold(ctx, y.food, y.prod, y.gold, y.search);
  return y;
}

}  // namespace

TEST(model, HexYieldsByBiome) {
  YieldData d;
  struct Case {
    BiomeEnum biome;
    Yields y;
  } cases[] = {{BiomeEnum::Ocean, {1, 0, 1, 0}},
               {BiomeEnum::Marsh, {-1, 0, 0, 0}},
               {BiomeEnum::Ice, {0, 0, 0, 0}},
               {BiomeEnum::Lake, {2, 0, 1, 0}},
               {BiomeEnum::Mountain, {0, 0, 0, 0}},
               {BiomeEnum::Hill, {0, 0, 0, 0}},
               {BiomeEnum::Plain, {1, 1, 0, 0}},
               {BiomeEnum::Grassland, {2, 0, 0, 0}},
               {BiomeEnum::Forest, {1, 1, 0, 0}},
               {BiomeEnum::Jungle, {2, 1, 0, 0}},
               {BiomeEnum::Desert, {0, 0, 0, 0}},
               {BiomeEnum::Tundra, {1, 0, 0, 0}},
               {static_cast<BiomeEnum>(12), {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    HexData h(0, 0, nullptr, HexTypeEnum::SevenVertices, c.biome);
    EXPECT_EQ(YieldsOf(h, nullptr), c.y) << static_cast<int>(c.biome);
  }
}

TEST(model, HexYieldsRiverCityImprovementResource) {
  YieldData d;
  // Only the address is used, to make the hex count as holding a city. No City exists there, so
  // nothing reached from these cases may read through the pointer.
  int cityTag = 0;
  auto* city = reinterpret_cast<City*>(&cityTag);
  using Setup = std::function<void(HexData&)>;
  struct Case {
    const char* name;
    BiomeEnum biome;
    Setup setup;
    // When false, the row's ctx is not passed at all and the hex sees null. That is why the mint
    // row outside a territory expects no gold although it lists a Mint.
    bool inTerritory;
    // Abilities come first, then buildings. An ability listed twice counts once: FreeThought with
    // 3 and then 9 gives 3 search, not 9 or 12.
    TerritoryYieldContext ctx;
    // Totals include the biome's own yield. Lake starts with 2 food, so a lighthouse adds 1 to
    // reach 3; ocean starts with 1, so fish and lighthouse together add 2.
    Yields y;
  } cases[] = {
      {"grassland city with river",
       BiomeEnum::Grassland,
       [&](HexData& h) {
         // Grassland alone gives 2 food; river and city together bring the other 2 food and the 1
         // production.
         h.hasRiver = true;
         h.SetCity(city);
       },
       false,
       {},
       {4, 1, 0, 0}},
      {"improved resource outside territory",
       BiomeEnum::Plain,
       [&](HexData& h) {
         // Plain gives 1 food and 1 production, the mine adds 1 production, and working the iron
         // adds 1 gold. The 5 production on the resource record stays out.
         h.resourceType = ResourceTypeEnum::Iron;
         h.terrainImprovement = d.mine;
       },
       false,
       {},
       {1, 2, 1, 0}},
      {"improvement that does not work the resource",
       BiomeEnum::Plain,
       [&](HexData& h) {
         // The farm still adds its own 1 food, but the gold for a worked resource is missing
         // because iron is listed under the mine.
         h.resourceType = ResourceTypeEnum::Iron;
         h.terrainImprovement = d.farm;
       },
       false,
       {},
       {2, 1, 0, 0}},
      {"strategic bonus in territory",
       BiomeEnum::Plain,
       [&](HexData& h) {
         // Compared with the same hex outside a territory, production goes from 2 to 3: an ability
         // value of 2 adds one here, not two.
         h.resourceType = ResourceTypeEnum::Iron;
         h.terrainImprovement = d.mine;
       },
       true,
       {{{CivilizationAbilityEnum::StrategicResourceBonus, 2}}, {}},
       {1, 3, 1, 0}},
      {"luxury bonus does not apply to iron",
       BiomeEnum::Plain,
       [&](HexData& h) {
         // Same hex as the strategic case, but the totals stay at the figures without a bonus, so
         // the ability must match the kind of resource.
         h.resourceType = ResourceTypeEnum::Iron;
         h.terrainImprovement = d.mine;
       },
       true,
       {{{CivilizationAbilityEnum::LuxuryResourceBonus, 2}}, {}},
       {1, 2, 1, 0}},
      {"trading post with free thought",
       BiomeEnum::Plain,
       [&](HexData& h) { h.terrainImprovement = d.tradingPost; },
       true,
       {{{CivilizationAbilityEnum::FreeThought, 3}, {CivilizationAbilityEnum::FreeThought, 9}}, {}},
       {1, 1, 1, 3}},
      {"forest master",
       BiomeEnum::Forest,
       [](HexData&) {},
       true,
       {{{CivilizationAbilityEnum::ForestJungleBonus, 1}}, {}},
       {1, 2, 0, 0}},
      {"lighthouse on fish ocean",
       BiomeEnum::Ocean,
       [](HexData& h) { h.resourceType = ResourceTypeEnum::Fish; },
       true,
       {{}, {BuildingTypeEnum::Lighthouse}},
       {3, 0, 1, 0}},
      {"lighthouse on a plain lake",
       BiomeEnum::Lake,
       [](HexData&) {},
       true,
       {{}, {BuildingTypeEnum::Lighthouse}},
       {3, 0, 1, 0}},
      {"mint on unimproved gold",
       BiomeEnum::Hill,
       [](HexData& h) { h.resourceType = ResourceTypeEnum::Gold; },
       true,
       {{}, {BuildingTypeEnum::Mint}},
       {0, 0, 2, 0}},
      {"mint outside every territory",
       BiomeEnum::Hill,
       [](HexData& h) { h.resourceType = ResourceTypeEnum::Gold; },
       false,
       {{}, {BuildingTypeEnum::Mint}},
       {0, 0, 0, 0}},
      {"hydro plant on a coast hex",
       BiomeEnum::Ocean,
       [](HexData& h) { h.hasCoast = true; },
       true,
       {{}, {BuildingTypeEnum::Hydro_plant, BuildingTypeEnum::Seaport}},
       {1, 2, 2, 0}},
      {"university in the jungle",
       BiomeEnum::Jungle,
       [](HexData&) {},
       true,
       {{}, {BuildingTypeEnum::University}},
       {2, 1, 0, 2}},
  };
  for (auto& c : cases) {
    HexData h(0, 0, nullptr, HexTypeEnum::SevenVertices, c.biome);
    c.setup(h);
    EXPECT_EQ(YieldsOf(h, c.inTerritory ? &c.ctx : nullptr), c.y) << c.name;
  }
}

TEST(model, HexAvailableImprovements) {
  YieldData d;
  using T = TerrainImprovementTypeEnum;
  // Reduces the records to their types and keeps their order, so the comparisons below also check
  // the order of the offers.
  auto types = [](const std::vector<std::shared_ptr<TerrainImprovementType>>& l) {
    std::vector<T> out;
    for (const auto& e : l) out.push_back(e->type);
    return out;
  };
  auto roads = std::make_shared<UrbanImprovementType>();
  roads->type = UrbanImprovementTypeEnum::Roads;
  auto rails = std::make_shared<UrbanImprovementType>();
  rails->type = UrbanImprovementTypeEnum::Railroads;
  const std::vector<T> knowsAll = {T::Farm, T::Mine, T::Roads, T::Railroads, T::Fort, T::Pasture};

  HexData h(0, 0, nullptr, HexTypeEnum::SevenVertices, BiomeEnum::Plain);
  // Wheat is worked by the farm, yet the mine and the rest are still expected: the resource does
  // not narrow the offers.
  h.resourceType = ResourceTypeEnum::Wheat;
  EXPECT_EQ(types(h.GetAvailableImprovements({knowsAll, true})),
            (std::vector<T>{T::Farm, T::Mine, T::Roads, T::Railroads, T::Fort, T::Pasture}));
  // Only what the player knows, and never what is already built.
  h.terrainImprovement = d.farm;
  // The farm is known but already built, so it drops out; the other types allowed on Plain drop
  // out because the player does not know them.
  EXPECT_EQ(types(h.GetAvailableImprovements({{T::Farm, T::Mine}, true})), (std::vector<T>{T::Mine}));
  // Outside own, friendly or allied land: forts and roads only.
  h.terrainImprovement = nullptr;
  // The farm was removed first, so only the territory flag shortens this list. Roads come before
  // Fort as in the biome's list, although the fixture registers Fort first.
  EXPECT_EQ(types(h.GetAvailableImprovements({knowsAll, false})),
            (std::vector<T>{T::Roads, T::Railroads, T::Fort}));
  // A road hex still offers railroads but not roads; a railroad hex still offers roads.
  h.SetUrbanImprovement(roads);
  auto onRoad = types(h.GetAvailableImprovements({knowsAll, true}));
  // Counting exact occurrences also catches an improvement offered twice, which a plain search
  // would miss.
  EXPECT_EQ(std::count(onRoad.begin(), onRoad.end(), T::Roads), 0);
  EXPECT_EQ(std::count(onRoad.begin(), onRoad.end(), T::Railroads), 1);
  // Replaces the road rather than joining it, which is why roads are offered again below.
  h.SetUrbanImprovement(rails);
  auto onRail = types(h.GetAvailableImprovements({knowsAll, true}));
  EXPECT_EQ(std::count(onRail.begin(), onRail.end(), T::Roads), 1);
  EXPECT_EQ(std::count(onRail.begin(), onRail.end(), T::Railroads), 0);
}
