/*
 * Plays clip animations, rests those outside the camera's view and works out how long particle
 * effects last, all from scene time. Animation::Play chooses a clip and poses its target at once,
 * and Update poses it again on later frames. Update takes itself off the scene's update list when
 * nothing plays, when a finished clip holds its pose, or when it hands the component to
 * ViewCulling, which wakes it once it is in view. Poses follow from the time since the start, so a
 * woken clip continues where it would have been had it never slept.
 */
#include "engine/Effects.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace tarnwick::engine {

bool ViewCulling::InView(const Transform& t) {
  const Camera* camera = Camera::main();
  if (!camera) return true;
  const glm::vec3 p = camera->WorldToScreenPoint(t.position());
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A point must lie in front of the camera and within a quarter screen of its edges: at a width
  // of 800, x may run from -200 to 1000. The margin lets objects wake shortly before they show.
  return p.z > 0 && p.x > -0.25f * w && p.x < 1.25f * w && p.y > -0.25f * h && p.y < 1.25f * h;
}

void ViewCulling::Sleep(Component& component) {
  if (std::find(sleepers_.begin(), sleepers_.end(), &component) == sleepers_.end())
    sleepers_.emplace_back(&component);
  scene().SleepUpdates(&component);
}

void ViewCulling::Remove(const Component* component) {
  std::erase_if(sleepers_, [component](const ObjectRef<Component>& c) { return c.get() == component; });
}

void ViewCulling::Update() {
  if (sleepers_.empty()) return;
  View view;
  if (const Camera* camera = Camera::main())
    view = {camera, camera->transform().position(), camera->transform().rotation(), camera->fieldOfView,
            camera->orthographicSize, Screen::width(), Screen::height()};
  const bool moved = !(view == view_);
  view_ = view;
  // A moved camera is acted on at once. With a still one the sleepers are looked at only every
  // kFramesBetweenLooks frames, since they may also come into view by moving themselves.
  if (!moved && ++frames_ % kFramesBetweenLooks != 0) return;
  std::vector<Component*> woken;
  std::erase_if(sleepers_, [&](const ObjectRef<Component>& ref) {
    Component* c = ref.get();
    if (!c) return true;
    // An inactive component stays listed, so it can still be woken once it is active and in view.
    if (!c->isActiveAndEnabled() || !InView(c->transform())) return false;
    woken.push_back(c);
    return true;
  });
  // Waking waits until the filtering is over, so nothing it sets off can change the list while
  // erase_if walks it.
  for (Component* c : woken) scene().WakeUpdates(c);
}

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
  // An unknown name leaves the clip that is playing untouched.
  if (it == clips.end()) return false;
  // The motion of the clip that was playing lets go of its target first.
  if (!current_.empty()) Rest(current_);
  current_ = it->first;
  // Makes Update look up the motion and target of the new clip instead of using those of the old
  // one.
  motion_ = nullptr;
  length_ = it->second;
  start_ = Time::timeAsDouble();
  // Must come before Update, which may put the component back to sleep at once if it is out of
  // view; the other order would undo that.
  Wake();
  Update();
  return true;
}

void Animation::Stop() {
  if (!current_.empty()) Rest(current_);
  current_.clear();
  motion_ = nullptr;
}

void Animation::Wake() {
  if (culled_) {
    // Taken off the culling list too, or ViewCulling would keep an entry for a component that is
    // already awake.
    culled_ = false;
    if (ViewCulling* culling = culling_.get()) culling->Remove(this);
  }
  scene().WakeUpdates(this);
}

bool Animation::isPlaying() const {
  if (current_.empty()) return false;
  const auto motion = motions.find(current_);
  // A looping motion never ends by itself; a clip without a motion still counts as playing for its
  // length.
  if (motion != motions.end() && motion->second.loop) return true;
  return Time::timeAsDouble() - start_ < length_;
}

bool Animation::IsPlaying(std::string_view clip) const { return isPlaying() && current_ == clip; }

