#pragma once
// The effects of a fight: weapons that fly from a unit to its target on a ballistic arc or
// homing in, the explosion where they land, and the small components effect templates carry
// (self-removal once their particles end, a spin, a sprite sheet). All run once per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Effects.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Task.h"
#include "model/GameRecords.h"

namespace tarnwick::vardo {

class Weapon;

// What both movers share: the explosion at the end of the flight, the wait for its particles,
// and the removal of the weapon's object afterwards.
class Mover : public engine::Component {
 public:
  std::string explosionTemplate;  // template path of the explosion played at the end
  std::string explosionSound;
  Weapon* weapon = nullptr;
  bool isLaunched = false;
  bool _isExploded = false;
  engine::ObjectRef<engine::GameObject> _explosion;
  std::vector<engine::ObjectRef<engine::ParticleSystem>> _particleExplosions;
  engine::ObjectRef<engine::GameObject> target;

  virtual void Launch(engine::GameObject* targetObject) = 0;

 protected:
  // The explosion at p: a copy of the template, its particles played, its sound.
  void Explode(glm::vec3 p);
  // While not launched and exploded: waits for the explosion's particles, then removes itself.
  void WaitForExplosion();
  // Every particle effect of the object and its children.
  std::vector<engine::ObjectRef<engine::ParticleSystem>> Trails() const;
  void HideBody(engine::MeshRenderer* body);
};

// Arrows, rocks and ground-to-ground missiles: a quadratic arc from 10 above the launcher over a
// control point whose height the launch angle sets, to the target's present position.
class MissileSolSol : public Mover {
 public:
  engine::MeshRenderer* missileRenderer = nullptr;
  float speed = 1.5f;  // seconds for the curve parameter to reach 1
  float angle = 45;    // degrees
  glm::vec3 _startPos{0}, _centerPos{0};
  float _startTime = 0;
  std::vector<engine::ObjectRef<engine::ParticleSystem>> _particles;

  void Awake() override;
  void Launch(engine::GameObject* targetObject) override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void EndFlight(glm::vec3 p);
  // The target's last known place: a target that vanished keeps the flight going to where it was.
  glm::vec3 TargetPosition();
  glm::vec3 lastTarget_{0};
};

// Anti-aircraft missiles: fly forward and turn toward the target (or the point where it will be).
class MissileSolAir : public Mover {
 public:
  enum class MissileType { Unguided = 0, Guided = 1, Predictive = 2 };
  MissileType missileType = MissileType::Unguided;
  float velocity = 300;
  float alignSpeed = 1;
  float detonationDistance = 0;  // squared distance
  float RaycastAdvance = 2;
  int layerMask = engine::kAllLayers;
  float lifeTime = 5;
  float timer = 0;
  bool isHit = false;
  glm::vec3 step{0};
  glm::vec3 targetLastPos{0};
  engine::MeshRenderer* meshRenderer = nullptr;
  std::vector<engine::ObjectRef<engine::ParticleSystem>> particles;

  void Awake() override;
  void Launch(engine::GameObject* targetObject) override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  glm::vec3 TargetPosition();
  void Hit();
  glm::vec3 lastTarget_{0};
};

// The weapon on a copy of a weapon template: placed over its launcher, it launches its mover now
// or after a delay, with the weapon's sound.
class Weapon : public engine::Component {
 public:
  engine::ObjectRef<engine::GameObject> targetObject;
  engine::ObjectRef<engine::GameObject> fromObject;
  std::shared_ptr<shared::game::WeaponType> weaponType;
  std::shared_ptr<shared::game::ExplosionType> explosion;
  float delay = 0;
  float startTime = 0;
  MissileSolAir* missileSolAir = nullptr;
  MissileSolSol* missileSolSol = nullptr;
  // Plays an effect sound; unset, silent.
  static inline std::function<void(const std::string&)> playEffect;

  void Init(std::shared_ptr<shared::game::WeaponType> type, engine::GameObject* from, engine::GameObject* to,
            std::shared_ptr<shared::game::ExplosionType> explosion, float delay);
  void Update() override;
  void Launch();
  Mover* mover() const;
};

// Whether a weapon type flies (and so has a template): arrows, rocks and missiles.
bool WeaponFlies(shared::game::WeaponTypeEnum type);

// Destroys its object once its particles have ended, no sooner than `delay` after it was made.
class ParticleAutoDestroy : public engine::Component {
 public:
  std::vector<engine::ObjectRef<engine::ParticleSystem>> particles;
  float startTime = 0;
  float delay = 2;
  void Awake() override;
  void Update() override;
};

// A constant spin about an axis of the object's own space.
class RotateObject : public engine::Component {
 public:
  glm::vec3 axis{0, 1, 0};
  float angle = 90;  // degrees per second
  void Update() override;
};

// Steps the renderer's "_MainTex" through the cells of a sheet, top row first.
class SpriteSheet : public engine::Component {
 public:
  int Columns = 5;
  int Rows = 5;
  float FramesPerSecond = 10;
  bool RunOnce = true;
  std::shared_ptr<engine::Material> materialCopy;
  float RunTimeInSeconds() const {
    return (1.0f / FramesPerSecond) * static_cast<float>(Columns) * static_cast<float>(Rows);
  }
  void Start() override;
  // A frame in which it did not run before means it was enabled again: the sheet starts over.
  void Update() override;

 private:
  int64_t lastFrame_ = -2;
  int index_ = 0;
  float next_ = 0;
  bool done_ = false;
};

// How an effect's particles are seen: the mesh on its object swells and fades over the time the
// particle system plays, and is hidden when it does not.
class ParticleLook : public engine::Component {
 public:
  // The particles it shows; none: those of its own object.
  engine::ObjectRef<engine::ParticleSystem> source;
  float startScale = 0.3f;
  float endScale = 1.0f;
  float lifetime = 1.0f;  // seconds from start to end scale
  engine::Color color{1.0f, 0.6f, 0.2f, 0.9f};
  void Update() override;

 private:
  float started_ = -1;
};

// The templates of the weapons that fly and of the explosions of the game data, drawn in code;
// registering again changes nothing.
void RegisterCombatEffects();

}  // namespace tarnwick::vardo
