/*
 * Computes the map's pictures pixel by pixel and builds its small meshes from coordinates held in
 * the code. Ground, water, fog and river pictures sample Fractal, which sums octaves of ValueNoise
 * over the hashed grid of Lattice, and turn the number into a mix of two colours. Trees, roads and
 * icons are painted with FillEllipse, FillTriangle and StrokeLine; later shapes cover earlier
 * ones, so the order of the drawing calls is part of the picture. Meshes are gathered in a
 * ShapeMesh and handed over by ToMesh. The functions share no changing state, and the noise seeds
 * are fixed numbers, so changing a seed changes the look of that picture.
 */
#include "render/art/ProceduralArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace tarnwick::vardo::art {

using engine::Rgba8;
using engine::ToRgba8;
namespace {

// Integer hash noise: the same pictures on every compiler and machine.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, which the result relies on; signed integers here
  // would overflow. The right shifts bring high bits down into the low ones, and that matters
  // because Lattice keeps only the low 16 bits.
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// One pseudo-random value in [0, 1] per grid point, the same again every `period` points in both
// directions. The remainder is taken twice because % keeps the sign: with period 4, x = -1 gives
// -1, then 3, then 3, the same point as x = 3. The period must be above zero.
float Lattice(int x, int y, int period, uint32_t seed) {
  const int px = ((x % period) + period) % period;
  const int py = ((y % period) + period) % period;
  return static_cast<float>(Hash(px, py, seed) & 0xffffu) / 65535.0f;
}

// Smooth value noise that wraps every `period` lattice cells, so textures tile.
float ValueNoise(float x, float y, int period, uint32_t seed) {
  // floor rather than a plain cast, so that a negative coordinate still lands in the cell to its
  // left and the fractions stay in [0, 1).
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  // Smoothstep weights: their slope is zero at 0 and 1, so neighbouring cells join without a
  // visible crease. A fraction of 0.25 becomes 0.0625 * 2.5 = 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
  const float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Octaves of value noise in [0, 1] at texture coordinates u, v in [0, 1).
float Fractal(float u, float v, int basePeriod, int octaves, uint32_t seed) {
  // Each octave doubles the frequency and halves the strength. Four octaves from period 4 use
  // periods 4, 8, 16 and 32 with strengths 1, 0.5, 0.25 and 0.125, and dividing by their sum of
  // 1.875 brings the result back to [0, 1]. At least one octave is needed, or the division is 0 /
  // 0.
  float sum = 0, weight = 0, amplitude = 1;
  int period = basePeriod;
  for (int i = 0; i < octaves; ++i) {
    // The coordinates are scaled by the same period that the noise wraps at, which keeps every
    // octave seamless at the picture's edge. The seed moves on by one per octave so that the
    // octaves do not repeat one another's pattern.
    sum += amplitude * ValueNoise(u * period, v * period, period, seed + i);
    weight += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  return sum / weight;
}

// The two colours that noise 0 and noise 1 map to, the number of noise cells across the picture in
// the first octave, and the seed. A larger period gives finer patches.
struct LayerLook {
  glm::vec3 dark, light;
  int period;
  uint32_t seed;
};

LayerLook LookOf(TerrainLayer layer) {
  switch (layer) {
    case TerrainLayer::Plain:
      return {{0.55f, 0.55f, 0.30f}, {0.72f, 0.68f, 0.40f}, 4, 11};
    case TerrainLayer::Grass:
      return {{0.20f, 0.45f, 0.14f}, {0.38f, 0.62f, 0.22f}, 4, 23};
    case TerrainLayer::Desert:
      return {{0.80f, 0.68f, 0.42f}, {0.93f, 0.84f, 0.58f}, 2, 37};
    case TerrainLayer::Tundra:
      return {{0.50f, 0.52f, 0.46f}, {0.68f, 0.70f, 0.66f}, 4, 41};
    case TerrainLayer::Marsh:
      return {{0.24f, 0.32f, 0.18f}, {0.36f, 0.44f, 0.30f}, 8, 53};
    case TerrainLayer::Hill:
      return {{0.42f, 0.40f, 0.22f}, {0.58f, 0.54f, 0.32f}, 4, 67};
    case TerrainLayer::Mountain:
      return {{0.40f, 0.38f, 0.36f}, {0.66f, 0.64f, 0.62f}, 8, 79};
  }
  // Reached only by a value outside the cases above: a flat mid-grey, since both ends of the mix
  // are equal.
  return {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 4, 1};
}

}  // namespace

// Mixes the layer's two colours by four octaves of noise, with extra patches for marsh and tundra.
// The pictures tile because column `size` would sample the same noise as column 0.
Image TerrainTexture(TerrainLayer layer, int size) {
  const LayerLook look = LookOf(layer);
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // No half-pixel offset here: u and v run from 0 up to just below 1, the range Fractal
      // expects.
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      float n = Fractal(u, v, look.period, 4, look.seed);
      if (layer == TerrainLayer::Marsh) {
        // Standing water shows through the reeds.
        const float pool = Fractal(u, v, 4, 2, look.seed + 100);
        // Pools have a seed of their own, 100 away from the ground's, so they do not follow the
        // ground's light and dark patches. Their first octave has 4 cells against the marsh's 8,
        // which makes them broader than the ground's mottling.
        if (pool > 0.6f) {
          image.Set(x, y, ToRgba8({0.22f, 0.34f, 0.40f, 1}));
          continue;
        }
      }
      // Patches of old snow, kept below white so that the sun does not wash them out.
      if (layer == TerrainLayer::Tundra && Fractal(u, v, 8, 2, look.seed + 200) > 0.62f) n = 1.08f;
      // For tundra snow n is 1.08, so the mix runs slightly past the light colour: red becomes
      // 0.50 + 0.18 * 1.08 = 0.694 instead of 0.68. This relies on glm::mix not clamping its
      // weight.
      image.Set(x, y, ToRgba8(glm::vec4(glm::mix(look.dark, look.light, n), 1)));
    }
  return image;
}

// Three octaves of noise choose between deep and shallow blue, and a contour test on the same
// noise adds the crests, so crests follow the shapes of the colour patches.
Image WaterTexture(int size) {
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      const float n = Fractal(u, v, 4, 3, 97);
      // Wave crests: thin bright bands along the noise's contour lines.
      const float band = std::fabs(std::fmod(n * 6.0f, 1.0f) - 0.5f);
      // A crest appears where the fraction of n * 6 lies within 0.06 of one half. For n = 0.42
      // that is 2.52, fraction 0.52, distance 0.02, so the pixel is brightened; for n = 0.45 it is
      // 2.70, distance 0.20, and it is not.
      const float crest = band < 0.06f ? 0.12f : 0.0f;
      const glm::vec3 deep{0.08f, 0.28f, 0.52f}, shallow{0.14f, 0.42f, 0.66f};
      image.Set(x, y, ToRgba8(glm::vec4(glm::mix(deep, shallow, n) + crest, 1)));
    }
  return image;
}

