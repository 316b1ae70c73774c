#pragma once
// The settings both settings pages change (volumes, anti-aliasing): each stores its value in the
// world parameters and writes the settings file at once.
#include <array>
#include <optional>

namespace tarnwick::shared::ui {

class SoundManager;

namespace settings {

// The anti-aliasing slider's steps 0 to 3, as sample counts.
inline constexpr std::array<int, 4> kAntiAliasingSamples{0, 2, 4, 8};
// The slider step of a stored sample count; none for a count no step gives.
std::optional<int> AntiAliasingStep(int samples);

// Each returns false when the settings file could not be written (the value is kept anyway).
// The music volume reaches the playing music at once through the scene's sound manager.
bool SetMusicVolume(float value, SoundManager* soundManager);
bool SetSoundVolume(float value);
// The whole part of the value picks the step; any other step changes nothing.
bool SetAntiAliasing(float value);

}  // namespace settings
}  // namespace tarnwick::shared::ui
