// The world scene's developer aids on small hand-made worlds: the performance test of a new game,
// the three fills, and the layer switches.
#include <algorithm>
#include <map>
#include <set>

#include "DevtoolsFixture.h"
#include "devtools/WorldDebug.h"
#include "rules/PlayerDiplomacy.h"
#include "ui/UIDropDownHelper.h"
#include "worldgen/HexIsland.h"

using namespace scene_test;
namespace dev = tarnwick::vardo::devtools;
using tarnwick::engine::PlatformRandom;
using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;

TEST_F(devtools, PerformanceTestOfANewGameFillsEveryPlayerButTheBarbarians) {
  for (const bool allKnown : {false, true}) {
    SCOPED_TRACE(allKnown ? "every technology known at the start" : "the usual start");
    SetUp();
    param().nbAI = 2;
    param().withBarbarians = true;
    param().barbarianQuantity = 3;
    param().testPerformances = true;
    Session().hackTechnology = allKnown;  // the computer players know everything before the test
    // What each player held when the test began.
    struct Before {
      size_t technologies, cities, units;
      std::vector<DiplomacyTypeEnum> diplomacy;
    };
    struct Recording : tarnwick::vardo::DeveloperFills {
      std::map<const Player*, Before> before;
      void TestPerformances(World& world) override {
        for (const auto& p : Session().players) {
          Before& b = before[p.get()];
          b = {p->technologies.size(), p->cities.size(), p->units.size(), {}};
          for (const auto& e : p->diplomacy) b.diplomacy.push_back(e->diplomacy);
        }
        dev::TestPerformances(world);
      }
    } recording;
    scene_test::Registered registered(tarnwick::vardo::Sources().developerFills, &recording);
    std::map<const Player*, Before>& before = recording.before;
    Scene stage;
    World* w = Make(stage, 40, 32, Mixed);
    w->InitPlayers();
    ASSERT_TRUE(w->startFailure.empty());
    ASSERT_EQ(Session().players.size(), 4u);
    ASSERT_EQ(before.size(), 4u);

    std::vector<const City*> testCities;
    for (const auto& p : Session().players) {
      SCOPED_TRACE(p->name);
      const Before& b = before.at(p.get());
      std::vector<DiplomacyTypeEnum> diplomacy;
      for (const auto& e : p->diplomacy) diplomacy.push_back(e->diplomacy);
      if (p->control == PlayerControlEnum::Barbarian) {
        EXPECT_EQ(p->technologies.size(), b.technologies);
        EXPECT_EQ(p->cities.size(), b.cities);
        EXPECT_EQ(p->units.size(), b.units);
        EXPECT_EQ(diplomacy, b.diplomacy);
        continue;
      }
      // Players start with units only: every city of theirs is the test's.
      EXPECT_EQ(b.cities, 0u);
      ASSERT_GE(p->cities.size(), 1u);
      EXPECT_LT(p->cities.size(), 20u);
      for (const auto& c : p->cities) testCities.push_back(c.get());
      // 60 to 79 technologies, fewer only when nothing is left to research.
      const size_t gained = p->technologies.size() - b.technologies;
      EXPECT_LT(gained, 80u);
      if (!p->GetAvailableSearches().empty()) {
        EXPECT_GE(gained, 60u);
      }
      if (allKnown && p->IsComputer()) {
        EXPECT_EQ(gained, 0u);
      }
      // War toward every player, the barbarians included.
      ASSERT_EQ(diplomacy.size(), b.diplomacy.size());
      bool towardBarbarians = false;
      for (size_t k = 0; k < diplomacy.size(); ++k) {
        const Player* other = p->diplomacy[k]->player;
        SCOPED_TRACE(other->name);
        towardBarbarians |= other->control == PlayerControlEnum::Barbarian;
        EXPECT_EQ(diplomacy[k], DiplomacyTypeEnum::War);
      }
      EXPECT_TRUE(towardBarbarians) << "the test world has barbarians";
      // Between 0 and 5 units a city, made there, never a spy.
      std::map<const City*, int> made;
      for (const auto& u : p->units) {
        if (!u->origin) continue;
        ++made[u->origin];
        EXPECT_EQ(u->position, u->origin->position);
        EXPECT_NE(u->type->type, UnitTypeEnum::Spy);
      }
      for (const auto& [city, n] : made) EXPECT_LE(n, 5) << city->name();
      EXPECT_FALSE(made.empty()) << "no city got a unit";
      if (p.get() == Session().userPlayer) {
        // "NewCity " and the draw's index, rising (a draw without a site leaves a gap).
        int last = -1;
        for (const auto& c : p->cities) {
          ASSERT_EQ(c->name().rfind("NewCity ", 0), 0u) << c->name();
          const int index = std::stoi(c->name().substr(8));
          EXPECT_GT(index, last);
          EXPECT_LT(index, 20);
          last = index;
        }
      } else {
        // The civilization's names, in its list's order, then the same with " New".
        const auto& names = p->civilization->cities;
        ASSERT_FALSE(names.empty());
        for (size_t i = 0; i < p->cities.size() && i < 2 * names.size(); ++i)
          EXPECT_EQ(p->cities[i]->name(), i < names.size() ? names[i] : names[i - names.size()] + " New");
      }
    }
    // Inside the margin, on buildable land, and never beside a territory that was there: two
    // test cities lie three hexes apart at least.
    for (const City* c : testCities) {
      SCOPED_TRACE(c->name());
      EXPECT_GE(c->position.x, 3);
      EXPECT_LE(c->position.x, w->worldHexWidth() - 4);
      EXPECT_GE(c->position.y, 3);
      EXPECT_LE(c->position.y, w->worldHexHeight() - 4);
      EXPECT_TRUE(Buildable(w->GetHexData(c->position)->biome));
      for (const City* o : testCities)
        if (o != c) {
          EXPECT_GE(c->position.DistanceTo(o->position), 3) << o->name();
        }
    }
    ExpectConsistent(*w);
  }
}

