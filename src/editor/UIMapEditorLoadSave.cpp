/*
 * Lists the custom maps of this device, of a DropBox folder or of the online service, loads one
 * into the map editor and writes the drawing back. Create builds the panel hidden, Show opens it
 * on the local maps, and a listing fills the rows and sets currentFilePlace. Selecting a row
 * stores its entry in the Session, where LoadMap and SaveMap find it; a typed name takes
 * precedence over that entry when saving. Maps going to or coming from a remote place pass through
 * a file in the exchange folder, because the editor loads and saves by path. While isSaving is
 * set, SaveMap refuses to start again.
 */
#include "editor/UIMapEditorLoadSave.h"

#include <algorithm>
#include <filesystem>

#include "editor/HexMapEditor.h"
#include "engine/Paths.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UILayout.h"
#include "model/Global.h"
#include "saves/SaveFiles.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::hex {

namespace fs = std::filesystem;
namespace eui = engine::ui;
namespace build = ui::build;
using build::Tr;
using game::FilePlaceEnum;
using game::SaveGameInfo;
using ui::RemotePlaces;
using ui::UIInputBoxHelper;
using vardo::Global;
using vardo::Session;

namespace {

// Docked on the right under the tool bar: the drawing stays in sight on the left.
constexpr glm::vec2 kPanel{610, 646};
// The left edge falls at 1280 - 610 - 6 = 664, which leaves the drawing the 664 units to its left;
// the bottom edge is at 68 + 646 = 714 of 720.
constexpr glm::vec2 kPanelAt{1280 - kPanel.x - 6, 68};
constexpr float kInner = kPanel.x - 40;
// 570 - 20 = 550 wide; AddRow divides this width between the title and its two buttons.
constexpr glm::vec2 kRow{kInner - 20, 38};
constexpr int kNameCharacters = 40;
// With the dot, as std::filesystem's extension() returns it; CloudRows is given the same ending
// without the dot.
constexpr const char* kMapExtension = ".vdxmap";
// The file a map sent to or fetched from the online service passes through.
constexpr const char* kOnlineExchangeFile = "Tarnwick.vdxmap";

// Cuts spaces only, not tabs. For "  my map " the first other character is at 2 and the last at 7,
// so 6 characters remain: "my map". Text of nothing but spaces gives an empty string, which the
// callers treat as no name.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The exchange folder, made when missing.
std::string ExchangeFolder() {
  // The paths may not have been set up yet when the first exchange happens. The callers append a
  // file name directly to the result, so the stored folder has to end in a separator. A folder
  // that cannot be made is not reported here; the write that follows fails instead.
  if (Global::savedGameTempDropBoxFolder.empty()) Global::InitPaths();
  std::error_code ec;
  fs::create_directories(Global::savedGameTempDropBoxFolder, ec);
  return Global::savedGameTempDropBoxFolder;
}

// Null when no remote places are set, so callers test it before use.
RemotePlaces* Places() { return RemotePlaces::current; }

// True also implies that Places() is not null; the code that has checked this calls through
// Places() without another test.
bool OnlineConnected() { return Places() && Places()->OnlineConnected(); }

}  // namespace

// ---- Rows ----

void SaveMapInfoHelper::SetSavedGameInfo(std::shared_ptr<SaveGameInfo> sgi) {
  // Fits the row to its entry by removing the buttons that do not apply: only online entries keep
  // Rename, and folders lose Delete. AddRow sets the button pointers before calling this, and the
  // entry must not be null.
  gameInfo = std::move(sgi);
  if (imgIcon) imgIcon->color = gameInfo->isFolder ? engine::Color{0.85f, 0.68f, 0.30f, 1} : build::kRowColor;
  if (txtFileName) txtFileName->text = gameInfo->isFolder ? "[" + gameInfo->title + "]" : gameInfo->title;
  if (gameInfo->filePlace == FilePlaceEnum::Tarnwick) {
    if (txtRename) txtRename->text = Tr("Rename");
  } else if (btnRename) {
    // The pointers are cleared along with the object, because ShowSearchResults looks at them
    // again after the row is built.
    scene().DestroyImmediate(btnRename);
    btnRename = nullptr;
    txtRename = nullptr;
  }
  if (gameInfo->isFolder && btnDelete) {
    scene().DestroyImmediate(btnDelete);
    btnDelete = nullptr;
  }
}

void SaveMapInfoHelper::Select() {
  if (!gameInfo || !uiSettings) return;
  if (gameInfo->isFolder) {
    // Opening a folder replaces the rows, this one included, so nothing of the row is used after
    // the call.
    if (gameInfo->filePlace == FilePlaceEnum::DropBox) uiSettings->OpenDropBoxFolder(*gameInfo);
    return;
  }
  if (uiSettings->buttonLoadGame) uiSettings->buttonLoadGame->interactable = true;
  if (uiSettings->buttonSaveGame) uiSettings->buttonSaveGame->interactable = true;
  // An empty name makes the save button write over the chosen map.
  if (uiSettings->inputNewName) uiSettings->inputNewName->SetText("");
  uiSettings->Log(gameInfo->title);
  // Session holds a shared pointer, so the chosen entry lives on when the list and its rows are
  // cleared.
  Session().savedGameSelected = gameInfo;
}

