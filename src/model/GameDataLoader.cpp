// The data tables are JSON files of the resources folder, one array of rows per table.
// nlohmann-json compiles slowly, so it is used in this file only.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "model/GameData.h"

namespace tarnwick::shared::game {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Lets Read recognise a list field at compile time; the specialization below matches std::vector
// of whatever element type.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Reads the fields of one row; every key must name a field, so a misspelt key is an error.
class RowReader {
 public:
  // Only a reference to the row is kept, so the JSON document must outlive the reader. The check
  // here means that the other methods can rely on an object.
  RowReader(const json& row, std::string where) : row_(row), where_(std::move(where)) {
    if (!row_.is_object()) Fail("a row must be an object");
  }

  // An absent key is not an error: the field keeps the default of its record.
  template <class T>
  void Field(const char* name, T& out) {
    // Noted even when the key is absent; Finish compares the row's keys with this set.
    seen_.insert(name);
    auto it = row_.find(name);
    if (it == row_.end()) return;
    Read(*it, out, name);
  }

  // Reads a list of records, where Field reads plain values. Each element gets its own reader, so
  // an unknown key inside an element is caught as well.
  template <class Rec>
  void Nested(const char* name, std::vector<Rec>& out, void (*readRow)(RowReader&, Rec&)) {
    seen_.insert(name);
    auto it = row_.find(name);
    if (it == row_.end()) return;
    if (!it->is_array()) Fail(std::string(name) + " must be a list");
    int i = 0;
    for (const json& e : *it) {
      // The element's place extends that of the row, as in "units.json: row 3 abilities[1]", with
      // both counts starting at 0.
      RowReader sub(e, where_ + " " + name + "[" + std::to_string(i++) + "]");
      Rec rec;
      readRow(sub, rec);
      // Has to follow readRow, since before it no key has been noted and each one would look
      // unknown.
      sub.Finish();
      out.push_back(std::move(rec));
    }
  }

  // Call it after the last Field or Nested; a key read later would be reported as unknown.
  void Finish() const {
    for (auto it = row_.begin(); it != row_.end(); ++it)
      if (!seen_.count(it.key())) Fail("unknown field " + it.key());
  }

  // Being marked noreturn, it ends the checks below without a return after each call.
  [[noreturn]] void Fail(const std::string& what) const { throw GameDataError(where_ + ": " + what); }

 private:
  // The branch is chosen at compile time from the field's type, and the JSON value must then have
  // the matching kind; nothing is converted from text.
  template <class T>
  void Read(const json& v, T& out, const std::string& name) {
    // Bool is tested before the integers because it counts as an integral type too. A 0 or 1 in
    // the file is rejected for such a field.
    if constexpr (std::is_same_v<T, bool>) {
      if (!v.is_boolean()) Fail(name + " must be true or false");
      out = v.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
      if (!v.is_string()) Fail(name + " must be a member name");
      // Parse is found through the enumeration's namespace and wants the exact member name,
      // including case.
      if (!Parse(v.get<std::string>(), out)) Fail("unknown name " + v.get<std::string>() + " in " + name);
    } else if constexpr (std::is_integral_v<T>) {
      // A number written as 2.0 is held as floating point and is refused here.
      if (!v.is_number_integer()) Fail(name + " must be an integer");
      out = v.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
      // Whole numbers are accepted for a floating-point field, so 1 and 1.0 both work.
      if (!v.is_number()) Fail(name + " must be a number");
      out = v.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!v.is_string()) Fail(name + " must be a text");
      out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec2>) {
      constexpr int n = std::is_same_v<T, glm::vec3> ? 3 : 2;
      // The length must fit exactly: a list of 2 numbers is refused for a vec3, with no filling
      // up.
      if (!v.is_array() || static_cast<int>(v.size()) != n)
        Fail(name + " must be a list of " + std::to_string(n) + " numbers");
      for (int i = 0; i < n; ++i) {
        if (!v[static_cast<size_t>(i)].is_number()) Fail(name + " must hold numbers");
        out[i] = v[static_cast<size_t>(i)].template get<float>();
      }
    } else if constexpr (IsVector<T>::value) {
      if (!v.is_array()) Fail(name + " must be a list");
      // The list in the file replaces a default list. Elements go through Read again, so a list of
      // enumeration members gets the same name check as a single one.
      out.clear();
      for (const json& e : v) {
        typename T::value_type item{};
        Read(e, item, name);
        out.push_back(item);
      }
    } else {
      // The condition depends on T, so it fails only when this branch is really used: a record
      // field of a type without a branch stops the build.
      static_assert(sizeof(T) == 0, "no reader for this field type");
    }
  }

