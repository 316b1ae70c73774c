// A computer player's attack plans and what its cities build.
#include <algorithm>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesMath.h"
#include "rules/Tactical.h"
#include "rules/Unit.h"
#include "turn/ComputerPlayer.h"
#include "turn/Reachability.h"

namespace tarnwick::shared::game {

using engine::PlatformRandom;
using hex::HexData;
using hex::pathfinding::HexPathFinder;
using ui::ConstructTypeEnum;

namespace {

bool IsCivil(UnitTypeEnum t) {
  return t == UnitTypeEnum::Settler || t == UnitTypeEnum::Worker || t == UnitTypeEnum::WorkBoat ||
         t == UnitTypeEnum::Caravan || t == UnitTypeEnum::CargoShip;
}

// The larger of the two values counts, not their sum, so a type with attack 3 and rangedAttack 7
// ranks as 7. Strength applies the same rule to a unit on the map.
int TypeStrength(const UnitType& t) { return std::max(t.attack, t.rangedAttack); }

// Without a GameData instance nothing is started and the city keeps whatever it had in
// construction.
void StartUnit(City* city, UnitTypeEnum kind) {
  if (GameData::instance) city->StartUnitConstruction(GameData::instance->GetUnitType(kind));
}
// A null building is ignored, so callers can pass on the result of a failed lookup without testing
// it first.
void StartBuilding(City* city, const std::shared_ptr<BuildingType>& b) {
  if (b) city->StartBuildingConstruction(b);
}

bool HasUnitOfKind(const std::vector<Unit*>& units, UnitTypeEnum kind) {
  return std::any_of(units.begin(), units.end(), [&](const Unit* u) { return KindOf(u) == kind; });
}

// Integer division drops the remainder: a population of 17 over 5 cities gives 3. A player without
// cities gets 0 instead of a division by zero.
int AveragePopulation(const Player& self) {
  return self.cities.empty() ? 0 : self.population / static_cast<int>(self.cities.size());
}

// Ceiling of an integer quotient with a positive divisor.
int CeilDiv(int a, int b) { return a > 0 ? (a + b - 1) / b : a / b; }

// Looks the target up in its own owner's list, the city first and the unit only when there is no
// city. It reads the owner through the target, so the target must still exist; CheckTacticals
// clears vanished targets before calling it.
bool TargetHeldByOwner(const Tactical& tac) {
  if (tac.targetCity) {
    const Player* o = tac.targetCity->owner;
    return o && std::any_of(o->cities.begin(), o->cities.end(),
                            [&](const auto& c) { return c.get() == tac.targetCity; });
  }
  if (tac.targetUnit) {
    const Player* o = tac.targetUnit->owner;
    return o && std::any_of(o->units.begin(), o->units.end(),
                            [&](const auto& u) { return u.get() == tac.targetUnit; });
  }
  return false;
}

// Gives the unit a gathering position and the Move action. Land and naval units are handled; for
// other dimensions, or when either hex is missing, the unit keeps its present orders.
void SendTowardCity(Unit* unit, City* city) {
  if (!city->cityHexData || !unit->unitHexData) return;
  switch (DimensionOf(unit)) {
    case UnitDimensionEnum::Land: {
      std::optional<std::vector<HexData*>> path;
      // The path search runs only where LandMayReach allows it. Without a path the goal below
      // falls back to the city's own hex, so a land unit gets a Move order in either case.
      if (Reachability::LandMayReach(unit, unit->unitHexData, city->cityHexData))
        path = HexPathFinder::FindLandPathToEnnemyCity(unit->unitHexData, city, unit);
      HexData* goal = path && !path->empty() ? path->back() : city->cityHexData;
      unit->targetPosition = goal->worldPosition;
      unit->currentAction(UnitActionEnum::Move);
      break;
    }
    case UnitDimensionEnum::Naval: {
      // Unlike a land unit, a ship without a way to the city keeps its old action and target.
      if (!Reachability::WaterMayReach(unit->unitHexData, city->cityHexData)) break;
      auto path = HexPathFinder::FindWaterPathToEnnemyCity(unit->unitHexData, city, unit);
      if (path && !path->empty()) {
        unit->targetPosition = path->back()->worldPosition;
        unit->currentAction(UnitActionEnum::Move);
      }
      break;
    }
    default:
      break;
  }
}

// Ranks the available types by value for cost and starts one from the middle of the ranking. When
// no type passes the filters nothing is started, and callers that depend on the result must look
// at the city's construction afterwards, as SeaPassage does.
void ConstructBalanced(Player& /*self*/, City* city, const UnitDimensionEnum* dimension) {
  struct Sorted {
    float pt;
    std::shared_ptr<UnitType> ut;
  };
  std::vector<Sorted> list;
  for (const auto& t : city->GetAvailableUnits()) {
    if (!t || t->defense < 2) continue;
    if (dimension && t->dimension != *dimension) continue;
    // A cost of zero or less is counted as 1 to keep the division below defined.
    const float cost = static_cast<float>(t->cost > 0 ? t->cost : 1);
    // Five values are summed and divided by the cost: attack 4, rangedAttack 0, defense 3, hp 10
    // and mp 2 at cost 40 give 19 / 40 = 0.475.
    list.push_back({static_cast<float>(t->attack + t->rangedAttack + t->defense + t->hp + t->mp) / cost, t});
  }
  if (list.empty()) return;
  std::stable_sort(list.begin(), list.end(), [](const Sorted& a, const Sorted& b) { return a.pt < b.pt; });
  const int n = static_cast<int>(list.size());
  // The bounds enclose the middle third of the ascending list: 9 entries give Range(3, 6) and 7
  // give Range(2, 4). With one or two entries both bounds are 0.
  const int i = PlatformRandom::Range(n / 3, 2 * (n / 3));
  city->StartUnitConstruction(list[static_cast<size_t>(i)].ut);
}

}  // namespace

// Compares addresses without reading through the pointer, which is why it can be asked about a
// city that may have been removed already. Null gives false.
bool CityInGame(const City* city) {
  if (!city) return false;
  for (const auto& p : vardo::Session().players)
    for (const auto& c : p->cities)
      if (c.get() == city) return true;
  return false;
}

// Works as CityInGame does, by address alone. It has to be asked before a stored unit pointer is
// read, since plans and targets hold raw pointers.
bool UnitInGame(const Unit* unit) {
  if (!unit) return false;
  for (const auto& p : vardo::Session().players)
    for (const auto& u : p->units)
      if (u.get() == unit) return true;
  return false;
}

int Strength(const Unit& unit) { return std::max(unit.attack, unit.rangedAttack); }

// Sums the strength anew from the unit list and reads each unit without a check, so removed units
// must have been pruned first. LeavePlan adjusts the same total by subtraction instead.
void RecalculatePower(Tactical& tac) {
  int sum = 0;
  for (const Unit* u : tac.units) sum += Strength(*u);
  tac.currentPower = sum;
}

void ChooseCitiesConstruction(Player& self) {
  const auto cities = self.cities;
  for (const auto& city : cities)
    if (city->constructType() == ConstructTypeEnum::Nothing || city->isAttacked)
      ChooseCityConstruction(self, city.get());
}

// Goes down a list of priorities and stops at the first that applies: defence when attacked, a
// Monument when there is no culture, a settler by chance, wartime buildings, missing troops, then
// whatever the city lacks. It may end with nothing started, and the idle city is then asked again
// at the next call.
void ChooseCityConstruction(Player& self, City* city) {
  if (!city) return;
  auto buildsCombatUnit = [&] {
    return city->constructType() == ConstructTypeEnum::Unit && city->unitInConstruction &&
           !IsCivil(city->unitInConstruction->type);
  };
  if (city->isAttacked && !buildsCombatUnit()) {
    // ConstructMostPowerfullUnit reports no result, so the construction is remembered and
    // compared. If nothing changed, no strong unit was affordable and a balanced one is tried.
    const auto before = city->unitInConstruction;
    const auto beforeType = city->constructType();
    ConstructMostPowerfullUnit(self, city, 6);
    if (city->unitInConstruction == before && city->constructType() == beforeType)
      ConstructMostEquilibratedUnit(self, city);
  }
  // Something in construction at this point is left alone, whether it was just started or was
  // there before.
  if (city->constructType() != ConstructTypeEnum::Nothing) return;
  GameData* data = GameData::instance;
  if (city->culture == 0) {
    if (data) StartBuilding(city, data->GetBuildingType(BuildingTypeEnum::Monument));
    return;
  }
  const int avg = AveragePopulation(self);
  // The chance of a settler grows with the average population: an average of 6 needs a draw from 1
  // to 6, and an average of 0 cannot pass because the draw starts at 1.
  if (PlatformRandom::Range(1, 30) <= avg && !HasUnitOfKind(city->units, UnitTypeEnum::Settler)) {
    // One settler at a time for the whole player: both those in construction in his cities and
    // those already on the map count. When one is found the city starts nothing in this call.
    const bool settlerUnderWay =
        std::any_of(self.cities.begin(), self.cities.end(),
                    [](const auto& c) {
                      return c->constructType() == ConstructTypeEnum::Unit && c->unitInConstruction &&
                             c->unitInConstruction->type == UnitTypeEnum::Settler;
                    }) ||
        std::any_of(self.units.begin(), self.units.end(),
                    [](const auto& u) { return KindOf(u.get()) == UnitTypeEnum::Settler; });
    if (!settlerUnderWay) StartUnit(city, UnitTypeEnum::Settler);
    return;
  }
  const auto B = city->GetAvailableBuildings();
  if (B.empty()) {
    // With no building left, units are added up to half the city's size: size 7 gives a limit of
    // 3, so a city holding 2 units may still build.
    if (static_cast<int>(city->units.size()) < city->size / 2) ChooseUnitToConstruct(self, city);
    return;
  }
  // This branch does not return. The tests below look at constructType again and leave a building
  // started here in place.
  if (self.isAtWar) {
    auto it = std::find_if(B.begin(), B.end(), [](const auto& b) { return b->expPoint >= 1; });
    if (it != B.end()) StartBuilding(city, *it);
  }
  // Cities from size 8 keep a minimum of troops ahead of further buildings: size 8 asks for 2
  // units, size 12 for 3.
  if (city->constructType() == ConstructTypeEnum::Nothing && city->size >= 8 &&
      static_cast<int>(city->units.size()) < city->size / 4) {
    ConstructMostEquilibratedUnit(self, city);
    return;
  }
  if (city->constructType() != ConstructTypeEnum::Nothing) return;
  auto first = [&](auto pick) -> std::shared_ptr<BuildingType> {
    auto it = std::find_if(B.begin(), B.end(), pick);
    return it == B.end() ? nullptr : *it;
  };
  const auto F = first([](const auto& b) { return b->food > 0; });
  const auto G = first([](const auto& b) { return b->gold > 0; });
  const auto P = first([](const auto& b) { return b->production > 0; });
  const auto H = first([](const auto& b) { return b->happy > 0; });
  const auto S = first([](const auto& b) { return b->search > 0; });
  // The order of these tests is the order of urgency: food, then negative gold, then unhappiness.
  // With size 5 the food building is chosen while food is 11 or less, since 11 - 10 = 1. Gold of
  // exactly 0 matches no branch and goes to the random choice.
  if (F && city->food - 2 * city->size <= 1) {
    StartBuilding(city, F);
  } else if (G && city->gold < 0) {
    StartBuilding(city, G);
  } else if (H && city->happy < 0) {
    StartBuilding(city, H);
  } else if (city->gold >= 1) {
    if (self.canConstructSpy && PlatformRandom::Range(0, 3) == 1)
      StartUnit(city, UnitTypeEnum::Spy);
    else if (P)
      StartBuilding(city, P);
    else if (S)
      StartBuilding(city, S);
    else
      goto randomChoice;
  } else {
    goto randomChoice;
  }
  return;
randomChoice:
  // Draws other than 0 and 1 start nothing this time.
  switch (PlatformRandom::Range(0, 4)) {
    case 1:
      ChooseUnitToConstruct(self, city);
      break;
    case 0: {
      // B is not empty here because the empty case returned earlier. The size is passed as the
      // upper bound, so the draw has to stay below it.
      const auto& b = B[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(B.size())))];
      if (b->type != BuildingTypeEnum::Wealth && b->type != BuildingTypeEnum::Science) StartBuilding(city, b);
      break;
    }
    default:
      break;
  }
}

