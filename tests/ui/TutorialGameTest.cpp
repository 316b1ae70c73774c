// The tutorial's own step list over its prepared game, loaded from the data as the main menu
// loads it: the steps find the units, the city and the interface elements they name, and the
// user's actions carry the tutorial from one step to the next.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/WorldLoader.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/WorldSources.h"
#include "turn/SceneTurnWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/TutorialSteps.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UiBuild.h"
#include "ui/UnitActionPanel.h"

using namespace tarnwick;
using shared::game::BuildingTypeEnum;
using shared::game::UnitTypeEnum;
using shared::ui::CameraTutorialHelper;
using shared::ui::build::Tr;
using vardo::Global;
using vardo::Session;

namespace eui = tarnwick::engine::ui;

namespace {

// Plays the tutorial in a real scene loaded from its saved game, acting as the user would:
// clicking units, buttons and list rows, then running frames so that the tutorial sees the change.
// TutorialGame builds the scene and keeps raw pointers into it; Next and NextTo press the bubble's
// button where a step offers one. The crash tests instead make checkHook throw and follow the
// failure to the save, the question and the report. Session, Sources and Global outlive a test, so
// the destructor empties the session and the crash tests reset the error log themselves.
struct TutorialGame {
  engine::Scene scene;
  vardo::HexWorld* world = nullptr;
  shared::ui::SceneWorldUi* ui = nullptr;
  vardo::CameraHelper* mapCamera = nullptr;
  CameraTutorialHelper* t = nullptr;

  // The path of the saved game and the loaders are set before the HexWorld component exists, and
  // the tagged camera stands before the world and its interface are put in the scene.
  TutorialGame() {
    // The game data is shared between tests and made only when there is none yet.
    if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
    Global::LoadTranslations();
    if (Global::civilizations.empty()) Global::LoadCitiesName();
    Session().worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    saves::RegisterWorldLoaders();
    Session().savedGameToLoad = shared::ui::TutorialGameFile().string();
    engine::GameObject* camera = scene.CreateGameObject("WorldCamera");
    camera->SetTag("MainCamera");
    camera->transform().SetRotation(engine::Euler(60, 0, 0));
    camera->AddComponent<engine::Camera>();
    mapCamera = camera->AddComponent<vardo::CameraHelper>();
    world = scene.CreateGameObject("World")->AddComponent<vardo::HexWorld>();
    shared::game::SceneTurnWorld::Attach(*world);
    ui = shared::ui::SceneWorldUi::Install(*world);
    t = ui->tutorial;
    // A failed load ends the wait too, instead of running it to its bound. The constructor does
    // not tell the two outcomes apart, so a test checks running() before it goes on.
    scene.RunUntil([&] { return t->running() || world->generationFailed; }, 20000);
  }
  // The body runs before the members are destroyed, so the players go while the scene still
  // stands. The user pointer is nulled with them, and the path emptied so that it is not left set
  // for the next test.
  ~TutorialGame() {
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().savedGameToLoad.clear();
  }
  // Dereferences the session's user player unchecked: valid only once the game has loaded.
  shared::game::Player& user() const { return *Session().userPlayer; }
  void Frames(int n = 2) { scene.RunFrames(n); }
  // A fatal assertion in a helper returns from the helper only, not from the test that called it;
  // NextTo looks for that failure itself.
  void Next() {
    ASSERT_TRUE(t->uiTutorial2DHelper->shown()) << "step " << t->currentTutorialId << " offers no way on";
    t->uiTutorial2DHelper->btnNext->Click();
    Frames();
  }
  // Does nothing when the tutorial is already at or past the id. From 36, NextTo(38) clicks until
  // the id is at least 38. Without the failure check, a step that shows no bubble would leave the
  // id unchanged and the loop would never end.
  void NextTo(int id) {
    while (t->currentTutorialId < id && !testing::Test::HasFatalFailure()) Next();
  }
};

}  // namespace

