#include "render/IslandTerrain.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "render/Beach.h"
#include "render/MeshConvert.h"
#include "render/Relief.h"
#include "render/ReliefLattice.h"
#include "render/TerrainCommon.h"
#include "worldgen/CustomTiles.h"
#include "worldgen/HexIsland.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::shared::hex {

namespace {

using engine::GameObject;
using engine::MeshFilter;
using engine::MeshRenderer;
using generator::TreeCreator;

// Scale is applied first, then rotation, then translation, as the product reads from right to
// left.
glm::mat4 LocalToWorld(const engine::Transform& t) {
  return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
         glm::scale(glm::mat4(1.0f), glm::vec3(t.lossyScale()));
}

int SquareSide(size_t count) {
  // The floating-point root may be off by one for large counts, so the loops below settle it in
  // whole numbers. The result is rounded down: 99 gives 9, 100 gives 10.
  int n = static_cast<int>(std::sqrt(static_cast<double>(count)));
  while (static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1) <= count) ++n;
  while (n > 0 && static_cast<size_t>(n) * static_cast<size_t>(n) > count) --n;
  return n;
}

// Coast pieces stand on the middle of side k of a water hex, 0.4 under the terrain, turned to face it.
struct CoastSide {
  float dx, dz;  // in half hex widths and hex sizes
  float angle;
};
// Indexed by side, from the upper right clockwise, in steps of 60 degrees. Side 0 lies a quarter
// width right and 0.75 of the size up, halfway between corners 0 and 1.
constexpr CoastSide kCoastSides[6] = {{0.5f, 0.75f, 30},    {1.0f, 0.0f, 90},   {0.5f, -0.75f, 150},
                                      {-0.5f, -0.75f, 210}, {-1.0f, 0.0f, 270}, {-0.5f, 0.75f, 330}};

// One scene group ("AllForest", "AllJungle", "AllMountain", "AllCoast") and the objects waiting for
// it, or the meshes a stamp left for it, each with the place of the object it stood in for.
struct Group {
  explicit Group(std::string n, bool keep = false) : name(std::move(n)), keepMaterial(keep) {}
  std::string name;
  GameObject* object = nullptr;
  std::vector<GameObject*> pending;
  std::vector<std::pair<std::shared_ptr<engine::Mesh>, glm::mat4>> stamped;
  std::shared_ptr<engine::Material> stampedMaterial;
  int vertices = 0;
  bool keepMaterial = false;
};

// One object made from a template that stands in for the many a hex each would make: placed as
// such an object would be, it builds its mesh there, and moves on to the next hex.
struct Stamp {
  GameObject* object = nullptr;
  float scale = 1;  // the template's, as a fresh copy has it
};

// The hex records of a large map made ahead: a band of rows per piece.
constexpr int kRowsPerBand = 8;

// The corner vertices 0 to count - 1 of a hex centred at `center`.
void MakeHexVertices(HexData& hex, const HexMetrics& metrics, const glm::vec3& center, int count) {
  for (int k = 0; k < count; ++k) hex.vertices.Make(static_cast<size_t>(k), metrics.Corner(center, k), &hex);
}

// Hex records made side by side in one aligned block: a load makes tens of thousands of them, and an
// aligned heap block each was the allocator's slowest path. Each record's pointer shares the
// block, so the block lives as long as any of its records.
class RecordBlock {
 public:
  explicit RecordBlock(size_t capacity)
      : first_(capacity ? static_cast<HexData*>(
                              ::operator new(capacity * sizeof(HexData), std::align_val_t(alignof(HexData))))
                        : nullptr),
        capacity_(capacity) {}
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;
  ~RecordBlock() {
    std::destroy_n(first_, made_);
    if (first_) ::operator delete(first_, std::align_val_t(alignof(HexData)));
  }

  // The next record of the block, owned with all of it.
  static std::shared_ptr<HexData> Make(const std::shared_ptr<RecordBlock>& block, int x, int y, HexMap* map,
                                       BiomeEnum biome) {
    if (block->made_ >= block->capacity_) throw std::length_error("RecordBlock: full");
    HexData* hex = new (block->first_ + block->made_) HexData(x, y, map, HexTypeEnum::SevenVertices, biome);
    ++block->made_;
    return std::shared_ptr<HexData>(block, hex);
  }

 private:
  HexData* first_;
  size_t capacity_;
  size_t made_ = 0;
};

// What an island worker makes of a generated map for the terrain with beaches: the hex records with
// their corner vertices and, when it could draw it unheard, the beach of those records.
struct BeachTerrainAhead : PreparedTerrain {
  std::vector<std::shared_ptr<HexData>> hexes;  // row-major
  bool coastsFound = false;                     // GetCoasts ran on the map as generated
  bool beachMade = false;
  float beachResolution = 0;
  // The strips' meshes, finished as the island object takes them (with tangents when `bumped`).
  std::vector<std::shared_ptr<engine::Mesh>> coasts;
  bool bumped = false;

  // The first try's resources (on the records) and terrain, laid out from the map's streams as
  // they stood; the streams are left as they were, and the island object moves them on to where
  // the try left them when it takes the terrain. Only a try that fits its budgets without a
  // flattened mountain is made ahead.
  struct Terrain {
    int level = 0;
    std::shared_ptr<engine::Texture2D> mountainHeight, hillHeight;
    const game::GameData* gameData = nullptr;
    int resourcesAmount = 0;
    bool bumped = false;
    uint32_t randomBefore = 0, mountainBefore = 0, randomAfter = 0, mountainAfter = 0;
    std::vector<BiomeEnum> biomes;  // of the centres, in order, as laid out
    std::shared_ptr<engine::Mesh> mesh;
    int last = -1, budgetVertices = 0, mountainBudget = 0;
    std::vector<std::shared_ptr<engine::Mesh>> mountains;  // in scan order
  };
  std::optional<Terrain> terrain;
};

struct SharedTerrainInputs {
  std::mutex mutex;
  std::map<const HexWorld*, TerrainAheadInputs> byWorld;
};
SharedTerrainInputs& TerrainInputs() {
  static SharedTerrainInputs shared;
  return shared;
}

std::optional<TerrainAheadInputs> TerrainInputsOf(const HexWorld* world) {
  SharedTerrainInputs& shared = TerrainInputs();
  std::lock_guard lock(shared.mutex);
  const auto it = shared.byWorld.find(world);
  if (it == shared.byWorld.end()) return std::nullopt;
  return it->second;
}

// The beach marks on an island's records and polygons as they are before its beach is drawn.
void ClearBeachMarks(HexMap& map, const std::vector<std::shared_ptr<HexData>>& hexes) {
  for (const auto& hex : hexes)
    if (hex) hex->hasCoast = false;
  for (const auto& c : map.centers)
    if (c) c->coastIsDrawn = {};
  map.lstBorders.clear();
}

const HexWorldParam& ParamOr(const HexWorldParam* param) {
  static const HexWorldParam defaults(false);
  return param ? *param : defaults;
}

float BeachResolution(const HexWorldParam* param) { return ParamOr(param).beachResolution; }

