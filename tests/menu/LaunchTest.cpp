// What each launch of the menu brings: its own luck, and the settings the player left.
#include <gtest/gtest.h>

#include <vector>

#include "MenuFixture.h"
#include "engine/PlatformRandom.h"
#include "model/HexWorldParam.h"

using namespace tarnwick;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;

namespace {
std::vector<int> Draws() {
  std::vector<int> out;
  for (int i = 0; i < 8; ++i) out.push_back(engine::PlatformRandom::Range(0, 1 << 30));
  return out;
}
}  // namespace

// Two start-ups at the same moment of the program's clock still draw apart.
TEST_F(menu, EachStartUpDrawsItsOwnUnseededNumbers) {
  StartMenu();
  const std::vector<int> first = Draws();
  engine::Time::Reset();
  StartMenu();
  EXPECT_NE(Draws(), first);
}

// The terrain detail chosen is kept through the end of a game and a new start.
TEST_F(menu, TerrainDetailSurvivesAGameAndARestart) {
  StartMenu();
  Widget<eui::Slider>("sliderTessellation").SetValue(3);
  EXPECT_EQ(Session().worldParam->tessellationLevel, 3);
  EXPECT_NE(ConfigText().find("<TessellationLevel>3</TessellationLevel>"), std::string::npos);
  // A game's end starts a fresh session, with the parameters' defaults.
  Global::ClearVariables();
  EXPECT_EQ(Session().worldParam->tessellationLevel, 2);
  StartMenu();
  EXPECT_EQ(Session().worldParam->tessellationLevel, 3);
  EXPECT_EQ(Widget<eui::Slider>("sliderTessellation").value(), 3);
}
