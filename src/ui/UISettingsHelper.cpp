#include "ui/UISettingsHelper.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include "engine/UILayout.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "saves/SaveFiles.h"
#include "ui/SettingsStore.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

namespace fs = std::filesystem;
using build::Tr;
using game::FilePlaceEnum;
using game::SaveGameInfo;
using vardo::Global;

namespace {

constexpr glm::vec2 kPanel{820, 560};
constexpr float kListWidth = 460;
constexpr glm::vec2 kRow{kListWidth - 20, 36};
// Long enough for the proposed names, short enough for every file system.
constexpr int kNameCharacters = 60;

bool InNetworkGame() { return Global::netGameLocation != net::NetGameLocationEnum::Standalone; }

std::string Extension() { return InNetworkGame() ? ".vdxn" : ".vardo"; }

const std::string& SavedGameFolder() {
  if (Global::savedGameFolder.empty()) Global::InitPaths();
  return Global::savedGameFolder;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string WithName(std::string text, const std::string& name) {
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
  return text;
}

}  // namespace

// ---- Rows ----

void SaveGameInfoHelper::SetSavedGameInfo(std::shared_ptr<SaveGameInfo> sgi) {
  gameInfo = std::move(sgi);
  if (backgroundToggleObject) backgroundToggleObject->SetActive(!gameInfo->isFolder);
  if (txtFileName) txtFileName->text = gameInfo->title;
}

void SaveGameInfoHelper::Select() {
  if (!toggle || !toggle->isOn() || !gameInfo) return;
  if (gameInfo->isFolder) {
    if (gameInfo->filePlace == FilePlaceEnum::DropBox && uiSettings) uiSettings->OpenDropBoxFolder(*gameInfo);
    return;
  }
  if (!uiSettings) return;
  if (uiSettings->buttonLoadGame) uiSettings->buttonLoadGame->interactable = true;
  if (uiSettings->buttonSaveGame) uiSettings->buttonSaveGame->interactable = true;
  Global::savedGameSelected = gameInfo;
  // An empty name makes the save button write over the chosen entry.
  if (uiSettings->inputNewName) uiSettings->inputNewName->SetText("");
  if (txtFileSelected) txtFileSelected->text = gameInfo->title;
}

// ---- The panel ----

UISettingsHelper* UISettingsHelper::Create(engine::GameObject& canvas) {
  namespace eui = engine::ui;
  auto* self = build::AddDialog<UISettingsHelper>(canvas, "uiSettingsObject", 80, kPanel);
  engine::GameObject& panel = self->gameObject();
  build::AddLabel(panel, "txtSettingsTitle", {30, 14}, {kPanel.x - 60, 40}, 26, build::kTitleColor)->text =
      Tr("Save and settings");

  // The saved games on the left, the name to save under below them.
  build::AddLabel(panel, "txtSavedGames", {30, 62}, {kListWidth, 28}, 18)->text = Tr("Saved games");
  build::AddWell(panel, "lstSavedGamesWell", {30, 94}, {kListWidth, 290});
  auto* view = build::Add<eui::ScrollView>(panel, "scrollSavedGames", {30, 94}, {kListWidth, 290});
  auto* column = build::AddColumn(view->gameObject(), "lstSavedGamesObject", {6, 6}, kRow.x, 6);
  view->content = &column->gameObject();
  self->lstSavedGamesObject = &column->gameObject();
  self->toggleGroup = panel.AddComponent<eui::ToggleGroup>();
  self->txtLog = build::AddLabel(panel, "txtLog", {30, 390}, {kListWidth, 30}, 16, build::kTitleColor);
  build::AddLabel(panel, "txtNewName", {30, 426}, {kListWidth, 26}, 16)->text = Tr("Save as");
  self->inputNewName = build::Add<eui::InputField>(panel, "inputNewName", {30, 461}, {kListWidth - 150, 36});
  self->inputNewName->characterLimit = kNameCharacters;
  self->inputNewName->placeholder =
      build::AddLabel(self->inputNewName->gameObject(), "Placeholder", {6, 4}, {kListWidth - 162, 28}, 15);
  self->inputNewName->placeholder->text = Tr("Name of the saved game");
  self->inputNewName->onEndEdit.AddListener([self](const std::string&) { self->EndEnterNewName(); });
  self->buttonSaveGame =
      build::AddButton(panel, "buttonSaveGame", {kListWidth - 100, 452}, {130, 40}, Tr("Save"));
  self->buttonSaveGame->onClick.AddListener([self] { self->SaveGame(); });
  self->buttonLoadGame = build::AddButton(panel, "buttonLoadGame", {30, 500}, {130, 40}, Tr("Load"));
  self->buttonLoadGame->onClick.AddListener([self] { self->LoadGame(); });
  self->buttonLoadGame->SetActive(false);

  // The settings on the right.
  const float x = 60 + kListWidth;
  const float width = kPanel.x - x - 30;
  auto slider = [&](const char* name, const char* key, float y, float max, bool whole) {
    build::AddLabel(panel, std::string(name) + "Key", {x, y}, {width, 28}, 18)->text = Tr(key);
    auto* s = build::Add<eui::Slider>(panel, name, {x, y + 32}, {width, 30});
    s->SetWholeNumbers(whole);
    s->SetMaxValue(max);
    return s;
  };
  self->sliderMusic = slider("sliderMusic", "Music", 62, 1, false);
  // Volumes read as the settings page shows them: a share of full volume.
  self->sliderMusic->showPercent = true;
  self->sliderMusic->onValueChanged.AddListener([self](float v) { self->UpdateMusicVolume(v); });
  self->sliderSound = slider("sliderSound", "Sound", 140, 1, false);
  self->sliderSound->showPercent = true;
  self->sliderSound->onValueChanged.AddListener([self](float v) { self->UpdateSoundVolume(v); });
  self->sliderAntiAliasing = slider("sliderAntiAliasing", "Anti-aliasing", 218, 3, true);
  self->sliderAntiAliasing->onValueChanged.AddListener([self](float v) { self->SetAntiAliasing(v); });
  self->btnDropBox = build::AddButton(panel, "btnDropBox", {x, 310}, {width, 40}, "DropBox");
  self->btnDropBox->onClick.AddListener([self] { self->OpenDropBox(); });
  self->btnTarnwick = build::AddButton(panel, "btnTarnwick", {x, 360}, {width, 40}, "Tarnwick");
  self->btnTarnwick->onClick.AddListener([self] { self->OpenTarnwick(); });
  self->btnDropBox->SetActive(false);
  self->btnTarnwick->SetActive(false);
  build::AddButton(panel, "btnCloseSettings", {kPanel.x - 160, kPanel.y - 60}, {130, 40}, Tr("Close"))
      ->onClick.AddListener([self] {
        if (self->close) self->close();
      });
  panel.SetActive(false);
  return self;
}

void UISettingsHelper::Start() {
  if (Global::buildForXiaomi && btnDropBox) btnDropBox->SetActive(false);
  if (!Global::worldParam) return;
  // The stored values are shown, not stored again.
  const auto& p = *Global::worldParam;
  if (sliderMusic) sliderMusic->SetValueWithoutNotify(p.musicVolume);
  if (sliderSound) sliderSound->SetValueWithoutNotify(p.soundVolume);
  if (const auto step = settings::AntiAliasingStep(p.antiAliasing); step && sliderAntiAliasing)
    sliderAntiAliasing->SetValueWithoutNotify(static_cast<float>(*step));
}

void UISettingsHelper::Init() {
  ShowLocalSavedGames();
  isSaving = false;
  Global::savedGameSelected.reset();
}

void UISettingsHelper::SettingsNotSaved() {
  if (messageBox) messageBox->ShowMessage(Tr("SettingsNotSaved"), 4, false, nullptr);
}

void UISettingsHelper::UpdateMusicVolume(float value) {
  if (!settings::SetMusicVolume(value, soundManager)) SettingsNotSaved();
}

void UISettingsHelper::UpdateSoundVolume(float value) {
  if (!settings::SetSoundVolume(value)) SettingsNotSaved();
}

void UISettingsHelper::SetAntiAliasing(float value) {
  if (!settings::SetAntiAliasing(value)) SettingsNotSaved();
}

void UISettingsHelper::ClearSavedGameList() {
  if (buttonLoadGame) buttonLoadGame->interactable = false;
  if (buttonSaveGame) buttonSaveGame->interactable = false;
  if (lstSavedGamesObject) build::ClearChildren(*lstSavedGamesObject);
  if (inputNewName) inputNewName->SetText("");
}

void UISettingsHelper::AddRow(std::shared_ptr<SaveGameInfo> info) {
  if (!lstSavedGamesObject) return;
  namespace eui = engine::ui;
  auto* row = build::Add<eui::Widget>(*lstSavedGamesObject, "savedGameRow", {0, 0}, kRow);
  row->raycastTarget = false;
  auto* helper = row->gameObject().AddComponent<SaveGameInfoHelper>();
  helper->toggle = build::Add<eui::Toggle>(row->gameObject(), "toggleSavedGame", {0, 4}, {28, 28});
  helper->backgroundToggleObject = &helper->toggle->gameObject();
  auto* button = build::AddButton(row->gameObject(), "btnSavedGame", {36, 0}, {kRow.x - 36, kRow.y});
  helper->txtFileName = build::Caption(*button);
  helper->txtFileSelected = txtLog;
  helper->uiSettings = this;
  helper->SetSavedGameInfo(std::move(info));
  helper->toggle->onValueChanged.AddListener([helper](bool) { helper->Select(); });
  // Folders stay out of the group: choosing one opens it.
  if (!helper->gameInfo->isFolder) helper->toggle->SetGroup(toggleGroup);
  // The title chooses its row too, again when it is already chosen.
  button->onClick.AddListener([helper] {
    if (helper->toggle->isOn())
      helper->Select();
    else
      helper->toggle->SetIsOn(true);
  });
}

void UISettingsHelper::ShowLocalSavedGames() {
  ClearSavedGameList();
  if (txtLog) txtLog->text.clear();
  std::vector<std::shared_ptr<SaveGameInfo>> rows;
  if (InNetworkGame()) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(SavedGameFolder(), ec))
      if (entry.path().extension() == ".vdxn") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      rows.push_back(std::make_shared<SaveGameInfo>(file.string(), file.filename().string()));
  } else {
    Global::LoadSavedGamesInfo();
    rows = Global::savedGames;
  }
  for (auto& info : rows) AddRow(std::move(info));
  if (rows.empty()) {
    if (txtLog) txtLog->text = Tr("Folder is empty");
  } else if (lstSavedGamesObject) {
    engine::ui::RebuildLayouts(*lstSavedGamesObject);
  }
  if (inputNewName)
    inputNewName->SetText(ProposedName(Global::userPlayer, saves::LocalDate(), Global::turnNumber));
  if (buttonSaveGame) buttonSaveGame->interactable = true;
  currentFilePlace = FilePlaceEnum::Local;
}

