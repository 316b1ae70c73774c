// The command line: what each form of it asks for, and the clear refusal of a bad one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace app = tarnwick::vardo::app;
using app::Mode;

// Checks the parser in two passes. The table settles only whether a command line is accepted, and
// with which mode or complaint; the calls after it check that the values reach the right fields.
TEST(app, CommandLineIsReadOrRefused) {
  // A row with a mode must parse and leave the error empty. A row without one must fail with
  // errorPart somewhere in its message, so give each refused row some text: an empty part is found
  // in any message and would check nothing.
  struct Case {
    std::vector<std::string> args;
    std::optional<Mode> mode;  // none: refused
    std::string errorPart;
  };
  // Several rows sit on a limit: seed 4294967295 is the largest 32-bit unsigned value and is
  // taken, while one more is refused. Numbers must be whole words of digits, so 16x and 1e3 fail.
  // The mode comes from the full set of options, not their order: --headless alone plays a game,
  // while --new-world or --load beside it changes the mode, and --new-world may even come first.
  // Which other options are allowed depends on that mode, so --players passes with --headless but
  // not for the window.
  const std::vector<Case> cases = {
      {{}, Mode::Window, ""},
      {{"--size", "12", "--seed", "4294967295", "--small", "3", "--screenshot", "a.png"}, Mode::Window, ""},
      {{"--headless", "--new-world", "--size", "8", "--random-biome"}, Mode::HeadlessNewWorld, ""},
      {{"--new-world", "--seed", "0", "--headless"}, Mode::HeadlessNewWorld, ""},
      {{"--help"}, Mode::Help, ""},
      {{"--size", "12", "--version"}, Mode::Version, ""},
      {{"--size", "9"}, std::nullopt, "8, 12 or 16"},
      {{"--size", "16x"}, std::nullopt, "8, 12 or 16"},
      {{"--seed", "-1"}, std::nullopt, "seed"},
      {{"--seed", "4294967296"}, std::nullopt, "seed"},
      {{"--medium", "10001"}, std::nullopt, "island count"},
      {{"--large"}, std::nullopt, "needs a value"},
      {{"--fullscreen"}, std::nullopt, "unknown option --fullscreen"},
      {{"--headless"}, Mode::HeadlessGame, ""},
      {{"--headless", "--seed", "1", "--size", "16", "--players", "8", "--turns", "200"},
       Mode::HeadlessGame,
       ""},
      {{"--headless", "--players", "0"}, std::nullopt, "player count"},
      {{"--headless", "--turns", "1e3"}, std::nullopt, "turn count"},
      {{"--players", "4"}, std::nullopt, "--players is not an option of the game window"},
      {{"--headless", "--new-world", "--turns", "5"}, std::nullopt, "--turns is not an option of --headless"},
      {{"--new-world"}, std::nullopt, "--new-world needs --headless"},
      {{"--random-biome"}, std::nullopt, "--random-biome is not an option of the game window"},
      {{"--headless", "--new-world", "--screenshot", "a.png"}, std::nullopt, "--screenshot is not an option"},
      {{"--headless", "--turns", "50", "--save", "a.vardo"}, Mode::HeadlessGame, ""},
      {{"--headless", "--load", "a.vardo", "--turns", "20", "--save", "b.vardo"}, Mode::HeadlessLoad, ""},
      {{"--load", "a.vardo"}, std::nullopt, "--load needs --headless"},
      {{"--headless", "--load", ""}, std::nullopt, "--load needs a file name"},
      {{"--headless", "--save"}, std::nullopt, "needs a value"},
      // The loaded game's world and players are the file's.
      {{"--headless", "--load", "a.vardo", "--seed", "3"},
       std::nullopt,
       "--seed is not an option of --headless --load"},
      {{"--headless", "--load", "a.vardo", "--players", "3"}, std::nullopt, "--players is not an option"},
      {{"--headless", "--new-world", "--load", "a.vardo"}, std::nullopt, "--load is not an option"},
      {{"--save", "a.vardo"}, std::nullopt, "--save is not an option of the game window"},
      // The developers' aids belong to the window alone.
      {{"--developer"}, Mode::Window, ""},
      {{"--test-scene", "TestRoads", "--screenshot", "a.png"}, Mode::Window, ""},
      {{"--headless", "--developer"}, std::nullopt, "--developer is not an option of the headless game"},
      {{"--coast-pieces", "--seed", "3", "--screenshot", "a.png"}, Mode::Window, ""},
      {{"--headless", "--new-world", "--coast-pieces"}, std::nullopt, "--coast-pieces is not an option"},
      {{"--test-scene"}, std::nullopt, "needs a value"},
      // A bad option is refused even where --help would have been obeyed.
      {{"--help", "--bogus"}, std::nullopt, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its first and last argument. The empty row is handled apart,
    // because front and back need at least one element.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front() + " ... " + c.args.back());
    const app::ParsedOptions parsed = app::ParseOptions(c.args);
    // An ASSERT, because the mode is read through parsed.options just below. A mismatch ends the
    // whole test, so later rows are not tried; the parser's own message is printed with it.
    ASSERT_EQ(parsed.options.has_value(), c.mode.has_value()) << parsed.error;
    if (c.mode) {
      EXPECT_EQ(parsed.options->mode, *c.mode);
      EXPECT_TRUE(parsed.error.empty());
    } else {
      // Only a part is compared, so the wording around it can change without touching the table.
      EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
    }
  }

  // The same arguments as the table's second row, now checked value by value.
  const auto parsed =
      app::ParseOptions({"--size", "12", "--seed", "4294967295", "--small", "3", "--screenshot", "a.png"});
  ASSERT_TRUE(parsed.options);
  const app::WorldOptions& world = parsed.options->world;
  EXPECT_EQ(world.cells, 12);
  // This value would not fit a signed 32-bit field, so it also guards the field's type.
  EXPECT_EQ(world.seed, 4294967295u);
  EXPECT_EQ(world.small, 3);
  // Only --small was given, so the medium count must still test as false, as must the switches
  // that were not named.
  EXPECT_FALSE(world.medium);
  EXPECT_FALSE(world.randomBiome);
  EXPECT_FALSE(world.coastPieces);
  EXPECT_TRUE(app::ParseOptions({"--coast-pieces"}).options->world.coastPieces);
  EXPECT_EQ(parsed.options->screenshot, std::filesystem::path("a.png"));

  // Off unless asked for; a development scene brings the other aids with it.
  EXPECT_FALSE(parsed.options->developer);
  const auto dev = app::ParseOptions({"--test-scene", "TestMissile"});
  ASSERT_TRUE(dev.options);
  EXPECT_TRUE(dev.options->developer);
  EXPECT_EQ(dev.options->testScene, "TestMissile");

  // The seed belongs to the world options, the players and turns to the game options. The three
  // numbers differ, so a value stored in the wrong field would show.
  const auto game = app::ParseOptions({"--headless", "--seed", "7", "--players", "3", "--turns", "40"});
  ASSERT_TRUE(game.options);
  EXPECT_EQ(game.options->world.seed, 7u);
  EXPECT_EQ(game.options->game.players, 3);
  EXPECT_EQ(game.options->game.turns, 40);
  // Without --turns the field tests as false, so no turn count is filled in by the parser.
  EXPECT_FALSE(app::ParseOptions({"--headless"}).options->game.turns);

  // The space in the first name must survive, since each argument is already one whole value. The
  // two names differ, so load and save cannot be swapped unnoticed. Of the game's numbers, --turns
  // is still accepted with a loaded game, unlike --players.
  const auto load =
      app::ParseOptions({"--headless", "--load", "a b.vardo", "--save", "c.vardo", "--turns", "2"});
  ASSERT_TRUE(load.options);
  EXPECT_EQ(load.options->game.load, std::filesystem::path("a b.vardo"));
  EXPECT_EQ(load.options->game.save, std::filesystem::path("c.vardo"));
  EXPECT_EQ(load.options->game.turns, 2);
}
