#pragma once
// The world scene's map camera: drags pan the map, pinches and the wheel zoom along the view's
// diagonal, a two-finger twist or a right-button drag turns it about the middle of the view,
// the bounds keep it over the world, and taps become the scene's clicks.
#include <functional>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace tarnwick::vardo {

class HexWorld;

class CameraHelper : public engine::Component {
 public:
  using TouchActionDelegate = std::function<bool(const engine::Touch&)>;
  using MouseActionDelegate = std::function<bool()>;

  // The running map camera; cleared when it goes.
  static inline CameraHelper* instance = nullptr;

  int minimumHeight = 15, maximumHeight = 100;
  // The height of a game's first view: the top of the range, which shows the whole start area
  // (the hexes the user's first units see) with the land around it.
  static constexpr float kStartHeight = 100.0f;
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  bool capEnabled = true;
  int pinchSpeed = 4;
  // Degrees the map turns per pixel of a right-button drag.
  float mouseTurnSpeed = 0.3f;

  bool _isMoving = false;
  glm::vec3 _destination{0};
  glm::vec3 _velocity{0};
  float _time = 0;
  float _speed = 0;
  float _lastClickTime = 0;
  glm::vec3 world_startpoint{0};
  glm::vec3 world_delta{0};
  glm::vec3 newPos{0};
  float touchDelta = 0;
  bool _newTouch = false;
  bool _longPressed = false;
  bool clicked = false;

  TouchActionDelegate TouchDown, TouchDouble, TouchLongPressed, TouchUp;
  MouseActionDelegate MouseLeftDown, MouseDoubleClick, MouseRightDown, MouseLeftUp, MouseRightUp;

  engine::GameObject* fogOfWarCamera = nullptr;
  engine::GameObject* unitCamera = nullptr;
  // Unset again once that object is gone, so a new one made in its place is not taken for it.
  engine::ObjectRef<engine::GameObject> lastObjectSeen;
  HexWorld* _hexWorld = nullptr;

  // What the scene does with a used touch, at a point (x, z) of the ground or a screen point and
  // a hit; until the scene gives them a tap selects nothing and shows nothing.
  std::function<bool(float x, float z)> clickAt;
  std::function<void()> hideTooltip;
  std::function<void(float screenX, float screenY, const glm::vec3& hit)> showHexTooltip;
  std::function<void(float x, float z)> showStackedUnits;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void InitTouchGestures();
  void ReleaseTouchGestures();
  void OnPinch(const engine::Gesture& gesture);

  void MovePositionToObject(engine::GameObject* obj);
  void MovePositionToObjectSlowly(engine::GameObject* obj, float speed);
  glm::vec3 GetCameraPositionForObject(const engine::GameObject* obj) const;
  void MoveToPosition(const glm::vec3& position);
  void MoveToPositionSlowly(const glm::vec3& position, float speed);
  // Another object keeps its own height and pitch.
  static void MoveToPosition(engine::GameObject& obj, const glm::vec3& position);

  glm::vec3 GetWorldPoint(const glm::vec3& screenPoint) const;
  void CapCamera();

  bool TouchDownAction(const engine::Touch& touch);
  bool TouchDoubleAction(const engine::Touch& touch);
  bool TouchLongPressedAction(const engine::Touch& touch);
  bool MouseLeftDownAction();
  bool MouseDoubleClickAction();
  bool MouseRightDownAction();

  glm::vec2 FixTouchDelta(const engine::Touch& aT) const;
  void TranslateTargetPosition(const glm::vec3& moveBy);

  // Turns the camera about the vertical line through the ground point in the middle of the view.
  void Turn(float degrees);
  // One zoom step: in (positive) or out (negative), then the pan bounds for the new height.
  void ZoomStep(float direction);
  // Takes the world scene's pan bounds after it has recomputed them.
  void PullBounds();

 private:
  // Where the camera must stand, at its height and rotation, to look at the point.
  static glm::vec3 LookAtPosition(const engine::Transform& camera, const glm::vec3& point);
  void HandleTouch();
  void HandleDesktop();
  engine::ListenerId pinchListener_ = 0;
  bool rightDragging_ = false;
  glm::vec2 rightPressedAt_{0};
  float wheelNotches_ = 0;  // the part of a notch not yet stepped
  glm::vec2 lastMouse_{0};
  bool twisting_ = false;
  float twistAngle_ = 0;
};

}  // namespace tarnwick::vardo
