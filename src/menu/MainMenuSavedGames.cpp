// The saved-games page of the main menu: the local saved games listed, one chosen, loaded or
// deleted.
#include <filesystem>
#include <string>

#include "menu/MainMenu.h"
#include "model/Global.h"
#include "saves/SaveFiles.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "ui/TutorialSteps.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/SavedGameRows.h"
#include "ui/UISettingsHelper.h"
#include "ui/UiBuild.h"
#include "engine/Paths.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::FilePlaceEnum;
using game::SaveGameInfo;
using vardo::Global;
using vardo::Session;

namespace {

// Fills the list of saved games, keeps the chosen entry and loads or deletes it, whether it lies
// on disk, with the online service or in DropBox. Rows come from Global::savedGames, a DropBox
// folder or the online list, and a click on one sets savedGameSelected, which LoadGame and
// DeleteFileConfirmed then read. Loading first gets a local file, puts its path in
// Session().savedGameToLoad and goes through LoadCheckedFile, which goes on only if the file
// passes its checks. The remote places are reached through RemotePlaces::current, which may be
// null.
constexpr glm::vec2 kSavedGameRow{520, kSavedGameRowHeight};

}  // namespace

// Empties the list and drops the page's choice with it, so that the buttons cannot act on a row
// that has gone. Session().savedGameSelected is left as it is; the deletion methods and
// StartTutorial reset it themselves.
void UIMainMenu::ClearSaveGameList() {
  if (lstSavedGamesObject) build::ClearChildren(*lstSavedGamesObject);
  if (buttonLoadGame) buttonLoadGame->interactable = false;
  if (buttonDeleteGame) buttonDeleteGame->interactable = false;
  savedGameSelected.reset();
}

void UIMainMenu::InitSavedGamesList() {
  ClearSaveGameList();
  if (dropBoxLog) dropBoxLog->text.clear();
  if (Session().netGameLocation != net::NetGameLocationEnum::Standalone) {
    InitNetworkSavedGamesList();
    return;
  }
  if (Global::savedGames.empty()) {
    if (dropBoxLog) dropBoxLog->text = Tr("Folder is empty");
    return;
  }
  for (const auto& info : Global::savedGames) AddSavedGameRow(info);
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
}

void UIMainMenu::AddSavedGameRow(const std::shared_ptr<SaveGameInfo>& info) {
  if (!lstSavedGamesObject || !info) return;
  auto* row = build::Add<engine::ui::Widget>(*lstSavedGamesObject, "savedGameRow", {0, 0}, kSavedGameRow);
  row->raycastTarget = false;
  // The row keeps its entry, so that a deletion finds it.
  auto* helper = row->gameObject().AddComponent<SaveGameInfoHelper>();
  helper->gameInfo = info;
  auto* toggle = build::Add<engine::ui::Toggle>(row->gameObject(), "toggleSavedGame",
                                                {0, (kSavedGameRow.y - 28) / 2}, {28, 28});
  // A folder opens when chosen: it stays out of the group and has no tick box.
  if (info->isFolder)
    toggle->gameObject().SetActive(false);
  else
    toggle->SetGroup(toggleGroupSavedGames);
  toggle->interactable = false;  // the row's button chooses
  helper->toggle = toggle;
  const std::string title = info->isFolder ? "[" + info->title + "]" : info->title;
  // The button starts at 36, past the 28 wide tick box and a gap of 8, and fills the rest of the
  // row: 520 - 36 = 484.
  auto* button = build::AddButton(row->gameObject(), "btnSavedGame", {36, 0},
                                  {kSavedGameRow.x - 36, kSavedGameRow.y}, title);
  AddSavedGameDetail(*button, *info);
  // The handler holds its own shared_ptr, so the entry outlives its removal from
  // Global::savedGames. The toggle is a plain pointer and relies on hanging under the same row as
  // the button.
  button->onClick.AddListener([this, info, toggle] {
    if (info->isFolder) {
      // A click on a folder returns before the selection is set, so it offers nothing to load or
      // delete; folders of other places do nothing.
      if (info->filePlace == FilePlaceEnum::DropBox) OpenDropBoxFolder(*info);
      return;
    }
    toggle->SetIsOn(true);
    SetSavedGameSelected(info);
  });
}

// Keeps the page's and the session's choice alike and sets both buttons by it. A null entry clears
// the title and greys the buttons; a folder shows its title but leaves them grey too.
void UIMainMenu::SetSavedGameSelected(const std::shared_ptr<SaveGameInfo>& info) {
  savedGameSelected = info;
  Session().savedGameSelected = info;
  if (dropBoxLog) dropBoxLog->text = info ? info->title : std::string();
  const bool file = info && !info->isFolder;
  if (buttonLoadGame) buttonLoadGame->interactable = file;
  if (buttonDeleteGame) buttonDeleteGame->interactable = file;
}