// Only asks for the name; the renaming itself happens in NameEntered, once the box is confirmed.
// Entries of other places are ignored.
void SaveMapInfoHelper::Rename() {
  if (!gameInfo || gameInfo->filePlace != FilePlaceEnum::Tarnwick || !uiSettings || !uiSettings->inputBox) return;
  uiSettings->inputBox->Show(Tr("Enter a name :"), true, UIInputBoxHelper::InputBoxTypeEnum::OkCancel, "",
                             Global::GameStateEnum::Nothing, gameInfo->fileName, [this] { NameEntered(); },
                             nullptr, nullptr, nullptr);
}

void SaveMapInfoHelper::NameEntered() {
  if (!uiSettings || !uiSettings->inputBox || !uiSettings->inputBox->inputField) return;
  const std::string name = Trimmed(uiSettings->inputBox->inputField->text());
  // The connection is tested again, since it may have ended while the box was open. A blank name
  // or a lost connection leaves the entry as it was, without a message.
  if (name.empty() || !OnlineConnected()) return;
  const auto id = ui::OnlineId(*gameInfo);
  // The service is asked first and the row changed only after its 200, so the list does not show a
  // name the service refused. An entry without a readable id falls through to the error below.
  if (id && Places()->OnlinePatchMap(*id, name) == 200) {
    if (txtFileName) txtFileName->text = name;
    gameInfo->fileName = name;
    gameInfo->title = name;
    if (uiSettings->messageBox) uiSettings->messageBox->ShowMessage(Tr("Success"), 2, false, nullptr);
    return;
  }
  uiSettings->Log(Tr("Error"));
}

// Asks before anything is removed; DeleteConfirmed runs only from the box's answer. Folders are
// refused here as well, although their rows have no Delete button.
void SaveMapInfoHelper::Delete() {
  if (!gameInfo || gameInfo->isFolder || !uiSettings || !uiSettings->inputBox) return;
  uiSettings->inputBox->Show(Tr("Are you sure you want to delete the file") + " " + gameInfo->title, false,
                             UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", Global::GameStateEnum::Nothing, "",
                             nullptr, nullptr, [this] { DeleteConfirmed(); }, nullptr);
}

// Each place has its own way to delete, but the row goes only after the place reports success.
// Forget is called on this very row, which works because it destroys the row at the end of the
// frame and not at once.
void SaveMapInfoHelper::DeleteConfirmed() {
  if (!gameInfo || !uiSettings) return;
  ui::UIMessageBoxHelper* box = uiSettings->messageBox;
  switch (gameInfo->filePlace) {
    case FilePlaceEnum::Tarnwick: {
      const auto id = ui::OnlineId(*gameInfo);
      if (id && OnlineConnected() && Places()->OnlineDeleteMap(*id) == 200) {
        uiSettings->Forget(*this);
      } else if (box) {
        box->ShowMessage(Tr("Error"), 2, false, nullptr);
      }
      return;
    }
    case FilePlaceEnum::DropBox: {
      if (!Places()) return;
      // Only an entry the service took away leaves the list.
      bool deleted = false;
      // The first callback writes to the local flag by reference and the flag is read right after
      // the call, so CloudDelete has to call back before it returns.
      Places()->CloudDelete(
          gameInfo->path, [&deleted] { deleted = true; },
          [box](const std::string& error) {
            Global::WriteLog("DropBoxDeleteMap Failure : " + error);
            if (box) box->ShowMessage(Tr("CloudDeleteFailed"), 4, false, nullptr);
          });
      if (deleted) uiSettings->Forget(*this);
      return;
    }
    case FilePlaceEnum::Local: {
      // A file already gone leaves the list too.
      std::error_code ec;
      // fs::remove sets ec only for a real failure; for a missing file it returns false and leaves
      // ec clear.
      fs::remove(gameInfo->fileName, ec);
      if (ec) {
        if (box) box->ShowMessage("Error : " + ec.message(), 4, false, nullptr);
        return;
      }
      uiSettings->Forget(*this);
      return;
    }
    case FilePlaceEnum::OneDrive:
      return;
  }
}

// ---- The panel ----

