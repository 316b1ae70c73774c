/*
 * Collects input events between frames and applies them together in BeginFrame, so the game reads
 * one steady picture during a frame. Touches, buttons, wheel and keys go through queues or sums;
 * the mouse position and the interface override take effect at once. Touches are applied before
 * gestures are raised, because the recognizer works from their new phases and deltas. Everything
 * lives in one static State without a lock, so feeding and reading belong on the same thread.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <set>

#include "engine/Time.h"
#include "engine/UI.h"

namespace tarnwick::engine {
namespace {

enum class Kind { Begin, Move, End, Cancel };

// One queued touch event. The position counts only for Begin and Move, the tap count only for
// Begin.
struct PendingTouch {
  Kind kind;
  int finger;
  glm::vec2 position;
  std::optional<int> tapCount;
};

struct State {
  std::vector<Touch> touches;
  std::vector<PendingTouch> pending;
  // Far enough in the past that the first touch cannot continue a tap series.
  double lastTapTime = -1e9;
  glm::vec2 lastTapPosition{0};
  int lastTapCount = 0;

  glm::vec2 mouse{0};
  // held lasts until the opposite change; down and up last one frame.
  std::array<bool, 3> held{}, down{}, up{};
  std::vector<std::pair<int, bool>> pendingButtons;
  glm::vec2 scroll{0}, pendingScroll{0};
  std::set<KeyCode> keysHeld, keysDown;
  std::vector<std::pair<KeyCode, bool>> pendingKeys;
  // Empty means the interface itself is asked.
  std::optional<bool> overUI;

  Event<const Gesture&> touchStart, touchUp, swipe, pinch, pinchIn, pinchOut, longPress;
  // The single finger that may still become a long press.
  struct Press {
    int finger = -1;
    glm::vec2 origin{0};
    double began = 0;
    // Set once the long press has been reported, so holding on does not repeat it.
    bool raised = false;
  } press;
};

State& S() {
  static State state;
  return state;
}

// The pointer goes into the touches vector, so it is good only until a touch is added or removed.
Touch* FindTouch(int finger) {
  for (auto& t : S().touches)
    if (t.fingerId == finger) return &t;
  return nullptr;
}

bool ValidButton(int button) { return button >= 0 && button < 3; }

void ApplyTouches(double now) {
  State& s = S();
  // Finished touches stay listed for the frame that reports their end and are dropped here, one
  // frame later.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    // With every phase reset first, a Began seen in the loop below can only come from this same
    // pass.
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0);
    t.deltaTime = Time::unscaledDeltaTime();
  }
  // A finger that began this frame reports Began; what follows it waits for the next frame.
  std::set<int> waiting;
  std::vector<PendingTouch> later;
  for (const PendingTouch& e : std::exchange(s.pending, {})) {
    Touch* touch = FindTouch(e.finger);
    const bool beganNow = touch && touch->phase == TouchPhase::Began;
    // Begin, Move and End fed within one frame: the Move is folded into the new touch and the End
    // waits. Once one event of a finger waits, its later ones wait too, which keeps them in order.
    if (waiting.count(e.finger) || (beganNow && e.kind != Kind::Move)) {
      waiting.insert(e.finger);
      later.push_back(e);
      continue;
    }
    switch (e.kind) {
      case Kind::Begin: {
        // Each begin is compared with the one before it, not with the first of the series: begins
        // at 1.0, 1.2 and 1.4 s in one place count 1, 2, 3, and another at 1.8 s starts again at
        // 1.
        int taps = 1;
        if (e.tapCount)
          taps = *e.tapCount;
        else if (now - s.lastTapTime <= Input::kMultiTapSeconds &&
                 glm::distance(e.position, s.lastTapPosition) <= Input::kMultiTapPixels)
          taps = s.lastTapCount + 1;
        s.lastTapTime = now;
        s.lastTapPosition = e.position;
        s.lastTapCount = taps;
        // Keeps finger ids unique in the list. The touch pointer must not be used after this.
        if (touch) std::erase_if(s.touches, [&](const Touch& t) { return t.fingerId == e.finger; });
        Touch fresh;
        fresh.fingerId = e.finger;
        fresh.position = e.position;
        fresh.tapCount = taps;
        fresh.phase = TouchPhase::Began;
        fresh.deltaTime = Time::unscaledDeltaTime();
        s.touches.push_back(fresh);
        break;
      }
      case Kind::Move:
        if (!touch) break;
        // Several moves in one frame add up: from x = 10 to 14 to 20 gives 4 + 6 = 10.
        touch->deltaPosition += e.position - touch->position;
        touch->position = e.position;
        // A touch that moves in its first frame still has to be seen as Began.
        if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
        break;
      case Kind::End:
      case Kind::Cancel:
        if (touch) touch->phase = e.kind == Kind::End ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
    }
  }
  s.pending = std::move(later);
}

void ApplyMouse() {
  State& s = S();
  s.down.fill(false);
  s.up.fill(false);
  std::vector<std::pair<int, bool>> later;
  std::set<int> changed;
  for (const auto& [button, pressed] : std::exchange(s.pendingButtons, {})) {
    // One change per button per frame, so a quick click shows both its press and release.
    if (changed.count(button)) {
      // Press, release, press fed together therefore spread over three frames.
      later.emplace_back(button, pressed);
      continue;
    }
    // A repeat of the current state is no change and does not use up the button's turn for this
    // frame.
    if (s.held[button] == pressed) continue;
    changed.insert(button);
    s.held[button] = pressed;
    (pressed ? s.down : s.up)[button] = true;
  }
  s.pendingButtons = std::move(later);
  s.scroll = std::exchange(s.pendingScroll, glm::vec2(0));
}

void RaiseGestures(double now) {
  State& s = S();
  // A second finger ends the long press for good: only a Began phase sets the finger again, so
  // lifting the extra one does not revive it.
  if (s.touches.size() != 1) s.press.finger = -1;
  if (s.touches.size() == 1) {
    // A copy, so a handler that alters the touch list, for example through Reset, does not disturb
    // the rest of this function.
    const Touch t = s.touches.front();
    Gesture g;
    g.position = t.position;
    g.swipeDelta = t.deltaPosition;
    g.isOverGui = Input::IsPointerOverUI(t.fingerId);
    // Straying beyond kLongPressPixels drops the candidate, and moving back does not restore it.
    // The tiny tolerance in the time test accepts a hold that rounding leaves just short of the
    // limit.
    auto& press = s.press;
    if (t.phase == TouchPhase::Began)
      press = {t.fingerId, t.position, now, false};
    else if (press.finger != t.fingerId || glm::distance(t.position, press.origin) > Input::kLongPressPixels)
      press.finger = -1;
    else if (!press.raised && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled &&
             now - press.began >= Input::kLongPressSeconds - 1e-9) {
      press.raised = true;
      s.longPress.Invoke(g);
    }
    if (t.phase == TouchPhase::Began)
      s.touchStart.Invoke(g);
    else if (t.phase == TouchPhase::Moved)
      s.swipe.Invoke(g);
    else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
      s.touchUp.Invoke(g);
  } else if (s.touches.size() == 2) {
    const Touch a = s.touches[0], b = s.touches[1];
    // Here now is a distance in pixels and hides the time parameter.
    const float now = glm::distance(a.position, b.position);
    // Taking away each delta gives last frame's positions. Fingers at x = 100 and 300 with deltas
    // -10 and +10: now 200, before 180, so deltaPinch is 20 and the pinch opens.
    const float before = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    Gesture g;
    g.position = (a.position + b.position) * 0.5f;
    g.deltaPinch = now - before;
    g.isOverGui = Input::IsPointerOverUI(a.fingerId) || Input::IsPointerOverUI(b.fingerId);
    // Past this point deltaPinch is not zero, so its sign alone decides between opening and
    // closing.
    if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began || g.deltaPinch == 0) return;
    s.pinch.Invoke(g);
    (g.deltaPinch > 0 ? s.pinchOut : s.pinchIn).Invoke(g);
  }
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  // The default touch has phase Began, so check touchCount before relying on the result.
  if (index < 0 || index >= touchCount()) return {};
  return S().touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return S().touches; }
glm::vec3 Input::mousePosition() { return {S().mouse, 0}; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && S().held[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().down[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().up[button]; }
glm::vec2 Input::mouseScrollDelta() { return S().scroll; }

bool Input::IsPointerOverUI(int fingerId) {
  // The override answers for the mouse and every finger alike, even an unknown one.
  if (S().overUI) return *S().overUI;
  glm::vec2 point = S().mouse;
  if (fingerId >= 0) {
    if (const Touch* touch = FindTouch(fingerId))
      point = touch->position;
    else
      return false;
  }
  return ui::IsPointOverInterface(point);
}

void Input::BeginTouch(int fingerId, glm::vec2 position, std::optional<int> tapCount) {
  S().pending.push_back({Kind::Begin, fingerId, position, tapCount});
}
void Input::MoveTouch(int fingerId, glm::vec2 position) {
  S().pending.push_back({Kind::Move, fingerId, position, {}});
}
void Input::EndTouch(int fingerId) { S().pending.push_back({Kind::End, fingerId, {}, {}}); }
void Input::CancelTouch(int fingerId) { S().pending.push_back({Kind::Cancel, fingerId, {}, {}}); }
void Input::SetMousePosition(glm::vec2 position) { S().mouse = position; }
void Input::SetMouseButton(int button, bool down) {
  // Bad indices are dropped here because ApplyMouse indexes its arrays unchecked.
  if (ValidButton(button)) S().pendingButtons.emplace_back(button, down);
}
void Input::AddScroll(glm::vec2 delta) { S().pendingScroll += delta; }
void Input::SetPointerOverUIOverride(std::optional<bool> over) { S().overUI = over; }

void Input::SetKey(KeyCode key, bool down) { S().pendingKeys.emplace_back(key, down); }
bool Input::GetKey(KeyCode key) { return S().keysHeld.count(key) > 0; }
bool Input::GetKeyDown(KeyCode key) { return S().keysDown.count(key) > 0; }

void Input::BeginFrame() {
  ApplyTouches(Time::timeAsDouble());
  ApplyMouse();
  State& s = S();
  s.keysDown.clear();
  for (const auto& [key, down] : std::exchange(s.pendingKeys, {})) {
    // Repeated downs of a held key do not count as new presses. Unlike buttons, all key changes
    // apply at once: down and up in one frame leave GetKeyDown true and GetKey false.
    if (down && !s.keysHeld.count(key)) s.keysDown.insert(key);
    if (down)
      s.keysHeld.insert(key);
    else
      s.keysHeld.erase(key);
  }
  RaiseGestures(Time::timeAsDouble());
}

// Clears the input state, queued events included, but keeps the handlers subscribed to the gesture
// events.
void Input::Reset() {
  State& s = S();
  s.touches.clear();
  s.pending.clear();
  s.lastTapTime = -1e9;
  s.lastTapCount = 0;
  s.mouse = glm::vec2(0);
  s.held.fill(false);
  s.down.fill(false);
  s.up.fill(false);
  s.pendingButtons.clear();
  s.scroll = s.pendingScroll = glm::vec2(0);
  s.keysHeld.clear();
  s.keysDown.clear();
  s.pendingKeys.clear();
  s.overUI.reset();
  s.press = {};
}

Event<const Gesture&>& Input::onTouchStart() { return S().touchStart; }
Event<const Gesture&>& Input::onTouchUp() { return S().touchUp; }
Event<const Gesture&>& Input::onSwipe() { return S().swipe; }
Event<const Gesture&>& Input::onPinch() { return S().pinch; }
Event<const Gesture&>& Input::onPinchIn() { return S().pinchIn; }
Event<const Gesture&>& Input::onPinchOut() { return S().pinchOut; }
Event<const Gesture&>& Input::onLongPress() { return S().longPress; }

}  // namespace tarnwick::engine
