#include "rules/RulesHooks.h"

#include "rules/CommercialExchange.h"

#include <utility>

namespace tarnwick::shared::game {
namespace {
IRulesHooks g_none;
IRulesHooks* g_hooks = nullptr;
}  // namespace

void IRulesHooks::AddCommercialExchange(CommercialExchange* comm, bool fromNet) {
  WorldTrade::AddCommercialExchange(comm, fromNet);
}

void IRulesHooks::AddCommercialExchange(std::shared_ptr<CommercialExchange> comm, bool fromNet) {
  WorldTrade::AddCommercialExchange(std::move(comm), fromNet);
}

void IRulesHooks::RemoveCommercialExchange(CommercialExchange* comm, bool fromNet) {
  WorldTrade::RemoveCommercialExchange(comm, fromNet);
}

IRulesHooks& RulesHooks() { return g_hooks ? *g_hooks : g_none; }
void SetRulesHooks(IRulesHooks* hooks) { g_hooks = hooks; }

}  // namespace tarnwick::shared::game
