/*
 * Builds one island when its object starts, and its rivers on a separate, later call. Start
 * chooses between a map drawn from tiles, a map already read from a save or file, and fresh
 * generation; with builders present, each way hands the resulting mesh to TakeMesh. CreateRivers
 * needs a map whose mountains and neighbour links are filled: it walks from hex to hex, RiverPath
 * turns the walk into corner points, RefineRiver bends the line between them, and Rivers makes the
 * river objects.
 */
#include "worldgen/HexIsland.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <unordered_set>

#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::shared::geom {

engine::GameObject* Rivers::Generate(const std::vector<glm::vec3>& points) {
  engine::Scene& s = scene();
  engine::GameObject* river =
      riverTemplate ? s.Instantiate(*riverTemplate, &transform()) : s.CreateGameObject("River", &transform());
  allRivers.push_back(river);
  auto* course = river->GetComponent<hex::RiverCourse>();
  // An object copied from the template may already carry a course, so one is added only when none
  // is found.
  if (!course) course = river->AddComponent<hex::RiverCourse>();
  course->points = points;
  course->widths.clear();
  float w = 1.0f;
  for (size_t i = 0; i < points.size(); ++i) {
    // Each width starts from the one before, so the river swells and narrows gradually: from 1.4 a
    // draw of 0.3 is held at 1.5. The first point keeps 1.0.
    if (i > 0) w = std::clamp(w + engine::PlatformRandom::Range(-0.3f, 0.3f), 0.5f, 1.5f);
    course->widths.push_back(w);
  }
  if (builders) builders->BuildRiverRibbon(*river, course->points, course->widths);
  return river;
}

void Rivers::Clean() {
  for (engine::GameObject* river : allRivers) {
    if (!river || river->destroyed()) continue;
    if (builders) builders->FreezeRiverRibbon(*river);
    // The children to remove are gathered first, because destroying one inside the loop could
    // change the list being walked.
    std::vector<engine::GameObject*> doomed;
    for (engine::Transform* child : river->transform().children()) {
      const std::string& n = child->gameObject().name();
      if (n != "leftBorderMeshObj" && n != "rightBorderMeshObj") doomed.push_back(&child->gameObject());
    }
    for (engine::GameObject* child : doomed) scene().DestroyImmediate(child);
  }
  allRivers.clear();
}

}  // namespace tarnwick::shared::geom

