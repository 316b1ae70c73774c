// The world scene's adaptations to the machine: measured from the start of the game, slow frames
// take the drawing's quality a level down and fast frames bring it back up (what the renderer
// draws follows the level, the game does not); the drag threshold follows the screen's density.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/SceneRenderer.h"
#include "model/Global.h"
#include "model/QualityAdaption.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HeadlessNewWorld.h"
#include "scene/HexWorld.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
using engine::QualitySettings;
using vardo::Global;
using vardo::Session;

TEST_F(ui, QualityAndDragThresholdFollowTheMachine) {
  vardo::testing::PrepareSmallWorld(1, false);
  QualitySettings::SetQualityLevel(3);
  const float dpi = engine::Screen::dpi();
  const int threshold = engine::ui::EventSystem::pixelDragThreshold();
  engine::Screen::SetDpi(150);
  vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), 1280);
  {
    engine::Scene scene;
    const auto objects = vardo::window::BuildWorldScene(scene, templates, 11u);
    auto* adaption = scene.FindObjectOfType<shared::utils::QualityAdaption>(true);
    ASSERT_NE(adaption, nullptr) << "the world scene has one";
    ASSERT_TRUE(scene.RunUntil(
        [&] { return objects.world->isInitialized || objects.world->generationFailed; }, 5000));
    ASSERT_FALSE(objects.world->generationFailed) << objects.world->generationError;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3) << "the loading frames are not measured";
    EXPECT_EQ(engine::ui::EventSystem::pixelDragThreshold(), 12) << "8 pixels at 100 dpi";
    const uint64_t before = vardo::HashWorld(*objects.world);

    // 10 frames a second for one interval of 10 s: a level down.
    for (int i = 0; i < 105; ++i) scene.RunFrame(0.1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_LT(engine::window::DetailOfQuality(2).drawDistance,
              engine::window::DetailOfQuality(3).drawDistance);
    // 60 frames a second: back up.
    for (int i = 0; i < 620; ++i) scene.RunFrame(1.0 / 60);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    EXPECT_EQ(adaption->flickering, 2) << "one change each way";
    EXPECT_NE(scene.FindObjectOfType<shared::utils::QualityAdaption>(true), nullptr) << "still adapting";
    EXPECT_EQ(vardo::HashWorld(*objects.world), before);
  }
  Session().players.clear();
  Session().userPlayer = nullptr;
  QualitySettings::SetQualityLevel(3);
  engine::Screen::SetDpi(dpi);
  engine::ui::EventSystem::SetPixelDragThreshold(threshold);
}

// A machine that draws 10 frames a second (a software renderer at the highest levels): the level
// goes down one step per interval until the lowest, whose picture is the cheapest the renderer
// draws (a smaller 3-D picture, flat ground, hard shores, no waves) and still shows the game;
// the highest level's picture is taken beside it.
TEST_F(ui, QualityStepsDownToTheLowestFromASlowStart) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  QualitySettings::SetQualityLevel(3);
  {
    vardo::testing::Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    ASSERT_NE(Session().userPlayer, nullptr);
    ASSERT_FALSE(Session().userPlayer->units.empty());
    r.LookAt(Session().userPlayer->units.front()->position);
    ASSERT_EQ(QualitySettings::GetQualityLevel(), 3);

    r.frameTime = 0.1;
    std::vector<int> levels{3};
    for (int i = 0; i < 450; ++i) {
      r.FrameToRead();
      if (QualitySettings::GetQualityLevel() != levels.back()) levels.push_back(QualitySettings::GetQualityLevel());
    }
    EXPECT_EQ(levels, (std::vector<int>{3, 2, 1, 0})) << "one step down per interval of 10 s";
    const engine::window::QualityDetail lowest = engine::window::DetailOfQuality(0);
    EXPECT_LT(lowest.resolutionScale, 1.0f);
    EXPECT_FALSE(lowest.texturedGround);
    EXPECT_FALSE(lowest.softShore);
    EXPECT_FALSE(lowest.waves);
    const engine::window::QualityDetail high = engine::window::DetailOfQuality(3);
    EXPECT_EQ(high.resolutionScale, 1.0f);
    EXPECT_TRUE(high.texturedGround && high.softShore && high.waves);
    r.Shot("quality-lowest");

    QualitySettings::SetQualityLevel(static_cast<int>(QualitySettings::names().size()) - 1);
    r.frameTime = 1.0 / 60;
    r.Shot("quality-highest");
  }
  QualitySettings::SetQualityLevel(3);
}
