/*
 * Collects work from any thread in one locked queue and runs it on the main thread at the start of
 * each frame. Push chooses between the shared queue and the batch now running, and Drain takes the
 * whole queue at once and works through it. The first dispatcher to wake registers the frame, quit
 * and pause callbacks, and the same object must remove them when destroyed.
 */
#include "model/MainThreadDispatcher.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "model/Global.h"
#include "model/Utils.h"

namespace tarnwick::shared::utils {

std::mutex& MainThreadDispatcher::Lock() {
  // A function-local static is created on first use, so work can be queued before a dispatcher
  // exists, even during static initialisation.
  static std::mutex lock;
  return lock;
}

std::deque<MainThreadDispatcher::Entry>& MainThreadDispatcher::Queue() {
  static std::deque<Entry> queue;
  return queue;
}

void MainThreadDispatcher::Push(Entry entry) {
  // The pointer is thread-local and set only inside Drain, so this batch belongs to the calling
  // thread and needs no lock. Work that queues itself again on each run would keep the same drain
  // going.
  if (drainingBatch_) {
    drainingBatch_->push_back(std::move(entry));
    return;
  }
  std::lock_guard<std::mutex> guard(Lock());
  Queue().push_back(std::move(entry));
}

void MainThreadDispatcher::Enqueue(Action action) { Push({std::move(action), nullptr}); }

void MainThreadDispatcher::EnqueueTask(TaskFactory task) { Push({nullptr, std::move(task)}); }

size_t MainThreadDispatcher::Pending() {
  std::lock_guard<std::mutex> guard(Lock());
  return Queue().size();
}

void MainThreadDispatcher::Drain() {
  std::deque<Entry> batch;
  {
    std::lock_guard<std::mutex> guard(Lock());
    batch.swap(Queue());
  }
  // Saved and restored so that an action which itself calls Drain hands the outer batch back
  // afterwards.
  std::deque<Entry>* outer = drainingBatch_;
  drainingBatch_ = &batch;
  // The batch may grow while it runs, so it is walked by index.
  for (size_t i = 0; i < batch.size(); ++i) {
    // Moved out so the callable and its captures are released at the end of this pass, not with
    // the whole batch.
    Entry e = std::move(batch[i]);
    // A failing action ends only itself; the rest of the batch still runs.
    try {
      if (e.action) e.action();
      if (e.task) StartCoroutine(e.task());
    } catch (const std::exception& ex) {
      engine::Log::Exception(Utils::GetExceptionMessage(ex));
    } catch (...) {
      engine::Log::Exception("MainThreadDispatcher: an action failed");
    }
  }
  drainingBatch_ = outer;
}

void MainThreadDispatcher::Awake() {
  if (instance_) return;  // a second dispatcher does not replace the live one
  instance_ = this;
  scene().DontDestroyOnLoad(&gameObject());
  frameHook_ = scene().AddFrameStartHook([this] { Drain(); });
  quitListener_ = engine::Application::onQuit().AddListener([this] { OnApplicationQuit(); });
  pauseListener_ =
      engine::Application::onPause().AddListener([this](bool paused) { OnApplicationPause(paused); });
}

void MainThreadDispatcher::OnDestroy() {
  // A dispatcher that Awake turned away registered nothing, so it must not clear the live one.
  if (instance_ != this) return;
  scene().RemoveFrameStartHook(frameHook_);
  engine::Application::onQuit().RemoveListener(quitListener_);
  engine::Application::onPause().RemoveListener(pauseListener_);
  instance_ = nullptr;
}

void MainThreadDispatcher::OnApplicationQuit() {
  // An empty std::function throws when called, so each hook is tested first. The clients
  // disconnect before the server stops.
  if (network.disconnectChatClient) network.disconnectChatClient();
  if (network.disconnectClient) network.disconnectClient();
  if (network.stopServer) network.stopServer();
}

void MainThreadDispatcher::OnApplicationPause(bool paused) {
  using vardo::Session;
  if (Session().netGameLocation == net::NetGameLocationEnum::Standalone) return;
  if (network.sendPlayerStatus)
    network.sendPlayerStatus(paused ? game::PlayerStatusEnum::None : game::PlayerStatusEnum::Ready);
}

}  // namespace tarnwick::shared::utils
