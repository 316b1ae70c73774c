#pragma once
// Brings the map camera onto a world once it is built: the world scene hides the camera while
// the islands are made and starts the game when the loading display completes; this puts the
// camera over land inside its bounds and hands it to the user.
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace tarnwick::vardo {

class CameraHelper;
class HexWorld;

// The land hex nearest the middle of the world; the world's middle when it has no land.
glm::vec3 FirstViewPoint(const HexWorld& world);

// Enables the camera script over the finished world, at its greatest height.
void StartMapCamera(HexWorld& world, CameraHelper& camera);

// Waits on the world's loading display, then starts the camera once.
class WorldCameraStart : public engine::Component {
 public:
  HexWorld* world = nullptr;
  CameraHelper* camera = nullptr;
  bool started = false;

  void Update() override;

 private:
  bool subscribed_ = false;
};

}  // namespace tarnwick::vardo