// One long playthrough in which each part starts from the state the part before it left, so a step
// inserted or removed in the tutorial's data shifts the ids expected from there on.
TEST_F(ui, TutorialPlaysItsPreparedGameFromTheFirstCityToTheWorker) {
  TutorialGame g;
  ASSERT_FALSE(g.world->generationFailed) << g.world->generationError;
  ASSERT_TRUE(g.t->running()) << "the prepared game starts the tutorial";
  CameraTutorialHelper& t = *g.t;
  EXPECT_TRUE(t.isActiveAndEnabled());
  EXPECT_FALSE(g.mapCamera->enabled()) << "the tutorial drives the camera";
  EXPECT_GT(t.maxX, 0.0f);
  // Tutorial and map camera are components of one game object and so share one transform, which is
  // why only one of them may be enabled at a time.
  EXPECT_EQ(&t.gameObject(), &g.mapCamera->gameObject());
  ASSERT_EQ(g.user().units.size(), 2u);
  // A raw pointer to a unit the player owns. It is used only until the city is founded: the
  // settler is gone then, and the warrior moves from index 1 to index 0.
  shared::game::Unit* settler = g.user().units[0].get();
  ASSERT_EQ(settler->type->type, UnitTypeEnum::Settler);

  // The settler: selected, then it founds the city, which opens its screen.
  g.Next();
  EXPECT_EQ(t.currentTutorialId, 1);
  EXPECT_TRUE(t.uiTutorial3DHelper->shown()) << "the marker over the settler";
  ASSERT_TRUE(g.world->ClickAt(settler->position));
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 2);
  auto* found = shared::ui::UnitActionPanel::Of(g.world->selection())->ButtonNamed("City");
  ASSERT_TRUE(found && found->gameObject().activeInHierarchy());
  // The bubble stands clear of the panel's buttons, its arrow over the one it names.
  const eui::Rect bubble = t.uiTutorial2DHelper->rectTransform->screenRect();
  auto* panel = shared::ui::UnitActionPanel::Of(g.world->selection());
  // Two rectangles overlap only if they do so on both axes. The comparisons are strict, so a
  // bubble that ends at x 100 beside a button that begins at x 100 still counts as clear.
  for (auto* button : panel->gameObject().GetComponentsInChildren<eui::Button>()) {
    const eui::Rect b = button->screenRect();
    EXPECT_FALSE(bubble.x < b.x + b.width && b.x < bubble.x + bubble.width && bubble.y < b.y + b.height &&
                 b.y < bubble.y + bubble.height)
        << button->gameObject().name();
  }
  const eui::Image* arrow = t.uiTutorial2DHelper->imgIconBottom;
  ASSERT_TRUE(arrow->gameObject().activeInHierarchy());
  const eui::Rect a = arrow->screenRect(), cityButton = found->screenRect();
  // The arrow's middle may be off the button's middle by one unit at most, which leaves room for
  // rounding.
  EXPECT_NEAR(a.x + a.width / 2, cityButton.x + cityButton.width / 2, 1);
  // Screen y grows downward, so a bottom edge with the smaller y means that the arrow is above the
  // button.
  EXPECT_LT(a.y + a.height, cityButton.y);
  found->Click();
  g.Frames();
  ASSERT_EQ(g.user().cities.size(), 1u);
  EXPECT_EQ(t.currentTutorialId, 3);
  shared::game::City* city = g.user().cities[0].get();
  ASSERT_TRUE(g.ui->inCityUIHelper->IsOpen());

  // The tour of the city screen points at its parts; then the screen is closed.
  g.Next();
  const eui::Rect heading =
      eui::Find<eui::Widget>(g.ui->inCityUIHelper->gameObject(), "panelHeading")->screenRect();
  EXPECT_GT(t.uiTutorial2DHelper->rectTransform->screenRect().y, heading.y + heading.height)
      << "the bubble below the heading it points at";
  g.NextTo(9);
  // Step 18 asks the user to enter the city from the map, so the screen has to be closed before
  // the tutorial gets there.
  g.ui->inCityUIHelper->Close();
  g.NextTo(18);

  // The Monument: into the city, the buildings list, the Monument, Construct; out again.
  EXPECT_EQ(t.uiTutorial3DHelper->txtMessage->text, Tr("Click on city's name to enter"));
  g.ui->SelectCity(city);
  g.Frames();
  ASSERT_TRUE(g.ui->inCityUIHelper->IsOpen());
  EXPECT_FALSE(t.uiTutorial3DHelper->shown());
  EXPECT_TRUE(t.uiTutorial2DHelper->shown()) << "the bubble shows the list once the screen is open";
  // The list has to be chosen as well as the row: with the city screen open on another list, step
  // 19 falls back to 18.
  g.ui->inCityUIHelper->toggleBuildingConstruction->SetIsOn(true);
  // Picks the row by its building type rather than its place in the list. A row may have no type,
  // hence the null check first.
  for (auto* row : g.ui->inCityUIHelper->buildingRows())
    if (row->buildingType && row->buildingType->type == BuildingTypeEnum::Monument)
      row->UpdateConstructInfo();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 19);
  // Picking the Monument only led to 19; that step waits until the construction has really
  // started.
  g.ui->inCityUIHelper->StartConstruction();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 20);
  // Leads from 20 to 21, a step that ends when the city screen closes. Closing it below therefore
  // gives 22.
  g.Next();
  g.ui->inCityUIHelper->Close();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 22);

  // The warrior (now the first unit) and the research.
  g.Next();
  shared::game::Unit* warrior = g.user().units[0].get();
  EXPECT_EQ(warrior->type->type, UnitTypeEnum::Warrior);
  g.world->SelectUnit(warrior);
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 24);
  g.NextTo(32);
  // Step 32 ends when the technology tree opens, not by a Next button.
  g.ui->btnTechnology->Click();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 33);
  g.Next();
  ASSERT_EQ(t.currentTutorialId, 34);
  auto* researches = g.ui->technologyUIHelper->gridSearch;
  ASSERT_GT(researches->transform().childCount(), 0);
  // Takes whichever research stands first in the grid, so the test does not depend on its name.
  // The child count is asserted above because GetChild(0) needs one.
  researches->transform().GetChild(0)->gameObject().GetComponent<eui::Button>()->Click();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 35);
  g.ui->technologyUIHelper->btnClose->Click();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 36);

  // The worker, bought rather than waited for: the steps that wait for it go on.
  g.NextTo(38);
  // The same path as for the Monument: city screen, units list, row, then start, with steps 38 to
  // 40 following it.
  g.ui->SelectCity(city);
  g.ui->inCityUIHelper->toggleUnitConstruction->SetIsOn(true);
  for (auto* row : g.ui->inCityUIHelper->unitRows())
    if (row->unitType && row->unitType->type == UnitTypeEnum::Worker) row->UpdateConstructInfo();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 39);
  g.ui->inCityUIHelper->StartConstruction();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 40);
  // Calls the confirmed purchase directly, without going through a question to the user.
  g.ui->inCityUIHelper->BuyConfirmed();
  g.Frames();
  ASSERT_EQ(g.user().units.size(), 2u) << "the worker bought with the gold the game gives";
  // It stands in the city already: the wait for it at the end of turns is over at once.
  EXPECT_EQ(t.currentTutorialId, 42);
  g.ui->inCityUIHelper->Close();
  g.Frames();
  // Closing the screen moves nothing on, because step 42 waits for the worker to be selected.
  ASSERT_EQ(t.currentTutorialId, 42);
  // New units go to the end of the list: the warrior keeps index 0 and the worker gets index 1.
  shared::game::Unit* worker = g.user().units[1].get();
  EXPECT_EQ(worker->type->type, UnitTypeEnum::Worker);
  g.world->SelectUnit(worker);
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 43) << "the first city has farmland: no skip";

  // The worker onto farmland of the city, then a farm there from the improvement list.
  const shared::hex::HexData* farmland = nullptr;
  // Keeps the first neighbour that belongs to the city and is Plain or Grassland. Neighbours can
  // be null, so the pointer is tested before its territory.
  for (const shared::hex::HexData* n : city->cityHexData->neighbors)
    if (n && !farmland && n->territory == city &&
        (n->biome == shared::hex::BiomeEnum::Plain || n->biome == shared::hex::BiomeEnum::Grassland))
      farmland = n;
  ASSERT_NE(farmland, nullptr);
  g.world->ApplyUnitAction("Move");
  g.Frames();
  ASSERT_TRUE(g.world->selection().bMoveStart);
  g.world->ClickAt(farmland->worldPosition);
  g.world->ClickAt(farmland->worldPosition);
  // Waits for both the place and the end of the movement, so that the next click does not fall
  // into a walk still under way.
  g.scene.RunUntil([&] { return worker->position == farmland->worldPosition && !g.world->unitIsMoving; },
                   2000);
  // The wait can also end at its bound, so the arrival is checked again.
  ASSERT_EQ(worker->position, farmland->worldPosition);
  g.Frames();
  // The walk spent its points and ended the selection: the worker is to be selected again.
  ASSERT_EQ(t.currentTutorialId, 44);
  EXPECT_TRUE(t.uiTutorial3DHelper->shown());
  ASSERT_TRUE(g.world->ClickAt(worker->position));
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 45);
  // Looked up afresh, because the worker was selected anew after its walk.
  auto* improve = shared::ui::UnitActionPanel::Of(g.world->selection())->ButtonNamed("Improve");
  ASSERT_TRUE(improve && improve->gameObject().activeInHierarchy());
  EXPECT_TRUE(t.uiTutorial2DHelper->shown()) << "the bubble at the Improve button";
  improve->Click();
  g.Frames();
  ASSERT_EQ(t.currentTutorialId, 46);
  shared::ui::UIImprovementHelper* list = g.ui->unitPanels.uiImprovementHelper;
  EXPECT_TRUE(t.uiTutorial2DHelper->shown()) << "the bubble at the list";
  engine::ui::Button* farm = nullptr;
  // Finds the button by its improvement type, so the order of the list does not matter; the
  // assertion below catches a list without a farm.
  for (auto* b : list->buttons())
    if (b->improvement->type == shared::game::TerrainImprovementTypeEnum::Farm)
      farm = b->GetComponent<engine::ui::Button>();
  ASSERT_NE(farm, nullptr);
  farm->Click();
  g.Frames();
  EXPECT_EQ(t.currentTutorialId, 47);
  // The step id alone would not prove the farm: step 46 ends whenever the list closes, so the
  // worker's own action is checked too.
  EXPECT_EQ(worker->currentAction(), shared::game::UnitActionEnum::Improve);

  // The last messages; past them the map camera has the camera back.
  g.NextTo(49);
  // Step 49 is the last one, so its Next ends the tutorial instead of showing another step.
  g.Next();
  EXPECT_FALSE(t.running());
  EXPECT_TRUE(g.mapCamera->enabled());
}

