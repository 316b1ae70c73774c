/*
 * Builds islands from fixed seeds and checks that the same seeds give the same content, and in two
 * of the tests the same hash as one stored in the code. Build runs a map through Generate and then
 * a terrain builder, copies the map's content into a Built and folds the meshes into one Fnv
 * number. Tests compare two Built values: ExpectSameContent covers the map content, while the mesh
 * hash is compared separately because it may differ by display level. The two pinned tests set up
 * their own Island and feed Fnv directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TerrainFixture.h"
#include "engine/PlatformRandom.h"
#include "model/GameData.h"

using namespace render_test;
using tarnwick::engine::Mesh;
using tarnwick::shared::hex::generator::TreeCreator;
using tarnwick::shared::game::GameData;

namespace {

// Running hash: each byte is xored in and the state multiplied, so the order of calls matters as
// much as the data. The stored hashes depend on both constants and on the sequence of Bytes calls.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void All(const std::vector<T>& v) {
    // The length goes in first, so moving an element from the end of one list to the start of the
    // next changes the hash, and an empty list still counts. Elements are hashed as raw memory: T
    // must have no padding, and 0.0f and -0.0f give different results.
    const uint64_t n = v.size();
    Bytes(&n, sizeof n);
    if (!v.empty()) Bytes(v.data(), v.size() * sizeof(T));
  }
  // Normals and tangents are left out here; a test that wants them adds them after this call.
  void Add(const Mesh& m) {
    All(m.vertices());
    All(m.uv());
    All(m.uv2());
    All(m.colors());
    All(m.triangles());
  }
};

const GameData& Data() {
  // Loaded on the first call and kept until the program ends, so the pointer that Build hands to
  // each island stays valid.
  static const auto data = GameData::LoadFromFolder(VARDO_SOURCE_DIR "/data/Tables");
  return *data;
}

// Everything of a built island that other devices must agree on, and the hash of its meshes.
struct Built {
  uint32_t seed = 0, islandSeed = 0;
  HexMapSizeEnum size{};
  std::vector<int> biomes, resources, mountains, borders;
  uint64_t meshes = 0;
};

// platformSeed: where the engine's own stream stands, as whatever the game drew before leaves it.
Built Build(HexMapSizeEnum size, uint32_t seed, uint32_t islandSeed, int level, bool beach = true,
            uint32_t platformSeed = 99) {
  Island island;
  island.param.resourcesAmount = 30;
  island.world.gameData = &Data();
  island.world.tessellationLevel = level;
  // Same place as the map's origin below: the second component of the map's vec2 is the object's
  // z.
  island.object->transform().SetLocalPosition({640.0f, 0.0f, 320.0f});
  HexMap map(20.0f, glm::vec2(640.0f, 320.0f), HexPoint(16, 8), nullptr, seed, islandSeed,
             HexMapShapeEnum::Radial, 1.07f, size, nullptr, false);
  map.Generate();
  // Seeded after Generate and right before the terrain is built, so a mesh that draws from this
  // stream would differ between two platform seeds.
  tarnwick::engine::PlatformRandom::Seed(platformSeed);
  auto terrain = beach ? GenerateMapWithBeach(map, *island.object, nullptr, island.world)
                       : GenerateMap(map, *island.object, nullptr, island.world);
  Built b;
  // Read back from the map, not from the arguments, so a seed altered during generation shows up
  // in the comparison.
  b.seed = map._seed;
  b.islandSeed = map._islandSeed;
  b.size = map._mapSize;
  for (const auto& hex : map.lstHexes) {
    b.biomes.push_back(static_cast<int>(hex->biome.value()));
    b.resources.push_back(static_cast<int>(hex->resourceType));
  }
  for (const HexData* hex : map.hexMountains)
    b.mountains.push_back(hex->position.y * map.width + hex->position.x);
  // The loops are joined into one list; where one ends and the next begins is not recorded.
  for (const auto& loop : map.lstBorders)
    for (const HexData* hex : loop) b.borders.push_back(hex->position.y * map.width + hex->position.x);
  Fnv f;
  f.Add(*terrain);
  for (auto* child : island.object->transform().children())
    if (auto m = island.MeshOf(&child->gameObject())) f.Add(*m);
  b.meshes = f.h;
  return b;
}

void ExpectSameContent(const Built& a, const Built& b) {
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.islandSeed, b.islandSeed);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.biomes, b.biomes);
  EXPECT_EQ(a.resources, b.resources);
  EXPECT_EQ(a.mountains, b.mountains);
  EXPECT_EQ(a.borders, b.borders);
}

}  // namespace

TEST(render, RebuildFromTheSameSeedsIsIdentical) {
  const struct {
    HexMapSizeEnum size;
    uint32_t seed, islandSeed;
  } cases[] = {{HexMapSizeEnum::Small, 12345, 678},
               {HexMapSizeEnum::Medium, 4242, 17},
               {HexMapSizeEnum::Large, 99, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.size));
    const Built first = Build(c.size, c.seed, c.islandSeed, 2);
    // Same seeds, but the platform stream starts at 7 instead of the default 99; neither content
    // nor meshes may notice.
    const Built again = Build(c.size, c.seed, c.islandSeed, 2, true, 7);
    ExpectSameContent(first, again);
    EXPECT_EQ(first.meshes, again.meshes);
    // The island is not trivial: it has land, resources, mountains and a coast.
    EXPECT_FALSE(first.borders.empty());
    // Fails if all resources are 0, that is, if no hex received one.
    EXPECT_NE(std::count(first.resources.begin(), first.resources.end(), 0),
              static_cast<long>(first.resources.size()));
  }
}

TEST(render, DisplayLevelChangesLooksOnly) {
  // An island with mountains, so that the meshes do change with the level.
  const Built base = Build(HexMapSizeEnum::Large, 4242, 17, 2);
  ASSERT_FALSE(base.mountains.empty());
  // Level 2 is the base itself and is left out, since its meshes would be equal and fail the
  // inequality below.
  for (int level : {0, 1, 3}) {
    SCOPED_TRACE(level);
    const Built other = Build(HexMapSizeEnum::Large, 4242, 17, level);
    ExpectSameContent(base, other);
    EXPECT_NE(base.meshes, other.meshes);
  }
}

TEST(render, CoastPieceIslandHasNoResourcesOrRiverSources) {
  const Built beach = Build(HexMapSizeEnum::Small, 12345, 678, 2, true);
  const Built pieces = Build(HexMapSizeEnum::Small, 12345, 678, 2, false);
  // Holds for an empty list too (0 equals 0); the size check at the end ties this map to the hex
  // count of the beach one.
  EXPECT_EQ(std::count(pieces.resources.begin(), pieces.resources.end(), 0),
            static_cast<long>(pieces.resources.size()));
  EXPECT_TRUE(pieces.mountains.empty());
  EXPECT_TRUE(pieces.borders.empty());
  EXPECT_EQ(pieces.biomes.size(), beach.biomes.size());
}

TEST(render, PinnedIslandContent) {
  // What peers and reloads rebuild from the seeds: a change here changes every saved island.
  const struct {
    HexMapSizeEnum size;
    uint32_t seed, islandSeed;
    uint64_t hash;
  } cases[] = {{HexMapSizeEnum::Small, 12345, 678, 16554835873541085849ull},
               {HexMapSizeEnum::Large, 4242, 17, 8537321390835019235ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.size));
    Island island;
    island.param.resourcesAmount = 0;  // the data tables' weights are not part of this
    HexMap map(20.0f, glm::vec2(0.0f), HexPoint(0, 0), nullptr, c.seed, c.islandSeed, HexMapShapeEnum::Radial,
               1.07f, c.size, nullptr, false);
    map.Generate();
    auto terrain = GenerateMapWithBeach(map, *island.object, nullptr, island.world);
    Fnv f;
    f.Bytes(&map._seed, sizeof map._seed);
    f.Bytes(&map._islandSeed, sizeof map._islandSeed);
    for (const auto& hex : map.lstHexes) {
      // Three ints per hex, with the flag widened to 0 or 1, leave no padding bytes in the hash.
      // Only whole numbers are hashed in this test, so float rounding in vertex positions cannot
      // reach it directly.
      const int v[3] = {static_cast<int>(hex->biome.value()), hex->vertexIndex, hex->hasCoast ? 1 : 0};
      f.Bytes(v, sizeof v);
    }
    for (const HexData* hex : map.hexMountains) f.Bytes(&hex->position.x, sizeof(int));
    const int vertices = terrain->vertexCount();
    f.Bytes(&vertices, sizeof vertices);
    EXPECT_EQ(f.h, c.hash);
  }
}

TEST(render, PinnedIslandMeshesAndGroups) {
  // The merged mountain and tree groups and the beach strips as the terrain leaves them, with and
  // without object templates, under a moved parent: a change here changes what every island shows.
  const struct {
    bool templates;
    int bumpMapping;
    uint64_t hash;
  } cases[] = {{false, 0, 11740423786252505847ull},
               {true, 0, 1412245661096355526ull},
               {true, 1, 5471937425874554499ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "templates " << c.templates << " bump " << c.bumpMapping);
    Island island;
    island.param.resourcesAmount = 0;
    island.param.bumpMapping = c.bumpMapping != 0;
    GameObject* world = island.scene.CreateGameObject("World");
    world->transform().SetPosition({3.5f, 0.0f, -7.25f});
    island.object->transform().SetParent(&world->transform(), false);
    // Set after the parent, so it is relative to it: the object stands at x 554.25 + 3.5 = 557.75
    // and z 480 - 7.25 = 472.75.
    island.object->transform().SetLocalPosition({554.25f, 0.0f, 480.0f});
    auto material = [](const char* name) {
      auto m = std::make_shared<tarnwick::engine::Material>("Standard");
      m->name = name;
      return m;
    };
    if (c.templates) {
      for (const char* name : {"MountainTemplate", "ForestTemplate", "JungleTemplate"}) {
        GameObject* t = island.scene.CreateGameObject(name);
        t->transform().SetLocalScale(1.25f);
        t->AddComponent<tarnwick::engine::MeshFilter>();
        t->AddComponent<tarnwick::engine::MeshRenderer>()->SetMaterial(material(name));
        // Only the forest and jungle templates carry a TreeCreator.
        if (std::strcmp(name, "MountainTemplate") != 0) {
          auto* trees = t->AddComponent<TreeCreator>();
          trees->material = material("Trees");
          trees->nbBillBoards = 2;
        }
        t->SetActive(false);
        (std::strcmp(name, "MountainTemplate") == 0 ? island.world.mountainObject
         : std::strcmp(name, "ForestTemplate") == 0 ? island.world.forestObject
                                                      : island.world.jungleObject) = t;
      }
    }
    HexMap map(20.0f, glm::vec2(554.25f, 480.0f), HexPoint(16, 16), nullptr, 4242, 17, HexMapShapeEnum::Radial,
               1.07f, HexMapSizeEnum::Large, nullptr, false);
    map.Generate();
    // A fixed start for the platform stream, so that draws from it while the terrain is built
    // repeat from run to run.
    tarnwick::engine::PlatformRandom::Seed(5);
    auto terrain = GenerateMapWithBeach(map, *island.object, nullptr, island.world);
    Fnv f;
    f.Add(*terrain);
    int groups = 0;
    for (auto* child : island.object->transform().children()) {
      GameObject& o = child->gameObject();
      f.Bytes(o.name().data(), o.name().size());
      const bool active = o.activeSelf();
      f.Bytes(&active, sizeof active);
      const glm::vec3 p = o.transform().position();
      f.Bytes(&p, sizeof p);
      if (auto m = island.MeshOf(&o)) {
        f.Add(*m);
        // Added for the children only; the terrain's own normals and tangents are not in the hash.
        f.All(m->normals());
        f.All(m->tangents());
      }
      // The name stands for the material, so a group that ends up with another template's material
      // changes the hash.
      if (auto* r = o.GetComponent<tarnwick::engine::MeshRenderer>(); r && r->material())
        f.Bytes(r->material()->name.data(), r->material()->name.size());
      ++groups;
    }
    EXPECT_GT(groups, 4);
    EXPECT_EQ(f.h, c.hash) << f.h;
  }
}