// Five octaves starting from 5 cells; the period passed to Fractal is whole, so the clouds tile
// like the ground.
Image FogTexture(int size) {
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      // Heavy banks of cloud with lighter rims, dark enough that the unknown reads as unknown.
      const float n = Fractal(u, v, 5, 5, 311);
      // Stretches the middle of the noise range: 0.45 and below stays at the deep colour, 0.6
      // gives 0.45, and from about 0.783 up the light colour is reached.
      const float rim = std::clamp((n - 0.45f) * 3.0f, 0.0f, 1.0f);
      const glm::vec3 deep{0.06f, 0.07f, 0.10f}, light{0.22f, 0.24f, 0.30f};
      image.Set(x, y, ToRgba8(glm::vec4(glm::mix(deep, light, rim), 1)));
    }
  return image;
}

namespace {

// Paints a filled ellipse with its soft edge inside the given radii, which must not be zero
// because they divide the distance. Pixels are tested at their centres, half a pixel in from the
// corner. As in the other drawing helpers, nothing is clipped here: callers pass shapes that reach
// over the border, so Blend has to cope with coordinates outside the picture.
void FillEllipse(Image& image, float cx, float cy, float rx, float ry, Rgba8 colour) {
  for (int y = static_cast<int>(cy - ry - 1); y <= static_cast<int>(cy + ry + 1); ++y)
    for (int x = static_cast<int>(cx - rx - 1); x <= static_cast<int>(cx + rx + 1); ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      // One pixel of soft edge keeps the billboards from flickering.
      const float coverage = std::clamp((1 - d) * std::min(rx, ry), 0.0f, 1.0f);
      // Coverage is roughly the distance to the rim in pixels. With both radii 22, a pixel centre
      // 21.5 away gets about 0.5, and one 21 or less away is painted in full.
      if (coverage > 0) image.Blend(x, y, colour, coverage);
    }
}

// Fills the pixels whose centres lie in the triangle, with hard edges, unlike the ellipse and the
// line.
void FillTriangle(Image& image, glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgba8 colour) {
  const int x0 = static_cast<int>(std::floor(std::min({a.x, b.x, c.x})));
  const int x1 = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x})));
  const int y0 = static_cast<int>(std::floor(std::min({a.y, b.y, c.y})));
  const int y1 = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y})));
  auto edge = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  // Twice the signed area. Dividing the three edge values by it cancels the sign, so the corners
  // may come in either order; three corners on one line give 0 and draw nothing.
  const float area = edge(a, b, c);
  if (area == 0) return;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const glm::vec2 p(x + 0.5f, y + 0.5f);
      const float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
      if (w0 >= 0 && w1 >= 0 && w2 >= 0) image.Blend(x, y, colour);
    }
}

