// The real game under random input: a new game started from the main menu, then taps anywhere on
// the screen and on the buttons shown, End of turn and Escape, drawn from a seeded source. After
// every action the game must still run, and what the selection and the unit panels name must be a
// unit some player still has: a unit destroyed in the computers' turn must not stay selected.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/UICombatPreview.h"
#include "ui/UIUnitPanel.h"

#include "GameRig.h"

using namespace tarnwick;
namespace eui = engine::ui;
using vardo::Global;
using vardo::Session;

namespace {

// Buttons that leave the game or reach outside the program are not pressed: the test is about
// playing on.
bool Pressable(std::string_view name) {
  for (std::string_view left : {"Quit", "DropBox", "Donate", "Tarnwick", "SavedGame", "LoadGame", "Purchase"})
    if (name.find(left) != std::string_view::npos) return false;
  return true;
}

// Whether a tap at a point (from the top left) would press a button that is not pressed.
bool LeavesTheGame(const engine::Scene& scene, glm::vec2 at) {
  const eui::RaycastResult hit =
      eui::TopmostAt(scene, {at.x, static_cast<float>(engine::Screen::height()) - at.y});
  const eui::Button* button = hit.gameObject ? hit.gameObject->GetComponentInParent<eui::Button>() : nullptr;
  return button && !Pressable(button->gameObject().name());
}

bool Live(const shared::game::Unit* unit) {
  if (!unit) return true;
  for (const auto& p : Session().players)
    for (const auto& u : p->units)
      if (u.get() == unit) return true;
  return false;
}

bool ShownButton(engine::Scene& scene, std::string_view name) {
  for (auto* b : scene.FindObjectsOfType<eui::Button>())
    if (b->gameObject().name() == name && b->gameObject().activeInHierarchy() && b->interactable) return true;
  return false;
}

// What names a unit on the world screen: the selection and the open unit panels.
std::string DeadUnitNamed(vardo::HexWorld& world) {
  const vardo::WorldSelection& s = world.selection();
  if (!Live(s.unitSelected)) return "the selected unit";
  if (!Live(s.unitSelectedForAnimation)) return "the unit selected for an animation";
  if (!Live(s.targetBattleUnit)) return "the target of a battle";
  auto* ui = dynamic_cast<shared::ui::SceneWorldUi*>(world.sceneInterface);
  if (!ui) return {};
  const shared::ui::UnitPanels& p = ui->unitPanels;
  if (p.unitInfoHelper->gameObject().activeInHierarchy() && !Live(p.unitInfoHelper->_unit))
    return "the unit information panel";
  if (p.uiStackedUnits->gameObject().activeInHierarchy()) {
    if (!Live(p.uiStackedUnits->transportUnit)) return "the carrier of the stack list";
    for (auto* row : p.uiStackedUnits->rows())
      if (!Live(row->unit)) return "a row of the stack list";
  }
  if (p.upgradeHelper->gameObject().activeInHierarchy() && !Live(p.upgradeHelper->unitSelected))
    return "the upgrade dialog";
  if (p.uiCombatHelper->gameObject().activeInHierarchy() &&
      (!Live(p.uiCombatHelper->attacker) || !Live(p.uiCombatHelper->defender)))
    return "the combat preview";
  return {};
}

// The game's rig, where a new game is started from the main menu as a player starts one.
struct Game : app_test::Rig {
  explicit Game(uint32_t seed) : Rig("random-", Seeded(seed)) {}

  // A new game from the main menu: the smallest world, with computer players and barbarians.
  vardo::HexWorld* NewGame(uint32_t seed) {
    scene->LoadScene("MainMenu");
    player->Frame();
    if (!shared::ui::UIMainMenu::current) return nullptr;
    // The game's own draws (fights, the computers' choices) repeat with the seed too.
    engine::PlatformRandom::Seed(seed);
    player->Click("btnNewGame");
    player->Click("sliderWorldSize", /*left=*/true);
    player->Click("btnWorldConfigNext");
    for (const char* slider : {"sliderVeryBigIslands", "sliderBigIslands"}) player->Click(slider, /*left=*/true);
    // The players share one island and meet soon.
    Session().worldParam->numMedIslands = 1;
    Session().worldParam->numSmallIslands = 0;
    Session().worldParam->nbAI = 3;
    Session().worldParam->withBarbarians = true;
    Session().worldParam->barbarianQuantity = 10;
    Session().worldParam->difficultyLevel = shared::game::AIDifficultyLevelEnum::VeryHard;
    player->Click("btnWorldConfig2Next");
    player->Click("btnWorldConfig3Next");
    player->Click("btnWorldConfig4Next");
    player->Click("btnWorldConfig5Next");
    player->Click("civCard");
    player->Click("btnStartGame");
    auto* world = scene->FindObjectOfType<vardo::HexWorld>();
    if (!world || !scene->RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000) ||
        world->generationFailed)
      return nullptr;
    player->Frame();
    player->Click("btnOk");  // the name the game proposes
    return world;
  }
};

enum class Action { TapScreen, TapUnit, TapButton, EndOfTurn, Escape };

