// The world scene's news reaching the panels: through the scene's hooks the user's units,
// cities and the players met get rows and banners, which leave with their owner or the game.
#include <memory>
#include <string>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;

namespace {

struct Wired {
  SmallGame game;
  engine::Scene scene;
  vardo::HexWorld* world = scene.CreateGameObject("World")->AddComponent<vardo::HexWorld>();
  std::unique_ptr<shared::ui::SceneWorldUi> ui;
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* bors = game.AddPlayer("Bors", {0.9f, 0.2f, 0.2f, 1});

  Wired() {
    world->InstallHooks();
    ui = std::make_unique<shared::ui::SceneWorldUi>(scene, *world);
  }
  ~Wired() {
    ui.reset();
    shared::game::SetRulesHooks(nullptr);
  }
};

}  // namespace

TEST_F(ui, SceneNewsKeepsTheUsersRowsWithTheirOwner) {
  Wired w;
  Unit* unit = w.game.AddUnit(w.bors, UnitTypeEnum::Warrior, 2, 2);
  City* city = w.game.AddCity(w.bors, "Tintagel", 5, 3, 2);
  w.ui->CityPlaced(city);
  ASSERT_TRUE(city->cityUIHelper) << "every city has its banner";
  EXPECT_TRUE(w.ui->uiCitiesHelper->rows().empty()) << "only the user's cities are listed";

  // Captured by the user, then taken back: the rows come and go, the banner stays.
  struct Step {
    Player* owner;
    Player* previous;
    size_t rows;
  };
  for (const Step& s : {Step{w.user, w.bors, 1}, Step{w.bors, w.user, 0}, Step{w.user, w.bors, 1}}) {
    unit->owner = s.owner;
    city->owner = s.owner;
    shared::game::RulesHooks().UnitOwnerChanged(unit, s.previous);
    shared::game::RulesHooks().CityOwnerChanged(city, s.previous);
    EXPECT_EQ(w.ui->uiTroopsHelper->rows().size(), s.rows) << s.owner->name;
    EXPECT_EQ(w.ui->uiCitiesHelper->rows().size(), s.rows) << s.owner->name;
    EXPECT_EQ(unit->troopInfoHelper != nullptr, s.rows == 1);
    EXPECT_TRUE(city->cityUIHelper);
  }

  // Gone from the game: its rows and its banner go at once, before the record does.
  shared::game::RulesHooks().UnitRemoved(unit);
  shared::game::RulesHooks().CityRemoved(city);
  EXPECT_TRUE(w.ui->uiTroopsHelper->rows().empty());
  EXPECT_TRUE(w.ui->uiCitiesHelper->rows().empty());
  EXPECT_FALSE(city->cityUIHelper);
}

TEST_F(ui, ScenePlayersGetRankingsAndRowsWhenMet) {
  Wired w;
  w.ui->PlayerAdded(w.user);
  w.ui->PlayerAdded(w.bors);
  ASSERT_TRUE(w.bors->scoreHelper);
  EXPECT_NE(w.bors->scoreHelper->txtLeaderName->text, "Bors") << "unknown until met";
  EXPECT_EQ(w.user->scoreHelper->txtLeaderName->text, "Ada");

  // Met twice (both sides of the treaty report it): one row, and the ranking names him.
  shared::game::RulesHooks().PlayerMet(w.user, w.bors);
  shared::game::RulesHooks().PlayerMet(w.user, w.bors);
  ASSERT_EQ(w.ui->uiPlayersHelper->rows().size(), 1u);
  EXPECT_EQ(w.ui->uiPlayersHelper->rows()[0]->player, w.bors);
  EXPECT_EQ(w.bors->scoreHelper->txtLeaderName->text, "Bors");
  EXPECT_EQ(w.ui->uiScoreHelper->rows().size(), 2u);
  // Two computer players meeting are none of the user's business.
  Player* cai = w.game.AddPlayer("Cai", {0.9f, 0.9f, 0.2f, 1});
  shared::game::RulesHooks().PlayerMet(w.bors, cai);
  EXPECT_EQ(w.ui->uiPlayersHelper->rows().size(), 1u);
}
