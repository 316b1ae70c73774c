// The tutorial's steps over a scripted world: the steps known by their place, timed messages,
// going back past the start, and a failure that ends in the crash save and the report question.
#include <functional>
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "ui/TutorialHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::CameraTutorialHelper;
using shared::ui::IconVisibilityEnum;
using shared::ui::TutorialActionEnum;
using shared::ui::TutorialStep;
namespace eui = tarnwick::engine::ui;
using shared::ui::build::Tr;

namespace {

// Extends GameScreen with one human player, a settler and a city, which the steps below name by id
// 1. The members are initialised in the order written, so user has to stand before the two that
// take it as owner. The world's hooks read the plain fields, so a test plays the user by assigning
// a field and running a frame.
struct Tutorial : GameScreen {
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Unit* settler = game.AddUnit(user, UnitTypeEnum::Settler, 3, 3);
  City* city = game.AddCity(user, "Ostia", 6, 4, 3, 1);
  CameraTutorialHelper* t = nullptr;
  // The scripted world.
  Unit* selected = nullptr;
  // Null stands for a closed city screen, which is how a test says that the user left it.
  City* screen = nullptr;
  // Set to false, settlerModel makes the settler's model vanish while the Unit itself stays in the
  // game.
  bool tree = false, released = false, settlerModel = true;
  bool buildingList = false, unitList = false, improvementList = false;
  BuildingTypeEnum buildingPick = BuildingTypeEnum::None;
  UnitTypeEnum unitPick = UnitTypeEnum::None;
  std::shared_ptr<TechnologyType> chosen;
  std::vector<std::string> saves, questions;

  Tutorial() {
    engine::GameObject* holder = scene.CreateGameObject("Tutorial");
    t = CameraTutorialHelper::Create(*holder, *canvas, *canvas);
    // Blank steps for the ids 0 to 47; 47 is the highest id a test reaches. Step() indexes without
    // a bounds check, so a test for a later place needs a larger number here.
    t->tutorialSteps.resize(48);
    // The hooks below capture this, so the struct has to stay where it was built: a copy's hooks
    // would go on reading the fields of the first one.
    auto& w = t->world;
    w.unitSelected = [this] { return selected; };
    w.technologyShown = [this] { return tree; };
    w.selectedSearch = [this] { return chosen; };
    w.cityScreen = [this] { return screen; };
    w.buildingListChosen = [this] { return buildingList; };
    w.unitListChosen = [this] { return unitList; };
    w.buildingListSelected = [this] { return buildingPick; };
    w.unitListSelected = [this] { return unitPick; };
    w.improvementListShown = [this] { return improvementList; };
    w.worldPosition = [this](HexPoint p) { return game.world.HexToPixel3(p); };
    w.unitModelExists = [this](const Unit*) { return settlerModel; };
    // Path and title are kept as one string with a blank between them, and the failure test counts
    // that blank in the length it expects. The returned text must come back as the saved game of
    // the error log.
    w.saveCrash = [this](const std::string& path, const std::string& title) {
      saves.push_back(path + " " + title);
      return std::string("saved game text");
    };
    w.askSendReport = [this](const std::string& m) { questions.push_back(m); };
    w.releaseCamera = [this] { released = true; };
  }
  // A reference into the vector, so a test can compare its address with currentTutorialStep;
  // resizing the vector would break that.
  TutorialStep& Step(int id) { return t->tutorialSteps[static_cast<size_t>(id)]; }
  // Starts at a step as if the ones before had run.
  void StartAt(int id) {
    // InitTutorial begins at step 0, so it has to run before the id is overwritten. The id is then
    // set one short because RunNextTutorialStep moves on by one: StartAt(34) writes 33 and lands
    // on 34.
    t->InitTutorial();
    t->currentTutorialId = id - 1;
    t->RunNextTutorialStep();
  }
  void Frame() { scene.RunFrame(); }
};

}  // namespace

