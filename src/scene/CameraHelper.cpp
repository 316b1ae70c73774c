/*
 * Drives the map camera once per frame: either a glide to a set destination or the user's input
 * moves it, then its position is copied to two follower cameras. Input counts only while no glide
 * runs and the game is in one of three states. Almost all placement rests on one calculation that
 * finds where the camera must stand to look at a ground point with its present height and
 * rotation. Taps and clicks share one path: a ray from the main camera finds the ground point,
 * which goes to callbacks supplied from outside. The pan limits depend on the zoom, so each zoom
 * step fetches them anew.
 */
#include "scene/CameraHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "scene/HexWorld.h"
#include "scene/OneFingerCamera.h"
#include "scene/WorldBuilder.h"

namespace tarnwick::vardo {

using engine::Input;
using engine::Touch;
using engine::TouchPhase;

namespace {

// A glide counts as finished only when its speed along each axis is below this.
constexpr float kGlideEndSpeed = 0.2f;

// The camera's heading on the ground plane (its yaw), unit length.
glm::vec3 GroundForward(const engine::Transform& t) {
  const float yaw = glm::radians(t.eulerAngles().y);
  return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

// In other states, such as a battle, touch and mouse are ignored, though the camera is still kept
// within its bounds.
bool InteractiveState() {
  const auto s = Session().gameState;
  return s == Global::GameStateEnum::World || s == Global::GameStateEnum::UnitSelected ||
         s == Global::GameStateEnum::InCity;
}

// Empty both when there is no main camera and when the ray hits nothing, so callers need a single
// test.
std::optional<engine::RaycastHit> CastFromMainCamera(glm::vec2 screen) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return std::nullopt;
  return engine::Physics::Raycast(camera->ScreenPointToRay({screen, 0.0f}));
}

}  // namespace

void CameraHelper::Start() {
  _lastClickTime = engine::Time::time();
  TouchDown = [this](const Touch& t) { return TouchDownAction(t); };
  TouchDouble = [this](const Touch& t) { return TouchDoubleAction(t); };
  TouchLongPressed = [this](const Touch& t) { return TouchLongPressedAction(t); };
  MouseLeftDown = [this] { return MouseLeftDownAction(); };
  MouseDoubleClick = [this] { return MouseDoubleClickAction(); };
  MouseRightDown = [this] { return MouseRightDownAction(); };
  if (!_hexWorld)
    _hexWorld = HexWorld::instance ? HexWorld::instance : scene().FindObjectOfType<HexWorld>(true);
  instance = this;
  InitTouchGestures();
}

// The pinch listener captures this object and must go with it. The shared pointer is cleared only
// if it still names this camera, since another may have started in the meantime.
void CameraHelper::OnDestroy() {
  ReleaseTouchGestures();
  if (instance == this) instance = nullptr;
}

// Listener id 0 means not registered, so calling this twice adds no second listener and a zoom
// step is never doubled.
void CameraHelper::InitTouchGestures() {
  if (pinchListener_) return;
  pinchListener_ = Input::onPinch().AddListener([this](const engine::Gesture& g) { OnPinch(g); });
}

void CameraHelper::ReleaseTouchGestures() {
  if (!pinchListener_) return;
  Input::onPinch().RemoveListener(pinchListener_);
  pinchListener_ = 0;
}

// Only the sign of the pinch matters: each event gives one step, however far the fingers moved.
void CameraHelper::OnPinch(const engine::Gesture& gesture) {
  touchDelta = gesture.deltaPinch;
  if (touchDelta < 0)
    ZoomStep(-1.0f);
  else if (touchDelta > 0)
    ZoomStep(1.0f);
}

void CameraHelper::ZoomStep(float direction) {
  const float s = static_cast<float>(pinchSpeed) * (direction > 0 ? 1.0f : -1.0f);
  // Along the view's diagonal: (0, -s, +s) when the camera looks along +z.
  transform().Translate(glm::vec3(0.0f, -s, 0.0f) + GroundForward(transform()) * s);
  PullBounds();
}

// Until this has run with a world set, the four limits keep their initial 0 unless set from
// outside, and the cap would hold the camera at x = 0, z = 0.
void CameraHelper::PullBounds() {
  if (!_hexWorld) return;
  WorldBuilder& builder = _hexWorld->builder();
  builder.UpdateCameraMinMax();
  minX = builder.cameraBounds.minX;
  maxX = builder.cameraBounds.maxX;
  minZ = builder.cameraBounds.minZ;
  maxZ = builder.cameraBounds.maxZ;
}

void CameraHelper::Update() {
  if (_isMoving) {
    const glm::vec3 now = engine::SmoothDamp(transform().position(), _destination, _velocity, _speed,
                                             engine::Time::deltaTime());
    transform().SetPosition(now);
    // The time test keeps a glide that starts from rest from ending in its first frames, while it
    // is still slow. Both tests must pass.
    if (engine::Time::time() - _time >= _speed && std::abs(_velocity.x) < kGlideEndSpeed &&
        std::abs(_velocity.y) < kGlideEndSpeed && std::abs(_velocity.z) < kGlideEndSpeed)
      _isMoving = false;
    _newTouch = false;
  } else {
    if (InteractiveState()) {
      HandleTouch();
      HandleDesktop();
    }
    if (capEnabled) CapCamera();
  }
  // Read after the cap, so the followers never get a position outside the bounds that the cap has
  // just corrected.
  const glm::vec3 p = transform().position();
  if (fogOfWarCamera) fogOfWarCamera->transform().SetPosition(p);
  if (unitCamera) unitCamera->transform().SetPosition(p);
}

void CameraHelper::HandleTouch() {
  const int count = Input::touchCount();
  if (count == 2) {
    // Two fingers turning about each other turn the map with them.
    const glm::vec2 d = Input::GetTouch(1).position - Input::GetTouch(0).position;
    const float angle = glm::degrees(std::atan2(d.y, d.x));
    if (twisting_) {
      float change = angle - twistAngle_;
      // The angle jumps at 180 degrees: from 170 to -170 gives -340, which becomes the real change
      // of 20.
      if (change > 180.0f) change -= 360.0f;
      if (change < -180.0f) change += 360.0f;
      Turn(-change);
    }
    twisting_ = true;
    twistAngle_ = angle;
    return;
  }
  // Forgetting the twist makes the next one start from its own first angle, without a jump.
  twisting_ = false;
  if (count != 1) return;
  HandleOneFinger(*this, Input::GetTouch(0), hideTooltip);
}

void CameraHelper::HandleDesktop() {
  // The wheel zooms a step per notch, the way a pinch does; fine-grained wheels add up to notches.
  const float wheel = Input::mouseScrollDelta().y;
  if (wheel != 0.0f && std::isfinite(wheel) && !Input::IsPointerOverUI()) {
    // Three events of 0.4 add up to 1.2: one step is taken and 0.2 stays for later. A value that
    // is not finite must not get in, as it would spoil the sum for good.
    wheelNotches_ += wheel;
    const float whole = std::trunc(wheelNotches_);
    wheelNotches_ -= whole;
    // At an end of the height range a further step would only carry the camera on along z (the
    // next cap takes its height back), so the wheel stops there.
    const float most =
        static_cast<float>(std::max(0, maximumHeight - minimumHeight) / std::max(1, pinchSpeed) + 1);
    // With heights 15 to 100 and a step of 4 the limit is 85 / 4 + 1 = 22 steps. Clamping comes
    // before the conversion because a huge float does not fit an int.
    const int steps = static_cast<int>(std::clamp(whole, -most, most));
    for (int i = 0; i < std::abs(steps); ++i) {
      const float y = transform().position().y;
      if (steps > 0 ? y <= static_cast<float>(minimumHeight) : y >= static_cast<float>(maximumHeight)) break;
      ZoomStep(static_cast<float>(steps));
    }
  }
  // A right-button drag turns the map only when it was pressed over the map; pressed and let go
  // in place, it is the mouse's long press.
  const glm::vec2 mouse(Input::mousePosition());
  // Must come before the block below, which clears the drag flag in the frame of the release.
  if (Input::GetMouseButtonUp(1) && rightDragging_ && glm::length(mouse - rightPressedAt_) < 4.0f &&
      MouseRightDown)
    MouseRightDown();
  if (!Input::GetMouseButton(1)) {
    rightDragging_ = false;
  } else if (Input::GetMouseButtonDown(1)) {
    rightDragging_ = !Input::IsPointerOverUI();
    rightPressedAt_ = mouse;
  } else if (rightDragging_) {
    Turn((mouse.x - lastMouse_.x) * mouseTurnSpeed);
  }
  lastMouse_ = mouse;
}

void CameraHelper::Turn(float degrees) {
  if (degrees == 0.0f) return;
  engine::Transform& t = transform();
  const glm::vec3 p = t.position();
  // Taken before the rotation changes. At (0, 100, 0) with pitch 45 and yaw 0 the offset is (0, 0,
  // -100) and the pivot (0, 100, 100); a turn by 90 degrees puts the camera at (-100, 100, 100),
  // facing +x toward the same point.
  const glm::vec3 centre = LookAtPosition(t, p) - p;  // from the view's middle back to the camera
  const glm::vec3 pivot = p - centre;
  const glm::vec3 angles = t.eulerAngles();
  const glm::quat turn = engine::Euler(0.0f, degrees, 0.0f);
  t.SetPosition(pivot + turn * centre);
  t.SetRotation(engine::Euler(angles.x, angles.y + degrees, 0.0f));
}

// The ground is taken to lie at height 0; the point's own y is ignored. At height 100 and pitch 60
// the camera stands 100 * tan(30), about 57.7, behind the point.
glm::vec3 CameraHelper::LookAtPosition(const engine::Transform& camera, const glm::vec3& point) {
  const float h = camera.position().y;
  const float pitch = camera.eulerAngles().x;
  const float ahead = h * std::tan(glm::radians(90.0f - pitch));
  const glm::vec3 forward = GroundForward(camera);
  return {point.x - forward.x * ahead, h, point.z - forward.z * ahead};
}

void CameraHelper::MovePositionToObject(engine::GameObject* obj) {
  // A repeated call for the same object does nothing, so the user can pan away without being
  // pulled back.
  if (!obj || lastObjectSeen == obj) return;
  lastObjectSeen = obj;
  _isMoving = false;
  transform().SetPosition(LookAtPosition(transform(), obj->transform().position()));
}

void CameraHelper::MovePositionToObjectSlowly(engine::GameObject* obj, float speed) {
  if (obj) MoveToPositionSlowly(obj->transform().position(), speed);
}

glm::vec3 CameraHelper::GetCameraPositionForObject(const engine::GameObject* obj) const {
  return obj ? LookAtPosition(transform(), obj->transform().position()) : transform().position();
}

void CameraHelper::MoveToPosition(const glm::vec3& position) {
  _isMoving = false;
  transform().SetPosition(LookAtPosition(transform(), position));
}

// Here speed is the smoothing time in seconds, so a larger value makes a slower glide. The
// destination is fixed now, from the present height and rotation.
void CameraHelper::MoveToPositionSlowly(const glm::vec3& position, float speed) {
  _time = engine::Time::time();
  _speed = speed;
  _destination = LookAtPosition(transform(), position);
  _isMoving = true;
}

void CameraHelper::MoveToPosition(engine::GameObject& obj, const glm::vec3& position) {
  obj.transform().SetPosition(LookAtPosition(obj.transform(), position));
}

// A miss gives the origin, which looks the same as a hit there.
glm::vec3 CameraHelper::GetWorldPoint(const glm::vec3& screenPoint) const {
  const auto hit = CastFromMainCamera(glm::vec2(screenPoint));
  return hit ? hit->point : glm::vec3(0.0f);
}

void CameraHelper::CapCamera() {
  const glm::vec3 p = transform().position();
  glm::vec3 c = p;
  // Unlike std::clamp, this has a defined result even when lo is greater than hi.
  const auto clampTo = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  c.y = clampTo(c.y, static_cast<float>(minimumHeight), static_cast<float>(maximumHeight));
  c.x = clampTo(c.x, minX, maxX);
  c.z = clampTo(c.z, minZ, maxZ);
  if (c != p) transform().SetPosition(c);
}

bool CameraHelper::TouchDownAction(const Touch& touch) {
  // A touch on the interface is reported as used without casting a ray, so the map beneath does
  // not react.
  if (Input::IsPointerOverUI(touch.fingerId)) return true;
  const auto hit = CastFromMainCamera(touch.position);
  if (!hit) return false;
  return clickAt ? clickAt(hit->point.x, hit->point.z) : false;
}

// Returns false even after showing the tooltip; only a touch over the interface counts as used.
bool CameraHelper::TouchDoubleAction(const Touch& touch) {
  if (Input::IsPointerOverUI(touch.fingerId)) return true;
  const auto hit = CastFromMainCamera(touch.position);
  if (!hit) return false;
  if (showHexTooltip) showHexTooltip(touch.position.x, touch.position.y, hit->point);
  return false;
}

bool CameraHelper::TouchLongPressedAction(const Touch& touch) {
  if (Input::IsPointerOverUI(touch.fingerId)) return true;
  const auto hit = CastFromMainCamera(touch.position);
  if (!hit) return false;
  if (showStackedUnits) showStackedUnits(hit->point.x, hit->point.z);
  return true;
}

namespace {
Touch MouseTouch() {
  Touch t;
  t.fingerId = -1;
  t.position = glm::vec2(Input::mousePosition());
  return t;
}
}  // namespace

bool CameraHelper::MouseLeftDownAction() { return TouchDownAction(MouseTouch()); }
bool CameraHelper::MouseDoubleClickAction() { return TouchDoubleAction(MouseTouch()); }
bool CameraHelper::MouseRightDownAction() { return TouchLongPressedAction(MouseTouch()); }

glm::vec2 CameraHelper::FixTouchDelta(const Touch& aT) const {
  const float ratio = engine::Time::deltaTime() / aT.deltaTime;
  return aT.deltaPosition * (std::isfinite(ratio) ? ratio : 1.0f);
}

void CameraHelper::TranslateTargetPosition(const glm::vec3& moveBy) { transform().Translate(moveBy); }

}  // namespace tarnwick::vardo