void UIMainMenu::ShowContinueMenu() {
  // Must be set before the list is built: InitSavedGamesList and DropBoxFolder_Success choose what
  // to show by it.
  Session().netGameLocation = net::NetGameLocationEnum::Standalone;
  if (panContinue) panContinue->SetActive(true);
  if (panMain) panMain->SetActive(false);
}

void UIMainMenu::ReturnFromContinue() {
  // From the lobby's continue button, back to the lobby.
  if (Session().netGameLocation == net::NetGameLocationEnum::Lan) {
    SwitchPage(panCreateJoinParty, panContinue);
    return;
  }
  if (panMain) panMain->SetActive(true);
  if (panContinue) panContinue->SetActive(false);
}

// Checks the file named in Session().savedGameToLoad, which the caller must set first. Versions up
// to Global::saveGameVersion pass: were that 12, then 11 and 12 would pass and 13 would not. A
// file that cannot be read is logged and refused as well.
bool UIMainMenu::CheckSavedGameFileVersion() {
  const std::string path = Session().savedGameToLoad;
  try {
    const auto version = saves::ReadSavedGameVersion(saves::ReadSavedGameFile(path));
    if (!version) throw std::runtime_error("the version is no number");
    return *version <= Global::saveGameVersion;
  } catch (const std::exception& e) {
    Global::WriteLog("CheckSavedGameFileVersion Error with " + path + " : " + e.what());
    return false;
  }
}

// The step that the local, online and DropBox loads share. True means that the load was handed on,
// false that the file was refused with a message; DropBoxDownloadFile_Success takes the loading
// panel down on false.
bool UIMainMenu::LoadCheckedFile() {
  if (!CheckSavedGameFileVersion()) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("SavedGameNewer"), 4, false, nullptr);
    return false;
  }
  // A damaged file is told here, while the menu is still up, rather than by a world that cannot start.
  if (const std::string refused = saves::CheckSavedGameFile(Session().savedGameToLoad); !refused.empty()) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage(refused, 4, false, nullptr);
    return false;
  }
  Session().netFileGame.reset();
  if (LoadNetworkGame()) return true;
  if (panLoading) panLoading->SetActive(true);
  LoadWorld();
  return true;
}

void UIMainMenu::LoadGame() {
  // Needed although the button is greyed without a choice: OpenDropBox and OpenDropBoxFolder drop
  // the selection while the old rows and buttons still stand.
  if (!savedGameSelected) return;
  RemotePlaces* places = RemotePlaces::current;
  const std::shared_ptr<SaveGameInfo> chosen = savedGameSelected;
  switch (chosen->filePlace) {
    case FilePlaceEnum::Local:
      Session().savedGameToLoad = chosen->fileName;
      LoadCheckedFile();
      return;
    case FilePlaceEnum::Tarnwick: {
      const auto id = OnlineId(*chosen);
      OnlineSavedGame game;
      // The order counts, for places and id must be tested before they are used. A missing
      // service, an entry without an id, an answer other than 200 (HTTP's OK) and an empty game
      // all end in the same message.
      if (!places || !id || places->OnlineGetSavedGame(*id, game) != 200 || game.game.empty()) {
        if (messageBoxHelper) messageBoxHelper->ShowMessage("Error", 2, true, nullptr);
        return;
      }
      const std::string file = Global::savedGameTempDropBoxFolder + "Tarnwick.vardo";
      // The result in ec is not read: if the folder cannot be made, the write below fails and
      // reports it.
      std::error_code ec;
      std::filesystem::create_directories(Global::savedGameTempDropBoxFolder, ec);
      if (!engine::WriteFileAtomically(file, game.game)) {
        Global::WriteLog("GetSavedGame Error : " + file + " cannot be written");
        if (messageBoxHelper) messageBoxHelper->ShowMessage("Error", 2, true, nullptr);
        return;
      }
      Session().savedGameToLoad = file;
      LoadCheckedFile();
      return;
    }
    case FilePlaceEnum::DropBox: {
      if (!places) return;
      // The entry's name comes from the service: it must stay inside the exchange folder.
      if (!saves::IsPlainFileName(chosen->fileName)) {
        DropBoxDownloadFile_Failure(Tr("SaveNameRefused"));
        return;
      }
      // Shown before the download starts, since the callbacks take it down: on failure, or when
      // the downloaded file is refused.
      if (panLoading) panLoading->SetActive(true);
      std::error_code ec;
      std::filesystem::create_directories(Global::savedGameTempDropBoxFolder, ec);
      places->CloudDownload(
          chosen->path, Global::savedGameTempDropBoxFolder + chosen->fileName,
          [this](const std::string& local) { DropBoxDownloadFile_Success(local); },
          [this](const std::string& e) { DropBoxDownloadFile_Failure(e); });
      return;
    }
    case FilePlaceEnum::OneDrive:
      return;
  }
}

