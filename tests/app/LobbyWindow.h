#pragma once
// The lobby's rig drawn in an offscreen window, through the window tests' rig.
#include <functional>

#include "../engine/window/support/WindowRig.h"
#include "LobbyRig.h"

namespace lobby_test {

namespace win = tarnwick::engine::window;
namespace eui = tarnwick::engine::ui;

// The rig's scene drawn in a window; waits run the rig's network too.
struct Drawn : WindowRig {
  Drawn(LobbyRig& rig, win::Window& w) : WindowRig(w, rig.scene), rig(rig) {}
  bool Until(const std::function<bool()>& condition) {
    return rig.Until([&] {
      Frame();
      return condition();
    });
  }
  LobbyRig& rig;
};

}  // namespace lobby_test
