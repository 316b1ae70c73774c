/*
 * Applies the difficulty percentages to computer players' costs in whole numbers and answers two
 * small questions for the rules.
 */
#include "rules/RulesMath.h"

#include "engine/PlatformRandom.h"
#include "model/Global.h"
#include "rules/Player.h"

namespace tarnwick::shared::game {

int ScaleCostForDifficulty(const Player* player, int cost) {
  if (!player || !player->IsComputer()) return cost;
  switch (player->difficultyLevel) {
    case AIDifficultyLevelEnum::VeryHard:
      return cost * 50 / 100;
    case AIDifficultyLevelEnum::Hard:
      // Multiplying first matters in integers: 90 * 75 / 100 gives 67, while 75 / 100 on its own
      // would be 0.
      return cost * 75 / 100;
    case AIDifficultyLevelEnum::Easy:
      return cost * 125 / 100;
    default:
      return cost;
  }
}

int ScaleMaintenanceForDifficulty(const Player* player, int maintenance) {
  if (!player || !player->IsComputer()) return maintenance;
  switch (player->difficultyLevel) {
    case AIDifficultyLevelEnum::VeryHard:
      return maintenance * 50 / 100;
    case AIDifficultyLevelEnum::Hard:
      return maintenance * 75 / 100;
    // Easy adds nothing here, unlike in the cost scaling, where 100 becomes 125.
    default:
      return maintenance;
  }
}

bool IsNetworkGame() { return vardo::Session().netGameLocation != net::NetGameLocationEnum::Standalone; }

bool AttackerWinsOnEqualHitPoints() { return engine::PlatformRandom::Range(0, 2) == 1; }

}  // namespace tarnwick::shared::game
