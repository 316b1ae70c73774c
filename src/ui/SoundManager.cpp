/*
 * Plays music through one source and each effect through a source of its own, with the pieces read
 * from a text table. A cross-fade is only set up by PlayMusic; Update then lowers the volume,
 * swaps the piece and raises the volume again, so the fade advances only as frames run. Effect
 * sources are remembered in tempSources, which is touched under _lockObject, and Update calls
 * CleanUp at intervals to destroy those that have finished.
 */
#include "ui/SoundManager.h"

#include <algorithm>
#include <sstream>

#include "engine/Paths.h"
#include "engine/PlatformRandom.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"

namespace tarnwick::shared::ui {

using vardo::Global;
using vardo::Session;

namespace {

// Each frame of a cross-fade moves the volume by the frame's seconds times this.
constexpr float kFadeRate = 0.1f;
// Fading out switches pieces once the music is this quiet.
constexpr float kSwitchVolume = 0.1f;

// Without world parameters the music counts as being at full volume.
float StoredMusicVolume() { return Session().worldParam ? Session().worldParam->musicVolume : 1.0f; }
float StoredEffectVolume() { return Session().worldParam ? Session().worldParam->soundVolume : 1.0f; }

}  // namespace

// Fields are split at whitespace: "world march 90 loop" gives a looping world piece of 90 seconds,
// and without the last word it plays once. Blank lines, # lines, unknown kinds and lines whose
// seconds are missing or not above zero are skipped without an error.
SoundTable ParseSoundTable(const std::string& text) {
  SoundTable table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, name, loop;
    float seconds = 0;
    if (!(fields >> kind >> name >> seconds) || seconds <= 0) continue;
    fields >> loop;
    Sound sound{name, {name, seconds}, loop == "loop"};
    if (kind == "menu")
      table.menuMusics.push_back(std::move(sound));
    else if (kind == "world")
      table.worldMusics.push_back(std::move(sound));
    else if (kind == "effect")
      table.sounds.push_back(std::move(sound));
  }
  return table;
}

// A missing resource gives empty lists, with which playing by name or at random does nothing.
SoundTable LoadSoundTable() {
  const auto text = engine::LoadTextResource("Sounds/Sounds.txt");
  return text ? ParseSoundTable(*text) : SoundTable{};
}

float SoundManager::ClampVolume(float volume) {
  if (!(volume > 0)) return 0;  // NaN too
  return std::min(volume, 1.0f);
}

void SoundManager::Awake() { instance = this; }

void SoundManager::Start() {
  // AddSoundManager has already set the source; the lookup serves a manager added without one.
  if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
  if (audioSource && Session().worldParam) audioSource->SetVolume(ClampVolume(StoredMusicVolume()));
  std::lock_guard lock(_lockObject);
  tempSources.clear();
}

void SoundManager::OnDestroy() {
  // Another manager may have taken over the instance in its Awake, and must not be cleared by this
  // one's end.
  if (instance == this) instance = nullptr;
}

void SoundManager::UpdateVolume() {
  if (!audioSource) return;
  const float volume = ClampVolume(StoredMusicVolume());
  if (!_inTransition) {
    audioSource->SetVolume(volume);
    return;
  }
  // A running cross-fade comes back to the new volume, and never stays above it meanwhile.
  _audioVolume = volume;
  if (audioSource->volume() > volume) audioSource->SetVolume(volume);
}

void SoundManager::PlayMusic(const std::string& name, bool fade) {
  const auto it = std::find_if(musics.begin(), musics.end(), [&](const Sound& s) { return s.name == name; });
  if (it != musics.end()) PlayMusic(*it, fade);
}

void SoundManager::Start(const Sound& snd) {
  audioSource->Stop();
  audioSource->clip = snd.file;
  audioSource->loop = snd.loop;
  audioSource->Play();
}

void SoundManager::PlayMusic(const Sound& snd, bool fade) {
  if (!audioSource) return;
  if (!fade) {
    Start(snd);
    return;
  }
  // A second cross-fade while one runs keeps the volume the first one comes back to, so the
  // music never ends quieter than it was set.
  if (!_inTransition) _audioVolume = ClampVolume(audioSource->volume());
  // The piece is copied because it starts in a later frame. A request made before the swap
  // replaces the waiting piece, and one made during the fade-in sends the volume down again from
  // where it stands.
  _nextMusic = snd;
  _fadeIn = false;
  _inTransition = true;
}

