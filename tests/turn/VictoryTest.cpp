// Who wins at the close of a turn, by which condition, in the order the conditions are decided.
#include "TurnFixture.h"

#include <climits>
#include <vector>

#include "turn/Victory.h"

namespace turn_test {

using V = tarnwick::shared::game::VictoryConditionEnum;

// Each row passes DecideVictory its standings, with 0 as the user's index, the allowed conditions
// and the two turn numbers. Both the kind and the winner's index are checked, so the right
// condition given to the wrong player still fails.
TEST_F(turn, VictoryDecisionOrder) {
  const std::vector<V> all = {V::Supremacy, V::Discovery, V::Cultural, V::Score};
  VictoryStanding user{false, false, 10, 10, 10};
  VictoryStanding done{false, true, 5, 5, 5};  // nothing left to research
  // Higher than the user in all three figures, so this standing leads whichever figure a condition
  // compares.
  VictoryStanding rich{false, false, 20, 30, 40};
  // The highest figures and a finished research: if barbarians were not left out, this entry would
  // win the rows that expect the user or nobody.
  VictoryStanding barbarian{true, true, 99, 99, 99};
  struct Case {
    const char* what;
    std::vector<VictoryStanding> players;
    std::vector<V> victories;
    int victoryTurns, turn;
    VictoryKind kind;
    int winner;
  };
  // INT_MAX puts the victory turn out of reach, leaving just the conditions that can end a game
  // early. The victory turn itself counts: with 50, turn 49 goes on and turn 50 decides. In the
  // tie both standings are equal and index 0 wins, so a later player needs strictly more.
  const std::vector<Case> cases = {
      {"only barbarians left: the user by supremacy",
       {user, barbarian},
       all,
       INT_MAX,
       5,
       VictoryKind::Supremacy,
       0},
      {"supremacy not in the game", {user, barbarian}, {V::Score}, INT_MAX, 5, VictoryKind::None, -1},
      {"before the victory turn the game goes on", {user, rich}, all, 50, 49, VictoryKind::None, -1},
      {"before the victory turn a finished research wins",
       {user, rich, done},
       all,
       50,
       10,
       VictoryKind::Discovery,
       2},
      {"a barbarian's finished research does not count",
       {user, barbarian, rich},
       {V::Discovery},
       INT_MAX,
       10,
       VictoryKind::None,
       -1},
      {"at the victory turn the score leader wins", {user, rich}, all, 50, 50, VictoryKind::Score, 1},
      {"a barbarian never leads", {user, barbarian}, {V::Score}, 50, 50, VictoryKind::Score, 0},
      {"a tie keeps the earlier player", {user, user}, {V::Score}, 50, 60, VictoryKind::Score, 0},
      {"a complete discovery beats the score", {done, rich}, all, 50, 50, VictoryKind::Discovery, 1},
      {"culture before the discovery leader",
       {user, rich},
       {V::Discovery, V::Cultural},
       50,
       50,
       VictoryKind::Culture,
       1},
      {"only discovery: its leader wins unfinished",
       {user, rich},
       {V::Discovery},
       50,
       50,
       VictoryKind::Discovery,
       1},
      {"no condition: never over", {user, done}, {}, 50, 60, VictoryKind::None, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VictoryDecision d = DecideVictory(c.players, 0, c.victories, c.victoryTurns, c.turn);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.winner, c.winner);
  }
}

}  // namespace turn_test
