// The headless game of computer players: the game state stays whole after every turn, and the
// same arguments play the same game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/CommandLine.h"
#include "app/HeadlessGame.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/Player.h"
#include "rules/Spy.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"

namespace {

using namespace tarnwick::shared::game;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::vardo::HexWorld;

// Every broken rule of the game state, one line each.
std::string Broken(const HexWorld& world) {
  std::string out;
  // Everything living is gathered first, since a city or unit may refer to a player who comes
  // later in the list. The sets hold addresses, so a pointer to a destroyed city is looked up
  // without being followed.
  std::set<const Player*> players;
  std::set<const City*> cities;
  std::set<int32_t> ids;
  for (const auto& p : Session().players) {
    players.insert(p.get());
    ids.insert(p->UserId());
    for (const auto& c : p->cities) cities.insert(c.get());
  }
  // A failure adds a line and the checks go on, so one call reports all that it finds.
  auto fail = [&](const std::string& what) { out += what + "\n"; };
  for (const auto& p : Session().players) {
    int gold = 0, search = 0;
    for (const auto& c : p->cities) {
      gold += c->gold;
      search += c->search;
      if (c->owner != p.get()) fail(p->name + ": city " + c->name() + " owned by another");
      // The link must hold both ways: the city's position leads to a hex, and that hex points back
      // to the same city.
      const auto* hex = world.GetHexData(c->position);
      if (!hex || hex->city != c.get()) fail(p->name + ": city " + c->name() + " not on its hex");
      // An empty list left under a removed player's id is allowed; only spies still in it count as
      // broken.
      for (const auto& [owner, spies] : c->spies)
        if (!spies.empty() && !ids.count(owner)) fail(c->name() + ": spies of a removed player");
      for (const CommercialExchange* route : c->commExchanges)
        if (!cities.count(route->fromCity.city) || !cities.count(route->toCity.city))
          fail(c->name() + ": route to a destroyed city");
    }
    // Cities with 12 and 5 gold need a player's total of 17. A player with the trade route ability
    // is left out, as the total may then differ from the plain sum; research below has no such
    // exception.
    if (!p->HasAbility(CivilizationAbilityEnum::TradeRouteBonus) && p->goldPerTurn != gold)
      fail(p->name + ": gold per turn " + std::to_string(p->goldPerTurn) + " for cities' " +
           std::to_string(gold));
    if (p->searchPointPerTurn != search)
      fail(p->name + ": research per turn " + std::to_string(p->searchPointPerTurn) + " for cities' " +
           std::to_string(search));
    for (const auto& u : p->units) {
      const std::string name = p->name + ": unit " + std::to_string(u->id);
      if (u->owner != p.get()) fail(name + " owned by another");
      if (u->origin && !cities.count(u->origin)) fail(name + " from a destroyed city");
      // A carried unit is not looked for on a hex, but its owner and origin have been checked by
      // now. A null origin is accepted.
      if (u->transportedInUnit) continue;
      const auto* hex = world.GetHexData(u->position);
      if (!hex || std::find(hex->units.begin(), hex->units.end(), u.get()) == hex->units.end())
        fail(name + " not listed by its hex");
    }
    for (const auto& spy : p->spies)
      if (spy->owner != p.get() || (spy->city && !cities.count(spy->city)))
        fail(p->name + ": spy out of the game");
    for (const auto& d : p->diplomacy)
      if (!players.count(d->player)) fail(p->name + ": relation with a removed player");
  }
  // The checks above start from the players and cannot see what a hex still holds of something
  // gone, so the map is walked as well. Positions without a hex are skipped.
  for (int x = 0; x < world.worldHexWidth(); ++x)
    for (int y = 0; y < world.worldHexHeight(); ++y) {
      const auto* hex = world.GetHexData(x, y);
      if (!hex) continue;
      if (hex->city && !cities.count(hex->city)) fail("a hex lists a destroyed city");
      for (const Unit* u : hex->units)
        if (!players.count(u->owner)) fail("a hex lists a unit of a removed player");
    }
  return out;
}

// Options not set here keep their defaults. The saved game test passes 0 turns and calls PlayTurn
// itself.
tarnwick::vardo::app::Options Game(uint32_t seed, int players, int turns) {
  tarnwick::vardo::app::Options options;
  options.mode = tarnwick::vardo::app::Mode::HeadlessGame;
  options.world.seed = seed;
  options.world.cells = 8;
  options.game.players = players;
  options.game.turns = turns;
  return options;
}

}  // namespace

