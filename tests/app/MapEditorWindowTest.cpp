// The map editor as a player meets it at the window: entered from the main menu, painted with
// the mouse, saved as a map, loaded again, a damaged map refused, and left to the main menu.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EditorPlayer.h"
#include "app/window/GameWindow.h"
#include "editor/UIMapEditorLoadSave.h"
#include "menu/MainMenu.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "saves/WorldLoader.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using app_test::Player;
namespace win = engine::window;
using shared::hex::BiomeEnum;
using shared::hex::HexMapEditor;
using vardo::Global;
using vardo::Session;

using app_test::Drag;
using app_test::Editor;
using app_test::Idle;
using app_test::OnScreen;

TEST(app, MapEditorPaintsSavesAndLoadsAMap) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const auto data =
      std::filesystem::temp_directory_path() / ("vardo-editorwindow-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  Global::InitPaths(data);
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  {
    saves::RegisterWorldLoaders();
    vardo::app::WorldOptions options;
    options.seed = 11u;
    auto table = vardo::app::GameScenes(options, *window);
    ASSERT_TRUE(table.has_value());
    for (const auto& [name, shell] : *table) engine::Scene::RegisterScene(name, shell.build);
    engine::Scene scene;
    Player player(*window, scene, "editor-");
    scene.LoadScene("MainMenu");
    player.Frame();
    player.Click("btnMapEditor");
    for (int frame = 0; frame < 5; ++frame) player.Frame();
    ASSERT_EQ(scene.activeSceneName(), "MapEditor");
    HexMapEditor* editor = Editor(scene);
    ASSERT_NE(editor, nullptr);
    // The first cycle draws an empty small ocean.
    Idle(player, *editor);
    EXPECT_EQ(editor->worldHexWidth, 64);
    player.Picture("empty");

    // Pan mode at first: a drag moves the camera and paints nothing.
    const glm::vec3 before = engine::Camera::main()->transform().position();
    Drag(player, *window, {{640, 400}, {600, 380}, {560, 360}});
    EXPECT_NE(engine::Camera::main()->transform().position(), before);
    EXPECT_EQ(editor->GetHexData(30, 30)->biome, BiomeEnum::Ocean);

    // Grassland with the medium brush, painted by a drag across the map.
    editor->dropTerrain->SetValue(3);
    editor->dropDownBrush->SetValue(2);
    Drag(player, *window, {OnScreen(28, 30), OnScreen(32, 30), OnScreen(36, 31)});
    EXPECT_EQ(editor->GetHexData(32, 30)->biome, BiomeEnum::Grassland);
    EXPECT_EQ(editor->GetHexData(32, 32)->biome, BiomeEnum::Grassland);  // the brush reaches two hexes
    // Mountains by single hexes, clicked; the brush list's first entry lies under the tool bar's
    // pieces and is chosen there all the same.
    editor->dropTerrain->SetValue(8);
    player.Click("dropDownBrush");
    ASSERT_TRUE(editor->dropDownBrush->expanded);
    const engine::ui::Rect list = editor->dropDownBrush->screenRect();
    player.Picture("brush-list");
    player.ClickAt({list.x + 30, list.y + 32});  // the combo is drawn shorter than its box
    EXPECT_EQ(editor->dropDownBrush->value(), 0);
    EXPECT_FALSE(editor->dropDownBrush->expanded);
    player.ClickAt(OnScreen(31, 30));
    EXPECT_EQ(editor->GetHexData(31, 30)->biome, BiomeEnum::Mountain);
    // A tap on the tool bar paints nothing under it.
    const auto under = editor->GetHexData(40, 40)->biome;
    player.Click("txtTerrain");
    EXPECT_EQ(editor->GetHexData(40, 40)->biome, under);
    player.Picture("painted");

    // The panel opens beside the drawing, which stays in sight; closed, the view is as it was.
    const glm::vec3 view = engine::Camera::main()->transform().position();
    player.Click("btnLoadSave");
    ASSERT_TRUE(editor->uiLoadSave->activeSelf());
    {
      const engine::ui::Rect panel = editor->uiLoadSave->GetComponent<engine::ui::Widget>()->screenRect();
      const win::Image frame = window->ReadPixels();
      for (const auto& [x, y] : {std::pair{30, 30}, {32, 30}, {31, 30}, {36, 31}}) {
        const glm::vec2 at = OnScreen(x, y);
        EXPECT_LT(at.x, panel.x - 20) << x << ", " << y << " lies under the panel";
        EXPECT_GT(at.x, 20) << x << ", " << y;
        // Land, not the panel's face nor a black veil: green grass or a brown mountain.
        const win::Rgba8 p = frame.At(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_GT(p.r + p.g, 160) << x << ", " << y;
        EXPECT_GT(p.g, p.b) << x << ", " << y;
      }
    }
    player.Picture("panel");
    player.Click("btnCloseLoadSave");
    EXPECT_EQ(engine::Camera::main()->transform().position(), view);

    // Saved under a name; a name that is not a plain file name is refused.
    player.Click("btnLoadSave");
    editor->inputMapName->Type("../Isles");
    editor->inputMapName->EndEdit();
    player.Click("btnSaveMap");
    EXPECT_NE(editor->txtMessage->text.find("cannot"), std::string::npos) << editor->txtMessage->text;
    EXPECT_FALSE(std::filesystem::exists(data / "Isles.vdxmap"));
    player.Picture("refused-name");
    editor->inputMapName->SetText("");
    editor->inputMapName->Type("Isles");
    editor->inputMapName->EndEdit();
    player.Click("btnSaveMap");
    EXPECT_FALSE(editor->uiLoadSave->activeSelf());
    const auto file = std::filesystem::path(Global::mapsFolder) / "Isles.vdxmap";
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto map = shared::hex::ReadCustomMapFile(file);
    ASSERT_EQ(map.islands.size(), 1u);
    EXPECT_GT(map.islands[0].hexes.size(), 20u);

    // Cleared to a medium ocean, then the map loaded back from its row.
    player.Click("btnClear");
    player.Click("tglMedium world");
    player.Picture("clear");
    player.Click("btnMapSizeOk");
    Idle(player, *editor);
    EXPECT_EQ(editor->worldHexWidth, 96);
    EXPECT_EQ(editor->GetHexData(32, 30)->biome, BiomeEnum::Ocean);
    player.Click("btnLoadSave");
    EXPECT_FALSE(editor->loadSave->buttonLoadGame->interactable) << "nothing chosen yet";
    player.Click("btnMap");
    EXPECT_EQ(editor->txtMessage->text, "Isles.vdxmap");
    player.Picture("saved");
    player.Click("btnLoadMap");
    Idle(player, *editor);
    EXPECT_EQ(editor->worldHexWidth, 64);
    EXPECT_EQ(editor->GetHexData(32, 30)->biome, BiomeEnum::Grassland);
    EXPECT_EQ(editor->GetHexData(31, 30)->biome, BiomeEnum::Mountain);

    // A damaged map does not hold the editor behind its loading box.
    {
      std::ofstream(std::filesystem::path(Global::mapsFolder) / "Broken.vdxmap")
          << "1.0\n1\nSmall\n1;Lava;1;1;\n";
    }
    editor->LoadMap(Global::mapsFolder + "Broken.vdxmap");
    Idle(player, *editor);
    EXPECT_NE(editor->lastError.find("Lava"), std::string::npos) << editor->lastError;
    EXPECT_TRUE(editor->uiLoadSave->activeSelf());
    EXPECT_EQ(editor->txtMessage->text, editor->lastError);
    player.Picture("damaged");
    player.Click("btnCloseLoadSave");

    player.Click("btnMainMenu");
    for (int frame = 0; frame < 5; ++frame) player.Frame();
    EXPECT_EQ(scene.activeSceneName(), "MainMenu");

    // The saved maps are offered in the set-up's open map list, over the controls below it.
    player.Click("btnNewGame");
    player.Click("dropDownCustomMap");
    {
      auto* menu = scene.FindObjectOfType<shared::ui::UIMainMenu>();
      ASSERT_NE(menu, nullptr);
      ASSERT_TRUE(menu->dropDownCustomMap->expanded);
      ASSERT_EQ(menu->dropDownCustomMap->options.size(), 3u);  // the generated world and both maps
      // The "Online maps" button below the chooser lies under the list's right part, past the
      // entries' names: the list's ground alone shows there.
      const engine::ui::Rect list = menu->dropDownCustomMap->screenRect();
      const engine::ui::Rect under =
          shared::ui::build::Caption(*menu->btnWorldConfigSearchFreeMaps)->screenRect();
      const win::Image frame = window->ReadPixels();
      const win::Rgba8 ground = frame.At(static_cast<int>(list.x + list.width - 8), static_cast<int>(under.y + under.height / 2));
      int through = 0;
      for (int y = static_cast<int>(under.y + under.height * 0.3f); y < static_cast<int>(under.y + under.height * 0.7f); ++y)
        for (int x = static_cast<int>(list.x + 70); x < static_cast<int>(list.x + list.width - 4); ++x) {
          const win::Rgba8 p = frame.At(x, y);
          through += std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b) > 12;
        }
      EXPECT_EQ(through, 0) << "the caption below shows through the open list";
    }
    player.Picture("map-list");
    player.Click("panWorldConfigBack");

    // A game started on the damaged map comes back to the menu, which says why.
    auto* menu = scene.FindObjectOfType<shared::ui::UIMainMenu>();
    ASSERT_NE(menu, nullptr);
    Session().customMapSelected = Global::mapsFolder + "Broken.vdxmap";
    menu->StartGame();
    for (int frame = 0; frame < 60 && scene.activeSceneName() != "MainMenu"; ++frame) player.Frame();
    for (int frame = 0; frame < 60 && scene.activeSceneName() == "World"; ++frame) player.Frame();
    for (int frame = 0; frame < 3; ++frame) player.Frame();
    ASSERT_EQ(scene.activeSceneName(), "MainMenu");
    menu = scene.FindObjectOfType<shared::ui::UIMainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->messageBoxHelper, nullptr);
    EXPECT_TRUE(menu->messageBoxHelper->_isVisible);
    EXPECT_NE(menu->messageBoxHelper->txtMessage->text.find("Lava"), std::string::npos)
        << menu->messageBoxHelper->txtMessage->text;
    EXPECT_FALSE(Session().customMapSelected.has_value());
    player.Picture("damaged-game");
  }
  std::filesystem::remove_all(data);
}

#endif
