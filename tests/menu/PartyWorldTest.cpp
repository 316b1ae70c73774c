// A party row's World button: the party's world settings shown in the menu's view, read only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MenuFixture.h"
#include "menu/Lobby.h"
#include "model/HexWorldParam.h"
#include "net/Party.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using shared::ui::build::Tr;
namespace eui = engine::ui;

// The party's numbers are set by hand, its row is built and its World button clicked, and the view
// is then compared control by control. The expected slider values all differ from one another, so
// a slider fed from another of these fields would be noticed.
TEST_F(menu, PartyRowWorldButtonShowsThatPartysWorldReadOnly) {
  auto& m = StartMenu();
  auto party = std::make_shared<shared::net::Party>();
  party->id = "p1";
  party->worldParam = std::make_shared<shared::hex::HexWorldParam>(false);
  shared::hex::HexWorldParam& p = *party->worldParam;
  p.numExtraBigIslands = 3;
  p.numSmallIslands = 17;
  p.resourcesAmount = 14;  // shown in fifths, truncated
  p.isIsland = false;
  p.worldClimat(shared::hex::HexWorldParam::WorldClimatEnum::Wet);
  p.plainPercent = 33;
  p.marshPercent = 7;
  p.resourceRarity[shared::game::ResourceTypeEnum::Iron] = 80;
  p.resourceRarity[shared::game::ResourceTypeEnum::Fish] = 25;
  p.resourceRarity[shared::game::ResourceTypeEnum::Coal] = 0;
  // The join page is brought up by hand, because the row is built directly instead of being
  // reached through the menu's buttons.
  m.panMain->SetActive(false);
  m.panJoinParty->SetActive(true);
  shared::ui::UIPartyInfoHelper* row = m.makePartyRow(*m.lstPartiesObject);
  row->Init(party, &m, false);
  EXPECT_EQ(row->txtWorld->text, Tr("World"));
  eui::Find<eui::Button>(row->gameObject(), "btnWorld")->Click();

  shared::ui::UIPartyWorldConfigHelper& view = *m.worldConfigParty;
  ASSERT_TRUE(view.gameObject().activeSelf());
  // The resource slider expects 14 / 5 = 2.8 cut to 2. The fish rarity of 25 is read from the
  // slider for the other resources, while iron and coal have their own.
  const std::pair<eui::Slider*, float> shown[] = {
      {view.sliderNbVeryBigIslands, 3}, {view.sliderNbSmallIslands, 17}, {view.sliderResourceAmount, 2},
      {view.sliderPlain, 33},           {view.sliderMarsh, 7},           {view.sliderIron, 80},
      {view.sliderOthers, 25},          {view.sliderCoal, 0}};
  for (auto [slider, value] : shown) {
    SCOPED_TRACE(slider->gameObject().name());
    EXPECT_EQ(slider->value(), value);
    // The number beside the bar is what a player reads.
    EXPECT_EQ(eui::Find<eui::Label>(slider->gameObject(), "value")->text, std::to_string(static_cast<int>(value)));
    EXPECT_FALSE(slider->interactable) << "nothing is written back";
  }
  // The toggle is the reverse of the stored flag: isIsland is false, so random biomes are on.
  EXPECT_TRUE(view.toggleRandomBiome->isOn());
  EXPECT_EQ(view.txtClimat->text, Tr("Wet"));
  // The menu's own new world is not touched.
  EXPECT_NE(vardo::Session().worldParam->plainPercent, 33);
  eui::Find<eui::Button>(view.gameObject(), "btnCloseWorldConfigParty")->Click();
  EXPECT_FALSE(view.gameObject().activeSelf());
}