// The strips' meshes as the island object draws them, each strip's on any island worker.
std::vector<std::shared_ptr<engine::Mesh>> CoastMeshes(std::vector<CoastMeshData>& coasts, bool bump) {
  std::vector<std::shared_ptr<engine::Mesh>> meshes(coasts.size());
  const std::function<void(int)> make = [&](int i) {
    auto mesh = std::make_shared<engine::Mesh>();
    FillMesh(*mesh, std::move(coasts[static_cast<size_t>(i)].lists));
    if (bump) {
      CreateTangents(*mesh);
      mesh->RecalculateNormals();
    }
    meshes[static_cast<size_t>(i)] = std::move(mesh);
  };
  // A small island's few strips are quicker made here than handed out.
  size_t vertices = 0;
  for (const CoastMeshData& data : coasts) vertices += static_cast<size_t>(data.lists.VertexCount());
  if (vertices >= 20000)
    IslandPool::Share(static_cast<int>(coasts.size()), make);
  else
    for (size_t i = 0; i < coasts.size(); ++i) make(static_cast<int>(i));
  return meshes;
}

// A flat hex's seven vertices and six triangles after `last`, which it moves on; its first index.
int AddFlatHex(MeshLists& lists, int& last, const HexMetrics& metrics, const glm::vec3& center,
               const Center& c) {
  const int first = last + 1;
  for (int k = 0; k < 7; ++k) lists.Add(metrics.Corner(center, k), kFlatHexUV[k], c.uvs[k], c.colors[k]);
  for (int t : kFlatHexTriangles) lists.triangles.push_back(first + t);
  last += 7;
  return first;
}

// The "AllCoast" children of the island object, one per strip.
void AddBeachObjects(GameObject& islandObject, const TerrainWorld& world,
                     std::vector<std::shared_ptr<engine::Mesh>> meshes) {
  const HexWorldParam& param = ParamOr(world.param);
  const auto& material =
      param.bumpMapping && world.islandBumpMaterial ? world.islandBumpMaterial : world.islandMaterial;
  for (auto& mesh : meshes) {
    GameObject* coast = islandObject.scene().CreateGameObject("AllCoast");
    coast->transform().SetParent(&islandObject.transform(), true);
    coast->transform().SetPosition(coast->transform().position() + islandObject.transform().localPosition());
    coast->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* renderer = coast->AddComponent<MeshRenderer>();
    renderer->SetMaterial(material);
    renderer->castShadows = false;
    renderer->receiveShadows = false;
  }
}

class IslandBuilder {
 public:
  IslandBuilder(HexMap& map, GameObject& island, HexIsland* islandComponent, const TerrainWorld& world,
                bool beach)
      : map_(map),
        island_(island),
        islandComponent_(islandComponent),
        world_(world),
        param_(ParamOr(world.param)),
        beach_(beach),
        level_(world.tessellationLevel) {}

  std::shared_ptr<engine::Mesh> Build();
  // An island drawn in the map editor, in world coordinates on a world-sized grid.
  std::shared_ptr<engine::Mesh> BuildCustom(const std::vector<CustomMapHex>& tiles);

 private:
  engine::Scene& scene() const { return island_.scene(); }
  glm::vec3 islandLocal() const { return island_.transform().localPosition(); }

  GameObject* NewGroup(const std::string& name);
  GameObject* FromTemplate(const GameObject* templ, const std::string& name, const glm::vec3& position);
  void Adopt(GameObject* object, const glm::vec3& extra);
  void Merge(Group& group);
  GameObject* Made(Stamp& stamp, const GameObject* templ, const std::string& name, const glm::vec3& position);
  // The matrix the stamp would have once put where a fresh copy stands at `position` (unparented,
  // unturned, at the template's scale) and adopted, without moving it: the transform's own steps,
  // on the island's place read once (the island stays put while it is built).
  glm::mat4 PlacedMatrix(const Stamp& stamp, const glm::vec3& position);
  struct ParentPlace {
    glm::vec3 position{0.0f}, local{0.0f};
    glm::quat rotation{1, 0, 0, 0}, inverseRotation{1, 0, 0, 0};
    float scale = 1;
    glm::mat4 turn{1.0f};
  };
  std::optional<ParentPlace> parent_;
  void DropStamps();
  void StartNewGroup(Group& group);

  std::shared_ptr<HexData> TakePreparedHex(int x, int y, const Center& c);
  void BuildHex(int x, int y, Center& c);
  // The try laid out ahead when it was made from what this build would use.
  const BeachTerrainAhead::Terrain* AheadTerrain();
  void TakeAheadHex(int x, int y, Center& c, const BeachTerrainAhead::Terrain& terrain, size_t& mountain);
  void BuildFlat(HexData& hex, Center& c, const glm::vec3& center);
  void BuildMountain(HexData& hex, Center& c, const glm::vec3& center, float rotation);
  void BuildTrees(HexData& hex, Center& c, const glm::vec3& center);
  void BuildCoastPieces(Center& c, const glm::vec3& center);
  void DiscardTry();
  void Finish();
  void CutPart(size_t from, size_t to);
  // The hex's terrain; its corner vertices are made here unless the caller made them.
  void BuildHexTerrain(int x, int y, HexData& hex, Center& c, bool cornersMade = false);
  void DrawBeach();

  HexMap& map_;
  GameObject& island_;
  HexIsland* islandComponent_;
  const TerrainWorld& world_;
  const HexWorldParam& param_;
  const bool beach_;
  // Set by BuildCustom: open water then gets no resources, and trees keep their own spacing
  // settings.
  bool custom_ = false;
  const int level_;
  HexMetrics metrics_;

  std::shared_ptr<engine::Mesh> terrain_ = std::make_shared<engine::Mesh>();
  MeshLists lists_;
  int last_ = -1;           // last vertex index of the terrain lists
  int budgetVertices_ = 0;  // the terrain counted at the content level
  int mountainBudget_ = 0;  // the merged mountains counted at the content level
  Group forest_{"AllForest"};
  Group jungle_{"AllJungle"};
  Group mountain_{"AllMountain"};
  Group coast_{"AllCoast", true};
  Stamp forestStamp_, jungleStamp_, mountainStamp_;
  int coastCapacity_ = 0;
  std::unordered_set<const Center*> merged_;  // membership only, never iterated
  std::unique_ptr<BeachTerrainAhead> ahead_;  // made by an island worker for the first try
  bool allAhead_ = true;                      // every hex of the try took its record from ahead_
  bool flattened_ = false;                    // a mountain over the budget became flat
  bool terrainAhead_ = false;                 // the terrain mesh came finished from ahead_
};

GameObject* IslandBuilder::NewGroup(const std::string& name) {
  // Made at the world origin and kept there: merged meshes hold world coordinates.
  GameObject* group = scene().CreateGameObject(name);
  group->transform().SetParent(&island_.transform(), true);
  group->AddComponent<MeshFilter>();
  auto* renderer = group->AddComponent<MeshRenderer>();
  if (name == "AllCoast") {
    // The coast group takes its material from the template here, because Merge leaves this group's
    // material alone.
    if (world_.coast)
      if (auto* r = world_.coast->GetComponent<MeshRenderer>()) renderer->SetMaterial(r->material());
    renderer->castShadows = false;
    renderer->receiveShadows = false;
  }
  return group;
}

// Whether copied from a template or made empty, the object comes back with a filter and a
// renderer, so callers use both without a check.
GameObject* IslandBuilder::FromTemplate(const GameObject* templ, const std::string& name,
                                        const glm::vec3& position) {
  GameObject* object =
      templ ? scene().Instantiate(*templ, position, glm::quat(1, 0, 0, 0)) : scene().CreateGameObject(name);
  if (!templ) object->transform().SetPosition(position);
  if (!object->GetComponent<MeshFilter>()) object->AddComponent<MeshFilter>();
  if (!object->GetComponent<MeshRenderer>()) object->AddComponent<MeshRenderer>();
  return object;
}

