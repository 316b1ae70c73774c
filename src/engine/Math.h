#pragma once
// Vector and rotation helpers on glm. The world is left-handed as the renderer sees it:
// x right, y up, z forward; a rotation's forward is rotation * (0, 0, 1).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace tarnwick::engine {

inline constexpr glm::vec3 kForward{0, 0, 1};
inline constexpr glm::vec3 kUp{0, 1, 0};
inline constexpr glm::vec3 kRight{1, 0, 0};

// The rotation whose forward is `forward` and whose up is as close to `up` as possible.
// Identity for a zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);

// Spherical interpolation, t clamped to [0, 1], along the shorter arc.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);

// Rotation from Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw).
glm::quat Euler(float xDegrees, float yDegrees, float zDegrees);
glm::quat Euler(const glm::vec3& degrees);
// The inverse of Euler: angles in degrees, each in [0, 360).
glm::vec3 EulerAngles(const glm::quat& rotation);

// Critically damped smoothing toward target over about smoothTime seconds; velocity is kept
// by the caller between calls. Never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity());

// Axis-aligned box.
struct Bounds {
  glm::vec3 center{0};
  glm::vec3 extents{0};

  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
  static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max) {
    return {(min + max) * 0.5f, (max - min) * 0.5f};
  }
  void Encapsulate(const glm::vec3& point);
  bool Contains(const glm::vec3& point) const;
  bool operator==(const Bounds&) const = default;
};

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Distance along the ray to the box, or a negative number when the ray misses it
// (0 when the origin is inside).
float IntersectRayBounds(const Ray& ray, const Bounds& bounds);
// Distance along the ray to the triangle (either face), negative when missed.
float IntersectRayTriangle(const Ray& ray, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

}  // namespace tarnwick::engine
