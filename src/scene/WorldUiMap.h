#pragma once
// What the in-game interface reads of the world's map and asks of its view: the hexes, the
// explored area the camera keeps to, and the taps and tooltips of the ground. The world scene
// implements it.
#include "engine/Math.h"

namespace tarnwick::shared::hex {
class HexWorld;
struct ExploredArea;
}  // namespace tarnwick::shared::hex

namespace tarnwick::engine {
class GameObject;
}

namespace tarnwick::vardo {

struct WorldUiMap {
  virtual ~WorldUiMap() = default;
  // The running world scene's; none before it starts or after it is gone.
  static WorldUiMap* Running();

  // The hexes of the world and their places on the ground.
  virtual shared::hex::HexWorld& Map() = 0;
  virtual const shared::hex::HexWorld& Map() const = 0;
  // The part of the world the camera may show; the camera's bounds follow it.
  virtual void SetExplored(const shared::hex::ExploredArea& area) = 0;
  // The bounds of the camera again, from the explored area, when no map camera runs.
  virtual void UpdateCameraBounds() = 0;
  // The sea's object, once the world is built; none before.
  virtual engine::GameObject* Water() = 0;
  // A tap on the ground at a point of the plane; whether the world took it.
  virtual bool ClickAt(float x, float z) = 0;
  virtual void ShowHexTooltip(float screenX, float screenY, const glm::vec3& hit) = 0;
  virtual void HideTooltipHelper() = 0;
};

}  // namespace tarnwick::vardo