// Under the island object, moved on by the island's local position (and an offset of its own).
void IslandBuilder::Adopt(GameObject* object, const glm::vec3& extra) {
  object->transform().SetParent(&island_.transform(), true);
  // The object was placed in island coordinates; adding the island's local position brings it to
  // its place in the world.
  object->transform().SetPosition(object->transform().position() + islandLocal() + extra);
}

void IslandBuilder::Merge(Group& group) {
  if (group.pending.empty() && group.stamped.empty()) return;
  auto mesh = std::make_shared<engine::Mesh>();
  for (GameObject* object : group.pending) {
    if (auto* filter = object->GetComponent<MeshFilter>(); filter && filter->mesh)
      mesh->Append(*filter->mesh, LocalToWorld(object->transform()));
    object->SetActive(false);
  }
  for (const auto& [piece, matrix] : group.stamped)
    if (piece) mesh->Append(*piece, matrix);
  group.object->GetComponent<MeshFilter>()->mesh = mesh;
  group.object->SetActive(true);
  if (!group.keepMaterial) {
    if (!group.pending.empty()) {
      if (auto* r = group.pending.front()->GetComponent<MeshRenderer>())
        group.object->GetComponent<MeshRenderer>()->SetMaterial(r->material());
    } else {
      group.object->GetComponent<MeshRenderer>()->SetMaterial(group.stampedMaterial);
    }
  }
  for (GameObject* object : group.pending) scene().DestroyImmediate(object);
  group.pending.clear();
  group.stamped.clear();
  group.stampedMaterial.reset();
}

GameObject* IslandBuilder::Made(Stamp& stamp, const GameObject* templ, const std::string& name,
                                const glm::vec3& position) {
  if (!stamp.object) {
    stamp.object = FromTemplate(templ, name, position);
    stamp.scale = stamp.object->transform().localScale();
  }
  return stamp.object;
}

glm::mat4 IslandBuilder::PlacedMatrix(const Stamp& stamp, const glm::vec3& position) {
  if (!parent_) {
    const engine::Transform& t = island_.transform();
    ParentPlace& p = parent_.emplace();
    p.position = t.position();
    p.rotation = t.rotation();
    p.inverseRotation = glm::inverse(p.rotation);
    p.scale = t.lossyScale();
    p.local = islandLocal();
    // SetParent keeping the world rotation, then rotation() of the child.
    p.turn = glm::mat4_cast(glm::normalize(
        p.rotation * glm::normalize(p.inverseRotation * glm::normalize(glm::quat(1, 0, 0, 0)))));
  }
  const ParentPlace& p = *parent_;
  const auto toWorld = [&p](const glm::vec3& local) { return p.position + p.rotation * (local * p.scale); };
  const auto toLocal = [&p](const glm::vec3& world) {
    const glm::vec3 local = p.inverseRotation * (world - p.position);
    return p.scale != 0 ? local / p.scale : local;
  };
  const float localScale = p.scale != 0 ? stamp.scale / p.scale : stamp.scale;
  // Adopted: parented where it stood, then moved on by the island's local position.
  const glm::vec3 local = toLocal(toWorld(toLocal(position)) + p.local);
  return glm::translate(glm::mat4(1.0f), toWorld(local)) * p.turn *
         glm::scale(glm::mat4(1.0f), glm::vec3(p.scale * localScale));
}

void IslandBuilder::DropStamps() {
  for (Stamp* stamp : {&forestStamp_, &jungleStamp_, &mountainStamp_})
    if (stamp->object) {
      scene().DestroyImmediate(stamp->object);
      stamp->object = nullptr;
    }
}

// The full group is merged into its old object before the new one takes its place. The count goes
// back to zero because start vertices are relative to one group's mesh.
void IslandBuilder::StartNewGroup(Group& group) {
  Merge(group);
  group.object = NewGroup(group.name);
  group.vertices = 0;
}

std::shared_ptr<engine::Mesh> IslandBuilder::Build() {
  // A map that was never generated has no streams yet; start them where Generate would.
  if (!map_._random) map_._random = std::make_unique<utils::Random>(map_._seed);
  RandomMountain(map_);
  forest_.object = NewGroup(forest_.name);
  jungle_.object = NewGroup(jungle_.name);
  mountain_.object = NewGroup(mountain_.name);
  if (!beach_) {
    coast_.object = NewGroup(coast_.name);
    const int pieceVertices = world_.coast && world_.coast->GetComponent<MeshFilter>() &&
                                      world_.coast->GetComponent<MeshFilter>()->mesh
                                  ? world_.coast->GetComponent<MeshFilter>()->mesh->vertexCount()
                                  : 0;
    coastCapacity_ = pieceVertices > 0 ? kMaxMeshVertices / pieceVertices : 0;
  }
  if (beach_ && map_.preparedTerrain)
    if (auto* ahead = dynamic_cast<BeachTerrainAhead*>(map_.preparedTerrain.get())) {
      map_.preparedTerrain.release();
      ahead_.reset(ahead);
    }
  map_.preparedTerrain.reset();
  // The worker found them already, on the very biomes.
  if (!ahead_ || !ahead_->coastsFound) GetCoasts(map_);
  map_.ptHexes.assign(static_cast<size_t>(std::max(0, map_.width)),
                      std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(std::max(0, map_.height))));
  map_.lstHexes.clear();
  map_.lstHexes.reserve(map_.centers.size());
  int tries = 0;
  for (;;) {
    metrics_ = MetricsOf(map_);
    // Each try counts from nothing, as a reload of the island's final seeds does.
    last_ = -1;
    budgetVertices_ = 0;
    mountainBudget_ = 0;
    mountain_.vertices = forest_.vertices = jungle_.vertices = 0;
    merged_.clear();
    const int n = SquareSide(map_.centers.size());
    if (const BeachTerrainAhead::Terrain* ahead = tries == 0 ? AheadTerrain() : nullptr) {
      terrainAhead_ = true;
      terrain_ = ahead->mesh;
      size_t mountain = 0;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          TakeAheadHex(x, y, *map_.centers[static_cast<size_t>(y * n + x)], *ahead, mountain);
      last_ = ahead->last;
      budgetVertices_ = ahead->budgetVertices;
      mountainBudget_ = ahead->mountainBudget;
      map_._random->seed = ahead->randomAfter;
      RandomMountain(map_).seed = ahead->mountainAfter;
      break;
    }
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) BuildHex(x, y, *map_.centers[static_cast<size_t>(y * n + x)]);
    if (budgetVertices_ < kMaxMeshVertices) break;

    engine::Log::Info("Too big");
    DiscardTry();
    if (++tries == 3) {
      if (map_._mapSize <= HexMapSizeEnum::Small) break;
      tries = 0;
      map_._mapSize = static_cast<HexMapSizeEnum>(static_cast<int>(map_._mapSize) - 1);
      map_.width = map_.height = Hex::GetWidthFromHexMapSize(map_._mapSize);
    }
    map_._seed = map_._random->NextInt();
    map_._islandSeed = map_._random->NextInt();
    map_.Generate();
    GetCoasts(map_);
  }
  Finish();
  return terrain_;
}

