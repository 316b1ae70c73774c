/*
 * Builds and drives small interface widgets: a drop-down list, an hour picker, a two-picture
 * button, a drag threshold, a scroll view and a debug label. In the drop-down, a clicked row or an
 * index given to SelectItem ends in the virtual ItemSelected, which stores the choice and closes
 * the list. The hour picker fills its two lists on the first Show, scrolls them after a frame and
 * reads the chosen values back from the pages they stand on. The remaining widgets share no state
 * with these or with each other.
 */
#include "ui/UIDropDownHelper.h"

#include <cmath>
#include <cstdio>

#include "engine/Screen.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;

// ---- Drop-down list ----

engine::GameObject* UIDropDownHelper::MakeObject(engine::GameObject& parent, glm::vec2 at, glm::vec2 size) {
  auto* root = Add<eui::Widget>(parent, "DropDown", at, size);
  // The root only groups the button and the list, so pointer hits are left to those children.
  root->raycastTarget = false;
  return &root->gameObject();
}

void UIDropDownHelper::Bind(engine::GameObject& object) {
  auto* root = object.GetComponent<eui::Widget>();
  const glm::vec2 size = root->size;
  // The button's size, cut to whole units, becomes the preferred size of each row in AddItem, so
  // the rows match the button.
  preferredWidth = static_cast<int>(size.x);
  preferredHeight = static_cast<int>(size.y);
  btnDropDown = AddButton(object, "btnDropDown", {0, 0}, size);
  txtDropDown = Caption(*btnDropDown);
  AddLabel(btnDropDown->gameObject(), "Arrow", {size.x - 22, 0}, {20, size.y}, 16)->text = "v";
  btnDropDown->onClick.AddListener([this] { SwitchDropDown(); });
  // The height of 10 is only a start; AddItem replaces it with the height of the grid.
  auto* list = Add<eui::Panel>(object, "lstDropDown", {0, size.y + 2}, {size.x, 10});
  lstDropDown = &list->gameObject();
  auto* grid = AddColumn(*lstDropDown, "gridDropDown", {0, 0}, size.x, 2);
  gridDropDown = &grid->gameObject();
  lstDropDown->SetActive(false);
}

engine::GameObject* UIDropDownHelper::MakeItemTemplate(engine::Scene& scene, glm::vec2 size) {
  engine::GameObject* item = scene.CreateGameObject("Item");
  auto* button = item->AddComponent<eui::Button>();
  button->size = size;
  AddLabel(*item, "Text", {8, 0}, {size.x - 16, size.y}, 16);
  item->AddComponent<eui::LayoutElement>();
  // The template itself stays hidden, and AddItem switches on each copy.
  item->SetActive(false);
  return item;
}

engine::GameObject* UIDropDownHelper::AddItem(const engine::GameObject& itemTemplate) {
  engine::GameObject* copy = gameObject().scene().Instantiate(itemTemplate, &gridDropDown->transform());
  copy->transform().SetLocalPosition({0, 0, 0});
  copy->transform().SetLocalRotation({1, 0, 0, 0});
  copy->SetActive(true);
  // The handler keeps an ObjectRef and looks the row up at click time, so a reference that has
  // become empty is skipped.
  if (auto* button = copy->GetComponent<eui::Button>())
    button->onClick.AddListener([this, item = engine::ObjectRef<engine::GameObject>(copy)] {
      if (engine::GameObject* o = item.get()) ItemSelected(o);
    });
  if (auto* element = copy->GetComponent<eui::LayoutElement>()) {
    element->preferredWidth = static_cast<float>(preferredWidth);
    element->preferredHeight = static_cast<float>(preferredHeight);
  }
  // The list panel grows with its items.
  if (auto* list = lstDropDown->GetComponent<eui::Widget>()) {
    // The layout has to run before the grid's height is read, or the panel would miss the row just
    // added.
    eui::RebuildLayouts(*gridDropDown);
    list->size.y = gridDropDown->GetComponent<eui::Widget>()->size.y;
  }
  return copy;
}

