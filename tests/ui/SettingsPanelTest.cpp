// The game's settings and save panel, reached from the game's menu: saves under a typed name or
// over a chosen game in the saved-games folder, names that cannot be file names, failed writes,
// and the settings it stores.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "saves/SaveFiles.h"
#include "scene/HexWorld.h"
#include "ui/GameMenu.h"
#include "ui/RemotePlaces.h"
#include "ui/SettingsStore.h"
#include "ui/UISettingsHelper.h"
#include "ui/WorldInterface.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::SaveGameInfoHelper;
using shared::ui::UISettingsHelper;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A running game of one user on a 2 x 2 world, the world's interface and the game's menu over it,
// the data folder a fresh one.
struct SavePanel {
  engine::Scene scene;
  fs::path folder = fs::temp_directory_path() / ("vardo-ui-settings-" + std::to_string(::getpid()));
  vardo::HexWorld* world = nullptr;
  std::unique_ptr<shared::ui::WorldInterface> ui;
  shared::ui::GameMenu* menu = nullptr;
  UISettingsHelper* panel = nullptr;
  Player* user = nullptr;

  SavePanel() {
    if (!GameData::instance) GameData::CreateInstance();
    Global::LoadTranslations();
    fs::remove_all(folder);
    Global::InitPaths(folder);
    Session().worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    Session().turnNumber = 7;
    world = scene.CreateGameObject("World")->AddComponent<vardo::HexWorld>();
    world->worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    world->worldParam->useFogOfWar = false;
    world->InitGrid(2, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        world->SetHexData(std::make_shared<HexData>(x, y, nullptr, shared::hex::HexTypeEnum::SevenVertices,
                                                    shared::hex::BiomeEnum::Plain));
    user = AddMetPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
    user->civilization = std::make_shared<Civilization>();
    user->civilization->name = "Rome";
    ui = std::make_unique<shared::ui::WorldInterface>(scene);
    menu = shared::ui::AddGameMenu(scene, *world, ui.get());
    panel = menu->uiSettings;
    fs::create_directories(Global::savedGameFolder);
  }
  ~SavePanel() {
    ui.reset();
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().worldParam.reset();
    Global::savedGames.clear();
    Session().savedGameSelected.reset();
    Session().netGameLocation = shared::net::NetGameLocationEnum::Standalone;
    Session().turnNumber = 1;
    Global::InitPaths(folder);
    fs::remove_all(folder);
  }

  fs::path Saved(const std::string& name) const { return fs::path(Global::savedGameFolder) / name; }
  bool Open() const { return panel->gameObject().activeSelf(); }
  std::vector<SaveGameInfoHelper*> Rows() const {
    return shared::ui::build::RowsOf<SaveGameInfoHelper>(panel->lstSavedGamesObject);
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (auto* row : Rows()) titles.push_back(row->txtFileName->text);
    return titles;
  }
  SaveGameInfoHelper* Row(const std::string& title) const {
    for (auto* row : Rows())
      if (row->gameInfo->title == title) return row;
    return nullptr;
  }
  // From the world: the menu's page, then its settings and save button.
  void OpenPanel() {
    Session().gameState = Global::GameStateEnum::World;
    menu->Open();
    menu->ShowUISettings();
  }
  void Type(const std::string& name) {
    panel->inputNewName->SetText(name);
    panel->inputNewName->EndEdit();
  }
  std::string Message() const { return ui->messageBoxHelper->txtMessage->text; }
  bool MessageShown() const { return ui->messageBoxHelper->gameObject().activeSelf(); }
};

std::string Title(const fs::path& file) {
  std::string text = ReadAll(file);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text.substr(0, text.find('\n'));
}

}  // namespace

