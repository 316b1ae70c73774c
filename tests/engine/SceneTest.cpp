// Scene objects, the frame loop and resumable tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ObjectTable.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace tarnwick::engine {
namespace {

// Runs small scenes a frame at a time and compares what ran, in which order and on which frame,
// with exact expectations. Every test builds a Harness, which resets the clock, points g_trace at
// its own vector and collects logged exceptions; components and coroutines then report through
// Trace or through references to test locals. The clock, the trace pointer and the registries of
// scenes and prefabs are shared by the whole process, so two harnesses must not be alive at once.
// Locals handed to a coroutine by reference have to outlive the frames in which it runs.
std::vector<std::string>* g_trace = nullptr;
// Without a live Harness the pointer is null and the text is dropped, so a component may report at
// a time when nobody listens.
void Trace(std::string what) {
  if (g_trace) g_trace->push_back(std::move(what));
}

// Each test starts at time 0 with a fresh scene and a trace of what ran.
struct Harness {
  // The scene member is already constructed when this body runs; the clock goes back to zero
  // before the test can run a frame on it.
  Harness() {
    Time::Reset();
    g_trace = &trace;
    logHook = Log::AddHook([this](LogLevel level, std::string_view message, std::string_view) {
      // Only exceptions are kept, so a test that expects ordinary errors adds a hook of its own.
      // The message arrives as a view and is copied into a string that can be read after the call.
      if (level == LogLevel::Exception) exceptions.emplace_back(message);
    });
  }
  // Runs before the members are destroyed: with g_trace cleared first, nothing reported during the
  // scene's teardown reaches the trace.
  ~Harness() {
    Log::RemoveHook(logHook);
    g_trace = nullptr;
    Time::Reset();
  }
  std::vector<std::string> trace;
  std::vector<std::string> exceptions;
  int logHook = 0;
  // Declared last and so destroyed first, while the vectors above still exist.
  Scene scene;
};

// Writes its lifecycle calls into the trace under its tag, so the relative order of several
// components can be read from one list.
struct Recorder : Component {
  explicit Recorder(std::string tag = "r") : tag(std::move(tag)) {}
  std::string tag;
  void Start() override { Trace(tag + ".start"); }
  void Update() override { Trace(tag + ".update"); }
  void OnDestroy() override { Trace(tag + ".destroy"); }
};

// The tag is taken by value so that the coroutine frame owns the text after the caller's temporary
// is gone. Waiting comes before tracing, so starting the task traces nothing; with frames = 2 it
// reports on the next two frames and then ends.
Task TraceEachFrame(std::string tag, int frames) {
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame();
    Trace(tag);
  }
}

// Has no end of its own: it reports once a frame until something else destroys it.
Task TraceAtEndOfFrame(std::string tag) {
  for (;;) {
    co_await WaitForEndOfFrame();
    Trace(tag);
  }
}

// Pins the phases of a frame: start hooks, then Start for all new components, then Update in order
// of creation, then tasks waiting for the next frame, then those waiting for the end of the frame,
// and last the deferred destruction.
TEST(engine, FrameOrderHooksUpdatesTasksEndOfFrameDestruction) {
  Harness h;
  Scene& scene = h.scene;
  auto& trace = h.trace;
  GameObject* a = scene.CreateGameObject("a");
  auto* first = a->AddComponent<Recorder>("first");
  GameObject* b = scene.CreateGameObject("b");
  b->AddComponent<Recorder>("second");
  scene.AddFrameStartHook([] { Trace("hook"); });
  // Both tasks are started before their owner's Start has run, and still take part in the first
  // frame.
  first->StartCoroutine(TraceEachFrame("next", 2));
  first->StartCoroutine(TraceAtEndOfFrame("end"));
  GameObject* doomed = scene.CreateGameObject("doomed");
  doomed->AddComponent<Recorder>("doomed");

  scene.RunFrame();
  EXPECT_EQ(trace,
            (std::vector<std::string>{"hook", "first.start", "second.start", "doomed.start", "first.update",
                                      "second.update", "doomed.update", "next", "end"}));
  trace.clear();
  // Destroyed during a frame: updates go on this frame, it goes after the tasks.
  scene.AddFrameStartHook([&] {
    // The hook stays registered and runs again on frame 3, when doomed is a dangling pointer; the
    // frame test keeps it from being used a second time.
    if (Time::frameCount() == 2) scene.Destroy(doomed);
  });
  scene.RunFrame();
  EXPECT_EQ(trace, (std::vector<std::string>{"hook", "first.update", "second.update", "doomed.update", "next",
                                             "end", "doomed.destroy"}));
  trace.clear();
  scene.RunFrame();
  // "next" is missing because its two rounds were used up on frames 1 and 2, while the endless
  // "end" task goes on.
  EXPECT_EQ(trace, (std::vector<std::string>{"hook", "first.update", "second.update", "end"}));
}

