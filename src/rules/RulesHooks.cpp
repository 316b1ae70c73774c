#include "rules/RulesHooks.h"

namespace tarnwick::shared::game {
namespace {
IRulesHooks g_none;
IRulesHooks* g_hooks = nullptr;
}  // namespace

IRulesHooks& RulesHooks() { return g_hooks ? *g_hooks : g_none; }
void SetRulesHooks(IRulesHooks* hooks) { g_hooks = hooks; }

}  // namespace tarnwick::shared::game
