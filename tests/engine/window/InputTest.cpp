// Platform pointer events as the game's Input sees them, and the keyboard events a frame takes.
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "engine/Input.h"
#include "engine/window/KeyboardFrames.h"
#include "engine/window/PointerInput.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;
using Kind = win::PointerEvent::Kind;

namespace {

// Input is static, so it is reset on both sides of a test, while each test gets its own
// PointerInput. Events are fed as from an 800 by 600 window, the size behind every expected
// position below.
struct Feeder {
  Feeder() { eng::Input::Reset(); }
  ~Feeder() { eng::Input::Reset(); }
  void operator()(win::PointerEvent event, bool overUi = false) { input.Feed(event, 800, 600, overUi); }
  win::PointerInput input;
};

// The position is in window pixels with y going down from the top, whereas Input reports y going
// up from the bottom.
win::PointerEvent Mouse(Kind kind, glm::vec2 at, int button = 0, bool fromTouch = false) {
  win::PointerEvent e;
  e.kind = kind;
  e.position = at;
  e.button = button;
  e.fromTouch = fromTouch;
  return e;
}

// The position is a fraction of the window from 0 to 1, also measured from the top left, unlike
// the pixels of a mouse event.
win::PointerEvent Finger(Kind kind, glm::vec2 at, int64_t id) {
  win::PointerEvent e;
  e.kind = kind;
  e.position = at;
  e.finger = id;
  return e;
}

}  // namespace

TEST_F(engine, LeftMouseDragIsATouchFromTheBottomLeft) {
  Feeder feed;
  feed(Mouse(Kind::MouseDown, {100, 50}));
  // Fed events are checked only after BeginFrame, which starts the frame that shows them.
  eng::Input::BeginFrame();
  ASSERT_EQ(eng::Input::touchCount(), 1);
  EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Began);
  // The y axis is turned over: 600 - 50 = 550, and after the move below 600 - 80 = 520.
  EXPECT_EQ(eng::Input::GetTouch(0).position, glm::vec2(100, 550));
  EXPECT_TRUE(eng::Input::GetMouseButton(0));
  EXPECT_EQ(glm::vec2(eng::Input::mousePosition()), glm::vec2(100, 550));

  feed(Mouse(Kind::MouseMove, {130, 80}));
  eng::Input::BeginFrame();
  EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Moved);
  EXPECT_EQ(eng::Input::GetTouch(0).position, glm::vec2(130, 520));

  feed(Mouse(Kind::MouseUp, {130, 80}));
  eng::Input::BeginFrame();
  EXPECT_FALSE(eng::Input::GetMouseButton(0));
  // Both outcomes are accepted: the touch may already be gone, or be shown for one last frame as
  // Ended.
  EXPECT_TRUE(eng::Input::touchCount() == 0 || eng::Input::GetTouch(0).phase == eng::TouchPhase::Ended);
}

TEST_F(engine, OtherButtonsAndWheelAreNoTouch) {
  Feeder feed;
  feed(Mouse(Kind::MouseDown, {10, 10}, 1));
  win::PointerEvent wheel;
  wheel.kind = Kind::Wheel;
  wheel.wheel = {0, -2};
  feed(wheel);
  eng::Input::BeginFrame();
  EXPECT_EQ(eng::Input::touchCount(), 0);
  EXPECT_TRUE(eng::Input::GetMouseButton(1));
  EXPECT_EQ(eng::Input::mouseScrollDelta(), glm::vec2(0, -2));
}

TEST_F(engine, FingersAreTouchesAndTheirMouseCopiesAreDropped) {
  Feeder feed;
  feed(Finger(Kind::FingerDown, {0.25f, 0.5f}, 7));
  // This is the first finger's press repeated as a mouse event, at the same spot: 0.25 * 800 = 200
  // and 0.5 * 600 = 300. If it were let through, there would be a third touch and button 0 would
  // be held.
  feed(Mouse(Kind::MouseDown, {200, 300}, 0, /*fromTouch=*/true));
  feed(Finger(Kind::FingerDown, {0.75f, 0.25f}, 1234567));
  eng::Input::BeginFrame();
  ASSERT_EQ(eng::Input::touchCount(), 2);
  EXPECT_EQ(eng::Input::GetTouch(0).position, glm::vec2(200, 300));
  // 0.75 * 800 = 600 across, and 600 - 0.25 * 600 = 450 up from the bottom.
  EXPECT_EQ(eng::Input::GetTouch(1).position, glm::vec2(600, 450));
  EXPECT_FALSE(eng::Input::GetMouseButton(0));
  // Large platform ids never collide with the mouse's finger.
  for (int i = 0; i < 2; ++i) EXPECT_NE(eng::Input::GetTouch(i).fingerId, win::PointerInput::kMouseFinger);

  // The same platform id ties this move to the first touch, which goes to 0.5 * 800 = 400 across
  // and stays at 300 up.
  feed(Finger(Kind::FingerMove, {0.5f, 0.5f}, 7));
  eng::Input::BeginFrame();
  EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Moved);
  EXPECT_EQ(eng::Input::GetTouch(0).position, glm::vec2(400, 300));
}

