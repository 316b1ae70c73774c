#pragma once
// The engine's audio played through SDL2_mixer. Clips are sound files named after the clip
// ("<folder>/<name>.ogg" or ".wav"). When no audio device opens the game runs silent: sources
// then report playing for their clip's length in scene time, as they do headless.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/Audio.h"

namespace tarnwick::engine::window {

class MixerAudio : public IAudioBackend {
 public:
  // Opens the default device (SDL_AUDIODRIVER chooses another).
  explicit MixerAudio(std::filesystem::path soundFolder);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool silent() const { return !open_; }
  // The clip's length from its file; 0 (missing, silent) when there is none or no device.
  float ClipLength(const std::string& name);

  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  void VolumeChanged(AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void PlayClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume) override;

 private:
  struct Chunk;
  Chunk* Load(const std::string& name);
  std::filesystem::path folder_;
  bool open_ = false;
  std::map<std::string, std::shared_ptr<Chunk>> chunks_;  // null for a missing clip
  std::map<const AudioSource*, int> channels_;
};

}  // namespace tarnwick::engine::window
