// Mesh data, textures, materials, ray casts and the camera.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace tarnwick::engine {
namespace {

// A flat square of side 2 * half centred on the origin in the y = 0 plane, facing up.
std::shared_ptr<Mesh> Square(float half) {
  auto mesh = std::make_shared<Mesh>();
  // Seen from above the corners go round so that cross(v1 - v0, v2 - v0) points along +y for both
  // triangles. Reversing the order would turn the normals down and break the tests that expect (0,
  // 1, 0).
  mesh->SetVertices({{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}});
  // The shared diagonal runs from corner 0 to corner 2, the line x = z. The ray cast test relies
  // on this split to tell triangle 0 from triangle 1.
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

GameObject* AddSquare(Scene& scene, const char* name, float half, glm::vec3 position, int layer) {
  GameObject* object = scene.CreateGameObject(name);
  object->transform().SetPosition(position);
  object->SetLayer(layer);
  object->AddComponent<MeshCollider>(Square(half));
  return object;
}

TEST(engine, MeshNormalsBoundsAndAppend) {
  auto square = Square(1);
  // No normals were given, so they come from the winding of the triangles.
  square->RecalculateNormals();
  for (const auto& n : square->normals()) EXPECT_EQ(n, glm::vec3(0, 1, 0));
  EXPECT_EQ(square->bounds(), Bounds::FromMinMax({-1, 0, -1}, {1, 0, 1}));

  // Indexes past the vertices are refused and the old triangles stay.
  EXPECT_FALSE(square->SetTriangles({0, 1, 4}));
  // Two indexes do not make a whole triangle, so this list is refused like the one before it, and
  // the count stays at the six set by Square.
  EXPECT_FALSE(square->SetTriangles({0, 1}));
  EXPECT_EQ(square->triangles().size(), 6u);
  // The work is done on a copy, since the square is still needed whole for the merge below. With
  // two vertices left, indexes 2 and 3 would point past the end, so the triangles are dropped
  // along with the old vertices.
  Mesh shrunk = *square;
  shrunk.SetVertices({{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(shrunk.triangles().empty());

  Mesh merged;
  merged.Append(*square);
  Mesh coloured = *Square(1);
  coloured.SetColors(std::vector<Color>(4, Color(1, 0, 0, 1)));
  // The matrix moves the appended part: corner (-1, 0, -1) becomes (9, 0, -1), and the joint
  // bounds reach from x = -1 to x = 11.
  merged.Append(coloured, glm::mat4(glm::translate(glm::mat4(1), glm::vec3(10, 0, 0))));
  ASSERT_EQ(merged.vertexCount(), 8);
  // Appended indexes are shifted by the vertices already there. The first part fills places 0 to
  // 5, so place 6 holds the second part's index 0 plus 4.
  EXPECT_EQ(merged.triangles()[6], 4);
  EXPECT_EQ(merged.vertices()[4], glm::vec3(9, 0, -1));
  // The first part had no colours: padded to white so the channel covers every vertex.
  ASSERT_EQ(merged.colors().size(), 8u);
  EXPECT_EQ(merged.colors()[0], Color::white());
  EXPECT_EQ(merged.colors()[5], Color(1, 0, 0, 1));
  // The coloured part never had its normals calculated, yet the channel must still cover the eight
  // vertices, as the colours do.
  EXPECT_EQ(merged.normals().size(), 8u);
  EXPECT_EQ(merged.bounds(), Bounds::FromMinMax({-1, 0, -1}, {11, 0, 1}));
  EXPECT_GT(merged.version(), 0u);
}

TEST(engine, TexturePixelsAndMaterialProperties) {
  Texture2D texture(4, 2, "road");
  texture.Fill(Color::black());
  texture.SetPixel(3, 1, Color(1, 0.5f, 0, 1));
  texture.SetPixel(9, 9, Color::white());  // outside: ignored
  // Channels are rounded to the nearest byte: 0.5 x 255 = 127.5 gives 128.
  EXPECT_EQ(texture.GetPixel32(3, 1), (Color32{255, 128, 0, 255}));
  // In a texture of 4 x 2 pixels, -1 wraps to column 3 and row 1, the pixel set above. With Clamp
  // the same address stops at (0, 0), which is still black.
  EXPECT_EQ(texture.GetPixel32(-1, -1), (Color32{255, 128, 0, 255}));  // repeats
  texture.wrapMode = TextureWrapMode::Clamp;
  EXPECT_EQ(texture.GetPixel32(-1, -1), (Color32{0, 0, 0, 255}));
  // The version is how a change to the pixels can be noticed, so Apply has to raise it.
  const uint64_t before = texture.version();
  texture.Apply();
  EXPECT_GT(texture.version(), before);

  Material material;
  EXPECT_EQ(material.GetTextureOffset("_MainTex"), glm::vec2(0, 0));
  EXPECT_EQ(material.GetTextureScale("_MainTex"), glm::vec2(1, 1));
  material.SetTextureOffset("_MainTex", {0.001f, 0});
  material.SetTexture("_ShoreGray", std::make_shared<Texture2D>(texture));
  // A texture slot can hold just a name. GetTextureName then answers with it while GetTexture
  // stays null; for a slot with a real texture, the name comes from the texture, here "road".
  material.SetTextureName("_BumpMap", "TerrainBump");
  material.SetFloat("_WaveSpeed", 0.36f);
  EXPECT_EQ(material.GetTextureOffset("_MainTex"), glm::vec2(0.001f, 0));
  EXPECT_EQ(material.GetTextureName("_ShoreGray"), "road");
  EXPECT_EQ(material.GetTextureName("_BumpMap"), "TerrainBump");
  EXPECT_EQ(material.GetTexture("_BumpMap"), nullptr);
  EXPECT_EQ(material.GetFloat("_WaveSpeed"), 0.36f);
  EXPECT_EQ(material.color(), Color::white());
}

// The main camera follows the cameras as they are made, copied, switched off, hidden with their
// parent, retagged and destroyed, without the scene's other objects being looked at.
TEST(engine, MainCameraFollowsCamerasMadeSwitchedAndDestroyed) {
  Scene scene;
  EXPECT_EQ(Camera::main(), nullptr);
  for (int i = 0; i < 50; ++i) scene.CreateGameObject("Filler")->AddComponent<MeshCollider>(Square(1));
  GameObject* rig = scene.CreateGameObject("Rig");
  // The camera sits under the rig so that hiding the rig can switch it off without touching its
  // own object.
  auto* plain = scene.CreateGameObject("Plain", &rig->transform())->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), plain) << "the first enabled camera without the tag";
  GameObject* worldObject = scene.CreateGameObject("WorldCamera");
  worldObject->SetTag("MainCamera");
  auto* world = worldObject->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), world) << "the tagged one wins";
  // The copy takes the tag along with the camera, so there are now two tagged cameras, and the
  // copy can step in when the first is switched off.
  GameObject* copy = scene.Instantiate(*worldObject);
  auto* copied = copy->GetComponent<Camera>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(scene.cameras().size(), 3u) << "a copy is listed as it is made";

  struct Case {
    const char* what;
    std::function<void()> change;
    Camera* expected;
  };
  // The cases run in order on one scene, each starting from what the last one left. Moving or
  // removing one changes what the later ones should expect.
  const Case cases[] = {
      {"the tagged camera switched off", [&] { world->SetEnabled(false); }, copied},
      {"the copy's object hidden", [&] { copy->SetActive(false); }, plain},
      {"the plain camera's parent hidden", [&] { rig->SetActive(false); }, nullptr},
      {"the parent shown again", [&] { rig->SetActive(true); }, plain},
      {"the copy shown and retagged",
       [&] {
         copy->SetActive(true);
         // Once the tag is gone, the copy and the plain camera are both untagged, and the plain
         // one wins because it was made first.
         copy->SetTag("Untagged");
       },
       plain},
      {"the tagged camera on again", [&] { world->SetEnabled(true); }, world},
      {"the tagged camera destroyed", [&] { scene.DestroyImmediate(worldObject); }, plain},
      {"the plain camera's component destroyed", [&] { scene.DestroyImmediate(plain); }, copied},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(Camera::main(), c.expected) << c.what;
  }
  scene.RunFrame();
  // The camera left is the copy's, the two others having been destroyed.
  EXPECT_EQ(scene.cameras().size(), 1u) << "destroyed cameras leave the list";
}

TEST(engine, CameraRayHitsNearestColliderInTheLayerMask) {
  Screen::SetSize(1280, 720);
  Scene scene;
  GameObject* cameraObject = scene.CreateGameObject("WorldCamera");
  cameraObject->SetTag("MainCamera");
  cameraObject->transform().SetPosition({0, 10, -10});
  cameraObject->transform().SetRotation(Euler(45, 0, 0));
  auto* camera = cameraObject->AddComponent<Camera>();
  ASSERT_EQ(Camera::main(), camera);

  GameObject* ground = AddSquare(scene, "ground", 50, {0, 0, 0}, 0);
  GameObject* raised = AddSquare(scene, "raised", 1, {0, 2, -2}, 8);
  GameObject* hidden = AddSquare(scene, "hidden", 5, {0, 5, 5}, 0);
  hidden->SetActive(false);

  // The middle of the screen looks straight along the camera, which is pitched 45 degrees down.
  // From (0, 10, -10) the ray goes down as fast as forward: it meets the height y = 2 at z = -2,
  // the middle of the raised square, and y = 0 at the origin.
  const Ray centre = camera->ScreenPointToRay({640, 360, 0});
  EXPECT_NEAR(glm::distance(centre.direction, glm::normalize(glm::vec3(0, -1, 1))), 0, 1e-5);

  auto hit = Physics::Raycast(centre);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject(), raised);
  EXPECT_NEAR(glm::distance(hit->point, glm::vec3(0, 2, -2)), 0, 1e-4);
  EXPECT_EQ(hit->normal, glm::vec3(0, 1, 0));

