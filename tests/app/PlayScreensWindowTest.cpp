// Screens met in play, driven through the window's own mouse events: a stack's list and the
// city screen, language changes in the settings, the research panel after a discovery, an
// attack on the hex under the unit, the screens in French and the window of a first contact.
// Pictures beside the test.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "menu/MainMenu.h"
#include "model/TranslationManager.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "ui/InCityUIHelper.h"
#include "ui/SceneWorldUi.h"
#include "ui/TechnologyUIHelper.h"
#include "ui/UIDiplomacyHelper.h"
#include "ui/UITroopsHelper.h"
#include "ui/UIUnitPanel.h"
#include "ui/UiBuild.h"
#include "ui/UnitActionPanel.h"

#include "../ui/window/HexSearch.h"
#include "GameRig.h"

using namespace tarnwick;
namespace eui = engine::ui;
using shared::game::DiplomacyTypeEnum;
using shared::game::UnitTypeEnum;
using shared::hex::HexData;
using vardo::Session;

namespace {

using app_test::Centre;
using app_test::Rig;
using app_test::UserUnit;
using Screen = app_test::Player;
using tarnwick::vardo::testing::FreeLand;

shared::game::Player* AComputer() {
  for (const auto& p : Session().players)
    if (p.get() != Session().userPlayer && p->control == shared::game::PlayerControlEnum::IA) return p.get();
  return nullptr;
}

// The map centred on a point, as the camera's glide onto a unit leaves it.
void Centred(Rig& rig, const glm::vec3& at) {
  ASSERT_NE(vardo::CameraHelper::instance, nullptr);
  vardo::CameraHelper::instance->MoveToPosition(at);
  for (int i = 0; i < 3; ++i) rig.player->Frame();
}

// The user's warrior, with all its moves, in the middle of the map.
shared::game::Unit* CentredWarrior(Rig& rig, vardo::HexWorld& world) {
  shared::game::Unit* warrior = UserUnit(UnitTypeEnum::Warrior);
  if (!warrior) return nullptr;
  Centred(rig, world.HexToPixel3(warrior->position));
  warrior->currentMovePoints = static_cast<float>(warrior->movePoints);
  return warrior;
}

std::string French(const std::string& key) {
  return shared::ui::TranslationManager().GetTranslation("fr", key).value_or("?");
}

}  // namespace

// A click on a stack selects one of its units and nothing more; the right button lists them. The
// list goes when the city screen opens and follows the hex's units while it is open.
TEST(app, StackListGoesWithItsUnits) {
  Rig rig("screens-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;
  shared::game::Unit* settler = UserUnit(UnitTypeEnum::Settler);
  ASSERT_NE(settler, nullptr);
  HexData* home = settler->unitHexData;
  ASSERT_NE(home, nullptr);
  ASSERT_GT(home->units.size(), 1u) << "the settler starts alone";
  shared::ui::UIStackedUnitsHelper& list = *ui.unitPanels.uiStackedUnits;
  auto shown = [&] { return list.gameObject().activeInHierarchy(); };

  player.ClickWorld(world->HexToPixel3(settler->position));
  ASSERT_NE(world->selection().unitSelected, nullptr);
  EXPECT_FALSE(shown()) << "one click selected a unit and opened the stack's list";
  rig.SelectOnTheMap(*world, *settler);
  ASSERT_EQ(world->selection().unitSelected, settler);
  player.RightClickAt(Screen::OnScreen(world->HexToPixel3(settler->position)));
  ASSERT_TRUE(shown()) << "the right button lists the stack";
  EXPECT_EQ(list.rows().size(), home->units.size());

  // The settler founds the city with the list open.
  auto* cityButton = shared::ui::UnitActionPanel::Of(world->selection())->ButtonNamed("City");
  ASSERT_NE(cityButton, nullptr);
  player.ClickAt(Centre(cityButton->screenRect()));
  ASSERT_EQ(Session().userPlayer->cities.size(), 1u);
  ASSERT_TRUE(ui.inCityUIHelper->IsOpen());
  EXPECT_FALSE(shown()) << "the list of the used-up settler lies over the city screen";
  player.Picture("city-after-stack-list");
  auto* close = eui::Find<eui::Button>(ui.inCityUIHelper->gameObject(), "btnClose");
  ASSERT_NE(close, nullptr);
  player.ClickAt(Centre(close->screenRect()));
  for (int frame = 0; frame < 3 && ui.inCityUIHelper->IsOpen(); ++frame) player.Frame();
  ASSERT_FALSE(ui.inCityUIHelper->IsOpen());
  EXPECT_FALSE(shown()) << "the list came back over the world";

  // Listed again, the city's hex holds the warrior alone; a unit that comes is listed at once.
  player.RightClickAt(Screen::OnScreen(world->HexToPixel3(home->worldPosition)));
  ASSERT_TRUE(shown());
  ASSERT_EQ(list.rows().size(), 1u);
  shared::game::Unit* worker =
      world->PlaceUnit(UnitTypeEnum::Worker, home->worldPosition, Session().userPlayer, nullptr, false);
  ASSERT_NE(worker, nullptr);
  player.Frame();
  EXPECT_EQ(list.rows().size(), home->units.size());
  player.Picture("stack-list-follows");
}

// Each language change, from English or to it, leaves the user on the settings page.
TEST(app, LanguageChangesKeepTheSettingsOpen) {
  Rig rig("screens-");
  if (!rig.Opened()) return;
  ASSERT_NE(rig.MainMenu(), nullptr);
  rig.player->Click("btnSettings");
  for (const std::string code : {"fr", "en", "de", "fr"}) {
    SCOPED_TRACE(code);
    rig.player->Click("btnLanguage");
    rig.player->Click("btnLanguage_" + code);
    rig.player->Frame();
    ASSERT_EQ(shared::ui::TranslationManager::CurrentLanguage(), code);
    const auto* menu = shared::ui::UIMainMenu::current;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->panSettings->activeSelf()) << "the change left the settings";
    EXPECT_FALSE(menu->panMain->activeSelf());
  }
  rig.player->Picture("settings-after-languages");
}

