/*
 * Passes player placement and hex taps on to the world, and supplies one shared play that places
 * nobody.
 */
#include "scene/WorldPlay.h"

#include "scene/HexWorld.h"

namespace tarnwick::vardo {

void WorldPlay::PlacePlayers(HexWorld& world) { world.InitPlayers(); }

bool WorldPlay::HexTapped(HexWorld& world, shared::hex::HexData& hex) {
  return world.ClickAt(hex.worldPosition);
}

WorldPlay& WorldAlone() {
  struct Alone final : WorldPlay {
    void PlacePlayers(HexWorld&) override {}
  };
  // Built on the first call, then shared by all callers.
  static Alone alone;
  return alone;
}

}  // namespace tarnwick::vardo