  // Borrowed from the parsed document, which LoadTable keeps until its rows are done.
  const json& row_;
  std::string where_;
  // The names asked for so far, whether or not the row has them.
  std::set<std::string> seen_;
};

// Shared by units and unit grades, so a new ability field is accepted in both tables at once.
void ReadAbility(RowReader& r, UnitAbility& a) {
  r.Field("name", a.name);
  r.Field("abilityType", a.abilityType);
  r.Field("attackBonus", a.attackBonus);
  r.Field("defenseBonus", a.defenseBonus);
  r.Field("hpBonus", a.hpBonus);
  r.Field("mpBonus", a.mpBonus);
  r.Field("againstCombatType", a.againstCombatType);
  r.Field("againstDimension", a.againstDimension);
  r.Field("againstUnitType", a.againstUnitType);
  r.Field("attackBonusIsPercent", a.attackBonusIsPercent);
  r.Field("defenseBonusIsPercent", a.defenseBonusIsPercent);
  r.Field("hpBonusIsPercent", a.hpBonusIsPercent);
  // The key must be written exactly this way in the JSON; Finish rejects another spelling as an
  // unknown field.
  r.Field("mpBonusIsPerent", a.mpBonusIsPerent);
  r.Field("value", a.value);
  r.Field("valueIsPercent", a.valueIsPercent);
}

// A new field of UnitType needs a line here before units.json may use it. The order of the lines
// has no effect on the result, only on which error is met first.
void ReadUnit(RowReader& r, UnitType& u) {
  r.Field("name", u.name);
  r.Field("type", u.type);
  r.Field("icon", u.icon);
  r.Field("unitObjectPath", u.unitObjectPath);
  r.Field("attack", u.attack);
  r.Field("defense", u.defense);
  r.Field("hp", u.hp);
  r.Field("mp", u.mp);
  r.Field("cost", u.cost);
  r.Field("distanceVisibility", u.distanceVisibility);
  r.Field("rangedAttack", u.rangedAttack);
  r.Field("rangedAttackDistance", u.rangedAttackDistance);
  r.Field("actions", u.actions);
  // Abilities are records, not plain values, so they go through Nested with their own reader.
  r.Nested("abilities", u.abilities, &ReadAbility);
  r.Field("dimension", u.dimension);
  r.Field("combatType", u.combatType);
  r.Field("scale", u.scale);
  r.Field("idleAnimation", u.idleAnimation);
  r.Field("moveAnimation", u.moveAnimation);
  r.Field("attackAnimation", u.attackAnimation);
  r.Field("defendAnimation", u.defendAnimation);
  r.Field("workAnimation", u.workAnimation);
  r.Field("chargeBeforeAttackAnimation", u.chargeBeforeAttackAnimation);
  r.Field("deathAnimation", u.deathAnimation);
  r.Field("hitAnimation", u.hitAnimation);
  r.Field("useAnimationController", u.useAnimationController);
  r.Field("buildingRequired", u.buildingRequired);
  r.Field("resourceRequired", u.resourceRequired);
  r.Field("baseRotation", u.baseRotation);
  r.Field("transportCapacity", u.transportCapacity);
  r.Field("transportUnitTypes", u.transportUnitTypes);
  r.Field("transportUnitDimensions", u.transportUnitDimensions);
  r.Field("explosionType", u.explosionType);
  r.Field("weaponType", u.weaponType);
  r.Field("nbWeaponLaunched", u.nbWeaponLaunched);
  r.Field("moveSound", u.moveSound);
  r.Field("realIcon", u.realIcon);
  r.Field("upgradeUnit", u.upgradeUnit);
  r.Field("symbol", u.symbol);
}

