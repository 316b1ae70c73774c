// A running game saved from its "Save and settings" panel to the cloud storage (linked by the
// code the user copies) and to the online service, both stand-ins; each copy loaded again from
// the main menu's Continue page is the same game; each is deleted there; a failed upload leaves
// the saved game of this device as it was. Pictures go beside the test.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "DropBoxStandIn.h"
#include "WebApiStandIn.h"
#include "WindowPlayer.h"
#include "app/window/GameWindow.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "menu/MainMenu.h"
#include "menu/OnlinePlaces.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "online/API.h"
#include "online/DropBoxClient.h"
#include "online/OnlineSettings.h"
#include "saves/SaveFiles.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"
#include "scene/WorldSources.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UISettingsHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
namespace win = engine::window;
namespace eui = engine::ui;
namespace fs = std::filesystem;
using app_test::Player;
using vardo::Global;
using vardo::Session;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game as a saved game would hold it, under one title whatever it was saved as.
size_t StateHash(const vardo::HexWorld& world) {
  const std::string file = Global::savedGameFolder + "state-hash.vardo";
  saves::SaveGame(world, file, "state", shared::game::FilePlaceEnum::Local);
  std::string text = ReadAll(file);
  fs::remove(file);
  // The third line is where the camera looks, which is no part of the game.
  const size_t second = text.find('\n', text.find('\n') + 1);
  text.erase(second, text.find('\n', second + 1) - second);
  return std::hash<std::string>{}(text);
}

class SaveRounds {
 public:
  SaveRounds(win::Window& window, engine::Scene& scene, Player& player)
      : window_(window), scene_(scene), player_(player) {}

  vardo::HexWorld& WaitForWorld() {
    EXPECT_EQ(scene_.activeSceneName(), "World");
    auto* world = scene_.FindObjectOfType<vardo::HexWorld>();
    EXPECT_NE(world, nullptr);
    EXPECT_TRUE(scene_.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
    EXPECT_FALSE(world->generationFailed) << world->generationError;
    player_.Frame();
    return *world;
  }
  shared::ui::UISettingsHelper& OpenSavePanel() {
    player_.Click("btnGameMenu");
    player_.Click("btnGameSettings");
    auto* panel = scene_.FindObjectOfType<shared::ui::UISettingsHelper>();
    EXPECT_TRUE(panel && panel->gameObject().activeInHierarchy());
    return *panel;
  }
  void SaveAs(shared::ui::UISettingsHelper& panel, const std::string& name) {
    panel.inputNewName->SetText("");
    panel.inputNewName->Type(name);
    panel.inputNewName->EndEdit();
    player_.Click("buttonSaveGame");
  }
  shared::ui::UIMainMenu& QuitToMenu() {
    player_.Click("btnGameMenu");
    player_.Click("btnQuitToMainMenu");
    player_.Frame();
    player_.Frame();  // the automatic login, once the menu is drawn
    EXPECT_EQ(scene_.activeSceneName(), "MainMenu");
    return *tarnwick::shared::ui::UIMainMenu::current;
  }

 private:
  win::Window& window_;
  engine::Scene& scene_;
  Player& player_;
};

}  // namespace

