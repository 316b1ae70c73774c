/*
 * Positions widgets inside their groups and over points of the world, keeps named pictures, and
 * splits colour-tagged text. RebuildLayouts collects the groups under a root, children before
 * parents, and each enabled one writes positions and sizes straight into the widgets. Sprite
 * frames live in one static map behind the registry's functions. World anchors join their scene's
 * placer in Awake; after that the setters only queue an anchor, and the placer's Update projects
 * it. Stripping tags goes through the same parser that makes the coloured runs.
 */
#include "engine/UILayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace tarnwick::engine::ui {
namespace {

glm::vec2 SizeOf(Widget& w) {
  // A negative preferred size means none is given, so that axis keeps the widget's own size. The
  // result is written back to the widget, not just returned.
  if (const LayoutElement* e = w.gameObject().GetComponent<LayoutElement>()) {
    if (e->preferredWidth >= 0) w.size.x = e->preferredWidth;
    if (e->preferredHeight >= 0) w.size.y = e->preferredHeight;
  }
  return w.size;
}

Widget* GroupWidget(const LayoutGroup& group) { return group.gameObject().GetComponent<Widget>(); }

// Widgets of the group's width, counted in layout units.
float InnerWidth(const LayoutGroup& group) {
  const Widget* w = GroupWidget(group);
  return (w ? w->size.x : 0) - group.paddingLeft - group.paddingRight;
}

// Children are visited before the object's own groups are added, which gives the inner-first order
// RebuildLayouts relies on. Inactive objects are visited too.
void Gather(GameObject& object, std::vector<LayoutGroup*>& groups) {
  for (Transform* child : object.transform().children()) Gather(child->gameObject(), groups);
  for (LayoutGroup* g : object.GetComponents<LayoutGroup>()) groups.push_back(g);
}

std::map<std::string, SpriteFrame, std::less<>>& Sprites() {
  // The transparent comparator lets Find look up a string_view without building a string.
  static std::map<std::string, SpriteFrame, std::less<>> sprites;
  return sprites;
}

std::optional<Color> ParseColor(std::string_view value) {
  static const std::map<std::string_view, Color> named = {
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.8f, 0, 1}},    {"blue", {0.2f, 0.4f, 1, 1}},
      {"yellow", {1, 0.92f, 0.2f, 1}}, {"white", Color::white()},     {"black", Color::black()},
      {"grey", {0.6f, 0.6f, 0.6f, 1}}, {"orange", {1, 0.6f, 0.1f, 1}}};
  if (auto it = named.find(value); it != named.end()) return it->second;
  if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return std::nullopt;
  // Alpha starts at 1 and stays so for the six-digit form: "#ff8000" fills three channels with 1,
  // 128/255 and 0.
  float channels[4] = {0, 0, 0, 1};
  for (size_t i = 1, c = 0; i < value.size(); i += 2, ++c) {
    unsigned v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      const char h = value[k];
      const int d = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
    }
    channels[c] = static_cast<float>(v) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

// ---- Layout groups ----

std::vector<Widget*> LayoutGroup::Children() const {
  std::vector<Widget*> out;
  // Only direct children count. An inactive object takes no room, but a disabled widget on an
  // active object still keeps its place.
  for (Transform* child : gameObject().transform().children())
    if (child->gameObject().activeSelf())
      if (Widget* w = child->gameObject().GetComponent<Widget>()) out.push_back(w);
  return out;
}

void HorizontalLayoutGroup::SetLayout() {
  float x = paddingLeft, height = 0;
  for (Widget* w : Children()) {
    const glm::vec2 size = SizeOf(*w);
    // The position is that of the pivot, not of the corner. With paddingLeft 10, spacing 4 and
    // children 50 and 30 wide, pivots 0.5 and scale 1, the pivots land at x = 35 and 79.
    w->anchoredPosition = {x + w->pivot.x * size.x * w->scale, paddingTop + w->pivot.y * size.y * w->scale};
    x += size.x * w->scale + spacing;
    height = std::max(height, size.y * w->scale);
  }
  // x ends one spacing past the last child, so that is taken off. Without children this would fall
  // below paddingLeft, hence the max.
  if (Widget* self = GroupWidget(*this); self && fitContent)
    self->size = {std::max(paddingLeft, x - spacing) + paddingRight, paddingTop + height + paddingBottom};
}

