// The map camera on a flat ground: drags, zoom steps, turns, bounds, glides and taps.
#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "scene/CameraHelper.h"

using namespace tarnwick;
using engine::Input;
using vardo::CameraHelper;
using vardo::Global;
using vardo::Session;

namespace {

// The tests read the ground through this pixel as the middle of the view, so it has to stay at
// half the screen's width and height; 640 and 360 fit a screen of 1280 by 720.
constexpr glm::vec2 kCentre{640, 360};

// A camera over a wide ground collider at y = 0, looking down at the map's pitch.
struct MapStage {
  engine::Scene scene;
  engine::Camera* camera = nullptr;
  CameraHelper* helper = nullptr;

  // Tag and pose are set before the script is added, and one frame has already run when a test
  // gets the stage. Session state that matters from the first frame, such as gameState, must
  // therefore be set before the stage is made.
  explicit MapStage(glm::vec3 start = {0, 50, 0}) {
    engine::GameObject* ground = scene.CreateGameObject("Ground");
    auto mesh = std::make_shared<engine::Mesh>();
    // The square reaches ten times as far as the bounds set below, so rays from a camera at the
    // edge still have ground beyond it. Both triangles are wound so that their normals point up.
    mesh->SetVertices({{-10000, 0, -10000}, {-10000, 0, 10000}, {10000, 0, 10000}, {10000, 0, -10000}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    ground->AddComponent<engine::MeshCollider>(mesh);
    engine::GameObject* object = scene.CreateGameObject("WorldCamera");
    object->SetTag("MainCamera");
    object->transform().SetPosition(start);
    object->transform().SetRotation(engine::Euler(55, 0, 0));
    camera = object->AddComponent<engine::Camera>();
    helper = object->AddComponent<CameraHelper>();
    // Only the sides are set here. The height range stays at the helper's own defaults, which the
    // zoom and bounds tests expect to be 15 to 100.
    helper->minX = helper->minZ = -1000;
    helper->maxX = helper->maxZ = 1000;
    scene.RunFrame();  // starts the script
  }
  glm::vec3 position() const { return helper->transform().position(); }
  // The answer depends on the camera's pose at the moment of the call, so a test reads it after
  // the frame or call that moved the camera.
  glm::vec3 GroundAt(glm::vec2 screen) const { return helper->GetWorldPoint({screen, 0}); }
};

// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(ui, CameraDragKeepsTheGroundUnderTheFinger) {
  MapStage stage;
  Input::BeginTouch(0, kCentre);
  stage.scene.RunFrame();
  // Copied after the frame that saw the touch begin. Later positions are checked against this
  // first grab, so an error adding up from move to move would show.
  const glm::vec3 grabbed = stage.helper->world_startpoint;
  const float height = stage.position().y;
  for (const glm::vec2 finger : {glm::vec2(740, 300), glm::vec2(500, 420), glm::vec2(900, 650)}) {
    Input::MoveTouch(0, finger);
    stage.scene.RunFrame();
    ExpectNear(stage.GroundAt(finger), grabbed, 0.05f);
    // A drag moves the camera in x and z alone; a change of height would also change the scale
    // under the finger.
    EXPECT_FLOAT_EQ(stage.position().y, height);
  }
  Input::EndTouch(0);
  stage.scene.RunFrame();
  // The release is noticed by the frame after EndTouch, not by EndTouch itself.
  EXPECT_FALSE(stage.helper->_newTouch);
}

TEST_F(ui, CameraTapUsedByTheMapDelaysTheDragByOneFrame) {
  MapStage stage;
  std::vector<glm::vec2> clicks;
  // Returning true says that the map has used the tap, which is what holds the drag back in the
  // frame that follows.
  stage.helper->clickAt = [&](float x, float z) {
    clicks.push_back({x, z});
    return true;
  };
  Input::BeginTouch(0, kCentre);
  stage.scene.RunFrame();
  ASSERT_EQ(clicks.size(), 1u);
  const glm::vec3 ground = stage.GroundAt(kCentre);
  EXPECT_NEAR(clicks[0].x, ground.x, 0.01f);
  // The click's second number is the world's z, stored in the y of a two-part vector.
  EXPECT_NEAR(clicks[0].y, ground.z, 0.01f);
  const glm::vec3 before = stage.position();
  Input::MoveTouch(0, {700, 360});
  stage.scene.RunFrame();
  EXPECT_EQ(stage.position(), before);  // only clears the flags
  Input::MoveTouch(0, {760, 360});
  stage.scene.RunFrame();
  // The finger goes right and takes the ground with it, so the camera itself moves to smaller x.
  EXPECT_LT(stage.position().x, before.x - 1.0f);
}

TEST_F(ui, CameraZoomStepsAlongTheViewDiagonal) {
  struct Case {
    std::string name;
    std::function<void()> prepare;  // a frame runs after it
    std::function<void()> act;      // the frame after it is measured
    // dy and dz are the change between the two measured frames. One step is 4 down and 4 forward:
    // from height 50 an opening pinch ends at height 46, with z larger by 4.
    float startHeight, dy, dz;
  };
  // The touches start 80 pixels apart. Opening makes the gap 160 and closing makes it 40, yet both
  // cases expect one step of 4, while the wheel cases count notches.
  const auto twoFingers = [] {
    Input::BeginTouch(0, {600, 360});
    Input::BeginTouch(1, {680, 360});
  };
  const std::vector<Case> cases = {
      {"fingers opening", twoFingers,
       [] {
         Input::MoveTouch(1, {760, 360});
       },
       50, -4, 4},
      {"fingers closing", twoFingers,
       [] {
         Input::MoveTouch(1, {640, 360});
       },
       50, 4, -4},
      {"wheel forward", [] {},
       [] {
         Input::AddScroll({0, 1});
       },
       50, -4, 4},
      {"wheel back", [] {},
       [] {
         Input::AddScroll({0, -1});
       },
       50, 4, -4},
      {"three notches in one frame", [] {},
       [] {
         Input::AddScroll({0, 3});
       },
       50, -12, 12},
      {"half a notch is no step yet", [] {},
       [] {
         Input::AddScroll({0, 0.5f});
       },
       50, 0, 0},
      {"two half notches make one step",
       [] {
         // This half notch is taken in by the frame before the measured one, so the case passes
         // only if the helper carries the remainder over.
         Input::AddScroll({0, 0.5f});
       },
       [] {
         Input::AddScroll({0, 0.5f});
       },
       50, -4, 4},
      // The step goes below the lowest height and the bounds bring it back, keeping z.
      {"opening at the lowest height", twoFingers,
       [] {
         // The step leads from 15 to 11 and the bounds lift the camera back to 15, which leaves dy
         // at 0 and dz at 4.
         Input::MoveTouch(1, {760, 360});
       },
       15, 0, 4},
      // The wheel stops at the ends of the range instead of sliding the view on.
      {"wheel forward at the lowest height", [] {},
       [] {
         Input::AddScroll({0, 2});
       },
       15, 0, 0},
      {"wheel back at the greatest height", [] {},
       [] {
         Input::AddScroll({0, -2});
       },
       100, 0, 0},
      {"wheel forward past the lowest height", [] {},
       [] {
         // The first notch leads from 21 to 17, the second to 13, held at 15: -6 in height but two
         // whole steps in z. The third finds the camera at the lowest height and adds nothing.
         Input::AddScroll({0, 3});
       },
       21, -6, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Input is shared by the whole program, so touches left down by one case would otherwise still
    // be held in the next.
    Input::Reset();
    MapStage stage({0, c.startHeight, 0});
    c.prepare();
    stage.scene.RunFrame();
    const glm::vec3 before = stage.position();
    c.act();
    stage.scene.RunFrame();
    const glm::vec3 after = stage.position();
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y - before.y, c.dy, 1e-4f);
    EXPECT_NEAR(after.z - before.z, c.dz, 1e-4f);
  }
}

TEST_F(ui, CameraStaysWithinItsBounds) {
  struct Case {
    std::string name;
    Global::GameStateEnum state;
    bool capEnabled;
    glm::vec3 start, expected;
  };
  const std::vector<Case> cases = {
      {"beyond every maximum", Global::GameStateEnum::World, true, {5000, 500, 5000}, {1000, 100, 1000}},
      {"below every minimum", Global::GameStateEnum::World, true, {-5000, 2, -5000}, {-1000, 15, -1000}},
      {"inside", Global::GameStateEnum::UnitSelected, true, {10, 40, -20}, {10, 40, -20}},
      {"in a battle the bounds still hold",
       Global::GameStateEnum::Battle,
       true,
       {5000, 40, 0},
       {1000, 40, 0}},
      {"bounds switched off", Global::GameStateEnum::World, false, {5000, 500, 5000}, {5000, 500, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input::Reset();
    // Set before the stage is made, because the stage's constructor already runs a frame in this
    // state.
    Session().gameState = c.state;
    MapStage stage;
    stage.helper->capEnabled = c.capEnabled;
    // The position is written past the limits directly; the next frame is what brings it back.
    stage.helper->transform().SetPosition(c.start);
    stage.scene.RunFrame();
    ExpectNear(stage.position(), c.expected, 1e-3f);
  }
}

TEST_F(ui, CameraIgnoresTouchesOutsideTheMapStates) {
  Session().gameState = Global::GameStateEnum::Diplomacy;
  MapStage stage;
  int clicks = 0;
  // Counts the call and reports the tap as used, so a single tap reaching the map would show in
  // clicks.
  stage.helper->clickAt = [&](float, float) { return ++clicks > 0; };
  const glm::vec3 before = stage.position();
  Input::BeginTouch(0, kCentre);
  stage.scene.RunFrame();
  Input::MoveTouch(0, {900, 500});
  stage.scene.RunFrame();
  Input::AddScroll({0, 3});
  stage.scene.RunFrame();
  EXPECT_EQ(stage.position(), before);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ui, CameraLeavesWhatBeginsOverTheInterfaceToIt) {
  MapStage stage;
  Input::SetPointerOverUIOverride(true);
  const glm::vec3 before = stage.position();
  const float heading = stage.helper->transform().eulerAngles().y;
  Input::BeginTouch(0, kCentre);
  Input::SetMousePosition({100, 300});
  Input::SetMouseButton(1, true);
  stage.scene.RunFrame();
  Input::MoveTouch(0, {900, 500});
  Input::SetMousePosition({200, 300});
  Input::AddScroll({0, 2});
  stage.scene.RunFrame();
  // Still held once off the interface: the right-button drag stays the interface's.
  Input::SetPointerOverUIOverride(std::nullopt);
  // Another 100 pixels with the button down. The turn test below gets 30 degrees from that
  // distance, so the heading would show a drag taken over halfway.
  Input::SetMousePosition({300, 300});
  stage.scene.RunFrame();
  EXPECT_EQ(stage.position(), before);
  EXPECT_FLOAT_EQ(stage.helper->transform().eulerAngles().y, heading);
}

TEST_F(ui, CameraJumpsToAnObjectOnceAndToANewOneInAGoneOnesPlace) {
  MapStage stage;
  engine::GameObject* first = stage.scene.CreateGameObject("Unit");
  first->transform().SetPosition({100, 0, 50});
  // The jump happens inside the call; no frame has to run before the position is read.
  stage.helper->MovePositionToObject(first);
  ExpectNear(stage.GroundAt(kCentre), {100, 0, 50}, 0.05f);
  // The same object again leaves the camera where the user has taken it since.
  stage.helper->transform().SetPosition({0, 50, 0});
  stage.helper->MovePositionToObject(first);
  EXPECT_EQ(stage.position(), glm::vec3(0, 50, 0));
  stage.scene.DestroyImmediate(first);
  EXPECT_FALSE(stage.helper->lastObjectSeen);
  // A new object may well be made in the memory of the one just gone.
  engine::GameObject* next = stage.scene.CreateGameObject("Unit");
  next->transform().SetPosition({-80, 0, 30});
  stage.helper->MovePositionToObject(next);
  ExpectNear(stage.GroundAt(kCentre), {-80, 0, 30}, 0.05f);
}

TEST_F(ui, CameraTurnKeepsTheMiddleOfTheViewAndLookAtFollowsTheHeading) {
  MapStage stage;
  const glm::vec3 middle = stage.GroundAt(kCentre);
  Input::SetMousePosition({100, 300});
  Input::SetMouseButton(1, true);
  // This frame records where the right-button drag starts. Without it the move to 200 would have
  // nothing to be measured from.
  stage.scene.RunFrame();
  Input::SetMousePosition({200, 300});
  stage.scene.RunFrame();
  // 100 pixels to the right give 30 degrees, or 0.3 degrees a pixel. The camera circles the ground
  // point in the middle, so its position changes along with its heading.
  EXPECT_NEAR(stage.helper->transform().eulerAngles().y, 30.0f, 1e-3f);
  ExpectNear(stage.GroundAt(kCentre), middle, 0.05f);
  Input::SetMouseButton(1, false);
  stage.scene.RunFrame();
  // Looking at a point puts it in the middle of the view, whatever the heading.
  const glm::vec3 target{300, 0, -200};
  stage.helper->MoveToPosition(target);
  ExpectNear(stage.GroundAt(kCentre), target, 0.05f);
  // With no object to look at, the answer is the place where the camera already stands.
  EXPECT_EQ(stage.helper->GetCameraPositionForObject(nullptr), stage.position());
}

TEST_F(ui, CameraGlideEndsOnlyAfterItsTimeAndIgnoresDrags) {
  MapStage stage;
  const glm::vec3 target{200, 0, 100};
  stage.helper->MoveToPositionSlowly(target, 0.3f);
  // The place where the camera has to stand to see the target in the middle, not the target
  // itself.
  const glm::vec3 destination = stage.helper->_destination;
  const float began = engine::Time::time();
  Input::BeginTouch(0, kCentre);
  bool moved = false;
  int frames = 0;
  // The limit of 300 frames ends the loop if the glide should not stop by itself.
  while (stage.helper->_isMoving && frames < 300) {
    // A drag under way all the time: it must not steer the glide.
    Input::MoveTouch(0, moved ? kCentre : glm::vec2(1200, 700));
    moved = !moved;
    stage.scene.RunFrame();
    ++frames;
    // The small margin allows for rounding in the summed frame times. Before 0.3 seconds are up
    // the glide must still be running.
    if (engine::Time::time() - began < 0.3f - 1e-4f) {
      EXPECT_TRUE(stage.helper->_isMoving);
    }
  }
  EXPECT_FALSE(stage.helper->_isMoving);
  EXPECT_GE(engine::Time::time() - began, 0.3f - 1e-4f);
  ExpectNear(stage.position(), destination, 0.5f);
  EXPECT_FALSE(stage.helper->_newTouch);
}

TEST_F(ui, CameraLongPressOpensTheStackOnce) {
  MapStage stage;
  int stacks = 0;
  // The map does not use this tap, so the press stays open and can grow into a long one.
  stage.helper->clickAt = [](float, float) { return false; };
  stage.helper->showStackedUnits = [&](float, float) { ++stacks; };
  Input::BeginTouch(0, kCentre);
  stage.scene.RunFrames(10);  // a third of a second
  EXPECT_EQ(stacks, 0);
  // The finger is down for 60 frames in all, about two seconds, and the stack must have opened
  // once in that time, not again for each further frame.
  stage.scene.RunFrames(50);
  EXPECT_EQ(stacks, 1);
  EXPECT_TRUE(stage.helper->clicked);
  Input::EndTouch(0);
  stage.scene.RunFrame();
  EXPECT_FALSE(stage.helper->clicked);
  EXPECT_FALSE(stage.helper->_longPressed);
}
