#pragma once
// The map editor scene's controller: the whole world drawn flat under an orthographic camera,
// painted by touch or mouse, cleared, generated, loaded and saved as a custom map.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorGrid.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Task.h"
#include "engine/UI.h"

namespace tarnwick::shared::hex {

class HexMapEditor;
class UIMapEditorLoadSave;

// The component of one drawn hex object: which hex of the grid it shows.
class HexDataEditorObject : public engine::Component {
 public:
  HexMapEditor* editor = nullptr;
  HexDataEditor* hex = nullptr;
};

// One entry of the brush drop-down: its name and the hexes it reaches round the touched one.
struct HexBrush {
  std::string name;
  int radius = 0;
};

class HexMapEditor : public engine::Component {
 public:
  static constexpr float kHexSize = 20;
  static constexpr float kMinZoom = 100, kMaxZoom = 2000;

  WorldSizeEnum worldSize = WorldSizeEnum::Small;
  EditorGrid hexes;
  BiomeEnum biomeSelected = BiomeEnum::Ocean;
  bool isMoving = false;
  bool canMove = true;
  engine::Camera* mainCamera = nullptr;
  glm::vec3 startVec{0};
  // The terrain to draw, [column, row]; none where nothing was given.
  std::vector<std::vector<std::optional<BiomeEnum>>> hexData;
  int worldWidth = 0, worldHeight = 0, worldHexWidth = 0, worldHexHeight = 0;
  int scrollMultiplier = 100;
  std::vector<HexBrush> brushes{{"Single hex", 0}, {"Small brush", 1}, {"Medium brush", 2}, {"Big brush", 3}};
  const HexBrush* brushObj = nullptr;
  WorldSizeEnum newWorldSize = WorldSizeEnum::Small;
  bool isAction = false;
  bool clearIsDone = false, generationIsDone = false, shapeIsDone = false;
  std::string currentAction = "Clear";
  std::string fileName;
  float progress = 0;  // the loading display, 0 to 100
  // What the last load or save said; empty when it went well.
  std::string lastError;

  // The scene's controls.
  engine::ui::Dropdown* dropTerrain = nullptr;
  engine::ui::Dropdown* dropDownBrush = nullptr;
  engine::GameObject* uiMapSizeObj = nullptr;
  engine::ui::Label* uiMapSizeAction = nullptr;
  engine::GameObject* uiLoading = nullptr;
  engine::ui::Label* uiLoadingText = nullptr;
  // The load and save panel, its name field and its log.
  UIMapEditorLoadSave* loadSave = nullptr;
  engine::GameObject* uiLoadSave = nullptr;
  engine::ui::InputField* inputMapName = nullptr;
  engine::ui::Label* txtMessage = nullptr;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SetNewWorldSmall(bool on);
  void SetNewWorldMedium(bool on);
  void SetNewWorldBig(bool on);
  void Clear();
  void GenerateWorld();
  void ShowUIMapSize(const std::string& title);
  void Action();
  // The map is read and checked first: one that cannot be read leaves the drawing as it is and
  // says why on the load and save box; false then (with lastError).
  bool LoadMap(const std::string& path);
  // Extracts the islands and writes the map; false (with lastError) when it cannot be written.
  // The hexes the extraction changed (outer ring, lakes) are drawn again as they were saved.
  bool SaveMap(const std::string& path);
  std::string GetMapFileContent(const std::string& path);
  void SelectBiomeFromDropDown(int index);
  void SelectBrushFromDropDown(int index);
  void Pan();
  void GoBackToMainMenu();
  HexDataEditor* GetHexData(int x, int y) { return hexes.GetHexData(x, y); }
  std::shared_ptr<engine::Material> GetMaterialFromBiome(BiomeEnum biome) const;
  void DeleteAllHexes();

  // Opens the load and save panel, unless a cycle runs.
  void ShowLoadSave();

  // Paints the hex at a screen point (bottom-left origin), with the brush when one is chosen.
  void PaintAt(glm::vec2 screenPoint);
  // The centre of drawn hex (i, j).
  static glm::vec3 HexCentre(int i, int j);
  engine::GameObject* HexObject(int x, int y) const;

 private:
  void OnTouchStart(const engine::Gesture& g);
  void OnSwipe(const engine::Gesture& g);
  void OnTouchUp(const engine::Gesture& g);
  void OnPinch(const engine::Gesture& g, float sign);
  void SetBiome(HexDataEditor& hex);
  glm::vec3 WorldPoint(glm::vec2 screenPoint) const;
  void ShowProgress(float percent);
  void BuildInterface();
  void ResizeGrids();
  // Every drawn hex takes the material of its biome again.
  void RedrawHexes();
  engine::Task DeleteTask();
  engine::Task ShapeTask();
  engine::Task GenerateTask();
  engine::Task LoadMapRoutine();

  std::vector<engine::GameObject*> objects_;  // row by row, as the grid
  CustomMap mapToLoad_;                       // read by LoadMap, drawn by the load cycle
  std::shared_ptr<engine::Mesh> hexMesh_;
  std::shared_ptr<engine::Mesh> hexCollider_;
  std::vector<std::pair<BiomeEnum, std::shared_ptr<engine::Material>>> materials_;
  std::vector<std::pair<engine::Event<const engine::Gesture&>*, engine::ListenerId>> gestures_;
};

// Fills the scene "MapEditor".
void BuildMapEditor(engine::Scene& scene);

}  // namespace tarnwick::shared::hex
