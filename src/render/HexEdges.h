#pragma once
// The lines along the edges between hexes, so the grid reads at a glance over the land.
#include <memory>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Mesh.h"

namespace tarnwick::shared::hex {

// The shared edge of two neighbouring hexes of corner radius `hexSize` centred at a and b (on
// the ground plane): its two corners, on the perpendicular bisector of the centres.
std::pair<glm::vec3, glm::vec3> SharedEdge(const glm::vec3& a, const glm::vec3& b, float hexSize);

// One flat strip `width` wide along each segment, facing up, at the segments' own height; an
// empty mesh for no segments.
std::shared_ptr<engine::Mesh> EdgeStrips(const std::vector<std::pair<glm::vec3, glm::vec3>>& segments,
                                         float width);

}  // namespace tarnwick::shared::hex
