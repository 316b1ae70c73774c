/*
 * Builds a hex, links it to its neighbours, keeps its list of units, and works out its yields and
 * the improvements that may be built on it. Changed links are reported to the path finder as a
 * whole, while changes to the unit list are logged per hex in HexChanges so that path searches
 * refresh their copies. The yield and improvement rules leave the hex untouched: the caller passes
 * in what they need about the city or player, and they look up resource and improvement records
 * through GameData::instance. Links come from HexWorld::instance, so the world grid has to be
 * filled before hexes are linked.
 */
#include "model/HexData.h"

#include <algorithm>

#include "model/GameData.h"
#include "model/HexChanges.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"

namespace tarnwick::shared::hex {

using game::BuildingTypeEnum;
using game::CivilizationAbilityEnum;
using game::GameData;
using game::TerrainImprovementTypeEnum;

HexData::HexData(int x, int y, HexMap* map_, HexPoint offset, HexTypeEnum hexType_, BiomeEnum biome_)
    : biome(biome_),
      hexType(hexType_),
      position(x, y),
      map(map_),
      vertices(hexType_ == HexTypeEnum::SevenVertices ? 7 : 6) {
  worldPosition = map_ ? HexPoint(x + offset.x, y + offset.y) : HexPoint(x, y);
  isOdd = (y % 2) == 1;  // a negative odd row is not odd here
}

// Directions pair up across rows: the opposite of d is (d + 3) % 6. From an odd row, d = 0 moves
// (+1, +1) into an even row, where d = 3 moves (-1, -1) back. Both tables must keep this order,
// and d must lie in 0 to 5 because it is not checked.
HexPoint HexData::NeighborOffset(int d, bool oddRow) {
  static const HexPoint odd[6] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}, {0, 1}};
  static const HexPoint even[6] = {{0, 1}, {1, 0}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  return oddRow ? odd[d] : even[d];
}

void HexData::SetNeightbors() {
  if (LinkNeighborsQuietly()) pathfinding::HexPathFinder::TerrainChanged();  // the land masses follow the links
}

bool HexData::LinkNeighborsQuietly() {
  // A hex without a map keeps whatever links it has and reports no change.
  if (!map) return false;
  HexWorld* world = HexWorld::instance;
  std::array<HexData*, 6> next{};
  for (int d = 0; d < 6; ++d) {
    HexPoint o = NeighborOffset(d, isOdd);
    next[static_cast<size_t>(d)] =
        world ? world->GetHexData(worldPosition.x + o.x, worldPosition.y + o.y) : nullptr;
  }
  // Comparing the complete new set first lets a repeated linking report false, so SetNeightbors
  // does not signal a terrain change for nothing. With no world all six entries are null, which
  // counts as a change if the hex was linked before.
  if (neighbors == next) return false;
  neighbors = next;
  return true;
}

void HexData::Changed() const { HexChanges::Record(worldPosition.x, worldPosition.y); }

// The lock covers just the search and the insertion, so two threads adding the same unit cannot
// both insert it. The change is logged after the list holds the unit, because a reader acting on
// the entry must find the new state; a duplicate add logs nothing.
void HexData::AddUnit(game::Unit* unit) {
  {
    std::lock_guard<std::mutex> lock(lockObject);
    if (std::find(units.list_.begin(), units.list_.end(), unit) != units.list_.end()) return;
    units.list_.push_back(unit);
  }
  Changed();
}

void HexData::RemoveUnit(game::Unit* unit) {
  {
    std::lock_guard<std::mutex> lock(lockObject);
    auto it = std::find(units.list_.begin(), units.list_.end(), unit);
    if (it == units.list_.end()) return;
    units.list_.erase(it);
  }
  Changed();
}

void HexData::ClearUnits() {
  {
    std::lock_guard<std::mutex> lock(lockObject);
    // An already empty list is not logged, which spares the change ring an entry and searches a
    // needless refresh.
    if (units.list_.empty()) return;
    units.list_.clear();
  }
  Changed();
}

namespace {

// The result points into ctx.ownerAbilities, so it is valid only while that vector is left alone.
// If a kind occurs twice, the first entry decides.
const game::CivilizationAbility* FirstAbility(const TerritoryYieldContext& ctx,
                                              CivilizationAbilityEnum kind) {
  for (const auto& a : ctx.ownerAbilities)
    if (a.ability == kind) return &a;
  return nullptr;
}

bool IsOneOf(ResourceTypeEnum r, std::initializer_list<ResourceTypeEnum> set) {
  return std::find(set.begin(), set.end(), r) != set.end();
}

}  // namespace

