// Rewarded videos against a scripted advertisement service, the start of the service, and the
// usage events a short game writes to the local analytics log.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "WorldScreen.h"
#include "engine/Analytics.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "turn/LocalTurn.h"
#include "ui/SceneWorldUi.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::WorldAdvertisements;
using State = vardo::Global::GameStateEnum;

namespace {

// A service with a video ready or not, and the result its viewer gives.
struct ScriptedAds : shared::ui::IAdsService {
  bool ready = true;
  // An empty result means the viewer never answers, which keeps the game waiting in the middle of
  // a video.
  std::optional<engine::ShowResult> result = engine::ShowResult::Finished;
  bool supported = true, initialised = false;
  // Kept apart because a placement can be asked about and then not shown, as when no video is
  // ready.
  std::vector<std::string> asked, shown;
  std::string initialisedWith;
  bool IsSupported() override { return supported; }
  bool IsInitialized() override { return initialised; }
  // Records the id but leaves initialised false, so a caller that looks again right afterwards
  // still sees a service that did not start.
  void Initialize(const std::string& id, bool) override { initialisedWith = id; }
  bool IsReady(const std::string& placement) override {
    asked.push_back(placement);
    return ready;
  }
  // The answer comes inside this call, so reward and game state are already settled when the
  // caller's show method returns, with no frames to run.
  void Show(const std::string& placement, std::function<void(engine::ShowResult)> done) override {
    shown.push_back(placement);
    if (result) done(*result);
  }
};

struct Screen : WorldScreen<> {
  ScriptedAds service;
  // Declared after the service because it takes its address: members are built in this order and
  // destroyed in reverse, so the service outlives its user.
  std::unique_ptr<WorldAdvertisements> ads = std::make_unique<WorldAdvertisements>(ui->hud, &service);
  engine::GameObject* technology = scene.CreateGameObject("Technology");

  Screen() {
    // Starts hidden, so finding it active later proves that a completed research opened it.
    technology->SetActive(false);
    ui->hud->technologyUIObject = technology;
    user->gold = 10;
  }
};

// A file that cannot be opened gives an empty list, which the caller's check of the line count
// then catches.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST_F(ui, VideosPayTheirRewardOnlyWhenWatched) {
  Screen s;
  vardo::Session().gameState = State::UnitSelected;
  // Watched to the end: exactly 50 gold whatever the value says, and the bar shows it.
  s.ads->ShowVideoAdvertisement("Gold", 999);
  EXPECT_EQ(s.service.asked.back(), "rewardedVideo");
  // 10 gold at the start plus 50; the 999 passed in would have given 1009.
  EXPECT_EQ(s.user->gold, 60);
  EXPECT_EQ(s.ui->hud->txtGold->text, "60 (+0)");
  EXPECT_EQ(vardo::Session().gameState, State::UnitSelected);

  struct Case {
    const char* what;
    std::string reward;
    bool ready;
    std::optional<engine::ShowResult> result;
    const char* placement;
    bool shown;
  };
  // None of these rows pays, so the gold stays at 60 throughout. The placement depends on whether
  // a reward is named, not on whether it is known: an empty name asks for "video", while
  // "Diamonds" still asks for "rewardedVideo".
  for (const Case& c : {
           Case{"no reward name", "", true, engine::ShowResult::Finished, "video", true},
           Case{"unknown reward", "Diamonds", true, engine::ShowResult::Finished, "rewardedVideo", true},
           Case{"skipped", "Gold", true, engine::ShowResult::Skipped, "rewardedVideo", true},
           Case{"failed", "Gold", true, engine::ShowResult::Failed, "rewardedVideo", true},
           Case{"not ready", "Gold", false, engine::ShowResult::Finished, "rewardedVideo", false},
       }) {
    s.service.ready = c.ready;
    s.service.result = c.result;
    // Cleared for each row so that its size counts this row's videos alone; the asked list keeps
    // growing and is read from its end.
    s.service.shown.clear();
    vardo::Session().gameState = State::World;
    s.ads->ShowFullAdvertisement(c.reward);
    EXPECT_EQ(s.service.asked.back(), c.placement) << c.what;
    EXPECT_EQ(s.service.shown.size(), c.shown ? 1u : 0u) << c.what;
    EXPECT_EQ(s.user->gold, 60) << c.what;
    EXPECT_EQ(vardo::Session().gameState, State::World) << c.what;
  }
  // While the viewer shows, the game is in the advertisement state.
  s.service.ready = true;
  s.service.result.reset();
  s.ads->ShowFullAdvertisement("Gold");
  EXPECT_EQ(vardo::Session().gameState, State::Advertisement);
  // Called by hand in place of the viewer's answer, which the empty result held back; the game
  // returns to the state it had before the video.
  s.ads->OnAdvertisementPlayed(false, "Gold", 50);
  EXPECT_EQ(vardo::Session().gameState, State::World);
}

