// The path-finder variants that know a unit: its owner's borders and treaties, the units
// on the way, embarking and transports.
#include <algorithm>
#include <type_traits>

#include "model/HexPathFinder.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"

namespace tarnwick::shared::hex::pathfinding {

using game::City;
using game::DiplomacyTypeEnum;
using game::Player;
using game::Unit;

namespace {

// Lakes count as water exactly like oceans, so each rule below that embarks, boards or sails
// treats the two alike.
bool IsWater(const HexData* h) { return h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake; }

// Divides a step's cost by the world's road or railroad ratio: with a road ratio of 2, a cost of
// 10 becomes 5. Without a world the ratio is 1, and a hex with any other urban improvement keeps
// its cost.
double RoadDivided(const HexData* to, double cost) {
  if (!to->urbanImprovement) return cost;
  const HexWorld* world = HexWorld::instance;
  if (to->urbanImprovement->type == game::UrbanImprovementTypeEnum::Roads)
    return cost / static_cast<double>(world ? world->roadRatio : 1.0f);
  if (to->urbanImprovement->type == game::UrbanImprovementTypeEnum::Railroads)
    return cost / static_cast<double>(world ? world->railRoadRatio : 1.0f);
  return cost;
}

using detail::RecordHex;

// What every unit-aware variant knows about the moving unit. Its rules read a hex through a
// view (RecordHex, or the land masses' compact copy), so the land search can run on either.
struct Mover {
  Unit* unit;
  Player* owner;
  // One value serves the whole search. A unit that starts on water pays 100 for each land hex and
  // 10 for each embarked water hex, even after the path has come ashore.
  bool atSea;        // decided where the unit stands when the search starts
  bool terrainFree;  // IgnoreTerrainCost

  // The unit must not be null, so the searches test it before they build a Mover. A unit without a
  // hex counts as standing on land.
  explicit Mover(Unit* u)
      : unit(u),
        owner(u->owner),
        atSea(u->unitHexData && IsWater(u->unitHexData)),
        terrainFree(u->HasAbility(game::UnitAbilityTypeEnum::IgnoreTerrainCost)) {
    const HexWorld* world = HexWorld::instance;
    // The divisions RoadDivided makes, made once.
    const double ratio[3] = {1.0, static_cast<double>(world ? world->roadRatio : 1.0f),
                             static_cast<double>(world ? world->railRoadRatio : 1.0f)};
    // Fills both tables by urban kind: 0 is plain ground, 1 roads, 2 railroads. With a railroad
    // ratio of 4, freeCost[2] is 2.5 and a biome cost of 20 gives landCost[2][b] = 5. The tables
    // copy the world's ratios, so a Mover is meant for one search.
    for (int k = 0; k < 3; ++k) {
      freeCost[k] = k == 0 ? 10.0 : 10.0 / ratio[k];
      for (int b = 0; b < kBiomes; ++b) {
        const double c = HexWorld::GetLandCostFromBiomeForPathfinding(static_cast<BiomeEnum>(b));
        landCost[k][b] = k == 0 ? c : c / ratio[k];
      }
    }
  }

  // HexPathFinder::land_distance, with the costs looked up here.
  template <class V>
  double LandDistance(const V& n) const {
    // The unsigned cast turns a negative biome into a huge number, so a single comparison keeps
    // both ends out of the table. Such a biome takes the general land_distance instead.
    const auto b = static_cast<unsigned>(n.biome());
    if (b >= static_cast<unsigned>(kBiomes)) return HexPathFinder::land_distance(nullptr, n.record());
    return landCost[n.urban()][b];
  }
  static constexpr int kBiomes = static_cast<int>(BiomeEnum::Tundra) + 1;
  double landCost[3][kBiomes];  // [urban kind][biome]
  double freeCost[3];           // a terrain-free mover's step, by urban kind

  // Only the first unit of a hex is looked at.
  template <class V>
    requires(!std::is_pointer_v<V>)
  bool FirstUnitPasses(const V& n) const {
    const Unit* first = n.firstUnit();
    if (!first) return true;
    const Player* other = first->owner;
    // An empty hex, a unit of the same owner and an ally's unit let the mover through; a unit of
    // any other player blocks it, at war or not. A mover without an owner passes only units that
    // have none either.
    return other == owner || (owner && owner->GetDiplomacy(other) == DiplomacyTypeEnum::Ally);
  }
  bool FirstUnitPasses(const HexData* n) const { return FirstUnitPasses(RecordHex{const_cast<HexData*>(n)}); }

