/*
 * Draws the seen hexes into one pixel array, copies it to a texture that the small and big
 * pictures share, and turns a tap on the big one into a camera move. Create lays out the panels
 * and sets the camera and turn hooks; Update waits for the worldReady hook, builds the picture
 * through InitBigMap and redraws it after a turn's end. The UpdateBigMap overloads stamp pixels,
 * upload them, and pass any wider area on to the pictures and the camera. A failed build sets
 * isOnError, after which the updates return at once.
 */
#include "ui/UIMiniMapHelper.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Input.h"
#include "engine/Screen.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/CameraHelper.h"
#include "scene/WorldUiGame.h"
#include "scene/WorldUiMap.h"
#include "ui/UiBuild.h"
#include "worldgen/Water.h"

namespace tarnwick::shared::ui {

using namespace build;
using engine::Color32;
using hex::HexData;
using vardo::Global;
using vardo::Session;

namespace {

// Sizes in units of the 1280 x 720 layout. The big picture sits at (20, 64) in its panel, which
// leaves 20 on each side and 26 below it.
constexpr glm::vec2 kSmall{220, 150};
constexpr glm::vec2 kBig{1040, 620};
constexpr glm::vec2 kBigPicture{1000, 530};

// An 8 x 8 hexagon, pointed at the top and bottom.
constexpr const char* kHexagon[] = {"...##...", ".######.", "########", "########",
                                    "########", "########", ".######.", "...##..."};

// Clamps before scaling, so a channel outside 0 to 1 cannot wrap in the byte, and rounds to
// nearest: 0.5 gives 128. The alpha is fixed at 255, so a see-through player colour still paints a
// solid hex.
Color32 ToColor32(const glm::vec4& c) {
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

hex::HexWorld* World() { return hex::HexWorld::instance; }

}  // namespace

void MiniMapPicture::OnPointerClick() {
  if (!map) return;
  if (big)
    map->ClickOnBigMap(glm::vec2(engine::Input::mousePosition()));
  else
    map->SwitchMap();
}

UIMiniMapHelper* UIMiniMapHelper::Create(engine::GameObject& canvas) {
  auto* holder = Add<eui::Widget>(canvas, "MiniMap", {0, 0}, {1, 1});
  // The holder only groups the two panels, so it must not take taps itself.
  holder->raycastTarget = false;
  engine::GameObject& o = holder->gameObject();
  auto* map = o.AddComponent<UIMiniMapHelper>();
  map->UseDefaultStamps();

  // Clear of the right edge of the widest dialog (the save panel ends at 1050).
  auto* small = Add<eui::Image>(o, "panelMiniMap", {1280 - kSmall.x - 8, 720 - kSmall.y - 90}, kSmall);
  small->color = {0.05f, 0.07f, 0.1f, 0.9f};
  map->panelMiniMap = &small->gameObject();
  auto* smallPicture = Add<MiniMapPicture>(*map->panelMiniMap, "btnMiniMap", {4, 4}, kSmall - glm::vec2(8));
  smallPicture->map = map;
  map->miniMap = Add<eui::Image>(smallPicture->gameObject(), "miniMap", {0, 0}, smallPicture->size);
  // The picture lies over its button; with its own raycast off, the tap reaches the MiniMapPicture
  // beneath.
  map->miniMap->raycastTarget = false;

  auto* big = Add<eui::Image>(o, "panelBigMap", {(1280 - kBig.x) / 2, (720 - kBig.y) / 2 - 10}, kBig);
  big->color = kPanelColor;
  map->panelBigMap = &big->gameObject();
  AddLabel(*map->panelBigMap, "txtTitle", {20, 8}, {300, 40}, 24, kTitleColor)->text = Tr("Map");
  auto* close = AddButton(*map->panelBigMap, "btnClose", {kBig.x - 160, 10}, {140, 38}, Tr("Close"));
  close->onClick.AddListener([map] { map->SwitchMap(); });
  auto toggle = [&](const char* name, const char* caption, float x) {
    // The word is part of the toggle: a tap on it switches too.
    auto* t = Add<eui::Toggle>(*map->panelBigMap, name, {x, 10}, {220, 36});
    AddLabel(t->gameObject(), std::string(name) + "Text", {0, 0}, {220, 36}, 16)->text = Tr(caption);
    return t;
  };
  map->togglePlayerUnits = toggle("togglePlayerUnits", "Show my units", 340);
  map->toggleEnemyUnits = toggle("toggleEnemyUnits", "Show enemy units", 580);
  map->togglePlayerUnits->onValueChanged.AddListener([map](bool on) { map->ShowHidePlayerUnits(on); });
  map->toggleEnemyUnits->onValueChanged.AddListener([map](bool on) { map->ShowHideEnemyUnits(on); });
  auto* bigPicture = Add<MiniMapPicture>(*map->panelBigMap, "btnBigMap", {20, 64}, kBigPicture);
  bigPicture->map = map;
  bigPicture->big = true;
  map->bigMap = Add<eui::Image>(bigPicture->gameObject(), "bigMap", {0, 0}, kBigPicture);
  map->bigMap->raycastTarget = false;
  map->panelMiniMap->SetActive(false);
  map->panelBigMap->SetActive(false);

  // The explored area is stored in the world before the camera pulls its bounds, or the camera
  // would read the old area. Without a camera helper the world updates the bounds itself. The
  // worldReady hook gets no default here, and Update does nothing until it is set.
  map->updateCameraMinMax = [map] {
    vardo::WorldUiMap* world = vardo::WorldUiMap::Running();
    if (!world) return;
    world->SetExplored({map->minX, map->minY, map->maxX, map->maxY});
    if (vardo::CameraHelper* camera = vardo::CameraHelper::instance)
      camera->PullBounds();
    else
      world->UpdateCameraBounds();
  };
  map->moveCamera = [](const glm::vec3& point) {
    if (vardo::CameraHelper* camera = vardo::CameraHelper::instance) camera->MoveToPosition(point);
  };
  map->isEndOfTurn = [] {
    const vardo::WorldUiGame* game = vardo::WorldUiGame::Running();
    return game && game->EndingTurn();
  };
  return map;
}

// Fills three 8 x 8 stamps indexed as y * 8 + x. The hexagon reads the same from either end, so
// the row order does not change its shape.
void UIMiniMapHelper::UseDefaultStamps() {
  stampSize = 8;
  hexagonColors.assign(64, transparentColor);
  dangerColors.assign(64, Color32{230, 30, 30, 255});
  unitColors.assign(64, Color32{255, 255, 255, 255});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (kHexagon[y][x] == '#') hexagonColors[static_cast<size_t>(y * 8 + x)] = {255, 255, 255, 255};
  // The marks keep a dark rim, so neighbouring marks stay apart.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (x == 0 || y == 0 || x == 7 || y == 7 || kHexagon[y][x] != '#' ||
          (x > 0 && kHexagon[y][x - 1] != '#') || (x < 7 && kHexagon[y][x + 1] != '#')) {
        // Pixels outside the hexagon get the rim colour too, but the mask in hexagonColors keeps
        // them from being drawn. In row 1, columns 1 and 6 become rim and 2 to 5 keep the fill.
        dangerColors[static_cast<size_t>(y * 8 + x)] = {110, 0, 0, 255};
        unitColors[static_cast<size_t>(y * 8 + x)] = {60, 60, 60, 255};
      }
}

// The first match wins: a city in a territory hides its owner's colour, and an owner's colour
// hides the terrain. A territory without an owner falls through to the biome, where kinds not
// listed share the forest colour.
Color32 UIMiniMapHelper::HexColor(const HexData& h) const {
  if (h.territory) {
    if (h.city) return cityColor;
    if (h.territory->owner) return ToColor32(h.territory->owner->color);
  }
  switch (h.biome) {
    case hex::BiomeEnum::Ocean:
    case hex::BiomeEnum::Lake:
      return waterColor;
    case hex::BiomeEnum::Mountain:
      return mountainColor;
    default:
      return forestColor;
  }
}

// Only the first unit of the hex decides the mark. Null means the plain hex colour: no unit, no
// owner, no user, a switched-off toggle, or a foreign owner with whom the user is not at war.
const std::vector<Color32>* UIMiniMapHelper::MarkOf(const HexData& h) const {
  if (h.units.empty() || !h.units.front()) return nullptr;
  const game::Player* owner = h.units.front()->owner;
  const game::Player* user = Session().userPlayer;
  if (!owner || !user) return nullptr;
  if (owner == user) return showPlayerUnits ? &unitColors : nullptr;
  if (showEnemyUnits && user->GetDiplomacy(owner) == game::DiplomacyTypeEnum::War) return &dangerColors;
  return nullptr;
}

void UIMiniMapHelper::Stamp(const HexData& h, bool marks) {
  const glm::ivec2 origin = StampOrigin(h.worldPosition.x, h.worldPosition.y);
  const Color32 colour = HexColor(h);
  const std::vector<Color32>* mark = marks ? MarkOf(h) : nullptr;
  for (int i = 0; i < stampSize; ++i)
    for (int j = 0; j < stampSize; ++j) {
      const size_t s = static_cast<size_t>(i * stampSize + j);
      // Skipping masked pixels lets neighbouring stamps interlock. With a stamp of 8, rows of
      // hexes start 6 pixels apart, so two pixel rows overlap; there the narrow tip of one hexagon
      // fills the gap between two others.
      if (hexagonColors[s].a == 0) continue;
      const int x = origin.x + j, y = origin.y + i;
      if (x < 0 || y < 0 || x >= textWidth || y >= textHeight) continue;
      bigMapColors[static_cast<size_t>(y * textWidth + x)] = mark ? (*mark)[s] : colour;
    }
}

void UIMiniMapHelper::ClearOrigin(const HexData& h) {
  const glm::ivec2 origin = StampOrigin(h.worldPosition.x, h.worldPosition.y);
  if (origin.x < textWidth && origin.y < textHeight)
    bigMapColors[static_cast<size_t>(origin.y * textWidth + origin.x)] = transparentColor;
}

void UIMiniMapHelper::WidenBounds(int x, int y) {
  minX = std::min(minX, static_cast<float>(x));
  minY = std::min(minY, static_cast<float>(y));
  maxX = std::max(maxX, static_cast<float>(x));
  maxY = std::max(maxY, static_cast<float>(y));
}

void UIMiniMapHelper::WidenWindow(int x, int y) {
  const glm::ivec2 o = StampOrigin(x, y);
  minUVx = std::min(minUVx, static_cast<float>(o.x));
  minUVy = std::min(minUVy, static_cast<float>(o.y));
  maxUVx = std::max(maxUVx, static_cast<float>(o.x + hexWidth));
  // With the default stamp, hexHeight is 6 and the added 2 reaches the full 8 pixels. Hex (3, 5)
  // starts at (28, 30), so the window must reach at least (36, 38).
  maxUVy = std::max(maxUVy, static_cast<float>(o.y + hexHeight + 2));
}

void UIMiniMapHelper::Upload() {
  if (!mapTexture) return;
  mapTexture->SetPixels32(bigMapColors);
  mapTexture->Apply();
}

void UIMiniMapHelper::SetShownArea() {
  if (textWidth <= 0 || textHeight <= 0) return;
  // The window is kept in pixels, while uvRect wants fractions of the texture.
  const eui::Rect area{minUVx / static_cast<float>(textWidth), minUVy / static_cast<float>(textHeight),
                       (maxUVx - minUVx) / static_cast<float>(textWidth),
                       (maxUVy - minUVy) / static_cast<float>(textHeight)};
  // Each picture keeps the shape of the seen area, centred in its frame.
  for (eui::Image* image : {miniMap, bigMap}) {
    if (!image) continue;
    image->uvRect = area;
    auto* frame = image->transform().parent()
                      ? image->transform().parent()->gameObject().GetComponent<eui::Widget>()
                      : nullptr;
    if (!frame || maxUVx <= minUVx || maxUVy <= minUVy) continue;
    // Fits the window's shape into the frame. A window of 84 x 62 pixels has an aspect of about
    // 1.35; in the 1000 x 530 frame the width becomes about 718, the height stays 530, and the
    // picture moves 141 to the right.
    const float aspect = (maxUVx - minUVx) / (maxUVy - minUVy);
    const glm::vec2 box = frame->size;
    const float w = std::min(box.x, box.y * aspect), h = w / aspect;
    image->size = {w, h};
    image->anchoredPosition = {(box.x - w) / 2, (box.y - h) / 2};
  }
}

void UIMiniMapHelper::CameraLimits() {
  if (updateCameraMinMax) updateCameraMinMax();
}

void UIMiniMapHelper::Build() {
  const hex::HexWorld* world = World();
  if (!world) throw std::runtime_error("no world");
  // Stamp indexes the three stamps without checking their sizes, so they are checked here, before
  // any state changes.
  if (stampSize <= 0 || hexagonColors.size() < static_cast<size_t>(stampSize * stampSize))
    throw std::runtime_error("the hexagon stamp has no pixels");
  if (dangerColors.size() < hexagonColors.size() || unitColors.size() < hexagonColors.size())
    throw std::runtime_error("the unit stamps are smaller than the hexagon");
  const int width = world->worldHexWidth(), height = world->worldHexHeight();
  if (width <= 0 || height <= 0) throw std::runtime_error("the world has no hexes");
  mapTexture.reset();
  tile_width_med = world->hexSize * 2 * 0.8660254f * 0.5f;
  // The minimums start at the far end and the maximums at 0, so the first seen hex sets both. The
  // pixel window below starts the same way.
  minX = static_cast<float>(width);
  minY = static_cast<float>(height);
  maxX = maxY = 0;
  hexHeight = static_cast<int>(0.75f * static_cast<float>(stampSize));
  hexWidth = stampSize;
  hexWidthMed = hexWidth / 2;
  // Odd rows are shifted by half a hex, hence the extra half width; the 2 in the height completes
  // the top row's stamp. A world of 10 x 10 hexes with a stamp of 8 gives 84 x 62 pixels.
  textWidth = hexWidthMed + hexWidth * width;
  textHeight = hexHeight * height + 2;
  const glm::vec2 last = world->HexToPixel(width - 1, height - 1);
  // World units per picture pixel, which ClickOnBigMap uses to turn a pixel back into a place in
  // the world.
  ratioX = (last.x + 2 * tile_width_med) / static_cast<float>(textWidth);
  ratioY = (last.y + 2 * world->hexSize) / static_cast<float>(textHeight);
  mapTexture = std::make_shared<engine::Texture2D>(textWidth, textHeight, "MiniMap");
  mapTexture->filterMode = engine::FilterMode::Point;
  mapTexture->wrapMode = engine::TextureWrapMode::Clamp;
  if (miniMap) miniMap->texture = mapTexture;
  if (bigMap) bigMap->texture = mapTexture;
  bigMapColors.assign(static_cast<size_t>(textWidth) * static_cast<size_t>(textHeight), transparentColor);
  minUVx = static_cast<float>(textWidth);
  minUVy = static_cast<float>(textHeight);
  maxUVx = maxUVy = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const HexData* h = world->GetHexData(x, y);
      if (!h || !Visible(*h)) continue;
      WidenBounds(x, y);
      // The first picture carries no unit marks; they come with the updates.
      Stamp(*h, false);
      WidenWindow(x, y);
    }
  Upload();
  SetShownArea();
  isInitialized = true;
  CameraLimits();
}

