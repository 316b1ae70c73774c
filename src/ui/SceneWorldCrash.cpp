// The questions of a game stopped by an error: send the error report or not, then the notice that
// the game was saved, whose OK leaves the game.
#include "model/Global.h"
#include "ui/SceneWorldUi.h"

namespace tarnwick::shared::ui {

using vardo::Global;

void SceneWorldUi::ErrorReportAsked(const std::string& message) {
  inputBoxHelper->Show(
      message, false, UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", Global::GameStateEnum::World, "",
      nullptr, nullptr, [] { Global::CallVardoAPIErrorLog(); }, [] { Global::DontCallVardoAPI(); });
}

void SceneWorldUi::CrashSavedNotice(const std::string& message) {
  inputBoxHelper->Show(
      message, false, UIInputBoxHelper::InputBoxTypeEnum::Ok, "", Global::GameStateEnum::World, "",
      [this] { QuitGame(); }, nullptr, nullptr, nullptr);
}

}  // namespace tarnwick::shared::ui
