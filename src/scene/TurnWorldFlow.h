#pragma once
// What the end of turn asks of the world scene, in a local game and in a network party: the
// turn's state, the party's timer, the user's idle units and his first unit, the players who
// leave. Reached with TurnFlowOf.
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "scene/TurnWorldMessages.h"

namespace tarnwick::shared::game {
class Player;
class Unit;
}  // namespace tarnwick::shared::game

namespace tarnwick::vardo {

struct IPartyTime;
struct WorldPlay;

struct TurnWorldFlow : TurnWorldMessages {
  // While set a turn is ending: no other end of turn starts and the user's clicks wait.
  virtual bool EndingTurn() const = 0;
  virtual void SetEndingTurn(bool ending) = 0;
  // A unit of the user is walking.
  virtual bool UnitMoving() const = 0;
  // The party's turn timer; none headless.
  virtual IPartyTime* PartyTime() = 0;
  // The user's units without an order, gathered at the end of his turn.
  virtual std::vector<shared::game::Unit*>& IdleUnits() = 0;
  // The user's units get their move points back; the selection goes to his first unit.
  virtual void ResetUnitMovement() = 0;
  virtual void GoFirstUnit() = 0;
  // A player has left the game: the world keeps no role of his.
  virtual void ForgetPlayer(const shared::game::Player* player) = 0;
  // The advisor's hint of the first spy is given once per game.
  virtual bool& FirstSpyCreated() = 0;
  // A game of computers only waits from now before its next turn.
  virtual void RestartComputerClock() = 0;
  // Where the user's view stands (the camera's controls); none without them.
  virtual std::optional<glm::vec3> ViewPosition() const = 0;
  // Leaves the world scene for the main menu.
  virtual void QuitGame() = 0;
  // The turn layer's side of playing on this world; none: the world's own answers.
  virtual WorldPlay* Play() const = 0;
  virtual void SetPlay(WorldPlay* play) = 0;
};

TurnWorldFlow& TurnFlowOf(HexWorld& world);
const TurnWorldFlow& TurnFlowOf(const HexWorld& world);

}  // namespace tarnwick::vardo
