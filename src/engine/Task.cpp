/*
 * Runs coroutine chains for the scheduler: Start takes over a task's root handle and runs it to
 * its first wait, and the two frame passes later resume whichever entries are due. A TaskEntry is
 * shared by the whole chain; awaiting a child moves its resume point inward, and finishing the
 * child moves it back out. Each wait writes its condition into that entry, which a pass then
 * tests. Killing destroys the root frame, at once or as soon as the running code suspends, and
 * emptied entries are erased after the outermost pass.
 */
#include "engine/Task.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"

namespace tarnwick::engine {

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

// A finished child hands control straight to the parent that awaited it. A root has no
// continuation, so the no-op handle returns control to Resume, which then sees the root as done.
std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& promise = h.promise();
  if (promise.continuation) {
    if (promise.entry) promise.entry->resumePoint = promise.continuation;
    return promise.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Task::ChildAwaiter::await_suspend(Handle parent) noexcept {
  auto& promise = child.promise();
  // The child borrows the parent's entry, so a wait at any depth lands in the one entry the
  // scheduler checks.
  promise.entry = parent.promise().entry;
  promise.continuation = parent;
  if (promise.entry) promise.entry->resumePoint = child;
  return child;
}

void Task::ChildAwaiter::await_resume() const {
  // Rethrown inside the parent at its co_await. If no level catches it, it climbs to the root's
  // promise, where Resume logs it.
  if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

void WaitAwaiter::await_suspend(Task::Handle h) {
  TaskEntry* entry = h.promise().entry;
  if (!entry) throw std::logic_error("a task waited outside the scheduler");
  entry->resumePoint = h;
  entry->wait = kind;
  const int64_t frame = Time::frameCount();
  switch (kind) {
    case TaskWait::Frames:
      entry->frame = frame + static_cast<int64_t>(amount);
      break;
    case TaskWait::Seconds:
      entry->untilTime = Time::timeAsDouble() + amount;
      break;
    case TaskWait::Until:
      // The predicate is first tried in the next frame, even if it already holds now.
      entry->frame = frame + 1;
      entry->predicate = std::move(predicate);
      break;
    case TaskWait::EndOfFrame:
      // A wait begun during frame 10's ordinary work ends in frame 10's end pass; one begun inside
      // that pass gets frame 11.
      entry->frame = frame + (entry->scheduler && entry->scheduler->inEndOfFrame() ? 1 : 0);
      break;
    case TaskWait::None:
      break;
  }
}

TaskScheduler::~TaskScheduler() {
  // By index: a task's locals may start or stop tasks as they go.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->root) std::exchange(entries_[i]->root, {}).destroy();
}

TaskId TaskScheduler::Start(Task task, const void* owner, std::weak_ptr<void> ownerLife) {
  Task::Handle root = task.release();
  // An empty task yields 0, which is never a real id because ids start at 1.
  if (!root) return 0;
  auto entry = std::make_unique<TaskEntry>();
  entry->id = nextId_++;
  entry->root = root;
  entry->resumePoint = root;
  entry->owner = owner;
  entry->ownerLife = std::move(ownerLife);
  entry->scheduler = this;
  root.promise().entry = entry.get();
  TaskEntry& started = *entry;
  const TaskId id = entry->id;
  entries_.push_back(std::move(entry));
  // The entry is stored before the first run, so the task can already be found by id. It may
  // finish in here, in which case the returned id is no longer running.
  Resume(started);
  return id;
}

void TaskScheduler::Resume(TaskEntry& entry) {
  // The old wait is cleared first because the coroutine writes its next one while it runs; None
  // still standing afterwards means no known wait was recorded.
  entry.running = true;
  entry.wait = TaskWait::None;
  entry.predicate = nullptr;
  entry.resumePoint.resume();
  entry.running = false;
  if (entry.root.done()) {
    if (entry.root.promise().error)
      Log::Exception("Uncaught exception in a task: " + DescribeException(entry.root.promise().error));
    Kill(entry);
  } else if (entry.killed) {
    Kill(entry);
  } else if (entry.wait == TaskWait::None) {
    // Suspended on something the scheduler does not know: treat it as a frame wait.
    Log::Error("A task waited on an unknown awaitable; resuming it next frame");
    entry.wait = TaskWait::Frames;
    entry.frame = Time::frameCount() + 1;
  }
}

// A running coroutine's frame can't be destroyed under it, so a task that stops itself is only
// flagged here and Resume calls Kill again once it has suspended. The handle is emptied before the
// destroy, so destructors that come back here find nothing left to destroy.
void TaskScheduler::Kill(TaskEntry& entry) {
  entry.killed = true;
  if (entry.running || !entry.root) return;
  std::exchange(entry.root, {}).destroy();
}

void TaskScheduler::Stop(TaskId id) {
  for (auto& entry : entries_)
    if (entry->id == id && entry->root) Kill(*entry);
}

void TaskScheduler::StopOwnedBy(const void* owner) {
  if (!owner) return;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->owner == owner && entries_[i]->root) Kill(*entries_[i]);
}

bool TaskScheduler::IsRunning(TaskId id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const auto& e) { return e->id == id && e->root && !e->killed; });
}

size_t TaskScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->root && !e->killed; });
}

template <typename Ready>
void TaskScheduler::Pass(Ready ready) {
  ++passDepth_;
  // Tasks started during the pass wait for their own conditions; they are not visited now.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    // Starting a task may reallocate the vector, but each entry is its own heap object, so this
    // reference stays valid.
    TaskEntry& entry = *entries_[i];
    if (!entry.root || entry.killed || entry.running) continue;
    if (entry.owner && entry.ownerLife.expired()) {
      Kill(entry);
      continue;
    }
    bool due = false;
    try {
      due = ready(entry);
    } catch (...) {
      Log::Exception("Uncaught exception in a task's wait condition: " +
                     DescribeException(std::current_exception()));
      Kill(entry);
      continue;
    }
    if (due) Resume(entry);
  }
  // Only the outermost pass erases entries; a nested one would shift the indices the outer loop is
  // using.
  if (--passDepth_ == 0) Compact();
}

void TaskScheduler::ResumeFrameTasks() {
  const int64_t frame = Time::frameCount();
  const double now = Time::timeAsDouble();
  Pass([&](TaskEntry& e) {
    switch (e.wait) {
      case TaskWait::Frames:
        return frame >= e.frame;
      // A hair of tolerance so 60 steps of 1/30 s count as 2 s.
      case TaskWait::Seconds:
        return now >= e.untilTime - 1e-9;
      case TaskWait::Until:
        return frame >= e.frame && e.predicate && e.predicate();
      default:
        return false;
    }
  });
}

void TaskScheduler::ResumeEndOfFrameTasks() {
  const int64_t frame = Time::frameCount();
  inEndOfFrame_ = true;
  Pass([&](TaskEntry& e) { return e.wait == TaskWait::EndOfFrame && frame >= e.frame; });
  inEndOfFrame_ = false;
}

void TaskScheduler::Compact() {
  std::erase_if(entries_, [](const auto& e) { return !e->root && !e->running; });
}

}  // namespace tarnwick::engine
