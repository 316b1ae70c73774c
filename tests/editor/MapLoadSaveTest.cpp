// The map editor's load and save panel without a window, its cloud and online places played by an
// in-memory service: save and load in each place, what a refused call leaves, rename and delete,
// the free-map pages, and every place without a configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "editor/HexMapEditor.h"
#include "editor/UIMapEditorLoadSave.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "model/Global.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::shared::hex;
using shared::game::FilePlaceEnum;
using shared::ui::CloudEntry;
using shared::ui::OnlineMap;
using shared::ui::build::Caption;
using shared::ui::build::Tr;
using vardo::Global;
using vardo::Session;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so the result can be compared with what a service
// stored. A file that cannot be opened reads as an empty text.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both services in memory: a linked cloud folder tree and the logged-in user's online maps.
class FakePlaces : public shared::ui::RemotePlaces {
 public:
  // OnlineConnected needs onlineOffered as well as connected, so switching the offer off is enough
  // to cut the online service.
  bool cloudOffered = true, onlineOffered = true, connected = true;
  std::map<std::string, std::string> cloud;  // path → bytes
  std::vector<OnlineMap> maps;               // with their "###" text
  std::vector<OnlineMap> freeMaps;
  // The first map created gets 100, which the expected "update 100 Isles" relies on.
  int nextId = 100;
  int refuse = 0;  // when set, the next online call answers it
  // While one of these is not empty, the matching cloud call fails with it. Unlike refuse they
  // stay set until a test clears them.
  std::string uploadError, downloadError, deleteError;
  // Deletes, creates, updates, renames and free-map pages are noted here, before any refusal is
  // looked at, so refused ones appear too. Listing, reading a map, upload and download leave no
  // entry.
  std::vector<std::string> calls;

  bool CloudOffered() const override { return cloudOffered; }
  bool CloudLinked() const override { return true; }
  void CloudAuthorize() override {}
  // The cloud callbacks run inside the call itself, so a test can check the panel on the next line
  // without running frames.
  void CloudLink(const std::string&, const std::function<void()>& success, const Failure&) override { success(); }
  // Lists the whole map whatever folder is asked for, and hands the asked path back. The name is
  // what follows the last slash: "/Isles.vdxmap" is listed as "Isles.vdxmap".
  void CloudList(const std::string& path,
                 const std::function<void(const std::vector<CloudEntry>&, const std::string&)>& success,
                 const Failure&) override {
    std::vector<CloudEntry> entries;
    for (const auto& [p, bytes] : cloud) entries.push_back({"file", p.substr(p.rfind('/') + 1), p});
    success(entries, path);
  }
  // A refused upload returns before the cloud is touched, so the earlier bytes of that path, or
  // their absence, remain.
  void CloudUpload(const std::string& local, const std::string& remote, const std::function<void()>& success,
                   const Failure& failure) override {
    if (!uploadError.empty()) return failure(uploadError);
    cloud[remote] = ReadAll(local);
    success();
  }
  void CloudDownload(const std::string& remote, const std::string& local,
                     const std::function<void(const std::string&)>& success, const Failure& failure) override {
    if (!downloadError.empty()) return failure(downloadError);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // success lets the panel read it. A path that is not in the cloud throws from at().
    std::ofstream(local, std::ios::binary) << cloud.at(remote);
    success(local);
  }
  void CloudDelete(const std::string& path, const std::function<void()>& success,
                   const Failure& failure) override {
    calls.push_back("cloud delete " + path);
    if (!deleteError.empty()) return failure(deleteError);
    cloud.erase(path);
    success();
  }

  bool OnlineOffered() const override { return onlineOffered; }
  bool OnlineConnected() const override { return onlineOffered && connected; }
  // Saved games play no part in these tests, so all five calls just answer with a server error.
  int OnlineSavedGames(std::vector<shared::ui::OnlineSavedGame>&) override { return 500; }
  int OnlineGetSavedGame(int32_t, shared::ui::OnlineSavedGame&) override { return 500; }
  int OnlineCreateSavedGame(const std::string&, const std::string&) override { return 500; }
  int OnlineUpdateSavedGame(int32_t, const std::string&, const std::string&) override { return 500; }
  int OnlineDeleteSavedGame(int32_t) override { return 500; }

