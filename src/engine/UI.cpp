/*
 * Keeps the widget tree's state and geometry, and decides which widget a pointer or Escape
 * reaches. Screen rectangles are worked out afresh from the transform parents on every call.
 * Toggle, Slider, Dropdown and InputField send their setters through a private Set that applies
 * the control's rules, stores the value and then invokes listeners if asked to. Pointer and Escape
 * handling both start from WindowsInDrawingOrder, which flattens the root canvases into one
 * bottom-to-top list, and TopModal marks where that list is cut off. The selection and the drag
 * threshold are shared by all scenes.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UILayout.h"

namespace tarnwick::engine::ui {
namespace {

// Objects without a Widget are skipped, so the result may sit several transforms up; null means no
// widget encloses this one.
const Widget* ParentWidget(const Widget& widget) {
  for (Transform* t = widget.transform().parent(); t; t = t->parent())
    if (const Widget* w = t->gameObject().GetComponent<Widget>()) return w;
  return nullptr;
}

// The canvas factor times the scale of every widget from `t` up.
float ScaleFrom(const Transform* t) {
  // The walk ends at the nearest canvas, whose factor is applied last. A widget of scale 2 in a
  // panel of scale 0.5, under a canvas of scale 1 and factor 3, gives 2 * 0.5 * 1 * 3 = 3. A null
  // start gives 1.
  float scale = 1;
  for (; t; t = t->parent()) {
    const GameObject& object = t->gameObject();
    if (const Widget* w = object.GetComponent<Widget>()) scale *= w->scale;
    if (const Canvas* canvas = object.GetComponent<Canvas>()) return scale * canvas->scaleFactor;
  }
  return scale;
}

// Byte length of the first `count` UTF-8 characters.
size_t Utf8Prefix(std::string_view text, size_t count) {
  // Each round takes one lead byte and then its continuation bytes (10xxxxxx), so a cut never
  // splits a character: two characters of "aéb" are 3 bytes.
  size_t bytes = 0;
  for (size_t chars = 0; bytes < text.size() && chars < count; ++chars) {
    ++bytes;
    while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return bytes;
}

// Judges one byte at a time against the text accepted so far. Bytes from 0x80 up count as letters,
// so a multi-byte character passes whole or is dropped whole. A minus is taken only at the start
// and a decimal separator only once: "1.5,2" becomes "1.52".
bool Accepts(ContentType type, const std::string& current, char c) {
  const auto u = static_cast<unsigned char>(c);
  const bool digit = c >= '0' && c <= '9';
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0x80;
  switch (type) {
    case ContentType::IntegerNumber:
      return digit || (c == '-' && current.empty());
    case ContentType::DecimalNumber:
      return digit || (c == '-' && current.empty()) ||
             ((c == '.' || c == ',') && current.find_first_of(".,") == std::string::npos);
    case ContentType::Pin:
      return digit;
    case ContentType::Alphanumeric:
      return digit || letter;
    case ContentType::Name:
      return letter || c == ' ' || c == '\'' || c == '-';
    case ContentType::EmailAddress:
      return digit || letter || std::string_view("@.!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
    default:
      return c != '\n' && c != '\r';
  }
}

// An inactive object hides its whole subtree, while a disabled widget drops only itself. Children
// are pushed before their parent, which makes the list topmost first, and they are tested even
// when the point lies outside the parent's rectangle.
void CollectHits(const GameObject& object, glm::vec2 topLeftPoint, std::vector<RaycastResult>& hits) {
  if (!object.activeInHierarchy()) return;
  // Later children are drawn over earlier ones: visit them first.
  const auto& children = object.transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    CollectHits((*it)->gameObject(), topLeftPoint, hits);
  for (Widget* widget : object.GetComponents<Widget>())
    if (widget->raycastTarget && widget->enabled() && widget->screenRect().Contains(topLeftPoint))
      hits.push_back({&widget->gameObject(), widget});
}

GameObject* g_selected = nullptr;
// Expires with the selected object, so g_selected is handed out only while this token is alive and
// is never dereferenced to find out.
std::weak_ptr<void> g_selectedLife;
int g_dragThreshold = 10;

}  // namespace

// ---- Widget ----

bool Widget::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  const Widget* parent = ParentWidget(*this);
  return !parent || parent->IsInteractable();
}

// The offset is scaled by the parents only, the size by the widget's own scale too, so scaling
// leaves the pivot in place. With offset 50, width 100, pivot 0.5, scale 2 and an unscaled parent
// at 0, x is 50 - 0.5 * 100 * 2 = -50 and the width 200: the centre stays at 50.
Rect Widget::screenRect() const {
  const float scale = ScaleFrom(&transform());
  const float outer = ScaleFrom(transform().parent());
  glm::vec2 origin{0};
  if (const Widget* parent = ParentWidget(*this)) {
    const Rect p = parent->screenRect();
    origin = {p.x, p.y};
  }
  return {origin.x + anchoredPosition.x * outer - pivot.x * size.x * scale,
          origin.y + anchoredPosition.y * outer - pivot.y * size.y * scale, size.x * scale, size.y * scale};
}

Image::Source Image::SpriteSource(std::string_view name) {
  Source s;
  if (const SpriteFrame* sprite = SpriteRegistry::Find(name)) {
    s.texture = sprite->texture;
    // Pixels become fractions of the texture: x 64 and width 32 in a texture 128 wide give 0.5 and
    // 0.25. Without usable sizes the default uv, the whole texture, stands and nothing is divided
    // by zero.
    if (s.texture && s.texture->width() > 0 && s.texture->height() > 0 && sprite->rect.width > 0) {
      const float w = static_cast<float>(s.texture->width()), h = static_cast<float>(s.texture->height());
      s.uv = {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w, sprite->rect.height / h};
    }
  }
  return s;
}

Image::Source Image::source() const {
  Source s;
  Rect frame{0, 0, 1, 1};
  if (texture) {
    s.texture = texture;
  } else {
    s = SpriteSource(sprite);
    frame = s.uv;
  }
  // Nests uvRect inside the sprite's frame. A frame at 0.5 of width 0.25 with uvRect x 0.5 and
  // width 0.5 gives x 0.625 and width 0.125.
  s.uv = {frame.x + uvRect.x * frame.width, frame.y + uvRect.y * frame.height, uvRect.width * frame.width,
          uvRect.height * frame.height};
  return s;
}

std::vector<glm::vec2> Line::screenPoints() const {
  const Rect r = screenRect();
  // Dividing the screen width by the layout width recovers the combined canvas and widget scale; a
  // width of 0 falls back to 1.
  const float scale = size.x > 0 ? r.width / size.x : 1.0f;
  std::vector<glm::vec2> out;
  out.reserve(points.size());
  for (const glm::vec2& p : points) out.push_back(glm::vec2(r.x, r.y) + p * scale);
  return out;
}

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle ----

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* group = group_.get();
  // Turning off the last toggle is refused silently: the state stays and no listener runs.
  if (!on && group && !group->allowSwitchOff && isOn_) {
    // The group keeps one toggle on: the last one stays.
    bool another = false;
    for (Toggle* t : group->ActiveToggles())
      if (t != this) another = true;
    if (!another) return;
  }
  if (on == isOn_) return;
  // Stored before the others are turned off, so their listeners, which run before this toggle's
  // own, already see the new one on.
  isOn_ = on;
  if (on && group) group->TurnOthersOff(this, notify);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  // Set before Register, which can run listeners when a switched-on toggle joins.
  group_ = group;
  if (group) group->Register(this);
}

void Toggle::OnPointerClick() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

// Joins the group held in group_, as after a copy, since a copied group starts empty. Register
// ignores a toggle that is already a member.
void Toggle::Awake() {
  if (ToggleGroup* group = group_.get()) group->Register(this);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* group = group_.get()) group->Unregister(this);
}

void ToggleGroup::Register(Toggle* toggle) {
  std::erase_if(toggles_, [](const ObjectRef<Toggle>& t) { return !t; });
  if (std::none_of(toggles_.begin(), toggles_.end(), [toggle](const auto& t) { return t == toggle; }))
    toggles_.emplace_back(toggle);
  // A toggle that joins switched on wins, as if it had just been turned on.
  if (toggle->isOn()) TurnOthersOff(toggle, true);
}

void ToggleGroup::Unregister(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const ObjectRef<Toggle>& t) { return !t || t == toggle; });
}

void ToggleGroup::TurnOthersOff(Toggle* on, bool notify) {
  // Loops over a copy because a listener may add or remove members, which would invalidate
  // iterators into toggles_. Each reference is resolved on its turn.
  for (const ObjectRef<Toggle>& ref : std::vector<ObjectRef<Toggle>>(toggles_)) {
    Toggle* t = ref.get();
    if (!t || t == on || !t->isOn_) continue;
    t->isOn_ = false;
    if (notify) t->onValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const auto& ref : toggles_)
    if (Toggle* t = ref.get(); t && t->isOn()) on.push_back(t);
  return on;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool keep = allowSwitchOff;
  // Lifted for the loop, as Toggle::Set would otherwise refuse to turn the last one off. Listeners
  // called meanwhile see it as true.
  allowSwitchOff = true;
  for (Toggle* t : ActiveToggles()) {
    if (notify)
      t->SetIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = keep;
}

// ---- Slider ----

void Slider::Set(float value, bool notify) {
  // The bounds are ordered first because std::clamp needs low <= high, and moving a range can
  // cross them. Going from 0..1 to 5..10 with value 0, SetMinValue(5) clamps to 1..5 and gives 1,
  // then SetMaxValue(10) gives 5. NaN becomes the minimum.
  float v = std::isnan(value) ? min_ : std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  if (wholeNumbers_) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float min) {
  min_ = min;
  Set(value_, true);
}

void Slider::SetMaxValue(float max) {
  max_ = max;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

float Slider::normalizedValue() const { return max_ == min_ ? 0 : (value_ - min_) / (max_ - min_); }

// In a range of 10 to 20, 0.25 gives 12.5, or 13 with whole numbers.
void Slider::SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f)); }

// ---- Dropdown ----

void Dropdown::Set(int value, bool notify) {
  const int last = static_cast<int>(options.size()) - 1;
  const int v = last < 0 ? 0 : std::clamp(value, 0, last);
  // The caption is refreshed even for an unchanged index, since the public options may have been
  // edited in between.
  if (v == value_) {
    RefreshShownValue();
    return;
  }
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& text : texts) options.push_back({text, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Goes back to 0 without invoking onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Label* caption = captionText.get())
    caption->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_].text : "";
}

// ---- InputField ----

void InputField::Set(std::string_view text, bool notify) {
  if (characterLimit > 0) text = text.substr(0, Utf8Prefix(text, static_cast<size_t>(characterLimit)));
  // Compared after the cut, so typing into a full field changes nothing and fires nothing.
  if (text == text_) return;
  // Backspace passes a view into text_ itself, so a separate string is built before text_ is
  // overwritten.
  text_ = std::string(text);
  if (Label* label = textComponent.get()) label->text = displayText();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::Type(std::string_view characters) {
  // Collects the accepted characters in a copy, so listeners run at most once per call, not once
  // per character.
  std::string next = text_;
  for (char c : characters)
    if (Accepts(contentType, next, c)) next.push_back(c);
  SetText(next);
}

void InputField::Backspace() {
  if (text_.empty()) return;
  // Steps back over continuation bytes to the lead byte, removing a whole character: "aé" becomes
  // "a".
  size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  SetText(std::string_view(text_).substr(0, end));
}

void InputField::EndEdit() {
  // Cleared before the listeners run, so one that focuses the field again is not undone.
  isFocused = false;
  onEndEdit.Invoke(text_);
}

std::string InputField::displayText() const {
  if (contentType != ContentType::Password && contentType != ContentType::Pin) return text_;
  size_t count = 0;
  for (char c : text_)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return std::string(count, '*');
}

// ---- ScrollView ----

void ScrollView::SetNormalizedPosition(glm::vec2 position) {
  const glm::vec2 p = glm::clamp(position, glm::vec2(0), glm::vec2(1));
  if (p == position_) return;
  position_ = p;
  onValueChanged.Invoke(position_);
}

int ScrollView::pageCount() const {
  const GameObject* list = content.get();
  return list ? list->transform().childCount() : 0;
}

int ScrollView::currentPage() const {
  const int pages = pageCount();
  if (pages < 2) return 0;
  // Vertical positions run from 1 at the top; horizontal ones from 0 at the left.
  const float along = vertical ? 1 - position_.y : position_.x;
  // Rounds to the nearest page: with 5 pages and a vertical position of 0.7, 0.3 * 4 = 1.2 gives
  // page 1.
  return std::clamp(static_cast<int>(std::lround(along * static_cast<float>(pages - 1))), 0, pages - 1);
}

void ScrollView::GoToPage(int page) {
  const int pages = pageCount();
  if (pages < 1) return;
  // The inverse of currentPage: page 1 of 5 lies at 0.25, a vertical position of 0.75. A single
  // page takes 0, avoiding a division by zero.
  const float along =
      pages < 2 ? 0 : static_cast<float>(std::clamp(page, 0, pages - 1)) / static_cast<float>(pages - 1);
  if (vertical)
    SetVerticalNormalizedPosition(1 - along);
  else
    SetHorizontalNormalizedPosition(along);
}

// ---- EventSystem ----

GameObject* EventSystem::currentSelectedGameObject() {
  return g_selectedLife.expired() ? nullptr : g_selected;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  g_selected = object;
  g_selectedLife = object ? object->LifeToken() : std::weak_ptr<void>();
}

int EventSystem::pixelDragThreshold() { return g_dragThreshold; }
void EventSystem::SetPixelDragThreshold(int pixels) { g_dragThreshold = std::max(0, pixels); }

// ---- Hit tests ----

void Raycast(const GameObject& root, glm::vec2 screenPoint, std::vector<RaycastResult>& results) {
  // Flips y to the widgets' top-left origin: on a screen 1080 high, y 1000 becomes 80.
  const glm::vec2 topLeft{screenPoint.x, static_cast<float>(Screen::height()) - screenPoint.y};
  CollectHits(root, topLeft, results);
}

bool IsPointOverInterface(glm::vec2 screenPoint) {
  Scene* scene = Scene::CurrentOrNull();
  if (!scene) return false;
  // Tests gameObject, not widget, because a modal window claims the points it does not cover with
  // a null widget.
  return TopmostAt(*scene, screenPoint).gameObject != nullptr;
}

// ---- Layers ----

namespace {

void CollectWindows(GameObject& object, Canvas& canvas, std::vector<InterfaceWindow>& out) {
  if (!object.activeSelf()) return;
  Widget* widget = object.GetComponent<Widget>();
  if (widget && !widget->enabled()) return;
  // The exact type matters: a plain Widget that takes no pointer is only a holder, so the search
  // goes on into its children. Any other enabled widget is a window, and nothing below it is
  // listed separately.
  if (widget && (typeid(*widget) != typeid(Widget) || widget->raycastTarget)) {
    InterfaceWindow window{widget, &canvas, canvas.layer, nullptr};
    // The nearest mark from the window up to its canvas.
    for (const Transform* t = &object.transform(); t && &t->gameObject() != &canvas.gameObject(); t = t->parent())
      if (const WindowLayer* mark = t->gameObject().GetComponent<WindowLayer>()) {
        window.layer = mark->layer;
        // The nearest mark decides both layer and button, so one without a button hides the button
        // of a mark further up.
        window.closeButton = mark->closeButton.get();
        break;
      }
    out.push_back(window);
    return;
  }
  for (Transform* child : object.transform().children()) CollectWindows(child->gameObject(), canvas, out);
}

}  // namespace

WindowLayer* SetLayer(GameObject& window, Layer layer, Button* closeButton) {
  WindowLayer* mark = window.GetComponent<WindowLayer>();
  if (!mark) mark = window.AddComponent<WindowLayer>();
  mark->layer = layer;
  // Overwritten even when null, so calling again without a button removes the earlier one.
  mark->closeButton = closeButton;
  return mark;
}

std::vector<InterfaceWindow> WindowsInDrawingOrder(const Scene& scene) {
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : scene.FindObjectsOfType<Canvas>())
    if (canvas->isActiveAndEnabled() && !canvas->transform().parent()) canvases.push_back(canvas);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<InterfaceWindow> windows;
  for (Canvas* canvas : canvases)
    for (Transform* child : canvas->transform().children())
      if (child->gameObject().GetComponent<Widget>()) CollectWindows(child->gameObject(), *canvas, windows);
  // Being stable, this second sort makes the layer decide first and keeps canvas and child order
  // within it. A Panel window on canvas order 1 and a Hud window on order 5 end up as Hud, Panel.
  std::stable_sort(windows.begin(), windows.end(),
                   [](const InterfaceWindow& a, const InterfaceWindow& b) { return a.layer < b.layer; });
  return windows;
}

int TopModal(const std::vector<InterfaceWindow>& windows) {
  for (int i = static_cast<int>(windows.size()) - 1; i >= 0; --i)
    if (windows[static_cast<size_t>(i)].layer == Layer::Modal) return i;
  return -1;
}

RaycastResult TopmostAt(const Scene& scene, glm::vec2 screenPoint) {
  const std::vector<InterfaceWindow> windows = WindowsInDrawingOrder(scene);
  const int modal = TopModal(windows);
  std::vector<RaycastResult> hits;
  // Goes from the top down and stops at the modal window: with 4 windows and the modal one at 2,
  // only 3 and 2 are tested. With no modal window (-1) it runs down to 0.
  for (int i = static_cast<int>(windows.size()) - 1; i >= std::max(modal, 0); --i) {
    Raycast(windows[static_cast<size_t>(i)].widget->gameObject(), screenPoint, hits);
    if (!hits.empty()) return hits.front();
  }
  if (modal >= 0) return {&windows[static_cast<size_t>(modal)].widget->gameObject(), nullptr};
  return {};
}

bool CloseTopWindow(const Scene& scene) {
  const std::vector<InterfaceWindow> windows = WindowsInDrawingOrder(scene);
  const int modal = TopModal(windows);
  auto press = [](const InterfaceWindow& w) {
    if (!w.closeButton || !w.closeButton->IsInteractable()) return false;
    w.closeButton->Click();
    return true;
  };
  // A modal window without a close button keeps Escape from what lies beneath it.
  if (modal >= 0) return press(windows[static_cast<size_t>(modal)]);
  // The topmost panel with a close button settles it: if that button cannot be pressed, the result
  // is false and lower panels are not tried.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (it->layer == Layer::Panel && it->closeButton) return press(*it);
  return false;
}

void EscapeClosesWindows::Update() {
  if (Input::GetKeyDown(KeyCode::Escape)) CloseTopWindow(gameObject().scene());
}

}  // namespace tarnwick::engine::ui
