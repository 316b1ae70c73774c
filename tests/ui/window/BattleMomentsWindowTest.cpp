// A melee battle at the map's own camera height, as a player sees it: the two units turn to face
// each other, the attacker's blow lands and the defender falls. Pictures go under pictures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "engine/Effects.h"
#include "engine/Input.h"
#include "engine/window/Window.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/Battle.h"
#include "scene/CameraHelper.h"
#include "ui/SceneWorldUi.h"

using namespace tarnwick;
namespace win = engine::window;
using shared::game::UnitActionEnum;
using shared::game::UnitTypeEnum;
using shared::hex::HexData;
using vardo::Global;
using vardo::Session;
using State = Global::GameStateEnum;

// Fight is called once and then only frames run: the facing is checked before any frame passes,
// the blow part-way through, and the defender's removal after the state leaves Battle.
TEST_F(ui, ABattleReadsAtTheMapsCameraHeight) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  shared::game::Player* user = Session().userPlayer;
  shared::game::Player* ai = Session().players[1].get();
  // Two free land hexes side by side.
  const auto [from, to] = vardo::testing::FreeLandPair(world, [](HexData* h) { return vardo::testing::Right(h); });
  ASSERT_TRUE(from && to);
  shared::game::Unit* attacker = world.PlaceUnit(UnitTypeEnum::Swordsman, from->worldPosition, user, nullptr, false);
  shared::game::Unit* defender = world.PlaceUnit(UnitTypeEnum::Warrior, to->worldPosition, ai, nullptr, false);
  ASSERT_TRUE(attacker && defender);
  attacker->currentMovePoints = static_cast<float>(attacker->movePoints);
  defender->currentHitPoints(1);  // it falls to the blow
  user->SetDiplomacy(ai, shared::game::DiplomacyTypeEnum::War, false);
  // Starting from World means the later check for Battle can pass only if Fight itself changed the
  // state.
  Session().gameState = State::World;
  r.objects.cameraHelper->MoveToPosition((world.HexToPixel3(from->worldPosition) + world.HexToPixel3(to->worldPosition)) * 0.5f);
  for (int i = 0; i < 5; ++i) r.Frame();

  // Taken before the fight because the unit leaves its player's list when it falls. This reference
  // can still tell whether the model exists without reading through the unit's pointer.
  const engine::ObjectRef<engine::GameObject> defenderModel(defender->sceneObject);
  vardo::Battle::Of(world).Fight(attacker, defender, nullptr, to, UnitActionEnum::Attack);
  ASSERT_EQ(Session().gameState, State::Battle);
  // They face each other.
  const glm::vec3 across = glm::normalize(world.HexToPixel3(to->worldPosition) - world.HexToPixel3(from->worldPosition));
  // A model's forward is its local +Z. Both vectors have length one, so their dot product is the
  // cosine of the angle between them: 1 means aligned, and the tolerance of 0.001 lets through
  // about 2.6 degrees. The defender is measured against the reversed direction.
  EXPECT_NEAR(glm::dot(attacker->sceneObject->transform().rotation() * glm::vec3(0, 0, 1), across), 1.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(defender->sceneObject->transform().rotation() * glm::vec3(0, 0, 1), -across), 1.0f, 1e-3f);
  r.Shot("battle-facing");
  // The blow, half-way through the attack.
  for (int i = 0; i < 10; ++i) r.Frame();
  EXPECT_TRUE(vardo::Battle::Of(world).UnitIsPlaying(attacker));
  r.Shot("battle-strike");
  // A fatal check, since the picture and the checks after it make sense only once the battle has
  // ended. The 200 bounds the wait, so a battle that hangs fails instead of looping forever.
  ASSERT_TRUE(r.scene->RunUntil([] { return Session().gameState != State::Battle; }, 200));
  // Only the address is compared; the defender is not dereferenced from here on, as its owner may
  // have released it.
  EXPECT_FALSE(std::any_of(ai->units.begin(), ai->units.end(), [&](const auto& u) { return u.get() == defender; }));
  ASSERT_TRUE(defenderModel) << "the fallen warrior lies on the map while its death plays";
  for (int i = 0; i < 15; ++i) r.Frame();
  r.Shot("battle-result");
}

// A bomber's missile climbs toward its target and leaves a trail of smoke behind it.
TEST_F(ui, AMissileLeavesASmokeTrail) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  shared::game::Player* user = Session().userPlayer;
  shared::game::Player* ai = Session().players[1].get();
  // Two free land hexes with one between them.
  const auto [from, to] = vardo::testing::FreeLandPair(world, [](HexData* h) { return vardo::testing::Right(h, 2); });
  ASSERT_TRUE(from && to);
  shared::game::Unit* bomber = world.PlaceUnit(UnitTypeEnum::Bomber, from->worldPosition, user, nullptr, false);
  shared::game::Unit* target = world.PlaceUnit(UnitTypeEnum::Warrior, to->worldPosition, ai, nullptr, false);
  ASSERT_TRUE(bomber && target);
  user->SetDiplomacy(ai, shared::game::DiplomacyTypeEnum::War, false);
  Session().gameState = State::World;
  // The camera centres on the hex in the gap, so neighbour 1 must agree with the direction in
  // which the pair was picked.
  r.objects.cameraHelper->MoveToPosition(world.HexToPixel3(from->neighbors[1]->worldPosition));
  for (int i = 0; i < 5; ++i) r.Frame();
  bomber->targetUnit = target;
  vardo::Battle::Of(world).Fight(bomber, target, nullptr, to, UnitActionEnum::Bombarde);
  // The missile has to be in flight as soon as Fight returns, or the frame loop below would end
  // before its first pass.
  ASSERT_TRUE(vardo::Battle::Of(world).WeaponsInFlight());
  // Counts the puffs alive at the moment of the call, not all those ever made, and finds them by
  // object name.
  auto puffs = [&] {
    int n = 0;
    for (engine::GameObject* o : r.scene->Objects()) n += o->name() == "Smoke" ? 1 : 0;
    return n;
  };
  // Stops at 18 frames or when nothing is in flight, whichever comes first. Five live puffs after
  // 18 frames means roughly one every three or four frames, none of them gone yet.
  for (int i = 0; i < 18 && vardo::Battle::Of(world).WeaponsInFlight(); ++i) r.Frame();
  EXPECT_GE(puffs(), 5) << "the missile leaves smoke as it flies";
  r.Shot("battle-missile-trail");
  ASSERT_TRUE(r.scene->RunUntil([] { return Session().gameState != State::Battle; }, 600));
  // Puffs may outlast the battle, so they get 40 more frames to disappear. The earlier count of at
  // least five keeps the zero below from passing merely because no object bears that name.
  for (int i = 0; i < 40; ++i) r.Frame();
  EXPECT_EQ(puffs(), 0) << "the smoke fades and goes";
}
