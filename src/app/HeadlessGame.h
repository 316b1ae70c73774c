#pragma once
// `vardo --headless` without --new-world: a game of computer players only on a new world or
// from a saved game, played until a victory or a number of turns, with a line every 10 turns and
// a summary, and saved at the end when asked.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "engine/Scene.h"
#include "turn/SceneTurnWorld.h"
#include "turn/Victory.h"

namespace tarnwick::vardo {
class HexWorld;
}

namespace tarnwick::vardo::app {

// The whole game state in one number: the hexes, and all a saved game holds of the game (the
// turn, every player with his relations, technologies, cities, units, plans and spies, the
// improvements, the fog, the trade routes). Two games that hash alike have been played alike.
uint64_t HashGame(const HexWorld& world);
// What the hash covers of a saved game, as the text of one.
std::string SavedGameState(const HexWorld& world);

// "turn 10 players 8 cities 12 units 40"
std::string GameLine(int turn);

// A game of computer players on a new world or from a saved game (Options::game.load), played
// turn by turn. One at a time: it owns the game's players while it lives.
//
// The saved game holds the state of the random source: the game loaded from a file goes on with
// the draws the game that wrote it makes after the save.
class HeadlessGame {
 public:
  explicit HeadlessGame(const Options& options) : options_(options) {}
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Builds the world and places the players, or loads them; false, with the reason, when the
  // game cannot start.
  bool Start(std::string& error);
  // Writes the game as a local saved game; false, with the reason, when it cannot be written.
  bool Save(const std::filesystem::path& file, std::string& error);
  // One local turn of every player; false when it never ends.
  bool PlayTurn();
  // Turns played so far.
  int played() const { return played_; }
  bool over() const { return outcome_.kind != shared::game::VictoryKind::None; }
  const shared::game::VictoryOutcome& outcome() const { return outcome_; }
  HexWorld& world() { return *world_; }
  // The summary line: the turn, players, cities, units, the winner and the state hash.
  std::string Summary() const;

 private:
  bool StartNew(std::string& error);
  bool StartLoaded(std::string& error);
  // The game's first frames, until the world is built or fails.
  bool Build(std::string& error);

  Options options_;
  engine::Scene scene_;
  HexWorld* world_ = nullptr;
  std::unique_ptr<shared::game::SceneTurnWorld> turnWorld_;
  shared::game::VictoryOutcome outcome_;
  int played_ = 0;
};

// The exit code; the lines go to the standard output. `afterTurn` (tests) sees the game after
// every turn.
int RunHeadlessGame(const Options& options, const std::function<void(HexWorld&)>& afterTurn = {});

}  // namespace tarnwick::vardo::app
