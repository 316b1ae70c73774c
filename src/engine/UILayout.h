#pragma once
// What panels build their layouts from: rows, columns and grids that place their children,
// pictures by name, widgets that stand over a point of the world, and colour tags in texts.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/UI.h"

namespace tarnwick::engine {
class Camera;
}

namespace tarnwick::engine::ui {

class WorldAnchorPlacer;

// Places the active child widgets of its object one after the other, in sibling order. A child's
// LayoutElement preferred size, when given, becomes its size.
class LayoutGroup : public Component {
 public:
  float spacing = 4;
  float paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
  // The group's widget takes the size its children need along the flow.
  bool fitContent = false;
  // Positions the children (and sizes the group when it fits its content).
  virtual void SetLayout() = 0;

 protected:
  std::vector<Widget*> Children() const;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  void SetLayout() override;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  void SetLayout() override;
};

// Equal cells, row by row, left to right.
class GridLayoutGroup : public LayoutGroup {
 public:
  glm::vec2 cellSize{100, 100};
  float spacingY = 4;
  int constraintCount = 0;  // columns; 0: as many as the group's width holds
  void SetLayout() override;
};

// Lays out every group at or under `root`, inner groups first so outer ones see their sizes.
void RebuildLayouts(GameObject& root);

// Pictures by name, each a rectangle of a texture in its pixels (origin at the bottom left;
// an empty rectangle stands for the whole texture).
struct SpriteFrame {
  std::shared_ptr<Texture2D> texture;
  Rect rect;
};

class SpriteRegistry {
 public:
  static void Register(std::string name, std::shared_ptr<Texture2D> texture, Rect rect = {});
  static const SpriteFrame* Find(std::string_view name);
  static bool Contains(std::string_view name) { return Find(name) != nullptr; }
  static void Clear();
};

// Keeps the widget on its object standing over a world point, seen through a camera: the
// widget's pivot goes to the point's place on screen each frame. Behind the camera the widget
// is not drawn.
class WorldAnchor : public Component {
 public:
  glm::vec3 worldPosition() const { return worldPosition_; }
  glm::vec2 screenOffset() const { return screenOffset_; }
  // The widget follows from the next placing on.
  void SetWorldPosition(const glm::vec3& position);
  void SetScreenOffset(const glm::vec2& offset);  // in layout units, added after the projection
  Camera* camera = nullptr;                        // the main camera when none
  bool onScreen() const { return onScreen_; }
  // Places the widget now; false when the point is behind the camera or there is no camera.
  bool Place();
  // The scene's anchors are placed together once a frame, and only when the view, the screen,
  // what is switched on, or the anchor's own point has changed.
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class WorldAnchorPlacer;
  void MarkMoved();
  ObjectRef<WorldAnchorPlacer> placer_;
  glm::vec3 worldPosition_{0};
  glm::vec2 screenOffset_{0};
  bool onScreen_ = false;
  bool moved_ = false;
};

// One piece of a text with its colour; no colour: the label's own.
struct TextRun {
  std::string text;
  std::optional<Color> color;
  bool operator==(const TextRun&) const = default;
};

// "<color=#rrggbb>", "<color=#rrggbbaa>" or a named colour ("red", "green", "blue", "yellow",
// "white", "black", "grey", "orange") up to "</color>", nested. Anything else, a closing tag too
// many included, stays as text.
std::vector<TextRun> ParseColorTags(std::string_view text);
// The text without its colour tags.
std::string StripColorTags(std::string_view text);
// A colour tag around a text.
std::string ColorTag(const Color& color, std::string_view text);

}  // namespace tarnwick::engine::ui
