/*
 * Counts ticks from frame time, sends one translation request and runs timed tasks. Update feeds
 * Tick, which raises index; TestMe awaits its two helper tasks one after the other in each round,
 * so their log lines never interleave.
 */
#include "devtools/TestTasks.h"

#include <chrono>

#include "engine/Log.h"
#include "engine/Time.h"
#include "online/GoogleTranslation.h"

using tarnwick::engine::Log;
using tarnwick::engine::Task;

void TestTasks::Start() { timeleft = updateInterval; }

void TestTasks::Update() { Tick(tarnwick::engine::Time::deltaTime()); }

// The timer restarts from the full interval, so one call adds at most one tick: 0.25 s at an
// interval of 0.1 still counts one.
void TestTasks::Tick(float deltaTime) {
  timeleft -= deltaTime;
  if (timeleft <= 0) {
    timeleft = updateInterval;
    ++index;
  }
}

void TestTasks::TestTranslation() {
  using tarnwick::shared::net::googleapi::Translation;
  const auto reply = Translation::Translate("FR", "EN", "Comment vas-tu ?");
  // Stored before the checks, so a failed answer's status can be shown too.
  lastTranslationStatus = reply.status;
  if (reply.status != 200 || !reply.data || !reply.data->data) return;
  const auto& translations = reply.data->data->translations;
  if (!translations.empty()) Log::Info(translations.front().translatedText);
}

void TestTasks::OnFolderFailure(int, const std::string&) {}

void TestTasks::OnLinkFailure(int, const std::string& error) { Log::Info("Link Failure : " + error); }

Task TestTasks::TestMe() {
  Log::Info("TestMe");
  for (int t = 0; t < 10; ++t) {
    co_await DoWait(t);
    co_await DoSomeTasks(t);
  }
  Log::Info("End TestMe");
}

Task TestTasks::DoWait(int i) {
  using tarnwick::engine::WallClock;
  Log::Info("Before wait 5 seconds : " + std::to_string(i));
  auto noted = WallClock::Now();
  const auto end = noted + std::chrono::seconds(5);
  // The deadline is compared with WallClock rather than summed frame times, and each pass gives
  // way until the frame ends.
  while (noted < end) {
    noted = WallClock::Now();
    co_await tarnwick::engine::WaitForEndOfFrame();
  }
  Log::Info("After wait 5 seconds : " + std::to_string(i));
}

Task TestTasks::DoSomeTasks(int i) {
  Log::Info("Task Start " + std::to_string(i));
  co_await tarnwick::engine::WaitForEndOfFrame();
  Log::Info("Task End " + std::to_string(i));
}
