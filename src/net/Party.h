#pragma once
// The party of a network game as the server, the client and the lobby hold it,
// and the records of the online service's party status and server list.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/EnumNames.h"
#include "model/GameEnums.h"
#include "model/HexWorldParam.h"
#include "net/XmlText.h"

namespace tarnwick::engine {
class Texture2D;
}

namespace tarnwick::shared::game {
class Player;
}

namespace tarnwick::shared::net {

VARDO_ENUM(PartyStatusEnum, WaitingOnPlayers, Initializing, Playing, Paused)
VARDO_ENUM(WorldSizeEnum, Large, Medium, Small)
VARDO_ENUM(ServerStatus, Down, Up, Busy)

// No member 0.
enum class PartyVisibilityEnum : int32_t { Open = 1, Private = 2, Secret = 3 };
std::string_view ToString(PartyVisibilityEnum value);
bool Parse(std::string_view text, PartyVisibilityEnum& out);

// World width and height in cells of 8 by 8 hexes.
int CellsOfWorldSize(WorldSizeEnum size);

// A fresh identifier in the 36-character hyphenated form.
std::string NewGuid();

class Party {
 public:
  Party();

  std::string id;
  std::string name;
  DateTime createDate;
  // Slot order, which is also the turn order.
  std::vector<std::shared_ptr<game::Player>> players;
  std::shared_ptr<game::Player> playerInAction;
  std::optional<std::string> savedGameUsed;
  PartyStatusEnum status = PartyStatusEnum::WaitingOnPlayers;
  PartyVisibilityEnum visibility = PartyVisibilityEnum::Open;
  bool isOpen = true;
  std::shared_ptr<game::Player> creator;
  // Guards players and the party's state.
  mutable std::recursive_mutex lockObject;
  int32_t numAIPlayers = 0;
  int32_t numHumanPlayers = 0;
  int32_t numFreePlayers = 0;
  std::string worldMap = "Custom";
  std::shared_ptr<hex::HexWorldParam> worldParam;
  WorldSizeEnum size = WorldSizeEnum::Large;
  int32_t turnTime = 60;
  int32_t turn = 0;
  DateTime updateDate;
  std::optional<DateTime> invitationDate;
  bool invitationDetails = false;
  int32_t hackGold = 0;
  int32_t hackProduction = 1;
  bool hackTechnology = false;
  bool hackWar = false;

  // Takes a received copy into this party; the players list stays the same
  // object, and visibility, creator, turnTime and the invitation keep their values.
  void InitFromParty(const Party& p);
};

struct PlayerStatus {
  int32_t id = 0;
  game::PlayerStatusEnum status = game::PlayerStatusEnum::None;
  bool isConnected = false;
};

struct PartyStatus {
  PartyStatusEnum status = PartyStatusEnum::WaitingOnPlayers;
  std::vector<PlayerStatus> players;
};

// One online party server of the service's list.
class WorldServer {
 public:
  struct Sprite {
    std::shared_ptr<engine::Texture2D> texture;
    float x = 0, y = 0, width = 0, height = 0;
    float pivotX = 0.5f, pivotY = 0.5f;
  };

  int32_t id = 0;
  std::string name;
  std::string dnsName;
  std::string ipV4;
  std::string ipV6;
  ServerStatus status = ServerStatus::Down;
  uint8_t loadLevel = 0;
  std::vector<uint8_t> icon;  // PNG or JPEG bytes, may be empty
  std::string message;
  std::optional<Sprite> sprite;

  // Makes `sprite` from `icon`; nothing without icon bytes or when they do not decode.
  void LoadIcon();
};

}  // namespace tarnwick::shared::net
