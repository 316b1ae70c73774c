// The map editor's maps away from this device, clicked at the window against both services'
// stand-ins: a drawn map published to the online service, renamed, found among the free maps
// and deleted; kept in the cloud storage (linked by the copied code) and loaded back; refused
// transfers that leave this device's map as it was; and every online button without settings.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DropBoxStandIn.h"
#include "EditorPlayer.h"
#include "WebApiStandIn.h"
#include "app/window/GameWindow.h"
#include "editor/UIMapEditorLoadSave.h"
#include "engine/PlayerPrefs.h"
#include "menu/MainMenu.h"
#include "menu/OnlinePlaces.h"
#include "model/Global.h"
#include "online/API.h"
#include "online/DropBoxClient.h"
#include "online/OnlineSettings.h"
#include "saves/WorldLoader.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
namespace fs = std::filesystem;
using app_test::Player;
using shared::hex::BiomeEnum;
using shared::hex::HexMapEditor;
using shared::hex::SaveMapInfoHelper;
using shared::hex::UIMapEditorLoadSave;
using shared::ui::build::Caption;
using shared::ui::build::Tr;
using vardo::Global;
using vardo::Session;
using vardoapi::API;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's scenes in a fresh data folder, entered at the map editor from the main menu.
class EditorSession {
 public:
  // The process id in the folder's name keeps two runs at the same time apart.
  explicit EditorSession(const std::string& prefix)
      : data_(fs::temp_directory_path() / ("vardo-" + prefix + std::to_string(getpid()))) {
    std::string error;
    window = OpenTestWindow(error);
    // Without a window no path, preference or folder is touched; the tests look at `window` first
    // and skip, so `scene` and `player` stay empty.
    if (!window) return;
    // Process ids come round again, so a folder left by a broken run could otherwise bring its
    // maps and preferences into this one.
    fs::remove_all(data_);
    fs::create_directories(data_);
    Global::InitPaths(data_);
    engine::PlayerPrefs::UseFile(data_ / "PlayerPrefs.json");
    engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  }
  // The player was built on the scene and the window, so it goes first and the scene second. The
  // window is still open then, as it is only destroyed with the members after this body.
  ~EditorSession() {
    player.reset();
    scene.reset();
    for (const char* name : {"MainMenu", "World", "MapEditor"}) engine::Scene::UnregisterScene(name);
    tarnwick::shared::ui::UIMainMenu::current = nullptr;
    Session().savedGameSelected.reset();
    fs::remove_all(data_);
  }
  // The editor, its first ocean drawn; none when it could not be reached.
  HexMapEditor* Enter(const std::string& prefix) {
    // Loaders and scenes are registered before LoadScene, which finds a scene by its name. A null
    // return leaves it to the test to stop.
    saves::RegisterWorldLoaders();
    auto table = vardo::app::GameScenes({}, *window);
    if (!table) return nullptr;
    for (const auto& [name, shell] : *table) engine::Scene::RegisterScene(name, shell.build);
    scene = std::make_unique<engine::Scene>();
    player = std::make_unique<Player>(*window, *scene, prefix);
    scene->LoadScene("MainMenu");
    player->Frame();
    player->Frame();  // the automatic login, once the menu is drawn
    player->Click("btnMapEditor");
    for (int frame = 0; frame < 5; ++frame) player->Frame();
    HexMapEditor* editor = app_test::Editor(*scene);
    if (editor) app_test::Idle(*player, *editor);
    return editor;
  }
  // Grassland with the medium brush across the middle of the view, a mountain in it.
  void Paint(HexMapEditor& editor) {
    // The numbers are positions in the drop-down lists: the checks below show 3 giving grassland
    // and 8 a mountain. Brush 0 leaves the neighbours alone, so (32, 30) is still grassland after
    // the click on (31, 30).
    editor.dropTerrain->SetValue(3);
    editor.dropDownBrush->SetValue(2);
    using app_test::OnScreen;
    app_test::Drag(*player, *window, {OnScreen(28, 30), OnScreen(32, 30), OnScreen(36, 31)});
    editor.dropTerrain->SetValue(8);
    editor.dropDownBrush->SetValue(0);
    player->ClickAt(OnScreen(31, 30));
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on with a
    // wrong drawing.
    ASSERT_EQ(editor.GetHexData(32, 30)->biome, BiomeEnum::Grassland);
    ASSERT_EQ(editor.GetHexData(31, 30)->biome, BiomeEnum::Mountain);
  }
  // Emptied first because a field can open with a text in it, as the rename box does with the
  // map's present name.
  void TypeName(engine::ui::InputField& field, const std::string& name) {
    field.SetText("");
    field.Type(name);
    field.EndEdit();
  }
  // Titles in the panel's order, without the hidden rows; an empty result means that no map is
  // shown.
  std::vector<std::string> Titles(const UIMapEditorLoadSave& panel) const {
    std::vector<std::string> out;
    for (SaveMapInfoHelper* row : panel.Rows())
      if (row->gameObject().activeSelf()) out.push_back(row->txtFileName->text);
    return out;
  }