UIMapEditorLoadSave* UIMapEditorLoadSave::Create(engine::GameObject& canvas, HexMapEditor& editor) {
  // Everything is built once, in code, and then only shown, hidden and refilled. The handlers
  // capture self, so they are tied to the life of this panel. Later children lie over earlier
  // ones, which is why the search comes after the list and the boxes after the panel.
  auto* root = build::Add<eui::Widget>(canvas, "uiLoadSave", kPanelAt, kPanel);
  engine::GameObject& panel = root->gameObject();
  auto* self = panel.AddComponent<UIMapEditorLoadSave>();
  self->mapEditor = &editor;
  build::AddBlocker(panel, "panelBackground")->color.a = 0.2f;
  build::AddFace(panel, kPanel);
  build::AddLabel(panel, "txtLoadSaveTitle", {20, 12}, {kInner, 36}, 24, build::kTitleColor)->text =
      Tr("Custom maps");

  // The places along the top.
  const float placeWidth = (kInner - 3 * 8) / 4;
  float x = 20;
  // Puts the place buttons side by side: each is (570 - 24) / 4 = 136.5 wide and x moves on by
  // 144.5, so the fourth ends at 590, the panel's inner right edge. The member pointer lets one
  // listener serve all the handlers.
  auto place = [&](const char* name, const std::string& caption, void (UIMapEditorLoadSave::*handler)()) {
    eui::Button* b = build::AddButton(panel, name, {x, 56}, {placeWidth, 40}, caption);
    b->onClick.AddListener([self, handler] { (self->*handler)(); });
    x += placeWidth + 8;
    return b;
  };
  self->btnLocal = place("btnLocalMaps", Tr("This device"), &UIMapEditorLoadSave::ShowLocalMaps);
  self->btnDropBox = place("btnDropBox", "DropBox", &UIMapEditorLoadSave::OpenDropBox);
  self->btnTarnwick = place("btnTarnwick", Tr("Online"), &UIMapEditorLoadSave::OpenTarnwick);
  self->btnSearchOnlineMaps = place("btnSearchOnlineMaps", Tr("Online maps"), &UIMapEditorLoadSave::ShowSearch);

  // The maps of the place, the log under them.
  build::AddLabel(panel, "txtMapsKey", {20, 108}, {kInner, 26}, 17)->text = Tr("Saved maps");
  build::AddWell(panel, "lstSavedGamesWell", {20, 136}, {kInner, 262});
  auto* view = build::Add<eui::ScrollView>(panel, "scrollSavedGames", {20, 136}, {kInner, 262});
  auto* column = build::AddColumn(view->gameObject(), "lstSavedGamesObject", {6, 6}, kRow.x, 6);
  view->content = &column->gameObject();
  self->listView_ = &view->gameObject();
  self->lstSavedGamesObject = &column->gameObject();
  self->txtLog = build::AddLabel(panel, "txtLog", {20, 404}, {kInner, 28}, 17, build::kTitleColor);

  // Who may see a map sent to the online service.
  auto* visibility = build::Add<eui::Widget>(panel, "panelMapVisibility", {20, 440}, {kInner, 32});
  visibility->raycastTarget = false;
  self->panelMapVisibility = &visibility->gameObject();
  build::AddLabel(*self->panelMapVisibility, "txtVisibility", {0, 3}, {130, 26}, 16)->text = Tr("Visibility");
  auto* group = self->panelMapVisibility->AddComponent<eui::ToggleGroup>();
  float tx = 136;
  // The toggles stand at 136, 280 and 424; each label begins 36 after its box and is 100 wide,
  // which leaves 8 before the next toggle. The group keeps the choices exclusive.
  for (auto [field, name, key] : {std::tuple{&UIMapEditorLoadSave::cboPrivate, "cboPrivate", "Private"},
                                  {&UIMapEditorLoadSave::cboShared, "cboShared", "Shared"},
                                  {&UIMapEditorLoadSave::cboFree, "cboFree", "Free"}}) {
    auto* toggle = build::Add<eui::Toggle>(*self->panelMapVisibility, name, {tx, 2}, {28, 28});
    toggle->SetGroup(group);
    build::AddLabel(*self->panelMapVisibility, std::string(name) + "Label", {tx + 36, 3}, {100, 26}, 16)->text =
        Tr(key);
    self->*field = toggle;
    tx += 144;
  }
  // A choice is set from the start, so ChosenVisibility gives 1 until the user picks another.
  self->cboPrivate->SetIsOnWithoutNotify(true);

  // The name to save under, and the two actions.
  build::AddLabel(panel, "txtNameKey", {20, 484}, {kInner, 26}, 16)->text = Tr("Map name");
  self->inputNewName = build::Add<eui::InputField>(panel, "inputMapName", {20, 514}, {kInner - 260, 36});
  self->inputNewName->characterLimit = kNameCharacters;
  self->inputNewName->onEndEdit.AddListener([self](const std::string&) { self->EndEnterNewName(); });
  // Save spans 342 to 462 and Load 470 to 590, flush with the list's right edge; the name field
  // ends before them at 330.
  self->buttonSaveGame = build::AddButton(panel, "btnSaveMap", {kInner - 228, 512}, {120, 40}, Tr("Save"));
  self->buttonSaveGame->onClick.AddListener([self] { self->SaveMap(); });
  self->buttonLoadGame = build::AddButton(panel, "btnLoadMap", {kInner - 100, 512}, {120, 40}, Tr("Load"));
  self->buttonLoadGame->onClick.AddListener([self] { self->LoadMap(); });

  auto* close = build::AddButton(panel, "btnCloseLoadSave", {kPanel.x - 150, kPanel.y - 58}, {130, 40}, Tr("Close"));
  close->onClick.AddListener([self] { self->Hide(); });
  // The panel is modal: while it is open it holds the input, and SlideDrawing counts on the camera
  // staying put during that time.
  eui::SetLayer(panel, eui::Layer::Modal, close);

  // The free-map search, in the list's place while it is open.
  auto* search = build::Add<eui::Widget>(panel, "panelSearch", {20, 136}, {kInner, 262});
  self->panelSearch = &search->gameObject();
  build::AddFace(*self->panelSearch, {kInner, 262})->color = build::kRowColor;
  build::AddLabel(*self->panelSearch, "txtSearchTitle", {16, 10}, {kInner - 32, 30}, 20, build::kTitleColor)->text =
      Tr("Online maps");
  build::AddLabel(*self->panelSearch, "txtSearchKey", {16, 50}, {kInner - 32, 26}, 16)->text = Tr("Map name");
  self->txtSearchMapName =
      build::Add<eui::InputField>(*self->panelSearch, "txtSearchMapName", {16, 80}, {kInner - 32, 36});
  self->txtSearchMapName->characterLimit = kNameCharacters;
  build::AddButton(*self->panelSearch, "btnHideSearch", {16, 160}, {180, 40}, Tr("Cancel"))
      ->onClick.AddListener([self] { self->HideSearch(); });
  build::AddButton(*self->panelSearch, "btnSearchFreeMaps", {kInner - 196, 160}, {180, 40}, Tr("Search"))
      ->onClick.AddListener([self] { self->SearchFreeMaps(); });
  // Hidden until ShowSearch, which swaps it with the list that has the same rectangle.
  self->panelSearch->SetActive(false);

  // The boxes of the panel's outcomes and questions, over it.
  self->messageBox = ui::UIMessageBoxHelper::Create(canvas);
  // Low on the left: neither the panel's rows nor the middle of the drawing lie under it.
  if (auto* box = self->messageBox->gameObject().GetComponent<eui::Widget>())
    box->anchoredPosition = {(kPanelAt.x - box->size.x) / 2, 720 - box->size.y - 20};
  self->inputBox = UIInputBoxHelper::Create(canvas);
  panel.SetActive(false);
  return self;
}

