#pragma once
// The world window's plain end-of-turn control, a button and the turn number, for a world shown
// without the game's bar (the bar has its own).
#include <memory>

#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tarnwick::vardo {
class HexWorld;
struct WorldUiGame;
}

namespace tarnwick::vardo::window {

class EndTurnControls : public engine::Component {
 public:
  // The world, held unopened for the turn functions; its game side for the rest.
  HexWorld* world = nullptr;
  WorldUiGame* game = nullptr;
  engine::ui::Button* button = nullptr;
  engine::ui::Label* turnLabel = nullptr;

  void Start() override;
  // The button can be pressed only when a request would be taken; the label follows the turn.
  void Update() override;
};

// Adds the control, bottom right of a 1280 x 720 screen, to the scene of the world.
EndTurnControls* AddEndTurnButton(engine::Scene& scene, HexWorld* world);

}  // namespace tarnwick::vardo::window