TEST_F(ui, ResearchVideoAddsPointsAndMayCompleteTheResearch) {
  Screen s;
  // Nothing being researched: nothing added.
  s.ads->ShowFullAdvertisement("Search");
  EXPECT_EQ(s.user->searchPoint, 0);

  auto sailing = s.game.data->GetTechnologyType(TechnologyTypeEnum::Sailing);
  ASSERT_TRUE(sailing);
  s.user->currentSearch = sailing;
  // A video adds 30 points: from 40 short of the cost to 10 short, so the research goes on and the
  // panel stays hidden.
  s.user->searchPoint = sailing->cost - 40;
  s.ads->ShowFullAdvertisement("Search");
  EXPECT_EQ(s.user->searchPoint, sailing->cost - 10);
  EXPECT_FALSE(s.technology->activeSelf());
  // Exactly to the cost: done with no surplus, the next one to choose.
  s.user->searchPoint = sailing->cost - 30;
  s.ads->ShowFullAdvertisement("Search");
  EXPECT_EQ(s.user->searchPoint, 0);
  EXPECT_TRUE(s.user->KnowsTechnology(TechnologyTypeEnum::Sailing));
  // Either form of "no research" is accepted, a null pointer or the None type.
  EXPECT_TRUE(!s.user->currentSearch || s.user->currentSearch->type == TechnologyTypeEnum::None);
  EXPECT_TRUE(s.technology->activeSelf());
  // Exactly one event also shows that the earlier video, which left the research unfinished,
  // raised none.
  ASSERT_EQ(s.world->advisorEvents.size(), 1u);
  EXPECT_EQ(s.world->advisorEvents[0]->name, "SailingDisovered");
}

TEST_F(ui, PlatformOffersNoVideos) {
  Screen s;
  // Built without a service of its own, unlike the screen's, so it uses the default one.
  WorldAdvertisements platform(s.ui->hud);
  vardo::Session().gameState = State::World;
  platform.ShowFullAdvertisement("Gold");
  EXPECT_EQ(s.user->gold, 10);
  EXPECT_EQ(vardo::Session().gameState, State::World);

  // Starting the service: each failure is written to the log, and the game id is not.
  std::vector<std::string> log;
  // The hook writes to a local list by reference, so it has to be removed before the test returns.
  const int hook = engine::Log::AddHook(
      [&](engine::LogLevel, std::string_view m, std::string_view) { log.emplace_back(m); });
  // Both ids get the same value, so the check holds whichever of them the platform picks.
  vardo::Global::adsAndroidGameId = vardo::Global::adsIOSGameId = "secret-id";
  ScriptedAds ads;
  ads.supported = false;
  WorldAdvertisements::InitAdsServices(ads);
  ads.supported = true;
  WorldAdvertisements::InitAdsServices(ads);
  EXPECT_EQ(ads.initialisedWith, "secret-id");
  ads.initialised = true;
  // The third start finds the service initialised and adds no message, so three calls leave two
  // log entries. The exact comparison would also catch an entry containing the id.
  WorldAdvertisements::InitAdsServices(ads);
  engine::Log::RemoveHook(hook);
  vardo::Global::adsAndroidGameId.clear();
  vardo::Global::adsIOSGameId.clear();
  EXPECT_EQ(log, (std::vector<std::string>{"Advertisement not supported", "Advertisement not initialized"}));
}

