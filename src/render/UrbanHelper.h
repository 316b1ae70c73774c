#pragma once
// The road or railroad mesh of one kind and the tiles of its hexes.

#include <vector>

#include "engine/GameObject.h"
#include "model/GameEnums.h"
#include "model/HexData.h"
#include "render/HexUrban.h"

namespace tarnwick::vardo {

// One drawn kind of urban improvement and the mesh that draws it.
struct UrbanInfo {
  shared::game::UrbanImprovementTypeEnum urbanType = shared::game::UrbanImprovementTypeEnum::None;
  engine::ObjectRef<shared::hex::HexUrban> hexUrban;
};

// Routes the world scene's road and railroad changes to the mesh of the right kind (the first
// entry of that kind); a kind without an entry stays in the hex data but is not drawn.
class UrbanHelper : public engine::Component {
 public:
  std::vector<UrbanInfo> urbans;

  // The hex's urbanImprovement must already be a row of this kind.
  void AddUrban(int x, int y, shared::game::UrbanImprovementTypeEnum type);
  void UpdateUrban(shared::game::UrbanImprovementTypeEnum type,
                   const std::vector<shared::hex::HexData*>& hexesToUpdate);
  // Removes the hex from the mesh of its current kind, which clears its urbanImprovement;
  // nothing for a hex without one.
  void RemoveUrban(int x, int y);

 private:
  shared::hex::HexUrban* Find(shared::game::UrbanImprovementTypeEnum type) const;
};

}  // namespace tarnwick::vardo
