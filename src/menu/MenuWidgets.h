#pragma once
// The menu pages' shared widgets: a centred page with its title, key labels and bound buttons.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/UI.h"
#include "ui/UiBuild.h"

namespace tarnwick::vardo::menu::widgets {

namespace eui = engine::ui;
namespace build = shared::ui::build;

constexpr glm::vec2 kScreen{1280, 720};
constexpr glm::vec2 kPage{640, 560};
constexpr float kRowHeight = 40;
constexpr float kKeyWidth = 230;
constexpr float kControlWidth = 260;

// A hidden page in the middle of the screen, its title at the top.
inline engine::GameObject* AddPage(engine::GameObject& canvas, std::string name, std::string_view title) {
  auto* page = build::Add<eui::Image>(canvas, std::move(name), (kScreen - kPage) * 0.5f, kPage);
  page->color = build::kPanelColor;
  auto* heading = build::AddLabel(page->gameObject(), page->gameObject().name() + "Title", {30, 16},
                                  {kPage.x - 60, 40}, 26, build::kTitleColor);
  heading->text = std::string(title);
  page->SetActive(false);
  return &page->gameObject();
}

inline eui::Label* AddKey(engine::GameObject& page, const std::string& name, float y, std::string_view key) {
  auto* label = build::AddLabel(page, name + "Key", {30, y}, {kKeyWidth, 30}, 18);
  label->text = std::string(key);
  return label;
}

inline eui::Button* AddButton(engine::GameObject& page, const std::string& name, glm::vec2 at,
                              std::string_view key, std::function<void()> action,
                              glm::vec2 size = {200, 44}) {
  auto* button = build::AddButton(page, name, at, size, key);
  button->onClick.AddListener(std::move(action));
  return button;
}

// A scrolling list on a page: the column its rows go into, under a view of `size`.
inline engine::GameObject* AddScrollList(engine::GameObject& page, const std::string& viewName,
                                         const std::string& listName, glm::vec2 at, glm::vec2 size,
                                         float spacing) {
  auto* view = build::Add<eui::ScrollView>(page, viewName, at, size);
  auto* list = build::AddColumn(view->gameObject(), listName, {0, 0}, size.x, spacing);
  view->content = &list->gameObject();
  return &list->gameObject();
}

// A row of a list: its face in the row colour carrying the row's component.
template <typename Row>
Row* AddRow(engine::GameObject& list, std::string name, glm::vec2 size, eui::Image** face = nullptr) {
  auto* image = build::Add<eui::Image>(list, std::move(name), {0, 0}, size);
  image->color = build::kRowColor;
  if (face) *face = image;
  return image->gameObject().template AddComponent<Row>();
}

// The buttons at the foot of a page: back on the left, on to the next step on the right.
constexpr float kFootY = kPage.y - 70;

}  // namespace tarnwick::vardo::menu::widgets
