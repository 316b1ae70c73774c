/*
 * Creates, moves, upgrades, hands over and destroys units and cities, keeping in step the records
 * that point at them. A player's lists hold the shared pointers that own these objects, while
 * origin cities, tiles and attack plans refer to them by plain pointer, so links are cut before an
 * object may go. Changes are reported through RulesHooks, and in a network game sent on unless
 * they came from the network. Capturing a city passes its civilian units through SetUnitOwner, and
 * an empty barbarian village ends in DestroyCity instead.
 */
#include "rules/WorldRules.h"

#include <algorithm>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/ComputerPlayerHooks.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Tactical.h"
#include "rules/Unit.h"

namespace tarnwick::shared::game {

using hex::HexWorld;
using vardo::Global;
using vardo::Session;

namespace {

// Removes all entries equal to `value`. It must not refer to an element of `list` itself, because
// std::remove shifts elements while still comparing with it.
template <class T>
void Erase(std::vector<T>& list, const T& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// The narrowest criterion that is set decides alone: type, then combat type, then dimension. A
// building that sets none of them counts for any unit.
bool TargetsUnit(const BuildingType& b, const UnitType& u) {
  if (b.expUnitType != UnitTypeEnum::None) return b.expUnitType == u.type;
  if (b.expUnitCombat != UnitCombatTypeEnum::None) return b.expUnitCombat == u.combatType;
  if (b.expUnitDimension != UnitDimensionEnum::None) return b.expUnitDimension == u.dimension;
  return true;
}

}  // namespace

// Compares addresses and does not read through `player`.
bool InGame(const Player* player) {
  return player && std::any_of(Session().players.begin(), Session().players.end(),
                               [&](const auto& p) { return p.get() == player; });
}

namespace {
// The member pointer picks which of the players' lists to search; `record` is compared by address
// and not read.
template <class T>
bool Listed(const T* record, std::vector<std::shared_ptr<T>> Player::*list) {
  if (!record) return false;
  for (const auto& p : Session().players)
    for (const auto& entry : (*p).*list)
      if (entry.get() == record) return true;
  return false;
}
}  // namespace

bool InGame(const Unit* unit) { return Listed(unit, &Player::units); }
bool InGame(const City* city) { return Listed(city, &Player::cities); }

// Finds the owning pointer behind a plain one. The result is null when the unit has no owner or
// its owner does not list it.
std::shared_ptr<Unit> WorldRules::Shared(Unit* unit) {
  if (!unit || !unit->owner) return nullptr;
  for (const auto& u : unit->owner->units)
    if (u.get() == unit) return u;
  return nullptr;
}

std::shared_ptr<City> WorldRules::Shared(City* city) {
  if (!city || !city->owner) return nullptr;
  for (const auto& c : city->owner->cities)
    if (c.get() == city) return c;
  return nullptr;
}

// Returns null when the type has no row or there is no player. Bonuses go onto this unit's own
// numbers and leave the shared type row unchanged. Their order matters, since each percentage
// works on the result of the one before.
Unit* WorldRules::PlaceUnit(UnitTypeEnum type, hex::HexPoint pt, Player* player, City* origin, bool init) {
  auto row = GameData::instance ? GameData::instance->GetUnitType(type) : nullptr;
  if (!row || !player) return nullptr;
  auto unit = std::make_shared<Unit>(row->name, player, pt, row, origin);
  Unit* u = unit.get();
  player->AddUnit(unit);
  // The constructor has found the tile but joined no list, so tile and origin city learn of the
  // unit here.
  if (u->unitHexData) u->unitHexData->AddUnit(u);
  if (origin) origin->units.push_back(u);

  if (HexWorld* world = HexWorld::instance) {
    if (player == Session().userPlayer)
      world->sceneHooks()->SetMapVisibility(pt.x, pt.y, hex::HexVisibility::Visible, u->distanceVisibility);
    if (IsNetworkGame())
      world->sceneHooks()->SetMapVisibilityForParty(pt.x, pt.y, true, u->distanceVisibility, player);
  }

  if (origin) {
    // A unique building counts wherever the player has it, an ordinary one just in the origin
    // city.
    auto holds = [&](BuildingTypeEnum kind) {
      return origin->HasBuilding(kind) || player->HasUniqueBuilding(kind);
    };
    if (row->dimension == UnitDimensionEnum::Air && u->rangedAttackDistance > 0 &&
        holds(BuildingTypeEnum::CNTower))
      u->rangedAttackDistance += 2;
    if (row->dimension == UnitDimensionEnum::Naval && holds(BuildingTypeEnum::WW_Great_Lighthouse)) {
      u->movePoints += 1;
      u->distanceVisibility += 1;
    }
    int sum = 0;
    for (const auto& b : origin->buildings)
      if (b->type && TargetsUnit(*b->type, *row)) sum += b->type->expPoint;
    // Unique buildings standing in the origin city are skipped here, so that one listed among its
    // buildings is not added twice.
    for (const auto& b : player->uniqueBuildings)
      if (b->city != origin && b->type && TargetsUnit(*b->type, *row)) sum += b->type->expPoint;
    if (sum > 0) {
      // The experience points act as a percentage: 30 with a sum of 25 gains 7.5, truncated to 7,
      // and becomes 37. A value of 0 stays 0, so a unit without a ranged attack does not acquire
      // one.
      auto raise = [&](int& v) {
        if (v > 0) v += SaturatingTrunc(static_cast<float>(v) / 100.0f * static_cast<float>(sum));
      };
      raise(u->attack);
      raise(u->rangedAttack);
      raise(u->defense);
    }
  }
  using A = CivilizationAbilityEnum;
  // Integer arithmetic, truncated at each step: 15 at 115 percent becomes 17.
  auto scale = [](int& v, int percent) { v = v * percent / 100; };
  if (row->dimension == UnitDimensionEnum::Land && player->HasAbility(A::LandUnitBonus)) {
    u->distanceVisibility += player->AbilityValue(A::LandUnitBonus);
    scale(u->attack, 115);
  }
  if (row->dimension == UnitDimensionEnum::Naval && player->HasAbility(A::NavalUnitBonus)) {
    u->movePoints += player->AbilityValue(A::NavalUnitBonus);
    scale(u->attack, 115);
    scale(u->rangedAttack, 115);
    if (player->HasAbility(A::ShipPromotion)) {
      // This comes on top of the 115 percent above. With an ability value of 10, an attack of 20
      // goes to 23 and then to 25.
      const int percent = 100 + player->AbilityValue(A::ShipPromotion);
      scale(u->attack, percent);
      scale(u->defense, percent);
      scale(u->rangedAttack, percent);
    }
  }
  // Tests the combat type, not the dimension, so a mounted land unit can collect this bonus as
  // well as the land one.
  if (row->combatType == UnitCombatTypeEnum::Mounted && player->HasAbility(A::MountedUnitBonus)) {
    u->movePoints += player->AbilityValue(A::MountedUnitBonus);
    scale(u->attack, 110);
    scale(u->defense, 110);
    scale(u->rangedAttack, 110);
  }
  if ((row->combatType == UnitCombatTypeEnum::Melee ||
       row->combatType == UnitCombatTypeEnum::RangedAndMelee) &&
      player->HasAbility(A::MeleeUnitBonus))
    scale(u->attack, 115);

  // Reported after the bonuses, so that the scene and the network receive the final numbers. Units
  // placed with `init` are not sent.
  RulesHooks().UnitPlaced(u, init);
  if (IsNetworkGame() && !init) RulesHooks().SendCreateUnit(u);
  return u;
}

// Changes the position and the cached tile but not the tiles' unit lists. The caller takes the
// unit off the old tile before and enters it on the new one after, as Unit::UpdateFromUnit does.
void WorldRules::MoveUnit(Unit* unit, hex::HexPoint pt) {
  if (!unit) return;
  unit->position = pt;
  unit->unitHexData = HexWorld::instance ? HexWorld::instance->GetHexData(pt) : nullptr;
  RulesHooks().UnitMoved(unit);
}

// Returns whether a reward was given. The gold comes even when the killer has no origin city to
// receive the culture.
bool WorldRules::RewardKill(const Unit* killer) {
  Player* owner = killer ? killer->owner : nullptr;
  if (!owner || !owner->HasAbility(CivilizationAbilityEnum::BonusUnitKilled)) return false;
  if (killer->origin) killer->origin->totalCulture += 1;
  owner->gold += 25;
  return true;
}

void WorldRules::UpgradeUnit(Unit* unit, UnitTypeEnum upgradeUnit, bool fromNet) {
  auto next = GameData::instance ? GameData::instance->GetUnitType(upgradeUnit) : nullptr;
  if (!unit || !next || !unit->type) return;
  const UnitType& old = *unit->type;
  // What the unit gained over its old type is carried over as a difference: an attack of 23 on a
  // type of 20, upgraded to a type of 30, becomes 33.
  unit->attack = next->attack + (unit->attack - old.attack);
  unit->defense = next->defense + (unit->defense - old.defense);
  unit->movePoints = next->mp + (unit->movePoints - old.mp);
  unit->rangedAttack = next->rangedAttack + (unit->rangedAttack - old.rangedAttack);
  unit->rangedAttackDistance =
      next->rangedAttackDistance + (unit->rangedAttackDistance - old.rangedAttackDistance);
  unit->hitPoints(next->hp + (unit->hitPoints() - old.hp));
  unit->transportCapacity = next->transportCapacity + (unit->transportCapacity - old.transportCapacity);
  // An upgrade uses up the unit's remaining moves, restores full hit points and cancels its order.
  unit->currentMovePoints = 0.0f;
  unit->currentHitPoints(unit->hitPoints());
  unit->currentAction(UnitActionEnum::Nothing);
  // Replaced after the sums above, since `old` refers to the row that unit->type holds until now.
  unit->type = next;
  RulesHooks().UnitUpgraded(unit);
  if (IsNetworkGame() && !fromNet) RulesHooks().SendUpdateUnit(unit, nullptr);
}

void WorldRules::SetUnitOwner(Unit* unit, Player* player, bool fromNet) {
  if (!unit || !player || unit->owner == player) return;
  Player* previous = unit->owner;
  // Taken before the unit leaves its owner's list, which might otherwise drop the last reference
  // and free it.
  std::shared_ptr<Unit> shared = Shared(unit);
  if (unit->origin) {
    Erase(unit->origin->units, unit);
    unit->origin = nullptr;
  }
  if (previous && shared) Erase(previous->units, shared);
  unit->owner = player;
  player->AddUnit(shared);
  // Units on board change sides with their carrier, and so does anything they carry in turn. The
  // loop runs over a copy, so changes to the list during the calls cannot disturb it.
  for (Unit* carried : std::vector<Unit*>(unit->transportedUnits)) SetUnitOwner(carried, player, fromNet);
  RulesHooks().UnitOwnerChanged(unit, previous);
  if (IsNetworkGame() && !fromNet) RulesHooks().SendUpdateUnit(unit, previous);
}

void WorldRules::SetCityOwner(City* city, Player* player, bool fromNet) {
  if (!city || !player || city->owner == player) return;
  Player* previous = city->owner;
  // A barbarian village of size 0 is not taken over: the hook hears of the capture while the city
  // still exists, and then the city is destroyed.
  if (previous && previous->control == PlayerControlEnum::Barbarian && city->size == 0) {
    RulesHooks().BarbarianVillageCaptured(city, player);
    DestroyCity(city, fromNet);
    return;
  }
  std::shared_ptr<City> shared = Shared(city);
  if (previous) {
    if (shared) Erase(previous->cities, shared);
    // The city's share leaves the old owner's totals while city->gold and city->search still hold
    // the amounts that were counted; both are reset further down.
    previous->goldPerTurn -= city->gold;
    previous->searchPointPerTurn -= city->search;
    // The population is the sum of the owner's city sizes; the lost city leaves it.
    previous->population -= city->size;
    if (previous->capital == city) previous->capital = nullptr;
  }
  player->AddCity(shared);

  // Spies the new owner had in the city return to the free pool with their mission cleared. Those
  // of other players stay.
  auto own = city->spies.find(player->UserId());
  if (own != city->spies.end()) {
    for (const auto& spy : own->second) {
      spy->city = nullptr;
      spy->action = SpyActionEnum::Nothing;
      spy->nbTurns = 0;
      player->freeSpies.push_back(spy);
    }
    city->spies.erase(own);
  }
  // A copy is needed because SetUnitOwner takes the unit out of city->units. Workers, work boats,
  // caravans and cargo ships go to the new owner; other units keep their owner and merely lose
  // their origin.
  for (Unit* u : std::vector<Unit*>(city->units)) {
    const UnitTypeEnum kind = u->type ? u->type->type : UnitTypeEnum::None;
    if (kind == UnitTypeEnum::Worker || kind == UnitTypeEnum::WorkBoat || kind == UnitTypeEnum::Caravan ||
        kind == UnitTypeEnum::CargoShip)
      SetUnitOwner(u, player, fromNet);
    u->origin = nullptr;
  }
  city->units.clear();
  // The old owner's attack plan gets no more reinforcements from here.
  if (Tactical* plan = city->tactical) {
    if (plan->constructionInProgress == city) plan->constructionInProgress = nullptr;
    city->tactical = nullptr;
  }

  city->owner = player;
  // These amounts belonged to the old owner's totals, so UpdateNumbers starts from zero with the
  // new owner already in place.
  city->gold = 0;
  city->search = 0;
  city->UpdateNumbers();
  RulesHooks().CityOwnerChanged(city, previous);
  for (CommercialExchange* comm : std::vector<CommercialExchange*>(city->commExchanges))
    RulesHooks().RemoveCommercialExchange(comm, false);
  if (IsNetworkGame() && !fromNet) RulesHooks().SendUpdateCity(city);
}

// Cuts the links to the city first and drops the owner's shared pointer last, so the hooks called
// in between still get a living city.
void WorldRules::DestroyCity(City* city, bool fromNet) {
  if (!city) return;
  for (CommercialExchange* comm : std::vector<CommercialExchange*>(city->commExchanges))
    RulesHooks().RemoveCommercialExchange(comm, false);
  Player* owner = city->owner;
  if (owner) {
    owner->goldPerTurn -= city->gold;
    owner->searchPointPerTurn -= city->search;
    owner->population -= city->size;
    if (owner->capital == city) owner->capital = nullptr;
  }
  for (HexData* h : city->ownedTerrains) {
    // A tile is cleared only if it still points at this city, so one that has passed to another
    // city keeps its new link.
    if (h->territory == city) h->SetTerritory(nullptr);
    if (h->city == city) h->SetCity(nullptr);
  }
  if (city->cityHexData && city->cityHexData->city == city) city->cityHexData->SetCity(nullptr);
  // The units outlive their city and stay with their owner, without an origin.
  for (Unit* u : city->units)
    if (u->origin == city) u->origin = nullptr;
  RulesHooks().CityRemoved(city);
  ComputerPlayerHooks().CityRemoved(city);
  if (IsNetworkGame() && !fromNet) RulesHooks().SendDeleteCity(city);
  if (owner) {
    std::shared_ptr<City> keep = Shared(city);  // the city lives until this call returns
    if (keep) Erase(owner->cities, keep);
  }
}

void WorldRules::DoCitiesActions(Player* player) {
  if (!player) return;
  // The copy holds shared pointers, so DestroyCity can shorten player->cities during the loop
  // without upsetting it or freeing the city in hand.
  const std::vector<std::shared_ptr<City>> cities = player->cities;
  for (const auto& city : cities) {
    city->DoEndOfTurn();
    // The size is checked after the turn has run, so a city that shrinks to 0 in it goes at once,
    // and a network game is told.
    if (city->size <= 0) DestroyCity(city.get(), false);
  }
}

}  // namespace tarnwick::shared::game
