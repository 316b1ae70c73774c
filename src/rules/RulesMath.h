#pragma once
// Integer helpers shared by the rules: truncation that saturates, and the difficulty scaling
// of computer players' costs.
#include "engine/Saturating.h"
#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class Player;

using engine::SaturatingAdd;
using engine::SaturatingTrunc;

// Construction, purchase and research costs of computer and barbarian players.
int ScaleCostForDifficulty(const Player* player, int cost);
// Building maintenance of computer and barbarian players (the two hard levels only).
int ScaleMaintenanceForDifficulty(const Player* player, int maintenance);

bool IsNetworkGame();

// Both fighters down with equal hit points: one draw decides, 1 for the attacker. The one rule
// for every fight, played or computed.
bool AttackerWinsOnEqualHitPoints();

}  // namespace tarnwick::shared::game
