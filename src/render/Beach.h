#pragma once
// Beach strips along an island's coastlines.

#include <string>
#include <vector>

#include "render/HexGeometry.h"
#include "render/MeshLists.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

// One shore edge: the water cell and the direction of the land across it. The empty record
// (no cell) stands for no edge.
struct NextCoastInfo {
  Center* center = nullptr;
  int coast = 0;

  NextCoastInfo() = default;
  NextCoastInfo(Center* c, int i) : center(c), coast(i) {}
  bool operator==(const NextCoastInfo&) const = default;
};

// The mesh data of one "AllCoast" object.
struct CoastMeshData {
  MeshLists lists;
};

// Beach strips of one island map, as mesh data; the scene turns each entry into an object.
class BeachBuilder {
 public:
  // A resolution of zero or less (or not a number) would ask for endless cross-sections.
  static constexpr float kDefaultBeachResolution = 2.0f;
  // A coast object's lists are closed once they hold more than this many vertices.
  static constexpr int kMaxVertices = 63999;

  // A quiet builder logs nothing (it may run off the main thread) and notes instead that it would have.
  BeachBuilder(HexMap& map, float beachResolution, bool quiet = false);
  bool warned() const { return warned_; }

  // Every coastline not drawn yet, in the order of the water cells and of their sides 5 down to 0.
  // Sets hasCoast, coastIsDrawn and appends each coastline's water hexes to lstBorders.
  std::vector<CoastMeshData> GenerateBeach();

  NextCoastInfo GetNextCoast(Center* c, int coast) const;
  NextCoastInfo GetPrevCoast(Center* c, int coast) const;

  // Draws the coastline through edge `coast` of c into `out` (one entry per coast object).
  void DrawCoasts(Center* c, int coast, std::vector<CoastMeshData>& out);
  // Appends one segment (and its join or corner piece) and returns the next shore edge.
  NextCoastInfo DrawCoast(Center* c, int coast, MeshLists& lists, float& sinusoidX,
                          const NextCoastInfo& prevCoast);

  float beachResolution() const { return resolution_; }
  // Cross-sections per edge, less one.
  int Subdivisions() const;

 private:
  HexData* HexOf(const Center& c) const;
  // The shore edges a walk from edge `coast` of c meets before it closes or stops, at most `most`.
  int CoastSteps(Center* c, int coast, int most) const;
  // Room in `lists` for `steps` more shore edges, as many as fit before the lists are closed.
  void ReserveSteps(MeshLists& lists, int steps) const;
  glm::vec3 CenterOf(const Center& c) const { return metrics_.Center(c.x, c.y); }
  void AddCopy(MeshLists& lists, int from, const glm::vec3& center);

  void Warn(const std::string& message);

  HexMap& map_;
  HexMetrics metrics_;
  float resolution_;
  bool quiet_ = false;
  bool warned_ = false;
};

}  // namespace tarnwick::shared::hex
