#pragma once
// The ribbon of a river as plain arrays: a strip of quads along a chain of control points, curved
// between them by Bezier handles along each point's forward axis, with two optional side strips.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tarnwick::vardo {

// How a ribbon is built; the defaults are those of a new ribbon component.
struct RibbonSettings {
  float deltaWidth = 1.2f;  // full width at width factor 1; also the spacing of an appended point
  int subdivision = 1;      // curve samples per segment
  float uvScale = 1.0f;
  int curveControlState = 1;  // not 0: each build turns the points along the ribbon
  int uvSet = 0;              // 0 across and by pair, 1 planar, 2 by length, 3 stretched once along
  int borderUvSet = 0;        // 0 by key distance and length, 1 planar
  bool enableMeshBorders = false;
  // Cross-section of a side strip as (time, value) keys: out from the ribbon's edge, and up.
  std::vector<glm::vec2> borderCurve{{0.0f, 0.0f}, {0.3f, 0.6f}, {1.0f, 0.6f}};
};

// What a build reads of the control points and writes back (their orientation and scale floor).
class RibbonPoints {
 public:
  virtual ~RibbonPoints() = default;
  virtual int Count() const = 0;
  // Relative to the ribbon object, which is neither rotated nor scaled.
  virtual glm::vec3 Position(int k) const = 0;
  virtual glm::quat Rotation(int k) const = 0;
  virtual glm::vec3 LocalEulerAngles(int k) const = 0;
  virtual void SetLocalEulerAngles(int k, const glm::vec3& degrees) = 0;
  // x: width factor, z: handle length.
  virtual glm::vec3 Scale(int k) const = 0;
  virtual void SetScale(int k, const glm::vec3& scale) = 0;
  // A snapped point keeps its orientation.
  virtual bool Snapped(int k) const = 0;
};

// A control point as plain data, for callers without scene objects.
struct RibbonControlPoint {
  glm::vec3 position{0.0f};
  glm::vec3 eulerAngles{0.0f};  // degrees; the point's rotation
  glm::vec3 scale{1.0f};
  bool snapped = false;
};

class RibbonPointList : public RibbonPoints {
 public:
  std::vector<RibbonControlPoint> points;

  int Count() const override { return static_cast<int>(points.size()); }
  glm::vec3 Position(int k) const override { return points.at(static_cast<size_t>(k)).position; }
  glm::quat Rotation(int k) const override;
  glm::vec3 LocalEulerAngles(int k) const override { return points.at(static_cast<size_t>(k)).eulerAngles; }
  void SetLocalEulerAngles(int k, const glm::vec3& d) override {
    points.at(static_cast<size_t>(k)).eulerAngles = d;
  }
  glm::vec3 Scale(int k) const override { return points.at(static_cast<size_t>(k)).scale; }
  void SetScale(int k, const glm::vec3& s) override { points.at(static_cast<size_t>(k)).scale = s; }
  bool Snapped(int k) const override { return points.at(static_cast<size_t>(k)).snapped; }
};

// The arrays of one build. With n points and S samples per segment there are L = S(n - 1) samples,
// 2L + 2 ribbon vertices (a pair per sample and one for the last point), L quads, and K(L + 1)
// vertices per side strip for a curve of K keys.
struct RibbonMesh {
  std::vector<glm::vec3> navPointsBeta_p;
  std::vector<glm::vec3> newVertices;
  std::vector<glm::vec2> newUV;
  std::vector<int> newTriangles;
  std::vector<glm::vec2> rBorderNavPoints;
  std::vector<glm::vec3> rightBorderVertices;
  std::vector<glm::vec2> rightUV;
  std::vector<int> rightTriangles;
  std::vector<glm::vec3> leftBorderVertices;
  std::vector<glm::vec2> leftUV;
  std::vector<int> leftTriangles;
};

// Raises every scale component to at least 0.001, orients the points (unless curveControlState is 0)
// and builds the arrays. A subdivision of 0 or less, or no points, gives empty arrays and changes nothing.
// xRelative, when given, receives the side sign of the last orientation computed.
// A point is oriented in its own turn, after the segment before it was sampled, so building twice
// samples every segment with the orientations of the first build.
RibbonMesh BuildRibbon(const RibbonSettings& settings, RibbonPoints& points, float* xRelative = nullptr);

// Unsigned angle in degrees between two vectors; 0 when either is (almost) zero.
float AngleBetween(const glm::vec3& a, const glm::vec3& b);

}  // namespace tarnwick::vardo
