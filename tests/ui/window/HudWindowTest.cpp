// The world window's head-up display in a started game: gold with its income, the research and
// the turn in the bar, the hex tooltip, the end-of-turn button with the waiting message while
// the computers play; pictures go under pictures/. And the game's generated sounds decode on the
// mixer with the lengths their table gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UILayout.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/MixerAudio.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/SoundManager.h"
#include "ui/UiBuild.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
using namespace tarnwick::shared::game;
namespace win = engine::window;
using vardo::Global;
using vardo::Session;

TEST_F(ui, HudShowsGoldResearchAndTurnAndEndsTheTurn) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window, 17u, [] { vardo::testing::PrepareSmallWorld(2, true); });
  shared::ui::SceneWorldUi* ui = r.ui;
  vardo::HexWorld& world = *r.objects.world;
  engine::Scene& scene = *r.scene;
  ASSERT_TRUE(r.StartAs("Ada", 20000)) << world.generationError;
  Player* user = Session().userPlayer;
  ASSERT_TRUE(user);
  ASSERT_EQ(Session().gameState, Global::GameStateEnum::World);

  // A research under way and an income, as a few turns in.
  user->gold = 120;
  user->goldPerTurn = 5;
  auto writing = GameData::instance->GetTechnologyType(TechnologyTypeEnum::Writing);
  ASSERT_TRUE(writing);
  user->currentSearch = writing;
  user->searchPointPerTurn = 6;
  r.Frame();
  shared::ui::WorldHud& hud = *ui->hud;
  EXPECT_EQ(hud.txtGold->text, "120 (+5)");
  EXPECT_EQ(hud.txtSearch->text, shared::ui::build::Tr(writing->name) + " (" +
                                     std::to_string(static_cast<int>(std::ceil(writing->cost / 6.0))) +
                                     ")");
  EXPECT_EQ(hud.txtTurn->text, shared::ui::build::Tr("TURN") + " : 1");
  // Nothing else lies over the bar and the button, and the plain end-of-turn control is gone.
  EXPECT_EQ(scene.Find("EndTurnButton"), nullptr);
  ASSERT_TRUE(hud.btnEndTurn->IsInteractable());

  // The tooltip of the hex in the middle of the screen.
  const shared::hex::HexData* middle = world.HexAtScreenPoint({640, 360});
  ASSERT_NE(middle, nullptr);
  world.GetHexData(middle->worldPosition)->visibility = shared::hex::HexVisibility::Visible;
  world.events->HexTooltipRequested(640, 360, *world.GetHexData(middle->worldPosition));
  EXPECT_TRUE(ui->hexTooltip->panel->active());
  r.Shot("hud-bar-and-tooltip");
  // A hex with a resource: the larger panel with its icon, near the right edge, pushed back in.
  shared::hex::HexData* rich = nullptr;
  for (const auto& column : world.hexes())
    for (const auto& h : column)
      if (!rich && h->resourceType != ResourceTypeEnum::None) rich = h.get();
  ASSERT_NE(rich, nullptr);
  rich->visibility = shared::hex::HexVisibility::Visible;
  world.events->HexTooltipRequested(1200, 300, *rich);
  EXPECT_EQ(ui->hexTooltip->panel->size, shared::ui::HexTooltipHelper::kIconSize);
  EXPECT_TRUE(engine::ui::SpriteRegistry::Contains(ui->hexTooltip->imgResource->sprite));
  r.Shot("hud-tooltip-resource");
  world.HideTooltipHelper();

  // The end of the turn: the computers play under the waiting message, then turn 2.
  PressTopmostAt(scene, *hud.btnEndTurn);
  bool waited = false;
  ASSERT_TRUE(scene.RunUntil(
      [&] {
        if (hud.isWaitingOn && ui->waitingHelper->gameObject().activeInHierarchy() && !waited) {
          waited = true;
          r.Shot("hud-waiting");
        }
        return Session().turnNumber == 2;
      },
      200000));
  EXPECT_TRUE(waited) << "the computers' turn showed its waiting message";
  r.Frame();
  EXPECT_FALSE(hud.isWaitingOn);
  EXPECT_EQ(hud.txtTurn->text, shared::ui::build::Tr("TURN") + " : 2");
  EXPECT_EQ(hud.txtGold->text,
            std::to_string(user->gold) + " (+" + std::to_string(user->goldPerTurn) + ")");
  r.Shot("hud-turn-2");
}

TEST_F(ui, GeneratedSoundsDecodeOnTheMixer) {
  win::MixerAudio audio(engine::ResourcesFolder() / "Sounds");
  if (audio.silent()) GTEST_SKIP() << "no audio device, not even the dummy one";
  const shared::ui::SoundTable table = shared::ui::LoadSoundTable();
  for (const auto* list : {&table.menuMusics, &table.worldMusics, &table.sounds})
    for (const shared::ui::Sound& s : *list)
      EXPECT_NEAR(audio.ClipLength(s.name), s.file.length, 0.05f) << s.name;
}
