// What the map shows besides its terrain and models, in the window: the roads and railroads that
// workers build, the outline of a bombardment's reach and the ring under the selected unit.
// Pictures go under pictures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "engine/Input.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "render/HexUrban.h"
#include "render/UrbanHelper.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "ui/SceneWorldUi.h"
#include "ui/UnitActionPanel.h"

using namespace tarnwick;
namespace win = engine::window;
using shared::game::TerrainImprovementTypeEnum;
using shared::game::UnitActionEnum;
using shared::game::UnitTypeEnum;
using shared::game::UrbanImprovementTypeEnum;
using shared::hex::HexData;
using shared::hex::HexPoint;
using vardo::Global;
using vardo::Session;
using vardo::testing::Right;

namespace {

// Three free land hexes in a row, left to right; none when the island has no such row.
std::vector<HexData*> FreeRow(vardo::HexWorld& world) {
  const auto [left, right] = vardo::testing::FreeLandPair(
      world, [](HexData* h) { return vardo::testing::FreeLand(Right(h)) ? Right(h, 2) : nullptr; });
  if (!left) return {};
  return {left, Right(left), right};
}

// Picture brightness along the screen line between two points of the ground: the mean of the
// pixels' lightest channel.
float Brightness(const win::Image& image, glm::vec3 a, glm::vec3 b, const engine::Camera& camera) {
  float sum = 0;
  int n = 0;
  for (int i = 0; i <= 20; ++i) {
    const glm::vec3 s = camera.WorldToScreenPoint(a + (b - a) * (static_cast<float>(i) / 20));
    const int x = static_cast<int>(s.x), y = image.height - 1 - static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
    const engine::Rgba8 p = image.At(x, y);
    sum += std::max({p.r, p.g, p.b});
    ++n;
  }
  return n ? sum / n : 0;
}

}  // namespace

TEST_F(ui, WorkersBuildARoadAndARailroadThatShowOnTheMap) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  shared::game::Player* user = Session().userPlayer;
  const std::vector<HexData*> row = FreeRow(world);
  ASSERT_EQ(row.size(), 3u) << "no three free land hexes in a row";
  // Two workers at their last turn of work: a road on the left hex, a railroad in the middle.
  const std::pair<HexData*, TerrainImprovementTypeEnum> jobs[] = {{row[0], TerrainImprovementTypeEnum::Roads},
                                                                   {row[1], TerrainImprovementTypeEnum::Railroads}};
  for (const auto& [hex, kind] : jobs) {
    shared::game::Unit* worker = world.PlaceUnit(UnitTypeEnum::Worker, hex->worldPosition, user, nullptr, false);
    ASSERT_TRUE(worker);
    worker->currentAction(UnitActionEnum::Improve);
    worker->improvement = kind;
    worker->turnsForEndingAction = 1;
  }
  // At the map's own camera height, the workers out of the way so that the ground shows whole.
  auto look = [&] {
    world.UnSelectUnit();
    for (const auto& u : user->units)
      if (u->mainObject) u->mainObject->SetActive(false);
    r.objects.cameraHelper->MoveToPosition(world.HexToPixel3(row[1]->worldPosition));
    for (int i = 0; i < 3; ++i) r.Frame();
  };
  look();
  const win::Image before = r.Shot("roads-before");
  r.Click(*r.ui->hud->btnEndTurn);
  ASSERT_TRUE(r.scene->RunUntil([] { return Session().turnNumber == 2; }, 200000));
  ASSERT_TRUE(row[0]->urbanImprovement && row[1]->urbanImprovement);
  EXPECT_EQ(row[0]->urbanImprovement->type, UrbanImprovementTypeEnum::Roads);
  EXPECT_EQ(row[1]->urbanImprovement->type, UrbanImprovementTypeEnum::Railroads);
  for (const auto& info : world.urbanHelper->urbans) {
    const HexData* expected = info.urbanType == UrbanImprovementTypeEnum::Roads ? row[0] : row[1];
    EXPECT_EQ(info.hexUrban->hexVertices(), std::vector<HexData*>{const_cast<HexData*>(expected)});
  }
  look();
  const win::Image after = r.Shot("roads-built");
  // Between the two hexes the joined road and railroad change the ground's look.
  const glm::vec3 a = world.HexToPixel3(row[0]->worldPosition), b = world.HexToPixel3(row[1]->worldPosition);
  EXPECT_GT(std::abs(Brightness(after, a, b, *r.objects.camera) - Brightness(before, a, b, *r.objects.camera)), 8.0f);
}

