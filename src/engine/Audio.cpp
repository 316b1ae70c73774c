/*
 * Passes playing, stopping and volume changes to the installed back end or, without one, appends
 * what would sound to a shared list. Each source keeps its own playing flag and start time, from
 * which the headless isPlaying works out whether the clip has run its length.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/Time.h"

namespace tarnwick::engine {
namespace {
// Not owned: whoever installs a back end keeps it alive until another or nullptr takes its place.
IAudioBackend* g_backend = nullptr;
std::vector<PlayedSound> g_played;
}  // namespace

IAudioBackend::~IAudioBackend() = default;

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  if (g_backend) g_backend->VolumeChanged(*this);
}

float AudioSource::effectiveVolume() const { return std::clamp(volume_, 0.0f, 1.0f); }

void AudioSource::Play() {
  playing_ = true;
  startTime_ = Time::timeAsDouble();
  if (g_backend) {
    g_backend->Play(*this);
    return;
  }
  if (clip.length > 0)
    Audio::Record(
        {clip.name, effectiveVolume(), transform().position(), loop, startTime_, gameObject().name()});
}

void AudioSource::Stop() {
  playing_ = false;
  if (g_backend) g_backend->Stop(*this);
}

bool AudioSource::isPlaying() const {
  // The flag stays set when a clip runs out by itself, so a true flag still needs the checks
  // below.
  if (!playing_) return false;
  if (g_backend) return g_backend->IsPlaying(*this);
  if (clip.length <= 0) return false;
  // A 2-second clip started at scene time 10 counts as playing until just before 12.
  return loop || Time::timeAsDouble() - startTime_ < clip.length;
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
  if (playing_ && g_backend) g_backend->Stop(*this);
  playing_ = false;
}

void Audio::PlayClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume) {
  if (g_backend) {
    g_backend->PlayClipAtPoint(clip, position, volume);
    return;
  }
  if (clip.length > 0)
    Record({clip.name, std::clamp(volume, 0.0f, 1.0f), position, false, Time::timeAsDouble(), {}});
}

void Audio::SetBackend(IAudioBackend* backend) { g_backend = backend; }
IAudioBackend* Audio::backend() { return g_backend; }
const std::vector<PlayedSound>& Audio::played() { return g_played; }
void Audio::ClearPlayed() { g_played.clear(); }
void Audio::Record(PlayedSound sound) { g_played.push_back(std::move(sound)); }

}  // namespace tarnwick::engine
