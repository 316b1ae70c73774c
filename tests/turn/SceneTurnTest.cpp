// The computer turn on the world scene itself: its cities and units get their scene objects.
#include "../scene/TestWorld.h"
#include "TurnFixture.h"
#include "turn/SceneTurnWorld.h"

namespace turn_test {

namespace {
// The scene area's world maker, used from a turn test.
struct SceneWorld : scene_test::GameFixture {
  void TestBody() override {}
};
}  // namespace

TEST_F(turn, SceneWorldFoundsCitiesAndRemovesUnitsThroughTheScene) {
  // This test runs on the scene's world and the real data tables instead of the bare grid.
  GameData::instance = nullptr;
  SetRulesHooks(nullptr);
  SetTurnWorld(nullptr);
  {
    SceneWorld s;
    s.SetUp();
    {
      tarnwick::engine::Scene stage;
      auto* w = s.Land(stage, 12, 12);
      SceneTurnWorld sceneTurn(*w);
      sceneTurn.Install();
      auto p = std::make_shared<Player>("Computer", Race{}, glm::vec4(1.0f), PlayerControlEnum::IA);
      p->user->id = 1;
      Global::players.push_back(p);
      Unit* settler = w->PlaceUnit(UnitTypeEnum::Settler, {5, 5}, p.get(), nullptr, false);
      ASSERT_NE(settler, nullptr);
      DoUnitAction(*p, settler);
      ASSERT_EQ(p->cities.size(), 1u);
      City* city = p->cities.front().get();
      EXPECT_EQ(city->position, HexPoint(5, 5));
      EXPECT_NE(city->cityObject, nullptr);
      EXPECT_EQ(settler->currentHitPoints(), 0);

      Unit* soldier = w->PlaceUnit(UnitTypeEnum::Warrior, {6, 6}, p.get(), city, false);
      w->_attackedUnits.push_back(soldier);
      sceneTurn.DeleteUnit(soldier, nullptr, false);
      sceneTurn.DeleteUnit(settler, nullptr, false);
      EXPECT_TRUE(p->units.empty());
      EXPECT_TRUE(w->_attackedUnits.empty());
      EXPECT_TRUE(city->units.empty());
      scene_test::GameFixture::ExpectConsistent(*w);
      sceneTurn.Uninstall();
    }
    s.TearDown();
  }
  GameData::DestroyInstance();
}

}  // namespace turn_test
