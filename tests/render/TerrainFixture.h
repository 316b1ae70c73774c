#pragma once
// Small island maps drawn from letters, for the terrain tests.

#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "render/IslandTerrain.h"
#include "worldgen/HexMap.h"

namespace render_test {

using namespace tarnwick::shared::hex;
using tarnwick::engine::GameObject;
using tarnwick::engine::Scene;

// A hand-drawn island: one letter per hex, row 0 first. '.' Ocean, 'l' Lake, 'g' Grassland, 'p' Plain,
// 'd' Desert, 't' Tundra, 'h' Hill, 'm' Mountain, 'f' Forest, 'j' Jungle, 'r' Marsh, 'i' Ice.
inline BiomeEnum BiomeOf(char letter) {
  switch (letter) {
    case 'l':
      return BiomeEnum::Lake;
    case 'g':
      return BiomeEnum::Grassland;
    case 'p':
      return BiomeEnum::Plain;
    case 'd':
      return BiomeEnum::Desert;
    case 't':
      return BiomeEnum::Tundra;
    case 'h':
      return BiomeEnum::Hill;
    case 'm':
      return BiomeEnum::Mountain;
    case 'f':
      return BiomeEnum::Forest;
    case 'j':
      return BiomeEnum::Jungle;
    case 'r':
      return BiomeEnum::Marsh;
    case 'i':
      return BiomeEnum::Ice;
    default:
      return BiomeEnum::Ocean;
  }
}

// The polygons of a drawn square island with their blend weights, as generation would hand them over.
inline std::unique_ptr<HexMap> DrawnMap(const std::vector<std::string>& rows, uint32_t seed = 7) {
  auto map = std::make_unique<HexMap>(20.0f, glm::vec2(0.0f), HexPoint(0, 0), nullptr, seed, seed,
                                      HexMapShapeEnum::Square, 1.07f, HexMapSizeEnum::Small, nullptr, false);
  const int n = static_cast<int>(rows.size());
  map->width = map->height = n;
  map->reset();
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      auto c = std::make_shared<Center>();
      c->index = c->hexIndex = y * n + x;
      c->x = x;
      c->y = y;
      c->isOdd = y % 2 == 1;
      c->biome = BiomeOf(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
      c->water = c->biome == BiomeEnum::Ocean || c->biome == BiomeEnum::Lake;
      map->centersCoord[static_cast<size_t>(x)][static_cast<size_t>(y)] = c;
      map->centers.push_back(c);
    }
  }
  map->SetTextureSplatting();
  return map;
}

// A square of water n hexes wide with the given biome letter at the listed positions.
inline std::vector<std::string> Water(int n) {
  return std::vector<std::string>(static_cast<size_t>(n), std::string(static_cast<size_t>(n), '.'));
}

// A single land hex in the middle of a 5 x 5 sea.
inline std::vector<std::string> OneLandHex(char biome) {
  auto rows = Water(5);
  rows[2][2] = biome;
  return rows;
}

struct Island {
  Scene scene;
  GameObject* object = scene.CreateGameObject("Island");
  HexWorldParam param{false};
  TerrainWorld world;

  Island() {
    world.param = &param;
    param.resourcesAmount = 0;
    // Tree art as the world scene prepares it once: two pictures side by side and a shadow in an atlas.
    auto picture = std::make_shared<tarnwick::engine::Texture2D>(32, 64);
    world.forests = world.jungles = {picture, picture};
    world.treeShadowTexture = std::make_shared<tarnwick::engine::Texture2D>(32, 32);
    world.forestTexture = world.jungleTexture = std::make_shared<tarnwick::engine::Texture2D>(128, 64);
    world.forestRects = world.jungleRects = {{0, 0, 0.25f, 1}, {0.25f, 0, 0.25f, 1}, {0.5f, 0, 0.25f, 0.5f}};
  }

  std::vector<GameObject*> Children(const std::string& name) const {
    std::vector<GameObject*> out;
    for (auto* child : object->transform().children())
      if (child->gameObject().name() == name) out.push_back(&child->gameObject());
    return out;
  }
  std::shared_ptr<tarnwick::engine::Mesh> MeshOf(GameObject* o) const {
    auto* f = o->GetComponent<tarnwick::engine::MeshFilter>();
    return f ? f->mesh : nullptr;
  }
};

}  // namespace render_test
