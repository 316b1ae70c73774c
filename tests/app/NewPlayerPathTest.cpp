// The path a new player takes, clicked through the window: main menu, store, settings, set-up,
// Start, the world, three turns, a save from the game's menu, back to the main menu, and Quit.
// Each screen is saved as a picture beside the test. The clicks reach the game as the program's
// own do: through the interface's windows, and on to the map where none of them lies.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window/GameWindow.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/window/FramePainter.h"
#include "engine/window/PointerInput.h"
#include "engine/window/Window.h"
#include "menu/MainMenu.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"
#include "turn/LocalTurn.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UISettingsHelper.h"
#include "ui/UIUnitPanel.h"
#include "ui/UnitActionPanel.h"

#include "WindowPlayer.h"

using namespace tarnwick;
namespace win = engine::window;
namespace eui = engine::ui;
using vardo::Global;
using vardo::Session;

using app_test::Player;

TEST(app, NewPlayerPlaysFromTheMenuThroughAGameAndBackToQuit) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const auto data = std::filesystem::temp_directory_path() / ("vardo-menuwindow-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  Global::InitPaths(data);
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  {
    // The game's own scenes and saved-game loaders, as `vardo` makes them; a seed makes the
    // world again.
    saves::RegisterWorldLoaders();
    vardo::app::WorldOptions options;
    options.seed = 11u;
    auto table = vardo::app::GameScenes(options, *window);
    ASSERT_TRUE(table.has_value());
    for (const auto& [name, shell] : *table) engine::Scene::RegisterScene(name, shell.build);
    engine::Scene scene;
    Player player(*window, scene);
    scene.LoadScene("MainMenu");
    player.Frame();
    ASSERT_NE(tarnwick::shared::ui::UIMainMenu::current, nullptr);
    player.Picture("main");

    // The donation store: no store on this platform, so a donation says so.
    player.Click("btnDonate");
    player.Picture("store");
    player.Click("btnPurchase");
    EXPECT_EQ(tarnwick::shared::ui::UIMainMenu::current->messageBoxHelper->txtMessage->text, "Error: Purchasing Unavailable");
    player.Picture("store-unavailable");
    player.Click("btnCloseStore");
    // The message goes by after its 2 seconds.
    for (int frame = 0; frame < 70; ++frame) player.Frame();
    EXPECT_FALSE(tarnwick::shared::ui::UIMainMenu::current->messageBoxHelper->gameObject().activeSelf());

    player.Click("btnSettings");
    ASSERT_TRUE(engine::ui::Find<eui::Image>(*tarnwick::shared::ui::UIMainMenu::current->uiObject, "panSettings")->active());
    player.Picture("settings");
    // The language chooser: each language by its flag and name.
    player.Click("btnLanguage");
    ASSERT_TRUE(tarnwick::shared::ui::UIMainMenu::current->uiLanguageObj->activeSelf());
    for (const char* language : {"btnLanguage_en", "btnLanguage_fr", "btnLanguage_de"}) {
      auto* button = engine::ui::Find<eui::Button>(*tarnwick::shared::ui::UIMainMenu::current->uiLanguageObj, language);
      ASSERT_NE(button, nullptr) << language;
      auto* flag = engine::ui::Find<eui::Image>(button->gameObject(), "imgFlag");
      ASSERT_NE(flag, nullptr) << language;
      EXPECT_TRUE(engine::ui::SpriteRegistry::Contains(flag->sprite)) << language;
    }
    player.Picture("languages");
    player.Click("btnCloseLanguages");
    player.Click("btnReturnFromSettings");

    player.Click("btnNewGame");
    ASSERT_TRUE(tarnwick::shared::ui::UIMainMenu::current->panWorldConfig->activeSelf());
    // The smallest world, and one computer player, keep the test short.
    player.Click("sliderWorldSize", /*left=*/true);
    player.Click("sliderNumAI", /*left=*/true);
    EXPECT_EQ(Session().worldParam->worldWidth, 8);
    EXPECT_EQ(Session().worldParam->nbAI, 1);
    player.Picture("setup");
    player.Click("btnWorldConfigNext");
    // Few islands keep the test short.
    for (const char* slider : {"sliderVeryBigIslands", "sliderBigIslands", "sliderMediumIslands"})
      player.Click(slider, /*left=*/true);
    EXPECT_EQ(Session().worldParam->numExtraBigIslands, 0);
    EXPECT_EQ(Session().worldParam->numMedIslands, 0);
    Session().worldParam->numSmallIslands = 3;
    player.Picture("islands");
    player.Click("btnWorldConfig2Next");
    player.Picture("terrain");
    player.Click("btnWorldConfig3Next");
    player.Picture("rarity");
    player.Click("btnWorldConfig4Next");
    player.Click("toggleScore");
    EXPECT_EQ(Session().worldParam->victories.size(), 3u);
    player.Picture("victory");

    player.Click("btnWorldConfig5Next");
    ASSERT_TRUE(tarnwick::shared::ui::UIMainMenu::current->panCivConfig->activeSelf());
    player.Click("civCard");
    ASSERT_NE(Session().civSelected, nullptr);
    // Points on the worker ability: the user's player starts with them, then with the
    // civilization's own abilities from its table.
    player.Click("sliderWorker");
    std::vector<shared::game::CivilizationAbility> abilities;
    for (const auto& a : *Session().abilities)
      if (a.value > 0) abilities.push_back(a);
    ASSERT_EQ(abilities.size(), 1u);
    EXPECT_EQ(abilities[0].ability, shared::game::CivilizationAbilityEnum::Worker);
    EXPECT_FALSE(Session().civSelected->abilities.empty());
    abilities.insert(abilities.end(), Session().civSelected->abilities.begin(),
                     Session().civSelected->abilities.end());
    player.Click("toggleColorOrange");
    EXPECT_EQ(Session().playerColor, glm::vec4(1, 0.5f, 0, 1));
    player.Picture("civilization");
    player.Click("btnStartGame");
    ASSERT_EQ(scene.activeSceneName(), "World");
    auto* world = scene.FindObjectOfType<vardo::HexWorld>();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
    ASSERT_FALSE(world->generationFailed) << world->generationError;
    EXPECT_GE(Session().players.size(), 2u);  // the user and the computer player, with any barbarians
    ASSERT_NE(Session().userPlayer, nullptr);
    EXPECT_EQ(Session().userPlayer->abilities.size(), abilities.size());
    for (size_t i = 0; i < abilities.size() && i < Session().userPlayer->abilities.size(); ++i) {
      EXPECT_EQ(Session().userPlayer->abilities[i].ability, abilities[i].ability) << i;
      EXPECT_EQ(Session().userPlayer->abilities[i].value, abilities[i].value) << i;
    }
    player.Frame();
    player.Picture("world");
    // The game asks the user's name first.
    player.Click("btnOk");
    player.Picture("world-named");

    // The settler, clicked on the map (its hex may show the warrior first), founds the capital
    // with the City button of its panel.
    shared::game::Unit* settler = nullptr;
    for (const auto& u : Session().userPlayer->units)
      if (u->type->type == shared::game::UnitTypeEnum::Settler) settler = u.get();
    ASSERT_NE(settler, nullptr);
    player.ClickWorld(world->HexToPixel3(settler->position));
    ASSERT_NE(world->selection().unitSelected, nullptr) << "a click on the map selects the unit there";
    // The settler shares its hex with the warrior: the right button opens the stack's list, whose
    // row picks the settler.
    EXPECT_EQ(scene.FindObjectOfType<shared::ui::UIStackedUnitsHelper>(), nullptr)
        << "a click both selected and opened the list";
    player.RightClickAt(Player::OnScreen(world->HexToPixel3(settler->position)));
    auto* stack = scene.FindObjectOfType<shared::ui::UIStackedUnitsHelper>();
    ASSERT_NE(stack, nullptr) << "the right button opens the list";
    player.Picture("stack");
    for (auto* row : stack->gameObject().GetComponentsInChildren<shared::ui::UIStackedUnit>())
      if (row->unit == settler) {
        const eui::Rect r = row->btnSelect->screenRect();
        player.ClickAt({r.x + r.width / 2, r.y + r.height / 2});
        break;
      }
    ASSERT_EQ(world->selection().unitSelected, settler) << "the stack's row selects its unit";
    EXPECT_FALSE(stack->gameObject().activeInHierarchy());
    auto* cityButton = shared::ui::UnitActionPanel::Of(world->selection())->ButtonNamed("City");
    ASSERT_NE(cityButton, nullptr);
    ASSERT_TRUE(cityButton->gameObject().activeInHierarchy());
    const shared::hex::HexPoint home = settler->position;
    player.Picture("settler");
    const eui::Rect city = cityButton->screenRect();
    player.ClickAt({city.x + city.width / 2, city.y + city.height / 2});
    ASSERT_EQ(Session().userPlayer->cities.size(), 1u) << "the City button founds the city";
    EXPECT_EQ(Session().userPlayer->cities[0]->position, home);
    player.Picture("city");
    player.Click("btnClose");

    // Three turns, each ended with the end-of-turn button; the computers play in between.
    for (int turn = 2; turn <= 4; ++turn) {
      ASSERT_FALSE(shared::game::EndOfTurnRefused(*world))
          << ToString(Session().gameState) << " moving " << world->unitIsMoving << " notes "
          << (Session().userPlayer ? Session().userPlayer->notifications.size() : 99);
      player.Click("btnEndTurn");  // the bar's button
      EXPECT_TRUE(world->isEndOfTurn || Session().turnNumber == turn) << "the click ends the turn";
      ASSERT_TRUE(scene.RunUntil([&] { return Session().turnNumber == turn && !world->isEndOfTurn; }, 200000))
          << "turn " << turn;
      // Whatever the turn told the user goes by before the next.
      ASSERT_TRUE(scene.RunUntil([&] { return !shared::game::EndOfTurnRefused(*world); }, 2000));
    }
    player.Frame();
    player.Picture("turn4");

    player.Click("btnGameMenu");
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::Settings);
    player.Picture("game-menu");
    // Saved from the game's menu under the name the panel proposes.
    player.Click("btnGameSettings");
    auto* savePanel = scene.FindObjectOfType<shared::ui::UISettingsHelper>();
    ASSERT_NE(savePanel, nullptr);
    ASSERT_TRUE(savePanel->gameObject().activeInHierarchy());
    const std::string savedTitle = savePanel->inputNewName->text();
    EXPECT_NE(savedTitle.find("(4)"), std::string::npos) << savedTitle;
    player.Picture("game-save");
    player.Click("buttonSaveGame");
    EXPECT_FALSE(savePanel->gameObject().activeInHierarchy()) << savePanel->txtLog->text;
    EXPECT_TRUE(std::filesystem::exists(Global::savedGameFolder + savedTitle + ".vardo"));
    player.Click("btnGameMenu");
    player.Click("btnQuitToMainMenu");
    player.Frame();
    ASSERT_EQ(scene.activeSceneName(), "MainMenu");
    ASSERT_NE(tarnwick::shared::ui::UIMainMenu::current, nullptr);
    EXPECT_TRUE(Session().players.empty()) << "the game was let go";
    player.Picture("main-again");
    // The next game's set-up starts from this one's.
    EXPECT_EQ(Session().worldParam->worldWidth, 8);
    EXPECT_EQ(Session().worldParam->nbAI, 1);
    EXPECT_EQ(Session().worldParam->victories.size(), 3u);
    EXPECT_EQ(Session().playerColor, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_TRUE(tarnwick::shared::ui::UIMainMenu::current->btnStartGame->interactable) << "the civilization is chosen again";

    // The autosave of the last turn is listed first, and loads the game where it was left.
    player.Click("btnContinue");
    ASSERT_TRUE(tarnwick::shared::ui::UIMainMenu::current->panContinue->activeSelf());
    ASSERT_FALSE(Global::savedGames.empty());
    EXPECT_EQ(Global::savedGames.front()->title.rfind("Autosave", 0), 0u);
    EXPECT_TRUE(std::any_of(Global::savedGames.begin(), Global::savedGames.end(), [&](const auto& info) {
      return info->title == savedTitle;
    })) << "the game saved from the game's menu is listed";
    // Each row tells the turn under its title (both saves were made at turn 4).
    size_t details = 0;
    for (auto* detail : scene.FindObjectsOfType<eui::Label>())
      if (detail->gameObject().name() == "txtSavedGameDetail") {
        ++details;
        EXPECT_EQ(detail->text.rfind("Turn 4 · ", 0), 0u) << detail->text;
      }
    EXPECT_EQ(details, Global::savedGames.size());
    player.Click("btnSavedGame", /*left=*/false, /*first=*/true);
    EXPECT_TRUE(tarnwick::shared::ui::UIMainMenu::current->buttonLoadGame->interactable);
    player.Picture("saved-games");
    player.Click("buttonLoadGame");
    ASSERT_EQ(scene.activeSceneName(), "World");
    world = scene.FindObjectOfType<vardo::HexWorld>();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
    ASSERT_FALSE(world->generationFailed) << world->generationError;
    EXPECT_EQ(Session().turnNumber, 4);
    player.Frame();
    player.Picture("loaded");
    player.Click("btnGameMenu");
    player.Click("btnQuitToMainMenu");
    player.Frame();
    ASSERT_EQ(scene.activeSceneName(), "MainMenu");
    player.Click("btnQuit");
    EXPECT_TRUE(engine::Application::quitRequested());
  }
  for (const char* name : {"MainMenu", "World"}) engine::Scene::UnregisterScene(name);
  Session().worldParam.reset();
  tarnwick::shared::ui::UIMainMenu::current = nullptr;
  std::filesystem::remove_all(data);
}
#endif