// The four outputs are overwritten, then built up by addition, so the caller need not clear them.
// Food can end below zero: a Marsh hex with nothing on it gives -1, and a river brings it to 0.
void HexData::GetFoodProductionGold(const TerritoryYieldContext* territoryCtx, int& food, int& production,
                                    int& gold, int& search) const {
  using R = ResourceTypeEnum;
  food = production = gold = search = 0;
  switch (biome) {
    case BiomeEnum::Ocean:
      food = 1;
      gold = 1;
      break;
    case BiomeEnum::Marsh:
      food = -1;
      break;
    case BiomeEnum::Lake:
      food = 2;
      gold = 1;
      break;
    case BiomeEnum::Plain:
      food = 1;
      production = 1;
      break;
    case BiomeEnum::Grassland:
      food = 2;
      break;
    case BiomeEnum::Forest:
      food = 1;
      production = 1;
      break;
    case BiomeEnum::Jungle:
      food = 2;
      production = 1;
      break;
    case BiomeEnum::Tundra:
      food = 1;
      break;
    default:
      break;
  }
  if (hasRiver) food += 1;
  if (city) {
    food += 1;
    production += 1;
  }
  const bool inTerritory = territoryCtx != nullptr;
  if (terrainImprovement) {
    food += terrainImprovement->food;
    production += terrainImprovement->production;
    gold += terrainImprovement->gold;
    search += terrainImprovement->search;
    // Without a resource or loaded game data, the improvement still gives its own yields and only
    // the matching bonus is skipped.
    if (resourceType != R::None && GameData::instance) {
      auto resource = GameData::instance->GetResourceFromResourceType(resourceType);
      if (resource) {
        for (const auto& ri : resource->improvements) {
          if (ri.improvement != terrainImprovement->type) continue;
          // The improvement suits the resource: 1 gold even outside a territory, and more from the
          // owner's abilities inside one. These add up, so Oil under an owner with both
          // StrategicResourceBonus and DesertMaster gains 2 gold and 1 production here.
          gold += 1;
          if (inTerritory) {
            if (FirstAbility(*territoryCtx, CivilizationAbilityEnum::StrategicResourceBonus) &&
                IsOneOf(resourceType, {R::Coal, R::Horse, R::Oil, R::Uranium, R::Iron, R::Aluminium}))
              production += 1;
            if (FirstAbility(*territoryCtx, CivilizationAbilityEnum::LuxuryResourceBonus) &&
                IsOneOf(resourceType, {R::Wine, R::Gold, R::Sugar, R::Gems, R::Marble, R::Ivory, R::Citrus}))
              gold += 1;
            if (FirstAbility(*territoryCtx, CivilizationAbilityEnum::FishingBoatBonus) &&
                resourceType == R::Fish) {
              gold += 1;
              production += 1;
            }
            if (FirstAbility(*territoryCtx, CivilizationAbilityEnum::DesertMaster) && resourceType == R::Oil)
              gold += 1;
          }
          // One match is enough; going on could pay the bonus twice if the improvement were listed
          // again.
          break;
        }
      }
    }
    // The lines below dereference the context, so a hex outside every territory must leave here.
    if (!inTerritory) return;
    if (terrainImprovement->type == TerrainImprovementTypeEnum::Trading_Post) {
      // This bonus takes its size from the ability record, unlike the fixed amounts around it.
      if (auto a = FirstAbility(*territoryCtx, CivilizationAbilityEnum::FreeThought)) search += a->value;
      if (FirstAbility(*territoryCtx, CivilizationAbilityEnum::FreeMonumentTradingPostBonus)) {
        gold += 1;
        production += 1;
      }
    }
  }
  if (!inTerritory) return;
  // The two cases need different biomes, so at most 1 production is added.
  if (((biome == BiomeEnum::Forest || biome == BiomeEnum::Jungle) &&
       FirstAbility(*territoryCtx, CivilizationAbilityEnum::ForestJungleBonus)) ||
      (biome == BiomeEnum::Desert && FirstAbility(*territoryCtx, CivilizationAbilityEnum::DesertMaster)))
    production += 1;

  const bool water = biome == BiomeEnum::Ocean || biome == BiomeEnum::Lake;
  // Each building adds its bonus independently. An Ocean hex with Fish starts at 1 food and 1
  // gold; Lighthouse adds 2 food, Seaport 1 production and 1 gold, giving 3 food, 1 production and
  // 2 gold.
  for (BuildingTypeEnum b : territoryCtx->buildings) {
    switch (b) {
      case BuildingTypeEnum::Granary:
        if (IsOneOf(resourceType, {R::Wheat, R::Banana, R::Meat})) food += 1;
        break;
      case BuildingTypeEnum::Stone_Works:
        if (IsOneOf(resourceType, {R::Stone, R::Marble})) production += 1;
        break;
      case BuildingTypeEnum::Lighthouse:
        if (water) food += resourceType == R::Fish ? 2 : 1;
        break;
      case BuildingTypeEnum::Mint:
        if (resourceType == R::Gold) gold += 2;
        break;
      // The two stables share a case but are separate entries, so a city with both gives a Horse
      // hex 2 production.
      case BuildingTypeEnum::Stable:
      case BuildingTypeEnum::Ducal_Stable:
        if (IsOneOf(resourceType, {R::Meat, R::Horse, R::Sheep})) production += 1;
        break;
      case BuildingTypeEnum::Forge:
        if (resourceType == R::Iron) production += 1;
        break;
      case BuildingTypeEnum::Seaport:
        if (water) {
          production += 1;
          gold += 1;
        }
        break;
      case BuildingTypeEnum::Hydro_plant:
        if (hasCoast) production += 1;
        break;
      case BuildingTypeEnum::University:
        if (biome == BiomeEnum::Jungle) search += 2;
        break;
      case BuildingTypeEnum::Feitoria:
        if (water) gold += 1;
        break;
      default:
        break;
    }
  }
}

