#pragma once
// Ray casts against mesh colliders, and the cameras that turn screen points into rays.
#include <memory>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace tarnwick::engine {

class MeshCollider;

struct RaycastHit {
  glm::vec3 point{0};
  glm::vec3 normal{0, 1, 0};  // of the triangle, facing the ray's origin
  float distance = 0;
  int triangleIndex = -1;
  MeshCollider* collider = nullptr;
  GameObject* gameObject() const;
};

// Collides with the triangles of a mesh placed by the object's transform.
class MeshCollider : public Component {
 public:
  MeshCollider() = default;
  explicit MeshCollider(std::shared_ptr<Mesh> mesh) : sharedMesh(std::move(mesh)) {}
  std::shared_ptr<Mesh> sharedMesh;
  // The nearest hit of this collider alone within maxDistance.
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const;
};

inline constexpr int kAllLayers = ~0;

// What a component hears when its object's moving body first touches a collider.
struct Collision {
  GameObject* gameObject = nullptr;  // the other object
  glm::vec3 point{0};                // the first contact point
  glm::vec3 normal{0, 1, 0};
};

// A body moved by code. Each frame the way it went since the previous frame is swept against the
// mesh colliders of its collision mask, so fast missiles cannot pass through; the first contact
// with a collider raises OnCollisionEnter on both objects' components, once until they separate.
class Rigidbody : public Component {
 public:
  Rigidbody() : Component(Kind::Body) {}
  int collisionMask = kAllLayers;
  bool detectCollisions = true;

 private:
  friend class Physics;
  std::optional<glm::vec3> last_;
  ObjectRef<MeshCollider> touching_;
};

class Physics {
 public:
  // The nearest hit among the active colliders of the scene whose object's layer is in the mask.
  static std::optional<RaycastHit> Raycast(const Ray& ray,
                                           float maxDistance = std::numeric_limits<float>::infinity(),
                                           int layerMask = kAllLayers);
  static std::optional<RaycastHit> Raycast(Scene& scene, const Ray& ray, float maxDistance, int layerMask);
  // Sweeps the scene's bodies and raises their collisions; the frame loop calls it before updates.
  static void Step(Scene& scene);

 private:
  static std::optional<RaycastHit> Cast(Scene& scene, const Ray& ray, float maxDistance, int layerMask,
                                        const GameObject* ignore);
};

// A perspective or orthographic camera. Screen points are in pixels from the bottom-left corner.
class Camera : public Component {
 public:
  Camera() : Component(Kind::Camera) {}
  float fieldOfView = 60;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Width over height; unset follows the screen.
  std::optional<float> aspectOverride;
  int cullingMask = kAllLayers;
  int depth = 0;

  float aspect() const;
  Ray ScreenPointToRay(const glm::vec3& screenPoint) const;
  // x, y in pixels; z the distance in front of the camera (negative behind it).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPoint) const;
  // Half extents of the view at a distance in front of the camera.
  glm::vec2 HalfExtentsAt(float distance) const;

  // The enabled camera tagged "MainCamera" of the current scene, else the first enabled camera
  // made; read from the scene's list of cameras, so it costs the same however full the scene is.
  static Camera* main();
};

}  // namespace tarnwick::engine
