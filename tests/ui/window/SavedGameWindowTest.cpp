// A game saved in play and loaded again in a new world screen: what the user had is listed as
// it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "ui/UINotificationHelper.h"
#include "ui/UITroopsHelper.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using vardo::Global;

TEST_F(ui, ALoadedGameListsTheUsersTroopsAndCities) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  saves::RegisterWorldLoaders();
  const std::string file = std::filesystem::absolute("pictures/troops-and-cities.vardo").string();
  size_t units = 0;
  {
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    vardo::HexWorld& world = *r.objects.world;
    shared::game::Player& user = *Global::userPlayer;
    const HexPoint home = user.units.front()->position;
    ASSERT_TRUE(world.PlaceCity(world.HexToPixel3(home), home, shared::game::CivilizationAgeEnum::Ancient, 1,
                                "Adaville", &user));
    units = user.units.size();
    ASSERT_GE(units, 2u);
    ASSERT_EQ(r.ui->uiTroopsHelper->rows().size(), units);
    ASSERT_FALSE(saves::SaveGame(world, file, "Ada's game", shared::game::FilePlaceEnum::Local).empty());
  }

  Global::savedGameToLoad = file;
  Running r(*window);
  vardo::HexWorld& world = *r.objects.world;
  ASSERT_TRUE(r.scene->RunUntil([&] { return world.isInitialized || world.generationFailed; }, 20000));
  ASSERT_FALSE(world.generationFailed) << world.generationError;
  Global::savedGameToLoad.clear();
  ASSERT_TRUE(Global::userPlayer);
  EXPECT_EQ(Global::userPlayer->name, "Ada");
  ASSERT_EQ(Global::userPlayer->units.size(), units);
  EXPECT_EQ(r.ui->uiTroopsHelper->rows().size(), units) << "every troop of the user is listed";
  ASSERT_EQ(r.ui->uiCitiesHelper->rows().size(), 1u);
  r.Click(*r.ui->btnTroops);
  EXPECT_TRUE(Shown(r.ui->uiTroopsHelper));
  r.Shot("loaded-troops");
}

namespace {

using shared::game::NotificationTypeEnum;

struct StripEntry {
  NotificationTypeEnum type;
  std::optional<int> unit, city;
  std::string from, to;
  HexPoint position;
  bool operator==(const StripEntry&) const = default;
};

std::vector<StripEntry> Strip(shared::ui::SceneWorldUi& ui) {
  std::vector<StripEntry> strip;
  for (const shared::ui::UINotificationButton* b : ui.notificationHelper->buttons())
    strip.push_back({b->type, b->unit ? std::optional<int>(b->unit->id) : std::nullopt,
                     b->city ? std::optional<int>(b->city->id) : std::nullopt,
                     b->fromPlayer ? b->fromPlayer->name : "", b->toPlayer ? b->toPlayer->name : "",
                     b->position});
  return strip;
}

// The eleven first-time flags as the running game holds them, in the saved games' order.
std::vector<bool> Flags(vardo::HexWorld& world, shared::ui::SceneWorldUi& ui) {
  std::vector<bool> flags;
  for (bool* flag : saves::TutorialFlagsOf(world)) flags.push_back(flag && *flag);
  flags[saves::kTutorialChooseTech] = ui.hud->firstTimeChooseTech;
  flags[saves::kTutorialPlaceSpy] = ui.firstTimePlaceSpy;
  return flags;
}

}  // namespace

