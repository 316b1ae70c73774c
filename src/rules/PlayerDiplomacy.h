/*
 * Ties a raw pointer to another player to the relation held toward him, with the last proposition
 * and its outcome.
 */
#pragma once
// One player's relation toward another.
#include <memory>
#include <optional>
#include <string>

#include "model/GameRecords.h"

namespace tarnwick::shared::game {

class Player;

struct DiplomacyPropositionResult {
  std::string message;
  bool result = false;
  std::optional<DiplomacyTypeEnum> diplomacyResult;
};

class PlayerDiplomacy {
 public:
  Player* player = nullptr;
  // A new entry starts as Unknown, which differs from the None that GetDiplomacy gives without an
  // entry.
  DiplomacyTypeEnum diplomacy = DiplomacyTypeEnum::Unknown;
  int lastCommunication = 0;
  std::shared_ptr<PlayersDiplomacyProposition> lastProposition;
  DiplomacyPropositionResult lastPropositionResult;
  int nbSame = 0;
  bool openBorders = false;
  bool preparingAttack = false;  // shown by the diplomacy panel
};

}  // namespace tarnwick::shared::game
