#include "rules/DiplomacyHooks.h"

namespace tarnwick::shared::game {
namespace {
IDiplomacyHooks g_none;
IDiplomacyHooks* g_hooks = nullptr;
}  // namespace

IDiplomacyHooks& DiplomacyHooks() { return g_hooks ? *g_hooks : g_none; }
void SetDiplomacyHooks(IDiplomacyHooks* hooks) { g_hooks = hooks; }

}  // namespace tarnwick::shared::game
