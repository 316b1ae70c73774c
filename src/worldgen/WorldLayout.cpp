/*
 * Settles how many islands a world gets and places them as square blocks on a grid of cells.
 * _mapSizes holds the island size covering each cell, and _freeMap lists the cell numbers that can
 * still be drawn. GenerateRandom and GenerateCustom refill the list, draw an index into it, then
 * mark the grid and remove the covered cells. They do not clear _mapSizes, so they expect a new
 * layout. The number and order of draws decide the result for a seed, so an added or dropped draw
 * changes the world.
 */
#include "worldgen/WorldLayout.h"

#include <algorithm>

namespace tarnwick::shared::hex {

bool ChooseIslandCounts(HexWorldParam& param, IslandCounts& counts) {
  const auto read = [&] {
    counts.nbExtraLarge = param.numExtraBigIslands;
    counts.nbLarge = param.numBigIslands;
    counts.nbMedium = param.numMedIslands;
    counts.nbSmall = param.numSmallIslands;
  };
  read();
  const int cover = counts.Cover();
  if (cover == 0) return true;
  // The gain is 16 + 8 + 4 = 28 cells. One Medium and three Small cover 7 and end at 35. A second
  // call on the same parameters can add again: a cover of 1 becomes 29, still within the range.
  if (cover >= 1 && cover <= 31) {
    param.numBigIslands += 1;
    param.numMedIslands += 2;
    param.numSmallIslands += 4;
    read();
  }
  return false;
}

int NumVerticesPerMountain(int tessellationLevel) {
  // The clamp keeps the shift valid and the result within int: level 2 gives m = 4 and 61
  // vertices, level 10 gives 3148801.
  const int m = 1 << std::clamp(tessellationLevel, 0, 10);
  return 3 * m * m + 3 * m + 1;
}

int BlockCells(HexMapSizeEnum size) {
  switch (size) {
    case HexMapSizeEnum::Small:
      return 1;
    case HexMapSizeEnum::Medium:
      return 2;
    case HexMapSizeEnum::Large:
      return 4;
    case HexMapSizeEnum::ExtraLarge:
      return 8;
    default:
      return 0;
  }
}

WorldLayout::WorldLayout(int n, utils::Random& random) : N(std::max(0, n)), random_(random) {
  _mapSizes.assign(static_cast<size_t>(N),
                   std::vector<HexMapSizeEnum>(static_cast<size_t>(N), HexMapSizeEnum::Nothing));
}

void WorldLayout::InitFreeMap() {
  _freeMap.clear();
  for (int b = 0; b < N * N; ++b) _freeMap.push_back(b);
}

// Needs a non-empty _freeMap, since the upper bound is the last index and would be -1 for an empty
// list.
uint32_t WorldLayout::DrawIndex() {
  return random_.NextUIntRange(0, static_cast<double>(_freeMap.size()) - 1.0);
}

// The block must fit in the grid: At does not check its indices, so callers test x and y against N
// - s first.
bool WorldLayout::BlockFree(int x, int y, int s) const {
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i)
      if (At(x + i, y + j) != HexMapSizeEnum::Nothing) return false;
  return true;
}

void WorldLayout::SetBlock(int x, int y, int s, HexMapSizeEnum size) {
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) _mapSizes[static_cast<size_t>(x + i)][static_cast<size_t>(y + j)] = size;
}

void WorldLayout::RemoveValue(int value) {
  // Searched by value because each erase shifts the later indices. A value already gone is
  // ignored.
  auto it = std::find(_freeMap.begin(), _freeMap.end(), value);
  if (it != _freeMap.end()) _freeMap.erase(it);
}

void WorldLayout::RemoveBlockValues(int x, int y, int s) {
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) RemoveValue((y + j) * N + x + i);
}

