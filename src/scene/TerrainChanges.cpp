/*
 * Records, for each world, the hexes where forest was cleared or a resource removed, and can
 * replay such lists on a world. The lists sit in one process-wide map keyed by the world's
 * address, so an entry must be forgotten before another world can reuse that address.
 */
#include "scene/TerrainChanges.h"

#include <algorithm>
#include <map>
#include <utility>

#include "scene/HexWorld.h"

namespace tarnwick::vardo {

namespace {

// By world; a world drops its entry when it goes (ForgetTerrainChanges).
std::map<const HexWorld*, TerrainChanges>& Registry() {
  static std::map<const HexWorld*, TerrainChanges> registry;
  return registry;
}

void Note(std::vector<shared::hex::HexPoint>& list, shared::hex::HexPoint pt) {
  if (std::find(list.begin(), list.end(), pt) == list.end()) list.push_back(pt);
}

}  // namespace

void NoteClearedToPlain(const HexWorld& world, shared::hex::HexPoint pt) {
  Note(Registry()[&world].clearedToPlain, pt);
}

void NoteResourceRemoved(const HexWorld& world, shared::hex::HexPoint pt) {
  Note(Registry()[&world].resourcesRemoved, pt);
}

void ForgetTerrainChanges(const HexWorld& world) { Registry().erase(&world); }

// Uses find, since operator[] would add an entry for a world without notes. The caller gets a
// copy.
TerrainChanges TerrainChangesOf(const HexWorld& world) {
  const auto it = Registry().find(&world);
  return it == Registry().end() ? TerrainChanges{} : it->second;
}

// Replaces both lists whole; earlier notes are not merged in.
void SetTerrainChanges(const HexWorld& world, TerrainChanges changes) {
  Registry()[&world] = std::move(changes);
}

void ApplyTerrainChanges(HexWorld& world, const TerrainChanges& changes) {
  for (const shared::hex::HexPoint& pt : changes.clearedToPlain)
    if (shared::hex::HexData* hex = world.GetHexData(pt)) world.ClearForestToPlain(hex);
  for (const shared::hex::HexPoint& pt : changes.resourcesRemoved)
    if (shared::hex::HexData* hex = world.GetHexData(pt)) world.RemoveResource(hex);
}

}  // namespace tarnwick::vardo
