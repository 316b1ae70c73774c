/*
 * Casts rays against mesh colliders, reports contacts of moving bodies, and converts between
 * screen and world positions for cameras. Both public raycasts and the body step go through Cast,
 * which normalises the ray, filters colliders and keeps the nearest hit that MeshCollider::Raycast
 * finds. Step remembers each enabled body's position and casts along the path covered since the
 * previous step. The camera conversions share HalfExtentsAt, so picking rays and projected points
 * agree on the size of the view.
 */
#include "engine/Physics.h"

#include <cmath>

#include "engine/Scene.h"
#include "engine/Screen.h"

namespace tarnwick::engine {

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

// Works in the mesh's own space, so vertices need no transforming, and converts the winning hit
// back. The ray's direction must have length 1, as Cast ensures, because the hit point is found by
// going the world distance along it.
std::optional<RaycastHit> MeshCollider::Raycast(const Ray& ray, float maxDistance) const {
  if (!sharedMesh) return std::nullopt;
  const Transform& t = transform();
  const float scale = t.lossyScale();
  if (scale == 0) return std::nullopt;
  // In the mesh's own space a world distance d is d / scale along the unit direction.
  const glm::quat inverse = glm::inverse(t.rotation());
  const Ray local{t.InverseTransformPoint(ray.origin), glm::normalize(inverse * ray.direction)};
  // With scale 2, a world limit of 10 becomes 5 here, and a local hit at 3 is reported as 6.
  const float localMax = maxDistance / std::abs(scale);
  // The box test spares the triangle loop for rays that miss the mesh or reach it too late.
  const float boxDistance = IntersectRayBounds(local, sharedMesh->bounds());
  if (boxDistance < 0 || boxDistance > localMax) return std::nullopt;

  const auto& v = sharedMesh->vertices();
  const auto& tri = sharedMesh->triangles();
  const int count = static_cast<int>(v.size());
  float best = -1;
  int bestTriangle = -1;
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    const int a = tri[i], b = tri[i + 1], c = tri[i + 2];
    if (a >= count || b >= count || c >= count) continue;
    const float d = IntersectRayTriangle(local, v[a], v[b], v[c]);
    // A negative best means no hit yet. At equal distances the earlier triangle stays.
    if (d >= 0 && d <= localMax && (best < 0 || d < best)) {
      best = d;
      bestTriangle = static_cast<int>(i / 3);
    }
  }
  if (bestTriangle < 0) return std::nullopt;
  const size_t first = static_cast<size_t>(bestTriangle) * 3;
  glm::vec3 normal = glm::cross(v[tri[first + 1]] - v[tri[first]], v[tri[first + 2]] - v[tri[first]]);
  // Rotation is enough here, as the scale is a single number and cannot tilt the normal.
  normal = glm::normalize(t.rotation() * normal);
  // The reported normal points against the ray, whichever way the triangle is wound.
  if (glm::dot(normal, ray.direction) > 0) normal = -normal;
  RaycastHit hit;
  hit.distance = best * std::abs(scale);
  hit.point = ray.GetPoint(hit.distance);
  hit.normal = normal;
  hit.triangleIndex = bestTriangle;
  hit.collider = const_cast<MeshCollider*>(this);
  return hit;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
  return Raycast(Scene::Current(), ray, maxDistance, layerMask);
}

std::optional<RaycastHit> Physics::Raycast(Scene& scene, const Ray& ray, float maxDistance, int layerMask) {
  return Cast(scene, ray, maxDistance, layerMask, nullptr);
}

std::optional<RaycastHit> Physics::Cast(Scene& scene, const Ray& input, float maxDistance, int layerMask,
                                        const GameObject* ignore) {
  if (glm::length(input.direction) == 0) return std::nullopt;
  // Makes maxDistance a length in world units: direction (0, 0, 2) with limit 10 reaches 10 units,
  // not 20.
  const Ray ray{input.origin, glm::normalize(input.direction)};
  std::optional<RaycastHit> nearest;
  for (MeshCollider* collider : scene.FindObjectsOfType<MeshCollider>()) {
    if (!collider->enabled()) continue;
    if (ignore && collider->transform().IsChildOf(ignore->transform())) continue;
    const int layer = collider->gameObject().layer();
    // Bit n of the mask stands for layer n, so layer 3 tests the value 8. The range check comes
    // first because a shift outside 0 to 31 is not valid.
    if (layer < 0 || layer > 31 || !(layerMask & (1 << layer))) continue;
    // The nearest hit so far becomes the limit, so later colliders are searched only up to that
    // distance.
    auto hit = collider->Raycast(ray, nearest ? nearest->distance : maxDistance);
    if (hit && (!nearest || hit->distance < nearest->distance)) nearest = hit;
  }
  return nearest;
}

