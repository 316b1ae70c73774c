/*
 * Turns control points into a ribbon mesh along a smooth curve, with an optional profiled strip
 * beside each edge. BuildRibbon walks the points once: it may turn a point along the course,
 * samples the curve to the next point, and writes vertex pairs and border columns. Triangles and
 * texture coordinates follow once the positions are settled. Scales and angles are written back
 * through RibbonPoints, so the caller's points change, and turning one point can move later ones,
 * so the order of reads and writes matters.
 */
#include "render/RibbonBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace tarnwick::vardo {

namespace {

// Corner offsets of the two triangles between vertex pairs q and q + 1: for q = 3 they are (8, 7,
// 6) and (8, 9, 7), both wound the same way.
constexpr int kQuad[6] = {2, 1, 0, 2, 3, 1};

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Zero for a (near) zero vector instead of NaN.
glm::vec3 Normalised(const glm::vec3& v) {
  const float m = glm::length(v);
  return m > 1e-5f ? v / m : glm::vec3(0.0f);
}

// Points back against the direction of travel, because d lies before e on the curve. The cross
// products below depend on this sign.
glm::vec3 GetTangent(const glm::vec3& d, const glm::vec3& e) { return Normalised(d - e); }

// For up (0, 1, 0) and tangent (0, 0, -1) this gives (-1, 0, 0), from which GetNormal gets (0, 1,
// 0) back.
glm::vec3 GetBinormal(const glm::vec3& tng, const glm::vec3& upA, const glm::vec3& upB, float cof) {
  return Normalised(glm::cross(Lerp(upA, upB, cof), tng));
}

glm::vec3 GetNormal(const glm::vec3& bnrm, const glm::vec3& tng) { return glm::cross(tng, bnrm); }

struct Frame {
  glm::vec3 sample, tangent, side;
  float halfWidth;
};

// Sample t of the segment from point k to point `next`, with the points as they stand now.
Frame SampleSegment(const RibbonSettings& s, const RibbonPoints& pts, int k, int next, float t) {
  const glm::quat rk = pts.Rotation(k), rn = pts.Rotation(next);
  const glm::vec3 fk = rk * engine::kForward, fn = rn * engine::kForward;
  const glm::vec3 sk = pts.Scale(k), sn = pts.Scale(next);
  const glm::vec3 p0 = pts.Position(k), p3 = pts.Position(next);
  // Each handle runs along its point's forward axis and is as long as the z of its scale. The
  // nested Lerps then evaluate the cubic Bezier curve, with d and e on its tangent line at t.
  const glm::vec3 p1 = p0 + fk * sk.z, p2 = p3 - fn * sn.z;
  const glm::vec3 a = Lerp(p0, p1, t), b = Lerp(p1, p2, t), c = Lerp(p2, p3, t);
  const glm::vec3 d = Lerp(a, b, t), e = Lerp(b, c, t);
  Frame f;
  f.sample = Lerp(d, e, t);
  f.tangent = GetTangent(d, e);
  f.side = GetBinormal(f.tangent, rk * engine::kUp, rn * engine::kUp, t);
  f.halfWidth = s.deltaWidth * 0.5f * Lerp(sk.x, sn.x, t);
  return f;
}

// Derives pitch and yaw from b, the direction back along the course, and keeps the roll. A level
// course towards +x has b along (-1, 0, 0), so its angles to down and to +x are 90 and 180, which
// gives pitch 0 and, with sign 1, yaw 90.
void Orient(RibbonPoints& pts, int k, int n, float* xRelative) {
  const int next = k + 1 < n ? k + 1 : 0;
  const int prev = k > 0 ? k - 1 : 0;
  const glm::vec3 p = pts.Position(k);
  glm::vec3 b;
  // AngleBetween returns 0 to 180 and cannot tell +z from -z, so the sign carries that: level
  // travel towards +z gives yaw 0, towards -z yaw -180.
  float sign;
  if (k == n - 1 && n > 1) {
    const glm::vec3 pp = pts.Position(prev);
    b = pp - p;
    sign = p.z < pp.z ? -1.0f : 1.0f;
  } else {
    const glm::vec3 pn = pts.Position(next);
    // A middle point follows the line between its two neighbours; the first stands in for its own
    // missing predecessor. Halving the vector changes no angle.
    b = (pts.Position(prev) - pn) / 2.0f;
    sign = p.z > pn.z ? -1.0f : 1.0f;
  }
  if (xRelative) *xRelative = sign;
  const glm::vec3 current = pts.LocalEulerAngles(k);
  pts.SetLocalEulerAngles(k, {AngleBetween(b, {0.0f, -1.0f, 0.0f}) - 90.0f,
                              sign * AngleBetween(b, {1.0f, 0.0f, 0.0f}) - 90.0f, current.z});
}

// Polyline length through the samples up to each sample.
std::vector<float> RunningLengths(const std::vector<glm::vec3>& samples) {
  std::vector<float> a(samples.size(), 0.0f);
  for (size_t i = 1; i < samples.size(); ++i) a[i] = a[i - 1] + glm::length(samples[i] - samples[i - 1]);
  return a;
}

void SetUVs(const RibbonSettings& s, const RibbonPoints& pts, RibbonMesh& m) {
  const int pairs = static_cast<int>(m.newVertices.size()) / 2;
  const int L = static_cast<int>(m.navPointsBeta_p.size());
  m.newUV.assign(m.newVertices.size(), glm::vec2(0.0f));
  switch (s.uvSet) {
    case 0:
      for (int p = 0; p < pairs; ++p) {
        m.newUV[2 * p] = {0.0f, s.uvScale * static_cast<float>(p)};
        m.newUV[2 * p + 1] = {s.uvScale, s.uvScale * static_cast<float>(p)};
      }
      break;
    case 1:
      for (size_t i = 0; i < m.newVertices.size(); ++i)
        m.newUV[i] = {m.newVertices[i].x * s.uvScale, m.newVertices[i].z * s.uvScale};
      break;
    case 2: {
      const std::vector<float> a = RunningLengths(m.navPointsBeta_p);
      for (int p = 0; p < L; ++p) {
        // Dividing by deltaWidth lets v grow by uvScale per ribbon width travelled, matching u
        // across: with deltaWidth 2 and uvScale 1, a sample 6 along gets v = 3.
        const float v = a[static_cast<size_t>(p)] * s.uvScale / s.deltaWidth;
        m.newUV[2 * p] = {0.0f, v};
        m.newUV[2 * p + 1] = {s.uvScale, v};
      }
      if (pairs >= 2 && L >= 1) {
        // The samples leave out the last control point, so the final pair continues from the one
        // before it by the remaining distance.
        const float tail =
            glm::length(pts.Position(pts.Count() - 1) - m.navPointsBeta_p.back()) * s.uvScale / s.deltaWidth;
        m.newUV[2 * L] = m.newUV[2 * L - 2] + glm::vec2(0.0f, tail);
        m.newUV[2 * L + 1] = m.newUV[2 * L - 1] + glm::vec2(0.0f, tail);
      }
      break;
    }
    case 3:
      // The texture stretched once along the whole ribbon, v from 0 to uvScale.
      for (int p = 0; p < pairs; ++p) {
        // There are L + 1 pairs, so the last one reaches uvScale exactly. A single point has L = 0
        // and must not divide by it.
        const float v = L > 0 ? s.uvScale * static_cast<float>(p) / static_cast<float>(L) : 0.0f;
        m.newUV[2 * p] = {0.0f, v};
        m.newUV[2 * p + 1] = {s.uvScale, v};
      }
      break;
    default:
      break;
  }
}

void SetBorderUVs(const RibbonSettings& s, const RibbonPoints& pts, const std::vector<glm::vec3>& vertices,
                  std::vector<glm::vec2>& uv, const RibbonMesh& m) {
  const int K = static_cast<int>(s.borderCurve.size());
  const int L = static_cast<int>(m.navPointsBeta_p.size());
  uv.assign(vertices.size(), glm::vec2(0.0f));
  if (s.borderUvSet == 0) {
    const std::vector<float> a = RunningLengths(m.navPointsBeta_p);
    for (int c = 0; c < L; ++c)
      for (int j = 0; j < K; ++j) {
        const glm::vec2 key = s.borderCurve[static_cast<size_t>(j)];
        // u is the key's straight distance from the curve's origin, not the length along the
        // curve: key (3, 4) gives 5 * uvScale. Unlike on the ribbon, v is not divided by
        // deltaWidth.
        uv[static_cast<size_t>(c * K + j)] = {std::sqrt(key.x * key.x + key.y * key.y) * s.uvScale,
                                              a[static_cast<size_t>(c)] * s.uvScale};
      }
    if (L >= 1) {
      const float tail = glm::length(pts.Position(pts.Count() - 1) - m.navPointsBeta_p.back()) * s.uvScale;
      for (int j = 0; j < K; ++j)
        uv[static_cast<size_t>(L * K + j)] = uv[static_cast<size_t>((L - 1) * K + j)] + glm::vec2(0.0f, tail);
    }
  } else if (s.borderUvSet == 1) {
    for (size_t i = 0; i < vertices.size(); ++i)
      uv[i] = {vertices[i].x * s.uvScale, vertices[i].z * s.uvScale};
  }
}

}  // namespace

