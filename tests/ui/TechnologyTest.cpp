// The research panel and the technology chart on a small game with the real data tables.
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "ui/TechnologyUIHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UITechTreeHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::TechnologySearchHelper;
using shared::ui::TechnologyUIHelper;
using shared::ui::UITechPanelHelper;
using shared::ui::UITechTreeHelper;
using shared::ui::build::Tr;

namespace {

// The panel is built on the canvas from GameScreen, so the base must be complete before these
// members start. Each test gets its own user, with known technologies and points that the
// constructor fixes, so the expected texts follow from the numbers set here.
struct Research : GameScreen {
  TechnologyUIHelper* panel = TechnologyUIHelper::Create(*canvas);
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);

  explicit Research(std::vector<TechnologyTypeEnum> known = {TechnologyTypeEnum::Agriculture}) {
    // The list is replaced, not added to, so the research buttons depend on nothing but the
    // technologies named by the test.
    user->technologies.clear();
    for (auto t : known) user->technologies.push_back(game.data->GetTechnologyType(t));
    user->currentSearch = nullptr;
    // With 6 points in hand and 4 a turn, a cost of 40 leaves 34, which is 8.5 turns and is shown
    // as 9.
    user->searchPoint = 6;
    user->searchPointPerTurn = 4;
  }
  std::vector<TechnologySearchHelper*> Buttons() const {
    return shared::ui::build::RowsOf<TechnologySearchHelper>(panel->gridSearch);
  }
  // Goes through the button's own click, as a player would, so the wiring from button to panel is
  // tested too. A missing name is recorded as a failure without stopping the test.
  void Tap(const std::string& name) {
    for (TechnologySearchHelper* b : Buttons())
      if (b->technology->name == name) return b->gameObject().GetComponent<engine::ui::Button>()->Click();
    ADD_FAILURE() << "no research button " << name;
  }
  // Reads the names from the txtName labels of the grid's children, in child order. Each child
  // must have such a label, since the result of the search is used without a check.
  std::vector<std::string> Unlocks() const {
    std::vector<std::string> out;
    for (engine::Transform* child : panel->gridUnitBuild->transform().children())
      out.push_back(engine::ui::Find<engine::ui::Label>(child->gameObject(), "txtName")->text);
    return out;
  }
};

std::vector<std::string> Names(const std::vector<TechnologySearchHelper*>& buttons) {
  std::vector<std::string> out;
  for (auto* b : buttons) out.push_back(b->technology->name);
  return out;
}

}  // namespace

// A tap is held in the panel, and the user's currentSearch is written when the panel closes. The
// test goes through two openings: the first with no research, where a tap chooses, and the second
// with one running, where a tap must not replace it.
TEST_F(ui, ResearchIsChosenInThePanelAndTakesEffectWhenItCloses) {
  Research r;
  r.panel->Init(r.user);
  // What the known technologies lead to, in their order.
  EXPECT_EQ(Names(r.Buttons()),
            (std::vector<std::string>{"Pottery", "Animal Husbandry", "Archery", "Mining"}));
  EXPECT_EQ(r.panel->txtCurrentSearch->text, Tr("None"));
  EXPECT_EQ(r.panel->txtCurrentSearchShadow->text, Tr("None"));
  // Without a chosen research there is no cost to measure against, and the slider's maximum is 1
  // rather than 0.
  EXPECT_EQ(r.panel->sliderSearch->maxValue(), 1);

  // Archery costs 40: 34 points left at 4 a turn is 9 turns.
  r.Tap("Archery");
  EXPECT_EQ(r.panel->txtCurrentSearch->text, "Archery(9 " + Tr("turns") + ")");
  EXPECT_EQ(r.panel->sliderSearch->maxValue(), 40);
  // The slider shows the points already gathered, 6 of 40, not the points still missing.
  EXPECT_EQ(r.panel->sliderSearch->value(), 6);
  EXPECT_TRUE(r.panel->btnClose->active());
  EXPECT_EQ(r.Unlocks(), (std::vector<std::string>{"Archer"}));
  EXPECT_EQ(r.user->currentSearch, nullptr) << "nothing changes before closing";
  r.panel->Close();
  EXPECT_EQ(r.user->currentSearch->type, TechnologyTypeEnum::Archery);
  // Closing also empties the button grid, so the next Init starts from no rows and cannot show the
  // same technology twice.
  EXPECT_TRUE(r.Buttons().empty());
  EXPECT_FALSE(r.panel->shown());

  // With a research in progress a tap only shows what the other one unlocks.
  r.panel->Init(r.user);
  EXPECT_EQ(r.panel->txtCurrentSearch->text, "Archery(9 " + Tr("turns") + ")");
  r.Tap("Pottery");
  EXPECT_EQ(r.panel->txtCurrentSearch->text, "Archery(9 " + Tr("turns") + ")");
  EXPECT_EQ(r.panel->sliderSearch->maxValue(), 40);
  // The selection stays on Archery while the unlock list moves to Pottery's Granary, so the two
  // are separate states of the panel.
  EXPECT_EQ(r.panel->selectedSearch->type, TechnologyTypeEnum::Archery);
  EXPECT_EQ(r.Unlocks(), (std::vector<std::string>{"Granary"}));
  r.panel->Close();
  EXPECT_EQ(r.user->currentSearch->type, TechnologyTypeEnum::Archery);
}

