#pragma once
// What the in-game interface reads and asks of the game the world scene runs: whether it has
// started or is ending a turn, the user's answers, the advisors' queue, the resource icons,
// leaving the game. The world scene implements it.
#include <memory>
#include <string>

#include "engine/Math.h"

namespace tarnwick::shared::game {
struct AdvisorEventType;
}

namespace tarnwick::engine {
class Component;
}

namespace tarnwick::vardo {

struct WorldUiGame {
  virtual ~WorldUiGame() = default;
  // The running world scene's; none before it starts or after it is gone.
  static WorldUiGame* Running();

  // The world's component: its scene and object, and the coroutines run on it.
  virtual engine::Component& Host() = 0;
  // The world is built and the game started.
  virtual bool Initialized() const = 0;
  // A turn is ending: the user's commands wait.
  virtual bool EndingTurn() const = 0;
  // Leaves the world scene for the main menu.
  virtual void QuitGame() = 0;
  virtual void SendPlayerStatistics() = 0;
  virtual void UpdateResources() = 0;
  virtual void ShowMessageBox(const std::string& text, float seconds) = 0;
  // The answer to the name prompt; false when it was blank and the prompt is shown again.
  virtual bool UserNameEntered(const std::string& text) = 0;
  // An advisor's hint for later; whether hints wait.
  virtual void QueueAdvisorEvent(std::shared_ptr<shared::game::AdvisorEventType> event) = 0;
  virtual bool AdvisorEventsWaiting() const = 0;
  // The resource icons over the hexes.
  virtual void ShowUIResources() = 0;
  virtual void HideUIResources() = 0;
  virtual bool UIResourcesShown() const = 0;
  // What a player the user has not met shows: a name, and a colour.
  virtual const std::string& UnknownName() const = 0;
  virtual glm::vec4 UnknownColor() const = 0;
};

}  // namespace tarnwick::vardo
