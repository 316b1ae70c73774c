#pragma once
// Animation and particle effects as the game drives them: state machines with bool parameters,
// clips played by name, and particle effects. Headless they only keep time: a clip plays for
// its length, an effect for its duration, both in scene time.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace tarnwick::engine {

class Camera;

// An animation state machine driven by named bool parameters.
class Animator : public Component {
 public:
  static int StringToHash(std::string_view name);
  void SetBool(int id, bool value) { bools_[id] = value; }
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  bool GetBool(int id) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

 private:
  std::map<int, bool> bools_;
};

// A key of a clip's motion: the local pose of the moved object at a time of the clip.
struct AnimationKey {
  float time = 0;                  // seconds from the clip's start
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};        // Euler angles in degrees
  float scale = 1.0f;
};

// How a clip moves an object: keys in time order, from the first to the clip's length. A looping
// motion starts again at its end and plays until another clip or Stop.
struct AnimationMotion {
  std::string target;  // the child (path below this object) that moves; empty: this object
  bool loop = false;
  std::vector<AnimationKey> keys;
};

// Plays clips by name; one at a time. A clip with a motion moves its target each frame between
// its keys, holds the last key once it has ended, and leaves the target at rest (no offset, no
// turn, scale 1) when a clip without motion plays or the animation stops.
// The scene's sleepers out of view: a component whose object shows nothing worth a frame while
// it stands out of the main camera's view leaves the frame's updates here, and comes back when
// the view moves, or at a look a few times a second for objects that move into view themselves.
class ViewCulling : public Component {
 public:
  // In the main camera's view, or near enough to come into it with a small move of the camera;
  // with no camera, everything is.
  static bool InView(const Transform& t);
  // Out of the frame's updates until its object is in view again; called from its Update.
  void Sleep(Component& component);
  void Remove(const Component* component);
  void Update() override;

 private:
  static constexpr int kFramesBetweenLooks = 10;
  struct View {
    const Camera* camera = nullptr;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float fieldOfView = 0, orthographicSize = 0;
    int width = 0, height = 0;
    bool operator==(const View&) const = default;
  };
  std::vector<ObjectRef<Component>> sleepers_;
  View view_;
  int frames_ = 0;
};

class Animation : public Component {
 public:
  std::map<std::string, float, std::less<>> clips;  // name -> length in seconds
  std::map<std::string, AnimationMotion, std::less<>> motions;
  // False, and nothing played, for a clip it does not have.
  bool Play(std::string_view clip);
  void Stop();
  bool isPlaying() const;
  bool IsPlaying(std::string_view clip) const;
  const std::string& clip() const { return current_; }
  // Set: while the animated object stands out of the main camera's view (with a margin), its pose
  // is left as it is and the animation costs the frame nothing; it takes up the clip at its
  // present time once the view or the object comes back over it.
  bool cullOutsideView = false;
  bool culled() const { return culled_; }

  void Update() override;
  // The pose of a motion at a time of its clip (looping motions wrap).
  static AnimationKey Sample(const AnimationMotion& motion, float length, float time);

 private:
  Transform* Target(const AnimationMotion& motion) const;
  void Rest(const std::string& clip);
  void Wake();
  ObjectRef<ViewCulling> culling_;
  bool culled_ = false;
  std::string current_;
  // The playing clip's motion and the object it moves, looked up when the clip starts rather
  // than every frame; found again when the motions or the object change.
  const AnimationMotion* motion_ = nullptr;
  size_t motionCount_ = 0;
  ObjectRef<GameObject> target_;
  double start_ = 0;
  float length_ = 0;
};

class ParticleSystem : public Component {
 public:
  float duration = 1;       // seconds of emission
  float startLifetime = 0;  // how long the last particles outlive the emission
  bool loop = false;
  bool playOnAwake = true;
  float startSize = 1;

  void Play();
  // Stops emitting; particles already out live on for their lifetime.
  void Stop();
  // Removes the particles at once.
  void Clear();
  bool isPlaying() const;  // emitting or with particles alive
  bool isStopped() const { return !isPlaying(); }
  bool isEmitting() const;

  void Awake() override;

 private:
  bool emitting_ = false;
  bool cleared_ = true;
  double start_ = 0;
  double stoppedAt_ = 0;
};

}  // namespace tarnwick::engine