Transform* Animation::Target(const AnimationMotion& motion) const {
  return motion.target.empty() ? &transform() : transform().Find(motion.target);
}

void Animation::Rest(const std::string& clip) {
  const auto motion = motions.find(clip);
  if (motion == motions.end()) return;
  if (Transform* t = Target(motion->second)) {
    // Sampled poses replace the local transform rather than add to it, so letting go means
    // returning to zero offset, no rotation and scale 1.
    t->SetLocalPosition(glm::vec3(0.0f));
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    t->SetLocalScale(1.0f);
  }
}

// Keys must be in ascending order of time; before the first and after the last, the nearest key
// holds. With keys at 0 and 1 in a looping clip of length 2, time 2.5 wraps to 0.5 and gives an
// even mix of both.
AnimationKey Animation::Sample(const AnimationMotion& motion, float length, float time) {
  const auto& keys = motion.keys;
  if (keys.empty()) return {};
  if (motion.loop && length > 0) time = std::fmod(std::max(0.0f, time), length);
  if (time <= keys.front().time) return keys.front();
  for (size_t i = 1; i < keys.size(); ++i) {
    const AnimationKey& a = keys[i - 1];
    const AnimationKey& b = keys[i];
    if (time > b.time) continue;
    const float f = b.time > a.time ? (time - a.time) / (b.time - a.time) : 1.0f;
    AnimationKey k;
    k.time = time;
    k.position = glm::mix(a.position, b.position, f);
    // Mixed number by number and turned into a quaternion only in Update, so halfway from 350 to
    // 10 is 180, not 0.
    k.rotation = glm::mix(a.rotation, b.rotation, f);
    k.scale = a.scale + (b.scale - a.scale) * f;
    return k;
  }
  return keys.back();
}

void Animation::Update() {
  // Nothing playing: nothing to do until the next Play.
  if (current_.empty()) {
    scene().SleepUpdates(this);
    return;
  }
  // The lookup is kept between frames and repeated after a Play, when the number of motions
  // changes or when the target is gone.
  if (!motion_ || motionCount_ != motions.size() || !target_) {
    const auto motion = motions.find(current_);
    motion_ = motion == motions.end() ? nullptr : &motion->second;
    motionCount_ = motions.size();
    Transform* found = motion_ ? Target(*motion_) : nullptr;
    target_ = found ? &found->gameObject() : nullptr;
  }
  // Stays awake here, so a motion or target added later is picked up on a following frame.
  if (!motion_ || !target_) return;
  Transform* t = &target_->transform();
  // Tests this component's own position, not that of the target it moves.
  if (cullOutsideView && !ViewCulling::InView(transform())) {
    if (!culling_) culling_ = &scene().OneOf<ViewCulling>("ViewCulling");
    culled_ = true;
    culling_->Sleep(*this);
    return;
  }
  culled_ = false;
  const float time = static_cast<float>(Time::timeAsDouble() - start_);
  const AnimationKey k = Sample(*motion_, length_, time);
  t->SetLocalPosition(k.position);
  t->SetLocalRotation(Euler(k.rotation));
  t->SetLocalScale(k.scale);
  // A clip that has ended holds its last pose: nothing changes until the next Play or Stop.
  if (!motion_->loop && (motion_->keys.empty() || time >= std::max(length_, motion_->keys.back().time))) {
    // Keys may run past the clip's length: with length 1 and a last key at 1.5, updates go on
    // until 1.5 so the final pose is reached.
    scene().SleepUpdates(this);
  }
}

void ParticleSystem::Play() {
  emitting_ = true;
  cleared_ = false;
  start_ = Time::timeAsDouble();
}

void ParticleSystem::Stop() {
  // Once the duration has run out, a late Stop changes nothing, so the fade is still counted from
  // the end of emission and not from this call.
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
  // An effect started at 10 with duration 2 and lifetime 1.5 plays until 13.5; stopped at 11, it
  // plays until 12.5.
  return Time::timeAsDouble() - ended < startLifetime;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

}  // namespace tarnwick::engine
