#pragma once
// The state of one game: made when the menu opens a game's set-up, dropped when the game ends.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/vec4.hpp>

#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexWorldParam.h"
#include "model/SaveGameInfo.h"
#include "model/SceneHandles.h"
#include "model/Translation.h"

namespace tarnwick::vardo {

// What a higher layer keeps of one game (the network its party, ...): the model cannot name
// those types, so the session holds them as parts, one of each type.
struct SessionPart {
  virtual ~SessionPart() = default;
};

// One game's players, world and party. Nothing here outlives the game: a new game starts from a
// fresh session (BeginSession), so nothing of the previous one leaks into it.
class GameSession {
 public:
  VARDO_NESTED_ENUM(GameStateEnum, Nothing, World, UnitSelected, InCity, Battle, Advertisement, Settings,
                    Diplomacy, InputBox, Trade)

  // The world's set-up; it also carries the display and sound settings the settings file fills in
  // (Global::LoadGameConfig), read again whenever the menu opens a new game.
  std::unique_ptr<shared::hex::HexWorldParam> worldParam;
  std::vector<std::shared_ptr<shared::game::Player>> players;
  shared::game::Player* userPlayer = nullptr;
  shared::game::Player* playerTurn = nullptr;
  GameStateEnum gameState = GameStateEnum::Nothing;
  int turnNumber = 1;
  int currentMapId = 0;
  int currentCityId = 0;
  int currentUnitId = 0;
  std::vector<std::shared_ptr<shared::game::BuildingType>> uniqueBuildings;
  std::unique_ptr<std::vector<shared::game::CivilizationAbility>> abilities;
  glm::vec4 playerColor{0, 1, 0, 1};
  int civilizationPoints = 6;
  std::shared_ptr<shared::game::Civilization> civSelected;
  std::optional<std::string> customMapSelected;
  // The saved game this game is read from, and the row chosen for it.
  std::string savedGameToLoad;
  std::shared_ptr<shared::game::SaveGameInfo> savedGameSelected;
  std::optional<std::string> netFileGame;
  bool gameCrashed = false;
  shared::net::NetGameLocationEnum netGameLocation = shared::net::NetGameLocationEnum::Standalone;
  // Loaded for the game in the language it is played in (Global::LoadTranslations).
  std::unique_ptr<std::vector<shared::ui::Key>> translations;
  int hackGold = 0;
  bool hackTechnology = false;
  int hackProduction = 1;
  bool hackWar = false;

  GameSession() = default;
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;
  // The parts go first, while the rest of the session they may look at is still whole.
  ~GameSession();

  // The part of type T, made on first use; the part lives as long as the session.
  template <class T>
  T& Part() {
    static_assert(std::is_base_of_v<SessionPart, T>);
    std::lock_guard lock(partsLock_);
    auto& part = parts_[std::type_index(typeid(T))];
    if (!part) part = std::make_unique<T>();
    return static_cast<T&>(*part);
  }

 private:
  std::mutex partsLock_;
  std::map<std::type_index, std::unique_ptr<SessionPart>> parts_;
};

// The running game's session; a fresh one when none was begun yet.
GameSession& Session();
// Drops the running game's session and starts a fresh one.
GameSession& BeginSession();

}  // namespace tarnwick::vardo