TEST_F(ui, SavedStripAndFirstTimeFlagsComeBackAndStayWithTheirGame) {
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  saves::RegisterWorldLoaders();
  const std::string file = std::filesystem::absolute("pictures/strip-and-flags.vardo").string();
  std::vector<StripEntry> strip;
  std::vector<bool> flags;
  {
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    vardo::HexWorld& world = *r.objects.world;
    shared::game::Player& user = *Global::userPlayer;
    shared::game::Player& other = *Global::players[1];
    shared::game::Unit* unit = user.units.front().get();
    const HexPoint home = unit->position;
    shared::game::City* city =
        world.PlaceCity(world.HexToPixel3(home), home, shared::game::CivilizationAgeEnum::Ancient, 1, "Adaville", &user);
    ASSERT_TRUE(city);
    r.ui->notificationHelper->ClearList();
    using N = NotificationTypeEnum;
    r.ui->Notify(N::UnitAttacked, unit, nullptr, nullptr, nullptr, "", {});
    r.ui->Notify(N::CityConstructionQueueEmpty, nullptr, city, nullptr, nullptr, "", {});
    r.ui->Notify(N::PeaceDeclared, nullptr, nullptr, &other, &user, "", {});
    r.ui->Notify(N::UnitNoAction, nullptr, nullptr, nullptr, nullptr, "", {});
    r.ui->ShowNotificationWindow();
    strip = Strip(*r.ui);
    ASSERT_EQ(strip.size(), 4u);
    world.firstNavalUnitSelected = world.firstWorkerSelected = world.firstSpyCreated = true;
    world.firstCityConstructed = true;
    r.ui->hud->firstTimeChooseTech = true;
    r.ui->firstTimePlaceSpy = true;
    flags = Flags(world, *r.ui);
    ASSERT_FALSE(saves::SaveGame(world, file, "Ada's strip", shared::game::FilePlaceEnum::Local).empty());
  }

  Global::savedGameToLoad = file;
  {
    Running r(*window);
    vardo::HexWorld& world = *r.objects.world;
    ASSERT_TRUE(r.scene->RunUntil([&] { return world.isInitialized || world.generationFailed; }, 20000));
    ASSERT_FALSE(world.generationFailed) << world.generationError;
    Global::savedGameToLoad.clear();
    EXPECT_EQ(Strip(*r.ui), strip) << "the strip is the one saved, in its order";
    EXPECT_TRUE(Shown(r.ui->notificationHelper));
    EXPECT_EQ(Flags(world, *r.ui), flags);
    r.Shot("loaded-strip");
  }

  // A new game in the same process: nothing of the first game's strip or flags is written.
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Bea")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  const std::string second = std::filesystem::absolute("pictures/second-game.vardo").string();
  ASSERT_FALSE(saves::SaveGame(world, second, "Bea's game", shared::game::FilePlaceEnum::Local).empty());
  const saves::SavedGame saved = saves::ReadSavedGame(saves::ReadSavedGameFile(second));
  EXPECT_EQ(saved.notifications.size(), r.ui->notificationHelper->buttons().size());
  for (const saves::NotificationRecord& n : saved.notifications) EXPECT_FALSE(n.cityId) << "no city of Ada's";
  for (const auto& flag : saved.tutorial) EXPECT_EQ(flag, false);
}

TEST_F(ui, AnErrorInPlayAsksAboutTheReportAndTheCrashSaveLoads) {
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Global::InitPaths(std::filesystem::absolute("pictures/crash-data"));
  saves::RegisterWorldLoaders();
  struct Faulty : engine::Component {
    bool thrown = false;
    void Update() override {
      if (!std::exchange(thrown, true)) throw std::runtime_error("a broken frame");
    }
  };
  std::filesystem::remove(saves::CrashSavePath());
  {
    Running r(*window);
    ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
    r.scene->CreateGameObject("Faulty")->AddComponent<Faulty>();
    r.Frame();
    r.Frame();
    EXPECT_TRUE(r.objects.world->bGameCrashed);
    ASSERT_TRUE(std::filesystem::exists(saves::CrashSavePath()));
    UIInputBox& box = *r.ui->inputBoxHelper;
    ASSERT_TRUE(Shown(box.btnYes) && Shown(box.btnNo)) << "the report question";
    EXPECT_NE(box.txtMessage->text.find("Send the report"), std::string::npos) << box.txtMessage->text;
    r.Shot("crash-question");
    r.Click(*box.btnNo);
    ASSERT_TRUE(Shown(box.btnOk)) << "the notice that the game was saved";
    EXPECT_FALSE(Shown(box.btnYes));
    EXPECT_NE(box.txtMessage->text.find("saved"), std::string::npos) << box.txtMessage->text;
    r.Shot("crash-saved");
  }
  Global::gameCrashed = false;
  Global::savedGameToLoad = saves::CrashSavePath();
  Running r(*window);
  vardo::HexWorld& world = *r.objects.world;
  ASSERT_TRUE(r.scene->RunUntil([&] { return world.isInitialized || world.generationFailed; }, 20000));
  ASSERT_FALSE(world.generationFailed) << world.generationError;
  Global::savedGameToLoad.clear();
  EXPECT_FALSE(world.bGameCrashed);
  ASSERT_TRUE(Global::userPlayer);
  EXPECT_EQ(Global::userPlayer->name, "Ada");
}
