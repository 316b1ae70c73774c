#pragma once
// The map editor's drawing as data: a grid of painted hexes and their neighbours, and the
// extraction that turns it into the islands of a custom map.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "model/BiomeEnum.h"
#include "scene/CustomMapFile.h"

namespace tarnwick::shared::hex {

struct HexIslandEditor;

// One drawn hex. Neighbours run clockwise on screen (rows grow upward): 0 upper right, 1 right,
// 2 lower right, 3 lower left, 4 left, 5 upper left; none outside the grid.
struct HexDataEditor {
  BiomeEnum biome = BiomeEnum::Ocean;
  int xPos = 0;
  int yPos = 0;
  bool isPlayerHome = false;  // not written to the map file
  std::array<HexDataEditor*, 6> neighbors{};
  bool isOdd = false;
  HexIslandEditor* island = nullptr;
};

struct HexIslandEditor {
  std::vector<HexDataEditor*> hexes;
  std::vector<HexDataEditor*> water;  // its water inside the outline's rows, while it is filled
};

// The square grid of a drawing, [column, row] from 0.
class EditorGrid {
 public:
  EditorGrid() = default;
  EditorGrid(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // None outside the grid.
  HexDataEditor* GetHexData(int x, int y);
  const HexDataEditor* GetHexData(int x, int y) const;
  // Fills every hex's neighbours by the direction table.
  void SetNeightbors();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<HexDataEditor> hexes_;  // row by row
};

// The column and row of neighbour d of (x, y) on the editor's grid.
std::pair<int, int> EditorNeighbor(int x, int y, int d);

// Turns a drawing into islands. The scan also cleans it: the outermost ring becomes ocean, lakes
// outside every island become ocean, and water enclosed by an island becomes lake.
class IslandExtraction {
 public:
  explicit IslandExtraction(EditorGrid& grid);

  // Scans the grid; the islands in scan order, each its hexes row by row.
  std::vector<std::unique_ptr<HexIslandEditor>> Scan();
  // The outline walk from start: start, the outline in walking order, start again.
  void GetBorders(HexIslandEditor& island, HexDataEditor& start);
  // Replaces the island's list by its filled rows and turns its enclosed water into lakes.
  void ScanIsland(HexIslandEditor& island);
  // The outline of the water region of w when the island encloses it, none when it is open sea.
  std::optional<std::vector<HexDataEditor*>> GetWaterBorders(HexDataEditor& w);

 private:
  char& done(const HexDataEditor& h) { return isDone_[Index(h)]; }
  size_t Index(const HexDataEditor& h) const {
    return static_cast<size_t>(h.yPos) * static_cast<size_t>(grid_.width()) + static_cast<size_t>(h.xPos);
  }
  EditorGrid& grid_;
  std::vector<char> isDone_;
  std::vector<char> covered_;  // of the island being filled
};

// The islands as the map file lists them.
std::vector<std::vector<CustomMapHex>> ToMapIslands(
    const std::vector<std::unique_ptr<HexIslandEditor>>& islands);

// Extracts the islands of the drawing (which changes some of its biomes) and writes them with
// the world size. Throws CustomMapError when the file cannot be written.
void SaveMap(EditorGrid& grid, WorldSizeEnum size, const std::filesystem::path& path);

}  // namespace tarnwick::shared::hex