// The panel is closed twice with the same notification in the strip. Closing with nothing chosen
// must leave it there, and closing after a choice must remove it.
TEST_F(ui, ResearchPanelClosingWithoutAChoiceKeepsNoneAndDropsTheResearchNotification) {
  Research r;
  auto* strip = shared::ui::UINotificationHelper::Create(*r.canvas);
  // The panel reaches the strip through this pointer, so it is set before the first Close.
  r.panel->notificationHelper = strip;
  const NotificationType kind{"", NotificationTypeEnum::SearchNothing, {}};
  strip->AddNotification(kind, nullptr, nullptr, nullptr, r.user);
  r.panel->Init(r.user);
  r.panel->Close();
  EXPECT_EQ(r.user->currentSearch, nullptr);
  EXPECT_EQ(strip->buttons().size(), 1u) << "still nothing researched";
  r.panel->Init(r.user);
  r.Tap("Mining");
  r.panel->Close();
  EXPECT_TRUE(strip->buttons().empty());
}

TEST_F(ui, ResearchWithNoPointsPerTurnShowsZeroTurnsAndUnitDetails) {
  Research r;
  // The 34 missing points would be divided by zero here; the panel has to show 0 turns instead.
  r.user->searchPointPerTurn = 0;
  r.panel->Init(r.user);
  r.Tap("Archery");
  EXPECT_EQ(r.panel->txtCurrentSearch->text, "Archery(0 " + Tr("turns") + ")");
  auto items = shared::ui::build::RowsOf<shared::ui::TechnologyUnitBuildingHelper>(r.panel->gridUnitBuild);
  ASSERT_EQ(items.size(), 1u);
  // The row's click opens the details. Archery unlocks a unit, so the unit panel must appear and
  // the building panel stay hidden.
  items[0]->gameObject().GetComponent<engine::ui::Button>()->Click();
  EXPECT_TRUE(r.panel->panelUnitInfo->activeSelf());
  EXPECT_FALSE(r.panel->panelBuildingInfo->activeSelf());
  // The expected figures come from the loaded table, so a change of the Archer's values does not
  // break the test.
  const auto archer = r.game.data->GetUnitType(UnitTypeEnum::Archer);
  EXPECT_EQ(r.panel->txtUnitInfo->text, "Archer");
  EXPECT_EQ(r.panel->txtUnitAttack->text, std::to_string(archer->attack));
  EXPECT_EQ(r.panel->txtUnitAttackDistance->text, std::to_string(archer->rangedAttackDistance));
}

