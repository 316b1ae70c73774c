#pragma once
// The fields of a city that saved games and network records carry, listed once. The saved
// game's city line holds those on the line in this order; a network record holds those with an
// element, in the order of their rank, among the lists it writes itself; an update from the
// device that plays the city takes those marked so.
#include <optional>
#include <string>
#include <type_traits>

#include "model/GameEnums.h"
#include "model/HexPoint.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/RecordFields.h"

namespace tarnwick::shared::game {

// A city as plain values; what is in construction is its kind.
struct CityValues {
  int id = 0;
  HexPoint position;
  std::optional<BuildingTypeEnum> building;
  ui::ConstructTypeEnum constructType = ui::ConstructTypeEnum::Nothing;
  bool hasCoast = false;
  int hp = 0;
  bool isAttacked = false;
  bool isCapital = false;
  std::string name;
  int nbCityExpansions = 0;
  int totalProduction = 0;
  int totalFood = 0;
  int totalCulture = 0;
  int size = 0;
  std::optional<UnitTypeEnum> unit;
  ui::CityManageEnum manage = ui::CityManageEnum::Custom;
  // Kept by the saved game after the tutorial flags; none: as a new city of its size.
  std::optional<int> hpMax;
  int defense = 0;  // sent only: a loaded city works it out from its buildings
  bool operator==(const CityValues&) const = default;
};

// The network record's elements that the record writes itself, by their places.
namespace city_elements {
inline constexpr int kOwner = 2, kQueue = 14, kUnits = 15, kResources = 16, kTerrains = 18, kBuildings = 19,
                     kTrades = 20, kCount = 21;
}

// Uses of a city field beyond RecordField's.
inline constexpr unsigned kMadeWith = 16;        // a loaded city is made with it
inline constexpr unsigned kAfterBuildings = 32;  // a loaded city takes it once its buildings stand
inline constexpr unsigned kSentOnly = 64;        // no saved game holds it

// Calls v(field, value of `values`, getter from a City, setter on a City or NoSetter) for each
// field; `values` is a CityValues (or a record made of one), const or not.
template <class Values, class V>
requires std::is_base_of_v<CityValues, std::remove_const_t<Values>>
void VisitFields(Values& r, V&& v) {
  using F = RecordField;
  const NoSetter none;
  v(F{"city id", "Id", 0}, r.id, [](const City& c) { return c.id; }, [](City& c, int x) { c.id = x; });
  v(F{"city position", "Position", 4}, r.position, [](const City& c) { return c.position; }, none);
  v(F{"building in construction", "BuildingInConstruction", 12}, r.building,
    [](const City& c) {
      return c.buildingInConstruction ? std::optional(c.buildingInConstruction->type) : std::nullopt;
    },
    none);
  v(F{"construction kind", "ConstructionType", 11}, r.constructType,
    [](const City& c) { return c.constructType(); }, [](City& c, ui::ConstructTypeEnum x) { c.constructType(x); });
  v(F{"coast"}, r.hasCoast, [](const City& c) { return c.hasCoast; }, none);
  v(F{"hit points", "HP", 5, F::kUpdated | kAfterBuildings}, r.hp, [](const City& c) { return c.hp(); },
    [](City& c, int x) { c.hp(x); });
  v(F{"attacked"}, r.isAttacked, [](const City& c) { return c.isAttacked; },
    [](City& c, bool x) { c.isAttacked = x; });
  v(F{"capital"}, r.isCapital, [](const City& c) { return c.isCapital; }, [](City& c, bool x) { c.isCapital = x; });
  v(F{"city name", "Name", 1, F::kCData | F::kUpdated | kMadeWith}, r.name, [](const City& c) { return c.name(); },
    [](City& c, const std::string& x) { c.name(x); });
  v(F{"expansions"}, r.nbCityExpansions, [](const City& c) { return c.nbCityExpansions; },
    [](City& c, int x) { c.nbCityExpansions = x; });
  v(F{"total production", "Production", 9, F::kUpdated}, r.totalProduction, [](const City& c) { return c.totalProduction; },
    [](City& c, int x) { c.totalProduction = x; });
  v(F{"total food", "Food", 8, F::kUpdated}, r.totalFood, [](const City& c) { return c.totalFood; },
    [](City& c, int x) { c.totalFood = x; });
  v(F{"total culture", "Culture", 10, F::kUpdated}, r.totalCulture, [](const City& c) { return c.totalCulture; },
    [](City& c, int x) { c.totalCulture = x; });
  v(F{"size", "Size", 3, kMadeWith}, r.size, [](const City& c) { return c.size; }, [](City& c, int x) { c.size = x; });
  v(F{"unit in construction", "UnitInConstruction", 13}, r.unit,
    [](const City& c) { return c.unitInConstruction ? std::optional(c.unitInConstruction->type) : std::nullopt; },
    none);
  v(F{"management", "Manage", 17, F::kLineTail | F::kUpdated}, r.manage, [](const City& c) { return c.manage; },
    [](City& c, ui::CityManageEnum x) { c.manage = x; });
  v(F{"maximum hit points", "HPMax", 6, F::kNotOnLine | F::kUpdated | kAfterBuildings}, r.hpMax,
    [](const City& c) { return std::optional(c.hpMax()); },
    [](City& c, const std::optional<int>& x) {
      if (x) c.hpMax(*x);
    });
  v(F{"defence", "Defense", 7, F::kNotOnLine | F::kUpdated | kSentOnly}, r.defense, [](const City& c) { return c.defense(); },
    [](City& c, int x) { c.defense(x); });
}

inline CityValues ValuesOf(const City& city) { return ValuesOf<CityValues>(city); }

}  // namespace tarnwick::shared::game
