#pragma once
// A small hand-made world for the game tests: a grid of hexes of chosen biomes with the scene's
// hooks installed, built at once instead of generated.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldPlay.h"
#include "scene/WorldSources.h"
#include "worldgen/HexMap.h"

namespace scene_test {

using namespace tarnwick::shared::hex;
using namespace tarnwick::shared::game;
using tarnwick::engine::Scene;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using World = tarnwick::vardo::HexWorld;

// A world source that builds nothing: the display to 100, then the world is complete.
inline tarnwick::engine::Task LoadNothing(World& world) {
  co_await tarnwick::engine::NextFrame();
  world._progress->SetPercent(100);
  co_await tarnwick::engine::NextFrame();
  world.isInitialized = true;
}

// Loaders of every source that build nothing, and say which ran: "net", "world" or "map".
struct NothingLoaders : tarnwick::vardo::WorldLoaders {
  std::string ran;
  bool savedIsNetwork = false;
  tarnwick::engine::Task Run(World& w, const char* name) {
    ran = name;
    return LoadNothing(w);
  }
  tarnwick::engine::Task LoadNetGame(World& w) override { return Run(w, "net"); }
  tarnwick::engine::Task LoadWorld(World& w) override { return Run(w, "world"); }
  tarnwick::engine::Task LoadCustomMap(World& w) override { return Run(w, "map"); }
  bool IsNetSavedGame(const std::string&) override { return savedIsNetwork; }
};

// A world that does not start itself.
struct StillWorld : World {
  void Start() override {}
};

// A test's registration in the process's sources; what was there before comes back when it goes.
template <class T>
struct Registered {
  Registered(T*& slot, std::type_identity_t<T>* now) : slot_(slot), before_(slot) { slot = now; }
  ~Registered() { slot_ = before_; }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;

 private:
  T*& slot_;
  T* before_;
};

// A test's stand-in for the world's interface: it gets the world's requests while it lives.
struct TestEvents : tarnwick::vardo::WorldEvents {
  explicit TestEvents(World& w) : world(w) { world.events = this; }
  ~TestEvents() override {
    if (world.events == this) world.events = nullptr;
  }
  TestEvents(const TestEvents&) = delete;
  TestEvents& operator=(const TestEvents&) = delete;
  World& world;
};

// The area's one fixture (GoogleTest wants one class per suite): a clean game state, the data
// tables, and a seeded platform random source.
struct GameFixture : ::testing::Test {
  void SetUp() override {
    if (!GameData::instance) GameData::CreateInstance();
    if (Global::civilizations.empty()) Global::LoadCitiesName();
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().savedGameToLoad.clear();
    Session().netFileGame.reset();
    Session().customMapSelected.reset();
    Session().civSelected = nullptr;
    Session().hackGold = 0;
    Session().hackTechnology = false;
    Session().hackWar = false;
    Session().gameState = Global::GameStateEnum::Nothing;
    Session().worldParam = std::make_unique<HexWorldParam>(false);
    param().useFogOfWar = true;
    param().withBarbarians = false;
    param().nbAI = 0;
    tarnwick::engine::PlatformRandom::Seed(7);
  }
  void TearDown() override {
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().worldParam.reset();
    World::instance = nullptr;
    HexWorld::instance = nullptr;
  }
  HexWorldParam& param() { return *Session().worldParam; }
  std::unique_ptr<HexMap> map;

  // W x H hexes of the biome the function gives; with fog of war, the fog mesh too.
  World* Make(Scene& stage, int W, int H, const std::function<BiomeEnum(int, int)>& biome) {
    World* w = stage.CreateGameObject("World")->AddComponent<StillWorld>();
    World::instance = w;
    HexWorld::instance = w;
    w->InitHexWorld(w->hexSize);
    w->worldParam = std::make_unique<HexWorldParam>(param());
    w->InitGrid(W, H);
    map = std::make_unique<HexMap>(w->_tile_s, glm::vec2(0.0f), HexPoint(0, 0), w, 0u, 0u,
                                   HexMapShapeEnum::Square, 0.0f, HexMapSizeEnum::Nothing, nullptr, false);
    for (int x = 0; x < W; ++x)
      for (int y = 0; y < H; ++y)
        w->SetHexData(std::make_shared<HexData>(x, y, map.get(), HexTypeEnum::SevenVertices, biome(x, y)));
    for (int y = 0; y < H; ++y) w->builder().LinkRow(y);
    w->InitObjects();
    w->InstallHooks();
    w->builder().BuildHexGrid();
    if (w->worldParam->useFogOfWar) {
      w->CreateFogOfWar();
    } else {
      for (auto& column : w->_hexes)
        for (auto& hex : column) hex->visibility = HexVisibility::Visible;
    }
    return w;
  }
  World* Land(Scene& stage, int W = 24, int H = 24) {
    return Make(stage, W, H, [](int, int) { return BiomeEnum::Grassland; });
  }

  // What every game must hold: units on hexes that list them, cities on their hexes and in their
  // owner's list, and the owner's totals the sums of its cities.
  static void ExpectConsistent(const World& w) {
    for (const auto& p : Session().players) {
      int population = 0, gold = 0, search = 0;
      for (const auto& c : p->cities) {
        EXPECT_EQ(c->owner, p.get());
        const HexData* h = w.GetHexData(c->position);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->city, c.get()) << c->name();
        population += c->size;
        gold += c->gold;
        search += c->search;
      }
      EXPECT_EQ(p->population, population) << p->name;
      EXPECT_EQ(p->goldPerTurn, gold) << p->name;
      EXPECT_EQ(p->searchPointPerTurn, search) << p->name;
      for (const auto& u : p->units) {
        EXPECT_EQ(u->owner, p.get());
        const HexData* h = w.GetHexData(u->position);
        ASSERT_NE(h, nullptr);
        const bool listed = std::find(h->units.begin(), h->units.end(), u.get()) != h->units.end();
        // A unit aboard a ship is carried, not listed on the hex; it stands where its carrier does.
        if (const Unit* carrier = u->transportedInUnit) {
          EXPECT_FALSE(listed) << u->name;
          EXPECT_EQ(u->position, carrier->position) << u->name;
          EXPECT_NE(std::find(carrier->transportedUnits.begin(), carrier->transportedUnits.end(), u.get()),
                    carrier->transportedUnits.end())
              << u->name;
        } else {
          EXPECT_TRUE(listed) << u->name;
        }
      }
    }
    // No hex lists a unit that is not in the game.
    for (const auto& column : w.hexes())
      for (const auto& h : column)
        for (const Unit* u : h->units) {
          ASSERT_NE(u->owner, nullptr);
          EXPECT_TRUE(std::any_of(u->owner->units.begin(), u->owner->units.end(),
                                  [&](const auto& o) { return o.get() == u; }));
          EXPECT_EQ(u->position, h->worldPosition);
        }
  }

  static std::vector<UnitTypeEnum> Kinds(const Player& p) {
    std::vector<UnitTypeEnum> out;
    for (const auto& u : p.units) out.push_back(u->type->type);
    return out;
  }
};

}  // namespace scene_test

// The suite is named after the area.
struct scene : scene_test::GameFixture {};
