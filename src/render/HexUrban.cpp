/*
 * Maintains one flat mesh for one kind of improvement and picks each tile's picture by which
 * neighbours are improved. AddUrban and RemoveUrban edit copies of the mesh lists, refresh the
 * same-kind neighbours in those copies, and store them only once that has succeeded. Neighbours of
 * other kinds are collected on the way and passed to urbanHelper last. The order of _hexVertices
 * is the order of the blocks in the mesh, so the two must change together.
 */
#include "render/HexUrban.h"

#include <algorithm>
#include <stdexcept>

#include "model/HexWorld.h"
#include "render/UrbanHelper.h"

namespace tarnwick::shared::hex {

using game::UrbanImprovementTypeEnum;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// True even for an improvement of type None, which GetValueFromHexData rules out itself. A null
// neighbour counts as having none.
bool HasUrban(const HexData* hex) { return hex && hex->urbanImprovement; }

}  // namespace

// The hex's own improvement plays no part, and a neighbour of another kind counts too, so
// different kinds join up. Improved neighbours 0 and 3 give 1 + 8 = 9.
int HexUrban::GetValueFromHexData(const HexData& hex) {
  int value = 0;
  for (int k = 0; k < 6; ++k) {
    const HexData* n = hex.neighbors[static_cast<size_t>(k)];
    if (HasUrban(n) && n->urbanImprovement->type != UrbanImprovementTypeEnum::None) value |= 1 << k;
  }
  return value;
}

glm::vec2 HexUrban::GetUVFromValue(int value) {
  if (value < 0 || value > 63)
    throw std::out_of_range("HexUrban::GetUVFromValue: mask " + std::to_string(value));
  // The low three bits choose the column, the high three the row: 9 gives (0.125, 0.125) and 63
  // gives (0.875, 0.875).
  return {static_cast<float>(value % 8) * 0.125f, static_cast<float>(value / 8) * 0.125f};
}

void HexUrban::Init() {
  HexWorld* world = HexWorld::instance;
  _tile_s = world->hexSize;
  _tile_w = (_tile_s * 2.0f) * 0.8660254f;
  _tile_w_med = _tile_w * 0.5f;
  _tile_s_med = _tile_s * 0.5f;
  _uv[0] = {_halfUV, _fullUV};
  _uv[1] = {_fullUV, _halfUV + _qutUV};
  _uv[2] = {_fullUV, _qutUV};
  _uv[3] = {_halfUV, 0.0f};
  _uv[4] = {0.0f, _qutUV};
  _uv[5] = {0.0f, _halfUV + _qutUV};

  _mesh = std::make_shared<engine::Mesh>();
  if (!meshFilter) {
    meshFilter = GetComponent<engine::MeshFilter>();
    if (!meshFilter) meshFilter = gameObject().AddComponent<engine::MeshFilter>();
  }
  meshFilter->mesh = _mesh;

  // Sized to the world at first use and not resized afterwards, which is why AddUrban checks its
  // bounds again.
  _hexes.assign(static_cast<size_t>(world->worldHexWidth()),
                std::vector<HexData*>(static_cast<size_t>(world->worldHexHeight()), nullptr));
  _hexVertices.clear();
  _initialised = true;
}

int HexUrban::BlockOf(const std::vector<HexData*>& blocks, const HexData* hex) {
  auto it = std::find(blocks.begin(), blocks.end(), hex);
  if (it == blocks.end())
    throw std::out_of_range("HexUrban: hex " + hex->worldPosition.ToSimpleString() + " is not in this mesh");
  return static_cast<int>(it - blocks.begin());
}

void HexUrban::WriteUVs(std::vector<glm::vec2>& uvs, int block, const HexData& hex) const {
  const glm::vec2 cell = GetUVFromValue(GetValueFromHexData(hex));
  for (int v = 0; v < 6; ++v) uvs.at(static_cast<size_t>(block * 6 + v)) = cell + _uv[v];
}

void HexUrban::RefreshNeighbours(const HexData& hex, const std::vector<HexData*>& blocks,
                                 std::vector<glm::vec2>& uvs, OtherKinds& others) const {
  for (HexData* n : hex.neighbors) {
    if (!HasUrban(n)) continue;
    const UrbanImprovementTypeEnum type = n->urbanImprovement->type;
    if (type == urbanType) {
      WriteUVs(uvs, BlockOf(blocks, n), *n);
      continue;
    }
    // Grouped by kind so that urbanHelper gets one call per kind with all of its hexes.
    auto kind = std::find_if(others.begin(), others.end(), [&](const auto& o) { return o.first == type; });
    if (kind == others.end()) kind = others.insert(others.end(), {type, {}});
    kind->second.push_back(n);
  }
}

void HexUrban::NotifyOthers(const OtherKinds& others) {
  if (!urbanHelper) return;
  for (const auto& [type, hexes] : others) urbanHelper->UpdateUrban(type, hexes);
}

