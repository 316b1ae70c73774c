#pragma once
// The records the web API exchanges: login, users, published maps, saved games kept online,
// party invitation answers, and the result of a call.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::shared::net {
class ChatRoom;
}

namespace tarnwick::vardoapi {

using DateTime = std::chrono::system_clock::time_point;

// Sent and read as integers.
enum class UserRelationEnum : int32_t {
  Unknown = 0,
  InvitationSent = 1,
  Refused = 2,
  Friend = 3,
  Blocked = 4
};
// No member has 0: a map whose visibility was never chosen carries 0.
enum class MapVisibilityEnum : int32_t { Private = 1, Shared = 2, Free = 3 };
enum class UserPartyStatusEnum : int32_t { NoResponse = 0, Accepted = 1, Rejected = 2 };

class TokenId {
 public:
  int32_t id = 0;
  std::string token;
};

class User {
 public:
  int32_t id = 0;
  std::string name;
  std::string email;  // the login name
  // Only in records sent for a login, a registration or a password change.
  std::string password;
  std::string country;
  std::string language;
  std::string token;
  std::string xiaomi_Id;
  std::optional<DateTime> lastConnection;
  UserRelationEnum relationStatus = UserRelationEnum::Unknown;
  std::vector<User> friends;
  // Not part of the JSON bodies.
  std::vector<std::shared_ptr<shared::net::ChatRoom>> chatRooms;
  bool isConnected = false;

  // Copies the account fields; not the lists or isConnected.
  void CopyTo(User& dest) const;
};

class Map {
 public:
  int32_t id = 0;
  std::string name;
  // The map file on one line, every line break written as "###".
  std::string value;
  MapVisibilityEnum visibility = static_cast<MapVisibilityEnum>(0);
  std::string username;
};

class SavedGame {
 public:
  int32_t id = 0;
  std::string name;
  std::optional<DateTime> saveDate;
  // The saved game on one line, every line break written as "###".
  std::string game;
};

class UserPartyStatus {
 public:
  int32_t userId = 0;
  UserPartyStatusEnum status = UserPartyStatusEnum::NoResponse;
};

// A call's outcome: the HTTP status (500 until a reply sets it, 503 when none came) and, on
// success, the decoded reply.
template <class T>
class VardoAPIResponse {
 public:
  std::optional<T> data;
  int status = 500;
};

// Yes/no operations: data is true only for a 200 reply.
template <>
class VardoAPIResponse<bool> {
 public:
  bool data = false;
  int status = 500;
};

}  // namespace tarnwick::vardoapi
