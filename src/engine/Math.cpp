/*
 * Supplies rotation, smoothing and ray-test helpers that keep no state of their own. Rotations are
 * built from the axis constants, and EulerAngles undoes the y * x * z order that Euler composes.
 * Both SmoothDamp forms share DampFactor and rely on the caller to hand back the same velocity on
 * each call. The ray tests report a miss as -1.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::engine {

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float length = glm::length(forward);
  // Written as a negation so that a NaN length also ends here.
  if (!(length > 1e-6f)) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = forward / length;
  glm::vec3 u = up;
  // An up parallel to forward leaves the roll free: pick any perpendicular.
  if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::abs(f.y) < 0.99f ? kUp : kForward;
  const glm::vec3 r = glm::normalize(glm::cross(u, f));
  // Crossing again makes the three axes perpendicular even when up was tilted toward forward.
  const glm::vec3 trueUp = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, trueUp, f)));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  glm::quat to = b;
  // q and -q are the same rotation; a negative dot means that b as given lies on the longer way
  // round.
  if (glm::dot(a, b) < 0) to = -b;
  return glm::normalize(glm::slerp(a, to, t));
}

glm::quat Euler(float x, float y, float z) {
  const glm::quat qx = glm::angleAxis(glm::radians(x), kRight);
  const glm::quat qy = glm::angleAxis(glm::radians(y), kUp);
  const glm::quat qz = glm::angleAxis(glm::radians(z), kForward);
  return qy * qx * qz;
}

glm::quat Euler(const glm::vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

glm::vec3 EulerAngles(const glm::quat& q) {
  // Matrix of Ry * Rx * Rz: m[2][1] = -sin(x) (column 2 is forward, row 1 its y).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the value just past 1, where asin would give NaN.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  // The limit is about 89.2 degrees of pitch. Beyond it the forward vector's x and z are too small
  // to give a reliable yaw.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // looking straight up or down: roll folds into yaw
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float radians) {
    float degrees = glm::degrees(radians);
    degrees = std::fmod(degrees, 360.0f);
    // -30 becomes 330. A tiny negative angle can round up to exactly 360, which the next line
    // turns into 0.
    if (degrees < 0) degrees += 360.0f;
    return degrees >= 360.0f ? 0.0f : degrees;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

namespace {
// A cheap approximation of exp(-x): for x = 1 it gives 1 / 2.715 = 0.3683, against 0.3679.
float DampFactor(float omega, float deltaTime) {
  const float x = omega * deltaTime;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  // No time has passed, so position and velocity both stay as they are.
  if (deltaTime <= 0) return current;
  const float omega = 2.0f / smoothTime;
  const float damp = DampFactor(omega, deltaTime);
  const float maxChange = maxSpeed * smoothTime;
  // Speed is limited by shortening the gap. With maxSpeed 10 and smoothTime 0.5, going from 0 to
  // 100 gives change = -5, so this step aims at 5.
  const float change = std::clamp(current - target, -maxChange, maxChange);
  const float goal = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * damp;
  float output = goal + (change + temp) * damp;
  // The two tests agree when the output has crossed to the far side: going from 0 to 10, an output
  // of 10.2 is set back to 10 and the velocity cleared.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = 0;
  }
  return output;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0) return current;
  const float omega = 2.0f / smoothTime;
  const float damp = DampFactor(omega, deltaTime);
  glm::vec3 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float length = glm::length(change);
  // Scales the whole vector rather than each axis, so the limit does not bend the direction.
  if (length > maxChange) change *= maxChange / length;
  const glm::vec3 goal = current - change;
  const glm::vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * damp;
  glm::vec3 output = goal + (change + temp) * damp;
  // Past the target: stop on it.
  if (glm::dot(target - current, output - target) > 0) {
    output = target;
    velocity = glm::vec3(0);
  }
  return output;
}

// A default box is the point at the origin and that point stays inside as it grows; to leave it
// out, start from a box around the first point.
void Bounds::Encapsulate(const glm::vec3& point) {
  *this = FromMinMax(glm::min(min(), point), glm::max(max(), point));
}

bool Bounds::Contains(const glm::vec3& p) const {
  const glm::vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Narrows the interval [near, far] by the box's two planes on each axis. Starting near at 0 gives
// 0 from inside and rejects boxes behind the origin.
float IntersectRayBounds(const Ray& ray, const Bounds& bounds) {
  float near = 0, far = std::numeric_limits<float>::infinity();
  const glm::vec3 lo = bounds.min(), hi = bounds.max();
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis], d = ray.direction[axis];
    // Parallel to these planes: dividing could give 0 / 0, so only the origin's place between them
    // matters.
    if (std::abs(d) < 1e-12f) {
      if (o < lo[axis] || o > hi[axis]) return -1;
      continue;
    }
    float t1 = (lo[axis] - o) / d, t2 = (hi[axis] - o) / d;
    // A negative direction meets the upper plane first.
    if (t1 > t2) std::swap(t1, t2);
    near = std::max(near, t1);
    far = std::min(far, t2);
    if (near > far) return -1;
  }
  return near;
}

float IntersectRayTriangle(const Ray& ray, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Moller-Trumbore.
  const glm::vec3 e1 = b - a, e2 = c - a;
  const glm::vec3 p = glm::cross(ray.direction, e2);
  const float det = glm::dot(e1, p);
  // Only a ray nearly parallel to the plane is rejected; either sign of det passes, so both faces
  // count.
  if (std::abs(det) < 1e-12f) return -1;
  const float inv = 1.0f / det;
  const glm::vec3 s = ray.origin - a;
  // u and v are the weights of b and c at the hit point; points on an edge count as hits.
  const float u = glm::dot(s, p) * inv;
  if (u < 0 || u > 1) return -1;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(ray.direction, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  const float t = glm::dot(e2, q) * inv;
  return t >= 0 ? t : -1;
}

}  // namespace tarnwick::engine
