#pragma once
// Tree billboards scattered over forest hexes.

#include <memory>
#include <vector>

#include "engine/Mesh.h"

namespace tarnwick::shared::hex::generator {

// A rectangle: in texture coordinates for atlas places, in local x and z for occupied ground.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  // Edges included; a rectangle of negative size holds nothing.
  bool Contains(float px, float py) const {
    return px >= xMin() && px <= xMax() && py >= yMin() && py <= yMax();
  }
  static Rect MinMax(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
};

// Builds the billboards of all trees of one forest or jungle hex on its object's mesh. Placement and
// picture choice draw from the builder's own stream, started at `seed`: a hex rebuilt from the same
// seed (a loaded game's) has the same trees, whatever the game drew before.
class TreeCreator : public engine::Component {
 public:
  std::shared_ptr<engine::Material> material;
  float width = 4;
  float height = 4;
  int nbBillBoards = 1;
  int nbTrees = 20;
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  float ratio1 = 256;
  bool isRandom = false;
  uint32_t seed = 0;
  bool detectCollision = false;
  int detectCollisionRetry = 0;
  float minDistanceCollision = 0;
  std::shared_ptr<engine::Texture2D> TreeMap;
  std::vector<Rect> treePositions;
  float ratioXMap = 0, ratioYMap = 0;
  std::vector<std::shared_ptr<engine::Texture2D>> forests;
  std::shared_ptr<engine::Texture2D> shadowTexture;
  bool createShadow = false;
  std::vector<Rect> rects;
  std::shared_ptr<engine::Texture2D> forestTexture;

  // The mask's pixels, read by the first builder that has a mask and kept for the whole process.
  static std::vector<engine::Color32>& treeMapColor();

  // Builds the mesh on this object's mesh holder and returns its vertex count.
  int CreateMixedForest();

  // Vertices one tree adds with the given settings.
  static int VerticesPerTree(int nbBillBoards, bool createShadow);

  bool IsInsideMap(float xPos, float zPos) const;
  bool PlaceIsFree(float xPos, float zPos) const;

 private:
  void PackPictures();
};

}  // namespace tarnwick::shared::hex::generator
