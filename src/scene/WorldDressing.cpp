// The dressing of the world: the ocean plane, camera bounds, tree atlases, foam, hex edges and
// resource icons; and the world scene's selector.
#include <algorithm>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "model/GameData.h"
#include "model/Utils.h"
#include "render/HexEdges.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::vardo {

using namespace shared::hex;
using engine::GameObject;
using engine::MeshFilter;
using engine::MeshRenderer;

namespace {

// Scene objects scale uniformly; a per-axis scale goes into a copy of the object's mesh instead.
void ScaleMesh(GameObject& object, glm::vec3 scale) {
  // The mesh may be shared with the template and its other copies, so it is duplicated before the
  // vertices change; only this object is resized.
  auto* filter = object.GetComponent<MeshFilter>();
  if (!filter || !filter->mesh) return;
  auto mesh = std::make_shared<engine::Mesh>(*filter->mesh);
  std::vector<glm::vec3> vertices = mesh->vertices();
  for (glm::vec3& v : vertices) v *= scale;
  mesh->SetVertices(std::move(vertices));
  filter->mesh = mesh;
}

// A unit square on the plane, for a scene that gives no ocean template.
GameObject* PlainOcean(engine::Scene& scene) {
  GameObject* object = scene.CreateGameObject("Ocean");
  auto mesh = std::make_shared<engine::Mesh>();
  // The square is 1 by 1, so InitWater's stretch factors equal the world's extent. Both triangles
  // are wound to face up, in line with the normals.
  mesh->SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
  object->AddComponent<MeshFilter>()->mesh = mesh;
  object->AddComponent<MeshRenderer>()->SetMaterial(std::make_shared<engine::Material>("Ocean"));
  return object;
}

std::shared_ptr<engine::Material> SharedMaterial(GameObject* object) {
  auto* renderer = object ? object->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return nullptr;
  // A renderer without a material gets a fresh one, so callers can set values on the result; null
  // comes back only when the object or its renderer is missing.
  if (!renderer->material()) renderer->SetMaterial(std::make_shared<engine::Material>());
  return renderer->material();
}

// Pictures side by side in rows, no space between them, at most maxSize a side. The atlas is as
// big as the pictures need; the places come back in texture coordinates, in picture order.
std::vector<generator::Rect> PackTextures(const std::vector<std::shared_ptr<engine::Texture2D>>& pictures,
                                          std::shared_ptr<engine::Texture2D>& atlas, int maxSize) {
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  // Width and height start at 1, so an empty list still gives a valid texture and the divisions
  // below never meet zero.
  int x = 0, y = 0, rowHeight = 0, width = 1, height = 1;
  for (const auto& p : pictures) {
    // A null picture takes no space but still gets a place, which keeps the results in step with
    // the list. Oversized pictures are cropped to maxSize, not scaled.
    const int w = p ? std::min(p->width(), maxSize) : 0, h = p ? std::min(p->height(), maxSize) : 0;
    // Starts a new row when the picture would pass the right edge. With maxSize 2048 and widths
    // 1024, 1024 and 512, the first two fill the row exactly, and the third begins at x 0 below
    // the tallest of them.
    if (x + w > maxSize) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    places.push_back({x, y});
    x += w;
    rowHeight = std::max(rowHeight, h);
    width = std::max(width, x);
    height = std::max(height, y + rowHeight);
  }
  height = std::min(height, maxSize);
  atlas = std::make_shared<engine::Texture2D>(width, height, "TreeAtlas");
  // Space beside or below shorter pictures stays transparent.
  atlas->Fill(engine::Color::clear());
  std::vector<generator::Rect> rects;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto& p = pictures[i];
    // The sizes must be cropped exactly as in the first pass, or the pixels would not match the
    // places reserved for them.
    const int w = p ? std::min(p->width(), maxSize) : 0, h = p ? std::min(p->height(), maxSize) : 0;
    for (int j = 0; j < h; ++j)
      for (int k = 0; k < w; ++k) atlas->SetPixel32(places[i].x + k, places[i].y + j, p->GetPixel32(k, j));
    // The rectangles wait for the final atlas size. A 512 by 512 picture at (1024, 0) in a 2048 by
    // 1024 atlas becomes x 0.5, y 0, width 0.25, height 0.5.
    rects.push_back({static_cast<float>(places[i].x) / static_cast<float>(width),
                     static_cast<float>(places[i].y) / static_cast<float>(height),
                     static_cast<float>(w) / static_cast<float>(width),
                     static_cast<float>(h) / static_cast<float>(height)});
  }
  atlas->Apply();
  return rects;
}

}  // namespace

