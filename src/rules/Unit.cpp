/*
 * Sets up units, estimates and draws the damage of their fights, and handles healing, exploration,
 * upgrade prices and updates from a copy of the unit. A fight runs in two steps: an estimate turns
 * attack and defence, with water, ability and terrain effects, into a fixed damage figure, and the
 * attack call then draws the real damage around it. Both return a CombatInfo and take no hit
 * points off either side, which is left to the caller. The setters for hit points and current
 * action also tell the interface, so writing the underlying fields directly skips that refresh. An
 * update leans on WorldRules for type, owner and position, in an order that matters.
 */
#include "rules/Unit.h"
#include "rules/UnitFields.h"

#include <algorithm>
#include <mutex>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/WorldRules.h"

namespace tarnwick::shared::game {

using hex::HexWorld;
using vardo::Global;
using vardo::Session;

namespace {

// A null tile counts as dry land, so callers can pass a unit's tile without checking it.
bool IsWater(const HexData* h) {
  return h && (h->biome == hex::BiomeEnum::Ocean || h->biome == hex::BiomeEnum::Lake);
}

// One match out of the three is enough: the exact type, the combat type or the dimension.
bool Targets(const UnitAbility& a, const Unit* other) {
  if (!other || !other->type) return false;
  return a.againstUnitType == other->type->type || a.againstCombatType == other->type->combatType ||
         a.againstDimension == other->type->dimension;
}

// a / b × 3, truncated; a zero divisor gives the largest damage (or none when both are 0).
int DamageRatio(float a, float b) {
  // Dividing by zero would give infinity or NaN, so both cases are settled before the division.
  if (b == 0.0f) return a > 0.0f ? INT_MAX : 0;
  // An attack of 10 against a defence of 4 gives 7.5, so 7 points of damage.
  return SaturatingTrunc(static_cast<double>(a / b * 3.0f));
}

// The draw spans half to one and a half times the estimate. An estimate of 4 draws between 2 and
// 6, while an estimate of 1 can truncate to 0, a blow without effect. Saturation matters here
// because INT_MAX from DamageRatio may grow by half.
int Draw(int estimate) {
  const float d = static_cast<float>(estimate);
  return SaturatingTrunc(static_cast<double>(engine::PlatformRandom::Range(0.5f * d, 1.5f * d)));
}

bool IsAttackAction(UnitActionEnum action) {
  return action == UnitActionEnum::Attack || action == UnitActionEnum::Bombarde;
}

}  // namespace

Unit::Unit(std::string name_, Player* player, HexPoint position_, std::shared_ptr<UnitType> unitType,
           City* origin_) {
  // In a network game the id comes from the player's own counter, so units made for one player do
  // not shift the numbering of another's. A unit without a player uses the session counter even
  // then.
  if (IsNetworkGame() && player)
    id = ++player->unitId;
  else {
    // The session counter is shared, and without the lock two units created at once could get the
    // same id.
    std::lock_guard lock(Global::lockObject);
    id = ++Session().currentUnitId;
  }
  InitFromType(std::move(name_), player, position_, std::move(unitType), origin_);
}

// Takes the id as given and advances neither counter; the caller answers for its being unique.
Unit::Unit(std::string name_, Player* player, HexPoint position_, std::shared_ptr<UnitType> unitType,
           City* origin_, int id_) {
  id = id_;
  InitFromType(std::move(name_), player, position_, std::move(unitType), origin_);
}

// Writes the private fields directly instead of through the setters, so no interface refresh goes
// out for a half-built unit.
void Unit::InitFromType(std::string name_, Player* player, HexPoint position_,
                        std::shared_ptr<UnitType> unitType, City* origin_) {
  _currentAction = UnitActionEnum::None;
  name = std::move(name_);
  owner = player;
  position = position_;
  type = std::move(unitType);
  origin = origin_;
  // Without a type the numbers keep the defaults of their declarations.
  if (type) {
    _hitPoints = _currentHitPoints = type->hp;
    attack = type->attack;
    defense = type->defense;
    distanceVisibility = type->distanceVisibility;
    rangedAttack = type->rangedAttack;
    rangedAttackDistance = type->rangedAttackDistance;
    transportCapacity = type->transportCapacity;
    movePoints = type->mp;
    currentMovePoints = static_cast<float>(type->mp);
  }
  nbTurnDoingNothing = 0;
  transportedUnits.clear();
  // This looks the tile up but does not enter the unit in the tile's list; WorldRules::PlaceUnit
  // does that.
  unitHexData = HexWorld::instance ? HexWorld::instance->GetHexData(position) : nullptr;
}

// Sets the maximum and leaves the current hit points as they are, even if they now exceed it.
void Unit::hitPoints(int value) {
  _hitPoints = value;
  RulesHooks().UnitInfoChanged(this);
}

void Unit::currentHitPoints(int value) {
  _currentHitPoints = value;
  RulesHooks().UnitInfoChanged(this);
}

void Unit::currentAction(UnitActionEnum value) {
  // The count restarts when the unit begins to defend. Repeating the order keeps it, so the
  // defence bonus earned by earlier turns is not lost.
  if (value == UnitActionEnum::Defend && _currentAction != UnitActionEnum::Defend) nbTurnDefending = 0;
  _currentAction = value;
  RulesHooks().UnitInfoChanged(this);
}

bool Unit::HasAbility(UnitAbilityTypeEnum ability) const {
  return type && std::any_of(type->abilities.begin(), type->abilities.end(),
                             [&](const UnitAbility& a) { return a.abilityType == ability; });
}

// A land unit on ocean or lake fights at half value, but not below 1: 15 becomes 7.5 and 1 stays
// 1. Naval and air units are unaffected.
float Unit::WithWaterPenalty(int value) const {
  if (!type || type->dimension != UnitDimensionEnum::Land || !IsWater(unitHexData))
    return static_cast<float>(value);
  const float half = static_cast<float>(value) / 2.0f;
  return half < 1.0f ? 1.0f : half;
}

float Unit::CalculateAttackAgainstUnit(const Unit* defendingUnit, int baseAttack) const {
  float a = WithWaterPenalty(baseAttack);
  int percent = 0;
  if (type)
    for (const UnitAbility& ab : type->abilities) {
      if (ab.abilityType != UnitAbilityTypeEnum::BonusAgainstUnitType || !Targets(ab, defendingUnit))
        continue;
      if (ab.attackBonusIsPercent)
        percent += ab.attackBonus;
      else
        a += static_cast<float>(ab.attackBonus);
    }
  // Percentages are summed first and applied after the flat bonuses, so the order of the abilities
  // does not matter. A base of 20 with a flat 5 and 50 percent gives 25 + 12.5 = 37.5.
  return a + static_cast<float>(percent) * a / 100.0f;
}

float Unit::CalculateDefenseAgainstUnit(const Unit* attackingUnit) const {
  float d = WithWaterPenalty(defense);
  // Each turn spent defending adds 10 percent, up to 30: two turns give 20, five still give 30.
  int percent = nbTurnDefending <= 3 ? 10 * nbTurnDefending : 30;
  bool noTerrainBonus = false;
  if (type)
    for (const UnitAbility& ab : type->abilities) {
      bool applies = false;
      switch (ab.abilityType) {
        case UnitAbilityTypeEnum::RangedBonus:
          // This ability compares the combat type alone, unlike the next case, which accepts a
          // match on type, combat type or dimension.
          applies =
              attackingUnit && attackingUnit->type && ab.againstCombatType == attackingUnit->type->combatType;
          break;
        case UnitAbilityTypeEnum::BonusAgainstUnitType:
          applies = Targets(ab, attackingUnit);
          break;
        case UnitAbilityTypeEnum::NoDefenseBonus:
          noTerrainBonus = true;
          break;
        default:
          break;
      }
      if (!applies) continue;
      if (ab.defenseBonusIsPercent)
        percent += ab.defenseBonus;
      else
        d += static_cast<float>(ab.defenseBonus);
    }
  // NoDefenseBonus cancels both the biome and the fort, but leaves the bonuses from defending
  // turns and from other abilities.
  if (!noTerrainBonus && unitHexData) {
    if (GameData::instance) percent += GameData::instance->GetDefenseBonusFromBiome(unitHexData->biome);
    if (unitHexData->terrainImprovement &&
        unitHexData->terrainImprovement->type == TerrainImprovementTypeEnum::Fort)
      percent += 50;
  }
  // A defence of 20 with 20 percent from two defending turns and 50 from a fort, on a biome that
  // adds nothing, comes to 34.
  return d + d * static_cast<float>(percent) / 100.0f;
}

// Reads nothing of the city, whose defence enters in EstimateAttackToCity. With a base of 20, a
// flat 5 and 50 percent the result is 35, not the 37.5 that the same numbers give against a unit.
float Unit::CalculateAttackAgainstCity(const City* /*defendingCity*/, int baseAttack) const {
  float a = WithWaterPenalty(baseAttack);
  int percent = 0;
  if (type)
    for (const UnitAbility& ab : type->abilities) {
      if (ab.abilityType != UnitAbilityTypeEnum::CityBonus) continue;
      if (ab.attackBonusIsPercent)
        percent += ab.attackBonus;
      else
        a += static_cast<float>(ab.attackBonus);
    }
  // The percentage applies to the plain base attack here.
  return a + static_cast<float>(percent) * static_cast<float>(baseAttack) / 100.0f;
}

CombatInfo Unit::EstimateAttackToUnit(const Unit* unit, UnitActionEnum action) const {
  CombatInfo info;
  // A missing target or an order that is no attack yields an untouched CombatInfo.
  if (!unit || !IsAttackAction(action)) return info;
  const int base = action == UnitActionEnum::Attack ? attack : rangedAttack;
  const float a = CalculateAttackAgainstUnit(unit, base);
  const float d = unit->CalculateDefenseAgainstUnit(this);
  info.damageToDefender = DamageRatio(a, d);
  // The ratio is turned round for the blow back, and a bombardment gets none. Attack 40 against
  // defence 20 costs the defender 6 and the attacker 1.
  info.damageToAttacker = action == UnitActionEnum::Attack ? DamageRatio(d, a) : 0;
  // Measured against the plain value, so it turns negative under the water penalty: a base of 15
  // halved to 7.5 shows as -8.
  info.bonusToAttacker = SaturatingTrunc(a) - base;
  info.bonusToDefender = SaturatingTrunc(d) - unit->defense;
  return info;
}

CombatInfo Unit::EstimateAttackToCity(const City* city, UnitActionEnum action) const {
  CombatInfo info;
  if (!city || !IsAttackAction(action)) return info;
  const int base = action == UnitActionEnum::Attack ? attack : rangedAttack;
  const float a = CalculateAttackAgainstCity(city, base);
  const int c = city->defense();
  const int k = city->cityHexData && GameData::instance
                    ? GameData::instance->GetDefenseBonusFromBiome(city->cityHexData->biome)
                    : 0;
  // In floats: an integer (K + 100) / 100 would drop any bonus below 100 %.
  const float e = (static_cast<float>(k) + 100.0f) / 100.0f * static_cast<float>(c);
  info.damageToDefender = DamageRatio(a, e);
  // A city does not strike back, whichever way it is attacked.
  info.damageToAttacker = 0;
  info.bonusToAttacker = SaturatingTrunc(a) - base;
  info.bonusToDefender = SaturatingTrunc(e) - c;
  return info;
}

CombatInfo Unit::AttackUnit(Unit* unit, UnitActionEnum action) const {
  CombatInfo info = EstimateAttackToUnit(unit, action);
  // The estimate is empty in these cases, so nothing may be drawn from it and no target may be
  // marked.
  if (!unit || !IsAttackAction(action)) return info;
  info.damageToDefender = Draw(info.damageToDefender);
  // A bombardment leaves 0 here and so uses up no random number for the attacker.
  if (info.damageToAttacker > 0) info.damageToAttacker = Draw(info.damageToAttacker);
  unit->lastTurnAttacked = true;
  return info;
}

CombatInfo Unit::AttackCity(City* city, UnitActionEnum action) const {
  CombatInfo info = EstimateAttackToCity(city, action);
  if (!city || !IsAttackAction(action)) return info;
  info.damageToDefender = Draw(info.damageToDefender);
  info.damageToAttacker = 0;
  // The city is marked as attacked even when the draw comes to 0.
  city->isAttacked = true;
  return info;
}

// Heals 1 point, or 2 on territory of the owner or an ally. The maximum caps it: 9 of 10 hit
// points plus 2 ends at 10.
void Unit::HealItSelf() {
  int gain = 1;
  const City* territory = unitHexData ? unitHexData->territory.value() : nullptr;
  if (territory && owner &&
      (territory->owner == owner || owner->GetDiplomacy(territory->owner) == DiplomacyTypeEnum::Ally))
    gain = 2;
  currentHitPoints(std::min(_currentHitPoints + gain, _hitPoints));
  if (IsNetworkGame()) RulesHooks().SendUpdateUnit(this, nullptr);
}

// Lists tiles worth heading for: hidden dry ones without mountains for land units, hidden water
// for naval ones. Other dimensions get each tile in the ring, seen or not.
std::vector<HexData*> Unit::Explore(int minDistance, int maxDistance) const {
  std::vector<HexData*> result;
  if (!HexWorld::instance || !type) return result;
  for (HexData* h : HexWorld::instance->GetHexDataInRadius(position, minDistance, maxDistance)) {
    const bool water = IsWater(h);
    switch (type->dimension) {
      case UnitDimensionEnum::Land:
        if (h->visibility == hex::HexVisibility::Hidden && !water && h->biome != hex::BiomeEnum::Mountain)
          result.push_back(h);
        break;
      case UnitDimensionEnum::Naval:
        if (h->visibility == hex::HexVisibility::Hidden && water) result.push_back(h);
        break;
      default:
        result.push_back(h);
        break;
    }
  }
  return result;
}

// Returns the price of the upgrade; 0 means it is not possible here.
int Unit::CanUpgrade() const {
  const City* territory = unitHexData ? unitHexData->territory.value() : nullptr;
  if (!territory || !owner || !type) return 0;
  if (territory->owner != owner && owner->GetDiplomacy(territory->owner) != DiplomacyTypeEnum::Ally) return 0;
  if (type->upgradeUnit == UnitTypeEnum::None) return 0;
  auto it = std::find_if(owner->availableUnits.begin(), owner->availableUnits.end(),
                         [&](const auto& t) { return t && t->type == type->upgradeUnit; });
  if (it == owner->availableUnits.end()) return 0;
  const UnitType& upgraded = **it;
  // The resource must be available to the city that holds the tile, which may belong to an ally,
  // not to the unit's origin city.
  if (upgraded.resourceRequired != ResourceTypeEnum::None &&
      std::find(territory->resourcesAvailable.begin(), territory->resourcesAvailable.end(),
                upgraded.resourceRequired) == territory->resourcesAvailable.end())
    return 0;
  // With a ratio of 1, going from a cost of 50 to one of 80 is priced at 55. The building below
  // lowers that to 41, multiplying before dividing so that the integer division loses less.
  int cost = Global::constructionCostRatio * (upgraded.cost - type->cost) + 25;
  if (owner->HasUniqueBuilding(BuildingTypeEnum::WW_Pentagon)) cost = cost * 100 / 133;
  return cost;
}

void Unit::UpdateFromUnit(const Unit& u) {
  // The type comes first because UpgradeUnit shifts the statistics, refills the hit points and
  // zeroes the move points. The values of `u` applied next overwrite those side effects.
  if (u.type && type && u.type->type != type->type) WorldRules::UpgradeUnit(this, u.type->type, true);
  ApplyValues(*this, ValuesOf(u), [](const UnitField& field) { return field.update(); });
  // Must precede the origin step, since SetUnitOwner clears the origin. Passing true keeps the
  // change from being sent out again.
  if (u.owner && u.owner != owner) WorldRules::SetUnitOwner(this, u.owner, true);

  // Takes the unit off the old city's list along with the link, so that the list and the unit's
  // origin stay in agreement.
  auto leaveOrigin = [&] {
    if (!origin) return;
    auto& list = origin->units;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    origin = nullptr;
  };
  if (u.origin && u.origin != origin) {
    leaveOrigin();
    origin = u.origin;
    origin->units.push_back(this);
  } else if (!u.origin && origin) {
    leaveOrigin();
  }

  if (u.position != position) {
    // Has to run before MoveUnit, which replaces unitHexData and would lose the tile that still
    // lists the unit.
    if (unitHexData) unitHexData->RemoveUnit(this);
    WorldRules::MoveUnit(this, u.position);
    // A carried unit is not listed on the tile itself.
    if (!transportedInUnit && unitHexData) unitHexData->AddUnit(this);
  }
  // Compared this late because an upgrade above may have reset the order to Nothing.
  if (u._currentAction != _currentAction) {
    currentAction(u._currentAction);
    if (!IsAttackAction(_currentAction) && HexWorld::instance)
      HexWorld::instance->sceneHooks()->PlayUnitAnimation(this, _currentAction, nullptr, nullptr);
  }
  improvement = u.improvement;
  urbanImprovement = u.urbanImprovement;
  turnsForEndingAction = u.turnsForEndingAction;
}

}  // namespace tarnwick::shared::game
