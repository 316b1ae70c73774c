#pragma once
// The orders the user's units carry out by themselves at the end of his turn: walks to a target,
// rest and healing, improvements and roads, the automatic worker and the explorer.
#include <vector>

#include "engine/Task.h"

namespace tarnwick::shared::game {

class Unit;

// One unit's standing order for this turn. `autoImproveUnits` holds the automatic workers
// already handled in this turn (two never choose the same hex); `removed` is set when the
// unit left the game (a work boat that finished its improvement).
engine::Task DoStandingOrder(Unit* unit, std::vector<Unit*>& autoImproveUnits, bool& removed);

}  // namespace tarnwick::shared::game
