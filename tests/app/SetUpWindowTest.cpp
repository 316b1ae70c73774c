// The main menu's own screens as a player meets them in the window, by the window's mouse and
// keyboard events: typing into a field, the civilization the start waits for, the set-up kept
// for the next game, the saved games' rows, and the texts of the languages. Pictures under
// pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "MenuWindowRig.h"
#include "WindowPlayer.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "model/TranslationManager.h"
#include "ui/UiBuild.h"

namespace {

namespace eui = tarnwick::engine::ui;
namespace fs = std::filesystem;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::build::Tr;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

// From the main page to the civilization page, through the world pages.
void ToCivilizationPage(app_test::Player& player, UIMainMenu& menu) {
  // Each click needs its button on the page the previous click opened. A failed ASSERT inside a
  // helper leaves only that helper, so the test calling this one still runs on after a failure
  // here.
  player.Click("btnNewGame");
  for (const char* next : {"btnWorldConfigNext", "btnWorldConfig2Next", "btnWorldConfig3Next",
                           "btnWorldConfig4Next", "btnWorldConfig5Next"})
    player.Click(next);
  ASSERT_TRUE(menu.panCivConfig->activeSelf());
}

TEST(app, TypedTextShowsInTheFrameAfterTheKeys) {
  std::string error;
  auto window = OpenTestWindow(error);
  // Without a window there is nothing to click, so the test is skipped rather than failed on a
  // machine that cannot draw.
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  app_test::MenuWindowRig t("setup-window");
  // Declared after the window and the scene it refers to, so it is destroyed before them and can
  // still take its event listener off the window.
  app_test::Player player(*window, t.scene, "typing-");
  UIMainMenu& menu = t.Menu();
  player.Frame();
  player.Click("btnLogin");
  ASSERT_TRUE(menu.panLogin->activeSelf());
  // Typed keys name no widget, so the field is clicked first to receive them.
  player.Click("txtEmail");
  // A burst of keys queued before one frame, as a quick typist on a slow frame gives them.
  const std::string typed = "ann.lee@example.org";
  // This only queues the keys; the field's text can change no earlier than the next frame.
  player.Type(typed);
  int frames = 0;
  const auto start = std::chrono::steady_clock::now();
  // The bound ends the loop if the text never matches: 19 characters allow at most 57 frames.
  while (menu.txtEmail->text() != typed && frames < 3 * static_cast<int>(typed.size())) {
    player.Frame();
    // Drawn as the program draws every frame, so the time is a player's wait.
    (void)window->ReadPixels();
    ++frames;
  }
  // The time is recorded and printed but not judged, since it depends on the machine; the frame
  // count below is what passes or fails.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("frames", frames);
  RecordProperty("milliseconds", static_cast<int>(ms));
  EXPECT_EQ(menu.txtEmail->text(), typed);
  // A field taking one key per frame would reach the full text after 19 frames and fail here.
  EXPECT_EQ(frames, 1) << typed.size() << " keys took " << frames << " frames (" << ms << " ms)";
  player.Picture("login");
}

TEST(app, StartWaitsForACivilizationAndSaysSo) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  app_test::MenuWindowRig t("setup-window");
  app_test::Player player(*window, t.scene, "start-");
  UIMainMenu& menu = t.Menu();
  player.Frame();
  ToCivilizationPage(player, menu);
  EXPECT_FALSE(menu.btnStartGame->interactable);
  ASSERT_NE(menu.txtStartHint, nullptr);
  EXPECT_EQ(menu.txtStartHint->text, Tr("ChooseCivilizationToStart"));
  EXPECT_TRUE(menu.txtStartHint->gameObject().activeInHierarchy());
  player.Picture("no-civilization");
  // Click finds a widget by name and visibility, not by whether it is interactable, so real mouse
  // events reach the disabled button.
  player.Click("btnStartGame");
  EXPECT_EQ(t.scene.activeSceneName(), "MainMenu") << "no game starts without a civilization";
  EXPECT_FALSE(menu.panLoading->activeSelf());

  // The cards share one name, and Click without `first` takes the last one shown. Which
  // civilization that is does not matter here.
  player.Click("civCard");
  EXPECT_TRUE(menu.btnStartGame->interactable);
  EXPECT_EQ(menu.txtStartHint->text, "");
  player.Picture("civilization-chosen");
}

