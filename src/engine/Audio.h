#pragma once
// Audio facade: sources on scene objects and one-shot clips at a point. A back end plays them;
// without one (headless) what would play is recorded for tests, and clips last their length in
// scene time. A clip without a length is missing and plays nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace tarnwick::engine {

struct AudioClip {
  std::string name;
  float length = 0;  // seconds; 0 for a missing clip
  bool operator==(const AudioClip&) const = default;
};

class AudioSource;

// What a back end implements; the window back end plays through the platform's mixer.
struct IAudioBackend {
  virtual ~IAudioBackend();
  virtual void Play(AudioSource& source) = 0;
  virtual void Stop(AudioSource& source) = 0;
  virtual void VolumeChanged(AudioSource& source) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void PlayClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume) = 0;
};

class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = false;
  bool playOnAwake = false;

  // Stored as given; the platform plays values above 1 at full volume.
  float volume() const { return volume_; }
  void SetVolume(float volume);
  float effectiveVolume() const;
  void Play();
  void Stop();
  bool isPlaying() const;
  // Scene time at which the current play began.
  double startTime() const { return startTime_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  float volume_ = 1;
  bool playing_ = false;
  double startTime_ = 0;
};

struct PlayedSound {
  std::string clip;
  float volume = 1;
  glm::vec3 position{0};
  bool loop = false;
  double time = 0;     // scene time
  std::string object;  // the source's object, empty for a clip at a point
};

class Audio {
 public:
  static void PlayClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume = 1);
  // nullptr: headless recording.
  static void SetBackend(IAudioBackend* backend);
  static IAudioBackend* backend();
  // Every play since the last clear, in order (headless only).
  static const std::vector<PlayedSound>& played();
  static void ClearPlayed();

 private:
  friend class AudioSource;
  static void Record(PlayedSound sound);
};

}  // namespace tarnwick::engine
