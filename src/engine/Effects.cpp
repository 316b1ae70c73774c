#include "engine/Effects.h"

#include "engine/Time.h"

namespace tarnwick::engine {

int Animator::StringToHash(std::string_view name) {
  // FNV-1a: stable across runs and builds, as parameter ids must be.
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

bool Animator::GetBool(int id) const {
  auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

bool Animation::Play(std::string_view clip) {
  auto it = clips.find(clip);
  if (it == clips.end()) return false;
  current_ = it->first;
  length_ = it->second;
  start_ = Time::timeAsDouble();
  return true;
}

void Animation::Stop() { current_.clear(); }

bool Animation::isPlaying() const { return !current_.empty() && Time::timeAsDouble() - start_ < length_; }

bool Animation::IsPlaying(std::string_view clip) const { return isPlaying() && current_ == clip; }

void ParticleSystem::Play() {
  emitting_ = true;
  cleared_ = false;
  start_ = Time::timeAsDouble();
}

void ParticleSystem::Stop() {
  if (!isEmitting()) return;
  emitting_ = false;
  stoppedAt_ = Time::timeAsDouble();
}

void ParticleSystem::Clear() {
  // While emitting new particles keep coming, so the effect still plays.
  if (!isEmitting()) cleared_ = true;
}

bool ParticleSystem::isEmitting() const {
  if (!emitting_) return false;
  return loop || Time::timeAsDouble() - start_ < duration;
}

bool ParticleSystem::isPlaying() const {
  if (cleared_) return false;
  if (isEmitting()) return true;
  // Emission over (stopped, or its duration ran out): the last particles fade for their lifetime.
  const double ended = emitting_ ? start_ + duration : stoppedAt_;
  return Time::timeAsDouble() - ended < startLifetime;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

}  // namespace tarnwick::engine
