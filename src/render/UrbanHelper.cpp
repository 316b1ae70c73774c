/*
 * Passes hex changes on to the mesh that a linear search of the entries finds for the kind; a
 * failed search ends the call quietly.
 */
#include "render/UrbanHelper.h"

#include "model/HexWorld.h"

namespace tarnwick::vardo {

using shared::game::UrbanImprovementTypeEnum;
using shared::hex::HexUrban;

HexUrban* UrbanHelper::Find(UrbanImprovementTypeEnum type) const {
  // The first match ends the search even if its mesh reference is empty.
  for (const UrbanInfo& info : urbans)
    if (info.urbanType == type) return info.hexUrban.get();
  return nullptr;
}

void UrbanHelper::AddUrban(int x, int y, UrbanImprovementTypeEnum type) {
  if (HexUrban* mesh = Find(type)) mesh->AddUrban(x, y);
}

void UrbanHelper::UpdateUrban(UrbanImprovementTypeEnum type,
                              const std::vector<shared::hex::HexData*>& hexesToUpdate) {
  if (HexUrban* mesh = Find(type)) mesh->UpdateUrban(hexesToUpdate);
}

void UrbanHelper::RemoveUrban(int x, int y) {
  shared::hex::HexWorld* world = shared::hex::HexWorld::instance;
  shared::hex::HexData* hex = world ? world->GetHexData(x, y) : nullptr;
  if (!hex || !hex->urbanImprovement) return;
  // The kind comes from the hex itself, so clearing urbanImprovement beforehand would leave its
  // tile in the mesh.
  if (HexUrban* mesh = Find(hex->urbanImprovement->type)) mesh->RemoveUrban(*hex);
}

}  // namespace tarnwick::vardo