// A thick segment with round ends.
void StrokeLine(Image& image, glm::vec2 a, glm::vec2 b, float halfWidth, Rgba8 colour) {
  // The box must cover the half width plus the soft edge around both ends, otherwise the round
  // caps would be cut off.
  const glm::vec2 lo = glm::min(a, b) - halfWidth - 1.0f, hi = glm::max(a, b) + halfWidth + 1.0f;
  const glm::vec2 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  for (int y = static_cast<int>(lo.y); y <= static_cast<int>(hi.y); ++y)
    for (int x = static_cast<int>(lo.x); x <= static_cast<int>(hi.x); ++x) {
      const glm::vec2 p(x + 0.5f, y + 0.5f);
      // t is the nearest point's place along the segment, held between the ends; that clamp is
      // what makes the ends round. When both ends coincide, t is 0 and a round dot is drawn
      // instead of dividing by zero.
      const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
      const float d = glm::length(p - (a + ab * t));
      // The edge fades over one pixel centred on the half width: with a half width of 3, coverage
      // is 1 up to distance 2.5, one half at 3 and 0 from 3.5.
      const float coverage = std::clamp(halfWidth + 0.5f - d, 0.0f, 1.0f);
      if (coverage > 0) image.Blend(x, y, colour, coverage);
    }
}

}  // namespace

// Paints water for a strip with banks at u = 0 and u = 1. Only v runs through whole noise periods,
// so the picture repeats seamlessly along v but not across u.
Image RiverTexture(int size) {
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The half pixel in u centres the columns, so the depth below is the same for a column and
      // its mirror image. v has none, which lets the last row lead on to the first.
      const float u = (x + 0.5f) / size, v = static_cast<float>(y) / size;
      // Streaks along the flow, stretched in v; darker water in the middle of the bed.
      const float n = Fractal(u * 0.25f, v, 4, 2, 131);
      const float streak = std::fabs(std::fmod(n * 5.0f, 1.0f) - 0.5f) < 0.07f ? 0.14f : 0.0f;
      // 1 in the middle of the bed, falling evenly to 0 at both banks: u = 0.25 gives 0.5.
      const float depth = 1.0f - std::fabs(u - 0.5f) * 2.0f;
      const glm::vec3 shore{0.30f, 0.55f, 0.70f}, bed{0.10f, 0.34f, 0.60f};
      image.Set(x, y, ToRgba8(glm::vec4(glm::mix(shore, bed, depth) + streak, 1)));
    }
  return image;
}

// Draws a filled white hexagon on opaque black, so inside and outside differ in colour and not in
// alpha.
Image TreeMask(int size) {
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Box coordinates in [-1, 1]; the hexagon's corners are at the top and bottom middle.
      const float u = std::fabs((x + 0.5f) / size * 2.0f - 1.0f) / 0.82f;
      // Dividing by 0.82 shrinks the hexagon to 82 percent of the picture, leaving a black margin
      // around it.
      const float v = std::fabs((y + 0.5f) / size * 2.0f - 1.0f) / 0.82f;
      // Folding both axes with fabs leaves one quarter to test: a vertical side at u = 1 and a
      // slanted side from (0, 1) to (1, 0.5). At u = 0.9, v = 0.5 gives 0.95 and is inside, while
      // v = 0.6 gives 1.05 and is outside.
      const bool inside = u <= 1.0f && v + u * 0.5f <= 1.0f;
      image.Set(x, y, inside ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 255});
    }
  return image;
}

// Positions are fractions of the size, so a tree keeps its shape at any resolution. Rows run
// downwards: 0.98 is the foot of the trunk. The trunk is drawn first so that the foliage covers
// its upper end.
Image TreeBillboard(TreeKind kind, int size) {
  Image image(size, size);
  const float s = static_cast<float>(size);
  const Rgba8 trunk{92, 64, 38, 255};
  if (kind == TreeKind::Forest) {
    // A conifer: three stacked green triangles over a short trunk.
    StrokeLine(image, {s * 0.5f, s * 0.98f}, {s * 0.5f, s * 0.75f}, s * 0.05f, trunk);
    const std::array<Rgba8, 3> greens{Rgba8{28, 84, 40, 255}, Rgba8{36, 100, 48, 255},
                                      Rgba8{46, 116, 56, 255}};
    for (int i = 0; i < 3; ++i) {
      // From the bottom up the tiers span 0.82 to 0.38, 0.62 to 0.25 and 0.42 to 0.12 of the
      // height. Each overlaps the one below and is drawn after it in a lighter green, so the tiers
      // stay distinct.
      const float base = s * (0.82f - 0.2f * i), top = s * (0.38f - 0.13f * i);
      const float half = s * (0.40f - 0.08f * i);
      FillTriangle(image, {s * 0.5f - half, base}, {s * 0.5f + half, base}, {s * 0.5f, top}, greens[i]);
    }
  } else {
    // A broadleaf jungle tree: a tall trunk under a cluster of round crowns.
    StrokeLine(image, {s * 0.5f, s * 0.98f}, {s * 0.5f, s * 0.5f}, s * 0.06f, trunk);
    FillEllipse(image, s * 0.32f, s * 0.42f, s * 0.2f, s * 0.17f, {30, 110, 36, 255});
    FillEllipse(image, s * 0.68f, s * 0.42f, s * 0.2f, s * 0.17f, {30, 110, 36, 255});
    FillEllipse(image, s * 0.5f, s * 0.28f, s * 0.25f, s * 0.2f, {48, 138, 46, 255});
  }
  return image;
}

