#pragma once
// The fixture of the window tests of the world scene: an offscreen window, no audio device, and
// the world parameters and game state put back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "model/Global.h"

struct uiwindow : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void TearDown() override {
    tarnwick::vardo::Global::worldParam.reset();
    tarnwick::vardo::Global::gameState = tarnwick::vardo::Global::GameStateEnum::Nothing;
  }
};
