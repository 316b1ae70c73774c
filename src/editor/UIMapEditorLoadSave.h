#pragma once
// The map editor's load and save panel: the drawn map kept on this device, in the cloud storage
// account or on the online service (with a visibility there), rows renamed and deleted, and the
// free maps of every user searched page by page.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/SaveGameInfo.h"
#include "ui/RemotePlaces.h"

namespace tarnwick::shared::ui {
class UIMessageBoxHelper;
class UIInputBoxHelper;
}  // namespace tarnwick::shared::ui

namespace tarnwick::shared::hex {

class HexMapEditor;
class UIMapEditorLoadSave;

// One row of the map list: the entry, its title, and its rename and delete buttons (rename for
// the user's online maps only, delete for files only).
class SaveMapInfoHelper : public engine::Component {
 public:
  std::shared_ptr<game::SaveGameInfo> gameInfo;
  engine::ui::Image* imgIcon = nullptr;
  engine::ui::Label* txtFileName = nullptr;
  UIMapEditorLoadSave* uiSettings = nullptr;
  engine::GameObject* btnRename = nullptr;
  engine::ui::Label* txtRename = nullptr;
  engine::GameObject* btnDelete = nullptr;

  void SetSavedGameInfo(std::shared_ptr<game::SaveGameInfo> sgi);
  void Select();
  void Rename();
  void Delete();
  void NameEntered();
  void DeleteConfirmed();
};

class UIMapEditorLoadSave : public engine::Component {
 public:
  static constexpr int kPageSize = 10;

  engine::GameObject* lstSavedGamesObject = nullptr;
  engine::ui::Label* txtLog = nullptr;
  engine::ui::Button* buttonLoadGame = nullptr;
  engine::ui::Button* buttonSaveGame = nullptr;
  engine::ui::InputField* inputNewName = nullptr;
  std::string currentPath;
  bool isSaving = false;
  game::FilePlaceEnum currentFilePlace = game::FilePlaceEnum::Local;
  HexMapEditor* mapEditor = nullptr;
  engine::GameObject* panelMapVisibility = nullptr;
  // The places; the cloud and online ones say "Not connected" while not configured.
  engine::ui::Button* btnLocal = nullptr;
  engine::ui::Button* btnTarnwick = nullptr;
  engine::ui::Button* btnSearchOnlineMaps = nullptr;
  engine::ui::Button* btnDropBox = nullptr;
  engine::ui::Toggle* cboPrivate = nullptr;
  engine::ui::Toggle* cboShared = nullptr;
  engine::ui::Toggle* cboFree = nullptr;
  engine::ui::InputField* txtSearchMapName = nullptr;
  std::string lastSearchMapName;
  int offset = 0;
  int count = kPageSize;  // 0 once the last page was listed
  engine::GameObject* panelSearch = nullptr;
  ui::UIMessageBoxHelper* messageBox = nullptr;
  ui::UIInputBoxHelper* inputBox = nullptr;

  // Builds the panel, hidden, as a window of the canvas, with its own message and question boxes.
  static UIMapEditorLoadSave* Create(engine::GameObject& canvas, HexMapEditor& editor);

  void Show();
  void Hide();
  void ShowLocalMaps();
  void OpenDropBox();
  void OpenTarnwick();
  void EndEnterNewName();
  void LoadMap();
  void SaveMap();
  void ShowSearch();
  void HideSearch();
  void SearchFreeMaps();
  void OpenDropBoxFolder(const game::SaveGameInfo& info);
  void GetTokenForDropBox();
  void DropBoxLink_Success();
  void DropBoxLink_Failure(const std::string& error);
  void DropBoxFolder_Success(const std::vector<ui::CloudEntry>& folder, const std::string& path);
  void DropBoxFolder_Failure(const std::string& error);
  void DropBoxDownloadFile_Success(const std::string& fileName);
  void DropBoxDownloadFile_Failure(const std::string& error);
  void DropBoxUpload_Success();
  void DropBoxUpload_Failure(const std::string& error);
  void ClearSavedGameList();
  // The visibility a map sent to the online service takes: 1 private, 2 shared, 3 free, 0 none.
  int ChosenVisibility() const;
  std::vector<SaveMapInfoHelper*> Rows() const;

 private:
  friend class SaveMapInfoHelper;
  SaveMapInfoHelper* AddRow(std::shared_ptr<game::SaveGameInfo> info);
  void UpdatePlaceButtons();
  void ListDropBoxFolder(const std::string& path);
  // The drawing written to `file` in the cloud exchange folder and sent to the current folder.
  void SaveToDropBox(const std::string& file);
  void SaveToTarnwick(const std::string& name, const game::SaveGameInfo* over);
  void SaveLocal(const std::string& path, const char* logPrefix);
  void ShowSearchResults(int status, std::vector<ui::OnlineMap> maps);
  void Log(const std::string& text);
  // The selection left, the log emptied, the row gone.
  void Forget(SaveMapInfoHelper& row);
  // Moves the camera so the drawing stands beside the panel, and back.
  void SlideDrawing(bool aside);
  std::optional<glm::vec3> viewBefore_;
  engine::GameObject* listView_ = nullptr;
};

}  // namespace tarnwick::shared::hex
