/*
 * Picks the point the map view opens on and hands the camera to the user when loading ends. Update
 * polls until the world has a loading display and subscribes once to its completion. The callback
 * then runs StartMapCamera, which marks the world explored, gives the sea a collider if its mesh
 * exists, and places and bounds the camera before enabling it.
 */
#include "scene/WorldCameraStart.h"

#include <limits>

#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"

namespace tarnwick::vardo {

glm::vec3 FirstViewPoint(const HexWorld& world) {
  // A game under way starts on the user's first unit.
  if (const auto* user = Session().userPlayer; user && !user->units.empty())
    return world.HexToPixel3(user->units.front()->position);
  const int mx = world.worldHexWidth() / 2, my = world.worldHexHeight() / 2;
  int best = -1, bx = mx, by = my;
  // Scan order decides between hexes as near as each other.
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) {
      const shared::hex::HexData* hex = world.GetHexData(x, y);
      if (!hex || hex->biome == shared::hex::BiomeEnum::Ocean || hex->biome == shared::hex::BiomeEnum::Lake)
        continue;
      // Squared distance in grid steps, not in world units: in a 10 by 10 world the middle is (5,
      // 5), so land at (6, 6) scores 2 and beats land at (7, 5) with 4.
      const int d = (x - mx) * (x - mx) + (y - my) * (y - my);
      if (best < 0 || d < best) {
        best = d;
        bx = x;
        by = y;
      }
    }
  return world.HexToPixel3(bx, by);
}

void StartMapCamera(HexWorld& world, CameraHelper& camera) {
  // Without a mini map the whole world counts as explored.
  world.explored = {0.0f, 0.0f, static_cast<float>(world.worldHexWidth() - 1),
                    static_cast<float>(world.worldHexHeight() - 1)};
  // The sea is ground a finger can drag too.
  if (engine::GameObject* water = world.builder()._waterObj;
      water && !water->GetComponent<engine::MeshCollider>())
    if (auto* filter = water->GetComponent<engine::MeshFilter>(); filter && filter->mesh)
      water->AddComponent<engine::MeshCollider>(filter->mesh);
  camera._hexWorld = &world;
  engine::Transform& t = camera.transform();
  const glm::vec3 target = FirstViewPoint(world);
  t.SetPosition({target.x, CameraHelper::kStartHeight, target.z});
  camera.MoveToPosition(target);
  camera.PullBounds();
  camera.CapCamera();
  camera.SetEnabled(true);
}

void WorldCameraStart::Update() {
  if (started || !world || !camera) return;
  if (!subscribed_ && world->_progress) {
    subscribed_ = true;
    world->_progress->ProgressCompleted.AddListener(
        [self = engine::ObjectRef<WorldCameraStart>(this)](LoadingDisplay*) {
          // The reference yields null once the component is gone, and the started test lets a
          // second completion pass without moving the camera again.
          WorldCameraStart* me = self.get();
          if (!me || me->started) return;
          me->started = true;
          StartMapCamera(*me->world, *me->camera);
        });
  }
}

}  // namespace tarnwick::vardo