// Keeps the choice and closes the list; the button's caption is left as it is, for an override to
// change.
void UIDropDownHelper::ItemSelected(engine::GameObject* objSelected) {
  objectSelected = objSelected;
  CloseDropDown();
}

void UIDropDownHelper::OpenDropDown() { lstDropDown->SetActive(true); }
void UIDropDownHelper::CloseDropDown() { lstDropDown->SetActive(false); }
void UIDropDownHelper::SwitchDropDown() { lstDropDown->SetActive(!lstDropDown->activeSelf()); }

void UIDropDownHelper::ClearList() { ClearChildren(*gridDropDown); }

// Takes the same path as a click, so overrides of ItemSelected run too. With three rows, an index
// of -1 or 3 is ignored.
void UIDropDownHelper::SelectItem(int index) {
  if (index < 0 || index >= gridDropDown->transform().childCount()) return;
  ItemSelected(&gridDropDown->transform().children()[static_cast<size_t>(index)]->gameObject());
}

// ---- Hour picker ----

namespace {

// This is both the size of a row and of the window it is seen through, so one page is one row and
// a page number converts directly to an hour or minute.
constexpr glm::vec2 kRow{90, 44};

eui::ScrollView* AddPageList(engine::GameObject& parent, const char* name, float x) {
  auto* view = Add<eui::ScrollView>(parent, name, {x, 50}, {kRow.x, kRow.y});
  auto* content =
      Add<eui::Widget>(view->gameObject(), std::string(name) + "Content", {0, 0}, {kRow.x, kRow.y});
  auto* layout = content->gameObject().AddComponent<eui::VerticalLayoutGroup>();
  // A gap between rows would shift them against pages that are exactly one row high.
  layout->spacing = 0;
  layout->fitContent = true;
  view->content = &content->gameObject();
  return view;
}

engine::GameObject* RowTemplate(engine::GameObject& holder, const char* name) {
  auto* row = Add<eui::Widget>(holder, name, {0, 0}, kRow);
  eui::Label* text = AddLabel(row->gameObject(), "Text", {0, 0}, kRow, 26, kTitleColor);
  text->alignment = eui::TextAlignment::MiddleCenter;
  row->gameObject().SetActive(false);
  return &row->gameObject();
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

UIHourPicker* UIHourPicker::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Panel>(canvas, "HourPicker", {520, 250}, {240, 160});
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UIHourPicker>();
  self->panelBackground = &AddBlocker(object, "panelBackground")->gameObject();
  AddFace(object, {240, 160});
  AddLabel(object, "Separator", {112, 55}, {16, 40}, 26)->text = ":";
  self->hourScroll = AddPageList(object, "hourScroll", 20);
  self->minuteScroll = AddPageList(object, "minuteScroll", 130);
  self->hoursContent = self->hourScroll->content.get();
  self->minutesContent = self->minuteScroll->content.get();
  self->hourObj = RowTemplate(object, "hourObj");
  self->minuteObj = RowTemplate(object, "minuteObj");
  self->hourScroll->onValueChanged.AddListener([self](glm::vec2 v) { self->OnHourChanged(v); });
  self->minuteScroll->onValueChanged.AddListener([self](glm::vec2 v) { self->OnMinuteChanged(v); });
  object.SetActive(false);
  return self;
}

void UIHourPicker::Build() {
  if (_initialized) return;
  _initialized = true;
  engine::Scene& scene = gameObject().scene();
  auto rows = [&scene](const engine::GameObject* row, engine::GameObject* content, int highest) {
    if (!row || !content) return;
    // The highest number goes in first, so page 0 holds 23 or 59. MoveLists and the change
    // handlers count on this order.
    for (int n = highest; n >= 0; --n) {
      engine::GameObject* copy = scene.Instantiate(*row, &content->transform());
      copy->SetActive(true);
      if (!copy->transform().children().empty())
        if (auto* label = copy->transform().children().front()->gameObject().GetComponent<eui::Label>())
          label->text = TwoDigits(n);
    }
  };
  rows(hourObj, hoursContent, 23);
  rows(minuteObj, minutesContent, 59);
}

// The rows must exist and the picker must be active before the lists are moved, because MoveLists
// relies on a frame of layout.
void UIHourPicker::Show(const std::tm& dateTime) {
  Build();
  if (panelBackground) panelBackground->SetActive(isModal);
  gameObject().SetActive(true);
  SetDateTime(dateTime);
}

void UIHourPicker::SetDateTime(const std::tm& dateTime) { StartCoroutine(MoveLists(dateTime)); }

// The time is taken by value because the coroutine reads it after a suspension, when the caller's
// object may be gone. Until then hour and minute keep their earlier values.
engine::Task UIHourPicker::MoveLists(std::tm dateTime) {
  // The lists need one frame of layout.
  co_await engine::WaitForEndOfFrame();
  hour = dateTime.tm_hour;
  minute = dateTime.tm_min;
  // Local copies keep both targets fixed even if a change handler rewrites hour or minute while
  // the lists move.
  const int h = hour, m = minute;
  // Hour 14 stands on page 23 - 14 = 9, and minute 5 on page 54.
  if (hourScroll) hourScroll->GoToPage(23 - h);
  if (minuteScroll) minuteScroll->GoToPage(59 - m);
}

// Reverses the page formula of MoveLists: page 9 gives 23 - 9 = 14.
void UIHourPicker::OnHourChanged(glm::vec2) {
  if (hourScroll) hour = 23 - hourScroll->currentPage();
}

void UIHourPicker::OnMinuteChanged(glm::vec2) {
  if (minuteScroll) minute = 59 - minuteScroll->currentPage();
}

// ---- Swap button ----

void UISwapButton::IsOn(bool value) {
  // Without an image the state below still changes.
  if (imageButton) imageButton->sprite = value ? spriteOn : spriteOff;
  isOn = value;
}

void UISwapButton::OnPointerClick() {
  if (!IsInteractable()) return;
  IsOn(!isOn);
  // Listeners get the new state, after the picture has been swapped.
  SwapButtonClicked.Invoke(isOn);
}

// ---- Drag threshold ----

void AdaptiveEventSystemDrag::Start() { UpdatePixelDrag(engine::Screen::dpi()); }

// Scales the reference distance by the screen's density: with 8 pixels at 100 dpi, a 144 dpi
// screen gives 11.52, rounded to 12.
void AdaptiveEventSystemDrag::UpdatePixelDrag(float screenDPI) {
  if (!eventSystem) return;
  // Halves go to the even neighbour.
  const double pixels = std::nearbyint(static_cast<double>(referencePixelDrag) *
                                       (static_cast<double>(screenDPI) / static_cast<double>(referenceDPI)));
  eui::EventSystem::SetPixelDragThreshold(static_cast<int>(pixels));
}

// ---- Scroll view ----

void CustomScrollRect::OnInitializePotentialDrag() {
  if (engine::GameObject* selected = eui::EventSystem::currentSelectedGameObject())
    if (auto* button = selected->GetComponent<eui::Button>()) button->onClick.Invoke();
  // The base class still has to see the event for its own drag handling.
  ScrollView::OnInitializePotentialDrag();
}

// ---- Debug text ----

void UIDebugHelper::SetMessage(const std::string& message) {
  if (!txtDebug) return;
  std::string& text = txtDebug->text;
  if (text.empty()) {
    text = message;
    return;
  }
  // Two lines are kept at most: with A and B shown, C first drops A and its line break, leaving B
  // and C.
  const size_t lineBreak = text.find("\r\n");
  if (lineBreak != std::string::npos) text.erase(0, lineBreak + 2);
  text += "\r\n" + message;
}

}  // namespace tarnwick::shared::ui
