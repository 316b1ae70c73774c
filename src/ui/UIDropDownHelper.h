#pragma once
// The program's own drop-down list, which the trade panel's and the set-up's choosers
// specialise, and the small widgets beside it: the hour picker, the two-state picture button,
// the drag threshold that follows the screen's dots per inch, the scroll view that presses the
// selected button, and the two-line debug text.
#include <ctime>
#include <string>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/UI.h"

namespace tarnwick::shared::ui {

class UIDropDownHelper : public engine::Component {
 public:
  engine::GameObject* lstDropDown = nullptr;
  engine::GameObject* gridDropDown = nullptr;
  engine::ui::Button* btnDropDown = nullptr;
  engine::ui::Label* txtDropDown = nullptr;
  int preferredWidth = 200, preferredHeight = 32;
  engine::ObjectRef<engine::GameObject> objectSelected;

  // Builds the button, its choice text and the closed list under `parent`, and binds the button.
  template <typename T = UIDropDownHelper>
  static T* Create(engine::GameObject& parent, glm::vec2 at, glm::vec2 size) {
    engine::GameObject* object = MakeObject(parent, at, size);
    T* self = object->AddComponent<T>();
    self->Bind(*object);
    return self;
  }
  // A row template for the items: a button with a label (first child) and a layout element.
  static engine::GameObject* MakeItemTemplate(engine::Scene& scene, glm::vec2 size);

  virtual void ItemSelected(engine::GameObject* objSelected);
  virtual engine::GameObject* AddItem(const engine::GameObject& itemTemplate);

  void OpenDropDown();
  void CloseDropDown();
  void SwitchDropDown();
  void ClearList();
  void SelectItem(int index);

 private:
  static engine::GameObject* MakeObject(engine::GameObject& parent, glm::vec2 at, glm::vec2 size);
  void Bind(engine::GameObject& object);
};

// Hours and minutes on two snapping lists, page 0 at the top: 23 down to 0, 59 down to 0.
class UIHourPicker : public engine::Component {
 public:
  const engine::GameObject* hourObj = nullptr;
  engine::GameObject* hoursContent = nullptr;
  const engine::GameObject* minuteObj = nullptr;
  engine::GameObject* minutesContent = nullptr;
  engine::ui::ScrollView* hourScroll = nullptr;
  engine::ui::ScrollView* minuteScroll = nullptr;
  engine::GameObject* panelBackground = nullptr;
  bool isModal = true;
  int hour = 0;
  int minute = 0;
  bool _initialized = false;

  // Builds a hidden picker, its row templates and lists under the canvas.
  static UIHourPicker* Create(engine::GameObject& canvas);

  void Show(const std::tm& dateTime);
  void SetDateTime(const std::tm& dateTime);
  void OnHourChanged(glm::vec2);
  void OnMinuteChanged(glm::vec2);

 private:
  void Build();
  engine::Task MoveLists(std::tm dateTime);
};

// A button that shows one of two pictures and swaps them when pressed.
class UISwapButton : public engine::ui::Selectable {
 public:
  std::string spriteOn, spriteOff;
  engine::ui::Image* imageButton = nullptr;
  bool isOn = false;
  engine::Event<bool> SwapButtonClicked;

  bool IsOn() const { return isOn; }
  // Swaps the picture; raises nothing.
  void IsOn(bool value);
  void OnPointerClick() override;
  // A keyboard or controller submit does nothing.
  void OnSubmit() {}
};

// The interface's drag threshold in pixels grows with the screen's dots per inch.
class AdaptiveEventSystemDrag : public engine::Component {
 public:
  bool eventSystem = true;  // the scene has an interface event system
  int referenceDPI = 100;
  float referencePixelDrag = 8;
  void Start() override;
  void UpdatePixelDrag(float screenDPI);
};

// A scroll view that presses the selected button when a drag may begin, so a button of the list
// reacts at the press, before the list scrolls.
class CustomScrollRect : public engine::ui::ScrollView {
 public:
  void OnInitializePotentialDrag() override;
};

// The last two debug messages of the game scene.
class UIDebugHelper : public engine::Component {
 public:
  engine::ui::Label* txtDebug = nullptr;
  void SetMessage(const std::string& message);
};

}  // namespace tarnwick::shared::ui