  // The owner of the territory when it is another player's; none otherwise.
  template <class V>
    requires(!std::is_pointer_v<V>)
  Player* ForeignOwner(const V& n) const {
    const City* t = n.territory();
    // Unclaimed land and the mover's own land both give null, so callers treat them by the same
    // rules.
    if (!t || t->owner == owner) return nullptr;
    return t->owner;
  }
  Player* ForeignOwner(const HexData* n) const { return ForeignOwner(RecordHex{const_cast<HexData*>(n)}); }

  const game::PlayerDiplomacy* Relation(const Player* other) const {
    return owner ? owner->GetPlayerDiplomacy(other) : nullptr;
  }

  // Foreign land neither at war nor allied, whose borders are closed.
  bool ClosedBorders(const HexData* n) const {
    Player* other = ForeignOwner(n);
    if (!other) return false;
    // Players without a diplomacy record count as None, which is closed. War opens the way for an
    // attack, an alliance always does, and any other state needs openBorders in the mover's own
    // record.
    const auto* rel = Relation(other);
    const DiplomacyTypeEnum d = rel ? rel->diplomacy : DiplomacyTypeEnum::None;
    return d != DiplomacyTypeEnum::War && d != DiplomacyTypeEnum::Ally && !(rel && rel->openBorders);
  }

  template <class V>
  double NormalLandCost(const V& n) const {
    return atSea ? 100.0 : LandDistance(n);
  }
  template <class V>
  double LandStep(const V& n) const {
    // The landing cost comes before the terrain-free one: a unit that started at sea pays 100 even
    // if it ignores terrain.
    if (atSea) return 100.0;
    return terrainFree ? freeCost[n.urban()] : LandDistance(n);
  }

  // Looks for a transport of the same owner on the hex that has a place left and accepts the unit
  // by its dimension or by its type; one match is enough. A transport with capacity 2 that already
  // carries 2 is passed over.
  bool HasRoomInTransport(const HexData* n) const {
    const game::UnitType* own = unit->type.get();
    for (const Unit* t : n->units) {
      if (t->owner != owner || t->transportCapacity <= 0) continue;
      if (static_cast<int>(t->transportedUnits.size()) >= t->transportCapacity || !t->type || !own) continue;
      const auto& dims = t->type->transportUnitDimensions;
      const auto& kinds = t->type->transportUnitTypes;
      if (std::find(dims.begin(), dims.end(), own->dimension) != dims.end() ||
          std::find(kinds.begin(), kinds.end(), own->type) != kinds.end())
        return true;
    }
    return false;
  }