// Holds one piece for every combination of the six neighbours: bit k of the mask means a line from
// the centre to edge[k]. Pieces lie eight to a row, counted from the bottom left, so whatever
// looks them up must use the same bit order and the same layout.
Image RoadAtlas(bool railroad, int cellSize) {
  const int size = cellSize * 8;
  Image image(size, size);
  // Edge midpoints of a pointy-top hexagon inscribed in a unit cell (v up), neighbour order.
  const std::array<glm::vec2, 6> edge{glm::vec2{0.75f, 0.875f}, {1.0f, 0.5f}, {0.75f, 0.125f},
                                      {0.25f, 0.125f},          {0.0f, 0.5f}, {0.25f, 0.875f}};
  const Rgba8 road{150, 120, 84, 255}, ballast{96, 90, 84, 255}, rail{60, 60, 64, 255};
  for (int mask = 0; mask < 64; ++mask) {
    // Mask 9 has bits 0 and 3 set, a straight line from (0.75, 0.875) to (0.25, 0.125). It goes to
    // column 1, second row from the bottom, which starts at pixel row 6 * cellSize.
    const int column = mask % 8, rowFromBottom = mask / 8;
    // Each piece is drawn on a cell of its own, so its line ends stay out of the next cell.
    Image cell(cellSize, cellSize);
    const glm::vec2 origin(0.0f);
    // Cell coordinates to pixels: v grows upwards, pixel rows downwards.
    auto toPixel = [&](glm::vec2 uv) { return origin + glm::vec2(uv.x * cellSize, (1 - uv.y) * cellSize); };
    const glm::vec2 centre = toPixel({0.5f, 0.5f});
    // This is a half width: a road is 0.16 of the cell across, and a railroad bed 0.2.
    const float width = cellSize * (railroad ? 0.10f : 0.08f);
    for (int k = 0; k < 6; ++k) {
      if (!(mask & (1 << k))) continue;
      const glm::vec2 end = toPixel(edge[k]);
      if (railroad) {
        StrokeLine(cell, centre, end, width, ballast);
        const glm::vec2 d = glm::normalize(end - centre);
        // The direction turned by a right angle, 0.55 of the bed's half width long, so both rails
        // run parallel to the track inside the bed. They are drawn after it, or it would cover
        // them.
        const glm::vec2 side(-d.y * width * 0.55f, d.x * width * 0.55f);
        StrokeLine(cell, centre + side, end + side, cellSize * 0.015f + 0.5f, rail);
        StrokeLine(cell, centre - side, end - side, cellSize * 0.015f + 0.5f, rail);
      } else {
        StrokeLine(cell, centre, end, width, road);
      }
    }
    // A lone piece still shows a small round patch where the road would start.
    if (mask == 0)
      FillEllipse(cell, centre.x, centre.y, width * 1.5f, width * 1.5f, railroad ? ballast : road);
    // Copies with Set, not Blend, so the cell's alpha values reach the atlas unchanged.
    for (int y = 0; y < cellSize; ++y)
      for (int x = 0; x < cellSize; ++x)
        image.Set(column * cellSize + x, (7 - rowFromBottom) * cellSize + y, cell.At(x, y));
  }
  return image;
}

namespace {

// The first three lists run in parallel, one entry per vertex, and triangles holds indices into
// them in threes. SelectorRing and CoastPiece unpack the fields by position; vertices and normals
// have the same type, so swapping them would still compile and silently mix them up.
struct ShapeMesh {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<Color> colors;
  std::vector<int> triangles;
};

// Moves the lists out, so the shape must not be used afterwards. The bounds are worked out last,
// from the vertices already set.
std::shared_ptr<Mesh> ToMesh(ShapeMesh&& shape) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices(std::move(shape.vertices));
  mesh->SetNormals(std::move(shape.normals));
  mesh->SetColors(std::move(shape.colors));
  mesh->SetTriangles(std::move(shape.triangles));
  mesh->RecalculateBounds();
  return mesh;
}