  // The list comes without the map texts; a caller has to fetch the text of one map through
  // OnlineGetMap.
  int OnlineMaps(std::vector<OnlineMap>& out) override {
    if (int r = Refused()) return r;
    out = maps;
    for (OnlineMap& m : out) m.value.clear();
    return 200;
  }
  // Looks among the user's own maps first and then among the free ones, so a free map can be
  // loaded by its id although the user does not own it.
  int OnlineGetMap(int32_t id, OnlineMap& out) override {
    if (int r = Refused()) return r;
    OnlineMap* m = Find(id);
    for (OnlineMap& free : freeMaps)
      if (!m && free.id == id) m = &free;
    if (!m) return 404;
    // A copy, so that turning "###" into line breaks below leaves the stored one-line text as it
    // was sent.
    out = *m;
    // The client gives the text back with its line breaks.
    for (size_t at; (at = out.value.find("###")) != std::string::npos;) out.value.replace(at, 3, "\r\n");
    return 200;
  }
  // A set refusal comes before the check for a used name, and neither outcome takes an id from
  // nextId.
  int OnlineCreateMap(const std::string& name, const std::string& value, int visibility) override {
    calls.push_back("create " + name + " " + std::to_string(visibility));
    if (int r = Refused()) return r;
    for (const OnlineMap& m : maps)
      if (m.name == name) return 409;
    maps.push_back({nextId++, name, visibility, value});
    return 200;
  }
  // Replaces name, text and visibility together under the same id. Unlike creating, it does not
  // look for another map with that name.
  int OnlineUpdateMap(int32_t id, const std::string& name, const std::string& value, int visibility) override {
    calls.push_back("update " + std::to_string(id) + " " + name);
    if (int r = Refused()) return r;
    OnlineMap* m = Find(id);
    if (!m) return 404;
    *m = {id, name, visibility, value};
    return 200;
  }
  // Changes the name alone; text and visibility stay. An unknown id is answered with 200 as well.
  int OnlinePatchMap(int32_t id, const std::string& name) override {
    calls.push_back("patch " + std::to_string(id) + " " + name);
    if (int r = Refused()) return r;
    if (OnlineMap* m = Find(id)) m->name = name;
    return 200;
  }
  int OnlineDeleteMap(int32_t id) override {
    calls.push_back("delete " + std::to_string(id));
    if (int r = Refused()) return r;
    std::erase_if(maps, [id](const OnlineMap& m) { return m.id == id; });
    return 200;
  }
  // Matches by part of the name, and an empty name matches every map. The offset counts within the
  // matches: with 25 of them, offset 20 and count 10 give the last 5, and an offset past the end
  // gives an empty page with 200.
  int OnlineFreeMaps(const std::string& name, int32_t offset, int32_t count, std::vector<OnlineMap>& out) override {
    calls.push_back("free '" + name + "' " + std::to_string(offset) + " " + std::to_string(count));
    if (int r = Refused()) return r;
    // Cleared only after the refusal check, so a refused call leaves the caller's list alone.
    out.clear();
    std::vector<OnlineMap> matching;
    for (const OnlineMap& m : freeMaps)
      if (m.name.find(name) != std::string::npos) matching.push_back(m);
    for (int i = offset; i < offset + count && i < static_cast<int>(matching.size()); ++i)
      out.push_back(matching[static_cast<size_t>(i)]);
    return 200;
  }

 private:
  // Gives the pending status and sets it back to 0 in one step, so one refusal hits exactly one
  // online call. 0 means the call goes ahead.
  int Refused() { return std::exchange(refuse, 0); }
  // The pointer leads into maps and holds only until that vector changes.
  OnlineMap* Find(int32_t id) {
    for (OnlineMap& m : maps)
      if (m.id == id) return &m;
    return nullptr;
  }
};

// The editor with its panel open, a drawing with one known mountain, and a folder of its own.
// Successful saves and loads close the panel and refused ones leave it open, which is why the
// tests keep asking Shown.
struct Panel {
  // The process id keeps test processes that run side by side apart. Panels of one process share
  // the folder, so it is emptied both before and after use.
  fs::path data = fs::temp_directory_path() / ("vardo-map-panel-" + std::to_string(::getpid()));
  engine::Scene scene;
  HexMapEditor* editor = nullptr;
  UIMapEditorLoadSave* panel = nullptr;
  FakePlaces places;

