#pragma once
// One island object of the world: its generation parameters, its map and its rivers. The island
// builds itself when its object starts; the world builds the rivers once every island exists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "model/HexData.h"
#include "model/HexPoint.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

class HexIsland;

// The terrain and ribbon builders sit above world generation; the world scene hands them in.
// Without them an island keeps its map and hexes only as far as generation makes them.
class IIslandBuilders {
 public:
  virtual ~IIslandBuilders() = default;
  // Hex records and terrain of a generated or reloaded island.
  virtual std::shared_ptr<engine::Mesh> BuildTerrain(HexIsland& island) = 0;
  // Terrain of an island drawn in the map editor.
  virtual std::shared_ptr<engine::Mesh> BuildCustomTerrain(HexIsland& /*island*/) { return nullptr; }
  // The ribbon of one river object along its points, with a width factor per point.
  virtual void BuildRiverRibbon(engine::GameObject& /*river*/, const std::vector<glm::vec3>& /*points*/,
                                const std::vector<float>& /*widths*/) {}
  // Drops what keeps a river editable; its meshes stay.
  virtual void FreezeRiverRibbon(engine::GameObject& /*river*/) {}
};

// The course of one river object: its points and their width factors.
class RiverCourse : public engine::Component {
 public:
  std::vector<glm::vec3> points;
  std::vector<float> widths;
};

}  // namespace tarnwick::shared::hex

namespace tarnwick::shared::geom {

// The rivers of one island: river objects made from a template along lists of points.
class Rivers : public engine::Component {
 public:
  const engine::GameObject* riverTemplate = nullptr;  // none headless: a plain object stands in
  std::vector<glm::vec3> navPoints;
  std::vector<engine::GameObject*> allRivers;
  hex::IIslandBuilders* builders = nullptr;

  engine::GameObject* Generate(const std::vector<glm::vec3>& points);
  engine::GameObject* Generate() { return Generate(navPoints); }
  // Freezes the river objects: only their meshes and the two bank objects stay.
  void Clean();
};

}  // namespace tarnwick::shared::geom

namespace tarnwick::shared::hex {

class HexIsland : public engine::Component {
 public:
  engine::MeshFilter* _filter = nullptr;
  engine::MeshCollider* _collider = nullptr;
  std::unique_ptr<HexMap> hexMap;
  float hexSize = 20;
  glm::vec2 offset{0.0f};
  HexPoint hexOffset;
  HexWorld* hexWorld = nullptr;
  uint32_t seed = 0;
  uint32_t islandSeed = 0;
  HexMapShapeEnum islandShape = HexMapShapeEnum::Square;
  float islandFactor = 0;
  HexMapSizeEnum islandSize = HexMapSizeEnum::Small;
  bool randiomBiome = false;
  int id = 0;
  geom::Rivers* rivers = nullptr;
  int riverSubdivision = 2;
  std::vector<std::string> mapTiles;

  IIslandBuilders* builders = nullptr;
  // The hexes of each river made by CreateRivers, banks included.
  std::vector<std::vector<HexData*>> riverHexes;
  bool built = false;  // the start-up finished without an error

  void Start() override;
  void GenerateIsland();
  // The island's rivers, from the mountains towards the sea; sets hasRiver on their hexes.
  void CreateRivers();

  // The hexes along the sides a river follows for a walk, and its corner points in world
  // coordinates (unrefined).
  static std::vector<HexData*> RiverPath(const std::vector<HexData*>& walk, glm::vec2 offset,
                                         std::vector<glm::vec3>& points);
  // Inserts `subdivision` meandering points between every two points (unseeded: looks only).
  static std::vector<glm::vec3> RefineRiver(const std::vector<glm::vec3>& points, int subdivision);

 private:
  void Init();
  void LoadIsland();
  void GenerateCustomIsland();
  void BuildTerrain();
  void TakeMesh(std::shared_ptr<engine::Mesh> mesh);
};

}  // namespace tarnwick::shared::hex
