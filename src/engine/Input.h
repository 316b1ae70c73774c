#pragma once
// Touch, mouse and wheel input. The window back end and tests feed events in; they take effect
// at the start of the next frame, when the game reads them.
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"

namespace tarnwick::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keyboard keys the game reads itself (text fields read the keyboard through the interface).
enum class KeyCode { Space, Escape };

// Positions are in pixels from the bottom-left corner of the screen.
struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};
  glm::vec2 deltaPosition{0};  // movement since the previous frame
  float deltaTime = 0;         // seconds since the touch last changed
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

// What the gesture recognizer reports.
struct Gesture {
  glm::vec2 position{0};  // the finger, or the middle of two fingers
  glm::vec2 swipeDelta{0};
  float deltaPinch = 0;  // change of the distance between two fingers; positive when opening
  float pinchDistance() const { return deltaPinch < 0 ? -deltaPinch : deltaPinch; }
  bool isOverGui = false;
};

class Input {
 public:
  // ---- read by the game ----
  static int touchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static glm::vec3 mousePosition();
  static bool GetMouseButton(int button);      // 0 left, 1 right, 2 middle
  static bool GetMouseButtonDown(int button);  // pressed this frame
  static bool GetMouseButtonUp(int button);    // released this frame
  static glm::vec2 mouseScrollDelta();
  static bool GetKey(KeyCode key);      // held
  static bool GetKeyDown(KeyCode key);  // went down this frame
  // The finger (or, with -1, the mouse) is over an active interface element.
  static bool IsPointerOverUI(int fingerId = -1);

  // ---- fed by the back end and tests ----
  // tapCount: given by the platform, or counted here (taps close in time and place).
  static void BeginTouch(int fingerId, glm::vec2 position, std::optional<int> tapCount = std::nullopt);
  static void MoveTouch(int fingerId, glm::vec2 position);
  static void EndTouch(int fingerId);
  static void CancelTouch(int fingerId);
  static void SetMousePosition(glm::vec2 position);
  static void SetMouseButton(int button, bool down);
  static void AddScroll(glm::vec2 delta);
  static void SetKey(KeyCode key, bool down);
  // The back end's own knowledge that the pointer is over its interface (a drawn window).
  static void SetPointerOverUIOverride(std::optional<bool> over);

  // Called by the frame loop at the start of each frame: applies what was fed since the
  // previous frame and raises the gestures.
  static void BeginFrame();
  static void Reset();

  // The gesture recognizer's events.
  static Event<const Gesture&>& onTouchStart();
  static Event<const Gesture&>& onTouchUp();
  static Event<const Gesture&>& onSwipe();
  static Event<const Gesture&>& onPinch();     // every change of the two fingers' distance
  static Event<const Gesture&>& onPinchIn();   // fingers closing
  static Event<const Gesture&>& onPinchOut();  // fingers opening
  // Once per touch: a single finger held within kLongPressPixels of where it began for
  // kLongPressSeconds of scene time.
  static Event<const Gesture&>& onLongPress();

  static constexpr float kMultiTapSeconds = 0.3f;
  static constexpr float kMultiTapPixels = 40;
  static constexpr float kLongPressSeconds = 0.5f;
  static constexpr float kLongPressPixels = 10;
};

}  // namespace tarnwick::engine
