#pragma once
// What the game changed of a world's terrain after its islands were made: forests and jungles
// cleared to plain and resources taken away where a city or village was placed. A saved game
// holds them, since a load makes its islands again from their lines; each world keeps its own,
// dropped with it.
#include <vector>

#include "model/HexPoint.h"

namespace tarnwick::vardo {

class HexWorld;

struct TerrainChanges {
  std::vector<shared::hex::HexPoint> clearedToPlain;
  std::vector<shared::hex::HexPoint> resourcesRemoved;
};

// The world's own notes, as the changes are made (the map objects), and its leave.
void NoteClearedToPlain(const HexWorld& world, shared::hex::HexPoint pt);
void NoteResourceRemoved(const HexWorld& world, shared::hex::HexPoint pt);
void ForgetTerrainChanges(const HexWorld& world);

// In the order they were made, each hex once.
TerrainChanges TerrainChangesOf(const HexWorld& world);
// Makes the changes again on a world whose islands stand (a load); points outside are skipped.
void ApplyTerrainChanges(HexWorld& world, const TerrainChanges& changes);
// The world's notes become `changes` (a loaded game's, once its cities stand again).
void SetTerrainChanges(const HexWorld& world, TerrainChanges changes);

}  // namespace tarnwick::vardo
