/*
 * Asks the player a question in a modal box and runs the action that belongs to the pressed
 * button. Show stores the four actions and the state to return to, sets the texts and turns on the
 * buttons of one layout. Each button handler calls Close first, which hides everything and
 * restores the game state, and then runs its action. The box is built once by Create and reused
 * for each question.
 */
#include "ui/UIInputBoxHelper.h"

#include <utility>

#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using vardo::Global;
using vardo::Session;

namespace {

constexpr glm::vec2 kBoxSize{800, 200};
constexpr glm::vec2 kButtonSize{120, 40};
// The buttons' bottoms stand kButtonY above the box's bottom.
constexpr float kButtonsTop = kBoxSize.y - UIInputBoxHelper::kButtonY - kButtonSize.y;

// Positions count from the box's top, so the button row starts at 200 - 62 - 40 = 98.
void Place(eui::Button* button, float x) {
  button->anchoredPosition = {x, kButtonsTop};
  button->SetActive(true);
}

}  // namespace

UIInputBoxHelper* UIInputBoxHelper::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Widget>(canvas, "InputBox", {(1280 - kBoxSize.x) / 2, 250}, kBoxSize);
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UIInputBoxHelper>();
  // A question holds the input until it is answered.
  eui::SetLayer(object, eui::Layer::Modal);
  AddBlocker(object, "Background");
  AddFace(object, kBoxSize);
  self->txtMessage = AddShadowedLabel(object, "txtMessage", {30, 16}, {740, 50}, 19, &self->txtMessageShadow);
  self->inputField = Add<eui::InputField>(object, "inputField", {150, 62}, {500, 30});
  self->inputField->placeholder =
      AddLabel(self->inputField->gameObject(), "Placeholder", {6, 4}, {488, 24}, 15);
  self->inputField->gameObject().SetActive(false);
  // Each button starts hidden and calls its member handler; Show brings back those its layout
  // needs.
  auto button = [&](const char* name, const char* caption, void (UIInputBoxHelper::*handler)()) {
    eui::Button* b = AddButton(object, name, {0, kButtonsTop}, kButtonSize, Tr(caption));
    b->onClick.AddListener([self, handler] { (self->*handler)(); });
    b->SetActive(false);
    return b;
  };
  self->btnOk = button("btnOk", "Ok", &UIInputBoxHelper::Ok);
  self->btnCancel = button("btnCancel", "Cancel", &UIInputBoxHelper::Cancel);
  self->btnYes = button("btnYes", "YES", &UIInputBoxHelper::Yes);
  self->btnNo = button("btnNo", "NO", &UIInputBoxHelper::No);
  object.SetActive(false);
  return self;
}

// Turns on only the buttons of the chosen layout and hides none, so it relies on Create or Close
// having left all four hidden.
void UIInputBoxHelper::Show(const std::string& message, bool withInputField, InputBoxTypeEnum type,
                            const std::string& inputFieldPlaceHolder, Global::GameStateEnum currentState,
                            const std::string& inputFieldDefault, Action ok, Action cancel, Action yes,
                            Action no) {
  okAction = std::move(ok);
  cancelAction = std::move(cancel);
  yesAction = std::move(yes);
  noAction = std::move(no);
  SetShadowed(txtMessageShadow, txtMessage, message);
  // The caller chooses the state that Close will restore; Show does not change the current one.
  oldGameState = currentState;
  if (inputField) {
    if (withInputField) {
      if (eui::Label* placeholder = inputField->placeholder.get()) placeholder->text = inputFieldPlaceHolder;
      inputField->SetText(inputFieldDefault);
    }
    inputField->gameObject().SetActive(withInputField);
  }
  switch (type) {
    case InputBoxTypeEnum::YesNo:
      // The pair covers 220 to 340 and 460 to 580, even about the middle of the 800-wide box.
      Place(btnYes, 220);
      Place(btnNo, 460);
      break;
    case InputBoxTypeEnum::YesNoCancel:
      Place(btnYes, 180);
      Place(btnNo, 380);
      Place(btnCancel, 550);
      break;
    case InputBoxTypeEnum::OkCancel:
      Place(btnOk, 260);
      Place(btnCancel, 400);
      break;
    case InputBoxTypeEnum::Ok:
      Place(btnOk, 338);
      break;
  }
  gameObject().SetActive(true);
}

void UIInputBoxHelper::Close() {
  for (eui::Button* b : {btnOk, btnCancel, btnYes, btnNo})
    if (b) b->SetActive(false);
  // The typed text stays, for the action to read.
  if (inputField) inputField->gameObject().SetActive(false);
  // Restored before the handler's action runs, so a state set by that action is kept.
  Session().gameState = oldGameState;
  gameObject().SetActive(false);
}

// The box closes before the action runs, so an action that calls Show again leaves its new
// question open.
void UIInputBoxHelper::Ok() {
  Close();
  // The copy keeps the callable alive if it calls Show, which replaces okAction while it is
  // running. An empty action just closes the box.
  if (Action a = okAction) a();
}

void UIInputBoxHelper::Yes() {
  Close();
  if (Action a = yesAction) a();
}

void UIInputBoxHelper::Cancel() {
  Close();
  if (Action a = cancelAction) a();
}

void UIInputBoxHelper::No() {
  Close();
  if (Action a = noAction) a();
}

}  // namespace tarnwick::shared::ui