void Physics::Step(Scene& scene) {
  if (!scene.hasBodies()) return;
  for (Rigidbody* body : scene.FindObjectsOfType<Rigidbody>()) {
    if (!body->enabled()) continue;
    const glm::vec3 now = body->transform().position();
    // Stored even while detection is off, so switching it on does not sweep the whole way
    // travelled meanwhile. A body's first step has no earlier position and reports nothing.
    const std::optional<glm::vec3> before = std::exchange(body->last_, now);
    if (!body->detectCollisions || !before) continue;
    const float moved = glm::distance(*before, now);
    if (moved <= 0) continue;  // at rest: contacts stay as they were
    // Casting along the path catches thin objects that the body passes between two steps. Moving
    // from z = 0 to z = 4 casts direction (0, 0, 1) over length 4.
    auto hit =
        Cast(scene, Ray{*before, (now - *before) / moved}, moved, body->collisionMask, &body->gameObject());
    MeshCollider* other = hit ? hit->collider : nullptr;
    // Contact with the same collider is reported once. A moving step that hits nothing clears
    // touching_, so meeting it again counts as new.
    if (other == body->touching_.get()) continue;
    body->touching_ = other;
    if (!other) continue;
    // Both objects hear it; either may be destroyed by a listener.
    ObjectRef<GameObject> mover(&body->gameObject()), target(&other->gameObject());
    // Iterates over its own list, so a listener that adds or removes components does not disturb
    // the loop.
    for (Component* c : std::vector<Component*>(mover->GetComponents<Component>()))
      if (mover && !c->destroyed()) c->OnCollisionEnter({target.get(), hit->point, hit->normal});
    if (!target) continue;
    for (Component* c : std::vector<Component*>(target->GetComponents<Component>()))
      if (target && mover && !c->destroyed()) c->OnCollisionEnter({mover.get(), hit->point, -hit->normal});
  }
}

float Camera::aspect() const {
  if (aspectOverride) return *aspectOverride;
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// Half the width and height of the view at a given depth. A 90 degree field of view at distance 10
// gives half height 10, and with aspect 2 half width 20; an orthographic view ignores the
// distance.
glm::vec2 Camera::HalfExtentsAt(float distance) const {
  const float halfHeight =
      orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f) * distance;
  return {halfHeight * aspect(), halfHeight};
}

namespace {
// Maps 0 to the screen size onto -1 to 1: x = 480 on a 1920 wide screen gives -0.5.
glm::vec2 ToNdc(const glm::vec3& screenPoint) {
  return {2.0f * screenPoint.x / Screen::width() - 1.0f, 2.0f * screenPoint.y / Screen::height() - 1.0f};
}
}  // namespace

Ray Camera::ScreenPointToRay(const glm::vec3& screenPoint) const {
  const glm::vec2 ndc = ToNdc(screenPoint);
  const Transform& t = transform();
  // Rays start on the near plane, as the picture does.
  if (orthographic) {
    const glm::vec2 half = HalfExtentsAt(1);
    return {
        t.position() + t.right() * (ndc.x * half.x) + t.up() * (ndc.y * half.y) + t.forward() * nearClipPlane,
        t.forward()};
  }
  const glm::vec2 half = HalfExtentsAt(1);
  const glm::vec3 direction =
      glm::normalize(t.forward() + t.right() * (ndc.x * half.x) + t.up() * (ndc.y * half.y));
  // A slanted ray travels further to reach the near plane, hence the division by its cosine: at 60
  // degrees and near distance 1 it starts 2 units out.
  return {t.position() + direction * (nearClipPlane / glm::dot(direction, t.forward())), direction};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const Transform& t = transform();
  const glm::vec3 relative = glm::inverse(t.rotation()) * (world - t.position());
  // At depth zero the perspective extents are zero and the divisions below would fail.
  if (!orthographic && relative.z == 0) return {0, 0, 0};
  const glm::vec2 half = HalfExtentsAt(relative.z);
  return {(relative.x / half.x + 1) * 0.5f * Screen::width(),
          (relative.y / half.y + 1) * 0.5f * Screen::height(), relative.z};
}

// Reverses WorldToScreenPoint: z is the depth along the camera's forward axis, not the distance
// along the ray.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screenPoint) const {
  const glm::vec2 ndc = ToNdc(screenPoint);
  const glm::vec2 half = HalfExtentsAt(screenPoint.z);
  const glm::vec3 local{ndc.x * half.x, ndc.y * half.y, screenPoint.z};
  return transform().position() + transform().rotation() * local;
}

Camera* Camera::main() {
  Scene* scene = Scene::CurrentOrNull();
  if (!scene) return nullptr;
  Camera* first = nullptr;
  for (Camera* camera : scene->cameras()) {
    if (!camera->enabled() || !camera->gameObject().activeInHierarchy()) continue;
    // A tagged camera wins wherever it stands in the list; otherwise the first enabled, active one
    // is used.
    if (camera->gameObject().tag() == "MainCamera") return camera;
    if (!first) first = camera;
  }
  return first;
}

}  // namespace tarnwick::engine
