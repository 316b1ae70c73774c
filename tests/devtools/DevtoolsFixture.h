#pragma once
// The area's one fixture: the scene tests' clean game state and hand-made worlds, with the
// computer players' rules and the performance test installed.
#include "../scene/TestWorld.h"
#include "devtools/WorldDebug.h"
#include "turn/ComputerTurn.h"

struct devtools : scene_test::GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
    tarnwick::shared::game::ComputerPlayerRules::Install();  // the computer players' city names
    tarnwick::vardo::devtools::RegisterPerformanceTest();
  }
  void TearDown() override {
    tarnwick::vardo::Sources().developerFills = nullptr;
    tarnwick::vardo::Session().hackTechnology = false;
    GameFixture::TearDown();
  }

  // Seas, lakes and mountains the fills must keep off.
  static tarnwick::shared::hex::BiomeEnum Mixed(int x, int y) {
    using tarnwick::shared::hex::BiomeEnum;
    if (x < 2 || y % 11 == 0) return BiomeEnum::Ocean;
    if ((x + 2 * y) % 9 == 0) return BiomeEnum::Mountain;
    if ((3 * x + y) % 13 == 0) return BiomeEnum::Lake;
    return (x % 4 == 0) ? BiomeEnum::Forest : BiomeEnum::Grassland;
  }
  static bool Buildable(tarnwick::shared::hex::BiomeEnum b) {
    using tarnwick::shared::hex::BiomeEnum;
    return b != BiomeEnum::Ocean && b != BiomeEnum::Lake && b != BiomeEnum::Mountain;
  }
};