void UIMiniMapHelper::Update() {
  // The first frame in which the world is ready only builds the picture; turn changes are watched
  // from the next one on.
  if (!worldReady || !worldReady() || !Session().userPlayer) return;
  if (!isInitialized) {
    if (!isOnError) InitBigMap();
    return;
  }
  const bool ending = isEndOfTurn && isEndOfTurn();
  // The end of a turn leaves the big map for the small one.
  if (ending && !wasEndOfTurn_ && panelBigMap->activeSelf()) SwitchMap();
  // Compares with the last frame's state, so the whole redraw happens once, when the end of turn
  // is over, and not in every frame.
  if (wasEndOfTurn_ && !ending) UpdateBigMap();
  wasEndOfTurn_ = ending;
}

void UIMiniMapHelper::InitBigMap() {
  try {
    Build();
  } catch (const std::exception& e) {
    // Nothing here clears this flag, so a failed build is not tried again.
    isOnError = true;
    Global::WriteLog(std::string("Error InitBigMap : ") + e.what());
    DisableMiniMap();
  }
}

void UIMiniMapHelper::DisableMiniMap() {
  if (btnMap) btnMap->gameObject().SetActive(false);
  if (panelMiniMap) panelMiniMap->SetActive(false);
  if (panelBigMap) panelBigMap->SetActive(false);
  const hex::HexWorld* world = World();
  // The limits are hex indices, so a world 10 wide gives 0 to 9; with no world they stay 0. They
  // must be set before CameraLimits hands them on.
  minX = minY = 0;
  maxX = world ? static_cast<float>(world->worldHexWidth() - 1) : 0;
  maxY = world ? static_cast<float>(world->worldHexHeight() - 1) : 0;
  CameraLimits();
}