TEST_F(ui, SettingsPanelSavesUnderATypedNameOrOverTheChosenGame) {
  SavePanel s;
  WriteAll(s.Saved("Old.vardo"), "Old\n0.38\n");
  WriteAll(s.Saved("Autosave.vardo"), "Autosave 2026-01-01 Turn 6\n0.38\n");
  s.OpenPanel();
  ASSERT_TRUE(s.Open());
  EXPECT_FALSE(s.menu->panMenu->activeSelf()) << "the panel takes the page's place";
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::Settings);
  EXPECT_EQ(s.Titles(), (std::vector<std::string>{"Autosave 2026-01-01 Turn 6", "Old"}));
  EXPECT_EQ(s.panel->inputNewName->text(), "Rome - " + saves::LocalDate() + " - (7)");
  EXPECT_TRUE(s.panel->buttonSaveGame->interactable);
  EXPECT_FALSE(s.panel->buttonLoadGame->gameObject().activeSelf()) << "no game is loaded from here";
  // Without the online places configured, both buttons say so and take no click.
  for (engine::ui::Button* place : {s.panel->btnDropBox, s.panel->btnTarnwick}) {
    EXPECT_EQ(shared::ui::build::Caption(*place)->text, shared::ui::build::Tr("Not connected"));
    EXPECT_FALSE(place->interactable);
  }

  // A name typed, then cleared: nothing to save under.
  s.Type("");
  EXPECT_FALSE(s.panel->buttonSaveGame->interactable);
  // A typed name is a new saved game, titled with the name, listed by the main menu's index.
  s.Type("  Before the storm ");
  s.panel->SaveGame();
  ASSERT_TRUE(fs::exists(s.Saved("Before the storm.vardo")));
  EXPECT_EQ(Title(s.Saved("Before the storm.vardo")), "Before the storm");
  EXPECT_FALSE(s.Open()) << "a save closes the panel";
  EXPECT_FALSE(s.MessageShown());
  EXPECT_FALSE(s.panel->isSaving);
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  Global::LoadSavedGamesInfo();
  EXPECT_EQ(Global::savedGames.size(), 3u);

  // Opened again nothing is chosen; a row chosen after typing a name empties the name, so the
  // save goes over that game and keeps its title.
  Session().savedGameSelected = Global::savedGames.front();
  s.OpenPanel();
  EXPECT_EQ(Session().savedGameSelected, nullptr);
  s.Type("Something else");
  s.Row("Old")->toggle->SetIsOn(true);
  EXPECT_EQ(s.panel->inputNewName->text(), "");
  EXPECT_EQ(s.panel->txtLog->text, "Old");
  ASSERT_TRUE(Session().savedGameSelected);
  EXPECT_EQ(Session().savedGameSelected->title, "Old");
  // Another row chosen switches the first off: that does not choose it again.
  s.Row("Before the storm")->toggle->SetIsOn(true);
  EXPECT_EQ(Session().savedGameSelected->title, "Before the storm");
  s.Row("Old")->toggle->SetIsOn(true);
  EXPECT_EQ(Session().savedGameSelected->title, "Old");
  s.panel->SaveGame();
  EXPECT_FALSE(s.Open());
  EXPECT_TRUE(ReadAll(s.Saved("Old.vardo"))
                  .starts_with("\xEF\xBB\xBF"
                               "Old\n0.38\n"));
  EXPECT_GT(ReadAll(s.Saved("Old.vardo")).size(), 20u) << "the whole game, not the old stub";

  // Closing without saving goes back to the game too; the menu's button does not open its page
  // over the panel.
  s.OpenPanel();
  s.menu->Open();
  EXPECT_FALSE(s.menu->panMenu->activeSelf());
  s.menu->CloseUISettings();
  EXPECT_FALSE(s.Open());
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
}

TEST_F(ui, SettingsPanelRefusesNamesThatAreNoFileNames) {
  SavePanel s;
  s.OpenPanel();
  for (const char* name : {"../escape", "a/b", "..", ".", "c:\\d", "tab\tname", "   "}) {
    SCOPED_TRACE(name);
    s.Type(name);
    s.panel->SaveGame();
    EXPECT_TRUE(s.Open());
    EXPECT_EQ(s.panel->txtLog->text, shared::ui::build::Tr("SaveNameRefused"));
    EXPECT_TRUE(s.MessageShown());
    EXPECT_FALSE(s.panel->isSaving);
  }
  EXPECT_NE(shared::ui::build::Tr("SaveNameRefused"), "SaveNameRefused") << "the message is translated";
  EXPECT_TRUE(fs::is_empty(Global::savedGameFolder));
  EXPECT_FALSE(fs::exists(s.folder / "escape.vardo"));
}