// Appends a flat polygon as a fan of triangles from its first corner. The first three corners must
// not lie on one line, because the normal comes from their cross product and would have no
// direction.
void AddFace(ShapeMesh& mesh, std::initializer_list<glm::vec3> corners, const Color& colour) {
  // Flat shading: each face gets its own vertices and normal.
  const std::vector<glm::vec3> p(corners);
  glm::vec3 normal = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
  // Shapes stand on the y axis: a side face looks away from it.
  glm::vec3 centre(0);
  for (const glm::vec3& corner : p) centre += corner / static_cast<float>(p.size());
  // Only the normal is turned; the triangles keep the order in which the caller gave the corners.
  // The test ignores height, so it can settle side faces but not level ones.
  if (glm::dot(normal, glm::vec3(centre.x, 0, centre.z)) < 0) normal = -normal;
  const int first = static_cast<int>(mesh.vertices.size());
  for (const glm::vec3& corner : p) {
    mesh.vertices.push_back(corner);
    mesh.normals.push_back(normal);
    mesh.colors.push_back(colour);
  }
  // A quad gives two triangles, (0, 1, 2) and (0, 2, 3), offset by the vertices already in the
  // mesh.
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    mesh.triangles.push_back(first);
    mesh.triangles.push_back(first + static_cast<int>(i));
    mesh.triangles.push_back(first + static_cast<int>(i) + 1);
  }
}

// A prism around the y axis between an outline at y0 and the same outline scaled at y1.
void AddPrism(ShapeMesh& mesh, const std::vector<glm::vec2>& outline, float y0, float y1, float topScale,
              const Color& side, const Color& top) {
  // The bottom is left open. topScale must be above zero: at zero both upper corners of a side
  // would coincide and AddFace could not find a normal.
  const size_t n = outline.size();
  // The index wraps, so the last side joins back to the first corner.
  auto at = [&](size_t i, float y, float scale) {
    return glm::vec3(outline[i % n].x * scale, y, outline[i % n].y * scale);
  };
  for (size_t i = 0; i < n; ++i)
    AddFace(mesh, {at(i, y0, 1), at(i, y1, topScale), at(i + 1, y1, topScale), at(i + 1, y0, 1)}, side);
  // The cap is built here and given its upward normal directly, since the outward test in AddFace
  // cannot decide for a level face. It runs through the outline backwards to wind in keeping with
  // the sides.
  std::vector<glm::vec3> cap;
  for (size_t i = n; i-- > 0;) cap.push_back(at(i, y1, topScale));
  const int first = static_cast<int>(mesh.vertices.size());
  for (const glm::vec3& c : cap) {
    mesh.vertices.push_back(c);
    mesh.normals.push_back({0, 1, 0});
    mesh.colors.push_back(top);
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    mesh.triangles.push_back(first);
    mesh.triangles.push_back(first + static_cast<int>(i));
    mesh.triangles.push_back(first + static_cast<int>(i) + 1);
  }
}

// Corners evenly spaced on a circle, the first on the +x axis; four sides therefore give a square
// standing on its corner. The minus sign sets the direction of travel, and with it how AddPrism
// winds its triangles.
std::vector<glm::vec2> Polygon(int sides, float radius) {
  std::vector<glm::vec2> out;
  for (int i = 0; i < sides; ++i) {
    const float a = glm::radians(360.0f * i / sides);
    out.push_back({radius * std::cos(a), -radius * std::sin(a)});
  }
  return out;
}

}  // namespace

// Fills one texture slot per terrain layer. The loop index serves both as the TerrainLayer value
// and as the slot, so the order of the enum and that of kBlendLayerProperties must agree.
std::shared_ptr<engine::Material> TerrainMaterial(int textureSize) {
  auto material = std::make_shared<engine::Material>("Layered");
  for (int i = 0; i < kTerrainLayerCount; ++i)
    material->SetTexture(engine::kBlendLayerProperties[i],
                         MakeTexture(TerrainTexture(static_cast<TerrainLayer>(i), textureSize), "Ground"));
  // Hills and mountains are built with their normals all up; their slopes give the light.
  material->SetFloat("_FaceNormals", 1);
  return material;
}

