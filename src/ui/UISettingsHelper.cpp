/*
 * Builds the settings and save panel and carries out what its controls ask for. A listing method
 * fills one shared list from this device, the cloud or the online service, and records in
 * currentFilePlace where a newly typed name will be saved. Choosing a row stores its entry in
 * Session().savedGameSelected and blanks the name field, so SaveGame tells a new save from an
 * overwrite by whether the field is empty. From there the save goes to the writer for its place,
 * with isSaving blocking a second save until the first has ended. Cloud requests answer through
 * callbacks, while online and local saves finish within the call. Create must run first, and the
 * owner then supplies world, the boxes and close.
 */
#include "ui/UISettingsHelper.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/UILayout.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "saves/SaveFiles.h"
#include "ui/SavedGameRows.h"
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
using vardo::Session;

namespace {

constexpr glm::vec2 kPanel{820, 560};
constexpr float kListWidth = 460;
// The column starts 6 in from the left of the list, so a row of 460 - 20 = 440 ends at 446 and
// leaves 14 free on the right.
constexpr glm::vec2 kRow{kListWidth - 20, kSavedGameRowHeight};
// Long enough for the proposed names, short enough for every file system.
constexpr int kNameCharacters = 60;

// The session's mode decides the file extension, the rows that are listed and the writer used, so
// these three have to change together.
bool InNetworkGame() { return Session().netGameLocation != net::NetGameLocationEnum::Standalone; }

std::string Extension() { return InNetworkGame() ? ".vdxn" : ".vardo"; }

// Paths are set up on first use. SaveUnderName appends the file name straight to this string, so
// the folder must end with a separator.
const std::string& SavedGameFolder() {
  if (Global::savedGameFolder.empty()) Global::InitPaths();
  return Global::savedGameFolder;
}

// Strips spaces only, at both ends; tabs and inner spaces stay. For "  my game " the first kept
// index is 2 and the last is 8, so 8 - 2 + 1 = 7 characters remain: "my game". Text made of spaces
// alone gives an empty string, which callers must refuse.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Fills in the first "{0}" of a translated text. A translation without the mark comes back
// unchanged.
std::string WithName(std::string text, const std::string& name) {
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
  return text;
}

}  // namespace

// ---- Rows ----

void SaveGameInfoHelper::SetSavedGameInfo(std::shared_ptr<SaveGameInfo> sgi) {
  // The entry must not be null, since its fields are read at once.
  gameInfo = std::move(sgi);
  if (backgroundToggleObject) backgroundToggleObject->SetActive(!gameInfo->isFolder);
  if (txtFileName) txtFileName->text = gameInfo->title;
}

void SaveGameInfoHelper::Select() {
  // The listener calls this for a row turned off as well, for instance when the group moves the
  // choice to another row. Only the row that is now on may go further, or the old row would take
  // the selection back.
  if (!toggle || !toggle->isOn() || !gameInfo) return;
  // A folder is opened instead of selected, so the saved game chosen earlier and the buttons stay
  // as they are.
  if (gameInfo->isFolder) {
    if (gameInfo->filePlace == FilePlaceEnum::DropBox && uiSettings) uiSettings->OpenDropBoxFolder(*gameInfo);
    return;
  }
  if (!uiSettings) return;
  if (uiSettings->buttonLoadGame) uiSettings->buttonLoadGame->interactable = true;
  if (uiSettings->buttonSaveGame) uiSettings->buttonSaveGame->interactable = true;
  Session().savedGameSelected = gameInfo;
  // An empty name makes the save button write over the chosen entry.
  if (uiSettings->inputNewName) uiSettings->inputNewName->SetText("");
  if (txtFileSelected) txtFileSelected->text = gameInfo->title;
}

// ---- The panel ----

UISettingsHelper* UISettingsHelper::Create(engine::GameObject& canvas) {
  namespace eui = engine::ui;
  // Handlers capture the raw self pointer, so the panel's controls must not outlive this
  // component.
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
  // The right column starts at 60 + 460 = 520 and is 820 - 520 - 30 = 270 wide, which keeps a
  // margin of 30 at the panel's edge.
  const float width = kPanel.x - x - 30;
  // Puts a caption at y and its slider 32 below. Music's caption is at 62 and its slider runs from
  // 94 to 124, which leaves 16 before the Sound caption at 140; a new slider should keep the step
  // of 78.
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
  self->btnLocal = build::AddButton(panel, "btnLocalSavedGames", {x, 300}, {width, 40}, Tr("This device"));
  self->btnLocal->onClick.AddListener([self] { self->ShowLocalSavedGames(); });
  self->btnDropBox = build::AddButton(panel, "btnDropBox", {x, 350}, {width, 40}, "DropBox");
  self->btnDropBox->onClick.AddListener([self] { self->OpenDropBox(); });
  self->btnTarnwick = build::AddButton(panel, "btnTarnwick", {x, 400}, {width, 40}, "Tarnwick");
  self->btnTarnwick->onClick.AddListener([self] { self->OpenTarnwick(); });
  build::AddButton(panel, "btnCloseSettings", {kPanel.x - 160, kPanel.y - 60}, {130, 40}, Tr("Close"))
      ->onClick.AddListener([self] {
        // Looked up at the click, because the owner assigns close only after Create has returned.
        if (self->close) self->close();
      });
  // Hidden last, once all controls exist; the first showing then runs Start.
  panel.SetActive(false);
  return self;
}

