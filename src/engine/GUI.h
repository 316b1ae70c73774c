#pragma once
// Immediate-mode interface drawing, for components that draw themselves in OnGUI (the loading
// display). Calls become a list of commands, cleared at the start of each interface pass
// (Scene::DrawGUI); the window back end draws the list, tests read it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Mesh.h"
#include "engine/UI.h"

namespace tarnwick::engine {

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

struct GuiStyle {
  int fontSize = 14;
  std::string font;
  Color textColor = Color::white();
};

struct GuiCommand {
  enum class Kind { Texture, Label, Box };
  Kind kind = Kind::Texture;
  ui::Rect rect;  // in screen pixels (top left origin), group offsets applied
  ui::Rect clip;  // what may be seen of it: the innermost group, the screen at most
  std::shared_ptr<Texture2D> texture;
  ui::Rect texCoords{0, 0, 1, 1};  // part of the texture, origin at its bottom left
  ScaleMode scaleMode = ScaleMode::StretchToFill;
  bool alphaBlend = true;
  Color color = Color::white();  // tint (GUI::color at the call)
  std::string text;
  GuiStyle style;
};

class GUI {
 public:
  static void DrawTexture(const ui::Rect& rect, std::shared_ptr<Texture2D> texture,
                          ScaleMode scaleMode = ScaleMode::StretchToFill, bool alphaBlend = true);
  static void DrawTextureWithTexCoords(const ui::Rect& rect, std::shared_ptr<Texture2D> texture,
                                       const ui::Rect& texCoords, bool alphaBlend = true);
  static void Label(const ui::Rect& rect, std::string_view text, const GuiStyle& style = {});
  static void Box(const ui::Rect& rect, std::string_view text = {});
  // A clipping area: what follows until EndGroup is placed relative to it and cut by it.
  static void BeginGroup(const ui::Rect& rect);
  static void EndGroup();
  // Tint of what is drawn next.
  static Color color;

  static void BeginPass();
  static const std::vector<GuiCommand>& commands();
  // The part of a command's rectangle that can be seen (zero size when none).
  static ui::Rect Visible(const GuiCommand& command);
};

}  // namespace tarnwick::engine
