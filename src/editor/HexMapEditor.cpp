/*
 * Runs the map editor scene: it draws a world of hexes, lets touches paint or pan it, and clears,
 * generates, loads and saves maps. Long work goes in cycles of coroutines that Update chains
 * through flags: the old objects are deleted, biomes are generated or read into hexData if the
 * action needs it, and ShapeTask then builds the grid and its objects from hexData. isAction is
 * set for the whole cycle and holds off touches and further cycles. Painting changes the grid and
 * the object's material, not hexData. Saving runs the island extraction on that same grid, so the
 * hexes are recoloured afterwards.
 */
#include "editor/HexMapEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "editor/UIMapEditorLoadSave.h"
#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/Global.h"
#include "saves/SaveFiles.h"
#include "ui/UiBuild.h"
#include "worldgen/HexMap.h"
#include "worldgen/WorldLayout.h"

namespace tarnwick::shared::hex {

namespace {

namespace eui = engine::ui;
namespace build = ui::build;
using engine::GameObject;

constexpr float kW = 17.320507f;  // half a hex's width at hex size 20
constexpr float kHexEdge = 20;

// The terrain drop-down's entries, in order: 0 pans, 10 places the player-home marker.
const std::vector<std::pair<const char*, std::optional<BiomeEnum>>> kTerrainEntries = {
    {"Move the map", std::nullopt},      {"Ocean", BiomeEnum::Ocean},      {"Plain", BiomeEnum::Plain},
    {"Grassland", BiomeEnum::Grassland}, {"Forest", BiomeEnum::Forest},    {"Jungle", BiomeEnum::Jungle},
    {"Desert", BiomeEnum::Desert},       {"Tundra", BiomeEnum::Tundra},    {"Mountain", BiomeEnum::Mountain},
    {"Marsh", BiomeEnum::Marsh},         {"Player home", BiomeEnum::Hill},
};

// Offset columns are turned into slanted axes first, because odd rows are shifted by half a hex.
// For (3, 2) and (4, 4) both slanted columns are 2, so dq is 0, dr is -2 and the distance is 2.
int CubeDistance(int x1, int y1, int x2, int y2) {
  const int q1 = x1 - (y1 - (y1 & 1)) / 2, q2 = x2 - (y2 - (y2 & 1)) / 2;
  const int dq = q1 - q2, dr = y1 - y2;
  return std::max({std::abs(dq), std::abs(dr), std::abs(dq + dr)});
}

// The drawn hex, pulled `inset` in from its true corners (2 at the top and bottom, (2, 1) at the
// sides), so a thin line of the background parts neighbours.
std::shared_ptr<engine::Mesh> HexMesh(float inset) {
  const float side = inset / 2;
  auto mesh = std::make_shared<engine::Mesh>();
  // The corners run clockwise from the top, and the triangle list below relies on that order.
  mesh->SetVertices({{0, kHexEdge - inset, 0},
                     {kW - inset, 10 - side, 0},
                     {kW - inset, -10 + side, 0},
                     {0, -kHexEdge + inset, 0},
                     {-kW + inset, -10 + side, 0},
                     {-kW + inset, 10 - side, 0}});
  mesh->SetUV({{0.5f, 1}, {1, 0.75f}, {1, 0.25f}, {0.5f, 0}, {0, 0.25f}, {0, 0.75f}});
  mesh->SetTriangles({0, 1, 2, 2, 3, 0, 3, 5, 0, 3, 4, 5});
  mesh->SetNormals(std::vector<glm::vec3>(6, glm::vec3(0, 1, 0)));
  return mesh;
}

}  // namespace

// Columns lie 2 * kW apart and rows 30, with odd rows shifted right by kW to match EditorNeighbor.
// Hex (0, 0) is centred at (17.32, 20), so the drawing starts at the origin; hex (1, 1) is at
// about (69.28, 50).
glm::vec3 HexMapEditor::HexCentre(int i, int j) {
  return {kW + 34.641014f * static_cast<float>(i) + kW * static_cast<float>(j % 2),
          20 + 20 * static_cast<float>(j) * 1.5f, 0};
}

// A lake shares the ocean's material, so water that a save turns into a lake looks the same as
// before. A biome without a colour gives null, for which ShapeTask and RedrawHexes fall back to
// ocean.
std::shared_ptr<engine::Material> HexMapEditor::GetMaterialFromBiome(BiomeEnum biome) const {
  const BiomeEnum key = biome == BiomeEnum::Lake ? BiomeEnum::Ocean : biome;
  for (const auto& [b, m] : materials_)
    if (b == key) return m;
  return nullptr;
}

void HexMapEditor::Start() {
  hexMesh_ = HexMesh(2);
  // Taps on the line between two hexes paint one of them: the colliders tile the plane.
  hexCollider_ = HexMesh(0);
  const std::pair<BiomeEnum, engine::Color> colours[] = {
      {BiomeEnum::Ocean, {0.16f, 0.38f, 0.66f, 1}},     {BiomeEnum::Plain, {0.78f, 0.76f, 0.42f, 1}},
      {BiomeEnum::Grassland, {0.36f, 0.66f, 0.28f, 1}}, {BiomeEnum::Forest, {0.12f, 0.42f, 0.18f, 1}},
      {BiomeEnum::Jungle, {0.10f, 0.52f, 0.40f, 1}},    {BiomeEnum::Desert, {0.93f, 0.83f, 0.55f, 1}},
      {BiomeEnum::Tundra, {0.80f, 0.84f, 0.86f, 1}},    {BiomeEnum::Mountain, {0.50f, 0.42f, 0.36f, 1}},
      {BiomeEnum::Marsh, {0.42f, 0.48f, 0.30f, 1}},     {BiomeEnum::Hill, {0.86f, 0.22f, 0.20f, 1}},
  };
  for (const auto& [biome, colour] : colours) {
    auto m = std::make_shared<engine::Material>("Unlit");
    m->SetColor(colour);
    materials_.emplace_back(biome, m);
  }
  // Each listener captures this, so its event and id are kept for OnDestroy to remove it.
  auto& in = engine::Input::onTouchStart();
  gestures_.emplace_back(&in, in.AddListener([this](const engine::Gesture& g) { OnTouchStart(g); }));
  auto& swipe = engine::Input::onSwipe();
  gestures_.emplace_back(&swipe, swipe.AddListener([this](const engine::Gesture& g) { OnSwipe(g); }));
  auto& up = engine::Input::onTouchUp();
  gestures_.emplace_back(&up, up.AddListener([this](const engine::Gesture& g) { OnTouchUp(g); }));
  auto& pinchIn = engine::Input::onPinchIn();
  gestures_.emplace_back(&pinchIn, pinchIn.AddListener([this](const engine::Gesture& g) { OnPinch(g, 1); }));
  auto& pinchOut = engine::Input::onPinchOut();
  gestures_.emplace_back(&pinchOut,
                         pinchOut.AddListener([this](const engine::Gesture& g) { OnPinch(g, -1); }));
  // A camera assigned beforehand is kept. The one made here stands 1000 from the plane of the
  // hexes at z = 0, between its clip planes at 1 and 2000.
  if (!mainCamera) {
    GameObject* cam = scene().CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    mainCamera = cam->AddComponent<engine::Camera>();
    mainCamera->orthographic = true;
    mainCamera->orthographicSize = 700;
    mainCamera->nearClipPlane = 1;
    mainCamera->farClipPlane = 2000;
    cam->transform().SetPosition({1100, 950, -1000});
  }
  BuildInterface();
  // The first cycle: an empty small ocean.
  newWorldSize = WorldSizeEnum::Small;
  currentAction = "Clear";
  Action();
}

// GoBackToMainMenu calls this too; clearing the list makes a second call harmless.
void HexMapEditor::OnDestroy() {
  for (auto& [event, id] : gestures_) event->RemoveListener(id);
  gestures_.clear();
}

void HexMapEditor::Update() {
  if (!isAction) {
    if (mainCamera) {
      const float wheel = engine::Input::mouseScrollDelta().y;
      // Swipes and pinches move and zoom the camera without limits, and the clamps here bring it
      // back on the next idle frame. A positive wheel step shrinks the view size, which zooms in.
      mainCamera->orthographicSize = std::clamp(
          mainCamera->orthographicSize - wheel * static_cast<float>(scrollMultiplier), kMinZoom, kMaxZoom);
      glm::vec3 p = mainCamera->transform().position();
      p.x = std::clamp(p.x, 0.0f, 4000.0f);
      p.y = std::clamp(p.y, 0.0f, 4000.0f);
      mainCamera->transform().SetPosition(p);
    }
    return;
  }
  // Each flag is lowered before the next coroutine starts, so a finished stage is acted on once.
  if (clearIsDone) {
    clearIsDone = false;
    // A loaded map brings its own size, so LoadMapRoutine resizes the grids itself.
    if (currentAction != "Load") {
      worldSize = newWorldSize;
      ResizeGrids();
    }
    ShowProgress(0);
    // Clear goes straight to ShapeTask: the fresh hexData is empty, and an empty entry becomes
    // ocean.
    if (currentAction == "Clear")
      StartCoroutine(ShapeTask());
    else if (currentAction == "Generate")
      StartCoroutine(GenerateTask());
    else if (currentAction == "Load")
      StartCoroutine(LoadMapRoutine());
  }
  // Generating and loading both end with this flag, having filled hexData for ShapeTask.
  if (generationIsDone) {
    generationIsDone = false;
    ShowProgress(0);
    StartCoroutine(ShapeTask());
  }
  if (shapeIsDone) {
    shapeIsDone = false;
    isAction = false;
    ShowProgress(100);
    if (uiLoading) uiLoading->SetActive(false);
  }
}

// Call this only after the old objects are deleted: they hold pointers into the grid replaced
// here, and HexObject finds them by the old width. A world cell is 8 hexes wide, so 10 cells would
// give 80 columns. hexData is indexed [column][row], unlike objects_, which runs row by row.
void HexMapEditor::ResizeGrids() {
  worldWidth = worldHeight = net::CellsOfWorldSize(worldSize);
  worldHexWidth = worldHexHeight = 8 * worldWidth;
  hexes = EditorGrid(worldHexWidth, worldHexHeight);
  hexData.assign(static_cast<size_t>(worldHexWidth),
                 std::vector<std::optional<BiomeEnum>>(static_cast<size_t>(worldHexHeight)));
}

void HexMapEditor::ShowProgress(float percent) {
  // The exact value is kept because the coroutines add their steps to it; only the text is cut to
  // whole percents, so 66.6 shows as 66.
  progress = percent;
  if (uiLoadingText)
    uiLoadingText->text = build::Tr("Loading") + " " + std::to_string(static_cast<int>(percent)) + " %";
}

// A toggle reports being switched off as well. Ignoring that lets the newly chosen size stand
// whichever of the two reports comes first.
void HexMapEditor::SetNewWorldSmall(bool on) {
  if (on) newWorldSize = WorldSizeEnum::Small;
}
void HexMapEditor::SetNewWorldMedium(bool on) {
  if (on) newWorldSize = WorldSizeEnum::Medium;
}
void HexMapEditor::SetNewWorldBig(bool on) {
  if (on) newWorldSize = WorldSizeEnum::Large;
}

// Nothing is deleted yet: this only notes the action and opens the size box, whose OK button calls
// Action. Cancel leaves the drawing as it is.
void HexMapEditor::Clear() {
  currentAction = "Clear";
  ShowUIMapSize(build::Tr("Clear"));
}

void HexMapEditor::GenerateWorld() {
  currentAction = "Generate";
  ShowUIMapSize(build::Tr("Generate"));
}

void HexMapEditor::ShowUIMapSize(const std::string& title) {
  if (uiMapSizeAction) uiMapSizeAction->text = title;
  if (uiMapSizeObj) uiMapSizeObj->SetActive(true);
}

// Starts a cycle for currentAction, which must be set before. While a cycle runs the call does
// nothing.
void HexMapEditor::Action() {
  if (isAction) return;
  if (uiMapSizeObj) uiMapSizeObj->SetActive(false);
  isAction = true;
  if (uiLoading) uiLoading->SetActive(true);
  ShowProgress(0);
  // The flag is lowered before the coroutine starts. DeleteTask can finish without waiting a frame
  // when there is nothing to delete, and a later reset would wipe out its signal.
  clearIsDone = false;
  StartCoroutine(DeleteTask());
}

// True means that the load has begun, not that the map is on screen; the cycle finishes over the
// following frames. The parsed map waits in mapToLoad_ while the old drawing is deleted.
bool HexMapEditor::LoadMap(const std::string& path) {
  if (isAction) return false;
  try {
    mapToLoad_ = ReadCustomMapFile(path);
  } catch (const std::exception& e) {
    // Checked before the drawing is cleared: nothing is lost, and the reason shows where maps are
    // chosen.
    vardo::Global::WriteLog(std::string("HexMapEditor - LoadMap : ") + path + " : " + e.what());
    lastError = build::Tr("The map cannot be opened") + ": " + e.what();
    ShowLoadSave();
    if (txtMessage) txtMessage->text = lastError;
    return false;
  }
  lastError.clear();
  if (uiLoading) uiLoading->SetActive(true);
  isAction = true;
  clearIsDone = false;
  currentAction = "Load";
  fileName = path;
  ShowProgress(0);
  StartCoroutine(DeleteTask());
  return true;
}

engine::Task HexMapEditor::DeleteTask() {
  // The first cycle has no objects; leaving here also avoids dividing by a side of zero below.
  if (objects_.empty()) {
    ShowProgress(100);
    clearIsDone = true;
    co_return;
  }
  // The side comes from the number of objects, as the drawing is square: 6400 objects give 80 rows
  // and a step of 1.25 percent. One row goes per frame, so the progress text can keep moving.
  const int s = static_cast<int>(std::lround(std::sqrt(static_cast<double>(objects_.size()))));
  const float step = 100.0f / static_cast<float>(s);
  for (int y = 0; y < s; ++y) {
    if (y > 0) ShowProgress(progress + step);
    for (int x = 0; x < s; ++x) {
      GameObject*& o = objects_[static_cast<size_t>(y * s + x)];
      if (o) scene().DestroyImmediate(o);
      // The slot is emptied at once, so no pointer to a destroyed object stays behind while the
      // coroutine waits.
      o = nullptr;
    }
    co_await engine::NextFrame();
  }
  objects_.clear();
  ShowProgress(100);
  clearIsDone = true;
}

engine::Task HexMapEditor::ShapeTask() {
  // The list gets its full size before the first row, so HexObject returns null for a hex that is
  // not built yet.
  objects_.assign(static_cast<size_t>(worldHexWidth) * static_cast<size_t>(worldHexHeight), nullptr);
  for (int j = 0; j < worldHexHeight; ++j) {
    if (j > 0) ShowProgress(progress + 100.0f / static_cast<float>(worldHexHeight));
    for (int i = 0; i < worldHexWidth; ++i) {
      HexDataEditor& hex = *hexes.GetHexData(i, j);
      hex.biome = BiomeEnum::Ocean;
      hex.isPlayerHome = false;
      // Hexes that neither the generator nor the file filled have no value here and stay ocean.
      if (const auto& given = hexData[static_cast<size_t>(i)][static_cast<size_t>(j)]) hex.biome = *given;
      GameObject* o = scene().CreateGameObject("Hex", &transform());
      o->transform().SetPosition(HexCentre(i, j));
      o->AddComponent<engine::MeshFilter>()->mesh = hexMesh_;
      auto* renderer = o->AddComponent<engine::MeshRenderer>();
      auto material = GetMaterialFromBiome(hex.biome);
      renderer->SetMaterial(material ? material : GetMaterialFromBiome(BiomeEnum::Ocean));
      o->AddComponent<engine::MeshCollider>()->sharedMesh = hexCollider_;
      auto* data = o->AddComponent<HexDataEditorObject>();
      data->editor = this;
      // The pointer stays valid until ResizeGrids replaces the grid, which happens after these
      // objects are deleted.
      data->hex = &hex;
      objects_[static_cast<size_t>(j * worldHexWidth + i)] = o;
    }
    co_await engine::NextFrame();
  }
  hexes.SetNeightbors();
  // Update ends the cycle on this flag: it lowers isAction and hides the loading box.
  shapeIsDone = true;
}

engine::Task HexMapEditor::GenerateTask() {
  const int N = worldWidth;
  // Counted in world cells, not hexes. It marks cells that an island block already covers, so that
  // a block spanning several cells is generated once, at the first of its cells the loop meets.
  std::vector<std::vector<bool>> done(static_cast<size_t>(N),
                                      std::vector<bool>(static_cast<size_t>(N), false));
  const float step = 100.0f / static_cast<float>(N);
  // The layout is not reproducible: its stream starts from the platform's unseeded source.
  utils::Random random(static_cast<uint32_t>(engine::PlatformRandom::Range(0, 2147483647)));
  WorldLayout layout(N, random);
  layout.nbRetry = 100;
  layout.GenerateCustom({50, 50, 50, 0});
  for (int y = 0; y < N; ++y) {
    if (y > 0) ShowProgress(progress + step);
    for (int x = 0; x < N; ++x) {
      if (done[static_cast<size_t>(x)][static_cast<size_t>(y)]) continue;
      const HexMapSizeEnum size = layout.At(x, y);
      // Sizes numbered above 4 get no island here, and their cells stay ocean unless a
      // neighbouring block fills them.
      if (static_cast<int>(size) > 4) continue;
      if (size == HexMapSizeEnum::Nothing) {
        done[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
        continue;
      }
      const auto shape =
          engine::PlatformRandom::Range(0, 2) == 0 ? HexMapShapeEnum::Perlin : HexMapShapeEnum::Radial;
      const auto seed = static_cast<uint32_t>(engine::PlatformRandom::Range(0, 10000));
      const auto islandSeed = static_cast<uint32_t>(engine::PlatformRandom::Range(0, 10000));
      // The map is built at the origin without a parent and lives only for this pass; nothing but
      // its biomes is copied out.
      HexMap map(20, glm::vec2(0), HexPoint(0, 0), nullptr, seed, islandSeed, shape,
                 shape == HexMapShapeEnum::Perlin ? 0.35f : 1.07f, size, nullptr, false);
      map.localParam = std::make_unique<HexWorldParam>(false);
      map.GenerateHexData();
      const int cells = BlockCells(size);
      // A block of 2 cells a side met at (3, 4) marks (3, 4), (4, 4), (3, 5) and (4, 5); cells
      // beyond the world's edge are left out.
      for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
          if (x + i < N && y + j < N) done[static_cast<size_t>(x + i)][static_cast<size_t>(y + j)] = true;
      const int side = Hex::GetWidthFromHexMapSize(size);
      for (int i = 0; i < side && i < static_cast<int>(map.ptHexes.size()); ++i)
        for (int j = 0; j < side && j < static_cast<int>(map.ptHexes[static_cast<size_t>(i)].size()); ++j) {
          // The island's own coordinates are moved to its cell: in cell (2, 1), its hex (3, 4)
          // lands at (8 * 2 + 3, 8 * 1 + 4) = (19, 12).
          const int hx = 8 * x + i, hy = 8 * y + j;
          const auto& h = map.ptHexes[static_cast<size_t>(i)][static_cast<size_t>(j)];
          if (h && hx < worldHexWidth && hy < worldHexHeight)
            hexData[static_cast<size_t>(hx)][static_cast<size_t>(hy)] = h->biome;
        }
    }
    co_await engine::NextFrame();
  }
  generationIsDone = true;
}

engine::Task HexMapEditor::LoadMapRoutine() {
  // The map is moved into the coroutine, where it lives across the waits, and mapToLoad_ is left
  // empty for the next load.
  const CustomMap map = std::move(mapToLoad_);
  mapToLoad_ = {};
  // The size has to be set before ResizeGrids, which derives the grid's measures from it.
  worldSize = map.size;
  ResizeGrids();
  // An empty map would otherwise divide by zero. With three islands the text shows 0, 33 and 66
  // percent before ShapeTask starts again from 0.
  const float step = map.islands.empty() ? 100.0f : 100.0f / static_cast<float>(map.islands.size());
  for (size_t i = 0; i < map.islands.size(); ++i) {
    if (i > 0) ShowProgress(progress + step);
    for (const CustomMapHex& h : map.islands[i].hexes)
      hexData[static_cast<size_t>(h.x)][static_cast<size_t>(h.y)] = h.biome;
    co_await engine::NextFrame();
  }
  generationIsDone = true;
}

bool HexMapEditor::SaveMap(const std::string& path) {
  bool written = true;
  try {
    // The qualified name is needed: this member hides the free function of the same name.
    shared::hex::SaveMap(hexes, worldSize, path);
    lastError.clear();
  } catch (const std::exception& e) {
    vardo::Global::WriteLog(std::string("HexMapEditor - SaveMap : ") + path + " : " + e.what());
    lastError = e.what();
    written = false;
  }
  // The extraction changed some biomes even when the file could not be written; what shows is
  // what a save writes.
  RedrawHexes();
  return written;
}

// The extraction does not report which hexes it changed, so the whole drawing is recoloured from
// the grid.
void HexMapEditor::RedrawHexes() {
  for (int y = 0; y < hexes.height(); ++y)
    for (int x = 0; x < hexes.width(); ++x)
      if (GameObject* o = HexObject(x, y))
        if (auto* r = o->GetComponent<engine::MeshRenderer>()) {
          const auto material = GetMaterialFromBiome(hexes.GetHexData(x, y)->biome);
          r->SetMaterial(material ? material : GetMaterialFromBiome(BiomeEnum::Ocean));
        }
}

std::string HexMapEditor::GetMapFileContent(const std::string& path) {
  // Without the namespace this would call itself for ever.
  return shared::hex::GetMapFileContent(path);
}

void HexMapEditor::SelectBiomeFromDropDown(int index) {
  if (index < 0 || index >= static_cast<int>(kTerrainEntries.size())) return;
  // Entry 0 is the only one without a biome, so it must return before the value is read below.
  if (index == 0) {
    canMove = true;
    return;
  }
  canMove = false;
  biomeSelected = *kTerrainEntries[static_cast<size_t>(index)].second;
}

// Index 0, or a name that matches no brush, leaves brushObj null, and PaintAt then paints a single
// hex. The match goes by the entry's text, translated or not. brushObj points into brushes, so
// that list must keep its elements in place while a brush is chosen.
void HexMapEditor::SelectBrushFromDropDown(int index) {
  brushObj = nullptr;
  if (index <= 0 || !dropDownBrush || index >= static_cast<int>(dropDownBrush->options.size())) return;
  const std::string& text = dropDownBrush->options[static_cast<size_t>(index)].text;
  for (const HexBrush& b : brushes)
    if (build::Tr(b.name) == text || b.name == text) {
      brushObj = &b;
      return;
    }
}

// No mode is set here: entry 0 reaches SelectBiomeFromDropDown through the drop-down's listener,
// which keeps the entry shown and the mode in step.
void HexMapEditor::Pan() {
  if (dropTerrain) dropTerrain->SetValue(0);
}

void HexMapEditor::DeleteAllHexes() {
  for (GameObject*& o : objects_)
    if (o) scene().DestroyImmediate(o);
  objects_.clear();
}

void HexMapEditor::GoBackToMainMenu() {
  // The gesture listeners go first, so that no touch reaches the editor once its hexes are gone.
  OnDestroy();
  DeleteAllHexes();
  scene().LoadScene("MainMenu");
}

GameObject* HexMapEditor::HexObject(int x, int y) const {
  if (x < 0 || y < 0 || x >= worldHexWidth || y >= worldHexHeight || objects_.empty()) return nullptr;
  return objects_[static_cast<size_t>(y * worldHexWidth + x)];
}

glm::vec3 HexMapEditor::WorldPoint(glm::vec2 screenPoint) const {
  if (!mainCamera) return glm::vec3(0);
  return mainCamera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
}

void HexMapEditor::SetBiome(HexDataEditor& hex) {
  // Hill stands for the player-home marker and is not painted. The marker is turned over, so a
  // second touch removes it, while the hex keeps its biome and colour.
  if (biomeSelected == BiomeEnum::Hill) {
    hex.isPlayerHome = !hex.isPlayerHome;
    return;
  }
  hex.biome = biomeSelected;
  if (GameObject* o = HexObject(hex.xPos, hex.yPos))
    if (auto* r = o->GetComponent<engine::MeshRenderer>()) r->SetMaterial(GetMaterialFromBiome(hex.biome));
}

// A ray from the camera finds the hex under the finger, and the brush paints the hexes within its
// radius. The loops cover a box one column wider than the radius on each side, and the distance
// test cuts the hexagon out of it: radius 1 tries 5 * 3 = 15 positions and paints 7. Positions off
// the grid are skipped.
void HexMapEditor::PaintAt(glm::vec2 screenPoint) {
  if (!mainCamera) return;
  const auto hit = engine::Physics::Raycast(mainCamera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0}));
  if (!hit || !hit->collider) return;
  auto* data = hit->collider->gameObject().GetComponent<HexDataEditorObject>();
  if (!data || !data->hex) return;
  HexDataEditor& centre = *data->hex;
  const int r = brushObj ? brushObj->radius : 0;
  for (int y = centre.yPos - r; y <= centre.yPos + r; ++y)
    for (int x = centre.xPos - r - 1; x <= centre.xPos + r + 1; ++x)
      if (HexDataEditor* h = hexes.GetHexData(x, y); h && CubeDistance(x, y, centre.xPos, centre.yPos) <= r)
        SetBiome(*h);
}