// Order of choice: a Worker if the city has none, a balanced unit if a settler is already there,
// otherwise a settler or a balanced unit depending on how soon the city grows. A unit already in
// construction is kept.
void ChooseUnitToConstruct(Player& self, City* city) {
  if (city->constructType() == ConstructTypeEnum::Unit) return;
  if (!HasUnitOfKind(city->units, UnitTypeEnum::Worker)) {
    StartUnit(city, UnitTypeEnum::Worker);
    return;
  }
  if (HasUnitOfKind(city->units, UnitTypeEnum::Settler)) {
    ConstructMostEquilibratedUnit(self, city);
    return;
  }
  auto settler = GameData::instance ? GameData::instance->GetUnitType(UnitTypeEnum::Settler) : nullptr;
  const int settlerCost = settler ? settler->cost : 0;
  // Turns until the city grows: 40 required, 10 stored and 4 per turn give 30 / 4, rounded up to
  // 8. A city without surplus counts 2000, above the 1000 used below for one without production,
  // so a city with neither leans towards a settler.
  const int growthTurns =
      city->food >= 1
          ? CeilDiv(hex::HexWorld::FoodRequiredForCitySize(city->size) - city->totalFood, city->food)
          : 2000;
  const int settlerTurns =
      city->production >= 1 ? CeilDiv(settlerCost - city->totalProduction, city->production) : 1000;
  // A settler that would be ready before the next growth is started at once. Otherwise a low
  // average population or an unhappy city favours a balanced unit.
  if (growthTurns > settlerTurns) {
    StartUnit(city, UnitTypeEnum::Settler);
  } else if (PlatformRandom::Range(1, 30) > AveragePopulation(self) || city->happy < 0) {
    ConstructMostEquilibratedUnit(self, city);
  } else {
    StartUnit(city, UnitTypeEnum::Settler);
  }
}

