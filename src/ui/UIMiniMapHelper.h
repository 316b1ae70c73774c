#pragma once
// The map of the world as one small picture: a hexagon stamp per hex the user has seen, coloured
// by terrain, territory or city, with optional marks for units. It is shown small and big; a tap
// on the big map moves the camera there, and its seen area sets how far the camera may pan.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/UI.h"
#include "model/HexData.h"

namespace tarnwick::shared::ui {

namespace eui = engine::ui;
class UIMiniMapHelper;

// The picture as a button: a tap passes the pointer's place to the map.
class MiniMapPicture : public eui::Button {
 public:
  UIMiniMapHelper* map = nullptr;
  bool big = false;
  void OnPointerClick() override;
};

class UIMiniMapHelper : public engine::Component {
 public:
  engine::GameObject *panelMiniMap = nullptr, *panelBigMap = nullptr;
  eui::Image *miniMap = nullptr, *bigMap = nullptr;
  // The stamps as square pictures of RGBA pixels, rows from the bottom: the mask draws where
  // its alpha is not 0; the unit and danger stamps give the marks' colours.
  int stampSize = 8;
  std::vector<engine::Color32> hexagonColors, dangerColors, unitColors;
  std::shared_ptr<engine::Texture2D> mapTexture;

  engine::Color32 desertColor{230, 179, 0, 255}, forestColor{0, 128, 0, 255}, waterColor{0, 128, 255, 255},
      plainColor{230, 204, 26, 255}, transparentColor{0, 0, 0, 0}, mountainColor{128, 128, 128, 255},
      cityColor{0, 0, 0, 255};
  std::vector<engine::Color32> bigMapColors;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  float minUVx = 0, minUVy = 0, maxUVx = 0, maxUVy = 0;
  int hexHeight = 0, hexWidth = 0, hexWidthMed = 0;
  int textWidth = 0, textHeight = 0;
  bool isInitialized = false, isOnError = false;
  bool showEnemyUnits = false, showPlayerUnits = false;
  float tile_width_med = 0;
  float ratioX = 0, ratioY = 0;
  eui::Toggle *togglePlayerUnits = nullptr, *toggleEnemyUnits = nullptr;
  // The screen's button that shows and hides the map; hidden when the map is given up.
  eui::Button* btnMap = nullptr;

  // The world's answers; by default the running world scene and its camera.
  std::function<void()> updateCameraMinMax;
  std::function<void(const glm::vec3&)> moveCamera;
  std::function<bool()> isEndOfTurn;
  // Whether the world is built and the user's game started: the picture is made then.
  std::function<bool()> worldReady;

  // Builds both panels (hidden) under the canvas.
  static UIMiniMapHelper* Create(engine::GameObject& canvas);
  // The default stamps: a hexagon mask, a red danger mark and a white unit mark.
  void UseDefaultStamps();

  // Builds the picture once the world is ready, and redraws it whole after each end of turn.
  void Update() override;

  void InitBigMap();
  void UpdateBigMap();
  void UpdateBigMap(hex::HexData* hex);
  void UpdateBigMap(const std::vector<hex::HexData*>& hexes);
  void ShowHide();
  void Hide();
  void SwitchMap();
  // A tap on the big map at a screen point given from the bottom left.
  void ClickOnBigMap(glm::vec2 screenPoint);
  void ShowHideEnemyUnits(bool value);
  void ShowHidePlayerUnits(bool value);
  // The hex bounds are given up on: the camera may pan over the whole world.
  void DisableMiniMap();

  // The pixel of the picture at (column, row from the bottom).
  engine::Color32 Pixel(int x, int y) const { return bigMapColors[static_cast<size_t>(y * textWidth + x)]; }
  // Where a hex's stamp starts in the picture.
  glm::ivec2 StampOrigin(int x, int y) const { return {hexWidthMed * (y % 2) + x * hexWidth, y * hexHeight}; }

 private:
  void Build();
  engine::Color32 HexColor(const hex::HexData& hex) const;
  // The stamp's pixels for a hex: the unit or danger mark, or none for the plain colour.
  const std::vector<engine::Color32>* MarkOf(const hex::HexData& hex) const;
  void Stamp(const hex::HexData& hex, bool marks);
  void ClearOrigin(const hex::HexData& hex);
  void WidenBounds(int x, int y);
  void WidenWindow(int x, int y);
  void Upload();
  void SetShownArea();
  void CameraLimits();
  static bool Visible(const hex::HexData& hex) { return hex.visibility == hex::HexVisibility::Visible; }
  bool wasEndOfTurn_ = false;
};

}  // namespace tarnwick::shared::ui
