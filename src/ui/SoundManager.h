#pragma once
// The music and sound effects of a scene: one music source that plays the pieces in order and
// cross-fades between them, and a short-lived source per effect, cleaned up every 10 seconds.
// Sounds are found by name in the data's sound table; a name without an entry plays nothing.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace tarnwick::shared::ui {

struct Sound {
  std::string name;  // compared exactly
  engine::AudioClip file;
  bool loop = false;  // music only
};

// The pieces of the main menu and of the world, and the effects, as "Sounds/Sounds.txt" of the
// resources lists them (lines "kind name seconds [loop]", kind menu, world or effect).
struct SoundTable {
  std::vector<Sound> menuMusics, worldMusics, sounds;
};
SoundTable ParseSoundTable(const std::string& text);
SoundTable LoadSoundTable();

class SoundManager : public engine::Component {
 public:
  // The manager most recently woken.
  static inline SoundManager* instance = nullptr;
  // The audio platform's range; the music and effect volumes are kept inside it.
  static float ClampVolume(float volume);

  bool playNextMusicAuto = true;
  engine::AudioSource* audioSource = nullptr;  // the music
  std::vector<engine::ObjectRef<engine::AudioSource>> tempSources;
  std::vector<Sound> musics;
  std::vector<Sound> sounds;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The music source takes the stored music volume (the settings panels call it).
  void UpdateVolume();
  void PlayMusic(const std::string& name, bool fade);
  void PlayMusic(const Sound& snd, bool fade);
  void PlayRandomMusic(bool fade);
  // A new source for the effect on obj (the manager's own object when null), played once at the
  // stored effect volume; null when the name has no effect.
  engine::AudioSource* PlayEffect(const Sound& snd, engine::GameObject* obj);
  engine::AudioSource* PlayEffect(const std::string& name);
  engine::AudioSource* PlayEffect(const std::string& name, engine::GameObject* obj);
  void PlayUISound(const std::string& name) { PlayEffect(name); }
  void PlayButtonSound() { PlayEffect("Button"); }
  void PlayToggleSound() { PlayEffect("Toggle"); }
  // Stops an effect source of this manager that is playing; any other source is ignored.
  void StopEffect(const engine::AudioSource* src);

  bool _inTransition = false;
  float _audioVolume = 0;  // the volume a cross-fade comes back to
  std::optional<Sound> _nextMusic;
  bool _fadeIn = false;
  float _deltaTime = 0;
  float _checkTime = 10;

 private:
  void Start(const Sound& snd);
  void CleanUp();
  std::mutex _lockObject;
};

// Which pieces a scene's manager plays in turn.
enum class MusicSet { Menu, World };

// Adds a manager with the data's sounds and a music source of its own to the scene: the first
// piece of the set plays from the first frame, then the next, and so on.
SoundManager* AddSoundManager(engine::Scene& scene, MusicSet set);

}  // namespace tarnwick::shared::ui
