/*
 * Turns a city's size, worked hexes, buildings, owner abilities and trades into its per-turn
 * yields, and picks which hexes it works. UpdateNumbers is the hub: it takes the city's old share
 * out of the owner's gold and research totals, rebuilds the numbers from GetBaseNumbers and
 * GetBuildingProductionInfo, applies percentages, trade, unhappiness and maintenance in that
 * order, then puts the new share back. Adding or removing a trade ends in UpdateNumbers, while
 * SetManage changes only the worked hexes, so its caller refreshes the numbers. The setters store
 * a value and then tell the rules hooks, so the display follows each change.
 */
#include "rules/City.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/SafeName.h"
#include "model/Utils.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"

namespace tarnwick::shared::game {

using hex::HexWorld;
using vardo::Global;
using vardo::Session;

namespace {

// value × percent / 100, truncating, without overflowing on the way.
int Percent(int64_t value, int64_t percent) {
  // The product is formed in 64 bits and clamped to the int range before narrowing. Division
  // rounds towards zero: 7 at 125 percent is 875 / 100 = 8, and -7 gives -8. A percent of 100
  // leaves the value unchanged.
  const int64_t r = value * percent / 100;
  return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int>(r);
}

// Routes one number of a type row into the flat sum or the percent sum. Percentages are summed,
// not compounded: two buildings of 25 percent add 50.
void AddYield(int& flat, int& percent, int value, bool isPercent) {
  if (isPercent)
    percent += value;
  else
    flat += value;
}

bool IsMined(ResourceTypeEnum r) {
  using R = ResourceTypeEnum;
  return r == R::Gold || r == R::Coal || r == R::Oil || r == R::Uranium || r == R::Aluminium ||
         r == R::Stone || r == R::Gems || r == R::Marble;
}

}  // namespace

City::City() = default;

City::City(std::string name_, Player* owner_, int size_, HexPoint position_, engine::GameObject* cityObject_,
           const std::vector<HexPoint>& pts, engine::GameObject* houseObject_) {
  // In a network game the id comes from the owner's own counter, so it does not depend on how many
  // cities other players have founded. Otherwise one session-wide counter serves all cities, and
  // the lock keeps two threads from drawing the same id.
  if (IsNetworkGame() && owner_) {
    id = ++owner_->cityId;
  } else {
    std::lock_guard lock(Global::lockObject);
    id = ++Session().currentCityId;
  }
  // Points for which the world has no hex are dropped, so Init receives only non-null hexes.
  std::vector<HexData*> terrains;
  if (HexWorld* world = HexWorld::instance)
    for (const HexPoint& p : pts)
      if (HexData* h = world->GetHexData(p)) terrains.push_back(h);
  Init(std::move(name_), owner_, size_, position_, cityObject_, terrains, houseObject_);
}

// The order matters: the territory and the city's own hex must be in place before SetManage reads
// them, and UpdateNumbers comes last because it needs the worked hexes, the coast flag and the
// happiness step.
void City::Init(std::string name_, Player* owner_, int size_, HexPoint position_,
                engine::GameObject* cityObject_, const std::vector<HexData*>& terrains,
                engine::GameObject* houseObject_) {
  // The name hook fires here, before owner, size and position are assigned, so a listener must not
  // rely on them during this call.
  name(std::move(name_));
  owner = owner_;
  size = size_;
  position = position_;
  cityObject = cityObject_;
  houseObject = houseObject_;
  buildings.clear();
  workingTerrains.clear();
  ownedTerrains.clear();
  units.clear();
  resourcesAvailable.clear();
  // Hit points grow with size: a city of size 1 starts with 25 of 25.
  hpMax(size + 24);
  hp(size + 24);
  happy = -(size / cityHappinessChange);

  cityHexData = HexWorld::instance ? HexWorld::instance->GetHexData(position) : nullptr;
  for (HexData* h : terrains) {
    h->SetTerritory(this);
    ownedTerrains.push_back(h);
  }
  if (cityHexData) cityHexData->SetCity(this);
  // With a single hex there is nothing to choose between, so it is worked directly and the manage
  // mode is left as it was.
  if (terrains.size() == 1)
    workingTerrains = {terrains.front()};
  else
    SetManage(CityManageEnum::Balanced);
  ComputeCoast();
  // A larger step means fewer unhappy points for the same size: at size 8 a step of 4 gives -2, a
  // step of 8 gives -1. The happy value set earlier still used the old step; UpdateNumbers
  // replaces it.
  if (owner && owner->HasAbility(CivilizationAbilityEnum::UnhappinessCitiesHalved)) cityHappinessChange *= 2;
  UpdateNumbers();
}

// Both a lake and an ocean neighbour make the city coastal, but only an ocean one sets the
// distance to 1. Results are only ever added here: hasCoast is never cleared.
void City::ComputeCoast() {
  if (!cityHexData) return;
  for (HexData* n : cityHexData->neighbors) {
    // Neighbour slots can be null and must be skipped.
    if (!n) continue;
    if (n->biome == hex::BiomeEnum::Lake) hasCoast = true;
    if (n->biome == hex::BiomeEnum::Ocean) {
      hasCoast = true;
      distanceToOcean = 1;
    }
  }
  // A distance of 100 is treated as not yet known, so the wider search runs only when no ocean
  // touches the city. It takes the first ocean hex in the order the radius query returns, and the
  // value stays 100 if there is none within 5.
  if (distanceToOcean == 100 && HexWorld::instance) {
    for (HexData* h : HexWorld::instance->GetHexDataInRadius(position, 5))
      if (h->biome == hex::BiomeEnum::Ocean) {
        distanceToOcean = h->worldPosition.DistanceTo(position);
        break;
      }
  }
}

void City::name(std::string value) {
  // A name that could break a saved game's line never enters.
  _name = shared::text::SanitizeName(value);
  RulesHooks().CityNameChanged(this);
}

void City::defense(int value) {
  _defense = value;
  RulesHooks().CityDefenseChanged(this);
}

void City::hp(int value) {
  // Damage beyond the remaining points is stored as 0, so 3 minus 5 reads as 0. There is no upper
  // limit here: hpMax is not consulted.
  _hp = value < 0 ? 0 : value;
  RulesHooks().CityHealthChanged(this);
}

void City::hpMax(int value) {
  _hpMax = value;
  RulesHooks().CityHealthChanged(this);
}

void City::constructType(ConstructTypeEnum value) {
  _constructType = value;
  RulesHooks().CityInfoChanged(this);
}

bool City::HasBuilding(BuildingTypeEnum kind) const {
  return std::any_of(buildings.begin(), buildings.end(),
                     [&](const auto& b) { return b->type && b->type->type == kind; });
}

// Also matches a building whose type row names the asked kind as the one it replaces, so a
// substitute satisfies a check for the ordinary building.
bool City::HasBuildingOrReplacement(BuildingTypeEnum kind) const {
  return std::any_of(buildings.begin(), buildings.end(), [&](const auto& b) {
    return b->type && (b->type->type == kind || b->type->replaceBuilding == kind);
  });
}

bool City::IsBuilding(BuildingTypeEnum kind) const {
  // The pointer alone is not enough: the construct type decides whether the city is working on a
  // building or a unit, and only then is the matching pointer consulted.
  return _constructType == ConstructTypeEnum::Building && buildingInConstruction &&
         buildingInConstruction->type == kind;
}

bool City::IsBuildingUnitOfCombat(UnitCombatTypeEnum combat) const {
  return _constructType == ConstructTypeEnum::Unit && unitInConstruction &&
         unitInConstruction->combatType == combat;
}

// Resets the yields to what land, size and owner abilities give, before buildings, percentages or
// trade. UpdateNumbers must therefore take the old gold and search out of the owner's totals
// before calling it.
void City::GetBaseNumbers() {
  food = production = gold = search = culture = spyDefense = goldMaintenance = 0;
  defense(5);
  // Integer division makes unhappiness rise in steps: with a step of 4, sizes 4 to 7 give -1 and
  // size 8 gives -2.
  happy = -(size / cityHappinessChange);
  const bool fertilizer = owner && owner->KnowsTechnology(TechnologyTypeEnum::Fertilizer);
  int fishingBoats = 0;
  for (HexData* h : workingTerrains) {
    if (!h) continue;  // a city placed off the grid has no hex of its own
    int f = 0, p = 0, g = 0, s = 0;
    h->GetFoodProductionGold(f, p, g, s);
    food += f;
    production += p;
    gold += g;
    search += s;
    if (h->terrainImprovement) {
      const auto kind = h->terrainImprovement->type;
      if (fertilizer &&
          (kind == TerrainImprovementTypeEnum::Farm || kind == TerrainImprovementTypeEnum::Pasture))
        food += 1;
      // Only boats on worked hexes are counted; the FishingBoatBonus case below turns the count
      // into culture, which is why the hexes are walked before the abilities.
      if (kind == TerrainImprovementTypeEnum::Fishing_Boats) ++fishingBoats;
    }
  }
  search += size;
  if (!owner) return;
  for (const CivilizationAbility& a : owner->abilities) {
    switch (a.ability) {
      case CivilizationAbilityEnum::Merchant:
        // The halving truncates, so a capital of size 5 with value 2 gains 2 × 2 = 4 gold.
        if (isCapital) gold += a.value * (size / 2);
        break;
      case CivilizationAbilityEnum::LandedElite:
        if (isCapital) food += a.value;
        break;
      case CivilizationAbilityEnum::Worker:
        production += a.value;
        break;
      case CivilizationAbilityEnum::MaritimInfra:
        if (hasCoast) production += a.value;
        break;
      case CivilizationAbilityEnum::FishingBoatBonus:
        culture += fishingBoats;
        break;
      case CivilizationAbilityEnum::CitiesGoldBonus:
        gold += 1;
        break;
      case CivilizationAbilityEnum::CitiesCultureBonus:
        culture += 1;
        break;
      case CivilizationAbilityEnum::ExpansionBonus:
        food += 1;
        break;
      case CivilizationAbilityEnum::SettlerProdBonus:
        happy += 1;
        break;
      default:
        break;
    }
  }
}

// Gathers the flat and percent bonuses separately and changes nothing in the city, so SetManage
// can use the flat part for planning while UpdateNumbers applies both. What is under construction
// matters too, so the result can change without a new building being finished.
BuildingsProductionInfo City::GetBuildingProductionInfo() const {
  using B = BuildingTypeEnum;
  using A = CivilizationAbilityEnum;
  BuildingsProductionInfo info;
  const bool kremlin = owner && owner->HasUniqueBuilding(B::WW_Kremlin);
  const bool buildingABuilding = _constructType == ConstructTypeEnum::Building && buildingInConstruction;
  bool holdsWonder = false;
  for (const auto& b : buildings) {
    const BuildingType& t = *b->type;
    AddYield(info.food, info.foodPercent, t.food, t.foodIsPercent);
    AddYield(info.production, info.productionPercent, t.production, t.productionIsPercent);
    AddYield(info.gold, info.goldPercent, t.gold, t.goldIsPercent);
    AddYield(info.search, info.searchPercent, t.search, t.searchIsPercent);
    AddYield(info.culture, info.culturePercent, t.culture, t.cultureIsPercent);
    AddYield(info.happy, info.happyPercent, t.happy, t.happyIsPercent);
    if (t.defenseIsPercent)
      info.defensePercent += t.defense;
    else
      info.defense += t.defense + (kremlin ? SaturatingTrunc(0.25f * static_cast<float>(t.defense)) : 0);
    info.goldMaintenance += t.maintenanceCost;
    info.spyDefense += t.spyDefense;

    // These amounts depend on the kind of building and come on top of the numbers in its type row.
    switch (t.type) {
      case B::Library:
      case B::PaperMill:
        info.search += size / 2 + (owner && owner->HasAbility(A::Scientist) ? 1 : 0);
        break;
      case B::Public_School:
        info.search += size / 2;
        break;
      case B::Lighthouse:
      case B::Harbor:
      case B::Seaport:
        if (owner) info.gold += owner->AbilityValue(A::MerchantNavy);
        break;
      case B::Market:
      case B::Bank:
        info.goldPercent += 25;
        break;
      case B::Stock_Exchange:
        info.goldPercent += 33;
        break;
      case B::Satrap_Court:
      case B::Forum:
        info.goldPercent += 30;
        break;
      case B::Blue_Sky_Tower:
        info.goldPercent += 20;
        break;
      case B::Hanse:
        info.goldPercent += 25;
        info.productionPercent += 5;
        break;
      case B::Workshop:
      case B::Factory:
      case B::HooverDam:
        info.productionPercent += 10;
        break;
      case B::Windmill:
        // Counts only while the city is constructing a building, not while it trains a unit.
        if (buildingABuilding) info.productionPercent += 10;
        break;
      case B::Nuclear_Plant:
      case B::Solar_Plant:
        info.productionPercent += 15;
        break;
      case B::Coffee_House:
        info.productionPercent += 5;
        break;
      case B::Floating_Gardens:
        info.foodPercent += 15;
        break;
      case B::Research_Lab:
        info.searchPercent += 50;
        break;
      case B::Broadcast_Tower:
      case B::CNTower:
        info.culturePercent += 33;
        break;
      default:
        break;
    }

    if (t.isUniqueInWorld) {
      holdsWonder = true;
      if (owner && owner->HasAbility(A::GoldCultureBonusWonder)) {
        info.gold += owner->AbilityValue(A::GoldCultureBonusWonder);
        info.culture += owner->AbilityValue(A::GoldCultureBonusWonder);
      }
      // Adding the row a second time doubles the wonder's yields in the capital, percentages
      // included: 10 percent becomes 20. Maintenance and spy defense are added once and stay
      // undoubled.
      if (owner && owner->HasAbility(A::WorldWonderDouble) && isCapital) {
        AddYield(info.food, info.foodPercent, t.food, t.foodIsPercent);
        AddYield(info.production, info.productionPercent, t.production, t.productionIsPercent);
        AddYield(info.gold, info.goldPercent, t.gold, t.goldIsPercent);
        AddYield(info.search, info.searchPercent, t.search, t.searchIsPercent);
        AddYield(info.defense, info.defensePercent, t.defense, t.defenseIsPercent);
        AddYield(info.culture, info.culturePercent, t.culture, t.cultureIsPercent);
        AddYield(info.happy, info.happyPercent, t.happy, t.happyIsPercent);
      }
    }
    if (owner && owner->HasAbility(A::MinerBuildingBonus)) {
      // One mined resource among the requirements is enough, and several still give the building
      // just one production and one gold.
      const bool needsMined = std::any_of(t.resourcesRequired.begin(), t.resourcesRequired.end(), IsMined);
      if (needsMined) {
        info.production += 1;
        info.gold += 1;
      }
    }
  }
  if (!owner) return info;
  // This list belongs to the owner, not the city, so a unique building standing elsewhere still
  // contributes here.
  for (const auto& u : owner->uniqueBuildings) {
    if (!u->type) continue;
    switch (u->type->type) {
      case B::WW_Temple_of_Artemis:
        info.foodPercent += 10;
        if (IsBuildingUnitOfCombat(UnitCombatTypeEnum::Ranged)) info.productionPercent += 15;
        break;
      case B::WW_Sistine_Chapel:
        info.culturePercent += 25;
        break;
      case B::Krepost:
        info.culturePercent += 33;
        break;
      case B::WW_Statue_Of_Liberty:
        info.production += 1;
        break;
      case B::WW_International_Space_Station:
        info.production += 1;
        info.search += 1;
        break;
      case B::WW_Great_Firewall:
        info.spyDefense += 2;
        break;
      case B::National_Intelligence_Agency:
        info.spyDefense += 1;
        break;
      default:
        break;
    }
  }
  // Applied once per city however many wonders it holds: an ability value of 2 gives 20 percent
  // for one wonder or for three.
  if (holdsWonder && owner->HasAbility(A::CulturalCenters))
    info.culturePercent += 10 * owner->AbilityValue(A::CulturalCenters);
  if (_constructType == ConstructTypeEnum::Unit && unitInConstruction &&
      unitInConstruction->type == UnitTypeEnum::Settler && owner->HasAbility(A::SettlerProdBonus))
    info.productionPercent += 50;
  if (buildingABuilding) {
    const BuildingType& bic = *buildingInConstruction;
    if (bic.isUniqueInWorld && owner->HasAbility(A::WonderProductionBonus))
      info.productionPercent += owner->AbilityValue(A::WonderProductionBonus);
    if (!bic.isUniqueInWorld && bic.category == BuildingCategoryEnum::Military &&
        owner->HasAbility(A::MilitaryBuildingConstructionBonus))
      info.productionPercent += owner->AbilityValue(A::MilitaryBuildingConstructionBonus);
    if (!bic.isUniqueInWorld && bic.category == BuildingCategoryEnum::Health &&
        owner->HasAbility(A::HealthBuildingConstructionBonus))
      info.productionPercent += owner->AbilityValue(A::HealthBuildingConstructionBonus);
  }
  return info;
}

// Call this after anything that feeds the yields has changed. The owner's totals hold exactly what
// this city last added, so the subtraction at the start and the addition at the end must use the
// same fields, with no other write to gold or search in between.
void City::UpdateNumbers() {
  using A = CivilizationAbilityEnum;
  if (owner) {
    owner->goldPerTurn -= gold;
    owner->searchPointPerTurn -= search;
  }
  GetBaseNumbers();
  BuildingsProductionInfo info = GetBuildingProductionInfo();
  food += info.food;
  production += info.production;
  gold += info.gold;
  search += info.search;
  culture += info.culture;
  // Adds to the base of 5 that GetBaseNumbers has just stored; the percentage follows further
  // down.
  defense(_defense + info.defense);
  happy += info.happy;
  goldMaintenance = info.goldMaintenance;
  // The city holding one of these buildings gets this on top of the owner-wide bonus. With the
  // Great Firewall in the owner's list, its own city has 2 + 4 = 6 from it, other cities 2.
  spyDefense = info.spyDefense + (HasBuilding(BuildingTypeEnum::WW_Great_Firewall) ? 4 : 0) +
               (HasBuilding(BuildingTypeEnum::National_Intelligence_Agency) ? 1 : 0);

  if (owner && owner->HasAbility(A::Scientist)) search += 1;

  if (owner) {
    if (IsBuildingUnitOfCombat(UnitCombatTypeEnum::Melee))
      info.productionPercent += 5 * owner->AbilityValue(A::WarriorCode);
    if (_constructType == ConstructTypeEnum::Building && buildingInConstruction) {
      info.productionPercent += 5 * owner->AbilityValue(A::Worker);
      if (owner->HasAbility(A::BonusProductionCapitalBuilding) && owner->capital &&
          owner->capital->HasBuilding(buildingInConstruction->type))
        info.productionPercent += owner->AbilityValue(A::BonusProductionCapitalBuilding);
    }
    info.foodPercent += 5 * owner->AbilityValue(A::LandedElite);
  }
  // A quarter of the production, taken before percentages, is added as gold: 12 production gives
  // 3. Production itself is not reduced, and the added gold is then raised by the gold percentage
  // like the rest.
  if (IsBuilding(BuildingTypeEnum::Wealth)) gold += SaturatingTrunc(0.25f * static_cast<float>(production));
  if (IsBuilding(BuildingTypeEnum::Science))
    search += SaturatingTrunc(0.25f * static_cast<float>(production));

  food = Percent(info.foodPercent, food);
  gold = Percent(gold, info.goldPercent);
  search = Percent(search, info.searchPercent);
  production = Percent(static_cast<int64_t>(production) * Session().hackProduction, info.productionPercent);
  defense(Percent(_defense, info.defensePercent));

  // Trade joins after the percentages, so buildings do not multiply traded amounts, but before the
  // unhappiness factor, which does cut traded production, gold and search.
  food += foodComm;
  production += prodComm;
  gold += goldComm;
  search += searchComm;

  culture = Percent(info.culturePercent, culture);
  happy = Percent(info.happyPercent, happy);

  if (happy < 0) {
    if (owner && owner->HasUniqueBuilding(BuildingTypeEnum::WW_Globe_Theatre)) {
      happy = 0;
    } else {
      // Deep unhappiness stops output; it never turns it around.
      const int f = std::max(0, 100 + 20 * happy);
      if (production > 0) production = Percent(production, f);
      // A gold deficit is left alone, since scaling it down would make an unhappy city lose less.
      if (gold > 0) gold = Percent(gold, f);
      search = Percent(search, f);
    }
  }

  goldMaintenance = ScaleMaintenanceForDifficulty(owner, goldMaintenance);
  // Maintenance is charged after the unhappiness factor, so an unhappy city still pays it in full
  // and its gold can turn negative.
  gold -= goldMaintenance;
  if (owner) {
    owner->goldPerTurn += gold;
    owner->searchPointPerTurn += search;
    // Only the user's own cities refresh the resource display.
    if (owner == Session().userPlayer) {
      if (HexWorld::instance) HexWorld::instance->sceneHooks()->UpdateResources();
      RulesHooks().CityInfoChanged(this);
    }
  }
}

namespace {

// The first three needs have a target and stop once it is met; Fill has none and uses up the
// remaining places.
enum class Need { Food, Gold, Production, Fill };
using SortFn = std::vector<HexDataProductionInfo> (*)(const std::vector<HexDataProductionInfo>&);

// One pass over the candidates: what it is meant to cover and the order in which hexes are tried.
struct Phase {
  Need need;
  SortFn sort;
};

}  // namespace

// Chooses worked hexes greedily in phases, each taking the best remaining hexes for one need until
// its target is met or the places run out. An early choice is never undone. Custom keeps the
// current selection.
void City::SetManage(CityManageEnum newManage) {
  using U = utils::Utils;
  manage = newManage;
  if (newManage == CityManageEnum::Custom) return;

  std::vector<HexDataProductionInfo> candidates;
  int cityFood = 0, cityProd = 0, cityGold = 0, citySearch = 0;
  for (HexData* h : ownedTerrains) {
    int f = 0, p = 0, g = 0, s = 0;
    h->GetFoodProductionGold(f, p, g, s);
    // The city's own hex is always worked and takes no place, so its yields go into the starting
    // totals instead of the candidate list.
    if (h == cityHexData) {
      cityFood = f;
      cityProd = p;
      cityGold = g;
      citySearch = s;
    } else {
      // Gold is passed before production here, the reverse of the order GetFoodProductionGold
      // fills in.
      candidates.emplace_back(h, f, g, p, s);
    }
  }
  if (candidates.empty()) {
    // The city hex may be null for a city off the grid; GetBaseNumbers skips such an entry.
    workingTerrains = {cityHexData};
    return;
  }
  if (newManage == CityManageEnum::Science) return;

  const BuildingsProductionInfo info = GetBuildingProductionInfo();
  int foodTotal = info.food + cityFood;
  int goldTotal = info.gold + cityGold;
  int prodTotal = info.production + cityProd;
  // Two food are wanted per point of size, and trade shifts the target: size 4 with 3 food coming
  // in needs 5, with 2 going out it needs 10.
  const int foodTarget = 2 * size - foodComm;
  // Uses the maintenance from the last UpdateNumbers, so a building added since then is not yet
  // counted.
  const int goldTarget = goldMaintenance - goldComm;
  // Production has a target only when trade gives away more than it brings: -3 asks for 3, and
  // zero or more lets the phase be skipped.
  const int prodTarget = prodComm < 0 ? -prodComm : 0;

  std::vector<Phase> phases;
  switch (newManage) {
    case CityManageEnum::Expansion:
      phases = {{Need::Food, &U::SortDescendingFoodGoldProd},
                {Need::Gold, &U::SortDescendingGoldFoodProd},
                {Need::Production, &U::SortDescendingProdFoodGold},
                {Need::Fill, &U::SortDescendingFoodGoldProd}};
      break;
    case CityManageEnum::Production:
      phases = {{Need::Food, &U::SortDescendingFoodProdGold},
                {Need::Production, &U::SortDescendingProdFoodGold},
                {Need::Fill, &U::SortDescendingProdFoodGold}};
      break;
    case CityManageEnum::Balanced:
      phases = {{Need::Food, &U::SortDescendingFoodGoldProd},
                {Need::Gold, &U::SortDescendingGoldProdFood},
                {Need::Production, &U::SortDescendingProdGoldFood},
                {Need::Fill, &U::SortDescendingProdGoldFood}};
      break;
    case CityManageEnum::Gold:
      phases = {{Need::Food, &U::SortDescendingFoodGoldProd},
                {Need::Production, &U::SortDescendingProdFoodGold},
                {Need::Fill, &U::SortDescendingGoldFoodProd}};
      break;
    default:
      return;
  }

  std::vector<HexData*> chosen;
  auto isChosen = [&](HexData* h) { return std::find(chosen.begin(), chosen.end(), h) != chosen.end(); };
  for (const Phase& phase : phases) {
    if (phase.need == Need::Production && prodTarget <= 0) continue;
    const std::vector<HexDataProductionInfo> list = phase.sort(candidates);
    for (const HexDataProductionInfo& c : list) {
      // There is one place per point of size besides the city hex, so a city of size 3 works up to
      // 4 hexes.
      if (static_cast<int>(chosen.size()) >= size) break;
      // Tested again before each pick, as every pick raises all three totals. With a food target
      // of 6, a start of 2 and hexes of 3, 2 and 1 food, the first two are taken (5, then 7) and
      // the third is left for a later phase.
      const bool stillNeeded = phase.need == Need::Fill ||
                               (phase.need == Need::Food && foodTotal < foodTarget) ||
                               (phase.need == Need::Gold && goldTotal < goldTarget) ||
                               (phase.need == Need::Production && prodTotal < prodTarget);
      if (!stillNeeded) break;
      // A hex taken in an earlier phase is still in the candidate list and must not be worked
      // twice.
      if (isChosen(c.hex)) continue;
      chosen.push_back(c.hex);
      foodTotal += c.food;
      goldTotal += c.gold;
      prodTotal += c.prod;
    }
  }
  (void)citySearch;
  workingTerrains = {cityHexData};
  workingTerrains.insert(workingTerrains.end(), chosen.begin(), chosen.end());
}

// Records the trade for this city only; the partner needs its own call. The pointer is kept, so
// the exchange must outlive its place in the list.
void City::AddCommercialExchange(CommercialExchange* comm) {
  if (!comm) return;
  commExchanges.push_back(comm);
  const bool fromHere = comm->fromCity.city == this;
  const CommercialExchangeSide& own = fromHere ? comm->fromCity : comm->toCity;
  const CommercialExchangeSide& other = fromHere ? comm->toCity : comm->fromCity;
  // The net is what the partner gives minus what this city gives: receiving 5 gold for 3 adds 2.
  foodComm += other.food - own.food;
  prodComm += other.production - own.production;
  goldComm += other.gold - own.gold;
  searchComm += other.search - own.search;
  resourcesAvailable.insert(resourcesAvailable.end(), other.resources.begin(), other.resources.end());
  UpdateNumbers();
}

// Reverses AddCommercialExchange by recomputing the same differences, so the exchange must have
// been added before and its amounts must not have changed since.
void City::RemoveCommercialExchange(CommercialExchange* comm) {
  if (!comm) return;
  const bool fromHere = comm->fromCity.city == this;
  const CommercialExchangeSide& own = fromHere ? comm->fromCity : comm->toCity;
  const CommercialExchangeSide& other = fromHere ? comm->toCity : comm->fromCity;
  foodComm -= other.food - own.food;
  prodComm -= other.production - own.production;
  goldComm -= other.gold - own.gold;
  searchComm -= other.search - own.search;
  // Erases one entry per listed resource, so the same resource received through another trade
  // stays available.
  for (ResourceTypeEnum r : other.resources) {
    auto it = std::find(resourcesAvailable.begin(), resourcesAvailable.end(), r);
    if (it != resourcesAvailable.end()) resourcesAvailable.erase(it);
  }
  auto it = std::find(commExchanges.begin(), commExchanges.end(), comm);
  if (it != commExchanges.end()) commExchanges.erase(it);
  UpdateNumbers();
}

CommercialExchange* City::GetCommercialExchange(const City* city) const {
  // Either side may match. This city is itself a side of its trades, so asking for its own pointer
  // returns the first one.
  for (CommercialExchange* comm : commExchanges)
    if (comm->fromCity.city == city || comm->toCity.city == city) return comm;
  return nullptr;
}

float City::GetSpyDefenseLevel() const {
  // The defenders are the owner's own spies; counting whoever plays on this device would let
  // an attacker's spies defend the city and differ between the devices of a party.
  int defenders = 0;
  if (owner) {
    auto it = spies.find(owner->UserId());
    if (it != spies.end()) defenders = static_cast<int>(it->second.size());
  }
  // Size makes a city harder to guard: spy defense 3, size 4 and two defenders give 30 - 12 + 10 =
  // 28. Negative results become 0, so a weak defense never adds to the attacking power.
  const float level = 10.0f * spyDefense - 3.0f * size + 5.0f * defenders;
  return level > 0.0f ? level : 0.0f;
}

float City::GetSpyPowerLevel(const Player* player) const {
  if (!player) return 0.0f;
  auto it = spies.find(player->UserId());
  if (it == spies.end() || it->second.empty()) return 0.0f;
  // Each spy brings 12.5 points against the defense level: five spies against 28 leave 62.5 - 28 =
  // 34.5.
  const float power = 12.5f * static_cast<float>(it->second.size()) - GetSpyDefenseLevel();
  return std::clamp(power, 0.0f, 100.0f);
}

int City::TurnsRequiredForSpies(const Player* player) const {
  const float power = GetSpyPowerLevel(player);
  // More power shortens the mission, from 12 turns just above zero to 4 at 100. A power of 34.5
  // gives 2.76, cut to 2, so 10 turns. Without any power the answer is 100000, far outside that
  // range.
  if (power > 0.0f) return 12 - static_cast<int>(power / 100.0f * 8.0f);
  return 100000;
}

}  // namespace tarnwick::shared::game