std::shared_ptr<HexData> IslandBuilder::TakePreparedHex(int x, int y, const Center& c) {
  const size_t i =
      static_cast<size_t>(y) * static_cast<size_t>(std::max(map_.width, 0)) + static_cast<size_t>(x);
  std::shared_ptr<HexData> hex;
  if (ahead_ && i < ahead_->hexes.size()) hex = ahead_->hexes[i];
  // A record is used only when place and biome agree with the map of this try. One mismatch clears
  // allAhead_, and the prepared beach is then not used either, as it was drawn for other records.
  // After a discarded try ahead_ is null and each hex takes this path.
  if (!hex || hex->position.x != x || hex->position.y != y || hex->biome != c.biome) {
    allAhead_ = false;
    return nullptr;
  }
  // Made before the island had its place in the world.
  hex->worldPosition = HexPoint(x + map_.hexOffset.x, y + map_.hexOffset.y);
  return hex;
}

const BeachTerrainAhead::Terrain* IslandBuilder::AheadTerrain() {
  if (!beach_ || custom_ || !ahead_ || !ahead_->terrain) return nullptr;
  const BeachTerrainAhead::Terrain& t = *ahead_->terrain;
  // Not taken: the records go on without the resources its rolls left on them.
  const auto drop = [this] {
    for (const auto& hex : ahead_->hexes)
      if (hex) hex->resourceType = game::ResourceTypeEnum::None;
    ahead_->terrain.reset();
    return nullptr;
  };
  const game::GameData* data = world_.gameData ? world_.gameData : game::GameData::instance;
  if (t.level != level_ || t.mountainHeight != world_.mountainHeight || t.hillHeight != world_.hillHeight ||
      t.gameData != data || t.resourcesAmount != param_.resourcesAmount || t.bumped != param_.bumpMapping ||
      !map_._random || map_._random->seed != t.randomBefore ||
      RandomMountain(map_).seed != t.mountainBefore || t.biomes.size() != map_.centers.size() ||
      ahead_->hexes.size() != map_.centers.size() || map_.width != SquareSide(map_.centers.size()))
    return drop();
  for (size_t i = 0; i < t.biomes.size(); ++i)
    if (!map_.centers[i] || map_.centers[i]->biome != t.biomes[i]) return drop();
  return &t;
}

// A hex of the try laid out ahead: its record with its resource, and what only this thread may
// make of it (the resource's model, the mountain's place in its group, the trees), in the order
// BuildHex makes them.
void IslandBuilder::TakeAheadHex(int x, int y, Center& c, const BeachTerrainAhead::Terrain& terrain,
                                 size_t& mountain) {
  std::shared_ptr<HexData> hex = TakePreparedHex(x, y, c);
  if (!hex) throw std::logic_error("a hex record made ahead is missing");
  hex->island = islandComponent_;
  hex->meshFilter = terrain_.get();
  HexData& h = *hex;
  if (static_cast<size_t>(x) < map_.ptHexes.size() && static_cast<size_t>(y) < map_.ptHexes[x].size())
    map_.ptHexes[x][y] = hex;
  map_.lstHexes.push_back(std::move(hex));
  if (h.resourceType != game::ResourceTypeEnum::None && world_.hooks) world_.hooks->PlaceResource(h);
  if (IsWater(c.biome)) return;
  const glm::vec3 center = metrics_.Center(x, y);
  if (c.biome == BiomeEnum::Mountain) {
    if (mountain >= terrain.mountains.size()) throw std::logic_error("a mountain made ahead is missing");
    const GameObject* templ =
        param_.bumpMapping && world_.mountainBumpObject ? world_.mountainBumpObject : world_.mountainObject;
    const std::shared_ptr<engine::Mesh>& mesh = terrain.mountains[mountain++];
    mountain_.vertices += mesh->vertexCount();
    GameObject* object = Made(mountainStamp_, templ, "Mountain", metrics_.BoxOrigin(center));
    const glm::mat4 place = PlacedMatrix(mountainStamp_, metrics_.BoxOrigin(center));
    if (mountain_.stamped.empty())
      mountain_.stampedMaterial = object->GetComponent<MeshRenderer>()->material();
    mountain_.stamped.emplace_back(mesh, place);
    merged_.insert(&c);
    map_.hexMountains.push_back(&h);
  }
  BuildTrees(h, c, center);
}

void IslandBuilder::BuildHex(int x, int y, Center& c) {
  std::shared_ptr<HexData> hex = TakePreparedHex(x, y, c);
  if (!hex) {
    hex = std::make_shared<HexData>(x, y, &map_, HexTypeEnum::SevenVertices, c.biome);
    // Only the beach variant needs corners on each hex, water included. In the other variant
    // BuildFlat makes them for flat land alone.
    if (beach_) MakeHexVertices(*hex, metrics_, metrics_.Center(x, y), 6);
  }
  hex->island = islandComponent_;
  hex->meshFilter = terrain_.get();
  map_.lstHexes.push_back(hex);
  // Guards against a map whose number of centres doesn't match the size that ptHexes was given.
  if (static_cast<size_t>(x) < map_.ptHexes.size() && static_cast<size_t>(y) < map_.ptHexes[x].size())
    map_.ptHexes[x][y] = hex;
  // The flag is true because the corners came with the prepared record or were made just above;
  // BuildCustom passes none and has them made inside.
  BuildHexTerrain(x, y, *hex, c, true);
}

void IslandBuilder::BuildHexTerrain(int x, int y, HexData& h, Center& c, bool cornersMade) {
  HexData* hex = &h;
  const glm::vec3 center = metrics_.Center(x, y);
  if (beach_ && !cornersMade) MakeHexVertices(*hex, metrics_, center, 6);

  if (beach_) {
    // Drawn for each hex before anything else is decided, so the roll itself doesn't depend on
    // biome or settings. It is widened to a signed 64-bit value below, so a negative amount
    // compares as negative and gives no resource.
    const uint32_t roll = map_._random->NextUIntRange(0, 100);
    // Open water of a drawn map never gets a resource.
    if (static_cast<int64_t>(roll) < param_.resourcesAmount && (!custom_ || !IsWater(c.biome) || c.coast)) {
      const game::GameData* data = world_.gameData ? world_.gameData : game::GameData::instance;
      if (data) hex->resourceType = data->GetResourceFromBiome(c.biome, *map_._random);
    }
  }
  // Without hooks the record keeps its resource type, but no object is placed for it.
  const bool placeResource = hex->resourceType != game::ResourceTypeEnum::None && world_.hooks;
  // Water ends here: it takes no rotation from the mountain stream and gets no surface or trees.
  if (IsWater(c.biome)) {
    if (placeResource) world_.hooks->PlaceResource(*hex);
    if (!beach_) BuildCoastPieces(c, center);
    return;
  }
  if (placeResource) world_.hooks->PlaceResource(*hex);
  // Drawn for flat land as well, so that this draw happens once per land hex whatever its biome.
  const float rotation = RandomMountain(map_).NextFloatRange(0.0f, 360.0f);

  if (c.biome == BiomeEnum::Hill) {
    GenerateMountainHill(map_, last_, lists_, center, level_, world_.hillHeight.get(), c, rotation);
    // Counted at the content level, whatever number of vertices the hill really added at level_.
    budgetVertices_ += ReliefLattice::VertexCount(kContentTessellationLevel);
  } else if (c.biome == BiomeEnum::Mountain) {
    BuildMountain(*hex, c, center, rotation);
  } else {
    BuildFlat(*hex, c, center);
  }
  // Reads the biome after the relief step, which may have turned a mountain into plain.
  BuildTrees(*hex, c, center);
}

