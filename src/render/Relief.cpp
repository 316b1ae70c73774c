/*
 * Builds bumpy relief over single hexes, either as a mesh of its own or appended to shared terrain
 * lists, and joins neighbouring mountains afterwards. Both builders run WalkRelief over the same
 * lattice and differ in the callbacks that receive its vertices and triangles. WeldMountains finds
 * a hex's vertices by adding lattice indexes to its vertexIndex, so it needs the tessellation
 * level the reliefs were built with. Jitter comes from the RandomMountain stream, so the order in
 * which hexes and vertices are visited affects the result.
 */
#include "render/Relief.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "model/Global.h"
#include "render/MeshConvert.h"
#include "render/Tangents.h"
#include "render/TerrainCommon.h"
#include "render/WeldBands.h"

namespace tarnwick::shared::hex {

namespace {

constexpr float kDegToRad = 0.017453292f;

// Walks the lattice of one relief: positions in box coordinates, heights, weights and triangles.
// `emitVertex(position, uv, uv2, color)` is called per vertex in lattice order, `emitTriangle` with
// lattice indexes as soon as a vertex opens one.
template <typename EmitVertex, typename EmitTriangle>
void WalkRelief(HexMap& map, float baseHeight, int tessellationLevel, const engine::Texture2D* heightTexture,
                const Center& c, float rotation, EmitVertex&& emitVertex, EmitTriangle&& emitTriangle) {
  const ReliefLattice lat(tessellationLevel);
  const ReliefWeights weights = GetReliefWeights(map, c);
  const float angle = rotation * kDegToRad;
  const float cosA = std::cos(angle);
  const float sinA = std::sin(angle);
  for (int r = 0; r < lat.rows(); ++r) {
    for (int j = 0; j <= lat.Last(r); ++j) {
      const glm::vec2 box = lat.BoxPosition(r, j, map._tile_s, map._tile_w_med);
      float height = baseHeight;
      // Border vertices keep baseHeight and draw no jitter, which leaves the rim level.
      if (lat.IsInner(r, j)) {
        const float p = box.x / map._tile_w - 0.5f;
        const float q = box.y / map._tile_height - 0.5f;
        // Turns the sample point about the middle of the texture: at 90 degrees, (0.75, 0.5) has p
        // = 0.25 and q = 0 and is read at (0.5, 0.75). A point turned out of the texture keeps
        // baseHeight and draws nothing.
        const float s = p * cosA - q * sinA + 0.5f;
        const float t = p * sinA + q * cosA + 0.5f;
        if (s > 0.0f && s < 1.0f && t > 0.0f && t < 1.0f) {
          // Without height art the relief stays flat, but the stream moves on as with it.
          const float alpha = heightTexture ? heightTexture->GetPixelBilinear(s, t).a : 0.5f;
          const float d = RandomMountain(map).NextFloatRange(-0.03f, 0.03f);
          // Alpha counts by its distance from 0.5 in either direction: with _tile_w 10 and no
          // jitter, 0.9 and 0.1 both give 4. Without a texture just the jitter is left, at most
          // 0.03 of _tile_w. The result replaces baseHeight and is not added to it.
          height = std::fabs(alpha - 0.5f + d) * map._tile_w;
        }
      }
      glm::vec2 uv2 = weights.fullUV;
      glm::vec4 color = weights.fullColor;
      const int corner = lat.CornerAt(r, j);
      const int side = lat.SideAt(r, j);
      if (corner >= 0) {
        uv2 = c.uvs[corner];
        color = c.colors[corner];
      } else if (side >= 0) {
        uv2 = weights.sideUV[side];
        color = weights.sideColor[side];
      }
      const glm::vec2 uv(box.x / map._tile_w * 0.5f, box.y / map._tile_height * 0.5f);
      emitVertex(glm::vec3(box.x, height, box.y), uv, uv2, color);
      // These triangles can name vertices of the next row that have not been emitted yet, so the
      // output is consistent once the whole walk is done.
      lat.TrianglesAfter(r, j, emitTriangle);
    }
  }
}

}  // namespace

ReliefWeights GetReliefWeights(HexMap& map, const Center& c) {
  ReliefWeights w;
  w.fullUV = map.GetUVFromBiome(c.biome);
  w.fullColor = map.GetColorFromBiome(c.biome);
  const glm::vec2 ownUV = map.GetHalfUVFromBiome(c.biome);
  const glm::vec4 ownColor = map.GetHalfColorFromBiome(c.biome);
  for (int k = 0; k < 6; ++k) {
    const HexPoint p = c.GetNeighbor(k);
    const Center* n = map.GetCenter(p.x, p.y);
    // Half plus half gives the same sum from either hex, so the blend agrees on both copies of a
    // shared side.
    w.sideUV[k] = ownUV + (n ? map.GetHalfUVFromBiome(n->biome) : ownUV);
    w.sideColor[k] = ownColor + (n ? map.GetHalfColorFromBiome(n->biome) : ownColor);
  }
  return w;
}

std::shared_ptr<engine::Mesh> GenerateMountain(HexMap& map, float vertexHeight, int tessellationLevel,
                                               const engine::Texture2D* heightTexture, Center& c,
                                               float rotation, bool bumpMapping) {
  MeshLists lists;
  WalkRelief(
      map, vertexHeight, tessellationLevel, heightTexture, c, rotation,
      [&](const glm::vec3& pos, glm::vec2 uv, glm::vec2 uv2, glm::vec4 color) {
        lists.Add(pos, uv, uv2, color);
      },
      [&](int a, int b, int d) { lists.Triangle(a, b, d); });
  auto mesh = ToMesh(lists);
  if (bumpMapping) {
    // Reads the normals the mesh holds at this point, before RecalculateNormals replaces them, so
    // the order of the two calls matters.
    CreateTangents(*mesh);
    mesh->RecalculateNormals();
  }
  return mesh;
}

void GenerateMountainHill(HexMap& map, int& index, MeshLists& lists, const glm::vec3& vertexC,
                          int tessellationLevel, const engine::Texture2D* heightTexture, Center& c,
                          float rotation) {
  // With index 99 at level 0 the hill takes vertices 100 to 106 and leaves index at 106. The lists
  // must hold index + 1 vertices on entry, or the offset triangles would point at the wrong ones.
  c.vertexIndex = index + 1;
  const int first = c.vertexIndex;
  // The lattice's centre lies at (_tile_w_med, _tile_s) in box coordinates, so taking that off
  // puts it on vertexC. The height needs no shift, as WalkRelief starts from vertexC.y.
  const glm::vec3 origin(vertexC.x - map._tile_w_med, 0.0f, vertexC.z - map._tile_s);
  WalkRelief(
      map, vertexC.y, tessellationLevel, heightTexture, c, rotation,
      [&](const glm::vec3& pos, glm::vec2 uv, glm::vec2 uv2, glm::vec4 color) {
        ++index;
        lists.Add(glm::vec3(origin.x + pos.x, pos.y, origin.z + pos.z), uv, uv2, color);
      },
      [&](int a, int b, int d) { lists.Triangle(first + a, first + b, first + d); });
}

void WeldMountains(HexMap& map, engine::Mesh& mesh, int tessellationLevel,
                   const std::function<bool(const Center&)>& inMesh) {
  const ReliefLattice lat(tessellationLevel);
  // All welding happens on this copy, which is stored after the loop has finished, so an exception
  // midway does not reach the mesh.
  std::vector<glm::vec3> vertices = mesh.vertices();
  const auto at = [&](int index) -> glm::vec3& {
    if (index < 0 || static_cast<size_t>(index) >= vertices.size())
      throw std::out_of_range("vertex " + std::to_string(index) + " outside the mesh of " +
                              std::to_string(vertices.size()) + " vertices");
    return vertices[static_cast<size_t>(index)];
  };
  const auto isMergedMountain = [&](const Center* c) {
    return c && c->biome == BiomeEnum::Mountain && inMesh(*c);
  };
  const float levelScale = std::pow(1.5f, static_cast<float>(lat.level()));
  try {
    for (size_t i = 0; i < map.centers.size(); ++i) {
      Center* c = map.centers[i].get();
      if (!isMergedMountain(c)) continue;
      for (int k = 0; k < 6; ++k) {
        const HexPoint p = c->GetNeighbor(k);
        const Center* n = map.GetCenter(p.x, p.y);
        if (!isMergedMountain(n)) continue;
        const bool later = k == 0 || k == 1 || k == 5;
        // Sides 0, 1 and 5 are worked while the neighbour is still unwelded, the other three once
        // it is welded. A pair is thus met first from the hex earlier in map.centers, which must
        // see the other on side 0, 1 or 5, and then from the later one. The flags must start out
        // false for this to hold.
        if (later == n->isWeld) continue;
        const float h = at(c->vertexIndex + lat.CenterIndex()).y / levelScale;
        for (const WeldStep& step : WeldBand(lat, k)) {
          glm::vec3& v = at(c->vertexIndex + lat.Index(step.r, step.j));
          if (step.kind == WeldStep::Kind::Copy) {
            v = at(n->vertexIndex + lat.Index(step.fromR, step.fromJ));
          } else {
            // Heights step up by 1.5 towards the centre's height: at level 2 with the centre at 9,
            // h is 4, so e = 1 gives 6 and e = 2 gives 9, each give or take up to 1 of jitter.
            v.y = h * std::pow(1.5f, static_cast<float>(step.e)) +
                  RandomMountain(map).NextFloatRange(-1.0f, 1.0f);
          }
        }
      }
      c->isWeld = true;
    }
  } catch (const std::exception& e) {
    vardo::Global::WriteLog(std::string("HexMap - WeldMountains : ") + e.what() + "\r\n");
    return;
  }
  mesh.SetVertices(std::move(vertices));
}

void CreateTangents(engine::Mesh& mesh) {
  mesh.SetTangents(ComputeTangents(mesh.vertices(), mesh.uv(), mesh.normals(), mesh.triangles()));
}

}  // namespace tarnwick::shared::hex
