#pragma once
// Integer helpers shared by the rules: truncation that saturates, and the difficulty scaling
// of computer players' costs.
#include <climits>
#include <cmath>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class Player;

// Truncates toward zero; values beyond the int range saturate and NaN gives 0.
inline int SaturatingTrunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Construction, purchase and research costs of computer and barbarian players.
int ScaleCostForDifficulty(const Player* player, int cost);
// Building maintenance of computer and barbarian players (the two hard levels only).
int ScaleMaintenanceForDifficulty(const Player* player, int maintenance);

bool IsNetworkGame();

// Both fighters down with equal hit points: one draw decides, 1 for the attacker. The one rule
// for every fight, played or computed.
bool AttackerWinsOnEqualHitPoints();

}  // namespace tarnwick::shared::game
