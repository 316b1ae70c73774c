#pragma once
// Mountain and hill meshes over their hexes, welded to their neighbours.

#include <functional>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/Mesh.h"
#include "render/MeshLists.h"
#include "render/ReliefLattice.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

// Blend weights of a relief: its biome's full weights inside, the corner weights of the splatting at
// the corners, and on side k half its biome plus half the biome of neighbour k.
struct ReliefWeights {
  std::array<glm::vec2, 6> sideUV{};
  std::array<glm::vec4, 6> sideColor{};
  glm::vec2 fullUV{0.0f};
  glm::vec4 fullColor{0.0f};
};

// A neighbour outside the map has no biome: that side then takes the hex's own half weights twice.
ReliefWeights GetReliefWeights(HexMap& map, const Center& c);

// The relief of a mountain in the coordinates of its hex's box, as a new mesh (with tangents and
// recomputed normals when bump mapped). Draws one jitter per inner vertex whose turned sample point
// falls inside the height texture.
std::shared_ptr<engine::Mesh> GenerateMountain(HexMap& map, float vertexHeight, int tessellationLevel,
                                               const engine::Texture2D* heightTexture, Center& c,
                                               float rotation, bool bumpMapping);

// The same relief appended to the terrain lists at the hex centred at vertexC. `index` is the last
// vertex index in use, before and after; c.vertexIndex becomes the hill's first vertex.
void GenerateMountainHill(HexMap& map, int& index, MeshLists& lists, const glm::vec3& vertexC,
                          int tessellationLevel, const engine::Texture2D* heightTexture, Center& c,
                          float rotation);

// Raises the shared borders of adjacent mountains of the merged mesh into ridges and makes both copies
// of each shared side coincide. `inMesh` tells which mountain centres have their relief in the mesh,
// starting at their vertexIndex. A failure is logged and leaves the mesh as it was.
void WeldMountains(HexMap& map, engine::Mesh& mesh, int tessellationLevel,
                   const std::function<bool(const Center&)>& inMesh);

// Per-vertex tangents from the mesh's positions, texture coordinates, normals and triangles.
void CreateTangents(engine::Mesh& mesh);

}  // namespace tarnwick::shared::hex
