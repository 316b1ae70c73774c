/*
 * Carries a weapon from its launch to the end of its explosion, and runs small visual effects.
 * Weapon picks the mover for its type, hands it the explosion's data and launches it at once or
 * after a delay. The mover flies in its Update, explodes, and stays in the scene until the
 * explosion's particles have stopped, when it destroys its own object; isLaunched and _isExploded
 * mark these phases. The other components work alone: they remove finished particles, step through
 * sprite cells and shape a mesh while particles play.
 */
#include "scene/CombatEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "worldgen/Curves.h"

namespace tarnwick::vardo {

using engine::GameObject;
using engine::ObjectRef;
using engine::ParticleSystem;
using engine::Time;
using shared::game::WeaponTypeEnum;

namespace {

// The launch height of every weapon, whatever the height of its unit.
constexpr float kLaunchHeight = 10.0f;
// A ballistic arc that never comes down (a target high above the arc) ends at its target once
// the curve parameter is this far past its end.
constexpr float kCurveBound = 3.0f;

std::vector<ObjectRef<ParticleSystem>> ParticlesOf(const GameObject& object) {
  std::vector<ObjectRef<ParticleSystem>> out;
  for (ParticleSystem* p : object.GetComponentsInChildren<ParticleSystem>(true)) out.emplace_back(p);
  return out;
}

// Stores the position while the object exists and returns the stored one afterwards, so a weapon
// whose target is gone still flies to where it last was.
glm::vec3 PositionOr(const ObjectRef<GameObject>& object, glm::vec3& last) {
  if (const GameObject* o = object.get()) last = o->transform().position();
  return last;
}

}  // namespace

bool WeaponFlies(WeaponTypeEnum type) {
  return type == WeaponTypeEnum::Arrow || type == WeaponTypeEnum::Rock ||
         type == WeaponTypeEnum::MissileSolSol || type == WeaponTypeEnum::MissileSolAir;
}

// ---- Movers ----

std::vector<ObjectRef<ParticleSystem>> Mover::Trails() const { return ParticlesOf(gameObject()); }

void Mover::HideBody(engine::MeshRenderer* body) {
  // Only the renderer goes off: the object must live on, since its Update waits for the explosion.
  if (body) body->SetEnabled(false);
}

void Mover::Explode(glm::vec3 p) {
  // Set before the early returns, so a weapon without an explosion template is still removed by
  // WaitForExplosion.
  _isExploded = true;
  if (explosionTemplate.empty() || !engine::Prefabs::Exists(explosionTemplate)) return;
  GameObject* e = scene().Instantiate(explosionTemplate, p, glm::quat(1, 0, 0, 0));
  if (!e) return;
  _explosion = e;
  _particleExplosions = ParticlesOf(*e);
  e->SetActive(true);
  ParticleSystem* own = e->GetComponent<ParticleSystem>();
  // The template's root may have no particle system of its own; the first one found among its
  // children is played then.
  if (!own && !_particleExplosions.empty()) own = _particleExplosions.front().get();
  if (own) own->Play();
  if (!explosionSound.empty() && Weapon::playEffect) Weapon::playEffect(explosionSound);
}

void Mover::WaitForExplosion() {
  // A weapon still waiting for its launch has neither flag set and is left alone.
  if (isLaunched || !_isExploded || gameObject().destroyed()) return;
  // With no explosion object, or one already gone, there is nothing to wait for and the weapon
  // goes at once.
  if (_explosion)
    for (const auto& p : _particleExplosions)
      if (p && p->isPlaying()) return;
  scene().Destroy(&gameObject());
}

void MissileSolSol::Awake() {
  if (!missileRenderer) missileRenderer = GetComponent<engine::MeshRenderer>();
  _particles = Trails();
}

glm::vec3 MissileSolSol::TargetPosition() { return PositionOr(target, lastTarget_); }

void MissileSolSol::Launch(GameObject* targetObject) {
  target = targetObject;
  _startTime = Time::time();
  _startPos = transform().position();
  if (_particles.empty()) _particles = Trails();
  if (!targetObject) {
    // Without a target there is no flight: marked as exploded, the weapon is destroyed by its next
    // Update.
    _isExploded = true;
    return;
  }
  lastTarget_ = targetObject->transform().position();
  const glm::vec3 mid = (_startPos + lastTarget_) * 0.5f;
  const float half = glm::length(lastTarget_ - _startPos) / 2;
  // The middle control point of the curve. With angle 45 and a target 40 away, half is 20 and the
  // point sits at height 20 above the midpoint.
  _centerPos = {mid.x, std::tan(glm::radians(angle)) * half, mid.z};
  for (const auto& p : _particles)
    if (p) {
      p->gameObject().SetActive(true);
      p->Play();
    }
  isLaunched = true;
}

void MissileSolSol::EndFlight(glm::vec3 p) {
  isLaunched = false;
  HideBody(missileRenderer);
  for (const auto& t : _particles)
    if (t) t->Stop();
  Explode(p);
}

void MissileSolSol::Update() {
  if (!isLaunched) {
    WaitForExplosion();
    return;
  }
  // speed is the flight time in seconds: with 2, one second gives t = 0.5. The lower limit avoids
  // a division by zero.
  const float t = (Time::time() - _startTime) / std::max(speed, 1e-3f);
  const glm::vec3 goal = TargetPosition();
  const glm::vec3 b = shared::geom::Bezier::GetQuadraticCoordinates(t, _startPos, goal, _centerPos);
  // Turned before it is moved, so it faces along its path; with both points equal there would be
  // no direction to face.
  if (b != transform().position()) transform().LookAt(b);
  transform().SetPosition(b);
  // The explosion is placed on the goal, not on b, which may already lie below the ground.
  if (b.y <= 0 || t >= kCurveBound) EndFlight(goal);
}

void MissileSolSol::OnCollisionEnter(const engine::Collision& collision) {
  // The flag admits one explosion per flight, as EndFlight clears it.
  if (isLaunched) EndFlight(collision.point);
}

void MissileSolAir::Awake() {
  if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
  particles = Trails();
}

glm::vec3 MissileSolAir::TargetPosition() { return PositionOr(target, lastTarget_); }

void MissileSolAir::Launch(GameObject* targetObject) {
  target = targetObject;
  if (particles.empty()) particles = Trails();
  if (!targetObject) {
    _isExploded = true;
    return;
  }
  // Both start at the target's present place, so the first prediction sees only movement made
  // after the launch.
  lastTarget_ = targetLastPos = targetObject->transform().position();
  for (const auto& p : particles)
    if (p) {
      p->gameObject().SetActive(true);
      p->Play();
    }
  isLaunched = true;
}

void MissileSolAir::Hit() {
  HideBody(meshRenderer);
  isHit = true;
  for (const auto& p : particles)
    if (p) p->Clear();
}

void MissileSolAir::Update() {
  if (!isLaunched) {
    WaitForExplosion();
    return;
  }
  const float dt = Time::deltaTime();
  // A hit found in one frame explodes in the next, at the target's position rather than the
  // missile's.
  if (isHit) {
    isLaunched = false;
    Explode(TargetPosition());
    timer += dt;
    return;
  }
  engine::Transform& t = transform();
  const glm::vec3 pos = t.position();
  const glm::vec3 goal = TargetPosition();
  if (missileType != MissileType::Unguided) {
    glm::vec3 aim = goal;
    if (missileType == MissileType::Predictive) {
      aim = shared::geom::Bezier::Predict(pos, goal, targetLastPos, velocity);
      // Updated only after Predict has used the old value, since the two positions together show
      // how the target moves.
      targetLastPos = goal;
    }
    // Too close to the aim point there is no usable direction, so the rotation is kept.
    if (glm::length(aim - pos) > 1e-4f)
      t.SetRotation(engine::Slerp(t.rotation(), engine::LookRotation(aim - pos), dt * alignSpeed));
  }
  step = t.forward() * dt * velocity;
  bool hit = false;
  if (missileType != MissileType::Unguided) {
    const glm::vec3 d = goal - pos;
    // The limit is compared with a squared distance: a value of 25 detonates within 5 units.
    hit = glm::dot(d, d) <= detonationDistance;
  } else {
    const float reach = glm::length(step) * RaycastAdvance;
    // A frame without movement has no direction to normalize, so the ray is skipped.
    hit = reach > 0 &&
          engine::Physics::Raycast(scene(), engine::Ray{pos, glm::normalize(step)}, reach, layerMask)
              .has_value();
  }
  // Running out of lifeTime counts as a hit, so a missile that never reaches its target still
  // ends.
  if (!hit && timer >= lifeTime) hit = true;
  if (hit) Hit();
  t.SetPosition(pos + step);
  timer += dt;
}

void MissileSolAir::OnCollisionEnter(const engine::Collision& collision) {
  if (!isLaunched) return;
  isLaunched = false;
  HideBody(meshRenderer);
  for (const auto& p : particles)
    if (p) p->Stop();
  Explode(collision.point);
}

// ---- Weapon ----

Mover* Weapon::mover() const {
  if (missileSolSol) return missileSolSol;
  return missileSolAir;
}

void Weapon::Init(std::shared_ptr<shared::game::WeaponType> type, GameObject* from, GameObject* to,
                  std::shared_ptr<shared::game::ExplosionType> explosionRow, float launchDelay) {
  targetObject = to;
  fromObject = from;
  weaponType = std::move(type);
  explosion = std::move(explosionRow);
  const glm::vec3 at = from ? from->transform().position() : transform().position();
  // Must come before any launch, because the ballistic mover takes its start point from this
  // transform.
  transform().SetPosition({at.x, kLaunchHeight, at.z});
  const WeaponTypeEnum kind = weaponType ? weaponType->type : WeaponTypeEnum::None;
  // Tested first because WeaponFlies is true for this type too; arrows, rocks and the remaining
  // missile share the ballistic mover.
  if (kind == WeaponTypeEnum::MissileSolAir)
    missileSolAir = GetComponent<MissileSolAir>();
  else if (WeaponFlies(kind))
    missileSolSol = GetComponent<MissileSolSol>();
  if (Mover* m = mover()) {
    m->explosionTemplate = explosion ? explosion->explosionObject : std::string();
    m->explosionSound = explosion ? explosion->sound : std::string();
    m->weapon = this;
  }
  if (launchDelay <= 0) {
    delay = 0;
    Launch();
    return;
  }
  delay = launchDelay;
  startTime = Time::time();
}

void Weapon::Update() {
  if (delay > 0 && Time::time() - startTime > delay) {
    // A positive delay doubles as the sign of a pending launch, so clearing it keeps the weapon
    // from launching again.
    delay = 0;
    Launch();
  }
}

void Weapon::Launch() {
  // A target that vanished during the delay arrives as null, which the movers handle by ending at
  // once. Types without a mover only play their sound.
  if (Mover* m = mover()) m->Launch(targetObject.get());
  if (weaponType && !weaponType->sound.empty() && playEffect) playEffect(weaponType->sound);
}

// ---- Small effect components ----

void ParticleAutoDestroy::Awake() {
  particles = ParticlesOf(gameObject());
  startTime = Time::time();
}

void ParticleAutoDestroy::Update() {
  // The delay is a minimum life; after it, one particle system still playing is enough to keep the
  // object.
  if (gameObject().destroyed() || Time::time() - startTime < delay) return;
  for (const auto& p : particles)
    if (p && p->isPlaying()) return;
  scene().Destroy(&gameObject());
}

void RotateObject::Update() { transform().Rotate(axis, angle * Time::deltaTime()); }

void SpriteSheet::Start() {
  auto* renderer = GetComponent<engine::MeshRenderer>();
  if (!renderer || !renderer->material()) return;
  // Works on a copy, so that shifting the texture does not move it on other objects with the same
  // material.
  materialCopy = std::make_shared<engine::Material>(*renderer->material());
  materialCopy->SetTextureScale("_MainTex",
                                {1.0f / static_cast<float>(Columns), 1.0f / static_cast<float>(Rows)});
  renderer->SetMaterial(materialCopy);
}

void SpriteSheet::Update() {
  const int64_t frame = Time::frameCount();
  // A gap in the frame count means Update did not run last frame, so the animation starts over,
  // even one that had finished with RunOnce.
  if (lastFrame_ != frame - 1) {
    index_ = 0;
    done_ = false;
    next_ = Time::time();
  }
  lastFrame_ = frame;
  const int cells = Columns * Rows;
  if (done_ || cells <= 0 || Time::time() < next_) return;
  auto* renderer = GetComponent<engine::MeshRenderer>();
  // Cells run from the top row down while the offset counts from the bottom. With 4 columns and 2
  // rows, index 5 gives row 0, column 1 and the offset (0.25, 0).
  const int row = Rows - 1 - index_ / Columns, column = index_ % Columns;
  if (renderer && renderer->material())
    renderer->material()->SetTextureOffset("_MainTex",
                                           {static_cast<float>(column) / static_cast<float>(Columns),
                                            static_cast<float>(row) / static_cast<float>(Rows)});
  // Adding to the due time, not to the present, keeps the average rate when a frame comes late.
  next_ += 1.0f / std::max(FramesPerSecond, 1e-3f);
  if (++index_ == cells) {
    index_ = 0;
    done_ = RunOnce;
  }
}

void ParticleLook::Update() {
  ParticleSystem* particles = source ? source.get() : GetComponent<ParticleSystem>();
  auto* renderer = GetComponent<engine::MeshRenderer>();
  if (!particles || !renderer) return;
  const bool playing = particles->isPlaying();
  renderer->SetEnabled(playing);
  if (!playing) {
    // -1 means not playing, so each new play runs the look from its start.
    started_ = -1;
    return;
  }
  if (started_ < 0) started_ = Time::time();
  const float f = std::clamp((Time::time() - started_) / std::max(lifetime, 1e-3f), 0.0f, 1.0f);
  // The root makes growth fast at first: a quarter through the lifetime, half of the growth is
  // done while the alpha is still at 0.75.
  transform().SetLocalScale(startScale + (endScale - startScale) * std::sqrt(f));
  if (auto m = renderer->material())
    m->SetColor({color.r, color.g * (1 - 0.5f * f), color.b, color.a * (1 - f)});
}

}  // namespace tarnwick::vardo
