#include "rules/CommercialExchange.h"

#include <algorithm>

#include "engine/PlatformRandom.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/DiplomacyHooks.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"

namespace tarnwick::shared::game {

using vardo::Global;
using vardo::Session;

namespace {

// Routes handed over as shared records, kept alive while they run.
std::vector<std::shared_ptr<CommercialExchange>>& Owned() {
  static std::vector<std::shared_ptr<CommercialExchange>> owned;
  return owned;
}

Player* OwnerOf(const CommercialExchangeSide& side) { return side.city ? side.city->owner : nullptr; }

bool UserOwns(const CommercialExchangeSide& side) {
  return Session().userPlayer && OwnerOf(side) == Session().userPlayer;
}

void TradeBonus(const CommercialExchange& comm, int delta) {
  Player* from = OwnerOf(comm.fromCity);
  Player* to = OwnerOf(comm.toCity);
  if (from == to) return;
  for (Player* p : {from, to})
    if (p && p->HasAbility(CivilizationAbilityEnum::TradeRouteBonus)) p->goldPerTurn += delta;
}

// The user's cities of the route go to the other devices, the from city first.
void SendUserCities(const CommercialExchange& comm) {
  for (const CommercialExchangeSide* side : {&comm.fromCity, &comm.toCity})
    if (UserOwns(*side)) RulesHooks().SendUpdateCity(side->city);
}

}  // namespace

void WorldTrade::AddCommercialExchange(std::shared_ptr<CommercialExchange> comm, bool fromNet) {
  if (!comm || !hex::HexWorld::instance) return;
  Owned().push_back(comm);
  AddCommercialExchange(comm.get(), fromNet);
}

void WorldTrade::AddCommercialExchange(CommercialExchange* comm, bool fromNet) {
  hex::HexWorld* world = hex::HexWorld::instance;
  if (!comm || !world) return;
  world->allCommExchanges.push_back(comm);
  if (comm->fromCity.city) comm->fromCity.city->AddCommercialExchange(comm);
  if (comm->toCity.city) comm->toCity.city->AddCommercialExchange(comm);
  TradeBonus(*comm, 1);

  if (UserOwns(comm->fromCity) || UserOwns(comm->toCity)) {
    DiplomacyHooks().AddCommercial(comm);
    if (IsNetworkGame() && !fromNet) SendUserCities(*comm);
  }

  if (!fromNet && comm->withUnit) {
    Unit* unit = comm->withUnit;
    // The unit is gone once deleted; the route must not point at it any more.
    comm->withUnit = nullptr;
    // The user's own caravan lets go of the selection while it still lives, which then goes to
    // the next unit waiting; another player's leaves the user's selection alone.
    const bool users = unit->owner && unit->owner == Session().userPlayer;
    if (users) {
      world->sceneHooks()->HideUnitActionPanel(true, true, true, true, true);
      world->sceneHooks()->HideUnitInfo();
      DiplomacyHooks().ClearSelectedUnit();
    }
    DiplomacyHooks().DeleteUnit(unit, false);
    if (users) world->sceneHooks()->GoToNextUnitWithoutAction();
  }
}

void WorldTrade::RemoveCommercialExchange(CommercialExchange* comm, bool fromNet) {
  hex::HexWorld* world = hex::HexWorld::instance;
  if (!comm || !world) return;
  auto& all = world->allCommExchanges;
  auto it = std::find(all.begin(), all.end(), comm);
  // A route ends once: the cities would otherwise give back its yields twice.
  if (it == all.end()) return;
  all.erase(it);
  if (comm->toCity.city) comm->toCity.city->RemoveCommercialExchange(comm);
  if (comm->fromCity.city) comm->fromCity.city->RemoveCommercialExchange(comm);
  TradeBonus(*comm, -1);

  if (DiplomacyHooks().ShowsCommInfo(comm)) {
    if (IsNetworkGame() && !fromNet) SendUserCities(*comm);
    DiplomacyHooks().DestroyCommInfo(comm);
  }

  auto& owned = Owned();
  auto held = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == comm; });
  if (held != owned.end()) owned.erase(held);  // last use of comm
}

void WorldTrade::CheckCommercialExchanges() {
  hex::HexWorld* world = hex::HexWorld::instance;
  if (!world) return;
  // Ending a route changes the list; walk a copy so the next route is not skipped.
  const std::vector<CommercialExchange*> routes = world->allCommExchanges;
  for (CommercialExchange* comm : routes) {
    comm->nbTurns -= 1;
    if (comm->nbTurns <= 0)
      RemoveCommercialExchange(comm, false);
    else if (DiplomacyHooks().ShowsCommInfo(comm))
      DiplomacyHooks().UpdateCommInfo(comm);
  }
}

int TradeResourceWeight(ResourceTypeEnum resource) {
  switch (resource) {
    case ResourceTypeEnum::Coal:
      return 4;
    case ResourceTypeEnum::Horse:
      return 6;
    case ResourceTypeEnum::Uranium:
      return 8;
    case ResourceTypeEnum::Aluminium:
      return 4;
    case ResourceTypeEnum::Stone:
      return 4;
    case ResourceTypeEnum::Marble:
      return 4;
    default:
      return 1;
  }
}

bool ReceiveTradeProposition(Player& /*self*/, const CommercialExchange& comm) {
  const CommercialExchangeSide& g = comm.toCity;
  const CommercialExchangeSide& r = comm.fromCity;
  if (const City* city = g.city) {
    if (g.food > 0 && city->food - g.food - 2 * city->size <= 0) return false;
    if (g.production > 0 && city->production - g.production <= 0) return false;
    if (g.gold > 0 && city->gold - g.gold <= 0) return false;
    if (g.search > 0 && city->search - g.search <= 0) return false;
  }
  auto value = [](const CommercialExchangeSide& side) {
    int sum = side.food + side.gold + side.production + side.search;
    for (ResourceTypeEnum res : side.resources) sum += TradeResourceWeight(res);
    return sum;
  };
  const int given = value(g);
  const int received = value(r);
  const int t = received > given ? 50 + 5 * (received - given) : 50 + 7 * (received - given);
  return engine::PlatformRandom::Range(0, 100) < t;
}

}  // namespace tarnwick::shared::game