TEST_F(ui, TutorialFailureOverItsPreparedGameWritesTheCrashSaveAndGivesTheCameraBack) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "vardo-tutorial-crash";
  // Files left by an earlier run would spoil the count of exactly one save below. The paths are
  // redirected before the game is made, so that the crash save lands in this folder.
  fs::remove_all(folder);
  Global::InitPaths(folder);
  fs::create_directories(Global::savedGameError);
  TutorialGame g;
  ASSERT_TRUE(g.t->running());
  // The exception comes out of the tutorial's own step check on the next frame, so it takes the
  // same way as a real failure there.
  g.t->checkHook = [](int) { throw std::runtime_error("a step failed"); };
  g.Frames();
  EXPECT_TRUE(g.t->tutorialCrashed);
  EXPECT_FALSE(g.t->running());
  EXPECT_TRUE(g.mapCamera->enabled()) << "the map camera drives again, nothing is frozen";
  // The game as it was, in the crash folder, titled as a crash.
  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(Global::savedGameError)) saved.push_back(entry.path());
  // Frames ran two frames, yet there is one file: the hook's failure is handled once and the
  // tutorial then stops.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].extension(), ".vardo");
  std::ifstream in(saved[0]);
  std::string title;
  // The title is the first line of the saved game.
  std::getline(in, title);
  EXPECT_NE(title.find("CrashedGame"), std::string::npos);
  ASSERT_TRUE(Global::errorLog);
  // The log keeps the exception's text unchanged.
  EXPECT_EQ(Global::errorLog->message, "a step failed");
  EXPECT_NE(Global::errorLog->savedGame.find("CrashedGame###"), std::string::npos);
  // The question about the report, which either answer closes.
  shared::ui::UIInputBoxHelper& box = *g.ui->inputBoxHelper;
  ASSERT_TRUE(box.gameObject().activeInHierarchy());
  EXPECT_EQ(box.txtMessage->text, Tr("TutorialCrashed"));
  box.btnNo->Click();
  g.Frames();
  EXPECT_FALSE(box.gameObject().activeInHierarchy());
  // The log is global and would otherwise still be set when the next test starts.
  Global::errorLog.reset();
  fs::remove_all(folder);
}