TEST_F(devtools, FillsGiveUpOnAWorldWithoutRoom) {
  // No land at all, and a grid smaller than the margin: every search ends without a place.
  struct Case {
    const char* name;
    int width, height;
    BiomeEnum biome;
  };
  const std::vector<Case> cases = {{"mountains only", 16, 16, BiomeEnum::Mountain},
                                   {"a grid inside the margin", 6, 6, BiomeEnum::Grassland}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Scene stage;
    World* w = Make(stage, c.width, c.height, [&](int, int) { return c.biome; });
    auto user = std::make_shared<Player>("User", Race{}, glm::vec4(1), PlayerControlEnum::Human);
    Session().players.push_back(user);
    Session().userPlayer = user.get();
    auto entry = std::make_shared<PlayerDiplomacy>();
    entry->player = user.get();
    user->diplomacy.push_back(entry);
    dev::TestPerformances(*w);
    dev::PlaceCitiesForPerformance(*w);
    EXPECT_TRUE(user->cities.empty());
    EXPECT_TRUE(user->units.empty());
    EXPECT_GE(user->technologies.size(), 2u);  // the technologies come all the same
    EXPECT_EQ(entry->diplomacy, DiplomacyTypeEnum::War);
  }
}

TEST_F(devtools, FillsOfCitiesFrigatesAndFarms) {
  Scene stage;
  param().useFogOfWar = false;
  World* w = Make(stage, 40, 32, Mixed);
  auto user = std::make_shared<Player>("User", Race{}, glm::vec4(1), PlayerControlEnum::Human);
  Session().players.push_back(user);
  Session().userPlayer = user.get();

  dev::PlaceCitiesForPerformance(*w);
  // The free sites run out long before 200 on this grid; each search then gives up.
  ASSERT_GT(user->cities.size(), 10u);
  EXPECT_LE(user->cities.size(), 200u);
  for (const auto& c : user->cities) {
    EXPECT_EQ(c->name(), "New City");
    EXPECT_TRUE(Buildable(w->GetHexData(c->position)->biome));
    for (const auto& o : user->cities)
      if (o != c) {
        EXPECT_GE(c->position.DistanceTo(o->position), 3);
      }
  }

  // Fewer ocean hexes inside the margin than frigates: one frigate on each of them.
  int ocean = 0;
  for (int x = 3; x < w->worldHexWidth() - 3; ++x)
    for (int y = 3; y < w->worldHexHeight() - 3; ++y) ocean += Mixed(x, y) == BiomeEnum::Ocean;
  ASSERT_LT(ocean, 200);
  dev::PlaceUnitsForPerformance(*w);
  std::set<std::pair<int, int>> places;
  for (const auto& u : user->units) {
    EXPECT_EQ(u->type->type, UnitTypeEnum::Frigate);
    EXPECT_EQ(w->GetHexData(u->position)->biome, BiomeEnum::Ocean);
    places.insert({u->position.x, u->position.y});
  }
  EXPECT_EQ(user->units.size(), static_cast<size_t>(ocean));
  EXPECT_EQ(places.size(), user->units.size());

  // About half the buildable land gets a farm; water and mountains never do.
  dev::PlaceIrrigationForTest(*w);
  int land = 0, farms = 0;
  for (const auto& column : w->hexes())
    for (const auto& h : column) {
      const bool farm =
          h->terrainImprovement && h->terrainImprovement->type == TerrainImprovementTypeEnum::Farm;
      if (!Buildable(h->biome)) {
        EXPECT_FALSE(farm) << h->worldPosition.x << "," << h->worldPosition.y;
        continue;
      }
      ++land;
      farms += farm;
    }
  EXPECT_GT(farms, land * 35 / 100);
  EXPECT_LT(farms, land * 65 / 100);
}