void VerticalLayoutGroup::SetLayout() {
  float y = paddingTop, width = 0;
  for (Widget* w : Children()) {
    const glm::vec2 size = SizeOf(*w);
    w->anchoredPosition = {paddingLeft + w->pivot.x * size.x * w->scale, y + w->pivot.y * size.y * w->scale};
    y += size.y * w->scale + spacing;
    width = std::max(width, size.x * w->scale);
  }
  if (Widget* self = GroupWidget(*this); self && fitContent)
    self->size = {paddingLeft + width + paddingRight, std::max(paddingTop, y - spacing) + paddingBottom};
}

void GridLayoutGroup::SetLayout() {
  int columns = constraintCount;
  // n cells need only n - 1 gaps, so one spacing is added to the width before dividing: 308 units
  // with cells of 100 and spacing 4 give 312 / 104 = 3 columns, not 2. The lower bound of 1 keeps
  // the divisions by columns below valid.
  if (columns <= 0)
    columns =
        std::max(1, static_cast<int>(std::floor((InnerWidth(*this) + spacing) / (cellSize.x + spacing))));
  int index = 0;
  for (Widget* w : Children()) {
    const int col = index % columns, row = index / columns;
    // The cell size replaces the child's own size, and neither LayoutElement nor scale is
    // consulted.
    w->size = cellSize;
    w->anchoredPosition = {
        paddingLeft + static_cast<float>(col) * (cellSize.x + spacing) + w->pivot.x * cellSize.x,
        paddingTop + static_cast<float>(row) * (cellSize.y + spacingY) + w->pivot.y * cellSize.y};
    ++index;
  }
  if (Widget* self = GroupWidget(*this); self && fitContent) {
    // Rounds up: 7 children in 3 columns make 9 / 3 = 3 rows, and none make 0. Only the height is
    // fitted, because the width may have decided the column count.
    const int rows = (index + columns - 1) / columns;
    self->size.y = paddingTop + paddingBottom + static_cast<float>(rows) * cellSize.y +
                   static_cast<float>(std::max(0, rows - 1)) * spacingY;
  }
}

void RebuildLayouts(GameObject& root) {
  std::vector<LayoutGroup*> groups;
  Gather(root, groups);
  for (LayoutGroup* g : groups)
    if (g->enabled()) g->SetLayout();
}

// ---- Sprites ----

void SpriteRegistry::Register(std::string name, std::shared_ptr<Texture2D> texture, Rect rect) {
  // Registering a name again replaces its frame in place. Map entries do not move, so a pointer
  // from Find survives other registrations, but not Clear.
  Sprites()[std::move(name)] = {std::move(texture), rect};
}

const SpriteFrame* SpriteRegistry::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  auto& sprites = Sprites();
  auto it = sprites.find(name);
  return it == sprites.end() ? nullptr : &it->second;
}

void SpriteRegistry::Clear() { Sprites().clear(); }

// ---- World anchors ----

bool WorldAnchor::Place() {
  // Cleared even when nothing can be placed, so the next setter call queues the anchor again.
  moved_ = false;
  Widget* widget = gameObject().GetComponent<Widget>();
  const Camera* cam = camera ? camera : Camera::main();
  onScreen_ = false;
  if (widget && cam) {
    const glm::vec3 p = cam->WorldToScreenPoint(worldPosition_);
    if (p.z > 0) {
      // Screen points count from the bottom left; the interface from the top left.
      float factor = 1;
      // The nearest canvas above the anchor's object turns pixels into layout units. On a screen
      // 720 high, the point (640, 500) with factor 2 becomes (320, 110) before the offset is
      // added.
      for (const Transform* t = transform().parent(); t; t = t->parent())
        if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) {
          factor = canvas->scaleFactor;
          break;
        }
      widget->anchoredPosition =
          glm::vec2(p.x, static_cast<float>(Screen::height()) - p.y) / (factor > 0 ? factor : 1) +
          screenOffset_;
      onScreen_ = true;
    }
  }
  // Only the widget is switched, not the object, so hiding it does not deactivate the anchor
  // beside it.
  if (widget) widget->SetEnabled(onScreen_);
  return onScreen_;
}

// One per scene: places every anchor when the view or the screen changed or something was
// switched, else only the anchors that moved, so a still view costs the same however many
// banners the world holds.
class WorldAnchorPlacer : public Component {
 public:
  // A new anchor is queued as well, so it gets placed even if the view stays still.
  void Add(WorldAnchor* anchor) {
    anchors_.push_back(anchor);
    moved_.push_back(anchor);
  }
  void Remove(WorldAnchor* anchor) {
    // Both lists hold raw pointers, so a destroyed anchor has to leave both.
    std::erase(anchors_, anchor);
    std::erase(moved_, anchor);
  }
  void Moved(WorldAnchor* anchor) { moved_.push_back(anchor); }