// Start is held back as well as Update: it first shows up in the frame in which the component is
// enabled and its whole chain of parents is active.
TEST(engine, InactiveObjectsAndDisabledComponentsDoNotUpdate) {
  Harness h;
  Scene& scene = h.scene;
  auto& trace = h.trace;
  GameObject* parent = scene.CreateGameObject("parent");
  GameObject* child = scene.CreateGameObject("child", &parent->transform());
  auto* recorder = child->AddComponent<Recorder>("child");
  // The child's own switch stays on; the parent alone keeps it out of the frame.
  parent->SetActive(false);
  scene.RunFrame();
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  // Switched off before the next frame runs, so that frame tests the disabled component by itself,
  // with the parent active again.
  recorder->SetEnabled(false);
  scene.RunFrame();
  EXPECT_TRUE(trace.empty());
  recorder->SetEnabled(true);
  scene.RunFrames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"child.start", "child.update", "child.update"}));
}

// What a frame found active is kept between frames: every way of switching an updating
// component off stops it the next frame and every way back brings it back, however deep it sits.
TEST(engine, FramesFollowEveryChangeOfActivity) {
  // The objects that a case's stop and resume may act on. The leaf sits two levels below top, dark
  // is an inactive place to move it to, and off is kept for the component that starts late.
  struct Tree {
    GameObject *top, *leaf, *off, *dark;
    Component* c;
  };
  // A way to stop the leaf's updates and the way to bring them back. The destroyed case has an
  // empty resume because nothing is left to resume.
  struct Case {
    const char* name;
    std::function<void(Tree&)> stop, resume;
  };
  const Case cases[] = {
      {"top switched off", [](Tree& t) { t.top->SetActive(false); }, [](Tree& t) { t.top->SetActive(true); }},
      {"moved under an inactive object", [](Tree& t) { t.leaf->transform().SetParent(&t.dark->transform()); },
       [](Tree& t) { t.leaf->transform().SetParent(&t.top->transform()); }},
      {"disabled", [](Tree& t) { t.c->SetEnabled(false); }, [](Tree& t) { t.c->SetEnabled(true); }},
      {"its parent destroyed", [](Tree& t) { t.leaf->scene().Destroy(&t.leaf->transform().parent()->gameObject()); },
       [](Tree&) {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    Scene& scene = h.scene;
    Tree t{};
    t.top = scene.CreateGameObject("top");
    GameObject* middle = scene.CreateGameObject("middle", &t.top->transform());
    t.leaf = scene.CreateGameObject("leaf", &middle->transform());
    t.off = scene.CreateGameObject("off");
    t.dark = scene.CreateGameObject("dark");
    t.dark->SetActive(false);
    t.c = t.leaf->AddComponent<Recorder>("leaf");
    // Two frames, so that the component has been started and taken up by the frame loop before the
    // case switches it off.
    scene.RunFrames(2);
    ASSERT_EQ(h.trace, (std::vector<std::string>{"leaf.start", "leaf.update", "leaf.update"}));
    h.trace.clear();
    k.stop(t);
    scene.RunFrames(2);
    // The branch hangs on the text of the case's name, so renaming that row means changing this
    // string too.
    const bool destroyed = std::string(k.name) == "its parent destroyed";
    // A stopped component leaves no trace at all, while a destroyed one reports its OnDestroy and
    // nothing after it.
    EXPECT_EQ(h.trace, destroyed ? std::vector<std::string>{"leaf.destroy"} : std::vector<std::string>{});
    if (destroyed) continue;
    k.resume(t);
    scene.RunFrame();
    // The trace holds an update and no second "leaf.start": Start belongs to the component's first
    // run, not to each return. The moved leaf comes back directly under top, not under middle,
    // which makes no difference here.
    EXPECT_EQ(h.trace, (std::vector<std::string>{"leaf.update"}));
    // A component that never ran waits until its object is switched on, then starts.
    h.trace.clear();
    t.off->SetActive(false);
    t.off->AddComponent<Recorder>("late");
    scene.RunFrames(3);
    // Counted rather than compared as a whole, because the resumed leaf keeps adding its updates
    // to the same trace.
    EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "late.start"), 0);
    t.off->SetActive(true);
    scene.RunFrame();
    EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "late.start"), 1);
  }
}

