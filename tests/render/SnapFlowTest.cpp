/*
 * Exercises snap points and scrolling water on small scenes built in memory, with no assets
 * loaded. The snap tests place named points, snap one of them, then read back its transform and
 * the state it needs to undo the move. The water test steps the scroll offset by hand, compares it
 * with the offsets set on the material, and finally lets a scene frame drive the same component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "render/SnapPoint.h"
#include "render/WaterFlow.h"

using namespace tarnwick::vardo;
using tarnwick::engine::GameObject;
using tarnwick::engine::Log;
using tarnwick::engine::LogLevel;
using tarnwick::engine::Scene;

namespace {

// Creation order matters to callers: of two equally distant points, the one made first wins the
// snap.
SnapPoint* Point(Scene& scene, const char* name, glm::vec3 position, glm::vec3 euler = glm::vec3(0.0f)) {
  GameObject* object = scene.CreateGameObject(name);
  object->transform().SetPosition(position);
  object->transform().SetEulerAngles(euler);
  return object->AddComponent<SnapPoint>();
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// Collects error messages while it is in scope. The hook captures this, so the object must stay
// where it was built, and errors is declared first so that it exists before the hook can fire and
// outlives its removal.
struct ErrorLog {
  std::vector<std::string> errors;
  int hook = Log::AddHook([this](LogLevel level, std::string_view message, std::string_view) {
    if (level == LogLevel::Error) errors.emplace_back(message);
  });
  ~ErrorLog() { Log::RemoveHook(hook); }
};

}  // namespace

TEST(render, SnapPointSnapsOntoTheNearest) {
  Scene scene;
  SnapPoint* self = Point(scene, "self", {0, 0, 0}, {0, 10, 0});
  Point(scene, "far", {10, 0, 0});
  SnapPoint* near = Point(scene, "near", {3, 1, 0}, {0, 30, 0});
  Point(scene, "tie", {-3, 1, 0});  // as near, but later: the first stays
  // Mode 3 selects the y axis, so the half turn lands there: the partner's 30 degrees become 210.
  self->snapModeInt = 3;
  self->SnapToPointTransform();
  EXPECT_TRUE(self->snapped);
  EXPECT_EQ(self->snappedToPoint.get(), &near->gameObject());
  ExpectNear(self->transform().position(), {3, 1, 0});
  ExpectNear(self->transform().eulerAngles(), {0, 210, 0});
  ExpectNear(self->originalRot, {0, 10, 0});

  // The partner moves: the editor's repaint catches up every sixth call.
  near->transform().SetPosition({4, 1, 0});
  for (int call = 1; call <= 5; ++call) self->OnDrawGizmos();
  ExpectNear(self->transform().position(), {3, 1, 0});
  self->OnDrawGizmos();
  ExpectNear(self->transform().position(), {4, 1, 0});
  // The sixth call also puts the counter back to 0, so the next catch-up takes another six.
  EXPECT_EQ(self->updateLoopCount, 0);

  self->UnSnap();
  EXPECT_FALSE(self->snapped);
  ExpectNear(self->transform().position(), {0, 0, 0});
  ExpectNear(self->transform().eulerAngles(), {0, 10, 0});
  // Undoing restores the pose saved at the snap, but the partner reference stays set; snapped
  // alone tells whether the point is attached.
  EXPECT_EQ(self->snappedToPoint.get(), &near->gameObject());
}

TEST(render, SnapPointModesAndPassivePoints) {
  const struct {
    int mode;
    glm::vec3 axes;
  } modes[] = {{0, {0, 0, 0}}, {1, {1, 1, 1}}, {2, {1, 0, 0}}, {3, {0, 1, 0}}, {4, {0, 0, 1}},
               {5, {1, 1, 0}}, {6, {1, 0, 1}}, {7, {0, 1, 1}}, {8, {0, 0, 0}}, {-1, {0, 0, 0}}};
  // Modes 8 and -1 lie outside the table and select no axis.
  for (const auto& m : modes) EXPECT_EQ(SnapPoint::SnapAxes(m.mode), m.axes) << m.mode;

  Scene scene;
  SnapPoint* passive = Point(scene, "passive", {5, 0, 0});
  passive->passive = true;
  SnapPoint* active = Point(scene, "active", {0, 0, 0});
  passive->SnapToPointTransform();
  EXPECT_FALSE(passive->snapped);
  ExpectNear(passive->transform().position(), {5, 0, 0});
  active->SnapToPointTransform();  // others may snap onto a passive point
  ExpectNear(active->transform().position(), {5, 0, 0});
  // Set by hand so that UnSnap has a state it could undo; the passive flag must still stop it.
  passive->snapped = true;
  passive->transform().SetPosition({7, 0, 0});
  passive->UnSnap();
  EXPECT_TRUE(passive->snapped);
  ExpectNear(passive->transform().position(), {7, 0, 0});
}

TEST(render, SnapPointWithoutPartner) {
  Scene scene;
  SnapPoint* alone = Point(scene, "alone", {1, 2, 3});
  ErrorLog log;
  alone->SnapToPointTransform();
  EXPECT_EQ(log.errors, std::vector<std::string>{"No Objects Found!"});
  // Even without a partner the point counts as snapped and its pose is saved, which is why UnSnap
  // can later bring it back from (9, 9, 9).
  EXPECT_TRUE(alone->snapped);
  ExpectNear(alone->transform().position(), {1, 2, 3});
  alone->transform().SetPosition({9, 9, 9});
  alone->UpdatePos();  // no partner to follow
  alone->UnSnap();
  ExpectNear(alone->transform().position(), {1, 2, 3});
}

TEST(render, WaterFlowScrollsAndWraps) {
  Scene scene;
  GameObject* river = scene.CreateGameObject("River");
  auto* renderer = river->AddComponent<tarnwick::engine::MeshRenderer>();
  auto shared = std::make_shared<tarnwick::engine::Material>("River");
  renderer->SetMaterial(shared);
  auto* flow = river->AddComponent<WaterFlow>();
  flow->Bumpmap = true;

  const struct {
    glm::vec2 direction;
    int steps;
    float expected;
  } cases[] = {
      {{0.1f, 0.0f}, 5, 0.5f},    // 0.1 per second
      {{0.1f, 0.0f}, 10, 0.0f},   // just below 1, then back to 0
      {{-0.1f, 0.0f}, 5, -0.5f},  // downwards stays between -1 and 0
      {{-0.1f, 0.0f}, 10, 0.0f},
  };
  for (const auto& c : cases) {
    flow->direction = c.direction;
    // One component serves all cases and its offset accumulates, so each case has to start from
    // zero.
    flow->textOffset = glm::vec3(0.0f);
    for (int i = 0; i < c.steps; ++i) flow->Advance(1.0f);
    EXPECT_NEAR(flow->textOffset.x, c.expected, 1e-5f);
    EXPECT_LT(std::abs(flow->textOffset.x), 1.0f);
    const glm::vec2 offset = renderer->material()->GetTextureOffset("_MainTex");
    EXPECT_NEAR(offset.x, c.expected, 1e-5f);
    EXPECT_EQ(renderer->material()->GetTextureOffset("_BumpMap"), offset);
  }
  // The river scrolls its own copy, never the template's material.
  EXPECT_NE(renderer->material(), shared);
  EXPECT_EQ(shared->GetTextureOffset("_MainTex"), glm::vec2(0.0f));

  // The frame loop drives it with the frame time.
  flow->direction = {0.0f, 0.3f};
  flow->textOffset = glm::vec3(0.0f);
  // Half a second at 0.3 per second gives 0.15.
  scene.RunFrame(0.5);
  EXPECT_NEAR(flow->textOffset.y, 0.15f, 1e-5f);
  // Time is reached through static calls, so it is reset here rather than left changed for later
  // tests.
  tarnwick::engine::Time::Reset();
}