// Makes the ocean plane and stretches it over the world. It has to run before GenerateMapFoam,
// which puts the shore mask into this plane's material.
void WorldBuilder::InitWater() {
  _waterObj = lowQualityOcean
                  ? world_.scene().Instantiate(*lowQualityOcean, {0.0f, -2.0f, 0.0f}, glm::quat(1, 0, 0, 0))
                  : PlainOcean(world_.scene());
  if (!lowQualityOcean) _waterObj->transform().SetPosition({0.0f, -2.0f, 0.0f});
  const glm::vec2 extent = WorldExtent(world_);
  if (auto* filter = _waterObj->GetComponent<MeshFilter>(); filter && filter->mesh) {
    const glm::vec3 S = filter->mesh->bounds().size();
    // The stretch is relative to the mesh's own size: a template 10 units wide in a world 300 wide
    // is scaled by 30. A mesh with no width or depth is left alone, which avoids dividing by zero.
    if (S.x > 0 && S.z > 0) ScaleMesh(*_waterObj, {extent.x / S.x, 1.0f, extent.y / S.z});
  }
  if (auto material = SharedMaterial(_waterObj)) {
    // The material takes the reciprocal of the extent, so a world 200 units wide gives 0.005.
    material->SetFloat("_OceanWidth", 1.0f / extent.x);
    material->SetFloat("_OceanHeight", 1.0f / extent.y);
    material->SetFloat("_WaveSpeed", world_.worldParam->waterAnimated ? 0.36f : 0.0f);
  }
}

void HexWorld::InitSelector() {
  // Without a template the selector stays null, which ShowSelector and HideSelector both accept.
  if (!selectorTemplate) return;
  selectorObject = scene().Instantiate(*selectorTemplate, glm::vec3(0), glm::quat(1, 0, 0, 0));
  // Shown only under a selection.
  selectorObject->SetActive(false);
  auto* renderer = selectorObject->GetComponent<MeshRenderer>();
  if (!renderer) return;
  const glm::vec3 B = renderer->bounds().size();
  // The larger ratio decides, so the marker fits the tile in both directions and keeps its
  // proportions. At 2 times the tile's width and 1.25 times its depth, it is scaled by one half.
  const float fit = std::max(B.x / _tile_w, B.z / _tile_height);
  if (fit > 0) ScaleMesh(*selectorObject, {1.0f / fit, 1.0f, 1.0f / fit});
}

namespace {

// Null counts as not land, so no edge is drawn toward a missing neighbour or toward water.
bool IsLand(const HexData* hex) {
  return hex && hex->biome != BiomeEnum::Ocean && hex->biome != BiomeEnum::Lake;
}

// Over the flat ground, where the edges of hexes meet it (reliefs rise inside the hexes), and
// under the models standing there.
constexpr float kEdgeLift = 0.3f;
// In world units; about two pixels at the camera's greatest height.
constexpr float kEdgeWidth = 0.5f;

}  // namespace

std::vector<std::pair<glm::vec3, glm::vec3>> WorldBuilder::LandHexEdges() const {
  std::vector<std::pair<glm::vec3, glm::vec3>> out;
  for (int y = 0; y < world_.worldHexHeight(); ++y)
    for (int x = 0; x < world_.worldHexWidth(); ++x) {
      const HexData* hex = world_.GetHexData(x, y);
      if (!IsLand(hex)) continue;
      // Two neighbours list each other, so a pair turns up twice and is kept only from the earlier
      // hex. For hexes at x 4 in rows 2 and 3, row 2 keeps the edge and row 3 skips it. The
      // neighbours must already be linked, or no edge is found.
      for (const HexData* n : hex->neighbors) {
        // Each edge from the hex that comes first, row by row.
        if (!IsLand(n) || std::pair(n->worldPosition.y, n->worldPosition.x) < std::pair(y, x)) continue;
        auto edge =
            SharedEdge(world_.HexToPixel3(x, y), world_.HexToPixel3(n->worldPosition), world_.hexSize);
        edge.first.y = edge.second.y = kEdgeLift;
        out.push_back(edge);
      }
    }
  return out;
}

