#pragma once
// The developers' strip over a running world: the layer switches, the debug text window, the
// advisor check and the frame rate. Built only when the program runs with its developer switch.
#include <memory>

#include "devtools/LogFeed.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tarnwick::vardo {
class HexWorld;
}
namespace tarnwick::shared::ui {
class UIDebugHelper;
}
namespace tarnwick::ui {
class UIFPS;
}

namespace tarnwick::vardo::devtools {

class WorldDebugPanel : public engine::Component {
 public:
  HexWorld* world = nullptr;
  // The debug text window, hidden at first; it keeps the last two lines of the engine's log.
  shared::ui::UIDebugHelper* debugHelper = nullptr;
  tarnwick::ui::UIFPS* fps = nullptr;
  engine::ui::Button* btnWater = nullptr;
  engine::ui::Button* btnCities = nullptr;
  engine::ui::Button* btnWorld = nullptr;
  engine::ui::Button* btnFog = nullptr;
  engine::ui::Button* btnUnits = nullptr;
  engine::ui::Button* btnDebugWindow = nullptr;
  engine::ui::Button* btnAdvisor = nullptr;

  // The log lines written since the last frame reach the window on the main thread.
  void Update() override;
  void OnDestroy() override;

 private:
  friend WorldDebugPanel* InstallWorldDebugPanel(HexWorld& world, engine::GameObject& canvas);
  std::unique_ptr<LogFeed> log_;
  engine::ObjectRef<shared::ui::UIDebugHelper> window_;
};

// Builds the strip on the world's interface canvas.
WorldDebugPanel* InstallWorldDebugPanel(HexWorld& world, engine::GameObject& canvas);

}  // namespace tarnwick::vardo::devtools
