#pragma once
// Diplomacy between players: the computer players' propositions and answers, carrying out an
// accepted proposition, and the diplomacy screen's entry points. The player-side operations
// take the acting player first; what they show goes through the hooks.
#include <memory>

#include "model/GameRecords.h"
#include "rules/DiplomacyHooks.h"
#include "rules/DiplomacyProposition.h"
#include "rules/PlayerDiplomacy.h"

namespace tarnwick::shared::game {

class Player;

// The computer player self's proposition toward player, or none.
std::shared_ptr<PlayersDiplomacyProposition> DiplomacyAnalyse(Player& self, Player& player);

// The computer player self's answer to a proposition made to it. A proposition of war is
// emptied of everything but the treaty.
DiplomacyPropositionResult ReceiveDiplomacyProposition(Player& self,
                                                       PlayersDiplomacyProposition& proposition);

// Leaves out of one side what its player no longer holds: gold beyond his own, technologies he
// does not know, cities and units that are not his, a war on a player who has left the game.
void KeepWhatIsOwned(DiplomacyProposition& side);

// The world's side of diplomacy.
class WorldDiplomacy {
 public:
  // Carries out an accepted proposition: player1's items go to player2's player and back.
  static void AcceptDiplomacyProposition(PlayersDiplomacyProposition& prop,
                                         const DiplomacyPropositionResult& result);
  static void ShowDiplomacy(Player* player1, Player* player2);
  static void ShowDiplomacy(PlayersDiplomacyProposition& prop);
  static void HideDiplomacy();
};

}  // namespace tarnwick::shared::game
