#pragma once
// The retained interface model: widgets are components of scene objects, so panels are objects
// with children, shown and hidden with their object's active flag. Code sets state and invokes
// listeners; the window back end draws active canvases; tests drive the same tree headless.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace tarnwick::engine::ui {

// A rectangle in screen pixels, origin at the top left, y growing downwards.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

class Widget : public Component {
 public:
  // Offset of the top-left corner from the parent widget's (or the screen's), in layout units.
  glm::vec2 anchoredPosition{0};
  glm::vec2 size{100, 30};
  // The point of the widget that sits at anchoredPosition, as a fraction of its size ((0, 0) the
  // top left, (0.5, 0.5) the centre).
  glm::vec2 pivot{0};
  // Multiplies the widget and everything inside it on screen, about its pivot.
  float scale = 1;
  bool interactable = true;
  // Takes the pointer: touches over it do not reach the map.
  bool raycastTarget = true;

  bool active() const { return gameObject().activeSelf(); }
  void SetActive(bool active) { gameObject().SetActive(active); }
  // Interactable itself, with every parent widget interactable, and shown.
  bool IsInteractable() const;
  Rect screenRect() const;
  // A pointer click on the widget (the back end's, or a test's).
  virtual void OnPointerClick() {}
};

// The interface's layers, bottom to top. A layer is drawn over every lower one whatever the
// canvases' sorting orders; within a layer, canvases by sorting order, then their children in
// order. A shown modal window takes every click and key until it closes: nothing beneath it
// (the map included) reacts.
enum class Layer { WorldSpace, Hud, Panel, Modal, Tooltip };

// The root of an interface tree. Layout units are multiplied by scaleFactor on screen.
class Canvas : public Widget {
 public:
  Canvas() { raycastTarget = false; }
  float scaleFactor = 1;
  int sortingOrder = 0;
  // The layer of its windows, unless a window names its own.
  Layer layer = Layer::Panel;
};

class Panel : public Widget {};

// Where a text sits in its rectangle. A button's or toggle's caption is always centred.
enum class TextAlignment { UpperLeft, MiddleLeft, MiddleCenter };

class Label : public Widget {
 public:
  Label() { raycastTarget = false; }
  std::string text;
  Color color = Color::white();
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;
  // Drawn smaller, down to `minFontSize`, where the text would run past its rectangle: wider than
  // it, or wrapped onto more lines than its height holds.
  bool shrinkToFit = false;
  int minFontSize = 8;
};

class Image : public Widget {
 public:
  std::string sprite;                  // sprite or texture name
  std::shared_ptr<Texture2D> texture;  // a texture made in code
  Color color = Color::white();
  float fillAmount = 1;  // 0..1, the shown part of a filled image
  bool preserveAspect = false;
  // The part of the picture shown, in its own 0..1 coordinates from the bottom left; beyond 1 a
  // texture that wraps repeats (moving bars).
  Rect uvRect{0, 0, 1, 1};

  struct Source {
    std::shared_ptr<Texture2D> texture;
    Rect uv{0, 0, 1, 1};  // in the texture's coordinates
  };
  // What is drawn: the texture made in code, else the sprite of that name from the registry,
  // with uvRect taken within the picture. No texture when neither is there.
  Source source() const;
  // The whole picture of a registered sprite; no texture when there is none of that name.
  static Source SpriteSource(std::string_view name);
};

// A line through points given in the widget's own layout units (from its top left); it
// draws nothing else and never takes the pointer.
class Line : public Widget {
 public:
  Line() {
    raycastTarget = false;
    size = {1, 1};
  }
  std::vector<glm::vec2> points;
  Color color = Color::white();
  float thickness = 2;  // in layout units
  // The points on screen, in pixels from the top left.
  std::vector<glm::vec2> screenPoints() const;
};

// A control of the game's own that the pointer presses (neither a button nor a toggle): the
// window hands it the click.
class Selectable : public Widget {};

class Button : public Widget {
 public:
  Event<> onClick;
  // Runs the listeners when the button can be pressed.
  void Click();
  void OnPointerClick() override { Click(); }
};

class ToggleGroup;

// Setting isOn fires onValueChanged once when the value changes. In a group, turning one on turns
// the others off; without allowSwitchOff the last one on cannot be turned off.
class Toggle : public Widget {
 public:
  Event<bool> onValueChanged;
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);
  void OnPointerClick() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  bool isOn_ = false;
  ObjectRef<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  ToggleGroup() = default;
  // A copy starts with no members; its toggles join it themselves.
  ToggleGroup(const ToggleGroup& other) : Component(other), allowSwitchOff(other.allowSwitchOff) {}
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  const std::vector<ObjectRef<Toggle>>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  void TurnOthersOff(Toggle* on, bool notify);
  std::vector<ObjectRef<Toggle>> toggles_;
};

class Slider : public Widget {
 public:
  Event<float> onValueChanged;
  // The number drawn on the slider; off where a text beside it shows the value.
  bool showValue = true;
  // The drawn number as a percentage of the range (a volume), not the value itself.
  bool showPercent = false;
  // Without a handle the slider only shows its value: a bar filled from the left up to it,
  // empty at the minimum (a progress bar).
  bool hasHandle = true;
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // The value is kept within [min, max] and rounded with wholeNumbers.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  void SetMinValue(float min);
  void SetMaxValue(float max);
  void SetWholeNumbers(bool whole);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

 private:
  void Set(float value, bool notify);
  float min_ = 0, max_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
};