// Sets captions and buttons from what the remote places offer at this moment. Show calls it, so a
// login that changes while the panel is open appears at the next opening.
void UIMapEditorLoadSave::UpdatePlaceButtons() {
  const RemotePlaces* places = Places();
  const bool cloud = places && places->CloudOffered();
  const bool online = places && places->OnlineOffered();
  // Offered and connected differ: with the service offered but nobody logged in, the buttons keep
  // their normal captions yet cannot be pressed, and the visibility choice is hidden.
  const bool connected = online && places->OnlineConnected();
  if (btnDropBox) {
    build::Caption(*btnDropBox)->text = cloud ? std::string("DropBox") : Tr("Not connected");
    btnDropBox->interactable = cloud;
    if (Global::buildForXiaomi) btnDropBox->SetActive(false);
  }
  for (auto [button, caption] : {std::pair{btnTarnwick, "Online"}, {btnSearchOnlineMaps, "Online maps"}}) {
    if (!button) continue;
    build::Caption(*button)->text = online ? Tr(caption) : Tr("Not connected");
    // The online maps are the logged-in user's, and the search needs a login too.
    button->interactable = connected;
  }
  if (panelMapVisibility) panelMapVisibility->SetActive(connected);
}

void UIMapEditorLoadSave::Show() {
  // Tested before the panel is activated: a second Show while it is open would otherwise slide the
  // camera again and store the shifted view as the one to return to.
  if (!gameObject().activeSelf()) SlideDrawing(true);
  gameObject().SetActive(true);
  UpdatePlaceButtons();
  ShowLocalMaps();
  isSaving = false;
  // The paging starts over, so even a search for the same name as last time begins with the first
  // page.
  offset = 0;
  count = kPageSize;
  HideSearch();
}

void UIMapEditorLoadSave::Hide() {
  // Brings the list back into view, so the next opening does not find the search in its place.
  HideSearch();
  // Only an open panel has moved the camera, so a Hide on a closed one leaves the view alone.
  if (gameObject().activeSelf()) SlideDrawing(false);
  gameObject().SetActive(false);
}

// Moves the camera sideways when the panel opens and back when it closes. The view is kept in
// viewBefore_, which is empty while nothing is shifted.
void UIMapEditorLoadSave::SlideDrawing(bool aside) {
  engine::Camera* camera = mapEditor ? mapEditor->mainCamera : nullptr;
  if (!camera) return;
  if (!aside) {
    // The view cannot move while the panel holds the input: it goes back exactly.
    if (viewBefore_) camera->transform().SetPosition(*viewBefore_);
    viewBefore_.reset();
    return;
  }
  // What lay in the middle of the screen moves to the middle of the part left free.
  const float height = static_cast<float>(std::max(engine::Screen::height(), 1));
  const auto* widget = gameObject().GetComponent<eui::Widget>();
  const float left = widget ? widget->screenRect().x : static_cast<float>(engine::Screen::width());
  // The middle of the free part lies half the panel side's width left of the screen's middle, and
  // orthographicSize is half the view's height, so a pixel measures 2 * size / height world units.
  // On a 1280 by 720 screen with the panel at 664 that is 308 pixels; with size 360 a pixel is one
  // unit and the camera moves 308 to the right.
  const float slide = (static_cast<float>(engine::Screen::width()) - left) / 2 * (2 * camera->orthographicSize / height);
  viewBefore_ = camera->transform().position();
  camera->transform().SetPosition(*viewBefore_ + glm::vec3(slide, 0, 0));
}

