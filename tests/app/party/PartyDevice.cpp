// One device of a network party, headless, as its own process: the game client against the
// server the test runs, the world scene the lobby would load, and the turns its user ends at
// once. The test talks to it in lines: it reads orders on its standard input and writes what
// happened on the standard output; logs go to the standard error.
//
//   out: "ready", "created", "joined", "world <hash> <settings> <islands>", "turn <seq> <round> <named>
//   <hash>",
//        "forged <what>", "heard <code> <error>",
//        "done <fights> <spy results> <refused> <misshapen>",
//        "fail <why>"
//   in:  "port <n>", "join", "start", "go <seq>", "quit"
// A hostile device (--hostile) sends, once on one of its turns, changes of other players' cities,
// units and land and spy results that are not its own to send; one that forges records
// (--forge-records) sends, once, records that name another player in a second copy of a field, or
// hold another record first.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/support/Patience.h"
#include "Lines.h"
#include "app/NewWorld.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexData.h"
#include "model/HexWorld.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/GameObjectXml.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Spy.h"
#include "rules/SpyResult.h"
#include "rules/Unit.h"
#include "rules/User.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "scene/HeadlessNewWorld.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "turn/LocalTurn.h"
#include "turn/NetParty.h"
#include "turn/SceneTurnWorld.h"
#include "worldgen/IslandPool.h"

namespace {

using namespace std::chrono_literals;
using tarnwick::shared::game::CivilizationEnum;
using tarnwick::shared::game::Player;
using tarnwick::shared::game::PlayerControlEnum;
using tarnwick::shared::game::PlayerStatusEnum;
using tarnwick::shared::net::NetGameLocationEnum;
using tarnwick::shared::net::Party;
using tarnwick::shared::net::PartyMode;
using tarnwick::shared::net::VardoClient;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::shared::net::PartyOfSession;
using tarnwick::shared::net::SetSessionParty;
using tarnwick::vardo::HexWorld;
namespace game = tarnwick::shared::game;
namespace hex = tarnwick::shared::hex;
using hex_point = tarnwick::shared::hex::HexPoint;

int g_out = -1;
// The changes of the other devices this one refused, as its log says.
std::atomic<int> g_refused{0};
// The messages of the server this device refused whole for their shape.
std::atomic<int> g_misshapen{0};
// The seat the lobby gives the barbarians.
constexpr int32_t kBarbariansUserId = -100;

void Say(const std::string& line) {
  const std::string text = line + "\n";
  if (write(g_out, text.data(), text.size()) < 0) std::perror("party device");
}

// The orders of the test, a line at a time, without blocking the frames.
class Orders {
 public:
  std::optional<std::string> Next(std::chrono::milliseconds wait = 0ms) {
    if (auto line = Take()) return line;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) return std::string("quit");  // the test is gone
    buffer_.append(chunk, static_cast<size_t>(n));
    return Take();
  }

 private:
  std::optional<std::string> Take() { return party_devices::TakeLine(buffer_); }
  std::string buffer_;
};

struct Settings {
  int32_t userId = 0;
  std::string name;
  CivilizationEnum civ = CivilizationEnum::None;
  bool host = false;
  bool hostile = false;
  bool forgeRecords = false;
  bool hackWar = false;
  bool hackTechnology = false;
  int humans = 1;
  int computers = 0;
  int turns = 20;
  uint32_t seed = 1;
  std::string folder;
  std::string map;  // a custom map's file, host only
  std::shared_ptr<tarnwick::shared::hex::HexWorldParam> world =
      std::make_shared<tarnwick::shared::hex::HexWorldParam>(false);
};

std::string Hex(uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, h);
  return text;
}