void SoundManager::PlayRandomMusic(bool fade) {
  if (musics.empty()) return;
  PlayMusic(musics[engine::PlatformRandom::Range(0, static_cast<int>(musics.size()))], fade);
}

// A null obj puts the source on the manager's own object. The volume is read once here, so a later
// change reaches only later effects. The returned pointer lasts until CleanUp finds the source no
// longer playing, so callers should not keep it beyond that.
engine::AudioSource* SoundManager::PlayEffect(const Sound& snd, engine::GameObject* obj) {
  engine::GameObject& on = obj ? *obj : gameObject();
  auto* source = on.AddComponent<engine::AudioSource>();
  source->clip = snd.file;
  source->SetVolume(ClampVolume(StoredEffectVolume()));
  source->Play();
  std::lock_guard lock(_lockObject);
  tempSources.emplace_back(source);
  return source;
}

engine::AudioSource* SoundManager::PlayEffect(const std::string& name) { return PlayEffect(name, nullptr); }

engine::AudioSource* SoundManager::PlayEffect(const std::string& name, engine::GameObject* obj) {
  const auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
  return it == sounds.end() ? nullptr : PlayEffect(*it, obj);
}

void SoundManager::StopEffect(const engine::AudioSource* src) {
  if (!src) return;
  std::lock_guard lock(_lockObject);
  // The pointer is only compared with the live sources, never followed, so one whose source is
  // already gone does no harm. A stopped source stays listed until the next CleanUp.
  for (const auto& ref : tempSources)
    if (engine::AudioSource* source = ref.get(); source == src) {
      if (source->isPlaying()) source->Stop();
      return;
    }
}

void SoundManager::CleanUp() {
  std::lock_guard lock(_lockObject);
  std::erase_if(tempSources, [this](const engine::ObjectRef<engine::AudioSource>& ref) {
    engine::AudioSource* source = ref.get();
    if (!source) return true;  // its object went first
    if (source->isPlaying()) return false;
    scene().Destroy(source);
    return true;
  });
}

void SoundManager::Update() {
  const float dt = engine::Time::deltaTime();
  if (audioSource && _inTransition) {
    // At 0.1 a second, music at 0.5 takes about 4 seconds to sink to 0.1, where the pieces swap,
    // and about 4 more to climb back.
    const float step = dt * kFadeRate;
    if (!_fadeIn) {
      audioSource->SetVolume(audioSource->volume() - step);
      if (audioSource->volume() <= kSwitchVolume) {
        if (_nextMusic) Start(*_nextMusic);
        _fadeIn = true;
      }
    } else {
      audioSource->SetVolume(audioSource->volume() + step);
      if (audioSource->volume() >= _audioVolume) {
        // The last step may overshoot, so the volume is set exactly.
        audioSource->SetVolume(_audioVolume);
        _inTransition = false;
      }
    }
  } else if (audioSource && playNextMusicAuto && !audioSource->isPlaying() && !musics.empty()) {
    // _nextMusic also remembers the piece last started here or by a fade, and its successor
    // follows, wrapping round: of three pieces, index 2 leads to 0. With none remembered, or one
    // not in the list, play begins at index 0.
    size_t next = 0;
    if (_nextMusic) {
      const auto it = std::find_if(musics.begin(), musics.end(),
                                   [&](const Sound& s) { return s.name == _nextMusic->name; });
      if (it != musics.end()) next = (static_cast<size_t>(it - musics.begin()) + 1) % musics.size();
    }
    _nextMusic = musics[next];
    Start(musics[next]);
  }
  _deltaTime += dt;
  if (_deltaTime >= _checkTime) {
    _deltaTime = 0;
    CleanUp();
  }
}

SoundManager* AddSoundManager(engine::Scene& scene, MusicSet set) {
  engine::GameObject* object = scene.CreateGameObject("SoundManager");
  auto* music = object->AddComponent<engine::AudioSource>();
  auto* manager = object->AddComponent<SoundManager>();
  manager->audioSource = music;
  SoundTable table = LoadSoundTable();
  // The set chooses only the music; the effects are the same for both.
  manager->musics = std::move(set == MusicSet::Menu ? table.menuMusics : table.worldMusics);
  manager->sounds = std::move(table.sounds);
  return manager;
}

}  // namespace tarnwick::shared::ui
