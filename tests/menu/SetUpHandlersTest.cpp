// The world set-up's handlers with a scripted random source: terrain shares, climate, biomes,
// rarities, hacks and the custom maps of the maps folder.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include "MenuFixture.h"
#include "engine/PlatformRandom.h"
#include "model/HexWorldParam.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;
namespace eui = engine::ui;
using shared::game::ResourceTypeEnum;
using shared::hex::HexWorldParam;

namespace {

// Replaces the random source for the length of a block. The list is a member, so it exists before
// the constructor's body hands out its address, and the destructor detaches it before it is
// destroyed. Create it after StartMenu, so that the list holds just the draws of the handler under
// test.
struct ScriptedDraws {
  explicit ScriptedDraws(std::initializer_list<int> ints) : random(ints) {
    engine::PlatformRandom::SetSource(&random);
  }
  ~ScriptedDraws() { engine::PlatformRandom::SetSource(nullptr); }
  engine::ScriptedRandom random;
};

}  // namespace

TEST_F(menu, TerrainSlidersDrawTheirShareNearThePositionAndMountainsAnew) {
  auto& menu = StartMenu();
  {
    // Plain at 20: -5 gives 15, then mountains 14.
    ScriptedDraws draws{-5, 14};
    // The position is cut to a whole number, not rounded: 20.9 counts as 20 and gives 15, where 21
    // would give 16.
    menu.SetPlainPercent(20.9f);
    // Confirms that the handler took both draws; a leftover number would mean that the mountains
    // were not drawn again.
    EXPECT_TRUE(draws.random.Exhausted());
  }
  EXPECT_EQ(Session().worldParam->plainPercent, 15);
  EXPECT_EQ(Session().worldParam->mountainPercent, 14);
  {
    // The mountain slider itself only draws the mountains.
    ScriptedDraws draws{5};
    // The draw is the share itself here, not an offset from the position: the result is 5 although
    // the slider stands at 90.
    menu.SetMountainPercent(90);
    EXPECT_TRUE(draws.random.Exhausted());
  }
  EXPECT_EQ(Session().worldParam->mountainPercent, 5);
  EXPECT_EQ(Session().worldParam->plainPercent, 15);
}

TEST_F(menu, ClimateLocksTheTerrainSlidersUnlessCustomAndRandomBiomesWidenItsRange) {
  auto& menu = StartMenu();
  auto& climate = Widget<eui::Slider>("sliderClimat");
  // Position 3 is Wet, the last climate open to islands; Custom is position 5 and needs the wider
  // range.
  EXPECT_EQ(climate.maxValue(), 3);
  Widget<eui::Toggle>("toggleRandomBiome").SetIsOn(true);
  EXPECT_FALSE(Session().worldParam->isIsland);
  EXPECT_EQ(climate.maxValue(), 5);
  // Set without notifying, so that no slider's handler runs and draws before the script is in
  // place.
  for (auto& slider : menu.terrainSliders) slider->SetValueWithoutNotify(30);
  {
    // Custom: the eight shares follow their sliders, in the order plain ... marsh.
    ScriptedDraws draws{-5, -4, -3, -2, -1, 0, 1, 4};
    climate.SetValue(5);
    EXPECT_TRUE(draws.random.Exhausted());
  }
  // Read again after the toggle below, so it relies on the handlers changing this object in place
  // rather than replacing it.
  const HexWorldParam& p = *Session().worldParam;
  EXPECT_EQ(p.worldClimat(), HexWorldParam::WorldClimatEnum::Custom);
  EXPECT_EQ((std::vector<int>{p.plainPercent, p.grassPercent, p.forestPercent, p.junglePercent,
                              p.desertPercent, p.tundraPercent, p.lakePercent, p.marshPercent}),
            (std::vector<int>{25, 26, 27, 28, 29, 30, 31, 34}));
  EXPECT_TRUE(Widget<eui::Slider>("sliderPlain").interactable);
  EXPECT_EQ(Widget<eui::Label>("sliderClimatValue").text, "Custom");

  // Islands again: the slider is held to Wet, whose preset applies and locks the sliders.
  Widget<eui::Toggle>("toggleRandomBiome").SetIsOn(false);
  EXPECT_EQ(climate.value(), 3);
  EXPECT_EQ(p.worldClimat(), HexWorldParam::WorldClimatEnum::Wet);
  EXPECT_FALSE(Widget<eui::Slider>("sliderPlain").interactable);
  EXPECT_EQ(Widget<eui::Label>("sliderClimatValue").text, "Wet");
}

