#pragma once
// The command line of `vardo`: one table of options (each with the modes it belongs to), read once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::vardo::app {

// What the program was asked to do. A new mode gets a member here, a bit in CommandLine.cpp and
// its case in RunVardo; a new option is one row of the table there, naming the modes it is for
// (any other mode refuses it).
enum class Mode {
  Window,            // the game in its window
  HeadlessNewWorld,  // --headless --new-world: generate a world, print its summary
  HeadlessGame,      // --headless: a game of computer players only, then its summary
  HeadlessLoad,      // --headless --load FILE: the same game, going on from a saved game
  Help,
  Version,
};

// The world a new game is built on; unset values keep the world settings' own.
struct WorldOptions {
  std::optional<int> cells;  // a side: 8, 12 or 16
  std::optional<int> extraLarge, large, medium, small;
  std::optional<uint32_t> seed;
  bool randomBiome = false;  // biomes by chance instead of by island
  // Window only: coasts lined with coast pieces instead of beach strips (and no resources).
  bool coastPieces = false;
};

// The headless game of computer players.
struct GameOptions {
  int players = 8;                            // computer players, barbarians apart
  std::optional<int> turns;                   // turns to play at most; unset: until a victory
  std::optional<std::filesystem::path> load;  // the saved game to go on from
  std::optional<std::filesystem::path> save;  // where the game is saved once the run ends
};

struct Options {
  Mode mode = Mode::Window;
  WorldOptions world;
  GameOptions game;
  // Window only: draw one frame once the scene is ready, write it as a PNG and stop.
  std::optional<std::filesystem::path> screenshot;
  // Window only: the developers' aids (the world's debug strip, the menu's performance test,
  // the development scenes); never on in a player's game unless asked for.
  bool developer = false;
  // Window only, with the developer aids: opens this development scene instead of the menu.
  std::optional<std::string> testScene;
};

struct ParsedOptions {
  std::optional<Options> options;  // none when the command line is refused
  std::string error;
};

// The arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The usage text, one line per form of the command.
const std::string& Usage();

}  // namespace tarnwick::vardo::app