// The game as every device of the party must hold it: a saved game's text without what is this
// device's alone (the user's fog and camera, the notification strip, this process's random
// draws), and the world's hexes.
std::string PartyState(const HexWorld& world) {
  tarnwick::saves::SavedGame saved = tarnwick::saves::CaptureSavedGame(world, "");
  saved.camera = {};
  saved.fog.clear();
  saved.notifications.clear();
  saved.randomState.clear();
  saved.clearedToPlain.clear();
  saved.resourcesRemoved.clear();
  // The victory rules are each device's own set-up's.
  saved.victories.clear();
  saved.victoryTurns = 0;
  for (auto& player : saved.players) {
    const bool computer = player.control != PlayerControlEnum::Human;
    for (auto& unit : player.units) {
      unit.angle = 0;  // the model's facing
      // This device's note of the units attacked since their owner's last turn: the network's
      // unit record does not hold it.
      unit.lastTurnAttacked = false;
      // A computer's plans and the progress of its orders are the creator's device's own: nobody
      // else plays them, and what they bring about (a move, a farm) reaches every device.
      if (computer) {
        unit.action = {};
        unit.improvement = {};
        unit.turnsForEndingAction = 0;
        unit.nbTurnDefending = 0;
        unit.currentMovePoints = 0;  // refilled there at the end of each unit's pass
        unit.targetCity.reset();
        unit.targetPosition.reset();
        unit.targetUnit.reset();
        unit.nbTurnDoingNothing = 0;
        unit.nbTimesFindingNoPlace = 0;
      }
    }
  }
  return tarnwick::saves::WriteSavedGame(saved);
}
uint64_t PartyHash(const HexWorld& world) {
  uint64_t h = tarnwick::engine::fnv::kOffset;
  tarnwick::engine::fnv::Mix(h, tarnwick::vardo::HashWorld(world));
  tarnwick::engine::fnv::Mix(h, std::string_view(PartyState(world)));
  return h;
}

std::shared_ptr<Player> Seat(int32_t userId, PlayerControlEnum control, const std::string& name) {
  auto seat = std::make_shared<Player>();
  seat->name = name;
  seat->user->id = userId;
  seat->user->name = name;
  seat->control = control;
  return seat;
}

class Device {
 public:
  explicit Device(Settings s) : s_(std::move(s)) {}

  int Run() {
    std::filesystem::create_directories(s_.folder);
    Global::InitPaths(s_.folder);
    tarnwick::vardo::app::WorldOptions options;
    if (!tarnwick::vardo::app::PrepareNewWorld(options)) return Fail("no game data");
    if (Global::civilizations.empty()) Global::LoadCitiesName();
    // The computers' level, the era and the victory rules are this device's own set-up's.
    Session().worldParam->difficultyLevel = s_.world->difficultyLevel;
    Session().worldParam->startAge = s_.world->startAge;
    Session().worldParam->victories = s_.world->victories;
    Session().worldParam->victoryTurns = s_.world->victoryTurns;
    tarnwick::saves::RegisterWorldLoaders();
    Global::playerId = s_.userId;
    Session().netGameLocation = NetGameLocationEnum::Lan;
    scene_.CreateGameObject("Dispatcher")->AddComponent<tarnwick::shared::utils::MainThreadDispatcher>();
    Say("ready");

    int port = 0;
    if (!WaitOrder([&](const std::string& o) { return std::sscanf(o.c_str(), "port %d", &port) == 1; }))
      return Fail("no port");
    client_.player = Seat(s_.userId, PlayerControlEnum::Human, s_.name);
    client_.player->civilization = tarnwick::shared::hex::HexWorld::GetCivilization(s_.civ);
    client_.port = port;
    client_.StartClient();
    Subscribe();
    if (!client_.Connect("127.0.0.1")) return Fail("cannot connect");
    VardoClient::current = &client_;
    if (!Until([&] { return connected_.load(); })) return Fail("no hand-shake");

    if (s_.host ? !Host() : !Join()) return 1;
    if (!Until([&] { return world_ && world_->isInitialized; }, 120s))
      return Fail(world_ && !world_->startFailure.empty() ? world_->startFailure : "the world did not start");
    // The world as built here: its hash, and the settings it was built with: the size, climate
    // and players, the computers' level and the user's technologies (the era's), as the host's
    // device chose them and the saved game brought them.
    const auto& param = *world_->worldParam;
    std::string computers = "none";
    for (const auto& p : Session().players)
      if (p->control == PlayerControlEnum::IA) computers = std::string(ToString(p->difficultyLevel));
    const Player* user = Session().userPlayer;
    Say("world " + Hex(PartyHash(*world_)) + " " + std::to_string(param.worldWidth) + " " +
        std::string(ToString(param.worldClimat())) + " " + std::to_string(Session().players.size()) + " " +
        computers + " " + std::to_string(user ? user->technologies.size() : 0) + " " +
        std::to_string(world_->maps.size()));
    Play();
    client_.ResetEvents(true);
    client_.Disconnect();
    // The process ends without destroying the world: its builder's workers end here.
    world_->builder().Settle();
    return 0;
  }

