#pragma once
// What a saved game's loader asks of the world scene while it rebuilds the world behind the
// loading display: the builder, the islands' root, the fog, the camera, and the end of the load,
// complete or failed. Reached with SaveBuildOf.
#include <string>
#include <vector>

#include "model/GameEnums.h"
#include "model/HexPoint.h"

namespace tarnwick::engine {
class GameObject;
class Transform;
}  // namespace tarnwick::engine

namespace tarnwick::vardo {

class HexWorld;
class LoadingDisplay;
class WorldBuilder;
struct WorldEvents;

struct SaveWorldBuild {
  virtual ~SaveWorldBuild() = default;
  virtual WorldBuilder& Builder() = 0;
  // The world's own transform: every island's object is made under it.
  virtual engine::Transform& Root() = 0;
  // The world's size in cells, both ways.
  virtual void SetWorldSize(int cells) = 0;
  // The camera off the world while it is built.
  virtual void HideEverything() = 0;
  // The fog's mesh laid out on a worker from the world's size while the islands are built.
  virtual void StartFogOfWarAhead() = 0;
  virtual void CreateFogOfWar() = 0;
  virtual void SetMapVisibility(const std::vector<shared::hex::HexPoint>& pts,
                                shared::hex::HexVisibility visibility) = 0;
  // While set, a resource model is turned by its hex's place (the islands build out of order).
  virtual void SetResourceYawByPlace(bool byPlace) = 0;
  // The loading display; none once the load took it down.
  virtual LoadingDisplay* Progress() = 0;
  virtual void DropProgress() = 0;
  // The main camera's object; none without a camera.
  virtual engine::GameObject* CameraObject() = 0;
  // The load ends: the world stands, or it failed for the reason given.
  virtual void SetInitialized() = 0;
  virtual void FailWorld(std::string reason) = 0;
  // A network game's user acts once the party says it is his turn; the party takes over.
  virtual void WaitForTheParty() = 0;
  virtual void ResumeNetworkParty() = 0;
  // The in-game interface's boxes (none headless), and the message box.
  virtual WorldEvents* Events() = 0;
  virtual void ShowMessageBox(const std::string& text, float seconds) = 0;
};

SaveWorldBuild& SaveBuildOf(HexWorld& world);

}  // namespace tarnwick::vardo
