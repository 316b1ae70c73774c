// The new-game set-up: its handlers, the turn limit against the victory conditions, and the start.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "MenuFixture.h"
#include "engine/PlayerPrefs.h"
#include "ui/UiBuild.h"
#include "model/HexWorldParam.h"

using namespace tarnwick;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;

// Position 198 of the slider means no limit, and the switched-on conditions decide which positions
// remain. With only cultural and score, 198 drops out of the range, so the slider is pulled down
// to 197, which is 100 + 197 * 50 = 9950 turns. With no condition at all the range shrinks to 198
// alone.
TEST_F(menu, TurnLimitFollowsTheVictoryConditions) {
  struct Case {
    const char* name;
    bool supremacy, discovery, cultural, score;
    float minShown, maxShown, positionShown;
    int victoryTurns;
    const char* label;
  };
  // The slider stands at its last position (no limit) before each case.
  const Case cases[] = {
      {"all four", true, true, true, true, 0, 198, 198, INT_MAX, "N/A"},
      {"discovery alone", false, true, false, false, 0, 198, 198, INT_MAX, "N/A"},
      // Judged only at the turn limit: the game must have one.
      {"cultural and score", false, false, true, true, 0, 197, 197, 9950, "9950"},
      {"none", false, false, false, false, 198, 198, 198, INT_MAX, "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting the menu anew puts the slider back at 198. Without it, the 197 left by the cultural
    // and score case would carry over into a case added right after it.
    StartMenu();
    Widget<eui::Button>("btnNewGame").Click();
    Widget<eui::Toggle>("toggleSupremacy").SetIsOn(c.supremacy);
    Widget<eui::Toggle>("toggleDiscovery").SetIsOn(c.discovery);
    Widget<eui::Toggle>("toggleCultural").SetIsOn(c.cultural);
    Widget<eui::Toggle>("toggleScore").SetIsOn(c.score);
    const auto& slider = Widget<eui::Slider>("sliderVictoryTurns");
    EXPECT_EQ(slider.minValue(), c.minShown);
    EXPECT_EQ(slider.maxValue(), c.maxShown);
    EXPECT_EQ(slider.value(), c.positionShown);
    EXPECT_EQ(Session().worldParam->victoryTurns, c.victoryTurns);
    EXPECT_EQ(Widget<eui::Label>("sliderVictoryTurnsValue").text, c.label);
    // The four bools add up as integers, so cultural and score expect 0 + 0 + 1 + 1 = 2 entries.
    // Only the number of victories is checked here, not which ones they are.
    EXPECT_EQ(Session().worldParam->victories.size(),
              static_cast<size_t>(c.supremacy + c.discovery + c.cultural + c.score));
  }
}

// Each whole position adds 50 turns to a base of 100, so position 10 gives 100 + 10 * 50 = 600.
// The last position, 198, breaks the formula and gives INT_MAX.
TEST_F(menu, TurnSliderPositionsGiveTheTurnLimit) {
  StartMenu();
  auto& slider = Widget<eui::Slider>("sliderVictoryTurns");
  // The first entry spells out std::tuple and so fixes the element type for the braced entries
  // after it. Position 1.5 is cut to 1 before the sum, giving 150 and not 175.
  for (auto [position, turns, label] :
       {std::tuple{0.f, 100, "100"}, {197.f, 9950, "9950"}, {1.5f, 150, "150"}}) {
    // The handler is called directly, so the slider itself does not move; the SetValue calls
    // further down reach the same setting through the control.
    scene.FindObjectOfType<shared::ui::UIMainMenu>()->SetVictoryTurns(position);
    EXPECT_EQ(Session().worldParam->victoryTurns, turns);
    EXPECT_EQ(Widget<eui::Label>("sliderVictoryTurnsValue").text, label);
  }
  slider.SetValue(10);
  EXPECT_EQ(Session().worldParam->victoryTurns, 600);
  slider.SetValue(198);
  EXPECT_EQ(Session().worldParam->victoryTurns, INT_MAX);
}

TEST_F(menu, StartHandsTheChosenWorldToTheWorldScene) {
  StartMenu();
  // A saved game name left from earlier must not survive a new start, or the world scene could
  // take it for a game to load.
  Session().savedGameToLoad = "left over.vardo";
  Widget<eui::Button>("btnNewGame").Click();
  EXPECT_TRUE(Widget<eui::Image>("panWorldConfig").active());
  // Position 0 is the smallest world, checked after the start as 8 x 8.
  Widget<eui::Slider>("sliderWorldSize").SetValue(0);
  Widget<eui::Slider>("sliderNumAI").SetValue(3);
  EXPECT_EQ(Widget<eui::Label>("sliderWorldSizeValue").text, "Small");
  EXPECT_EQ(Widget<eui::Label>("sliderNumAIValue").text, "3");
  for (const char* next :
       {"btnWorldConfigNext", "btnWorldConfig2Next", "btnWorldConfig3Next", "btnWorldConfig4Next"})
    Widget<eui::Button>(next).Click();
  EXPECT_TRUE(Widget<eui::Image>("panWorldConfig5").active());
  EXPECT_FALSE(Widget<eui::Image>("panWorldConfig").active());
  Widget<eui::Button>("btnWorldConfig5Next").Click();
  // The start waits for a civilization.
  Widget<eui::Button>("btnStartGame").Click();
  // The click before this one came without a civilization and must have no effect; the same button
  // works once a card is chosen.
  EXPECT_EQ(worldLoads, 0);
  Widget<eui::Button>("civCard").Click();
  Widget<eui::Button>("btnStartGame").Click();
  EXPECT_EQ(tarnwick::shared::ui::UIMainMenu::current, nullptr);
  EXPECT_TRUE(Session().savedGameToLoad.empty());
  EXPECT_FALSE(Session().netFileGame.has_value());
  // The load is counted after a frame has run. A count of one covers both clicks on the start
  // button, the refused one included.
  scene.RunFrame();
  EXPECT_EQ(worldLoads, 1);
  EXPECT_EQ(scene.activeSceneName(), "World");
  EXPECT_EQ(Session().worldParam->worldWidth, 8);
  EXPECT_EQ(Session().worldParam->worldHeight, 8);
  EXPECT_EQ(Session().worldParam->nbAI, 3);
}

// The next menu shows the last game's set-up only where it still fits: a map since removed, a
// number beyond its slider, a switch the settings hid and an unknown civilization are left as a
// new menu has them.
TEST_F(menu, KeptSetUpComesBackOnlyWhereItStillFits) {
  std::filesystem::create_directories(Global::mapsFolder);
  for (const char* name : {"a coast.vdxmap", "b islands.vdxmap"}) std::ofstream(Global::mapsFolder + name) << "map";
  StartMenu();
  Widget<eui::Button>("btnNewGame").Click();
  // Entry 0 is the generated world, so entry 1 is the first map file, "a coast", the one removed
  // below.
  Widget<eui::Dropdown>("dropDownCustomMap").SetValue(1);
  Widget<eui::Slider>("sliderNumAI").SetValue(3);
  Widget<eui::Slider>("sliderWorldSize").SetValue(1);
  Widget<eui::Toggle>("toggleTutorial").SetIsOn(true);
  for (const char* next : {"btnWorldConfigNext", "btnWorldConfig2Next", "btnWorldConfig3Next",
                           "btnWorldConfig4Next", "btnWorldConfig5Next", "civCard"})
    Widget<eui::Button>(next).Click();
  Widget<eui::Button>("btnStartGame").Click();
  scene.RunFrame();
  ASSERT_EQ(worldLoads, 1);

  std::filesystem::remove(Global::mapsFolder + "a coast.vdxmap");
  // These two are written straight into the stored set-up, over what the start kept there, because
  // the controls would not produce such values.
  engine::PlayerPrefs::SetString("SetUp.sliderNumAI", "-5");
  engine::PlayerPrefs::SetString("SetUp.civilization", "Atlantis");
  // One-click movement hides the tutorial switch, so the tutorial kept as on must come back off.
  // It has to be saved before the menu starts again and reads the settings.
  Session().worldParam->oneClickUnitMovement = true;
  ASSERT_TRUE(Global::SaveGameConfig());
  // Cleared so that the stored, unknown name is the only source for a civilization; a choice left
  // in the session could enable the start button.
  Session().civSelected.reset();
  shared::ui::UIMainMenu& menu = StartMenu();
  EXPECT_EQ(Widget<eui::Dropdown>("dropDownCustomMap").value(), 0);
  EXPECT_FALSE(Session().customMapSelected.has_value()) << "a generated world";
  EXPECT_EQ(Session().worldParam->nbAI, 7);
  // Size position 1 gives a width of 12. It shows that one rejected value does not discard the
  // rest of the kept set-up.
  EXPECT_EQ(Session().worldParam->worldWidth, 12) << "what still fits comes back";
  EXPECT_FALSE(Widget<eui::Toggle>("toggleTutorial").isOn());
  EXPECT_FALSE(Session().worldParam->bTutorial);
  EXPECT_FALSE(menu.btnStartGame->interactable);
  EXPECT_EQ(menu.txtStartHint->text, shared::ui::build::Tr("ChooseCivilizationToStart"));
}

TEST_F(menu, EverySetUpSliderShowsItsValue) {
  StartMenu();
  Widget<eui::Button>("btnNewGame").Click();
  // Just one page is open at a time, so the search passes true to include inactive objects. Each
  // slider is paired with its label by name: the slider's own name plus "Value".
  for (const char* page : {"panWorldConfig", "panWorldConfig2", "panWorldConfig3", "panWorldConfig4",
                           "panWorldConfig5", "panHackMode"})
    for (eui::Slider* slider :
         Widget<eui::Image>(page).gameObject().GetComponentsInChildren<eui::Slider>(true)) {
      const std::string name = slider->gameObject().name();
      SCOPED_TRACE(name);
      const eui::Label& value = Widget<eui::Label>(name + "Value");
      // A copy, because value refers to the live label, whose text changes when the slider moves.
      const std::string before = value.text;
      EXPECT_FALSE(before.empty());
      EXPECT_FALSE(slider->showValue) << "shown once, beside it";
      // To the other end: the text follows.
      slider->SetValue(slider->value() == slider->maxValue() ? slider->minValue() : slider->maxValue());
      EXPECT_FALSE(value.text.empty());
      EXPECT_NE(value.text, before);
    }
  // The plain numbers are the sliders' own.
  EXPECT_EQ(Widget<eui::Label>("sliderResourceAmountValue").text, "6");
  EXPECT_EQ(Widget<eui::Label>("sliderMountainValue").text, "40");
  EXPECT_EQ(Widget<eui::Label>("sliderPlainValue").text, "40");
}
