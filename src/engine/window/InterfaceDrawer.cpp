#include "engine/window/InterfaceDrawer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "engine/UILayout.h"

namespace tarnwick::engine::window {
namespace {

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}); }

bool HasInteractiveWidget(const GameObject& object) {
  for (ui::Widget* widget : object.GetComponentsInChildren<ui::Widget>())
    if (widget->raycastTarget) return true;
  return false;
}

// The screen area of a widget and its shown descendants (a list's rows stay inside its view).
ui::Rect Bounds(const ui::Widget& root) {
  ui::Rect box = root.screenRect();
  std::vector<const GameObject*> open{&root.gameObject()};
  while (!open.empty()) {
    const GameObject* object = open.back();
    open.pop_back();
    if (object->GetComponent<ui::ScrollView>()) continue;
    for (const Transform* child : object->transform().children()) {
      const GameObject& c = child->gameObject();
      if (!c.activeSelf()) continue;
      if (const ui::Widget* w = c.GetComponent<ui::Widget>(); w && w->enabled()) {
        const ui::Rect r = w->screenRect();
        const float x0 = std::min(box.x, r.x), y0 = std::min(box.y, r.y);
        const float x1 = std::max(box.x + box.width, r.x + r.width),
                    y1 = std::max(box.y + box.height, r.y + r.height);
        box = {x0, y0, x1 - x0, y1 - y0};
      }
      open.push_back(&c);
    }
  }
  return box;
}

// Scroll offsets last handed to ImGui, to tell a user's scrolling from code's.
std::map<const ui::ScrollView*, glm::vec2>& LastScroll() {
  static std::map<const ui::ScrollView*, glm::vec2> last;
  return last;
}

glm::vec2 g_offset{0};  // scrolled content moves every rectangle inside it
int g_scrollDepth = 0;  // inside a scroll view's content, which the model's hit test does not scroll
// What takes the pointer this frame by the interface's own order (a list in its scroll view).
const GameObject* g_pointerOwner = nullptr;
// The scroll view a held press began on, its scroll offset then, and whether the press has become
// a drag of its content (a drag is no click).
ObjectRef<GameObject> g_pressedView;
glm::vec2 g_pressedScroll{0};
bool g_dragged = false;
// The modal window on top at the last frame.
ObjectRef<GameObject> g_lastModal;

// The scroll view around scrolled content, which is where the model's hit test can tell.
const GameObject* OwnerOfHit(const GameObject* hit) {
  const GameObject* owner = hit;
  for (const Transform* t = hit ? hit->transform().parent() : nullptr; t; t = t->parent())
    if (t->gameObject().GetComponent<ui::ScrollView>()) owner = &t->gameObject();
  return owner;
}

// Keeps a control that another lies over from taking the pointer: within one ImGui window the
// first control drawn under the mouse would take it, though a later one covers it on screen.
class PointerShield {
 public:
  PointerShield(const ui::Widget& widget, const ui::Rect& r, ImGuiID id) {
    ImGuiIO& io = ImGui::GetIO();
    if (g_scrollDepth > 0 || !g_pointerOwner || GImGui->ActiveId == id) return;
    const ImVec2 m = io.MousePos;
    if (m.x < r.x || m.y < r.y || m.x >= r.x + r.width || m.y >= r.y + r.height) return;
    if (g_pointerOwner->transform().IsChildOf(widget.transform())) return;
    saved_ = m;
    io.MousePos = {-FLT_MAX, -FLT_MAX};
  }
  ~PointerShield() {
    if (saved_) ImGui::GetIO().MousePos = *saved_;
  }
  PointerShield(const PointerShield&) = delete;
  PointerShield& operator=(const PointerShield&) = delete;

 private:
  std::optional<ImVec2> saved_;
};

ImVec2 TopLeft(const ui::Rect& r) { return {r.x + g_offset.x, r.y + g_offset.y}; }
ImVec2 BottomRight(const ui::Rect& r) { return {r.x + r.width + g_offset.x, r.y + r.height + g_offset.y}; }