// A component without an Update of its own leaves the frame's list, but its interface is still
// drawn; removing it later takes nothing else out of the frame.
TEST(engine, ComponentsWithoutUpdateStillDrawAndGoAlone) {
  // Overrides OnGUI and not Update, so its counter shows whether drawing depends on taking part in
  // updates.
  struct Drawn : Component {
    int drawn = 0;
    void OnGUI() override { ++drawn; }
  };
  struct Quiet : Component {};
  Harness h;
  Scene& scene = h.scene;
  GameObject* a = scene.CreateGameObject("a");
  auto* quiet = a->AddComponent<Quiet>();
  auto* drawn = a->AddComponent<Drawn>();
  a->AddComponent<Recorder>("after");
  // Counts over the whole trace, which is not cleared between the two loops, so the totals add up.
  auto count = [&] { return std::count(h.trace.begin(), h.trace.end(), "after.update"); };
  for (int i = 0; i < 3; ++i) {
    scene.RunFrame();
    scene.DrawGUI();
  }
  EXPECT_EQ(drawn->drawn, 3);
  EXPECT_EQ(count(), 3);
  // The two components without updates are removed while the recorder added after them stays,
  // which would show if removal took a neighbour out of the frame's list.
  scene.Destroy(quiet);
  scene.Destroy(static_cast<Component*>(drawn));
  for (int i = 0; i < 2; ++i) {
    scene.RunFrame();
    scene.DrawGUI();
  }
  // Three updates from the first loop and two from the second.
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(a->components().size(), 1u);
}

// Writes through a reference to the caller's variable, so that variable must live as long as the
// task can resume.
Task WaitTwoSeconds(int64_t& resumedFrame) {
  co_await WaitSeconds(2);
  resumedFrame = Time::frameCount();
}

TEST(engine, WaitSecondsResumesOnTheRightFrame) {
  Harness h;
  struct Case {
    int fps;
    // The expected frame is the start frame plus two seconds' worth of frames: at 30 fps from
    // frame 7 it is 7 + 60 = 67, at 4 fps from frame 3 it is 3 + 8 = 11.
    int64_t startFrame, expectedFrame;
  } cases[] = {{30, 0, 60}, {1, 0, 2}, {30, 7, 67}, {4, 3, 11}};
  for (const auto& c : cases) {
    // The clock is shared by all scenes, so each case takes it back to frame 0 and then sets its
    // own rate.
    Time::Reset();
    Time::SetTargetFrameRate(c.fps);
    Scene local;
    local.RunFrames(static_cast<int>(c.startFrame));
    int64_t resumed = -1;
    local.StartTask(WaitTwoSeconds(resumed));
    // Stops one frame short of the expected one: for start 7 and expected 67 it runs 59 frames and
    // ends on frame 66. The -1 still standing there shows that the task did not resume early.
    local.RunFrames(static_cast<int>(c.expectedFrame - c.startFrame - 1));
    EXPECT_EQ(resumed, -1) << c.fps << " fps";
    local.RunFrame();
    EXPECT_EQ(resumed, c.expectedFrame) << c.fps << " fps";
  }
}

// Notes the frame of each resumption. The flag is a reference, so the predicate sees the change
// that the test makes between frames.
Task FramesAndPredicate(std::vector<int64_t>& frames, const bool& flag) {
  co_await WaitFrames(3);
  frames.push_back(Time::frameCount());
  co_await WaitUntil([&flag] { return flag; });
  frames.push_back(Time::frameCount());
  co_await WaitUntil([] { return true; });  // always at least one frame
  frames.push_back(Time::frameCount());
}

TEST(engine, WaitFramesAndWaitUntil) {
  Harness h;
  Scene& scene = h.scene;
  std::vector<int64_t> frames;
  bool flag = false;
  scene.StartTask(FramesAndPredicate(frames, flag));
  scene.RunFrames(5);
  // The three-frame wait ends on frame 3; on frames 4 and 5 the predicate is asked and is still
  // false.
  EXPECT_EQ(frames, (std::vector<int64_t>{3}));
  flag = true;
  scene.RunFrames(2);
  // With the flag set, frame 6 passes the first predicate. The second is true from the start but
  // still costs a frame, hence 7.
  EXPECT_EQ(frames, (std::vector<int64_t>{3, 6, 7}));
  EXPECT_EQ(scene.tasks().Count(), 0u);
}

