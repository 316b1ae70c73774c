// The research panel and the technology chart over a started game, pressed through the
// window's input; pictures go under pictures/.
#include <gtest/gtest.h>

#include <string>

#include "RunningGame.h"
#include "rules/Player.h"
#include "ui/TechnologyUIHelper.h"
#include "ui/UITechTreeHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldHud.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::game::TechnologyTypeEnum;
using vardo::Global;
using vardo::Session;

TEST_F(ui, ResearchPanelAndTechnologyTreeArePressedThroughTheWindow) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  shared::ui::SceneWorldUi& ui = *r.ui;
  shared::ui::TechnologyUIHelper& research = *ui.technologyUIHelper;
  Session().userPlayer->currentSearch = nullptr;

  r.Click(*ui.btnTechnology);
  ASSERT_TRUE(research.shown());
  auto buttons = shared::ui::build::RowsOf<shared::ui::TechnologySearchHelper>(research.gridSearch);
  ASSERT_GE(buttons.size(), 2u);
  r.Click(*buttons[1]->GetComponent<eui::Widget>());
  EXPECT_EQ(research.selectedSearch, buttons[1]->technology);
  auto unlocks = shared::ui::build::RowsOf<shared::ui::TechnologyUnitBuildingHelper>(research.gridUnitBuild);
  ASSERT_FALSE(unlocks.empty());
  r.Click(*unlocks[0]->GetComponent<eui::Widget>());
  r.Shot("research-panel");

  r.Click(*eui::Find<eui::Button>(research.gameObject(), "btnTechTree"));
  shared::ui::UITechTreeHelper& tree = *research.techTreeHelper;
  ASSERT_TRUE(tree.shown());
  r.Click(*tree.panels[1]->btnTech);
  EXPECT_EQ(tree.techPanelSelected, tree.panels[1]);
  r.Shot("technology-tree");
  // Scrolled to the far end of the chart: the later ages' cards.
  tree.scrollView->SetNormalizedPosition({1, 1});
  r.Shot("technology-tree-end");
  r.Click(*tree.btnClose);
  EXPECT_FALSE(tree.shown());
  const auto chosen = research.selectedSearch;
  r.Click(*research.btnClose);
  EXPECT_FALSE(research.shown());
  EXPECT_EQ(Session().userPlayer->currentSearch, chosen);
  // Without a city there is no research per turn, so the bar names no count of turns.
  ASSERT_TRUE(Session().userPlayer->cities.empty());
  r.Frame();
  EXPECT_EQ(ui.hud->txtSearch->text, shared::ui::build::Tr(chosen->name) + " (~)");
}
