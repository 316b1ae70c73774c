#pragma once
// What playing a game on one world scene asks of the turn layer above it: the players of a new
// game, the end of turn, a tap on a hex and the network party's hand-over. The defaults are the
// world's own answers without one: its own players, no end of turn, the click state machine, no
// party.
namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::vardo {

class HexWorld;

struct WorldPlay {
  virtual ~WorldPlay() = default;
  // Places the players of a new game when the game starts.
  virtual void PlacePlayers(HexWorld& world);
  // Called by the frame work in a game of computers only.
  virtual void EndTurn(HexWorld&) {}
  // True when the tap was used.
  virtual bool HexTapped(HexWorld& world, shared::hex::HexData& hex);
  // A new network party's set-up continues with the game client (its events, the party's details,
  // the turn timer); a network saved game's loader hands the party over to the same side.
  virtual void StartNetworkParty(HexWorld&) {}
  virtual void ResumeNetworkParty(HexWorld&) {}
};

// The play of a world built for itself: no players are placed on it, so nothing changes it after
// it is built.
WorldPlay& WorldAlone();

}  // namespace tarnwick::vardo