struct OptionData {
  std::string text;
  std::string image;  // a sprite drawn before the text, when the registry has it
  bool operator==(const OptionData&) const = default;
};

class Dropdown : public Widget {
 public:
  Event<int> onValueChanged;
  std::vector<OptionData> options;
  ObjectRef<Label> captionText;  // shows the chosen option's text
  bool expanded = false;

  int value() const { return value_; }
  // Kept within the options; the caption follows.
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();

 private:
  void Set(int value, bool notify);
  int value_ = 0;
};

enum class ContentType {
  Standard,
  Autocorrected,
  IntegerNumber,
  DecimalNumber,
  Alphanumeric,
  Name,
  EmailAddress,
  Password,
  Pin
};

class InputField : public Widget {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  int characterLimit = 0;  // in characters; 0 for none
  ContentType contentType = ContentType::Standard;
  ObjectRef<Label> placeholder;
  ObjectRef<Label> textComponent;
  bool isFocused = false;

  const std::string& text() const { return text_; }
  // Cut to the character limit; fires onValueChanged when the text changes.
  void SetText(std::string_view text) { Set(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Set(text, false); }
  // Typed characters: those the content type refuses are dropped, the limit holds.
  void Type(std::string_view characters);
  void Backspace();
  void ActivateInputField() { isFocused = true; }
  // Leaves the field (enter, or focus lost) and fires onEndEdit.
  void EndEdit();
  // What the field shows: the text, masked for passwords and pins.
  std::string displayText() const;

 private:
  void Set(std::string_view text, bool notify);
  std::string text_;
};

// The content scrolls with the wheel, its bar, or a drag of the pointer held on the view; a drag
// starts once the pointer has moved the interface's drag threshold.
class ScrollView : public Widget {
 public:
  Event<glm::vec2> onValueChanged;
  // The press on the view, before a drag of its content may begin; the pressed button, if any, is
  // the interface's selected control by then.
  virtual void OnInitializePotentialDrag() {}
  ObjectRef<GameObject> content;
  bool horizontal = false, vertical = true;

  // (0, 0) bottom left, (1, 1) top right of the content.
  glm::vec2 normalizedPosition() const { return position_; }
  void SetNormalizedPosition(glm::vec2 position);
  float horizontalNormalizedPosition() const { return position_.x; }
  float verticalNormalizedPosition() const { return position_.y; }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({position_.x, y}); }
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, position_.y}); }

  // As a snapping list: one page per child of the content, page 0 at the top (or the left).
  int pageCount() const;
  int currentPage() const;
  // Scrolls to the page (kept within the pages) and reports the new position.
  void GoToPage(int page);

 private:
  glm::vec2 position_{0, 1};
};

// Size wishes for a layout container's children.
class LayoutElement : public Component {
 public:
  float preferredWidth = -1, preferredHeight = -1;
  float minWidth = -1, minHeight = -1;
};

// The interface's selection and drag threshold.
class EventSystem {
 public:
  static GameObject* currentSelectedGameObject();
  static void SetSelectedGameObject(GameObject* object);
  static int pixelDragThreshold();
  static void SetPixelDragThreshold(int pixels);
};

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Widget* widget = nullptr;
};

// On a window (a widget drawn in a window of its own under a canvas, or a holder of such): its
// layer over its canvas's, and the button that Escape presses while it is the top window.
class WindowLayer : public Component {
 public:
  Layer layer = Layer::Panel;
  ObjectRef<Button> closeButton;
};

// Marks a window's layer, and its close button if it has one.
WindowLayer* SetLayer(GameObject& window, Layer layer, Button* closeButton = nullptr);

struct InterfaceWindow {
  Widget* widget = nullptr;
  Canvas* canvas = nullptr;
  Layer layer = Layer::Panel;
  Button* closeButton = nullptr;
};

// The shown windows of a scene's canvases, bottom first: each shown widget right under a canvas,
// or the pieces of a bare holder that neither draws nor takes taps itself.
std::vector<InterfaceWindow> WindowsInDrawingOrder(const Scene& scene);
// The position of the top shown modal window in `windows`, or -1.
int TopModal(const std::vector<InterfaceWindow>& windows);
// The widget that takes the pointer at a screen point given from the bottom left: the topmost hit
// of the topmost window there. Under a modal window only it and what lies over it count; the
// rest of the screen then belongs to the modal window (gameObject set, widget null).
RaycastResult TopmostAt(const Scene& scene, glm::vec2 screenPoint);
// Escape: presses the close button of the top modal window, or with none up, of the top panel
// that has one. False when no window was closed.
bool CloseTopWindow(const Scene& scene);

// Reads Escape each frame and closes the top window with it; one per scene.
class EscapeClosesWindows : public Component {
 public:
  void Update() override;
};

// Widgets under `root` (itself included) that take the pointer at a screen point given from the
// bottom left, topmost first.
void Raycast(const GameObject& root, glm::vec2 screenPoint, std::vector<RaycastResult>& results);
// Whether any active canvas of the current scene takes the pointer there (anywhere while a
// modal window is up).
bool IsPointOverInterface(glm::vec2 screenPoint);

// A widget by object name among the descendants of `panel`, hidden ones included.
template <typename T>
T* Find(const GameObject& panel, std::string_view name) {
  for (T* widget : panel.GetComponentsInChildren<T>(true))
    if (widget->gameObject().name() == name) return widget;
  return nullptr;
}

}  // namespace tarnwick::engine::ui