 private:
  int Fail(const std::string& why) {
    Say("fail " + s_.name + ": " + why);
    return 1;
  }

  // Frames until the condition holds or the wait is over.
  bool Until(const std::function<bool()>& done, std::chrono::seconds wait = 30s) {
    const auto end = std::chrono::steady_clock::now() + tarnwick::testing::Patient(wait);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      scene_.RunFrame();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  bool WaitOrder(const std::function<bool(const std::string&)>& wanted, std::chrono::seconds wait = 60s) {
    const auto end = std::chrono::steady_clock::now() + tarnwick::testing::Patient(wait);
    while (std::chrono::steady_clock::now() < end) {
      scene_.RunFrame();
      if (auto order = orders_.Next(1ms)) {
        if (wanted(*order)) return true;
        if (*order == "quit") return false;
        later_.push_back(*order);
      }
    }
    return false;
  }

  void Subscribe() {
    client_.ClientConnected.Subscribe([this] { connected_ = true; });
    client_.PartyCreated.Subscribe([this](const pugi::xml_document&) { created_ = true; });
    client_.PartyJoined.Subscribe([this] { joined_ = true; });
    client_.PartyChanged.Subscribe([this] { ++changes_; });
    client_.PartyStarted.Subscribe([this] { started_ = true; });
    client_.PartyDetailsReceived.Subscribe([this](const std::string& save) {
      std::lock_guard lock(mutex_);
      details_ = save;
    });
    client_.ErrorReceived.Subscribe([this](const std::string& code, const std::string& text) {
      std::lock_guard lock(mutex_);
      errors_.push_back(code + " " + text);
    });
  }

  bool Host() {
    auto party = std::make_shared<Party>();
    party->id = "party-1";
    party->name = s_.name + "'s";
    party->worldParam = s_.world;
    // The party's record names the world's size; the lobby sets both.
    party->size = s_.world->worldWidth <= 8    ? tarnwick::shared::net::WorldSizeEnum::Small
                  : s_.world->worldWidth <= 12 ? tarnwick::shared::net::WorldSizeEnum::Medium
                                               : tarnwick::shared::net::WorldSizeEnum::Large;
    party->numHumanPlayers = s_.humans;
    party->numAIPlayers = s_.computers;
    party->hackWar = s_.hackWar;
    party->hackTechnology = s_.hackTechnology;
    party->players.push_back(client_.player);
    for (int i = 1; i < s_.humans; ++i) party->players.push_back(Seat(0, PlayerControlEnum::Human, ""));
    for (int i = 1; i <= s_.computers; ++i) party->players.push_back(Seat(-i, PlayerControlEnum::IA, "AI"));
    if (s_.world->withBarbarians)
      party->players.push_back(Seat(kBarbariansUserId, PlayerControlEnum::Barbarian,
                                    "Barbarians"));
    SetSessionParty(party);
    client_.CreateParty(*party, false);
    if (!Until([&] { return created_.load(); })) return Fail("the party was not created") == 0;
    Say("created");
    if (!WaitOrder([](const std::string& o) { return o == "start"; })) return Fail("no start") == 0;
    // As the lobby's start: every seat taken, with its civilization, in the seats the server sent.
    if (!Until([&] {
          auto current = client_.CurrentParty();
          if (!current) return false;
          std::lock_guard lock(current->lockObject);
          return std::all_of(current->players.begin(), current->players.end(), [](const auto& seat) {
            return seat->control != PlayerControlEnum::Human ||
                   (seat->user->id != 0 && seat->civilization &&
                    seat->civilization->race != CivilizationEnum::None);
          });
        }))
      return Fail("the seats did not fill") == 0;
    SetSessionParty(client_.CurrentParty());
    PartyOfSession().partyMode = PartyMode::Created;
    if (!s_.map.empty()) Session().customMapSelected = s_.map;
    client_.StartParty();
    tarnwick::engine::PlatformRandom::Seed(s_.seed);
    MakeWorld();
    world_->builder().worldSeed = s_.seed;
    return true;
  }

  bool Join() {
    if (!WaitOrder([](const std::string& o) { return o == "join"; })) return Fail("no join") == 0;
    client_.JoinParty("party-1");
    if (!Until([&] { return joined_.load(); })) return Fail("could not join") == 0;
    // The host waits for the seats to fill before it starts.
    client_.SetCivilization(s_.civ);
    Say("joined");
    std::string save;
    if (!Until(
            [&] {
              std::lock_guard lock(mutex_);
              save = details_;
              return !save.empty();
            },
            120s))
      return Fail("no world came") == 0;
    // As the lobby does: the world to a file of this device's naming, then the scene.
    const std::filesystem::path file = std::filesystem::path(s_.folder) / "party.vdxn";
    if (!tarnwick::engine::WriteFileAtomically(file, tarnwick::saves::FromTransit(save)))
      return Fail("cannot write the world") == 0;
    Session().netFileGame = file.string();
    if (auto current = client_.CurrentParty()) SetSessionParty(current);
    PartyOfSession().partyMode = PartyMode::Joined;
    client_.player->status = PlayerStatusEnum::Loading;
    client_.SendPlayerStatus();
    MakeWorld();
    return true;
  }

  void MakeWorld() {
    world_ = scene_.CreateGameObject("World")->AddComponent<HexWorld>();
    game::SceneTurnWorld::Attach(*world_);
    party_ = world_->gameObject().GetComponent<game::NetParty>();
    party_->turnNamed = [this](const Player& named) { Named(named); };
    client_.ErrorReceived.Subscribe(
        [](const std::string& code, const std::string& text) { Say("heard " + code + " " + text); });
  }

  // What this device hears of fights and spy missions, once the party has begun (the world's
  // start-up drops what was subscribed before).
  void Listen() {
    if (listening_) return;
    listening_ = true;
    client_.UnitAttacked.Subscribe([this](auto*, auto*, auto) { ++fights_; });
    client_.CityAttacked.Subscribe([this](auto*, auto*, auto) { ++fights_; });
    client_.SpyResultReceived.Subscribe([this](const auto&) { ++spyResults_; });
  }

  // Every device reports its game as the server names the next player, before that turn
  // changes anything here: all it has heard of the turn that ended is applied by then.
  void Named(const Player& named) {
    Listen();
    ++named_;
    const uint64_t hash = PartyHash(*world_);
    Say("turn " + std::to_string(named_) + " " + std::to_string(Session().turnNumber) + " " +
        std::to_string(named.UserId()) + " " + Hex(hash));
    std::ofstream(std::filesystem::path(s_.folder) / ("state-" + std::to_string(named_) + ".txt"))
        << PartyState(*world_);
    // The device that plays the named player starts his turn once every device has reported:
    // nothing of the new turn may reach a device before it has taken the hash of the old one.
    const bool plays = &named == Session().userPlayer ||
                       (PartyOfSession().partyMode == PartyMode::Created && named.control != PlayerControlEnum::Human);
    if (!plays) return;
    const std::string go = "go " + std::to_string(named_);
    const auto end = std::chrono::steady_clock::now() + tarnwick::testing::Patient(60s);
    while (std::chrono::steady_clock::now() < end) {
      auto order = orders_.Next(10ms);
      if (!order) continue;
      if (*order == go) return;
      if (order->rfind("go ", 0) != 0) later_.push_back(*order);
    }
    Say("fail " + s_.name + ": no " + go);
  }

  void Play() {
    bool done = false;
    while (true) {
      scene_.RunFrame();
      std::this_thread::sleep_for(200us);
      std::optional<std::string> order;
      if (!later_.empty()) {
        order = later_.front();
        later_.erase(later_.begin());
      } else {
        order = orders_.Next();
      }
      if (order == "quit") return;
      if (!done && Session().turnNumber > s_.turns) {
        done = true;
        Say("done " + std::to_string(fights_) + " " + std::to_string(spyResults_) + " " +
            std::to_string(g_refused.load()) + " " + std::to_string(g_misshapen.load()));
      }
      const bool usersTurn = Session().playerTurn && Session().playerTurn == Session().userPlayer && !world_->isEndOfTurn;
      if (s_.hostile && !forged_ && usersTurn && Session().turnNumber >= 3) forged_ = Forge();
      if (s_.forgeRecords && !forged_ && usersTurn && Session().turnNumber >= 3) forged_ = ForgeRecords();
      // The user plays nothing and ends the turn as soon as it is his.
      if (!done && usersTurn) tarnwick::shared::game::DoEndOfTurn(*world_);
    }
  }

  // Another player's city: renamed, handed to this device's user, given a building; another
  // human's unit handed over, renamed and hurt; a sabotage in another's name, one in a computer's
  // and one in the user's where he has no spy; an alliance of two others; a unit and a city made in
  // others' names and a farm with gold on the city's land; a walk of another's unit, a leap of the user's own
  // across the map, and a bombardment from afar with the losses it would have caused. Each goes
  // out as the client sends it and the objects stay as they were. Then a spy mission of the
  // user's own in that city, placed and carried out as the game does: its loss stands everywhere.
  bool Forge() {
    Player* user = Session().userPlayer;
    game::City* city = nullptr;
    game::Unit* unit = nullptr;
    Player* human = nullptr;
    for (const auto& p : Session().players) {
      if (p.get() == user) continue;
      // The computer's city with the most production, so that the mission's loss shows.
      if (p->control == PlayerControlEnum::IA)
        for (const auto& c : p->cities)
          if (!city || c->totalProduction > city->totalProduction) city = c.get();
      if (!unit && p->control == PlayerControlEnum::Human && !p->units.empty()) {
        unit = p->units.front().get();
        human = p.get();
      }
    }
    // The user's unit farthest from that city: no bombardment of its reaches it.
    game::Unit* mine = nullptr;
    for (const auto& u : user->units)
      if (city && (!mine || u->position.DistanceTo(city->position) > mine->position.DistanceTo(city->position)))
        mine = u.get();
    if (!city || !unit || !mine || city->totalProduction < 2) return false;
    // Land of that city where none of the user's units stands.
    const hex::HexData* land = nullptr;
    for (const hex::HexData* h : city->ownedTerrains)
      if (h && !h->city && h->resourceType == game::ResourceTypeEnum::None &&
          std::none_of(h->units.begin(), h->units.end(),
                       [&](const game::Unit* u) { return u->owner == user; }))
        land = h;
    if (!land) return false;
    const int distance = mine->position.DistanceTo(city->position);
    if (distance <= std::max({1, mine->rangedAttackDistance, mine->movePoints})) return false;
    const std::string name = city->name();
    Player* owner = city->owner;
    city->name("Forgeville");
    client_.UpdateCity(*city);
    city->name(name);
    city->owner = user;
    client_.UpdateCity(*city);
    city->owner = owner;
    const auto buildings = city->buildings;
    if (auto library = game::GameData::instance->GetBuildingType(game::BuildingTypeEnum::Library))
      city->buildings.push_back(std::make_shared<game::Building>(city, library));
    client_.UpdateCity(*city);
    city->buildings = buildings;
    const std::string unitName = unit->name;
    unit->owner = user;
    unit->name = "Forged";
    client_.UpdateUnit(*unit, human->UserId());
    unit->owner = human;
    unit->name = unitName;
    game::SpyResult sabotage;
    sabotage.fromPlayer = human;
    sabotage.toPlayer = owner;
    sabotage.city = city;
    sabotage.result = game::SpyResultEnum::CitySabotage;
    sabotage.buildingType = game::BuildingTypeEnum::Palace;
    client_.SendSpyResult(sabotage);
    sabotage.fromPlayer = owner;  // the computer, whose spies only the creator's device plays
    client_.SendSpyResult(sabotage);
    client_.SetCitySpy(*city, owner);
    sabotage.fromPlayer = user;
    client_.SendSpyResult(sabotage);

    // Two others allied, neither of them his to speak for.
    for (const auto& p : Session().players)
      if (p.get() != user && p.get() != human && p->control == PlayerControlEnum::Human)
        client_.UpdateDiplomacy(*human, *p, game::DiplomacyTypeEnum::Ally);
    // Another unit for the human and the computer's city once more, each in its owner's name; a
    // farm on the computer's land, with gold.
    client_.CreateUnit(*unit);
    client_.CreateCity(*city);
    hex::HexData farm(land->worldPosition.x, land->worldPosition.y, nullptr, hex::HexTypeEnum::SevenVertices,
                      land->biome);
    farm.terrainImprovement =
        game::GameData::instance->GetTerrainImprovement(game::TerrainImprovementTypeEnum::Farm);
    farm.resourceType = game::ResourceTypeEnum::Gold;
    client_.UpdateHexData(farm);
    // Another's unit one step on, in its owner's name.
    const auto& around = world_->GetHexData(unit->position)->neighbors;
    const auto step = std::find_if(around.begin(), around.end(), [](const auto* h) { return h != nullptr; });
    if (step != around.end()) client_.MoveUnit(*unit, std::vector<hex_point>{(*step)->worldPosition});
    // The user's own unit, straight to the city's side.
    client_.MoveUnit(*mine, std::vector<hex_point>{city->position});
    // A bombardment of the city from where none reaches, and the blast's losses it would claim.
    client_.InitBattle(mine, nullptr, city, game::UnitActionEnum::Bombarde);
    const int hp = city->hp();
    city->hp(0);
    client_.UpdateCity(*city);
    city->hp(hp);
    const int unitHp = unit->currentHitPoints();
    unit->currentHitPoints(1);
    client_.UpdateUnit(*unit);
    unit->currentHitPoints(unitHp);

    // The mission: the user's spy in the city, its sabotage of the production, the spy idle again.
    auto spy = std::make_shared<game::Spy>();
    spy->owner = user;
    spy->city = city;
    spy->action = game::SpyActionEnum::Sabotage;
    user->spies.push_back(spy);
    city->spies[user->UserId()].push_back(spy);
    client_.SetCitySpy(*city);
    city->totalProduction /= 2;
    sabotage.buildingType = game::BuildingTypeEnum::None;
    sabotage.constructType = tarnwick::shared::ui::ConstructTypeEnum::Building;
    sabotage.totalProduction = city->totalProduction;
    client_.SendSpyResult(sabotage);
    spy->action = game::SpyActionEnum::Nothing;
    client_.SetCitySpy(*city);
    Say("forged " + std::to_string(owner->UserId()) + "/" + std::to_string(city->id) + " " +
        std::to_string(human->UserId()) + "/" + std::to_string(unit->id) + " from " + std::to_string(distance));
    return true;
  }

  // Records that read as the sender's own by their first copy of a field and as another's by the
  // last: the other human's gold and technologies, a barbarian unit, a computer's city, a spy
  // result and a fight in the other human's name; and a unit command whose root holds a city
  // first. Sent as written, past the client's own writers.
  bool ForgeRecords() {
    Player* user = Session().userPlayer;
    Player* human = nullptr;
    Player* computer = nullptr;
    for (const auto& p : Session().players) {
      if (p.get() == user) continue;
      if (!human && p->control == PlayerControlEnum::Human && !p->units.empty()) human = p.get();
      if (!computer && p->control == PlayerControlEnum::IA && !p->cities.empty()) computer = p.get();
    }
    if (!human || !computer || user->units.empty()) return false;
    namespace nu = tarnwick::shared::net::Utils;
    const std::string me = std::to_string(user->UserId()), him = std::to_string(human->UserId());
    const auto second = [](std::string record, const std::string& closing, const std::string& extra) {
      record.insert(record.rfind(closing), extra);
      return record;
    };
    std::string unit = nu::GenerateXMLFromUnit(*user->units.front());
    unit.replace(unit.find("<Id>"), unit.find("</Id>") - unit.find("<Id>"), "<Id>9999");
    // The computer's city, first in the user's name and then in its owner's.
    const game::City& theirs = *computer->cities.front();
    std::string city = nu::GenerateXMLFromCity(theirs);
    const size_t owner = city.find("<Owner>") + std::string("<Owner>").size();
    city.replace(owner, city.find("</Owner>", owner) - owner, me);
    const game::Unit& his = *human->units.front();
    const std::string records[] = {
        "<C30><Player><Id>" + me + "</Id><Gold>1</Gold><Id>" + him + "</Id><Gold>4242</Gold>"
        "<Technologies></Technologies></Player></C30>",
        "<C12>" + second(unit, "</Unit>", "<Owner>-100</Owner>") + "</C12>",
        "<C13>" + second(city, "</City>", "<Owner>" + std::to_string(computer->UserId()) + "</Owner>") + "</C13>",
        "<C44><SpyResult><FromPlayer>" + me + "</FromPlayer><ToPlayer>" + him + "</ToPlayer><FromPlayer>" + him +
            "</FromPlayer><City>" + std::to_string(theirs.id) +
            "</City><Result>CitySabotage</Result></SpyResult></C44>",
        "<C29><FromUnit><Id>" + std::to_string(user->units.front()->id) + "</Id><Owner>" + me +
            "</Owner></FromUnit><FromUnit><Id>" + std::to_string(his.id) + "</Id><Owner>" + him +
            "</Owner></FromUnit><ToUnit><Id>" + std::to_string(user->units.front()->id) + "</Id><Owner>" + me +
            "</Owner></ToUnit><Action>Attack</Action></C29>",
        "<C12>" + city + unit + "</C12>",
    };
    for (const std::string& record : records)
      if (!client_.client() || !client_.client()->SendData(record)) return Fail("cannot forge") == 0;
    Say("forged records " + std::to_string(std::size(records)));
    return true;
  }

  Settings s_;
  Orders orders_;
  std::vector<std::string> later_;
  tarnwick::engine::Scene scene_;
  VardoClient client_;
  HexWorld* world_ = nullptr;
  game::NetParty* party_ = nullptr;
  int named_ = 0;
  bool forged_ = false;
  bool listening_ = false;
  std::atomic<int> fights_{0}, spyResults_{0};
  std::atomic<bool> connected_{false}, created_{false}, joined_{false}, started_{false};
  std::atomic<int> changes_{0};
  std::mutex mutex_;
  std::string details_;
  std::vector<std::string> errors_;
};

bool Read(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    auto number = [&] { return std::stoi(value()); };
    if (arg == "--user") s.userId = number();
    else if (arg == "--name") s.name = value();
    else if (arg == "--civ") { if (!Parse(value(), s.civ)) return false; }
    else if (arg == "--host") s.host = true;
    else if (arg == "--hostile") s.hostile = true;
    else if (arg == "--forge-records") s.forgeRecords = true;
    else if (arg == "--hack-war") s.hackWar = true;
    else if (arg == "--hack-technology") s.hackTechnology = true;
    else if (arg == "--humans") s.humans = number();
    else if (arg == "--computers") s.computers = number();
    else if (arg == "--turns") s.turns = number();
    else if (arg == "--seed") s.seed = static_cast<uint32_t>(number());
    else if (arg == "--folder") s.folder = value();
    else if (arg == "--map") s.map = value();
    else if (arg == "--cells") s.world->worldWidth = s.world->worldHeight = number();
    else if (arg == "--large") s.world->numBigIslands = number();
    else if (arg == "--medium") s.world->numMedIslands = number();
    else if (arg == "--small") s.world->numSmallIslands = number();
    else if (arg == "--extra-large") s.world->numExtraBigIslands = number();
    else if (arg == "--no-barbarians") s.world->withBarbarians = false;
    else if (arg == "--difficulty") { if (!Parse(value(), s.world->difficultyLevel)) return false; }
    else if (arg == "--era") { if (!Parse(value(), s.world->startAge)) return false; }
    else if (arg == "--victory-turns") s.world->victoryTurns = number();
    else if (arg == "--victories") {
      s.world->victories.clear();
      std::string list = value() + ",";
      for (size_t at = 0, end; (end = list.find(',', at)) != std::string::npos; at = end + 1) {
        game::VictoryConditionEnum v{};
        if (!Parse(list.substr(at, end - at), v)) return false;
        s.world->victories.push_back(v);
      }
    }
    else if (arg == "--climate") {
      tarnwick::shared::hex::HexWorldParam::WorldClimatEnum climate{};
      if (!Parse(value(), climate)) return false;
      s.world->worldClimat(climate);
    } else return false;
  }
  return s.userId != 0 && !s.folder.empty();
}

}  // namespace

int main(int argc, char** argv) {
  // The protocol keeps the standard output; everything else the program prints goes to the log.
  g_out = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // Every level of the log, so that a refused change shows in the test's output.
  tarnwick::engine::Log::AddHook([](tarnwick::engine::LogLevel level, std::string_view message, std::string_view) {
    if (message.find("Network party: refused") != std::string_view::npos) ++g_refused;
    if (message.find("network: refused") != std::string_view::npos) ++g_misshapen;
    if (level == tarnwick::engine::LogLevel::Info || level == tarnwick::engine::LogLevel::Warning)
      std::fprintf(stderr, "[%s] %.*s\n", level == tarnwick::engine::LogLevel::Info ? "Info" : "Warning", static_cast<int>(message.size()),
                   message.data());
  });
  Settings settings;
  if (!Read(argc, argv, settings)) {
    Say("fail bad arguments");
    return 2;
  }
  Device device(std::move(settings));
  const int code = device.Run();
  std::fflush(stdout);
  // The game's objects hold threads and hooks of this process only: it ends here, once the
  // island workers that outlive any world have ended (every thread is joined).
  tarnwick::shared::hex::IslandPool::Shared().Stop();
  _exit(code);
}