void UIMainMenu::DropBoxDownloadFile_Success(const std::string& fileName) {
  Session().savedGameToLoad = fileName;
  if (!LoadCheckedFile() && panLoading) panLoading->SetActive(false);
}

void UIMainMenu::DropBoxDownloadFile_Failure(const std::string& error) {
  if (dropBoxLog) dropBoxLog->text = Tr("Download Failure : ") + error;
  Global::WriteLog("DropBoxDownload Failure : " + error);
  if (panLoading) panLoading->SetActive(false);
}

void UIMainMenu::OpenDropBox() {
  RemotePlaces* places = RemotePlaces::current;
  if (!places || !places->CloudOffered()) return;
  if (places->CloudLinked()) {
    savedGameSelected.reset();
    if (dropBoxLog) dropBoxLog->text = Tr("Get Files ...");
    ListDropBoxFolder("");
    return;
  }
  if (dropBoxLog) dropBoxLog->text = Tr("Linking ...");
  places->CloudAuthorize();
  // Linking takes two steps: after CloudAuthorize the player pastes a code into this box, and
  // GetTokenForDropBox reads it from there.
  if (inputBox)
    inputBox->Show("Paste the code from DropBox here :", true, UIInputBoxHelper::InputBoxTypeEnum::OkCancel, "",
                   Session().gameState, "", [this] { GetTokenForDropBox(); }, nullptr, nullptr, nullptr);
}

void UIMainMenu::GetTokenForDropBox() {
  RemotePlaces* places = RemotePlaces::current;
  if (!places || !inputBox || !inputBox->inputField) return;
  places->CloudLink(
      inputBox->inputField->text(), [this] { DropBoxLink_Success(); },
      [this](const std::string& e) { DropBoxLink_Failure(e); });
}

void UIMainMenu::DropBoxLink_Success() {
  if (dropBoxLog) dropBoxLog->text = Tr("Link Success");
  ListDropBoxFolder("");
}

void UIMainMenu::DropBoxLink_Failure(const std::string& error) {
  if (dropBoxLog) dropBoxLog->text = Tr("Link Failure : ") + error;
  Global::WriteLog("DropBoxLink Failure : " + error);
}

void UIMainMenu::OpenDropBoxFolder(const SaveGameInfo& info) {
  savedGameSelected.reset();
  if (dropBoxLog) dropBoxLog->text = Tr("Get Files ...");
  ListDropBoxFolder(info.path);
}

// Only asks for the listing; the rows change in DropBoxFolder_Success. On failure the old rows
// stay and the text line and log tell of it.
void UIMainMenu::ListDropBoxFolder(const std::string& path) {
  RemotePlaces* places = RemotePlaces::current;
  if (!places) return;
  places->CloudList(
      path,
      [this](const std::vector<CloudEntry>& entries, const std::string& listed) {
        DropBoxFolder_Success(entries, listed);
      },
      [this](const std::string& e) { DropBoxFolder_Failure(e); });
}

void UIMainMenu::DropBoxFolder_Success(const std::vector<CloudEntry>& folder, const std::string& path) {
  ClearSaveGameList();
  const auto rows = CloudRows(folder, Session().netGameLocation == net::NetGameLocationEnum::Standalone ? "vardo" : "vdxn");
  if (dropBoxLog) dropBoxLog->text = rows.empty() ? Tr("Folder is empty") : path;
  for (const auto& info : rows) AddSavedGameRow(info);
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
}

void UIMainMenu::DropBoxFolder_Failure(const std::string& error) {
  if (dropBoxLog) dropBoxLog->text = "Folder Failure : " + error;
  Global::WriteLog("DropBoxFolder Failure : " + error);
}

void UIMainMenu::GetTarnwick_SavedGames() {
  RemotePlaces* places = RemotePlaces::current;
  if (!places || !places->OnlineConnected()) return;
  std::vector<OnlineSavedGame> games;
  if (places->OnlineSavedGames(games) != 200) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage("Error", 2, true, nullptr);
    return;
  }
  // Cleared only after a 200 answer, so that a failed request leaves the present list standing.
  ClearSaveGameList();
  // Must test games here, before the loop moves it into OnlineRows.
  if (dropBoxLog) dropBoxLog->text = games.empty() ? Tr("Folder is empty") : std::string();
  for (const auto& info : OnlineRows(std::move(games))) AddSavedGameRow(info);
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
}