// Reads one building without looking at other tables; whether the buildings and units it names fit
// together is left to the checks that run after loading.
void ReadBuilding(RowReader& r, BuildingType& b) {
  r.Field("name", b.name);
  r.Field("type", b.type);
  r.Field("sceneObjectPath", b.sceneObjectPath);
  r.Field("constructionCost", b.constructionCost);
  r.Field("gold", b.gold);
  r.Field("search", b.search);
  r.Field("production", b.production);
  r.Field("food", b.food);
  r.Field("happy", b.happy);
  r.Field("defense", b.defense);
  r.Field("culture", b.culture);
  r.Field("maintenanceCost", b.maintenanceCost);
  r.Field("hp", b.hp);
  r.Field("spyDefense", b.spyDefense);
  r.Field("expPoint", b.expPoint);
  r.Field("expUnitCombat", b.expUnitCombat);
  r.Field("expUnitDimension", b.expUnitDimension);
  r.Field("expUnitType", b.expUnitType);
  r.Field("resourcesRequired", b.resourcesRequired);
  r.Field("goldIsPercent", b.goldIsPercent);
  r.Field("searchIsPercent", b.searchIsPercent);
  r.Field("productionIsPercent", b.productionIsPercent);
  r.Field("foodIsPercent", b.foodIsPercent);
  r.Field("happyIsPercent", b.happyIsPercent);
  r.Field("defenseIsPercent", b.defenseIsPercent);
  r.Field("cultureIsPercent", b.cultureIsPercent);
  r.Field("hpIsPercent", b.hpIsPercent);
  r.Field("isUniqueInCivilization", b.isUniqueInCivilization);
  r.Field("isUniqueInWorld", b.isUniqueInWorld);
  r.Field("buildingRequired", b.buildingRequired);
  r.Field("terrainImprovementRequired", b.terrainImprovementRequired);
  r.Field("special", b.special);
  r.Field("icon", b.icon);
  r.Field("bonusProductionUnitLand", b.bonusProductionUnitLand);
  r.Field("bonusProductionUnitNaval", b.bonusProductionUnitNaval);
  r.Field("bonusProductionUnitAir", b.bonusProductionUnitAir);
  r.Field("isOnlyForCivilization", b.isOnlyForCivilization);
  r.Field("forCivilization", b.forCivilization);
  // Must be something other than None for a building that a civilization lists as unique;
  // CheckCivilizations enforces it.
  r.Field("replaceBuilding", b.replaceBuilding);
  r.Field("category", b.category);
  r.Field("explosionType", b.explosionType);
  r.Field("weaponType", b.weaponType);
  r.Field("nbWeaponLaunched", b.nbWeaponLaunched);
  r.Field("attack", b.attack);
  r.Field("isWeapon", b.isWeapon);
}

void ReadTechnology(RowReader& r, TechnologyType& t) {
  r.Field("name", t.name);
  r.Field("type", t.type);
  r.Field("cost", t.cost);
  // The file states both directions of a link, here and in requiredTechs, and CheckTechnologies
  // demands that they agree.
  r.Field("leadsTo", t.leadsTo);
  r.Field("units", t.units);
  r.Field("buildings", t.buildings);
  r.Field("improvements", t.improvements);
  r.Field("requiredTechs", t.requiredTechs);
  r.Field("civilizationAge", t.civilizationAge);
  r.Field("icon", t.icon);
  r.Field("resourceRevealed", t.resourceRevealed);
  r.Field("category", t.category);
  r.Field("techTreePos", t.techTreePos);
}

// These rows are the improvements found by type; those tied to a resource are read by
// ReadResourceImprovement and converted later.
void ReadTerrainImprovement(RowReader& r, TerrainImprovementType& t) {
  r.Field("name", t.name);
  r.Field("type", t.type);
  r.Field("icon", t.icon);
  r.Field("food", t.food);
  r.Field("production", t.production);
  r.Field("gold", t.gold);
  r.Field("search", t.search);
  r.Field("sceneObject", t.sceneObject);
  r.Field("randomRotation", t.randomRotation);
  r.Field("scale", t.scale);
}

void ReadUrbanImprovement(RowReader& r, UrbanImprovementType& t) {
  r.Field("name", t.name);
  r.Field("type", t.type);
  r.Field("icon", t.icon);
  r.Field("food", t.food);
  r.Field("production", t.production);
  r.Field("gold", t.gold);
  r.Field("search", t.search);
  r.Field("goldMaintenance", t.goldMaintenance);
  // CheckUrbanRatios accepts 1 to 10 only, so a row that leaves this out depends on the record's
  // default lying in that range.
  r.Field("ratio", t.ratio);
}

// Has no icon or scale of its own; ToTerrainImprovementType supplies a scale of 1 and random
// rotation.
void ReadResourceImprovement(RowReader& r, ResourceImprovement& t) {
  r.Field("name", t.name);
  r.Field("improvement", t.improvement);
  r.Field("production", t.production);
  r.Field("food", t.food);
  r.Field("gold", t.gold);
  r.Field("search", t.search);
}

void ReadResource(RowReader& r, Resource& t) {
  r.Field("name", t.name);
  r.Field("resourceType", t.resourceType);
  r.Field("icon", t.icon);
  r.Field("mapObject", t.mapObject);
  r.Field("randomRotation", t.randomRotation);
  r.Nested("improvements", t.improvements, &ReadResourceImprovement);
  // Counts only until InitResourceRarity runs, which replaces it with the weight from the world
  // parameters or 50.
  r.Field("rarity", t.rarity);
}

