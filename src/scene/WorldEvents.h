#pragma once
// What the world scene asks of the in-game interface over it: its panels, boxes, questions and
// the big map. The window's interface installs one; headless there is none. The defaults are the
// world's own answers: nothing shown, the message logged, the question answered No.
#include <functional>
#include <string>
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {
class City;
class Player;
class Unit;
}  // namespace tarnwick::shared::game

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::vardo {

struct WorldEvents {
  virtual ~WorldEvents() = default;

  // The selected unit's panels.
  virtual void UnitInfoRequested(shared::game::Unit*) {}
  virtual void UnitInfoHidden() {}
  // A tap on a stack of units: the list of the stack.
  virtual void StackedUnitsRequested(shared::hex::HexData&) {}
  virtual void ImprovementsRequested(shared::game::Unit*) {}
  virtual void UpgradeRequested(shared::game::Unit*) {}
  virtual void TradeRequested(shared::game::Unit*, const std::vector<shared::game::City*>& /*cities*/) {}
  // The combat preview of an attack (attacker, defending unit or city, the order, the target hex).
  virtual void CombatRequested(shared::game::Unit*, shared::game::Unit*, shared::game::City*,
                               shared::game::UnitActionEnum, shared::hex::HexData*) {}
  virtual void DiplomacyRequested(shared::game::Player* /*user*/, shared::game::Player* /*other*/) {}
  virtual void AdvisorEventRaised(shared::game::AdvisorTypeEnum, const std::string& /*name*/) {}
  virtual void CityScreenRequested(shared::game::City*) {}
  virtual void CityScreenCloseRequested() {}

  // The message box for a time.
  virtual void MessageRequested(const std::string& text, float seconds);
  // The question box: the message with an input field holding the default text; the answer
  // comes back through HexWorld::UserNameEntered.
  virtual void NameRequested(const std::string& /*message*/, const std::string& /*defaultText*/) {}
  // A Yes/No question.
  virtual void YesNoAsked(const std::string& message, std::function<void()> yes, std::function<void()> no);
  // After an error stopped the game: whether to send the error report (answered by
  // Global::CallVardoAPIErrorLog or Global::DontCallVardoAPI), then the notice that the game was
  // saved, whose OK leaves the game.
  virtual void ErrorReportAsked(const std::string& message);
  virtual void CrashSavedNotice(const std::string& message);

  // Hexes newly made visible on the big map (its panel redraws them); one call per change.
  virtual void BigMapChanged(const std::vector<shared::hex::HexData*>&) {}
  // The tooltip of a hex at a screen point, and its end.
  virtual void HexTooltipRequested(float /*screenX*/, float /*screenY*/, shared::hex::HexData&) {}
  virtual void TooltipHidden() {}
};

}  // namespace tarnwick::vardo
