// Moving bodies and their collisions, clip animations and particle effects.
#include <gtest/gtest.h>

#include "engine/Effects.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace tarnwick::engine {
namespace {

struct Hits : Component {
  std::vector<std::pair<std::string, glm::vec3>> seen;
  void OnCollisionEnter(const Collision& c) override { seen.emplace_back(c.gameObject->name(), c.point); }
};

// A wall: a square in the x = 0 plane, 10 units on a side.
GameObject* Wall(Scene& scene, int layer) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices({{0, -5, -5}, {0, 5, -5}, {0, 5, 5}, {0, -5, 5}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  GameObject* wall = scene.CreateGameObject("wall");
  wall->SetLayer(layer);
  wall->AddComponent<MeshCollider>(mesh);
  wall->AddComponent<Hits>();
  return wall;
}

TEST(engine, FastBodiesCollideWithWhatTheyPassThrough) {
  Time::Reset();
  Scene scene;
  GameObject* wall = Wall(scene, 3);
  GameObject* missile = scene.CreateGameObject("missile");
  missile->transform().SetPosition({-7, 0, 0});
  missile->AddComponent<Rigidbody>();
  auto* hits = missile->AddComponent<Hits>();
  // Its own collider is never hit.
  missile->AddComponent<MeshCollider>(wall->GetComponent<MeshCollider>()->sharedMesh);

  scene.RunFrame();
  // One step from x = -7 to x = 8 jumps over the wall: the sweep still finds it.
  missile->transform().SetPosition({8, 1, 0});
  scene.RunFrame();
  ASSERT_EQ(hits->seen.size(), 1u);
  EXPECT_EQ(hits->seen[0].first, "wall");
  EXPECT_NEAR(hits->seen[0].second.x, 0, 1e-4);
  EXPECT_NEAR(hits->seen[0].second.y, 7.0f / 15, 1e-4);
  ASSERT_EQ(wall->GetComponent<Hits>()->seen.size(), 1u);
  EXPECT_EQ(wall->GetComponent<Hits>()->seen[0].first, "missile");

  // Outside the collision mask nothing is heard.
  missile->GetComponent<Rigidbody>()->collisionMask = ~(1 << 3);
  missile->transform().SetPosition({-8, 0, 0});
  scene.RunFrame();
  EXPECT_EQ(hits->seen.size(), 1u);
  Time::Reset();
}

TEST(engine, AnimationsAndParticleEffectsKeepSceneTime) {
  Time::Reset();
  Time::SetTargetFrameRate(10);
  Scene scene;
  GameObject* unit = scene.CreateGameObject("unit");
  auto* animator = unit->AddComponent<Animator>();
  animator->SetBool("Move", true);
  EXPECT_TRUE(animator->GetBool(Animator::StringToHash("Move")));
  EXPECT_FALSE(animator->GetBool("Attack"));

  auto* animation = unit->AddComponent<Animation>();
  animation->clips = {{"Attack", 0.5f}};
  EXPECT_FALSE(animation->Play("Dance"));
  EXPECT_TRUE(animation->Play("Attack"));
  scene.RunFrames(4);
  EXPECT_TRUE(animation->IsPlaying("Attack"));
  scene.RunFrame();
  EXPECT_FALSE(animation->isPlaying());

  GameObject* explosion = scene.CreateGameObject("explosion");
  auto* effect = explosion->AddComponent<ParticleSystem>();  // plays when created
  effect->duration = 1;
  effect->startLifetime = 0.5f;
  EXPECT_TRUE(effect->isPlaying());
  scene.RunFrames(10);
  EXPECT_FALSE(effect->isEmitting());
  EXPECT_TRUE(effect->isPlaying());  // the last particles still fade
  scene.RunFrames(5);
  EXPECT_TRUE(effect->isStopped());

  effect->loop = true;
  effect->Play();
  scene.RunFrames(30);
  EXPECT_TRUE(effect->isEmitting());
  effect->Clear();  // still emitting: it plays on
  EXPECT_TRUE(effect->isPlaying());
  effect->Stop();
  effect->Clear();
  EXPECT_FALSE(effect->isPlaying());
  Time::Reset();
}

// A clip with a motion moves its child between the keys, holds the last key once over, plays on
// when it loops, and lets the child go back to rest when another clip or Stop comes.
TEST(engine, ClipMotionsMoveTheirTargetBetweenKeys) {
  Time::Reset();
  Time::SetTargetFrameRate(10);
  Scene scene;
  GameObject* model = scene.CreateGameObject("model");
  GameObject* body = scene.CreateGameObject("Pose", &model->transform());
  auto* animation = model->AddComponent<Animation>();
  animation->clips = {{"Fall", 1.0f}, {"Sway", 2.0f}, {"Still", 1.0f}};
  animation->motions["Fall"] = {"Pose", false, {{0, {0, 0, 0}, {0, 0, 0}, 1}, {1, {0, 0, 2}, {-90, 0, 0}, 0.5f}}};
  animation->motions["Sway"] = {"Pose", true, {{0, {0, 0, 0}, {0, 0, 0}, 1}, {1, {1, 0, 0}, {0, 0, 0}, 1},
                                               {2, {0, 0, 0}, {0, 0, 0}, 1}}};

  ASSERT_TRUE(animation->Play("Fall"));
  scene.RunFrames(5);  // half-way
  EXPECT_NEAR(body->transform().localPosition().z, 1.0f, 1e-3f);
  EXPECT_NEAR(body->transform().localScale(), 0.75f, 1e-3f);
  scene.RunFrames(10);  // over: the last key holds
  EXPECT_FALSE(animation->isPlaying());
  EXPECT_NEAR(body->transform().localPosition().z, 2.0f, 1e-3f);
  const glm::vec3 up = body->transform().localRotation() * glm::vec3(0, 1, 0);
  EXPECT_NEAR(up.z, -1.0f, 1e-3f) << "lies on its back";

  ASSERT_TRUE(animation->Play("Sway"));  // the fall lets go first
  EXPECT_NEAR(body->transform().localPosition().z, 0.0f, 1e-3f);
  scene.RunFrames(25);  // 2.5 s: once round and a quarter more
  EXPECT_TRUE(animation->isPlaying()) << "a loop plays on";
  EXPECT_NEAR(body->transform().localPosition().x, 0.5f, 1e-3f);
  // A clip without motion, and Stop, leave the body at rest.
  ASSERT_TRUE(animation->Play("Still"));
  EXPECT_EQ(body->transform().localPosition(), glm::vec3(0));
  ASSERT_TRUE(animation->Play("Sway"));
  scene.RunFrames(3);
  animation->Stop();
  EXPECT_EQ(body->transform().localPosition(), glm::vec3(0));
  EXPECT_FALSE(animation->isPlaying());
  Time::Reset();
}

// Units out of the main camera's view keep the pose they had; one that comes into view, by its
// own move or the camera's, takes up its clip at the clip's present time.
TEST(engine, AnimationsOutOfViewWaitAndTakeUpTheirClipInView) {
  Time::Reset();
  Time::SetTargetFrameRate(10);
  Screen::SetSize(1280, 720);
  Scene scene;
  GameObject* eye = scene.CreateGameObject("Camera");
  eye->SetTag("MainCamera");
  eye->transform().SetPosition({0, 0, -10});
  eye->AddComponent<Camera>();
  struct Model {
    GameObject* root;
    GameObject* body;
    Animation* animation;
  };
  auto model = [&](const glm::vec3& at) {
    GameObject* root = scene.CreateGameObject("model");
    root->transform().SetPosition(at);
    GameObject* body = scene.CreateGameObject("Pose", &root->transform());
    auto* animation = root->AddComponent<Animation>();
    animation->cullOutsideView = true;
    animation->clips = {{"Sway", 2.0f}};
    animation->motions["Sway"] = {"Pose", true, {{0, {0, 0, 0}, {0, 0, 0}, 1}, {1, {1, 0, 0}, {0, 0, 0}, 1},
                                                 {2, {0, 0, 0}, {0, 0, 0}, 1}}};
    return Model{root, body, animation};
  };
  const Model seen = model({0, 0, 10});
  const Model behind = model({0, 0, -60});
  scene.RunFrame();
  ASSERT_TRUE(seen.animation->Play("Sway"));
  ASSERT_TRUE(behind.animation->Play("Sway"));
  scene.RunFrames(5);
  EXPECT_NEAR(seen.body->transform().localPosition().x, 0.5f, 1e-3f);
  EXPECT_EQ(behind.body->transform().localPosition(), glm::vec3(0)) << "not posed out of view";

  behind.root->transform().SetPosition({5, 0, 20});  // walks into view
  scene.RunFrames(10);
  EXPECT_NEAR(behind.body->transform().localPosition().x, seen.body->transform().localPosition().x, 1e-3f);
  EXPECT_GT(behind.body->transform().localPosition().x, 0.0f);

  // The camera turns away from both, then back: the clip has gone on meanwhile.
  eye->transform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
  scene.RunFrames(2);
  const float left = seen.body->transform().localPosition().x;
  scene.RunFrames(3);
  EXPECT_EQ(seen.body->transform().localPosition().x, left);
  eye->transform().SetRotation(glm::quat(1, 0, 0, 0));
  scene.RunFrame();
  scene.RunFrame();
  EXPECT_NEAR(seen.body->transform().localPosition().x, behind.body->transform().localPosition().x, 1e-3f);
  EXPECT_NE(seen.body->transform().localPosition().x, left);
  Time::Reset();
}

}  // namespace
}  // namespace tarnwick::engine