// Tries the types from strongest to weakest and takes the first that can be finished soon or paid
// for. If none qualifies, neither the city nor the player's gold changes.
void ConstructMostPowerfullUnit(Player& self, City* city, int /*nbTurns*/) {
  auto units = city->GetAvailableUnits();
  // The list is a copy, so sorting it leaves the city's own data alone. It is sorted upwards and
  // walked backwards, so among equal strengths the later one is tried first.
  std::stable_sort(units.begin(), units.end(),
                   [](const auto& a, const auto& b) { return TypeStrength(*a) < TypeStrength(*b); });
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    const auto& t = *it;
    const int cost = ScaleCostForDifficulty(&self, t->cost);
    if (t->attack <= 0 && t->rangedAttack <= 0) continue;
    const int remaining = cost - city->totalProduction;
    // The quotient is truncated: with production 5, a remainder of 29 gives 5 and is accepted,
    // while 30 gives 6 and goes on to the purchase test.
    if (remaining <= 0 || (city->production >= 1 && remaining / city->production < 6)) {
      city->StartUnitConstruction(t);
      return;
    }
    const int price = city->GetPriceToBuyUnit(t.get());
    // The purchase needs at least 1 gold as well as the full price, so the player's gold does not
    // fall below zero here.
    if (self.gold < 1 || self.gold < price) continue;
    // Buying fills the city's production store and then starts the unit; the unit itself is not
    // created here.
    city->totalProduction = t->cost;
    self.gold -= price;
    city->StartUnitConstruction(t);
    return;
  }
}