  std::unique_ptr<engine::window::Window> window;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<Player> player;

 private:
  fs::path data_;
};

}  // namespace

TEST(app, MapEditorPublishesRenamesDeletesAndKeepsMapsInTheCloud) {
  EditorSession s("map-places-");
  if (!s.window) GTEST_SKIP() << "no OpenGL 3.3 context";
  tarnwick::testing::WebApiStandIn web;
  online_test::DropBoxStandIn cloud;
  cloud.Start();
  web.UseAsService();
  cloud.UseAsService();
  API::Reset();
  shared::net::dropbox::DropBoxClient::token.clear();
  std::string authorizePage;
  // Takes the place of the system's browser: the address is kept for the check on the application
  // key, and true reports it as opened.
  shared::net::dropbox::DropBoxClient::openBrowser = [&](const std::string& url) {
    authorizePage = url;
    return true;
  };
  const auto me = web.AddUser("Ada", "ada@example.org", "secret");
  const auto other = web.AddUser("Bob", "bob@example.org", "secret");
  // Bob's map gives the free search something that is not Ada's. The 3 is the same number that the
  // "Free" choice gives in ChosenVisibility.
  web.AddMap(other.id, "Reef", "1.0###0###Small###", 3);
  // Ada's token is stored before the menu is loaded, so that its automatic login connects her
  // without a login page.
  API::tokenId = {me.id, me.token};
  API::SaveTokenIdInStoredEntries();
  vardo::menu::RegisterOnlineServices();
  {
    HexMapEditor* editor = s.Enter("map-places-");
    ASSERT_NE(editor, nullptr);
    Player& player = *s.player;
    s.Paint(*editor);
    UIMapEditorLoadSave& panel = *editor->loadSave;

    // Published: the user's online maps, the chosen visibility, the map's one-line form.
    player.Click("btnLoadSave");
    ASSERT_TRUE(API::IsConnected());
    EXPECT_TRUE(panel.panelMapVisibility->activeInHierarchy());
    player.Click("btnTarnwick");
    // Bob's "Reef" is already on the service, so an empty list also shows that only the user's own
    // maps are asked for here.
    EXPECT_EQ(panel.txtLog->text, Tr("Folder is empty"));
    player.Click("cboFree");
    EXPECT_EQ(panel.ChosenVisibility(), 3);
    s.TypeName(*panel.inputNewName, "Isles");
    player.Picture("publish");
    player.Click("btnSaveMap");
    // The panel closes only when the save went through; otherwise it stays open with the reason in
    // its log, which the failure message prints.
    EXPECT_FALSE(panel.gameObject().activeSelf()) << panel.txtLog->text;
    auto mine = API::GetUserMaps();
    ASSERT_TRUE(mine.data.has_value());
    ASSERT_EQ(mine.data->size(), 1u);
    EXPECT_EQ((*mine.data)[0].name, "Isles");
    EXPECT_EQ((*mine.data)[0].visibility, vardoapi::MapVisibilityEnum::Free);
    const auto published = API::GetMap((*mine.data)[0].id);
    ASSERT_TRUE(published.data.has_value());
    // The published text names its biomes, so the painted grassland must be found in it.
    EXPECT_NE(published.data->value.find("Grassland"), std::string::npos);

    // The same name again is refused; the row is renamed through the question box.
    player.Click("btnLoadSave");
    player.Click("btnTarnwick");
    EXPECT_EQ(s.Titles(panel), std::vector<std::string>{"Isles(Free)"});
    s.TypeName(*panel.inputNewName, "Isles");
    player.Click("btnSaveMap");
    EXPECT_EQ(panel.txtLog->text, Tr("NameAlreadyUsed"));
    player.Click("btnRename");
    ASSERT_TRUE(panel.inputBox->gameObject().activeSelf());
    EXPECT_EQ(panel.inputBox->inputField->text(), "Isles");
    s.TypeName(*panel.inputBox->inputField, "Atolls");
    player.Picture("rename");
    player.Click("btnOk");
    // The renamed row shows the bare name, while a row fetched from the service adds the
    // visibility, as "Atolls(Free)" does further down.
    EXPECT_EQ(s.Titles(panel), std::vector<std::string>{"Atolls"});
    EXPECT_TRUE(panel.messageBox->_isVisible);
    player.Picture("renamed");
    // Asked of the service again, so that a change to the row's text alone would not pass.
    EXPECT_EQ((*API::GetUserMaps().data)[0].name, "Atolls");

    // Among the free maps of every user, below the user's own; found maps keep their buttons off.
    player.Click("btnSearchOnlineMaps");
    ASSERT_TRUE(panel.panelSearch->activeSelf());
    player.Picture("search");
    player.Click("btnSearchFreeMaps");
    EXPECT_FALSE(panel.panelSearch->activeSelf());
    // Ada's map is here twice: once as her own row, kept from before the search, and once among
    // the free maps found.
    EXPECT_EQ(s.Titles(panel), (std::vector<std::string>{"Atolls", "Atolls(Free)", "Reef(Free)"}));
    EXPECT_EQ(panel.Rows().back()->btnRename, nullptr);
    EXPECT_EQ(panel.Rows().back()->btnDelete, nullptr);
    player.Picture("found");

    // Deleted after the question.
    player.Click("btnTarnwick");
    player.Click("btnDelete");
    ASSERT_TRUE(panel.inputBox->gameObject().activeSelf());
    EXPECT_NE(panel.inputBox->txtMessage->text.find("Atolls(Free)"), std::string::npos);
    player.Picture("delete");
    player.Click("btnYes");
    EXPECT_TRUE(s.Titles(panel).empty());
    EXPECT_TRUE(API::GetUserMaps().data->empty());

    // This device's copy, then the cloud: linked by the copied code, saved, loaded back.
    player.Click("btnLocalMaps");
    s.TypeName(*panel.inputNewName, "Isles");
    player.Click("btnSaveMap");
    const fs::path local = fs::path(Global::mapsFolder) / "Isles.vdxmap";
    ASSERT_TRUE(fs::exists(local));
    // These bytes are the measure for the rest of the test: the cloud's entry must equal them, and
    // refused transfers must leave both copies equal to them.
    const std::string localBytes = ReadAll(local);
    player.Click("btnLoadSave");
    player.Click("btnDropBox");
    EXPECT_EQ(panel.txtLog->text, Tr("Linking ..."));
    EXPECT_NE(authorizePage.find(cloud.appKey), std::string::npos) << authorizePage;
    ASSERT_TRUE(panel.inputBox->gameObject().activeSelf());
    panel.inputBox->inputField->Type("good-code");
    player.Click("btnOk");
    EXPECT_EQ(panel.txtLog->text, Tr("Folder is empty"));
    s.TypeName(*panel.inputNewName, "Isles");
    player.Click("btnSaveMap");
    EXPECT_FALSE(panel.gameObject().activeSelf()) << panel.txtLog->text;
    // The entry's key is the path in lower case, so "Isles" is kept under "/isles.vdxmap", while
    // the panel's row still reads "Isles.vdxmap".
    ASSERT_TRUE(cloud.entries.contains("/isles.vdxmap"));
    EXPECT_EQ(cloud.entries["/isles.vdxmap"].bytes, localBytes);

    // Refused both ways: the panel says so, the drawing and this device's map stay.
    editor->dropTerrain->SetValue(6);
    player.ClickAt(app_test::OnScreen(34, 30));
    ASSERT_EQ(editor->GetHexData(34, 30)->biome, BiomeEnum::Desert);
    player.Click("btnLoadSave");
    // The token from the first linking is still there, so the list comes without another code.
    player.Click("btnDropBox");
    EXPECT_EQ(s.Titles(panel), std::vector<std::string>{"Isles.vdxmap"});
    cloud.forcedStatus = 500;
    s.TypeName(*panel.inputNewName, "Isles");
    player.Click("btnSaveMap");
    EXPECT_TRUE(panel.gameObject().activeSelf());
    EXPECT_FALSE(panel.txtLog->text.empty());
    player.Click("btnMap");
    player.Click("btnLoadMap");
    EXPECT_TRUE(panel.gameObject().activeSelf());
    EXPECT_FALSE(panel.txtLog->text.empty());
    player.Picture("cloud-refused");
    cloud.forcedStatus = 0;
    EXPECT_EQ(ReadAll(local), localBytes);
    EXPECT_EQ(cloud.entries["/isles.vdxmap"].bytes, localBytes);
    EXPECT_EQ(editor->GetHexData(34, 30)->biome, BiomeEnum::Desert);

    // The row chosen before the refused load is still chosen, so the same button is enough once
    // the cloud answers.
    player.Click("btnLoadMap");
    EXPECT_FALSE(panel.gameObject().activeSelf()) << panel.txtLog->text;
    app_test::Idle(player, *editor);
    EXPECT_EQ(editor->GetHexData(34, 30)->biome, BiomeEnum::Grassland) << "the cloud's copy";
    EXPECT_EQ(editor->GetHexData(31, 30)->biome, BiomeEnum::Mountain);
    player.Picture("cloud-loaded");
  }
  cloud.Stop();
  // The function refers to `authorizePage`, a local of this test, and must not outlive it.
  shared::net::dropbox::DropBoxClient::openBrowser = nullptr;
  shared::net::dropbox::DropBoxClient::token.clear();
  API::Reset();
  vardo::OnlineSettings::Use({});
  shared::ui::RemotePlaces::current = nullptr;
}

