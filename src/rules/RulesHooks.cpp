/*
 * Holds one installed hook object for the rules and one for the computer players, and hands out a
 * fallback object while none is installed, so callers need no null test. By default the
 * trade-route calls go on to WorldTrade and the computer decisions to ComputerPlayerHooks().
 */
#include "rules/RulesHooks.h"

#include "rules/CommercialExchange.h"
#include "rules/ComputerPlayerHooks.h"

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

// The computer hooks are looked up at each call, so an implementation installed later takes effect
// at once.
void IRulesHooks::ConstructMostEquilibratedUnit(Player* p, City* c, UnitDimensionEnum d) {
  ComputerPlayerHooks().ConstructMostEquilibratedUnit(p, c, d);
}
void IRulesHooks::PlaceSpies(Player* p) { ComputerPlayerHooks().PlaceSpies(p); }
void IRulesHooks::ChooseSpiesStrategy(Player* p) { ComputerPlayerHooks().ChooseSpiesStrategy(p); }

namespace {
IComputerPlayerHooks g_noComputer;
IComputerPlayerHooks* g_computer = nullptr;
}  // namespace
IComputerPlayerHooks& ComputerPlayerHooks() { return g_computer ? *g_computer : g_noComputer; }
void SetComputerPlayerHooks(IComputerPlayerHooks* hooks) { g_computer = hooks; }

IRulesHooks& RulesHooks() { return g_hooks ? *g_hooks : g_none; }
// Only the pointer is kept: the object must outlive its installation, and null brings the fallback
// back.
void SetRulesHooks(IRulesHooks* hooks) { g_hooks = hooks; }

}  // namespace tarnwick::shared::game