// Runs of coloured text from `at`, wrapped word by word at `right`; returns the size used.
ImVec2 DrawRuns(ImDrawList* draw, ImFont* font, float size, ImVec2 at, float right,
                const std::vector<ui::TextRun>& runs, const Color& base) {
  const float space = font->CalcTextSizeA(size, FLT_MAX, 0, " ").x;
  float x = at.x, y = at.y, widest = 0;
  for (const ui::TextRun& run : runs) {
    const ImU32 colour = ToImColor(run.color.value_or(base));
    size_t i = 0;
    const std::string& t = run.text;
    while (i < t.size()) {
      if (t[i] == '\n') {
        x = at.x;
        y += size;
        ++i;
        continue;
      }
      if (t[i] == ' ' || t[i] == '\r') {
        if (t[i] == ' ') x += space;
        ++i;
        continue;
      }
      size_t end = t.find_first_of(" \n\r", i);
      if (end == std::string::npos) end = t.size();
      const char* b = t.c_str() + i;
      const char* e = t.c_str() + end;
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
      if (right > at.x && x > at.x && x + w > right) {
        x = at.x;
        y += size;
      }
      if (draw) draw->AddText(font, size, {x, y}, colour, b, e);
      x += w;
      widest = std::max(widest, x - at.x);
      i = end;
    }
  }
  return {widest, y + size - at.y};
}

// The square box of a toggle: at its left end, centred in its height, never larger than a
// line of controls.
ui::Rect ToggleBox(const ui::Rect& r) {
  const float side = std::max(1.0f, std::min({r.width, r.height, ImGui::GetFrameHeight()}));
  const float pad = std::max(0.0f, std::min((r.height - side) * 0.5f, r.width - side));
  return {r.x + pad, r.y + (r.height - side) * 0.5f, side, side};
}

enum class Caption { None, Button, Toggle };

void DrawLabel(const ui::Label& label, Caption caption) {
  if (label.text.empty()) return;
  ui::Rect r = label.screenRect();
  if (caption == Caption::Toggle) {
    // A toggle's word sits beside its box, never under it.
    const ui::Rect box =
        ToggleBox(label.transform().parent()->gameObject().GetComponent<ui::Toggle>()->screenRect());
    const float left = std::max(r.x, box.x + box.width + ImGui::GetStyle().ItemInnerSpacing.x);
    r.width = std::max(0.0f, r.x + r.width - left);
    r.x = left;
  }
  ImFont* font = ImGui::GetFont();
  // Font sizes are layout units, scaled with the canvas like the rectangles.
  const float scale = label.size.x > 0 ? label.screenRect().width / label.size.x : 1.0f;
  float size = static_cast<float>(label.fontSize > 0 ? label.fontSize : 14) * scale;
  ImVec2 at = TopLeft(r);
  const float right = r.width > 0 ? at.x + r.width : 0.0f;
  const std::vector<ui::TextRun> runs = ui::ParseColorTags(label.text);
  if (label.shrinkToFit && r.width > 0) {
    // A rectangle lower than one line still holds one line.
    const float lines = std::max(r.height, size) + 0.5f;
    const float least = std::min(size, static_cast<float>(std::max(1, label.minFontSize)) * scale);
    for (;;) {
      const ImVec2 extent = DrawRuns(nullptr, font, size, at, right, runs, label.color);
      if ((extent.x <= r.width + 0.5f && extent.y <= lines) || size <= least) break;
      size = std::max(least, size - 0.5f * scale);
    }
  }
  const bool across = caption == Caption::Button || label.alignment == ui::TextAlignment::MiddleCenter;
  const bool down = across || caption != Caption::None || label.alignment == ui::TextAlignment::MiddleLeft;
  if (down) {
    const ImVec2 extent = DrawRuns(nullptr, font, size, at, right, runs, label.color);
    if (across) at.x += std::max(0.0f, (r.width - extent.x) * 0.5f);
    at.y += std::max(0.0f, (r.height - extent.y) * 0.5f);
  }
  DrawRuns(ImGui::GetWindowDrawList(), font, size, at, right, runs, label.color);
}

}  // namespace