// Builds a unit from stacked prisms, each starting at the height where the one below ends. The
// owner's colour and its two shades are baked into the vertices, so another owner needs another
// mesh. A kind outside the cases yields an empty mesh.
std::shared_ptr<Mesh> UnitShape(UnitShapeKind kind, const Color& ownerColour) {
  ShapeMesh mesh;
  auto shade = [&](float factor, float lift) {
    return Color(std::min(ownerColour.r * factor + lift, 1.0f), std::min(ownerColour.g * factor + lift, 1.0f),
                 std::min(ownerColour.b * factor + lift, 1.0f), ownerColour.a);
  };
  // The lift lets even a black owner colour show some light parts. Channels stop at 1: a red of
  // 0.8 gives 0.44 for dark, and 1.1 cut to 1 for light.
  const Color dark = shade(0.55f, 0), light = shade(1.25f, 0.1f);
  switch (kind) {
    case UnitShapeKind::Land:
      // A pawn: a wide base, a tapering body and a small head.
      AddPrism(mesh, Polygon(8, 0.35f), 0.0f, 0.12f, 1.0f, dark, dark);
      AddPrism(mesh, Polygon(8, 0.22f), 0.12f, 0.7f, 0.6f, ownerColour, ownerColour);
      AddPrism(mesh, Polygon(6, 0.16f), 0.7f, 1.0f, 0.5f, light, light);
      break;
    case UnitShapeKind::Sea:
      // A hull pointed at +z with a cabin.
      AddPrism(
          mesh,
          {{0.0f, -0.6f}, {-0.25f, -0.45f}, {-0.25f, 0.3f}, {0.0f, 0.6f}, {0.25f, 0.3f}, {0.25f, -0.45f}},
          0.0f, 0.25f, 1.0f, dark, ownerColour);
      // The cabin starts at 0.25, the height of the deck.
      AddPrism(mesh, Polygon(4, 0.15f), 0.25f, 0.55f, 0.8f, light, light);
      break;
    case UnitShapeKind::Air:
      // A delta wing pointed at +z above a thin stand.
      AddPrism(mesh, Polygon(4, 0.04f), 0.0f, 0.6f, 1.0f, dark, dark);
      AddPrism(mesh, {{0.0f, 0.55f}, {-0.5f, -0.35f}, {0.0f, -0.2f}, {0.5f, -0.35f}}, 0.6f, 0.7f, 1.0f,
               ownerColour, light);
      break;
  }
  auto out = ToMesh(std::move(mesh));
  out->name = "Unit";
  return out;
}

}  // namespace tarnwick::vardo::art

