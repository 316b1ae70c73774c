#pragma once
// One hex of the world: position, biome, resources, improvements, owner, units and its yields.
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexPoint.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::hex {

using game::ResourceTypeEnum;
using game::TerrainImprovementType;
using game::UrbanImprovementType;

// What the yields of a hex need to know about the city whose territory covers it.
struct TerritoryYieldContext {
  std::vector<game::CivilizationAbility> ownerAbilities;  // in the owner's order
  std::vector<game::BuildingTypeEnum> buildings;          // the territory city's buildings
};

// What the list of buildable improvements needs to know about the asking player.
struct ImprovementContext {
  std::vector<game::TerrainImprovementTypeEnum> known;  // the player's terrainImprovements
  // Own land, or land of a Friend or Ally; false outside every territory.
  bool fullLandRights = false;
};

class HexData;

// A hex field read as its value and changed only through the hex's setters.
template <class T>
class Logged {
 public:
  explicit Logged(T value = T{}) : value_(std::move(value)) {}
  Logged(const Logged&) = delete;
  Logged& operator=(const Logged&) = delete;

  operator const T&() const { return value_; }
  const T& value() const { return value_; }
  template <class U = T>
  auto operator->() const -> decltype(std::to_address(std::declval<const U&>())) {
    return std::to_address(value_);
  }
  template <class U = T, class = std::enable_if_t<!std::is_enum_v<U>>>
  explicit operator bool() const {
    return static_cast<bool>(value_);
  }
  template <class U>
  friend bool operator==(const Logged& a, const U& b)
    requires(!std::is_same_v<U, Logged>) && requires(const T& v, const U& u) { v == u; }
  {
    return a.value_ == b;
  }

 private:
  friend class HexData;
  T value_;
};

// The units standing on a hex, read as a list and changed only through the hex.
class HexUnits {
 public:
  using List = std::vector<game::Unit*>;
  using const_iterator = List::const_iterator;
  using value_type = game::Unit*;

  operator const List&() const { return list_; }
  const List& list() const { return list_; }
  const_iterator begin() const { return list_.begin(); }
  const_iterator end() const { return list_.end(); }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }
  game::Unit* front() const { return list_.front(); }
  game::Unit* back() const { return list_.back(); }
  game::Unit* operator[](std::size_t i) const { return list_[i]; }
  friend bool operator==(const HexUnits& a, const List& b) { return a.list_ == b; }

 private:
  friend class HexData;
  List list_;
};

class alignas(64) HexData {
 public:
  // worldPosition = (x, y) + offset; use the map form below when a map is given.
  HexData(int x, int y, HexMap* map, HexPoint mapHexOffset, HexTypeEnum hexType, BiomeEnum biome);
  HexData(int x, int y, std::nullptr_t, HexTypeEnum hexType, BiomeEnum biome)
      : HexData(x, y, nullptr, HexPoint(), hexType, biome) {}
  // Instantiated where the island map type is complete.
  template <class M>
  HexData(int x, int y, M* map, HexTypeEnum hexType, BiomeEnum biome)
      : HexData(x, y, map, map ? map->hexOffset : HexPoint(), hexType, biome) {}

  HexData(const HexData&) = delete;
  HexData& operator=(const HexData&) = delete;

