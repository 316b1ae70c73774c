// The interface's layers, clicked through the window as a player would: a window that asks or
// tells something holds the input until it closes, the bars and the unit's panel lie under the
// lists and maps, and Escape closes the top window. Pictures beside the test.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/GameWindow.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/Window.h"
#include "menu/MainMenu.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "model/TranslationManager.h"
#include "rules/Diplomacy.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"
#include "ui/GameMenu.h"
#include "ui/SceneWorldUi.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UIPlayersHelper.h"
#include "ui/UISettingsHelper.h"
#include "ui/UITechTreeHelper.h"
#include "ui/UIUnitPanel.h"
#include "ui/UnitActionPanel.h"
#include "ui/WorldHud.h"

#include "GameRig.h"

using namespace tarnwick;
namespace win = engine::window;
namespace eui = engine::ui;
using vardo::Global;
using vardo::Session;

namespace {

using app_test::Centre;
using app_test::Rig;
using app_test::ShownNamed;
using app_test::TakerAt;
using app_test::UserUnit;

bool Within(const engine::GameObject* object, const engine::GameObject& window) {
  return object && object->transform().IsChildOf(window.transform());
}

}  // namespace

// The language chooser lies over the settings' sliders and switches: a click on one of its
// buttons changes the language and nothing under it; the settings' language box shows its flag.
TEST(app, LanguageChooserTakesTheClicksOverTheSettings) {
  Rig rig("layers-");
  if (!rig.Opened()) return;
  ASSERT_NE(rig.MainMenu(), nullptr);
  // What the settings under the chooser hold.
  auto settings = [] {
    const auto& p = *Session().worldParam;
    return std::vector<int>{static_cast<int>(p.fogOfWar), p.isResourceAnimated, p.waterAnimated, p.shadow,
                            p.bumpMapping, p.showEnemyActions, p.oneClickUnitMovement};
  };
  struct Case {
    const char* button;
    const char* language;
  };
  for (const Case& c : {Case{"btnLanguage_de", "de"}, Case{"btnLanguage_en", "en"}}) {
    SCOPED_TRACE(c.button);
    // Leaving German starts the menu again.
    if (!tarnwick::shared::ui::UIMainMenu::current->panSettings->activeSelf()) rig.player->Click("btnSettings");
    rig.player->Click("btnLanguage");
    ASSERT_TRUE(tarnwick::shared::ui::UIMainMenu::current->uiLanguageObj->activeSelf());
    const std::vector<int> before = settings();
    if (std::string(c.language) == "en") rig.player->Picture("language-chooser");
    rig.player->Click(c.button);
    rig.player->Frame();
    EXPECT_EQ(shared::ui::TranslationManager::CurrentLanguage(), c.language);
    ASSERT_NE(tarnwick::shared::ui::UIMainMenu::current, nullptr);
    EXPECT_FALSE(tarnwick::shared::ui::UIMainMenu::current->uiLanguageObj->activeSelf());
    EXPECT_EQ(settings(), before) << "the click went through to a slider or a switch";
  }

  // The settings' language box shows the language's flag before its code, which stays the text
  // a new account's language is read from.
  if (!tarnwick::shared::ui::UIMainMenu::current->panSettings->activeSelf()) rig.player->Click("btnSettings");
  rig.player->Frame();
  eui::Dropdown* languages = tarnwick::shared::ui::UIMainMenu::current->cboLanguages;
  ASSERT_NE(languages, nullptr);
  const auto& shown = languages->options[static_cast<size_t>(languages->value())];
  EXPECT_EQ(shown.text, "en");
  const eui::Rect box = languages->screenRect();
  const win::Image frame = rig.window->ReadPixels();
  int red = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
      const auto p = frame.At(x, y);
      red += p.r > 150 && p.g < 100 && p.b < 120;
    }
  EXPECT_GT(red, 6) << "no red of the British flag in the language box";
  rig.player->Picture("language-box");
}

