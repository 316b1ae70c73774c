/*
 * Puts buildings into a city and takes them out, keeping in step the values that depend on them:
 * defence, hit points, unit bonuses, the lists of unique buildings and the lists of types still on
 * offer. AddBuilding and DeleteBuilding change the city first, then its owner and the session, and
 * recompute yields near the end. GetAvailableBuildings reads those same lists to tell what a city
 * may build. Scene models go through RulesHooks, either as a building is added or later through
 * AddBuildingsObject.
 */
#include <algorithm>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"

namespace tarnwick::shared::game {

using hex::HexWorld;
using vardo::Global;
using vardo::Session;

namespace {

// Matches by kind rather than by pointer, so another type object of the same kind goes too. Null
// entries stay.
void RemoveKind(std::vector<std::shared_ptr<BuildingType>>& list, BuildingTypeEnum kind) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& b) { return b && b->type == kind; }),
             list.end());
}

// The running world's parameters win over the session's. The result can be null, so callers must
// test it.
hex::HexWorldParam* WorldParam() {
  if (HexWorld::instance && HexWorld::instance->worldParam) return HexWorld::instance->worldParam.get();
  return Session().worldParam.get();
}

// A unique building can affect the whole civilization, so each of the owner's cities is
// recomputed. The changed city may not be in the owner's list, and is then updated separately.
void UpdateAfterChange(City& city, const BuildingType& type) {
  if ((type.isUniqueInCivilization || type.isUniqueInWorld) && city.owner) {
    for (const auto& c : city.owner->cities) c->UpdateNumbers();
    if (std::none_of(city.owner->cities.begin(), city.owner->cities.end(),
                     [&](const auto& c) { return c.get() == &city; }))
      city.UpdateNumbers();
  } else {
    city.UpdateNumbers();
  }
}

}  // namespace