TEST_F(menu, RaritySlidersSetTheirWholeGroup) {
  StartMenu();
  Widget<eui::Slider>("sliderGoldGems").SetValue(33);
  Widget<eui::Slider>("sliderOthers").SetValue(44);
  Widget<eui::Slider>("sliderIron").SetValue(55);
  auto& rarity = Session().worldParam->resourceRarity;
  EXPECT_EQ(rarity[ResourceTypeEnum::Gold], 33);
  EXPECT_EQ(rarity[ResourceTypeEnum::Gems], 33);
  // Samples of the group behind one slider. Whale belongs to it here, but not on the party's page.
  for (auto r :
       {ResourceTypeEnum::Banana, ResourceTypeEnum::Wheat, ResourceTypeEnum::Whale, ResourceTypeEnum::Wine})
    EXPECT_EQ(rarity[r], 44) << ToString(r);
  EXPECT_EQ(rarity[ResourceTypeEnum::Iron], 55);
  // Iron has a slider of its own, so its value must not spill over to Coal.
  EXPECT_NE(rarity[ResourceTypeEnum::Coal], 55);
}

TEST_F(menu, OtherSetUpHandlersStoreWhatTheirControlShows) {
  auto& menu = StartMenu();
  struct Case {
    const char* slider;
    float position;
    const char* label;  // the text beside it; null: none
  };
  // Gold is the position times 10'000, so 12 gives 120'000 and 100 gives 1'000'000, with
  // apostrophes between the thousands. Rows for the same slider follow one another, and the last
  // one decides the stored value checked after the loop.
  const Case cases[] = {
      {"sliderHackGold", 0, "0"},
      {"sliderHackGold", 12, "120'000"},
      {"sliderHackGold", 100, "1'000'000"},
      {"sliderHackProduction", 3, "3x"},
      {"sliderAIDifficulty", 3, "Very hard"},
      {"sliderStartEra", 2, "Industrial"},
      {"sliderResourceAmount", 4, nullptr},
      {"sliderVeryBigIslands", 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.position));
    Widget<eui::Slider>(c.slider).SetValue(c.position);
    // Checked inside the loop, because the next row may overwrite the same label.
    if (c.label) {
      EXPECT_EQ(Widget<eui::Label>(std::string(c.slider) + "Value").text, c.label);
    }
  }
  EXPECT_EQ(Session().hackGold, 1000000);
  EXPECT_EQ(Session().hackProduction, 3);
  EXPECT_EQ(Session().worldParam->difficultyLevel, shared::game::AIDifficultyLevelEnum::VeryHard);
  EXPECT_EQ(Session().worldParam->startAge, shared::game::CivilizationAgeEnum::Industrial);
  // The amount is not the bare position: 4 is stored as 20.
  EXPECT_EQ(Session().worldParam->resourcesAmount, 20);
  EXPECT_EQ(Session().worldParam->numExtraBigIslands, 7);
  // Positions the handler has no meaning for change nothing.
  menu.SetAIDifficulty(4);
  menu.SetWorldSize(3);
  EXPECT_EQ(Session().worldParam->difficultyLevel, shared::game::AIDifficultyLevelEnum::VeryHard);
  EXPECT_EQ(Session().worldParam->worldWidth, 16);
}

TEST_F(menu, CustomMapsAreListedFromTheMapsFolder) {
  // The files have to be there before StartMenu, which fills the list. They are written as b, then
  // a, so the order expected below comes from sorting.
  std::filesystem::create_directories(Global::mapsFolder);
  for (const char* name : {"b islands.vdxmap", "a coast.vdxmap"})
    std::ofstream(Global::mapsFolder + name) << "map";
  StartMenu();
  auto& maps = Widget<eui::Dropdown>("dropDownCustomMap");
  // One fixed entry at 0 and the two maps. The shown text drops the extension, while the selection
  // keeps the full path with it.
  ASSERT_EQ(maps.options.size(), 3u);
  EXPECT_EQ(maps.options[1].text, "a coast");
  EXPECT_EQ(maps.options[2].text, "b islands");
  maps.SetValue(2);
  EXPECT_EQ(Session().customMapSelected, Global::mapsFolder + "b islands.vdxmap");
  // The first entry means no custom map, and empties the optional instead of storing an empty
  // path.
  maps.SetValue(0);
  EXPECT_FALSE(Session().customMapSelected.has_value());
}