TEST(app, TheLastGamesSetUpComesBackInTheNextMenu) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  app_test::MenuWindowRig t("setup-window");
  using P = tarnwick::shared::hex::HexWorldParam;
  using tarnwick::shared::game::VictoryConditionEnum;
  // Kept outside the block because the card is picked by position, so its name is known only once
  // it has been clicked.
  std::string civilization;
  {
    // The block ends this player before the second is made. Its destructor clears the window's
    // listener and the input, so if it outlived the second player's construction it would cut that
    // one off from its events.
    app_test::Player player(*window, t.scene, "setup-kept-");
    t.Menu();
    player.Frame();
    player.Click("btnNewGame");
    // With `left` the click lands 4 units inside the slider's left edge, at its low end; without
    // it, in the middle. The low ends give the width 8 and the single AI expected below.
    player.Click("sliderWorldSize", /*left=*/true);
    player.Click("sliderNumAI", /*left=*/true);
    player.Click("sliderAIDifficulty");
    player.Click("btnWorldConfigNext");
    player.Click("sliderSmallIslands", /*left=*/true);
    player.Click("toggleRandomBiome");
    player.Click("sliderClimat", /*left=*/true);
    player.Click("btnWorldConfig2Next");
    player.Click("btnWorldConfig3Next");
    player.Click("btnWorldConfig4Next");
    player.Click("toggleScore");
    player.Click("toggleFogOfWar");
    player.Click("sliderVictoryTurns", /*left=*/true);
    player.Click("btnWorldConfig5Next");
    player.Click("civCard");
    player.Click("sliderWorker", /*left=*/true);
    player.Click("toggleColorOrange");
    ASSERT_NE(Session().civSelected, nullptr);
    civilization = Session().civSelected->name;
    player.Picture("chosen");
    player.Click("btnStartGame");
    ASSERT_EQ(t.scene.activeSceneName(), "World");
  }
  // A copy, because the next menu may write to the session's parameters; a reference could end up
  // comparing the object with itself.
  const P chosen = *Session().worldParam;
  // Fixed values come first: had the clicks changed nothing, two menus showing the same defaults
  // would agree just as well.
  EXPECT_EQ(chosen.worldWidth, 8);
  EXPECT_EQ(chosen.nbAI, 1);
  EXPECT_FALSE(chosen.useFogOfWar);
  EXPECT_FALSE(chosen.isIsland);

  // The next visit of the menu, as after the game: everything reset, then shown as it was.
  Session().civSelected.reset();
  app_test::Player player(*window, t.scene, "setup-kept-");
  UIMainMenu& menu = t.Menu();
  player.Frame();
  const P& again = *Session().worldParam;
  EXPECT_EQ(again.worldWidth, chosen.worldWidth);
  EXPECT_EQ(again.worldHeight, chosen.worldHeight);
  EXPECT_EQ(again.nbAI, chosen.nbAI);
  EXPECT_EQ(again.difficultyLevel, chosen.difficultyLevel);
  EXPECT_EQ(again.numSmallIslands, chosen.numSmallIslands);
  EXPECT_EQ(again.isIsland, chosen.isIsland);
  EXPECT_EQ(again.worldClimat(), chosen.worldClimat());
  EXPECT_EQ(again.useFogOfWar, chosen.useFogOfWar);
  EXPECT_EQ(again.victories, chosen.victories);
  EXPECT_EQ(again.victoryTurns, chosen.victoryTurns);
  // The colour behind the orange toggle clicked on the first visit.
  EXPECT_EQ(Session().playerColor, glm::vec4(1, 0.5f, 0, 1));
  // The selection was cleared before this visit, so one found here was put back by the menu.
  ASSERT_NE(Session().civSelected, nullptr);
  EXPECT_EQ(Session().civSelected->name, civilization);
  EXPECT_EQ(menu.txtCivilizationChoosen->text, civilization);
  EXPECT_EQ(Session().civilizationPoints, 6) << "the worker slider at its left end costs nothing";
  EXPECT_TRUE(menu.btnStartGame->interactable) << "the kept civilization starts the game";
  EXPECT_EQ(menu.txtWorldSize->text, Tr("Small"));
  // Nothing has been clicked on this visit yet, so the toggle must hold the kept choice before its
  // page is opened.
  const auto* score = eui::Find<eui::Toggle>(*menu.panWorldConfig5, "toggleScore");
  ASSERT_NE(score, nullptr);
  EXPECT_FALSE(score->isOn());
  player.Click("btnNewGame");
  player.Picture("world-page");
  player.Click("btnWorldConfigNext");
  player.Click("btnWorldConfig2Next");
  player.Click("btnWorldConfig3Next");
  player.Click("btnWorldConfig4Next");
  player.Picture("victory-page");
  // Only the shown choices are kept: the cheats of the hack page start off again.
  const auto* gold = eui::Find<eui::Slider>(*menu.panHackMode, "sliderHackGold");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->value(), 0);
}