  // Without places, RemotePlaces::current is not set here and stays null, as the destructor of an
  // earlier Panel left it.
  explicit Panel(bool withPlaces = true) {
    fs::remove_all(data);
    fs::create_directories(data);
    // The paths are pointed at the temporary folder before the editor is built, so the maps saved
    // here stay out of any real folder.
    Global::InitPaths(data);
    engine::Screen::SetSize(1280, 720);
    if (withPlaces) shared::ui::RemotePlaces::current = &places;
    BuildMapEditor(scene);
    editor = scene.FindObjectOfType<HexMapEditor>();
    scene.RunFrame();
    Idle();
    panel = editor->loadSave;
    // The mark that ExpectLoadedBack looks for after each load.
    Paint(20, 20, BiomeEnum::Mountain);
    editor->ShowLoadSave();
  }
  ~Panel() {
    // The pointer leads to a member of this Panel, so it is taken back before places is destroyed.
    // The selected row lives in the session, which outlasts the Panel, and would otherwise reach
    // the next test.
    shared::ui::RemotePlaces::current = nullptr;
    Session().savedGameSelected.reset();
    fs::remove_all(data);
  }
  // Runs the scene until the editor has finished its action. The limit turns an action that never
  // ends into a failed expectation instead of a hang.
  void Idle() { EXPECT_TRUE(scene.RunUntil([&] { return !editor->isAction; }, 1000)); }
  // Paints through the editor's own brush, as a tap does.
  void Paint(int x, int y, BiomeEnum biome) {
    editor->biomeSelected = biome;
    editor->canMove = false;
    // The hex centre is turned into a screen point and the editor finds the hex from that point
    // again. The assertion below confirms that both ways meet at the same hex; when it fails it
    // leaves Paint only, not the calling test.
    const glm::vec3 s = editor->mainCamera->WorldToScreenPoint(HexMapEditor::HexCentre(x, y));
    editor->PaintAt({s.x, s.y});
    ASSERT_EQ(editor->GetHexData(x, y)->biome, biome);
  }
  // Enters a new name as a user would and saves to whichever place the panel has open.
  void SaveAs(const std::string& name) {
    panel->inputNewName->SetText(name);
    panel->EndEnterNewName();
    panel->SaveMap();
  }
  // Only active rows count, in the order in which the panel holds them.
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (SaveMapInfoHelper* row : panel->Rows())
      if (row->gameObject().activeSelf()) out.push_back(row->txtFileName->text);
    return out;
  }
  // Searches inactive rows too, unlike Titles. A missing title is reported with the rows and the
  // panel's log; callers use the result directly, so they ask for rows they expect to exist.
  SaveMapInfoHelper* Row(const std::string& title) const {
    for (SaveMapInfoHelper* row : panel->Rows())
      if (row->txtFileName->text == title) return row;
    ADD_FAILURE() << "no row " << title << " in " << ::testing::PrintToString(Titles()) << " log " << panel->txtLog->text;
    return nullptr;
  }
  bool Shown() const { return panel->gameObject().activeSelf(); }
  // The drawn map comes back from a load: the mountain is there again after a clear.
  void ExpectLoadedBack() {
    // The panel may close while the editor is still building the map, so wait before reading a
    // hex.
    Idle();
    EXPECT_EQ(editor->GetHexData(20, 20)->biome, BiomeEnum::Mountain);
  }
  void ClearDrawing() {
    // Written straight into the hex, without the brush. Every load check needs this first, or the
    // mountain drawn earlier would pass for a loaded one.
    editor->GetHexData(20, 20)->biome = BiomeEnum::Ocean;
  }
};

}  // namespace

