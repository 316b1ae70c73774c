#pragma once
// The modal question box of a scene: a question, an optional one-line answer and one of four
// button layouts. A button closes the box, puts the interaction state back and runs its action.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/EnumNames.h"
#include "model/Global.h"

namespace tarnwick::shared::ui {

class UIInputBoxHelper : public engine::Component {
 public:
  VARDO_NESTED_ENUM(InputBoxTypeEnum, YesNo, YesNoCancel, OkCancel, Ok)
  using Action = std::function<void()>;

  engine::ui::Label* txtMessage = nullptr;
  engine::ui::Label* txtMessageShadow = nullptr;
  engine::ui::InputField* inputField = nullptr;
  engine::ui::Button* btnOk = nullptr;
  engine::ui::Button* btnCancel = nullptr;
  engine::ui::Button* btnYes = nullptr;
  engine::ui::Button* btnNo = nullptr;
  vardo::Global::GameStateEnum oldGameState = vardo::Global::GameStateEnum::Nothing;
  Action okAction, cancelAction, yesAction, noAction;

  // Builds a closed box under the canvas, each button bound to its handler.
  static UIInputBoxHelper* Create(engine::GameObject& canvas);

  void Show(const std::string& message, bool withInputField, InputBoxTypeEnum type,
            const std::string& inputFieldPlaceHolder, vardo::Global::GameStateEnum currentState,
            const std::string& inputFieldDefault, Action okAction, Action cancelAction, Action yesAction,
            Action noAction);
  void Ok();
  void Yes();
  void Cancel();
  void No();

  // Each layout's buttons stand this far above the box's bottom; their x is their left edge.
  static constexpr float kButtonY = 62;

 private:
  void Close();
};

}  // namespace tarnwick::shared::ui
