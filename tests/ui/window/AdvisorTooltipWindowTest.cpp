// An advisor's hint over a started game: the game-start event in the middle of the screen, then
// one pointing at the research button; pictures go under pictures/.
#include <gtest/gtest.h>

#include <string>

#include "RunningGame.h"
#include "ui/UITooltip.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::game::AdvisorTypeEnum;

TEST_F(ui, AdvisorHintsShowInTheMiddleAndAroundAButton) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  shared::ui::SceneWorldUi& ui = *r.ui;
  const auto* data = GameData::instance;
  auto advisor = data->GetAdvisor(AdvisorTypeEnum::Domestic);
  ASSERT_TRUE(advisor);
  // Any hint already open is closed first, so the checks below can only see the event shown next.
  ui.uiTooltip2D->Close();
  ui.uiTooltip3D->Close();
  auto started = *data->GetAdvisorEventType(AdvisorTypeEnum::Domestic, "GameStarted");
  ASSERT_TRUE(ui.ShowAdvisorEvent(started, *advisor));
  EXPECT_TRUE(ui.AdvisorTooltipOpen());
  // A missing translation counts as an empty text here, so the comparison still runs instead of
  // failing on an empty optional.
  EXPECT_EQ(ui.uiTooltip2D->text->text, advisor->GetTranslation(started.keyDico).value_or(""));
  r.Shot("advisor-centre");
  r.Click(*eui::Find<eui::Button>(ui.uiTooltip2D->gameObject(), "btnClose"));
  EXPECT_FALSE(ui.AdvisorTooltipOpen());

  // This is a copy, so turning the event into one aimed at a button leaves the first event and the
  // shared game data as they were.
  auto research = started;
  research.targetUI = "btnTechnology";
  research.screenPos = shared::game::AdvisorScreenPosEnum::DownLeft;
  research.arrow = shared::ui::TooltipArrow::BottomLeft;
  research.blockBackground = false;
  research.timeToDisplay = 30;
  ui.ShowAdvisorEvent(research, *advisor);
  // Screen y grows downward, so the tip is above the button when its bottom edge, y plus height,
  // is less than the button's y. For a button at x 100 and 40 wide, the tip has to start right of
  // 120.
  const eui::Rect button = ui.btnTechnology->screenRect(), tip = ui.uiTooltip2D->rectTransform->screenRect();
  EXPECT_LT(tip.y + tip.height, button.y) << "above the button";
  EXPECT_GT(tip.x, button.x + button.width / 2) << "right of its middle";
  r.Shot("advisor-button");
}