TEST_F(ui, ResearchSuggestionsCountResourceGroupsOfTheUsersLand) {
  // Each case puts some iron and horses on the city's land and names the suggestions expected for
  // health, army and gold. The flags improved and hidden apply to all the resources of the case.
  struct Case {
    const char* what;
    std::vector<TechnologyTypeEnum> known;
    int iron, horses;
    bool improved, hidden;
    const char *health, *army, *gold;
  };
  // Iron speaks for Mining and horses for Animal Husbandry. With 1 iron and 3 horses Animal
  // Husbandry wins; with 3 of each it is Mining, which comes later in the list of choices. With
  // Mining known, 4 iron lose to 2 horses. The gold suggestion is empty in all the cases.
  const Case cases[] = {
      {"no resources: the first of each kind",
       {TechnologyTypeEnum::Agriculture},
       0,
       0,
       false,
       false,
       "Pottery",
       "Archery",
       ""},
      {"a tie goes to the later one in the list",
       {TechnologyTypeEnum::Agriculture},
       3,
       3,
       false,
       false,
       "Mining",
       "Archery",
       ""},
      {"the larger group wins",
       {TechnologyTypeEnum::Agriculture},
       1,
       3,
       false,
       false,
       "Animal Husbandry",
       "Archery",
       ""},
      {"a known technology's group is left out",
       {TechnologyTypeEnum::Agriculture, TechnologyTypeEnum::Mining},
       4,
       2,
       false,
       false,
       "Animal Husbandry",
       "Archery",
       ""},
      {"improved hexes do not count",
       {TechnologyTypeEnum::Agriculture},
       3,
       0,
       true,
       false,
       "Pottery",
       "Archery",
       ""},
      {"hidden resources do not count",
       {TechnologyTypeEnum::Agriculture},
       0,
       3,
       false,
       true,
       "Pottery",
       "Archery",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Research r(c.known);
    City* city = r.game.AddCity(r.user, "Ostia", 5, 4, 3, 2);
    // Shared by both calls of put, so horses go on the hexes after the iron and never overwrite
    // it. With 1 iron and 3 horses, hex 0 has iron and hexes 1 to 3 have horses. The largest cases
    // use six hexes, so the city must own at least that many.
    size_t next = 0;
    auto put = [&](ResourceTypeEnum resource, int count) {
      for (int i = 0; i < count; ++i) {
        HexData* hex = city->ownedTerrains[next++];
        if (c.hidden)
          hex->hiddenResourceType = resource;
        else
          hex->resourceType = resource;
        if (c.improved)
          hex->terrainImprovement = r.game.data->GetTerrainImprovement(TerrainImprovementTypeEnum::Mine);
      }
    };
    put(ResourceTypeEnum::Iron, c.iron);
    put(ResourceTypeEnum::Horse, c.horses);
    // The land must be ready before Init, because the suggestions are checked straight after it
    // with no other refresh.
    r.panel->Init(r.user);
    EXPECT_EQ(r.panel->txtTechHealth->text, c.health);
    EXPECT_EQ(r.panel->txtTechArmy->text, c.army);
    EXPECT_EQ(r.panel->txtTechGold->text, c.gold);
  }
}

TEST_F(ui, TechTreeCardsSitOnTheirGridJoinedEdgeToEdge) {
  GameScreen s;
  Player* user = s.game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  // A chart of three technologies: (0, 0) leads to (2, 3), the furthest is at (5, 4).
  auto tech = [&](TechnologyTypeEnum t, glm::vec2 pos, std::vector<TechnologyTypeEnum> leadsTo) {
    // A copy of the table's row, so a new position and new links do not alter the row that was
    // loaded.
    auto row = std::make_shared<TechnologyType>(*s.game.data->GetTechnologyType(t));
    row->techTreePos = pos;
    row->leadsTo = std::move(leadsTo);
    return row;
  };
  s.game.data->technologyTypes = {
      [] {
        auto none = std::make_shared<TechnologyType>();
        none->name = "None";
        // Placed further out than the real technologies on purpose: if None counted, the content
        // would grow to 2900 by 2450 instead of 1700 by 1200.
        none->techTreePos = {9, 9};
        return none;
      }(),
      tech(TechnologyTypeEnum::Agriculture, {0, 0}, {TechnologyTypeEnum::Pottery}),
      tech(TechnologyTypeEnum::Pottery, {2, 3}, {}),
      tech(TechnologyTypeEnum::Mining, {5, 4}, {}),
  };
  // Entry 1 is Agriculture. As None has no card, card 0 belongs to entry 1 and card 1 to entry 2.
  user->technologies = {s.game.data->technologyTypes[1]};
  UITechTreeHelper* tree = UITechTreeHelper::Create(*s.canvas);
  tree->Show();
  ASSERT_EQ(tree->panels.size(), 3u) << "None has no card";
  // Columns are 300 apart and rows 250, so (2, 3) gives 600 and 750. The chart position counts y
  // downwards as negative, while the widget's anchored position has it positive.
  EXPECT_EQ(tree->panels[1]->chartPosition, glm::vec2(600, -750));
  EXPECT_EQ(tree->panels[1]->GetComponent<engine::ui::Widget>()->anchoredPosition, glm::vec2(600, 750));
  // The furthest card starts at (1500, 1000), and a card's 200 by 200 is added to that.
  EXPECT_EQ(tree->scrollViewContent->size, glm::vec2(1700, 1200));
  ASSERT_EQ(tree->links.size(), 1u);
  // The line leaves the first card in the middle of its right edge, (200, 100), and enters the
  // second, which starts at (600, 750), in the middle of its left edge, (600, 850).
  const std::vector<glm::vec2> joined{{200, 100}, {600, 850}};
  EXPECT_EQ(tree->links[0]->points, joined);
  EXPECT_EQ(tree->panels[0]->imgColor->color, UITechTreeHelper::kKnown);
  EXPECT_EQ(tree->panels[1]->imgColor->color, UITechTreeHelper::kUnknown);

  // The tapped card pulses; the one tapped before turns black until the chart is shown again.
  tree->panels[1]->btnTech->Click();
  // The second tap moves the pulse to this card's image and leaves the first tapped one black.
  tree->panels[0]->btnTech->Click();
  EXPECT_EQ(tree->panels[1]->imgColor->color, UITechTreeHelper::kTappedBefore);
  EXPECT_EQ(tree->techPanelSelected, tree->panels[0]);
  EXPECT_TRUE(tree->animateColor->isAnimated);
  EXPECT_EQ(tree->animateColor->img, tree->panels[0]->imgColor);
  tree->Close();
  user->technologies.push_back(s.game.data->technologyTypes[2]);
  // Showing the chart again colours the existing cards anew from the user's technologies, so the
  // black card becomes known without being rebuilt.
  tree->Show();
  EXPECT_EQ(tree->panels.size(), 3u) << "built once";
  EXPECT_EQ(tree->panels[1]->imgColor->color, UITechTreeHelper::kKnown);
}

TEST_F(ui, TechCardSlotsShowUnitsThenBuildingsThenImprovementsUpToFour) {
  GameScreen s;
  s.game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  UITechTreeHelper* tree = UITechTreeHelper::Create(*s.canvas);
  tree->Show();
  // Looks a card up by its technology and gives null if the chart has none.
  auto card = [&](TechnologyTypeEnum t) -> UITechPanelHelper* {
    for (UITechPanelHelper* p : tree->panels)
      if (p->techType == t) return p;
    return nullptr;
  };
  UITechPanelHelper* agriculture = card(TechnologyTypeEnum::Agriculture);
  ASSERT_TRUE(agriculture);
  EXPECT_EQ(agriculture->SlotCount(), 4);
  EXPECT_EQ(agriculture->txtEarn1->text, "Settler");
  EXPECT_EQ(agriculture->txtEarn4->text, "Scout");
  UITechPanelHelper* husbandry = card(TechnologyTypeEnum::Animal_Husbandry);
  EXPECT_EQ(husbandry->SlotCount(), 1);
  EXPECT_EQ(husbandry->txtEarn1->text, "Pasture");
  // An unused slot is absent from the card altogether, not just left empty.
  EXPECT_FALSE(engine::ui::Find<engine::ui::Widget>(husbandry->gameObject(), "Earn2"));
  // Bronze Working: the Spearman, the Barracks and the Colossus; the Krepost is one
  // civilization's own.
  UITechPanelHelper* bronze = card(TechnologyTypeEnum::Bronze_Working);
  ASSERT_TRUE(bronze);
  // Slots are filled in the order of the kinds: the unit first, then the two buildings.
  EXPECT_EQ(bronze->SlotCount(), 3);
  EXPECT_EQ(bronze->txtEarn1->text, "Spearman");
  EXPECT_EQ(bronze->txtEarn2->text, "Barracks");
  EXPECT_EQ(bronze->txtEarn3->text, "Colossus");
}