TEST_F(ui, SettingsPanelKeepsWhatIsSavedAlready) {
  SavePanel s;
  WriteAll(s.Saved("Keep.vardo"), "Keep\n0.38\n");
  s.OpenPanel();
  shared::ui::UIInputBoxHelper& question = *s.ui->inputBoxHelper;

  // The name of a saved game typed again asks first; No leaves it as it was.
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "yes" : "no");
    s.Type("Keep");
    s.panel->SaveGame();
    ASSERT_TRUE(question.gameObject().activeSelf());
    EXPECT_NE(question.txtMessage->text.find("Keep"), std::string::npos) << question.txtMessage->text;
    EXPECT_EQ(ReadAll(s.Saved("Keep.vardo")), "Keep\n0.38\n");
    if (replace)
      question.Yes();
    else
      question.No();
    EXPECT_EQ(s.Open(), !replace);
    EXPECT_EQ(ReadAll(s.Saved("Keep.vardo")) == "Keep\n0.38\n", !replace);
    EXPECT_EQ(Session().gameState, replace ? Global::GameStateEnum::World : Global::GameStateEnum::Settings);
  }

  // A save that cannot be written is told, logged, and leaves the panel open for another try.
  s.OpenPanel();
  const std::string good = Global::savedGameFolder;
  WriteAll(s.folder / "file", "x");
  Global::savedGameFolder = (s.folder / "file").string() + "/";
  s.Type("Lost");
  s.panel->SaveGame();
  EXPECT_TRUE(s.Open());
  EXPECT_FALSE(s.panel->isSaving);
  EXPECT_NE(s.panel->txtLog->text, "");
  EXPECT_EQ(s.Message(), "Error : " + s.panel->txtLog->text);
  EXPECT_NE(ReadAll(Global::errorLogFile).find("SavingLocal Error : "), std::string::npos);
  Global::savedGameFolder = good;
  s.panel->SaveGame();
  EXPECT_FALSE(s.Open());
  EXPECT_TRUE(fs::exists(s.Saved("Lost.vardo")));
}

TEST_F(ui, SettingsPanelListsAndWritesNetworkSavesInANetworkGame) {
  SavePanel s;
  WriteAll(s.Saved("Local.vardo"), "Local\n0.38\n");
  WriteAll(s.Saved("Party.vdxn"),
           "\xEF\xBB\xBF\xEF\xBB\xBF"
           "0.38\nN\n");
  Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
  s.OpenPanel();
  EXPECT_TRUE(s.panel->buttonSaveGame->gameObject().activeSelf()) << "a party on the local network saves here";
  EXPECT_EQ(s.Titles(), (std::vector<std::string>{"Party.vdxn"}));
  s.Type("Tonight");
  s.panel->SaveGame();
  EXPECT_FALSE(s.Open());
  EXPECT_TRUE(ReadAll(s.Saved("Tonight.vdxn")).starts_with("\xEF\xBB\xBF\xEF\xBB\xBF"));
  EXPECT_FALSE(fs::exists(s.Saved("Tonight.vardo")));
}

// An online party keeps its game on the party server: the panel offers no save button.
TEST_F(ui, SettingsPanelHasNoSaveButtonInAnOnlineParty) {
  SavePanel s;
  Session().netGameLocation = shared::net::NetGameLocationEnum::Wan;
  s.OpenPanel();
  ASSERT_TRUE(s.Open());
  EXPECT_FALSE(s.panel->buttonSaveGame->gameObject().activeSelf());
}

