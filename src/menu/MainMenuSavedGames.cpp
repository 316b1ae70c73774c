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
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::FilePlaceEnum;
using game::SaveGameInfo;
using vardo::Global;

namespace {

constexpr glm::vec2 kSavedGameRow{520, 36};

}  // namespace

void UIMainMenu::ClearSaveGameList() {
  if (lstSavedGamesObject) build::ClearChildren(*lstSavedGamesObject);
  if (buttonLoadGame) buttonLoadGame->interactable = false;
  if (buttonDeleteGame) buttonDeleteGame->interactable = false;
  savedGameSelected.reset();
}

void UIMainMenu::InitSavedGamesList() {
  ClearSaveGameList();
  if (dropBoxLog) dropBoxLog->text.clear();
  if (Global::netGameLocation != net::NetGameLocationEnum::Standalone) {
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
  auto* toggle = build::Add<engine::ui::Toggle>(row->gameObject(), "toggleSavedGame", {0, 4}, {28, 28});
  toggle->SetGroup(toggleGroupSavedGames);
  toggle->interactable = false;  // the row's button chooses
  auto* button = build::AddButton(row->gameObject(), "btnSavedGame", {36, 0},
                                  {kSavedGameRow.x - 36, kSavedGameRow.y}, info->title);
  button->onClick.AddListener([this, info, toggle] {
    toggle->SetIsOn(true);
    SetSavedGameSelected(info);
  });
}

void UIMainMenu::SetSavedGameSelected(const std::shared_ptr<SaveGameInfo>& info) {
  savedGameSelected = info;
  Global::savedGameSelected = info;
  if (dropBoxLog) dropBoxLog->text = info ? info->title : std::string();
  const bool file = info && !info->isFolder;
  if (buttonLoadGame) buttonLoadGame->interactable = file;
  if (buttonDeleteGame) buttonDeleteGame->interactable = file;
}

void UIMainMenu::ShowContinueMenu() {
  Global::netGameLocation = net::NetGameLocationEnum::Standalone;
  if (panContinue) panContinue->SetActive(true);
  if (panMain) panMain->SetActive(false);
}

void UIMainMenu::ReturnFromContinue() {
  // From the lobby's continue button, back to the lobby.
  if (Global::netGameLocation == net::NetGameLocationEnum::Lan) {
    SwitchPage(panCreateJoinParty, panContinue);
    return;
  }
  if (panMain) panMain->SetActive(true);
  if (panContinue) panContinue->SetActive(false);
}

bool UIMainMenu::CheckSavedGameFileVersion() {
  const std::string path = Global::savedGameToLoad;
  try {
    const auto version = saves::ReadSavedGameVersion(saves::ReadSavedGameFile(path));
    if (!version) throw std::runtime_error("the version is no number");
    return *version <= Global::saveGameVersion;
  } catch (const std::exception& e) {
    Global::WriteLog("CheckSavedGameFileVersion Error with " + path + " : " + e.what());
    return false;
  }
}

void UIMainMenu::LoadGame() {
  if (!savedGameSelected || savedGameSelected->filePlace != FilePlaceEnum::Local) return;
  Global::savedGameToLoad = savedGameSelected->fileName;
  if (!CheckSavedGameFileVersion()) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("SavedGameNewer"), 4, false, nullptr);
    return;
  }
  // A damaged file is told here, while the menu is still up, rather than by a world that cannot start.
  if (const std::string refused = saves::CheckSavedGameFile(Global::savedGameToLoad); !refused.empty()) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage(refused, 4, false, nullptr);
    return;
  }
  Global::netFileGame.reset();
  if (LoadNetworkGame()) return;
  if (panLoading) panLoading->SetActive(true);
  LoadWorld();
}

void UIMainMenu::StartTutorial() {
  Global::savedGameToLoad = shared::ui::TutorialGameFile().string();
  Global::savedGameSelected.reset();
  Global::netFileGame.reset();
  Global::netGameLocation = net::NetGameLocationEnum::Standalone;
  if (const std::string refused = saves::CheckSavedGameFile(Global::savedGameToLoad); !refused.empty()) {
    Global::savedGameToLoad.clear();
    if (messageBoxHelper) messageBoxHelper->ShowMessage(refused, 4, false, nullptr);
    return;
  }
  if (panLoading) panLoading->SetActive(true);
  LoadWorld();
}

void UIMainMenu::DeleteSelectedFile() {
  if (!savedGameSelected || !inputBox) return;
  inputBox->Show(
      Tr("Are you sure you want to delete the file") + savedGameSelected->title + " ?", false,
      UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", Global::gameState, "", nullptr, nullptr,
      [this] { DeleteFileConfirmed(); }, nullptr);
}

void UIMainMenu::DeleteFileConfirmed() {
  if (!savedGameSelected || savedGameSelected->filePlace != FilePlaceEnum::Local) return;
  const std::shared_ptr<SaveGameInfo> doomed = savedGameSelected;
  std::error_code error;
  if (!std::filesystem::remove(doomed->fileName, error) && error) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage("Error : " + error.message(), 4, false, nullptr);
    return;
  }
  std::erase(Global::savedGames, doomed);
  if (Global::savedGameSelected == doomed) Global::savedGameSelected.reset();
  InitSavedGamesList();
}

}  // namespace tarnwick::shared::ui