  // The mask has each bit set but the eighth, so the ray goes through the raised square in layer 8
  // and on to the ground.
  auto groundHit = Physics::Raycast(centre, std::numeric_limits<float>::infinity(), ~(1 << 8));
  ASSERT_TRUE(groundHit);
  EXPECT_EQ(groundHit->gameObject(), ground);
  EXPECT_NEAR(glm::distance(groundHit->point, glm::vec3(0, 0, 0)), 0, 1e-4);

  // Too short to reach anything; or pointing at the sky.
  EXPECT_FALSE(Physics::Raycast(centre, 5));
  EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay({640, 719, 0}), 1000, 1 << 8));
  EXPECT_FALSE(Physics::Raycast(Ray{{0, 10, 0}, {0, 1, 0}}));

  // Which triangle: the square's first triangle covers the side x < z.
  auto left = Physics::Raycast(Ray{{-10, 5, 10}, {0, -1, 0}}, 100, 1 << 0);
  auto right = Physics::Raycast(Ray{{10, 5, -10}, {0, -1, 0}}, 100, 1 << 0);
  ASSERT_TRUE(left && right);
  // The left ray comes down at x = -10, z = 10, where x < z; the right one at x = 10, z = -10, on
  // the other side of the diagonal.
  EXPECT_EQ(left->triangleIndex, 0);
  EXPECT_EQ(right->triangleIndex, 1);

  // A scaled and turned collider is hit where its triangles are in the world.
  raised->transform().SetLocalScale(3);
  raised->transform().SetRotation(Euler(0, 0, 90));  // now stands upright in the y-z plane
  auto wall = Physics::Raycast(Ray{{-10, 2, -2}, {1, 0, 0}}, 100, 1 << 8);
  ASSERT_TRUE(wall);
  // Turned a quarter about z, the square lies in the plane x = 0, ten units from the ray's start
  // at x = -10, and its normal has turned from +y to -x.
  EXPECT_NEAR(wall->distance, 10, 1e-4);
  EXPECT_NEAR(glm::distance(wall->normal, glm::vec3(-1, 0, 0)), 0, 1e-5);

  // The screen point of a world point comes back to the same ray.
  const glm::vec3 screen = camera->WorldToScreenPoint({3, 0, 4});
  const Ray back = camera->ScreenPointToRay(screen);
  // Layer 0 alone is asked for, so the turned square cannot get in the way of the ground.
  auto again = Physics::Raycast(back, 1000, 1 << 0);
  ASSERT_TRUE(again);
  EXPECT_NEAR(glm::distance(again->point, glm::vec3(3, 0, 4)), 0, 1e-3);

  // Seen from above by an orthographic camera, screen points map linearly onto the ground.
  camera->orthographic = true;
  // The size is half the height of the view in world units, so the view reaches 20 up and down and
  // 20 x 16 / 9 to each side.
  camera->orthographicSize = 20;
  cameraObject->transform().SetPosition({0, 50, 0});
  cameraObject->transform().SetRotation(Euler(90, 0, 0));
  auto map = Physics::Raycast(camera->ScreenPointToRay({1280 * 0.75f, 720 * 0.25f, 0}), 1000, 1 << 0);
  ASSERT_TRUE(map);
  // Three quarters across is half of the half width to the right. A quarter up is half of the half
  // height below the middle, and looking straight down, the bottom of the screen is towards -z: 20
  // x 0.5 gives z = -10.
  EXPECT_NEAR(glm::distance(map->point, glm::vec3(20 * 16.0f / 9 * 0.5f, 0, -10)), 0, 1e-3);
  const glm::vec3 onScreen = camera->WorldToScreenPoint(map->point);
  EXPECT_NEAR(onScreen.x, 960, 1e-2);
  EXPECT_NEAR(onScreen.y, 180, 1e-2);
}

}  // namespace
}  // namespace tarnwick::engine