glm::quat RibbonPointList::Rotation(int k) const {
  return engine::Euler(points.at(static_cast<size_t>(k)).eulerAngles);
}

float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
  const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * 57.29578f;
}

RibbonMesh BuildRibbon(const RibbonSettings& s, RibbonPoints& pts, float* xRelative) {
  RibbonMesh m;
  const int n = pts.Count();
  if (s.subdivision <= 0 || n == 0) return m;
  // The floor on z keeps each handle longer than the cut-off in Normalised; a zero handle would
  // leave no tangent at the start of a segment. The raised scale is stored in the point itself.
  for (int k = 0; k < n; ++k) pts.SetScale(k, glm::max(pts.Scale(k), glm::vec3(0.001f)));

  const int S = s.subdivision;
  // Three points with subdivision 4 give L = 8 samples. The last control point is not one of them,
  // so there are 9 vertex pairs and 9 border columns.
  const int L = S * (n - 1);
  const int K = static_cast<int>(s.borderCurve.size());
  m.navPointsBeta_p.resize(static_cast<size_t>(L));
  m.newVertices.resize(static_cast<size_t>(2 * L + 2));
  m.rightBorderVertices.resize(static_cast<size_t>(K * (L + 1)));
  m.leftBorderVertices.resize(static_cast<size_t>(K * (L + 1)));
  m.rBorderNavPoints = s.borderCurve;

  int borderCount = 0;
  for (int k = 0; k < n; ++k) {
    const int next = k + 1 < n ? k + 1 : 0;
    // Turned just before its own segment is sampled, while the next point still has its earlier
    // angles. Turning all points in a loop beforehand would change the curve.
    if (s.curveControlState != 0 && !pts.Snapped(k)) Orient(pts, k, n, xRelative);
    const bool last = k == n - 1;
    const glm::vec3 p = pts.Position(k);

    if (!last) {
      m.navPointsBeta_p[static_cast<size_t>(k * S)] = p;
      // Starts at 1 because the pair at the control point itself is set further down, from the
      // point's own right axis.
      for (int i = 1; i < S; ++i) {
        const Frame f = SampleSegment(s, pts, k, next, static_cast<float>(i) / static_cast<float>(S));
        const size_t at = static_cast<size_t>(k * S + i);
        m.navPointsBeta_p[at] = f.sample;
        m.newVertices[2 * at] = f.sample + f.side * f.halfWidth;
        m.newVertices[2 * at + 1] = f.sample - f.side * f.halfWidth;
      }
    }

    // The last point opens no segment and yields one column at t = 0, where the sample, side and
    // width depend on point k alone, whatever `next` is.
    for (int i = 0; i < (last ? 1 : S); ++i) {
      const Frame f = SampleSegment(s, pts, k, next, static_cast<float>(i) / static_cast<float>(S));
      const glm::vec3 up = GetNormal(f.side, f.tangent);
      for (int j = 0; j < K; ++j) {
        const glm::vec2 key = s.borderCurve[static_cast<size_t>(j)];
        const size_t at = static_cast<size_t>(borderCount * K + j);
        // side points towards the even-numbered vertices, so this strip continues the ribbon
        // beyond that edge. key.x reaches outward and key.y along the ribbon's normal.
        m.rightBorderVertices[at] = f.sample + f.side * (f.halfWidth + key.x) + up * key.y;
        m.leftBorderVertices[at] = f.sample - f.side * (f.halfWidth + key.x) + up * key.y;
      }
      ++borderCount;
    }

    const glm::vec3 right = pts.Rotation(k) * engine::kRight;
    const float w = s.deltaWidth * 0.5f * pts.Scale(k).x;
    const size_t pair = static_cast<size_t>(last ? L : k * S);
    m.newVertices[2 * pair] = p - right * w;
    m.newVertices[2 * pair + 1] = p + right * w;
  }

  if (n >= 2) {
    for (int q = 0; q < L; ++q)
      for (int e : kQuad) m.newTriangles.push_back(2 * q + e);
    if (s.enableMeshBorders)
      for (int c = 0; c < L; ++c)
        for (int j = 0; j + 1 < K; ++j) {
          const int b = c * K + j;
          // The left strip mirrors the right one, so its triangles list their corners in reverse
          // to face the same way. A curve with fewer than two keys gives no triangles.
          m.rightTriangles.insert(m.rightTriangles.end(), {b + 1, b + K + 1, b, b + K, b, b + K + 1});
          m.leftTriangles.insert(m.leftTriangles.end(), {b, b + K + 1, b + 1, b + K + 1, b, b + K});
        }
  }

  // Runs after the loop because it reads the last point's position, which the turn of an earlier
  // point can still move.
  SetUVs(s, pts, m);
  if (s.enableMeshBorders) {
    SetBorderUVs(s, pts, m.rightBorderVertices, m.rightUV, m);
    SetBorderUVs(s, pts, m.leftBorderVertices, m.leftUV, m);
  }
  return m;
}

}  // namespace tarnwick::vardo
