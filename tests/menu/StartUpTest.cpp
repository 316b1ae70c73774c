// The menu's start-up on a fresh data folder, its settings page and its languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/Audio.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "model/HexWorldParam.h"
#include "ui/UIMessageBoxHelper.h"

using namespace tarnwick;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;

TEST_F(menu, StartUpRunsInOrderAndKeepsThePlayerIdOfTheFirstStart) {
  std::vector<std::string> steps;
  scene.LoadScene("MainMenu");
  scene.FindObjectOfType<shared::ui::UIMainMenu>()->onStartupStep = [&](std::string_view step) {
    steps.emplace_back(step);
  };
  scene.RunFrame();
  const std::vector<std::string> expected = {
      "FrameRate",      "LogHook",    "Https",     "ClearVariables",     "MainMenu",
      "LoadCitiesName", "SeedRandom", "Version",   "CivilizationPoints", "LoadGameConfig",
      "SetSettings",    "PlayerId",   "Language",  "SavedGames",         "AbilityTexts",
      "SceneName",      "Lists",      "Connection",         "Promotion"};
  // The civilizations are read once per process: a later start in the same run skips them.
  if (steps.size() == expected.size() - 1) steps.insert(steps.begin() + 5, "LoadCitiesName");
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(engine::Time::targetFrameRate(), 30);
  EXPECT_EQ(tarnwick::shared::ui::UIMainMenu::current, scene.FindObjectOfType<shared::ui::UIMainMenu>());
  EXPECT_TRUE(std::filesystem::is_directory(Global::mapsFolder));
  EXPECT_EQ(Widget<eui::Label>("txtVersion").text, "v" + Global::ApplicationVersion());

  // The first start made the settings file with a new id; the next start reads it back.
  ASSERT_TRUE(std::filesystem::exists(Global::savedGameConfig));
  const int32_t id = Global::playerId;
  ASSERT_NE(id, 0);
  EXPECT_NE(ConfigText().find("<PlayerId>" + std::to_string(id) + "</PlayerId>"), std::string::npos);
  Global::playerId = 0;
  StartMenu();
  EXPECT_EQ(Global::playerId, id);
  EXPECT_EQ(Global::mainMenuScene, "MainMenu");
}

// The promotion panel comes on the first start of an installation only, and only on a device
// with the memory for it; the question is settled at that first start either way.
TEST_F(menu, PromotionPanelIsMadeAtMostOncePerInstallation) {
  const std::filesystem::path prefs = folder / "PlayerPrefs.json";
  for (const int megabytes : {1000, 999}) {
    engine::PlayerPrefs::UseFile(prefs);
    engine::PlayerPrefs::DeleteAll();
    for (const int start : {1, 2}) {
      scene.LoadScene("MainMenu");
      auto* menu = scene.FindObjectOfType<shared::ui::UIMainMenu>();
      menu->systemMemory = [megabytes] { return megabytes; };
      scene.RunFrame();
      const bool shown = megabytes >= 1000 && start == 1;
      EXPECT_EQ(menu->promotion != nullptr, shown) << megabytes << " MB, start " << start;
      EXPECT_TRUE(engine::PlayerPrefs::HasKey("qel2ad"));
      if (menu->promotion) {
        EXPECT_EQ(menu->promotion->txtInfo->text.rfind("Thank you for playing Vardo", 0), 0u);
        Widget<eui::Button>("btnDownloadQEL2").Click();
        EXPECT_FALSE(menu->promotion->gameObject().activeSelf());
      }
    }
  }
}