// Takes the offered places afresh on each call, so Init can run it at every opening. The cloud
// button needs only the offer, since pressing it starts the linking, whereas the online button
// also needs a login. That is why the online button may read "Online" and still be disabled.
void UISettingsHelper::UpdatePlaceButtons() {
  const RemotePlaces* places = RemotePlaces::current;
  const bool cloud = places && places->CloudOffered();
  const bool online = places && places->OnlineOffered();
  if (btnDropBox) {
    build::Caption(*btnDropBox)->text = cloud ? std::string("DropBox") : Tr("Not connected");
    btnDropBox->interactable = cloud;
    if (Global::buildForXiaomi) btnDropBox->SetActive(false);
  }
  if (btnTarnwick) {
    build::Caption(*btnTarnwick)->text = online ? Tr("Online") : Tr("Not connected");
    // The online saved games are the logged-in user's.
    btnTarnwick->interactable = online && places->OnlineConnected();
  }
}

void UISettingsHelper::Start() {
  UpdatePlaceButtons();
  if (!Session().worldParam) return;
  // The stored values are shown, not stored again.
  const auto& p = *Session().worldParam;
  if (sliderMusic) sliderMusic->SetValueWithoutNotify(p.musicVolume);
  if (sliderSound) sliderSound->SetValueWithoutNotify(p.soundVolume);
  // The stored level is turned back into a slider position. A level that matches no position
  // leaves the slider where it is.
  if (const auto step = settings::AntiAliasingStep(p.antiAliasing); step && sliderAntiAliasing)
    sliderAntiAliasing->SetValueWithoutNotify(static_cast<float>(*step));
}

void UISettingsHelper::Init() {
  // A login or a link made since the last opening counts.
  UpdatePlaceButtons();
  ShowLocalSavedGames();
  isSaving = false;
  // The selection belongs to the session and outlives the panel. Without this reset, saving with
  // an empty name could write over an entry chosen in an earlier opening.
  Session().savedGameSelected.reset();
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

// The value is the slider's position, a whole number up to 3, and not the anti-aliasing level
// itself; Start makes the opposite conversion.
void UISettingsHelper::SetAntiAliasing(float value) {
  if (!settings::SetAntiAliasing(value)) SettingsNotSaved();
}

// Leaves nothing to save under or over, hence both buttons go off. The local listing then proposes
// a name and turns saving on again; the cloud and online listings leave it off until a name is
// typed or a row chosen. The log line and the session's selection are not touched.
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
  helper->toggle = build::Add<eui::Toggle>(row->gameObject(), "toggleSavedGame", {0, (kRow.y - 28) / 2}, {28, 28});
  helper->backgroundToggleObject = &helper->toggle->gameObject();
  auto* button = build::AddButton(row->gameObject(), "btnSavedGame", {36, 0}, {kRow.x - 36, kRow.y});
  helper->txtFileName = build::Caption(*button);
  // The panel's log line doubles as the display of the chosen title.
  helper->txtFileSelected = txtLog;
  helper->uiSettings = this;
  // The pointer is moved into the helper here, so the lines below must read helper->gameInfo and
  // no longer info.
  helper->SetSavedGameInfo(std::move(info));
  AddSavedGameDetail(*button, *helper->gameInfo);
  helper->toggle->onValueChanged.AddListener([helper](bool) { helper->Select(); });
  // Folders stay out of the group: choosing one opens it.
  if (!helper->gameInfo->isFolder) helper->toggle->SetGroup(toggleGroup);
  // The title chooses its row too, again when it is already chosen.
  button->onClick.AddListener([helper] {
    // Turning the toggle on reaches Select through its listener. A toggle that is already on has
    // no change to report, so Select is called directly; this lets a folder whose listing failed
    // be opened again.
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
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(SavedGameFolder(), ec))
      if (entry.path().extension() == ".vdxn") files.push_back(entry.path());
    // Directory iteration has no guaranteed order, so the paths are sorted to keep the rows stable
    // between openings.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      rows.push_back(std::make_shared<SaveGameInfo>(file.string(), file.filename().string()));
  } else {
    Global::LoadSavedGamesInfo();
    // This copies the shared pointers, so moving them out of rows below leaves the global list
    // intact.
    rows = Global::savedGames;
  }
  // Moving the pointers out empties the elements but not the vector, so rows.empty() below still
  // tells whether anything was listed.
  for (auto& info : rows) AddRow(std::move(info));
  if (rows.empty()) {
    if (txtLog) txtLog->text = Tr("Folder is empty");
  } else if (lstSavedGamesObject) {
    engine::ui::RebuildLayouts(*lstSavedGamesObject);
  }
  // This has to come after ClearSavedGameList, which blanks the field. With a name in place the
  // save button can be enabled at once, and saving makes a new local file unless the user picks a
  // row.
  if (inputNewName)
    inputNewName->SetText(ProposedName(Session().userPlayer, saves::LocalDate(), Session().turnNumber));
  if (buttonSaveGame) buttonSaveGame->interactable = true;
  currentFilePlace = FilePlaceEnum::Local;
}

