// The civilization choice: the ability-point budget, the start button, the cards and the colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "model/GameData.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;
using shared::game::CivilizationAbilityEnum;

namespace {

// Reads the values the menu has written into the session. An ability that is not in the list gives
// -99, which no test expects, so the comparison fails visibly.
int AbilityValue(CivilizationAbilityEnum ability) {
  for (const auto& a : *Session().abilities)
    if (a.ability == ability) return a.value;
  return -99;
}

}  // namespace

TEST_F(menu, AbilityPointsAreSpentFromTheBudgetAndOverspendingBlocksTheStart) {
  StartMenu().ShowCivConfig();
  auto& points = Widget<eui::Label>("txtCivPoints");
  auto& start = Widget<eui::Button>("btnStartGame");
  // The full budget of 6, with every ability still at 0.
  EXPECT_EQ(points.text, "6");
  EXPECT_FALSE(start.interactable);  // no civilization picked yet
  // Without civilizations there would be no card to click.
  ASSERT_FALSE(Global::civilizations.empty());
  // The cards share one widget name, so the test does not say which civilization it gets and
  // compares with the session's choice instead.
  Widget<eui::Button>("civCard").Click();
  EXPECT_TRUE(start.interactable);
  EXPECT_NE(Session().civSelected, nullptr);
  EXPECT_EQ(Widget<eui::Label>("txtCivilizationChoosen").text, Session().civSelected->name);

  Widget<eui::Slider>("sliderMerchant").SetValue(3);
  Widget<eui::Slider>("sliderWorker").SetValue(2);
  // The toggle costs 2 points, so the budget is overspent by one: 6 - 3 - 2 - 2 = -1. Spending is
  // not refused; the start button is blocked instead.
  Widget<eui::Toggle>("toggleMilitaryTradition").SetIsOn(true);
  EXPECT_EQ(Session().civilizationPoints, -1);
  EXPECT_EQ(points.text, "-1");
  EXPECT_EQ(points.color, engine::Color(1, 0, 0, 1));
  EXPECT_FALSE(start.interactable);
  EXPECT_EQ(AbilityValue(CivilizationAbilityEnum::MilitaryTradition), 2);
  EXPECT_EQ(Widget<eui::Label>("sliderWorkerValue").text, "Worker: +2 production in every city");

  // One point back gives 6 - 2 - 2 - 2 = 0. Exactly zero is allowed and shown in green.
  Widget<eui::Slider>("sliderMerchant").SetValue(2);
  EXPECT_EQ(points.text, "0");
  EXPECT_EQ(points.color, engine::Color(0, 1, 0, 1));
  EXPECT_TRUE(start.interactable);
  // Up and back, on and off: the points come back exactly.
  Widget<eui::Slider>("sliderCulturalCenters").SetValue(3);
  // Goes from 0 to -3 and back to 0, so each move must charge the difference to the value before
  // and not the whole new value.
  Widget<eui::Slider>("sliderCulturalCenters").SetValue(0);
  Widget<eui::Toggle>("toggleMilitaryTradition").SetIsOn(false);
  // Merchant and worker still hold 2 each: 6 - 2 - 2 = 2.
  EXPECT_EQ(Session().civilizationPoints, 2);
  EXPECT_EQ(AbilityValue(CivilizationAbilityEnum::Merchant), 2);
  EXPECT_EQ(AbilityValue(CivilizationAbilityEnum::MilitaryTradition), 0);
}

TEST_F(menu, AbilityLabelsShowTheirArgumentsAsMultiplesOfTheValue) {
  auto& menu = StartMenu();
  struct Case {
    const char* slider;
    const char* shown;
  };
  const Case cases[] = {
      {"sliderLandedElite", "Landed elite: +2 food in the capital"},
      {"sliderWarriorCode", "Warrior code: +10% production of units"},
      {"sliderCulturalCenters", "Cultural centres: +20% culture in cities with a wonder"},
  };
  EXPECT_EQ(Widget<eui::Label>("sliderLandedEliteValue").text, "Landed elite: +0 food in the capital");
  for (const Case& c : cases) {
    // The value 2 is multiplied by each ability's own step: 2 x 1 food, 2 x 5 percent, 2 x 10
    // percent.
    Widget<eui::Slider>(c.slider).SetValue(2);
    EXPECT_EQ(Widget<eui::Label>(std::string(c.slider) + "Value").text, c.shown);
  }
  // Three sliders at 2 use up the whole budget of 6.
  EXPECT_EQ(Session().civilizationPoints, 0);
  // The arguments fill the text's places in the order given.
  EXPECT_EQ(menu.FormatKey("AreplacesB", {1, 2}), "1 replaces 2");
}

TEST_F(menu, ColourTogglesPickThePlayerColour) {
  StartMenu();
  Widget<eui::Toggle>("toggleColorYellow").SetIsOn(true);
  EXPECT_EQ(Session().playerColor, glm::vec4(1, 235.0f / 255, 4.0f / 255, 1));
  Widget<eui::Toggle>("toggleColorOrange").SetIsOn(true);
  EXPECT_EQ(Session().playerColor, glm::vec4(1, 0.5f, 0, 1));
  // The colours exclude each other: switching orange on has switched yellow off.
  EXPECT_FALSE(Widget<eui::Toggle>("toggleColorYellow").isOn());
}

