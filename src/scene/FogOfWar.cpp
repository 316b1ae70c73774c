// Fog of war: one mesh over the world, a hexagon per hex whose corner alpha shows the user's
// view of it, and the per-player grids of network parties.
#include <cmath>

#include "engine/Scene.h"
#include "rules/Player.h"
#include "scene/HexWorld.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::vardo {

using namespace shared::hex;

namespace {

// Keeps the fog mesh in step with what the user may see, by writing each hex's visibility as alpha
// into the mesh vertices at its six corners. FogShape::Make computes the mesh arrays from a Key
// alone, so StartFogOfWarAhead can run it on a worker; CreateFogOfWar takes that result or makes
// its own, and keeps the corner table in fogCorners_. The SetMapVisibility overloads then change
// the hex records and pass a copy of the mesh colours through WriteFogAlpha.
// SetMapVisibilityForParty is separate: it writes a player's own grid and touches neither hexes
// nor mesh.
float AlphaOf(HexVisibility visibility) {
  switch (visibility) {
    case HexVisibility::Hidden:
      return 1.0f;
    case HexVisibility::FogOfWar:
      return 0.5f;
    default:
      return 0.0f;
  }
}

}  // namespace

// What the fog mesh is made of: the world's size and hex metrics decide all of it.
struct HexWorld::FogShape {
  // Everything Make reads has to be in here, since CreateFogOfWar accepts a shape made ahead only
  // if its key is equal. The floats are compared exactly.
  struct Key {
    int width = 0, height = 0;
    float hexSize = 0, tileW = 0, tileWMed = 0, tileSMed = 0;
    glm::vec2 last{0, 0};  // the last hex's centre, which the texture spans
    bool simple = false;
    bool operator==(const Key&) const = default;
  } key;
  std::vector<glm::vec3> vertices, normals;
  std::vector<int> triangles;
  std::vector<glm::vec2> uv;
  std::vector<engine::Color> colors;
  // Six vertex indices per hex, at row * width + column, in the corner order Make uses.
  // WriteFogAlpha looks hexes up by the same formula.
  std::vector<std::array<int, 6>> corners;

  static std::shared_ptr<FogShape> Make(const Key& key);
};

