// The placeholder camera and the reading of materials: no window needed.
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "PlaceholderScene.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/window/SceneRenderer.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;

// Checks how a shader's name becomes shading and transparency flags, and how an orbiting camera
// answers touches, the wheel and direct calls. The camera tests share a rig that builds the scene
// afresh; they put input into the global Input state, run a frame so that the control acts on it,
// then compare the camera or its control with what was noted before.
TEST_F(engine, ShaderNamesChooseShading) {
  struct Case {
    const char* shader;
    win::Shading shading;
    bool transparent, cutout;
  };
  const Case cases[] = {
      {"Layered", win::Shading::Layered, false, false},
      {"Terrain", win::Shading::Lit, false, false},
      {"Water", win::Shading::Lit, true, false},
      {"Fog", win::Shading::Unlit, true, false},
      {"Unlit", win::Shading::Unlit, false, false},
      {"Unlit/Transparent", win::Shading::Unlit, true, false},
      {"Unlit/Cutout", win::Shading::Unlit, false, true},
      {"Cutout", win::Shading::Lit, false, true},
      {"Standard", win::Shading::Lit, false, false},
      {"", win::Shading::Lit, false, false},
  };
  for (const Case& c : cases) {
    const win::MaterialLook look = win::LookOfShader(c.shader);
    EXPECT_EQ(look.shading, c.shading) << c.shader;
    EXPECT_EQ(look.transparent, c.transparent) << c.shader;
    EXPECT_EQ(look.cutout, c.cutout) << c.shader;
  }
}

namespace {

class CameraControl {
 public:
  // Input and Screen are global, so both are set before the scene is built on them.
  CameraControl() {
    eng::Input::Reset();
    eng::Screen::SetSize(1280, 720);
    camera = win::testing::BuildPlaceholderScene(scene);
    control = camera->GetComponent<win::testing::OrbitCameraControl>();
    scene.RunFrame();
  }
  // A touch left down would otherwise carry over into the next test.
  ~CameraControl() { eng::Input::Reset(); }

  // Meets the plane y = 0 by solving origin.y + t * direction.y = 0: from a height of 10 with
  // direction.y at -0.5, t is 20. A level ray would divide by zero.
  glm::vec3 GroundUnder(glm::vec2 screen) const {
    const eng::Ray ray = camera->ScreenPointToRay({screen, 0});
    return ray.GetPoint(-ray.origin.y / ray.direction.y);
  }

  eng::Scene scene;
  eng::Camera* camera = nullptr;
  win::testing::OrbitCameraControl* control = nullptr;
};

}  // namespace

TEST_F(engine, DraggedGroundStaysUnderTheFinger) {
  CameraControl c;
  const glm::vec2 start{600, 300}, end{700, 380};
  const glm::vec3 grabbed = c.GroundUnder(start);
  eng::Input::BeginTouch(1, start);
  c.scene.RunFrame();
  // Halfway to the end, so the drag spans two frames and an error in either step shows in the
  // final comparison.
  eng::Input::MoveTouch(1, {650, 340});
  c.scene.RunFrame();
  eng::Input::MoveTouch(1, end);
  c.scene.RunFrame();
  const glm::vec3 now = c.GroundUnder(end);
  EXPECT_NEAR(now.x, grabbed.x, 1e-3f);
  EXPECT_NEAR(now.z, grabbed.z, 1e-3f);
  eng::Input::EndTouch(1);
  c.scene.RunFrame();
}

TEST_F(engine, CameraStaysWithinItsBounds) {
  CameraControl c;
  c.control->Zoom(-1000);
  EXPECT_FLOAT_EQ(c.control->distance, c.control->minDistance);
  c.control->Zoom(1000);
  EXPECT_FLOAT_EQ(c.control->distance, c.control->maxDistance);
  // The bounds are flat: their y holds the limit for the world's z.
  c.control->target = {-500, 3, 500};
  c.control->Place();
  EXPECT_FLOAT_EQ(c.control->target.x, c.control->minBounds.x);
  EXPECT_FLOAT_EQ(c.control->target.z, c.control->maxBounds.y);
  // The camera looks at its target from its distance.
  const glm::vec3 eye = c.camera->transform().position();
  EXPECT_NEAR(glm::distance(eye, c.control->target), c.control->distance, 1e-3f);
  const glm::vec3 forward = c.camera->transform().forward();
  EXPECT_NEAR(glm::dot(glm::normalize(c.control->target - eye), forward), 1.0f, 1e-5f);
  EXPECT_LT(forward.y, 0.0f);  // looking down at the map
}

TEST_F(engine, WheelAndPinchZoomAndTwoFingersTurn) {
  CameraControl c;
  const float before = c.control->distance;
  eng::Input::AddScroll({0, 1});
  c.scene.RunFrame();
  EXPECT_LT(c.control->distance, before);

  const float yaw = c.control->yawDegrees;
  // Read again because the wheel has already changed the distance.
  const float beforePinch = c.control->distance;
  eng::Input::BeginTouch(1, {500, 360});
  eng::Input::BeginTouch(2, {700, 360});
  c.scene.RunFrame();
  // The second finger swings a quarter turn about the first, moving away: a turn and a pinch.
  eng::Input::MoveTouch(2, {500, 660});
  c.scene.RunFrame();
  // The line from finger 1 to finger 2 goes from (200, 0) to (0, 300), a turn of +90 degrees, and
  // the yaw turns the opposite way: -90 + 360 = 270. A yaw already wrapped, differing by +270,
  // gives 630, which fmod also brings to 270.
  EXPECT_NEAR(std::fmod(c.control->yawDegrees - yaw + 360.0f, 360.0f), 270.0f, 1e-3f);
  EXPECT_LT(c.control->distance, beforePinch);  // opening fingers come closer
  eng::Input::EndTouch(1);
  eng::Input::EndTouch(2);
  c.scene.RunFrame();
}
