#pragma once
// The online identity behind a player, as far as the rules read it: its id keys a player's
// spies in a city and matches players across devices.
#include <cstdint>
#include <string>

namespace tarnwick::shared::game {

class User {
 public:
  int32_t id = 0;  // 0: no user
  std::string name;
  std::string country;
};

}  // namespace tarnwick::shared::game