TEST_F(ui, SettingsPanelStoresTheSettingsAsTheMainMenuDoes) {
  SavePanel s;
  auto& p = *Session().worldParam;
  p.musicVolume = 0.25f;
  p.soundVolume = 0.5f;
  p.antiAliasing = 4;
  s.OpenPanel();
  s.panel->Start();
  EXPECT_FLOAT_EQ(s.panel->sliderMusic->value(), 0.25f);
  EXPECT_FLOAT_EQ(s.panel->sliderSound->value(), 0.5f);
  EXPECT_FLOAT_EQ(s.panel->sliderAntiAliasing->value(), 2);

  // Each change is in the settings file at once.
  s.panel->sliderMusic->SetValue(0.8f);
  s.panel->sliderSound->SetValue(0.1f);
  s.panel->sliderAntiAliasing->SetValue(3);
  EXPECT_FLOAT_EQ(p.musicVolume, 0.8f);
  EXPECT_FLOAT_EQ(p.soundVolume, 0.1f);
  EXPECT_EQ(p.antiAliasing, 8);
  p.musicVolume = p.soundVolume = 0;
  p.antiAliasing = 0;
  Global::LoadGameConfig();
  EXPECT_FLOAT_EQ(p.musicVolume, 0.8f);
  EXPECT_FLOAT_EQ(p.soundVolume, 0.1f);
  EXPECT_EQ(p.antiAliasing, 8);

  // The steps and their sample counts; a step past the ends changes nothing.
  const std::pair<float, int> steps[] = {{0, 0}, {1.7f, 2}, {2, 4}, {3, 8}, {4, 8}, {-1, 8}};
  for (auto [step, samples] : steps) {
    s.panel->SetAntiAliasing(step);
    EXPECT_EQ(p.antiAliasing, samples) << step;
  }
  // A stored count no step gives leaves the slider where it was.
  p.antiAliasing = 3;
  s.panel->sliderAntiAliasing->SetValueWithoutNotify(1);
  s.panel->Start();
  EXPECT_FLOAT_EQ(s.panel->sliderAntiAliasing->value(), 1);

  // A settings file that cannot be written is told; the value holds for this game.
  Global::savedGameConfig = (s.folder / "SavedGames").string();
  s.panel->sliderSound->SetValue(0.9f);
  EXPECT_FLOAT_EQ(p.soundVolume, 0.9f);
  EXPECT_TRUE(s.MessageShown());
  EXPECT_EQ(s.Message(), shared::ui::build::Tr("SettingsNotSaved"));

  // Neither the cloud storage nor the online service is configured: asked anyway, the panel says so.
  s.panel->OpenDropBox();
  EXPECT_EQ(s.panel->txtLog->text, shared::ui::build::Tr("Not connected"));
  s.panel->OpenTarnwick();
  EXPECT_EQ(s.panel->currentFilePlace, shared::game::FilePlaceEnum::Local);
}

TEST_F(ui, SettingsPanelProposesTheCivilizationTheDateAndTheTurn) {
  const auto civ = std::make_shared<Civilization>();
  civ->name = "Rome";
  Player player("Ada", Race{}, {1, 1, 1, 1}, PlayerControlEnum::Human);
  const struct {
    std::shared_ptr<Civilization> civilization;
    const Player* user;
    std::string name;
  } cases[] = {
      {civ, &player, "Rome - 2026-12-28 - (12)"},
      {nullptr, &player, "2026-12-28 - (12)"},
      {std::make_shared<Civilization>(), &player, "2026-12-28 - (12)"},
      {nullptr, nullptr, "2026-12-28 - (12)"},
  };
  for (const auto& c : cases) {
    player.civilization = c.civilization;
    EXPECT_EQ(UISettingsHelper::ProposedName(c.user, "2026-12-28", 12), c.name);
  }
}

namespace {

// A linked cloud account of fixed folders and a logged-in online service; what is sent is kept.
struct FakePlaces : shared::ui::RemotePlaces {
  std::map<std::string, std::vector<shared::ui::CloudEntry>> folders;
  std::vector<std::pair<std::string, std::string>> uploads;  // exchange file, path in the account
  std::vector<shared::ui::OnlineSavedGame> games;
  struct Sent {
    std::optional<int32_t> id;  // none: created
    std::string name, game;
  };
  std::vector<Sent> sent;
  int status = 200;
  bool connected = true;  // false: the link or login has gone since the panel opened