namespace tarnwick::vardo::art {

namespace {

// The shapes DrawGlyph can paint. Several resources share a shape and are told apart by colour.
enum class Glyph { Round, Drop, Diamond, Bars, Cluster, Stalk, Fish, Horns };

// The name is compared, case included, with the last part of a sprite path, so a new entry needs
// exactly that part.
struct IconLook {
  std::string_view name;
  Glyph glyph;
  Rgba8 colour;
};

// One look per resource of the tables; unknown names get a plain grey disc.
constexpr IconLook kIconLooks[] = {
    {"Milk", Glyph::Drop, {245, 245, 240, 255}},      {"Wheat", Glyph::Stalk, {222, 182, 70, 255}},
    {"Banana", Glyph::Horns, {240, 214, 60, 255}},    {"Corn", Glyph::Stalk, {244, 200, 40, 255}},
    {"Meat", Glyph::Round, {170, 62, 52, 255}},       {"Fish", Glyph::Fish, {90, 150, 200, 255}},
    {"Wine", Glyph::Cluster, {118, 40, 112, 255}},    {"Gold", Glyph::Round, {236, 190, 40, 255}},
    {"Coal", Glyph::Cluster, {44, 44, 48, 255}},      {"Horse", Glyph::Horns, {128, 84, 48, 255}},
    {"Sheep", Glyph::Cluster, {236, 236, 228, 255}},  {"Oil", Glyph::Drop, {30, 30, 36, 255}},
    {"Uranium", Glyph::Diamond, {96, 220, 80, 255}},  {"Sugar", Glyph::Bars, {250, 250, 250, 255}},
    {"Iron", Glyph::Bars, {120, 124, 136, 255}},      {"Aluminium", Glyph::Bars, {196, 204, 214, 255}},
    {"Stone", Glyph::Cluster, {150, 146, 138, 255}},  {"Gems", Glyph::Diamond, {60, 200, 230, 255}},
    {"Marble", Glyph::Diamond, {232, 228, 220, 255}}, {"Ivory", Glyph::Horns, {240, 230, 200, 255}},
    {"Citrus", Glyph::Round, {250, 150, 30, 255}},    {"Whale", Glyph::Fish, {48, 72, 120, 255}},
};

// The rim colour of a glyph: 55 percent of each channel, rounded down, and opaque whatever the
// input's alpha. A channel of 245 becomes 134.
Rgba8 Darker(Rgba8 c) {
  return {static_cast<uint8_t>(c.r * 0.55f), static_cast<uint8_t>(c.g * 0.55f),
          static_cast<uint8_t>(c.b * 0.55f), 255};
}

// A glyph in the 64-pixel cell at (x0, y0) (pixel rows downwards).
void DrawGlyph(Image& image, float x0, float y0, Glyph glyph, Rgba8 c) {
  // Turns positions within the cell into atlas pixels.
  const auto P = [&](float x, float y) { return glm::vec2(x0 + x, y0 + y); };
  // Most shapes are painted twice, first in this darker tone and then a little smaller in the full
  // colour, so the difference in size remains as a rim. Round, with radii 22 and 18, keeps a rim
  // of 4 pixels.
  const Rgba8 edge = Darker(c);
  switch (glyph) {
    case Glyph::Round:
      FillEllipse(image, x0 + 32, y0 + 32, 22, 22, edge);
      FillEllipse(image, x0 + 32, y0 + 32, 18, 18, c);
      break;
    case Glyph::Drop:
      FillTriangle(image, P(32, 6), P(14, 38), P(50, 38), edge);
      FillEllipse(image, x0 + 32, y0 + 40, 19, 18, edge);
      FillTriangle(image, P(32, 11), P(18, 38), P(46, 38), c);
      FillEllipse(image, x0 + 32, y0 + 40, 15, 14, c);
      break;
    case Glyph::Diamond:
      FillTriangle(image, P(32, 4), P(8, 30), P(56, 30), edge);
      FillTriangle(image, P(8, 30), P(56, 30), P(32, 60), edge);
      FillTriangle(image, P(32, 10), P(14, 30), P(50, 30), c);
      FillTriangle(image, P(14, 30), P(50, 30), P(32, 54), c);
      break;
    case Glyph::Bars:
      for (int i = 0; i < 3; ++i) {
        // The top bar runs from 12 to 52 and the two below it from 6 to 58, like a small stack.
        const float y = 18 + 14 * i, inset = i == 0 ? 12 : 6;
        StrokeLine(image, P(inset, y), P(64 - inset, y), 6.5f, edge);
        StrokeLine(image, P(inset, y), P(64 - inset, y), 4.5f, c);
      }
      break;
    case Glyph::Cluster:
      for (const glm::vec2 at :
           {glm::vec2(22, 24), glm::vec2(42, 24), glm::vec2(32, 42), glm::vec2(18, 42), glm::vec2(46, 42)}) {
        // Rim and fill are finished ball by ball. Painting the rims first and the fills afterwards
        // would lose the outlines where the balls overlap.
        FillEllipse(image, x0 + at.x, y0 + at.y, 12, 12, edge);
        FillEllipse(image, x0 + at.x, y0 + at.y, 9, 9, c);
      }
      break;
    case Glyph::Stalk:
      StrokeLine(image, P(32, 60), P(32, 14), 3, edge);
      // Four pairs of grains at heights 16, 26, 36 and 46, painted over the stem.
      for (int i = 0; i < 4; ++i) {
        const float y = 16 + 10 * i;
        FillEllipse(image, x0 + 24, y0 + y, 8, 5, c);
        FillEllipse(image, x0 + 40, y0 + y, 8, 5, c);
      }
      FillEllipse(image, x0 + 32, y0 + 10, 5, 8, c);
      break;
    case Glyph::Fish:
      FillTriangle(image, P(40, 32), P(60, 16), P(60, 48), edge);
      FillEllipse(image, x0 + 28, y0 + 32, 24, 14, edge);
      FillEllipse(image, x0 + 28, y0 + 32, 20, 10, c);
      FillEllipse(image, x0 + 16, y0 + 29, 3, 3, {20, 20, 24, 255});
      break;
    case Glyph::Horns:
      StrokeLine(image, P(12, 54), P(22, 14), 6.5f, edge);
      StrokeLine(image, P(52, 54), P(42, 14), 6.5f, edge);
      StrokeLine(image, P(12, 54), P(22, 14), 4.5f, c);
      StrokeLine(image, P(52, 54), P(42, 14), 4.5f, c);
      // The head comes after both horns so that it covers their lower ends.
      FillEllipse(image, x0 + 32, y0 + 46, 14, 12, edge);
      FillEllipse(image, x0 + 32, y0 + 46, 11, 9, c);
      break;
  }
}

}  // namespace

// Gives each distinct sprite path a 64-pixel cell and returns the picture with the rectangle of
// each path. Cell 0 belongs to the backdrop, and empty or repeated paths take no cell.
IconAtlas ResourceIconAtlas(const std::vector<std::string>& sprites) {
  constexpr int kCell = 64, kColumns = kIconAtlasSize / kCell;
  IconAtlas atlas{Image(kIconAtlasSize, kIconAtlasSize), {}};
  std::vector<std::string> cells{kResourceBackdrop};
  for (const std::string& sprite : sprites)
    if (!sprite.empty() && std::find(cells.begin(), cells.end(), sprite) == cells.end())
      cells.push_back(sprite);
  // Paths beyond the number of cells are dropped and get no entry in places, so a caller must be
  // ready for a path that is not found there.
  cells.resize(std::min<size_t>(cells.size(), kColumns * kColumns));
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    const float x0 = static_cast<float>(column * kCell), y0 = static_cast<float>(row * kCell);
    if (i == 0) {
      // A light disc with a dark rim, so any icon reads over land and sea alike.
      FillEllipse(atlas.image, x0 + 32, y0 + 32, 31, 31, {40, 34, 28, 230});
      FillEllipse(atlas.image, x0 + 32, y0 + 32, 27, 27, {236, 226, 196, 235});
    } else {
      // Takes the part after the last slash. Without a slash rfind returns npos, and adding 1
      // wraps it to 0, so the whole string is the name.
      const std::string_view name = std::string_view(cells[i]).substr(cells[i].rfind('/') + 1);
      const IconLook* look = nullptr;
      for (const IconLook& l : kIconLooks)
        if (l.name == name) look = &l;
      DrawGlyph(atlas.image, x0, y0, look ? look->glyph : Glyph::Round,
                look ? look->colour : Rgba8{160, 160, 160, 255});
    }
    // Cells are drawn with rows counted downwards, but the rectangle's y is measured from the
    // bottom. In a 256-pixel atlas, row 0 would start at y = 256 - 64 = 192.
    atlas.places[cells[i]] = {x0, static_cast<float>(kIconAtlasSize - (row + 1) * kCell), kCell, kCell};
  }
  return atlas;
}

