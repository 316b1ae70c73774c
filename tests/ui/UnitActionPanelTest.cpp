// The unit action panel: its buttons, their rows and what a press hands on.
#include <algorithm>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/Scene.h"
#include "scene/WorldSelection.h"
#include "ui/UiBuild.h"
#include "ui/UnitActionPanel.h"

using namespace tarnwick;
using shared::ui::UnitActionPanel;

namespace {

// Members are built in the order they are declared: the canvas needs the scene, and the panel
// needs the canvas. The press callback holds the address of this Stage, so a Stage must stay where
// it was built and not be copied or moved.
struct Stage {
  engine::Scene scene;
  engine::GameObject* canvas = &shared::ui::build::AddCanvas(scene, "Canvas", 0)->gameObject();
  std::vector<std::string> pressed;
  UnitActionPanel* panel = UnitActionPanel::Create(
      *canvas, vardo::WorldSelection::ActionButtons(), [](const std::string& name) { return "~" + name; },
      [this](const std::string& name) { pressed.push_back(name); });
};

// The places of the shown buttons, in the panel's order.
void ExpectPlaces(const UnitActionPanel& panel, const std::vector<glm::vec2>& expected) {
  // Hidden children are skipped, so the list holds one place per shown button. Exact float
  // comparison works here because the expected places are whole multiples of 80.
  std::vector<glm::vec2> places;
  for (auto* child : panel.Children())
    if (child->activeSelf()) places.push_back(child->GetComponent<engine::ui::Widget>()->anchoredPosition);
  EXPECT_EQ(places, expected);
}

}  // namespace

TEST_F(ui, ActionPanelWrapsAtTwelveButtonsAndHandsOnPresses) {
  Stage s;
  const auto children = s.panel->Children();
  ASSERT_GE(children.size(), 12u);
  EXPECT_EQ(children.back()->name(), "Cancel");
  // Twelve buttons of height 80: eleven fill the first row, the twelfth starts the second.
  std::vector<std::string> eleven;
  // Cancel is passed over, so the predicate turns it down. The check below still expects twelve
  // places, so Layout has to show one button more than the predicate names.
  for (size_t i = 0; i < children.size() && eleven.size() < 11; ++i)
    if (children[i]->name() != "Cancel") eleven.push_back(children[i]->name());
  auto chosen = [&](const std::string& n) {
    return std::find(eleven.begin(), eleven.end(), n) != eleven.end();
  };
  s.panel->Layout(chosen, true);
  std::vector<glm::vec2> twoRows;
  // The x places run from 0 to 800; the twelfth button goes back to x 0 at y 80.
  for (int i = 0; i < 11; ++i) twoRows.emplace_back(80.0f * static_cast<float>(i), 0.0f);
  twoRows.emplace_back(0.0f, 80.0f);
  ExpectPlaces(*s.panel, twoRows);
  EXPECT_TRUE(s.panel->gameObject().activeSelf());
  // Without wrapping the row goes on.
  s.panel->Layout(chosen, false);
  // Eleven buttons of 80 stand before it, so the twelfth lands at x 880.
  twoRows.back() = {880.0f, 0.0f};
  ExpectPlaces(*s.panel, twoRows);

  s.panel->ShowOnly({"Cancel", "Ok"});
  EXPECT_EQ(s.panel->Shown(), (std::vector<std::string>{"Ok", "Cancel"})) << "in the panel's order";
  ExpectPlaces(*s.panel, {{0.0f, 0.0f}, {80.0f, 0.0f}});
  s.panel->SetInteractable("Ok", false);
  EXPECT_FALSE(s.panel->ButtonNamed("Ok")->interactable);
  s.panel->ButtonNamed("Cancel")->Click();
  EXPECT_EQ(s.pressed, (std::vector<std::string>{"Cancel"}));
  s.panel->Hide();
  EXPECT_FALSE(s.panel->gameObject().activeSelf());
  // The panel is hidden by now and Move was not among the last buttons shown, so the label is read
  // from an inactive object.
  EXPECT_EQ(s.panel->ButtonNamed("Move")->gameObject().GetComponentInChildren<engine::ui::Label>(true)->text,
            "~Move");
}
