#pragma once
// The fields of the lobby's player record (a party's seat), listed once for its writer and its
// reader, in the order the record holds them. An unset value writes no element.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "model/GameEnums.h"
#include "rules/Player.h"
#include "rules/RecordFields.h"

namespace tarnwick::shared::net {

struct LobbyPlayerValues {
  std::optional<int> userId;  // none: a free seat
  std::optional<std::string> name;
  std::optional<std::string> country;
  std::optional<game::CivilizationEnum> civilization;
  int unitIdCounter = 0;
  int cityIdCounter = 0;
  game::PlayerControlEnum control = game::PlayerControlEnum::Human;
  game::PlayerStatusEnum status = game::PlayerStatusEnum::None;
  std::optional<bool> invitation;
  int gold = 0;
  int goldPerTurn = 0;
};

// Only the online service's party records hold it: the game reads it and never writes it.
inline constexpr unsigned kServiceOnly = 128;

// Calls v(field, value of `values`, getter from a Player, setter on a Player) for each field.
// The setters leave an absent value alone and expect the record's user and civilization made.
template <class Values, class V>
requires std::is_same_v<std::remove_const_t<Values>, LobbyPlayerValues>
void VisitFields(Values& r, V&& v) {
  using F = game::RecordField;
  using game::Player;
  using Text = std::optional<std::string>;
  v(
      F{"user id", "Id"}, r.userId,
      [](const Player& p) {
        return p.user && p.user->id != 0 ? std::optional<int>(p.user->id) : std::nullopt;
      },
      [](Player& p, const std::optional<int>& x) {
        if (x) p.user->id = *x;
      });
  v(
      F{"player name", "Name", -1, F::kCData}, r.name,
      [](const Player& p) { return p.user && !p.user->name.empty() ? Text(p.user->name) : std::nullopt; },
      [](Player& p, const Text& x) {
        if (x) p.name = p.user->name = *x;
      });
  v(
      F{"country", "Country"}, r.country,
      [](const Player& p) {
        return p.user && !p.user->country.empty() ? Text(p.user->country) : std::nullopt;
      },
      [](Player& p, const Text& x) {
        if (x) p.user->country = *x;
      });
  v(
      F{"civilization", "Civilization"}, r.civilization,
      [](const Player& p) { return p.civilization ? std::optional(p.civilization->race) : std::nullopt; },
      [](Player& p, const std::optional<game::CivilizationEnum>& x) {
        if (x) p.civilization->race = *x;
      });
  v(
      F{"unit id counter", "UnitId"}, r.unitIdCounter, [](const Player& p) { return p.unitId; },
      [](Player& p, int x) { p.unitId = x; });
  v(
      F{"city id counter", "CityId"}, r.cityIdCounter, [](const Player& p) { return p.cityId; },
      [](Player& p, int x) { p.cityId = x; });
  v(
      F{"control", "Control"}, r.control, [](const Player& p) { return p.control; },
      [](Player& p, game::PlayerControlEnum x) { p.control = x; });
  v(
      F{"status", "Status"}, r.status, [](const Player& p) { return p.status; },
      [](Player& p, game::PlayerStatusEnum x) { p.status = x; });
  v(
      F{"invitation", "Invitation", -1, kServiceOnly}, r.invitation,
      [](const Player& p) { return p.invitation; },
      [](Player& p, const std::optional<bool>& x) { p.invitation = x; });
  v(
      F{"gold", "Gold", -1, kServiceOnly}, r.gold, [](const Player& p) { return p.gold; },
      [](Player& p, int x) { p.gold = x; });
  v(
      F{"gold per turn", "GoldPerTurn", -1, kServiceOnly}, r.goldPerTurn,
      [](const Player& p) { return p.goldPerTurn; }, [](Player& p, int x) { p.goldPerTurn = x; });
}

}  // namespace tarnwick::shared::net