// Each answer gets its own folder and its own game, because a crashed tutorial does not run again.
TEST_F(ui, OnlyYesToTheCrashQuestionSendsTheReportAndBothAnswersSaveACrashedGame) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "vardo-tutorial-report";
  struct Case {
    const char* answer;
    int reportsSent;
  };
  for (const Case& c : {Case{"btnYes", 1}, Case{"btnNo", 0}}) {
    SCOPED_TRACE(c.answer);
    fs::remove_all(folder);
    Global::InitPaths(folder);
    fs::create_directories(Global::savedGameError);
    // Stands in for the real sender and keeps the reports in memory. It is declared outside the
    // game's block, so what was sent can be read after the game is gone.
    struct Reports : vardo::ErrorReports {
      std::vector<vardo::ErrorLogAPI> sent;
      void Send(const vardo::ErrorLogAPI& report) override { sent.push_back(report); }
    } reports;
    std::vector<vardo::ErrorLogAPI>& sent = reports.sent;
    vardo::Sources().errorReports = &reports;
    // Counted in place of the saved games' crash save, which the game registers; the other
    // writers stay theirs.
    struct CountedCrashSaves : vardo::GameWriters {
      // Holds a reference to the writers it wraps, so they must outlive it. WriteCrashSave is
      // passed on, which lets the report carry a real saved game, while SaveCrashedGame is only
      // counted.
      explicit CountedCrashSaves(vardo::GameWriters& real) : real(real) {}
      bool Autosave(vardo::HexWorld& w) override { return real.Autosave(w); }
      void SaveCrashedGame(vardo::HexWorld&) override { ++count; }
      std::string WriteCrashSave(vardo::HexWorld& w) override { return real.WriteCrashSave(w); }
      void SaveNoPlaceGame(vardo::HexWorld& w) override { real.SaveNoPlaceGame(w); }
      std::string SaveNetGame(const vardo::HexWorld& w, const std::optional<std::string>& file) override {
        return real.SaveNetGame(w, file);
      }
      vardo::GameWriters& real;
      int count = 0;
    };
    // Empty at first because the real writers are registered by the game made below, yet declared
    // out here so that the count outlasts that game.
    std::optional<CountedCrashSaves> counted;
    {
      TutorialGame g;
      ASSERT_TRUE(g.t->running());
      ASSERT_NE(vardo::Sources().writers, nullptr);
      // Wraps the current writers before the pointer is replaced; taken afterwards, the wrapper
      // would forward to itself.
      counted.emplace(*vardo::Sources().writers);
      vardo::Sources().writers = &*counted;
      // The game itself has crashed too: its crash save is the answers' to write.
      g.world->bGameCrashed = true;
      g.t->checkHook = [](int) { throw std::runtime_error("a step failed"); };
      g.Frames();
      ASSERT_TRUE(g.t->tutorialCrashed);
      shared::ui::UIInputBoxHelper& box = *g.ui->inputBoxHelper;
      ASSERT_TRUE(box.gameObject().activeInHierarchy());
      EXPECT_EQ(sent.size(), 0u) << "nothing leaves before the answer";
      // The answer's text is the name of the button's object, so both cases run through the same
      // lines.
      eui::Find<eui::Button>(box.gameObject(), c.answer)->Click();
      g.Frames();
      EXPECT_FALSE(box.gameObject().activeInHierarchy());
      g.world->bGameCrashed = false;
    }
    ASSERT_EQ(sent.size(), static_cast<size_t>(c.reportsSent));
    // With btnNo nothing was sent, and sent[0] would not exist.
    if (!sent.empty()) {
      EXPECT_EQ(sent[0].message, "a step failed");
      EXPECT_EQ(sent[0].version, Global::ApplicationVersion());
      EXPECT_NE(sent[0].savedGame.find("CrashedGame###"), std::string::npos);
    }
    // One crash save for either answer: only the report depends on Yes.
    EXPECT_EQ(counted->count, 1);
    // Sources points at objects local to this turn of the loop, so the pointer is cleared and the
    // real writers registered again before those objects go.
    vardo::Sources().errorReports = nullptr;
    saves::RegisterWorldLoaders();
    Global::errorLog.reset();
  }
  fs::remove_all(folder);
}