// A null player, a null civilization or an empty civilization name drops the prefix. Civilization
// "Tarn" on turn 12 gives "Tarn - ", the date, then " - (12)".
std::string UISettingsHelper::ProposedName(const game::Player* user, const std::string& date, int turn) {
  std::string name;
  if (user && user->civilization && !user->civilization->name.empty())
    name = user->civilization->name + " - ";
  return name + date + " - (" + std::to_string(turn) + ")";
}

// Runs when editing ends, not at each key. Spaces alone enable the button too; they are refused
// later, when the name is trimmed for saving.
void UISettingsHelper::EndEnterNewName() {
  if (buttonSaveGame && inputNewName) buttonSaveGame->interactable = !inputNewName->text().empty();
}

// The message box shows the text for a while, and the log line keeps it readable afterwards.
void UISettingsHelper::Report(const std::string& text) {
  if (txtLog) txtLog->text = text;
  if (messageBox) messageBox->ShowMessage(text, 2, false, nullptr);
}

// A linked account goes straight to the listing. Otherwise authorization is started and the input
// box asks for the code; its ok runs GetTokenForDropBox, and a successful link leads to the same
// listing.
void UISettingsHelper::OpenDropBox() {
  RemotePlaces* places = RemotePlaces::current;
  if (!places || !places->CloudOffered()) {
    Report(Tr("Not connected"));
    return;
  }
  if (places->CloudLinked()) {
    if (txtLog) txtLog->text = Tr("Get Files ...");
    ListDropBoxFolder("");
    return;
  }
  if (txtLog) txtLog->text = Tr("Linking ...");
  places->CloudAuthorize();
  if (inputBox)
    inputBox->Show("Paste the code from DropBox here :", true, UIInputBoxHelper::InputBoxTypeEnum::OkCancel, "",
                   Session().gameState, "", [this] { GetTokenForDropBox(); }, nullptr, nullptr, nullptr);
}

void UISettingsHelper::GetTokenForDropBox() {
  RemotePlaces* places = RemotePlaces::current;
  if (!places || !inputBox || !inputBox->inputField) return;
  // Both answers capture this, so the panel must still exist when the cloud client calls back.
  places->CloudLink(
      inputBox->inputField->text(), [this] { DropBoxLink_Success(); },
      [this](const std::string& e) { DropBoxLink_Failure(e); });
}

void UISettingsHelper::DropBoxLink_Success() {
  if (txtLog) txtLog->text = Tr("Link Success");
  ListDropBoxFolder("");
}

void UISettingsHelper::DropBoxLink_Failure(const std::string& error) {
  if (txtLog) txtLog->text = Tr("Link Failure : ") + error;
  Global::WriteLog("DropBoxLink Failure : " + error);
}

void UISettingsHelper::OpenDropBoxFolder(const SaveGameInfo& info) {
  if (txtLog) txtLog->text = Tr("Get Files ...");
  ListDropBoxFolder(info.path);
}

void UISettingsHelper::ListDropBoxFolder(const std::string& path) {
  RemotePlaces* places = RemotePlaces::current;
  if (!places) return;
  // The client hands back the path it listed, and the success handler uses that one, so nothing
  // about the request has to be remembered here.
  places->CloudList(
      path, [this](const std::vector<CloudEntry>& entries, const std::string& listed) {
        DropBoxFolder_Success(entries, listed);
      },
      [this](const std::string& e) { DropBoxFolder_Failure(e); });
}