// Every case builds a world of its own and has one frame to get from start to expected. The steps
// of all three cases are prepared each time, though only the started one is played.
TEST_F(ui, TutorialStepsKnownByTheirPlaceGoBackWhenTheUserLeaves) {
  struct Case {
    const char* what;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"the tree closed without a research goes back to 32", 34, 32},
      {"a city screen that does not build a Monument goes back to 18", 21, 18},
      {"a first city with no farmland skips to 47", 43, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tutorial s;
    s.Step(34).action = TutorialActionEnum::ChooseTechnology;
    s.Step(18).fromCityId = 1;
    // Assigning a braced value replaces the whole step, so the fields not named go back to their
    // defaults.
    s.Step(43) = {.action = TutorialActionEnum::SelectUnitAction, .fromUnitId = 1};
    // Leaves the city without farmland for the case that starts at 43: each owned hex becomes
    // Hill, except one that holds a city, which keeps its biome.
    for (HexData* h : s.city->ownedTerrains) h->SetBiome(h->city ? h->biome : shared::hex::BiomeEnum::Hill);
    // At 21 the screen is open on a city with nothing under construction, which sends the user
    // back to 18. With the screen closed the same step goes on to 22, as the next test shows.
    s.screen = c.start == 21 ? s.city : nullptr;
    s.StartAt(c.start);
    s.Frame();
    EXPECT_EQ(s.t->currentTutorialId, c.expected);
  }
}