// Starts the tutorial without LoadCheckedFile, so neither the version check nor LoadNetworkGame
// takes part. The session's earlier choice, network file and location are reset first, so that
// none of them carries over into LoadWorld.
void UIMainMenu::StartTutorial() {
  Session().savedGameToLoad = shared::ui::TutorialGameFile().string();
  Session().savedGameSelected.reset();
  Session().netFileGame.reset();
  Session().netGameLocation = net::NetGameLocationEnum::Standalone;
  if (const std::string refused = saves::CheckSavedGameFile(Session().savedGameToLoad); !refused.empty()) {
    Session().savedGameToLoad.clear();
    if (messageBoxHelper) messageBoxHelper->ShowMessage(refused, 4, false, nullptr);
    return;
  }
  if (panLoading) panLoading->SetActive(true);
  LoadWorld();
}

// Only asks. On Yes, DeleteFileConfirmed reads savedGameSelected afresh, so what is deleted is the
// choice that stands at that moment.
void UIMainMenu::DeleteSelectedFile() {
  if (!savedGameSelected || !inputBox) return;
  inputBox->Show(
      Tr("Are you sure you want to delete the file") + savedGameSelected->title + " ?", false,
      UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", Session().gameState, "", nullptr, nullptr,
      [this] { DeleteFileConfirmed(); }, nullptr);
}

void UIMainMenu::RemoveSelectedRow() {
  if (lstSavedGamesObject)
    for (SaveGameInfoHelper* row : build::RowsOf<SaveGameInfoHelper>(lstSavedGamesObject))
      if (row->gameInfo == savedGameSelected) {
        // Entries are matched by pointer, not by title, so two saves with the same name are not
        // confused. The loop ends at once, so the destroyed row is not touched again.
        lstSavedGamesObject->scene().DestroyImmediate(&row->gameObject());
        break;
      }
  // Must come before the next line, which clears the pointer compared here.
  if (Session().savedGameSelected == savedGameSelected) Session().savedGameSelected.reset();
  savedGameSelected.reset();
  if (dropBoxLog) dropBoxLog->text.clear();
  if (buttonLoadGame) buttonLoadGame->interactable = false;
  if (buttonDeleteGame) buttonDeleteGame->interactable = false;
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
}

void UIMainMenu::DeleteFileConfirmed() {
  if (!savedGameSelected) return;
  RemotePlaces* places = RemotePlaces::current;
  const std::shared_ptr<SaveGameInfo> doomed = savedGameSelected;
  switch (doomed->filePlace) {
    case FilePlaceEnum::Tarnwick: {
      if (!places || !places->OnlineConnected()) {
        // The login may have gone since the list was shown.
        if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("Not connected"), 2, false, nullptr);
        return;
      }
      const auto id = OnlineId(*doomed);
      if (!id || places->OnlineDeleteSavedGame(*id) != 200) {
        if (messageBoxHelper) messageBoxHelper->ShowMessage("Error", 2, false, nullptr);
        return;
      }
      RemoveSelectedRow();
      return;
    }
    case FilePlaceEnum::DropBox: {
      if (!places) return;
      // Only an entry the service took away leaves the list.
      bool deleted = false;
      // The flag is a local read as soon as the call returns, so this step relies on CloudDelete
      // reporting its result before it returns.
      places->CloudDelete(
          doomed->path, [&deleted] { deleted = true; },
          [this](const std::string& error) {
            Global::WriteLog("DropBoxDelete Failure : " + error);
            if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("CloudDeleteFailed"), 4, false, nullptr);
          });
      if (deleted) RemoveSelectedRow();
      return;
    }
    case FilePlaceEnum::Local: {
      std::error_code error;
      // remove also returns false, but without an error, when the file is already gone. Only a
      // real error stops here; an entry whose file has vanished is still dropped from the list.
      if (!std::filesystem::remove(doomed->fileName, error) && error) {
        if (messageBoxHelper) messageBoxHelper->ShowMessage("Error : " + error.message(), 4, false, nullptr);
        return;
      }
      // Must happen before the list is rebuilt, or InitSavedGamesList would show the deleted entry
      // again.
      std::erase(Global::savedGames, doomed);
      if (Session().savedGameSelected == doomed) Session().savedGameSelected.reset();
      InitSavedGamesList();
      return;
    }
    case FilePlaceEnum::OneDrive:
      return;
  }
}

}  // namespace tarnwick::shared::ui
