#pragma once
// A saved game as plain values, between its text and the running game: the reader checks the
// whole file into one of these before anything of the game is touched.
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexPoint.h"
#include "model/HexWorldParam.h"
#include "model/IslandLine.h"
#include "rules/CityFields.h"
#include "rules/PlayerFields.h"
#include "rules/Spy.h"
#include "rules/UnitFields.h"

namespace tarnwick::saves {

using namespace shared::game;
using shared::hex::HexPoint;
using shared::hex::HexWorldParam;
using shared::hex::IslandLine;
using shared::ui::CityManageEnum;
using shared::ui::ConstructTypeEnum;

// The version every writer writes, and the newest a reader accepts.
inline constexpr float kSaveGameVersion = 0.38f;
inline constexpr float kOldestSaveGameVersion = 0.2f;

// The city's own fields (rules/CityFields.h), then its hexes, buildings and queue.
struct CityRecord : CityValues {
  std::vector<HexPoint> owned;
  std::vector<HexPoint> worked;
  std::vector<BuildingTypeEnum> buildings;
  struct QueueEntry {
    ConstructTypeEnum type = ConstructTypeEnum::Nothing;
    std::string name;  // a UnitTypeEnum or BuildingTypeEnum member
  };
  int queueCount = 0;  // also counts entries of no kind, which the line leaves out
  std::vector<QueueEntry> queue;
};

// The unit's own fields (rules/UnitFields.h), then what the line keeps of its place.
struct UnitRecord : UnitValues {
  std::vector<int> carried;
  // Kept by the record after the tutorial flags (see SavedGame).
  int nbTurnDefending = 0;
  int nbTimesFindingNoPlace = 0;
  std::optional<int> stackIndex;  // its place in its hex's stack; none: in the order read
};

struct TacticalRecord {
  UnitActionEnum action = UnitActionEnum::None;
  int constructionCity = -1;
  int currentPower = 0;
  int targetCity = -1;
  int targetPower = 0;
  int targetUnit = -1;
  std::vector<int> units;
};

struct SpyRecord {
  int cityId = 0;  // 0: not placed
  int level = 0;
  int nbTurns = 0;
  SpyActionEnum action = SpyActionEnum::Nothing;
};

// What a computer player last offered another: the gold and technologies of its side.
struct PropositionRecord {
  int gold = 0;
  std::vector<TechnologyTypeEnum> technologies;
  bool operator==(const PropositionRecord&) const = default;
};

// An offer a computer player made the user that waits for his answer, as its window lists it.
// Players are indices in the file's player order; cities and units are ids.
struct OfferSideRecord {
  int gold = 0;
  bool openBorders = false;
  std::optional<DiplomacyTypeEnum> treaty;
  std::optional<int> declareWarOn;
  std::vector<TechnologyTypeEnum> technologies;
  std::vector<int> cities;
  std::vector<int> units;
  std::vector<ResourceTypeEnum> resources;
  bool operator==(const OfferSideRecord&) const = default;
};

struct PendingOfferRecord {
  int from = 0;
  int to = 0;
  OfferSideRecord offered;  // the side of `from`
  OfferSideRecord asked;    // the side of `to`
  bool operator==(const PendingOfferRecord&) const = default;
};

struct DiplomacyResultRecord {
  int lastCommunication = 0;
  bool lastResult = false;
  bool openBorders = false;
  // Kept by the record after the tutorial flags (see SavedGame).
  int nbSame = 0;
  bool preparingAttack = false;
  std::optional<PropositionRecord> lastProposition;
};

// The player's own fields (rules/PlayerFields.h), then what the file keeps with them.
struct PlayerRecord : PlayerValues {
  std::vector<uint8_t> visibility;  // network form only: row by row, with fog of war only
  // Absent below 0.25; empty field: the player has no civilization.
  bool hasCivilizationField = true;
  std::vector<CivilizationAbility> abilities;
  std::vector<DiplomacyTypeEnum> diplomacy;
  std::vector<DiplomacyResultRecord> diplomacyResults;  // empty below 0.23
  std::vector<TechnologyTypeEnum> technologies;
  std::vector<CityRecord> cities;
  std::vector<UnitRecord> units;
  std::vector<TacticalRecord> tacticals;
  std::vector<SpyRecord> spies;
};

struct NotificationRecord {
  NotificationTypeEnum type = NotificationTypeEnum::None;
  std::optional<int> unitId;
  std::optional<int> cityId;
  std::string fromPlayer;
  std::string toPlayer;
  std::optional<HexPoint> position;
};

struct TradeSideRecord {
  int cityId = 0;
  int food = 0, production = 0, gold = 0, search = 0;
  std::vector<ResourceTypeEnum> resources;
};

struct TradeRouteRecord {
  int nbTurns = 0;
  TradeSideRecord from, to;
};

struct AdvisorRecord {
  AdvisorTypeEnum type = AdvisorTypeEnum::None;
  bool activated = false;
};

struct AdvisorEventRecord {
  AdvisorTypeEnum advisor = AdvisorTypeEnum::None;
  std::string name;
  bool alreadyDisplayed = false;
  std::optional<int> lastCity;
  std::optional<int> lastPlayer;  // index in player order
  int lastTurn = 0;
  std::optional<int> lastUnit;
};

struct CustomIslandRecord {
  int id = 0;
  uint32_t seed = 0;
  uint32_t islandSeed = 0;
  std::vector<std::string> tiles;
};

// The eleven tutorial flags in file order.
inline constexpr int kTutorialFlags = 11;

struct SavedGame {
  bool network = false;
  float version = kSaveGameVersion;