void UIMapEditorLoadSave::Log(const std::string& text) {
  if (txtLog) txtLog->text = text;
}

// Every way to a new list passes through here. Both actions are disabled until a row is selected
// or, for saving, a name is entered, and the typed name is dropped. It also activates the panel.
void UIMapEditorLoadSave::ClearSavedGameList() {
  if (buttonLoadGame) buttonLoadGame->interactable = false;
  if (buttonSaveGame) buttonSaveGame->interactable = false;
  if (lstSavedGamesObject) build::ClearChildren(*lstSavedGamesObject);
  if (inputNewName) inputNewName->SetText("");
  gameObject().SetActive(true);
}

std::vector<SaveMapInfoHelper*> UIMapEditorLoadSave::Rows() const {
  return build::RowsOf<SaveMapInfoHelper>(lstSavedGamesObject);
}

// Builds one row and hands it the entry; null when the list does not exist. The layout is not
// rebuilt here: callers add all their rows first and then call RebuildLayouts once.
SaveMapInfoHelper* UIMapEditorLoadSave::AddRow(std::shared_ptr<SaveGameInfo> info) {
  if (!lstSavedGamesObject) return nullptr;
  auto* row = build::Add<eui::Widget>(*lstSavedGamesObject, "mapRow", {0, 0}, kRow);
  row->raycastTarget = false;
  engine::GameObject& object = row->gameObject();
  auto* helper = object.AddComponent<SaveMapInfoHelper>();
  helper->uiSettings = this;
  helper->imgIcon = build::Add<eui::Image>(object, "imgIcon", {0, 9}, {8, 20});
  helper->imgIcon->raycastTarget = false;
  // The 550 of the row are split into title 14 to 358, Rename 362 to 452 and Delete 460 to 550.
  auto* title = build::AddButton(object, "btnMap", {14, 0}, {kRow.x - 14 - 2 * 96, kRow.y});
  helper->txtFileName = build::Caption(*title);
  title->onClick.AddListener([helper] { helper->Select(); });
  auto* rename = build::AddButton(object, "btnRename", {kRow.x - 188, 0}, {90, kRow.y}, Tr("Rename"));
  rename->onClick.AddListener([helper] { helper->Rename(); });
  helper->btnRename = &rename->gameObject();
  helper->txtRename = build::Caption(*rename);
  auto* remove = build::AddButton(object, "btnDelete", {kRow.x - 90, 0}, {90, kRow.y}, Tr("Delete"));
  remove->onClick.AddListener([helper] { helper->Delete(); });
  helper->btnDelete = &remove->gameObject();
  // Last, because it removes buttons through the pointers set above.
  helper->SetSavedGameInfo(std::move(info));
  return helper;
}

// Takes a deleted entry out of the list. The selection is dropped whichever row it belonged to,
// and Load is disabled with it, so a deleted map cannot be loaded through the Session.
void UIMapEditorLoadSave::Forget(SaveMapInfoHelper& row) {
  Session().savedGameSelected.reset();
  Log("");
  if (buttonLoadGame) buttonLoadGame->interactable = false;
  // The row may be the caller: it goes at the end of the frame.
  scene().Destroy(&row.gameObject());
  // Hidden immediately, since Destroy leaves the object in place until the frame ends and the
  // layout is rebuilt now.
  row.gameObject().SetActive(false);
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
}

void UIMapEditorLoadSave::ShowLocalMaps() {
  ClearSavedGameList();
  Log("");
  std::error_code ec;
  std::vector<fs::path> files;
  if (!fs::exists(Global::mapsFolder, ec)) {
    // A missing folder is created and then handled as an empty one, with the same message.
    fs::create_directories(Global::mapsFolder, ec);
  } else {
    // The comparison is exact, so a file ending in ".VDXMAP" is not listed on any platform.
    for (const auto& entry : fs::directory_iterator(Global::mapsFolder, ec))
      if (entry.path().extension() == kMapExtension) files.push_back(entry.path());
    // A directory iterator promises no order; sorting keeps the list the same from one opening to
    // the next.
    std::sort(files.begin(), files.end());
  }
  // A local entry carries the full path as its fileName and the bare name as its title. Loading,
  // overwriting and deleting hand that fileName to the file system as it is.
  for (const fs::path& file : files) AddRow(std::make_shared<SaveGameInfo>(file.string(), file.filename().string()));
  if (files.empty()) Log(Tr("Folder is empty"));
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
  // Decides where a typed name is saved from now on.
  currentFilePlace = FilePlaceEnum::Local;
}