// Steps of a long job that each take `cost` seconds of the test's real-time clock.
Task Batched(std::vector<int64_t>& stepFrames, double& now, double cost, int steps, double budget) {
  for (int i = 0; i < steps; ++i) {
    // Noted before the cost is added, so the entry is the frame in which the step began.
    stepFrames.push_back(Time::frameCount());
    // Moves the fake clock by hand, which makes the measured time exact and independent of the
    // machine.
    now += cost;
    co_await NextFrameIfBusy(budget);
  }
}

// A job goes on in the same frame until the frame's real time passes the budget, then waits
// for the next frame; a step that alone takes longer than the budget gets a frame of its own.
TEST(engine, BusyFramesBatchStepsByRealTime) {
  struct Case {
    double cost, budget;
    std::vector<int64_t> frames;
  };
  // With steps of 0.01 the clock stands at 0.03 after the third, still within 0.035, and at 0.04
  // after the fourth, so four steps fit a frame and ten fall as 4, 4 and 2. At 0.05 one step is
  // already over; at 0.0 the budget is never reached.
  const Case cases[] = {
      {0.01, 0.035, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3}},
      {0.05, 0.035, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {0.0, 0.035, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Harness h;
    double now = 0;
    // The clock reads a local of this loop, so it has to be replaced below before that local goes
    // out of scope.
    Time::SetRealtimeClock([&now] { return now; });
    std::vector<int64_t> frames;
    bool started = false;
    // Starting the job from inside a frame makes its first step count as frame 1. The hook runs on
    // every frame, so the flag keeps it from starting the job again.
    h.scene.AddFrameStartHook([&] {
      if (!started) h.scene.StartTask(Batched(frames, now, c.cost, 10, c.budget));
      started = true;
    });
    h.scene.RunFrames(12);
    Time::SetRealtimeClock({});
    EXPECT_EQ(frames, c.frames) << "cost " << c.cost;
  }
}

// Waits once and then either ends or throws; the exception surfaces in whichever task awaits it.
Task Child(std::vector<std::string>& log, bool fail) {
  log.push_back("child begins");
  co_await NextFrame();
  log.push_back("child resumes");
  if (fail) throw std::runtime_error("child failed");
}

// Awaits the child inside a try block, so a failure there is caught like one from a plain call,
// and then waits a frame more to show that the parent can still be suspended afterwards.
Task Parent(std::vector<std::string>& log, bool fail) {
  log.push_back("parent begins");
  try {
    co_await Child(log, fail);
    log.push_back("parent after child");
  } catch (const std::exception& e) {
    log.push_back(std::string("parent caught ") + e.what());
  }
  co_await NextFrame();
  log.push_back("parent ends");
}

TEST(engine, AwaitingAnotherTask) {
  Harness h;
  Scene& scene = h.scene;
  for (bool fail : {false, true}) {
    std::vector<std::string> log;
    scene.StartTask(Parent(log, fail));
    // No frame has run yet: starting a task runs it at once, through the nested child, up to the
    // first wait.
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
    // Frame 1 resumes the child and, once it ends or throws, the parent straight after it; frame 2
    // ends the parent. Two frames suffice only because the parent does not lose one on the child's
    // return.
    scene.RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child resumes",
                                             fail ? "parent caught child failed" : "parent after child",
                                             "parent ends"}));
  }
}

// Counts live coroutine frames through a local that lives in them.
struct Alive {
  // The destructor runs when a coroutine frame is destroyed, even one suspended in the middle of
  // its loop, so the count falls back only if the frame is really released.
  explicit Alive(int& n) : count(n) { ++count; }
  ~Alive() { --count; }
  int& count;
};

Task Forever(int& alive, int& steps) {
  Alive guard(alive);
  for (;;) {
    co_await NextFrame();
    ++steps;
  }
}

// Holds a guard of its own besides the one in Forever, so a nested pair counts as 2 and a leaked
// outer or inner frame can be seen.
Task ForeverAsChild(int& alive, int& steps) {
  Alive guard(alive);
  co_await Forever(alive, steps);
}