// Goes through the three places in turn with one drawing. The file saved on this device first
// serves as the reference for what the cloud and the online service receive.
TEST(editor, MapsAreSavedAndLoadedInEveryPlace) {
  Panel p;
  // This device: a new name, then over the chosen row.
  p.SaveAs("Isles");
  EXPECT_FALSE(p.Shown());
  // The panel adds the extension to the name that was typed.
  const fs::path local = fs::path(Global::mapsFolder) / "Isles.vdxmap";
  ASSERT_TRUE(fs::exists(local));
  p.editor->ShowLoadSave();
  EXPECT_EQ(p.Titles(), std::vector<std::string>{"Isles.vdxmap"});
  p.Row("Isles.vdxmap")->Select();
  // Choosing a row empties the new name, so that a following save goes over the chosen map and
  // does not create one.
  EXPECT_EQ(p.panel->inputNewName->text(), "");
  p.ClearDrawing();
  p.panel->LoadMap();
  EXPECT_FALSE(p.Shown());
  p.ExpectLoadedBack();

  // The cloud: written into the exchange folder and sent to the folder listed.
  p.editor->ShowLoadSave();
  p.panel->OpenDropBox();
  EXPECT_EQ(p.panel->currentFilePlace, FilePlaceEnum::DropBox);
  p.SaveAs("Isles");
  EXPECT_FALSE(p.Shown());
  ASSERT_TRUE(p.places.cloud.contains("/Isles.vdxmap"));
  // The drawing was loaded back unchanged from the local file, so the upload has to match it byte
  // for byte.
  EXPECT_EQ(p.places.cloud["/Isles.vdxmap"], ReadAll(local));
  // A file of another kind in the same folder; the list below must still hold one row.
  p.places.cloud["/notes.txt"] = "not a map";
  p.editor->ShowLoadSave();
  p.panel->OpenDropBox();
  EXPECT_EQ(p.Titles(), std::vector<std::string>{"Isles.vdxmap"});
  p.Row("Isles.vdxmap")->Select();
  p.ClearDrawing();
  p.panel->LoadMap();
  EXPECT_FALSE(p.Shown());
  p.ExpectLoadedBack();

  // The online service: sent in its one-line form with the chosen visibility.
  p.editor->ShowLoadSave();
  // Switched on before the save, since the visibility is sent along with the map: 2 is stored and
  // the row is then titled "(Shared)".
  p.panel->cboShared->SetIsOn(true);
  p.panel->OpenTarnwick();
  EXPECT_EQ(p.Titles(), std::vector<std::string>{});
  EXPECT_EQ(p.panel->txtLog->text, Tr("Folder is empty"));
  p.SaveAs("Isles");
  EXPECT_FALSE(p.Shown());
  ASSERT_EQ(p.places.maps.size(), 1u);
  EXPECT_EQ(p.places.maps[0].visibility, 2);
  // The local file in its one-line form, which equals the text sent because nothing was painted in
  // between.
  EXPECT_EQ(p.places.maps[0].value, p.editor->GetMapFileContent(local.string()));
  EXPECT_NE(p.places.maps[0].value.find("###"), std::string::npos);
  // A second new map of that name is refused; writing over the chosen one is not.
  p.editor->ShowLoadSave();
  p.panel->OpenTarnwick();
  EXPECT_EQ(p.Titles(), std::vector<std::string>{"Isles(Shared)"});
  // The service answers 409, which has a message of its own; other refusals show the general
  // error.
  p.SaveAs("Isles");
  EXPECT_TRUE(p.Shown());
  EXPECT_EQ(p.panel->txtLog->text, Tr("NameAlreadyUsed"));
  // A change to the drawing, so that the text written over the old one can be told from it.
  p.Paint(22, 20, BiomeEnum::Desert);
  p.Row("Isles(Shared)")->Select();
  p.panel->SaveMap();
  EXPECT_FALSE(p.Shown());
  // The id is still 100, the refused create having used none, and the name goes out without the
  // "(Shared)" of the title.
  EXPECT_EQ(p.places.calls.back(), "update 100 Isles");
  EXPECT_NE(p.places.maps[0].value.find("Desert"), std::string::npos);
  p.editor->ShowLoadSave();
  p.panel->OpenTarnwick();
  p.Row("Isles(Shared)")->Select();
  p.ClearDrawing();
  p.panel->LoadMap();
  EXPECT_FALSE(p.Shown());
  p.ExpectLoadedBack();
  // The text first sent was older than this desert, so finding it shows that the updated one was
  // loaded.
  EXPECT_EQ(p.editor->GetHexData(22, 20)->biome, BiomeEnum::Desert);
}