void UIMapEditorLoadSave::EndEnterNewName() {
  if (buttonSaveGame && inputNewName) buttonSaveGame->interactable = !inputNewName->text().empty();
}

// ---- The cloud storage ----

void UIMapEditorLoadSave::OpenDropBox() {
  RemotePlaces* places = Places();
  if (!places || !places->CloudOffered()) {
    Log(Tr("Not connected"));
    return;
  }
  if (places->CloudLinked()) {
    Log(Tr("Get Files ..."));
    ListDropBoxFolder("");
    return;
  }
  Log(Tr("Linking ..."));
  places->CloudAuthorize();
  if (inputBox)
    inputBox->Show(Tr("Paste the code from DropBox here :"), true, UIInputBoxHelper::InputBoxTypeEnum::OkCancel, "",
                   Global::GameStateEnum::Nothing, "", [this] { GetTokenForDropBox(); }, nullptr, nullptr, nullptr);
}

void UIMapEditorLoadSave::GetTokenForDropBox() {
  RemotePlaces* places = Places();
  if (!places || !inputBox || !inputBox->inputField) return;
  // Pasted codes often carry blanks at the ends, which are trimmed before linking.
  places->CloudLink(
      Trimmed(inputBox->inputField->text()), [this] { DropBoxLink_Success(); },
      [this](const std::string& e) { DropBoxLink_Failure(e); });
}

void UIMapEditorLoadSave::DropBoxLink_Success() {
  Log(Tr("Link Success"));
  ListDropBoxFolder("");
}

void UIMapEditorLoadSave::DropBoxLink_Failure(const std::string& error) {
  Log(Tr("Link Failure : ") + error);
  Global::WriteLog("DropBoxLink Failure : " + error);
}

void UIMapEditorLoadSave::OpenDropBoxFolder(const SaveGameInfo& info) {
  Log(Tr("Get Files ..."));
  ListDropBoxFolder(info.path);
}

void UIMapEditorLoadSave::ListDropBoxFolder(const std::string& path) {
  RemotePlaces* places = Places();
  if (!places) return;
  // The success callback brings the listed path along, and that one is kept for uploads, not the
  // path asked for here.
  places->CloudList(
      path,
      [this](const std::vector<ui::CloudEntry>& entries, const std::string& listed) {
        DropBoxFolder_Success(entries, listed);
      },
      [this](const std::string& e) { DropBoxFolder_Failure(e); });
}

void UIMapEditorLoadSave::DropBoxFolder_Success(const std::vector<ui::CloudEntry>& folder, const std::string& path) {
  ClearSavedGameList();
  if (folder.empty()) {
    // Uploads keep going to the folder listed before.
    Log(Tr("Folder is empty"));
  } else {
    Log(path);
    // Set even when the folder holds entries but none that make a row: such a folder is reported
    // as empty and still becomes the target of uploads.
    currentPath = path;
    const auto rows = ui::CloudRows(folder, "vdxmap");
    for (const auto& info : rows) AddRow(info);
    if (rows.empty()) Log(Tr("Folder is empty"));
    if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
  }
  currentFilePlace = FilePlaceEnum::DropBox;
}

// The rows and currentFilePlace stay as they were, so the previous listing remains usable.
void UIMapEditorLoadSave::DropBoxFolder_Failure(const std::string& error) {
  Log("Folder Failure : " + error);
  Global::WriteLog("DropBoxFolder Failure : " + error);
}

void UIMapEditorLoadSave::DropBoxDownloadFile_Success(const std::string& fileName) {
  // Hide comes before LoadMap: the editor reports an unreadable map on the load and save box, and
  // hiding afterwards would close it over the message.
  Hide();
  if (mapEditor) mapEditor->LoadMap(fileName);
}

void UIMapEditorLoadSave::DropBoxDownloadFile_Failure(const std::string& error) {
  Log(Tr("Error") + " : " + error);
  Global::WriteLog("DropBoxDownloadMap Failure : " + error);
}

void UIMapEditorLoadSave::DropBoxUpload_Success() {
  // The flag set in SaveToDropBox is cleared by the two upload callbacks, as the upload may finish
  // later than the call that began it. Without this, SaveMap would refuse every further save.
  isSaving = false;
  Hide();
}

void UIMapEditorLoadSave::DropBoxUpload_Failure(const std::string& error) {
  isSaving = false;
  Log(error);
  if (messageBox) messageBox->ShowMessage("Error : " + error, 2, false, nullptr);
  Global::WriteLog("DropBoxUploadMap Failure : " + error);
}

// ---- The online service ----

