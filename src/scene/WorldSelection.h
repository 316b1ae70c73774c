#pragma once
// What the user has picked on the map and the order being given to it: the unit or city, the
// hexes the order may aim at, the path being plotted, and the hint each kind of unit gives the
// first time it is selected (those flags go into the saved games). The world scene holds one;
// the layers above read it without needing the whole scene.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::engine {
class GameObject;
}

namespace tarnwick::shared::game {
class City;
class Unit;
struct UnitType;
}  // namespace tarnwick::shared::game

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::vardo {

// The unit action panel as the world drives it: one button per name of
// WorldSelection::ActionButtons(), a press coming back as HexWorld::ApplyUnitAction. The
// interface makes it; without one (headless) the orders are given by calls alone.
struct IUnitActionPanel {
  virtual ~IUnitActionPanel() = default;
  // Shows the buttons that `shown` accepts ("Cancel" always), in two rows when `wrap`.
  virtual void Layout(const std::function<bool(const std::string&)>& shown, bool wrap) = 0;
  // Shows only the named buttons.
  virtual void ShowOnly(const std::vector<std::string>& names) = 0;
  virtual void Hide() = 0;
  // A shown button that cannot be pressed now (greyed).
  virtual void SetInteractable(const std::string& name, bool interactable) = 0;
};

struct WorldSelection {
  shared::game::Unit* unitSelected = nullptr;
  shared::game::UnitActionEnum _unitActionSelected = shared::game::UnitActionEnum::None;
  shared::hex::HexData* lastHexSelected = nullptr;
  bool bMoveStart = false, bEmbarkStart = false, bBombardeStart = false, onlyCancel = false;
  std::vector<shared::hex::HexData*> hexTargets, bombardeZone;
  shared::hex::HexData* hexSelectedForWar = nullptr;
  shared::game::Unit* targetBattleUnit = nullptr;
  shared::game::City* targetBattleCity = nullptr;
  std::vector<shared::hex::HexData*> _unitPath;
  shared::game::City* citySelected = nullptr;
  IUnitActionPanel* unitActionPanel = nullptr;
  engine::GameObject* hexTargetObject = nullptr;
  engine::GameObject* unitPathObject = nullptr;
  // Confirmed moves jump at once instead of walking.
  bool bFastUnitMovement = false;
  shared::game::Unit* unitSelectedForAnimation = nullptr;
  bool firstNavalUnitSelected = false, firstCargoShipSelected = false, firstFlighingUnitSelected = false,
       firstMeleeUnitSelected = false, firstRangedUnitSelected = false, firstWorkerSelected = false,
       firstCaravanUnitSelected = false;

  // Whether an order has a button on the panel (some are given only by the game itself).
  static bool HasButton(shared::game::UnitActionEnum action);
  // The panel's buttons in their order: the orders that have one, then "Ok" and "Cancel".
  static std::vector<std::string> ActionButtons();

  // The advisor's hint of a kind of unit selected for the first time in the game. The kind's flag
  // is set on the way; none when it was set already or the kind has no flag. A kind may have a
  // flag but no advisor (None).
  struct FirstHint {
    shared::game::AdvisorTypeEnum advisor;
    const char* event;
  };
  std::optional<FirstHint> TakeFirstHint(const shared::game::UnitType& type);

  // The unit a click on a stack selects: the one after the selected unit, round to the first.
  // The stack must not be empty.
  static shared::game::Unit* NextInStack(const std::vector<shared::game::Unit*>& stack,
                                         const shared::game::Unit* selected);
  // The next unit after `selected` (in the list's order, round) that waits for an order; the
  // selected unit itself only when it waits and no other does. Without a selected unit, or one
  // no longer in the list, the first that waits. None when no unit waits.
  static shared::game::Unit* NextWaiting(const std::vector<std::shared_ptr<shared::game::Unit>>& units,
                                         const shared::game::Unit* selected);
};

}  // namespace tarnwick::vardo
