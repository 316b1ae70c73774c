// A tutorial step over a started game: the marker over the user's first unit, which the user
// selects; then a bubble pointing at the research button from its right, left by its Next button.
#include <gtest/gtest.h>

#include <string>

#include "RunningGame.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/WorldLoader.h"
#include "ui/TutorialHelper.h"
#include "ui/TutorialSteps.h"
#include "ui/UiBuild.h"
#include "ui/UnitActionPanel.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::TutorialActionEnum;
using shared::ui::TutorialStep;

// Drives a two-step tutorial written by hand, so the checks depend on no step list from elsewhere.
// currentTutorialId is an index into that list: 0 waits for the unit to be selected, 1 shows the
// message, and going past 1 ends the run.
TEST_F(ui, TutorialMarksAUnitThenPointsAtAButton) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  shared::ui::CameraTutorialHelper& t = *r.ui->tutorial;
  t.tutorialSteps = {
      {.action = TutorialActionEnum::SelectUnit, .fromUnitId = 1, .message = "TutorialSelectUnit"},
      {.action = TutorialActionEnum::ShowMessage,
       .message = "TutorialResearch",
       .position2D = "btnTechnology",
       .messageDirection = shared::ui::IconVisibilityEnum::Left},
  };
  // The steps are put in place before the tutorial is enabled and initialised, so it starts from
  // this list.
  t.SetEnabled(true);
  t.InitTutorial();
  for (int i = 0; i < 30; ++i) r.Frame();
  ASSERT_TRUE(t.uiTutorial3DHelper->shown());
  EXPECT_EQ(t.uiTutorial3DHelper->txtMessage->text, shared::ui::build::Tr("TutorialSelectUnit"));
  r.Shot("tutorial-select-unit");

  // The selection is made on the world directly, without a tap; one frame later the tutorial must
  // have moved from step 0 to step 1.
  r.objects.world->SelectUnit(vardo::Session().userPlayer->units.front().get());
  r.Frame();
  EXPECT_EQ(t.currentTutorialId, 1);
  ASSERT_TRUE(t.uiTutorial2DHelper->shown());
  // Both rectangles are in screen coordinates, with x as the left edge. With a button at x 10 and
  // width 40, the bubble has to start beyond 50, so an overlap fails.
  const eui::Rect bubble = t.uiTutorial2DHelper->rectTransform->screenRect(),
                  button = r.ui->btnTechnology->screenRect();
  EXPECT_GT(bubble.x, button.x + button.width) << "right of the button it points at";
  r.Shot("tutorial-message");
  r.Click(*t.uiTutorial2DHelper->btnNext);
  EXPECT_FALSE(t.running()) << "past the last step";
  EXPECT_FALSE(t.uiTutorial2DHelper->shown());
}

// The tutorial as the main menu starts it: its prepared game loaded, its first steps shown over
// the world and the city screen.
TEST_F(ui, TutorialRunsOverItsPreparedGame) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  saves::RegisterWorldLoaders();
  // The session outlives a single test, so the file is named before Running is built and the name
  // is cleared on the last line; the fixture's TearDown does not reset it.
  vardo::Session().savedGameToLoad = shared::ui::TutorialGameFile().string();
  Running r(*window);
  shared::ui::CameraTutorialHelper& t = *r.ui->tutorial;
  // A failed generation ends the wait too, and the next assertion tells the two outcomes apart.
  ASSERT_TRUE(r.scene->RunUntil([&] { return t.running() || r.objects.world->generationFailed; }, 20000));
  ASSERT_TRUE(t.running());
  for (int i = 0; i < 10; ++i) r.Frame();
  ASSERT_TRUE(t.uiTutorial2DHelper->shown());
  r.Shot("tutorial-welcome");
  r.Click(*t.uiTutorial2DHelper->btnNext);
  EXPECT_EQ(t.currentTutorialId, 1);
  for (int i = 0; i < 30; ++i) r.Frame();
  EXPECT_TRUE(t.uiTutorial3DHelper->shown());
  r.Shot("tutorial-settler");

  shared::game::Unit* settler = vardo::Session().userPlayer->units.front().get();
  // Step 1 is left by a click on the settler's own hex, not by a Next button.
  ASSERT_TRUE(r.objects.world->ClickAt(settler->position));
  for (int i = 0; i < 5; ++i) r.Frame();
  ASSERT_EQ(t.currentTutorialId, 2);
  r.Shot("tutorial-found-city");
  auto* found = shared::ui::UnitActionPanel::Of(r.objects.world->selection())->ButtonNamed("City");
  ASSERT_NE(found, nullptr);
  r.Click(*found);
  for (int i = 0; i < 5; ++i) r.Frame();
  // Founding the city is what completes step 2. Step 3 is a bubble again, so its Next button leads
  // on to step 4.
  ASSERT_EQ(t.currentTutorialId, 3);
  r.Click(*t.uiTutorial2DHelper->btnNext);
  EXPECT_EQ(t.currentTutorialId, 4);
  r.Shot("tutorial-city-screen");
  vardo::Session().savedGameToLoad.clear();
}
