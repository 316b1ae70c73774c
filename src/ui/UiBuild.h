#pragma once
// Small helpers the panels build their widgets with, and the texts they show.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "engine/UILayout.h"

namespace tarnwick::shared::ui::build {

namespace eui = engine::ui;

// The translation of a key in the current language, else the key itself.
std::string Tr(std::string_view key);

// Characters, not bytes: names may be written in any script (UTF-8).
size_t CharacterCount(std::string_view s);
std::string FirstCharacters(std::string_view s, size_t count);

// A new widget of type T on a new object under `parent`.
template <typename T>
T* Add(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size) {
  engine::GameObject* object = parent.scene().CreateGameObject(std::move(name), &parent.transform());
  T* widget = object->AddComponent<T>();
  widget->anchoredPosition = at;
  widget->size = size;
  return widget;
}

eui::Label* AddLabel(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size,
                     int fontSize = 16, engine::Color color = engine::Color::white());
// A button with a centred caption label as its first child.
eui::Button* AddButton(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size,
                       std::string_view caption = {});
// The caption label of a button made by AddButton.
eui::Label* Caption(const eui::Button& button);
// A drop shadow under a label: the same rectangle moved by (1, 1), drawn first.
eui::Label* AddShadowedLabel(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size,
                             int fontSize, eui::Label** shadow);
// A text and its shadow always hold the same string, the shadow written first.
inline void SetShadowed(eui::Label* shadow, eui::Label* label, const std::string& text) {
  if (shadow) shadow->text = text;
  if (label) label->text = text;
}
// A canvas object at the root of the scene.
eui::Canvas* AddCanvas(engine::Scene& scene, std::string name, int sortingOrder);
// Destroys the first child `count` times, each at once, count taken first: rows added right
// after count from 0.
void ClearChildren(engine::GameObject& container);
// A column whose height follows its rows (the content of a list).
eui::Widget* AddColumn(engine::GameObject& parent, std::string name, glm::vec2 at, float width,
                       float spacing = 6);
// The rows of a list container that carry a Row component, in their order on screen.
template <typename Row>
std::vector<Row*> RowsOf(const engine::GameObject* container) {
  std::vector<Row*> out;
  if (container)
    for (engine::Transform* child : container->transform().children())
      if (auto* row = child->gameObject().GetComponent<Row>()) out.push_back(row);
  return out;
}
// The opaque face of a box, under its texts and buttons.
eui::Image* AddFace(engine::GameObject& parent, glm::vec2 size);
// A panel that darkens the whole screen behind a box and takes the pointer there.
eui::Image* AddBlocker(engine::GameObject& parent, std::string name);
// The darker ground of a list, so an empty one still shows where its rows go.
eui::Image* AddWell(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size);

// A box of controller T across the middle of the layout at height y, over a blocker that keeps
// taps off the map, with its face; built hidden by the caller.
template <typename T>
T* AddDialog(engine::GameObject& canvas, std::string name, float y, glm::vec2 size) {
  auto* root = Add<eui::Widget>(canvas, std::move(name), {(1280 - size.x) / 2, y}, size);
  T* self = root->gameObject().template AddComponent<T>();
  AddBlocker(root->gameObject(), "panelBackground");
  AddFace(root->gameObject(), size);
  return self;
}

// The look of the panels.
inline constexpr engine::Color kPanelColor{0.10f, 0.13f, 0.18f, 0.94f};
inline constexpr engine::Color kRowColor{0.18f, 0.22f, 0.29f, 1.0f};
inline constexpr engine::Color kTitleColor{1.0f, 0.86f, 0.45f, 1.0f};

}  // namespace tarnwick::shared::ui::build
