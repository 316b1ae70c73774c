#pragma once
// Where the islands of a new world go: a square grid of N x N cells of 8 x 8 hexes, filled with
// blocks of 1, 2, 4 or 8 cells a side, drawn from the world's seeded stream.
#include <vector>

#include "model/HexWorldParam.h"
#include "worldgen/Hex.h"
#include "worldgen/Random.h"

namespace tarnwick::shared::hex {

// Hexes per cell side (the side of a Small island).
inline constexpr int kCellHexes = 8;

struct IslandCounts {
  int nbExtraLarge = 0, nbLarge = 0, nbMedium = 0, nbSmall = 0;
  // Cells the requested islands would cover.
  int Cover() const { return nbSmall + 16 * nbLarge + 64 * nbExtraLarge + 4 * nbMedium; }
};

// The island counts of the parameters. A cover of 1 to 31 cells is too thin a world: the
// parameters themselves gain one Large, two Medium and four Small islands. Returns true when
// nothing is requested and the world takes the random layout.
bool ChooseIslandCounts(HexWorldParam& param, IslandCounts& counts);

// Vertices of one relief hex at a tessellation level: 3m² + 3m + 1 with m = 2^level.
int NumVerticesPerMountain(int tessellationLevel);

// Cell side of a block of the given island size; 0 for Nothing.
int BlockCells(HexMapSizeEnum size);

class WorldLayout {
 public:
  // n cells a side; draws from `random`, which the caller keeps.
  WorldLayout(int n, utils::Random& random);

  int N;
  int nbRetry = 100;
  std::vector<int> _freeMap;                           // cell numbers b = row * N + column
  std::vector<std::vector<HexMapSizeEnum>> _mapSizes;  // [column][row]

  void InitFreeMap();
  int GenerateRandom();
  int GenerateCustom(const IslandCounts& counts);
  int GenerateGrid();
  int GenerateDebug();

  HexMapSizeEnum At(int x, int y) const { return _mapSizes[static_cast<size_t>(x)][static_cast<size_t>(y)]; }

 private:
  bool BlockFree(int x, int y, int s) const;
  void SetBlock(int x, int y, int s, HexMapSizeEnum size);
  void RemoveValue(int value);
  void RemoveBlockValues(int x, int y, int s);
  uint32_t DrawIndex();
  utils::Random& random_;
};

}  // namespace tarnwick::shared::hex
