/*
 * Plays sounds through SDL_mixer from files found by clip name in one folder. Loading fills a
 * cache by name, and playing takes a free mixer channel and records it in a map from source to
 * channel, which stopping, volume changes and playing checks then look up. If the device fails to
 * open, loading yields null, so nothing plays and a source's playing state is worked out from the
 * clock instead.
 */
#include "engine/window/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"

namespace tarnwick::engine::window {

struct MixerAudio::Chunk {
  Mix_Chunk* chunk = nullptr;
  float seconds = 0;
  ~Chunk() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 32;

// Scales 0..1 to the mixer's 0..128: 0.5 gives 64, 1.7 is clamped to 128. A negative must not get
// through, as Mix_Volume takes it as a query.
int MixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// A clip name is a file name in the sound folder, never a path out of it.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast keeps UTF-8 bytes above 0x7F from counting as negative, and so as control characters.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

MixerAudio::MixerAudio(std::filesystem::path soundFolder) : folder_(std::move(soundFolder)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: no device, the game is silent (") + SDL_GetError() + ")");
    return;
  }
  // A buffer of 1024 frames at 44100 Hz adds about 23 ms of delay.
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warning(std::string("audio: no device, the game is silent (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

MixerAudio::~MixerAudio() {
  if (Audio::backend() == this) Audio::SetBackend(nullptr);
  if (!open_) return;
  Mix_HaltChannel(-1);
  // Chunks are freed while the mixer is still open, after every channel has stopped reading them.
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudio::Chunk* MixerAudio::Load(const std::string& name) {
  if (!open_) return nullptr;
  auto found = chunks_.find(name);
  if (found != chunks_.end()) return found->second.get();
  std::shared_ptr<Chunk> loaded;
  if (PlainName(name))
    for (const char* extension : {".ogg", ".wav"}) {
      const auto file = folder_ / (name + extension);
      std::error_code ec;
      if (!std::filesystem::is_regular_file(file, ec)) continue;
      if (Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str())) {
        int frequency = kFrequency, channels = 2;
        Uint16 format = MIX_DEFAULT_FORMAT;
        // Loading converts samples to the device's format, so the length is reckoned in that:
        // 16-bit stereo has 4 bytes a frame, and 352800 bytes at 44100 Hz last 2 seconds.
        Mix_QuerySpec(&frequency, &format, &channels);
        const int bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
        loaded = std::make_shared<Chunk>();
        loaded->chunk = chunk;
        loaded->seconds = static_cast<float>(chunk->alen) / static_cast<float>(bytesPerFrame * frequency);
        break;
      }
      Log::Warning("audio: cannot read " + file.string() + ": " + Mix_GetError());
    }
  chunks_[name] = loaded;  // a missing clip is looked up once
  return loaded.get();
}

float MixerAudio::ClipLength(const std::string& name) {
  const Chunk* chunk = Load(name);
  return chunk ? chunk->seconds : 0.0f;
}

void MixerAudio::Play(AudioSource& source) {
  // Stopping first keeps a source to one channel, and silences it even if the new clip is missing.
  Stop(source);
  Chunk* chunk = Load(source.clip.name);
  if (!chunk) return;
  const int channel = Mix_PlayChannel(-1, chunk->chunk, source.loop ? -1 : 0);
  if (channel < 0) return;  // every channel busy: this one is dropped
  // A channel reused for another sound belongs to that one now.
  std::erase_if(channels_, [channel](const auto& entry) { return entry.second == channel; });
  // Set on each play, since a channel keeps the volume of its previous sound.
  Mix_Volume(channel, MixerVolume(source.effectiveVolume()));
  channels_[&source] = channel;
}

void MixerAudio::Stop(AudioSource& source) {
  auto it = channels_.find(&source);
  if (it == channels_.end()) return;
  if (open_) Mix_HaltChannel(it->second);
  channels_.erase(it);
}

void MixerAudio::VolumeChanged(AudioSource& source) {
  auto it = channels_.find(&source);
  if (it != channels_.end()) Mix_Volume(it->second, MixerVolume(source.effectiveVolume()));
}

bool MixerAudio::IsPlaying(const AudioSource& source) const {
  if (!open_) {
    if (source.clip.length <= 0) return false;
    // A 2-second clip started at 10 counts as playing until 12.
    return source.loop || Time::timeAsDouble() - source.startTime() < source.clip.length;
  }
  auto it = channels_.find(&source);
  // An entry outlives its sound, so the mixer is asked too.
  return it != channels_.end() && Mix_Playing(it->second);
}

void MixerAudio::PlayClipAtPoint(const AudioClip& clip, const glm::vec3& /*position*/, float volume) {
  // The map is seen from above: every point is about as near, so no panning or falloff.
  Chunk* chunk = Load(clip.name);
  if (!chunk) return;
  const int channel = Mix_PlayChannel(-1, chunk->chunk, 0);
  if (channel < 0) return;
  // Without this, stopping the channel's former source would cut this sound.
  std::erase_if(channels_, [channel](const auto& entry) { return entry.second == channel; });
  Mix_Volume(channel, MixerVolume(volume));
}

}  // namespace tarnwick::engine::window
