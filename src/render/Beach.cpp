/*
 * Turns the land–water edges of a hex map into beach meshes, each shoreline walked edge by edge
 * from the water side. GenerateBeach finds a water cell's undrawn edge, and DrawCoasts follows the
 * coastline from there through GetNextCoast until it returns to its start or cannot go on.
 * DrawCoast adds one edge's strip and marks it in coastIsDrawn, the shared flag that keeps an edge
 * from being drawn twice. A noise position runs through the whole walk, so the beach width keeps
 * varying from one edge to the next. The water hexes passed are also recorded in the map's
 * lstBorders.
 */
#include "render/Beach.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "model/HexWorldParam.h"
#include "render/TerrainCommon.h"

namespace tarnwick::shared::hex {

namespace {

constexpr float kSqrt3Half = 0.8660254f;
constexpr float kTan30 = 0.57735027f;
// An absolute height, not a drop measured from the shore.
constexpr float kSkirtDepth = -3.0f;
constexpr float kSkirtWidth = 5.0f;

// Unit normal of edge k pointing into the water cell (x, z).
glm::vec2 InwardNormal(int k) {
  // The second component is world z. Edges k and k + 3 have opposite normals, and any k outside 0
  // to 4 is treated as edge 5.
  switch (k) {
    case 0:
      return {-0.5f, -kSqrt3Half};
    case 1:
      return {-1.0f, 0.0f};
    case 2:
      return {-0.5f, kSqrt3Half};
    case 3:
      return {0.5f, kSqrt3Half};
    case 4:
      return {1.0f, 0.0f};
    default:
      return {0.5f, -kSqrt3Half};
  }
}

// Offset of the corner piece at distance m from both strips around the land corner at the end of edge k.
glm::vec2 CornerOffset(int k, float m) {
  switch (k) {
    case 0:
      return {-m, -m * kTan30};
    case 1:
      return {-m, m * kTan30};
    case 2:
      return {0.0f, m};
    case 3:
      return {m, m * kTan30};
    case 4:
      return {m, -m * kTan30};
    default:
      return {0.0f, -m};
  }
}

// Where, after noise position x, the corner piece of edge k samples the noise.
float CornerNoiseSample(int k, float x, float r) {
  // x is the noise position of the edge's last cross-section and x + 2r that of the next edge's
  // first one, so the corner matches one neighbour or the other, or falls between them.
  switch (k) {
    case 0:
      return x + 2.0f * r;
    case 2:
    case 5:
      return x + r;
    default:
      return x;
  }
}

// Moves p in the ground plane by d; y replaces the height of p and is not added to it.
glm::vec3 Offset(const glm::vec3& p, glm::vec2 d, float y) { return {p.x + d.x, y, p.z + d.y}; }

}  // namespace

BeachBuilder::BeachBuilder(HexMap& map, float beachResolution, bool quiet)
    : map_(map), metrics_(MetricsOf(map)), resolution_(beachResolution), quiet_(quiet) {
  // Written as a negation so that NaN is replaced too.
  if (!(resolution_ > 0.0f)) {
    Warn("Beach resolution " + std::to_string(beachResolution) + " is not positive; using 2");
    resolution_ = kDefaultBeachResolution;
  } else if (resolution_ < HexWorldParam::kMinBeachResolution) {
    Warn("Beach resolution " + std::to_string(beachResolution) + " is too fine; using " +
         std::to_string(HexWorldParam::kMinBeachResolution));
    resolution_ = HexWorldParam::kMinBeachResolution;
  }
}

// The flag is set even when quiet suppresses the log line.
void BeachBuilder::Warn(const std::string& message) {
  warned_ = true;
  if (!quiet_) engine::Log::Warning(message);
}

// Rounds down: a side of 10 at resolution 3 gives 3 pieces. A resolution longer than the side
// gives 0.
int BeachBuilder::Subdivisions() const { return engine::SaturatingTrunc(metrics_._tile_s / resolution_); }

HexData* BeachBuilder::HexOf(const Center& c) const {
  if (c.x < 0 || c.y < 0 || c.x >= static_cast<int>(map_.ptHexes.size())) return nullptr;
  const auto& column = map_.ptHexes[c.x];
  if (c.y >= static_cast<int>(column.size())) return nullptr;
  return column[c.y].get();
}

// The walk goes toward lower edge numbers. If edge coast - 1 of this cell is shore too, it stays
// here; otherwise it crosses that edge into the neighbour, where the same land lies behind edge
// coast + 1. From edge 0 that means edge 5 here, or edge 1 of neighbour 5. The centre returned may
// be null at the rim of the grid.
NextCoastInfo BeachBuilder::GetNextCoast(Center* c, int coast) const {
  if (!c || coast < 0 || coast > 5) return {};
  const int j = (coast + 5) % 6;
  if (c->isCoast[j]) return {c, j};
  const HexPoint p = c->GetNeighbor(j);
  return {map_.GetCenter(p.x, p.y), (coast + 1) % 6};
}

// The inverse step of GetNextCoast, toward higher edge numbers.
NextCoastInfo BeachBuilder::GetPrevCoast(Center* c, int coast) const {
  if (!c || coast < 0 || coast > 5) return {};
  const int j = (coast + 1) % 6;
  if (c->isCoast[j]) return {c, j};
  const HexPoint p = c->GetNeighbor(j);
  return {map_.GetCenter(p.x, p.y), (coast + 5) % 6};
}

std::vector<CoastMeshData> BeachBuilder::GenerateBeach() {
  std::vector<CoastMeshData> out;
  // Indexes, not iterators: a walk may ask GetCenter for a cell that was never made.
  for (size_t i = 0; i < map_.centers.size(); ++i) {
    Center* c = map_.centers[i].get();
    if (!c || !IsWater(c->biome)) continue;
    // coastIsDrawn is read afresh for each edge, since a walk may already have marked later edges
    // of this cell. The flags are not cleared here, so a repeated run skips those edges.
    for (int k = 5; k >= 0; --k)
      if (c->isCoast[k] && !c->coastIsDrawn[k]) DrawCoasts(c, k, out);
  }
  return out;
}

// A dry run of the walk that marks nothing, used to size the lists. A single land cell surrounded
// by water gives 6. Because nothing is marked, a path that circles without meeting its start is
// stopped only by the limit.
int BeachBuilder::CoastSteps(Center* c, int coast, int most) const {
  const NextCoastInfo start(c, coast);
  NextCoastInfo at = start;
  int steps = 0;
  while (steps < most) {
    ++steps;
    const NextCoastInfo next = GetNextCoast(at.center, at.coast);
    if (next == start || !next.center || next.center->coastIsDrawn[next.coast]) break;
    at = next;
  }
  return steps;
}

void BeachBuilder::ReserveSteps(MeshLists& lists, int steps) const {
  // Per edge: its cross-sections, the join before it and the corner piece after it; then the
  // closing pieces. The lists grow by copying otherwise, which was most of a long coast's time.
  const size_t n = static_cast<size_t>(std::max(Subdivisions(), 0));
  // With n = 4 an edge needs up to 5 * 3 cross-section vertices, 2 for the join and 2 for the
  // corner, 19 in all, and 4 * 12 + 18 = 66 indices.
  const size_t perVertices = 3 * (n + 1) + 4, perIndices = 12 * n + 18;
  const size_t fit = static_cast<size_t>(kMaxVertices) / perVertices + 1;
  const size_t count = std::min(static_cast<size_t>(std::max(steps, 0)), fit);
  lists.Reserve(count * perVertices + 8, count * perIndices + 9);
}

// Repeats a vertex at the same position but with texture coordinates measured from another cell's
// centre, as the strip passes from one cell to the next.
void BeachBuilder::AddCopy(MeshLists& lists, int from, const glm::vec3& center) {
  // Taken by value, since Add may reallocate the list it is read from.
  const glm::vec3 p = lists.vertices[from];
  lists.Add(p, metrics_.GetUVFromPosition(center, p), map_.hillUV, map_.hillColor);
}

void BeachBuilder::DrawCoasts(Center* c, int coast, std::vector<CoastMeshData>& out) {
  const NextCoastInfo start(c, coast);
  std::vector<HexData*> loop;
  loop.push_back(HexOf(*c));
  // Every shore edge is drawn once, so no walk is longer than the map has edges.
  const int steps = CoastSteps(c, coast, 6 * static_cast<int>(map_.centers.size()) + 6);
  int drawnSteps = 1;
  out.emplace_back();
  MeshLists* lists = &out.back().lists;
  ReserveSteps(*lists, steps);
  float sinusoidX = 0.0f;
  bool split = false;
  glm::vec3 firstSection[3];
  glm::vec2 firstUV[3];
  glm::vec2 firstUV2[3];
  glm::vec4 firstColor[3];

  NextCoastInfo next = DrawCoast(c, coast, *lists, sinusoidX, GetPrevCoast(c, coast));
  // No join precedes the first edge, so vertices 0 to 2 are its first cross-section. They are kept
  // in case the coastline is split over several meshes.
  for (int i = 0; i < 3; ++i) {
    firstSection[i] = lists->vertices[i];
    firstUV[i] = lists->uvs[i];
    firstUV2[i] = lists->uvs2[i];
    firstColor[i] = lists->colors[i];
  }
  NextCoastInfo drawn = start;
  // Closure is tested before coastIsDrawn, because the starting edge is marked by now and would
  // otherwise look like a stray return.
  bool closed = next == start;
  while (!closed) {
    // A shore that leaves the grid, or flags that lead back into the walk elsewhere, cannot close.
    if (!next.center || next.center->coastIsDrawn[next.coast]) {
      Warn("Coastline of the island " + std::to_string(map_.id) + " at " + std::to_string(c->x) + ";" +
           std::to_string(c->y) + " does not close");
      break;
    }
    loop.push_back(HexOf(*next.center));
    const NextCoastInfo current = next;
    next = DrawCoast(current.center, current.coast, *lists, sinusoidX, drawn);
    ++drawnSteps;
    drawn = current;
    if (next == start) {
      closed = true;
    } else if (lists->VertexCount() > kMaxVertices) {
      // The size is checked only between edges, so one edge's strip is never divided between
      // meshes.
      out.emplace_back();
      // The pointer must be taken again, since growing the vector may move the earlier meshes.
      lists = &out.back().lists;
      ReserveSteps(*lists, steps - drawnSteps);
      split = true;
    }
  }
  if (closed && lists->VertexCount() >= 2) {
    const glm::vec3 center = CenterOf(*c);
    const int x1 = lists->VertexCount();
    AddCopy(*lists, x1 - 2, center);
    AddCopy(*lists, x1 - 1, center);
    int f0 = 0;
    if (split) {
      // The lists start inside the coastline: bring its first cross-section along to close on.
      f0 = lists->VertexCount();
      for (int i = 0; i < 3; ++i) lists->Add(firstSection[i], firstUV[i], firstUV2[i], firstColor[i]);
    }
    const int x2 = x1 + 1;
    // The same three triangles as the join in DrawCoast, here linking the end of the walk to its
    // first cross-section.
    lists->Triangle(f0 + 1, f0, x1);
    lists->Triangle(f0 + 1, x1, x2);
    lists->Triangle(f0 + 2, f0 + 1, x2);
  }
  // HexOf gives null for cells outside the hex grid. An unclosed coastline is recorded as well.
  std::erase(loop, nullptr);
  map_.lstBorders.push_back(std::move(loop));
}

NextCoastInfo BeachBuilder::DrawCoast(Center* c, int k, MeshLists& lists, float& sinusoidX,
                                      const NextCoastInfo& prevCoast) {
  if (HexData* hex = HexOf(*c)) hex->hasCoast = true;
  c->coastIsDrawn[k] = true;
  const NextCoastInfo next = GetNextCoast(c, k);

  const HexPoint landPos = c->GetNeighbor(k);
  const Center* land = map_.GetCenter(landPos.x, landPos.y);
  const BiomeEnum landBiome = land ? land->biome : BiomeEnum::Ocean;
  const glm::vec2 edgeUV = map_.GetHalfUVFromBiome(landBiome) + map_.hillHalfUV;
  const glm::vec4 edgeColor = map_.GetHalfColorFromBiome(landBiome) + map_.hillHalfColor;

  const glm::vec3 center = CenterOf(*c);
  const float r = resolution_;
  const int n = Subdivisions();
  // With a side of 12 the base is 2; noise of 0.25 makes the beach 4.5 wide and puts the skirt's
  // outer vertex 9.5 from the shore.
  const float base = metrics_._tile_s / 6.0f;
  const glm::vec3 p0 = metrics_.Corner(center, (k + 1) % 6);
  const glm::vec3 p1 = metrics_.Corner(center, k);
  // Guards the division; with n = 0 the loop below places a single cross-section at p0 and no
  // strip triangles follow.
  const glm::vec3 step = n == 0 ? p1 - p0 : (p1 - p0) / static_cast<float>(n);
  const glm::vec2 nu = InwardNormal(k);
  const auto uv = [&](const glm::vec3& p) { return metrics_.GetUVFromPosition(center, p); };

  if (prevCoast.center != c && lists.VertexCount() >= 2) {
    const int nj = lists.VertexCount();
    AddCopy(lists, nj - 2, center);
    AddCopy(lists, nj - 1, center);
    // Indices nj + 2 to nj + 4 are the shore, beach and skirt vertices of the first cross-section,
    // which is added next. Nothing else may be added in between.
    lists.Triangle(nj, nj + 3, nj + 2);
    lists.Triangle(nj, nj + 1, nj + 3);
    lists.Triangle(nj + 1, nj + 4, nj + 3);
  }

  const int first = lists.VertexCount();
  glm::vec3 p = p0;
  glm::vec3 last = p0;
  for (int i = 0; i <= n; ++i) {
    if (i > 0) p += step;
    // The corner piece starts from this summed point rather than p1, so rounding opens no gap to
    // the last cross-section.
    last = p;
    sinusoidX += r;
    const float noise = utils::PerlinNoise::InterpolateNoise_1D(sinusoidX);
    const float width = 2.0f * (base + noise);
    const glm::vec3 e = p;
    const glm::vec3 b = Offset(p, nu * width, p.y);
    const glm::vec3 s = Offset(p, nu * (width + kSkirtWidth), kSkirtDepth);
    lists.Add(e, uv(e), edgeUV, edgeColor);
    lists.Add(b, uv(b), map_.hillUV, map_.hillColor);
    lists.Add(s, uv(s), map_.hillUV, map_.hillColor);
  }
  for (int i = 0; i < n; ++i) {
    const int e0 = first + 3 * i, b0 = e0 + 1, s0 = e0 + 2;
    const int e1 = e0 + 3, b1 = e1 + 1, s1 = e1 + 2;
    lists.Triangle(e0, b0, e1);
    lists.Triangle(b0, s0, b1);
    lists.Triangle(b0, b1, e1);
    lists.Triangle(s0, s1, b1);
  }
  // When the next edge is in the same cell there is no corner piece, and the next call skips its
  // join for the same reason.
  if (next.center == c) return next;

  // The coastline turns around a land corner onto another water cell.
  const float x = sinusoidX;
  sinusoidX = x + r;
  const float m = base + utils::PerlinNoise::InterpolateNoise_1D(CornerNoiseSample(k, x, r));
  const int en = first + 3 * n, bn = en + 1, sn = en + 2;
  const int cb = lists.VertexCount();
  const glm::vec3 cbPos = Offset(last, CornerOffset(k, m), last.y);
  lists.Add(cbPos, uv(cbPos), map_.hillUV, map_.hillColor);
  lists.Triangle(bn, cb, en);
  lists.Triangle(bn, sn, cb);
  const glm::vec3 csPos = Offset(last, CornerOffset(k, m + kSkirtWidth), kSkirtDepth);
  lists.Add(csPos, uv(csPos), map_.hillUV, map_.hillColor);
  lists.Triangle(sn, cb + 1, cb);
  return next;
}

}  // namespace tarnwick::shared::hex
