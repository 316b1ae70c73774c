// The tutorial's steps over a scripted world: the steps known by their place, timed messages,
// going back past the start, and a failure that ends in the crash save and the report question.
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
using shared::ui::TutorialActionEnum;
using shared::ui::TutorialStep;
using shared::ui::build::Tr;

namespace {

struct Tutorial : GameScreen {
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Unit* settler = game.AddUnit(user, UnitTypeEnum::Settler, 3, 3);
  City* city = game.AddCity(user, "Ostia", 6, 4, 3, 1);
  CameraTutorialHelper* t = nullptr;
  // The scripted world.
  Unit* selected = nullptr;
  City* screen = nullptr;
  bool tree = false, released = false, settlerModel = true;
  std::shared_ptr<TechnologyType> chosen;
  std::vector<std::string> saves, questions;

  Tutorial() {
    engine::GameObject* holder = scene.CreateGameObject("Tutorial");
    t = CameraTutorialHelper::Create(*holder, *canvas, *canvas);
    t->tutorialSteps.resize(48);
    auto& w = t->world;
    w.unitSelected = [this] { return selected; };
    w.technologyShown = [this] { return tree; };
    w.selectedSearch = [this] { return chosen; };
    w.cityScreen = [this] { return screen; };
    w.worldPosition = [this](HexPoint p) { return game.world.HexToPixel3(p); };
    w.unitModelExists = [this](const Unit*) { return settlerModel; };
    w.saveCrash = [this](const std::string& path, const std::string& title) {
      saves.push_back(path + " " + title);
      return std::string("saved game text");
    };
    w.askSendReport = [this](const std::string& m) { questions.push_back(m); };
    w.releaseCamera = [this] { released = true; };
  }
  TutorialStep& Step(int id) { return t->tutorialSteps[static_cast<size_t>(id)]; }
  // Starts at a step as if the ones before had run.
  void StartAt(int id) {
    t->InitTutorial();
    t->currentTutorialId = id - 1;
    t->RunNextTutorialStep();
  }
  void Frame() { scene.RunFrame(); }
};

}  // namespace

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
    s.Step(43) = {.action = TutorialActionEnum::SelectUnitAction, .fromUnitId = 1};
    for (HexData* h : s.city->ownedTerrains) h->biome = h->city ? h->biome : shared::hex::BiomeEnum::Hill;
    s.screen = c.start == 21 ? s.city : nullptr;
    s.StartAt(c.start);
    s.Frame();
    EXPECT_EQ(s.t->currentTutorialId, c.expected);
  }
}

TEST_F(ui, TutorialTechnologyStepEndsOnceAResearchIsChosen) {
  Tutorial s;
  s.Step(34).action = TutorialActionEnum::ChooseTechnology;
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
  EXPECT_EQ(bubble->rectTransform->anchoredPosition + bubble->rectTransform->size / 2.0f,
            glm::vec2(640, 360));
  EXPECT_TRUE(bubble->panelBackground->activeSelf());
  s.scene.RunUntil([&] { return s.t->currentTutorialId == 1; }, 1000);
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
  s.settlerModel = false;
  s.Frame();
  EXPECT_EQ(s.t->currentTutorialId, 6);
}

TEST_F(ui, TutorialFailureSavesTheGameAsksToReportAndEndsForGood) {
  Tutorial s;
  // The next step names a unit the game does not have.
  s.Step(1) = {.action = TutorialActionEnum::SelectUnit, .fromUnitId = 9};
  s.Step(0).timeToWait = 0.5f;
  s.t->InitTutorial();
  for (int i = 0; i < 60 && !s.t->tutorialCrashed; ++i) s.Frame();
  ASSERT_TRUE(s.t->tutorialCrashed);
  ASSERT_EQ(s.saves.size(), 1u);
  const std::string& saved = s.saves[0];
  // The crash folder, a new GUID in its 36-character form, ".vardo", and the title.
  const std::string folder = vardo::Global::savedGameError;
  EXPECT_NE(folder.find("SavedGamesError"), std::string::npos);
  ASSERT_EQ(saved.size(), folder.size() + 36 + 6 + 12);
  EXPECT_EQ(saved.substr(0, folder.size()), folder);
  EXPECT_EQ(saved[folder.size() + 8], '-');
  EXPECT_EQ(saved.substr(folder.size() + 36), ".vardo CrashedGame");
  ASSERT_TRUE(vardo::Global::errorLog);
  EXPECT_EQ(vardo::Global::errorLog->method, "Update");
  EXPECT_EQ(vardo::Global::errorLog->className, "CameraTutorialHelper");
  EXPECT_NE(vardo::Global::errorLog->message.find("unit 9"), std::string::npos);
  EXPECT_EQ(vardo::Global::errorLog->savedGame, "saved game text");
  EXPECT_EQ(s.questions, std::vector<std::string>{Tr("TutorialCrashed")});
  EXPECT_TRUE(s.released) << "the ordinary camera drives again";
  EXPECT_TRUE(s.t->tutorialCrashed);
  // Enabled again, it stays inert.
  s.t->SetEnabled(true);
  s.t->currentTutorialStep = &s.Step(0);
  s.Frame();
  EXPECT_EQ(s.saves.size(), 1u);
  vardo::Global::errorLog.reset();
}