void IslandBuilder::BuildFlat(HexData& hex, Center& c, const glm::vec3& center) {
  if (!beach_) MakeHexVertices(hex, metrics_, center, 6);
  if (!hex.vertices[6]) hex.vertices.Make(6, center, &hex);
  hex.vertexIndex = c.vertexIndex = AddFlatHex(lists_, last_, metrics_, center, c);
  budgetVertices_ += 7;
}

void IslandBuilder::BuildMountain(HexData& hex, Center& c, const glm::vec3& center, float rotation) {
  const GameObject* templ =
      param_.bumpMapping && world_.mountainBumpObject ? world_.mountainBumpObject : world_.mountainObject;
  auto mesh =
      GenerateMountain(map_, 0.0f, level_, world_.mountainHeight.get(), c, rotation, param_.bumpMapping);
  c.vertexIndex = mountain_.vertices;
  const int budget = ReliefLattice::VertexCount(kContentTessellationLevel);
  if (mountainBudget_ + budget < kMaxMeshVertices) {
    // Merged: the stamp only tells where an object of its own would have put the mesh.
    mountainBudget_ += budget;
    mountain_.vertices += mesh->vertexCount();
    GameObject* object = Made(mountainStamp_, templ, "Mountain", metrics_.BoxOrigin(center));
    const glm::mat4 place = PlacedMatrix(mountainStamp_, metrics_.BoxOrigin(center));
    if (mountain_.stamped.empty())
      mountain_.stampedMaterial = object->GetComponent<MeshRenderer>()->material();
    mountain_.stamped.emplace_back(std::move(mesh), place);
    merged_.insert(&c);
    if (beach_) map_.hexMountains.push_back(&hex);
    return;
  }
  if (!beach_) {
    // Kept as an object of its own, outside the merged mesh and the weld.
    GameObject* object = FromTemplate(templ, "Mountain", metrics_.BoxOrigin(center));
    object->GetComponent<MeshFilter>()->mesh = std::move(mesh);
    Adopt(object, glm::vec3(0.0f));
    engine::Log::Info("Mountains with more than 64000 vertices");
    return;
  }
  flattened_ = true;
  hex.SetBiome(BiomeEnum::Plain);
  c.biome = BiomeEnum::Plain;
  BuildFlat(hex, c, center);
}

void IslandBuilder::BuildTrees(HexData& hex, Center& c, const glm::vec3& center) {
  const bool forest = c.biome == BiomeEnum::Forest;
  if (!forest && c.biome != BiomeEnum::Jungle) return;
  if (!beach_ && world_.isDebug) return;
  Group& group = forest ? forest_ : jungle_;
  Stamp& stamp = forest ? forestStamp_ : jungleStamp_;
  const glm::vec3 corner{center.x - metrics_._tile_w_med, 0.2f, center.z - metrics_._tile_s};
  GameObject* object =
      Made(stamp, forest ? world_.forestObject : world_.jungleObject, forest ? "Forest" : "Jungle", corner);
  auto* trees = object->GetComponent<TreeCreator>();
  if (!trees) trees = object->AddComponent<TreeCreator>();
  trees->forests = forest ? world_.forests : world_.jungles;
  trees->rects = forest ? world_.forestRects : world_.jungleRects;
  trees->forestTexture = forest ? world_.forestTexture : world_.jungleTexture;
  trees->minX = 0;
  trees->minZ = 0;
  trees->maxX = metrics_._tile_w;
  trees->maxZ = metrics_._tile_height;
  trees->nbTrees = param_.nbTrees;
  // From the island's saved seeds and the hex's place: a reload draws the same trees.
  trees->seed = map_._seed ^ (map_._islandSeed * 2654435761u) ^
                (static_cast<uint32_t>(hex.position.x) * 73856093u) ^
                (static_cast<uint32_t>(hex.position.y) * 19349663u);
  trees->nbBillBoards = param_.nbBillBoards;
  if (beach_) {
    trees->createShadow = param_.shadow;
    trees->shadowTexture = world_.treeShadowTexture;
  }
  if (beach_ && !custom_) {
    switch (param_.nbTrees / 6) {
      case 1:
        trees->minDistanceCollision = 15;
        trees->ratio1 = 64;
        break;
      case 2:
        trees->minDistanceCollision = 15;
        trees->ratio1 = 80;
        break;
      case 3:
        trees->minDistanceCollision = 10;
        trees->ratio1 = 96;
        break;
      case 4:
        trees->minDistanceCollision = 10;
        trees->ratio1 = 112;
        break;
      case 5:
        trees->minDistanceCollision = 5;
        trees->ratio1 = 128;
        break;
      default:
        break;
    }
  }
  // The trees are laid out in the hex's own frame: the stamp is put in place only when there is
  // something to carry into the group.
  const int count = trees->CreateMixedForest();
  std::shared_ptr<engine::Mesh> mesh = std::move(object->GetComponent<MeshFilter>()->mesh);
  glm::mat4 place(1.0f);
  if (count > 0) {
    place = PlacedMatrix(stamp, corner);
  } else {
    mesh.reset();
  }
  if (group.vertices + count >= kMaxMeshVertices) StartNewGroup(group);
  hex.forestjungleObject = group.object;
  hex.forestjungleStartVertex = group.vertices;
  hex.forestjungleNbVertices = count;
  if (group.stamped.empty()) group.stampedMaterial = object->GetComponent<MeshRenderer>()->material();
  group.stamped.emplace_back(std::move(mesh), place);
  group.vertices += count;
}

void IslandBuilder::BuildCoastPieces(Center& c, const glm::vec3& center) {
  if (world_.isDebug || !world_.coast) return;
  for (int k = 0; k < 6; ++k) {
    // The marks were set by GetCoasts: side k of this water hex touches land.
    if (!c.isCoast[k]) continue;
    GameObject* piece = scene().Instantiate(*world_.coast, center, glm::quat(1, 0, 0, 0));
    // Checked before the piece is added, so a group holds at most coastCapacity_ pieces.
    if (static_cast<int>(coast_.pending.size()) >= coastCapacity_) StartNewGroup(coast_);
    coast_.pending.push_back(piece);
    const CoastSide& side = kCoastSides[k];
    // The piece starts at the hex's centre and is moved to the middle of its side. On side 1 that
    // is half a width to the right and nothing along z.
    Adopt(piece, {metrics_._tile_w_med * side.dx, -0.4f, metrics_._tile_s * side.dz});
    piece->transform().SetRotation(engine::Euler(0.0f, side.angle, 0.0f));
  }
}