void WorldBuilder::CreateHexEdges() {
  // The edges are built once; later calls return here, so changes to the land after that do not
  // show in them.
  if (!hexEdgeMaterial || hexEdgesObj) return;
  hexEdgesObj = world_.scene().CreateGameObject("HexEdges", &world_.transform());
  hexEdgesObj->AddComponent<MeshFilter>()->mesh = EdgeStrips(LandHexEdges(), kEdgeWidth);
  auto* renderer = hexEdgesObj->AddComponent<MeshRenderer>();
  renderer->SetMaterial(hexEdgeMaterial);
  renderer->castShadows = false;
  renderer->receiveShadows = false;
}

void WorldBuilder::SetMinMaxCamera() { shared::hex::SetMinMaxCamera(world_, cameraBounds); }

void WorldBuilder::UpdateCameraMinMax() {
  // Without a camera object the height counts as 0, and the screen size below is at least 1, so a
  // window with no size cannot bring in a zero.
  const float height = world_._camObj ? world_._camObj->transform().position().y : 0.0f;
  const float w = static_cast<float>(std::max(1, engine::Screen::width()));
  const float h = static_cast<float>(std::max(1, engine::Screen::height()));
  cameraBounds = shared::hex::UpdateCameraMinMax(world_, height, w, h, world_.explored);
}

void WorldBuilder::PrepareForestAndJungleTextures() {
  std::vector<std::shared_ptr<engine::Texture2D>> forestList = forests, jungleList = jungles;
  // The shadow picture goes last in both lists, so its rectangle is the last one: with five forest
  // pictures it has index 5.
  if (world_.worldParam->shadow && treeShadowTexture) {
    forestList.push_back(treeShadowTexture);
    jungleList.push_back(treeShadowTexture);
  } else {
    // With no shadow picture the world's own setting is switched off, so everything that reads it
    // afterwards agrees with the atlases.
    world_.worldParam->shadow = false;
  }
  // These lists leave out the shadow picture, while the rectangles below include it, so the
  // rectangles can be one longer.
  terrainWorld.forests = forests;
  terrainWorld.jungles = jungles;
  terrainWorld.treeShadowTexture = treeShadowTexture;
  terrainWorld.forestRects = PackTextures(forestList, terrainWorld.forestTexture, 2048);
  terrainWorld.jungleRects = PackTextures(jungleList, terrainWorld.jungleTexture, 2048);
}

void WorldBuilder::StartFoamPainter() {
  // Does nothing without worker threads, or when the foam is already being drawn by either route;
  // GenerateMapFoam then takes what there is.
  if (shared::hex::IslandPool::Threads() <= 0 || foamPainter_ || foamAhead_.valid()) return;
  foamPainter_ = std::make_unique<shared::hex::FoamPainter>(world_.worldHexWidth(), world_.worldHexHeight());
}

void WorldBuilder::StartMapFoam() {
  // The painter has them all already.
  if (shared::hex::IslandPool::Threads() <= 0 || foamPainter_) return;
  // The coast loops and the size are taken here, on the calling thread, and handed over by value,
  // so the worker does not read the world while it goes on changing.
  foamAhead_ = std::async(std::launch::async,
                          [loops = shared::hex::FoamLoops(world_.maps), w = world_.worldHexWidth(),
                           h = world_.worldHexHeight()] { return shared::hex::DrawFoam(loops, w, h); });
}