// A flat ring one unit across, lying at y = 0 and facing up. Fewer than three segments are raised
// to three, the least that encloses an area.
std::shared_ptr<Mesh> SelectorRing(int segments) {
  segments = std::max(3, segments);
  ShapeMesh mesh;
  auto& [vertices, normals, colors, triangles] = mesh;
  constexpr float kOuter = 0.5f, kInner = 0.4f;
  for (int i = 0; i < segments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec2 d(std::cos(a), std::sin(a));
    // Each segment adds an outer and then an inner vertex, so even indices are outer and odd ones
    // inner; the triangles below count on that.
    vertices.push_back({d.x * kOuter, 0, d.y * kOuter});
    vertices.push_back({d.x * kInner, 0, d.y * kInner});
    normals.insert(normals.end(), 2, glm::vec3(0, 1, 0));
    colors.push_back(Color(1, 1, 1, 1));
    colors.push_back(Color(0.85f, 0.85f, 0.85f, 1));
    // The remainder closes the ring on its first pair: with 3 segments the last one joins vertices
    // 4 and 5 to 0 and 1.
    const int o = 2 * i, n = 2 * ((i + 1) % segments);
    // Clockwise seen from above, as the other ground meshes wind.
    for (int t : {o, o + 1, n, o + 1, n + 1, n}) triangles.push_back(t);
  }
  return ToMesh(std::move(mesh));
}

// A strip of bank for one hex side of length 1, centred on x = 0 with the sea towards -z. It
// starts just above the ground level and dips below it.
std::shared_ptr<Mesh> CoastPiece() {
  // Across the bank from the land's edge out to sea: distance from the edge, height.
  struct Row {
    float depth, height;
    Color colour;
  };
  // Depths must increase from row to row: the normals and the winding below depend on it.
  const Row rows[] = {
      {0.0f, 0.018f, Color(0.86f, 0.79f, 0.56f, 1)},
      {0.1f, 0.01f, Color(0.9f, 0.83f, 0.6f, 1)},
      {0.24f, -0.09f, Color(0.62f, 0.58f, 0.42f, 1)},
      {0.3f, -0.12f, Color(0.45f, 0.45f, 0.36f, 1)},
  };
  constexpr float kApothem = 0.8660254f;  // of a hex of side 1
  ShapeMesh mesh;
  auto& [vertices, normals, colors, triangles] = mesh;
  const int count = static_cast<int>(std::size(rows));
  for (int i = 0; i < count; ++i) {
    const Row& row = rows[i];
    // The two sides of the water hex that meet this one close in towards its centre.
    const float half = 0.5f * (1.0f - row.depth / kApothem);
    // The rows before and after give the slope; the first and last rows stand in for their missing
    // neighbour.
    const Row& a = rows[std::max(0, i - 1)];
    const Row& b = rows[std::min(count - 1, i + 1)];
    // Facing up and out to sea, by the slope around the row.
    const glm::vec3 normal = glm::normalize(glm::vec3(0, b.depth - a.depth, -(a.height - b.height)));
    for (const float x : {-half, half}) {
      vertices.push_back({x, row.height, -row.depth});
      normals.push_back(normal);
      colors.push_back(row.colour);
    }
    if (i + 1 < count) {
      // Two vertices per row, left then right, so the next row's pair is two further on. The last
      // row has no next row and adds no triangles.
      const int l = 2 * i, r = l + 1, nl = l + 2, nr = l + 3;
      // Clockwise seen from above, as the other ground meshes wind.
      for (int t : {l, r, nr, l, nr, nl}) triangles.push_back(t);
    }
  }
  return ToMesh(std::move(mesh));
}

}  // namespace tarnwick::vardo::art