void UIMapEditorLoadSave::OpenTarnwick() {
  if (!OnlineConnected()) return;
  std::vector<ui::OnlineMap> maps;
  // Fetched before the list is cleared, so an error leaves the previous rows in place.
  if (Places()->OnlineMaps(maps) != 200) {
    Log(Tr("Error"));
    return;
  }
  ClearSavedGameList();
  Log(maps.empty() ? Tr("Folder is empty") : std::string());
  for (const auto& info : ui::OnlineMapRows(std::move(maps))) AddRow(info);
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
  currentFilePlace = FilePlaceEnum::Tarnwick;
}

// The number the service takes for visibility: 1 private, 2 shared, 3 free, and 0 when no toggle
// is on.
int UIMapEditorLoadSave::ChosenVisibility() const {
  if (cboPrivate && cboPrivate->isOn()) return 1;
  if (cboShared && cboShared->isOn()) return 2;
  if (cboFree && cboFree->isOn()) return 3;
  return 0;
}

void UIMapEditorLoadSave::ShowSearch() {
  if (panelSearch) panelSearch->SetActive(true);
  // The list scrolls in a window of its own, which would lie over the search.
  if (listView_) listView_->SetActive(false);
}

void UIMapEditorLoadSave::HideSearch() {
  if (panelSearch) panelSearch->SetActive(false);
  if (listView_) listView_->SetActive(true);
}

// Each press with the same name asks for the next page, and a new name starts again from offset 0
// with an empty list. If the page size were 20, pages of 20 and then 5 maps would move offset to
// 20 and 25; the 5 set count to 0, and a third press answers "No Result" without asking the
// service.
void UIMapEditorLoadSave::SearchFreeMaps() {
  if (!OnlineConnected()) return;
  if (currentFilePlace != FilePlaceEnum::Tarnwick) ClearSavedGameList();
  const std::string name = txtSearchMapName ? Trimmed(txtSearchMapName->text()) : std::string();
  if (name != lastSearchMapName) {
    offset = 0;
    count = kPageSize;
    ClearSavedGameList();
  } else if (count == 0) {
    Log(Tr("No Result"));
    return;
  }
  lastSearchMapName = name;
  std::vector<ui::OnlineMap> maps;
  const int status = Places()->OnlineFreeMaps(name, offset, count, maps);
  ShowSearchResults(status, std::move(maps));
}

void UIMapEditorLoadSave::ShowSearchResults(int status, std::vector<ui::OnlineMap> maps) {
  HideSearch();
  // Neither offset nor count has changed at this point, so pressing Search again repeats the same
  // page.
  if (status != 200) {
    Log(Tr("Error"));
    return;
  }
  currentFilePlace = FilePlaceEnum::Tarnwick;
  if (maps.empty()) {
    Log(Tr("No Result"));
    count = 0;
    return;
  }
  // The size is read before the maps are moved into the rows below. A page shorter than asked for
  // is the last one, marked by count 0.
  offset += static_cast<int>(maps.size());
  if (static_cast<int>(maps.size()) < count) count = 0;
  Log("");
  // Another user's maps: neither renamed nor deleted from here.
  for (const auto& info : ui::OnlineMapRows(std::move(maps)))
    if (SaveMapInfoHelper* row = AddRow(info)) {
      // Walks over the addresses of the two pointers, so each button is destroyed and its member
      // cleared in one pass; a button SetSavedGameInfo already removed is skipped.
      for (engine::GameObject** button : {&row->btnRename, &row->btnDelete})
        if (*button) {
          scene().DestroyImmediate(*button);
          *button = nullptr;
        }
      row->txtRename = nullptr;
    }
  if (lstSavedGamesObject) engine::ui::RebuildLayouts(*lstSavedGamesObject);
}

// ---- Load and save ----

void UIMapEditorLoadSave::LoadMap() {
  // A copy of the shared pointer keeps the entry alive through Hide and the load, whatever happens
  // to the Session's selection meanwhile.
  const std::shared_ptr<SaveGameInfo> chosen = Session().savedGameSelected;
  if (!chosen || !mapEditor) return;
  switch (chosen->filePlace) {
    case FilePlaceEnum::Tarnwick: {
      const auto id = ui::OnlineId(*chosen);
      ui::OnlineMap map;
      // A reply of 200 without content counts as a failure too, so an empty map does not reach the
      // editor.
      if (!id || !OnlineConnected() || Places()->OnlineGetMap(*id, map) != 200 || map.value.empty()) {
        Log(Tr("Error"));
        return;
      }
      const std::string file = ExchangeFolder() + kOnlineExchangeFile;
      // The editor loads from a path, so the content goes to the exchange file first. The panel
      // stays open with the error if that write fails.
      if (!engine::WriteFileAtomically(file, map.value)) {
        Log(Tr("Error"));
        return;
      }
      Hide();
      mapEditor->LoadMap(file);
      return;
    }
    case FilePlaceEnum::DropBox: {
      RemotePlaces* places = Places();
      if (!places) return;
      // The entry's name comes from the service: it must stay inside the exchange folder.
      if (!saves::IsPlainFileName(chosen->fileName)) {
        DropBoxDownloadFile_Failure(Tr("SaveNameRefused"));
        return;
      }
      places->CloudDownload(
          chosen->path, ExchangeFolder() + chosen->fileName,
          [this](const std::string& local) { DropBoxDownloadFile_Success(local); },
          [this](const std::string& e) { DropBoxDownloadFile_Failure(e); });
      return;
    }
    case FilePlaceEnum::Local:
      Hide();
      mapEditor->LoadMap(chosen->fileName);
      return;
    case FilePlaceEnum::OneDrive:
      return;
  }
}

