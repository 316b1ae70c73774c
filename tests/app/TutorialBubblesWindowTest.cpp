// The tutorial as a new player takes it from the main menu, clicked through the window: every
// bubble that names a control points at it with its arrow, beside it rather than over it.
// Pictures beside the test.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <algorithm>
#include <cmath>
#include <string>

#include "GameRig.h"
#include "rules/City.h"
#include "ui/InCityUIHelper.h"
#include "ui/TechnologyUIHelper.h"
#include "ui/TutorialHelper.h"
#include "ui/UnitActionPanel.h"

using namespace tarnwick;
using app_test::Centre;
using app_test::Rig;
using shared::ui::CameraTutorialHelper;
using shared::ui::IconVisibilityEnum;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;

namespace {

// The gap between two rectangles, 0 when they touch or overlap.
float Gap(const eui::Rect& a, const eui::Rect& b) {
  const float dx = std::max({0.0f, a.x - (b.x + b.width), b.x - (a.x + a.width)});
  const float dy = std::max({0.0f, a.y - (b.y + b.height), b.y - (a.y + a.height)});
  return std::hypot(dx, dy);
}

bool Inside(const eui::Rect& r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The shown bubble of the step, judged against the control the step names.
void ExpectBubbleOnItsControl(app_test::Player& player, CameraTutorialHelper& t) {
  const int id = t.currentTutorialId;
  SCOPED_TRACE("step " + std::to_string(id) + " " + t.currentTutorialStep->message);
  auto& bubble = *t.uiTutorial2DHelper;
  ASSERT_TRUE(bubble.shown());
  player.Picture("bubble-" + std::to_string(id));
  const shared::ui::TutorialStep& step = *t.currentTutorialStep;
  const eui::Widget* control = nullptr;
  if (step.unitAction != shared::game::UnitActionEnum::None)
    control = t.world.actionButton(std::string(ToString(step.unitAction)));
  else if (!step.position2D.empty())
    control = t.world.element(step.position2D);
  if (!control) {
    EXPECT_TRUE(step.position2D.empty() && step.unitAction == shared::game::UnitActionEnum::None)
        << "the control it names is not on the screen";
    return;
  }
  // A blinking arrow may be between two blinks.
  eui::Image* arrow = bubble.iconVisibility == IconVisibilityEnum::Left     ? bubble.imgIconLeft
                      : bubble.iconVisibility == IconVisibilityEnum::Right  ? bubble.imgIconRight
                      : bubble.iconVisibility == IconVisibilityEnum::Top    ? bubble.imgIconTop
                      : bubble.iconVisibility == IconVisibilityEnum::Bottom ? bubble.imgIconBottom
                                                                            : nullptr;
  ASSERT_NE(arrow, nullptr) << "a bubble with no arrow at its control";
  const eui::Rect at = control->screenRect(), tip = arrow->screenRect(),
                  face = bubble.rectTransform->screenRect();
  EXPECT_LT(Gap(tip, at), 60.0f) << "the arrow is far from " << control->gameObject().name();
  EXPECT_FALSE(Inside(face, Centre(at))) << "the bubble lies over " << control->gameObject().name();
  // The arrow points from the bubble toward the control.
  const glm::vec2 from = Centre(face), to = Centre(at), along = Centre(tip) - from;
  EXPECT_GT(glm::dot(along, to - from), 0.0f) << "the arrow points away from it";
}

}  // namespace

TEST(app, TutorialBubblesPointAtTheirControls) {
  Rig rig("tutorial-");
  if (!rig.Opened()) return;
  app_test::Player& player = *rig.player;
  rig.scene->LoadScene("MainMenu");
  player.Frame();
  player.Click("btnTutorial");
  ASSERT_TRUE(rig.scene->RunUntil(
      [] { return CameraTutorialHelper::instance && CameraTutorialHelper::instance->running(); }, 30000));
  CameraTutorialHelper& t = *CameraTutorialHelper::instance;
  auto* world = rig.scene->FindObjectOfType<vardo::HexWorld>();
  ASSERT_NE(world, nullptr);
  for (int i = 0; i < 10; ++i) player.Frame();
  auto next = [&] {
    const int id = t.currentTutorialId;
    player.ClickAt(Centre(t.uiTutorial2DHelper->btnNext->screenRect()));
    EXPECT_EQ(t.currentTutorialId, id + 1) << "Next left step " << id;
  };

  // The welcome, then the settler, picked on the map, and its City order.
  ExpectBubbleOnItsControl(player, t);
  next();
  shared::game::Unit* settler = app_test::UserUnit(shared::game::UnitTypeEnum::Settler);
  ASSERT_NE(settler, nullptr);
  for (int i = 0; i < 20; ++i) player.Frame();
  rig.SelectOnTheMap(*world, *settler);
  ASSERT_EQ(t.currentTutorialId, 2);
  ExpectBubbleOnItsControl(player, t);
  player.ClickAt(
      Centre(shared::ui::UnitActionPanel::Of(world->selection())->ButtonNamed("City")->screenRect()));
  ASSERT_EQ(t.currentTutorialId, 3);
  // The city screen's steps, then the world screen's.
  while (t.currentTutorialId < 17) {
    ExpectBubbleOnItsControl(player, t);
    if (t.currentTutorialId == 9)
      player.ClickAt(Centre(t.world.element("panelHeading/btnClose")->screenRect()));
    next();
  }
  ExpectBubbleOnItsControl(player, t);
  next();

  // A Monument: the city opened from its banner, the building list, the row, Construct.
  shared::game::City* city = Session().userPlayer->cities.front().get();
  ASSERT_EQ(t.currentTutorialId, 18);
  player.ClickAt(Centre(shared::ui::BannerOf(city)->btnCity->screenRect()));
  auto& screen = *rig.ui(*world).inCityUIHelper;
  ASSERT_TRUE(screen.IsOpen());
  ExpectBubbleOnItsControl(player, t);
  player.ClickAt(Centre(screen.toggleBuildingConstruction->screenRect()));
  for (auto* row : screen.buildingRows())
    if (row->buildingType && row->buildingType->type == shared::game::BuildingTypeEnum::Monument)
      player.ClickAt(Centre(row->button->screenRect()));
  ASSERT_EQ(t.currentTutorialId, 19);
  ExpectBubbleOnItsControl(player, t);
  player.ClickAt(Centre(screen.btnConstructObject->GetComponent<eui::Widget>()->screenRect()));
  ASSERT_EQ(t.currentTutorialId, 20);
  ExpectBubbleOnItsControl(player, t);
  next();
  ExpectBubbleOnItsControl(player, t);
  player.ClickAt(Centre(t.world.element("panelHeading/btnClose")->screenRect()));
  ASSERT_EQ(t.currentTutorialId, 22);
  ExpectBubbleOnItsControl(player, t);
  next();

  // The warrior and its Move order, then what a turn brings.
  shared::game::Unit* warrior = app_test::UserUnit(shared::game::UnitTypeEnum::Warrior);
  ASSERT_NE(warrior, nullptr);
  for (int i = 0; i < 20; ++i) player.Frame();
  rig.SelectOnTheMap(*world, *warrior);
  ASSERT_EQ(t.currentTutorialId, 24);
  while (t.currentTutorialId < 32) {
    ExpectBubbleOnItsControl(player, t);
    next();
  }
  // A research: the button, the panel's list, a row, the panel's Close.
  ExpectBubbleOnItsControl(player, t);
  player.ClickAt(Centre(t.world.element("btnTechnology")->screenRect()));
  ASSERT_EQ(t.currentTutorialId, 33);
  ExpectBubbleOnItsControl(player, t);
  next();
  ExpectBubbleOnItsControl(player, t);
  auto* grid = rig.ui(*world).technologyUIHelper->gridSearch;
  ASSERT_NE(grid, nullptr);
  const auto rows = grid->GetComponentsInChildren<eui::Button>();
  ASSERT_FALSE(rows.empty());
  player.ClickAt(Centre(rows.front()->screenRect()));
  ASSERT_EQ(t.currentTutorialId, 35);
  ExpectBubbleOnItsControl(player, t);
}

#endif
