#pragma once
// The fields of a player that saved games and network records carry, listed once. The saved
// game's player line holds them in this order (the local form leaves out the network form's
// own); the in-game network record holds those with an element, in the order of their rank,
// with the lists it writes itself; an update from the player's device takes those marked so.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <glm/vec3.hpp>

#include "model/GameData.h"
#include "model/GameEnums.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RecordFields.h"

namespace tarnwick::shared::game {

// A player as plain values: the capital is an id, the research and the civilization their kinds.
struct PlayerValues {
  int32_t userId = 0;
  std::string name;
  RaceTypeEnum race = RaceTypeEnum::Human;
  TechnologyCategoryEnum techDirection = TechnologyCategoryEnum::Health;
  int searchPoint = 0;
  bool isAtWar = false;
  TechnologyTypeEnum currentSearch = TechnologyTypeEnum::None;
  PlayerControlEnum control = PlayerControlEnum::Human;
  std::optional<int> capitalId;
  glm::vec3 color{0.0f};
  int gold = 0;
  std::optional<CivilizationEnum> civilization;
  AIDifficultyLevelEnum difficulty = AIDifficultyLevelEnum::Normal;
  glm::vec3 cameraPosition{0.0f};
  int unitIdCounter = 0;
  int cityIdCounter = 0;
  int goldPerTurn = 0;  // sent only: a loaded game works it out
  bool operator==(const PlayerValues&) const = default;
};

// The in-game network record's elements that the record writes itself, by their places.
namespace player_elements {
inline constexpr int kTechnologies = 3, kFreeSpies = 9, kCount = 10;
}

// Uses of a player field beyond RecordField's.
inline constexpr unsigned kNetworkLine = 128;  // only the network form's line holds it

// Calls v(field, value of `values`, getter from a Player, setter on a Player or NoSetter) for
// each field; `values` is a PlayerValues (or a record made of one), const or not.
template <class Values, class V>
requires std::is_base_of_v<PlayerValues, std::remove_const_t<Values>>
void VisitFields(Values& r, V&& v) {
  using F = RecordField;
  const NoSetter none;
  // The user is made with the record that names him.
  v(F{"user id", "Id", 0, kNetworkLine}, r.userId, [](const Player& p) { return p.UserId(); }, none);
  v(F{"player name"}, r.name, [](const Player& p) { return p.name; }, none);
  v(F{"race"}, r.race, [](const Player& p) { return p.race.raceType; }, none);
  v(F{"research direction"}, r.techDirection, [](const Player& p) { return p.techDirection; },
    [](Player& p, TechnologyCategoryEnum x) { p.techDirection = x; });
  v(F{"research points", "SearchPoint", 7, F::kUpdated}, r.searchPoint, [](const Player& p) { return p.searchPoint; },
    [](Player& p, int x) { p.searchPoint = x; });
  v(F{"at war"}, r.isAtWar, [](const Player& p) { return p.isAtWar; }, [](Player& p, bool x) { p.isAtWar = x; });
  v(F{"current research", "CurrentSearch", 6, F::kUpdated}, r.currentSearch,
    [](const Player& p) { return p.currentSearch ? p.currentSearch->type : TechnologyTypeEnum::None; },
    [](Player& p, TechnologyTypeEnum x) {
      p.currentSearch = GameData::instance ? GameData::instance->GetTechnologyType(x) : nullptr;
    });
  v(F{"control"}, r.control, [](const Player& p) { return p.control; }, none);
  v(F{"capital"}, r.capitalId,
    [](const Player& p) { return p.capital ? std::optional<int>(p.capital->id) : std::nullopt; }, none);
  v(F{"colour"}, r.color, [](const Player& p) { return glm::vec3(p.color.r, p.color.g, p.color.b); }, none);
  v(F{"gold", "Gold", 1, F::kUpdated}, r.gold, [](const Player& p) { return p.gold; },
    [](Player& p, int x) { p.gold = x; });
  v(F{"civilization", {}, -1, F::kLineTail}, r.civilization,
    [](const Player& p) { return p.civilization ? std::optional(p.civilization->race) : std::nullopt; }, none);
  v(F{"difficulty", {}, -1, F::kLineTail}, r.difficulty, [](const Player& p) { return p.difficultyLevel; },
    [](Player& p, AIDifficultyLevelEnum x) { p.difficultyLevel = x; });
  v(F{"camera position", "CameraPosition", 8, F::kUpdated | kNetworkLine}, r.cameraPosition,
    [](const Player& p) { return p.cameraPosition; }, [](Player& p, const glm::vec3& x) { p.cameraPosition = x; });
  v(F{"unit id counter", "UnitId", 4, F::kUpdated | kNetworkLine}, r.unitIdCounter,
    [](const Player& p) { return p.unitId; }, [](Player& p, int x) { p.unitId = x; });
  v(F{"city id counter", "CityId", 5, F::kUpdated | kNetworkLine}, r.cityIdCounter,
    [](const Player& p) { return p.cityId; }, [](Player& p, int x) { p.cityId = x; });
  v(F{"gold per turn", "GoldPerTurn", 2, F::kUpdated | F::kNotOnLine}, r.goldPerTurn,
    [](const Player& p) { return p.goldPerTurn; }, [](Player& p, int x) { p.goldPerTurn = x; });
}

inline PlayerValues ValuesOf(const Player& player) { return ValuesOf<PlayerValues>(player); }

}  // namespace tarnwick::shared::game
