/*
 * Holds the hex grid, derives its metrics from one hex size, converts between grid positions and
 * the world plane, and gathers hexes ring by ring over their neighbour links. Construction sets
 * the metrics but leaves the grid empty: InitGrid has to size it before SetHexData can fill it.
 * GetHexData gives null both outside the grid and for an unfilled cell, and the radius queries
 * turn that into an empty result. The rest are cost tables, path trimming and look-ups in the game
 * data, which fall back to zero, null or the present value when no data is loaded.
 */
#include "model/HexWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"

namespace tarnwick::shared::hex {

namespace {
// One shared object whose calls do nothing, so sceneHooks() never returns null and callers need no
// check.
IWorldSceneHooks& NoSceneHooks() {
  static IWorldSceneHooks none;
  return none;
}
}  // namespace

HexWorld::HexWorld() : worldParam(std::make_unique<HexWorldParam>(false)) { InitHexWorld(hexSize); }

HexWorld::~HexWorld() {
  // Only the registered world clears the pointer; destroying another one leaves the running world
  // in place.
  if (instance == this) instance = nullptr;
}

IWorldSceneHooks* HexWorld::sceneHooks() { return _sceneHooks ? _sceneHooks : &NoSceneHooks(); }

// The hexes stand on a corner, and 0.8660254 is the cosine of 30 degrees. Size 20 gives a half
// width _tile_r of 17.32, a width of 34.64, a sloped part _tile_h of 10 and a row spacing
// _tile_h_75 of 30.
void HexWorld::InitHexWorld(float size) {
  hexSize = size;
  _tile_s = hexSize;
  _tile_s_med = hexSize * 0.5f;
  _tile_h = hexSize * 0.5f;
  _tile_r = hexSize * 0.8660254f;
  _tile_m = _tile_h / _tile_r;
  _tile_w = (hexSize + hexSize) * 0.8660254f;
  _tile_w_med = _tile_w * 0.5f;
  _tile_h_75 = (hexSize + hexSize) * 0.75f;
  _tile_height = hexSize + hexSize;
}

void HexWorld::InitGrid(int width, int height) {
  _worldHexWidth = std::max(0, width);
  _worldHexHeight = std::max(0, height);
  // Drops the grid's share in every old hex, so raw pointers to hexes that nothing else owns
  // dangle from here on. All new cells are null.
  _hexes.assign(static_cast<size_t>(_worldHexWidth),
                std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(_worldHexHeight)));
  pathfinding::HexPathFinder::TerrainChanged();  // the land masses of the last grid are gone
}

void HexWorld::InitRatios() {
  using game::UrbanImprovementTypeEnum;
  // Without the tables, or without an entry in them, a ratio keeps the value it had, 1 at first.
  if (!game::GameData::instance) return;
  if (auto roads = game::GameData::instance->GetUrbanImprovement(UrbanImprovementTypeEnum::Roads))
    roadRatio = static_cast<float>(roads->ratio);
  if (auto rails = game::GameData::instance->GetUrbanImprovement(UrbanImprovementTypeEnum::Railroads))
    railRoadRatio = static_cast<float>(rails->ratio);
}

void HexWorld::InitTranslation() {
  if (game::GameData::instance) game::GameData::instance->InitTranslation();
}

