#pragma once
// Resumable tasks: C++20 coroutines that wait by frames, scene seconds, predicates, the end of the
// frame or another task. The scene's scheduler resumes them; a task dies with its owner.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Time.h"

namespace tarnwick::engine {

class TaskScheduler;
struct TaskEntry;
using TaskId = uint64_t;

enum class TaskWait { None, Frames, Seconds, Until, EndOfFrame };

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    TaskEntry* entry = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool valid() const { return static_cast<bool>(handle_); }

  // `co_await child` runs the child at once and resumes here when it has finished;
  // an exception the child did not catch comes out of the co_await.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;
  };
  ChildAwaiter operator co_await() const& noexcept { return {handle_}; }
  ChildAwaiter operator co_await() const&& noexcept { return {handle_}; }

 private:
  friend class TaskScheduler;
  explicit Task(Handle handle) : handle_(handle) {}
  Handle release() { return std::exchange(handle_, {}); }
  Handle handle_;
};

// The awaitables. Each records what the innermost running task waits for.
struct WaitAwaiter {
  TaskWait kind;
  double amount = 0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

// Resumes in the next frame's task pass.
inline WaitAwaiter NextFrame() { return {TaskWait::Frames, 1, {}}; }
// Resumes in the task pass of the n-th frame from now (n below 1 counts as 1).
inline WaitAwaiter WaitFrames(int frames) { return {TaskWait::Frames, frames < 1 ? 1.0 : frames, {}}; }
// Resumes in the first task pass at which `seconds` of scene time have passed since the wait began.
inline WaitAwaiter WaitSeconds(double seconds) { return {TaskWait::Seconds, seconds, {}}; }
// Checked in each later frame's task pass; resumes once the predicate holds.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {TaskWait::Until, 0, std::move(predicate)};
}
// Resumes after the frame's tasks, before deferred destruction, of this frame (or the next one
// when already at the end of the frame).
inline WaitAwaiter WaitForEndOfFrame() { return {TaskWait::EndOfFrame, 0, {}}; }

// Goes on at once while the current frame's work has taken less than `seconds` of real time,
// else resumes in the next frame's task pass: a long job runs in batches bounded by time, so the
// frames in between are still drawn without each small step paying for a whole frame.
struct BudgetAwaiter {
  double seconds;
  bool await_ready() const noexcept { return Time::realtimeSinceFrameStart() < seconds; }
  void await_suspend(Task::Handle h) { WaitAwaiter{TaskWait::Frames, 1, {}}.await_suspend(h); }
  void await_resume() const noexcept {}
};
inline BudgetAwaiter NextFrameIfBusy(double seconds) { return {seconds}; }

// One running task chain: the root coroutine, the innermost one to resume and what it waits for.
struct TaskEntry {
  TaskId id = 0;
  Task::Handle root;
  std::coroutine_handle<> resumePoint;
  TaskWait wait = TaskWait::None;
  int64_t frame = 0;  // frame after which a frame wait ends, or of an end-of-frame wait
  double untilTime = 0;
  std::function<bool()> predicate;
  const void* owner = nullptr;
  std::weak_ptr<void> ownerLife;
  bool running = false;
  bool killed = false;
  TaskScheduler* scheduler = nullptr;
};

// Keeps the tasks of a scene and resumes them in the two task passes of the frame.
class TaskScheduler {
 public:
  TaskScheduler() = default;
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  ~TaskScheduler();

  // Runs the task now until its first wait. Owner null: the task lives until it ends.
  TaskId Start(Task task, const void* owner, std::weak_ptr<void> ownerLife);
  void Stop(TaskId id);
  void StopOwnedBy(const void* owner);
  bool IsRunning(TaskId id) const;
  size_t Count() const;

  void ResumeFrameTasks();
  void ResumeEndOfFrameTasks();
  bool inEndOfFrame() const { return inEndOfFrame_; }

 private:
  void Resume(TaskEntry& entry);
  void Kill(TaskEntry& entry);
  void Compact();
  template <typename Ready>
  void Pass(Ready ready);

  std::vector<std::unique_ptr<TaskEntry>> entries_;
  TaskId nextId_ = 1;
  int passDepth_ = 0;
  bool inEndOfFrame_ = false;
};

}  // namespace tarnwick::engine