// Redraws every visible hex with its mark; bounds and window only grow. If the picture is not
// built yet, it is built at once without asking worldReady, so a call before the world exists
// gives the map up.
void UIMiniMapHelper::UpdateBigMap() {
  if (isOnError) return;
  if (!isInitialized) InitBigMap();
  const hex::HexWorld* world = World();
  // Tested again because InitBigMap may just have failed.
  if (isOnError || !world) return;
  for (int y = 0; y < world->worldHexHeight(); ++y)
    for (int x = 0; x < world->worldHexWidth(); ++x) {
      const HexData* h = world->GetHexData(x, y);
      if (!h || !Visible(*h)) continue;
      WidenBounds(x, y);
      Stamp(*h, true);
      WidenWindow(x, y);
    }
  Upload();
  SetShownArea();
  CameraLimits();
}

void UIMiniMapHelper::UpdateBigMap(HexData* h) {
  if (isOnError) return;
  if (!isInitialized) InitBigMap();
  if (isOnError || !h) return;
  if (Visible(*h))
    Stamp(*h, true);
  else
    ClearOrigin(*h);
  Upload();
  const int x = h->worldPosition.x, y = h->worldPosition.y;
  // A hex strictly inside the bounds cannot widen anything. One on the edge still can, because of
  // the shifted rows: with a stamp of 8, column 3 starts at pixel 28 in row 1 but at 24 in row 2.
  if (x <= minX || x >= maxX || y <= minY || y >= maxY) {
    WidenBounds(x, y);
    WidenWindow(x, y);
    SetShownArea();
    CameraLimits();
  }
}