// Runs on a worker when started ahead, so it may read the key but nothing of the world.
std::shared_ptr<HexWorld::FogShape> HexWorld::FogShape::Make(const Key& key) {
  auto shape = std::make_shared<FogShape>();
  shape->key = key;
  const int W = key.width, H = key.height;
  const float size = key.hexSize, w = key.tileW, wMed = key.tileWMed, sMed = key.tileSMed;
  // Corners are shared: each corner point is one vertex, numbered in the order of first use,
  // hexes row by row, corners top, upper right, lower right, bottom, lower left, upper left.
  std::vector<glm::vec3>& vertices = shape->vertices;
  std::vector<int>& triangles = shape->triangles;
  vertices.reserve((static_cast<size_t>(W) * 2 + 2) * (static_cast<size_t>(H) + 1));
  triangles.reserve(static_cast<size_t>(W) * H * 12);
  shape->corners.assign(static_cast<size_t>(W) * H, {});
  // Corner slots per hex, filled from already-built neighbours when they share the corner.
  auto corner = [&](int c, int r) -> std::array<int, 6>& {
    return shape->corners[static_cast<size_t>(r) * W + c];
  };
  // The loop order matters: a hex copies corner indices from its left neighbour and from row r -
  // 1, so both must already be stored.
  for (int r = 0; r < H; ++r)
    for (int c = 0; c < W; ++c) {
      std::array<int, 6> k;
      k.fill(-1);
      const bool odd = (r % 2) != 0;
      // The left hex's upper right is our upper left, its lower right our lower left.
      if (c > 0) {
        const auto& left = corner(c - 1, r);
        k[5] = left[1];
        k[4] = left[2];
      }
      // The row below (r - 1) holds our bottom corners: the hex below-left and below-right.
      if (r > 0) {
        // Odd rows sit half a hex to the right. For column 5 the two hexes below are 4 and 5 from
        // an even row, but 5 and 6 from an odd one.
        const int belowLeft = odd ? c : c - 1, belowRight = odd ? c + 1 : c;
        if (belowLeft >= 0 && belowLeft < W) {
          const auto& bl = corner(belowLeft, r - 1);
          k[3] = bl[1];  // its upper right is our bottom
          k[4] = bl[0];  // its top is our lower left
        }
        if (belowRight >= 0 && belowRight < W) {
          const auto& br = corner(belowRight, r - 1);
          k[3] = br[5];  // its upper left is our bottom
          k[2] = br[0];  // its top is our lower right
        }
      }
      const float x = w * static_cast<float>(c) + wMed * (1.0f + static_cast<float>(r % 2));
      const float z = size * (1.0f + 1.5f * static_cast<float>(r));
      const glm::vec3 points[6] = {{x, 0, z + size}, {x + wMed, 0, z + sMed}, {x + wMed, 0, z - sMed},
                                   {x, 0, z - size}, {x - wMed, 0, z - sMed}, {x - wMed, 0, z + sMed}};
      // Corners still at -1 have no earlier owner and become new vertices. A 1x2 world thus gets 6
      // + 4 = 10 vertices, not 12, as the second hex finds two of its corners in the first.
      for (int i = 0; i < 6; ++i)
        if (k[i] < 0) {
          k[i] = static_cast<int>(vertices.size());
          vertices.push_back(points[i]);
        }
      corner(c, r) = k;
      // Four triangles cover the hexagon, all wound the same way round; a changed index order must
      // keep that.
      triangles.insert(triangles.end(),
                       {k[0], k[1], k[2], k[0], k[2], k[5], k[5], k[2], k[3], k[5], k[3], k[4]});
    }
  const glm::vec2 P = key.last;
  shape->uv.reserve(vertices.size());
  // The centre of the last hex maps to (1, 1), so corners beyond it go slightly above 1. A zero
  // extent gives 0 instead of a division by zero.
  for (const glm::vec3& v : vertices)
    shape->uv.emplace_back(P.x != 0 ? v.x / P.x : 0, P.y != 0 ? v.z / P.y : 0);
  const float tint = key.simple ? 0.0f : 1.0f;
  shape->normals.assign(vertices.size(), glm::vec3(0, 1, 0));
  // Black for simple fog, white otherwise, so that the material's own colours show. Alpha 1 means
  // every hex starts hidden.
  shape->colors.assign(vertices.size(), engine::Color(tint, tint, tint, 1.0f));
  return shape;
}

namespace {

bool SimpleFog(const HexWorldParam& param) { return param.fogOfWar == HexWorldParam::FogOfWarEnum::Simple; }

}  // namespace

void HexWorld::StartFogOfWarAhead() {
  const int W = worldHexWidth(), H = worldHexHeight();
  // One job at a time: a valid future is one CreateFogOfWar has not taken yet. With no pool
  // threads the mesh is left to CreateFogOfWar.
  if (W <= 0 || H <= 0 || fogAhead_.valid() || IslandPool::Threads() <= 0) return;
  const FogShape::Key key{
      W, H, hexSize, _tile_w, _tile_w_med, _tile_s_med, HexToPixel(W - 1, H - 1), SimpleFog(*worldParam)};
  // The key is captured by value, so the job holds no reference to this world.
  fogAhead_ = std::async(std::launch::async, [key] { return FogShape::Make(key); });
}

