/*
 * Plays a game of computer players without a window and reports how it went. RunHeadlessGame
 * drives a HeadlessGame: Start fills the session and runs the scene until the world stands,
 * PlayTurn runs one turn as a coroutine on the scene's frames, and Summary and Save read the
 * result. The players, turn number and world settings live in the process-wide Session, so Start
 * clears what an earlier game left and the destructor clears up again. Start must have succeeded
 * before a turn, a summary or a save, which all go through world_.
 */
#include "app/HeadlessGame.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "app/NewWorld.h"
#include "engine/Hash.h"
#include "engine/Paths.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "scene/HeadlessNewWorld.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "turn/ComputerTurn.h"
#include "turn/LocalTurn.h"
#include "turn/Reachability.h"
#include "turn/SceneTurnWorld.h"

namespace tarnwick::vardo::app {
namespace {

using shared::game::Player;
using shared::game::VictoryKind;
using shared::game::VictoryOutcome;

constexpr uint32_t kHeadlessSeed = 1;
// An upper bound on the frames spent building or loading, so a start that never settles ends as a
// failure.
constexpr int kMaxStartFrames = 1000000;
// A turn that takes more frames than this is stuck.
constexpr int kMaxTurnFrames = 2000000;
// Without --turns a game stops here all the same.
constexpr int kDefaultTurnLimit = 1000;

using engine::fnv::Mix;
// The cast selects the unsigned overload; without it this function would call itself forever.
// Callers cast to int64_t in turn, because a plain int fits several overloads equally well.
void Mix(uint64_t& h, int64_t value) { Mix(h, static_cast<uint64_t>(value)); }
// Floats as integers of thousandths: the same game on every build.
void Mix(uint64_t& h, float value) { Mix(h, static_cast<int64_t>(value * 1000.0f)); }

// Makes the end of a turn visible from outside: the flag is set only after the awaited turn has
// finished, and PlayTurn's frame loop polls it.
engine::Task PlayTurnTask(HexWorld& world, VictoryOutcome* outcome, bool* done) {
  co_await shared::game::LocalTurn(world, outcome);
  *done = true;
}

// Gives -1 for a null player or one no longer in the session, so the hash still takes a defined
// value for him.
int PlaceOf(const Player* player) {
  for (size_t i = 0; i < Session().players.size(); ++i)
    if (Session().players[i].get() == player) return static_cast<int>(i);
  return -1;
}

int Count(bool cities) {
  size_t n = 0;
  for (const auto& p : Session().players) n += cities ? p->cities.size() : p->units.size();
  return static_cast<int>(n);
}

const char* KindName(VictoryKind kind) {
  switch (kind) {
    case VictoryKind::Supremacy:
      return "supremacy";
    case VictoryKind::Score:
      return "score";
    case VictoryKind::Discovery:
      return "discovery";
    case VictoryKind::Culture:
      return "culture";
    case VictoryKind::None:
      break;
  }
  return "none";
}

}  // namespace

// The order of the calls is part of the result: moving, adding or dropping one changes the hash of
// every game, so hashes from before and after such a change cannot be compared.
uint64_t HashGame(const HexWorld& world) {
  uint64_t h = engine::fnv::kOffset;
  Mix(h, HashWorld(world));
  Mix(h, static_cast<int64_t>(Session().turnNumber));
  for (const auto& p : Session().players) {
    Mix(h, std::string_view(p->name));
    Mix(h, static_cast<int64_t>(p->control));
    Mix(h, static_cast<int64_t>(p->gold));
    Mix(h, static_cast<int64_t>(p->searchPoint));
    // A player who is researching nothing counts as None, which also avoids reading through a null
    // pointer.
    Mix(h, static_cast<int64_t>(p->currentSearch ? p->currentSearch->type
                                                 : shared::game::TechnologyTypeEnum::None));
    for (const auto& d : p->diplomacy) {
      // By place among the players: a saved game numbers its players again from 0.
      Mix(h, static_cast<int64_t>(PlaceOf(d->player)));
      Mix(h, static_cast<int64_t>(d->diplomacy));
    }
    for (const auto& c : p->cities) {
      Mix(h, static_cast<int64_t>(c->id));
      Mix(h, std::string_view(c->name()));
      Mix(h, static_cast<int64_t>(c->position.x));
      Mix(h, static_cast<int64_t>(c->position.y));
      Mix(h, static_cast<int64_t>(c->size));
      Mix(h, static_cast<int64_t>(c->constructType()));
    }
    for (const auto& u : p->units) {
      Mix(h, static_cast<int64_t>(u->id));
      // A unit without a type is mixed as the enum's zero value.
      Mix(h, static_cast<int64_t>(u->type ? u->type->type : shared::game::UnitTypeEnum{}));
      Mix(h, static_cast<int64_t>(u->position.x));
      Mix(h, static_cast<int64_t>(u->position.y));
      Mix(h, static_cast<int64_t>(u->currentHitPoints()));
      Mix(h, u->currentMovePoints);
    }
  }
  Mix(h, std::string_view(SavedGameState(world)));
  return h;
}

// Only the captured copy is emptied, and Save does not use this text, so a real saved game keeps
// these fields.
std::string SavedGameState(const HexWorld& world) {
  // Its title, camera and notification strip are the interface's; the random source shows in
  // the draws the game makes, and the terrain changed in play in the hexes, not here.
  saves::SavedGame saved = saves::CaptureSavedGame(world, "");
  saved.camera = {};
  saved.notifications.clear();
  saved.randomState.clear();
  saved.clearedToPlain.clear();
  saved.resourcesRemoved.clear();
  return saves::WriteSavedGame(saved);
}

// The turn comes from the caller, but the counts are read from the session at the moment of the
// call.
std::string GameLine(int turn) {
  return "turn " + std::to_string(turn) + " players " + std::to_string(Session().players.size()) + " cities " +
         std::to_string(Count(true)) + " units " + std::to_string(Count(false));
}

// The body runs before the members are destroyed, so the turn world is uninstalled while it still
// exists and the session lets go of its players before the scene goes. turnWorld_ is null when the
// start failed. userPlayer is reset because it could still point at a player just cleared.
HeadlessGame::~HeadlessGame() {
  if (turnWorld_) turnWorld_->Uninstall();
  shared::game::Reachability::Clear();
  Session().players.clear();
  Session().userPlayer = nullptr;
  Session().savedGameToLoad.clear();
  shared::game::ForgetDeletedPlayers();
}

// The players must be cleared first: Build takes an empty list as a failed start, and leftovers
// from an earlier game would hide that.
bool HeadlessGame::Start(std::string& error) {
  Session().players.clear();
  Session().userPlayer = nullptr;
  Session().uniqueBuildings.clear();
  Session().turnNumber = 1;
  shared::game::ForgetDeletedPlayers();
  return options_.game.load ? StartLoaded(error) : StartNew(error);
}

bool HeadlessGame::StartNew(std::string& error) {
  if (!PrepareNewWorld(options_.world)) {
    error = "the game data cannot be read";
    return false;
  }
  // The civilizations the players are dealt, read once as the main menu does.
  if (Global::civilizations.empty()) Global::LoadCitiesName();
  // The setting leaves one player out, so --players 8 gives 7. This must follow PrepareNewWorld,
  // which replaces the whole worldParam object.
  Session().worldParam->nbAI = options_.game.players - 1;
  Session().worldParam->onlyAI = true;
  const uint32_t seed = options_.world.seed.value_or(kHeadlessSeed);
  // One seed serves both the random source and the world builder, and both are set before Build
  // runs the first frame.
  engine::PlatformRandom::Seed(seed);
  world_ = scene_.CreateGameObject("World")->AddComponent<HexWorld>();
  world_->builder().worldSeed = seed;
  return Build(error);
}

// The file is read here only to report an unreadable one or a network party's game before a world
// object exists; the bytes are then dropped, and the world is given the path through the session.
bool HeadlessGame::StartLoaded(std::string& error) {
  if (!PrepareNewWorld({})) {
    error = "the game data cannot be read";
    return false;
  }
  if (Global::civilizations.empty()) Global::LoadCitiesName();
  Session().worldParam->onlyAI = true;
  saves::RegisterWorldLoaders();
  const std::string path = options_.game.load->string();
  std::string bytes;
  try {
    bytes = saves::ReadSavedGameFile(path);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (saves::IsNetSavedGameText(bytes)) {
    error = path + " is a network party's saved game";
    return false;
  }
  // Set only now because PrepareNewWorld clears this path.
  Session().savedGameToLoad = path;
  world_ = scene_.CreateGameObject("World")->AddComponent<HexWorld>();
  if (!Build(error)) return false;
  // The number of players is known only once the file is loaded: 5 players give 4, the same count
  // less one as in a new game.
  Session().worldParam->nbAI = static_cast<int>(Session().players.size()) - 1;
  return true;
}

bool HeadlessGame::Build(std::string& error) {
  HexWorld* world = world_;
  // Stops at whichever comes first: a finished world, either kind of failure or the frame limit.
  const bool started = scene_.RunUntil(
      [world] { return world->isInitialized || world->generationFailed || !world->startFailure.empty(); },
      kMaxStartFrames);
  if (!started || world->generationFailed || !world->startFailure.empty() || Session().players.empty()) {
    // The message follows the same order of causes; the last text covers both the frame limit and
    // a world that came up without players.
    error = world->generationFailed        ? world->generationError
            : !world->startFailure.empty() ? world->startFailure
                                           : "it did not finish";
    return false;
  }
  // Computers only: the first player too.
  for (const auto& p : Session().players)
    if (p->control == shared::game::PlayerControlEnum::Human)
      p->control = shared::game::PlayerControlEnum::IA;
  // Reached only on success, so after a failed start the destructor has nothing to uninstall.
  turnWorld_ = std::make_unique<shared::game::SceneTurnWorld>(*world);
  turnWorld_->Install();
  return true;
}

// A bare name such as "game.sav" has no parent path, so the current directory is the one swept.
// The sweep comes before the write, and an exception from the write becomes false with its
// message.
bool HeadlessGame::Save(const std::filesystem::path& file, std::string& error) {
  // An earlier run killed while it wrote this target left its temporary file beside it.
  engine::RemoveStaleTemporaryFiles(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
  try {
    saves::SaveGame(*world_, file.string(), "Turn " + std::to_string(Session().turnNumber),
                    shared::game::FilePlaceEnum::Local);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Only a finished turn is counted. The coroutine writes into outcome_, which is how over() learns
// of a victory.
bool HeadlessGame::PlayTurn() {
  bool done = false;
  world_->StartCoroutine(PlayTurnTask(*world_, &outcome_, &done));
  if (!scene_.RunUntil([&] { return done; }, kMaxTurnFrames)) return false;
  ++played_;
  return true;
}

std::string HeadlessGame::Summary() const {
  const std::string winner =
      outcome_.winner ? outcome_.winner->name + " by " + KindName(outcome_.kind) : std::string("none");
  // Sixteen hex digits for 64 bits, and one place for the terminating zero.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, HashGame(*world_));
  // The session's number is read as the turn still to come, so 11 is reported as turn 10.
  return GameLine(Session().turnNumber - 1) + " winner " + winner + " hash " + hash;
}

// Returns 1 when the start, a turn or the save fails, and 0 otherwise, whether the run ended by a
// victory or at the limit.
int RunHeadlessGame(const Options& options, const std::function<void(HexWorld&)>& afterTurn) {
  HeadlessGame game(options);
  std::string error;
  if (!game.Start(error)) {
    std::fprintf(stderr, "vardo: the game could not start: %s\n", error.c_str());
    return 1;
  }
  // The limit counts turns played in this run, not the game's own number: a game loaded at turn 50
  // with --turns 20 plays up to 20 more.
  const int limit = options.game.turns.value_or(kDefaultTurnLimit);
  int code = 0;
  while (game.played() < limit && !game.over() && !Session().players.empty()) {
    if (!game.PlayTurn()) {
      std::fprintf(stderr, "vardo: turn %d did not end\n", Session().turnNumber);
      code = 1;
      break;
    }
    if (afterTurn) afterTurn(game.world());
    if (game.played() % 10 == 0) std::printf("%s\n", GameLine(Session().turnNumber - 1).c_str());
  }
  std::printf("%s\n", game.Summary().c_str());
  // The summary is printed even after a turn that did not end, but such a game is not saved.
  if (options.game.save && code == 0) {
    if (game.Save(*options.game.save, error)) {
      std::printf("saved %s\n", options.game.save->string().c_str());
    } else {
      std::fprintf(stderr, "vardo: the game could not be saved: %s\n", error.c_str());
      code = 1;
    }
  }
  std::fflush(stdout);
  return code;
}

}  // namespace tarnwick::vardo::app