int WorldLayout::GenerateRandom() {
  InitFreeMap();
  int count = 0;
  while (!_freeMap.empty()) {
    // Both numbers are drawn in every round, even when the round places nothing. A block that does
    // not fit leaves its cell in the list for a later round; cases 0 and 1 take one cell out each
    // time, which lets the loop end.
    const uint32_t k = random_.NextUIntRange(0, 5);
    const uint32_t i = DrawIndex();
    const int b = _freeMap[i];
    const int x = b % N, y = b / N;
    switch (k) {
      case 0:
        // The cell can no longer be drawn but still reads as Nothing, so a larger block drawn from
        // another cell may cover it.
        _mapSizes[static_cast<size_t>(x)][static_cast<size_t>(y)] = HexMapSizeEnum::Nothing;
        _freeMap.erase(_freeMap.begin() + i);
        break;
      case 1:
        _mapSizes[static_cast<size_t>(x)][static_cast<size_t>(y)] = HexMapSizeEnum::Small;
        _freeMap.erase(_freeMap.begin() + i);
        ++count;
        break;
      case 2:
        if (x <= N - 2 && y <= N - 2 && BlockFree(x, y, 2)) {
          SetBlock(x, y, 2, HexMapSizeEnum::Medium);
          _freeMap.erase(_freeMap.begin() + i);
          RemoveValue(b + 1);
          RemoveValue(b + N);
          RemoveValue(b + N + 1);
          ++count;
        }
        break;
      case 3:
      case 4: {
        const int s = k == 3 ? 4 : 8;
        if (x <= N - s && y <= N - s && BlockFree(x, y, s)) {
          SetBlock(x, y, s, k == 3 ? HexMapSizeEnum::Large : HexMapSizeEnum::ExtraLarge);
          RemoveBlockValues(x, y, s);
          ++count;
        }
        break;
      }
      default:
        break;  // 5: nothing this round
    }
  }
  return count;
}

int WorldLayout::GenerateCustom(const IslandCounts& counts) {
  InitFreeMap();
  int count = 0;
  struct Phase {
    HexMapSizeEnum size;
    int side;
    int attempts;
    bool resetAfterPlacement;
  };
  // Larger blocks go first, while open squares of their size are easiest to find. An attempt
  // places at most one block.
  const Phase phases[] = {{HexMapSizeEnum::ExtraLarge, 8, counts.nbExtraLarge, true},
                          {HexMapSizeEnum::Large, 4, counts.nbLarge, false},
                          {HexMapSizeEnum::Medium, 2, counts.nbMedium, true}};
  for (const Phase& phase : phases) {
    if (phase.attempts <= 0) continue;
    // Each overlap costs one retry. Large islands share the budget across placements: 30 overlaps
    // before one is placed leave 70 for the next. The other two sizes start again from nbRetry.
    int r = nbRetry;
    const int s = phase.side;
    for (int attempt = 0; attempt < phase.attempts; ++attempt) {
      for (;;) {
        const uint32_t i = DrawIndex();
        const int b = _freeMap[i];
        const int y = b / N, x = b % N;
        if (x > N - s || y > N - s) break;  // spent, no retry
        bool free = true;
        // The drawn cell itself needs no test: here a cell leaves the list only when it is marked,
        // so a listed one is open.
        if (phase.size == HexMapSizeEnum::Medium)
          free = At(x + 1, y) == HexMapSizeEnum::Nothing && At(x, y + 1) == HexMapSizeEnum::Nothing &&
                 At(x + 1, y + 1) == HexMapSizeEnum::Nothing;
        else
          free = BlockFree(x, y, s);
        if (free) {
          SetBlock(x, y, s, phase.size);
          if (phase.size == HexMapSizeEnum::Medium) {
            _freeMap.erase(_freeMap.begin() + i);
            RemoveValue(b + 1);
            RemoveValue(b + N);
            RemoveValue(b + N + 1);
          } else {
            RemoveBlockValues(x, y, s);
          }
          ++count;
          if (phase.resetAfterPlacement) r = nbRetry;
          break;
        }
        if (--r <= 0) {
          r = nbRetry;
          break;
        }
      }
      // A full grid ends the whole layout, because another DrawIndex would have nothing to choose
      // from.
      if (_freeMap.empty()) return count;
    }
  }
  for (int n = 0; n < counts.nbSmall && !_freeMap.empty(); ++n) {
    const uint32_t i = DrawIndex();
    const int b = _freeMap[i];
    _mapSizes[static_cast<size_t>(b % N)][static_cast<size_t>(b / N)] = HexMapSizeEnum::Small;
    _freeMap.erase(_freeMap.begin() + i);
    ++count;
  }
  return count;
}

int WorldLayout::GenerateGrid() {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x)
      _mapSizes[static_cast<size_t>(x)][static_cast<size_t>(y)] = HexMapSizeEnum::Small;
  return N * N;
}

int WorldLayout::GenerateDebug() {
  if (N < 2) return 0;
  SetBlock(0, 0, 2, HexMapSizeEnum::Medium);
  return 1;
}

}  // namespace tarnwick::shared::hex
