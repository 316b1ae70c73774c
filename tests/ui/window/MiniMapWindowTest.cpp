// The map over a started game: the screen's button shows the small map, a tap on it opens the
// big one, the units overlay is switched on, and a tap on the big map takes the camera there.
#include <gtest/gtest.h>

#include <string>

#include "RunningGame.h"
#include "engine/Input.h"
#include "scene/CameraHelper.h"
#include "ui/UIMiniMapHelper.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using vardo::Global;

TEST_F(ui, MiniMapOpensBigAndATapMovesTheCamera) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  shared::ui::UIMiniMapHelper& map = *r.ui->miniMapHelper;
  r.Frame();
  ASSERT_TRUE(map.isInitialized);
  EXPECT_FALSE(map.isOnError);

  r.Click(*r.ui->btnMiniMap);
  ASSERT_TRUE(map.panelMiniMap->activeSelf());
  r.Shot("mini-map");
  r.Click(*eui::Find<eui::Button>(*map.panelMiniMap, "btnMiniMap"));
  ASSERT_TRUE(map.panelBigMap->activeSelf());
  r.Click(*map.togglePlayerUnits);
  EXPECT_TRUE(map.showPlayerUnits);
  r.Shot("mini-map-big");

  // A tap in the lower left quarter of the picture: the camera goes to that part of the world.
  auto* picture = eui::Find<eui::Button>(*map.panelBigMap, "btnBigMap");
  const eui::Rect at = map.bigMap->screenRect();
  const glm::vec2 point{at.x + at.width / 4, 720 - (at.y + at.height * 3 / 4)};
  engine::Input::SetMousePosition(point);
  r.Frame();
  engine::Input::SetMousePosition(point);
  PressTopmostAt(*r.scene, *picture);
  EXPECT_FALSE(map.panelBigMap->activeSelf());
  const float u = map.minUVx + (map.maxUVx - map.minUVx) / 4, v = map.minUVy + (map.maxUVy - map.minUVy) / 4;
  const glm::vec3 ground{u * map.ratioX, 0, v * map.ratioY};
  vardo::CameraHelper& camera = *r.objects.cameraHelper;
  r.Frame();
  // The camera looks at the point: it stands over it, back along its pitch.
  const glm::vec3 p = camera.transform().position();
  EXPECT_NEAR(p.x, ground.x, 1.0f);
  EXPECT_LT(p.z, ground.z);
  r.Shot("mini-map-moved");
}
