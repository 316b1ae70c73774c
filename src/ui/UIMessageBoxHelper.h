#pragma once
// The timed message box of a scene: one text for some seconds, optionally over a dark backdrop
// that blocks the controls behind it, and one action when the time runs out.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tarnwick::shared::ui {

class UIMessageBoxHelper : public engine::Component {
 public:
  engine::ui::Label* txtMessage = nullptr;
  engine::ui::Label* txtMessageShadow = nullptr;
  engine::GameObject* panelBackground = nullptr;  // may be absent
  bool _isVisible = false;
  float _timeToWait = 0;
  std::function<void()> TimeEnded;

  // Builds a box, hidden, under the canvas.
  static UIMessageBoxHelper* Create(engine::GameObject& canvas);

  void ShowMessage(const std::string& message, float timeBeforeHide, bool block,
                   std::function<void()> timeEndedAction);
  // As ShowMessage, leaving the box's object as it is: it counts once it is active.
  void SetMessage(const std::string& message, float timeBeforeHide, bool block,
                  std::function<void()> timeEndedAction);
  // Takes the message down without running the action.
  void Hide();
  void Update() override;
};

}  // namespace tarnwick::shared::ui