// A modal window takes every click: End of turn, the map and the bars beneath it do not react,
// and it is drawn over the unit's panel.
TEST(app, ModalWindowsHoldTheInputAndLieOverThePanels) {
  Rig rig("layers-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;

  // The settler's panel is up.
  shared::game::Unit* settler = UserUnit(shared::game::UnitTypeEnum::Settler);
  ASSERT_NE(settler, nullptr);
  rig.SelectOnTheMap(*world, *settler);
  ASSERT_EQ(world->selection().unitSelected, settler);
  auto& unitPanel = ui.unitPanels.unitInfoHelper->gameObject();
  ASSERT_TRUE(unitPanel.activeInHierarchy());
  const eui::Rect unitRect = unitPanel.GetComponent<eui::Widget>()->screenRect();

  // The diplomacy window with a computer player, over the unit's panel; End of turn and the
  // map under it do nothing.
  shared::game::Player* other = nullptr;
  for (const auto& p : Session().players)
    if (p.get() != Session().userPlayer && p->control == shared::game::PlayerControlEnum::IA) other = p.get();
  ASSERT_NE(other, nullptr);
  ui.ShowDiplomacy(Session().userPlayer, other);
  // A proposal that comes while the user plays leaves the game's state as it was: the bar and
  // its End of turn stay.
  Session().gameState = Global::GameStateEnum::World;
  player.Frame();
  auto& diplomacy = ui.uiDiplomacyHelper->gameObject();
  ASSERT_TRUE(diplomacy.activeInHierarchy());
  EXPECT_TRUE(Within(TakerAt(*rig.scene, Centre(unitRect)), diplomacy)) << "the unit's panel lies over the dialog";
  player.Picture("unit-panel-under-diplomacy");
  const int turn = Session().turnNumber;
  player.Click("btnEndTurn");
  for (int frame = 0; frame < 30; ++frame) player.Frame();
  EXPECT_FALSE(world->isEndOfTurn) << "End of turn reacted under the diplomacy window";
  EXPECT_EQ(Session().turnNumber, turn);
  player.Click("btnGameMenu");
  EXPECT_NE(Session().gameState, Global::GameStateEnum::Settings) << "the game menu opened under the dialog";
  // Escape presses the window's own close button.
  rig.Key(engine::KeyCode::Escape);
  EXPECT_FALSE(diplomacy.activeInHierarchy());

  // The diplomacy window took the selection away; selected again, the lists and maps lie over
  // the unit's panel; the end-of-game table over everything.
  EXPECT_FALSE(unitPanel.activeInHierarchy());
  rig.SelectOnTheMap(*world, *settler);
  struct Case {
    const char* name;
    std::function<engine::GameObject*()> open;
  };
  const Case cases[] = {
      {"players list",
       [&] {
         ui.SwitchUIPlayers();
         return &ui.uiPlayersHelper->gameObject();
       }},
      {"big map",
       [&] {
         ui.miniMapHelper->ShowHide();
         ui.miniMapHelper->SwitchMap();
         return ui.miniMapHelper->panelBigMap;
       }},
      {"end of game",
       [&] {
         ui.ShowEndGame({});
         return &ui.endGameHelper->gameObject();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(unitPanel.activeInHierarchy());
    engine::GameObject* window = c.open();
    player.Frame();
    ASSERT_TRUE(window->activeInHierarchy());
    const eui::Rect r = window->GetComponent<eui::Widget>()->screenRect();
    const float x0 = std::max(r.x, unitRect.x), y0 = std::max(r.y, unitRect.y);
    const float x1 = std::min(r.x + r.width, unitRect.x + unitRect.width);
    const float y1 = std::min(r.y + r.height, unitRect.y + unitRect.height);
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    EXPECT_TRUE(Within(TakerAt(*rig.scene, {(x0 + x1) / 2, (y0 + y1) / 2}), *window))
        << "the unit's panel lies over it";
    if (std::string(c.name) == "end of game") {
      // The empty table's ground is one colour all over where it lies on the unit's panel: the
      // panel's name and numbers do not show through it.
      const win::Image frame = player.Picture("end-of-game-over-unit-panel");
      const auto ground = frame.At(static_cast<int>(x0) + 4, static_cast<int>(y0) + 4);
      int through = 0;
      for (int y = static_cast<int>(y0) + 4; y < static_cast<int>(y1) - 4; ++y)
        for (int x = static_cast<int>(x0) + 4; x < static_cast<int>(x1) - 4; ++x) {
          const auto p = frame.At(x, y);
          through += std::max({std::abs(p.r - ground.r), std::abs(p.g - ground.g), std::abs(p.b - ground.b)}) > 6;
        }
      EXPECT_EQ(through, 0) << "the unit's panel shows through the end-of-game table";
      player.Click("btnEndTurn");
      EXPECT_FALSE(world->isEndOfTurn) << "End of turn reacted under the end-of-game table";
    }
    window->SetActive(false);
  }
}

// The technology tree's Close button is its own, not the world's Menu button, and Escape closes
// the tree.
TEST(app, TechnologyTreeClosesByItsButtonAndByEscape) {
  Rig rig("layers-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;

  auto& research = ui.technologyUIHelper->gameObject();
  shared::ui::UITechTreeHelper* tree = ui.technologyUIHelper->techTreeHelper;
  ASSERT_NE(tree, nullptr);
  player.Click("btnTechnology");
  ASSERT_TRUE(research.activeInHierarchy());
  player.Picture("technology");
  // The tree's Close lies where the world's Menu button is.
  player.Click("btnTechTree");
  ASSERT_TRUE(tree->gameObject().activeInHierarchy());
  player.Picture("technology-tree");
  player.ClickAt(Centre(tree->btnClose->screenRect()));
  EXPECT_FALSE(tree->gameObject().activeInHierarchy()) << "the tree's Close did not close it";
  EXPECT_NE(Session().gameState, Global::GameStateEnum::Settings) << "the world's Menu button took the click";

  // Escape closes the top window: the tree, then the research panel under it.
  player.Click("btnTechTree");
  ASSERT_TRUE(tree->gameObject().activeInHierarchy());
  rig.Key(engine::KeyCode::Escape);
  EXPECT_FALSE(tree->gameObject().activeInHierarchy()) << "Escape left the tree open";
  EXPECT_TRUE(research.activeInHierarchy());
  rig.Key(engine::KeyCode::Escape);
  EXPECT_FALSE(research.activeInHierarchy()) << "Escape left the research panel open";
  EXPECT_NE(Session().gameState, Global::GameStateEnum::Settings);
}

// Escape closes the top window that has a close button, and the map is then played on as before:
// nothing is left holding the input.
TEST(app, EscapeClosesTheTopWindowDownToTheMap) {
  Rig rig("layers-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;
  auto* gameMenu = rig.scene->FindObjectOfType<shared::ui::GameMenu>();
  ASSERT_NE(gameMenu, nullptr);
  ASSERT_NE(gameMenu->uiSettings, nullptr);
  struct Case {
    const char* name;
    std::function<void()> open;
    engine::GameObject* window;
  };
  const Case cases[] = {
      {"game menu", [&] { player.Click("btnGameMenu"); }, gameMenu->panMenu},
      {"game settings, which stand in for the game menu",
       [&] {
         player.Click("btnGameMenu");
         player.Click("btnGameSettings");
       },
       &gameMenu->uiSettings->gameObject()},
      {"players list", [&] { player.Click("btnPlayers"); }, &ui.uiPlayersHelper->gameObject()},
      {"relations board",
       [&] {
         player.Click("btnPlayers");
         player.Click("btnDiplomacyBoard");
       },
       &ui.diplomacyBoard->gameObject()},
      {"big map",
       [&] {
         ui.miniMapHelper->ShowHide();
         ui.miniMapHelper->SwitchMap();
       },
       ui.miniMapHelper->panelBigMap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    ASSERT_TRUE(c.window->activeInHierarchy());
    rig.Key(engine::KeyCode::Escape);
    EXPECT_FALSE(c.window->activeInHierarchy()) << "Escape left the window open";
    EXPECT_FALSE(gameMenu->panMenu->activeInHierarchy());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    EXPECT_TRUE(ui.hud->btnEndTurn->IsInteractable());
    EXPECT_EQ(TakerAt(*rig.scene, Centre(ui.hud->btnEndTurn->screenRect())), &ui.hud->btnEndTurn->gameObject());
  }
}

// The small map goes when a city screen opens, however the city was chosen: nothing of it lies
// over or shows through the screen's panels, and the Construct button where it was takes the
// click. Once the screen closes, the Map button brings it back.
TEST(app, CityScreenClosesTheOpenMiniMap) {
  Rig rig("layers-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;
  player.Click("btnMiniMap");
  engine::GameObject& small = *ui.miniMapHelper->panelMiniMap;
  ASSERT_TRUE(small.activeInHierarchy());
  const eui::Rect map = small.GetComponent<eui::Widget>()->screenRect();

  // A new city opens its screen.
  shared::game::Unit* settler = UserUnit(shared::game::UnitTypeEnum::Settler);
  ASSERT_NE(settler, nullptr);
  rig.SelectOnTheMap(*world, *settler);
  ASSERT_EQ(world->selection().unitSelected, settler);
  auto* cityButton = shared::ui::UnitActionPanel::Of(world->selection())->ButtonNamed("City");
  ASSERT_NE(cityButton, nullptr);
  player.ClickAt(Centre(cityButton->screenRect()));
  ASSERT_EQ(Session().userPlayer->cities.size(), 1u);
  auto* city = ui.inCityUIHelper;
  ASSERT_TRUE(city->IsOpen());
  EXPECT_FALSE(small.activeInHierarchy()) << "the small map stays under the city screen";
  EXPECT_FALSE(ui.miniMapHelper->panelBigMap->activeInHierarchy());
  player.Picture("city-screen-mini-map-closed");
  auto overlap = [&map](const eui::Rect& r) {
    const float x0 = std::max(r.x, map.x), y0 = std::max(r.y, map.y);
    const float x1 = std::min(r.x + r.width, map.x + map.width), y1 = std::min(r.y + r.height, map.y + map.height);
    return x0 < x1 && y0 < y1 ? std::optional<glm::vec2>({(x0 + x1) / 2, (y0 + y1) / 2}) : std::nullopt;
  };
  auto* construct = eui::Find<eui::Button>(city->gameObject(), "btnConstruct");
  ASSERT_NE(construct, nullptr);
  ASSERT_TRUE(overlap(construct->screenRect())) << "the small map no longer lies where Construct is";
  EXPECT_TRUE(Within(TakerAt(*rig.scene, *overlap(construct->screenRect())), city->gameObject()))
      << "the small map lies over the Construct button";
  // A usable button of the city screen where the small map was takes a click there.
  eui::Button* covered = nullptr;
  for (eui::Button* b : city->gameObject().GetComponentsInChildren<eui::Button>())
    if (b->IsInteractable() && overlap(b->screenRect())) covered = b;
  ASSERT_NE(covered, nullptr);
  int pressed = 0;
  covered->onClick.AddListener([&pressed] { ++pressed; });
  player.ClickAt(*overlap(covered->screenRect()));
  EXPECT_EQ(pressed, 1) << covered->gameObject().name() << " did not take the click";
  if (city->IsOpen()) player.Click("btnClose");
  for (int frame = 0; frame < 3 && city->IsOpen(); ++frame) player.Frame();
  ASSERT_FALSE(city->IsOpen());

  // Chosen again with the big map open, the city shuts that one too.
  player.Click("btnMiniMap");
  ui.miniMapHelper->SwitchMap();
  ASSERT_TRUE(ui.miniMapHelper->panelBigMap->activeInHierarchy());
  ui.SelectCity(Session().userPlayer->cities.front().get());
  player.Frame();
  ASSERT_TRUE(city->IsOpen());
  EXPECT_FALSE(ui.miniMapHelper->panelBigMap->activeInHierarchy()) << "the big map stays under the city screen";
  EXPECT_FALSE(small.activeInHierarchy());
}

// The effects' volume reads alike in the menu's settings and in the game's: the stored 70
// plays at full volume, and both say so.
TEST(app, VolumesReadAlikeInTheMenuAndTheGame) {
  Rig rig("layers-");
  if (!rig.Opened()) return;
  ASSERT_NE(rig.MainMenu(), nullptr);
  ASSERT_EQ(Session().worldParam->soundVolume, 70.0f);
  rig.player->Click("btnSettings");
  auto* menuText = dynamic_cast<eui::Label*>(ShownNamed(*rig.scene, "sliderSoundValue"));
  ASSERT_NE(menuText, nullptr);
  EXPECT_EQ(menuText->text, "100%");
  EXPECT_EQ(tarnwick::shared::ui::UIMainMenu::current->sliderSound->value(), 1.0f);
  EXPECT_EQ(Session().worldParam->soundVolume, 70.0f) << "showing the volume stored it again";
  rig.player->Picture("settings-volume");

  vardo::HexWorld* world = rig.StartGame();
  ASSERT_NE(world, nullptr);
  Session().worldParam->soundVolume = 70;
  rig.player->Click("btnGameMenu");
  rig.player->Click("btnGameSettings");
  auto* slider = dynamic_cast<eui::Slider*>(ShownNamed(*rig.scene, "sliderSound"));
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->showPercent) << "the game's slider shows the raw value";
  EXPECT_EQ(slider->normalizedValue(), 1.0f);
  rig.player->Picture("game-settings-volume");
}

// With a unit that has no move left under a move order (one-click moves start one at once), a
// click on another of the user's units selects that unit instead of plotting a path; the notice
// that tells why the settler cannot found its city takes no click from the map.
TEST(app, ClickOnOwnUnitSelectsItWhileAUnitWithoutMovesIsSelected) {
  Rig rig("layers-");
  vardo::HexWorld* world = rig.Started();
  if (!world) return;
  world->worldParam->oneClickUnitMovement = true;
  shared::game::Unit* settler = UserUnit(shared::game::UnitTypeEnum::Settler);
  shared::game::Unit* warrior = UserUnit(shared::game::UnitTypeEnum::Warrior);
  ASSERT_NE(settler, nullptr);
  ASSERT_NE(warrior, nullptr);
  // The warrior steps onto a free land hex beside the settler.
  shared::hex::HexData* beside = nullptr;
  for (shared::hex::HexData* n : world->GetHexData(settler->position)->neighbors) {
    using shared::hex::BiomeEnum;
    if (n && n->units.empty() && n->biome != BiomeEnum::Ocean && n->biome != BiomeEnum::Lake &&
        n->biome != BiomeEnum::Mountain)
      beside = n;
  }
  ASSERT_NE(beside, nullptr);
  world->GetHexData(warrior->position)->RemoveUnit(warrior);
  beside->AddUnit(warrior);
  world->MoveUnit(warrior, beside->worldPosition);
  // Without moves the settler's City order is not offered, and the game says why.
  settler->currentMovePoints = 0;
  rig.SelectOnTheMap(*world, *settler);
  ASSERT_EQ(world->selection().unitSelected, settler);
  auto* box = rig.ui(*world).messageBoxHelper;
  EXPECT_TRUE(box->gameObject().activeInHierarchy());
  EXPECT_EQ(box->txtMessage->text, world->translationManager.GetTranslation("NoMoveLeftForCity").value_or("?"));
  rig.player->Picture("no-city-without-moves");
  rig.player->ClickWorld(world->HexToPixel3(warrior->position));
  EXPECT_EQ(world->selection().unitSelected, warrior) << "the click plotted a path for the settler";
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::UnitSelected);
}

// "All technologies" leaves every player nothing to research. With Discovery among the game's
// victories and no turn limit, the first player with nothing left to research wins by
// discovery before any turn limit, so the user wins at the close of the first turn; the table
// then holds the input. Without Discovery the game goes on.
TEST(app, AllTechnologiesWinByDiscoveryOnlyWhenDiscoveryIsAVictory) {
  Rig rig("layers-hack-");
  if (!rig.Opened()) return;
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  app_test::Player& player = *rig.player;
  for (const bool discovery : {true, false}) {
    SCOPED_TRACE(discovery ? "with Discovery" : "without Discovery");
    rig.scene->LoadScene("MainMenu");
    player.Frame();
    ASSERT_NE(tarnwick::shared::ui::UIMainMenu::current, nullptr);
    player.Click("btnNewGame");
    player.Click("sliderWorldSize", /*left=*/true);
    player.Click("sliderNumAI", /*left=*/true);
    player.Click("btnWorldConfigNext");
    for (const char* slider : {"sliderVeryBigIslands", "sliderBigIslands", "sliderMediumIslands"})
      player.Click(slider, /*left=*/true);
    Session().worldParam->numSmallIslands = 3;
    player.Click("btnWorldConfig2Next");
    player.Click("btnWorldConfig3Next");
    player.Click("btnWorldConfig4Next");
    const auto& victories = Session().worldParam->victories;
    const bool listed = std::find(victories.begin(), victories.end(),
                                  shared::game::VictoryConditionEnum::Discovery) != victories.end();
    if (listed != discovery) player.Click("toggleDiscovery");
    player.Click("btnHackMode");
    player.Click("toggleHackTechnology");
    ASSERT_TRUE(Session().hackTechnology);
    player.Click("panHackModeBack");
    player.Click("btnWorldConfig5Next");
    player.Click("civCard");
    player.Click("btnStartGame");
    ASSERT_EQ(rig.scene->activeSceneName(), "World");
    auto* world = rig.scene->FindObjectOfType<vardo::HexWorld>();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(rig.scene->RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
    ASSERT_FALSE(world->generationFailed) << world->generationError;
    player.Frame();
    player.Click("btnOk");
    ASSERT_TRUE(Session().userPlayer->GetAvailableSearches().empty()) << "the user has technologies to find";

    auto& table = *rig.ui(*world).endGameHelper;
    player.Click("btnEndTurn");
    ASSERT_TRUE(rig.scene->RunUntil(
        [&] { return table.gameObject().activeInHierarchy() || (Session().turnNumber == 2 && !world->isEndOfTurn); },
        200000));
    player.Frame();
    if (!discovery) {
      EXPECT_FALSE(table.gameObject().activeInHierarchy()) << table.txtTitle->text;
      EXPECT_EQ(Session().turnNumber, 2);
      continue;
    }
    ASSERT_TRUE(table.gameObject().activeInHierarchy());
    EXPECT_EQ(table.txtTitle->text, world->translationManager.GetTranslation("WonByDiscovery").value_or("?"));
    player.Picture("won-by-discovery");
    const int turn = Session().turnNumber;
    player.Click("btnEndTurn");
    for (int frame = 0; frame < 10; ++frame) player.Frame();
    EXPECT_FALSE(world->isEndOfTurn) << "End of turn reacted under the end-of-game table";
    EXPECT_EQ(Session().turnNumber, turn);
    Session().hackTechnology = false;
  }
  Session().hackTechnology = false;
}

#endif