void HexMapEditor::OnTouchStart(const engine::Gesture& g) {
  if (isAction) return;
  if (canMove) {
    // The world point under the finger is noted once and stays fixed for the whole drag.
    startVec = WorldPoint(g.position);
    isMoving = true;
    return;
  }
  if (g.isOverGui) return;
  PaintAt(g.position);
}

void HexMapEditor::OnSwipe(const engine::Gesture& g) {
  if (isAction) return;
  if (isMoving) {
    if (mainCamera) {
      const glm::vec3 now = WorldPoint(g.position);
      glm::vec3 p = mainCamera->transform().position();
      // The camera moves so that the noted point comes back under the finger: with 500 noted and
      // 480 there now it goes 20 to the right, after which the finger is over 500 again. That is
      // why startVec is not updated here.
      p.x += startVec.x - now.x;
      p.y += startVec.y - now.y;
      mainCamera->transform().SetPosition(p);
    }
    return;
  }
  if (g.isOverGui || canMove) return;
  PaintAt(g.position);
}

void HexMapEditor::OnTouchUp(const engine::Gesture&) {
  if (isAction) return;
  isMoving = false;
}

// Pinching in passes 1 and enlarges the view size, which zooms out; pinching out passes -1.
void HexMapEditor::OnPinch(const engine::Gesture& g, float sign) {
  if (isAction || !mainCamera) return;
  mainCamera->orthographicSize += sign * g.pinchDistance();
}