// The mesh starts fully hidden whatever the hexes say: a visibility set before this call is in the
// hex records but not in the mesh.
void HexWorld::CreateFogOfWar() {
  const int W = worldHexWidth(), H = worldHexHeight();
  if (W <= 0 || H <= 0) return;
  _fogObj = scene().CreateGameObject("FogOfWar", &transform());
  _fogObj->SetLayer(kFogLayer);
  _fogFilter = _fogObj->AddComponent<engine::MeshFilter>();
  auto* renderer = _fogObj->AddComponent<engine::MeshRenderer>();
  const bool simple = SimpleFog(*worldParam);
  // Simple fog gets a plain material of its own and leaves fogMaterial alone, the one whose
  // texture Update scrolls.
  std::shared_ptr<engine::Material> material = !simple && fogMaterial ? fogMaterial : nullptr;
  if (!material) material = std::make_shared<engine::Material>("Fog");
  if (!simple) fogMaterial = material;
  renderer->SetMaterial(material);
  renderer->castShadows = false;
  renderer->receiveShadows = false;

  // Made ahead when the world's size and metrics still are those it was started for.
  const FogShape::Key key{W, H, hexSize, _tile_w, _tile_w_med, _tile_s_med, HexToPixel(W - 1, H - 1), simple};
  // get() waits for the worker if it is still busy and leaves the future invalid, so a later
  // StartFogOfWarAhead can start again.
  std::shared_ptr<FogShape> shape = fogAhead_.valid() ? fogAhead_.get() : nullptr;
  if (!shape || !(shape->key == key)) shape = FogShape::Make(key);
  fogCorners_ = std::move(shape->corners);
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "FogOfWar";
  mesh->SetVertices(std::move(shape->vertices));
  mesh->SetTriangles(std::move(shape->triangles));
  mesh->SetNormals(std::move(shape->normals));
  mesh->SetUV(std::move(shape->uv));
  mesh->SetColors(std::move(shape->colors));
  _fogFilter->mesh = mesh;
  _fogObj->transform().SetLocalPosition({0, hexSize, -0.25f * hexSize});
}

// Neighbouring hexes share corners, so the last one written decides a shared corner's alpha, and
// the order of calls shapes the edge of the fog.
void HexWorld::WriteFogAlpha(std::vector<engine::Color>& colors, const HexData& hex,
                             HexVisibility visibility) const {
  const int W = worldHexWidth();
  const size_t slot = static_cast<size_t>(hex.worldPosition.y) * W + hex.worldPosition.x;
  // Also the way out while there is no fog mesh, as the corner table is then empty.
  if (slot >= fogCorners_.size()) return;
  const float alpha = AlphaOf(visibility);
  for (int v : fogCorners_[slot])
    if (v >= 0 && v < static_cast<int>(colors.size())) colors[static_cast<size_t>(v)].a = alpha;
}

// Row yPos + d and row yPos - d each hold 2 * radius + 1 - d hexes. Around (5, 4) with radius 1,
// row 4 gives x 4 to 6 and rows 3 and 5 give 4 and 5; around (5, 5) the outer rows give 5 and 6,
// because odd rows are shifted.
std::vector<HexPoint> HexWorld::VisibilityRange(int xPos, int yPos, int radius) const {
  std::vector<HexPoint> out;
  const int W = worldHexWidth(), H = worldHexHeight();
  for (int d = 0; d <= radius; ++d) {
    // The double modulo keeps the parity at 0 or 1 for a negative yPos too.
    const int start = xPos - radius + (d + (((yPos % 2) + 2) % 2)) / 2;
    for (int i = 0; i < 2 * radius + 1 - d; ++i) {
      const int x = start + i;
      if (x < 0 || x >= W) continue;
      for (int y : {yPos + d, yPos - d}) {
        if (y < 0 || y >= H) continue;
        out.push_back({x, y});
        // At d = 0 both rows are the same one, which would otherwise be listed twice.
        if (d == 0) break;
      }
    }
  }
  return out;
}

