#include "ui/window/WorldScene.h"

#include <algorithm>
#include <cmath>

#include "engine/Image.h"
#include "engine/Mesh.h"
#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/QualityAdaption.h"
#include "render/MeshGen.h"
#include "render/TreeCreator.h"
#include "render/WaterFlow.h"
#include "render/art/ProceduralArt.h"
#include "scene/LoadingDisplay.h"
#include "scene/WorldCameraStart.h"
#include "scene/WorldUiScene.h"
#include "scene/WorldUiSetUp.h"
#include "turn/SceneTurnWorld.h"
#include "ui/UIDropDownHelper.h"
#include "ui/WorldUi.h"
#include "ui/window/EndTurnButton.h"

namespace tarnwick::vardo::window {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::MakeTexture;
using engine::Material;
using engine::MeshFilter;
using engine::MeshRenderer;
using engine::Texture2D;

namespace {

// Turns an object on once the world is built and the game runs.
class OnceTheGameRuns : public engine::Component {
 public:
  const WorldUiGame* game = nullptr;
  GameObject* target = nullptr;
  void Update() override {
    if (!game || !game->Initialized() || !target) return;
    target->SetActive(true);
    SetEnabled(false);
  }
};

// The map camera looks down at this pitch; the camera bounds assume it and this field of view.
constexpr float kCameraPitch = 55.0f;
constexpr float kCameraFieldOfView = 60.0f;
constexpr float kHexSize = 20.0f;

std::shared_ptr<Texture2D> Picture(int width, int height, const char* name,
                                   const std::function<Color(float u, float v)>& paint) {
  auto texture = std::make_shared<Texture2D>(width, height, name);
  texture->wrapMode = engine::TextureWrapMode::Clamp;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texture->SetPixel(x, y,
                        paint((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                              (static_cast<float>(y) + 0.5f) / static_cast<float>(height)));
  texture->Apply();
  return texture;
}

// Heights in the alpha channel: the relief builder takes |alpha - 0.5| of a hex width, so 0.5 is
// the ground at the hex's edge and the peak in the middle rises to top (1 for half a hex width).
std::shared_ptr<Texture2D> Peak(float top, float power) {
  return Picture(64, 64, "Relief", [=](float u, float v) {
    const float d = std::min(1.0f, 2.0f * std::hypot(u - 0.5f, v - 0.5f));
    return Color(1, 1, 1, 0.5f + 0.5f * top * std::pow(1.0f - d, power));
  });
}

GameObject* MeshTemplate(engine::Scene& scene, const char* name, std::shared_ptr<Material> material) {
  GameObject* object = scene.CreateGameObject(name);
  object->AddComponent<MeshFilter>();
  object->AddComponent<MeshRenderer>()->SetMaterial(std::move(material));
  return object;
}

GameObject* TreeTemplate(engine::Scene& scene, const char* name, const std::shared_ptr<Texture2D>& mask) {
  GameObject* object = MeshTemplate(scene, name, nullptr);
  auto* trees = object->AddComponent<shared::hex::generator::TreeCreator>();
  // Each kind its own material: the tree builder puts its atlas on it.
  trees->material = std::make_shared<Material>("TreeCutout");
  trees->width = 7;
  trees->height = 8;
  // Scattered over the hex's inside rather than on a grid; enough tries that a hex keeps its count.
  trees->isRandom = true;
  trees->detectCollision = true;
  trees->detectCollisionRetry = 40;
  trees->TreeMap = mask;
  return object;
}

// A river object: its ribbon, a water material that it scrolls, and no collider, so clicks on a
// river reach the hex below.
GameObject* RiverTemplate(engine::Scene& scene) {
  auto water = std::make_shared<Material>("Water");
  water->SetColor(Color(0.75f, 0.88f, 1.0f, 0.9f));
  water->SetMainTexture(MakeTexture(art::RiverTexture(), "River"));
  GameObject* object = MeshTemplate(scene, "River", water);
  auto* ribbon = object->AddComponent<MeshGen>();
  ribbon->deltaWidth = 4.5f;
  ribbon->subdivision = 4;
  ribbon->uvSet = 2;
  ribbon->uvScale = 0.5f;
  ribbon->includeCollider = 0;
  // Towards the river's end (the sea): the texture's v grows along the course.
  object->AddComponent<WaterFlow>()->direction = {0.0f, -0.35f};
  object->GetComponent<WaterFlow>()->SetEnabled(false);
  return object;
}

std::shared_ptr<engine::Mesh> UnitSquare() {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

// A ring of eight dots with one lit, turning a step per frame: 4 x 2 frames of 64 pixels.
std::shared_ptr<Texture2D> Spinner() {
  constexpr int kFrame = 64, kColumns = 4, kRows = 2;
  auto sheet = std::make_shared<Texture2D>(kFrame * kColumns, kFrame * kRows, "LoadingSpinner");
  sheet->wrapMode = engine::TextureWrapMode::Clamp;
  sheet->Fill(Color::clear());
  for (int f = 0; f < kColumns * kRows; ++f) {
    // Frames are read from the top row down; texture rows start at the bottom.
    const int x0 = (f % kColumns) * kFrame, y0 = (kRows - 1 - f / kColumns) * kFrame;
    for (int dot = 0; dot < 8; ++dot) {
      const float angle = static_cast<float>(dot) * 0.785398f;
      const float cx = 32 + 20 * std::sin(angle), cy = 32 + 20 * std::cos(angle);
      const float lit = dot == f ? 1.0f : 0.35f;
      for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
          if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < 6.0f)
            sheet->SetPixel(x0 + x, y0 + y, Color(0.95f * lit, 0.8f * lit, 0.35f * lit, 1));
    }
  }
  sheet->Apply();
  return sheet;
}

GameObject* LoadingTemplate(engine::Scene& scene, int barWidth) {
  GameObject* object = scene.CreateGameObject("ProgressLoading");
  object->AddComponent<LoadingDisplay>();
  auto* display = object->AddComponent<shared::anim::ProgressLoading>();
  display->background = Picture(320, 120, "LoadingBackground", [](float u, float v) {
    const bool edge = u < 0.01f || u > 0.99f || v < 0.03f || v > 0.97f;
    return edge ? Color(0.75f, 0.62f, 0.30f, 1) : Color(0.08f, 0.10f, 0.14f, 0.85f);
  });
  display->animationPercentage = Spinner();
  display->loadingAnimation1TileX = 4;
  display->loadingAnimation1TileY = 2;
  display->animationPositionX = 128;
  display->animationPositionY = 16;
  display->animationTransparent = true;
  display->drawTextPercent = true;
  display->progressBarEmpty =
      Picture(barWidth, 16, "BarEmpty", [](float, float) { return Color(0.2f, 0.22f, 0.26f, 1); });
  display->progressBarFull = Picture(barWidth, 16, "BarFull", [](float, float v) {
    return Color(0.85f + 0.1f * v, 0.65f + 0.1f * v, 0.25f, 1);
  });
  return object;
}

// About one repeat of the sea picture every two hexes of a world this wide.
void SetSeaRepeats(Material& water, float extent) {
  const float repeats = std::max(1.0f, extent / (2.0f * std::sqrt(3.0f) * kHexSize));
  water.SetTextureScale("_MainTex", {repeats, repeats});
}

}  // namespace

float WorldExtentOfCells(int cells) {
  return static_cast<float>(cells * shared::hex::kCellHexes) * std::sqrt(3.0f) * kHexSize;
}

shared::hex::generator::Rect WorldTemplates::Place(const shared::game::Sprite& sprite) const {
  const auto it = resourceIconPlaces.find(sprite);
  return it == resourceIconPlaces.end() ? shared::hex::generator::Rect{} : it->second;
}

WorldTemplates::WorldTemplates(float extent, int screenWidth) {
  terrain = art::TerrainMaterial();
  terrain->name = "Island";
  island = MeshTemplate(scene, "Island", terrain);
  river = RiverTemplate(scene);
  auto* rivers = scene.CreateGameObject("Rivers", &island->transform())->AddComponent<shared::geom::Rivers>();
  rivers->riverTemplate = river;
  mountain = MeshTemplate(scene, "Mountain", terrain);

  auto water = std::make_shared<Material>("Water");
  water->SetColor(Color(0.45f, 0.62f, 0.80f, 0.82f));
  water->SetMainTexture(MakeTexture(art::WaterTexture(), "Sea"));
  SetSeaRepeats(*water, extent);
  ocean = MeshTemplate(scene, "Ocean", water);
  ocean->GetComponent<MeshFilter>()->mesh = UnitSquare();

  const auto treeMask = MakeTexture(art::TreeMask(), "TreeMask", engine::TextureWrapMode::Clamp);
  forest = TreeTemplate(scene, "Forest", treeMask);
  jungle = TreeTemplate(scene, "Jungle", treeMask);
  forests = {
      MakeTexture(art::TreeBillboard(art::TreeKind::Forest), "Forest", engine::TextureWrapMode::Clamp)};
  jungles = {
      MakeTexture(art::TreeBillboard(art::TreeKind::Jungle), "Jungle", engine::TextureWrapMode::Clamp)};
  fogClouds = MakeTexture(art::FogTexture(), "FogClouds");
  mountainHeight = Peak(1.0f, 1.3f);
  hillHeight = Peak(0.35f, 1.2f);
  std::vector<std::string> icons;
  if (const auto* data = shared::game::GameData::instance)
    for (const auto& resource : data->resources)
      if (resource) icons.push_back(resource->icon);
  art::IconAtlas atlas = art::ResourceIconAtlas(icons);
  resourceIconPlaces = std::move(atlas.places);
  resourceIcons = std::make_shared<Material>("UnlitCutout");
  resourceIcons->SetMainTexture(MakeTexture(atlas.image, "ResourceIcons", engine::TextureWrapMode::Clamp));
  loading = LoadingTemplate(scene, std::max(1, screenWidth - 40));
  // The selected unit's ring: bright and a little see-through, so the ground still shows.
  auto ring = std::make_shared<Material>("UnlitTransparent");
  ring->SetColor(Color(1.0f, 0.88f, 0.3f, 0.9f));
  selector = MeshTemplate(scene, "Selector", ring);
  selector->GetComponent<MeshFilter>()->mesh = art::SelectorRing();
  auto sand = std::make_shared<Material>("Standard");
  sand->name = "Coast";
  coast = MeshTemplate(scene, "Coast", sand);
  coast->GetComponent<MeshFilter>()->mesh = art::CoastPiece();
}

WorldSceneObjects BuildWorldScene(engine::Scene& scene, const WorldTemplates& templates,
                                  std::optional<uint32_t> seed) {
  WorldSceneObjects out;
  // The world controller finds its camera by this name when it starts.
  GameObject* cameraObject = scene.CreateGameObject("WorldCamera");
  cameraObject->SetTag("MainCamera");
  cameraObject->transform().SetRotation(engine::Euler(kCameraPitch, 0, 0));
  out.camera = cameraObject->AddComponent<engine::Camera>();
  out.camera->fieldOfView = kCameraFieldOfView;
  out.camera->nearClipPlane = 1.0f;
  out.camera->farClipPlane = 6000.0f;
  // The fog has a camera of its own that draws it over the map's picture, so no model or river
  // on a hex shows through it; the world switches it on with the fog.
  out.camera->cullingMask &= ~(1 << WorldUiSetUp::kFogLayer);
  GameObject* fogCamera = scene.CreateGameObject("FogOfWarCamera", &cameraObject->transform());
  auto* fogView = fogCamera->AddComponent<engine::Camera>();
  fogView->fieldOfView = kCameraFieldOfView;
  fogView->nearClipPlane = out.camera->nearClipPlane;
  fogView->farClipPlane = out.camera->farClipPlane;
  fogView->depth = out.camera->depth + 1;
  fogView->cullingMask = 1 << WorldUiSetUp::kFogLayer;
  fogCamera->SetActive(false);
  out.cameraHelper = cameraObject->AddComponent<CameraHelper>();
  out.cameraHelper->fogOfWarCamera = fogCamera;
  // Off while the world is built; the start of the game turns it on.
  out.cameraHelper->SetEnabled(false);

  // The world chosen since the templates were made (in the main menu) sets the sea's repeats.
  if (Session().worldParam)
    if (auto water = templates.ocean->GetComponent<MeshRenderer>()->material())
      SetSeaRepeats(*water, WorldExtentOfCells(Session().worldParam->worldWidth));

  GameObject* worldObject = scene.CreateGameObject("World");
  HexWorld* world = out.world = &AddWorldScene(*worldObject);
  WorldUiSetUp& setUp = WorldUiSetUpOf(*world);
  WorldBuilder& builder = setUp.builder();
  builder.worldSeed = seed;
  // A seeded world starts the same game on it too: start places and villages are platform draws.
  if (seed) engine::PlatformRandom::Seed(*seed);
  builder.islandObject = templates.island;
  builder.lowQualityOcean = templates.ocean;
  builder.coast = templates.coast;
  setUp.SetTemplates(templates.loading, templates.selector);
  // The cloud styles' fog: the picture repeats about every twelve hexes of the world.
  auto fog = std::make_shared<Material>("Fog");
  fog->SetMainTexture(templates.fogClouds);
  if (Session().worldParam) {
    const float repeats =
        std::max(1.0f, static_cast<float>(Session().worldParam->worldWidth * shared::hex::kCellHexes) / 12.0f);
    fog->SetTextureScale("_MainTex", {repeats, repeats});
  }
  setUp.SetFogMaterial(std::move(fog));
  // The hexes' edges over the land: dark and half see-through, so the ground shows beside them.
  builder.hexEdgeMaterial = std::make_shared<Material>("UnlitTransparent");
  builder.hexEdgeMaterial->SetColor(Color(0.12f, 0.1f, 0.05f, 0.45f));
  builder.forests = templates.forests;
  builder.jungles = templates.jungles;
  builder.terrainWorld.forestObject = templates.forest;
  builder.terrainWorld.jungleObject = templates.jungle;
  builder.terrainWorld.mountainObject = templates.mountain;
  builder.terrainWorld.islandMaterial = templates.terrain;
  builder.terrainWorld.mountainHeight = templates.mountainHeight;
  builder.terrainWorld.hillHeight = templates.hillHeight;
  // The resource icons: hidden until the player shows them.
  builder.allUIResources = scene.CreateGameObject("AllUIResources", &worldObject->transform());
  builder.allUIResources->AddComponent<MeshFilter>();
  builder.allUIResources->AddComponent<MeshRenderer>()->SetMaterial(templates.resourceIcons);
  builder.allUIResources->SetActive(false);
  builder.resourceUIBackground = art::kResourceBackdrop;
  builder.iconAtlas = &templates;
  out.cameraHelper->_hexWorld = world;

  auto* start = cameraObject->AddComponent<WorldCameraStart>();
  start->world = world;
  start->camera = out.cameraHelper;
  // A computer player's proposition waits for the user's answer in the diplomacy panel.
  shared::game::SceneTurnWorld::Attach(*world)->diplomacyWindowOpen = [] {
    return shared::ui::WorldUi().DiplomacyWindowOpen();
  };
  AddEndTurnButton(scene, world);
  // The frame rate steps the drawing's quality levels until it settles; measured from the start
  // of the game, as the frames of the loading display say nothing of the game's.
  GameObject* quality = scene.CreateGameObject("QualityAdaption");
  quality->SetActive(false);
  quality->AddComponent<shared::utils::QualityAdaption>();
  // The interface's drag threshold follows the screen's density.
  scene.CreateGameObject("EventSystem")->AddComponent<shared::ui::AdaptiveEventSystemDrag>();
  auto* starter = worldObject->AddComponent<OnceTheGameRuns>();
  starter->game = &WorldUiOf(*world);
  starter->target = quality;
  return out;
}

}  // namespace tarnwick::vardo::window