// The cumulative resourceRarity list is not read: InitResourceRarity computes it, and a key of
// that name in the file is rejected.
void ReadTerrainResources(RowReader& r, TerrainResources& t) {
  r.Field("name", t.name);
  r.Field("biome", t.biome);
  r.Field("resources", t.resources);
  r.Field("improvements", t.improvements);
  r.Field("BonusDefensePercent", t.BonusDefensePercent);
}

void ReadCitySize(RowReader& r, CitySize& c) {
  // The smallest city size for which this model is used; GetCityFromAge takes the last entry that
  // the city reaches.
  r.Field("size", c.size);
  r.Field("cityObject", c.cityObject);
  r.Field("position", c.position);
  r.Field("rotation", c.rotation);
  r.Field("scale", c.scale);
  r.Field("icon", c.icon);
}

void ReadAge(RowReader& r, CivilizationAge& a) {
  r.Field("name", a.name);
  // Kept in file order, which must ascend by size.
  r.Nested("cities", a.cities, &ReadCitySize);
  r.Field("age", a.age);
}

void ReadUnitAction(RowReader& r, UnitAction& a) {
  r.Field("name", a.name);
  r.Field("icon", a.icon);
  r.Field("displayName", a.displayName);
  r.Field("action", a.action);
  r.Field("actionObject", a.actionObject);
  r.Field("functionName", a.functionName);
  r.Field("moveCost", a.moveCost);
}

// Serves as the whole reader for tables that have just these two fields and as the first step of
// several larger readers.
template <class Rec>
void ReadNameType(RowReader& r, Rec& t) {
  r.Field("name", t.name);
  r.Field("type", t.type);
}

void ReadNotification(RowReader& r, NotificationType& n) {
  ReadNameType(r, n);
  r.Field("button", n.button);
}

void ReadCivilizationAbility(RowReader& r, CivilizationAbility& a) {
  r.Field("ability", a.ability);
  r.Field("value", a.value);
}

void ReadCivilization(RowReader& r, CivilizationRecord& c) {
  // This key is not among those LoadTable uses as a label, so reading errors in this table give
  // the row number alone.
  r.Field("race", c.race);
  r.Nested("abilities", c.abilities, &ReadCivilizationAbility);
  r.Field("uniqueBuildings", c.uniqueBuildings);
  r.Field("uniqueUnits", c.uniqueUnits);
}

void ReadExplosion(RowReader& r, ExplosionType& e) {
  r.Field("name", e.name);
  r.Field("explosionType", e.explosionType);
  r.Field("explosionObject", e.explosionObject);
  r.Field("repeatTime", e.repeatTime);
  r.Field("randomPosition", e.randomPosition);
  r.Field("scale", e.scale);
  r.Field("sound", e.sound);
}

void ReadWeapon(RowReader& r, WeaponType& w) {
  ReadNameType(r, w);
  r.Field("sceneObject", w.sceneObject);
  r.Field("sound", w.sound);
}

// The translations are not part of the row; LoadTranslations fills them from separate text
// resources.
void ReadAdvisor(RowReader& r, Advisor& a) {
  ReadNameType(r, a);
  r.Field("sprite", a.sprite);
  r.Field("activated", a.activated);
}

void ReadAdvisorEvent(RowReader& r, AdvisorEventType& e) {
  r.Field("name", e.name);
  r.Field("advisor", e.advisor);
  r.Field("eventType", e.eventType);
  r.Field("keyDico", e.keyDico);
  r.Field("techType", e.techType);
  r.Field("unitType", e.unitType);
  r.Field("unitDimension", e.unitDimension);
  r.Field("screenPos", e.screenPos);
  r.Field("arrow", e.arrow);
  r.Field("targetUI", e.targetUI);
  r.Field("sprite", e.sprite);
  r.Field("timeToDisplay", e.timeToDisplay);
  r.Field("blockBackground", e.blockBackground);
  r.Field("checkEveryTurnNumber", e.checkEveryTurnNumber);
  // Names another event of the same advisor. An empty text ends the chain.
  r.Field("nextEvent", e.nextEvent);
}

void ReadUnitSymbol(RowReader& r, UnitSymbol& s) {
  r.Field("name", s.name);
  r.Field("symbol", s.symbol);
  r.Field("material", s.material);
}

void ReadUnitGrade(RowReader& r, UnitGrade& g) {
  r.Field("name", g.name);
  r.Field("icon", g.icon);
  // Uses the same reader as the units' abilities.
  r.Nested("abilities", g.abilities, &ReadAbility);
}