  // Water for a land unit: boarding a transport, or embarking where its owner may.
  bool EnterWaterAsLandUnit(const HexData* n, double& cost) const {
    // A unit that is already being carried cannot step onto water by itself, and a stranger's unit
    // standing first on the hex closes it even when a transport with room is there too.
    if (unit->transportedInUnit || !FirstUnitPasses(n)) return false;
    // Boarding is tested before embarking, so a hex with a suitable transport costs 1000 even for
    // an owner who could embark there for 10 or 100.
    if (HasRoomInTransport(n)) {
      cost = 1000.0;
      return true;
    }
    const int onWater = owner ? owner->landUnitOnWater : 0;
    // The owner's landUnitOnWater decides: 2 admits every water hex, 1 only those with a coast,
    // and any other value none.
    if (onWater == 2 || (onWater == 1 && n->hasCoast)) {
      cost = atSea ? 10.0 : 100.0;
      return true;
    }
    return false;
  }
};

// No water hex can be entered: the unit rides a transport, or its owner may not embark and has
// no transport. Its land paths then stay on one land mass.
bool StaysOnLand(const Unit* unit) {
  // This must agree with EnterWaterAsLandUnit. If it answered true for a unit that can enter
  // water, the land-mass shortcut would refuse paths that exist.
  if (unit->transportedInUnit) return true;
  const Player* owner = unit->owner;
  if (!owner || owner->landUnitOnWater == 1 || owner->landUnitOnWater == 2) return false;
  // One unit with transport capacity anywhere among the owner's units is enough to answer false,
  // even if it is full or far away. That only costs a wider search; the hex rule still checks for
  // room.
  for (const auto& u : owner->units)
    if (u && u->transportCapacity > 0) return false;
  return true;
}

// Keeps the hexes up to the first one inside the city's territory and drops everything after it,
// even if the path leaves the territory again. For A, B, C, D with C inside, the result is A, B.
// No path gives nullopt, while a path that starts inside gives an empty list.
std::optional<std::vector<HexData*>> CutAtTerritory(const PathPtr& path, const City* city) {
  if (!path) return std::nullopt;
  std::vector<HexData*> result;
  for (HexData* h : path->GetPath()) {
    if (h->territory == city) break;
    result.push_back(h);
  }
  return result;
}

}  // namespace

PathPtr HexPathFinder::FindLandPath(HexData* start, HexData* destination, Unit* unit) {
  if (!unit) return FindLandPath(start, destination);
  const bool onLand = StaysOnLand(unit);
  // A unit bound to land cannot reach another land mass, so the answer is known without searching.
  if (onLand && detail::Masses().Apart(start, destination)) return nullptr;
  const Mover m(unit);
  // The parameter is generic because the same rule runs on the land masses' compact view and on
  // RecordHex. It may only use what both views offer, and reaches for the full record on water
  // alone.
  auto enter = [&](const auto& n, double& cost) __attribute__((always_inline)) {
    const BiomeEnum biome = n.biome();
    if (biome == BiomeEnum::Mountain) return false;
    if (biome == BiomeEnum::Ocean || biome == BiomeEnum::Lake) return m.EnterWaterAsLandUnit(n.record(), cost);
    cost = m.LandStep(n);
    // A hex with a city is entered only as the destination, and then whoever stands in it. This
    // holds for the mover's own cities too, so paths go around them.
    auto openRule = [&] { return n.hasCity() ? n.is(destination) : m.FirstUnitPasses(n); };
    // On an ally's land cities can be crossed, and the destination is open whichever unit stands
    // on it.
    auto alliedRule = [&] { return !n.firstUnit() || n.is(destination) || m.FirstUnitPasses(n); };
    Player* other = m.ForeignOwner(n);
    if (!other) return openRule();
    const auto* rel = m.Relation(other);
    const DiplomacyTypeEnum d = rel ? rel->diplomacy : DiplomacyTypeEnum::None;
    if (d == DiplomacyTypeEnum::War) return openRule();
    if (d == DiplomacyTypeEnum::Ally) return alliedRule();
    if (rel && rel->openBorders) return openRule();
    // Barbarian land can be entered without war, but only on the destination hex. The cost is set
    // again so that a terrain-free unit pays the normal terrain price for this step.
    if (n.is(destination) && other->control == game::PlayerControlEnum::Barbarian) {
      cost = m.NormalLandCost(n);
      return true;
    }
    return false;
  };
  // When the land-mass search reports that it ran, its path is the answer, even a null one.
  // Otherwise the general search applies the same rule to full records.
  if (PathPtr path; onLand && detail::Masses().SearchLandWith(start, destination, enter, path)) return path;
  return detail::FindPathWith(start, destination, [&](HexData* n, double& cost) __attribute__((always_inline)) {
    return enter(RecordHex{n}, cost);
  });
}

std::optional<std::vector<HexData*>> HexPathFinder::FindLandPathToEnnemyCity(HexData* start, City* city,
                                                                             Unit* unit) {
  if (!city || !unit) return std::nullopt;
  HexData* goal = city->cityHexData;
  const bool onLand = StaysOnLand(unit);
  if (onLand && detail::Masses().Apart(start, goal)) return std::nullopt;
  const Mover m(unit);
  auto enter = [&](const auto& n, double& cost) __attribute__((always_inline)) {
    const BiomeEnum biome = n.biome();
    if (biome == BiomeEnum::Mountain) return false;
    if (biome == BiomeEnum::Ocean || biome == BiomeEnum::Lake) return m.EnterWaterAsLandUnit(n.record(), cost);
    cost = m.LandStep(n);
    Player* other = m.ForeignOwner(n);
    const auto* rel = other ? m.Relation(other) : nullptr;
    const DiplomacyTypeEnum d = rel ? rel->diplomacy : DiplomacyTypeEnum::None;
    // The target city's own territory skips this border test, so closed borders do not hide the
    // city. Other foreign land, unless allied, needs war or open borders, and its city hexes are
    // never crossed.
    if (other && d != DiplomacyTypeEnum::Ally && n.territory() != city) {
      if (d == DiplomacyTypeEnum::War || (rel && rel->openBorders)) return !n.hasCity() && m.FirstUnitPasses(n);
      return false;
    }
    return n.is(goal) || m.FirstUnitPasses(n);
  };
  PathPtr path;
  if (!onLand || !detail::Masses().SearchLandWith(start, goal, enter, path))
    path = detail::FindPathWith(start, goal, [&](HexData* n, double& cost) __attribute__((always_inline)) {
      return enter(RecordHex{n}, cost);
    });
  // The search runs all the way to the city, but the caller gets only the part outside its
  // territory.
  return CutAtTerritory(path, city);
}

PathPtr HexPathFinder::FindLandPathToNearestCoast(HexData* start, HexData* destination, Unit* unit) {
  if (!unit) return nullptr;
  const Mover m(unit);
  return detail::FindPathWith(start, destination, [&](HexData* n, double& cost) {
    if (n->biome == BiomeEnum::Mountain) return false;
    // Water is allowed here for any land unit, without the embarking rules, but at 1000 a hex the
    // path uses it only where the way over land costs more.
    if (IsWater(n))
      cost = 1000.0;
    else
      cost = m.terrainFree ? RoadDivided(n, 10.0) : land_distance(nullptr, n);
    if (m.ClosedBorders(n)) return false;
    // Closed borders have been refused above, so foreign land here is at war, allied or open. Only
    // the allied case goes on to the last test, where city hexes can be crossed.
    if (m.ForeignOwner(n)) {
      const auto* rel = m.Relation(m.ForeignOwner(n));
      if (!(rel && rel->diplomacy == DiplomacyTypeEnum::Ally))
        return n->city ? n == destination : m.FirstUnitPasses(n);
    }
    return n->units.empty() || n == destination || m.FirstUnitPasses(n);
  });
}

namespace {

// Lets a ship pass through a land hex when it holds a city of its owner or of an ally, which is
// how water paths start from, end in or cross ports.
bool OwnOrAlliedCity(const Mover& m, const HexData* n) {
  if (!n->city) return false;
  const Player* cityOwner = n->city->owner;
  return cityOwner == m.owner || (m.owner && m.owner->GetDiplomacy(cityOwner) == DiplomacyTypeEnum::Ally);
}

}  // namespace

PathPtr HexPathFinder::FindWaterPath(HexData* start, HexData* destination, Unit* unit) {
  if (!unit) return FindWaterPath(start, destination);
  const Mover m(unit);
  return detail::FindPathWith(start, destination, [&](HexData* n, double& cost) {
    // Each step costs the same, so the path found is the one with the fewest hexes.
    cost = 1.0;
    if (IsWater(n)) return !m.ClosedBorders(n) && m.FirstUnitPasses(n);
    if (n->biome == BiomeEnum::Mountain) return false;
    return OwnOrAlliedCity(m, n);
  });
}

std::optional<std::vector<HexData*>> HexPathFinder::FindWaterPathToEnnemyCity(HexData* start, City* city,
                                                                              Unit* unit) {
  if (!city || !unit) return std::nullopt;
  HexData* goal = city->cityHexData;
  const Mover m(unit);
  PathPtr path = detail::FindPathWith(start, goal, [&](HexData* n, double& cost) {
    cost = 1.0;
    if (n->biome == BiomeEnum::Mountain) return false;  // even under the target city
    if (n == goal) return true;
    // Water inside the target's territory is open in spite of closed borders, because the search
    // has to cross it to reach the city. Those hexes are cut from the result afterwards.
    if (IsWater(n)) return (n->territory == city || !m.ClosedBorders(n)) && m.FirstUnitPasses(n);
    return OwnOrAlliedCity(m, n);
  });
  return CutAtTerritory(path, city);
}

PathPtr HexPathFinder::FindWaterPathToNearestCoast(HexData* start, HexData* destination, Unit* unit) {
  if (!unit) return nullptr;
  const Mover m(unit);
  return detail::FindPathWith(start, destination, [&](HexData* n, double& cost) {
    if (n->biome == BiomeEnum::Mountain) return false;
    // Land is passable for the ship here but costs as much as 100 water hexes, so the path stays
    // on water as long as it reasonably can. The destination gets no exception from the border and
    // unit tests.
    cost = IsWater(n) ? 10.0 : 1000.0;
    return !m.ClosedBorders(n) && m.FirstUnitPasses(n);
  });
}

}  // namespace tarnwick::shared::hex::pathfinding