TEST_F(menu, AMissingMapsFolderIsCreatedAndListsNothing) {
  StartMenu();
  // Removed after the start, so that the second InitCustomMaps meets a missing folder. It must
  // also refill the list: adding to the old one would leave two fixed entries instead of one.
  std::filesystem::remove_all(Global::mapsFolder);
  scene.FindObjectOfType<shared::ui::UIMainMenu>()->InitCustomMaps();
  EXPECT_TRUE(std::filesystem::is_directory(Global::mapsFolder));
  EXPECT_EQ(Widget<eui::Dropdown>("dropDownCustomMap").options.size(), 1u);
}

namespace {
// The party the lobby makes before its host opens the party's pages.
std::shared_ptr<shared::net::Party> NewParty() {
  auto party = std::make_shared<shared::net::Party>();
  party->worldParam = std::make_shared<HexWorldParam>(false);
  PartyOfSession().party = party;
  return party;
}
}  // namespace

// The party's pages write the party being set up, as the local pages write the local game, and
// leave the local game's parameters alone.
TEST_F(menu, PartyWorldControlsWriteTheParty) {
  StartMenu();
  const auto party = NewParty();
  // A copy, not a reference: the checks at the end compare the session with its state before the
  // party's controls moved.
  const HexWorldParam local = *Session().worldParam;
  HexWorldParam& p = *party->worldParam;
  {
    // Same numbers as for the local sliders, 20 - 5 = 15 and then 14, now expected in the party's
    // world.
    ScriptedDraws draws{-5, 14};
    Widget<eui::Slider>("sliderPlainParty").SetValue(20);
  }
  EXPECT_EQ(p.plainPercent, 15);
  EXPECT_EQ(p.mountainPercent, 14);
  Widget<eui::Slider>("sliderBigIslandsParty").SetValue(12);
  Widget<eui::Slider>("sliderSmallIslandsParty").SetValue(3);
  EXPECT_EQ(p.numBigIslands, 12);
  EXPECT_EQ(p.numSmallIslands, 3);
  Widget<eui::Toggle>("togglePartyRandomBiome").SetIsOn(true);
  EXPECT_FALSE(p.isIsland);
  EXPECT_EQ(Widget<eui::Slider>("sliderPartyClimat").maxValue(), 5);
  Widget<eui::Slider>("sliderPartyClimat").SetValue(1);
  EXPECT_EQ(p.worldClimat(), HexWorldParam::WorldClimatEnum::Barren);
  EXPECT_EQ(Widget<eui::Label>("sliderPartyClimatValue").text, "Barren");
  Widget<eui::Slider>("sliderPartyResourceAmount").SetValue(4);
  EXPECT_EQ(p.resourcesAmount, 20);
  // Noted before the slider moves, because the group it sets leaves whales out in a party.
  const int whale = p.resourceRarity[ResourceTypeEnum::Whale];
  Widget<eui::Slider>("sliderOthersParty").SetValue(70);
  Widget<eui::Slider>("sliderIronParty").SetValue(15);
  EXPECT_EQ(p.resourceRarity[ResourceTypeEnum::Wheat], 70);
  EXPECT_EQ(p.resourceRarity[ResourceTypeEnum::Whale], whale) << "whales keep their rarity in a party";
  EXPECT_EQ(p.resourceRarity[ResourceTypeEnum::Iron], 15);
  Widget<eui::Toggle>("togglePartyFogOfWar").SetIsOn(false);
  EXPECT_FALSE(p.useFogOfWar);
  // Position 2 is stored as 120, the seconds that the label shows.
  Widget<eui::Slider>("sliderPartyTurnTime").SetValue(2);
  EXPECT_EQ(party->turnTime, 120);
  EXPECT_EQ(Widget<eui::Label>("sliderPartyTurnTimeValue").text, "120 sec");
  // The hacks are fields of the party itself, not of its world parameters; the session's own gold
  // has to be 0 still at the end.
  Widget<eui::Slider>("sliderHackGoldParty").SetValue(12);
  Widget<eui::Slider>("sliderHackProductionParty").SetValue(3);
  Widget<eui::Toggle>("toggleHackTechnologyParty").SetIsOn(true);
  Widget<eui::Toggle>("toggleHackWarParty").SetIsOn(true);
  EXPECT_EQ(party->hackGold, 120000);
  EXPECT_EQ(Widget<eui::Label>("sliderHackGoldPartyValue").text, "120'000");
  EXPECT_EQ(party->hackProduction, 3);
  EXPECT_EQ(Widget<eui::Label>("sliderHackProductionPartyValue").text, "3x");
  EXPECT_TRUE(party->hackTechnology);
  EXPECT_TRUE(party->hackWar);

  const HexWorldParam& now = *Session().worldParam;
  EXPECT_EQ(now.plainPercent, local.plainPercent);
  EXPECT_EQ(now.numBigIslands, local.numBigIslands);
  EXPECT_EQ(now.isIsland, local.isIsland);
  EXPECT_EQ(now.resourcesAmount, local.resourcesAmount);
  EXPECT_EQ(Session().hackGold, 0);
  PartyOfSession().party.reset();
}