  // Local form only.
  std::string title;
  glm::vec3 camera{0.0f};
  int lastCityId = 0;
  int lastUnitId = 0;
  int victoryTurns = INT_MAX;
  std::vector<VictoryConditionEnum> victories{VictoryConditionEnum::Supremacy};

  // Network form only.
  int turnTime = 0;
  int32_t playerTurn = 0;

  int width = 0;
  int height = 0;
  bool useFogOfWar = false;
  int resourcesAmount = 0;
  // plain, grass, forest, desert, lake, jungle, marsh, mountain, tundra
  std::array<int, 9> percents{};
  int turnNumber = 1;
  std::optional<HexWorldParam::WorldClimatEnum> climate;                  // from 0.29
  std::optional<int> hackProduction;                                      // from 0.38
  std::optional<bool> hackWar;                                            // from 0.38
  std::optional<std::vector<std::pair<ResourceTypeEnum, int>>> rarities;  // from 0.28

  bool customMap = false;
  std::vector<IslandLine> islands;
  std::vector<CustomIslandRecord> customIslands;

  // Row by row, width x height each; -1 where a hex has no improvement.
  std::vector<uint8_t> fog;  // HexVisibility numbers, with fog of war in the local form
  std::vector<int8_t> terrainImprovements;
  std::vector<int8_t> urbanImprovements;

  std::vector<PlayerRecord> players;
  std::vector<NotificationRecord> notifications;
  std::vector<TradeRouteRecord> tradeRoutes;
  std::optional<std::vector<AdvisorRecord>> advisors;            // from 0.34
  std::optional<std::vector<AdvisorEventRecord>> advisorEvents;  // from 0.34
  std::array<std::optional<bool>, kTutorialFlags> tutorial{};    // absent flags stay unchanged
  // Kept by the record after the tutorial flags: the play's random source, as
  // engine::PlatformRandom::State gives it; empty in files that do not hold it.
  std::string randomState;
  // Also kept by that record: the hexes the game cleared of forest or jungle, and those whose
  // resource it took away, after the islands were made (a load makes them again from the lines).
  std::vector<HexPoint> clearedToPlain;
  std::vector<HexPoint> resourcesRemoved;
  // And the offer whose window was open when the game was saved.
  std::optional<PendingOfferRecord> pendingOffer;
  // After the tutorial flags, the local form may end with a record of its own: what the lines
  // cannot hold (the units' defence and search counters, the computers' memory of their last
  // offers). A reader of the lines alone stops before it; it is written only when it holds
  // something, so a game without any of it is written exactly as the lines say.

  bool AtLeast(float wanted) const { return version >= wanted; }
};

}  // namespace tarnwick::saves