void UISettingsHelper::DropBoxFolder_Success(const std::vector<CloudEntry>& folder, const std::string& path) {
  ClearSavedGameList();
  if (folder.empty()) {
    // Uploads keep going to the folder listed before.
    if (txtLog) txtLog->text = Tr("Folder is empty");
  } else {
    if (txtLog) txtLog->text = path;
    // Later uploads go to this folder. It is set even when none of the folder's entries yields a
    // row, so a first save can be put there.
    currentPath = path;
    // The extension is passed without its dot here, unlike the result of Extension().
    const auto rows = CloudRows(folder, InNetworkGame() ? "vdxn" : "vardo");
    for (const auto& info : rows) AddRow(info);
    if (rows.empty() && txtLog) txtLog->text = Tr("Folder is empty");
    if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
  }
  currentFilePlace = FilePlaceEnum::DropBox;
}

// The rows, currentPath and currentFilePlace keep their values, so saving still goes to the place
// whose list is on screen.
void UISettingsHelper::DropBoxFolder_Failure(const std::string& error) {
  if (txtLog) txtLog->text = "Folder Failure : " + error;
  Global::WriteLog("DropBoxFolder Failure : " + error);
}

void UISettingsHelper::OpenTarnwick() {
  RemotePlaces* places = RemotePlaces::current;
  if (!places || !places->OnlineConnected()) return;
  std::vector<OnlineSavedGame> games;
  // The call waits for the answer and fills games directly. It comes before the list is cleared,
  // so a failure leaves the old rows and place in use.
  if (places->OnlineSavedGames(games) != 200) {
    if (messageBox) messageBox->ShowMessage(Tr("Error"), 2, true, nullptr);
    return;
  }
  ClearSavedGameList();
  // games must be tested before the next statement moves it away.
  if (txtLog) txtLog->text = games.empty() ? Tr("Folder is empty") : std::string();
  for (const auto& info : OnlineRows(std::move(games))) AddRow(info);
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
  currentFilePlace = FilePlaceEnum::Tarnwick;
}

// A typed name means a new save in the place now listed; an empty field means writing over the
// selected entry. With the cloud listed in a standalone game, typing "  my game " uploads "my
// game.vardo" with the title "my game".
void UISettingsHelper::SaveGame() {
  if (isSaving || !world) return;
  const std::string typed = inputNewName ? inputNewName->text() : std::string();
  FilePlaceEnum place = currentFilePlace;
  const std::shared_ptr<SaveGameInfo> selected = Session().savedGameSelected;
  if (typed.empty()) {
    if (!selected) return;
    // An overwrite follows the entry to its own place, whatever list is showing.
    place = selected->filePlace;
  }
  // Within the cases an empty typed implies a non-null selected, because of the return above; the
  // dereferences rely on it.
  switch (place) {
    case FilePlaceEnum::Local:
      if (typed.empty())
        Write(selected->fileName, selected->title);
      else
        SaveUnderName(typed);
      break;
    case FilePlaceEnum::DropBox:
      if (typed.empty())
        SaveToDropBox(selected->fileName, selected->title);
      else if (!saves::IsPlainFileName(Trimmed(typed)))
        Report(Tr("SaveNameRefused"));  // spaces alone would upload a file named ".vardo"
      else
        SaveToDropBox(Trimmed(typed) + Extension(), Trimmed(typed));
      break;
    case FilePlaceEnum::Tarnwick:
      if (typed.empty()) {
        // An entry whose id cannot be read is not written over.
        if (const auto id = OnlineId(*selected)) SaveToTarnwick(selected->title, id);
      } else if (Trimmed(typed).empty()) {
        Report(Tr("SaveNameRefused"));
      } else {
        SaveToTarnwick(Trimmed(typed), std::nullopt);
      }
      break;
    case FilePlaceEnum::OneDrive:
      break;
  }
}