namespace tarnwick::shared::hex {

namespace {

// Marsh and Ice count as land here, so a river may run through them.
bool IsWater(const HexData* h) { return h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake; }

// Searches the six neighbour slots. The result is -1 when the hexes do not touch, so callers must
// test it before using it as an index.
int DirectionTo(const HexData* from, const HexData* to) {
  for (int d = 0; d < 6; ++d)
    if (from->neighbors[static_cast<size_t>(d)] == to) return d;
  return -1;
}

// Corner k of a hex on the world plane; from its terrain vertices, or its own measures when the
// terrain builder gave it none.
glm::vec3 CornerPoint(const HexData* h, int k, glm::vec2 offset) {
  glm::vec3 p;
  if (static_cast<size_t>(k) < h->vertices.size() && h->vertices[static_cast<size_t>(k)]) {
    p = h->vertices[static_cast<size_t>(k)]->position;
  } else {
    // Rows lie 1.5 s apart and odd rows are shifted by half a hex width. With s = 20 the hex at
    // column 0, row 1 has its centre at about x 34.64, z 50. Corner 0 points towards +z and the
    // numbers go on towards +x.
    const float s = h->map ? h->map->_tile_s : 20.0f;
    const float w = (s + s) * 0.8660254f, wm = w * 0.5f;
    const int x = h->position.x, y = h->position.y;
    const glm::vec3 c{wm + (w * static_cast<float>(x) + wm * static_cast<float>(y % 2)), 0.0f,
                      s + s * static_cast<float>(y) * 1.5f};
    static constexpr float kDx[6] = {0, 1, 1, 0, -1, -1};
    static constexpr float kDz[6] = {1, 0.5f, -0.5f, -1, -0.5f, 0.5f};
    p = {c.x + kDx[k] * wm, 0.0f, c.z + kDz[k] * s};
  }
  // The height is fixed at 0.5 whatever the terrain vertex has; only x and z are taken from the
  // corner.
  return {p.x + offset.x, 0.5f, p.z + offset.y};
}

}  // namespace

// An exception from any of the three ways is logged and goes no further, leaving built false, so
// one failed island does not stop the caller.
void HexIsland::Start() {
  try {
    if (!mapTiles.empty())
      GenerateCustomIsland();
    else if (!vardo::Session().savedGameToLoad.empty() || vardo::Session().netFileGame)
      LoadIsland();
    else
      GenerateIsland();
    built = true;
  } catch (const std::exception& e) {
    vardo::Global::WriteLog(std::string("HexIsland - GenerateIsland : ") + e.what() + "\r\n");
  } catch (...) {
    vardo::Global::WriteLog("HexIsland - GenerateIsland : unknown error\r\n");
  }
}

void HexIsland::GenerateIsland() {
  {
    // The lock covers only the shared counter, so each island gets its own id without holding
    // others up while it generates.
    std::lock_guard lock(vardo::Global::lockObject);
    id = ++vardo::Session().currentMapId;
  }
  Init();
  BuildTerrain();
}

void HexIsland::Init() {
  _filter = GetComponent<engine::MeshFilter>();
  _collider = GetComponent<engine::MeshCollider>();
  // A map found in the pool is matched by generation parameters alone, so its place in the world
  // and its parent are set here. Otherwise the map is made and generated on the spot.
  hexMap = IslandPool::Shared().Take(
      hexWorld, {hexSize, seed, islandSeed, islandShape, islandFactor, islandSize, randiomBiome});
  if (hexMap) {
    hexMap->offset = offset;
    hexMap->hexOffset = hexOffset;
    hexMap->parent = this;
  } else {
    hexMap = std::make_unique<HexMap>(hexSize, offset, hexOffset, hexWorld, seed, islandSeed, islandShape,
                                      islandFactor, islandSize, this, randiomBiome);
    hexMap->Generate();
  }
  hexMap->id = id;
}

void HexIsland::LoadIsland() {
  _filter = GetComponent<engine::MeshFilter>();
  _collider = GetComponent<engine::MeshCollider>();
  if (!hexMap) throw std::runtime_error("no island map was read for this island");
  // The map of the line built ahead on a worker, when the loader asked for it: the very map the
  // line makes here.
  const HexMap& line = *hexMap;
  // The line reference points into the map that hexMap owns. Its offsets and id must be copied
  // before the move below, which destroys that map.
  if (auto built = IslandPool::Shared().Take(hexWorld, {line._tile_s, line._seed, line._islandSeed, line._shape,
                                                        line._islandFactor, line._mapSize, line._randomBiome})) {
    built->offset = line.offset;
    built->hexOffset = line.hexOffset;
    built->id = line.id;
    hexMap = std::move(built);
    hexMap->parent = this;
  } else {
    hexMap->parent = this;
    hexMap->Generate();
  }
  BuildTerrain();
}

// Does not call Generate: the map comes with its content, and only the two seeds are copied from
// the island before the builder runs.
void HexIsland::GenerateCustomIsland() {
  _filter = GetComponent<engine::MeshFilter>();
  _collider = GetComponent<engine::MeshCollider>();
  if (!hexMap) throw std::runtime_error("no island map was read for this island");
  hexMap->_seed = seed;
  hexMap->_islandSeed = islandSeed;
  if (builders) TakeMesh(builders->BuildCustomTerrain(*this));
}

void HexIsland::BuildTerrain() {
  if (builders) TakeMesh(builders->BuildTerrain(*this));
}

// A null mesh leaves the object as it was. The filter and the collider share one mesh, so what is
// seen and what is hit agree.
void HexIsland::TakeMesh(std::shared_ptr<engine::Mesh> mesh) {
  if (!mesh) return;
  if (!_filter) _filter = gameObject().AddComponent<engine::MeshFilter>();
  if (!_collider) _collider = gameObject().AddComponent<engine::MeshCollider>();
  _filter->mesh = mesh;
  _collider->sharedMesh = mesh;
}

// The draws come from one stream seeded by the map, shared by all mountains in their order. An
// added, removed or moved draw changes every river after it.
void HexIsland::CreateRivers() {
  riverHexes.clear();
  if (!hexMap) return;
  utils::Random random(hexMap->_seed);
  std::unordered_set<const HexData*> used;  // membership only, never iterated
  std::vector<HexData*> all;
  for (HexData* mountain : hexMap->hexMountains) {
    int length = random.NextIntRange(5, 15);
    const int d = random.NextIntRange(0, 5);
    std::vector<HexData*> walk{mountain};
    used.insert(mountain);
    HexData* cur = mountain->neighbors[static_cast<size_t>(d)];
    HexData* prev = mountain;
    // Length and direction are drawn before this test, so a mountain without a river still uses up
    // two draws.
    if (!cur || used.count(cur) || IsWater(cur)) continue;
    while (length > 0) {
      used.insert(cur);
      walk.push_back(cur);
      std::vector<HexData*> candidates;
      for (HexData* n : cur->neighbors) {
        if (!n || used.count(n)) continue;
        // Neighbours shared with the previous hex are left out, and that hex itself is already
        // used. At most three ways forward remain, so the walk never turns sharply back or runs
        // beside its last step.
        if (std::find(prev->neighbors.begin(), prev->neighbors.end(), n) != prev->neighbors.end()) continue;
        candidates.push_back(n);
      }
      if (candidates.empty()) break;
      HexData* next = candidates.size() == 1 ? candidates.front()
                                             : candidates[static_cast<size_t>(random.NextIntRange(
                                                   0, static_cast<double>(candidates.size()) - 1.0))];
      // The water hex is not added to the walk, which ends on the hex before it. When no water is
      // met, a length of 5 gives the mountain and up to five more hexes.
      if (next->biome == BiomeEnum::Ocean) break;
      --length;
      if (next->biome == BiomeEnum::Lake) break;
      prev = cur;
      cur = next;
    }
    if (walk.size() < 2) continue;
    std::vector<glm::vec3> points;
    std::vector<HexData*> hexes = RiverPath(walk, hexMap->offset, points);
    if (rivers) rivers->Generate(RefineRiver(points, riverSubdivision));
    // Bank hexes are marked as well, so later walks cannot step onto them.
    for (HexData* h : hexes) used.insert(h);
    all.insert(all.end(), hexes.begin(), hexes.end());
    riverHexes.push_back(std::move(hexes));
  }
  for (HexData* h : all) h->hasRiver = true;
}

std::vector<HexData*> HexIsland::RiverPath(const std::vector<HexData*>& walk, glm::vec2 offset,
                                           std::vector<glm::vec3>& points) {
  std::vector<HexData*> result(walk.begin(), walk.end());
  points.clear();
  if (walk.size() < 2) return result;
  const auto addNeighbor = [&](const HexData* h, int k) {
    if (HexData* n = h->neighbors[static_cast<size_t>(k)]) result.push_back(n);
  };
  // Neighbour k lies across the side between corners k and k + 1. Corner i of the first hex is
  // also corner i + 4 of the second, so the next point, its corner i + 5, is one side further on,
  // and neighbour i + 4 is the hex across that side.
  int i = DirectionTo(walk[0], walk[1]);
  if (i < 0) return result;
  points.push_back(CornerPoint(walk[0], i, offset));
  points.push_back(CornerPoint(walk[1], (i + 5) % 6, offset));
  addNeighbor(walk[1], (i + 4) % 6);
  int s = (i + 5) % 6;
  for (size_t j = 2; j < walk.size(); ++j) {
    const HexData* c = walk[j - 1];
    const HexData* n = walk[j];
    i = DirectionTo(c, n);
    if (i < 0) break;
    // Follows the sides of c from corner s to corner i, adding the hex across each one. Going in
    // direction 1 twice, s is 0 and i is 1: one step adds corner 1 and neighbour 0. A turn to
    // direction 0 makes s equal i and adds nothing.
    for (int k = s; k != i;) {
      k = (k + 1) % 6;
      points.push_back(CornerPoint(c, k, offset));
      addNeighbor(c, (k + 5) % 6);
    }
    points.push_back(CornerPoint(n, (i + 5) % 6, offset));
    addNeighbor(n, (i + 4) % 6);
    s = (i + 5) % 6;
  }
  return result;
}

std::vector<glm::vec3> HexIsland::RefineRiver(const std::vector<glm::vec3>& points, int subdivision) {
  if (subdivision <= 0 || points.size() < 2) return points;
  std::vector<glm::vec3> out;
  // With subdivision 2 the new points sit at one third and two thirds of each stretch, so 4 points
  // become 10.
  const float step = 1.0f / static_cast<float>(subdivision + 1);
  float side = 1.0f;
  for (size_t p = 0; p + 1 < points.size(); ++p) {
    out.push_back(points[p]);
    float f = 0.0f;
    for (int n = 0; n < subdivision; ++n) {
      f += step;
      glm::vec3 q = points[p] + (points[p + 1] - points[p]) * f;
      q.x += side * engine::PlatformRandom::Range(0.5f, 1.5f);
      q.z -= side * engine::PlatformRandom::Range(0.5f, 1.5f);
      // The side flips after each new point and carries over between stretches, so the line swings
      // to and fro around the original points, which stay in place.
      side = -side;
      out.push_back(q);
    }
  }
  out.push_back(points.back());
  return out;
}

}  // namespace tarnwick::shared::hex