// Reads one file and appends its rows in file order, stopping at the first fault. The order
// matters later, because lookups take the first row that matches.
template <class Rec>
void LoadTable(const fs::path& folder, const char* file, GameData::Table<Rec>& table,
               void (*readRow)(RowReader&, Rec&)) {
  fs::path path = folder / file;
  std::ifstream in(path, std::ios::binary);
  // Each table file is required; a table without rows still needs a file holding an empty list.
  if (!in) throw GameDataError(std::string(file) + ": missing table file");
  json doc;
  try {
    doc = json::parse(in);
  } catch (const json::parse_error& e) {
    // Turned into GameDataError so that the caller has one kind of exception for broken JSON and
    // broken rows, with the file name in front.
    throw GameDataError(std::string(file) + ": not valid JSON: " + e.what());
  }
  if (!doc.is_array()) throw GameDataError(std::string(file) + ": the table must be a list of rows");
  int i = 0;
  for (const json& row : doc) {
    std::string where = std::string(file) + ": row " + std::to_string(i);
    if (row.is_object()) {
      // Finds a readable label for the messages. The first of these keys that holds a text wins: a
      // row with both a type and a name is labelled by its type, and a row with only a name by
      // that. A row that is no object gets no label and is refused by RowReader just below.
      for (const char* keyField :
           {"type", "resourceType", "biome", "age", "action", "explosionType", "symbol", "name"}) {
        auto it = row.find(keyField);
        if (it != row.end() && it->is_string()) {
          where += " (" + it->get<std::string>() + ")";
          break;
        }
      }
    }
    RowReader reader(row, where);
    auto rec = std::make_shared<Rec>();
    readRow(reader, *rec);
    // The row joins the table only after its unknown keys have been ruled out.
    reader.Finish();
    table.push_back(std::move(rec));
    ++i;
  }
}

// Every member of E except those listed must key one row of the table.
template <class E, class Rec, class Key>
void RequireRows(const char* file, const GameData::Table<Rec>& table, Key key,
                 std::initializer_list<E> except = {}) {
  // A set, so several rows with one key pass this check; it looks for missing rows and not for
  // repeated ones.
  std::set<int> present;
  for (const auto& row : table) present.insert(static_cast<int>(key(*row)));
  // Walking the values from 0 to the count works because VARDO_ENUM numbers the members without
  // gaps.
  int n = EnumCount(E{});
  for (int v = 0; v < n; ++v) {
    E e = static_cast<E>(v);
    // Used for None, which stands for no choice and so needs no row.
    if (std::find(except.begin(), except.end(), e) != except.end()) continue;
    if (!present.count(v))
      throw GameDataError(std::string(file) + ": no row for " + std::string(ToString(e)));
  }
}

// A civilization's unique buildings replace buildings of the table, and its units are the table's.
void CheckCivilizations(const GameData& data) {
  const char* file = "civilizations.json";
  for (size_t i = 0; i < data.civilizations.size(); ++i) {
    const CivilizationRecord& c = *data.civilizations[i];
    const std::string where = std::string(file) + ": row " + std::to_string(i) + " (" + std::string(ToString(c.race)) + ")";
    for (BuildingTypeEnum b : c.uniqueBuildings) {
      // RequireRows has already assured a row for each building but None, so what this can still
      // catch is a None in the list.
      const auto it = std::find_if(data.buildingTypes.begin(), data.buildingTypes.end(),
                                   [&](const auto& t) { return t->type == b; });
      if (it == data.buildingTypes.end()) throw GameDataError(where + ": no building " + std::string(ToString(b)));
      // A unique building takes the place of another one, so the one it replaces must be named.
      if ((*it)->replaceBuilding == BuildingTypeEnum::None)
        throw GameDataError(where + ": " + std::string(ToString(b)) + " replaces no building");
    }
    // Units need only a row; unlike the buildings, they are not asked what they replace.
    for (UnitTypeEnum u : c.uniqueUnits)
      if (std::none_of(data.unitTypes.begin(), data.unitTypes.end(), [&](const auto& t) { return t->type == u; }))
        throw GameDataError(where + ": no unit " + std::string(ToString(u)));
  }
}