// Does nothing for a null building, one without a type, or a kind the city already has. The method
// can call itself through giveFree, so a free building brings its own defence, hit points and
// bonuses. The nesting stops after one level, because none of the kinds given away gives another.
void City::AddBuilding(std::shared_ptr<Building> building) {
  using B = BuildingTypeEnum;
  if (!building || !building->type) return;
  const std::shared_ptr<BuildingType> type = building->type;
  if (HasBuilding(type->type)) return;
  building->city = this;
  // Stored before the effects below, so that nested calls and the recomputing of yields find the
  // building in place.
  buildings.push_back(building);
  spyDefense += type->spyDefense;

  auto giveFree = [&](B kind) {
    if (HasBuilding(kind) || !GameData::instance) return;
    if (auto row = GameData::instance->GetBuildingType(kind))
      AddBuilding(std::make_shared<Building>(this, row));
  };
  const CivilizationEnum civ =
      owner && owner->civilization ? owner->civilization->race : CivilizationEnum::None;
  switch (type->type) {
    case B::Walls:
    case B::Castle:
    case B::Mughal_Fort:
      // The type's hit points go onto both the current and the maximum value; DeleteBuilding takes
      // the same amount off both.
      hp(_hp + type->hp);
      hpMax(_hpMax + type->hp);
      break;
    case B::WW_Great_Lighthouse:
      giveFree(B::Lighthouse);
      break;
    case B::WW_Great_Wall:
      giveFree(B::Walls);
      break;
    case B::WW_Hanging_Gardens:
      giveFree(civ == CivilizationEnum::Indonesian ? B::Candi : B::Garden);
      break;
    case B::WW_Hagia_Sophia:
      giveFree(civ == CivilizationEnum::Egyptian ? B::BurialTomb : B::Temple);
      break;
    case B::WW_Himeji_Castle:
      giveFree(civ == CivilizationEnum::Indian ? B::Mughal_Fort : B::Castle);
      break;
    case B::WW_Forbidden_Palace:
      // Reaches the cities the owner has at this moment. The value divides city size in
      // CreateFromNet's formula for happy, so a larger one means less unhappiness: at size 12,
      // going from 4 to 6 turns -3 into -2.
      if (owner)
        for (const auto& c : owner->cities) c->cityHappinessChange += 2;
      break;
    case B::WW_Hubble_Telescope:
      // Runs only while fog is still on. Players who had not met move from Unknown to None, and
      // each diplomacy list is copied first because SetDiplomacy may change the original during
      // the loop.
      if (hex::HexWorldParam* param = WorldParam(); param && param->useFogOfWar) {
        param->useFogOfWar = false;
        RulesHooks().HideFogOfWar();
        for (const auto& p : Session().players)
          for (const auto& d : std::vector<std::shared_ptr<PlayerDiplomacy>>(p->diplomacy))
            if (d->player && d->player != p.get() && d->diplomacy == DiplomacyTypeEnum::Unknown)
              p->SetDiplomacy(d->player, DiplomacyTypeEnum::None, false);
      }
      break;
    case B::EnergyShield:
      // Without a scene object there is nothing to attach the shield to; AddBuildingsObject can
      // place it later from the buildings list.
      if (cityObject) RulesHooks().PlaceCityShield(this);
      break;
    default:
      break;
  }

  bonusProductionUnitAir += type->bonusProductionUnitAir;
  bonusProductionUnitLand += type->bonusProductionUnitLand;
  bonusProductionUnitNaval += type->bonusProductionUnitNaval;

  // Once built, the type leaves the owner's offers, so the owner's other cities no longer find it
  // there.
  if (owner && type->isUniqueInCivilization) {
    owner->uniqueBuildings.push_back(building);
    RemoveKind(owner->availableBuildings, type->type);
  }
  if (owner && type->type == B::Palace) {
    isCapital = true;
    // The former capital loses its flag before the pointer moves, which keeps a single capital per
    // owner.
    if (owner->capital && owner->capital != this) owner->capital->isCapital = false;
    owner->capital = this;
  }
  // A world wonder is recorded for both the owner and the session, then withdrawn from every
  // player. Rival cities building it fall back to Nothing, and the search stops at the first such
  // city of each player.
  if (owner && type->isUniqueInWorld) {
    owner->uniqueBuildings.push_back(building);
    Session().uniqueBuildings.push_back(type);
    for (const auto& p : Session().players) {
      for (const auto& c : p->cities) {
        if (c.get() == this) continue;
        if (c->constructType() == ConstructTypeEnum::Building && c->buildingInConstruction &&
            c->buildingInConstruction->type == type->type) {
          c->buildingInConstruction = nullptr;
          c->constructType(ConstructTypeEnum::Nothing);  // its production is kept
          break;
        }
      }
      RemoveKind(p->availableBuildings, type->type);
    }
  }
  UpdateAfterChange(*this, *type);

  if (type->isWeapon) {
    // The size before the push is the new weapon's slot, so slots 0 to 4 get a model. A sixth
    // weapon is still recorded below, but not drawn.
    if (cityObject && weapons.size() <= 4 && !type->sceneObjectPath.empty())
      PlaceWeapon(static_cast<int>(weapons.size()), building.get());
    weapons.push_back(building);
  }
}

void City::DeleteBuilding(const std::shared_ptr<Building>& b) {
  using B = BuildingTypeEnum;
  auto it = std::find(buildings.begin(), buildings.end(), b);
  if (it == buildings.end() || !b->type) return;
  // The argument may refer to an element of the very list that is about to shrink. This copy keeps
  // the building and its type alive until the method ends.
  const std::shared_ptr<Building> keep = b;
  buildings.erase(it);
  const BuildingType& type = *keep->type;
  spyDefense -= type.spyDefense;
  if (type.type == B::Walls || type.type == B::Castle || type.type == B::Mughal_Fort) {
    hpMax(_hpMax - type.hp);
    hp(_hp - type.hp);
  }
  bonusProductionUnitAir -= type.bonusProductionUnitAir;
  bonusProductionUnitLand -= type.bonusProductionUnitLand;
  bonusProductionUnitNaval -= type.bonusProductionUnitNaval;

  auto dropUnique = [&](Player* p) {
    auto& list = p->uniqueBuildings;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  };
  // A type is offered once: a second entry would list the building twice.
  auto offer = [&](Player* p) {
    auto& list = p->availableBuildings;
    if (std::none_of(list.begin(), list.end(), [&](const auto& t) { return t && t->type == type.type; }))
      list.push_back(keep->type);
  };
  if (owner && type.isUniqueInCivilization) {
    dropUnique(owner);
    offer(owner);
  }
  if (owner && type.isUniqueInWorld) {
    dropUnique(owner);
    // The session's record is removed by kind, and then all players are offered the wonder again,
    // mirroring its withdrawal in AddBuilding.
    auto& world = Session().uniqueBuildings;
    auto w =
        std::find_if(world.begin(), world.end(), [&](const auto& t) { return t && t->type == type.type; });
    if (w != world.end()) world.erase(w);
    for (const auto& p : Session().players) offer(p.get());
  }
  UpdateAfterChange(*this, type);
}