void UIMapEditorLoadSave::SaveMap() {
  if (isSaving || !mapEditor) return;
  const std::string typed = inputNewName ? Trimmed(inputNewName->text()) : std::string();
  const std::shared_ptr<SaveGameInfo> chosen = Session().savedGameSelected;
  if (typed.empty() && !chosen) return;
  // Only typed names are tested here, because the fileName of a selected local entry is a full
  // path and would not pass as a plain name.
  if (!typed.empty() && !saves::IsPlainFileName(typed)) {
    Log(Tr("A map name cannot be empty or hold / \\ : or control characters"));
    return;
  }
  const FilePlaceEnum place = typed.empty() ? chosen->filePlace : currentFilePlace;
  switch (place) {
    case FilePlaceEnum::Local:
      if (typed.empty()) {
        SaveLocal(chosen->fileName, "SavingLocal Error : ");
      } else {
        std::error_code ec;
        fs::create_directories(Global::mapsFolder, ec);
        SaveLocal(Global::mapsFolder + typed + kMapExtension, "SavingMapLocal Error : ");
      }
      return;
    case FilePlaceEnum::DropBox:
      SaveToDropBox(typed.empty() ? chosen->fileName : typed + kMapExtension);
      return;
    case FilePlaceEnum::Tarnwick:
      // The online service gets a typed name without the extension. The entry is passed only for
      // overwriting; null asks for a new map.
      SaveToTarnwick(typed.empty() ? chosen->fileName : typed, typed.empty() ? chosen.get() : nullptr);
      return;
    case FilePlaceEnum::OneDrive:
      return;
  }
}

// The save is finished when the call returns, so the flag can be cleared right away. A failure
// leaves the panel open with the editor's lastError; the prefix tells the log whether an existing
// map or a new name was being written.
void UIMapEditorLoadSave::SaveLocal(const std::string& path, const char* logPrefix) {
  isSaving = true;
  const bool written = mapEditor->SaveMap(path);
  isSaving = false;
  if (written) {
    Hide();
    return;
  }
  Log(mapEditor->lastError);
  Global::WriteLog(logPrefix + mapEditor->lastError);
}

void UIMapEditorLoadSave::SaveToDropBox(const std::string& file) {
  RemotePlaces* places = Places();
  if (!places || !places->CloudLinked()) return;
  // Names of selected entries come from the service and were not tested in SaveMap, so both kinds
  // are tested before the name is joined to the exchange folder.
  if (!saves::IsPlainFileName(file)) {
    Log(Tr("SaveNameRefused"));
    return;
  }
  isSaving = true;
  // The exchange folder's copy is sent; the maps of this device stay as they are.
  const std::string written = ExchangeFolder() + file;
  if (!mapEditor->SaveMap(written)) {
    Log(mapEditor->lastError);
    Global::WriteLog("SavingMap DropBox Error : " + mapEditor->lastError);
    // No upload begins on this path, so no callback would clear the flag.
    isSaving = false;
    return;
  }
  places->CloudUpload(
      written, currentPath + "/" + file, [this] { DropBoxUpload_Success(); },
      [this](const std::string& e) { DropBoxUpload_Failure(e); });
}

// Creates a new online map when over is null and updates the entry's map otherwise. The id found
// here, or its absence, selects the request below and the meaning of its status.
void UIMapEditorLoadSave::SaveToTarnwick(const std::string& name, const SaveGameInfo* over) {
  if (!OnlineConnected() || name.empty()) return;
  std::optional<int32_t> id;
  if (over) {
    // An entry whose id cannot be read is not written over.
    id = ui::OnlineId(*over);
    if (!id) return;
  }
  isSaving = true;
  const std::string file = ExchangeFolder() + kOnlineExchangeFile;
  if (!mapEditor->SaveMap(file)) {
    Log(mapEditor->lastError);
    Global::WriteLog("SavingMap Tarnwick Error : " + mapEditor->lastError);
    isSaving = false;
    return;
  }
  // The editor writes only to a path, so the text to send is read back from the exchange file.
  const std::string content = mapEditor->GetMapFileContent(file);
  const int status = id ? Places()->OnlineUpdateMap(*id, name, content, ChosenVisibility())
                        : Places()->OnlineCreateMap(name, content, ChosenVisibility());
  isSaving = false;
  if (status == 200) {
    Hide();
    return;
  }
  // A 409 is reported as a name already in use only when creating; for an update it gets the
  // general error like any other status.
  Log(!id && status == 409 ? Tr("NameAlreadyUsed") : Tr("Error"));
}

}  // namespace tarnwick::shared::hex
