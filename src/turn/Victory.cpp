/*
 * Decides whether the game has ended and fills the end-game table. CheckVictoryConditions turns
 * the players into plain standings, lets DecideVictory judge those numbers alone, and maps the
 * winning index back to a player. Both lists must therefore keep the same order.
 */
#include "turn/Victory.h"

#include <algorithm>

#include "rules/Player.h"

namespace tarnwick::shared::game {
namespace {

bool Has(const std::vector<VictoryConditionEnum>& victories, VictoryConditionEnum c) {
  return std::find(victories.begin(), victories.end(), c) != victories.end();
}

}  // namespace

VictoryDecision DecideVictory(const std::vector<VictoryStanding>& s, int user,
                              const std::vector<VictoryConditionEnum>& victories, int victoryTurns,
                              int turnNumber) {
  if (s.empty()) return {};
  // With victoryTurns at 100, turn 99 is not judged and turn 100 is. Until then only supremacy or
  // finished research can end the game.
  const bool judged = turnNumber >= victoryTurns;
  // The first player leads from the start; a later non-barbarian only with strictly more.
  auto leader = [&](int VictoryStanding::*points, bool* completes) {
    int best = 0;
    if (completes) *completes = s[0].researchDone;
    // Ties go to the earlier player: points of 10, 25 and 25 make index 1 the leader.
    for (int i = 1; i < static_cast<int>(s.size()); ++i)
      if (!s[i].barbarian && s[i].*points > s[best].*points) {
        best = i;
        if (completes && s[i].researchDone) *completes = true;
      }
    return best;
  };

  int supremacy = -1;
  if (Has(victories, VictoryConditionEnum::Supremacy) && user >= 0) {
    // Any other non-barbarian in the list prevents supremacy, whatever his points.
    bool alone = true;
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
      if (i != user && !s[i].barbarian) alone = false;
    if (alone) supremacy = user;
  }
  int discoveryWinner = -1, discoveryLeader = -1;
  bool discoveryComplete = false;
  if (Has(victories, VictoryConditionEnum::Discovery)) {
    if (!judged) {
      // If several players have finished their research, the first in the list wins.
      for (int i = 0; i < static_cast<int>(s.size()) && discoveryWinner < 0; ++i)
        if (!s[i].barbarian && s[i].researchDone) discoveryWinner = i;
    } else {
      discoveryLeader = leader(&VictoryStanding::discovery, &discoveryComplete);
    }
  }
  const int culture = Has(victories, VictoryConditionEnum::Cultural) && judged
                          ? leader(&VictoryStanding::culture, nullptr)
                          : -1;
  const int score =
      Has(victories, VictoryConditionEnum::Score) && judged ? leader(&VictoryStanding::score, nullptr) : -1;

  // The order of these tests is the priority among the conditions. Once the turn limit is reached,
  // leader() always names someone, so culture decides only when Score is not among the conditions,
  // and a discovery leader with research still open only when neither Score nor Cultural is.
  if (supremacy >= 0) return {VictoryKind::Supremacy, supremacy};
  if (score >= 0 && discoveryWinner < 0 && !discoveryComplete) return {VictoryKind::Score, score};
  if (discoveryWinner >= 0) return {VictoryKind::Discovery, discoveryWinner};
  if (discoveryComplete) return {VictoryKind::Discovery, discoveryLeader};
  if (culture >= 0) return {VictoryKind::Culture, culture};
  if (discoveryLeader >= 0) return {VictoryKind::Discovery, discoveryLeader};
  return {};
}

VictoryOutcome CheckVictoryConditions(const std::vector<Player*>& players, const Player* user,
                                      const std::vector<VictoryConditionEnum>& victories, int victoryTurns,
                                      int turnNumber) {
  std::vector<VictoryStanding> standings;
  int userIndex = -1;
  for (Player* p : players) {
    // Taken before the push, the size is the index this player is about to get. A user who is not
    // in the list stays at -1, which rules out supremacy.
    if (p == user) userIndex = static_cast<int>(standings.size());
    // The values follow the field order of VictoryStanding. No available searches counts as
    // research done.
    standings.push_back({p->control == PlayerControlEnum::Barbarian, p->GetAvailableSearches().empty(),
                         p->GetDiscoveryPoints(), p->GetCulturalPoints(), p->GetScorePoints()});
  }
  const VictoryDecision d = DecideVictory(standings, userIndex, victories, victoryTurns, turnNumber);
  VictoryOutcome out;
  out.kind = d.kind;
  if (d.kind == VictoryKind::None) return out;
  out.winner = players[static_cast<size_t>(d.winner)];
  if (d.kind == VictoryKind::Supremacy) {
    // Supremacy can only fall to the user, so there is no losing title, and the table has his row
    // alone.
    out.titleKey = "WonBySupremacy";
    out.rows.push_back({out.winner, standings[static_cast<size_t>(d.winner)].score});
    return out;
  }
  const char* kind = d.kind == VictoryKind::Score       ? "Score"
                     : d.kind == VictoryKind::Discovery ? "Discovery"
                                                        : "Culture";
  out.titleKey = std::string(out.winner == user ? "WonBy" : "LoseBy") + kind;
  // Rows stay in the players' order, unsorted and with barbarians included, and show the points of
  // the deciding condition.
  for (size_t i = 0; i < players.size(); ++i) {
    const VictoryStanding& st = standings[i];
    out.rows.push_back({players[i], d.kind == VictoryKind::Score       ? st.score
                                    : d.kind == VictoryKind::Discovery ? st.discovery
                                                                       : st.culture});
  }
  return out;
}

}  // namespace tarnwick::shared::game
