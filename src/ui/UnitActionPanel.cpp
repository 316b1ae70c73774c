/*
 * Builds a strip of order buttons at the bottom left of the screen and rearranges it for whichever
 * orders are asked for. Create makes one child button per name and leaves the panel hidden; Layout
 * or ShowOnly then switches children on or off, places the shown ones and ends in Fit, which sizes
 * the panel and makes it visible. The child object's name is the only key: the press callback, the
 * lookups and the filters all go by it.
 */
#include "ui/UnitActionPanel.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "model/GameData.h"
#include "model/HexWorld.h"
#include "scene/WorldUiScene.h"

namespace tarnwick::shared::ui {

namespace eui = engine::ui;

// `caption` is called only while the buttons are built, so the labels keep the text they got here,
// whereas `pressed` is copied into each button and must stay callable as long as the panel lives.
UnitActionPanel* UnitActionPanel::Create(engine::GameObject& canvas, const std::vector<std::string>& names,
                                         const std::function<std::string(const std::string&)>& caption,
                                         std::function<void(const std::string&)> pressed) {
  engine::GameObject* object = canvas.scene().CreateGameObject("UnitActionPanel", &canvas.transform());
  auto* panel = object->AddComponent<UnitActionPanel>();
  // Bottom left of a 1280 x 720 layout, two rows high, over the row of the lists' switches.
  panel->anchoredPosition = {12.0f, kBottom - 2 * kRowOffset};
  panel->size = {kRowWidth + kButtonSize, 2 * kRowOffset};
  // The panel itself is not a pointer target; the buttons on it take the presses.
  panel->raycastTarget = false;
  for (const std::string& name : names) {
    engine::GameObject* child = object->scene().CreateGameObject(name, &object->transform());
    auto* button = child->AddComponent<eui::Button>();
    button->size = {kButtonSize - 6.0f, kButtonSize};
    // The name is captured by value because the callback outlives the loop and the caller's list.
    button->onClick.AddListener([pressed, name] { pressed(name); });
    engine::GameObject* text = object->scene().CreateGameObject("Caption", &child->transform());
    auto* label = text->AddComponent<eui::Label>();
    label->text = caption(name);
    label->size = button->size;
    label->fontSize = 13;
  }
  object->SetActive(false);
  return panel;
}

UnitActionPanel* UnitActionPanel::Install(vardo::WorldUiScene& world) {
  engine::GameObject* canvasObject = world.Host().scene().CreateGameObject("UnitActionCanvas");
  auto* canvas = canvasObject->AddComponent<eui::Canvas>();
  canvas->sortingOrder = 5;
  canvas->layer = eui::Layer::Hud;
  // Holding the translation manager by reference is enough, since Create does not keep this
  // function.
  auto caption = [&translations = world.Map().translationManager](const std::string& name) {
    std::string key = name;
    game::UnitActionEnum a{};
    // A name that is no unit action, or has no row in the game data, serves as its own translation
    // key, and an untranslated key is shown as it is.
    if (Parse(name, a) && game::GameData::instance)
      if (auto row = game::GameData::instance->GetUnitAction(a)) key = row->displayName;
    return translations.GetTranslation(key).value_or(key);
  };
  // The buttons keep a plain pointer to the world, so the world must outlive the panel.
  auto* panel = Create(*canvasObject, vardo::WorldSelection::ActionButtons(), caption,
                       [w = static_cast<vardo::WorldUiCommands*>(&world)](const std::string& name) {
                         w->ApplyUnitAction(name);
                       });
  world.SetUnitActionPanel(panel);
  return panel;
}

std::vector<engine::GameObject*> UnitActionPanel::Children() const {
  std::vector<engine::GameObject*> out;
  for (engine::Transform* t : gameObject().transform().children()) out.push_back(&t->gameObject());
  return out;
}

eui::Button* UnitActionPanel::ButtonNamed(const std::string& name) const {
  for (engine::GameObject* child : Children())
    if (child->name() == name) return child->GetComponent<eui::Button>();
  return nullptr;
}

// A name without a button is ignored.
void UnitActionPanel::SetInteractable(const std::string& name, bool interactable) {
  if (auto* button = ButtonNamed(name)) button->interactable = interactable;
}

UnitActionPanel* UnitActionPanel::Of(const vardo::WorldSelection& selection) {
  return dynamic_cast<UnitActionPanel*>(selection.unitActionPanel);
}

// With no children it returns early and leaves the panel's visibility as it was.
void UnitActionPanel::Layout(const std::function<bool(const std::string&)>& shown, bool wrap) {
  const auto children = Children();
  if (children.empty()) return;
  const auto* first = children.front()->GetComponent<eui::Widget>();
  const float step = first ? first->size.y : kButtonSize;
  float s = 0, r = 0, right = 0, bottom = 0;
  for (engine::GameObject* child : children) {
    const bool show = child->name() == "Cancel" || shown(child->name());
    child->SetActive(show);
    if (show) {
      if (auto* w = child->GetComponent<eui::Widget>()) w->anchoredPosition = {s, r};
      s += step;
      right = std::max(right, s);
      bottom = std::max(bottom, r + step);
    }
    // With a step of 80 the eleventh button brings s to 880, past 860, so the twelfth starts the
    // second row. Hidden children take no place.
    if (wrap && s >= kRowWidth) {
      s = 0;
      r = kRowOffset;
    }
  }
  Fit(right, bottom);
}

// Unlike Layout, this gives "Cancel" no special treatment: it must be among the names to appear.
void UnitActionPanel::ShowOnly(const std::vector<std::string>& names) {
  const auto children = Children();
  if (children.empty()) return;
  float s = 0;
  for (engine::GameObject* child : children) {
    const bool show = std::find(names.begin(), names.end(), child->name()) != names.end();
    child->SetActive(show);
    if (!show) continue;
    if (auto* w = child->GetComponent<eui::Widget>()) {
      w->anchoredPosition = {s, 0};
      // The step is the button's height, 80, while its width is 74, which leaves a gap of 6.
      s += w->size.y;
    }
  }
  Fit(s, kButtonSize);
}

void UnitActionPanel::Fit(float width, float height) {
  // The backdrop covers the buttons only, from the bottom of the screen up.
  size = {width, height};
  // The lower edge stays at kBottom, 658: one row of 80 starts at y 578, two rows at 498.
  anchoredPosition = {12.0f, kBottom - height};
  SetActive(true);
}

// Reads each button's own flag, so after Hide it still gives the last layout's names.
std::vector<std::string> UnitActionPanel::Shown() const {
  std::vector<std::string> out;
  for (engine::GameObject* child : Children())
    if (child->activeSelf()) out.push_back(child->name());
  return out;
}

}  // namespace tarnwick::shared::ui
