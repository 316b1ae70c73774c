// The saved-games page's other places: a cloud folder listed with its folders and saved games
// only, a failed download that leaves the page as it was, the online saved games listed, loaded
// and deleted, the crash report's delivery, and every place button without a configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DropBoxStandIn.h"
#include "MenuFixture.h"
#include "WebApiStandIn.h"
#include "menu/OnlinePlaces.h"
#include "model/TranslationManager.h"
#include "online/API.h"
#include "online/DropBoxClient.h"
#include "online/OnlineSettings.h"
#include "scene/HexWorld.h"
#include "scene/WorldSources.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UISettingsHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using shared::ui::SaveGameInfoHelper;
using shared::ui::build::RowsOf;
using shared::ui::build::Tr;
using tarnwick::testing::WebApiStandIn;
using vardo::Global;
using vardo::Session;
using vardoapi::API;
namespace eui = engine::ui;
namespace dropbox = shared::net::dropbox;

namespace {

// Both services' stand-ins behind the screens, the cloud account linked, the user logged in.
struct Services {
  Services() {
    cloud.Start();
    web.UseAsService();
    cloud.UseAsService();
    API::Reset();
    dropbox::DropBoxClient::token.clear();
    vardo::menu::RegisterOnlineServices();
  }
  // Undoes the process-wide state by hand, since destroying the members would not reach it. The
  // two registered pointers go back to null, so the next test starts with no services.
  ~Services() {
    cloud.Stop();
    API::Reset();
    dropbox::DropBoxClient::token.clear();
    vardo::OnlineSettings::Use({});
    shared::ui::RemotePlaces::current = nullptr;
    vardo::Sources().errorReports = nullptr;
  }
  // After the menu's start, which takes the stored link.
  void Link() {
    cloud.tokens.insert("linked-token");
    dropbox::DropBoxClient::token = "linked-token";
  }
  void LogIn() {
    me = web.AddUser("Ada", "ada@example.org", "secret");
    API::tokenId.id = me.id;
    API::tokenId.token = me.token;
  }
  WebApiStandIn web;
  online_test::DropBoxStandIn cloud;
  WebApiStandIn::Account me;
};

// Titles come in row order, so comparing them with a list checks the sorting as well as the
// content.
std::vector<std::string> Titles(const shared::ui::UIMainMenu& m) {
  std::vector<std::string> titles;
  for (SaveGameInfoHelper* row : RowsOf<SaveGameInfoHelper>(m.lstSavedGamesObject))
    titles.push_back(row->gameInfo->title);
  return titles;
}

// Looks the button up in the rows as they are now; at() throws for a missing row, which fails the
// test instead of reading past the end.
eui::Button& RowButton(const shared::ui::UIMainMenu& m, size_t i) {
  return *eui::Find<eui::Button>(RowsOf<SaveGameInfoHelper>(m.lstSavedGamesObject).at(i)->gameObject(),
                                 "btnSavedGame");
}

std::string SavedGameText() {
  // Binary mode keeps the \r\n pairs, which the online test searches for and compares byte for
  // byte.
  std::ifstream in(std::string(VARDO_FIXTURES_DIR) + "/saves/sample.vardo", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(menu, SavedGamesCloudFolderShowsItsFoldersAndTheSavedGamesOfTheMode) {
  Services s;
  // Old.d and Sub exist only as parents of the files put here. The set mixes an upper-case
  // extension, the other mode's extension, a text file and a file without extension.
  for (const char* file : {"/Games/b.vardo", "/Games/A.VARDO", "/Games/c.vdxn", "/Games/notes.txt",
                           "/Games/Old.d/plain", "/Games/Sub/x.vardo", "/Only text/readme.txt"})
    s.cloud.Put(file, "bytes");
  auto& m = StartMenu();
  s.Link();
  struct Case {
    shared::net::NetGameLocationEnum mode;
    std::string folder;
    std::vector<std::string> titles;
    std::string log;
  };
  // Folders come first, then the mode's saved games, sorted without regard to case: A.VARDO stands
  // before b.vardo and counts as a saved game, while c.vdxn appears only under Lan. An empty
  // result puts a message in the log where the path would be.
  const std::vector<Case> cases{
      {shared::net::NetGameLocationEnum::Standalone, "/games", {"Old.d", "Sub", "A.VARDO", "b.vardo"}, "/games"},
      {shared::net::NetGameLocationEnum::Lan, "/games", {"Old.d", "Sub", "c.vdxn"}, "/games"},
      {shared::net::NetGameLocationEnum::Standalone, "/only text", {}, Tr("Folder is empty")},
      // No extension: the dot of the folder's name does not count.
      {shared::net::NetGameLocationEnum::Standalone, "/games/old.d", {}, Tr("Folder is empty")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // The listing filters by the session's mode, so it is set before the folder is opened.
    Session().netGameLocation = c.mode;
    shared::game::SaveGameInfo folder(c.folder, c.folder);
    folder.path = c.folder;
    m.OpenDropBoxFolder(folder);
    EXPECT_EQ(Titles(m), c.titles);
    EXPECT_EQ(m.dropBoxLog->text, c.log);
  }
  Session().netGameLocation = shared::net::NetGameLocationEnum::Standalone;

  // The root, from the button; a folder's row opens it and chooses nothing.
  m.ShowContinueMenu();
  m.btnDropBox->Click();
  ASSERT_EQ(Titles(m), (std::vector<std::string>{"Games", "Only text"}));
  RowButton(m, 0).Click();
  EXPECT_EQ(Titles(m), (std::vector<std::string>{"Old.d", "Sub", "A.VARDO", "b.vardo"}));
  EXPECT_EQ(Session().savedGameSelected, nullptr);
  EXPECT_FALSE(m.buttonLoadGame->interactable);
}

TEST_F(menu, SavedGamesCloudFolderOfSeveralBatchesListsEveryEntry) {
  Services s;
  // Seven files at two a batch take four answers (2+2+2+1), so the listing has to continue three
  // times.
  s.cloud.pageSize = 2;
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'g'; ++c) {
    names.push_back(std::string(1, c) + ".vardo");
    s.cloud.Put("/Games/" + names.back(), "bytes");
  }
  auto& m = StartMenu();
  s.Link();
  m.ShowContinueMenu();
  shared::game::SaveGameInfo folder("/games", "/games");
  folder.path = "/games";
  m.OpenDropBoxFolder(folder);
  EXPECT_EQ(Titles(m), names);
  EXPECT_EQ(m.dropBoxLog->text, "/games");

  // A batch that fails fails the listing: no part of the folder is shown as the whole.
  m.ShowContinueMenu();
  m.btnDropBox->Click();
  ASSERT_EQ(Titles(m), std::vector<std::string>{"Games"});
  // Set after the root listing. The first two files of the folder still arrive and the
  // continuation fails, so the old list, "Games", must stay rather than a list of two.
  s.cloud.failContinue = true;
  m.OpenDropBoxFolder(folder);
  EXPECT_EQ(Titles(m), std::vector<std::string>{"Games"});
  EXPECT_EQ(m.dropBoxLog->text.rfind("Folder Failure : ", 0), 0u) << m.dropBoxLog->text;
}

TEST_F(menu, SavedGamesFailedCloudDownloadLeavesThePageAndTheLocalCopyAsTheyWere) {
  Services s;
  s.cloud.Put("/Harbour.vardo", SavedGameText());
  auto& m = StartMenu();
  s.Link();
  m.ShowContinueMenu();
  m.btnDropBox->Click();
  ASSERT_EQ(Titles(m), std::vector<std::string>{"Harbour.vardo"});
  // A copy downloaded before stays whole when the next download fails.
  std::filesystem::create_directories(Global::savedGameTempDropBoxFolder);
  const std::string local = Global::savedGameTempDropBoxFolder + "Harbour.vardo";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // download is tried.
  std::ofstream(local, std::ios::binary) << "earlier copy";
  RowButton(m, 0).Click();
  EXPECT_TRUE(m.buttonLoadGame->interactable);
  // The status stays forced until it is set back to 0, and comes after the listing, which needed a
  // real answer.
  s.cloud.forcedStatus = 500;
  m.buttonLoadGame->Click();
  // A frame is run before counting, as in the successful load at the end; without it, a count of
  // zero could merely mean that the load had not happened yet.
  scene.RunFrame();
  EXPECT_EQ(worldLoads, 0);
  EXPECT_FALSE(m.panLoading->activeSelf());
  EXPECT_EQ(m.dropBoxLog->text.rfind(Tr("Download Failure : "), 0), 0u) << m.dropBoxLog->text;
  std::ifstream in(local, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier copy");

  // A name that would lead out of the exchange folder is refused, and said so.
  s.cloud.forcedStatus = 0;
  // Shares the object that the session holds, so changing its file name changes what the next
  // click on Load uses. The cloud answers normally again by now, which leaves the name as the
  // reason for the refusal.
  const std::shared_ptr<shared::game::SaveGameInfo> chosen = Session().savedGameSelected;
  ASSERT_NE(chosen, nullptr);
  chosen->fileName = "../SavedGames/Harbour.vardo";
  // Cleared so that the message of the failed download cannot pass for the one expected below.
  m.dropBoxLog->text.clear();
  m.buttonLoadGame->Click();
  scene.RunFrame();
  EXPECT_EQ(worldLoads, 0);
  EXPECT_FALSE(m.panLoading->activeSelf());
  EXPECT_EQ(m.dropBoxLog->text, Tr("Download Failure : ") + Tr("SaveNameRefused"));
  EXPECT_FALSE(std::filesystem::exists(Global::savedGameFolder + "Harbour.vardo"));
  chosen->fileName = "Harbour.vardo";

  // Answered again, the same row loads.
  m.buttonLoadGame->Click();
  scene.RunFrame();
  // The counter runs through the whole test, so 1 also confirms that the two failed attempts
  // loaded nothing.
  EXPECT_EQ(worldLoads, 1);
  EXPECT_EQ(Session().savedGameToLoad, local);
}

TEST_F(menu, SavedGamesRefusedCloudDeletionKeepsItsRowAndSaysSo) {
  Services s;
  s.cloud.Put("/Harbour.vardo", SavedGameText());
  s.cloud.Put("/Reef.vardo", SavedGameText());
  auto& m = StartMenu();
  s.Link();
  m.ShowContinueMenu();
  m.btnDropBox->Click();
  ASSERT_EQ(Titles(m), (std::vector<std::string>{"Harbour.vardo", "Reef.vardo"}));
  RowButton(m, 0).Click();
  for (int status : {409, 500}) {
    SCOPED_TRACE(status);
    s.cloud.forcedStatus = status;
    // Hidden first, so that a box left open by the previous status cannot satisfy the check.
    m.messageBoxHelper->Hide();
    // Acts on the chosen row, skipping the question to the player. The row stays chosen after a
    // refusal, so neither the second round nor the final deletion clicks it again.
    m.DeleteFileConfirmed();
    EXPECT_EQ(Titles(m).size(), 2u);
    EXPECT_TRUE(m.messageBoxHelper->_isVisible);
    EXPECT_EQ(m.messageBoxHelper->txtMessage->text, Tr("CloudDeleteFailed"));
    EXPECT_TRUE(m.buttonDeleteGame->interactable) << "the row stays chosen";
  }
  shared::ui::TranslationManager tm;
  for (const char* lang : {"en", "fr", "de"}) {
    SCOPED_TRACE(lang);
    const auto text = tm.GetTranslation(lang, "CloudDeleteFailed");
    ASSERT_TRUE(text);
    // A text equal to the English one would mean a missing translation. English runs first in the
    // loop, so its entry is known to exist before it is dereferenced here.
    if (std::string(lang) != "en") {
      EXPECT_NE(*text, *tm.GetTranslation("en", "CloudDeleteFailed"));
    }
  }

  s.cloud.forcedStatus = 0;
  m.DeleteFileConfirmed();
  EXPECT_EQ(Titles(m), std::vector<std::string>{"Reef.vardo"});
  EXPECT_FALSE(s.cloud.entries.contains("/harbour.vardo"));
}

TEST_F(menu, SavedGamesOnlineListLoadsAndDeletesTheUsersGames) {
  Services s;
  auto& m = StartMenu();
  m.ShowContinueMenu();
  // Before any login the button does nothing.
  EXPECT_FALSE(m.btnTarnwickSavedGames->interactable);
  // Called directly, past the disabled button, to show that the handler itself sends no request
  // without a login.
  m.GetTarnwick_SavedGames();
  EXPECT_TRUE(s.web.Requests().empty());

  s.LogIn();
  m.AfterLogin();
  ASSERT_TRUE(m.btnTarnwickSavedGames->interactable);
  std::string game = SavedGameText();
  // Online games are stored with "###" for each line end. The marker is three characters long, so
  // the search resumes at at + 3: in "a\r\nb" the pair at 1 gives "a###b" and the search goes on
  // at 4.
  for (size_t at = game.find("\r\n"); at != std::string::npos; at = game.find("\r\n", at + 3))
    game.replace(at, 2, "###");
  // "zebra" is created first, so the list expected below is not simply in order of creation.
  ASSERT_EQ(API::CreateSavedGame({0, "zebra", std::nullopt, game}).status, 200);
  ASSERT_EQ(API::CreateSavedGame({0, "Harbour", std::nullopt, game}).status, 200);
  m.btnTarnwickSavedGames->Click();
  ASSERT_EQ(Titles(m), (std::vector<std::string>{"Harbour", "zebra"}));

  // A refused deletion keeps the row.
  RowButton(m, 0).Click();
  // Fails just the next request, so the second confirmation, with the same row still chosen, goes
  // through.
  s.web.ReplyNext(500);
  m.DeleteFileConfirmed();
  EXPECT_EQ(Titles(m).size(), 2u);
  EXPECT_EQ(m.messageBoxHelper->txtMessage->text, "Error");
  m.DeleteFileConfirmed();
  EXPECT_EQ(Titles(m), std::vector<std::string>{"zebra"});
  EXPECT_EQ(m.dropBoxLog->text, "");
  // Deleting the chosen row leaves nothing chosen, so Load stays disabled until another row is
  // clicked.
  EXPECT_FALSE(m.buttonLoadGame->interactable);

  // The other one loads through the exchange folder's "Tarnwick.vardo".
  RowButton(m, 0).Click();
  m.buttonLoadGame->Click();
  scene.RunFrame();
  EXPECT_EQ(worldLoads, 1);
  EXPECT_EQ(Session().savedGameToLoad, Global::savedGameTempDropBoxFolder + "Tarnwick.vardo");
  std::ifstream in(Session().savedGameToLoad, std::ios::binary);
  // Equal bytes show that the markers were turned back into \r\n on the way to the file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), SavedGameText());
}

TEST_F(menu, CrashReportReachesTheWebServiceAsSent) {
  Services s;
  vardo::ErrorLogAPI report;
  report.message = "a step failed";
  report.version = Global::ApplicationVersion();
  report.className = "CameraTutorialHelper";
  // Registering the services sets this pointer; the assertion stops the test before the call
  // through it. Neither a started menu nor a login is needed to send.
  ASSERT_NE(vardo::Sources().errorReports, nullptr);
  vardo::Sources().errorReports->Send(report);
  const auto sent = s.web.LastRequest();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "POST");
  EXPECT_EQ(sent->Route(), "error");
  EXPECT_NE(sent->body.find("\"a step failed\""), std::string::npos);
  EXPECT_NE(sent->body.find("\"" + Global::ApplicationVersion() + "\""), std::string::npos);
}

TEST_F(menu, WithoutOnlineSettingsEveryPlaceButtonSaysNotConnectedAndNothingWaits) {
  // Empty settings are registered before the menu starts, so its buttons are set up without a
  // configuration.
  vardo::OnlineSettings::Use({});
  vardo::menu::RegisterOnlineServices();
  auto& m = StartMenu();
  m.ShowContinueMenu();
  for (eui::Button* button : {m.btnDropBox, m.btnTarnwickSavedGames}) {
    EXPECT_EQ(shared::ui::build::Caption(*button)->text, Tr("Not connected"));
    EXPECT_FALSE(button->interactable);
  }
  // The buttons are disabled, so the handlers are called directly: they must end at once, with an
  // empty list and no open input box.
  m.OpenDropBox();
  m.GetTarnwick_SavedGames();
  EXPECT_FALSE(m.inputBox->gameObject().activeSelf()) << "no code is asked for";
  EXPECT_EQ(m.dropBoxLog->text, Tr("Folder is empty"));
  shared::ui::RemotePlaces::current = nullptr;
  vardo::Sources().errorReports = nullptr;
}
