// A game saved in play and loaded again in a new world screen: what the user had is listed as
// it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunningGame.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/WorldLoader.h"
#include "ui/UITroopsHelper.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using vardo::Global;

TEST_F(uiwindow, ALoadedGameListsTheUsersTroopsAndCities) {
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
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
