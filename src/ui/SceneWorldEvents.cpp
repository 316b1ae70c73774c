// The world's requests to its interface: the unit panels, the boxes, the city screen, the big
// map and the hex tooltip.
#include "model/Global.h"
#include "rules/Diplomacy.h"
#include "rules/Player.h"
#include "rules/PlayerDiplomacy.h"
#include "rules/Unit.h"
#include "engine/GameObject.h"
#include "model/HexWorld.h"
#include "scene/WorldUiScene.h"
#include "turn/TurnQueues.h"
#include "ui/SceneWorldUi.h"

namespace tarnwick::shared::ui {

using vardo::Global;
using vardo::Session;
using State = Global::GameStateEnum;

// The panel is filled before it is shown, so one that was hidden does not come up with the figures
// an earlier unit left in it.
void SceneWorldUi::UnitInfoRequested(game::Unit* unit) {
  unitPanels.unitInfoHelper->InitFromUnit(unit);
  unitPanels.unitInfoHelper->gameObject().SetActive(true);
}

void SceneWorldUi::UnitInfoHidden() { unitPanels.unitInfoHelper->gameObject().SetActive(false); }

// Opens the list of the units standing on one hex. A request is dropped while the turn ends, in
// any state but World and UnitSelected, and when the list is already on screen.
void SceneWorldUi::StackedUnitsRequested(hex::HexData& hex) {
  UIStackedUnitsHelper* stack = unitPanels.uiStackedUnits;
  const State s = Session().gameState;
  if (worldUi_.EndingTurn() || (s != State::World && s != State::UnitSelected) ||
      stack->gameObject().activeSelf())
    return;
  // The owner is read from front(), which needs at least one unit.
  if (hex.units.empty()) return;
  const game::Player* owner = hex.units.front()->owner;
  const game::Player* user = Session().userPlayer;
  // The first unit's owner stands for the whole stack. The user sees their own stacks and an
  // ally's; both players must exist before GetDiplomacy is called on one with the other.
  if (owner == user || (user && owner && user->GetDiplomacy(owner) == game::DiplomacyTypeEnum::Ally))
    stack->Show(&hex);
}

void SceneWorldUi::ImprovementsRequested(game::Unit* unit) {
  UIImprovementHelper* improvements = unitPanels.uiImprovementHelper;
  // InitFromUnit fills the panel and returns a number; at zero the panel is not shown and a
  // message appears for 2 seconds, in English when the key has no translation.
  if (improvements->InitFromUnit(unit) > 0) {
    improvements->gameObject().SetActive(true);
  } else {
    const std::string key = "No Improvement Available";
    worldUi_.ShowMessageBox(worldUi_.Map().translationManager.GetTranslation(key).value_or(key), 2.0f);
  }
}

void SceneWorldUi::UpgradeRequested(game::Unit* unit) { unitPanels.upgradeHelper->Show(unit); }

void SceneWorldUi::TradeRequested(game::Unit* unit, const std::vector<game::City*>& cities) {
  uiTrade->Init(unit, cities, tradeTurns);
}

void SceneWorldUi::CombatRequested(game::Unit* attacker, game::Unit* defender, game::City* city,
                                   game::UnitActionEnum action, hex::HexData* hex) {
  unitPanels.uiCombatHelper->Init(attacker, defender, city, action, hex);
  unitPanels.uiCombatHelper->gameObject().SetActive(true);
}

void SceneWorldUi::DiplomacyRequested(game::Player* user, game::Player* other) {
  game::WorldDiplomacy::ShowDiplomacy(user, other);
}

void SceneWorldUi::AdvisorEventRaised(game::AdvisorTypeEnum advisor, const std::string& name) {
  // The last argument is the replay flag: an event raised by the world is not a replay.
  game::ShowAdvisorEvent(world_, advisor, name, false);
}

void SceneWorldUi::CityScreenRequested(game::City* city) { OpenCityScreen(city); }

void SceneWorldUi::CityScreenCloseRequested() {
  if (inCityUIHelper->IsOpen()) inCityUIHelper->GoOut();
}

void SceneWorldUi::MessageRequested(const std::string& text, float seconds) {
  messageBoxHelper->ShowMessage(text, seconds, false, {});
}

void SceneWorldUi::NameRequested(const std::string& message, const std::string& defaultText) {
  // The box stays tied to the state the game is in now, while the typed name is read from the
  // field when the callback runs.
  inputBoxHelper->Show(message, true, UIInputBoxHelper::InputBoxTypeEnum::Ok, "", Session().gameState,
                       defaultText,
                       [this] {
                         // When UserNameEntered returns false, nothing below happens and no hint
                         // is started.
                         if (!worldUi_.UserNameEntered(inputBoxHelper->inputField->text())) return;
                         // A tutorial opens with the advisors' first hints.
                         const auto& param = worldUi_.Map().worldParam;
                         if (!param || !param->bTutorial) return;
                         // The check comes before the question whether events wait, so hints it
                         // finds are counted; the coroutine starts only if there is something to
                         // show.
                         game::CheckAdvisorEvents(world_);
                         if (worldUi_.AdvisorEventsWaiting())
                           worldUi_.Host().StartCoroutine(game::ShowAdvisorEvents(world_));
                       },
                       {}, {}, {});
}

void SceneWorldUi::BigMapChanged(const std::vector<hex::HexData*>& hexes) {
  miniMapHelper->UpdateBigMap(hexes);
}

void SceneWorldUi::HexTooltipRequested(float screenX, float screenY, hex::HexData& hex) {
  hexTooltip->ShowHexTooltip(hex, screenX, screenY);
}

void SceneWorldUi::TooltipHidden() { hexTooltip->Hide(); }

}  // namespace tarnwick::shared::ui
