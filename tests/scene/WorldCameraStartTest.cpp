// A small world built headless hands its camera to the user once loaded, over land and in bounds.
#include "TestWorld.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "model/GameData.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldCameraStart.h"

using namespace tarnwick;
using shared::hex::BiomeEnum;
using vardo::CameraHelper;
using vardo::Global;
using vardo::Session;

namespace {

// The settings of a small new world, put back when the test ends.
struct SmallWorldSettings {
  SmallWorldSettings() {
    if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
    // The view's middle is read at the middle of this screen.
    engine::Screen::SetSize(1280, 720);
    Session().gameState = Global::GameStateEnum::Nothing;
    Session().savedGameToLoad.clear();
    Session().netFileGame.reset();
    Session().customMapSelected.reset();
    auto param = std::make_unique<shared::hex::HexWorldParam>(false);
    param->worldWidth = param->worldHeight = 8;
    param->numExtraBigIslands = param->numBigIslands = 0;
    param->numMedIslands = 1;
    param->numSmallIslands = 2;
    Session().worldParam = std::move(param);
  }
  ~SmallWorldSettings() { Session().worldParam.reset(); }
};

}  // namespace

TEST_F(scene, CameraStartsOverLandWithinTheWorldsBounds) {
  const SmallWorldSettings settings;
  engine::Scene scene;
  engine::GameObject* cameraObject = scene.CreateGameObject("WorldCamera");
  cameraObject->SetTag("MainCamera");
  cameraObject->transform().SetRotation(engine::Euler(55, 0, 0));
  cameraObject->AddComponent<engine::Camera>();
  auto* camera = cameraObject->AddComponent<CameraHelper>();
  camera->SetEnabled(false);
  auto* world = scene.CreateGameObject("World")->AddComponent<vardo::HexWorld>();
  world->builder().worldSeed = 11;
  auto* start = cameraObject->AddComponent<vardo::WorldCameraStart>();
  start->world = world;
  start->camera = camera;

  bool enabledWhileLoading = false;
  ASSERT_TRUE(scene.RunUntil(
      [&] {
        enabledWhileLoading = enabledWhileLoading || (!start->started && camera->enabled());
        return world->isInitialized || world->generationFailed;
      },
      20000));
  ASSERT_FALSE(world->generationFailed) << world->generationError;
  EXPECT_FALSE(enabledWhileLoading);
  ASSERT_TRUE(start->started);
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);

  const glm::vec3 p = camera->transform().position();
  // A new game starts at the top of the camera's range, over the whole start area.
  EXPECT_FLOAT_EQ(p.y, static_cast<float>(camera->maximumHeight));
  EXPECT_EQ(camera->minX, world->builder().cameraBounds.minX);
  EXPECT_EQ(camera->maxZ, world->builder().cameraBounds.maxZ);
  EXPECT_GE(p.x, camera->minX);
  EXPECT_LE(p.x, camera->maxX);
  EXPECT_GE(p.z, camera->minZ);
  EXPECT_LE(p.z, camera->maxZ);
  // The middle of the view is an island's land, and the sea around it can be dragged too.
  const glm::vec3 middle = camera->GetWorldPoint({640, 360, 0});
  const shared::hex::HexData* hex = world->PixelToHexData(middle.x, middle.z);
  ASSERT_NE(hex, nullptr);
  EXPECT_NE(hex->biome, BiomeEnum::Ocean);
  EXPECT_NE(hex->biome, BiomeEnum::Lake);
  EXPECT_NE(world->builder()._waterObj->GetComponent<engine::MeshCollider>(), nullptr);

  // A step down widens the pan bounds for the lower height at once.
  const float minX = camera->minX;
  camera->ZoomStep(1);
  EXPECT_LT(camera->minX, minX);
  EXPECT_EQ(camera->minX, world->builder().cameraBounds.minX);
}