// Uploads the picture once for the whole list, so it costs less than a call per hex. Null entries
// are skipped.
void UIMiniMapHelper::UpdateBigMap(const std::vector<HexData*>& hexes) {
  if (isOnError) return;
  if (!isInitialized) InitBigMap();
  if (isOnError) return;
  for (HexData* h : hexes) {
    if (!h) continue;
    WidenBounds(h->worldPosition.x, h->worldPosition.y);
    if (!Visible(*h)) {
      ClearOrigin(*h);
      continue;
    }
    Stamp(*h, true);
    WidenWindow(h->worldPosition.x, h->worldPosition.y);
  }
  Upload();
  SetShownArea();
  CameraLimits();
}

// Hides whichever panel is open, or opens the small one when both are closed. It does nothing
// while a turn is ending.
void UIMiniMapHelper::ShowHide() {
  if (isEndOfTurn && isEndOfTurn()) return;
  if (panelMiniMap->activeSelf() || panelBigMap->activeSelf()) {
    panelMiniMap->SetActive(false);
    panelBigMap->SetActive(false);
  } else {
    panelMiniMap->SetActive(true);
  }
}

void UIMiniMapHelper::Hide() {
  panelMiniMap->SetActive(false);
  panelBigMap->SetActive(false);
}

// Only the small panel's state decides, so with both panels hidden this opens the small one.
void UIMiniMapHelper::SwitchMap() {
  const bool small = panelMiniMap->activeSelf();
  panelBigMap->SetActive(small);
  panelMiniMap->SetActive(!small);
}

