/*
 * Builds the scene objects that panels are made of, each a new child object carrying one widget
 * placed by position and size. The helpers stack on one another: a button's caption and a shadowed
 * text are both made by AddLabel, which in turn uses Add. Widgets are returned as raw pointers,
 * for the caller to style further. The text helpers count and cut UTF-8 by character, so a limit
 * on a name never splits one.
 */
#include "ui/UiBuild.h"

#include "model/TranslationManager.h"

namespace tarnwick::shared::ui::build {

std::string Tr(std::string_view key) {
  return TranslationManager{}.GetTranslation(key).value_or(std::string(key));
}

// Counts the bytes that start a character: in UTF-8 a continuation byte has 10 as its top bits, so
// masking with 0xC0 gives 0x80. The two bytes C3 A9 therefore count as one.
size_t CharacterCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Stops at the first byte of the character after the last one wanted, so a cut never falls inside
// a character. With "aéb" and count 2 it passes 61, C3 and A9, then breaks at 62 and returns three
// bytes. A count beyond the length returns the whole text.
std::string FirstCharacters(std::string_view s, size_t count) {
  size_t bytes = 0, chars = 0;
  while (bytes < s.size()) {
    if ((static_cast<unsigned char>(s[bytes]) & 0xC0) != 0x80 && chars++ == count) break;
    ++bytes;
  }
  return std::string(s.substr(0, bytes));
}

eui::Label* AddLabel(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size, int fontSize,
                     engine::Color color) {
  auto* label = Add<eui::Label>(parent, std::move(name), at, size);
  label->fontSize = fontSize;
  label->color = color;
  label->alignment = eui::TextAlignment::MiddleLeft;
  return label;
}

eui::Button* AddButton(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size,
                       std::string_view caption) {
  // The name is copied here, not moved, because the caption's name is built from it on the next
  // line.
  auto* button = Add<eui::Button>(parent, name, at, size);
  auto* text = AddLabel(button->gameObject(), name + "Text", {0, 0}, size, 16);
  text->text = std::string(caption);
  return button;
}

eui::Label* Caption(const eui::Button& button) {
  for (engine::Transform* child : button.transform().children())
    if (auto* label = child->gameObject().GetComponent<eui::Label>()) return label;
  return nullptr;
}

eui::Label* AddShadowedLabel(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size,
                             int fontSize, eui::Label** shadow) {
  *shadow = AddLabel(parent, name + "Shadow", at + glm::vec2(1, 1), size, fontSize, {0, 0, 0, 0.8f});
  (*shadow)->alignment = eui::TextAlignment::MiddleCenter;
  eui::Label* label = AddLabel(parent, std::move(name), at, size, fontSize);
  label->alignment = eui::TextAlignment::MiddleCenter;
  return label;
}

eui::Canvas* AddCanvas(engine::Scene& scene, std::string name, int sortingOrder) {
  auto* canvas = scene.CreateGameObject(std::move(name))->AddComponent<eui::Canvas>();
  canvas->sortingOrder = sortingOrder;
  return canvas;
}

// Relies on DestroyImmediate taking the child out of the list at once, so that front() is a new
// child on each pass.
void ClearChildren(engine::GameObject& container) {
  const int count = container.transform().childCount();
  for (int i = 0; i < count; ++i)
    container.scene().DestroyImmediate(&container.transform().children().front()->gameObject());
}

eui::Widget* AddColumn(engine::GameObject& parent, std::string name, glm::vec2 at, float width,
                       float spacing) {
  auto* column = Add<eui::Widget>(parent, std::move(name), at, {width, 10});
  column->raycastTarget = false;
  auto* layout = column->gameObject().AddComponent<eui::VerticalLayoutGroup>();
  layout->spacing = spacing;
  layout->fitContent = true;
  return column;
}

eui::Image* AddFace(engine::GameObject& parent, glm::vec2 size) {
  auto* face = Add<eui::Image>(parent, "Face", {0, 0}, size);
  face->color = {0.11f, 0.14f, 0.2f, 1};
  face->raycastTarget = false;
  return face;
}

// Reaches from -4000 to 8000 on both axes, measured from its parent, so it still covers a 1280 x
// 720 layout when the box itself sits well inside it.
eui::Image* AddBlocker(engine::GameObject& parent, std::string name) {
  auto* blocker = Add<eui::Image>(parent, std::move(name), {-4000, -4000}, {12000, 12000});
  blocker->color = {0, 0, 0, 0.45f};
  return blocker;
}

eui::Image* AddWell(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size) {
  auto* well = Add<eui::Image>(parent, std::move(name), at, size);
  well->color = {0.06f, 0.08f, 0.11f, 1};
  well->raycastTarget = false;
  return well;
}

}  // namespace tarnwick::shared::ui::build
