#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "model/QualityAdaption.h"

using tarnwick::engine::Scene;
using tarnwick::shared::utils::MainThreadDispatcher;
using tarnwick::shared::utils::QualityAdaption;

namespace {

// Leaves no queued work behind for the next test.
struct QueueScope {
  ~QueueScope() {
    Scene scene;
    auto* d = scene.CreateGameObject("drain")->AddComponent<MainThreadDispatcher>();
    if (d == MainThreadDispatcher::Instance()) d->Drain();
  }
};

// A task keeps what it needs in its parameters: the factory's captures end with the call.
tarnwick::engine::Task TwoSteps(std::vector<std::string>* log) {
  log->push_back("step1");
  co_await tarnwick::engine::NextFrame();
  log->push_back("step2");
}

}  // namespace

TEST(model, DispatcherRunsEveryProducersActionsInOrder) {
  QueueScope cleanup;
  Scene scene;
  scene.CreateGameObject("dispatcher")->AddComponent<MainThreadDispatcher>();
  ASSERT_TRUE(MainThreadDispatcher::Exists());
  const int producers = 6, perProducer = 2000;
  std::vector<std::vector<int>> seen(producers);
  std::atomic<int> ranOffMain{0};
  const auto mainId = std::this_thread::get_id();
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < perProducer; ++i)
        MainThreadDispatcher::Enqueue([&, p, i] {
          if (std::this_thread::get_id() != mainId) ++ranOffMain;
          seen[static_cast<size_t>(p)].push_back(i);
        });
      ++finished;
    });
  // Frames keep running while the producers post.
  while (finished.load() < producers || MainThreadDispatcher::Pending() > 0) scene.RunFrame();
  for (auto& t : threads) t.join();
  EXPECT_EQ(ranOffMain.load(), 0);
  for (int p = 0; p < producers; ++p) {
    ASSERT_EQ(seen[static_cast<size_t>(p)].size(), static_cast<size_t>(perProducer));
    for (int i = 0; i < perProducer; ++i) ASSERT_EQ(seen[static_cast<size_t>(p)][static_cast<size_t>(i)], i);
  }
}

TEST(model, DispatcherFrameSemantics) {
  QueueScope cleanup;
  std::vector<std::string> log;
  // Queued before any dispatcher exists: it waits.
  MainThreadDispatcher::Enqueue([&] { log.push_back("early"); });
  Scene scene;
  scene.RunFrame();
  EXPECT_TRUE(log.empty());
  auto* first = scene.CreateGameObject("dispatcher")->AddComponent<MainThreadDispatcher>();
  auto* second = scene.CreateGameObject("another")->AddComponent<MainThreadDispatcher>();
  EXPECT_EQ(MainThreadDispatcher::Instance(), first);
  EXPECT_NE(second, first);
  MainThreadDispatcher::Enqueue([&] {
    log.push_back("a");
    // Queued by the main thread while the drain runs: the same drain, after what was queued.
    MainThreadDispatcher::Enqueue([&] {
      log.push_back("nested");
      MainThreadDispatcher::Enqueue([&] { log.push_back("nested twice"); });
    });
    // Queued by another thread meanwhile: the next frame.
    std::thread([&] { MainThreadDispatcher::Enqueue([&] { log.push_back("other thread"); }); }).join();
  });
  MainThreadDispatcher::Enqueue([] { throw std::runtime_error("broken action"); });
  MainThreadDispatcher::Enqueue([&] { log.push_back("b"); });
  scene.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"early", "a", "b", "nested", "nested twice"}));
  scene.RunFrame();
  EXPECT_EQ(log.back(), "other thread");

  // A queued task starts on the dispatcher and runs one step per frame.
  MainThreadDispatcher::EnqueueTask([&] { return TwoSteps(&log); });
  scene.RunFrame();
  EXPECT_EQ(log.back(), "step1");
  scene.RunFrame();
  EXPECT_EQ(log.back(), "step2");

  scene.DestroyImmediate(&first->gameObject());
  EXPECT_FALSE(MainThreadDispatcher::Exists());
}

TEST(model, DispatcherPauseAndQuitReachTheNetwork) {
  using tarnwick::shared::game::PlayerStatusEnum;
  using tarnwick::vardo::Session;
  std::vector<std::string> calls;
  MainThreadDispatcher::network.disconnectChatClient = [&] { calls.push_back("chat"); };
  MainThreadDispatcher::network.disconnectClient = [&] { calls.push_back("client"); };
  MainThreadDispatcher::network.stopServer = [&] { calls.push_back("server"); };
  MainThreadDispatcher::network.sendPlayerStatus = [&](PlayerStatusEnum s) {
    calls.push_back(std::string(ToString(s)));
  };
  Scene scene;
  auto* d = scene.CreateGameObject("dispatcher")->AddComponent<MainThreadDispatcher>();
  d->OnApplicationPause(true);  // a game on this device: nothing is sent
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  d->OnApplicationPause(true);
  d->OnApplicationPause(false);
  // Each hook knows whether its connection is up; the quit asks every one.
  d->OnApplicationQuit();
  EXPECT_EQ(calls, (std::vector<std::string>{"None", "Ready", "chat", "client", "server"}));
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  MainThreadDispatcher::network = {};
}

TEST(model, QualityAdaptionSequences) {
  using tarnwick::engine::QualitySettings;
  QualitySettings::SetNames({"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"});
  auto run = [](std::vector<float> averages) {
    QualityAdaption q;
    std::vector<int> levels;
    int intervals = 0;
    for (float fps : averages) {
      q.Measure(1.0f / fps);
      ++intervals;
      bool done = q.Decide();
      levels.push_back(QualitySettings::GetQualityLevel());
      if (done) break;
    }
    return std::make_tuple(intervals, q.stability, q.flickering, levels);
  };
  // On the thresholds the level stays; the fourth stable interval ends it.
  QualitySettings::SetQualityLevel(3);
  auto [n1, s1, f1, l1] = run({25, 40, 25, 40, 30, 30});
  EXPECT_EQ(n1, 4);
  EXPECT_EQ(s1, 4);
  EXPECT_EQ(l1, (std::vector<int>{3, 3, 3, 3}));
  // Down, up (flickering 2, goes on), down again (3): ends at once.
  QualitySettings::SetQualityLevel(3);
  auto [n2, s2, f2, l2] = run({10, 60, 10, 10});
  EXPECT_EQ(n2, 3);
  EXPECT_EQ(f2, 3);
  EXPECT_EQ(l2, (std::vector<int>{2, 3, 2}));

  // The running mean of the frame rates.
  QualityAdaption q;
  q.Measure(1.0f / 20);
  q.Measure(1.0f / 40);
  EXPECT_FLOAT_EQ(q.currentAverageFps, 30.0f);
  EXPECT_EQ(q.numberOfDataPoints, 2);
}

TEST(model, QualityAdaptionRemovesItselfOnTheSceneClock) {
  using tarnwick::engine::QualitySettings;
  QualitySettings::SetNames({"Low", "Medium", "High"});
  QualitySettings::SetQualityLevel(1);
  tarnwick::engine::Time::Reset();
  tarnwick::engine::Time::SetTargetFrameRate(30);  // 30 fps: inside the band, stable
  Scene scene;
  auto* obj = scene.CreateGameObject("quality");
  obj->AddComponent<QualityAdaption>();
  scene.RunFrames(30 * 35);
  EXPECT_NE(obj->GetComponent<QualityAdaption>(), nullptr);
  scene.RunFrames(30 * 10);
  EXPECT_EQ(obj->GetComponent<QualityAdaption>(), nullptr);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  tarnwick::engine::Time::Reset();
}
