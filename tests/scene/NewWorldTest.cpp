/*
 * Runs the world scene headless and checks what comes out of it. Some tests let a HexWorld
 * generate itself frame by frame until isInitialized or generationFailed is set, then inspect its
 * hexes, rivers, meshes and log. Others use LoaderWorld, whose Start does nothing, and call the
 * builder's steps by hand in the order those steps need. The tests share process-wide state: the
 * session parameters, the party, HexWorld::instance, the island thread count and the game data.
 * Parameters, seed and thread count therefore have to be set before the first frame, and several
 * tests put the shared values back when they are done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "render/MeshGen.h"
#include "render/WaterFlow.h"
#include "scene/CameraHelper.h"
#include "scene/HeadlessNewWorld.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "worldgen/IslandLine.h"
#include "worldgen/IslandPool.h"

#include "TestWorld.h"

using namespace tarnwick::shared::hex;
using tarnwick::engine::Scene;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using tarnwick::shared::net::PartyOfSession;
using World = tarnwick::vardo::HexWorld;

namespace {

// Starts the world scene and runs it until the world is complete or has failed.
World* RunWorld(Scene& stage, uint32_t seed, int maxFrames = 20000) {
  // The component exists before any frame has run, so the seed and play set below are in place
  // when generation begins. The run also ends when maxFrames is used up, with neither flag set, so
  // callers check isInitialized themselves before they read the world.
  World* world = stage.CreateGameObject("World")->AddComponent<World>();
  world->builder().worldSeed = seed;
  world->play = &tarnwick::vardo::WorldAlone();  // the generated world alone
  stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, maxFrames);
  return world;
}

// Rebuilds a world from its island section alone, with the passes every world loader runs.
struct LoaderWorld : World {
  // With an empty Start the frames of the scene generate nothing; the test calls InitGrid,
  // InitWorldParam or the builder's steps itself and decides their order.
  void Start() override {}
};

}  // namespace

TEST_F(scene, CompletesOnceAndStartsTheGame) {
  // A reference into the session's own parameters: the world reads them from there, so they are
  // filled in before it is created and run.
  HexWorldParam& param = *Session().worldParam;
  param.worldWidth = param.worldHeight = 8;
  param.numExtraBigIslands = param.numBigIslands = param.numMedIslands = 0;
  param.numSmallIslands = 1;
  Scene stage;
  World* world = stage.CreateGameObject("World")->AddComponent<World>();
  world->builder().worldSeed = 2024;
  struct Players : tarnwick::vardo::WorldPlay {
    int placed = 0;
    void PlacePlayers(World& w) override {
      // Counts calls rather than setting a flag, so that placing the players twice would show as
      // 2.
      ++placed;
      EXPECT_FALSE(w.isInitialized);  // the players are placed while the last steps are to run
    }
  } placing;
  world->play = &placing;
  int& players = placing.placed;
  int completions = 0;
  float lastPercent = 0;
  bool subscribed = false;
  stage.RunUntil(
      [&] {
        // The loading display does not exist until the world has begun to load and is gone again
        // at the end, so the condition that runs between frames watches for it. The subscribed
        // flag keeps it to one listener; a second one would count a single completion twice.
        if (!subscribed && world->_progress) {
          subscribed = true;
          world->_progress->ProgressCompleted.AddListener([&](tarnwick::vardo::LoadingDisplay* d) {
            ++completions;
            // The percentage is copied while the display still exists; once the run is over
            // _progress is null and there is nothing left to read.
            lastPercent = d->percent;
          });
        }
        return world->isInitialized || world->generationFailed;
      },
      5000);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(players, 1);
  EXPECT_NEAR(lastPercent, 100.0f, 0.01f);
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  EXPECT_EQ(world->_progress, nullptr);

  // The single Small asked for became 1 Large, 2 Medium and 5 Small in the parameters.
  EXPECT_EQ(Session().worldParam->numBigIslands, 1);
  EXPECT_EQ(Session().worldParam->numMedIslands, 2);
  EXPECT_EQ(Session().worldParam->numSmallIslands, 5);
  EXPECT_EQ(world->builder().nbSmall, 5);
  ASSERT_FALSE(world->maps.empty());
  EXPECT_EQ(world->maps.size(), world->builder().islands().size());

  // Every place of the grid holds a linked hex; hexes outside the islands belong to the ocean map.
  ASSERT_EQ(world->worldHexWidth(), 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const HexData* hex = world->GetHexData(x, y);
      ASSERT_NE(hex, nullptr);
      ASSERT_NE(hex->map, nullptr);
      EXPECT_EQ(hex->worldPosition, HexPoint(x, y));
      // Hexes on the rim may lack neighbours beyond the grid, so only places 1 to 62 in both
      // directions must have a full set.
      if (x > 0 && x < 63 && y > 0 && y < 63) {
        for (const HexData* n : hex->neighbors) EXPECT_NE(n, nullptr);
      }
      if (hex->map == world->builder().oceanMap()) {
        EXPECT_EQ(hex->biome, BiomeEnum::Ocean);
      }
      // A lake is only left where the scan reached it before the ocean did.
      if (hex->biome == BiomeEnum::Lake) {
        for (const HexData* n : hex->neighbors)
          if (n && n->biome == BiomeEnum::Ocean) {
            // Places are compared by scan index, y * 64 + x. A lake at (5, 3) has index 197: an
            // ocean neighbour at (6, 3), index 198, may have drained after the lake was looked at,
            // but one at (4, 3), index 196, was already ocean by then and should have drained it.
            EXPECT_GT(n->worldPosition.y * 64 + n->worldPosition.x, y * 64 + x);
          }
      }
    }
  // Each river keeps its ribbon mesh, without its builder or control points.
  int rivers = 0;
  // The children of an island's rivers object are the finished rivers, one object each.
  for (const HexIsland* island : world->builder().islands())
    for (const auto* child : island->rivers->transform().children()) {
      const auto& river = child->gameObject();
      ++rivers;
      EXPECT_EQ(river.GetComponent<tarnwick::vardo::MeshGen>(), nullptr);
      const auto* filter = river.GetComponent<tarnwick::engine::MeshFilter>();
      ASSERT_NE(filter, nullptr);
      ASSERT_NE(filter->mesh, nullptr);
      EXPECT_GT(filter->mesh->vertexCount(), 0);
      // Searching backwards from position 0 can match at the very start only, so this is a prefix
      // test: npos means that the name does not begin with "Nav Point".
      for (const auto* part : river.transform().children())
        EXPECT_EQ(part->gameObject().name().rfind("Nav Point", 0), std::string::npos);
    }
  // The objects found must match the builder's own count, and there must be at least one, or the
  // checks in the loop above would have passed without looking at a river.
  EXPECT_EQ(rivers, world->builder().riverCount());
  EXPECT_GT(rivers, 0);
  ASSERT_NE(world->hexGrid(), nullptr);
  EXPECT_EQ(world->hexGrid()->width(), 64);

  // The world is dressed: ocean plane with its foam, camera box.
  ASSERT_NE(world->builder()._waterObj, nullptr);
  auto material = world->builder()._waterObj->GetComponent<tarnwick::engine::MeshRenderer>()->material();
  EXPECT_EQ(material->GetTexture("_ShoreGray"), world->builder().foamMask);
  EXPECT_FLOAT_EQ(material->GetFloat("_WaveSpeed"), 0.36f);
  // The ocean reaches past the position of the last hex by _tile_w_med across and _tile_s down.
  // The material holds the reciprocals of these two extents, while the mesh bounds hold the width
  // itself.
  const glm::vec2 last = world->HexToPixel(63, 63);
  EXPECT_FLOAT_EQ(material->GetFloat("_OceanWidth"), 1.0f / (last.x + world->_tile_w_med));
  EXPECT_FLOAT_EQ(material->GetFloat("_OceanHeight"), 1.0f / (last.y + world->_tile_s));
  const auto& ocean = *world->builder()._waterObj->GetComponent<tarnwick::engine::MeshFilter>()->mesh;
  EXPECT_NEAR(ocean.bounds().size().x, last.x + world->_tile_w_med, 1e-2f);
  EXPECT_FLOAT_EQ(world->builder().cameraBounds.maxX, world->_tile_w * 64);
  EXPECT_EQ(HexWorld::instance, world);
}

// Writes the islands of a generated world as text lines, rebuilds them in a second scene from
// these lines and the parameters, and compares both worlds hex by hex. A value that generation
// uses but the lines leave out shows up as a difference.
TEST_F(scene, IslandLinesRebuildTheSameWorld) {
  HexWorldParam& param = *Session().worldParam;
  param.worldWidth = param.worldHeight = 12;
  param.numExtraBigIslands = 0;
  param.numBigIslands = 2;
  param.numMedIslands = 6;
  param.numSmallIslands = 12;
  Scene stage;
  World* world = RunWorld(stage, 77);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  ASSERT_GT(world->builder().riverCount(), 0);
  const std::vector<std::string> section = WriteIslandSection(*world);
  // The first line is the number of islands and one line per island follows, which is why the
  // section is one longer than the island list further down.
  ASSERT_EQ(section.front(), std::to_string(world->builder().islands().size()));

  // A reader that knows only the lines.
  Scene other;
  auto* loader = other.CreateGameObject("World")->AddComponent<LoaderWorld>();
  // Both worlds are alive at once, but the static instance can name only one. It points to the
  // loader while that world is built and goes back to the first world at the end, before the
  // loader's scene is destroyed.
  HexWorld::instance = loader;
  // The loader gets its own copy, so nothing it does to its parameters can reach the world it is
  // compared with.
  loader->worldParam = std::make_unique<HexWorldParam>(*world->worldParam);
  loader->InitGrid(world->worldHexWidth(), world->worldHexHeight());
  tarnwick::shared::game::GameData::instance->InitResourceRarity(*loader->worldParam);
  loader->builder().PrepareForestAndJungleTextures();
  Session().savedGameToLoad = "reload";
  std::string error;
  // One bad number refuses the whole section before any island exists.
  std::vector<std::string> corrupt = section;
  // Replaces the first semicolon of the last line by a whole extra field: "a;b" becomes
  // "a;1e30;b". The bad value sits in the last line on purpose, since a reader that made islands
  // as it went would already have added the earlier ones.
  corrupt.back().replace(corrupt.back().find(';'), 1, ";1e30;");
  EXPECT_FALSE(loader->builder().AddIslandsFromLines(corrupt, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(loader->transform().childCount(), 0);
  // The same loader reads the good section right after refusing the bad one, so a refusal must
  // leave nothing behind that disturbs the next attempt.
  ASSERT_TRUE(loader->builder().AddIslandsFromLines(section, error)) << error;
  std::vector<HexIsland*> islands;
  for (auto* child : loader->transform().children())
    if (auto* island = child->gameObject().GetComponent<HexIsland>()) islands.push_back(island);
  ASSERT_EQ(islands.size(), section.size() - 1);
  // A frame passes between adding the islands and taking them into the world. The loader itself
  // does nothing in it, as its Start is empty.
  other.RunFrame();
  // The order of these passes matters. The islands claim their hexes first, the ocean fills what
  // is left, and only then is there a hex at each place to link. Draining looks at neighbours,
  // including those in the next row, so it waits until all rows are linked. The rivers come last,
  // on the final biomes.
  for (HexIsland* island : islands) ASSERT_TRUE(loader->builder().TakeIsland(*island));
  loader->builder().FillOcean();
  for (int y = 0; y < loader->worldHexHeight(); ++y) loader->builder().LinkRow(y);
  for (int y = 0; y < loader->worldHexHeight(); ++y) loader->builder().DrainLakesRow(y);
  for (HexIsland* island : islands) island->CreateRivers();

  // Mismatches are added up, at most one per hex, so a diverging world gives one failure with a
  // total instead of thousands of messages.
  int differences = 0;
  for (int y = 0; y < world->worldHexHeight(); ++y)
    for (int x = 0; x < world->worldHexWidth(); ++x) {
      const HexData* a = world->GetHexData(x, y);
      const HexData* b = loader->GetHexData(x, y);
      differences += a->biome != b->biome || a->resourceType != b->resourceType || a->hasRiver != b->hasRiver;
    }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(loader->builder().riverCount(), world->builder().riverCount());
  // The same mountains are sources in both.
  std::map<std::pair<int, int>, int> mountains;
  for (const HexIsland* island : world->builder().islands())
    for (const HexData* m : island->hexMap->hexMountains)
      ++mountains[{m->worldPosition.x, m->worldPosition.y}];
  for (const HexIsland* island : islands)
    for (const HexData* m : island->hexMap->hexMountains)
      --mountains[{m->worldPosition.x, m->worldPosition.y}];
  for (const auto& [at, n] : mountains) EXPECT_EQ(n, 0) << at.first << "," << at.second;
  HexWorld::instance = world;
}

TEST_F(scene, FailuresEndWithAReason) {
  // A size the world cannot have, and a requested layout in which nothing fits: both end at once
  // with a reason, with no loading display left on screen.
  struct Case {
    int cells;
    int extraLarge;
    const char* reason;
  } cases[] = {{10, 0, "8, 12 or 16"}, {8, 1, "No island fits"}};
  for (const Case& c : cases) {
    HexWorldParam& param = *Session().worldParam;
    param.worldWidth = param.worldHeight = c.cells;
    param.numExtraBigIslands = c.extraLarge;
    param.numBigIslands = param.numMedIslands = param.numSmallIslands = 0;
    // A stream whose first draw is not the first cell: the ExtraLarge block does not fit.
    uint32_t seed = 1;
    // Tries multiples of 5000011 until the generator's first draw from 0 to 63, the cells of an 8
    // by 8 world, is not 0. The seed is found by drawing, so the test does not depend on knowing
    // the generator's output for a given number.
    for (uint32_t k = 1;; ++k) {
      tarnwick::shared::utils::Random probe(k * 5000011u);
      if (probe.NextUIntRange(0, 63) != 0) {
        seed = k * 5000011u;
        break;
      }
    }
    Scene stage;
    World* world = stage.CreateGameObject("World")->AddComponent<World>();
    world->builder().worldSeed = seed;
    std::string heard;
    // The listener is added before the first frame. The failure comes within a few frames, and a
    // later listener could miss it.
    world->GenerationFailed.AddListener([&](const std::string& why) { heard = why; });
    // RunUntil reports whether the condition was met in time, so a world that neither fails nor
    // finishes within 200 frames is caught here as well.
    EXPECT_TRUE(stage.RunUntil([&] { return world->generationFailed || world->isInitialized; }, 200));
    EXPECT_TRUE(world->generationFailed);
    EXPECT_FALSE(world->isInitialized);
    EXPECT_NE(world->generationError.find(c.reason), std::string::npos) << world->generationError;
    EXPECT_EQ(heard, world->generationError);
    EXPECT_EQ(world->_progress, nullptr);
  }
}

// Makes each pinned world twice in one process. The second run would differ if the first left
// anything behind that generation reads, such as a cache or a generator state.
TEST_F(scene, SameSeedSameWorld) {
  // Pinned: every device and every build makes these worlds from these seeds, and draws the
  // same coast foam for them (a hash of the mask's pixels).
  struct Case {
    bool randomBiome;
    int small;
    const char* summary;
    uint64_t foam;
  } cases[] = {
      {false, 40,
       "size 64x64 islands 19 land "
       "Marsh=0,Ice=0,Mountain=10,Hill=0,Plain=94,Grassland=253,Forest=99,Jungle=386,"
       "Desert=62,Tundra=27 rivers 8 hash 84691948010193b9",
       0x5ef084762bd17530ull},
      {true, 3,
       "size 64x64 islands 10 land "
       "Marsh=19,Ice=0,Mountain=77,Hill=0,Plain=149,Grassland=51,Forest=180,Jungle=70,"
       "Desert=68,Tundra=106 rivers 43 hash 8c412c8ffb645357",
       0x376cd45d37b51edaull},
  };
  // Xors in one byte at a time and multiplies by the 64-bit FNV prime, wrapping on overflow, so
  // the order of the bytes counts. The channels are named one by one, which keeps the hash
  // independent of how Color32 is laid out in memory.
  auto foamHash = [](const tarnwick::engine::Texture2D& mask) {
    uint64_t h = 1469598103934665603ull;
    for (const auto& p : mask.pixels32())
      for (uint8_t byte : {p.r, p.g, p.b, p.a}) h = (h ^ byte) * 1099511628211ull;
    return h;
  };
  for (const Case& c : cases)
    for (int run = 0; run < 2; ++run) {
      // Generation raises the island counts in the parameters it is given, so each run starts from
      // a new object. With a reused one, the second run would begin with the counts that the first
      // had changed.
      Session().worldParam = std::make_unique<HexWorldParam>(false);
      Session().worldParam->worldWidth = Session().worldParam->worldHeight = 8;
      Session().worldParam->isIsland = !c.randomBiome;
      Session().worldParam->numSmallIslands = c.small;
      Scene stage;
      World* world = RunWorld(stage, 31337);
      ASSERT_TRUE(world->isInitialized) << world->generationError;
      EXPECT_EQ(tarnwick::vardo::SummarizeWorld(*world), c.summary) << "run " << run;
      ASSERT_TRUE(world->builder().foamMask);
      // On a mismatch the hash found is printed in hexadecimal, the form in which the expected
      // values are written above.
      EXPECT_EQ(foamHash(*world->builder().foamMask), c.foam)
          << std::hex << foamHash(*world->builder().foamMask);
    }
}

TEST_F(scene, ResourceModelsPinned) {
  // Where every resource's model stands, how big and how turned: pinned, as every world shows them,
  // with or without island workers. The models of one kind share one material, as nothing tints
  // one of them alone.
  for (int threads : {0, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    IslandPool::SetThreads(threads);
    // The platform generator is shared by the whole process. Seeding it anew in each pass gives
    // both thread counts the same draws and makes the result independent of tests that ran
    // earlier.
    tarnwick::engine::PlatformRandom::Seed(7);
    Session().worldParam = std::make_unique<HexWorldParam>(false);
    Session().worldParam->worldWidth = Session().worldParam->worldHeight = 8;
    Session().worldParam->numSmallIslands = 40;
    Scene stage;
    World* world = RunWorld(stage, 31337);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    uint64_t h = 1469598103934665603ull;
    // Hashes the raw bytes of a value, so even a difference in the last bit of a float changes the
    // result. It suits types without padding, as padding bytes would enter the hash with whatever
    // they hold.
    auto mix = [&h](const void* p, size_t n) {
      for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    int models = 0;
    std::map<int, const tarnwick::engine::Material*> materials;
    for (int y = 0; y < world->worldHexHeight(); ++y)
      for (int x = 0; x < world->worldHexWidth(); ++x) {
        const HexData* hex = world->GetHexData(x, y);
        if (!hex || !hex->resourceObject) continue;
        ++models;
        const auto& t = hex->resourceObject->transform();
        const int kind = static_cast<int>(hex->resourceType);
        const auto position = t.localPosition();
        const auto scale = t.localScale();
        const auto rotation = t.localRotation();
        // The place is mixed in ahead of the model, so the same model on another hex gives another
        // hash. The fixed row by row walk matters too, as the hash depends on the order.
        mix(&x, sizeof x);
        mix(&y, sizeof y);
        mix(&kind, sizeof kind);
        mix(&position, sizeof position);
        mix(&rotation, sizeof rotation);
        mix(&scale, sizeof scale);
        mix(hex->resourceObject->name().data(), hex->resourceObject->name().size());
        const auto* renderer =
            hex->resourceObject->GetComponentInChildren<tarnwick::engine::MeshRenderer>(true);
        ASSERT_NE(renderer, nullptr);
        // emplace stores the material of the first model of a kind and changes nothing for later
        // ones; first is then false and the stored pointer is compared. Addresses are compared, so
        // an equal copy of the material would fail.
        const auto [it, first] = materials.emplace(kind, renderer->material().get());
        if (!first) {
          EXPECT_EQ(it->second, renderer->material().get()) << "kind " << kind;
        }
      }
    // The count is checked apart from the hash, which helps to tell a missing or extra model from
    // one that only moved or turned.
    EXPECT_EQ(models, 392);
    EXPECT_EQ(h, 10207359787974584387ull) << h;
  }
  // The thread count outlives the test, so the 4 left by the last pass is replaced here before
  // other tests run.
  IslandPool::SetThreads(-1);
}

TEST_F(scene, ResourceOverlayQuads) {
  Scene stage;
  auto* world = stage.CreateGameObject("World")->AddComponent<LoaderWorld>();
  // A grid 3 hexes wide and 2 high, filled by hand. The loops below fill it column by column, so
  // (0, 1) is set before (2, 0); the mesh must still come out row by row, with (2, 0) first.
  world->InitGrid(3, 2);
  HexMap map;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y)
      world->SetHexData(std::make_shared<HexData>(x, y, &map, HexTypeEnum::SevenVertices, BiomeEnum::Plain));
  world->GetHexData(2, 0)->resourceType = tarnwick::shared::game::ResourceTypeEnum::Wheat;
  world->GetHexData(0, 1)->resourceType = tarnwick::shared::game::ResourceTypeEnum::Milk;
  world->builder().resourceUIBackground = "Backdrop";
  struct Atlas : tarnwick::vardo::IconAtlas {
    generator::Rect Place(const std::string& sprite) const override {
      // Rectangles in atlas pixels. The checks on the texture coordinates below fit an atlas 1024
      // pixels wide and high: 512 / 1024 = 0.5 and 256 / 1024 = 0.25.
      return sprite == "Backdrop" ? generator::Rect{0, 0, 512, 256} : generator::Rect{512, 512, 256, 256};
    }
  } atlas;
  world->builder().iconAtlas = &atlas;
  world->builder().LoadAllUIResources();
  const auto& mesh = *world->builder().allUIResources->GetComponent<tarnwick::engine::MeshFilter>()->mesh;
  // Row 0 before row 1: the wheat of (2, 0) comes first.
  ASSERT_EQ(mesh.vertexCount(), 16);
  ASSERT_EQ(mesh.triangles().size(), 24u);
  // The two triangles of a quad share the edge from corner 0 to corner 3. Index 6 starts the next
  // quad, whose corners begin at 4.
  EXPECT_EQ(std::vector<int>(mesh.triangles().begin(), mesh.triangles().begin() + 6),
            (std::vector<int>{0, 2, 3, 1, 0, 3}));
  EXPECT_EQ(mesh.triangles()[6], 4);
  const glm::vec3 centre = world->HexToPixel3(2, 0, 20.0f);
  // Vertices 0 to 3 are the backdrop and 4 to 7 the icon above it. A corner lies half a side times
  // the square root of 2 from the centre of a square, so the sides are 20 and 8. Measuring
  // distances keeps the check independent of how far the quads lean.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(glm::length(mesh.vertices()[i] - (centre + glm::vec3(0, 0, 0.1f))), 10.0f * std::sqrt(2.0f),
                1e-3f);
    EXPECT_NEAR(glm::length(mesh.vertices()[4 + i] - (centre + glm::vec3(0, 3, 0))), 4.0f * std::sqrt(2.0f),
                1e-3f);
  }
  // The quads lean back: their upper corners rise and move away from the camera.
  EXPECT_GT(mesh.vertices()[2].y, mesh.vertices()[0].y);
  EXPECT_EQ(mesh.uv()[0], glm::vec2(0, 0));
  EXPECT_EQ(mesh.uv()[3], glm::vec2(0.5f, 0.25f));
  EXPECT_EQ(mesh.uv()[4], glm::vec2(0.5f, 0.5f));
  // The normals point straight up although the quads lean.
  for (const glm::vec3& n : mesh.normals()) EXPECT_EQ(n, glm::vec3(0, 1, 0));

  // Hiding and showing must change the object and the flag together; a caller may look at either.
  world->builder().HideUIResources();
  EXPECT_FALSE(world->builder().allUIResources->activeSelf());
  EXPECT_FALSE(world->builder().showUIResources);
  world->builder().ShowUIResources();
  EXPECT_TRUE(world->builder().allUIResources->activeSelf());
  EXPECT_TRUE(world->builder().showUIResources);
}

// In a LAN game the party's parameters decide the size and the islands of the world, not those
// stored in the session.
TEST_F(scene, NetworkGameTakesThePartyParameters) {
  auto party = std::make_shared<tarnwick::shared::net::Party>();
  party->worldParam = std::make_shared<HexWorldParam>(false);
  party->worldParam->worldWidth = party->worldParam->worldHeight = 12;
  party->worldParam->numExtraBigIslands = party->worldParam->numBigIslands =
      party->worldParam->numMedIslands = 0;
  party->worldParam->numSmallIslands = 2;
  PartyOfSession().party = party;
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  Scene stage;
  auto* world = stage.CreateGameObject("World")->AddComponent<LoaderWorld>();
  // Called directly, as the empty Start of LoaderWorld would not do it. It raises the small
  // islands from 2 to 6 in the party's own object.
  world->InitWorldParam();
  // The location and the party belong to the whole process. They are put back before the checks,
  // which need only the world and the local party pointer.
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  PartyOfSession().party.reset();
  EXPECT_EQ(world->worldWidth, 12);
  EXPECT_EQ(world->worldHexWidth(), 96);
  // The raised counts are the party's; the stored parameters keep theirs.
  EXPECT_EQ(party->worldParam->numSmallIslands, 6);
  EXPECT_EQ(world->builder().nbSmall, 6);
  EXPECT_EQ(Session().worldParam->numSmallIslands, HexWorldParam(false).numSmallIslands);
}

TEST_F(scene, LakesDrainInScanOrder) {
  // Row 0: ocean then two lakes, both drain. Row 1: two lakes then ocean: the first lake was
  // looked at while its neighbour was still a lake, so it stays. The same whether the rows were
  // linked one by one or all at once (which lists each row's lakes for the drain).
  for (const bool allRows : {false, true}) {
    SCOPED_TRACE(allRows ? "all rows linked at once" : "rows linked one by one");
    Scene stage;
    auto* world = stage.CreateGameObject("World")->AddComponent<LoaderWorld>();
    HexWorld::instance = world;
    world->InitGrid(3, 2);
    HexMap map;
    // One letter per hex, read as rows[y][x]: o is ocean and l is lake.
    const char* rows[] = {"oll", "llo"};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        world->SetHexData(std::make_shared<HexData>(x, y, &map, HexTypeEnum::SevenVertices,
                                                    rows[y][x] == 'o' ? BiomeEnum::Ocean : BiomeEnum::Lake));
    if (allRows)
      world->builder().LinkRowsOnWorkers();
    else
      for (int y = 0; y < 2; ++y) world->builder().LinkRow(y);
    // Keep row 1 apart from row 0 so that only the row's own order counts.
    for (int x = 0; x < 3; ++x)
      for (HexData*& n : world->GetHexData(x, 1)->neighbors)
        if (n && n->worldPosition.y != 1) n = nullptr;
    // In row 0, (1, 0) drains beside the ocean at (0, 0), and (2, 0) then drains beside (1, 0). In
    // row 1, (0, 1) sees only the lake at (1, 1) and is passed over before that one drains beside
    // (2, 1).
    for (int y = 0; y < 2; ++y) world->builder().DrainLakesRow(y);
    EXPECT_EQ(world->GetHexData(1, 0)->biome, BiomeEnum::Ocean);
    EXPECT_EQ(world->GetHexData(2, 0)->biome, BiomeEnum::Ocean);
    EXPECT_EQ(world->GetHexData(0, 1)->biome, BiomeEnum::Lake);
    EXPECT_EQ(world->GetHexData(1, 1)->biome, BiomeEnum::Ocean);
    // The scene of this pass, and the world in it, end with the loop body, so the static pointer
    // is cleared first.
    HexWorld::instance = nullptr;
  }
}

TEST_F(scene, TreeAtlasesTakeTheShadowOnlyWhenItExists) {
  Scene stage;
  auto* world = stage.CreateGameObject("World")->AddComponent<LoaderWorld>();
  world->worldParam->shadow = true;
  // A picture of one flat grey, so a single pixel read from an atlas tells which picture was
  // copied there.
  auto picture = [](int w, int h, uint8_t shade) {
    auto t = std::make_shared<tarnwick::engine::Texture2D>(w, h);
    t->Fill(tarnwick::engine::Color32{shade, shade, shade, 255}.ToColor());
    return t;
  };
  world->builder().forests = {picture(32, 64, 10), picture(32, 64, 20)};
  world->builder().jungles = {picture(16, 16, 30)};

  // No shadow picture: the setting is switched off and the atlases hold the trees only.
  world->builder().PrepareForestAndJungleTextures();
  EXPECT_FALSE(world->worldParam->shadow);
  ASSERT_EQ(world->builder().terrainWorld.forestRects.size(), 2u);
  ASSERT_EQ(world->builder().terrainWorld.jungleRects.size(), 1u);
  // Two pictures of 32 by 64 lie side by side in 64 by 64. The second starts at 32 / 64 = 0.5, so
  // column 40 shows its shade 20 and column 10 shows the shade 10 of the first.
  const auto& atlas = *world->builder().terrainWorld.forestTexture;
  EXPECT_EQ(atlas.width(), 64);
  EXPECT_EQ(atlas.height(), 64);
  const auto& second = world->builder().terrainWorld.forestRects[1];
  EXPECT_FLOAT_EQ(second.x, 0.5f);
  EXPECT_FLOAT_EQ(second.width, 0.5f);
  EXPECT_EQ(atlas.GetPixel32(40, 10).r, 20);
  EXPECT_EQ(atlas.GetPixel32(10, 10).r, 10);

  // With a shadow picture the last place of each atlas is the shadow's.
  world->worldParam->shadow = true;
  world->builder().treeShadowTexture = picture(8, 8, 99);
  world->builder().PrepareForestAndJungleTextures();
  EXPECT_TRUE(world->worldParam->shadow);
  ASSERT_EQ(world->builder().terrainWorld.forestRects.size(), 3u);
  ASSERT_EQ(world->builder().terrainWorld.jungleRects.size(), 2u);
  const auto& shadow = world->builder().terrainWorld.jungleRects[1];
  const auto& jungle = *world->builder().terrainWorld.jungleTexture;
  // The rectangles are fractions of the atlas, so they are scaled back to pixels to find a corner
  // of the shadow's place. An x of 0.5 in an atlas 64 wide, for example, gives column 32.
  const int sx = static_cast<int>(shadow.x * static_cast<float>(jungle.width()));
  const int sy = static_cast<int>(shadow.y * static_cast<float>(jungle.height()));
  EXPECT_EQ(jungle.GetPixel32(sx, sy).r, 99);
}

TEST_F(scene, RiversFromATemplateLeaveItUntouched) {
  Scene stage;
  auto* world = stage.CreateGameObject("World")->AddComponent<LoaderWorld>();
  auto* templ = stage.CreateGameObject("RiverTemplate");
  templ->AddComponent<tarnwick::engine::MeshFilter>();
  templ->AddComponent<tarnwick::engine::MeshRenderer>();
  auto* flow = templ->AddComponent<tarnwick::vardo::WaterFlow>();
  // Flow is switched off in the template, so finding it enabled on the new river shows that
  // Generate turned it on there.
  flow->SetEnabled(false);
  auto* ribbon = templ->AddComponent<tarnwick::vardo::MeshGen>();
  // The template has a control point of its own. Its position is noted before Generate, which must
  // place the points of the new river without moving this one.
  auto* first = ribbon->CreateNavPoint(false);
  ASSERT_NE(first, nullptr);
  const glm::vec3 templatePoint = first->transform().position();

  auto* rivers = stage.CreateGameObject("Rivers")->AddComponent<tarnwick::shared::geom::Rivers>();
  rivers->riverTemplate = templ;
  rivers->builders = &world->builder();
  // Three points, 20 apart each time: the second step is 10 across and 17.32 down, and the root of
  // 100 + 300 is 20. They give three pairs of vertices, 6 in all.
  auto* river = rivers->Generate({{100, 0.5f, 40}, {120, 0.5f, 40}, {130, 0.5f, 57.32f}});
  EXPECT_EQ(first->transform().position(), templatePoint);
  ASSERT_NE(river->GetComponent<tarnwick::vardo::WaterFlow>(), nullptr);
  EXPECT_TRUE(river->GetComponent<tarnwick::vardo::WaterFlow>()->enabled());
  const auto* built = river->GetComponent<tarnwick::vardo::MeshGen>();
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->mesh()->vertexCount(), 6) << "a pair per sample and one for the last point";
  ASSERT_NE(built->mesh(), nullptr);
  EXPECT_GT(built->mesh()->vertexCount(), 0);

  // Clean takes the ribbon builder off the river but leaves the mesh in its MeshFilter, so the
  // river can still be drawn. The template keeps its builder and can serve for further rivers. The
  // pointer built must not be used after this.
  rivers->Clean();
  EXPECT_EQ(river->GetComponent<tarnwick::vardo::MeshGen>(), nullptr);
  EXPECT_NE(river->GetComponent<tarnwick::engine::MeshFilter>()->mesh, nullptr);
  EXPECT_NE(templ->GetComponent<tarnwick::vardo::MeshGen>(), nullptr);
}

TEST_F(scene, SavedWorldsGoToTheRegisteredLoader) {
  // A non-empty name makes the world start as a loaded game, which is handed to the registered
  // loader instead of being generated.
  Session().savedGameToLoad = "Saved";
  scene_test::NothingLoaders loaders;
  for (bool registered : {false, true}) {
    // Declared before the scene and therefore destroyed after it, so the registration covers the
    // whole life of the world in this pass.
    scene_test::Registered registration(tarnwick::vardo::Sources().loaders, registered ? &loaders : nullptr);
    Scene stage;
    World* world = RunWorld(stage, 1, 100);
    EXPECT_EQ(world->isInitialized, registered);
    EXPECT_EQ(world->generationFailed, !registered);
    // A loaded game is not new: no players are placed, no new world is laid out.
    EXPECT_TRUE(world->builder().islands().empty());
    EXPECT_EQ(world->builder()._waterObj, nullptr);
  }
  EXPECT_EQ(loaders.ran, "world");
}

namespace {
// A world whose terrain builder breaks on its first island.
struct BrokenFirstIsland : World {
  struct Builder : tarnwick::vardo::WorldBuilder {
    using WorldBuilder::WorldBuilder;
    int built = 0;
    std::shared_ptr<tarnwick::engine::Mesh> BuildTerrain(HexIsland& island) override {
      // The counter goes up before the throw, so only the first call fails and later islands get
      // their terrain from the normal builder.
      if (built++ == 0) throw std::runtime_error("relief texture missing");
      return WorldBuilder::BuildTerrain(island);
    }
  };
  // The builder is swapped while the world is constructed, before anything is set on it. A seed
  // given to builder() afterwards therefore reaches this one.
  BrokenFirstIsland() { builder_ = std::make_unique<Builder>(*this); }
};
}  // namespace

TEST_F(scene, BrokenIslandIsLoggedAndTheWorldGoesOn) {
  const std::string folder = ::testing::TempDir() + "vardo-broken-island";
  std::filesystem::create_directories(folder);
  // InitPaths has to come before errorLogFile is read, as the path of the log depends on the
  // folder.
  Global::InitPaths(folder);
  const std::string log = Global::errorLogFile;
  // A log left by an earlier run could already contain the expected message, so it is deleted
  // first.
  std::remove(log.c_str());
  HexWorldParam& param = *Session().worldParam;
  param.worldWidth = param.worldHeight = 8;
  param.numExtraBigIslands = param.numBigIslands = param.numMedIslands = 0;
  param.numSmallIslands = 40;
  Scene stage;
  auto* world = stage.CreateGameObject("World")->AddComponent<BrokenFirstIsland>();
  world->builder().worldSeed = 5;
  stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 5000);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  // 40 Small islands were laid out; the broken one is left out and its cell is open sea.
  EXPECT_EQ(world->builder().islands().size(), 39u);
  std::ifstream in(log);
  // The extra parentheses around the first iterator are needed; without them the line would
  // declare a function instead of reading the file into a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("HexIsland - GenerateIsland : relief texture missing"), std::string::npos) << text;
  int ocean = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ocean += world->GetHexData(x, y)->map == world->builder().oceanMap();
  // A cell is 8 by 8 hexes, so the cell of the island left out gives 64 ocean hexes by itself.
  EXPECT_GE(ocean, 64);
}

TEST_F(scene, AdvisorsStayOnlyForALocalTutorial) {
  // A network game never shows advisors, whatever its parameters ask.
  struct Case {
    tarnwick::shared::net::NetGameLocationEnum location;
    bool tutorial;
    bool advisorsOn;
  } cases[] = {{tarnwick::shared::net::NetGameLocationEnum::Standalone, true, true},
               {tarnwick::shared::net::NetGameLocationEnum::Standalone, false, false},
               {tarnwick::shared::net::NetGameLocationEnum::Lan, true, false}};
  auto& data = *tarnwick::shared::game::GameData::instance;
  ASSERT_FALSE(data.advisors.empty());
  // The advisors belong to the shared game data, so their state is noted here and written back at
  // the end, in the same order.
  std::vector<bool> before;
  for (const auto& advisor : data.advisors) before.push_back(advisor->activated);
  for (const Case& c : cases) {
    // Starting with all advisors on makes both outcomes mean something: off shows that the world
    // switched them off, and on shows that it left them alone.
    for (auto& advisor : data.advisors) advisor->activated = true;
    auto param = std::make_shared<HexWorldParam>(false);
    param->worldWidth = param->worldHeight = 8;
    param->numSmallIslands = 40;
    param->bTutorial = c.tutorial;
    *Session().worldParam = *param;
    // The party and the session get the same values, so only the location differs between a local
    // and a network game with a tutorial.
    auto party = std::make_shared<tarnwick::shared::net::Party>();
    party->worldParam = param;
    PartyOfSession().party = party;
    Session().netGameLocation = c.location;
    Global::advisorsDisabled = false;
    Scene stage;
    World* world = RunWorld(stage, 9);
    // Put back before the assertion below, which leaves the test at once when it fails.
    Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
    PartyOfSession().party.reset();
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    for (const auto& advisor : data.advisors)
      EXPECT_EQ(advisor->activated, c.advisorsOn)
          << "tutorial " << c.tutorial << " location " << static_cast<int>(c.location);
  }
  size_t i = 0;
  for (auto& advisor : data.advisors) advisor->activated = before[i++];
}

TEST_F(scene, FogViewComesOnWithTheFinishedWorld) {
  for (bool fog : {true, false}) {
    Session().worldParam->worldWidth = Session().worldParam->worldHeight = 8;
    Session().worldParam->numSmallIslands = 40;
    Session().worldParam->useFogOfWar = fog;
    Scene stage;
    auto* cameraObject = stage.CreateGameObject("WorldCamera");
    auto* camera = cameraObject->AddComponent<tarnwick::vardo::CameraHelper>();
    camera->SetEnabled(false);
    camera->fogOfWarCamera = stage.CreateGameObject("FogOfWarCamera");
    // The fog camera starts switched off, so finding it on can only come from the run. The pass
    // without fog checks that it then stays off.
    camera->fogOfWarCamera->SetActive(false);
    World* world = RunWorld(stage, 3);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    EXPECT_EQ(camera->fogOfWarCamera->activeSelf(), fog);
  }
}

TEST_F(scene, SameWorldOnAnyNumberOfIslandThreads) {
  // Island maps built ahead on worker threads are the maps the islands would have made
  // themselves: the world, its coast foam, its outline grid and its hex records (places, corner
  // vertices, coasts, terrain meshes) and its fog mesh are the same with none, one or several workers (the
  // island graphs of each size made afresh by whichever worker comes first), and every island takes a
  // prebuilt map when there are workers.
  std::string first;
  std::vector<tarnwick::engine::Color32> firstFoam;
  std::vector<glm::vec3> firstGrid;
  std::vector<float> firstRecords;
  for (int threads : {0, 1, 4, 8}) {
    // The workers build maps ahead of the islands, so their number is set before the world is
    // created.
    IslandPool::SetThreads(threads);
    // Drops the island graphs kept from the pass before. Otherwise later passes would reuse graphs
    // made without workers and would not test building them on several threads.
    generator::map::Graph::ForgetLattices();
    Session().worldParam = std::make_unique<HexWorldParam>(false);
    Session().worldParam->worldWidth = Session().worldParam->worldHeight = 12;
    Scene stage;
    World* world = RunWorld(stage, 4242);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    const std::string summary = tarnwick::vardo::SummarizeWorld(*world);
    ASSERT_TRUE(world->builder().foamMask && world->_hexGrid);
    std::vector<glm::vec3> grid;
    for (const auto& column : world->_hexGrid->hexes())
      for (const auto& hex : column) grid.push_back(hex->vertices[2]->position);
    // Everything compared goes into one flat list of floats in a fixed order, so a single
    // comparison covers it. The integers stored here are small enough for a float to hold exactly.
    std::vector<float> records;
    for (int y = 0; y < world->worldHexHeight(); ++y)
      for (int x = 0; x < world->worldHexWidth(); ++x) {
        const HexData* hex = world->GetHexData(x, y);
        ASSERT_NE(hex, nullptr);
        records.insert(records.end(),
                       {static_cast<float>(hex->worldPosition.x), static_cast<float>(hex->worldPosition.y),
                        hex->hasCoast ? 1.0f : 0.0f, static_cast<float>(hex->vertexIndex)});
        for (const auto& v : hex->vertices) {
          // A marker goes before each corner: 1 and three coordinates for one that exists, 0 alone
          // for one that is missing. Without it a missing corner would merely shift the numbers
          // after it.
          records.push_back(v ? 1.0f : 0.0f);
          if (v) records.insert(records.end(), {v->position.x, v->position.y, v->position.z});
        }
      }
    ASSERT_TRUE(world->_fogFilter && world->_fogFilter->mesh);
    const auto& fog = *world->_fogFilter->mesh;
    for (const glm::vec3& v : fog.vertices()) records.insert(records.end(), {v.x, v.y, v.z});
    for (const glm::vec2& v : fog.uv()) records.insert(records.end(), {v.x, v.y});
    for (int i : fog.triangles()) records.push_back(static_cast<float>(i));
    for (const auto* island : world->builder().islands()) {
      const auto* filter = island->gameObject().GetComponent<tarnwick::engine::MeshFilter>();
      // -1 stands for an island without a mesh, which keeps it apart from a mesh with 0 vertices.
      records.push_back(filter && filter->mesh ? static_cast<float>(filter->mesh->vertexCount()) : -1.0f);
      // The beach strips, their places and their blend weights.
      for (const auto* child : island->transform().children()) {
        if (child->gameObject().name() != "AllCoast") continue;
        const auto* strip = child->gameObject().GetComponent<tarnwick::engine::MeshFilter>();
        if (!strip || !strip->mesh) continue;
        for (const glm::vec3& v : strip->mesh->vertices()) records.insert(records.end(), {v.x, v.y, v.z});
        for (const auto& c : strip->mesh->colors()) records.insert(records.end(), {c.r, c.g, c.b, c.a});
        for (const glm::vec2& w : strip->mesh->uv2()) records.insert(records.end(), {w.x, w.y});
      }
    }
    // The first pass, without workers, becomes the reference for the others. Its own comparison
    // below is trivially true.
    if (first.empty()) {
      first = summary;
      firstFoam = world->builder().foamMask->pixels32();
      firstGrid = grid;
      firstRecords = records;
    }
    EXPECT_EQ(summary, first) << threads << " threads";
    // Compared as a plain condition, so a failure names the thread count and does not print parts
    // of a very long list.
    EXPECT_TRUE(records == firstRecords) << threads << " threads";
    EXPECT_TRUE(world->builder().foamMask->pixels32() == firstFoam) << threads << " threads";
    EXPECT_EQ(grid, firstGrid) << threads << " threads";
    // The count covers the world of this pass alone: 0 without workers, otherwise one map per
    // island. A lower number would mean that some islands had made their maps themselves, which
    // the comparisons above could not show.
    EXPECT_EQ(IslandPool::Shared().taken(),
              threads == 0 ? 0 : static_cast<int>(world->builder().islands().size()))
        << threads << " threads";
  }
  IslandPool::SetThreads(-1);
}
