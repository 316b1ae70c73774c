/*
 * Gives the world's own answers where nothing overrides them: messages go to the log and questions
 * are declined at once.
 */
#include "scene/WorldEvents.h"

#include "engine/Log.h"
#include "model/Global.h"

namespace tarnwick::vardo {

void WorldEvents::MessageRequested(const std::string& text, float /*seconds*/) { engine::Log::Info(text); }

void WorldEvents::YesNoAsked(const std::string& /*message*/, std::function<void()> /*yes*/,
                             std::function<void()> no) {
  // Calling an empty std::function throws, so it is tested first.
  if (no) no();
}

void WorldEvents::ErrorReportAsked(const std::string& /*message*/) { Global::DontCallVardoAPI(); }

void WorldEvents::CrashSavedNotice(const std::string& message) { MessageRequested(message, 5.0f); }

}  // namespace tarnwick::vardo
