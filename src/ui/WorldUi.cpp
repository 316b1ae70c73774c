/*
 * Holds the installed world interface, with a do-nothing default so that WorldUi() always has an
 * object to return.
 */
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {
namespace {
IWorldUi g_default;
IWorldUi* g_world = nullptr;
}  // namespace

IWorldUi& WorldUi() { return g_world ? *g_world : g_default; }
void SetWorldUi(IWorldUi* world) {
  g_world = world;
  // Panel pointers or flags written to the default are wiped, so they do not carry over.
  if (!world) g_default = IWorldUi{};
}

}  // namespace tarnwick::shared::ui
