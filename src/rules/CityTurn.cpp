/*
 * Advances a city by one turn and handles the changes that come from outside the turn: starting a
 * construction, pricing a purchase and taking over a received city record. The turn runs in a
 * fixed order of healing, borders, production, then food, and each step works on the stores and
 * worked hexes the earlier ones left behind. Construction is a small state machine: the
 * construction kind says which of the two in-construction pointers counts, and Nothing lets the
 * queue supply the next item. Whatever alters the worked hexes or the size is followed by
 * UpdateNumbers, so that the yields match them. Scene calls are skipped when there is no scene, so
 * the rules also run without one.
 */
#include <algorithm>
#include <string>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/CityFields.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Tactical.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"

namespace tarnwick::shared::game {

using hex::HexWorld;
using vardo::Global;
using vardo::Session;

namespace {

// Null when there is no world or when the world has no hooks.
hex::IWorldSceneHooks* Scene() { return HexWorld::instance ? HexWorld::instance->sceneHooks() : nullptr; }

// Runs f on the scene hooks if there are any. Nothing that the rules depend on may be computed
// inside f, because it may not run.
template <class F>
void WithScene(F f) {
  if (auto* s = Scene()) f(*s);
}

bool Contains(const std::vector<HexData*>& list, const HexData* h) {
  return std::find(list.begin(), list.end(), h) != list.end();
}

bool IsUnique(const BuildingType& b) { return b.isUniqueInCivilization || b.isUniqueInWorld; }

// The translated text of a key with {0} and {1} filled in; the key itself when untranslated.
std::string FormatTranslation(std::string_view key, const std::string& arg0, const std::string& arg1) {
  std::string text(key);
  if (Session().translations) {
    const std::string lang = Session().worldParam ? Session().worldParam->language : std::string("en");
    if (auto t = ui::LookUpTranslation(*Session().translations, lang, key)) text = *t;
  }
  // The search resumes after the inserted value, so a value that contains its own marker is not
  // expanded again and the loop ends.
  auto replace = [&](const std::string& marker, const std::string& value) {
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
      text.replace(at, marker.size(), value);
  };
  replace("{0}", arg0);
  replace("{1}", arg1);
  return text;
}

// The world's own parameters win over the session's, which are read only when the world or its
// parameters are absent.
bool UnitsAnimated() {
  if (HexWorld::instance && HexWorld::instance->worldParam)
    return HexWorld::instance->worldParam->isUnitsAnimated;
  return Session().worldParam && Session().worldParam->isUnitsAnimated;
}

}  // namespace

// One turn of the city. The caller must check size afterwards: 0 means the last inhabitant
// starved, and the steps after growth were skipped.
void City::DoEndOfTurn() {
  // Heals 2 points a turn without passing the maximum: 9 of 10 becomes 10.
  if (_hp < _hpMax) hp(std::min(_hp + 2, _hpMax));
  GrowBorders();
  // An idle city takes its next item before production is added, so this turn's production already
  // counts towards it.
  if (_constructType == ConstructTypeEnum::Nothing && !constructionQueue.empty()) TakeFromQueue();

  // Wealth and Science never gather production here, so they never finish and stay until something
  // replaces them. With no production nothing finishes either, even if the store already covers
  // the cost.
  if (_constructType == ConstructTypeEnum::Building && buildingInConstruction &&
      buildingInConstruction->type != BuildingTypeEnum::Wealth &&
      buildingInConstruction->type != BuildingTypeEnum::Science && production > 0) {
    totalProduction += production;
    if (totalProduction >= ScaleCostForDifficulty(owner, buildingInConstruction->constructionCost))
      FinishBuilding();
  } else if (_constructType == ConstructTypeEnum::Unit && unitInConstruction && production > 0) {
    totalProduction += production;
    if (totalProduction >= ScaleCostForDifficulty(owner, UnitCostWithBonus(*unitInConstruction)))
      FinishUnit();
  }

  // Refills the slot when an item was finished just above. The new item gets its first production
  // next turn, so at most one item is completed per turn.
  if (_constructType == ConstructTypeEnum::Nothing && !constructionQueue.empty()) TakeFromQueue();

  GrowOrStarve();
  if (size <= 0) return;  // the turn engine removes the city

  // Worked out afresh each turn: one enemy at war on the city's territory is enough. The first
  // unit on a hex decides for that hex.
  isAttacked = false;
  for (HexData* h : ownedTerrains) {
    if (h->units.empty()) continue;
    Player* other = h->units.front()->owner;
    if (other && other != owner && owner && owner->GetDiplomacy(other) == DiplomacyTypeEnum::War) {
      isAttacked = true;
      break;
    }
  }
  alreadyBought = false;
  if (IsNetworkGame()) RulesHooks().SendUpdateCity(this);
}

// Adds the turn's culture and claims at most one hex. The price is 15 plus 5 for each earlier
// expansion: after two expansions it is 25, so a store of 23 with 4 culture reaches 27, pays 25
// and keeps 2.
void City::GrowBorders() {
  totalCulture += culture;
  if (totalCulture < GetCultureRequiredToGrowth()) return;
  // Must come before the count is raised, since the price is computed from the count and would
  // already be 5 higher.
  totalCulture -= GetCultureRequiredToGrowth();
  nbCityExpansions += 1;

  HexData* best = nullptr;
  int bestYield[5] = {0, 0, 0, 0, 0};
  if (HexWorld* world = HexWorld::instance) {
    for (HexData* h : world->GetHexDataInRadius(position, 5)) {
      // Candidates are hexes no city holds, within 5 of the centre and next to a hex this city
      // owns, which keeps the territory connected.
      if (h->territory || Contains(ownedTerrains, h)) continue;
      const bool touches = std::any_of(h->neighbors.begin(), h->neighbors.end(),
                                       [&](HexData* n) { return n && Contains(ownedTerrains, n); });
      if (!touches) continue;
      int f = 0, p = 0, g = 0, s = 0;
      h->GetFoodProductionGold(f, p, g, s);
      // Compared from left to right: food first, then the presence of a resource, then production,
      // gold and search. With equal food, a hex with a resource beats one with more production.
      const int key[5] = {f, h->resourceType != ResourceTypeEnum::None ? 1 : 0, p, g, s};
      // Only a strictly better hex replaces the best, so the first one found wins a tie. The test
      // for no best yet lets a hex without yields be claimed when nothing better exists.
      if (!best || std::lexicographical_compare(bestYield, bestYield + 5, key, key + 5)) {
        best = h;
        std::copy(key, key + 5, bestYield);
      }
    }
  }
  if (!best) {
    // Undoing the count keeps the next expansion at the same price.
    nbCityExpansions -= 1;  // the culture stays spent
    return;
  }
  ownedTerrains.push_back(best);
  best->SetTerritory(this);
  WithScene([&](auto& s) { s.UpdateCityBorders(this); });
  if (owner && owner == Session().userPlayer) {
    if (best->visibility == hex::HexVisibility::Visible)
      RulesHooks().UpdateBigMap(best);
    else
      WithScene([&](auto& s) {
        s.SetMapVisibility(best->worldPosition.x, best->worldPosition.y, hex::HexVisibility::Visible, 0);
      });
    // A user who picks the worked hexes by hand keeps that choice. In the other modes the
    // unchanged mode is applied again, now with the new hex in the territory.
    if (manage != CityManageEnum::Custom) {
      SetManage(manage);
      UpdateNumbers();
      WithScene([](auto& s) { s.UpdateResources(); });
    }
  } else {
    SetManage(manage);
    UpdateNumbers();
  }
  if (IsNetworkGame())
    WithScene([&](auto& s) {
      s.SetMapVisibilityForParty(best->worldPosition.x, best->worldPosition.y, true, 0, owner);
    });
}

// Takes entries off the front until one can be started or the queue is empty. Entries that cannot
// be built now are dropped for good, not put back.
void City::TakeFromQueue() {
  // Both lists are made once, before the loop; skipping entries does not change what the city can
  // build.
  const auto buildingsNow = GetAvailableBuildings();
  const auto unitsNow = GetAvailableUnits();
  while (_constructType == ConstructTypeEnum::Nothing && !constructionQueue.empty()) {
    ConstructionQueueInfo item = constructionQueue.front();
    constructionQueue.erase(constructionQueue.begin());
    if (item.type == ConstructTypeEnum::Unit && item.unitType) {
      auto it = std::find_if(unitsNow.begin(), unitsNow.end(),
                             [&](const auto& u) { return u->type == item.unitType->type; });
      // Being listed is not enough: the user's list also holds types that fail a requirement,
      // marked as not available.
      if (it != unitsNow.end() && (*it)->isAvailableForCity) {
        unitInConstruction = item.unitType;
        buildingInConstruction = nullptr;
        constructType(ConstructTypeEnum::Unit);
      }
    } else if (item.type == ConstructTypeEnum::Building && item.buildingType) {
      auto it = std::find_if(buildingsNow.begin(), buildingsNow.end(),
                             [&](const auto& b) { return b->type == item.buildingType->type; });
      if (it != buildingsNow.end() && (*it)->isAvailableForCity) {
        buildingInConstruction = item.buildingType;
        unitInConstruction = nullptr;
        constructType(ConstructTypeEnum::Building);
      }
    }
  }
}

void City::FinishBuilding() {
  // The copy keeps the type at hand after the member is cleared below.
  const std::shared_ptr<BuildingType> type = buildingInConstruction;
  if (type->isUniqueInWorld) {
    // The local user is told of a world-unique building whoever built it, with the city's name
    // only if it is the user's own.
    if (Player* user = Session().userPlayer) {
      auto note = std::make_shared<NotificationType>();
      if (owner == user) {
        note->type = NotificationTypeEnum::WWConstructed;
        note->name = FormatTranslation("WWConstructed", type->name, _name);
      } else {
        note->type = NotificationTypeEnum::WWConstructedByOther;
        note->name = FormatTranslation("WWConstructedByOther", type->name, std::string());
      }
      user->notifications.push_back(note);
    }
    if (IsNetworkGame())
      RulesHooks().SendNotification(NotificationTypeEnum::WWConstructedByOther, owner, nullptr, id, 0,
                                    cityHexData ? cityHexData->worldPosition : position, type->type);
  }
  totalProduction = 0;  // what exceeded the cost is lost
  AddBuilding(std::make_shared<Building>(this, type));
  constructType(ConstructTypeEnum::Nothing);
  buildingInConstruction = nullptr;
  if (manage != CityManageEnum::Custom) {
    SetManage(manage);
    UpdateNumbers();
  }
}

// Turns the finished construction into a spy or a unit on the city's hex, then gives a new unit
// its first task: joining the city's plan if it has one, otherwise perhaps guarding the city.
void City::FinishUnit() {
  totalProduction = 0;
  const std::shared_ptr<UnitType> type = unitInConstruction;
  // A spy is never placed on the map. It is listed with the owner twice, among all spies and among
  // the free ones.
  if (type->type == UnitTypeEnum::Spy) {
    auto spy = std::make_shared<Spy>();
    spy->owner = owner;
    if (owner) {
      owner->spies.push_back(spy);
      owner->freeSpies.push_back(spy);
    }
    constructType(ConstructTypeEnum::Nothing);
    unitInConstruction = nullptr;
    return;
  }
  Unit* unit = WorldRules::PlaceUnit(type->type, position, owner, this, false);
  // The slot is cleared before the plan is handled, because the hook below may start the next unit
  // and a later reset would wipe that out. It is cleared even when no unit could be placed, and
  // the production stays spent.
  constructType(ConstructTypeEnum::Nothing);
  unitInConstruction = nullptr;
  if (!unit) return;

  if (tactical) {
    Tactical* plan = tactical;
    plan->units.push_back(unit);
    unit->tactical = plan;
    // A unit counts with the stronger of its two attacks: attack 6 and ranged attack 9 add 9.
    plan->currentPower += std::max(unit->attack, unit->rangedAttack);
    std::optional<std::vector<HexData*>> path;
    using hex::pathfinding::HexPathFinder;
    // Only land and naval units look for a path. Others, and units without a path, join the plan
    // but get no move order.
    if (plan->targetCity) {
      if (type->dimension == UnitDimensionEnum::Land)
        path = HexPathFinder::FindLandPathToEnnemyCity(cityHexData, plan->targetCity, unit);
      else if (type->dimension == UnitDimensionEnum::Naval)
        path = HexPathFinder::FindWaterPathToEnnemyCity(cityHexData, plan->targetCity, unit);
    }
    if (path && !path->empty()) {
      unit->targetPosition = path->back()->worldPosition;
      unit->currentAction(UnitActionEnum::Move);
    }
    // While the plan lacks power, the city is asked for another land unit. Once it is reached, the
    // links between plan and city are cut on both sides, which frees the city for other work.
    if (plan->currentPower < plan->targetPower) {
      RulesHooks().ConstructMostEquilibratedUnit(owner, this, UnitDimensionEnum::Land);
    } else {
      plan->constructionInProgress = nullptr;
      tactical = nullptr;
    }
    return;
  }

  // Automatic garrisons are for cities the local user does not own, and only units with a defense
  // above 5 qualify.
  if (owner == Session().userPlayer || unit->defense <= 5 || !cityHexData) return;
  std::vector<Unit*> defenders;
  for (Unit* u : cityHexData->units)
    if (u != unit && u->owner == owner && u->currentAction() == UnitActionEnum::Defend)
      defenders.push_back(u);
  // Puts the weakest defender in front, where the replacement step below expects it.
  std::stable_sort(defenders.begin(), defenders.end(),
                   [](Unit* a, Unit* b) { return a->defense < b->defense; });
  int sum = 0;
  for (Unit* u : defenders) sum += u->defense;
  auto defendCity = [&](Unit* u) {
    u->currentAction(UnitActionEnum::Defend);
    u->targetCity = this;
    u->targetPosition = position;
  };
  // The garrison should total 5 defense per size. At size 3 that is 15: defenders of 6 and 7 make
  // 13, so the new unit joins them. With 6 and 9 the total is met, and a new unit of 8 takes the
  // place of the 6.
  if (sum < 5 * size) {
    defendCity(unit);
  } else if (!defenders.empty() && defenders.front()->defense < unit->defense) {
    Unit* weakest = defenders.front();
    defendCity(unit);
    // The relieved unit loses its order, target position and target city together, so nothing of
    // the guard duty remains and it can be given other orders.
    weakest->currentAction(UnitActionEnum::None);
    weakest->targetPosition.reset();
    weakest->targetCity = nullptr;
    if (UnitsAnimated())
      WithScene([&](auto& s) {
        s.PlayUnitAnimation(unit, UnitActionEnum::Defend, nullptr, nullptr);
        s.PlayUnitAnimation(weakest, UnitActionEnum::None, nullptr, nullptr);
      });
  }
}

// Settles the food store and changes the size by at most one step a turn.
void City::GrowOrStarve() {
  const bool buildsSettler = _constructType == ConstructTypeEnum::Unit && unitInConstruction &&
                             unitInConstruction->type == UnitTypeEnum::Settler;
  // Each point of size eats 2 food: size 4 with 11 food stores 3. While a settler is built the
  // store neither gains nor loses.
  if (!buildsSettler) totalFood += food - 2 * size;
  const int required = HexWorld::FoodRequiredForCitySize(size);
  if (totalFood >= required) {
    // Percent of the store kept through growth, added up over the buildings. It applies to the
    // whole store before payment: with 50 stored, 40 required and an Aqueduct, 10 remain and 12
    // are added, giving 22.
    const int kept = (HasBuilding(BuildingTypeEnum::Aqueduct) ? 25 : 0) +
                     (HasBuilding(BuildingTypeEnum::Medical_Lab) ? 25 : 0) +
                     (HasBuilding(BuildingTypeEnum::Hammam) ? 40 : 0);
    const int store = totalFood;
    totalFood = store - required + store * kept / 100;
    size += 1;
    hp(_hp + 1);
    if (owner) owner->population += 1;
    // The size is already raised here, so the old one is passed as size - 1.
    WithScene([&](auto& s) { s.UpdateCityObject(this, size - 1, size, false); });

    HexData* best = nullptr;
    int bestYield[4] = {0, 0, 0, 0};
    for (HexData* h : ownedTerrains) {
      if (Contains(workingTerrains, h)) continue;
      int f = 0, p = 0, g = 0, s = 0;
      h->GetFoodProductionGold(f, p, g, s);
      // A hex that yields nothing is not worth a worker. If no other is left, the city grows
      // without a new worked hex.
      if (f == 0 && p == 0 && g == 0 && s == 0) continue;
      const int key[4] = {f, p, g, s};
      if (!best || std::lexicographical_compare(bestYield, bestYield + 4, key, key + 4)) {
        best = h;
        std::copy(key, key + 4, bestYield);
      }
    }
    // Goes to the back of the list, and the city's own hex stays in front, so shrinking by
    // hand-picked order removes late additions first.
    if (best) workingTerrains.push_back(best);
    UpdateNumbers();
    WithScene([&](auto& s) { s.UpdateCitySize(this); });
  } else if (totalFood < 0) {
    // The last inhabitant starves. Size 0 is the signal to DoEndOfTurn, and the yields and the
    // scene are left as they are.
    if (size <= 1) {
      size = 0;
      if (owner) owner->population -= 1;
      return;
    }
    size -= 1;
    if (owner) owner->population -= 1;
    // The shortfall is taken from the requirement of the smaller size: if that is 20, a store of
    // -3 becomes 17.
    totalFood += HexWorld::FoodRequiredForCitySize(size);
    if (manage == CityManageEnum::Custom) {
      // The city's own hex is worked on top of one hex per size, hence size + 1. Shrinking from 4
      // to 3 with 5 worked hexes drops the last one.
      if (static_cast<int>(workingTerrains.size()) > size + 1) workingTerrains.pop_back();
    } else {
      SetManage(manage);
    }
    UpdateNumbers();
    WithScene([&](auto& s) { s.UpdateCitySize(this); });
  }
}

int City::UnitCostWithBonus(const UnitType& u) const {
  int bonus = 0;
  switch (u.dimension) {
    case UnitDimensionEnum::Land:
      bonus = bonusProductionUnitLand;
      break;
    case UnitDimensionEnum::Naval:
      bonus = bonusProductionUnitNaval;
      break;
    case UnitDimensionEnum::Air:
      bonus = bonusProductionUnitAir;
      break;
    default:
      break;
  }
  // The bonus is a percentage off, rounded down: cost 90 with a bonus of 15 gives 76.
  return bonus > 0 ? u.cost * (100 - bonus) / 100 : u.cost;
}

// Returns -1 when nothing is being built or there is no production, and 0 when the store already
// covers the cost.
int City::TurnsNeeded() const {
  int cost = 0;
  if (_constructType == ConstructTypeEnum::Building && buildingInConstruction)
    cost = buildingInConstruction->constructionCost;
  else if (_constructType == ConstructTypeEnum::Unit && unitInConstruction)
    cost = UnitCostWithBonus(*unitInConstruction);
  else
    return -1;
  if (production <= 0) return -1;
  const int missing = cost - totalProduction;
  if (missing <= 0) return 0;
  // Rounds up, as a partly used turn still counts: 25 missing at 10 a turn takes 3 turns.
  return (missing + production - 1) / production;
}

int City::GetPriceToBuyUnit(const UnitType* u) const {
  if (!u) return 0;
  // The production store belongs to the city, not to an item, so it lowers the price of whichever
  // unit is asked about.
  const int missing = ScaleCostForDifficulty(owner, u->cost) - totalProduction;
  return missing > 0 ? missing * Global::constructionCostRatio : 0;
}

int City::GetPriceToBuyBuilding(const BuildingType* b) const {
  if (!b) return 0;
  const int missing = b->constructionCost - totalProduction;
  return missing > 0 ? missing * Global::constructionCostRatio : 0;
}

// Lists the owner's unit types that this city can build; for the local user also those that fail a
// resource or building requirement.
std::vector<std::shared_ptr<UnitType>> City::GetAvailableUnits() {
  std::vector<std::shared_ptr<UnitType>> result;
  if (!owner) return result;
  const bool forUser = owner == Session().userPlayer;
  for (const auto& t : owner->availableUnits) {
    if (!t) continue;
    // The flag sits on the type object in the owner's list, so it holds the answer for the city
    // asked last. It is reset here because an earlier call may have cleared it.
    t->isAvailableForCity = true;
    // Without a coast naval types are left out even for the user, not shown as unavailable.
    if (t->dimension == UnitDimensionEnum::Naval && !hasCoast) continue;
    bool ok = true;
    if (t->resourceRequired != ResourceTypeEnum::None &&
        std::find(resourcesAvailable.begin(), resourcesAvailable.end(), t->resourceRequired) ==
            resourcesAvailable.end())
      ok = false;
    if (ok && t->buildingRequired != BuildingTypeEnum::None) {
      auto required = GameData::instance ? GameData::instance->GetBuildingType(t->buildingRequired) : nullptr;
      // A unique building counts wherever the player has it; an ordinary one must stand in this
      // city, itself or through a replacement.
      if (required && IsUnique(*required))
        ok = owner->HasUniqueBuilding(t->buildingRequired);
      else
        ok = HasBuildingOrReplacement(t->buildingRequired);
    }
    ListForCity(result, t, ok, forUser);
  }
  return result;
}

namespace {
// Puts an abandoned unique building back on its owner's list, since starting it took it off. The
// search prevents a second entry.
void ReturnUniqueToPlayer(Player* owner, const std::shared_ptr<BuildingType>& b) {
  if (!owner || !b || !IsUnique(*b)) return;
  auto& list = owner->availableBuildings;
  if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
}
}  // namespace

// Replaces the current construction. The stored production is not touched and carries over to the
// new unit.
void City::StartUnitConstruction(std::shared_ptr<UnitType> unitType) {
  if (!unitType) return;
  if (_constructType == ConstructTypeEnum::Building) ReturnUniqueToPlayer(owner, buildingInConstruction);
  unitInConstruction = std::move(unitType);
  buildingInConstruction = nullptr;
  constructType(ConstructTypeEnum::Unit);
  if (IsNetworkGame()) RulesHooks().SendUpdateCity(this);
}

void City::StartBuildingConstruction(std::shared_ptr<BuildingType> buildingType) {
  if (!buildingType) return;
  // Must run before the new type is taken off the list. If the same unique building is started
  // again, it is put back first and then removed, and so ends up off the list.
  if (_constructType == ConstructTypeEnum::Building) ReturnUniqueToPlayer(owner, buildingInConstruction);
  unitInConstruction = nullptr;
  buildingInConstruction = std::move(buildingType);
  constructType(ConstructTypeEnum::Building);
  if (IsNetworkGame()) RulesHooks().SendUpdateCity(this);
  // A unique building leaves the owner's list as soon as it is started. The member is read here
  // because the parameter has been moved from.
  if (owner && IsUnique(*buildingInConstruction)) {
    auto& list = owner->availableBuildings;
    const BuildingTypeEnum kind = buildingInConstruction->type;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& b) { return b && b->type == kind; }),
               list.end());
  }
}

