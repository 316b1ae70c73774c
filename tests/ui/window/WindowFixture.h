#pragma once
// The fixture of the window tests of the world scene: no audio device, time 0, and the world
// parameters and game state put back afterwards; the rig they open their window and drive the
// scene with.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../engine/window/support/WindowRig.h"
#include "engine/Time.h"
#include "model/Global.h"

struct ui : ::testing::Test {
  void SetUp() override {
    // Sound tests open the mixer without a window.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Every test starts at time 0: what is drawn from the clock (waves, foam) does not depend
    // on the tests that ran before.
    tarnwick::engine::Time::Reset();
  }
  void TearDown() override {
    tarnwick::vardo::Session().worldParam.reset();
    tarnwick::vardo::Session().gameState = tarnwick::vardo::Global::GameStateEnum::Nothing;
  }
};
