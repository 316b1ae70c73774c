#pragma once
// A test scene's flat hex mesh textured from the road atlas: one cell per hex of the box that
// holds the listed roads, each showing its road's tile.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GameObject.h"
#include "engine/Mesh.h"

namespace tarnwick::vardo {

struct HexRoad {
  int x = 0, y = 0;  // hex column and row
  int value = 0;     // the tile's number in the 8 x 8 atlas
};

class TestRoads : public engine::Component {
 public:
  std::vector<HexRoad> roads;

  // Builds the mesh and puts it on this object's mesh filter (added when missing).
  void Generate();

  // Cells of radius 20 from (0, 0) to the largest column and row of the roads; every normal up.
  static std::shared_ptr<engine::Mesh> BuildMesh(const std::vector<HexRoad>& roads);
  // The atlas corner of the first road at (x, y); (0, 0) without one.
  static glm::vec2 GetUVFromRoad(const std::vector<HexRoad>& roads, int x, int y);
  static glm::vec2 GetUVFromRoadValue(int value);
};

}  // namespace tarnwick::vardo