// A saved game of this program, written as the game writes it.
fs::path SampleSave(const fs::path& folder, const std::string& name) {
  const fs::path file = folder / (name + ".vardo");
  // Overwriting lets the test run again over a folder that still holds the earlier copy; without
  // it copy_file throws.
  fs::copy_file(fs::path(VARDO_SOURCE_DIR) / "tests/fixtures/saves/sample.vardo", file,
                fs::copy_options::overwrite_existing);
  return file;
}

TEST(app, SavedGameRowsShowTheTurnCivilizationAndDate) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  app_test::MenuWindowRig t("setup-window");
  // Both saves are in place before the menu is asked for and Continue is clicked, so the list can
  // find them.
  fs::create_directories(Global::savedGameFolder);
  const fs::path file = SampleSave(Global::savedGameFolder, "sample");
  // The unnamed stream closes at the end of the statement, so the text is in the file before the
  // menu looks for it.
  std::ofstream(fs::path(Global::savedGameFolder) / "broken.vardo") << "A broken save\n0.38\n";
  app_test::Player player(*window, t.scene, "saved-rows-");
  UIMainMenu& menu = t.Menu();
  player.Frame();
  player.Click("btnContinue");
  std::vector<eui::Label*> details;
  for (auto* label : t.scene.FindObjectsOfType<eui::Label>())
    if (label->gameObject().name() == "txtSavedGameDetail" && label->gameObject().activeInHierarchy())
      details.push_back(label);
  ASSERT_EQ(details.size(), 1u) << "the broken save keeps its single line";
  // The sample: turn 12, the user leads the French.
  std::string french;
  // The name is looked up by race, so the expected text follows the loaded data and not a spelling
  // written here.
  for (const auto& civ : Global::civilizations)
    if (civ->race == tarnwick::shared::game::CivilizationEnum::French) french = civ->name;
  ASSERT_FALSE(french.empty());
  const std::string detail = details.front()->text;
  // Searching backward from position 0 can match only at the start, so this tests for a prefix;
  // the date is checked separately.
  EXPECT_EQ(detail.rfind("Turn 12 · " + french + " · ", 0), 0u) << detail;
  const auto saved = std::chrono::file_clock::to_sys(fs::last_write_time(file));
  // to_time_t accepts only the system clock's own duration, so the file time is cast to it first.
  const std::time_t time = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(saved));
  std::tm tm{};
  // The day is taken in local time; near midnight a UTC day could differ from the one expected in
  // the row.
  localtime_r(&time, &tm);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
  EXPECT_NE(detail.find(day), std::string::npos) << detail;
  player.Picture("continue");
  // Rows share a name too, so `first` asks for the first one shown instead of the last.
  player.Click("btnSavedGame", /*left=*/false, /*first=*/true);
  EXPECT_TRUE(menu.buttonLoadGame->interactable) << "the two-line row still chooses its game";
}

TEST(app, MenuTextsFollowTheLanguageChosen) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  app_test::MenuWindowRig t("setup-window");
  app_test::Player player(*window, t.scene, "language-");
  t.Menu();
  player.Frame();
  const tarnwick::shared::ui::TranslationManager translations;
  // English to French is translated in place, French to German loads the menu again.
  for (const char* lang : {"fr", "de"}) {
    SCOPED_TRACE(lang);
    player.Click("btnSettings");
    player.Click("btnLanguage");
    player.Click(std::string("btnLanguage_") + lang);
    player.Frame();
    ASSERT_EQ(Session().worldParam->language, lang);
    // Fetched again in each round, because a reloaded menu is a new object and a reference from
    // the round before would no longer be valid.
    UIMainMenu& menu = *UIMainMenu::current;
    const auto credit = translations.GetTranslation(lang, "IconCopyright");
    const auto generated = translations.GetTranslation(lang, "Generated world");
    ASSERT_TRUE(credit && generated) << "both texts have their translation";
    // Guards the comparisons below: if the lookup gave back its own key, an untranslated menu
    // would match it.
    EXPECT_NE(*generated, "Generated world");
    EXPECT_EQ(menu.txtIconCopyright->text, *credit);
    ASSERT_FALSE(menu.dropDownCustomMap->options.empty());
    EXPECT_EQ(menu.dropDownCustomMap->options[0].text, *generated);
    EXPECT_EQ(menu.dropDownCustomMapParty->options[0].text, *generated);
    // The settings page may still be open after a change in place. It is closed so that the
    // picture shows the main page and the next round can click Settings there.
    if (menu.panSettings && menu.panSettings->activeSelf()) player.Click("btnReturnFromSettings");
    player.Picture(std::string("main-") + lang);
  }
  // The loop ended on German, so the set-up page is pictured in that language.
  player.Click("btnNewGame");
  player.Picture("setup-de");
}

}  // namespace
#endif