void ConstructMostEquilibratedUnit(Player& self, City* city) {
  if (self.canConstructSpy && PlatformRandom::Range(0, 3) == 1) {
    StartUnit(city, UnitTypeEnum::Spy);
    return;
  }
  ConstructBalanced(self, city, nullptr);
}

// This overload draws no spy, so a caller asking for a naval or land unit gets that dimension or
// nothing.
void ConstructMostEquilibratedUnit(Player& self, City* city, UnitDimensionEnum dimension) {
  ConstructBalanced(self, city, &dimension);
}

// Opens one new plan against the nearest city of the other player that no existing plan targets.
// True also covers the case where either side has no city and nothing is to be done; false means
// no free target within maxDistance, which CheckTacticals uses to retry with a wider radius.
bool PrepareAttack(Player& self, Player* player, int maxDistance) {
  if (!player || player->cities.empty() || self.cities.empty()) return true;
  struct Candidate {
    int distance;
    City* target;
    City* launch;
  };
  std::vector<Candidate> candidates;
  for (const auto& c : player->cities) {
    City* L = self.cities.front().get();
    int best = 10000;
    for (const auto& k : self.cities) {
      const int d = k->position.DistanceTo(c->position);
      if (d < best) {
        best = d;
        if (!L->tactical) L = k.get();
      }
    }
    if (best <= maxDistance) candidates.push_back({best, c.get(), L});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  const Candidate* chosen = nullptr;
  for (const auto& cand : candidates) {
    const bool targeted = std::any_of(self.tacticals.begin(), self.tacticals.end(),
                                      [&](const auto& t) { return t->targetCity == cand.target; });
    if (!targeted) {
      chosen = &cand;
      break;
    }
  }
  if (!chosen) return false;
  City* C = chosen->target;
  City* L = chosen->launch;
  auto tac = std::make_shared<Tactical>();
  tac->targetCity = C;
  // Units that reach the plan's target take up this action, so they stand watch until SentryPass
  // or CheckTacticals sends them to fight.
  tac->action = UnitActionEnum::Sentry;

  struct Keyed {
    int distance;
    Unit* unit;
  };
  std::vector<Keyed> units;
  for (const auto& up : self.units) {
    Unit* u = up.get();
    // A unit serves one plan at a time, and one with both attack values at 1 or below is too weak
    // to be enlisted.
    if (u->tactical || !(u->attack > 1 || u->rangedAttack >= 2)) continue;
    if ((u->targetCity && u->targetCity->owner == player) ||
        (u->targetUnit && u->targetUnit->owner == player))
      continue;
    const int d = u->position.DistanceTo(C->position);
    bool ok = false;
    // Land units qualify at any distance, since they can walk. A ship needs a city beside the
    // ocean to attack, or within its range to bombard, and aircraft must already be in range.
    switch (DimensionOf(u)) {
      case UnitDimensionEnum::Land:
        ok = true;
        break;
      case UnitDimensionEnum::Naval:
        ok = (u->attack >= 1 && C->distanceToOcean == 1) ||
             (u->attack < 1 && C->distanceToOcean <= u->rangedAttackDistance);
        break;
      case UnitDimensionEnum::Air:
        ok = KindOf(u) != UnitTypeEnum::AtomicBomb && KindOf(u) != UnitTypeEnum::NuclearMissile &&
             d <= u->rangedAttackDistance;
        break;
      default:
        break;
    }
    if (ok) units.push_back({d, u});
  }
  std::stable_sort(units.begin(), units.end(),
                   [](const Keyed& a, const Keyed& b) { return a.distance < b.distance; });

  // The defence to beat is the city's maximum hit points and defence plus the defence of its
  // owner's units on and around its hex: 20 + 5 + two units of 3 make 31.
  int D = C->hpMax() + C->defense();
  if (C->cityHexData) {
    auto addDefence = [&](const HexData* h) {
      for (const Unit* u : h->units)
        if (u->owner == C->owner) D += u->defense;
    };
    addDefence(C->cityHexData);
    for (const HexData* n : C->cityHexData->neighbors)
      if (n) addDefence(n);
  }
  int sum = 0;
  bool landCounted = false;
  for (const Keyed& k : units) {
    sum += Strength(*k.unit);
    if (DimensionOf(k.unit) == UnitDimensionEnum::Land) landCounted = true;
    if (sum > D) {
      tac->units.push_back(k.unit);
      k.unit->tactical = tac.get();
      if (landCounted) break;
    }
  }
  tac->currentPower = sum;
  // Nine tenths of the defence are enough, truncated: 31 gives 27.
  tac->targetPower = static_cast<int>(static_cast<double>(D) * 0.9);
  // A plan short of strength asks the launching city for a land unit and ties the city to the
  // plan. With a target of 27, a sum of 26 does this and 27 does not.
  if (sum < tac->targetPower && L) {
    ConstructMostEquilibratedUnit(self, L, UnitDimensionEnum::Land);
    tac->constructionInProgress = L;
    L->tactical = tac.get();
  }
  // Units and the launching city hold raw pointers to the plan. This shared pointer keeps it alive
  // after the function returns, and CancelTactic clears those pointers before it drops the entry.
  self.tacticals.push_back(tac);
  for (Unit* u : tac->units) SendTowardCity(u, C);
  return true;
}

// Looks around the old target for a replacement. The plan must still have a city or unit target,
// because its owner and position are read before both are cleared. On false the plan is left
// without a target and the caller has to cancel it.
bool FindNewTargetForTactical(Player& self, Tactical* tac, int radius) {
  Player* O = tac->targetCity ? tac->targetCity->owner : (tac->targetUnit ? tac->targetUnit->owner : nullptr);
  const hex::HexPoint p = tac->targetCity ? tac->targetCity->position : tac->targetUnit->position;
  tac->targetCity = nullptr;
  tac->targetUnit = nullptr;
  if (!hex::HexWorld::instance) return false;
  for (HexData* h : hex::HexWorld::instance->GetHexDataInRadius(p, radius)) {
    // An occupied hex is judged by its first unit alone: at war it becomes the target, otherwise
    // the hex is skipped together with its city. An empty city must belong to the former target's
    // owner, while a unit may belong to whichever player is at war.
    if (!h->units.empty()) {
      if (self.GetDiplomacy(h->units.front()->owner) == DiplomacyTypeEnum::War) {
        tac->targetUnit = h->units.front();
        return true;
      }
      continue;
    }
    if (h->city && h->city->owner == O) {
      tac->targetCity = h->city;
      return true;
    }
  }
  return false;
}

void PruneTactic(Tactical& tac, const Player* owner) {
  // Units and cities the scene removed (battles of other players) must not be read again, and a
  // unit captured by another player no longer serves this plan.
  std::erase_if(tac.units, [&](Unit* u) {
    // Existence is tested before the owner is read, as the unit may be gone. With a null owner
    // this is the only test.
    if (!UnitInGame(u)) return true;
    if (!owner || u->owner == owner) return false;
    if (u->tactical == &tac) u->tactical = nullptr;
    return true;
  });
  if (tac.constructionInProgress && !CityInGame(tac.constructionInProgress))
    tac.constructionInProgress = nullptr;
}

void CancelTactic(Player& self, Tactical* tac) {
  if (!tac) return;
  // Pruning has to come first, because the loop below writes through the stored unit pointers.
  PruneTactic(*tac, &self);
  // Holds the plan alive through the cleanup and names the entry to erase.
  std::shared_ptr<Tactical> keep;
  for (const auto& t : self.tacticals)
    if (t.get() == tac) keep = t;
  // Releases the units from plan and targets but leaves their current action, which their own turn
  // sorts out.
  for (Unit* u : tac->units) {
    u->tactical = nullptr;
    u->targetUnit = nullptr;
    u->targetCity = nullptr;
    u->targetPosition.reset();
  }
  // The city may have been tied to another plan since, and that link must stay.
  if (tac->constructionInProgress && tac->constructionInProgress->tactical == tac)
    tac->constructionInProgress->tactical = nullptr;
  self.tacticals.erase(std::remove(self.tacticals.begin(), self.tacticals.end(), keep), self.tacticals.end());
}

// Reviews the plans before the units move: drops finished ones, finds new targets for those that
// lost theirs, and declares war once an attack force has gathered.
void CheckTacticals(Player& self) {
  for (size_t i = 0; i < self.tacticals.size();) {
    // This copy keeps the plan alive after CancelTactic erases it from the list. On cancelling,
    // the index stays where it is because the next plan has moved into the slot.
    std::shared_ptr<Tactical> tac = self.tacticals[i];
    PruneTactic(*tac, &self);
    // A target that has left the game counts as destroyed.
    if (tac->targetCity && !CityInGame(tac->targetCity)) tac->targetCity = nullptr;
    if (tac->targetUnit && !UnitInGame(tac->targetUnit)) tac->targetUnit = nullptr;
    const bool gone = tac->targetCity ? tac->targetCity->hp() <= 0
                                      : (!tac->targetUnit || tac->targetUnit->currentHitPoints() <= 0);
    // A target the player has taken himself is won, even once the city has mended: judged as
    // its new owner's, it would make him declare war on himself.
    const Player* holder =
        tac->targetCity ? tac->targetCity->owner : (tac->targetUnit ? tac->targetUnit->owner : nullptr);
    if (gone || holder == &self) {
      CancelTactic(self, tac.get());
      continue;
    }
    Player* O = tac->targetCity ? tac->targetCity->owner : tac->targetUnit->owner;
    const DiplomacyTypeEnum d = self.GetDiplomacy(O);
    // Under other relations the plan waits in the list unchanged.
    if (d == DiplomacyTypeEnum::War || d == DiplomacyTypeEnum::None || d == DiplomacyTypeEnum::Friend) {
      if (!TargetHeldByOwner(*tac) && !FindNewTargetForTactical(self, tac.get(), 5)) {
        CancelTactic(self, tac.get());
        // The replacement attack goes against the same player, first within 10 hexes and, failing
        // that, within 20. A plan added this way stands at the end of the list and is reviewed by
        // this same loop.
        if (!PrepareAttack(self, O, 10)) PrepareAttack(self, O, 20);
        continue;
      }
      // Before war is declared the plan must target a city, have the strength it asked for, and
      // have its units standing on their target positions.
      if (d != DiplomacyTypeEnum::War && tac->currentPower >= tac->targetPower && tac->targetCity) {
        const bool assembled = std::all_of(tac->units.begin(), tac->units.end(), [](const Unit* u) {
          return u->targetPosition && *u->targetPosition == u->position;
        });
        if (assembled) {
          City* C = tac->targetCity;
          // From here the units' targets are the city itself rather than the end of their approach
          // path. Those with a ranged attack bombard, the others attack.
          self.SetDiplomacy(C->owner, DiplomacyTypeEnum::War, false);
          for (Unit* u : tac->units) {
            u->targetCity = C;
            u->targetPosition = C->position;
            u->currentAction(u->rangedAttack >= 1 ? UnitActionEnum::Bombarde : UnitActionEnum::Attack);
          }
        }
      }
    }
    ++i;
  }
}

}  // namespace tarnwick::shared::game
