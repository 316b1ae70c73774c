// The game's menu over a started game: its page opens the settings and save panel, a game saved
// there under a typed name is in the saved-games index the main menu lists, and chosen again
// from the panel's list it is saved over; pictures go under pictures/. Its button leaves the
// corner free for the screens over the map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "RunningGame.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "ui/GameMenu.h"
#include "ui/UISettingsHelper.h"
#include "ui/UiBuild.h"
#include "ui/UnitActionPanel.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using vardo::Global;
using vardo::Session;
namespace fs = std::filesystem;

TEST_F(ui, GameMenuSavesTheGameUnderATypedName) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const fs::path data = fs::temp_directory_path() / ("vardo-uiwindow-save-" + std::to_string(::getpid()));
  fs::remove_all(data);
  Global::InitPaths(data);
  {
    Running r(*window);
    shared::ui::GameMenu* menu =
        shared::ui::AddGameMenu(*r.scene, *r.objects.world, r.ui, r.ui->soundManager);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    r.Frame();
    ASSERT_TRUE(menu->btnMenu->IsInteractable());

    r.Click(*menu->btnMenu);
    ASSERT_TRUE(menu->panMenu->activeSelf());
    r.Shot("game-menu-page");
    r.Click(*eui::Find<eui::Button>(*menu->panMenu, "btnGameSettings"));
    shared::ui::UISettingsHelper& panel = *menu->uiSettings;
    ASSERT_TRUE(panel.gameObject().activeSelf());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::Settings);
    EXPECT_EQ(panel.txtLog->text, shared::ui::build::Tr("Folder is empty"));
    r.Shot("settings-panel");

    // The name typed into the field with the keyboard, over the drawn world: the whole name
    // shows with the next frame, then the save button.
    panel.inputNewName->SetText("");
    const eui::Rect field = panel.inputNewName->screenRect();
    for (auto kind : {win::PointerEvent::Kind::MouseMove, win::PointerEvent::Kind::MouseDown,
                      win::PointerEvent::Kind::MouseUp}) {
      r.window.PostMouseEvent({.kind = kind, .position = {field.x + field.width / 2, field.y + field.height / 2}});
      r.Frame();
    }
    const std::string typed = "Harbour game";
    r.window.PostTyping(typed);
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (panel.inputNewName->text() != typed && frames < 3 * static_cast<int>(typed.size())) {
      // Each frame drawn, as the program draws it.
      r.window.PollEvents();
      r.scene->RunFrame();
      r.painter.Paint(*r.scene);
      (void)r.window.ReadPixels();
      r.window.Present();
      ++frames;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("typingFrames", frames);
    RecordProperty("typingMilliseconds", static_cast<int>(ms));
    EXPECT_EQ(frames, 1) << typed.size() << " keys took " << frames << " frames (" << ms << " ms)";
    panel.inputNewName->EndEdit();
    r.Click(*panel.buttonSaveGame);
    EXPECT_FALSE(panel.gameObject().activeSelf()) << panel.txtLog->text;
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    const fs::path saved = fs::path(Global::savedGameFolder) / "Harbour game.vardo";
    ASSERT_TRUE(fs::exists(saved));
    Global::LoadSavedGamesInfo();
    ASSERT_EQ(Global::savedGames.size(), 1u);
    EXPECT_EQ(Global::savedGames[0]->title, "Harbour game");
    EXPECT_EQ(fs::path(Global::savedGames[0]->fileName), saved);
    r.Shot("settings-saved");

    // Opened again, the game is listed; chosen, the save goes over it.
    r.Click(*menu->btnMenu);
    r.Click(*eui::Find<eui::Button>(*menu->panMenu, "btnGameSettings"));
    auto rows = shared::ui::build::RowsOf<shared::ui::SaveGameInfoHelper>(panel.lstSavedGamesObject);
    ASSERT_EQ(rows.size(), 1u);
    // Under its title the row tells the game's turn, the user's civilization and the day saved.
    const eui::Label* detail = eui::Find<eui::Label>(rows[0]->gameObject(), "txtSavedGameDetail");
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(Session().userPlayer->civilization, nullptr);
    const std::string day = "Turn " + std::to_string(Session().turnNumber) + " · " +
                            Session().userPlayer->civilization->name + " · " + saves::LocalDate() + " ";
    EXPECT_EQ(detail->text.rfind(day, 0), 0u) << detail->text;
    r.Click(*eui::Find<eui::Button>(rows[0]->gameObject(), "btnSavedGame"));
    EXPECT_TRUE(rows[0]->toggle->isOn());
    EXPECT_EQ(panel.inputNewName->text(), "");
    EXPECT_EQ(panel.txtLog->text, "Harbour game");
    r.Shot("settings-chosen");
    fs::remove(saved);
    r.Click(*panel.buttonSaveGame);
    EXPECT_FALSE(panel.gameObject().activeSelf());
    EXPECT_TRUE(fs::exists(saved));
  }
  Global::savedGames.clear();
  Session().savedGameSelected.reset();
  fs::remove_all(data);
}

// The menu button stands over the map only: the screens over it (a city's) have that corner.
TEST_F(ui, GameMenuButtonLeavesTheCityScreensCornerFree) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  shared::ui::GameMenu* menu = shared::ui::AddGameMenu(*r.scene, *r.objects.world, r.ui, r.ui->soundManager);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  shared::game::Unit* settler = nullptr;
  for (const auto& u : Session().userPlayer->units)
    if (u->type->type == shared::game::UnitTypeEnum::Settler) settler = u.get();
  ASSERT_NE(settler, nullptr);
  world.SelectUnit(settler);
  r.Frame();
  r.Click(*shared::ui::UnitActionPanel::Of(world.selection())->ButtonNamed("City"));
  ASSERT_EQ(Session().userPlayer->cities.size(), 1u);
  ASSERT_EQ(Session().gameState, Global::GameStateEnum::InCity);
  eui::Toggle* buildings = nullptr;
  for (auto* t : r.scene->FindObjectsOfType<eui::Toggle>())
    if (t->gameObject().name() == "toggleBuildingConstruction" && Shown(t)) buildings = t;
  ASSERT_NE(buildings, nullptr);
  r.Click(*buildings);
  EXPECT_TRUE(buildings->isOn());
  EXPECT_FALSE(menu->panMenu->activeSelf());
  r.Shot("city-buildings-tab");
  // Back on the map, the button is there again.
  world.GoOutFromCity();
  r.Frame();
  EXPECT_TRUE(Shown(menu->btnMenu));
}
