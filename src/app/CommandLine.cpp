/*
 * Turns the argument list into Options in two passes. The first looks up each argument in the
 * option table and lets that row's function check the value and store it in a Reading. The flags
 * and the load file then settle the mode, and the second pass refuses an option whose mode bits
 * leave that mode out. Options can therefore come in any order, and the first error ends the parse
 * with a message and no options.
 */
#include "app/CommandLine.h"

#include <functional>
#include <string_view>

#include "model/TextCodec.h"

namespace tarnwick::vardo::app {
namespace {

// The modes an option belongs to; Help and Version take any option that parses.
enum ModeBit : unsigned {
  // One bit for each mode that builds or plays something, so a row can join several with | and the
  // final check is a single &.
  kWindow = 1u << 0,
  kHeadlessNewWorld = 1u << 1,
  kHeadlessGame = 1u << 2,
  kHeadlessLoad = 1u << 3,
  kAnyMode = ~0u
};
// The modes that build a new world, and those that play a game headless.
constexpr unsigned kNewWorld = kWindow | kHeadlessNewWorld | kHeadlessGame;
// The mask is 4 | 8 = 12. Against the window's bit, 12 & 1 is 0, so such an option is refused
// there.
constexpr unsigned kPlaying = kHeadlessGame | kHeadlessLoad;

// Help and Version have no bit of their own and get every bit, so --help --turns 5 passes the mode
// check.
unsigned BitOf(Mode mode) {
  switch (mode) {
    case Mode::Window:
      return kWindow;
    case Mode::HeadlessNewWorld:
      return kHeadlessNewWorld;
    case Mode::HeadlessGame:
      return kHeadlessGame;
    case Mode::HeadlessLoad:
      return kHeadlessLoad;
    case Mode::Help:
    case Mode::Version:
      break;
  }
  return kAnyMode;
}

// What the flags seen so far ask for, before the mode is settled.
struct Reading {
  // The flags stay apart from options.mode because no single one decides it: --headless means a
  // different mode alone, with --new-world and with --load.
  Options options;
  bool help = false, version = false, headless = false, newWorld = false;
};

// Both bounds are inclusive. On failure `out` keeps its old value.
bool ReadNumber(std::string_view text, int low, int high, int& out) {
  const std::optional<int32_t> value = shared::text::TryParseInt(text);
  if (!value || *value < low || *value > high) return false;
  out = *value;
  return true;
}

// An empty string when the value is taken, else why not.
using Apply = std::function<std::string(Reading&, std::string_view value)>;

// A count option of the headless game, from `low` to `high`.
Apply Count(int low, int high, std::string_view what, const std::function<void(Reading&, int)>& set) {
  // Captured by copy because the function outlives this call. Copying `what` copies only the view,
  // so its characters must live as long as the table; the rows pass string literals. For example,
  // --players 20 gives "bad player count 20 (1 to 16)".
  return [=](Reading& r, std::string_view value) -> std::string {
    int n = 0;
    if (!ReadNumber(value, low, high, n))
      return "bad " + std::string(what) + " " + std::string(value) + " (" + std::to_string(low) + " to " +
             std::to_string(high) + ")";
    set(r, n);
    return {};
  };
}

// A file named on the command line: kept as given, the program opens it as the user would.
Apply File(std::string_view option, std::optional<std::filesystem::path> GameOptions::*file) {
  // The member pointer picks the field, so --load and --save share this check. An empty argument
  // can be typed as "" and is refused here.
  return [=](Reading& r, std::string_view value) -> std::string {
    if (value.empty()) return std::string(option) + " needs a file name";
    r.options.game.*file = std::filesystem::path(value);
    return {};
  };
}

// A count of 0 is stored as a set value, unlike an absent option: PrepareNewWorld then writes 0
// over the setting instead of keeping its own number.
Apply IslandCount(std::optional<int> WorldOptions::*count) {
  return [count](Reading& r, std::string_view value) -> std::string {
    int n = 0;
    if (!ReadNumber(value, 0, 10000, n)) return "bad island count " + std::string(value) + " (0 to 10000)";
    r.options.world.*count = n;
    return {};
  };
}

Apply Flag(bool Reading::*flag) {
  return [flag](Reading& r, std::string_view) -> std::string {
    r.*flag = true;
    return {};
  };
}

// `value` also steers the parser: ParseOptions takes a further argument only when it is not empty.
struct OptionSpec {
  std::string_view name;
  std::string_view value;  // the value's name in the usage; empty for a flag
  unsigned modes;
  Apply apply;
};

// Built on the first call and constant afterwards, so the row pointers that Find returns and
// ParseOptions collects stay valid.
const std::vector<OptionSpec>& Table() {
  static const std::vector<OptionSpec> table = {
      {"--help", "", kAnyMode, Flag(&Reading::help)},
      {"--version", "", kAnyMode, Flag(&Reading::version)},
      {"--headless", "", kHeadlessNewWorld | kPlaying, Flag(&Reading::headless)},
      {"--new-world", "", kHeadlessNewWorld, Flag(&Reading::newWorld)},
      {"--size", "8|12|16", kNewWorld,
       [](Reading& r, std::string_view value) -> std::string {
         int n = 0;
         // The range alone would let 10 through, hence the three comparisons after it.
         if (!ReadNumber(value, 8, 16, n) || (n != 8 && n != 12 && n != 16))
           return "a world is 8, 12 or 16 cells a side, not " + std::string(value);
         r.options.world.cells = n;
         return {};
       }},
      {"--seed", "S", kNewWorld,
       [](Reading& r, std::string_view value) -> std::string {
         const std::optional<uint32_t> seed = shared::text::TryParseUInt(value);
         if (!seed) return "bad seed " + std::string(value);
         r.options.world.seed = *seed;
         return {};
       }},
      {"--extra-large", "N", kNewWorld, IslandCount(&WorldOptions::extraLarge)},
      {"--large", "N", kNewWorld, IslandCount(&WorldOptions::large)},
      {"--medium", "N", kNewWorld, IslandCount(&WorldOptions::medium)},
      {"--small", "N", kNewWorld, IslandCount(&WorldOptions::small)},
      {"--players", "N", kHeadlessGame,
       Count(1, 16, "player count", [](Reading& r, int n) { r.options.game.players = n; })},
      {"--turns", "N", kPlaying,
       Count(1, 100000, "turn count", [](Reading& r, int n) { r.options.game.turns = n; })},
      {"--load", "FILE", kHeadlessLoad, File("--load", &GameOptions::load)},
      {"--save", "FILE", kPlaying, File("--save", &GameOptions::save)},
      {"--random-biome", "", kHeadlessNewWorld | kHeadlessGame,
       [](Reading& r, std::string_view) -> std::string {
         r.options.world.randomBiome = true;
         return {};
       }},
      {"--coast-pieces", "", kWindow,
       [](Reading& r, std::string_view) -> std::string {
         r.options.world.coastPieces = true;
         return {};
       }},
      {"--developer", "", kWindow,
       [](Reading& r, std::string_view) -> std::string {
         r.options.developer = true;
         return {};
       }},
      {"--test-scene", "NAME", kWindow,
       [](Reading& r, std::string_view value) -> std::string {
         if (value.empty()) return "--test-scene needs a scene name";
         // A test scene switches the developer aids on by itself, so --developer need not be given
         // with it.
         r.options.developer = true;
         r.options.testScene = std::string(value);
         return {};
       }},
      {"--screenshot", "FILE.png", kWindow,
       [](Reading& r, std::string_view value) -> std::string {
         if (value.empty()) return "--screenshot needs a file name";
         r.options.screenshot = std::filesystem::path(value);
         return {};
       }},
  };
  return table;
}

// Only an exact name matches: --size=8 finds no row and ends as an unknown option.
const OptionSpec* Find(std::string_view name) {
  for (const OptionSpec& spec : Table())
    if (spec.name == name) return &spec;
  return nullptr;
}

// Completes the sentence "X is not an option of ...". Help and Version would fall into the default
// but never get here, since their mask accepts every row.
std::string_view NameOf(Mode mode) {
  switch (mode) {
    case Mode::HeadlessNewWorld:
      return "--headless --new-world";
    case Mode::HeadlessGame:
      return "the headless game";
    case Mode::HeadlessLoad:
      return "--headless --load, whose world and players come from the file";
    default:
      return "the game window";
  }
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Reading reading;
  std::vector<const OptionSpec*> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const OptionSpec* spec = Find(args[i]);
    if (!spec) return {std::nullopt, "unknown option " + args[i]};
    std::string_view value;
    if (!spec->value.empty()) {
      if (i + 1 >= args.size()) return {std::nullopt, args[i] + " needs a value"};
      // The next argument is the value whatever it looks like: --seed --size reports "bad seed
      // --size".
      value = args[++i];
    }
    // A repeated option simply runs again, so the last value stays: --size 8 --size 12 leaves 12.
    if (std::string error = spec->apply(reading, value); !error.empty()) return {std::nullopt, error};
    seen.push_back(spec);
  }