void HexUrban::AddUrban(int x, int y) {
  HexWorld* world = HexWorld::instance;
  if (!world) return;
  if (!_initialised) Init();
  HexData* hex = world->GetHexData(x, y);
  if (!hex || !hex->urbanImprovement || hex->urbanImprovement->type != urbanType) return;
  // The world may have been replaced by a larger one since this mesh was set up.
  if (static_cast<size_t>(x) >= _hexes.size() ||
      static_cast<size_t>(y) >= _hexes[static_cast<size_t>(x)].size())
    return;
  HexData*& slot = _hexes[static_cast<size_t>(x)][static_cast<size_t>(y)];
  if (slot) return;

  std::vector<glm::vec3> vertices = _mesh->vertices();
  std::vector<glm::vec2> uvs = _mesh->uv();
  std::vector<glm::vec3> normals = _mesh->normals();
  std::vector<int> triangles = _mesh->triangles();
  const int n = static_cast<int>(vertices.size());
  const glm::vec3 c = world->HexToPixel3(x, y);
  vertices.push_back({c.x, _height, c.z + _tile_s});
  vertices.push_back({c.x + _tile_w_med, _height, c.z + _tile_s_med});
  vertices.push_back({c.x + _tile_w_med, _height, c.z - _tile_s_med});
  vertices.push_back({c.x, _height, c.z - _tile_s});
  vertices.push_back({c.x - _tile_w_med, _height, c.z - _tile_s_med});
  vertices.push_back({c.x - _tile_w_med, _height, c.z + _tile_s_med});
  for (int t : {0, 1, 2, 2, 3, 0, 3, 5, 0, 3, 4, 5}) triangles.push_back(n + t);
  normals.resize(vertices.size(), kUp);
  uvs.resize(vertices.size());
  WriteUVs(uvs, n / 6, *hex);

  OtherKinds others;
  // Throws when a same-kind neighbour has no block. Only local copies have been touched so far, so
  // the mesh, the slot and the block order stay as they were.
  RefreshNeighbours(*hex, _hexVertices, uvs, others);

  slot = hex;
  _hexVertices.push_back(hex);
  // Vertices go in before triangles because the new indices point past the end of the old vertex
  // list. RemoveUrban, which shrinks the lists, stores them the other way round.
  _mesh->SetVertices(std::move(vertices));
  _mesh->SetTriangles(std::move(triangles));
  _mesh->SetUV(std::move(uvs));
  _mesh->SetNormals(std::move(normals));
  NotifyOthers(others);
}

void HexUrban::RemoveUrban(HexData& hex) {
  // Has to come before the mesh is read: until the first AddUrban the block list is empty and
  // _mesh is null, and this lookup throws first.
  const int block = BlockOf(_hexVertices, &hex);
  std::vector<glm::vec3> vertices = _mesh->vertices();
  std::vector<glm::vec2> uvs = _mesh->uv();
  std::vector<glm::vec3> normals = _mesh->normals();
  std::vector<int> triangles = _mesh->triangles();
  const auto v0 = static_cast<std::ptrdiff_t>(block) * 6;
  const auto t0 = static_cast<std::ptrdiff_t>(block) * 12;
  vertices.erase(vertices.begin() + v0, vertices.begin() + v0 + 6);
  uvs.erase(uvs.begin() + v0, uvs.begin() + v0 + 6);
  normals.erase(normals.begin() + v0, normals.begin() + v0 + 6);
  triangles.erase(triangles.begin() + t0, triangles.begin() + t0 + 12);
  // Later blocks slide down by one. Removing block 1 drops vertices 6 to 11 and triangle entries
  // 12 to 23; block 2's indices 12 to 17 then become 6 to 11.
  for (auto it = triangles.begin() + t0; it != triangles.end(); ++it) *it -= 6;

  std::vector<HexData*> blocks = _hexVertices;
  blocks.erase(blocks.begin() + block);

  // Neighbour masks must no longer count this hex; put it back if a refresh finds the mesh inconsistent.
  auto previous = hex.urbanImprovement.value();
  hex.SetUrbanImprovement(nullptr);
  OtherKinds others;
  try {
    RefreshNeighbours(hex, blocks, uvs, others);
  } catch (...) {
    hex.SetUrbanImprovement(std::move(previous));
    throw;
  }

  _hexVertices = std::move(blocks);
  const HexPoint& p = hex.worldPosition;
  // Frees the cell for a later AddUrban, which ignores a hex whose slot is filled.
  if (p.x >= 0 && p.y >= 0 && static_cast<size_t>(p.x) < _hexes.size() &&
      static_cast<size_t>(p.y) < _hexes[static_cast<size_t>(p.x)].size())
    _hexes[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)] = nullptr;
  _mesh->SetTriangles(std::move(triangles));
  _mesh->SetVertices(std::move(vertices));
  _mesh->SetUV(std::move(uvs));
  _mesh->SetNormals(std::move(normals));
  NotifyOthers(others);
}

void HexUrban::UpdateUrban(const std::vector<HexData*>& hexesToUpdate) {
  if (hexesToUpdate.empty()) return;
  // Without a mesh the block list is empty too, so the first hex throws in the loop and the null
  // _mesh is not reached below.
  std::vector<glm::vec2> uvs = _mesh ? _mesh->uv() : std::vector<glm::vec2>{};
  for (HexData* hex : hexesToUpdate) {
    if (!hex) throw std::out_of_range("HexUrban::UpdateUrban: no hex");
    WriteUVs(uvs, BlockOf(_hexVertices, hex), *hex);
  }
  // Stored once, after every lookup has succeeded. Other kinds are not notified from here, so a
  // refresh does not spread from mesh to mesh.
  _mesh->SetUV(std::move(uvs));
}

}  // namespace tarnwick::shared::hex
