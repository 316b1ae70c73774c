/*
 * Records draw calls in a file-wide command list and draws nothing itself. Each call is resolved
 * as it is made: its rectangle moves from the open group's space to screen pixels, and the clip
 * and tint in force are stored with it, so a command can be read later without the group stack.
 * BeginPass starts a pass and has to come before its drawing; BeginGroup and EndGroup work on one
 * shared stack, so they must pair up.
 */
#include "engine/GUI.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Screen.h"

namespace tarnwick::engine {
namespace {

std::vector<GuiCommand> g_commands;
// An open group: where its contents are placed from, and what of them may be seen.
struct Group {
  glm::vec2 origin;
  ui::Rect clip;
};
std::vector<Group> g_groups;

// Rectangles that do not overlap give a size of zero, not a negative one: x spans 0 to 10 and 20
// to 30 give x0 = 20, x1 = 10 and width 0.
ui::Rect Intersect(const ui::Rect& a, const ui::Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

ui::Rect ScreenRect() {
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

ui::Rect Absolute(const ui::Rect& rect) {
  if (g_groups.empty()) return rect;
  return {rect.x + g_groups.back().origin.x, rect.y + g_groups.back().origin.y, rect.width, rect.height};
}

void Emit(GuiCommand command) {
  command.rect = Absolute(command.rect);
  command.clip = g_groups.empty() ? ScreenRect() : g_groups.back().clip;
  command.color = GUI::color;
  g_commands.push_back(std::move(command));
}

void EmitTexture(const ui::Rect& rect, std::shared_ptr<Texture2D> texture, const ui::Rect& texCoords,
                 ScaleMode scaleMode, bool alphaBlend) {
  // Without a texture no command is recorded.
  if (!texture) return;
  GuiCommand c;
  c.kind = GuiCommand::Kind::Texture;
  c.rect = rect;
  c.texture = std::move(texture);
  c.texCoords = texCoords;
  c.scaleMode = scaleMode;
  c.alphaBlend = alphaBlend;
  Emit(std::move(c));
}

}  // namespace

Color GUI::color = Color::white();

void GUI::DrawTexture(const ui::Rect& rect, std::shared_ptr<Texture2D> texture, ScaleMode scaleMode,
                      bool alphaBlend) {
  EmitTexture(rect, std::move(texture), {0, 0, 1, 1}, scaleMode, alphaBlend);
}

void GUI::DrawTextureWithTexCoords(const ui::Rect& rect, std::shared_ptr<Texture2D> texture,
                                   const ui::Rect& texCoords, bool alphaBlend) {
  EmitTexture(rect, std::move(texture), texCoords, ScaleMode::StretchToFill, alphaBlend);
}

void GUI::Label(const ui::Rect& rect, std::string_view text, const GuiStyle& style) {
  GuiCommand c;
  c.kind = GuiCommand::Kind::Label;
  c.rect = rect;
  c.text = std::string(text);
  c.style = style;
  Emit(std::move(c));
}

void GUI::Box(const ui::Rect& rect, std::string_view text) {
  GuiCommand c;
  c.kind = GuiCommand::Kind::Box;
  c.rect = rect;
  c.text = std::string(text);
  Emit(std::move(c));
}

void GUI::BeginGroup(const ui::Rect& rect) {
  const ui::Rect absolute = Absolute(rect);
  const ui::Rect outer = g_groups.empty() ? ScreenRect() : g_groups.back().clip;
  // The origin is the corner before clipping, so a group cut at its left does not shift its
  // contents. Inside a group at x 100, width 200, one at x 150, width 100 has its origin at 250
  // and its clip from 250 to 300.
  g_groups.push_back({{absolute.x, absolute.y}, Intersect(absolute, outer)});
}

void GUI::EndGroup() {
  if (g_groups.empty()) {
    Log::Error("GUI::EndGroup without a group");
    return;
  }
  g_groups.pop_back();
}

void GUI::BeginPass() {
  if (!g_groups.empty()) Log::Error("An interface pass left a group open");
  g_groups.clear();
  g_commands.clear();
  // A tint left from the last pass would otherwise colour this one.
  color = Color::white();
}

const std::vector<GuiCommand>& GUI::commands() { return g_commands; }

ui::Rect GUI::Visible(const GuiCommand& command) { return Intersect(command.rect, command.clip); }

}  // namespace tarnwick::engine
