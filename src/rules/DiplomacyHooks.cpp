/*
 * Gives callers the hook object last set, held as a borrowed pointer, or a shared default whose
 * CancelTactic forwards to the computer-player hooks.
 */
#include "rules/DiplomacyHooks.h"

#include "rules/ComputerPlayerHooks.h"

namespace tarnwick::shared::game {
namespace {
IDiplomacyHooks g_none;
IDiplomacyHooks* g_hooks = nullptr;
}  // namespace

void IDiplomacyHooks::CancelTactic(Player* p, Tactical* t) { ComputerPlayerHooks().CancelTactic(p, t); }

IDiplomacyHooks& DiplomacyHooks() { return g_hooks ? *g_hooks : g_none; }
void SetDiplomacyHooks(IDiplomacyHooks* hooks) { g_hooks = hooks; }

}  // namespace tarnwick::shared::game