  bool CloudOffered() const override { return true; }
  bool CloudLinked() const override { return connected; }
  void CloudAuthorize() override {}
  void CloudLink(const std::string&, const std::function<void()>& success, const Failure&) override { success(); }
  void CloudList(const std::string& path,
                 const std::function<void(const std::vector<shared::ui::CloudEntry>&, const std::string&)>& success,
                 const Failure&) override {
    success(folders[path], path);
  }
  void CloudUpload(const std::string& localPath, const std::string& remotePath, const std::function<void()>& success,
                   const Failure&) override {
    uploads.emplace_back(localPath, remotePath);
    success();
  }
  void CloudDownload(const std::string&, const std::string&, const std::function<void(const std::string&)>&,
                     const Failure& failure) override {
    failure("not here");
  }
  void CloudDelete(const std::string&, const std::function<void()>&, const Failure&) override {}
  bool OnlineOffered() const override { return true; }
  bool OnlineConnected() const override { return connected; }
  int OnlineSavedGames(std::vector<shared::ui::OnlineSavedGame>& out) override {
    out = games;
    return 200;
  }
  int OnlineGetSavedGame(int32_t, shared::ui::OnlineSavedGame&) override { return 503; }
  int OnlineCreateSavedGame(const std::string& name, const std::string& game) override {
    sent.push_back({std::nullopt, name, game});
    return status;
  }
  int OnlineUpdateSavedGame(int32_t id, const std::string& name, const std::string& game) override {
    sent.push_back({id, name, game});
    return status;
  }
  int OnlineDeleteSavedGame(int32_t) override { return 503; }
  int OnlineMaps(std::vector<shared::ui::OnlineMap>&) override { return 503; }
  int OnlineGetMap(int32_t, shared::ui::OnlineMap&) override { return 503; }
  int OnlineCreateMap(const std::string&, const std::string&, int) override { return 503; }
  int OnlineUpdateMap(int32_t, const std::string&, const std::string&, int) override { return 503; }
  int OnlinePatchMap(int32_t, const std::string&) override { return 503; }
  int OnlineDeleteMap(int32_t) override { return 503; }
  int OnlineFreeMaps(const std::string&, int32_t, int32_t, std::vector<shared::ui::OnlineMap>&) override {
    return 503;
  }
};

}  // namespace

// The cloud folder listed last is where a typed name goes, even with no saved game in it; a
// folder with nothing at all in it keeps the one before.
TEST_F(ui, SettingsPanelCloudFoldersDecideWhereTheUploadGoes) {
  SavePanel s;
  FakePlaces cloud;
  cloud.folders[""] = {{"file", "notes.txt", "/notes.txt"},
                       {"file", "Harbour.vardo", "/harbour.vardo"},
                       {"folder", "Games", "/games"},
                       {"folder", "Empty", "/empty"}};
  cloud.folders["/games"] = {{"file", "readme.txt", "/games/readme.txt"}};
  shared::ui::RemotePlaces::current = &cloud;
  const auto tr = [](const char* key) { return shared::ui::build::Tr(key); };

  struct Case {
    const char* folder;
    const char* log;
    const char* upload;
  };
  for (const Case& c : {Case{"Games", "Folder is empty", "/games/Storm.vardo"},
                        Case{"Empty", "Folder is empty", "/Storm.vardo"}}) {
    SCOPED_TRACE(c.folder);
    cloud.uploads.clear();
    s.OpenPanel();
    s.panel->OpenDropBox();
    EXPECT_EQ(s.Titles(), (std::vector<std::string>{"Empty", "Games", "Harbour.vardo"}));
    EXPECT_EQ(s.panel->currentFilePlace, shared::game::FilePlaceEnum::DropBox);
    s.Row(c.folder)->toggle->SetIsOn(true);
    EXPECT_EQ(Session().savedGameSelected, nullptr) << "a folder opens, it is not chosen";
    EXPECT_EQ(s.panel->txtLog->text, tr(c.log));
    s.Type("Storm");
    s.panel->SaveGame();
    EXPECT_FALSE(s.Open()) << s.panel->txtLog->text;
    ASSERT_EQ(cloud.uploads.size(), 1u);
    EXPECT_EQ(cloud.uploads[0].second, c.upload);
    EXPECT_TRUE(fs::exists(cloud.uploads[0].first)) << "the copy in the exchange folder";
    EXPECT_FALSE(fs::exists(s.Saved("Storm.vardo"))) << "no saved game of this device";
  }
  shared::ui::RemotePlaces::current = nullptr;
}