// Candidates come first from the hex's resource, then from its biome's row, and are finally cut
// down by land rights. The list holds the shared GameData records, not copies, and is empty when
// no game data is loaded.
std::vector<std::shared_ptr<TerrainImprovementType>> HexData::GetAvailableImprovements(
    const ImprovementContext& ctx) const {
  using T = TerrainImprovementTypeEnum;
  std::vector<std::shared_ptr<TerrainImprovementType>> list;
  GameData* data = GameData::instance;
  if (!data) return list;
  auto knows = [&](T t) { return std::find(ctx.known.begin(), ctx.known.end(), t) != ctx.known.end(); };
  auto listed = [&](T t) {
    return std::any_of(list.begin(), list.end(), [t](const auto& e) { return e->type == t; });
  };
  auto isCurrent = [&](T t) { return terrainImprovement && terrainImprovement->type == t; };

  if (resourceType != ResourceTypeEnum::None) {
    if (auto resource = data->GetResourceFromResourceType(resourceType)) {
      for (const auto& ri : resource->improvements) {
        auto record = data->GetTerrainImprovement(ri.improvement);
        if (!record || !knows(record->type) || listed(record->type) || isCurrent(record->type)) continue;
        list.push_back(record);
      }
    }
  }
  for (const auto& row : data->terrainResources) {
    if (row->biome != biome) continue;
    for (T t : row->improvements) {
      auto record = data->GetTerrainImprovement(t);
      if (!record || !knows(record->type)) continue;
      // Where an urban improvement exists, Roads and Railroads are checked against it rather than
      // against terrainImprovement, so a hex with Roads can still be offered Railroads.
      if (urbanImprovement && record->type == T::Railroads) {
        if (urbanImprovement->type == game::UrbanImprovementTypeEnum::Railroads) continue;
      } else if (urbanImprovement && record->type == T::Roads) {
        if (urbanImprovement->type == game::UrbanImprovementTypeEnum::Roads) continue;
      } else if (listed(record->type) || isCurrent(record->type)) {
        continue;
      }
      list.push_back(record);
    }
    // Only the first row for the biome is used.
    break;
  }
  // Without full land rights just these four types remain, in their earlier order, even if the
  // player knows others.
  if (!ctx.fullLandRights) {
    std::vector<std::shared_ptr<TerrainImprovementType>> reduced;
    for (auto& e : list)
      if (e->type == T::Fort || e->type == T::Roads || e->type == T::Railroads ||
          e->type == T::Offshore_Platform)
        reduced.push_back(e);
    list = std::move(reduced);
  }
  return list;
}

}  // namespace tarnwick::shared::hex