// The other steps known by their place, each with what the user has done so far.
TEST_F(ui, TutorialStepsKnownByTheirPlaceFollowTheUser) {
  // The function in done plays the user's part after the step has started and before the single
  // frame that judges it.
  struct Case {
    const char* what;
    int start;
    std::function<void(Tutorial&)> done;
    int expected;
  };
  // A new worker standing in the city.
  auto worker = [](Tutorial& s) {
    // The city was added at 6, 4. Listing the worker on that hex and pointing cityHexData at it
    // gives a way from the city through its hex to the unit.
    HexData* hex = s.game.world.GetHexData(6, 4);
    hex->AddUnit(s.game.AddUnit(s.user, UnitTypeEnum::Worker, 6, 4));
    s.city->cityHexData = hex;
  };
  auto builds = [](Tutorial& s, UnitTypeEnum u) {
    s.city->StartUnitConstruction(s.game.data->GetUnitType(u));
  };
  const Case cases[] = {
      {"the buildings list left at 19 goes back to 18", 19, [](Tutorial& s) { s.screen = s.city; }, 18},
      {"the Monument picked and started at 19", 19,
       [](Tutorial& s) {
         s.screen = s.city;
         s.buildingList = true;
         s.buildingPick = BuildingTypeEnum::Monument;
         // Picking and starting are separate facts. Both hold here, so the step ends; the next
         // case has the pick alone and stays at 19.
         s.city->StartBuildingConstruction(s.game.data->GetBuildingType(BuildingTypeEnum::Monument));
       },
       20},
      {"the Monument picked at 19 but not started waits", 19,
       [](Tutorial& s) {
         s.screen = s.city;
         s.buildingList = true;
         s.buildingPick = BuildingTypeEnum::Monument;
       },
       19},
      {"the worker picked in the units list at 38", 38,
       [](Tutorial& s) {
         // At 38 the pick in the open units list is enough, with no construction started.
         s.screen = s.city;
         s.unitList = true;
         s.unitPick = UnitTypeEnum::Worker;
       },
       39},
      {"the units list left at 39 goes back to 38", 39, [](Tutorial& s) { s.screen = s.city; }, 38},
      {"a city screen that does not build the worker at 40 goes back to 38", 40,
       [](Tutorial& s) { s.screen = s.city; }, 38},
      {"the worker bought at 40 goes on", 40,
       [&](Tutorial& s) {
         // The open screen over a city that builds nothing is what sends the case above back to
         // 38. The worker standing in the city is the only difference, and it turns the result
         // into 41.
         s.screen = s.city;
         worker(s);
       },
       41},
      {"the first city building the worker once its screen is closed at 40", 40,
       [&](Tutorial& s) { builds(s, UnitTypeEnum::Worker); }, 41},
      {"the worker built at 41", 41, [&](Tutorial& s) { worker(s); }, 42},
      {"a worker standing in a city still building something at 41 waits", 41,
       [&](Tutorial& s) {
         // The worker alone takes step 41 to 42 in the case above; the Warrior still under
         // construction holds it at 41.
         worker(s);
         builds(s, UnitTypeEnum::Warrior);
       },
       41},
      {"the research opened at 32", 32, [](Tutorial& s) { s.tree = true; }, 33},
      {"the research closed at 35", 35, [](Tutorial&) {}, 36},
      {"the improvement list shown at 45", 45,
       [](Tutorial& s) {
         // Step 45 names unit 1, the settler. Without this selection the frame would fall back to
         // 44, as the case below expects, whatever the list shows.
         s.selected = s.settler;
         s.improvementList = true;
       },
       46},
      {"no unit selected at 45 goes back to 44", 45, [](Tutorial&) {}, 44},
      {"the improvement list closed at 46", 46, [](Tutorial&) {}, 47},
      {"the city screen closed at 21", 21, [](Tutorial&) {}, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tutorial s;
    // The assignment runs from right to left: 18 gets the braced value and 19 a copy of it. Both
    // need the same target because leaving the list at 19 returns to 18.
    s.Step(19) = s.Step(18) = {.fromCityId = 1, .buildingToConstruct = BuildingTypeEnum::Monument};
    s.Step(39) = s.Step(38) = {.fromCityId = 1, .unitToConstruct = UnitTypeEnum::Worker};
    s.Step(40).unitToConstruct = UnitTypeEnum::Worker;
    s.Step(41) = {.action = TutorialActionEnum::EndOfTurnWaitCreation,
                  .unitToConstruct = UnitTypeEnum::Worker};
    s.Step(45) = {.action = TutorialActionEnum::SelectUnitAction, .fromUnitId = 1};
    // Step 45 falls back to this one, so it names a unit that exists; a step that names a missing
    // unit ends the tutorial as crashed.
    s.Step(44) = {.action = TutorialActionEnum::SelectUnit, .fromUnitId = 1};
    // The step has to start before done runs, so that the changes count as what the user did
    // during it.
    s.StartAt(c.start);
    c.done(s);
    s.Frame();
    EXPECT_EQ(s.t->currentTutorialId, c.expected);
  }
}

TEST_F(ui, TutorialBubbleWaitsWithItsNextUntilItsElementShows) {
  Tutorial s;
  auto* element = shared::ui::build::Add<eui::Widget>(*s.canvas, "btnLater", {900, 600}, {120, 40});
  element->gameObject().SetActive(false);
  // Answers null until the widget is active together with its parents, and null for other names.
  // That is how the bubble learns that its element is not there yet.
  s.t->world.element = [&](const std::string& name) -> const eui::Widget* {
    return name == "btnLater" && element->gameObject().activeInHierarchy() ? element : nullptr;
  };
  s.Step(5) = {.message = "Later", .position2D = "btnLater", .messageDirection = IconVisibilityEnum::Right};
  s.StartAt(5);
  auto* bubble = s.t->uiTutorial2DHelper;
  ASSERT_TRUE(bubble->shown()) << "its Next stays in reach";
  // The blocking panel stays off, unlike with the timed message below, so the user can still reach
  // whatever makes the element appear.
  EXPECT_FALSE(bubble->panelBackground->activeSelf());
  element->gameObject().SetActive(true);
  s.Frame();
  const eui::Rect r = bubble->rectTransform->screenRect();
  // The element's left edge is at x = 900, so the bubble's right edge has to end before it.
  EXPECT_LT(r.x + r.width, 900) << "left of the element, its arrow on the right";
  EXPECT_TRUE(bubble->imgIconRight->gameObject().activeSelf());
}

TEST_F(ui, TutorialTechnologyStepEndsOnceAResearchIsChosen) {
  Tutorial s;
  s.Step(34).action = TutorialActionEnum::ChooseTechnology;
  // The tree has to be open before the frame runs: closed without a research, step 34 goes back to
  // 32.
  s.tree = true;
  s.StartAt(34);
  s.Frame();
  EXPECT_EQ(s.t->currentTutorialId, 34) << "nothing chosen yet";
  s.chosen = s.game.data->GetTechnologyType(TechnologyTypeEnum::Pottery);
  s.Frame();
  EXPECT_EQ(s.t->currentTutorialId, 35);
}

TEST_F(ui, TutorialTimedMessageIsABigBlockingBubbleThatGoesOnByItself) {
  Tutorial s;
  s.Step(0).message = "Welcome";
  s.Step(0).timeToWait = 3;
  s.t->InitTutorial();
  auto* bubble = s.t->uiTutorial2DHelper;
  ASSERT_TRUE(bubble->shown());
  // In the middle of the screen.
  EXPECT_EQ(bubble->rectTransform->size, glm::vec2(400, 160));
  // The screen is 1280 x 720, so a bubble of 400 x 160 sits at (440, 280): 440 + 200 = 640 and 280
  // + 80 = 360.
  EXPECT_EQ(bubble->rectTransform->anchoredPosition + bubble->rectTransform->size / 2.0f,
            glm::vec2(640, 360));
  EXPECT_TRUE(bubble->panelBackground->activeSelf());
  s.scene.RunUntil([&] { return s.t->currentTutorialId == 1; }, 1000);
  // The fixture resets the clock before each test, so the time is counted from the start. The
  // window up to 3.2 leaves room for the frames in which the end of the wait is noticed.
  EXPECT_GT(engine::Time::time(), 3.0f);
  EXPECT_LT(engine::Time::time(), 3.2f);
}

TEST_F(ui, TutorialGoesBackPastTheStartAndOnAgainByItsButtons) {
  Tutorial s;
  s.Step(0).message = "First";
  s.Step(1).message = "Second";
  s.t->InitTutorial();
  auto* bubble = s.t->uiTutorial2DHelper;
  EXPECT_FALSE(bubble->btnPrevious->active()) << "nothing before the first step";
  // Called directly because the button is inactive on the first step. The id drops to -1 while the
  // step pointer stays, so the next step forward lands on 0 again and shows the same message.
  s.t->RunPrevTutorialStep();
  EXPECT_EQ(s.t->currentTutorialId, -1);
  EXPECT_EQ(s.t->currentTutorialStep, &s.Step(0)) << "the step shown stays current";
  s.t->RunNextTutorialStep();
  EXPECT_EQ(s.t->currentTutorialId, 0);
  EXPECT_EQ(bubble->txtMessage->text, "First");
  // A message that waits on nothing: the bubble's buttons go on and back.
  bubble->btnNext->Click();
  EXPECT_EQ(bubble->txtMessage->text, "Second");
  bubble->btnPrevious->Click();
  EXPECT_EQ(bubble->txtMessage->text, "First");
}

TEST_F(ui, TutorialSettlerStepEndsWhenItsSettlerFoundedACity) {
  Tutorial s;
  s.Step(5) = {.action = TutorialActionEnum::SelectUnitAction, .fromUnitId = 1};
  s.StartAt(5);
  s.Frame();
  EXPECT_EQ(s.t->currentTutorialId, 5);
  EXPECT_TRUE(s.t->uiTutorial3DHelper->shown()) << "the marker over the settler";
  // Only the answer about the model changes, the Unit is still in the game, so the step ends on
  // the missing model.
  s.settlerModel = false;
  s.Frame();
  EXPECT_EQ(s.t->currentTutorialId, 6);
}

TEST_F(ui, TutorialFailureSavesTheGameAsksToReportAndEndsForGood) {
  Tutorial s;
  // The next step names a unit the game does not have.
  s.Step(1) = {.action = TutorialActionEnum::SelectUnit, .fromUnitId = 9};
  // The short wait lets step 0 run out during a frame, so the failure of step 1 happens inside
  // Update, the method the error log has to name.
  s.Step(0).timeToWait = 0.5f;
  s.t->InitTutorial();
  // Bounded, so a tutorial that does not fail ends the loop and is reported by the assertion after
  // it.
  for (int i = 0; i < 60 && !s.t->tutorialCrashed; ++i) s.Frame();
  ASSERT_TRUE(s.t->tutorialCrashed);
  ASSERT_EQ(s.saves.size(), 1u);
  const std::string& saved = s.saves[0];
  // The crash folder, a new GUID in its 36-character form, ".vardo", and the title.
  const std::string folder = vardo::Global::savedGameError;
  EXPECT_NE(folder.find("SavedGamesError"), std::string::npos);
  // After the folder come 36 characters of GUID, 6 of ".vardo" and 12 of " CrashedGame" with its
  // leading blank. The sizes are asserted first because the substr calls and the index below rely
  // on them.
  ASSERT_EQ(saved.size(), folder.size() + 36 + 6 + 12);
  EXPECT_EQ(saved.substr(0, folder.size()), folder);
  // A GUID is written in groups of 8-4-4-4-12, so its first hyphen stands at index 8.
  EXPECT_EQ(saved[folder.size() + 8], '-');
  EXPECT_EQ(saved.substr(folder.size() + 36), ".vardo CrashedGame");
  ASSERT_TRUE(vardo::Global::errorLog);
  EXPECT_EQ(vardo::Global::errorLog->method, "Update");
  EXPECT_EQ(vardo::Global::errorLog->className, "CameraTutorialHelper");
  EXPECT_EQ(vardo::Global::errorLog->version, vardo::Global::ApplicationVersion());
  EXPECT_NE(vardo::Global::errorLog->message.find("unit 9"), std::string::npos);
  EXPECT_EQ(vardo::Global::errorLog->savedGame, "saved game text");
  EXPECT_EQ(s.questions, std::vector<std::string>{Tr("TutorialCrashed")});
  EXPECT_TRUE(s.released) << "the ordinary camera drives again";
  EXPECT_TRUE(s.t->tutorialCrashed);
  // Enabled again, it stays inert.
  s.t->SetEnabled(true);
  // A sound step is put back by hand, so it is tutorialCrashed that has to keep the frame from
  // doing anything, not a lack of work. A second save would show that it ran.
  s.t->currentTutorialStep = &s.Step(0);
  s.Frame();
  EXPECT_EQ(s.saves.size(), 1u);
  // The log is static and the fixture does not clear it, so it would still be there for the next
  // test.
  vardo::Global::errorLog.reset();
}

TEST_F(ui, TutorialCameraGlidesKeepingItsHeightThenKeepsWithinTheWorld) {
  Tutorial s;
  s.t->InitTutorial();
  CameraTutorialHelper& c = *s.t;
  c.transform().SetRotation(engine::Euler(45, 0, 0));
  c.transform().SetPosition({0, 40, 0});
  c.maxX = 500;
  c.maxZ = 300;
  c.MoveToPositionSlowly({100, 0, 100}, 0.1f);
  s.scene.RunUntil([&] { return !c._isMoving; }, 600);
  ASSERT_FALSE(c._isMoving);
  // Aimed at the point from its height and pitch: 40 × tan(45°) short of it.
  EXPECT_NEAR(c.transform().position().x, 100, 0.5f);
  EXPECT_NEAR(c.transform().position().y, 40, 0.5f);
  // The glide stops at z = 100 - 40 = 60, since at a pitch of 45 degrees the view falls as far
  // forward as it falls down. With no turn to the side, x ends at the point's own 100.
  EXPECT_NEAR(c.transform().position().z, 60, 0.5f);
  // Out of range on every axis: brought back on the next frame.
  c.transform().SetPosition({900, 200, -400});
  s.Frame();
  // x comes down from 900 to maxX, y from 200 to 100, and z up from -400 to -100. The upper limit
  // maxZ plays no part here.
  EXPECT_EQ(c.transform().position(), glm::vec3(500, 100, -100));
}

TEST_F(ui, TutorialArrowsPointTheirWay) {
  using I = IconVisibilityEnum;
  // Left and Right lie along x, Top and Bottom along y. The test measures along tip and across it,
  // so one piece of code serves the four directions.
  struct Case {
    I towards;
    glm::ivec2 tip;  // the unit step toward the tip, in texture pixels (rows from the bottom)
  };
  for (const Case& c :
       {Case{I::Left, {-1, 0}}, Case{I::Right, {1, 0}}, Case{I::Top, {0, 1}}, Case{I::Bottom, {0, -1}}}) {
    SCOPED_TRACE(std::string(ToString(c.towards)));
    const auto t = shared::ui::TutorialArrow(c.towards, 32);
    // Not a square: its corners are clear.
    for (glm::ivec2 corner : {glm::ivec2{0, 0}, {31, 0}, {0, 31}, {31, 31}})
      EXPECT_EQ(t->GetPixel(corner.x, corner.y).a, 0) << corner.x << "," << corner.y;
    // Wider a little ahead of the middle (the head) than behind it (the stem).
    auto across = [&](int along) {
      // Counts the pixels that are not clear on a line across the arrow, along steps from the
      // middle toward the tip. Swapping the two components of tip gives the crosswise direction:
      // (1, 0) becomes (0, 1).
      int n = 0;
      for (int side = -16; side < 16; ++side) {
        const glm::ivec2 p = glm::ivec2(16) + c.tip * along + glm::ivec2(c.tip.y, c.tip.x) * side;
        n += t->GetPixel(p.x, p.y).a > 0;
      }
      return n;
    };
    // The head has to be at least 7 pixels wider than the stem: a stem of 8 asks for a head of 15
    // or more. An arrow drawn the wrong way round would fail, since its stem would lie ahead.
    EXPECT_GT(across(4), across(-8) + 6);
  }
}