void InterfaceDrawer::Draw(Scene& scene) {
  // A press that moves less than this is still a click, whatever the screen's density.
  ImGui::GetIO().MouseDragThreshold = static_cast<float>(ui::EventSystem::pixelDragThreshold());
  // A new press selects what it lands on (a button, below) or nothing; a press that ended some
  // frames ago leaves no drag behind.
  if (ImGui::IsMouseClicked(0)) ui::EventSystem::SetSelectedGameObject(nullptr);
  if (!ImGui::IsMouseDown(0) && !ImGui::IsMouseReleased(0)) {
    g_pressedView = nullptr;
    g_dragged = false;
  }
  std::vector<ui::Canvas*> canvases;
  for (ui::Canvas* canvas : scene.FindObjectsOfType<ui::Canvas>())
    if (canvas->isActiveAndEnabled() && !canvas->gameObject().transform().parent())
      canvases.push_back(canvas);
  for (ui::Canvas* canvas : canvases) ui::RebuildLayouts(canvas->gameObject());
  // Each widget right under a canvas is an ImGui window of its own, so the pointer is "over the
  // interface" only where something is drawn. A bare holder that takes no tap (a bar along the
  // top and another along the bottom) gives each of its pieces its own window: one window
  // around them all would take every click on the map between them.
  const std::vector<ui::InterfaceWindow> windows = ui::WindowsInDrawingOrder(scene);
  const int modal = ui::TopModal(windows);
  GameObject* modalObject = modal >= 0 ? &windows[static_cast<size_t>(modal)].widget->gameObject() : nullptr;
  // A list left open beneath a modal window that came up by itself would lie over it and take its
  // clicks: it closes, as it would at a click elsewhere.
  if (modalObject && g_lastModal.get() != modalObject && !GImGui->OpenPopupStack.empty())
    ImGui::ClosePopupToLevel(0, false);
  g_lastModal = modalObject;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  {
    const ImVec2 m = ImGui::GetIO().MousePos;
    const bool valid = ImGui::IsMousePosValid(&m);
    g_pointerOwner =
        valid ? OwnerOfHit(ui::TopmostAt(scene, {m.x, display.y - m.y}).gameObject) : nullptr;
  }
  const ImGuiWindowFlags common = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                  ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
  for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
    if (i == modal) {
      // Everything beneath a modal window is cut off from the pointer: this window over it all
      // takes the clicks that miss the modal one, so neither the panels nor the map get them.
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({std::max(display.x, 1.0f), std::max(display.y, 1.0f)});
      ImGui::Begin("##modalShield", nullptr, common);
      ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
      ImGui::End();
    }
    ui::Widget* root = windows[static_cast<size_t>(i)].widget;
    GameObject& object = root->gameObject();
    // The window holds everything shown of the widget: a box's dark backdrop covers the screen.
    ui::Rect r = Bounds(*root);
    const float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
    r = {x0, y0, std::min(r.x + r.width, display.x) - x0, std::min(r.y + r.height, display.y) - y0};
    if (r.width <= 0 || r.height <= 0) continue;
    ImGui::SetNextWindowPos({r.x, r.y});
    ImGui::SetNextWindowSize({std::max(r.width, 1.0f), std::max(r.height, 1.0f)});
    ImGuiWindowFlags flags = common;
    if (!HasInteractiveWidget(object) || i < modal) flags |= ImGuiWindowFlags_NoInputs;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // Named by the widget, so each keeps its own window whatever opens or closes around it.
    char name[40];
    std::snprintf(name, sizeof name, "##widget%p", static_cast<void*>(root));
    const bool open = ImGui::Begin(name, nullptr, flags);
    // A field being typed into (or a slider held) when a modal window comes up by itself would
    // keep taking the keys beneath it: it loses the focus, as it would to a click elsewhere.
    if (i < modal && GImGui->ActiveId != 0 && GImGui->ActiveIdWindow &&
        GImGui->ActiveIdWindow->RootWindow == ImGui::GetCurrentWindow())
      ImGui::ClearActiveID();
    // Drawn in layer, canvas and sibling order: later ones over earlier ones, whatever was clicked.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (open) {
      g_offset = {0, 0};
      g_scrollDepth = 0;
      DrawWidget(*root);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
  }
  g_pointerOwner = nullptr;
  // An open list (a drop-down's) stays over the widgets drawn after the one it belongs to, and
  // takes the clicks there.
  for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
    if (popup.Window) ImGui::BringWindowToDisplayFront(popup.Window);
}

