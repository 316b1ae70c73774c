#pragma once
// The expected or drawn outcome of one attack.
#include <memory>
#include <string>
#include <vector>

#include "model/GameRecords.h"

namespace tarnwick::shared::game {

struct CombatInfo {
  int damageToAttacker = 0;
  int damageToDefender = 0;
  std::vector<std::string> attackerModifier;
  std::vector<std::string> defenderModifier;
  std::shared_ptr<CombatResultType> result;
  int bonusToAttacker = 0;
  int bonusToDefender = 0;
};

}  // namespace tarnwick::shared::game