void CheckTechnologies(const GameData& data) {
  const char* file = "technologies.json";
  std::map<TechnologyTypeEnum, std::shared_ptr<TechnologyType>> byType;
  // With repeated types emplace keeps the first row, the same one that GetTechnologyType would
  // give.
  for (const auto& t : data.technologyTypes) byType.emplace(t->type, t);
  // Requirements and the techs a tech leads to must agree, so the tree reads the same either way.
  for (size_t i = 0; i < data.technologyTypes.size(); ++i) {
    const auto& t = data.technologyTypes[i];
    std::string where =
        std::string(file) + ": row " + std::to_string(i) + " (" + std::string(ToString(t->type)) + ")";
    // If B requires A, then A must list B in leadsTo. This pass also makes sure that each
    // requirement has a row, which the search below depends on.
    for (TechnologyTypeEnum req : t->requiredTechs) {
      auto it = byType.find(req);
      if (it == byType.end())
        throw GameDataError(where + ": requires a technology without a row: " + std::string(ToString(req)));
      const auto& leads = it->second->leadsTo;
      if (std::find(leads.begin(), leads.end(), t->type) == leads.end())
        throw GameDataError(where + ": requires " + std::string(ToString(req)) +
                            ", which does not lead to it");
    }
    // The other direction: if A leads to B, then B must list A among its requirements. Both loops
    // are needed, since each finds links that only one side states.
    for (TechnologyTypeEnum next : t->leadsTo) {
      auto it = byType.find(next);
      if (it == byType.end())
        throw GameDataError(where + ": leads to a technology without a row: " + std::string(ToString(next)));
      const auto& reqs = it->second->requiredTechs;
      if (std::find(reqs.begin(), reqs.end(), t->type) == reqs.end())
        throw GameDataError(where + ": leads to " + std::string(ToString(next)) +
                            ", which does not require it");
    }
  }
  // Depth-first search over the requirements: a grey node met again closes a cycle.
  std::map<TechnologyTypeEnum, int> state;  // 0 new, 1 in progress, 2 done
  // Held in a std::function because the lambda has to call itself.
  std::function<void(TechnologyTypeEnum, const std::string&)> visit = [&](TechnologyTypeEnum t,
                                                                          const std::string& path) {
    // A technology not met before is inserted with 0. The reference stays valid while deeper calls
    // insert more, as map elements do not move.
    int& s = state[t];
    if (s == 2) return;
    // The path shows how the search came back: when A requires B and B requires A, the message
    // ends in "A <- B <- A".
    if (s == 1) throw GameDataError(std::string(file) + ": technology cycle: " + path);
    s = 1;
    // Indexing is possible only because the pass above refused requirements without a row; for an
    // absent key it would insert a null pointer and follow it.
    for (TechnologyTypeEnum req : byType[t]->requiredTechs)
      visit(req, path + " <- " + std::string(ToString(req)));
    // Marked after the requirements are finished, so a technology reached by two routes is
    // searched once and is not mistaken for a cycle.
    state[t] = 2;
  };
  // Started from each technology because one starting point need not reach the whole table.
  for (const auto& t : data.technologyTypes) visit(t->type, std::string(ToString(t->type)));
}

void CheckAdvisorEvents(const GameData& data) {
  const char* file = "advisorEvents.json";
  for (size_t i = 0; i < data.advisorEvents.size(); ++i) {
    const auto& e = *data.advisorEvents[i];
    std::string where = std::string(file) + ": row " + std::to_string(i) + " (" + e.name + ")";
    // Also refuses an event whose advisor is None, unless the advisor table has a row for it.
    if (!data.GetAdvisor(e.advisor))
      throw GameDataError(where + ": no advisor row for " + std::string(ToString(e.advisor)));
    // Names are enough to spot a loop, because the chain stays with one advisor throughout. The
    // event's own name is in the set from the start, so a chain returning to it is caught as well.
    std::set<std::string> chain{e.name};
    const AdvisorEventType* cur = &e;
    while (!cur->nextEvent.empty()) {
      auto next = data.GetAdvisorEventType(cur->advisor, cur->nextEvent);
      // Stricter than GetSubEvents, which simply ends the chain at a missing name.
      if (!next) throw GameDataError(where + ": next event " + cur->nextEvent + " has no row");
      // For A, B and then A again, the second A is not inserted and the message names A.
      if (!chain.insert(next->name).second)
        throw GameDataError(where + ": the chain of next events loops at " + next->name);
      // The plain pointer stays valid after next goes out of scope because the table still holds
      // the row.
      cur = next.get();
    }
  }
  // These events must have a row whether or not a chain mentions them. The text is compared
  // exactly, so a row renamed in the JSON has to be renamed here too.
  static const std::pair<AdvisorTypeEnum, const char*> raised[] = {
      {AdvisorTypeEnum::Domestic, "FirstCity"},
      {AdvisorTypeEnum::Domestic, "WorldInterface"},
      {AdvisorTypeEnum::Domestic, "FirstWorker"},
      {AdvisorTypeEnum::Domestic, "FirstSpy"},
      {AdvisorTypeEnum::Domestic, "MaxSpiesOnVisibleCities"},
      {AdvisorTypeEnum::Economic, "FirstCaravan"},
      {AdvisorTypeEnum::Military, "FirstMeleeSelected"},
      {AdvisorTypeEnum::Military, "FirstNaval"},
      {AdvisorTypeEnum::Military, "FirstCargoShip"},
      {AdvisorTypeEnum::Military, "FirstPlane"},
      {AdvisorTypeEnum::Scientist, "FirstTechToChoose"},
      {AdvisorTypeEnum::Scientist, "SailingDisovered"},
      {AdvisorTypeEnum::Scientist, "CanHireSpy"}};
  for (const auto& [advisor, name] : raised)
    if (!data.GetAdvisorEventType(advisor, name))
      throw GameDataError(std::string(file) + ": no row for the event " + name + " of " +
                          std::string(ToString(advisor)));
}

