#include "scene/HeadlessNewWorld.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "scene/HexWorld.h"
#include "worldgen/IslandLine.h"

namespace tarnwick::vardo {

using namespace shared::hex;

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

void Mix(uint64_t& h, uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    h ^= (value >> (8 * i)) & 0xffu;
    h *= kFnvPrime;
  }
}

void Mix(uint64_t& h, std::string_view text) {
  for (unsigned char c : text) {
    h ^= c;
    h *= kFnvPrime;
  }
  Mix(h, static_cast<uint64_t>(text.size()));
}

bool IsLand(BiomeEnum b) { return b != BiomeEnum::Ocean && b != BiomeEnum::Lake; }

template <class T>
bool ReadNumber(std::string_view text, T& out, T low, T high) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

uint64_t HashWorld(const HexWorld& world) {
  uint64_t h = kFnvOffset;
  Mix(h, static_cast<uint64_t>(world.worldHexWidth()));
  Mix(h, static_cast<uint64_t>(world.worldHexHeight()));
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) {
      const HexData* hex = world.GetHexData(x, y);
      if (!hex) {
        Mix(h, 0xffffffffu);
        continue;
      }
      Mix(h, static_cast<uint64_t>(hex->biome));
      Mix(h, static_cast<uint64_t>(hex->resourceType));
      Mix(h, hex->hasRiver ? 1u : 0u);
    }
  // The islands' parameters without their ids, which count up through the process.
  for (const HexMap* map : IslandsInScanOrder(world)) {
    IslandLine line = IslandLineOf(*map);
    line.id = 0;
    Mix(h, line.ToString());
  }
  return h;
}

std::string SummarizeWorld(const HexWorld& world) {
  int counts[16] = {};
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x)
      if (const HexData* hex = world.GetHexData(x, y); hex && IsLand(hex->biome))
        ++counts[static_cast<int>(hex->biome) & 15];
  std::string land;
  for (int b = 0; b < 16; ++b) {
    const auto biome = static_cast<BiomeEnum>(b);
    const std::string_view name = ToString(biome);
    if (name.empty() || !IsLand(biome)) continue;
    if (!land.empty()) land += ",";
    land += std::string(name) + "=" + std::to_string(counts[b]);
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashWorld(world)));
  return "size " + std::to_string(world.worldHexWidth()) + "x" + std::to_string(world.worldHexHeight()) +
         " islands " + std::to_string(world.islands().size()) + " land " + land + " rivers " +
         std::to_string(world.riverCount()) + " hash " + hash;
}

int RunHeadlessNewWorld(int argc, char** argv) {
  auto param = std::make_unique<HexWorldParam>(false);
  uint32_t seed = 1;
  int size = param->worldWidth;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--headless" || arg == "--new-world") continue;
    if (arg == "--random-biome") {
      param->isIsland = false;
      continue;
    }
    const bool takesValue = arg == "--size" || arg == "--extra-large" || arg == "--large" ||
                            arg == "--medium" || arg == "--small" || arg == "--seed";
    if (!takesValue) {
      std::fprintf(stderr, "vardo: unknown option %s\n", argv[i]);
      return 2;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vardo: %s needs a value\n", argv[i]);
      return 2;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--size")
      ok = ReadNumber(value, size, 8, 16) && (size == 8 || size == 12 || size == 16);
    else if (arg == "--extra-large")
      ok = ReadNumber(value, param->numExtraBigIslands, 0, 10000);
    else if (arg == "--large")
      ok = ReadNumber(value, param->numBigIslands, 0, 10000);
    else if (arg == "--medium")
      ok = ReadNumber(value, param->numMedIslands, 0, 10000);
    else if (arg == "--small")
      ok = ReadNumber(value, param->numSmallIslands, 0, 10000);
    else
      ok = ReadNumber<uint32_t>(value, seed, 0u, 0xffffffffu);
    if (!ok) {
      std::fprintf(stderr, "vardo: bad value for %s: %s (sizes are 8, 12 or 16; counts 0 to 10000)\n",
                   argv[i - 1], argv[i]);
      return 2;
    }
  }
  param->worldWidth = param->worldHeight = size;

  try {
    if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vardo: cannot read the game data: %s\n", e.what());
    return 1;
  }
  Global::worldParam = std::move(param);
  Global::savedGameToLoad.clear();
  Global::netFileGame.reset();
  Global::customMapSelected.reset();
  engine::PlatformRandom::Seed(seed);

  engine::Scene scene;
  auto* world = scene.CreateGameObject("World")->AddComponent<HexWorld>();
  world->worldSeed = seed;
  const bool finished =
      scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 1000000);
  if (!finished || world->generationFailed) {
    std::fprintf(stderr, "vardo: the world could not be generated: %s\n",
                 world->generationFailed ? world->generationError.c_str() : "it did not finish");
    return 1;
  }
  std::printf("%s\n", SummarizeWorld(*world).c_str());
  return 0;
}

}  // namespace tarnwick::vardo