std::vector<std::shared_ptr<BuildingType>> City::GetAvailableBuildings() {
  using B = BuildingTypeEnum;
  std::vector<std::shared_ptr<BuildingType>> result;
  if (!owner) return result;
  const bool forUser = owner == Session().userPlayer;
  auto territoryHas = [&](auto pred) {
    return std::any_of(ownedTerrains.begin(), ownedTerrains.end(), pred);
  };
  for (const auto& t : owner->availableBuildings) {
    if (!t) continue;
    // The flag sits on a type object shared between cities, so it is reset before the checks and
    // describes the city that asked last.
    t->isAvailableForCity = true;
    const bool built = std::any_of(owner->uniqueBuildings.begin(), owner->uniqueBuildings.end(),
                                   [&](const auto& u) { return u->type == t; });
    if (built || HasBuilding(t->type)) continue;

    bool ok = true;
    if (t->buildingRequired != B::None && !HasBuildingOrReplacement(t->buildingRequired)) ok = false;
    // One of the listed resources is enough: a type naming two is allowed when the city has
    // either.
    if (!t->resourcesRequired.empty() &&
        std::none_of(t->resourcesRequired.begin(), t->resourcesRequired.end(), [&](ResourceTypeEnum r) {
          return std::find(resourcesAvailable.begin(), resourcesAvailable.end(), r) !=
                 resourcesAvailable.end();
        }))
      ok = false;
    // Any owned hex counts here, whether or not it is being worked.
    if (t->terrainImprovementRequired != TerrainImprovementTypeEnum::None && !territoryHas([&](HexData* h) {
          return h->terrainImprovement && h->terrainImprovement->type == t->terrainImprovementRequired;
        }))
      ok = false;

    switch (t->type) {
      case B::Lighthouse:
      case B::Harbor:
      case B::Seaport:
      case B::WW_Great_Lighthouse:
        if (!hasCoast) continue;  // left out for everyone
        break;
      case B::Observatory:
        if (!territoryHas([](HexData* h) { return h->biome == hex::BiomeEnum::Mountain; })) ok = false;
        break;
      case B::Solar_Plant:
      case B::WW_Pyramids:
        if (!territoryHas([](HexData* h) { return h->biome == hex::BiomeEnum::Desert; })) ok = false;
        break;
      case B::U_Ironworks:
        // Looks at all of the owner's cities, not just this one: a single city without a Workshop
        // blocks it.
        if (!std::all_of(owner->cities.begin(), owner->cities.end(),
                         [](const auto& c) { return c->HasBuilding(B::Workshop); }))
          ok = false;
        break;
      default:
        break;
    }
    // A type that fails a check is still handed over, with the verdict in ok and whether the human
    // player owns the city.
    ListForCity(result, t, ok, forUser);
  }
  return result;
}

void City::PlaceWeapon(int index, Building* building) {
  if (!building || !building->type || building->type->sceneObjectPath.empty()) return;
  RulesHooks().PlaceWeapon(this, index, building);
}

// Rebuilds the models from the buildings list, for a city whose buildings were added without a
// scene object. Weapon slots follow the order of that list.
void City::AddBuildingsObject() {
  int index = 0;
  for (const auto& b : buildings) {
    if (!b->type) continue;
    if (b->type->type == BuildingTypeEnum::EnergyShield) RulesHooks().PlaceCityShield(this);
    if (b->type->isWeapon) {
      // Every weapon building up to the fifth gets its model, however the city was made.
      if (index <= 4) PlaceWeapon(index, b.get());
      ++index;
    }
  }
}

}  // namespace tarnwick::shared::game