// InitResourceRarity depends on this check: it needs the rarity of each resource a biome lists and
// throws when the row is missing.
void CheckResources(const GameData& data) {
  for (size_t i = 0; i < data.terrainResources.size(); ++i) {
    const auto& row = *data.terrainResources[i];
    std::string where =
        "terrainResources.json: row " + std::to_string(i) + " (" + std::string(ToString(row.biome)) + ")";
    for (ResourceTypeEnum r : row.resources)
      if (!data.GetResourceFromResourceType(r))
        throw GameDataError(where + ": lists a resource without a row: " + std::string(ToString(r)));
    // The improvements of a biome are held to the same rule, against the terrain improvement
    // table.
    for (TerrainImprovementTypeEnum t : row.improvements)
      if (!data.GetTerrainImprovement(t))
        throw GameDataError(where + ": lists an improvement without a row: " + std::string(ToString(t)));
  }
}

void CheckUrbanRatios(const GameData& data) {
  // The lower bound also keeps 0 out of that division. Both ends, 1 and 10, are allowed.
  for (size_t i = 0; i < data.urbanImprovements.size(); ++i) {
    const auto& u = *data.urbanImprovements[i];
    std::string where =
        "urbanImprovements.json: row " + std::to_string(i) + " (" + std::string(ToString(u.type)) + ")";
    // Path costs are divided by the ratio; above 10 a plain step would cost less than 1.
    if (u.ratio < 1 || u.ratio > 10)
      throw GameDataError(where + ": ratio must be 1 to 10, not " + std::to_string(u.ratio));
  }
}

void CheckAges(const GameData& data) {
  for (size_t i = 0; i < data.ages.size(); ++i) {
    const auto& a = *data.ages[i];
    // Starts at 1 so that each entry has one before it; ages with no or one model pass. Equal
    // sizes are allowed, and the later one is then used. With sizes 1, 5 and 3, GetCityFromAge
    // would stop at 5 for a city of 4 and miss the entry for 3.
    for (size_t c = 1; c < a.cities.size(); ++c)
      if (a.cities[c].size < a.cities[c - 1].size)
        throw GameDataError("ages.json: row " + std::to_string(i) + " (" + std::string(ToString(a.age)) +
                            "): city models must ascend by size");
  }
}

}  // namespace