// The menu in French after a change from English: the first start's note and the civilization
// cards read in French.
TEST(app, MenuReadsInFrenchAfterTheChange) {
  Rig rig("screens-");
  if (!rig.Opened()) return;
  // A first start: the note has not been shown on this installation.
  engine::PlayerPrefs::UseFile(rig.data / "PlayerPrefs.json");
  auto* menu = rig.MainMenu();
  ASSERT_NE(menu, nullptr);
  if (!menu->promotion) GTEST_SKIP() << "this device shows no first-start note";
  rig.player->Click("btnSettings");
  rig.player->Click("btnLanguage");
  rig.player->Click("btnLanguage_fr");
  rig.player->Click("btnReturnFromSettings");
  ASSERT_EQ(shared::ui::UIMainMenu::current, menu) << "the change from English translates in place";
  ASSERT_TRUE(menu->promotion->gameObject().activeInHierarchy());
  EXPECT_EQ(menu->promotion->txtInfo->text, French("QEL2AD"));
  rig.player->Picture("menu-fr");

  rig.player->Click("btnNewGame");
  for (const char* next : {"btnWorldConfigNext", "btnWorldConfig2Next", "btnWorldConfig3Next",
                           "btnWorldConfig4Next", "btnWorldConfig5Next"})
    rig.player->Click(next);
  ASSERT_TRUE(menu->panCivConfig->activeSelf());
  std::vector<std::string> names;
  for (auto* card : shared::ui::build::RowsOf<shared::ui::UICivAttributeHelper>(menu->lstCivilizationObject))
    if (card->civilization && (card->civilization->name == "American" || card->civilization->name == "Roman"))
      names.push_back(card->txtCivilization->text);
  EXPECT_EQ(names, (std::vector<std::string>{French("American"), French("Roman")}));
  rig.player->Click("civCard");
  rig.player->Picture("civilizations-fr");
}