void IslandBuilder::DiscardTry() {
  lists_.Clear();
  // The next try makes its own records; those of this one stay listed, as they were before any beach.
  if (ahead_) ClearBeachMarks(map_, ahead_->hexes);
  ahead_.reset();
  for (Group* group : {&forest_, &jungle_, &mountain_, &coast_}) {
    for (GameObject* object : group->pending) scene().DestroyImmediate(object);
    group->pending.clear();
    group->stamped.clear();
    group->stampedMaterial.reset();
    if (group->object) group->object->GetComponent<MeshFilter>()->mesh.reset();
  }
  for (const auto& hex : map_.lstHexes) {
    if (hex->resourceObject) scene().DestroyImmediate(hex->resourceObject);
    hex->resourceObject = nullptr;
  }
  map_.hexMountains.clear();
  // Groups that filled up during the try; the current ones stay.
  std::vector<GameObject*> stale;
  for (engine::Transform* child : island_.transform().children()) {
    GameObject& object = child->gameObject();
    if (&object == forest_.object || &object == jungle_.object || &object == mountain_.object ||
        &object == coast_.object)
      continue;
    const std::string& name = object.name();
    const bool group = name.find("AllJungle") != std::string::npos ||
                       name.find("AllForest") != std::string::npos ||
                       name.find("AllMountain") != std::string::npos ||
                       (!beach_ && name.find("AllCoast") != std::string::npos);
    if (group) stale.push_back(&object);
  }
  for (GameObject* object : stale) scene().DestroyImmediate(object);
}

void IslandBuilder::Finish() {
  if (!terrainAhead_) FillMesh(*terrain_, std::move(lists_));
  if (param_.bumpMapping && !terrainAhead_) {
    CreateTangents(*terrain_);
    terrain_->RecalculateNormals();
  }
  if (!beach_) Merge(coast_);
  Merge(forest_);
  Merge(jungle_);
  DropStamps();
  const bool mountains = !mountain_.pending.empty() || !mountain_.stamped.empty();
  Merge(mountain_);
  // The level itself, not its magnitude: a negative level gets no weld.
  if (mountains && level_ > 1)
    if (auto& mesh = mountain_.object->GetComponent<MeshFilter>()->mesh)
      WeldMountains(map_, *mesh, level_, [this](const Center& c) { return merged_.count(&c) > 0; });
  if (beach_) DrawBeach();
}

// The worker's beach when it drew it from this very try's records and biomes, else drawn here.
void IslandBuilder::DrawBeach() {
  const float resolution = BeachResolution(world_.param);
  if (ahead_ && ahead_->beachMade && allAhead_ && !flattened_ && ahead_->beachResolution == resolution &&
      ahead_->bumped == param_.bumpMapping) {
    AddBeachObjects(island_, world_, std::move(ahead_->coasts));
    return;
  }
  if (ahead_ && ahead_->beachMade) ClearBeachMarks(map_, ahead_->hexes);
  std::vector<CoastMeshData> coasts = BeachBuilder(map_, resolution).GenerateBeach();
  AddBeachObjects(island_, world_, CoastMeshes(coasts, param_.bumpMapping));
}

std::shared_ptr<engine::Mesh> IslandBuilder::BuildCustom(const std::vector<CustomMapHex>& tiles) {
  custom_ = true;
  map_.parent = islandComponent_;
  // Both streams start from the island's seeds here, because a drawn map doesn't go through
  // Generate.
  map_._random = std::make_unique<utils::Random>(map_._seed);
  map_._randomMountain = std::make_unique<utils::Random>(map_._islandSeed);
  map_.lstBorders.clear();
  metrics_ = MetricsOf(map_);
  const int W = world_.worldHexWidth, H = world_.worldHexHeight;
  map_.width = W;
  map_.height = H;
  map_.centersCoord.assign(static_cast<size_t>(W),
                           std::vector<std::shared_ptr<Center>>(static_cast<size_t>(H)));
  map_.ptHexes.assign(static_cast<size_t>(W), std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(H)));
  map_.centers.clear();
  map_.lstHexes.clear();
  forest_.object = NewGroup(forest_.name);
  jungle_.object = NewGroup(jungle_.name);
  mountain_.object = NewGroup(mountain_.name);
  // Starting values that real tiles narrow or widen. With no tiles the box runs from 127 to at
  // most 1, so it is empty and no hex is built.
  int minX = 128, minY = 128, maxX = 0, maxY = 0;
  for (const CustomMapHex& t : tiles) {
    if (t.x < 0 || t.y < 0 || t.x >= W || t.y >= H) continue;  // checked by the readers
    auto c = std::make_shared<Center>();
    c->biome = t.biome;
    c->x = t.x;
    c->y = t.y;
    c->point = {static_cast<float>(t.x), static_cast<float>(t.y)};
    // A place listed twice keeps the centre of its last entry.
    map_.centersCoord[static_cast<size_t>(t.x)][static_cast<size_t>(t.y)] = c;
    minX = std::min(minX, t.x);
    minY = std::min(minY, t.y);
    maxX = std::max(maxX, t.x);
    maxY = std::max(maxY, t.y);
  }
  const auto ocean = [](int x, int y) {
    auto c = std::make_shared<Center>();
    c->biome = BiomeEnum::Ocean;
    c->x = x;
    c->y = y;
    c->point = {static_cast<float>(x), static_cast<float>(y)};
    return c;
  };
  // The box round the listed hexes, one hex wider on each side within the world.
  const int boxMinX = std::max(0, minX - 1), boxMaxX = std::min(W - 1, maxX + 1);
  const int boxMinY = std::max(0, minY - 1), boxMaxY = std::min(H - 1, maxY + 1);
  for (int y = boxMinY; y <= boxMaxY; ++y)
    for (int x = boxMinX; x <= boxMaxX; ++x) {
      // A reference into the grid, so the ocean centre made for an unlisted place is stored there
      // as well as in the list of centres.
      auto& c = map_.centersCoord[static_cast<size_t>(x)][static_cast<size_t>(y)];
      if (!c) c = ocean(x, y);
      auto hex = std::make_shared<HexData>(x, y, &map_, HexTypeEnum::SevenVertices, c->biome);
      hex->island = islandComponent_;
      // Hexes and centres are added in the same order, row by row, which is also the order in
      // which the terrain is built and the random numbers are drawn.
      map_.lstHexes.push_back(hex);
      map_.centers.push_back(c);
      map_.ptHexes[static_cast<size_t>(x)][static_cast<size_t>(y)] = hex;
    }
  TerrainWorld::CustomFillers own;
  // The world's fillers are reused while the size matches. Without them a local set serves, and
  // the shared pointers copied into ptHexes keep its records alive after this function.
  TerrainWorld::CustomFillers& fillers = world_.customFillers ? *world_.customFillers : own;
  if (fillers.width != W || fillers.height != H) {
    fillers.width = W;
    fillers.height = H;
    fillers.grid.assign(static_cast<size_t>(W),
                        std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(H)));
    for (int x = 0; x < W; ++x)
      for (int y = 0; y < H; ++y)
        fillers.grid[static_cast<size_t>(x)][static_cast<size_t>(y)] =
            std::make_shared<HexData>(x, y, nullptr, HexTypeEnum::SevenVertices, BiomeEnum::Ocean);
  }
  // Gives each place in the world a record and a centre, so that look-ups beyond the box find
  // ocean instead of null.
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) {
      auto& hex = map_.ptHexes[static_cast<size_t>(x)][static_cast<size_t>(y)];
      if (!hex) hex = fillers.grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
      auto& c = map_.centersCoord[static_cast<size_t>(x)][static_cast<size_t>(y)];
      if (!c) c = ocean(x, y);
      // Set for the whole grid before the neighbour look-ups below.
      c->isOdd = y % 2 != 0;
    }
  // Marks coasts from the water's side: a water centre with land across side k gets that side
  // marked. Off the map GetCenter may give null, which counts as no land.
  for (const auto& c : map_.centers) {
    if (!IsWater(c->biome)) continue;
    for (int k = 0; k < 6; ++k) {
      const HexPoint p = c->GetNeighbor(k);
      const Center* n = map_.GetCenter(p.x, p.y);
      c->isCoast[k] = n && !IsWater(n->biome);
      if (c->isCoast[k]) c->coast = true;
    }
  }
  // Comes after the biomes of the whole grid are set, since splatting is done centre by centre.
  SetTextureSplattingForCustomMap(map_);
  size_t partStart = 0;
  for (size_t i = 0; i < map_.lstHexes.size(); ++i) {
    // Checked between hexes, so a hex is never split over two meshes; a part may exceed the limit
    // by what its last hex added.
    if (lists_.VertexCount() > kMaxMeshVertices - 1) {
      // The part holds the hexes from partStart up to, but not including, i; hex i opens the next
      // one.
      CutPart(partStart, i);
      partStart = i;
    }
    HexData& hex = *map_.lstHexes[i];
    const int x = hex.position.x, y = hex.position.y;
    BuildHexTerrain(x, y, hex, *map_.centersCoord[static_cast<size_t>(x)][static_cast<size_t>(y)]);
  }
  // Hexes since the last cut lie in the main terrain mesh; the earlier ones already point at their
  // parts.
  for (size_t i = partStart; i < map_.lstHexes.size(); ++i) map_.lstHexes[i]->meshFilter = terrain_.get();
  Finish();
  // The open ocean beyond the box served the coasts and the beach only; GetCenter makes such a
  // centre again when one is asked for.
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y)
      if (x < boxMinX || x > boxMaxX || y < boxMinY || y > boxMaxY)
        map_.centersCoord[static_cast<size_t>(x)][static_cast<size_t>(y)].reset();
  return terrain_;
}

