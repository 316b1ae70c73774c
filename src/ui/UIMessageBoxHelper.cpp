#include "ui/UIMessageBoxHelper.h"

#include "engine/Time.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;

UIMessageBoxHelper* UIMessageBoxHelper::Create(engine::GameObject& canvas) {
  // The box itself, centred on a 1280 x 720 layout; the backdrop is its first child.
  auto* box = Add<eui::Widget>(canvas, "MessageBox", {340, 300}, {600, 110});
  // A notice takes no tap: only its backdrop, while it blocks, keeps the pointer from the map.
  box->raycastTarget = false;
  engine::GameObject& object = box->gameObject();
  auto* self = object.AddComponent<UIMessageBoxHelper>();
  self->panelBackground = &AddBlocker(object, "panelBackground")->gameObject();
  self->panelBackground->SetActive(false);
  // The backdrop lies under the box's own face, drawn after it.
  AddFace(object, {600, 110});
  self->txtMessage = AddShadowedLabel(object, "txtMessage", {24, 20}, {552, 70}, 20, &self->txtMessageShadow);
  object.SetActive(false);
  return self;
}

void UIMessageBoxHelper::SetMessage(const std::string& message, float timeBeforeHide, bool block,
                                    std::function<void()> timeEndedAction) {
  if (panelBackground) panelBackground->SetActive(block);
  // A blocking box holds the input as a modal window; a notice only lies over everything.
  eui::SetLayer(gameObject(), block && panelBackground ? eui::Layer::Modal : eui::Layer::Tooltip);
  TimeEnded = std::move(timeEndedAction);
  SetShadowed(txtMessageShadow, txtMessage, message);
  _timeToWait = timeBeforeHide;
  _isVisible = true;
}

void UIMessageBoxHelper::ShowMessage(const std::string& message, float timeBeforeHide, bool block,
                                     std::function<void()> timeEndedAction) {
  SetMessage(message, timeBeforeHide, block, std::move(timeEndedAction));
  gameObject().SetActive(true);
}

void UIMessageBoxHelper::Hide() {
  TimeEnded = nullptr;
  _isVisible = false;
  gameObject().SetActive(false);
}

void UIMessageBoxHelper::Update() {
  if (!_isVisible) return;
  _timeToWait -= engine::Time::deltaTime();
  if (_timeToWait > 0) return;
  // Hidden first, so the action may put up a message of its own.
  std::function<void()> action = std::move(TimeEnded);
  Hide();
  if (action) action();
}

}  // namespace tarnwick::shared::ui