HexData* HexWorld::GetHexData(int x, int y) const {
  if (x < 0 || y < 0 || x >= _worldHexWidth || y >= _worldHexHeight) return nullptr;
  return _hexes[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
}

bool HexWorld::SetHexData(std::shared_ptr<HexData> hex) {
  if (!hex) return false;
  // Copied out before the hex is moved into its cell. A hex already in that cell is replaced.
  int x = hex->worldPosition.x, y = hex->worldPosition.y;
  if (x < 0 || y < 0 || x >= _worldHexWidth || y >= _worldHexHeight) return false;
  _hexes[static_cast<size_t>(x)][static_cast<size_t>(y)] = std::move(hex);
  return true;
}

glm::vec2 HexWorld::HexToPixel(int x, int y) const {
  // Gives the centre of the hex; odd rows sit half a width to the right. With size 20, column 2,
  // row 1 lies at (103.92, 50).
  float px = _tile_w * static_cast<float>(x) + _tile_w_med + _tile_w_med * static_cast<float>(y % 2);
  float pz = _tile_h_75 * static_cast<float>(y) + _tile_s;
  return {px, pz};
}

glm::vec3 HexWorld::HexToPixel3(int x, int y, float height) const {
  glm::vec2 p = HexToPixel(x, y);
  return {p.x, height, p.y};
}

// Cuts the plane into boxes one hex wide and one row spacing high, then uses the sloped edges to
// settle which hex owns the point within its box. The result may lie off the grid, so
// PixelToHexData can give null.
HexPoint HexWorld::PixelToHex(float x, float z) const {
  float boxW = 2.0f * _tile_r;
  float boxH = _tile_h + _tile_s;
  float relX = std::fmod(x, boxW);
  float relZ = std::fmod(z, boxH);
  // The box index is taken from the same remainder: a rounded quotient can name the next box
  // while the exact remainder still lies at the far end of this one (odd-row centres sit on
  // box edges), which would pick the wrong hex.
  int column = static_cast<int>(std::trunc(std::round((x - relX) / boxW)));
  int row = static_cast<int>(std::trunc(std::round((z - relZ) / boxH)));
  // In an even row the box holds one hex, and its two upper corners belong to the row before. With
  // size 20 the point (5, 3) is in box (0, 0), and 3 < 10 - 5 * 0.577 puts it in hex (-1, -1).
  if ((row & 1) == 0) {
    if (relZ < _tile_h - relX * _tile_m) return HexPoint(column - 1, row - 1);
    if (relZ < relX * _tile_m - _tile_h) return HexPoint(column, row - 1);
    return HexPoint(column, row);
  }
  // In an odd row the hex centres lie on the box sides: the right half belongs to this column, the
  // left half to the one before, and the wedge between them to the row before.
  if (relX >= _tile_r) {
    if (relZ < 2.0f * _tile_h - relX * _tile_m) return HexPoint(column, row - 1);
    return HexPoint(column, row);
  }
  if (relZ < relX * _tile_m) return HexPoint(column, row - 1);
  return HexPoint(column - 1, row);
}

namespace {

// Marks of the hexes reached by one ring walk, by grid index; a new generation clears them all.
class ReachedMarks {
 public:
  void Begin(int width, int height) {
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Zeroed marks never match a generation, as those start at 1.
    if (marks_.size() != n) {
      marks_.assign(n, 0);
      generation_ = 0;
    }
    // When the counter wraps to 0, old marks could match again, so they are wiped and counting
    // restarts at 1.
    if (++generation_ == 0) {
      std::fill(marks_.begin(), marks_.end(), 0);
      generation_ = 1;
    }
    width_ = width;
    height_ = height;
  }
  // True the first time a hex is reached.
  bool Reach(const HexData* h) {
    const HexPoint& p = h->worldPosition;
    // Hexes without a grid index are told apart by address instead.
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return outside_.insert(h).second;
    uint32_t& m = marks_[static_cast<size_t>(p.x) * static_cast<size_t>(height_) + static_cast<size_t>(p.y)];
    if (m == generation_) return false;
    m = generation_;
    return true;
  }
  // Addresses must not outlive the walk: a later hex allocated at the same address would count as
  // reached.
  void End() { outside_.clear(); }

 private:
  std::vector<uint32_t> marks_;
  uint32_t generation_ = 0;
  int width_ = 0, height_ = 0;
  std::unordered_set<const HexData*> outside_;  // hexes linked in but not on the grid
};

// Rings grown over the neighbour links; calls visit(hex, ring) in ring and discovery order.
template <class Visit>
void GrowRings(const HexWorld& world, HexData* center, int radius, Visit visit) {
  // Kept between walks so the marks are only reallocated when the cell count changes. A visit must
  // not start another walk through the same callback type, since Begin would change the generation
  // under this one.
  thread_local ReachedMarks reached;
  reached.Begin(world.worldHexWidth(), world.worldHexHeight());
  // Marked but not visited, so callers that want the centre add it themselves.
  reached.Reach(center);
  std::vector<HexData*> ring{center};
  std::vector<HexData*> next;
  // An empty ring ends the walk, so a radius larger than the world costs nothing extra.
  for (int r = 1; r <= radius && !ring.empty(); ++r) {
    next.clear();
    for (HexData* h : ring) {
      for (HexData* n : h->neighbors) {
        if (!n || !reached.Reach(n)) continue;
        next.push_back(n);
        visit(n, r);
      }
    }
    ring.swap(next);
  }
  reached.End();
}

}  // namespace

// The centre comes first, then the rings outward; radius 2 gives 1 + 6 + 12 = 19 hexes where all
// links exist.
std::vector<HexData*> HexWorld::GetHexDataInRadius(const HexPoint& center, int radius) const {
  std::vector<HexData*> result;
  HexData* c = GetHexData(center);
  if (!c) return result;
  result.push_back(c);
  if (radius <= 0) return result;
  GrowRings(*this, c, radius, [&](HexData* h, int) { result.push_back(h); });
  return result;
}

std::vector<HexData*> HexWorld::GetHexDataInRadius(const HexPoint& center, int radiusMin,
                                                   int radiusMax) const {
  std::vector<HexData*> result;
  HexData* c = GetHexData(center);
  if (!c) return result;
  // Inner rings are walked even when left out, as the outer ones are reached through them. The
  // centre is not in the result even for radiusMin 0.
  GrowRings(*this, c, radiusMax, [&](HexData* h, int ring) {
    if (ring >= radiusMin) result.push_back(h);
  });
  return result;
}

std::vector<HexPoint> HexWorld::GetHexPointInRadius(const HexPoint& center, int radius,
                                                    bool centerInclusive) const {
  std::vector<HexPoint> result;
  HexData* c = GetHexData(center);
  // An unknown centre gives an empty list even with centerInclusive.
  if (!c) return result;
  if (centerInclusive) result.push_back(center);
  if (radius <= 0) return result;
  GrowRings(*this, c, radius, [&](HexData* h, int) { result.push_back(h->worldPosition); });
  return result;
}

std::unique_ptr<std::vector<HexPoint>> HexWorld::GetHexPointsFromHexData(const std::vector<HexData*>* hexes) {
  // Null stays distinct from an empty list; the entries themselves must not be null.
  if (!hexes) return nullptr;
  auto out = std::make_unique<std::vector<HexPoint>>();
  out->reserve(hexes->size());
  for (const HexData* h : *hexes) out->push_back(h->worldPosition);
  return out;
}

float HexWorld::GetAngleBetweenHex(const HexData* start, const HexData* end) {
  if (start) {
    for (int d = 0; d < 6; ++d)
      if (start->neighbors[static_cast<size_t>(d)] == end && end)
        return 60.0f * static_cast<float>(d) + 30.0f;
  }
  // Stands for "not a neighbour", outside the real range of 30 to 330. Test for it before wrapping
  // angles, since 390 - 360 equals direction 0.
  return 390.0f;
}

// Degrees from +z turning towards +x, with height ignored; one case per quadrant keeps the
// quotient from going negative. From the origin, (1, 1) in x and z gives 45, (1, -1) 135, (-1, -1)
// 225 and (-1, 1) 315.
float HexWorld::GetAngleBetweenPoint(glm::vec3 s, glm::vec3 e) {
  const float deg = 57.29578f;
  if (e.x >= s.x && e.z >= s.z) return std::atan((e.x - s.x) / (e.z - s.z)) * deg;
  if (e.x >= s.x && e.z < s.z) return 180.0f - std::atan((e.x - s.x) / (s.z - e.z)) * deg;
  if (e.x < s.x && e.z >= s.z) return 360.0f - std::atan((s.x - e.x) / (e.z - s.z)) * deg;
  return 180.0f + std::atan((s.x - e.x) / (s.z - e.z)) * deg;
}

// Keeps the leading Ocean stretch. A Lake ends it too, and a path that does not start on Ocean
// becomes empty.
void HexWorld::UpdateWaterPathToNearestCoast(std::vector<HexData*>& path) {
  auto it =
      std::find_if(path.begin(), path.end(), [](const HexData* h) { return h->biome != BiomeEnum::Ocean; });
  path.erase(it, path.end());
}

// Cuts before the first Ocean hex; a Lake does not cut, and a path without Ocean stays whole.
void HexWorld::UpdateLandPathToNearestCoast(std::vector<HexData*>& path) {
  auto it =
      std::find_if(path.begin(), path.end(), [](const HexData* h) { return h->biome == BiomeEnum::Ocean; });
  path.erase(it, path.end());
}

int HexWorld::GetLandCostFromBiome(BiomeEnum biome) {
  switch (biome) {
    case BiomeEnum::Ocean:
    case BiomeEnum::Lake:
      return 100;
    case BiomeEnum::Marsh:
    case BiomeEnum::Forest:
    case BiomeEnum::Jungle:
      return 2;
    case BiomeEnum::Plain:
    case BiomeEnum::Grassland:
    case BiomeEnum::Desert:
    case BiomeEnum::Tundra:
      return 1;
    default:
      return 1000;  // Ice, Mountain, Hill and anything else
  }
}

// Plain costs 10 here and Forest 20, so these values must not be mixed with those of
// GetLandCostFromBiome.
int HexWorld::GetLandCostFromBiomeForPathfinding(BiomeEnum biome) { return GetLandCostFromBiome(biome) * 10; }

std::shared_ptr<game::Civilization> HexWorld::GetCivilization(game::CivilizationEnum civ) {
  for (const auto& c : vardo::Global::civilizations)
    if (c && c->race == civ) return c;
  return nullptr;
}

int HexWorld::GetDefenseBonusFromBiome(const HexPoint& point) const {
  const HexData* hex = GetHexData(point);
  if (!hex || !game::GameData::instance) return 0;
  return game::GameData::instance->GetDefenseBonusFromBiome(hex->biome);
}

std::shared_ptr<game::TerrainImprovementType> HexWorld::GetTerrainImprovementTypeWithResource(
    game::TerrainImprovementTypeEnum type, game::ResourceTypeEnum resType) {
  game::GameData* data = game::GameData::instance;
  if (!data) return nullptr;
  // The resource's own entry for this improvement wins; the general table serves when the resource
  // is unknown or has no such entry.
  if (auto resource = data->GetResourceFromResourceType(resType)) {
    for (const auto& ri : resource->improvements)
      if (ri.improvement == type) return ri.ToTerrainImprovementType();
  }
  return data->GetTerrainImprovement(type);
}

// Rounds up: cost 100 with 30 stored and 20 per turn leaves 70, which is 3 full turns and a rest
// of 10, so 4. A result of 0 can also mean no technology or no research per turn.
int HexWorld::NumTurnsToSearch(const game::TechnologyType* tech, int searchPoint, int searchPointPerTurn) {
  if (!tech || searchPointPerTurn == 0) return 0;
  int remaining = tech->cost - searchPoint;
  int turns = remaining / searchPointPerTurn;
  if (remaining % searchPointPerTurn > 0) turns += 1;
  return turns;
}

}  // namespace tarnwick::shared::hex
