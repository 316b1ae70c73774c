// A generated world as the window draws it: its reliefs, rivers, coasts, resources and forests,
// and two pictures of it, from above and at an angle, saved next to the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "render/MeshGen.h"
#include "render/WaterFlow.h"
#include "scene/HexWorld.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;
using shared::hex::BiomeEnum;
using shared::hex::HexData;

namespace {

std::vector<HexData*> HexesOf(const vardo::HexWorld& world) {
  std::vector<HexData*> hexes;
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x)
      if (HexData* hex = world.GetHexData(x, y)) hexes.push_back(hex);
  return hexes;
}

std::vector<engine::GameObject*> Named(engine::Scene& scene, const std::string& name) {
  std::vector<engine::GameObject*> out;
  for (auto* filter : scene.FindObjectsOfType<engine::MeshFilter>())
    if (filter->gameObject().name() == name && filter->mesh) out.push_back(&filter->gameObject());
  return out;
}

// Light, slightly blue pixels: foam over the sea.
bool IsFoam(win::Rgba8 p) { return p.r > 170 && p.g > 180 && p.b > 190 && p.b >= p.r; }

}  // namespace

TEST_F(ui, GeneratedWorldFromAboveAndAtAnAngle) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = 0;
  param->numMedIslands = 1;
  param->numSmallIslands = 2;
  const int treesPerHex = param->nbTrees;
  vardo::Session().worldParam = std::move(param);
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
  engine::Scene scene;
  const auto objects = vardo::window::BuildWorldScene(scene, templates, 13u);
  ASSERT_TRUE(
      scene.RunUntil([&] { return objects.world->isInitialized || objects.world->generationFailed; }, 5000));
  ASSERT_FALSE(objects.world->generationFailed) << objects.world->generationError;
  vardo::HexWorld& world = *objects.world;
  const std::vector<HexData*> hexes = HexesOf(world);

  // Mountains rise from the ground: rims at height 0 next to the flat land, peaks far above.
  const auto mountains = Named(scene, "AllMountain");
  ASSERT_FALSE(mountains.empty());
  for (engine::GameObject* group : mountains) {
    const auto& v = group->GetComponent<engine::MeshFilter>()->mesh->vertices();
    const auto [low, high] =
        std::minmax_element(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    EXPECT_NEAR(low->y, 0.0f, 0.5f);
    EXPECT_GT(high->y, 0.35f * world._tile_w);
  }

  // Rivers are water ribbons that flow.
  const auto rivers = Named(scene, "River");
  ASSERT_FALSE(rivers.empty());
  for (engine::GameObject* river : rivers) {
    const auto material = river->GetComponent<engine::MeshRenderer>()->material();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->shader, "Water");
    EXPECT_TRUE(material->mainTexture());
    const auto* flow = river->GetComponent<vardo::WaterFlow>();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->enabled());
    EXPECT_EQ(river->GetComponent<vardo::MeshGen>(), nullptr) << "frozen once the island is done";
    EXPECT_GT(river->GetComponent<engine::MeshFilter>()->mesh->vertices().size(), 8u);
  }

  // Forests keep their number of trees, scattered: a grid would stand trees of a hex in rows of
  // the same depth.
  int forestHexes = 0;
  for (const HexData* hex : hexes) {
    if (!hex->forestjungleObject || hex->forestjungleNbVertices == 0) continue;
    ++forestHexes;
    EXPECT_EQ(hex->forestjungleNbVertices, 4 * treesPerHex);
    const auto& v = hex->forestjungleObject->GetComponent<engine::MeshFilter>()->mesh->vertices();
    std::set<float> depths;
    for (int i = hex->forestjungleStartVertex; i < hex->forestjungleStartVertex + hex->forestjungleNbVertices;
         i += 4)
      depths.insert(v[static_cast<size_t>(i)].z);
    EXPECT_EQ(depths.size(), static_cast<size_t>(hex->forestjungleNbVertices / 4));
  }
  EXPECT_GT(forestHexes, 0);

  // Resources: the overlay has a backdrop and an icon per resource hex, each with its own place
  // in the atlas.
  const auto resourceHexes = std::count_if(hexes.begin(), hexes.end(), [](const HexData* h) {
    return h->resourceType != shared::game::ResourceTypeEnum::None;
  });
  ASSERT_GT(resourceHexes, 0);
  world.builder().ShowUIResources();
  const auto overlay = world.builder().allUIResources->GetComponent<engine::MeshFilter>()->mesh;
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->vertices().size(), static_cast<size_t>(8 * resourceHexes));
  std::set<std::pair<float, float>> places;
  for (size_t i = 0; i < overlay->uv().size(); i += 4)
    places.insert({overlay->uv()[i].x, overlay->uv()[i].y});
  EXPECT_GT(places.size(), 2u) << "the backdrop and more than one kind of icon";

  // The pictures: centred on the biggest island, once from straight above, once from the side.
  std::map<const void*, std::pair<glm::vec3, int>> islands;
  for (const HexData* hex : hexes)
    if (hex->biome != BiomeEnum::Ocean) {
      auto& [sum, count] = islands[hex->map];
      sum += world.HexToPixel3(hex->worldPosition.x, hex->worldPosition.y, 0);
      ++count;
    }
  ASSERT_FALSE(islands.empty());
  const auto biggest = std::max_element(islands.begin(), islands.end(), [](const auto& a, const auto& b) {
    return a.second.second < b.second.second;
  });
  const glm::vec3 centre = biggest->second.first / static_cast<float>(biggest->second.second);
  objects.cameraHelper->SetEnabled(false);
  // No game runs on the world, so no one has explored it: the fog's own camera stays off.
  ASSERT_NE(objects.cameraHelper->fogOfWarCamera, nullptr);
  objects.cameraHelper->fogOfWarCamera->SetActive(false);
  engine::Transform& eye = objects.camera->transform();
  win::FramePainter painter(*window);
  const auto picture = [&](const char* file, float pitch, float distance) {
    const glm::quat rotation = engine::Euler(pitch, 0, 0);
    eye.SetRotation(rotation);
    eye.SetPosition(centre - rotation * glm::vec3(0, 0, distance));
    scene.RunFrame();
    painter.Paint(scene);
    win::Image frame = window->ReadPixels();
    EXPECT_TRUE(win::WritePng(std::filesystem::current_path() / file, frame));
    return frame;
  };
  const win::Image above = picture("world-from-above.png", 90, 420);
  picture("world-at-an-angle.png", 38, 260);

  // Foam lines the coasts: light pixels over the sea, but far from all of it.
  int foam = 0;
  for (int y = 0; y < above.height; y += 2)
    for (int x = 0; x < above.width; x += 2) foam += IsFoam(above.At(x, y));
  const int samples = (above.width / 2) * (above.height / 2);
  EXPECT_GT(foam, samples / 200);
  EXPECT_LT(foam, samples / 3);
}