std::string UISettingsHelper::ProposedName(const game::Player* user, const std::string& date, int turn) {
  std::string name;
  if (user && user->civilization && !user->civilization->name.empty())
    name = user->civilization->name + " - ";
  return name + date + " - (" + std::to_string(turn) + ")";
}

void UISettingsHelper::EndEnterNewName() {
  if (buttonSaveGame && inputNewName) buttonSaveGame->interactable = !inputNewName->text().empty();
}

void UISettingsHelper::Report(const std::string& text) {
  if (txtLog) txtLog->text = text;
  if (messageBox) messageBox->ShowMessage(text, 2, false, nullptr);
}

// This build has neither the cloud storage nor the online service.
void UISettingsHelper::OpenDropBox() { Report(Tr("CloudUnavailable")); }
void UISettingsHelper::OpenTarnwick() {}
void UISettingsHelper::OpenDropBoxFolder(const SaveGameInfo&) { Report(Tr("CloudUnavailable")); }

void UISettingsHelper::SaveGame() {
  if (isSaving || !world) return;
  const std::string typed = inputNewName ? inputNewName->text() : std::string();
  FilePlaceEnum place = currentFilePlace;
  const std::shared_ptr<SaveGameInfo> selected = Global::savedGameSelected;
  if (typed.empty()) {
    if (!selected) return;
    place = selected->filePlace;
  }
  switch (place) {
    case FilePlaceEnum::Local:
      if (typed.empty())
        Write(selected->fileName, selected->title);
      else
        SaveUnderName(typed);
      break;
    case FilePlaceEnum::DropBox:
    case FilePlaceEnum::Tarnwick:
      Report(Tr("CloudUnavailable"));
      break;
    case FilePlaceEnum::OneDrive:
      break;
  }
}

