// A world built from a drawn map: played, saved and loaded again with the map's own islands.
#include "SavesFixture.h"
#include "rules/Player.h"
#include "saves/SaveFiles.h"
#include "scene/CustomMapFile.h"

using namespace saves_test;
using tarnwick::shared::hex::CustomMapHex;
using tarnwick::shared::hex::HexVisibility;
using tarnwick::shared::hex::WorldSizeEnum;

namespace {

// Two islands of a small world; the second lists a hex of the first as ocean and one as desert.
std::vector<std::vector<CustomMapHex>> TwoIslands() {
  std::vector<CustomMapHex> first, second;
  for (int y = 10; y <= 16; ++y)
    for (int x = 10; x <= 18; ++x)
      first.push_back({y == 13 ? BiomeEnum::Forest : BiomeEnum::Grassland, x, y});
  second = {{BiomeEnum::Ocean, 12, 12},
            {BiomeEnum::Desert, 13, 12},
            {BiomeEnum::Mountain, 40, 40},
            {BiomeEnum::Hill, 41, 40}};
  return {first, second};
}

std::vector<BiomeEnum> Biomes(World& world) {
  std::vector<BiomeEnum> out;
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) out.push_back(world.GetHexData(x, y)->biome);
  return out;
}

}  // namespace

TEST_F(saves, CustomMapWorldPlaysSavesAndLoads) {
  const auto map = folder / "Maps" / "Twins.vdxmap";
  std::filesystem::create_directories(map.parent_path());
  tarnwick::shared::hex::SaveCustomMapFile(map, WorldSizeEnum::Small, TwoIslands());
  Session().customMapSelected = map.string();
  std::vector<BiomeEnum> before;
  const auto file = folder / "custom.vardo";
  std::string first;
  {
    Scene stage;
    World* world = Run(stage, std::nullopt);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    EXPECT_EQ(world->worldHexWidth(), 64);
    ASSERT_EQ(world->maps.size(), 2u);
    EXPECT_EQ(world->maps[0]->id, 0);
    EXPECT_EQ(world->maps[1]->id, 1);
    // A later island's land replaces what is there; its ocean does not.
    EXPECT_EQ(world->GetHexData(12, 12)->biome, BiomeEnum::Grassland);
    EXPECT_EQ(world->GetHexData(13, 12)->biome, BiomeEnum::Desert);
    EXPECT_EQ(world->GetHexData(14, 13)->biome, BiomeEnum::Forest);
    EXPECT_EQ(world->GetHexData(40, 40)->biome, BiomeEnum::Mountain);
    EXPECT_EQ(world->GetHexData(9, 9)->biome, BiomeEnum::Ocean);
    EXPECT_EQ(world->GetHexData(0, 0)->biome, BiomeEnum::Ocean);
    // The grid is whole and linked, and its hexes point at the island that holds them.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_NE(world->GetHexData(x, y), nullptr) << x << ", " << y;
    EXPECT_EQ(world->GetHexData(14, 13)->map, world->maps[0]);
    EXPECT_EQ(world->GetHexData(13, 12)->map, world->maps[1]);
    EXPECT_NE(world->GetHexData(14, 13)->neighbors[0], nullptr);
    before = Biomes(*world);
    auto player = std::make_shared<Player>("Ada", Race{}, glm::vec4(1), PlayerControlEnum::Human);
    Session().players.push_back(player);
    Session().userPlayer = player.get();
    EXPECT_EQ(SaveGame(*world, file.string(), "Twins", FilePlaceEnum::Local), file.string());
    first = ReadBytes(file);
    Session().players.clear();
  }
  const SavedGame saved = ReadSavedGame(first);
  ASSERT_TRUE(saved.customMap);
  ASSERT_EQ(saved.customIslands.size(), 2u);

  Reset();
  Session().savedGameToLoad = file.string();
  Scene stage;
  World* world = Run(stage, std::nullopt);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  EXPECT_EQ(Biomes(*world), before);
  ASSERT_EQ(world->maps.size(), 2u);
  EXPECT_EQ(world->maps[1]->_seed, saved.customIslands[1].seed);
  // The seeds come back, so the resources do too, and the file saves the same bytes again.
  const auto again = folder / "again.vardo";
  SaveGame(*world, again.string(), "Twins", FilePlaceEnum::Local);
  EXPECT_EQ(ReadBytes(again), first);
}

TEST_F(saves, DamagedCustomMapsEndTheStartUpWithAReason) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
  };
  const std::vector<Case> cases = {
      {"missing file", ""},
      {"hex outside the world", "1.0\n1\nSmall\n1;Plain;70;1;\n"},
      {"unknown terrain", "1.0\n1\nSmall\n1;Lava;1;1;\n"},
      {"missing island line", "1.0\n3\nSmall\n1;Plain;1;1;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    const auto map = folder / "bad.vdxmap";
    std::filesystem::remove(map);
    if (!c.bytes.empty()) WriteBytes(map, c.bytes);
    Session().customMapSelected = map.string();
    Scene stage;
    World* world = Run(stage, std::nullopt);
    EXPECT_TRUE(world->generationFailed);
    EXPECT_FALSE(world->isInitialized);
    EXPECT_NE(world->generationError.find("cannot be played"), std::string::npos) << world->generationError;
    EXPECT_TRUE(world->builder().islands().empty());
    EXPECT_EQ(world->_progress, nullptr);
  }
  // A saved game whose custom island lists a hex outside its world is refused before it is built.
  SavedGame g = SampleGame(false);
  g.customMap = true;
  g.islands.clear();
  g.customIslands = {{0, 1, 2, {"1", "Plain", "9", "70", ""}}};
  const auto file = folder / "bad.vardo";
  WriteBytes(file, WriteSavedGame(g));
  Scene menu;
  EXPECT_NE(StartSavedGame(menu, file, "NoSuchScene").find("cannot be loaded"), std::string::npos);
}