namespace {

// Where a texture lands in its rectangle and which part of it shows, for a scale mode.
void Place(const GuiCommand& c, ui::Rect& rect, ui::Rect& tex) {
  rect = c.rect;
  tex = c.texCoords;
  const float content = tex.height > 0 && c.texture->height() > 0
                            ? (c.texture->width() * tex.width) / (c.texture->height() * tex.height)
                            : 0.0f;
  if (content <= 0 || rect.width <= 0 || rect.height <= 0) return;
  const float box = rect.width / rect.height;
  if (c.scaleMode == ScaleMode::ScaleToFit) {
    const float w = std::min(rect.width, rect.height * content), h = w / content;
    rect = {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
  } else if (c.scaleMode == ScaleMode::ScaleAndCrop) {
    if (box > content) {
      const float keep = content / box;
      tex.y += tex.height * (1 - keep) * 0.5f;
      tex.height *= keep;
    } else {
      const float keep = box / content;
      tex.x += tex.width * (1 - keep) * 0.5f;
      tex.width *= keep;
    }
  }
}

ImU32 Tinted(const Color& colour, const Color& tint) {
  return ToImColor({colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a});
}

}  // namespace

void InterfaceDrawer::DrawCommands(const std::vector<GuiCommand>& commands) {
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  ImFont* font = ImGui::GetFont();
  for (const GuiCommand& c : commands) {
    if (c.clip.width <= 0 || c.clip.height <= 0) continue;
    draw->PushClipRect({c.clip.x, c.clip.y}, {c.clip.x + c.clip.width, c.clip.y + c.clip.height}, true);
    switch (c.kind) {
      case GuiCommand::Kind::Texture: {
        const uint32_t texture = c.texture ? textures_(c.texture) : 0;
        if (!texture) break;
        ui::Rect rect, tex;
        Place(c, rect, tex);
        // Texture coordinates count from the bottom; ImGui's from the top.
        draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), {rect.x, rect.y},
                       {rect.x + rect.width, rect.y + rect.height}, {tex.x, tex.y + tex.height},
                       {tex.x + tex.width, tex.y}, ToImColor(c.color));
        break;
      }
      case GuiCommand::Kind::Label:
        if (!c.text.empty())
          draw->AddText(font, static_cast<float>(c.style.fontSize > 0 ? c.style.fontSize : 14),
                        {c.rect.x, c.rect.y}, Tinted(c.style.textColor, c.color), c.text.c_str(), nullptr,
                        c.rect.width > 0 ? c.rect.width : 0.0f);
        break;
      case GuiCommand::Kind::Box: {
        const ImVec4 frame = ImGui::GetStyleColorVec4(ImGuiCol_FrameBg);
        draw->AddRectFilled({c.rect.x, c.rect.y}, {c.rect.x + c.rect.width, c.rect.y + c.rect.height},
                            Tinted({frame.x, frame.y, frame.z, frame.w}, c.color), 4.0f);
        if (!c.text.empty()) {
          const float size = 14;
          const ImVec2 extent = font->CalcTextSizeA(size, c.rect.width, c.rect.width, c.text.c_str());
          draw->AddText(font, size,
                        {c.rect.x + std::max(0.0f, (c.rect.width - extent.x) * 0.5f),
                         c.rect.y + std::max(0.0f, (c.rect.height - extent.y) * 0.5f)},
                        Tinted(Color::white(), c.color), c.text.c_str(), nullptr, c.rect.width);
        }
        break;
      }
    }
    draw->PopClipRect();
  }
}