void HexWorld::SetMapVisibility(int xPos, int yPos, HexVisibility visibility) {
  if (!worldParam || !worldParam->useFogOfWar) return;
  // Positions outside the world are ignored rather than read past the grid.
  HexData* hex = GetHexData(xPos, yPos);
  if (!hex) return;
  // Has to be worked out before the old visibility is overwritten on the next line.
  const bool newlyVisible = visibility == HexVisibility::Visible && hex->visibility != HexVisibility::Visible;
  hex->visibility = visibility;
  if (_fogFilter && _fogFilter->mesh) {
    // This copies the colours of the whole world for one hex; for many hexes the radius and list
    // overloads copy them once.
    auto colors = _fogFilter->mesh->colors();
    WriteFogAlpha(colors, *hex, visibility);
    _fogFilter->mesh->SetColors(std::move(colors));
  }
  if (newlyVisible && events) events->BigMapChanged({hex});
}

void HexWorld::SetMapVisibility(int xPos, int yPos, HexVisibility visibility, int radius) {
  if (!worldParam || !worldParam->useFogOfWar) return;
  if (radius <= 0) {
    SetMapVisibility(xPos, yPos, visibility);
    return;
  }
  std::vector<engine::Color> colors;
  // Without a mesh the array stays empty and WriteFogAlpha changes nothing, while the hex records
  // are still updated.
  if (_fogFilter && _fogFilter->mesh) colors = _fogFilter->mesh->colors();
  std::vector<HexData*> shown;
  for (const HexPoint& p : VisibilityRange(xPos, yPos, radius)) {
    HexData* hex = GetHexData(p);
    if (!hex) continue;
    if (visibility == HexVisibility::Visible && hex->visibility != HexVisibility::Visible)
      shown.push_back(hex);
    hex->visibility = visibility;
    WriteFogAlpha(colors, *hex, visibility);
  }
  if (_fogFilter && _fogFilter->mesh) _fogFilter->mesh->SetColors(std::move(colors));
  // One event for all newly visible hexes together; hexes that were visible before are left out.
  if (!shown.empty() && events) events->BigMapChanged(shown);
}

// Unlike the other two overloads, this one raises no BigMapChanged, even for hexes that become
// visible.
void HexWorld::SetMapVisibility(const std::vector<HexPoint>& pts, HexVisibility visibility) {
  if (!worldParam || !worldParam->useFogOfWar) return;
  std::vector<engine::Color> colors;
  if (_fogFilter && _fogFilter->mesh) colors = _fogFilter->mesh->colors();
  for (const HexPoint& p : pts) {
    HexData* hex = GetHexData(p);
    if (!hex) continue;
    hex->visibility = visibility;
    WriteFogAlpha(colors, *hex, visibility);
  }
  if (_fogFilter && _fogFilter->mesh) _fogFilter->mesh->SetColors(std::move(colors));
}

void HexWorld::SetMapVisibilityForParty(int xPos, int yPos, bool visible, int radius,
                                        shared::game::Player* player) {
  if (!worldParam || !worldParam->useFogOfWar || !player) return;
  auto set = [&](int x, int y) {
    // The grid is indexed column first and checked against its own size, since VisibilityRange
    // clips to the world and not to this player's grid.
    if (x < 0 || y < 0 || x >= static_cast<int>(player->hexVisibility.size())) return;
    auto& column = player->hexVisibility[static_cast<size_t>(x)];
    if (y < static_cast<int>(column.size())) column[static_cast<size_t>(y)] = visible;
  };
  if (radius <= 0) {
    set(xPos, yPos);
    return;
  }
  for (const HexPoint& p : VisibilityRange(xPos, yPos, radius)) set(p.x, p.y);
}

// Reveals the hex records as well as switching the object off. The mesh alphas stay as they were
// and no event is raised.
void HexWorld::HideFogOfWar() {
  if (_fogObj) _fogObj->SetActive(false);
  for (int x = 0; x < worldHexWidth(); ++x)
    for (int y = 0; y < worldHexHeight(); ++y)
      if (HexData* hex = GetHexData(x, y)) hex->visibility = HexVisibility::Visible;
}

}  // namespace tarnwick::vardo