// The terrain so far becomes a "PartIsland" child; the hexes it holds point at its mesh.
void IslandBuilder::CutPart(size_t from, size_t to) {
  auto mesh = std::make_shared<engine::Mesh>();
  // Copied, not moved: the lists go on being used for the next part and are emptied below.
  FillMesh(*mesh, lists_);
  if (param_.bumpMapping) {
    CreateTangents(*mesh);
    mesh->RecalculateNormals();
  }
  GameObject* part = scene().CreateGameObject("PartIsland");
  // Parented without keeping the world position, unlike the merged groups: the part's vertices are
  // in the same coordinates as the terrain's.
  part->transform().SetParent(&island_.transform(), false);
  part->AddComponent<MeshFilter>()->mesh = mesh;
  auto* renderer = part->AddComponent<MeshRenderer>();
  // Each part gets its own copy of the island's material, so changing one doesn't change the
  // others.
  if (const auto* own = island_.GetComponent<MeshRenderer>(); own && own->material())
    renderer->SetMaterial(std::make_shared<engine::Material>(*own->material()));
  part->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
  for (size_t i = from; i < to; ++i) map_.lstHexes[i]->meshFilter = mesh.get();
  // Vertex indices start again at zero with the next part, in step with the emptied lists.
  last_ = -1;
  lists_.Clear();
}

// The first try of BuildHex over the records made ahead, for what depends on the map, its streams
// and the inputs alone: the resource rolls, the flat hexes' lists, the hills and the mountains'
// meshes. Nothing is kept when the try would not fit its budgets or would flatten a mountain;
// the records then get no resources, and the streams stand where they were in every case.
void LayOutTerrainAhead(HexMap& map, BeachTerrainAhead& ahead, int n, const HexMetrics& metrics,
                        const TerrainAheadInputs& in) {
  if (!map._random || !map._randomMountain || map.width != n || ahead.hexes.size() != map.centers.size())
    return;
  const HexWorldParam& param =
      in.param ? *in.param : ParamOr(map.world ? map.world->worldParam.get() : nullptr);
  const game::GameData* data = in.gameData ? in.gameData : game::GameData::instance;
  BeachTerrainAhead::Terrain t;
  t.level = in.tessellationLevel;
  t.mountainHeight = in.mountainHeight;
  t.hillHeight = in.hillHeight;
  t.gameData = data;
  t.resourcesAmount = param.resourcesAmount;
  t.bumped = param.bumpMapping;
  utils::Random& random = *map._random;
  utils::Random& looks = *map._randomMountain;
  t.randomBefore = random.seed;
  t.mountainBefore = looks.seed;
  t.biomes.reserve(map.centers.size());
  MeshLists lists;
  const int content = ReliefLattice::VertexCount(kContentTessellationLevel);
  int mountainVertices = 0;
  bool fits = true;
  for (int y = 0; y < n && fits; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y * n + x);
      Center& c = *map.centers[i];
      HexData& hex = *ahead.hexes[i];
      t.biomes.push_back(c.biome);
      const uint32_t roll = random.NextUIntRange(0, 100);
      if (static_cast<int64_t>(roll) < param.resourcesAmount && data)
        hex.resourceType = data->GetResourceFromBiome(c.biome, random);
      if (IsWater(c.biome)) continue;
      const float rotation = looks.NextFloatRange(0.0f, 360.0f);
      const glm::vec3 center = metrics.Center(x, y);
      if (c.biome == BiomeEnum::Hill) {
        GenerateMountainHill(map, t.last, lists, center, t.level, t.hillHeight.get(), c, rotation);
        t.budgetVertices += content;
      } else if (c.biome == BiomeEnum::Mountain) {
        if (t.mountainBudget + content >= kMaxMeshVertices) {
          fits = false;
          break;
        }
        auto mesh = GenerateMountain(map, 0.0f, t.level, t.mountainHeight.get(), c, rotation, t.bumped);
        c.vertexIndex = mountainVertices;
        mountainVertices += mesh->vertexCount();
        t.mountainBudget += content;
        t.mountains.push_back(std::move(mesh));
      } else {
        // Its centre vertex comes with its corners.
        hex.vertexIndex = c.vertexIndex = AddFlatHex(lists, t.last, metrics, center, c);
        t.budgetVertices += 7;
      }
    }
  t.randomAfter = random.seed;
  t.mountainAfter = looks.seed;
  random.seed = t.randomBefore;
  looks.seed = t.mountainBefore;
  if (!fits || t.budgetVertices >= kMaxMeshVertices) {
    for (const auto& hex : ahead.hexes) hex->resourceType = game::ResourceTypeEnum::None;
    return;
  }
  t.mesh = std::make_shared<engine::Mesh>();
  FillMesh(*t.mesh, std::move(lists));
  if (t.bumped) {
    CreateTangents(*t.mesh);
    t.mesh->RecalculateNormals();
  }
  ahead.terrain = std::move(t);
}

}  // namespace

void ShareTerrainAheadInputs(const HexWorld* world, std::optional<TerrainAheadInputs> inputs) {
  SharedTerrainInputs& shared = TerrainInputs();
  std::lock_guard lock(shared.mutex);
  if (inputs)
    shared.byWorld[world] = std::move(*inputs);
  else
    shared.byWorld.erase(world);
}

bool TerrainMadeAhead(const HexMap& map) {
  const auto* ahead = dynamic_cast<const BeachTerrainAhead*>(map.preparedTerrain.get());
  return ahead && ahead->terrain;
}