void UISettingsHelper::SaveUnderName(const std::string& typed) {
  const std::string name = Trimmed(typed);
  if (!saves::IsPlainFileName(name)) {
    Report(Tr("SaveNameRefused"));
    return;
  }
  const std::string file = SavedGameFolder() + name + Extension();
  std::error_code ec;
  if (inputBox && fs::exists(file, ec)) {
    inputBox->Show(
        WithName(Tr("SaveGameExists"), name), false, UIInputBoxHelper::InputBoxTypeEnum::YesNo, "",
        Global::gameState, "", nullptr, nullptr, [this, file, name] { Write(file, name); }, nullptr);
    return;
  }
  Write(file, name);
}

void UISettingsHelper::Write(const std::string& file, const std::string& title) {
  if (isSaving) return;
  isSaving = true;
  if (messageBox) messageBox->ShowMessage(Tr("Saving ..."), 1000, false, nullptr);
  try {
    // The writers put a new file in place only once it is whole: a failure keeps the old one.
    if (InNetworkGame())
      saves::SaveNetGame(*world, fs::path(file));
    else
      saves::SaveGame(*world, file, title, FilePlaceEnum::Local);
  } catch (const std::exception& e) {
    SaveFailed(e.what());
    return;
  }
  isSaving = false;
  if (close) close();
  if (messageBox) messageBox->Hide();
}

void UISettingsHelper::SaveFailed(const std::string& message) {
  if (txtLog) txtLog->text = message;
  if (messageBox) messageBox->ShowMessage("Error : " + message, 2, false, nullptr);
  Global::WriteLog("SavingLocal Error : " + message);
  isSaving = false;
}

}  // namespace tarnwick::shared::ui