void UIMiniMapHelper::ClickOnBigMap(glm::vec2 screenPoint) {
  // An empty window would make the divisions below divide by zero.
  if (!bigMap || maxUVx <= minUVx || maxUVy <= minUVy) return;
  const eui::Rect r = bigMap->screenRect();
  // Screen rectangles count from the top; the pointer and the picture from the bottom.
  const float screenHeight = static_cast<float>(engine::Screen::height());
  const float cx = r.x + r.width / 2, cy = screenHeight - (r.y + r.height / 2);
  const float lx = screenPoint.x - cx, ly = screenPoint.y - cy;
  // From an offset to the centre to a picture pixel. With a picture 800 wide showing pixels 8 to
  // 48, a tap 200 right of the centre gives 600 / 20 + 8 = 38.
  const float u = (lx + r.width / 2) / (r.width / (maxUVx - minUVx)) + minUVx;
  const float v = (ly + r.height / 2) / (r.height / (maxUVy - minUVy)) + minUVy;
  if (moveCamera) moveCamera({u * ratioX, 0, v * ratioY});
  // The big map is open at a tap, so this closes it and leaves the view on the place chosen.
  ShowHide();
}

void UIMiniMapHelper::ShowHideEnemyUnits(bool value) {
  showEnemyUnits = value;
  UpdateBigMap();
}

void UIMiniMapHelper::ShowHidePlayerUnits(bool value) {
  showPlayerUnits = value;
  UpdateBigMap();
}

}  // namespace tarnwick::shared::ui