void PrepareBeachHexRecords(HexMap& map) {
  const int n = SquareSide(map.centers.size());
  const HexMetrics metrics = MetricsOf(map);
  auto ahead = std::make_unique<BeachTerrainAhead>();
  ahead->hexes.assign(map.centers.size(), nullptr);
  const auto records = [&hexes = ahead->hexes, &map, n](int from, int to) {
    if (to <= from || n <= 0) return;
    const auto block = std::make_shared<RecordBlock>(static_cast<size_t>(to - from) * static_cast<size_t>(n));
    for (int y = from; y < to; ++y)
      for (int x = 0; x < n; ++x) {
        const size_t i = static_cast<size_t>(y * n + x);
        hexes[i] = RecordBlock::Make(block, x, y, &map, map.centers[i]->biome);
      }
  };
  const auto corners = [&hexes = ahead->hexes, &metrics, n](int from, int to) {
    for (int y = from; y < to; ++y)
      for (int x = 0; x < n; ++x) {
        HexData& hex = *hexes[static_cast<size_t>(y * n + x)];
        const glm::vec3 center = metrics.Center(x, y);
        MakeHexVertices(hex, metrics, center, 6);
        // A flat hex's centre (a mountain over the budget gets its own when it is flattened).
        if (!IsWater(hex.biome) && hex.biome != BiomeEnum::Hill && hex.biome != BiomeEnum::Mountain)
          hex.vertices.Make(6, center, &hex);
      }
  };
  // A large map's records, corners, terrain layout and beach are most of its island's wait, and
  // the other island workers are mostly idle by then: they are made in pieces on whichever of
  // them are free. The records come first, in bands of rows. Then, side by side: each band's
  // corners, the terrain laid out ahead and the beach. Each record's corners are its own; the
  // layout and the beach read the records and the polygons and write fields of them the others
  // do not touch, and each keeps its own order of draws.
  const bool share = n >= 2 * kRowsPerBand;
  const int bands = share ? n / kRowsPerBand : 1;
  const auto run = [share](int count, const std::function<void(int)>& piece) {
    if (share)
      IslandPool::Share(count, piece);
    else
      for (int i = 0; i < count; ++i) piece(i);
  };
  run(bands, [&](int b) { records(n * b / bands, n * (b + 1) / bands); });
  const HexWorldParam& param = ParamOr(map.world ? map.world->worldParam.get() : nullptr);
  const float resolution = param.beachResolution;
  // The beach as the terrain draws it after its hexes, from the same records, coasts and biomes.
  const auto beach = [&] {
    if (!(resolution > 0.0f)) return;
    GetCoasts(map);
    ahead->coastsFound = true;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (static_cast<size_t>(x) < map.ptHexes.size() && static_cast<size_t>(y) < map.ptHexes[x].size())
          map.ptHexes[x][y] = ahead->hexes[static_cast<size_t>(y * n + x)];
    BeachBuilder builder(map, resolution, true);
    std::vector<CoastMeshData> coasts = builder.GenerateBeach();
    ahead->beachMade = !builder.warned();
    ahead->beachResolution = resolution;
    if (ahead->beachMade) {
      ahead->bumped = param.bumpMapping;
      ahead->coasts = CoastMeshes(coasts, ahead->bumped);
    } else {
      ClearBeachMarks(map, ahead->hexes);
    }
    for (auto& column : map.ptHexes) std::fill(column.begin(), column.end(), nullptr);
  };
  const std::optional<TerrainAheadInputs> inputs = TerrainInputsOf(map.world);
  // The beach first: it takes longest.
  run(2 + bands, [&](int piece) {
    if (piece == 0)
      beach();
    else if (piece == 1) {
      if (inputs) LayOutTerrainAhead(map, *ahead, n, metrics, *inputs);
    } else {
      const int b = piece - 2;
      corners(n * b / bands, n * (b + 1) / bands);
    }
  });
  map.preparedTerrain = std::move(ahead);
}

// Marks the sides of water hexes that touch land. It only sets marks and never clears them, so it
// expects a map whose marks are fresh.
void GetCoasts(HexMap& map) {
  const int n = map.width;
  const auto at = [&](int col, int row) -> Center* {
    if (col < 0 || row < 0 || col >= n || row >= n) return nullptr;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(n) + static_cast<size_t>(col);
    return index < map.centers.size() ? map.centers[index].get() : nullptr;
  };
  // Land on the outermost ring is passed over; water there is still marked from the land inside
  // it.
  for (int r = 1; r <= n - 2; ++r) {
    for (int q = 1; q <= n - 2; ++q) {
      const Center* c = at(q, r);
      if (!c || IsWater(c->biome)) continue;
      for (int d = 0; d < 6; ++d) {
        const HexPoint p = c->GetNeighbor(d);
        // Side d of the land is the opposite side of the water: water to the right of land, d = 1,
        // is marked on its left, side 4.
        if (Center* w = at(p.x, p.y); w && IsWater(w->biome)) w->isCoast[(d + 3) % 6] = true;
      }
    }
  }
}

void SetTextureSplattingForCustomMap(HexMap& map) {
  for (size_t i = 0; i < map.centers.size(); ++i)
    if (map.centers[i]) map.SplatCenter(*map.centers[i]);
}

void GenerateBeach(HexMap& map, GameObject& islandObject, const TerrainWorld& world) {
  std::vector<CoastMeshData> coasts = BeachBuilder(map, BeachResolution(world.param)).GenerateBeach();
  AddBeachObjects(islandObject, world, CoastMeshes(coasts, ParamOr(world.param).bumpMapping));
}

std::shared_ptr<engine::Mesh> GenerateMapWithBeach(HexMap& map, GameObject& islandObject, HexIsland* island,
                                                   const TerrainWorld& world) {
  return IslandBuilder(map, islandObject, island, world, true).Build();
}

std::shared_ptr<engine::Mesh> GenerateMap(HexMap& map, GameObject& islandObject, HexIsland* island,
                                          const TerrainWorld& world) {
  return IslandBuilder(map, islandObject, island, world, false).Build();
}

std::shared_ptr<engine::Mesh> GenerateCustomMap(HexIsland& island, float tile_size,
                                                const TerrainWorld& world) {
  if (!island.hexMap) island.hexMap = std::make_unique<HexMap>();
  HexMap& map = *island.hexMap;
  const HexMetrics m = HexMetrics::FromSize(tile_size);
  // The map's measures have to be in place before BuildCustom, which asks MetricsOf for them at
  // its start.
  map._tile_s = m._tile_s;
  map._tile_s_med = m._tile_s_med;
  map._tile_w = m._tile_w;
  map._tile_w_med = m._tile_w_med;
  map._tile_h_75 = m._tile_h_75;
  map._tile_height = m._tile_height;
  map.world = island.hexWorld;
  map._seed = island.seed;
  map._islandSeed = island.islandSeed;
  // Zero offsets, because the tiles are given in world coordinates and the grid spans the whole
  // world.
  map.offset = glm::vec2(0.0f);
  map.hexOffset = HexPoint(0, 0);
  // The parser gets the longer side as its only limit, so in a world that isn't square BuildCustom
  // still has to skip tiles beyond the shorter one.
  const auto tiles = ParseIslandTiles(island.mapTiles, std::max(world.worldHexWidth, world.worldHexHeight));
  return IslandBuilder(map, island.gameObject(), &island, world, true).BuildCustom(tiles);
}

}  // namespace tarnwick::shared::hex
