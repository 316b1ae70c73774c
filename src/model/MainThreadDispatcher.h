#pragma once
// A queue of actions posted from any thread and run on the main thread each frame.
#include <deque>
#include <functional>
#include <mutex>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "model/GameEnums.h"

namespace tarnwick::shared::utils {

// The one way other threads hand work to the main thread. The queue exists before any
// dispatcher object; the live dispatcher drains it at the start of every frame.
class MainThreadDispatcher : public engine::Component {
 public:
  using Action = std::function<void()>;
  using TaskFactory = std::function<engine::Task()>;

  static MainThreadDispatcher* Instance() { return instance_; }
  static bool Exists() { return instance_ != nullptr; }

  // Callable from any thread; runs on the main thread at a later frame, in order of arrival.
  static void Enqueue(Action action);
  // The task is started on the dispatcher at the next frame step. The factory is dropped once
  // called, so the task must hold what it needs in its own parameters, not in captures.
  static void EnqueueTask(TaskFactory task);

  // Runs what was queued before this call. The lock is held only to take the batch, never
  // while an action runs, so producers are not blocked by long actions; what other threads
  // queue meanwhile waits for the next frame, while what the running actions queue on this
  // thread joins the end of the batch and runs in the same drain.
  void Drain();
  // Actions waiting (for tests and diagnostics).
  static size_t Pending();

  // Network shutdown and presence, set by the network layer; each does nothing when its
  // connection is not up.
  struct NetworkHooks {
    std::function<void()> disconnectChatClient;
    // Ends the chat without anyone hearing of it (the world scene's start).
    std::function<void()> dropChatClient;
    std::function<void()> disconnectClient;
    std::function<void()> stopServer;
    // Sets the local network player's status and sends it to the server.
    std::function<void(game::PlayerStatusEnum)> sendPlayerStatus;
  };
  static inline NetworkHooks network;

  void OnApplicationQuit();
  void OnApplicationPause(bool paused);

  void Awake() override;
  void OnDestroy() override;

 private:
  struct Entry {
    Action action;
    TaskFactory task;
  };
  static void Push(Entry entry);
  // The batch being drained on this thread, if any: work queued from inside a drain runs in it.
  static inline thread_local std::deque<Entry>* drainingBatch_ = nullptr;
  static std::mutex& Lock();
  static std::deque<Entry>& Queue();
  static inline MainThreadDispatcher* instance_ = nullptr;
  int frameHook_ = -1;
  engine::ListenerId quitListener_ = 0;
  engine::ListenerId pauseListener_ = 0;
};

}  // namespace tarnwick::shared::utils