void HexMapEditor::ShowLoadSave() {
  // LoadMap also calls this to show a read error, and does so before it sets isAction, or the box
  // would not open.
  if (!loadSave || isAction) return;
  loadSave->Show();
}

void HexMapEditor::BuildInterface() {
  eui::Canvas* canvas = build::AddCanvas(scene(), "EditorCanvas", 10);
  GameObject& root = canvas->gameObject();
  // The tool bar along the top.
  auto* bar = build::Add<eui::Image>(root, "toolBar", {0, 0}, {1280, 60});
  bar->color = build::kPanelColor;
  auto* terrainKey = build::AddLabel(bar->gameObject(), "txtTerrain", {12, 16}, {80, 28}, 18);
  terrainKey->text = build::Tr("Terrain");
  dropTerrain = build::Add<eui::Dropdown>(bar->gameObject(), "dropTerrain", {92, 12}, {200, 36});
  std::vector<std::string> terrains;
  // The options follow kTerrainEntries in order, because SelectBiomeFromDropDown uses the chosen
  // index to look up the same table.
  for (const auto& [key, biome] : kTerrainEntries) terrains.push_back(build::Tr(key));
  dropTerrain->AddOptions(terrains);
  dropTerrain->onValueChanged.AddListener([this](int i) { SelectBiomeFromDropDown(i); });
  auto* brushKey = build::AddLabel(bar->gameObject(), "txtBrush", {306, 16}, {70, 28}, 18);
  brushKey->text = build::Tr("Brush");
  dropDownBrush = build::Add<eui::Dropdown>(bar->gameObject(), "dropDownBrush", {376, 12}, {170, 36});
  std::vector<std::string> brushNames;
  for (const HexBrush& b : brushes) brushNames.push_back(build::Tr(b.name));
  dropDownBrush->AddOptions(brushNames);
  dropDownBrush->onValueChanged.AddListener([this](int i) { SelectBrushFromDropDown(i); });
  const std::tuple<const char*, const char*, std::function<void()>> buttons[] = {
      {"btnPan", "Move", [this] { Pan(); }},
      {"btnClear", "Clear", [this] { Clear(); }},
      {"btnGenerate", "Generate", [this] { GenerateWorld(); }},
      {"btnLoadSave", "Load / Save", [this] { ShowLoadSave(); }},
      {"btnMainMenu", "Main menu", [this] { GoBackToMainMenu(); }},
  };
  // Five buttons of 132 in steps of 140 start at 566; the last starts at 1126 and ends at 1258,
  // inside the bar's 1280.
  float x = 566;
  for (const auto& [name, key, action] : buttons) {
    auto* b = build::AddButton(bar->gameObject(), name, {x, 10}, {132, 40}, build::Tr(key));
    b->onClick.AddListener(action);
    x += 140;
  }
  // The world-size box of "Clear" and "Generate".
  auto* size = build::Add<eui::Widget>(root, "uiMapSize", {440, 220}, {400, 240});
  uiMapSizeObj = &size->gameObject();
  build::AddBlocker(*uiMapSizeObj, "panelBackground");
  build::AddFace(*uiMapSizeObj, {400, 240});
  uiMapSizeAction =
      build::AddLabel(*uiMapSizeObj, "txtMapSizeAction", {20, 16}, {360, 36}, 24, build::kTitleColor);
  auto* group = uiMapSizeObj->AddComponent<eui::ToggleGroup>();
  const std::tuple<const char*, WorldSizeEnum> sizes[] = {{"Small world", WorldSizeEnum::Small},
                                                          {"Medium world", WorldSizeEnum::Medium},
                                                          {"Large world", WorldSizeEnum::Large}};
  // The toggles start at 64, 104 and 144; the last ends at 174, just above the buttons at 184.
  float y = 64;
  for (const auto& [key, value] : sizes) {
    auto* toggle = build::Add<eui::Toggle>(*uiMapSizeObj, std::string("tgl") + key, {30, y}, {30, 30});
    toggle->SetGroup(group);
    // Small is preselected without calling the listeners; Start sets newWorldSize to the same
    // value, so the box and the field agree from the beginning.
    toggle->SetIsOnWithoutNotify(value == WorldSizeEnum::Small);
    auto* label = build::AddLabel(*uiMapSizeObj, std::string("txt") + key, {70, y}, {280, 30}, 20);
    label->text = build::Tr(key);
    toggle->onValueChanged.AddListener([this, value](bool on) {
      if (value == WorldSizeEnum::Small) SetNewWorldSmall(on);
      if (value == WorldSizeEnum::Medium) SetNewWorldMedium(on);
      if (value == WorldSizeEnum::Large) SetNewWorldBig(on);
    });
    y += 40;
  }
  build::AddButton(*uiMapSizeObj, "btnMapSizeCancel", {30, 184}, {150, 40}, build::Tr("Cancel"))
      ->onClick.AddListener([this] { uiMapSizeObj->SetActive(false); });
  build::AddButton(*uiMapSizeObj, "btnMapSizeOk", {220, 184}, {150, 40}, build::Tr("OK"))
      ->onClick.AddListener([this] { Action(); });
  uiMapSizeObj->SetActive(false);
  loadSave = UIMapEditorLoadSave::Create(root, *this);
  uiLoadSave = &loadSave->gameObject();
  // These two belong to the load and save box. LoadMap writes its error into txtMessage, so the
  // reason appears in that box.
  inputMapName = loadSave->inputNewName;
  txtMessage = loadSave->txtLog;
  // The loading box, over everything while a cycle runs.
  auto* loading = build::Add<eui::Widget>(root, "uiLoading", {490, 320}, {300, 80});
  uiLoading = &loading->gameObject();
  build::AddBlocker(*uiLoading, "panelBackground");
  build::AddFace(*uiLoading, {300, 80});
  uiLoadingText = build::AddLabel(*uiLoading, "txtLoading", {20, 22}, {260, 36}, 22);
  uiLoading->SetActive(false);
}

// The scene "MapEditor": the editor object and its camera.
void BuildMapEditor(engine::Scene& scene) {
  // The component's Start does the rest: it makes a camera if none is set, builds the interface
  // and begins the first cycle.
  scene.CreateGameObject("HexMapEditor")->AddComponent<HexMapEditor>();
}

}  // namespace tarnwick::shared::hex