// A research that completes leaves the panel's suggestions: the next ones are new.
TEST(app, ResearchSuggestionsLeaveADiscovery) {
  Rig rig("screens-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;
  shared::game::Player* user = Session().userPlayer;
  shared::ui::TechnologyUIHelper& research = *ui.technologyUIHelper;
  auto suggestions = [&] {
    return std::vector<std::string>{research.txtTechHealth->text, research.txtTechGold->text,
                                    research.txtTechArmy->text};
  };

  player.ClickAt(Centre(ui.btnTechnology->screenRect()));
  ASSERT_TRUE(research.shown());
  const std::string suggested = research.txtTechHealth->text;
  ASSERT_FALSE(suggested.empty());
  for (auto* item : shared::ui::build::RowsOf<shared::ui::TechnologySearchHelper>(research.gridSearch))
    if (item->technology->name == suggested) player.ClickAt(Centre(item->GetComponent<eui::Widget>()->screenRect()));
  ASSERT_NE(research.selectedSearch, nullptr);
  ASSERT_EQ(research.selectedSearch->name, suggested);
  player.ClickAt(Centre(research.btnClose->screenRect()));
  ASSERT_FALSE(research.shown());
  ASSERT_NE(user->currentSearch, nullptr);
  const auto discovered = user->currentSearch->type;

  // Its points are all there: it completes with this turn.
  user->searchPoint = user->currentSearch->cost;
  user->notifications.clear();
  const int turn = Session().turnNumber;
  player.Click("btnEndTurn");
  ASSERT_TRUE(rig.scene->RunUntil([&] { return Session().turnNumber > turn && !world->isEndOfTurn; }, 200000));
  ASSERT_TRUE(user->KnowsTechnology(discovered));
  if (!research.shown()) player.ClickAt(Centre(ui.btnTechnology->screenRect()));
  ASSERT_TRUE(research.shown());
  for (const std::string& s : suggestions()) EXPECT_NE(s, suggested) << "the discovery is still suggested";
  EXPECT_FALSE(research.txtTechHealth->text.empty());
  player.Picture("research-after-discovery");
}

// The selected unit's panel leaves the hexes around the unit to the map: an enemy on the hex
// drawn under the unit is attacked with a click on it.
TEST(app, AttackOnTheHexUnderTheUnit) {
  Rig rig("screens-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;
  shared::game::Player* user = Session().userPlayer;
  shared::game::Player* enemyPlayer = AComputer();
  ASSERT_NE(enemyPlayer, nullptr);
  shared::game::Unit* warrior = CentredWarrior(rig, *world);
  ASSERT_NE(warrior, nullptr);

  // The free land hex drawn lowest around the warrior, right of it when two are as low.
  HexData* below = nullptr;
  glm::vec2 at{0, 0};
  for (HexData* n : warrior->unitHexData->neighbors) {
    if (!FreeLand(n)) continue;
    const glm::vec2 p = Screen::OnScreen(world->HexToPixel3(n->worldPosition));
    if (!below || p.y > at.y + 1 || (p.y > at.y - 1 && p.x > at.x)) {
      below = n;
      at = p;
    }
  }
  ASSERT_NE(below, nullptr) << "no free land beside the warrior";
  ASSERT_GT(at.y, Screen::OnScreen(world->HexToPixel3(warrior->position)).y);
  shared::game::Unit* enemy =
      world->PlaceUnit(UnitTypeEnum::Warrior, below->worldPosition, enemyPlayer, nullptr, false);
  ASSERT_NE(enemy, nullptr);
  user->SetDiplomacy(enemyPlayer, DiplomacyTypeEnum::War, true);
  enemyPlayer->SetDiplomacy(user, DiplomacyTypeEnum::War, true);

  rig.SelectOnTheMap(*world, *warrior);
  ASSERT_EQ(world->selection().unitSelected, warrior);
  auto* attack = shared::ui::UnitActionPanel::Of(world->selection())->ButtonNamed("Attack");
  ASSERT_NE(attack, nullptr);
  ASSERT_TRUE(attack->gameObject().activeInHierarchy());
  player.ClickAt(Centre(attack->screenRect()));
  player.Picture("attack-target-under-unit");
  EXPECT_EQ(app_test::TakerAt(*rig.scene, at), nullptr) << "a panel lies over the target at " << at.x << ", " << at.y;
  player.ClickWorld(world->HexToPixel3(below->worldPosition));
  EXPECT_TRUE(ui.unitPanels.uiCombatHelper->gameObject().activeInHierarchy())
      << "the click on the hex under the unit did not reach the map";
  player.Picture("attack-preview-under-unit");
}

// In a French game the lists name the units' orders in French.
TEST(app, UnitListsReadInFrench) {
  Rig rig("screens-");
  rig.language = "fr";
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;
  shared::game::Unit* settler = UserUnit(UnitTypeEnum::Settler);
  ASSERT_NE(settler, nullptr);
  player.RightClickAt(Screen::OnScreen(world->HexToPixel3(settler->position)));
  ASSERT_TRUE(ui.unitPanels.uiStackedUnits->gameObject().activeInHierarchy());
  for (auto* row : ui.unitPanels.uiStackedUnits->rows()) {
    if (row->unit->currentAction() == shared::game::UnitActionEnum::None) {
      EXPECT_EQ(row->txtAction->text, French("No orders"));
    }
  }
  player.Picture("units-list-fr");
  player.Click("btnClose");

  player.ClickAt(Centre(ui.btnTroops->screenRect()));
  ASSERT_TRUE(ui.uiTroopsHelper->gameObject().activeInHierarchy());
  std::vector<std::string> orders;
  for (auto* row : ui.uiTroopsHelper->gameObject().GetComponentsInChildren<shared::ui::UITroopInfoHelper>())
    if (row->unit) orders.push_back(row->txtAction->text);
  ASSERT_FALSE(orders.empty());
  for (const std::string& order : orders) EXPECT_NE(order, "None");
  player.Picture("troops-list-fr");
}

// At a first contact the diplomacy window opens on the player met.
TEST(app, FirstContactOpensTheWindowOnThePlayerMet) {
  Rig rig("screens-");
  const auto game = rig.Play();
  if (!game) return;
  auto& [world, ui, player] = *game;
  shared::game::Player* user = Session().userPlayer;
  shared::game::Player* met = AComputer();
  ASSERT_NE(met, nullptr);
  // The small world's players may have met at the start: none of them has yet.
  for (const auto& p : Session().players)
    if (p.get() != user) {
      user->SetDiplomacy(p.get(), DiplomacyTypeEnum::Unknown, true);
      p->SetDiplomacy(user, DiplomacyTypeEnum::Unknown, true);
    }
  shared::game::Unit* warrior = CentredWarrior(rig, *world);
  ASSERT_NE(warrior, nullptr);

  // A free land hex beside the warrior to walk to, and beyond it one for a unit of the computer.
  HexData *step = nullptr, *far = nullptr;
  for (HexData* n : warrior->unitHexData->neighbors) {
    if (step || !FreeLand(n) || n->territory) continue;
    for (HexData* m : n->neighbors)
      if (FreeLand(m) && !m->territory && m != warrior->unitHexData &&
          std::find(std::begin(warrior->unitHexData->neighbors), std::end(warrior->unitHexData->neighbors), m) ==
              std::end(warrior->unitHexData->neighbors)) {
        step = n;
        far = m;
        break;
      }
  }
  ASSERT_NE(step, nullptr) << "no room for the meeting";
  ASSERT_NE(world->PlaceUnit(UnitTypeEnum::Warrior, far->worldPosition, met, nullptr, false), nullptr);

  rig.SelectOnTheMap(*world, *warrior);
  ASSERT_EQ(world->selection().unitSelected, warrior);
  if (!world->worldParam->oneClickUnitMovement) {
    auto* move = shared::ui::UnitActionPanel::Of(world->selection())->ButtonNamed("Move");
    ASSERT_NE(move, nullptr);
    player.ClickAt(Centre(move->screenRect()));
  }
  for (int click = 0; click < 2 && !ui.uiDiplomacyHelper->gameObject().activeInHierarchy(); ++click)
    player.ClickWorld(world->HexToPixel3(step->worldPosition));
  ASSERT_TRUE(rig.scene->RunUntil([&] { return ui.uiDiplomacyHelper->gameObject().activeInHierarchy(); }, 5000))
      << "no window at the first contact";
  shared::ui::UIDiplomacyHelper& window = *ui.uiDiplomacyHelper;
  ASSERT_NE(window.player2, nullptr);
  EXPECT_EQ(user->GetDiplomacy(window.player2), DiplomacyTypeEnum::None);
  EXPECT_EQ(window.player1, user);
  EXPECT_EQ(window.txtUserName2->text, window.player2->name);
  player.Picture("first-contact");
}

#endif