TEST(app, SavesInTheCloudAndOnlineComeBackFromContinueAsTheGameWas) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const fs::path data = fs::temp_directory_path() / ("vardo-remote-saves-" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  Global::InitPaths(data);
  engine::PlayerPrefs::UseFile(data / "PlayerPrefs.json");
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());

  // Both services' stand-ins, the user logged in to the online one.
  tarnwick::testing::WebApiStandIn web;
  online_test::DropBoxStandIn cloud;
  cloud.Start();
  web.UseAsService();
  cloud.UseAsService();
  vardoapi::API::Reset();
  shared::net::dropbox::DropBoxClient::token.clear();
  std::string authorizePage;
  shared::net::dropbox::DropBoxClient::openBrowser = [&](const std::string& url) {
    authorizePage = url;
    return true;
  };
  const auto& me = web.AddUser("Ada", "ada@example.org", "secret");
  // Kept from an earlier login, as the menu's automatic login finds it.
  vardoapi::API::tokenId = {me.id, me.token};
  vardoapi::API::SaveTokenIdInStoredEntries();
  vardo::menu::RegisterOnlineServices();
  {
    saves::RegisterWorldLoaders();
    auto table = vardo::app::GameScenes({}, *window);
    ASSERT_TRUE(table.has_value());
    for (const auto& [name, shell] : *table) engine::Scene::RegisterScene(name, shell.build);
    engine::Scene scene;
    Player player(*window, scene, "remote-saves-");
    SaveRounds session(*window, scene, player);
    scene.LoadScene("MainMenu");
    player.Frame();
    player.Frame();
    ASSERT_NE(tarnwick::shared::ui::UIMainMenu::current, nullptr);
    ASSERT_TRUE(tarnwick::shared::ui::UIMainMenu::current->btnTarnwickSavedGames->interactable) << "logged in";
    player.Picture("main");

    // A game under way, loaded from a saved game of this device.
    const std::string local = Global::savedGameFolder + "Harbour.vardo";
    fs::create_directories(Global::savedGameFolder);
    fs::copy_file(std::string(VARDO_FIXTURES_DIR) + "/saves/sample.vardo", local);
    Session().savedGameToLoad = local;
    tarnwick::shared::ui::UIMainMenu::current->LoadWorld();
    vardo::HexWorld* world = &session.WaitForWorld();
    const size_t playing = StateHash(*world);
    const std::string localBytes = ReadAll(local);

    // The cloud storage: linked by the code the user copies from the page it opened.
    shared::ui::UISettingsHelper* panel = &session.OpenSavePanel();
    EXPECT_EQ(shared::ui::build::Caption(*panel->btnDropBox)->text, "DropBox");
    EXPECT_TRUE(panel->btnTarnwick->IsInteractable()) << "the user is logged in";
    player.Picture("panel");
    player.Click("btnDropBox");
    EXPECT_EQ(panel->txtLog->text, shared::ui::build::Tr("Linking ..."));
    EXPECT_NE(authorizePage.find(cloud.appKey), std::string::npos) << authorizePage;
    auto* box = scene.FindObjectOfType<shared::ui::UIInputBoxHelper>();
    ASSERT_TRUE(box && box->gameObject().activeInHierarchy());
    box->inputField->Type("good-code");
    player.Picture("cloud-code");
    player.Click("btnOk");
    EXPECT_EQ(panel->txtLog->text, shared::ui::build::Tr("Folder is empty"));
    session.SaveAs(*panel, "Harbour");
    EXPECT_FALSE(panel->gameObject().activeInHierarchy()) << panel->txtLog->text;
    ASSERT_TRUE(cloud.entries.contains("/harbour.vardo"));
    const std::string cloudBytes = cloud.entries["/harbour.vardo"].bytes;

    // A refused upload: the panel tells it and stays; neither copy changes.
    panel = &session.OpenSavePanel();
    player.Click("btnDropBox");
    ASSERT_EQ(shared::ui::build::RowsOf<shared::ui::SaveGameInfoHelper>(panel->lstSavedGamesObject).size(), 1u);
    cloud.forcedStatus = 500;
    session.SaveAs(*panel, "Harbour");
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    EXPECT_FALSE(panel->isSaving);
    EXPECT_FALSE(panel->txtLog->text.empty());
    player.Picture("cloud-refused");
    cloud.forcedStatus = 0;
    EXPECT_EQ(ReadAll(local), localBytes) << "the saved game of this device is as it was";
    EXPECT_EQ(cloud.entries["/harbour.vardo"].bytes, cloudBytes);

    // The online service, from the same panel.
    player.Click("btnTarnwick");
    EXPECT_EQ(panel->txtLog->text, shared::ui::build::Tr("Folder is empty"));
    session.SaveAs(*panel, "Harbour online");
    EXPECT_FALSE(panel->gameObject().activeInHierarchy()) << panel->txtLog->text;
    ASSERT_EQ(vardoapi::API::GetSavedGames().data->size(), 1u);

    // Back in the main menu, each copy loads from Continue as the same game.
    struct Place {
      const char* button;

      const char* title;
    };
    for (const Place& place : {Place{"btnDropBox", "Harbour.vardo"}, Place{"btnTarnwickSavedGames", "Harbour online"}}) {
      SCOPED_TRACE(place.button);
      shared::ui::UIMainMenu* menu = &session.QuitToMenu();
      player.Click("btnContinue");
      player.Click(place.button);
      auto rows = shared::ui::build::RowsOf<shared::ui::SaveGameInfoHelper>(menu->lstSavedGamesObject);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0]->gameInfo->title, place.title);
      player.Click("btnSavedGame");
      EXPECT_TRUE(menu->buttonLoadGame->interactable);
      player.Picture(std::string("continue-") + place.button);
      player.Click("buttonLoadGame");
      world = &session.WaitForWorld();
      EXPECT_EQ(StateHash(*world), playing) << "the game comes back as it was saved";
    }

    // Deleted from each place, after the question.
    shared::ui::UIMainMenu* menu = &session.QuitToMenu();
    player.Click("btnContinue");
    for (const char* button : {"btnDropBox", "btnTarnwickSavedGames"}) {
      SCOPED_TRACE(button);
      player.Click(button);
      player.Click("btnSavedGame");
      if (std::string(button) == "btnDropBox") {
        // Refused by the service: the row stays, and the user is told.
        cloud.forcedStatus = 409;
        player.Click("buttonDeleteGame");
        player.Click("btnYes");
        EXPECT_EQ(shared::ui::build::RowsOf<shared::ui::SaveGameInfoHelper>(menu->lstSavedGamesObject).size(),
                  1u);
        EXPECT_EQ(menu->messageBoxHelper->txtMessage->text, shared::ui::build::Tr("CloudDeleteFailed"));
        player.Picture("delete-refused-btnDropBox");
        cloud.forcedStatus = 0;
        menu->messageBoxHelper->Hide();
      }
      player.Click("buttonDeleteGame");
      player.Picture(std::string("delete-") + button);
      player.Click("btnYes");
      EXPECT_TRUE(shared::ui::build::RowsOf<shared::ui::SaveGameInfoHelper>(menu->lstSavedGamesObject).empty());
    }
    EXPECT_FALSE(cloud.entries.contains("/harbour.vardo"));
    EXPECT_TRUE(vardoapi::API::GetSavedGames().data->empty());
    EXPECT_EQ(ReadAll(local), localBytes);
  }
  for (const char* name : {"MainMenu", "World"}) engine::Scene::UnregisterScene(name);
  cloud.Stop();
  shared::net::dropbox::DropBoxClient::openBrowser = nullptr;
  shared::net::dropbox::DropBoxClient::token.clear();
  vardoapi::API::Reset();
  vardo::OnlineSettings::Use({});
  shared::ui::RemotePlaces::current = nullptr;
  vardo::Sources().errorReports = nullptr;
  Session().worldParam.reset();
  tarnwick::shared::ui::UIMainMenu::current = nullptr;
  Session().savedGameToLoad.clear();
  fs::remove_all(data);
}
#endif