TEST_F(menu, CardsListEveryCivilizationOnceSortedByNameAndSurviveALanguageChange) {
  auto& menu = StartMenu();
  // Children without a card component are skipped. The names keep the order of the list, which the
  // sorting check relies on.
  auto names = [&] {
    std::vector<std::string> out;
    for (auto* child : menu.lstCivilizationObject->transform().children())
      if (auto* card = child->gameObject().GetComponent<shared::ui::UICivAttributeHelper>())
        out.push_back(card->txtCivilization->text);
    return out;
  };
  const auto before = names();
  EXPECT_EQ(before.size(), Global::civilizations.size());
  EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));
  // Spends one point before the language change, so that a reset of the choices would show as 6
  // instead of 5.
  Widget<eui::Slider>("sliderWorker").SetValue(1);
  menu.SaveLanguage("fr");
  // The same number as before: no card is lost, and none of the earlier cards is left beside the
  // new ones.
  EXPECT_EQ(names().size(), before.size());
  EXPECT_EQ(Session().civilizationPoints, 5);
  EXPECT_EQ(Widget<eui::Label>("sliderWorkerValue").text, "Ouvrier : +1 production dans chaque ville");
}

// Every card names its civilization's abilities and its unique building with the one it replaces,
// from the civilizations table; the abilities go with the civilization into the game.
TEST_F(menu, CardsShowTheCivilizationsAbilitiesAndUniqueBuilding) {
  auto& menu = StartMenu();
  // Counted so that a loop that finds no card cannot pass unnoticed.
  size_t cards = 0;
  for (auto* child : menu.lstCivilizationObject->transform().children()) {
    auto* card = child->gameObject().GetComponent<shared::ui::UICivAttributeHelper>();
    if (!card) continue;
    ++cards;
    const auto& civ = *card->civilization;
    SCOPED_TRACE(civ.name);
    // ASSERT, because the lines below index into both lists.
    ASSERT_EQ(civ.abilities.size(), 2u);
    ASSERT_EQ(civ.uniqueBuildings.size(), 1u);
    ASSERT_NE(civ.uniqueBuildings[0]->replaceBuilding, shared::game::BuildingTypeEnum::None);
    EXPECT_EQ(card->txtBonus1->text, shared::ui::build::Tr(ToString(civ.abilities[0].ability)));
    EXPECT_EQ(card->txtBonus2->text, shared::ui::build::Tr(ToString(civ.abilities[1].ability)));
    // Searched for and not compared whole, because the line names both the unique building and the
    // one it replaces.
    EXPECT_NE(card->txtBonus3->text.find(shared::ui::build::Tr(civ.uniqueBuildings[0]->name)), std::string::npos);
    // The replaced building by its shown name, never its enum name (Hydro_plant, Opera_House, ...).
    const auto replaced = shared::game::GameData::instance->GetBuildingType(civ.uniqueBuildings[0]->replaceBuilding);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(card->txtBonus3->text.find(shared::ui::build::Tr(replaced->name)), std::string::npos);
    // An underscore would mean that an enum name has reached the card without being turned into
    // its shown text.
    for (const auto* line : {card->txtBonus1, card->txtBonus2, card->txtBonus3})
      EXPECT_EQ(line->text.find('_'), std::string::npos) << line->text;
  }
  EXPECT_EQ(cards, Global::civilizations.size());
  // The chosen civilization's record is the one the world scene gives the user's player.
  menu.ShowCivConfig();
  Widget<eui::Button>("civCard").Click();
  ASSERT_TRUE(Session().civSelected);
  EXPECT_EQ(Session().civSelected->abilities.size(), 2u);
}

TEST_F(menu, TheChosenCivilizationsCardIsMarkedAndOnlyIt) {
  auto& menu = StartMenu();
  menu.ShowCivConfig();
  // Collected anew at each call, since a change of language makes new cards and earlier pointers
  // would no longer fit.
  auto cards = [&] {
    return shared::ui::build::RowsOf<shared::ui::UICivAttributeHelper>(menu.lstCivilizationObject);
  };
  // Returns the names of all marked cards, so comparing with a list of one name also proves that
  // no other card is marked.
  auto marked = [&] {
    std::vector<std::string> names;
    for (auto* card : cards())
      if (eui::Find<eui::Image>(card->gameObject(), "imgChosen")->active())
        names.push_back(card->civilization->name);
    return names;
  };
  // The third card is used below.
  ASSERT_GE(cards().size(), 3u);
  EXPECT_TRUE(marked().empty());
  cards()[2]->btn->Click();
  EXPECT_EQ(marked(), std::vector<std::string>{cards()[2]->civilization->name});
  // A second choice has to move the mark: the new card gains it and the earlier one loses it.
  cards()[0]->btn->Click();
  EXPECT_EQ(marked(), std::vector<std::string>{cards()[0]->civilization->name});
  // The cards made again in another language keep the mark.
  menu.RefreshCivAbilitiesTranslation();
  // One frame, so that what the refresh leaves for later is done before the cards are looked at.
  scene.RunFrame();
  EXPECT_EQ(marked(), std::vector<std::string>{Session().civSelected->name});
}