  void Update() override {
    View view{scene().activationStamp(), Screen::width(), Screen::height()};
    if (const Camera* camera = Camera::main()) {
      view.camera = camera;
      view.position = camera->transform().position();
      view.rotation = camera->transform().rotation();
      view.fieldOfView = camera->fieldOfView;
      view.orthographic = camera->orthographic;
      view.orthographicSize = camera->orthographicSize;
      view.aspect = camera->aspect();
    }
    // Placing switches widgets on and off, which counts as a change: compare after placing.
    if (!(view == view_)) {
      // The full pass covers queued anchors too, so the queue can be dropped. An anchor skipped as
      // inactive keeps its moved flag and waits for a later full pass.
      for (WorldAnchor* a : anchors_)
        if (a->isActiveAndEnabled()) a->Place();
      moved_.clear();
    } else if (!moved_.empty()) {
      // The queue is emptied before the loop, so an anchor that moves during placing is queued for
      // the next frame instead of changing the list being walked. The flag test skips anchors that
      // a direct Place call has already handled.
      for (WorldAnchor* a : std::exchange(moved_, {}))
        if (a->moved_ && a->isActiveAndEnabled()) a->Place();
    }
    view.activation = scene().activationStamp();
    view_ = view;
  }

 private:
  struct View {
    uint64_t activation = 0;
    int width = 0, height = 0;
    const Camera* camera = nullptr;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float fieldOfView = 0, orthographicSize = 0, aspect = 0;
    bool orthographic = false;
    // Compares every field exactly, so a field added to View takes part in the change test by
    // itself.
    bool operator==(const View&) const = default;
  };
  std::vector<WorldAnchor*> anchors_;
  std::vector<WorldAnchor*> moved_;
  View view_;
};

void WorldAnchor::Awake() {
  WorldAnchorPlacer& placer = scene().OneOf<WorldAnchorPlacer>("WorldAnchorPlacer");
  placer_ = &placer;
  // Set before Add, because the placer passes over queued anchors whose flag is off.
  moved_ = true;
  placer.Add(this);
}

void WorldAnchor::OnDestroy() {
  if (WorldAnchorPlacer* placer = placer_.get()) placer->Remove(this);
}

void WorldAnchor::MarkMoved() {
  // The flag keeps an anchor from being queued twice, however often its setters run between
  // placings.
  if (moved_) return;
  moved_ = true;
  if (WorldAnchorPlacer* placer = placer_.get()) placer->Moved(this);
}

void WorldAnchor::SetWorldPosition(const glm::vec3& position) {
  worldPosition_ = position;
  MarkMoved();
}

void WorldAnchor::SetScreenOffset(const glm::vec2& offset) {
  screenOffset_ = offset;
  MarkMoved();
}

// ---- Colour tags ----

std::vector<TextRun> ParseColorTags(std::string_view text) {
  // Text gathers in current and is flushed with the colour on top of the stack whenever that
  // colour is about to change. "a<color=red>b</color>c" gives a without colour, b in red and c
  // without colour.
  std::vector<TextRun> runs;
  std::vector<Color> stack;
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    std::optional<Color> colour;
    if (!stack.empty()) colour = stack.back();
    // Neighbouring runs of one colour are joined, so an empty pair of tags does not split the text
    // around it.
    if (!runs.empty() && runs.back().color == colour)
      runs.back().text += current;
    else
      runs.push_back({current, colour});
    current.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.starts_with("color=")) {
          // With an unknown colour only the "<" is taken as text below, and scanning goes on right
          // behind it.
          if (auto colour = ParseColor(tag.substr(6))) {
            flush();
            stack.push_back(*colour);
            i = close + 1;
            continue;
          }
        } else if (tag == "/color" && !stack.empty()) {
          flush();
          stack.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    current.push_back(text[i++]);
  }
  // A tag left open colours everything up to the end.
  flush();
  return runs;
}

std::string StripColorTags(std::string_view text) {
  std::string out;
  for (const TextRun& run : ParseColorTags(text)) out += run.text;
  return out;
}

std::string ColorTag(const Color& color, std::string_view text) {
  // Values outside 0 to 1 are clamped so that each channel fits two digits: (1, 0.5, 0, 1) becomes
  // "#ff8000ff", which ParseColor reads back.
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b),
                byte(color.a));
  return "<color=" + std::string(hex) + ">" + std::string(text) + "</color>";
}

}  // namespace tarnwick::engine::ui