void City::UpdateFromNet(City& data) {
  // A new size or other worked hexes change the yields, which must follow their inputs.
  const bool inputsChanged = data.size != size || data.workingTerrains != workingTerrains;
  if (data.size != size) {
    size = data.size;
    WithScene([&](auto& s) { s.UpdateCitySize(this); });
  }
  // The received values, each set only when it changed: the setters tell the scene and the panels.
  const CityValues received = ValuesOf(data);
  VisitFields(received, [&](const RecordField& field, const auto& value, auto get, auto set) {
    // Fields without a setter are skipped when compiling. Size is not marked for updates and is
    // handled above; the construction is copied below.
    if constexpr (!std::is_same_v<decltype(set), NoSetter>)
      if (field.update() && get(*this) != value) set(*this, value);
  });

  if (data.ownedTerrains.size() != ownedTerrains.size()) {
    ownedTerrains = data.ownedTerrains;
    for (HexData* h : ownedTerrains) h->SetTerritory(this);
    WithScene([&](auto& s) { s.UpdateCityBorders(this); });
  }
  workingTerrains = data.workingTerrains;
  resourcesAvailable = data.resourcesAvailable;
  // Set even when the same: its hook refreshes the city's row.
  constructType(data._constructType);
  buildingInConstruction = data.buildingInConstruction;
  unitInConstruction = data.unitInConstruction;
  constructionQueue.clear();
  constructionQueue.insert(constructionQueue.end(), data.constructionQueue.begin(),
                           data.constructionQueue.end());

  // Received routes are separate objects, so they are matched by their two cities and their number
  // of turns, not by address.
  auto same = [](const CommercialExchange* a, const CommercialExchange* b) {
    return a->fromCity.city == b->fromCity.city && a->toCity.city == b->toCity.city &&
           a->nbTurns == b->nbTurns;
  };
  auto hasMatch = [&](const std::vector<CommercialExchange*>& list, const CommercialExchange* c) {
    return std::any_of(list.begin(), list.end(), [&](const CommercialExchange* o) { return same(o, c); });
  };
  // The record's cities and caravans were looked up when the message was read; a route naming
  // a city that has left the game since is dropped, and a caravan gone since is forgotten.
  std::erase_if(data.commExchanges, [](const CommercialExchange* comm) {
    return !comm || !InGame(comm->fromCity.city) || !InGame(comm->toCity.city);
  });
  for (CommercialExchange* comm : data.commExchanges)
    if (comm->withUnit && !InGame(comm->withUnit)) comm->withUnit = nullptr;
  // A copy, so that the loop does not depend on the city's list while the hook removes routes.
  const std::vector<CommercialExchange*> local = commExchanges;
  for (CommercialExchange* comm : local)
    if (data.commExchanges.empty() || !hasMatch(data.commExchanges, comm))
      RulesHooks().RemoveCommercialExchange(comm, true);
  // The received city and its routes die with the message: the world keeps its own copy.
  for (CommercialExchange* comm : data.commExchanges)
    if (!hasMatch(local, comm))
      RulesHooks().AddCommercialExchange(std::make_shared<CommercialExchange>(*comm), true);

  auto hasKind = [](const std::vector<std::shared_ptr<Building>>& list, BuildingTypeEnum kind) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& b) { return b->type && b->type->type == kind; });
  };
  // Buildings are matched by kind. The loop runs over a copy because DeleteBuilding changes the
  // city's own list.
  const std::vector<std::shared_ptr<Building>> localBuildings = buildings;
  for (const auto& b : localBuildings)
    if (!hasKind(data.buildings, b->type->type)) DeleteBuilding(b);
  for (const auto& b : data.buildings)
    if (b->type && !hasKind(buildings, b->type->type)) AddBuilding(std::make_shared<Building>(this, b->type));
  // Runs after the buildings are in place, so that the new yields are computed with them.
  if (inputsChanged) UpdateNumbers();

  if (data.owner && data.owner != owner) WorldRules::SetCityOwner(this, data.owner, true);
}

// Ties a received city to the world: its hexes get their links back, and the coast and happiness
// are worked out locally. Call it once per city, as a second call could double cityHappinessChange
// again.
void City::CreateFromNet() {
  if (!cityHexData && HexWorld::instance) cityHexData = HexWorld::instance->GetHexData(position);
  for (HexData* h : ownedTerrains) h->SetTerritory(this);
  if (cityHexData) cityHexData->SetCity(this);
  // Back to the defaults, so that ComputeCoast starts from a clean state whatever the record held.
  hasCoast = false;
  distanceToOcean = 100;
  ComputeCoast();
  if (owner && owner->HasAbility(CivilizationAbilityEnum::UnhappinessCitiesHalved)) cityHappinessChange *= 2;
  // One unhappiness per full cityHappinessChange of size, so the doubling above must come first.
  // From the default of 7, size 15 gives -2, and with the ability 15 / 14 gives -1.
  happy = -(size / cityHappinessChange);
}

}  // namespace tarnwick::shared::game
