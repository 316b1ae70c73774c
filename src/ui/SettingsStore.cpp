/*
 * Setters write to the session's world parameters first and save the game configuration second, so
 * a new value is already in force when the save reports failure. They use those parameters without
 * a check, so the session must hold them before a call.
 */
#include "ui/SettingsStore.h"

#include <algorithm>
#include <cmath>

#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "ui/SoundManager.h"

namespace tarnwick::shared::ui::settings {

using vardo::Global;
using vardo::Session;

std::optional<int> AntiAliasingStep(int samples) {
  const auto* at = std::find(kAntiAliasingSamples.begin(), kAntiAliasingSamples.end(), samples);
  if (at == kAntiAliasingSamples.end()) return std::nullopt;
  return static_cast<int>(at - kAntiAliasingSamples.begin());
}

bool SetMusicVolume(float value, SoundManager* soundManager) {
  Session().worldParam->musicVolume = value;
  // UpdateVolume reads the volume back from the world parameters, so the store above has to come
  // first.
  if (soundManager) soundManager->UpdateVolume();
  return Global::SaveGameConfig();
}

bool SetSoundVolume(float value) {
  Session().worldParam->soundVolume = value;
  return Global::SaveGameConfig();
}

bool SetAntiAliasing(float value) {
  // The fraction is dropped: 2.9 gives step 2, which stores 4 samples, and -0.5 gives step 0,
  // which passes the range check.
  const int step = static_cast<int>(std::trunc(value));
  if (step < 0 || step >= static_cast<int>(kAntiAliasingSamples.size())) return true;
  // The window takes the sample count when it is next opened, so the level asked is the one kept.
  Session().worldParam->antiAliasing = kAntiAliasingSamples[static_cast<size_t>(step)];
  return Global::SaveGameConfig();
}

}  // namespace tarnwick::shared::ui::settings