TEST(app, MapEditorWithoutOnlineSettingsSaysNotConnectedAndSavesHere) {
  EditorSession s("map-offline-");
  if (!s.window) GTEST_SKIP() << "no OpenGL 3.3 context";
  // Emptied here too, so the test does not depend on what ran before it in the same process.
  vardo::OnlineSettings::Use({});
  API::Reset();
  vardo::menu::RegisterOnlineServices();
  {
    HexMapEditor* editor = s.Enter("map-offline-");
    ASSERT_NE(editor, nullptr);
    UIMapEditorLoadSave& panel = *editor->loadSave;
    s.player->Click("btnLoadSave");
    // Each button says so in its caption before it is clicked. The checks after the loop show that
    // the clicks opened no question, search or visibility choice.
    for (engine::ui::Button* b : {panel.btnDropBox, panel.btnTarnwick, panel.btnSearchOnlineMaps}) {
      EXPECT_EQ(Caption(*b)->text, Tr("Not connected")) << b->gameObject().name();
      s.player->Click(b->gameObject().name());
    }
    EXPECT_FALSE(panel.inputBox->gameObject().activeSelf());
    EXPECT_FALSE(panel.panelSearch->activeSelf());
    EXPECT_FALSE(panel.panelMapVisibility->activeInHierarchy());
    s.player->Picture("not-connected");
    // The refused clicks have not moved the panel away from this device's maps, so the save lands
    // in the local folder.
    s.TypeName(*panel.inputNewName, "Here");
    s.player->Click("btnSaveMap");
    EXPECT_FALSE(panel.gameObject().activeSelf());
    EXPECT_TRUE(fs::exists(fs::path(Global::mapsFolder) / "Here.vdxmap"));
  }
  shared::ui::RemotePlaces::current = nullptr;
}

#endif
