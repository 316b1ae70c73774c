// An error that escapes a frame while the game runs: the engine has caught and logged it; the
// world stops its own work, saves the game and asks the user about the error report, instead of
// playing on over a state the error may have left half changed.
#include <memory>
#include <thread>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "model/Global.h"
#include "scene/HexWorld.h"
#include "scene/WorldSources.h"

namespace tarnwick::vardo {

void HexWorld::WatchForCrashes() {
  if (crashWatch_ >= 0) return;
  const std::thread::id mainThread = std::this_thread::get_id();
  crashWatch_ = engine::Log::AddHook(
      [this, mainThread](engine::LogLevel level, std::string_view message, std::string_view stackTrace) {
        // Only what this scene's frame threw: other threads and other scenes have their own ends.
        if (level != engine::LogLevel::Exception || std::this_thread::get_id() != mainThread) return;
        if (!gameObject().scene().inFrame()) return;
        GameCrashed(std::string(message), std::string(stackTrace));
      });
}

void HexWorld::StopWatchingForCrashes() {
  if (crashWatch_ < 0) return;
  engine::Log::RemoveHook(crashWatch_);
  crashWatch_ = -1;
}

void HexWorld::GameCrashed(const std::string& what, const std::string& stackTrace) {
  if (bGameCrashed || !isInitialized) return;
  bGameCrashed = true;
  Session().gameCrashed = true;
  Global::WriteLog("HexWorld.Update : " + what);
  auto report = std::make_unique<ErrorLogAPI>();
  report->message = what;
  report->stackTrace = stackTrace;
  report->platform = engine::Application::platform();
  report->method = "Update";
  report->className = "HexWorld";
  // The program's version: the engine's own is never set by the game.
  report->version = Global::ApplicationVersion();
  if (GameWriters* writers = Sources().writers) report->savedGame = writers->WriteCrashSave(*this);
  Global::errorLog = std::move(report);
  const std::string question = translationManager.GetTranslation("GameCrashed")
                                   .value_or("The game stopped after an error. Send the report to the developers ?");
  if (events)
    events->ErrorReportAsked(question);
  else
    Global::DontCallVardoAPI();
}

}  // namespace tarnwick::vardo