// Removes the owner in several ways and checks both that the task stops and that its coroutine
// frames are freed.
TEST(engine, TaskDiesWithItsOwner) {
  Harness h;
  Scene& scene = h.scene;
  struct Case {
    const char* how;
    bool nested;
  } cases[] = {{"deferred", false}, {"immediate", false}, {"component", false}, {"deferred", true}};
  for (const auto& c : cases) {
    int alive = 0, steps = 0;
    GameObject* parent = scene.CreateGameObject("owner-parent");
    GameObject* owner = scene.CreateGameObject("owner", &parent->transform());
    auto* component = owner->AddComponent<Recorder>();
    component->StartCoroutine(c.nested ? ForeverAsChild(alive, steps) : Forever(alive, steps));
    scene.RunFrames(2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(alive, c.nested ? 2 : 1);
    const std::string how = c.how;
    if (how == "deferred")
      scene.Destroy(parent);  // the owner goes with its parent
    else if (how == "immediate")
      scene.DestroyImmediate(owner);
    else
      scene.DestroyImmediate(component);
    scene.RunFrames(3);
    // Three more frames have run since the owner went, and the step count has not moved from 2.
    EXPECT_EQ(steps, 2) << how;
    EXPECT_EQ(alive, 0) << how;
    EXPECT_EQ(scene.tasks().Count(), 0u) << how;
    // In the other cases the parent is still there, and it is removed so that it does not stay
    // behind for the next round.
    if (how != "deferred") scene.DestroyImmediate(parent);
  }
}

// Destroys its own object from within a coroutine that it owns. The counter lives in the test, so
// it can be read after the component is gone.
struct SelfDestroying : Component {
  int* after = nullptr;
  void Start() override { StartCoroutine(Run()); }
  Task Run() {
    co_await NextFrame();
    // The next line still reads a member of this component, so destruction must not release its
    // memory before the running step reaches its next wait.
    scene().DestroyImmediate(&gameObject());
    ++*after;  // still running on this frame; no resumption afterwards
    co_await NextFrame();
    ++*after;
  }
};

// Tries to keep a child alive and to add to the tree while it is being destroyed.
struct Rescuer : Component {
  Transform* shelter = nullptr;
  void OnDestroy() override {
    // Needs a child at index 0, which the test creates before the destruction. The move is refused
    // because the child belongs to the tree that is going.
    transform().GetChild(0)->SetParent(shelter);
    scene().CreateGameObject("late", &transform());
  }
};

TEST(engine, NothingLeavesOrJoinsATreeBeingDestroyed) {
  Harness h;
  Scene& scene = h.scene;
  GameObject* shelter = scene.CreateGameObject("shelter");
  GameObject* doomed = scene.CreateGameObject("doomed");
  scene.CreateGameObject("child", &doomed->transform());
  // The shelter has to be set before the object is destroyed, since OnDestroy passes it on.
  doomed->AddComponent<Rescuer>()->shelter = &shelter->transform();
  scene.DestroyImmediate(doomed);
  scene.RunFrame();  // frees the tree
  // The child did not get away to the shelter; the lookup below shows that it went with its tree.
  EXPECT_EQ(shelter->transform().childCount(), 0);
  EXPECT_EQ(scene.Find("child"), nullptr);
  GameObject* late = scene.Find("late");
  ASSERT_NE(late, nullptr);  // made, but as a root object
  EXPECT_EQ(late->transform().parent(), nullptr);
}

TEST(engine, TaskDestroyingItsOwnObjectFinishesItsStepOnly) {
  Harness h;
  Scene& scene = h.scene;
  int after = 0;
  GameObject* object = scene.CreateGameObject("self");
  object->AddComponent<SelfDestroying>()->after = &after;
  // More frames than the task needs, so a wrong second resumption would have time to raise the
  // counter to 2.
  scene.RunFrames(4);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(scene.Find("self"), nullptr);
}

// Counts before throwing, so the number tells how often Update was entered, not how often it
// finished.
struct Throwing : Component {
  int updates = 0;
  void Update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

Task ThrowLater() {
  co_await NextFrame();
  throw std::runtime_error("task boom");
}

TEST(engine, ExceptionsAreLoggedAndTheGameContinues) {
  Harness h;
  Scene& scene = h.scene;
  auto& trace = h.trace;
  GameObject* object = scene.CreateGameObject("thrower");
  auto* thrower = object->AddComponent<Throwing>();
  object->AddComponent<Recorder>("after");
  scene.StartTask(ThrowLater());
  scene.RunFrames(2);
  EXPECT_EQ(thrower->updates, 2);
  // The recorder sits behind the throwing component on the same object, so its two updates show
  // that an exception ends neither the object's turn nor the frame.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "after.update"), 2);
  // Two frames give two failures from Update and one from the task. The task's is second, because
  // it resumes after the updates of frame 1 and before those of frame 2.
  ASSERT_EQ(h.exceptions.size(), 3u);
  EXPECT_NE(h.exceptions[0].find("boom"), std::string::npos);
  EXPECT_NE(h.exceptions[1].find("task boom"), std::string::npos);
  EXPECT_EQ(scene.tasks().Count(), 0u);
}

TEST(engine, TransformHierarchyKeepsWorldOrLocalValues) {
  Harness h;
  Scene& scene = h.scene;
  GameObject* parent = scene.CreateGameObject("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(Euler(0, 90, 0));
  parent->transform().SetLocalScale(2);
  GameObject* child = scene.CreateGameObject("child");
  child->transform().SetPosition({10, 0, 5});
  // With true the world position is kept and the local one recomputed; with false, as for the
  // other object below, the local values stay and the world position changes.
  child->transform().SetParent(&parent->transform(), true);
  EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(10, 0, 5)), 0, 1e-5);
  // Turned 90 degrees about y: world +z is the parent's -x; scaled by 2.
  EXPECT_NEAR(glm::distance(child->transform().localPosition(), glm::vec3(-2.5f, 0, 0)), 0, 1e-5);

  GameObject* other = scene.CreateGameObject("other");
  other->transform().SetLocalPosition({1, 0, 0});
  other->transform().SetParent(&parent->transform(), false);
  // The local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by the parent's
  // (10, 0, 0).
  EXPECT_NEAR(glm::distance(other->transform().position(), glm::vec3(10, 0, -2)), 0, 1e-5);

  // A parent cannot go under its own child.
  parent->transform().SetParent(&child->transform());
  EXPECT_EQ(parent->transform().parent(), nullptr);

  // The object was second, behind child; moving it to the front shifts child back, and lookup by
  // name still finds it.
  other->transform().SetSiblingIndex(0);
  EXPECT_EQ(parent->transform().GetChild(0), &other->transform());
  EXPECT_EQ(parent->transform().Find("child"), &child->transform());
}

TEST(engine, RotationHelpers) {
  Harness h;
  const glm::quat down = LookRotation({0, -1, 1});
  EXPECT_NEAR(glm::distance(down * kForward, glm::normalize(glm::vec3(0, -1, 1))), 0, 1e-5);
  // The direction drops as far as it goes forward, so it points 45 degrees down, which counts as a
  // positive angle about x.
  EXPECT_NEAR(EulerAngles(down).x, 45, 1e-3);
  // Angles come back in the range up to 360: 200 stays 200 and does not turn into -160.
  EXPECT_NEAR(EulerAngles(Euler(30, 200, 10)).y, 200, 1e-3);
  // The constructor of glm::quat takes w first, so this is the identity, and halfway to 90 degrees
  // is 45.
  const glm::quat half = Slerp(glm::quat(1, 0, 0, 0), Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(EulerAngles(half).y, 45, 1e-3);
  EXPECT_NEAR(glm::distance(LookRotation(kUp) * kForward, kUp), 0, 1e-5);  // up parallel to forward

  // Critically damped: reaches the target without passing it.
  glm::vec3 position{0}, velocity{0};
  const glm::vec3 target{10, 0, -4};
  float lastDistance = glm::distance(position, target);
  for (int i = 0; i < 60; ++i) {
    // The velocity is carried from call to call, so the same variable has to be passed each time.
    // Sixty steps of 1/30 cover two seconds, several times the smoothing time of 0.3.
    position = SmoothDamp(position, target, velocity, 0.3f, 1.0f / 30);
    const float distance = glm::distance(position, target);
    EXPECT_LE(distance, lastDistance + 1e-5f);
    EXPECT_LE(position.x, 10.0f);
    lastDistance = distance;
  }
  EXPECT_LT(lastDistance, 0.05f);
  EXPECT_LT(glm::length(velocity), 0.2f);
}

// The awake counter is an ordinary field and is copied with the component, which lets a test tell
// a copied value from a call made on the copy.
struct Label : Component {
  std::string text;
  Component* sibling = nullptr;
  int awakes = 0;
  void Awake() override { ++awakes; }
};

TEST(engine, ClonesFindsAndTemplates) {
  Harness h;
  Scene& scene = h.scene;
  GameObject* original = scene.CreateGameObject("row");
  original->SetLayer(5);
  original->AddComponent<Label>()->text = "hello";
  GameObject* inner = scene.CreateGameObject("inner", &original->transform());
  inner->AddComponent<Label>()->text = "inner";
  inner->SetActive(false);

  // A copy under the original itself: the copy's own children are not copied again.
  GameObject* copy = scene.Instantiate(*original, &original->transform());
  EXPECT_EQ(copy->name(), "row");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->GetComponent<Label>()->text, "hello");
  EXPECT_EQ(copy->GetComponent<Label>()->awakes, 2);  // the copied count plus its own Awake
  ASSERT_EQ(copy->transform().childCount(), 1);
  GameObject& copiedInner = copy->transform().GetChild(0)->gameObject();
  EXPECT_FALSE(copiedInner.activeSelf());
  // The original now holds inner and the copy.
  EXPECT_EQ(original->transform().childCount(), 2);

  // Inactive objects are only found when asked.
  EXPECT_EQ(original->GetComponentsInChildren<Label>().size(), 2u);  // original and the copy
  // Original, inner, the copy and the copied inner; the two inner ones are inactive and drop out
  // of the count above.
  EXPECT_EQ(original->GetComponentsInChildren<Label>(true).size(), 4u);
  EXPECT_EQ(scene.Find("inner"), nullptr);
  // The path is followed by name from the root, so the copy is found as the "row" below the "row".
  EXPECT_EQ(scene.Find("row/row"), copy);
  EXPECT_EQ(scene.FindObjectsOfType<Label>(true).size(), 4u);
  EXPECT_EQ(scene.FindObjectOfType<Label>(), original->GetComponent<Label>());

  Prefabs::Register("Units/Warrior", [](Scene& s) {
    GameObject* o = s.CreateGameObject("Warrior");
    o->AddComponent<Label>()->text = "w";
    return o;
  });
  GameObject* warrior = scene.Instantiate("Units/Warrior", {1, 2, 3}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(warrior, nullptr);
  EXPECT_EQ(warrior->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(scene.Instantiate("Units/Missing"), nullptr);
  // The registry outlasts the scene, so the entry is taken out again before the test ends.
  Prefabs::Unregister("Units/Warrior");
}

TEST(engine, ReferencesTurnNullWhenDestroyed) {
  Harness h;
  Scene& scene = h.scene;
  GameObject* object = scene.CreateGameObject("o");
  auto* label = object->AddComponent<Label>();
  ObjectRef<GameObject> objectRef(object);
  ObjectRef<Label> labelRef(label);
  EXPECT_TRUE(objectRef && labelRef);
  // Destroying a component clears the references to it and leaves its object, and the references
  // to that, alone.
  scene.DestroyImmediate(label);
  EXPECT_FALSE(labelRef);
  EXPECT_TRUE(objectRef);
  EXPECT_EQ(object->GetComponent<Label>(), nullptr);
  scene.Destroy(object);  // outside a frame: at once
  EXPECT_FALSE(objectRef);
}

// A record's row that leaves its table as it goes, as the interface's rows do.
struct Row : Component {
  ObjectTable<int, Row>* table = nullptr;
  const int* record = nullptr;
  // Passes itself along with the key, so that the table can tell whether the entry still belongs
  // to this row.
  void OnDestroy() override { table->Forget(record, this); }
};

TEST(engine, TableEntriesLeaveWithTheirObjectButNotWithAnOlderOne) {
  Harness h;
  // Declared after the harness and so destroyed before its scene; the rows point to it and
  // therefore have to be gone by the end of the test.
  ObjectTable<int, Row> table;
  // The table is keyed by the address of the record, not by its value, so this one variable stands
  // for the same record throughout.
  const int record = 7;
  auto makeRow = [&] {
    auto* row = h.scene.CreateGameObject("row")->AddComponent<Row>();
    row->table = &table;
    row->record = &record;
    table.Set(&record, row);
    return row;
  };
  Row* first = makeRow();
  Row* second = makeRow();  // the record's row made again
  EXPECT_EQ(table.Find(&record), second);
  h.scene.DestroyImmediate(&first->gameObject());
  EXPECT_EQ(table.Find(&record), second) << "the older row took the newer one's entry with it";
  h.scene.DestroyImmediate(&second->gameObject());
  EXPECT_EQ(table.Find(&record), nullptr);
  EXPECT_EQ(table.size(), 0u);
}

struct MessageTarget : Component {
  int calls = 0;
  // The return value tells whether the name was handled; a name that no component accepts ends up
  // as a logged error.
  bool OnMessage(std::string_view name) override {
    if (name != "UnitAction_Move") return false;
    ++calls;
    return true;
  }
};

TEST(engine, SendMessageRunsTheNamedOperation) {
  Harness h;
  Scene& scene = h.scene;
  GameObject* object = scene.CreateGameObject("world");
  auto* target = object->AddComponent<MessageTarget>();
  std::vector<std::string> errors;
  int hook = Log::AddHook([&](LogLevel level, std::string_view message, std::string_view) {
    if (level == LogLevel::Error) errors.emplace_back(message);
  });
  object->SendMessage("UnitAction_Move");
  object->SendMessage("Unknown");
  // The hook writes into a local vector, so it is removed as soon as both messages have been sent.
  Log::RemoveHook(hook);
  EXPECT_EQ(target->calls, 1);
  EXPECT_EQ(errors.size(), 1u);
}

TEST(engine, LoadingASceneKeepsOnlyWhatSurvivesLoads) {
  Harness h;
  Scene& scene = h.scene;
  auto& trace = h.trace;
  Scene::RegisterScene("World", [](Scene& s) { s.CreateGameObject("WorldCamera"); });
  GameObject* dispatcher = scene.CreateGameObject("MainThreadDispatcher");
  // Marks the object to be carried over; the menu is left unmarked and goes with the load.
  scene.DontDestroyOnLoad(dispatcher);
  GameObject* menu = scene.CreateGameObject("MainMenu");
  menu->AddComponent<Recorder>("menu");
  scene.LoadScene("World");
  EXPECT_EQ(scene.activeSceneName(), "World");
  EXPECT_NE(scene.Find("MainThreadDispatcher"), nullptr);
  EXPECT_NE(scene.Find("WorldCamera"), nullptr);
  EXPECT_EQ(scene.Find("MainMenu"), nullptr);
  // There is no "menu.start", because no frame ran before the load: a component that has not
  // started still gets its OnDestroy.
  EXPECT_EQ(trace, (std::vector<std::string>{"menu.destroy"}));

  // In the background: progress first, then the change at the end of a frame.
  Scene::RegisterScene("MainMenu", [](Scene& s) { s.CreateGameObject("MainMenu"); });
  auto load = scene.LoadSceneAsync("MainMenu");
  EXPECT_FALSE(load->isDone);
  scene.RunFrame();
  EXPECT_FALSE(load->isDone);
  // After the first frame the load reports 0.9 and the old scene is still in place; the second
  // frame makes the change and sets isDone.
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_NE(scene.Find("WorldCamera"), nullptr);
  scene.RunFrame();
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ(scene.Find("WorldCamera"), nullptr);
  EXPECT_NE(scene.Find("MainMenu"), nullptr);
}

// Asks for a scene by name from inside a frame, and notes which scene was active just after.
struct SceneSwitcher : Component {
  std::string next;
  std::string* activeAfterAsking = nullptr;
  void Update() override {
    if (next.empty()) return;
    // The exchange empties the name as it is read, so the request is made once. The component is
    // still used on the next line, which works because the switch waits for the end of the frame.
    Scene::Current().LoadScene(std::exchange(next, {}));
    *activeAfterAsking = Scene::Current().activeSceneName();
  }
};

TEST(engine, NamedScenesSwitchAtTheEndOfTheFrame) {
  Harness h;
  Scene& scene = h.scene;
  SceneSwitcher* switcher = nullptr;
  // The function writes to a local of this test through a reference, so its registration must not
  // outlast the test.
  Scene::RegisterScene(
      "First", [&](Scene& s) { switcher = s.CreateGameObject("First")->AddComponent<SceneSwitcher>(); });
  Scene::RegisterScene("Second", [](Scene& s) { s.CreateGameObject("Second"); });
  // Asked for outside a frame, so the scene is there at once and the switcher is already set on
  // the next line.
  scene.LoadScene("First");
  ASSERT_NE(switcher, nullptr);
  EXPECT_EQ(scene.activeSceneName(), "First");

  // The rest of the frame still runs on the first scene.
  std::string activeAfterAsking;
  switcher->next = "Second";
  switcher->activeAfterAsking = &activeAfterAsking;
  // The switcher goes with its scene at the end of this frame, so the pointer must not be used
  // after this call.
  scene.RunFrame();
  EXPECT_EQ(activeAfterAsking, "First");
  EXPECT_EQ(scene.activeSceneName(), "Second");
  EXPECT_EQ(scene.Find("First"), nullptr);
  EXPECT_NE(scene.Find("Second"), nullptr);

  // A name no longer registered leaves the scene as it is and says so.
  Scene::UnregisterScene("First");
  std::vector<std::string> errors;
  const int hook = Log::AddHook([&](LogLevel level, std::string_view message, std::string_view) {
    if (level == LogLevel::Error) errors.emplace_back(message);
  });
  scene.LoadScene("First");
  Log::RemoveHook(hook);
  EXPECT_EQ(scene.activeSceneName(), "Second");
  EXPECT_NE(scene.Find("Second"), nullptr);
  // Exactly one error, and it names the scene that was asked for.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("First"), std::string::npos);
  Scene::UnregisterScene("Second");
}

}  // namespace
}  // namespace tarnwick::engine