// Lets an upload, a download and an online save fail in turn, and compares the local file at the
// end with its bytes from the start.
TEST(editor, RefusedTransfersLeaveTheMapsOfThisDeviceAsTheyWere) {
  Panel p;
  p.SaveAs("Isles");
  const fs::path local = fs::path(Global::mapsFolder) / "Isles.vdxmap";
  const std::string before = ReadAll(local);
  // From here the drawing differs from the local file, so a failed save that wrote into the maps
  // folder would show up in the last comparison.
  p.Paint(24, 20, BiomeEnum::Forest);

  p.editor->ShowLoadSave();
  p.panel->OpenDropBox();
  p.places.uploadError = "insufficient_space";
  p.SaveAs("Isles");
  EXPECT_TRUE(p.Shown());
  EXPECT_EQ(p.panel->txtLog->text, "insufficient_space");
  // The flag has to drop after a failure too; the save below repeats the attempt on the same open
  // panel.
  EXPECT_FALSE(p.panel->isSaving);
  EXPECT_TRUE(p.places.cloud.empty());

  p.places.uploadError.clear();
  p.SaveAs("Isles");
  p.editor->ShowLoadSave();
  p.panel->OpenDropBox();
  p.Row("Isles.vdxmap")->Select();
  p.places.downloadError = "not_found";
  p.panel->LoadMap();
  EXPECT_TRUE(p.Shown());
  EXPECT_NE(p.panel->txtLog->text.find("not_found"), std::string::npos) << p.panel->txtLog->text;
  // A failed download must not touch the drawing, including what was not yet saved on this device.
  EXPECT_EQ(p.editor->GetHexData(24, 20)->biome, BiomeEnum::Forest);

  // A cloud entry whose name would leave the exchange folder is not downloaded.
  p.Row("Isles.vdxmap")->gameInfo->fileName = "../Maps/Isles.vdxmap";
  // With the download allowed again, only the name itself can stop this load.
  p.places.downloadError.clear();
  p.panel->LoadMap();
  EXPECT_TRUE(p.Shown());

  p.panel->OpenTarnwick();
  // Set after the place was opened: listing the maps is an online call too and would have used the
  // refusal up.
  p.places.refuse = 503;
  p.SaveAs("Isles");
  EXPECT_TRUE(p.Shown());
  EXPECT_EQ(p.panel->txtLog->text, Tr("Error"));
  EXPECT_EQ(ReadAll(local), before);
}

