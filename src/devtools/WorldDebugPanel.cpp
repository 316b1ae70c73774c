/*
 * Builds the developers' strip on the canvas and feeds the engine's log into its debug text
 * window. InstallWorldDebugPanel makes the strip, the frame rate label, the hidden window and the
 * buttons, whose handlers call the switches of WorldDebug.h. It also creates the log feed, which
 * Update empties into the window every frame until OnDestroy drops it.
 */
#include "devtools/WorldDebugPanel.h"

#include <functional>
#include <string>
#include <utility>

#include "devtools/UIFPS.h"
#include "devtools/WorldDebug.h"
#include "engine/Log.h"
#include "scene/WorldUiDebug.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::vardo::devtools {

namespace build = shared::ui::build;
namespace eui = engine::ui;

namespace {
// Tall enough for the seven buttons: they start at 56 and step by 38, so the last one runs from
// 284 to 314 of the 330.
constexpr glm::vec2 kStrip{150, 330};
constexpr glm::vec2 kButton{130, 30};
}  // namespace

void WorldDebugPanel::Update() {
  if (!log_) return;
  // Taken before the window is looked up, so the lines leave the feed even when the window is
  // gone.
  const auto lines = log_->Take();
  if (shared::ui::UIDebugHelper* helper = window_.get())
    for (const std::string& line : lines) helper->SetMessage(line);
}

void WorldDebugPanel::OnDestroy() { log_.reset(); }

WorldDebugPanel* InstallWorldDebugPanel(HexWorld& world, engine::GameObject& canvas) {
  // Left of the screen, under the resource bar, clear of the lists on the right.
  auto* strip = build::Add<eui::Image>(canvas, "panDebugTools", {8, 170}, kStrip);
  strip->color = build::kPanelColor;
  auto* self = strip->gameObject().AddComponent<WorldDebugPanel>();
  self->world = &world;
  auto* title =
      build::AddLabel(strip->gameObject(), "txtDebugTitle", {10, 6}, {130, 22}, 15, build::kTitleColor);
  title->text = "Developer";
  auto* fpsLabel = build::AddLabel(strip->gameObject(), "txtFPS", {10, 28}, {130, 22}, 15);
  self->fps = fpsLabel->gameObject().AddComponent<tarnwick::ui::UIFPS>();
  self->fps->txtFPS = fpsLabel;

  // The debug text window, across the foot of the screen.
  auto* window = build::Add<eui::Image>(canvas, "debugWindow", {170, 600}, {700, 56});
  window->color = build::kPanelColor;
  // Clicks pass through the window to whatever lies under it.
  window->raycastTarget = false;
  self->debugHelper = window->gameObject().AddComponent<shared::ui::UIDebugHelper>();
  self->debugHelper->txtDebug = build::AddLabel(window->gameObject(), "txtDebug", {8, 4}, {684, 48}, 14);
  window->SetActive(false);
  shared::ui::UIDebugHelper* helper = self->debugHelper;
  self->window_ = helper;
  self->log_ = std::make_unique<LogFeed>(2);  // the window shows two lines

  float y = 56;
  auto add = [&](const char* name, const char* caption, std::function<void()> press) {
    auto* button = build::AddButton(strip->gameObject(), name, {10, y}, kButton, caption);
    button->onClick.AddListener(std::move(press));
    y += kButton.y + 8;
    return button;
  };
  // The handlers run long after this function has returned, so they copy plain pointers; the world
  // and its layers have to outlive the strip.
  HexWorld* w = &world;
  WorldUiDebug* layers = &WorldUiDebugOf(world);
  self->btnWater = add("btnDebugWater", "Water", [layers] { Debug_Water(*layers); });
  self->btnCities = add("btnDebugCities", "Cities", [layers] { Debug_Cities(*layers); });
  self->btnWorld = add("btnDebugWorld", "Islands", [layers] { Debug_World(*layers); });
  self->btnFog = add("btnDebugFog", "Fog", [layers] { Debug_Fog(*layers); });
  self->btnUnits = add("btnDebugUnits", "Units", [layers] { Debug_Units(*layers); });
  self->btnDebugWindow = add("btnDebugWindow", "Debug text", [helper] { ShowHideDebugWindow(helper); });
  self->btnAdvisor = add("btnDebugAdvisor", "Advisor test", [w] { Test(*w); });
  return self;
}

}  // namespace tarnwick::vardo::devtools
