#pragma once
// Test scenes of outlines: a city border drawn round hexes read from "TestTerritory.txt", and a
// flat fan mesh filling the outline of a list of hexes.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "render/HexGrid.h"
#include "render/TerritoryOutline.h"

namespace tarnwick::vardo {

struct iVector2D {
  iVector2D(int x, int y) : x(x), y(y) {}
  int x, y;
};

class TestCityTerritory : public engine::Component {
 public:
  std::unique_ptr<shared::hex::HexGrid> _hexGrid;
  std::vector<iVector2D> pts;
  CityTerritoryHelper* helper = nullptr;
  // The points' file: a column and a row per line, "x;y".
  std::filesystem::path file = "TestTerritory.txt";

  // Makes the 128 x 128 grid, then reads the file (nothing more when it is missing).
  void Start() override;
  // Draws the border round the points; nothing when they have no outline.
  void UpdateTerritory();

  // Adds the points of the text to `out` line by line, up to the first line that is not two
  // numbers joined by ';' (false then; the lines before it stay).
  static bool ReadPoints(std::string_view text, std::vector<iVector2D>& out);
};

}  // namespace tarnwick::vardo

namespace tarnwick::shared::hex {

class TestHexGrid : public engine::Component {
 public:
  float tile_size = 20;
  int mapWidth = 16, mapHeight = 16;
  std::vector<glm::vec2> points;
  glm::vec2 centerPoint{0};
  int radius = 1;
  std::unique_ptr<HexGrid> grid;

  // Each makes the grid and fills this object's mesh with the outline of its points: the listed
  // ones, those within the radius of the centre, or twenty cells round (5, 4).
  void Generate();
  void GenerateRadius();
  void GenerateCustom();

  // The fan from the middle of the outline's corners; none when the points have no outline
  // (no point, or one off the grid).
  static std::shared_ptr<engine::Mesh> BuildOutlineMesh(const HexGrid& grid,
                                                        const std::vector<HexPoint>& pts);

 private:
  void MakeGrid();
  void Show(const std::vector<HexPoint>& pts);
};

}  // namespace tarnwick::shared::hex