TEST(app, HeadlessGameKeepsItsStateWhole) {
  int turns = 0;
  const int code = tarnwick::vardo::app::RunHeadlessGame(Game(2, 4, 40), [&](HexWorld& world) {
    ++turns;
    const std::string broken = Broken(world);
    // The turn number has already moved on when the callback runs, so one less names the turn just
    // played. EXPECT lets the game continue, and later turns are checked too.
    EXPECT_EQ(broken, "") << "after turn " << Session().turnNumber - 1;
  });
  EXPECT_EQ(code, 0);
  // Without this the test would pass if the callback were never called.
  EXPECT_GT(turns, 0);
}

// A game saved at turn 50 and loaded again is the same game: the game that wrote it, playing on
// as if nothing happened (70 turns straight), and the loaded one, in a process that has built and
// played another game since, play the next 20 turns alike, on the worlds of a few seeds
// (VARDO_TEST_SEED: one). Where they part, both states are written as saved games to the
// temporary folder.
TEST(app, SavedGameGoesOnAsTheGameThatWroteIt) {
  namespace app = tarnwick::vardo::app;
  const auto temp = std::filesystem::temp_directory_path();
  const auto file = temp / ("vardo-headless-" + std::to_string(::getpid()) + ".vardo");
  const char* only = std::getenv("VARDO_TEST_SEED");
  // A seed from the environment replaces the whole list; text that is not a number reads as 0.
  const std::vector<uint32_t> seeds =
      only ? std::vector<uint32_t>{static_cast<uint32_t>(std::strtoul(only, nullptr, 10))}
           : std::vector<uint32_t>{1, 3, 6, 7, 9};
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    uint64_t atSave = 0, written = 0;
    std::vector<std::string> writer;  // the state after each turn
    {
      // The block ends this game before the next one is built, since the session's state is shared
      // by the whole process.
      app::HeadlessGame game(Game(seed, 8, 0));
      std::string error;
      ASSERT_TRUE(game.Start(error)) << error;
      while (game.played() < 50 && !game.over()) ASSERT_TRUE(game.PlayTurn());
      ASSERT_TRUE(game.Save(file, error)) << error;
      // Taken between the save and the next turn, so it describes exactly the state that the
      // loaded game must show before it plays.
      atSave = app::HashGame(game.world());
      for (int i = 0; i < 20 && !game.over(); ++i) {
        ASSERT_TRUE(game.PlayTurn());
        // The full state is kept for each turn, not just a hash, so that the first turn that
        // differs can be named and written out.
        writer.push_back(app::SavedGameState(game.world()));
      }
      // A game that ends early would leave fewer states to compare and make the test weaker
      // without notice.
      ASSERT_EQ(writer.size(), 20u) << "the game ended before the 20 turns";
      written = app::HashGame(game.world());
    }
    {
      // Another seed and six players instead of eight leave different values in the process-wide
      // state; a load that relied on leftovers would then part from the writer.
      app::HeadlessGame other(Game(seed + 100, 6, 0));
      std::string error;
      ASSERT_TRUE(other.Start(error)) << error;
      for (int i = 0; i < 5 && !other.over(); ++i) ASSERT_TRUE(other.PlayTurn());
    }
    app::Options options;
    options.mode = app::Mode::HeadlessLoad;
    // Neither seed nor player count is set here: only the file is named.
    options.game.load = file;
    app::HeadlessGame loaded(options);
    std::string error;
    ASSERT_TRUE(loaded.Start(error)) << error;
    // A mismatch here does not stop the test, so the loop below still shows at which turn the
    // games part.
    EXPECT_EQ(app::HashGame(loaded.world()), atSave);
    for (size_t i = 0; i < writer.size(); ++i) {
      ASSERT_TRUE(loaded.PlayTurn());
      const std::string state = app::SavedGameState(loaded.world());
      if (state != writer[i]) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the failure is reported. The names are fixed, so a later seed that fails overwrites
        // these files.
        std::ofstream(temp / "vardo-writer.vardo") << writer[i];
        std::ofstream(temp / "vardo-loaded.vardo") << state;
        ADD_FAILURE() << "the games part " << i + 1 << " turns after the save; see " << temp.string();
        // Turns after the first difference build on it and would tell nothing new.
        break;
      }
    }
    EXPECT_EQ(app::HashGame(loaded.world()), written);
  }
  // The seeds share this one file, each save replacing the last, so it is removed once after the
  // loop.
  std::filesystem::remove(file);
}