const char* Name(Action a) {
  switch (a) {
    case Action::TapScreen: return "tap on the screen";
    case Action::TapUnit: return "tap on a unit";
    case Action::TapButton: return "tap on a button";
    case Action::EndOfTurn: return "End of turn";
    case Action::Escape: return "Escape";
  }
  return "";
}

}  // namespace

TEST(app, RandomInputPlayKeepsTheGameRunningAndTheSelectionOnLiveUnits) {
  constexpr int kActions = 600;
  // Seeds 13 and 8 met a unit destroyed in the computers' turn while it was selected or shown.
  for (const uint32_t seed : {13u, 8u, 1u, 2u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Game game(seed);
    if (!game.Opened()) return;
    vardo::HexWorld* world = game.NewGame(seed);
    ASSERT_NE(world, nullptr) << "the game did not start";
    std::mt19937 draw(seed);
    const int width = engine::Screen::width(), height = engine::Screen::height();
    int turns = 0;
    bool lost = false;
    for (int i = 0; i < kActions; ++i) {
      const int roll = std::uniform_int_distribution<int>(0, 99)(draw);
      const Action action = roll < 30   ? Action::TapScreen
                            : roll < 45 ? Action::TapUnit
                            : roll < 85 ? Action::TapButton
                            : roll < 95 ? Action::EndOfTurn
                                        : Action::Escape;
      std::string what = Name(action);
      switch (action) {
        case Action::TapScreen: {
          const glm::vec2 at{std::uniform_real_distribution<float>(0, width)(draw),
                             std::uniform_real_distribution<float>(0, height)(draw)};
          if (LeavesTheGame(*game.scene, at)) break;
          game.player->ClickAt(at);
          what += " at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y));
          break;
        }
        case Action::TapUnit: {
          // Where a unit of some player stands on the screen, as a player taps his units.
          std::vector<shared::game::Unit*> units;
          for (const auto& p : Session().players)
            for (const auto& u : p->units) units.push_back(u.get());
          if (units.empty()) break;
          const shared::game::Unit* u = units[std::uniform_int_distribution<size_t>(0, units.size() - 1)(draw)];
          const glm::vec3 s = engine::Camera::main()->WorldToScreenPoint(world->HexToPixel3(u->position));
          const glm::vec2 at{s.x, static_cast<float>(height) - s.y};
          if (at.x < 0 || at.y < 0 || at.x >= width || at.y >= height || LeavesTheGame(*game.scene, at)) break;
          game.player->ClickAt(at);
          break;
        }
        case Action::TapButton: {
          std::vector<eui::Button*> shown;
          for (auto* b : game.scene->FindObjectsOfType<eui::Button>())
            if (b->gameObject().activeInHierarchy() && b->interactable && Pressable(b->gameObject().name()))
              shown.push_back(b);
          if (shown.empty()) break;
          // The scene's order of its objects is its own; the button is drawn by name and place.
          std::sort(shown.begin(), shown.end(), [](eui::Button* a, eui::Button* b) {
            const eui::Rect ra = a->screenRect(), rb = b->screenRect();
            return std::tie(a->gameObject().name(), ra.x, ra.y) < std::tie(b->gameObject().name(), rb.x, rb.y);
          });
          eui::Button* b = shown[std::uniform_int_distribution<size_t>(0, shown.size() - 1)(draw)];
          what += " " + b->gameObject().name();
          const eui::Rect r = b->screenRect();
          game.player->ClickAt({r.x + r.width / 2, r.y + r.height / 2});
          break;
        }
        case Action::EndOfTurn: {
          const int turn = Session().turnNumber;
          if (!ShownButton(*game.scene, "btnEndTurn")) break;
          game.player->Click("btnEndTurn");
          // The computers play, each frame watched; what they tell the user is left for the next
          // taps. A user left with nothing loses, and the game goes back to the menu.
          std::string dead;
          game.scene->RunUntil(
              [&] {
                if (game.scene->activeSceneName() != "World") return true;
                const shared::game::Player* user = Session().userPlayer;
                lost = user && user->units.empty() && user->cities.empty();
                dead = DeadUnitNamed(*world);
                return !dead.empty() || (Session().turnNumber != turn && !world->isEndOfTurn);
              },
              3000);
          ASSERT_TRUE(dead.empty()) << dead << " names a unit no player has, in the turn after action " << i
                                    << " (turn " << turn << ")";
          if (Session().turnNumber != turn) ++turns;
          break;
        }
        case Action::Escape:
          game.Key(engine::KeyCode::Escape);
          break;
      }
      if (lost && game.scene->activeSceneName() != "World") break;
      game.player->Frame();
      ASSERT_EQ(game.scene->activeSceneName(), "World") << "after " << what << " (action " << i << ")";
      ASSERT_EQ(game.scene->FindObjectOfType<vardo::HexWorld>(), world) << "after " << what;
      const std::string dead = DeadUnitNamed(*world);
      ASSERT_TRUE(dead.empty()) << dead << " names a unit no player has, after " << what << " (action " << i
                                << ", turn " << Session().turnNumber << ")";
    }
    EXPECT_GT(turns, 0) << "no turn was played";
  }
}

#endif