TEST(editor, OnlineMapsAreRenamedAndMapsOfEachPlaceDeleted) {
  Panel p;
  // Visibility 1 is titled "(Private)", while 0 has no word and shows as its number.
  p.places.maps = {{7, "Isles", 1, "1.0###0###Small###"}, {8, "Reef", 0, "1.0###0###Small###"}};
  p.panel->OpenTarnwick();
  EXPECT_EQ(p.Titles(), (std::vector<std::string>{"Isles(Private)", "Reef(0)"}));
  SaveMapInfoHelper* isles = p.Row("Isles(Private)");
  ASSERT_NE(isles->btnRename, nullptr);
  EXPECT_EQ(isles->txtRename->text, Tr("Rename"));

  // An empty name does nothing; a new one is sent and shown without its visibility.
  isles->Rename();
  ASSERT_TRUE(p.panel->inputBox->gameObject().activeSelf());
  // The box starts with the plain name, not with the title that carries the visibility.
  EXPECT_EQ(p.panel->inputBox->inputField->text(), "Isles");
  p.panel->inputBox->inputField->SetText("  ");
  p.panel->inputBox->Ok();
  // Opening the online place makes no entry, so an empty list proves that the blank name was not
  // sent.
  EXPECT_EQ(p.places.calls, std::vector<std::string>{});
  isles->Rename();
  p.panel->inputBox->inputField->SetText("Atolls");
  p.panel->inputBox->Ok();
  EXPECT_EQ(p.places.calls.back(), "patch 7 Atolls");
  EXPECT_EQ(isles->txtFileName->text, "Atolls");
  EXPECT_EQ(isles->gameInfo->fileName, "Atolls");
  EXPECT_TRUE(p.panel->messageBox->_isVisible);
  EXPECT_EQ(p.panel->messageBox->txtMessage->text, Tr("Success"));
  // The refusal meets the rename that Ok sends; the row then has to keep "Atolls".
  p.places.refuse = 500;
  isles->Rename();
  p.panel->inputBox->inputField->SetText("Shoals");
  p.panel->inputBox->Ok();
  EXPECT_EQ(isles->txtFileName->text, "Atolls");
  EXPECT_EQ(p.panel->txtLog->text, Tr("Error"));

  // A refused online delete keeps the row; an accepted one takes it and the selection.
  SaveMapInfoHelper* reef = p.Row("Reef(0)");
  // Selected first, so that the accepted delete below can be seen to clear the selection.
  reef->Select();
  p.places.refuse = 500;
  // Delete only asks; the service is called once Yes is given.
  reef->Delete();
  p.panel->inputBox->Yes();
  EXPECT_EQ(p.panel->messageBox->txtMessage->text, Tr("Error"));
  EXPECT_EQ(p.Titles().size(), 2u);
  // The single refusal is used up, so this second attempt is accepted.
  reef->Delete();
  EXPECT_NE(p.panel->inputBox->txtMessage->text.find("Reef(0)"), std::string::npos);
  p.panel->inputBox->Yes();
  EXPECT_EQ(p.Titles(), std::vector<std::string>{"Atolls"});
  EXPECT_FALSE(Session().savedGameSelected);
  EXPECT_EQ(p.places.maps.size(), 1u);

  // A cloud row the service refuses to delete stays, and the user is told; once deleted it
  // leaves. Local rows take their file along. Neither is renamed.
  p.places.cloud["/Isles.vdxmap"] = "x";
  p.panel->OpenDropBox();
  SaveMapInfoHelper* cloudRow = p.Row("Isles.vdxmap");
  EXPECT_EQ(cloudRow->btnRename, nullptr);
  p.places.deleteError = "path_lookup/not_found/";
  // The box may still be open from the earlier steps. Hiding it makes the check below prove that a
  // new message came.
  p.panel->messageBox->Hide();
  cloudRow->Delete();
  p.panel->inputBox->Yes();
  EXPECT_EQ(p.places.calls.back(), "cloud delete /Isles.vdxmap");
  EXPECT_EQ(p.Titles(), std::vector<std::string>{"Isles.vdxmap"});
  EXPECT_TRUE(p.panel->messageBox->_isVisible);
  EXPECT_EQ(p.panel->messageBox->txtMessage->text, Tr("CloudDeleteFailed"));
  // Cleared by hand, since a cloud error stays set after it was answered.
  p.places.deleteError.clear();
  cloudRow->Delete();
  p.panel->inputBox->Yes();
  EXPECT_EQ(p.Titles(), std::vector<std::string>{});
  EXPECT_FALSE(p.places.cloud.contains("/Isles.vdxmap"));
  // Back to this device, or the save would go to the cloud folder that is still open.
  p.panel->ShowLocalMaps();
  p.SaveAs("Isles");
  p.editor->ShowLoadSave();
  SaveMapInfoHelper* localRow = p.Row("Isles.vdxmap");
  EXPECT_EQ(localRow->btnRename, nullptr);
  localRow->Delete();
  // No leaves the file in place; only the Yes further down removes it along with the row.
  p.panel->inputBox->No();
  EXPECT_TRUE(fs::exists(localRow->gameInfo->fileName));
  localRow->Delete();
  p.panel->inputBox->Yes();
  EXPECT_FALSE(fs::exists(fs::path(Global::mapsFolder) / "Isles.vdxmap"));
  EXPECT_EQ(p.Titles(), std::vector<std::string>{});
}