void UISettingsHelper::SaveToDropBox(const std::string& file, const std::string& title) {
  RemotePlaces* places = RemotePlaces::current;
  if (!places || !places->CloudLinked()) return Report(Tr("Not connected"));
  // From here every way out must clear isSaving, or SaveGame would ignore all later presses. The
  // catch block does so for a failed write, and the two upload answers do so for the rest.
  isSaving = true;
  if (messageBox) messageBox->ShowMessage(Tr("Saving ..."), 1000, false, nullptr);
  std::string written;
  try {
    // Typed names were checked by SaveGame, so this covers the file name of a selected entry.
    // Throwing inside the try lets the catch below report the refusal and release isSaving.
    if (!saves::IsPlainFileName(file)) throw std::runtime_error(Tr("SaveNameRefused"));
    // The exchange folder's copy is sent; the saved games of this device stay as they are.
    if (InNetworkGame()) {
      written = Global::savedGameTempDropBoxFolder + file;
      saves::SaveNetGame(*world, fs::path(written));
    } else {
      // Here the writer gets a bare file name and returns the path of the file it wrote, which is
      // what the upload reads.
      written = saves::SaveGame(*world, file, title, FilePlaceEnum::DropBox);
    }
  } catch (const std::exception& e) {
    if (txtLog) txtLog->text = e.what();
    if (messageBox) messageBox->ShowMessage(std::string("Error : ") + e.what(), 2, false, nullptr);
    Global::WriteLog(std::string("Savint DropBox Error : ") + e.what());
    isSaving = false;
    return;
  }
  // With currentPath "/saves" and file "my game.vardo" the target is "/saves/my game.vardo".
  places->CloudUpload(
      written, currentPath + "/" + file, [this] { DropBoxUpload_Success(); },
      [this](const std::string& e) { DropBoxUpload_Failure(e); });
}

void UISettingsHelper::DropBoxUpload_Success() {
  isSaving = false;
  if (close) close();
  if (messageBox) messageBox->Hide();
}

// The panel stays open, so the user can try again or choose another place.
void UISettingsHelper::DropBoxUpload_Failure(const std::string& error) {
  isSaving = false;
  if (txtLog) txtLog->text = error;
  if (messageBox) messageBox->ShowMessage("Error : " + error, 2, false, nullptr);
  Global::WriteLog("DropBoxUpload Failure : " + error);
}

void UISettingsHelper::SaveToTarnwick(const std::string& name, std::optional<int32_t> id) {
  RemotePlaces* places = RemotePlaces::current;
  // The login may have gone since the panel opened.
  if (!places || !places->OnlineConnected()) return Report(Tr("Not connected"));
  // Must come before isSaving is set, since this return does not clear it.
  if (name.empty()) return;
  isSaving = true;
  // Stays 0 when an exception skips the request, so a failed write ends in the same error message
  // as a refused request.
  int status = 0;
  try {
    std::string game;
    if (InNetworkGame()) {
      game = saves::SaveNetGame(*world, std::nullopt);
    } else {
      // A standalone game reaches the service by way of a file: it is written, its content read
      // back, and the file removed. The error code keeps a failed removal from stopping the
      // upload. A network game is returned as content directly.
      const std::string written = saves::SaveGame(*world, "", name, FilePlaceEnum::Tarnwick);
      game = saves::GetSavedGameContent(written);
      std::error_code ec;
      fs::remove(written, ec);
    }
    // With an id the existing entry is replaced; without one a new entry is made.
    status = id ? places->OnlineUpdateSavedGame(*id, name, game) : places->OnlineCreateSavedGame(name, game);
  } catch (const std::exception& e) {
    Global::WriteLog(std::string("SavingTarnwick Error : ") + e.what());
  }
  isSaving = false;
  if (status == 200) {
    if (close) close();
    return;
  }
  if (messageBox) messageBox->ShowMessage(Tr("Error"), 2, true, nullptr);
}

void UISettingsHelper::SaveUnderName(const std::string& typed) {
  const std::string name = Trimmed(typed);
  if (!saves::IsPlainFileName(name)) {
    Report(Tr("SaveNameRefused"));
    return;
  }
  const std::string file = SavedGameFolder() + name + Extension();
  std::error_code ec;
  // If the check itself fails, exists returns false and the save goes on without the question.
  if (inputBox && fs::exists(file, ec)) {
    // The answer comes after this method has returned, so the lambda holds its own copies of file
    // and name.
    inputBox->Show(
        WithName(Tr("SaveGameExists"), name), false, UIInputBoxHelper::InputBoxTypeEnum::YesNo, "",
        Session().gameState, "", nullptr, nullptr, [this, file, name] { Write(file, name); }, nullptr);
    return;
  }
  Write(file, name);
}

void UISettingsHelper::Write(const std::string& file, const std::string& title) {
  // Checked again because a yes in the question box calls this directly, without passing through
  // SaveGame's own check.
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

// Releases isSaving and leaves the panel open, so the same save can be tried again.
void UISettingsHelper::SaveFailed(const std::string& message) {
  if (txtLog) txtLog->text = message;
  if (messageBox) messageBox->ShowMessage("Error : " + message, 2, false, nullptr);
  Global::WriteLog("SavingLocal Error : " + message);
  isSaving = false;
}

}  // namespace tarnwick::shared::ui
