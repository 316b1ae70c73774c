#pragma once
// The suite of the area: input, clocks, screen and game state start clean in every test.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "model/Global.h"

namespace tarnwick::vardo::testing {

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Input::Reset();
    engine::Time::Reset();
    engine::Screen::SetSize(1280, 720);
    Session().gameState = Global::GameStateEnum::World;
  }
  void TearDown() override {
    engine::Input::Reset();
    Session().gameState = Global::GameStateEnum::Nothing;
  }
};

}  // namespace tarnwick::vardo::testing

using ui = tarnwick::vardo::testing::Fixture;