void WorldBuilder::GenerateMapFoam() {
  // Takes the foam from the painter, else from the worker, else draws it on the spot. Finishing
  // either one also uses it up, so a later call draws the mask anew from the current maps.
  if (foamPainter_) {
    foamMask = foamPainter_->Finish();
    foamPainter_.reset();
  } else {
    foamMask = foamAhead_.valid() ? foamAhead_.get()
                                  : shared::hex::GenerateMapFoam(world_.maps, world_.worldHexWidth(),
                                                                 world_.worldHexHeight());
  }
  if (auto material = SharedMaterial(_waterObj)) material->SetTexture("_ShoreGray", foamMask);
}

void WorldBuilder::ShowUIResources() {
  // Built when shown, so it holds the resources of the map as it is now.
  LoadAllUIResources();
  // The object exists by now, since LoadAllUIResources creates it when it is missing.
  allUIResources->SetActive(true);
  showUIResources = true;
}

void WorldBuilder::HideUIResources() {
  // Hiding is allowed before the icons have ever been built.
  if (allUIResources) allUIResources->SetActive(false);
  showUIResources = false;
}

void WorldBuilder::LoadAllUIResources() {
  // The object is made once and kept; each call replaces its whole mesh, so old icons do not pile
  // up.
  if (!allUIResources)
    allUIResources = world_.scene().CreateGameObject("AllUIResources", &world_.transform());
  const auto* data = shared::game::GameData::instance;
  std::vector<glm::vec3> vertices, normals;
  std::vector<glm::vec2> uv;
  std::vector<int> triangles;
  // Adds one square as four corners and two triangles, tilted 45 degrees around its own centre.
  // Its size is given as half a side, so 10 makes a square 20 wide.
  const auto quad = [&](const glm::vec3& pivot, float half, const generator::Rect& r) {
    const int v = static_cast<int>(vertices.size());
    const glm::vec3 corners[4] = {{-half, -half, 0}, {half, -half, 0}, {-half, half, 0}, {half, half, 0}};
    for (const glm::vec3& c : corners) {
      vertices.push_back(shared::utils::Utils::RotateAroundPivot(pivot + c, pivot, {45, 0, 0}));
      normals.push_back({0, 1, 0});
    }
    // Atlas places are in pixels of a 1024-pixel side: a place at x 512 and 128 wide runs from 0.5
    // to 0.625.
    const float k = 1.0f / 1024.0f;
    uv.push_back({r.x * k, r.y * k});
    uv.push_back({(r.x + r.width) * k, r.y * k});
    uv.push_back({r.x * k, (r.y + r.height) * k});
    uv.push_back({(r.x + r.width) * k, (r.y + r.height) * k});
    // Indices count from this square's first corner: the first square uses 0, 2, 3 and 1, 0, 3,
    // the second 4, 6, 7 and 5, 4, 7.
    for (int t : {v, v + 2, v + 3, v + 1, v, v + 3}) triangles.push_back(t);
  };
  const auto rectOf = [&](const shared::game::Sprite& sprite) {
    return iconAtlas ? iconAtlas->Place(sprite) : generator::Rect{0, 0, 1024, 1024};
  };
  for (int y = 0; y < world_.worldHexHeight(); ++y)
    for (int x = 0; x < world_.worldHexWidth(); ++x) {
      const HexData* hex = world_.GetHexData(x, y);
      // Without game data every hex is skipped, and the result is an empty mesh rather than an
      // error.
      if (!hex || hex->resourceType == shared::game::ResourceTypeEnum::None || !data) continue;
      const shared::game::Sprite icon = data->GetResourceIcon(hex->resourceType);
      if (icon.empty()) continue;
      const glm::vec3 p = world_.HexToPixel3(x, y, 20.0f);
      // The backdrop is added before its icon, and their different offsets keep the two tilted
      // squares out of the same plane, where they would flicker through each other.
      quad(p + glm::vec3(0, 0, 0.1f), 10.0f, rectOf(resourceUIBackground));
      quad(p + glm::vec3(0, 3, 0), 4.0f, rectOf(icon));
    }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUV(std::move(uv));
  mesh->SetTriangles(std::move(triangles));
  auto* filter = allUIResources->GetComponent<MeshFilter>();
  if (!filter) filter = allUIResources->AddComponent<MeshFilter>();
  filter->mesh = mesh;
}

}  // namespace tarnwick::vardo