// The online service's saved games: a typed name is a new one, a chosen one is written over under
// its own name; a refusal is told and leaves the panel open.
TEST_F(ui, SettingsPanelSendsNewAndChosenGamesToTheOnlineService) {
  SavePanel s;
  FakePlaces online;
  online.games = {{7, "zebra", {}}, {3, "Harbour", {}}};
  shared::ui::RemotePlaces::current = &online;
  const auto tr = [](const char* key) { return shared::ui::build::Tr(key); };

  s.OpenPanel();
  s.panel->OpenTarnwick();
  EXPECT_EQ(s.Titles(), (std::vector<std::string>{"Harbour", "zebra"}));
  EXPECT_EQ(s.panel->currentFilePlace, shared::game::FilePlaceEnum::Tarnwick);
  s.Type("Storm");
  s.panel->SaveGame();
  EXPECT_FALSE(s.Open());
  s.OpenPanel();
  s.panel->OpenTarnwick();
  s.Row("Harbour")->toggle->SetIsOn(true);
  s.panel->SaveGame();
  EXPECT_FALSE(s.Open());
  ASSERT_EQ(online.sent.size(), 2u);
  EXPECT_EQ(online.sent[0].id, std::nullopt);
  EXPECT_EQ(online.sent[0].name, "Storm");
  EXPECT_EQ(online.sent[1].id, 3);
  EXPECT_EQ(online.sent[1].name, "Harbour") << "written over, the name kept";
  for (const auto& sent : online.sent) {
    EXPECT_NE(sent.game.find("###"), std::string::npos) << "the game's text in the service's form";
    EXPECT_EQ(sent.game.find('\n'), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(Global::savedGameFolder)) << "nothing kept on this device";

  online.status = 500;
  s.OpenPanel();
  s.panel->OpenTarnwick();
  s.Type("Storm");
  s.panel->SaveGame();
  EXPECT_TRUE(s.Open());
  EXPECT_FALSE(s.panel->isSaving);
  EXPECT_TRUE(s.MessageShown());
  EXPECT_EQ(s.Message(), tr("Error"));
  shared::ui::RemotePlaces::current = nullptr;
}

// A name of spaces alone is refused before anything is sent, and a link or login gone since the
// panel opened is told, for both remote places.
TEST_F(ui, SettingsPanelRefusesABlankNameAndSaysWhenTheRemotePlaceIsGone) {
  const auto tr = [](const char* key) { return shared::ui::build::Tr(key); };
  struct Case {
    bool cloud;
    const char* typed;
    bool connected;
    const char* message;
  } cases[] = {
      {true, "   ", true, "SaveNameRefused"},
      {false, "   ", true, "SaveNameRefused"},
      {true, "Storm", false, "Not connected"},
      {false, "Storm", false, "Not connected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cloud ? "cloud " : "online ") + "'" + c.typed + "'");
    SavePanel s;
    FakePlaces places;
    places.folders[""] = {};
    shared::ui::RemotePlaces::current = &places;
    s.OpenPanel();
    if (c.cloud)
      s.panel->OpenDropBox();
    else
      s.panel->OpenTarnwick();
    places.connected = c.connected;
    s.Type(c.typed);
    s.panel->SaveGame();
    EXPECT_TRUE(s.Open());
    EXPECT_FALSE(s.panel->isSaving);
    EXPECT_TRUE(s.MessageShown());
    EXPECT_EQ(s.Message(), tr(c.message));
    EXPECT_TRUE(places.uploads.empty());
    EXPECT_TRUE(places.sent.empty());
    shared::ui::RemotePlaces::current = nullptr;
  }
}