// Works in three stages: read the files, require a row for each enumeration member, then check the
// links between tables. The first fault throws and frees what was loaded, so a caller gets
// complete tables or none.
std::unique_ptr<GameData> GameData::LoadFromFolder(const fs::path& folder) {
  auto data = std::make_unique<GameData>();
  GameData& d = *data;
  // No reader looks into another table, so the order of these loads is free, but all of them must
  // be done before the checks below.
  LoadTable(folder, "buildings.json", d.buildingTypes, &ReadBuilding);
  LoadTable(folder, "units.json", d.unitTypes, &ReadUnit);
  LoadTable(folder, "technologies.json", d.technologyTypes, &ReadTechnology);
  LoadTable(folder, "terrainImprovements.json", d.terrainImprovements, &ReadTerrainImprovement);
  LoadTable(folder, "urbanImprovements.json", d.urbanImprovements, &ReadUrbanImprovement);
  LoadTable(folder, "resources.json", d.resources, &ReadResource);
  LoadTable(folder, "terrainResources.json", d.terrainResources, &ReadTerrainResources);
  LoadTable(folder, "ages.json", d.ages, &ReadAge);
  LoadTable(folder, "diplomacyTypes.json", d.diplomacyTypes, &ReadNameType<DiplomacyType>);
  LoadTable(folder, "unitActions.json", d.unitActions, &ReadUnitAction);
  LoadTable(folder, "playerActionTypes.json", d.playerActionTypes, &ReadNameType<PlayerActionType>);
  LoadTable(folder, "notifications.json", d.notifications, &ReadNotification);
  LoadTable(folder, "explosions.json", d.explosions, &ReadExplosion);
  LoadTable(folder, "weapons.json", d.weapons, &ReadWeapon);
  LoadTable(folder, "advisors.json", d.advisors, &ReadAdvisor);
  LoadTable(folder, "advisorEvents.json", d.advisorEvents, &ReadAdvisorEvent);
  LoadTable(folder, "unitSymbols.json", d.unitSymbols, &ReadUnitSymbol);
  LoadTable(folder, "unitGrades.json", d.unitGrades, &ReadUnitGrade);
  LoadTable(folder, "combatResults.json", d.combatResults, &ReadNameType<CombatResultType>);
  LoadTable(folder, "civilizations.json", d.civilizations, &ReadCivilization);

  // The lambda tells which field is the key, as its name differs between tables. The exception
  // list holds None wherever the enumeration uses it for no choice.
  RequireRows<BuildingTypeEnum>("buildings.json", d.buildingTypes,
                                [](const BuildingType& r) { return r.type; }, {BuildingTypeEnum::None});
  RequireRows<UnitTypeEnum>("units.json", d.unitTypes, [](const UnitType& r) { return r.type; },
                            {UnitTypeEnum::None});
  RequireRows<TechnologyTypeEnum>("technologies.json", d.technologyTypes,
                                  [](const TechnologyType& r) { return r.type; }, {TechnologyTypeEnum::None});
  RequireRows<TerrainImprovementTypeEnum>("terrainImprovements.json", d.terrainImprovements,
                                          [](const TerrainImprovementType& r) { return r.type; },
                                          {TerrainImprovementTypeEnum::None});
  RequireRows<UrbanImprovementTypeEnum>("urbanImprovements.json", d.urbanImprovements,
                                        [](const UrbanImprovementType& r) { return r.type; },
                                        {UrbanImprovementTypeEnum::None});
  RequireRows<ResourceTypeEnum>("resources.json", d.resources,
                                [](const Resource& r) { return r.resourceType; }, {ResourceTypeEnum::None});
  // No member is excepted, so after loading each biome has a row, if perhaps one with an empty
  // resource list.
  RequireRows<BiomeEnum>("terrainResources.json", d.terrainResources,
                         [](const TerrainResources& r) { return r.biome; });
  RequireRows<CivilizationAgeEnum>("ages.json", d.ages, [](const CivilizationAge& r) { return r.age; });
  RequireRows<DiplomacyTypeEnum>("diplomacyTypes.json", d.diplomacyTypes,
                                 [](const DiplomacyType& r) { return r.type; });
  RequireRows<UnitActionEnum>("unitActions.json", d.unitActions, [](const UnitAction& r) { return r.action; },
                              {UnitActionEnum::None});
  RequireRows<PlayerActionTypeEnum>("playerActionTypes.json", d.playerActionTypes,
                                    [](const PlayerActionType& r) { return r.type; });
  RequireRows<NotificationTypeEnum>("notifications.json", d.notifications,
                                    [](const NotificationType& r) { return r.type; });
  RequireRows<ExplosionTypeEnum>("explosions.json", d.explosions,
                                 [](const ExplosionType& r) { return r.explosionType; },
                                 {ExplosionTypeEnum::None});
  RequireRows<WeaponTypeEnum>("weapons.json", d.weapons, [](const WeaponType& r) { return r.type; },
                              {WeaponTypeEnum::None});
  RequireRows<AdvisorTypeEnum>("advisors.json", d.advisors, [](const Advisor& r) { return r.type; },
                               {AdvisorTypeEnum::None});
  // Unit grades and advisor events have no such call, since their rows are not keyed by a single
  // enumeration member; CheckAdvisorEvents covers the events it needs.
  RequireRows<UnitSymbolEnum>("unitSymbols.json", d.unitSymbols,
                              [](const UnitSymbol& r) { return r.symbol; });
  RequireRows<CombatResultTypeEnum>("combatResults.json", d.combatResults,
                                    [](const CombatResultType& r) { return r.type; });

  RequireRows<CivilizationEnum>("civilizations.json", d.civilizations,
                                [](const CivilizationRecord& r) { return r.race; }, {CivilizationEnum::None});
  // These checks run after the row checks, so a missing row is usually reported as such and not as
  // a broken link. They do not depend on one another: their order only decides which fault is
  // reported first.
  CheckTechnologies(d);
  CheckCivilizations(d);
  CheckResources(d);
  CheckUrbanRatios(d);
  CheckAges(d);
  CheckAdvisorEvents(d);
  // Ownership passes to the caller; making the tables the current instance is left to
  // CreateInstance.
  return data;
}

}  // namespace tarnwick::shared::game