TEST_F(menu, StoredSettingsAreShownAndOnesOutsideTheirRangeAreBounded) {
  struct Case {
    const char* name;
    int trees, fog, antiAliasing;
    float music;
    // Slider positions shown after the start-up.
    float treesShown, fogShown, antiAliasingShown, musicShown;
    const char* fogLabel;
    float musicStored;
  };
  const Case cases[] = {
      {"in range", 12, 0, 4, 0.25f, 2, 0, 2, 0.25f, "Simple", 0.25f},
      // Trees and a volume beyond their range come back at its end; a sample count within the
      // range that is no step of the slider leaves it where the layout put it.
      {"out of range", 60, 1, 3, 5.0f, 3, 1, 0, 1.0f, "Cloud", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().worldParam = std::make_unique<shared::hex::HexWorldParam>();
    Session().worldParam->nbTrees = c.trees;
    Session().worldParam->fogOfWar = static_cast<shared::hex::HexWorldParam::FogOfWarEnum>(c.fog);
    Session().worldParam->antiAliasing = c.antiAliasing;
    Session().worldParam->musicVolume = c.music;
    ASSERT_TRUE(Global::SaveGameConfig());
    StartMenu();
    EXPECT_EQ(Widget<eui::Slider>("sliderNbTrees").value(), c.treesShown);
    EXPECT_EQ(Widget<eui::Slider>("sliderFogOfWar").value(), c.fogShown);
    EXPECT_EQ(Widget<eui::Slider>("sliderAntiAliasing").value(), c.antiAliasingShown);
    EXPECT_FLOAT_EQ(Widget<eui::Slider>("sliderMusic").value(), c.musicShown);
    EXPECT_EQ(Widget<eui::Label>("sliderFogOfWarValue").text, c.fogLabel);
    EXPECT_EQ(Session().worldParam->antiAliasing, c.antiAliasing);
    EXPECT_EQ(Session().worldParam->musicVolume, c.musicStored);
  }
}

TEST_F(menu, SettingsHandlersStoreTheirValuesAndWriteTheFile) {
  StartMenu();
  Widget<eui::Button>("btnSettings").Click();
  EXPECT_TRUE(Widget<eui::Image>("panSettings").active());
  EXPECT_FALSE(Widget<eui::Panel>("panMain").active());
  Widget<eui::Slider>("sliderNbTrees").SetValue(3);
  Widget<eui::Slider>("sliderAntiAliasing").SetValue(3);
  Widget<eui::Slider>("sliderFogOfWar").SetValue(0);
  EXPECT_EQ(Session().worldParam->nbTrees, 18);
  EXPECT_EQ(Session().worldParam->antiAliasing, 8);
  EXPECT_EQ(Widget<eui::Label>("sliderFogOfWarValue").text, "Simple");
  // A fractional position is cut toward zero.
  scene.FindObjectOfType<shared::ui::UIMainMenu>()->SetFogOfWar(1.7f);
  EXPECT_EQ(Session().worldParam->fogOfWar, shared::hex::HexWorldParam::FogOfWarEnum::Cloud);
  const std::string text = ConfigText();
  EXPECT_NE(text.find("<NbTrees>18</NbTrees>"), std::string::npos);
  EXPECT_NE(text.find("<AntiAliasing>8</AntiAliasing>"), std::string::npos);
  EXPECT_NE(text.find("<FogOfWar>1</FogOfWar>"), std::string::npos);
  Widget<eui::Button>("btnReturnFromSettings").Click();
  EXPECT_TRUE(Widget<eui::Panel>("panMain").active());
}

TEST_F(menu, ASettingsFileThatCannotBeWrittenIsReportedAndTheMenuGoesOn) {
  StartMenu();
  // A folder where the file should be: every write fails.
  std::filesystem::remove(Global::savedGameConfig);
  std::filesystem::create_directories(Global::savedGameConfig);
  auto& menu = *scene.FindObjectOfType<shared::ui::UIMainMenu>();
  Widget<eui::Slider>("sliderNbTrees").SetValue(2);
  EXPECT_EQ(Session().worldParam->nbTrees, 12);
  ASSERT_NE(menu.messageBoxHelper, nullptr);
  EXPECT_TRUE(menu.messageBoxHelper->gameObject().activeSelf());
  EXPECT_EQ(menu.messageBoxHelper->txtMessage->text, "The settings could not be saved.");
  scene.RunFrame();
  Widget<eui::Button>("btnReturnFromSettings").Click();
  EXPECT_TRUE(Widget<eui::Panel>("panMain").active());
}

TEST_F(menu, LanguageChangesInPlaceFromEnglishAndReloadsTheMenuFromAnother) {
  StartMenu();
  auto& settingsCaption = Widget<eui::Label>("btnSettingsText");
  EXPECT_EQ(settingsCaption.text, "Settings");
  EXPECT_EQ(Widget<eui::Dropdown>("cboLanguages").options.size(), 139u);
  EXPECT_EQ(Widget<eui::Dropdown>("cboLanguages").options[Widget<eui::Dropdown>("cboLanguages").value()].text,
            "en");

  // The current language again: nothing happens and the chooser stays open.
  Widget<eui::Button>("btnSettings").Click();
  Widget<eui::Button>("btnLanguage").Click();
  Widget<eui::Button>("btnLanguage_en").Click();
  EXPECT_TRUE(Widget<eui::Image>("uiLanguageObj").active());
  EXPECT_EQ(Widget<eui::Label>("txtIconCopyright").text, "Icons made by the Vardo team");
  auto& supremacy = Widget<eui::Label>("toggleSupremacyDescription");
  EXPECT_EQ(supremacy.text, "Be the last civilization standing, barbarians aside.");
  // The chooser's own close leaves everything as it was.
  Widget<eui::Button>("btnCloseLanguages").Click();
  EXPECT_FALSE(Widget<eui::Image>("uiLanguageObj").active());
  EXPECT_EQ(Session().worldParam->language, "en");
  Widget<eui::Button>("btnLanguage").Click();

  // English to French: translated in place, the same objects.
  Widget<eui::Button>("btnLanguage_fr").Click();
  EXPECT_FALSE(Widget<eui::Image>("uiLanguageObj").active());
  EXPECT_EQ(settingsCaption.text, "Paramètres");
  EXPECT_EQ(supremacy.text, "Soyez la dernière civilisation debout, barbares mis à part.");
  EXPECT_NE(ConfigText().find("<Language>fr</Language>"), std::string::npos);
  EXPECT_EQ(Widget<eui::Dropdown>("cboLanguages").options[Widget<eui::Dropdown>("cboLanguages").value()].text,
            "fr");

  // French to German: stored, and the menu scene starts again from its English keys.
  Widget<eui::Button>("btnLanguage").Click();
  Widget<eui::Button>("btnLanguage_de").Click();
  EXPECT_NE(ConfigText().find("<Language>de</Language>"), std::string::npos);
  scene.RunFrame();
  scene.RunFrame();
  EXPECT_EQ(Session().worldParam->language, "de");
  EXPECT_EQ(Widget<eui::Label>("btnSettingsText").text, "Einstellungen");
  EXPECT_EQ(Widget<eui::Label>("txtIconCopyright").text, "Symbole vom Vardo-Team");
  EXPECT_EQ(Widget<eui::Label>("toggleSupremacyDescription").text,
            "Sei die letzte Zivilisation, Barbaren ausgenommen.");
}

TEST_F(menu, SettingsSwitchesStoreTheirSettingAndOneClickMovesHideTheTutorial) {
  StartMenu();
  struct Case {
    const char* control;
    const char* stored;  // as the settings file writes it once switched
    std::function<bool()> value;
  };
  const std::vector<Case> cases{
      {"chkResourcesAnimated", "<IsResourceAnimated>True<",
       [] { return Session().worldParam->isResourceAnimated; }},
      {"chkBumpMapping", "<BumpMapping>True<", [] { return Session().worldParam->bumpMapping; }},
      {"chkShowEnemyMove", "<ShowEnemyMove>True<", [] { return Session().worldParam->showEnemyActions; }},
      {"toggleDisableAdvisors", "<AdvisorsDisabled>True<", [] { return Global::advisorsDisabled; }},
      {"chkShadow", "<Shadow>False<", [] { return !Session().worldParam->shadow; }},
      {"chkWaterAnimated", "<WaterAnimated>False<", [] { return !Session().worldParam->waterAnimated; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto& toggle = Widget<eui::Toggle>(c.control);
    toggle.SetIsOn(!toggle.isOn());
    EXPECT_TRUE(c.value());
    EXPECT_NE(ConfigText().find(c.stored), std::string::npos);
  }
  Widget<eui::Slider>("sliderBillboards").SetValue(3);
  EXPECT_EQ(Session().worldParam->nbBillBoards, 3);
  // The terrain detail is the world's tessellation level, stored with the other settings.
  auto& tessellation = Widget<eui::Slider>("sliderTessellation");
  EXPECT_EQ(tessellation.value(), 2.0f);
  tessellation.SetValue(3);
  EXPECT_EQ(Session().worldParam->tessellationLevel, 3);
  EXPECT_NE(ConfigText().find("<TessellationLevel>3</TessellationLevel>"), std::string::npos);

  auto& tutorial = Widget<eui::Toggle>("toggleTutorial");
  tutorial.SetIsOn(true);
  EXPECT_TRUE(Session().worldParam->bTutorial);
  Widget<eui::Toggle>("toggleOneClickUnitMovement").SetIsOn(true);
  EXPECT_TRUE(Session().worldParam->oneClickUnitMovement);
  EXPECT_FALSE(tutorial.gameObject().activeSelf());
  EXPECT_FALSE(Widget<eui::Label>("toggleTutorialKey").gameObject().activeSelf());
  EXPECT_FALSE(tutorial.isOn());
  EXPECT_FALSE(Session().worldParam->bTutorial);
  // Back to two clicks: the switch shows again and the tutorial stays off.
  Widget<eui::Toggle>("toggleOneClickUnitMovement").SetIsOn(false);
  EXPECT_TRUE(tutorial.gameObject().activeSelf());
  EXPECT_FALSE(Session().worldParam->bTutorial);

  // The stored switches come back on the next start.
  Global::advisorsDisabled = false;
  StartMenu();
  EXPECT_TRUE(Widget<eui::Toggle>("chkBumpMapping").isOn());
  EXPECT_FALSE(Widget<eui::Toggle>("chkShadow").isOn());
  EXPECT_TRUE(Global::advisorsDisabled);
  Global::advisorsDisabled = false;
}

TEST_F(menu, TheMenuFitsAnyWindowKeepingItsProportions) {
  struct Case {
    int width, height;
    eui::Rect newGame;  // where the New Game button lands on the screen
  };
  // The button stands at (490, 260), 300 x 56, on the 1280 x 720 layout.
  const std::vector<Case> cases{{1280, 720, {490, 260, 300, 56}},
                                {1920, 1080, {735, 390, 450, 84}},
                                {1280, 1024, {490, 412, 300, 56}},
                                {640, 720, {245, 310, 150, 28}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    engine::Screen::SetSize(c.width, c.height);
    StartMenu();
    scene.RunFrame();
    const eui::Rect r = Widget<eui::Button>("btnNewGame").screenRect();
    EXPECT_FLOAT_EQ(r.x, c.newGame.x);
    EXPECT_FLOAT_EQ(r.y, c.newGame.y);
    EXPECT_FLOAT_EQ(r.width, c.newGame.width);
    EXPECT_FLOAT_EQ(r.height, c.newGame.height);
  }
}

TEST_F(menu, TheMenuPlaysItsMusicAtTheStoredVolume) {
  engine::Audio::ClearPlayed();
  auto& m = StartMenu();
  scene.RunFrame();
  ASSERT_NE(m.audioSource, nullptr);
  EXPECT_TRUE(m.audioSource->isPlaying());
  ASSERT_FALSE(engine::Audio::played().empty());
  EXPECT_EQ(engine::Audio::played().front().clip, "Menu");
  Widget<eui::Slider>("sliderMusic").SetValue(0.25f);
  EXPECT_FLOAT_EQ(m.audioSource->volume(), 0.25f);
  EXPECT_FLOAT_EQ(Session().worldParam->musicVolume, 0.25f);
}