// A tap on the user's catapult rings it; its bombard order outlines the hexes it can reach.
TEST_F(ui, SelectedUnitIsRingedAndItsBombardReachOutlined) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  shared::game::Player* user = Session().userPlayer;
  shared::game::Player* ai = Session().players[1].get();
  const std::vector<HexData*> row = FreeRow(world);
  ASSERT_EQ(row.size(), 3u);
  shared::game::Unit* catapult = world.PlaceUnit(UnitTypeEnum::Catapult, row[0]->worldPosition, user, nullptr, false);
  ASSERT_TRUE(world.PlaceUnit(UnitTypeEnum::Warrior, row[2]->worldPosition, ai, nullptr, false));
  user->SetDiplomacy(ai, shared::game::DiplomacyTypeEnum::War, false);
  catapult->currentMovePoints = static_cast<float>(catapult->movePoints);
  r.objects.cameraHelper->MoveToPosition(world.HexToPixel3(row[1]->worldPosition));
  for (int i = 0; i < 3; ++i) r.Frame();
  const win::Image plain = r.Shot("selector-none");

  const glm::vec3 s = r.objects.camera->WorldToScreenPoint(world.HexToPixel3(row[0]->worldPosition));
  for (int i = 0; i < 3 && world.selection().unitSelected != catapult; ++i) {
    engine::Input::BeginTouch(0, {s.x, s.y});
    r.Frame();
    engine::Input::EndTouch(0);
    r.Frame();
    r.scene->RunFrame(0.5);  // longer than a double tap
  }
  ASSERT_EQ(world.selection().unitSelected, catapult);
  ASSERT_TRUE(world.selectorObject && world.selectorObject->activeInHierarchy());
  const win::Image ringed = r.Shot("selector-ring");
  // The ring's edge, beside the unit: a hex's width and a little to the left of its centre.
  const glm::vec3 c = world.HexToPixel3(row[0]->worldPosition);
  const glm::vec3 edge = c - glm::vec3(world._tile_w * 0.45f, 0, 0);
  EXPECT_GT(Brightness(ringed, edge, edge, *r.objects.camera), Brightness(plain, edge, edge, *r.objects.camera) + 30);

  auto* bombard = shared::ui::UnitActionPanel::Of(world.selection())->ButtonNamed("Bombarde");
  ASSERT_TRUE(bombard && vardo::testing::Shown(bombard));
  r.Click(*bombard);
  ASSERT_TRUE(world.hexZoneObject->activeInHierarchy());
  const win::Image zoned = r.Shot("bombard-zone");
  // The red outline crosses the ground beyond the enemy, at the edge of the catapult's reach.
  auto redOnTheWay = [&](const win::Image& image) {
    for (int i = 0; i <= 60; ++i) {
      const glm::vec3 p = c + glm::vec3(world._tile_w * 3.0f * static_cast<float>(i) / 60, 0, 0);
      const glm::vec3 q = r.objects.camera->WorldToScreenPoint(p);
      const engine::Rgba8 px = image.At(static_cast<int>(q.x), image.height - 1 - static_cast<int>(q.y));
      if (px.r > 200 && px.g < 120 && px.b < 100) return true;
    }
    return false;
  };
  const bool crossed = redOnTheWay(zoned) && !redOnTheWay(ringed);
  EXPECT_TRUE(crossed);
  r.Click(*shared::ui::UnitActionPanel::Of(world.selection())->ButtonNamed("Cancel"));
  EXPECT_FALSE(world.hexZoneObject->activeInHierarchy());
  EXPECT_FALSE(world.selectorObject->activeInHierarchy());
}

// Ships and embarked soldiers sail bow first: each turned toward the next hex looks that way.
TEST_F(ui, BoatsLookWhereTheyAreTurned) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  shared::game::Player* user = Session().userPlayer;
  // Two free ocean hexes side by side, away from the world's edge.
  HexData* a = vardo::testing::FirstHex(world, [](HexData* h) {
    HexData* n = Right(h);
    return h->biome == shared::hex::BiomeEnum::Ocean && n && n->biome == shared::hex::BiomeEnum::Ocean &&
           Right(n) && h->neighbors[2] && h->units.empty() && n->units.empty();
  });
  ASSERT_TRUE(a);
  HexData* b = Right(a);
  shared::game::Unit* ship = world.PlaceUnit(UnitTypeEnum::Trireme, a->worldPosition, user, nullptr, false);
  shared::game::Unit* soldier = world.PlaceUnit(UnitTypeEnum::Warrior, b->worldPosition, user, nullptr, false);
  ASSERT_TRUE(ship && soldier);
  world.ChangeLandUnitToNavalUnit(soldier);
  ASSERT_TRUE(world.IsBoat(*soldier));
  // The ship toward the lower right, the embarked soldier toward the right.
  world.RotateUnit(ship, vardo::HexWorld::GetAngleBetweenHex(a, a->neighbors[2]));
  world.RotateUnit(soldier, vardo::HexWorld::GetAngleBetweenHex(b, b->neighbors[1]));
  for (const auto& [unit, from, toward] : {std::tuple{ship, a, a->neighbors[2]}, std::tuple{soldier, b, b->neighbors[1]}}) {
    const glm::vec3 way = glm::normalize(world.HexToPixel3(toward->worldPosition) - world.HexToPixel3(from->worldPosition));
    EXPECT_NEAR(glm::dot(unit->sceneObject->transform().rotation() * glm::vec3(0, 0, 1), way), 1.0f, 1e-3f);
  }
  r.objects.cameraHelper->MoveToPosition((world.HexToPixel3(a->worldPosition) + world.HexToPixel3(b->worldPosition)) * 0.5f);
  for (int i = 0; i < 5; ++i) r.Frame();
  r.Shot("boats-heading");
}
