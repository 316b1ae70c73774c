#pragma once
// The game's settings and save panel: the music and sound volumes, the anti-aliasing level, and
// the saving of the running game under a typed name or over a chosen saved game.
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/SaveGameInfo.h"
#include "ui/RemotePlaces.h"

namespace tarnwick::vardo {
class HexWorld;
}
namespace tarnwick::shared::game {
class Player;
}

namespace tarnwick::shared::ui {

class UISettingsHelper;
class UIMessageBoxHelper;
class UIInputBoxHelper;
class SoundManager;

// One row of a saved-game list: the entry it stands for, chosen with its toggle.
class SaveGameInfoHelper : public engine::Component {
 public:
  std::shared_ptr<game::SaveGameInfo> gameInfo;
  engine::GameObject* backgroundToggleObject = nullptr;  // the tick box, hidden for folders
  engine::ui::Label* txtFileName = nullptr;
  engine::ui::Label* txtFileSelected = nullptr;  // the owning screen's label of the chosen title
  engine::ui::Toggle* toggle = nullptr;
  UISettingsHelper* uiSettings = nullptr;

  void SetSavedGameInfo(std::shared_ptr<game::SaveGameInfo> sgi);
  // The toggle's change of value: a row turned on becomes the selected entry.
  void Select();
};

class UISettingsHelper : public engine::Component {
 public:
  engine::GameObject* lstSavedGamesObject = nullptr;
  engine::ui::Label* txtLog = nullptr;
  engine::ui::ToggleGroup* toggleGroup = nullptr;
  engine::ui::Button* buttonLoadGame = nullptr;  // kept hidden: the game is not loaded from here
  engine::ui::Button* buttonSaveGame = nullptr;
  engine::ui::InputField* inputNewName = nullptr;
  std::string currentPath;
  bool isSaving = false;
  // The three places; the cloud and online ones say "Not connected" while not configured.
  engine::ui::Button* btnLocal = nullptr;
  engine::ui::Button* btnTarnwick = nullptr;
  engine::ui::Button* btnDropBox = nullptr;
  game::FilePlaceEnum currentFilePlace = game::FilePlaceEnum::Local;
  engine::ui::Slider* sliderMusic = nullptr;
  engine::ui::Slider* sliderSound = nullptr;
  engine::ui::Slider* sliderAntiAliasing = nullptr;

  // The game saved, the scene's boxes and music, and the world's way of closing the panel.
  vardo::HexWorld* world = nullptr;
  UIMessageBoxHelper* messageBox = nullptr;
  UIInputBoxHelper* inputBox = nullptr;
  SoundManager* soundManager = nullptr;
  std::function<void()> close;

  // Builds the panel, hidden, over the canvas, every control bound to its handler.
  static UISettingsHelper* Create(engine::GameObject& canvas);

  // The first activation: the sliders take the stored settings.
  void Start() override;
  // Each opening: the local saved games listed, nothing selected.
  void Init();

  void UpdateMusicVolume(float value);
  void UpdateSoundVolume(float value);
  void SetAntiAliasing(float value);

  void ShowLocalSavedGames();
  void OpenDropBox();
  void OpenTarnwick();
  void OpenDropBoxFolder(const game::SaveGameInfo& info);
  // The question box's ok while linking the cloud storage, and the cloud client's answers.
  void GetTokenForDropBox();
  void DropBoxLink_Success();
  void DropBoxLink_Failure(const std::string& error);
  void DropBoxFolder_Success(const std::vector<CloudEntry>& folder, const std::string& path);
  void DropBoxFolder_Failure(const std::string& error);
  void DropBoxUpload_Success();
  void DropBoxUpload_Failure(const std::string& error);
  void EndEnterNewName();
  void SaveGame();
  void LoadGame() {}
  void ClearSavedGameList();

  // "<civilization> - yyyy-MM-dd - (<turn>)", or from the date on without a civilization.
  static std::string ProposedName(const game::Player* user, const std::string& date, int turn);

 private:
  void AddRow(std::shared_ptr<game::SaveGameInfo> info);
  void UpdatePlaceButtons();
  void ListDropBoxFolder(const std::string& path);
  // The game written into the cloud exchange folder under `file` and sent to the current folder.
  void SaveToDropBox(const std::string& file, const std::string& title);
  // The game sent to the online service, as a new entry or over the one of `id`.
  void SaveToTarnwick(const std::string& name, std::optional<int32_t> id);
  // A typed name: refused unless it is a plain file name; an existing save asks first.
  void SaveUnderName(const std::string& typed);
  void Write(const std::string& file, const std::string& title);
  void SaveFailed(const std::string& message);
  void Report(const std::string& text);
  void SettingsNotSaved();
};

}  // namespace tarnwick::shared::ui
