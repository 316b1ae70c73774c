#pragma once
// What the turn layer shows the user on the world scene: the message box, the advisors' hints
// waiting their turn, and the panels over the world. Reached with TurnMessagesOf.
#include <memory>
#include <string>
#include <vector>

#include "engine/Task.h"

namespace tarnwick::shared::game {
struct AdvisorEventType;
}

namespace tarnwick::vardo {

class HexWorld;
struct ISceneInterface;

struct TurnWorldMessages {
  virtual ~TurnWorldMessages() = default;
  // The message box for a time (the log headless).
  virtual void ShowMessageBox(const std::string& text, float seconds) = 0;
  // The advisors' hints waiting to be shown, the next first.
  virtual std::vector<std::shared_ptr<shared::game::AdvisorEventType>>& AdvisorEvents() = 0;
  // The panels over the world; none headless.
  virtual ISceneInterface* Panels() = 0;
  // Runs a task on the world's object: it stops with the scene.
  virtual void Run(engine::Task task) = 0;
};

TurnWorldMessages& TurnMessagesOf(HexWorld& world);

}  // namespace tarnwick::vardo