// The party's pages follow one another from the host's page and lead back to it.
TEST_F(menu, PartyWorldPagesLeadBackToTheHostsPage) {
  auto& menu = StartMenu();
  NewParty();
  // Opened by hand, since no lobby runs here; otherwise finding it closed after the first click
  // would prove nothing.
  menu.panCreateParty->SetActive(true);
  const auto click = [&](std::string_view button) { Widget<eui::Button>(button).Click(); };
  click("btnWorldConfigParty");
  EXPECT_TRUE(menu.panWorldConfigParty->activeSelf());
  EXPECT_FALSE(menu.panCreateParty->activeSelf());
  // Three steps forward, from the first page to the fourth, each closing the page it leaves.
  click("btnWorldConfigPartyNext");
  click("btnWorldConfigParty2Next");
  click("btnWorldConfigParty3Next");
  EXPECT_TRUE(menu.panWorldConfigParty4->activeSelf());
  EXPECT_FALSE(menu.panWorldConfigParty3->activeSelf());
  click("panWorldConfigParty4Back");
  EXPECT_TRUE(menu.panWorldConfigParty3->activeSelf());
  click("btnWorldConfigParty3Next");
  click("btnHackModeParty");
  EXPECT_TRUE(menu.panHackModeParty->activeSelf());
  EXPECT_FALSE(menu.panWorldConfigParty4->activeSelf());
  click("panHackModePartyBack");
  EXPECT_TRUE(menu.panWorldConfigParty4->activeSelf());
  // Opens the hack page once more, so that finishing is tried from there: it must close that page
  // and go straight to the host's, without passing back through the four world pages.
  click("btnHackModeParty");
  click("btnFinishWorldConfigParty");
  EXPECT_TRUE(menu.panCreateParty->activeSelf());
  EXPECT_FALSE(menu.panHackModeParty->activeSelf());
  PartyOfSession().party.reset();
}

// The computers' level, the start era and the victory rules are each device's own: no party page
// sets them, and the local set-up's controls leave the party's world as it is.
TEST_F(menu, PartyPagesSetNoRulesOfTheDevices) {
  using shared::game::AIDifficultyLevelEnum;
  using shared::game::CivilizationAgeEnum;
  auto& menu = StartMenu();
  const auto party = NewParty();
  for (engine::GameObject* page : {menu.panWorldConfigParty, menu.panWorldConfigParty2, menu.panWorldConfigParty3,
                                   menu.panWorldConfigParty4, menu.panHackModeParty})
    for (const char* name : {"sliderAIDifficultyParty", "sliderStartEraParty", "sliderVictoryTurnsParty",
                             "toggleSupremacyParty", "toggleScoreParty"})
      EXPECT_EQ(eui::Find<eui::Slider>(*page, name), nullptr) << page->name() << " " << name;
  const HexWorldParam& p = *party->worldParam;
  // These are the local controls, moved while a party exists.
  Widget<eui::Slider>("sliderAIDifficulty").SetValue(3);
  Widget<eui::Slider>("sliderStartEra").SetValue(2);
  // The party keeps the values it was made with, while the session's level does change to
  // VeryHard. That last check shows that the slider worked, so the party's unchanged level is no
  // accident.
  EXPECT_EQ(p.difficultyLevel, AIDifficultyLevelEnum::Normal);
  EXPECT_EQ(p.startAge, CivilizationAgeEnum::Ancient);
  EXPECT_EQ(Session().worldParam->difficultyLevel, AIDifficultyLevelEnum::VeryHard);
  PartyOfSession().party.reset();
}
