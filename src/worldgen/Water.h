#pragma once
// The dressing of a finished world that depends only on its size and its coasts: the coast foam
// mask under the ocean and the bounds of the map camera.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Mesh.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::hex {

class HexMap;
class HexWorld;

inline constexpr int kFoamMaskSize = 1024;

// Mask pixel of a world column (or row) before the 4-pixel margin: trunc(f·x) + x·(1024 div n),
// with f = 0.66 for a 96-hex world so that its 10.66 pixels per hex fill the mask.
int FoamPixel(int x, int worldHexCount);
// Centre of a hex's foam on the mask, margin included.
glm::vec2 FoamPoint(const HexPoint& worldPosition, int worldHexWidth, int worldHexHeight);
// A 1024 x 1024 mask, clear except for white strokes along every coast loop of the maps.
std::shared_ptr<engine::Texture2D> GenerateMapFoam(const std::vector<HexMap*>& maps, int worldHexWidth,
                                                   int worldHexHeight);

// The world positions of every coast loop of the maps, in order; a missing hex is kMissingHex.
// All the mask is drawn from, so it can be drawn away from the maps.
inline const HexPoint kMissingHex{-(1 << 29), -(1 << 29)};
std::vector<std::vector<HexPoint>> FoamLoops(const std::vector<HexMap*>& maps);
std::shared_ptr<engine::Texture2D> DrawFoam(const std::vector<std::vector<HexPoint>>& loops,
                                            int worldHexWidth, int worldHexHeight);

// The same mask drawn on a worker while the maps come, one after another: the loops of each are
// drawn in the order the maps were added, so the mask is the one DrawFoam makes of them all.
class FoamPainter {
 public:
  FoamPainter(int worldHexWidth, int worldHexHeight);
  ~FoamPainter();
  FoamPainter(const FoamPainter&) = delete;
  FoamPainter& operator=(const FoamPainter&) = delete;

  // Takes the map's loops now, on the caller's thread; the map may change afterwards.
  void Add(const HexMap& map);
  // Once every added loop is drawn.
  std::shared_ptr<engine::Texture2D> Finish();

 private:
  void Work();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::vector<std::vector<HexPoint>>> queue_;
  bool finishing_ = false;
  int width_, height_;
  std::shared_ptr<engine::Texture2D> mask_;
  std::thread worker_;
};

// The box in which the map camera may move on the world plane.
struct CameraBounds {
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};

// The columns and rows of the hexes the user has seen.
struct ExploredArea {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The upper bounds from the world size; the lower ones are kept.
void SetMinMaxCamera(const HexWorld& world, CameraBounds& bounds);
// All four bounds from the explored area, the camera height and the screen's shape.
CameraBounds UpdateCameraMinMax(const HexWorld& world, float cameraHeight, float screenWidth,
                                float screenHeight, const ExploredArea& explored);

// The world's extent on the plane: to the far side of the last hex.
glm::vec2 WorldExtent(const HexWorld& world);

}  // namespace tarnwick::shared::hex