  Options& options = reading.options;
  // The order of the tests is the precedence. Help wins over Version, and --new-world over --load,
  // so giving both with --headless settles on the new world and the loop below then refuses
  // --load.
  if (reading.help)
    options.mode = Mode::Help;
  else if (reading.version)
    options.mode = Mode::Version;
  else if (reading.headless && reading.newWorld)
    options.mode = Mode::HeadlessNewWorld;
  else if (reading.headless && options.game.load)
    options.mode = Mode::HeadlessLoad;
  else if (reading.headless)
    options.mode = Mode::HeadlessGame;
  else if (reading.newWorld)
    return {std::nullopt, "--new-world needs --headless"};
  else if (options.game.load)
    return {std::nullopt, "--load needs --headless"};
  else
    options.mode = Mode::Window;
  // This has to wait for the mode, which a later argument may still change. The first misplaced
  // option in command order is the one named: --players 4 alone gives "--players is not an option
  // of the game window".
  for (const OptionSpec* spec : seen)
    if (!(spec->modes & BitOf(options.mode)))
      return {std::nullopt,
              std::string(spec->name) + " is not an option of " + std::string(NameOf(options.mode))};
  return {options, {}};
}

// Written by hand, not made from the table, so a new row needs its text added here too. It ends in
// a line break because RunVardo prints it without adding one.
const std::string& Usage() {
  static const std::string text =
      "usage: vardo [--size 8|12|16] [--seed S] [--extra-large N] [--large N] [--medium N] [--small N]\n"
      "             [--screenshot FILE.png] [--developer] [--test-scene NAME] [--coast-pieces]\n"
      "                                      --coast-pieces: the worlds' coasts of ready-made\n"
      "                                      pieces instead of beach strips, without resources\n"
      "       vardo --headless --new-world [world options] [--random-biome]\n"
      "                                      generate a world and print its summary\n"
      "       vardo --headless [world options] [--players N] [--turns N] [--save FILE]\n"
      "                                      a game of computer players, a line every 10 turns;\n"
      "                                      --save writes the game to FILE once the run ends\n"
      "       vardo --headless --load FILE [--turns N] [--save FILE]\n"
      "                                      the same, going on from a saved game\n"
      "       vardo --version\n";
  return text;
}

}  // namespace tarnwick::vardo::app
