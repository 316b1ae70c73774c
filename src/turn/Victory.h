#pragma once
// The victory check at the close of a local turn: who has won, by which condition, and the rows
// of the end-game table.
#include <string>
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class Player;

enum class VictoryKind { None, Supremacy, Score, Discovery, Culture };

// What the check reads of one player, in the order of the players' list.
struct VictoryStanding {
  bool barbarian = false;
  bool researchDone = false;  // nothing left to research
  int discovery = 0, culture = 0, score = 0;
};

struct VictoryDecision {
  VictoryKind kind = VictoryKind::None;
  int winner = -1;  // index into the standings
};

// The decision alone: `user` is the index of the user's player (the first in a local game).
VictoryDecision DecideVictory(const std::vector<VictoryStanding>& standings, int user,
                              const std::vector<VictoryConditionEnum>& victories, int victoryTurns,
                              int turnNumber);

struct VictoryRow {
  Player* player = nullptr;
  int value = 0;
};

struct VictoryOutcome {
  VictoryKind kind = VictoryKind::None;
  Player* winner = nullptr;
  std::string titleKey;  // "WonByScore", "LoseByCulture", ...
  std::vector<VictoryRow> rows;
};

// The check on the game's players; kind None while the game goes on.
VictoryOutcome CheckVictoryConditions(const std::vector<Player*>& players, const Player* user,
                                      const std::vector<VictoryConditionEnum>& victories, int victoryTurns,
                                      int turnNumber);

}  // namespace tarnwick::shared::game