TEST(editor, FreeMapsAreListedTenAtATimeBelowWhatIsShown) {
  Panel p;
  for (int i = 0; i < 25; ++i) {
    // Ids 200 to 224: "Reef 0" to "Reef 2", then "Isle 3" to "Isle 24".
    const std::string name = (i < 3 ? "Reef " : "Isle ") + std::to_string(i);
    p.places.freeMaps.push_back({200 + i, name, 3, "1.0###0###Small###"});
  }
  p.places.maps = {{7, "Mine", 1, "1.0###0###Small###"}};
  p.panel->OpenTarnwick();
  // The one map of the user plus pages of 10, 10 and 5 make 11, 21 and 26 rows. Each search closes
  // its panel, so every round opens it again.
  for (size_t shown : {11u, 21u, 26u}) {
    p.panel->ShowSearch();
    p.panel->SearchFreeMaps();
    EXPECT_FALSE(p.panel->panelSearch->activeSelf());
    EXPECT_EQ(p.Titles().size(), shown);
  }
  // The user's own map stays first; found maps are neither renamed nor deleted.
  EXPECT_EQ(p.Titles().front(), "Mine(Private)");
  EXPECT_EQ(p.Row("Isle 24(Free)")->btnRename, nullptr);
  EXPECT_EQ(p.Row("Isle 24(Free)")->btnDelete, nullptr);
  EXPECT_EQ(p.places.calls, (std::vector<std::string>{"free '' 0 10", "free '' 10 10", "free '' 20 10"}));
  // The last page brought only 5 of 10. One more search for the same name says so without asking
  // the service, and the count of calls stays at 3.
  p.panel->SearchFreeMaps();
  EXPECT_EQ(p.panel->txtLog->text, Tr("No Result"));
  EXPECT_EQ(p.places.calls.size(), 3u);

  // A new name starts again on an empty list.
  p.panel->txtSearchMapName->SetText("Reef");
  p.panel->SearchFreeMaps();
  EXPECT_EQ(p.places.calls.back(), "free 'Reef' 0 10");
  // The new search also dropped the user's own map from the list.
  EXPECT_EQ(p.Titles(), (std::vector<std::string>{"Reef 0(Free)", "Reef 1(Free)", "Reef 2(Free)"}));
  // Another user's map is loaded as one's own: its empty ocean replaces the drawing.
  p.Row("Reef 1(Free)")->Select();
  p.panel->LoadMap();
  EXPECT_FALSE(p.Shown());
  p.Idle();
  EXPECT_EQ(p.editor->GetHexData(20, 20)->biome, BiomeEnum::Ocean);
  p.editor->ShowLoadSave();
  p.panel->OpenTarnwick();

  // A refused page says so and closes the search.
  p.panel->txtSearchMapName->SetText("Isle");
  p.panel->ShowSearch();
  // Set after OpenTarnwick for the same reason as in the other tests: its listing would take the
  // refusal.
  p.places.refuse = 503;
  p.panel->SearchFreeMaps();
  EXPECT_EQ(p.panel->txtLog->text, Tr("Error"));
  EXPECT_FALSE(p.panel->panelSearch->activeSelf());
}

TEST(editor, WithoutOnlineSettingsEveryPlaceSaysNotConnected) {
  // Once with no RemotePlaces registered at all, once with one that offers neither service. Both
  // have to look the same to the user.
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "places without settings" : "no places");
    Panel p(registered);
    // The Panel was built while both were still offered, so the panel is shown again below to take
    // up the change.
    p.places.cloudOffered = p.places.onlineOffered = false;
    p.editor->ShowLoadSave();
    for (engine::ui::Button* b : {p.panel->btnDropBox, p.panel->btnTarnwick, p.panel->btnSearchOnlineMaps}) {
      EXPECT_EQ(Caption(*b)->text, Tr("Not connected")) << b->gameObject().name();
      EXPECT_FALSE(b->interactable) << b->gameObject().name();
    }
    EXPECT_FALSE(p.panel->panelMapVisibility->activeSelf());
    // The buttons are disabled, but the methods behind them must do nothing either: no box opens
    // and the place stays local.
    p.panel->OpenDropBox();
    p.panel->OpenTarnwick();
    p.panel->SearchFreeMaps();
    EXPECT_FALSE(p.panel->inputBox->gameObject().activeSelf());
    EXPECT_EQ(p.panel->currentFilePlace, FilePlaceEnum::Local);
    // This device still works.
    p.SaveAs("Isles");
    EXPECT_FALSE(p.Shown());
    EXPECT_TRUE(fs::exists(fs::path(Global::mapsFolder) / "Isles.vdxmap"));
  }
}