TEST_F(devtools, IrrigationDrawsOncePerBuildableHexAndFarmsAboveFifty) {
  Scene stage;
  // Row by row: ocean, lake, mountain take no draw; the three others take 50, 51 and 99.
  const BiomeEnum row[] = {BiomeEnum::Ocean, BiomeEnum::Grassland, BiomeEnum::Lake,
                           BiomeEnum::Plain, BiomeEnum::Mountain,  BiomeEnum::Desert};
  World* w = Make(stage, 3, 2, [&](int x, int y) { return row[y * 3 + x]; });
  ScriptedRandom draws{50, 51, 99};
  ScopedRandomSource scoped(draws);
  dev::PlaceIrrigationForTest(*w);
  EXPECT_TRUE(draws.Exhausted());
  auto farm = [&](int x, int y) {
    const auto& ti = w->GetHexData(x, y)->terrainImprovement;
    return ti && ti->type == TerrainImprovementTypeEnum::Farm;
  };
  EXPECT_FALSE(farm(1, 0));  // 50
  EXPECT_TRUE(farm(0, 1));   // 51
  EXPECT_TRUE(farm(2, 1));   // 99
}

TEST_F(devtools, LayerSwitchesFlipTheirObjectsAndUndoOnTheSecondPress) {
  Scene stage;
  World* w = Make(stage, 8, 8, [](int, int) { return BiomeEnum::Grassland; });
  if (!w->builder()._waterObj) w->builder()._waterObj = stage.CreateGameObject("Water");
  // Two islands, one hidden already: each turns over by its own flag.
  std::vector<std::unique_ptr<HexMap>> maps;
  std::vector<tarnwick::engine::GameObject*> islands;
  for (bool active : {true, false}) {
    auto* object = stage.CreateGameObject("Island");
    object->SetActive(active);
    auto* island = object->AddComponent<HexIsland>();
    maps.push_back(std::make_unique<HexMap>(w->_tile_s, glm::vec2(0.0f), HexPoint(0, 0), w, 0u, 0u,
                                            HexMapShapeEnum::Square, 0.0f, HexMapSizeEnum::Small, island,
                                            false));
    w->maps.push_back(maps.back().get());
    islands.push_back(object);
  }
  auto* debugObject = stage.CreateGameObject("DebugWindow");
  auto* debugHelper = debugObject->AddComponent<tarnwick::shared::ui::UIDebugHelper>();

  struct Switch {
    const char* name;
    std::function<void()> press;
    std::vector<tarnwick::engine::GameObject*> objects;
  };
  const std::vector<Switch> switches = {
      {"water", [&] { dev::Debug_Water(*w); }, {w->builder()._waterObj}},
      {"cities", [&] { dev::Debug_Cities(*w); }, {w->allCitiesObj}},
      {"fog", [&] { dev::Debug_Fog(*w); }, {w->_fogObj}},
      {"units", [&] { dev::Debug_Units(*w); }, {w->allUnitsObj}},
      {"islands", [&] { dev::Debug_World(*w); }, islands},
      {"debug window", [&] { dev::ShowHideDebugWindow(debugHelper); }, {debugObject}},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.name);
    std::vector<bool> before;
    for (auto* o : s.objects) {
      ASSERT_NE(o, nullptr);
      before.push_back(o->activeSelf());
    }
    s.press();
    for (size_t i = 0; i < s.objects.size(); ++i) EXPECT_NE(s.objects[i]->activeSelf(), before[i]);
    s.press();
    for (size_t i = 0; i < s.objects.size(); ++i) EXPECT_EQ(s.objects[i]->activeSelf(), before[i]);
  }
  w->maps.clear();
}