TEST_F(ui, ShortGameWritesItsUsageEvents) {
  // The process id keeps test runs going on at the same time from sharing a file.
  const auto file =
      std::filesystem::temp_directory_path() / ("vardo-analytics-" + std::to_string(::getpid()));
  std::filesystem::remove(file);
  engine::Analytics::SetLogFile(file);
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  vardo::Global::LoadTranslations();
  if (vardo::Global::civilizations.empty()) vardo::Global::LoadCitiesName();
  // The session is global: a saved game, network game or custom map left by another test could
  // replace the generated world.
  vardo::Session().players.clear();
  vardo::Session().savedGameToLoad.clear();
  vardo::Session().netFileGame.reset();
  vardo::Session().customMapSelected.reset();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  // A tiny world with one island and one computer player keeps generation and the turns short.
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = param->numSmallIslands = 0;
  param->numMedIslands = 1;
  param->nbAI = 1;
  param->language = "fr";
  vardo::Session().worldParam = std::move(param);
  {
    engine::Scene scene;
    auto* world = scene.CreateGameObject("World")->AddComponent<vardo::HexWorld>();
    world->builder().worldSeed = 3;
    // The world screen's interface is what the turn reports through.
    shared::ui::SceneWorldUi* ui = shared::ui::SceneWorldUi::Install(*world);
    // Failure ends the wait too, so the next check can report the generator's own error instead of
    // a timeout.
    ASSERT_TRUE(scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
    ASSERT_FALSE(world->generationFailed) << world->generationError;
    ASSERT_TRUE(vardo::Session().userPlayer);
    if (ui->inputBoxHelper->gameObject().activeSelf()) ui->inputBoxHelper->Ok();
    // The turns before the hundredth send nothing; the end of the hundredth sends the figures.
    vardo::Session().turnNumber = 99;
    // Starting from 99, the first pass ends turn 99 and waits for 100; the second ends turn 100,
    // which writes the figures, and waits for 101.
    for (int turn : {100, 101}) {
      vardo::Session().gameState = State::World;
      ASSERT_TRUE(shared::game::DoEndOfTurn(*world));
      ASSERT_TRUE(scene.RunUntil([&] { return vardo::Session().turnNumber == turn; }, 20000));
    }
  }
  engine::Analytics::SetLogFile({});
  const std::vector<std::string> lines = Lines(file);
  std::filesystem::remove(file);
  // Two events from the start of the game and one from turn 100; an event sent at the end of turn
  // 99 would make a fourth line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "StartNewGameWithParam\tBumpMapping=False\tFogOfWar=AnimatedCloud\tIsIsland="
            "True\tResourceAnimated=False"
            "\tUnitsAnimated=True\tNbTrees=6\tNbBillboards=1\tResourcesAmount=10\tShadow=True\tLanguage=fr");
  // The island counts the world was made with (raised to fill a world too large for those asked).
  const shared::hex::HexWorldParam& p = *vardo::Session().worldParam;
  EXPECT_EQ(lines[1], "StartNewGameWorldParam\tVeryBigIslands=" + std::to_string(p.numExtraBigIslands) +
                          "\tBigIslands=" + std::to_string(p.numBigIslands) +
                          "\tMediumIslands=" + std::to_string(p.numMedIslands) +
                          "\tSmallIslands=" + std::to_string(p.numSmallIslands) +
                          "\tPlainPercent=20\tForestPercent=20\tDesertPercent=10\tLakePercent=5");
  // Read after turn 101 has begun, while the line was written at the end of turn 100, so the match
  // relies on the user's cities and units keeping their number in between.
  const shared::game::Player* user = vardo::Session().userPlayer;
  std::ostringstream figures;
  figures << "EndOfTurn\tTurnNumber=100\tNbCities=" << user->cities.size()
          << "\tNbUnits=" << user->units.size();
  EXPECT_TRUE(lines[2].starts_with(figures.str())) << lines[2];
  // These figures depend on how the game went, so mostly their names are checked; the age is
  // certain enough to compare with its value.
  for (const char* name : {"\tUniqueBuildings=", "\tPopulation=", "\tCivilizationAge=Ancient",
                           "\tTechnologies=", "\tGoldPerTurn=", "\tSearchPerTurn=", "\tIsAtWar="})
    EXPECT_NE(lines[2].find(name), std::string::npos) << name;
  // Puts the global session back for the tests that follow; the user pointer is reset because
  // clearing the players leaves it nothing to point at.
  vardo::Session().players.clear();
  vardo::Session().userPlayer = nullptr;
  vardo::Session().turnNumber = 1;
  vardo::Session().worldParam.reset();
}