void InterfaceDrawer::DrawChildren(GameObject& object) {
  for (Transform* child : object.transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    if (ui::Widget* widget = child->gameObject().GetComponent<ui::Widget>())
      DrawWidget(*widget);
    else
      DrawChildren(child->gameObject());
  }
}

void InterfaceDrawer::DrawWidget(ui::Widget& widget) {
  GameObject& object = widget.gameObject();
  if (!object.activeInHierarchy() || !widget.enabled()) return;
  const ui::Rect r = widget.screenRect();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 size{std::max(r.width, 1.0f), std::max(r.height, 1.0f)};
  ImGui::PushID(&widget);
  const bool disabled = !widget.IsInteractable();
  bool drawChildren = true;

  if (dynamic_cast<ui::Panel*>(&widget)) {
    // Opaque: a window over another (a table over the unit's panel) must not let it show through.
    ImVec4 ground = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    ground.w = 1.0f;
    draw->AddRectFilled(TopLeft(r), BottomRight(r), ImGui::ColorConvertFloat4ToU32(ground), 6.0f);
  } else if (auto* label = dynamic_cast<ui::Label*>(&widget)) {
    const Transform* parent = object.transform().parent();
    const Caption caption = !parent                                           ? Caption::None
                            : parent->gameObject().GetComponent<ui::Button>() ? Caption::Button
                            : parent->gameObject().GetComponent<ui::Toggle>() ? Caption::Toggle
                                                                              : Caption::None;
    DrawLabel(*label, caption);
  } else if (auto* line = dynamic_cast<ui::Line*>(&widget)) {
    std::vector<ImVec2> points;
    for (const glm::vec2& p : line->screenPoints()) points.push_back({p.x + g_offset.x, p.y + g_offset.y});
    const float scale = line->size.x > 0 ? r.width / line->size.x : 1.0f;
    if (points.size() >= 2)
      draw->AddPolyline(points.data(), static_cast<int>(points.size()), ToImColor(line->color), 0,
                        std::max(1.0f, line->thickness * scale));
  } else if (auto* image = dynamic_cast<ui::Image*>(&widget)) {
    const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
    const ui::Image::Source source = image->source();
    ui::Rect area = r;
    const float texW = source.texture ? static_cast<float>(source.texture->width()) * source.uv.width : 0;
    const float texH = source.texture ? static_cast<float>(source.texture->height()) * source.uv.height : 0;
    if (image->preserveAspect && texW > 0 && texH > 0 && r.height > 0) {
      // The largest box of the picture's shape that fits, centred.
      const float aspect = texW / texH;
      const float width = std::min(r.width, r.height * aspect), height = width / aspect;
      area = {r.x + (r.width - width) * 0.5f, r.y + (r.height - height) * 0.5f, width, height};
    }
    const ImVec2 start = TopLeft(area);
    ImVec2 end = BottomRight(area);
    end.x = start.x + area.width * fill;
    const uint32_t texture = source.texture ? textures_(source.texture) : 0;
    // Textures keep their first row at the bottom.
    const ui::Rect& uv = source.uv;
    // A turned picture (a busy indicator) turns about its centre, counter-clockwise on screen.
    const float turn = glm::radians(EulerAngles(object.transform().localRotation()).z);
    if (texture && turn != 0) {
      const ImVec2 c{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
      const float cs = std::cos(turn), sn = std::sin(turn);
      auto at = [&](float x, float y) {
        const float dx = x - c.x, dy = y - c.y;
        return ImVec2{c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs};
      };
      draw->AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), at(start.x, start.y),
                         at(end.x, start.y), at(end.x, end.y), at(start.x, end.y), {uv.x, uv.y + uv.height},
                         {uv.x + uv.width * fill, uv.y + uv.height}, {uv.x + uv.width * fill, uv.y},
                         {uv.x, uv.y}, ToImColor(image->color));
    } else if (texture)
      draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), start, end,
                     {uv.x, uv.y + uv.height}, {uv.x + uv.width * fill, uv.y}, ToImColor(image->color));
    else
      draw->AddRectFilled(start, end, ToImColor(image->color));
  } else if (dynamic_cast<ui::Button*>(&widget) || dynamic_cast<ui::Selectable*>(&widget)) {
    // Selected at the press; clicked at the release, unless the press became a drag.
    const bool framed = dynamic_cast<ui::Button*>(&widget) != nullptr;
    ImGui::SetCursorScreenPos(TopLeft(r));
    ImGui::BeginDisabled(disabled);
    const PointerShield shield(widget, {TopLeft(r).x, TopLeft(r).y, r.width, r.height}, ImGui::GetID("##button"));
    const bool clicked = framed ? ImGui::Button("##button", size) : ImGui::InvisibleButton("##button", size);
    if (ImGui::IsItemActivated()) ui::EventSystem::SetSelectedGameObject(&object);
    if (clicked && !g_dragged) widget.OnPointerClick();
    ImGui::EndDisabled();
  } else if (auto* toggle = dynamic_cast<ui::Toggle*>(&widget)) {
    // The whole toggle takes the click, its word as well as its box; one that lets taps
    // through (a mark inside a row) only shows its state.
    ImGui::BeginDisabled(disabled);
    bool hovered = false, held = false;
    if (toggle->raycastTarget) {
      ImGui::SetCursorScreenPos(TopLeft(r));
      const PointerShield shield(widget, {TopLeft(r).x, TopLeft(r).y, r.width, r.height},
                                 ImGui::GetID("##toggle"));
      if (ImGui::InvisibleButton("##toggle", size)) toggle->OnPointerClick();
      hovered = ImGui::IsItemHovered();
      held = ImGui::IsItemActive();
    }
    const ui::Rect box = ToggleBox(r);
    const float rounding = ImGui::GetStyle().FrameRounding;
    if (hovered && (box.width < r.width - 1 || box.height < r.height - 1))
      draw->AddRectFilled(TopLeft(r), BottomRight(r), ImGui::GetColorU32(ImGuiCol_FrameBg, 0.5f), rounding);
    draw->AddRectFilled(TopLeft(box), BottomRight(box),
                        ImGui::GetColorU32(held      ? ImGuiCol_FrameBgActive
                                           : hovered ? ImGuiCol_FrameBgHovered
                                                     : ImGuiCol_FrameBg),
                        rounding);
    if (toggle->isOn()) {
      const float pad = std::max(1.0f, box.width / 6);
      ImGui::RenderCheckMark(draw, {TopLeft(box).x + pad, TopLeft(box).y + pad},
                             ImGui::GetColorU32(ImGuiCol_CheckMark), box.width - pad * 2);
    }
    ImGui::EndDisabled();
  } else if (auto* slider = dynamic_cast<ui::Slider*>(&widget); slider && !slider->hasHandle) {
    const float rounding = ImGui::GetStyle().FrameRounding;
    draw->AddRectFilled(TopLeft(r), BottomRight(r), ImGui::GetColorU32(ImGuiCol_FrameBg), rounding);
    const float fill = std::clamp(slider->normalizedValue(), 0.0f, 1.0f) * r.width;
    if (fill >= 1) {
      const ImVec2 start = TopLeft(r);
      draw->AddRectFilled(start, {start.x + fill, BottomRight(r).y}, ImGui::GetColorU32(ImGuiCol_SliderGrab),
                          rounding);
    }
  } else if (slider) {
    ImGui::SetCursorScreenPos(TopLeft(r));
    ImGui::SetNextItemWidth(size.x);
    ImGui::BeginDisabled(disabled);
    const PointerShield shield(widget, {TopLeft(r).x, TopLeft(r).y, r.width, r.height}, ImGui::GetID("##slider"));
    if (slider->wholeNumbers()) {
      int value = static_cast<int>(slider->value());
      if (ImGui::SliderInt("##slider", &value, static_cast<int>(slider->minValue()),
                           static_cast<int>(slider->maxValue()), slider->showValue ? "%d" : ""))
        slider->SetValue(static_cast<float>(value));
    } else if (slider->showPercent) {
      float percent = slider->normalizedValue() * 100;
      if (ImGui::SliderFloat("##slider", &percent, 0, 100, slider->showValue ? "%.0f%%" : ""))
        slider->SetNormalizedValue(percent / 100);
    } else {
      float value = slider->value();
      if (ImGui::SliderFloat("##slider", &value, slider->minValue(), slider->maxValue(),
                             slider->showValue ? "%.3f" : ""))
        slider->SetValue(value);
    }
    ImGui::EndDisabled();
  } else if (auto* dropdown = dynamic_cast<ui::Dropdown*>(&widget)) {
    drawChildren = false;  // the combo shows the caption itself
    ImGui::SetCursorScreenPos(TopLeft(r));
    ImGui::SetNextItemWidth(size.x);
    ImGui::BeginDisabled(disabled);
    const int chosen = dropdown->value();
    const bool valid = chosen >= 0 && chosen < static_cast<int>(dropdown->options.size());
    // An option with a picture shows it before its text, in the box and in the list.
    const auto picture = [this](const ui::OptionData& option) -> std::pair<uint32_t, ui::Image::Source> {
      if (option.image.empty()) return {0, {}};
      ui::Image::Source source = ui::Image::SpriteSource(option.image);
      return {source.texture ? textures_(source.texture) : 0, source};
    };
    const auto drawOption = [](ImDrawList* list, ImVec2 at, float height, const ui::OptionData& option,
                               uint32_t texture, const ui::Image::Source& source) {
      const float pad = ImGui::GetStyle().FramePadding.x;
      const float texW = static_cast<float>(source.texture->width()) * source.uv.width;
      const float texH = static_cast<float>(source.texture->height()) * source.uv.height;
      const float h = std::max(height - 8, 4.0f), w = texH > 0 ? h * texW / texH : h;
      const ImVec2 start{at.x + pad, at.y + (height - h) * 0.5f};
      const ui::Rect& uv = source.uv;
      list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), start, {start.x + w, start.y + h},
                     {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y});
      list->AddText({start.x + w + pad, at.y + (height - ImGui::GetFontSize()) * 0.5f},
                    ImGui::GetColorU32(ImGuiCol_Text), option.text.c_str());
    };
    const auto [chosenTexture, chosenSource] = valid ? picture(dropdown->options[chosen])
                                                     : std::pair<uint32_t, ui::Image::Source>{0, {}};
    const std::string preview = valid && !chosenTexture ? dropdown->options[chosen].text : std::string();
    std::optional<PointerShield> shield;
    shield.emplace(widget, ui::Rect{TopLeft(r).x, TopLeft(r).y, r.width, r.height}, ImGui::GetID("##dropdown"));
    dropdown->expanded = ImGui::BeginCombo("##dropdown", preview.c_str());
    shield.reset();  // the open list is a window of its own, over everything
    // Over the box's frame, in the widget's window (the list, when open, is another).
    if (chosenTexture) drawOption(draw, TopLeft(r), ImGui::GetFrameHeight(), dropdown->options[chosen], chosenTexture, chosenSource);
    if (dropdown->expanded) {
      // Options are copied: a handler may change the list.
      const auto options = dropdown->options;
      for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        ImGui::PushID(i);
        const auto [texture, source] = picture(options[i]);
        if (texture) {
          if (ImGui::Selectable("##option", i == chosen, 0, {0, ImGui::GetFrameHeight()})) dropdown->SetValue(i);
          drawOption(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetFrameHeight(), options[i],
                     texture, source);
        } else if (ImGui::Selectable(options[i].text.c_str(), i == chosen)) {
          dropdown->SetValue(i);
        }
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    ImGui::EndDisabled();
  } else if (auto* field = dynamic_cast<ui::InputField*>(&widget)) {
    drawChildren = false;  // the text and its placeholder are drawn by the field
    ImGui::SetCursorScreenPos(TopLeft(r));
    ImGui::SetNextItemWidth(size.x);
    ImGui::BeginDisabled(disabled);
    ImGuiInputTextFlags flags = 0;
    switch (field->contentType) {
      case ui::ContentType::Password:
      case ui::ContentType::Pin:
        flags |= ImGuiInputTextFlags_Password;
        break;
      case ui::ContentType::IntegerNumber:
      case ui::ContentType::DecimalNumber:
        flags |= ImGuiInputTextFlags_CharsDecimal;
        break;
      default:
        break;
    }
    std::string text = field->text();
    const ui::Label* hint = field->placeholder.get();
    const PointerShield shield(widget, {TopLeft(r).x, TopLeft(r).y, r.width, r.height}, ImGui::GetID("##field"));
    if (ImGui::InputTextWithHint("##field", hint ? hint->text.c_str() : "", &text, flags))
      field->SetText(text);
    field->isFocused = ImGui::IsItemActive();
    if (ImGui::IsItemDeactivatedAfterEdit()) field->EndEdit();
    ImGui::EndDisabled();
  } else if (auto* scroll = dynamic_cast<ui::ScrollView*>(&widget)) {
    drawChildren = false;
    ImGui::SetCursorScreenPos(TopLeft(r));
    ImGuiWindowFlags flags = scroll->horizontal ? ImGuiWindowFlags_HorizontalScrollbar : 0;
    if (!scroll->vertical) flags |= ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::BeginChild("##scroll", size, false, flags)) {
      GameObject* content = scroll->content.get();
      const ui::Widget* contentWidget = content ? content->GetComponent<ui::Widget>() : nullptr;
      if (contentWidget) {
        const ui::Rect c = contentWidget->screenRect();
        const glm::vec2 range(std::max(c.width - r.width, 0.0f), std::max(c.height - r.height, 0.0f));
        // Normalised (0, 1) is the top left, as the model counts it.
        const glm::vec2 wanted((scroll->horizontalNormalizedPosition()) * range.x,
                               (1 - scroll->verticalNormalizedPosition()) * range.y);
        const glm::vec2 now(ImGui::GetScrollX(), ImGui::GetScrollY());
        auto& last = LastScroll();
        auto it = last.find(scroll);
        if (it != last.end() && glm::any(glm::greaterThan(glm::abs(now - it->second), glm::vec2(0.5f)))) {
          scroll->SetNormalizedPosition(
              {range.x > 0 ? now.x / range.x : 0.0f, range.y > 0 ? 1 - now.y / range.y : 1.0f});
          last[scroll] = now;
        } else {
          if (scroll->horizontal) ImGui::SetScrollX(wanted.x);
          if (scroll->vertical) ImGui::SetScrollY(wanted.y);
          last[scroll] = wanted;
        }
        ImGui::SetCursorPos({0, 0});
        ImGui::Dummy({std::max(c.width, r.width), std::max(c.height, r.height)});
        const glm::vec2 saved = g_offset;
        g_offset -= now;
        ++g_scrollDepth;
        DrawWidget(*content->GetComponent<ui::Widget>());
        --g_scrollDepth;
        g_offset = saved;
        // After the content: a button pressed inside is the selected control by now.
        if (ImGui::IsMouseClicked(0) &&
            ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
          g_pressedView = &object;
          g_pressedScroll = now;
          scroll->OnInitializePotentialDrag();
        }
        if (g_pressedView.get() == &object && ImGui::IsMouseDragging(0)) {
          const ImVec2 moved = ImGui::GetMouseDragDelta(0);
          const glm::vec2 to = glm::clamp(
              g_pressedScroll - glm::vec2(scroll->horizontal ? moved.x : 0.0f, scroll->vertical ? moved.y : 0.0f),
              glm::vec2(0.0f), range);
          scroll->SetNormalizedPosition(
              {range.x > 0 ? to.x / range.x : 0.0f, range.y > 0 ? 1 - to.y / range.y : 1.0f});
          g_dragged = true;
        }
      }
    }
    ImGui::EndChild();
  }
  if (drawChildren) DrawChildren(object);
  ImGui::PopID();
}

}  // namespace tarnwick::engine::window