  // What the rules of a unit's path search read of each hex they enter fills the record's first
  // cache line (the record is aligned to one), so an entered hex costs a single line. Those
  // fields are read as plain values but changed only through the setters below, which log the
  // change: path searches keep compact copies of them and refresh just the changed hexes.
  Logged<BiomeEnum> biome{BiomeEnum::Ocean};
  bool hasCoast = false;
  HexTypeEnum hexType = HexTypeEnum::SixVertices;
  Logged<game::City*> city{nullptr};
  Logged<game::City*> territory{nullptr};
  HexUnits units;  // arrival order
  Logged<std::shared_ptr<UrbanImprovementType>> urbanImprovement;
  HexPoint worldPosition;
  HexPoint position;
  HexMap* map = nullptr;
  std::array<HexData*, 6> neighbors{};
  bool isOdd = false;
  ResourceTypeEnum resourceType = ResourceTypeEnum::None;
  ResourceTypeEnum hiddenResourceType = ResourceTypeEnum::None;
  HexVisibility visibility = HexVisibility::Hidden;
  std::shared_ptr<TerrainImprovementType> terrainImprovement;
  engine::GameObject* forestjungleObject = nullptr;
  int forestjungleStartVertex = 0;
  int forestjungleNbVertices = 0;
  int vertexIndex = 0;
  engine::Mesh* meshFilter = nullptr;
  HexIsland* island = nullptr;
  engine::GameObject* terrainImprovementObject = nullptr;
  engine::GameObject* resourceObject = nullptr;
  bool hasRiver = false;
  std::mutex lockObject;
  // Last: the corners are read when meshes and outlines are made, rarely with the fields above.
  HexCorners vertices;  // 6 or 7 entries, null until built

  // Links the six neighbours from the world grid; nothing for a hex without a map.
  void SetNeightbors();
  // The same links without telling the path finder; true when they changed. For a caller that
  // links many hexes, on several threads, and tells it once.
  bool LinkNeighborsQuietly();
  // Under lockObject; AddUnit adds a unit once.
  void AddUnit(game::Unit* unit);
  void RemoveUnit(game::Unit* unit);
  void ClearUnits();
  // Any other change to the list, logged once `change` has run.
  template <class F>
  void EditUnits(F&& change) {
    change(units.list_);
    Changed();
  }
  void SetBiome(BiomeEnum value) { Set(biome, value); }
  void SetCity(game::City* value) { Set(city, value); }
  void SetTerritory(game::City* value) { Set(territory, value); }
  void SetUrbanImprovement(std::shared_ptr<UrbanImprovementType> value) {
    Set(urbanImprovement, std::move(value));
  }

  // defined in rules/HexDataRules.cpp: scores units by current hit points plus defence.
  game::Unit* GetBestDefendingUnit(game::Unit* attackingUnit);
  // defined in rules/HexDataRules.cpp: fills the territory context from `territory`
  // and calls the overload below.
  void GetFoodProductionGold(int& food, int& production, int& gold, int& search);
  // defined in rules/HexDataRules.cpp: builds the context from the player and calls the overload below.
  std::vector<std::shared_ptr<TerrainImprovementType>> GetAvailableImprovements(game::Player* player);

  // The yields for a given territory (null: outside every territory).
  void GetFoodProductionGold(const TerritoryYieldContext* territoryContext, int& food, int& production,
                             int& gold, int& search) const;
  std::vector<std::shared_ptr<TerrainImprovementType>> GetAvailableImprovements(
      const ImprovementContext& ctx) const;

  // The highest positive score wins, the first of equals; null when none scores above 0.
  template <class U, class Score>
  static U* PickBestDefender(const std::vector<U*>& units, Score score) {
    U* best = nullptr;
    int bestScore = 0;
    for (U* u : units) {
      int s = score(u);
      if (s > bestScore) {
        bestScore = s;
        best = u;
      }
    }
    return best;
  }

  // Offset of neighbour d for a row of the given parity.
  static HexPoint NeighborOffset(int d, bool oddRow);

 private:
  template <class T, class V>
  void Set(Logged<T>& field, V&& value) {
    if (field.value_ == value) return;
    field.value_ = std::forward<V>(value);
    Changed();
  }
  // Logs the change of this hex after it is made (HexChanges).
  void Changed() const;
};

// A hex with its yields, for ranking the hexes a city may work.
struct HexDataProductionInfo {
  HexData* hex = nullptr;
  int food = 0;
  int gold = 0;
  int prod = 0;
  int search = 0;

  HexDataProductionInfo() = default;
  HexDataProductionInfo(HexData* h, int f, int g, int p, int s)
      : hex(h), food(f), gold(g), prod(p), search(s) {}
  void SetData(int f, int g, int p, int s) {
    food = f;
    gold = g;
    prod = p;
    search = s;
  }
};

}  // namespace tarnwick::shared::hex