TEST_F(engine, LeavingTheWindowCancelsTheMouseTouch) {
  Feeder feed;
  feed(Mouse(Kind::MouseDown, {100, 100}));
  eng::Input::BeginFrame();
  win::PointerEvent leave;
  leave.kind = Kind::PointerLeft;
  // The button is still down when the pointer leaves, so the touch has to end without a MouseUp.
  feed(leave);
  eng::Input::BeginFrame();
  ASSERT_EQ(eng::Input::touchCount(), 1);
  EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Canceled);
  // A new press starts a new touch.
  feed(Mouse(Kind::MouseUp, {100, 100}));
  // Release and press arrive in one frame, after the touch was already cancelled; the late release
  // must not swallow the new press.
  feed(Mouse(Kind::MouseDown, {100, 100}));
  eng::Input::BeginFrame();
  ASSERT_GE(eng::Input::touchCount(), 1);
  // The newest touch is taken from the end of the list, since an older one may still be listed
  // before it.
  EXPECT_EQ(eng::Input::GetTouch(eng::Input::touchCount() - 1).phase, eng::TouchPhase::Began);
}

TEST_F(engine, PointerOverTheDrawnInterfaceIsOverUi) {
  Feeder feed;
  feed(Mouse(Kind::MouseMove, {10, 10}), /*overUi=*/true);
  eng::Input::BeginFrame();
  EXPECT_TRUE(eng::Input::IsPointerOverUI());
}

// EventsForThisFrame answers how many steps from the front of the pending list one frame may take;
// the rest wait for a later frame.
TEST_F(engine, KeystrokesOfOneFrameAreSpreadSoNoneIsLost) {
  using Step = win::KeyboardStep;
  using K = Step::Kind;
  constexpr int kA = 4, kB = 5, kShift = 225, kBackspace = 42;
  const Step downA{K::KeyDown, kA}, upA{K::KeyUp, kA}, downB{K::KeyDown, kB}, upB{K::KeyUp, kB}, text{K::Text};
  // The third member marks a key whose own press or release matters to a frame, as for an edit;
  // plain letters leave it unset, since their Text step does the typing.
  const Step downBack{K::KeyDown, kBackspace, true}, upBack{K::KeyUp, kBackspace, true};
  const Step downShift{K::KeyDown, kShift}, upShift{K::KeyUp, kShift}, other{K::Other};
  // ctrl+A: the letter's press edits, its release may come after ctrl's.
  const Step downCtrlA{K::KeyDown, kA, true};
  struct Case {
    const char* what;
    std::vector<Step> pending;
    size_t taken;
  };
  // In each row the count runs up to and including the first marked step, or over the whole list
  // if there is none. So {text, downBack, text} gives 2, {upBack, downBack} gives 1 so that the
  // release is seen before the new press, and nine unmarked letter steps all go at once.
  const Case cases[] = {
      {"nothing pending", {}, 0},
      {"typed text and other events", {text, other, text, other}, 4},
      {"two letters pressed", {downA, text, downB, text}, 4},
      {"a backspace pressed and let go: the press stands a frame", {downBack, upBack}, 1},
      {"letters pressed and let go all type in one frame", {downA, text, upA, downB, text, upB, downA, text, upA}, 9},
      {"text after a backspace waits for it", {text, downBack, text}, 2},
      {"a capital", {downShift, downA, text, upA, upShift}, 5},
      {"a letter let go from an earlier frame, then pressed again", {upA, downA, text}, 3},
      {"a backspace let go from an earlier frame, then pressed again", {upBack, downBack}, 1},
      {"a shortcut's letter stands a frame, whatever ctrl does", {downCtrlA, upA, downB}, 1},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed text
  // names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(win::EventsForThisFrame(c.pending), c.taken) << c.what;
}
