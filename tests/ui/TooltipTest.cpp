// The advisors' tooltips: placement around a rectangle in the nine positions, the countdown, the
// arrows and pictures, and the marker over the world.
#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "ui/UITooltip.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::TooltipArrow;
using shared::ui::UITooltip2D;
using shared::ui::UITooltip3D;

TEST_F(ui, TooltipPlacesItselfFiftyUnitsOffTheRectangleOppositeItsTarget) {
  // A 100 x 40 rectangle centred at (600, 300), a 200 x 80 tooltip; lower-left corners, y up.
  const glm::vec2 c{600, 300}, w{200, 80}, r{100, 40};
  struct Case {
    AdvisorScreenPosEnum pos;
    glm::vec2 expected;
  };
  const Case cases[] = {
      {AdvisorScreenPosEnum::Center, {500, 260}},     {AdvisorScreenPosEnum::UpRight, {300, 150}},
      {AdvisorScreenPosEnum::UpLeft, {700, 150}},     {AdvisorScreenPosEnum::Left, {700, 260}},
      {AdvisorScreenPosEnum::Right, {300, 260}},      {AdvisorScreenPosEnum::DownRight, {300, 370}},
      {AdvisorScreenPosEnum::DownLeft, {700, 370}},   {AdvisorScreenPosEnum::CenterUp, {500, 150}},
      {AdvisorScreenPosEnum::CenterDown, {500, 370}},
  };
  for (const Case& k : cases) EXPECT_EQ(UITooltip2D::Place(k.pos, c, w, r), k.expected) << ToString(k.pos);
}

TEST_F(ui, TooltipAroundAnElementCountsDownAndShowsOneArrow) {
  GameScreen s;
  UITooltip2D* tip = UITooltip2D::Create(*s.canvas);
  // An element of 100 x 40 whose centre is 200 units from the bottom of the screen.
  auto* element =
      shared::ui::build::Add<engine::ui::Widget>(*s.canvas, "Element", {590, 720 - 220}, {100, 40});
  tip->Show("Advisors/Domestic", "Build a city", AdvisorScreenPosEnum::CenterDown, TooltipArrow::Bottom,
            *element, "", 5, true);
  ASSERT_TRUE(tip->shown());
  // Its lower edge 20 + 50 above the element's centre, centred across it.
  EXPECT_EQ(tip->position().y, 200 + 70);
  EXPECT_EQ(tip->position().x + tip->rectTransform->size.x / 2, 640);
  EXPECT_TRUE(tip->imgDown->gameObject().activeSelf());
  for (auto* other : {tip->imgLeft, tip->imgRight, tip->imgTop, tip->imgTopLeft, tip->imgTopRight,
                      tip->imgBottomLeft, tip->imgBottomRight})
    EXPECT_FALSE(other->gameObject().activeSelf());
  EXPECT_FALSE(tip->imgTarget->gameObject().activeSelf()) << "no picture of the target";
  EXPECT_TRUE(tip->backgroundObj->gameObject().activeSelf());
  EXPECT_TRUE(tip->_isVisible);
  s.scene.RunUntil([&] { return !tip->shown(); }, 1000);
  EXPECT_NEAR(engine::Time::time(), 5.0f, 0.1f) << "closed by itself after its time";
  EXPECT_FALSE(tip->backgroundObj->gameObject().activeSelf());

  // No display time: it stays until closed; no arrow for None.
  tip->Show("Advisors/Domestic", "Science", AdvisorScreenPosEnum::Center, TooltipArrow::None, "Icons/x", 0,
            false);
  for (int i = 0; i < 400; ++i) s.scene.RunFrame();
  EXPECT_TRUE(tip->shown());
  EXPECT_TRUE(tip->imgTarget->gameObject().activeSelf());
  EXPECT_FALSE(tip->imgDown->gameObject().activeSelf());
  EXPECT_FALSE(tip->backgroundObj->gameObject().activeSelf());
  // Centred on the middle of the screen.
  EXPECT_EQ(tip->position() + tip->rectTransform->size / 2.0f, glm::vec2(640, 360));
  tip->Close();
  EXPECT_FALSE(tip->shown());
}

TEST_F(ui, Tooltip3DShowsPicturesOverItsPointAndNoText) {
  GameScreen s;
  UITooltip3D* tip = UITooltip3D::Create(*s.canvas);
  tip->Show("Advisors/Military", "", {100, 0, 40});
  EXPECT_TRUE(tip->shown());
  EXPECT_TRUE(tip->imgAdvisor->gameObject().activeSelf());
  EXPECT_FALSE(tip->imgTarget->gameObject().activeSelf());
  EXPECT_TRUE(tip->text->text.empty());
  EXPECT_EQ(tip->GetComponent<engine::ui::WorldAnchor>()->worldPosition(), glm::vec3(100, 0, 40));
  tip->Close();
  EXPECT_FALSE(tip->shown());
}
