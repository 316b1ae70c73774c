#pragma once
// Builds an island's terrain mesh with its coasts, beaches and texture blending.

#include <memory>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "model/GameData.h"
#include "model/HexWorld.h"
#include "model/HexWorldParam.h"
#include "render/TreeCreator.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

// Budgets and retries decide which hexes become what, so they are counted at this level whatever
// level the display draws: every device and every reload then keeps the same mountains and seeds.
inline constexpr int kContentTessellationLevel = 2;

// What the island builders read of the world scene: templates, art, the display level and settings.
// Templates may be missing (headless): plain objects with a mesh holder and a renderer stand in.
struct TerrainWorld {
  const engine::GameObject* forestObject = nullptr;  // carries a TreeCreator
  const engine::GameObject* jungleObject = nullptr;
  std::shared_ptr<engine::Texture2D> forestTexture;
  std::shared_ptr<engine::Texture2D> jungleTexture;
  std::vector<generator::Rect> forestRects;
  std::vector<generator::Rect> jungleRects;
  std::vector<std::shared_ptr<engine::Texture2D>> forests;
  std::vector<std::shared_ptr<engine::Texture2D>> jungles;
  std::shared_ptr<engine::Texture2D> treeShadowTexture;
  const engine::GameObject* mountainObject = nullptr;
  const engine::GameObject* mountainBumpObject = nullptr;
  std::shared_ptr<engine::Texture2D> mountainHeight;  // relief heights in the alpha channel
  std::shared_ptr<engine::Texture2D> hillHeight;
  int tessellationLevel = 2;
  const engine::GameObject* coast = nullptr;  // one coast piece, with its mesh and material
  // The shared materials of the island templates, which the beach strips take.
  std::shared_ptr<engine::Material> islandMaterial;
  std::shared_ptr<engine::Material> islandBumpMaterial;
  bool isDebug = false;
  int worldHexWidth = 0;
  int worldHexHeight = 0;

  // The ocean records outside the box of a drawn map's island. They belong to no island, so the
  // islands of a world share one grid of them instead of holding a world of records each.
  struct CustomFillers {
    int width = 0, height = 0;
    std::vector<std::vector<std::shared_ptr<HexData>>> grid;  // [column][row]
  };
  std::shared_ptr<CustomFillers> customFillers = std::make_shared<CustomFillers>();

  const HexWorldParam* param = nullptr;      // the user's settings; defaults when missing
  const game::GameData* gameData = nullptr;  // GameData::instance when missing
  IWorldSceneHooks* hooks = nullptr;         // PlaceResource; nothing when missing
};

// Sets the coast flags of water centres beside land, skipping the map's outer ring.
void GetCoasts(HexMap& map);

// The blend weights of the centres of an island built from tiles, in list order.
void SetTextureSplattingForCustomMap(HexMap& map);

// Draws the beach strips of the island as "AllCoast" children of the island object.
void GenerateBeach(HexMap& map, engine::GameObject& islandObject, const TerrainWorld& world);

// What island workers need of the world scene to lay out a generated map's terrain ahead as its
// island object would: the display level, the relief art, the tables and the settings. Shared per
// world before its islands are planned; with none shared for a map's world, the island object lays
// out its terrain itself. The art is only read.
struct TerrainAheadInputs {
  int tessellationLevel = 2;
  std::shared_ptr<engine::Texture2D> mountainHeight;
  std::shared_ptr<engine::Texture2D> hillHeight;
  const game::GameData* gameData = nullptr;  // GameData::instance when missing
  const HexWorldParam* param = nullptr;      // the world's own when missing
};
void ShareTerrainAheadInputs(const HexWorld* world, std::optional<TerrainAheadInputs> inputs);

// The hex records GenerateMapWithBeach makes of a freshly generated map, made ahead (on any thread:
// they depend on the map alone) into its preparedHexes; with the inputs of its world shared, also
// its resources and the terrain of its flat hexes, hills and mountains, which the island object
// takes when it builds with the very inputs and streams.
void PrepareBeachHexRecords(HexMap& map);
// Whether the map's terrain waits laid out ahead.
bool TerrainMadeAhead(const HexMap& map);

// Builds a generated island: hex records, resources, flat hexes, hills, mountains and trees, retried
// with new seeds (and at last a smaller size) while the terrain does not fit its budget, then the
// beach strips. Returns the terrain mesh.
std::shared_ptr<engine::Mesh> GenerateMapWithBeach(HexMap& map, engine::GameObject& islandObject,
                                                   HexIsland* island, const TerrainWorld& world);

// The same island with coast pieces instead of beach strips, and without resources or river sources.
std::shared_ptr<engine::Mesh> GenerateMap(HexMap& map, engine::GameObject& islandObject, HexIsland* island,
                                          const TerrainWorld& world);

// An island drawn in the map editor, built from its tile strings in world coordinates on a
// world-sized grid: the hexes of its box (one hex round the listed ones), ocean fillers elsewhere,
// its own coast flags, resources on land and coastal water only. Terrain of 64000 vertices or more
// is cut into "PartIsland" children; the last part is returned. Throws CustomMapError on bad tiles.
std::shared_ptr<engine::Mesh> GenerateCustomMap(HexIsland& island, float tile_size,
                                                const TerrainWorld& world);

}  // namespace tarnwick::shared::hex
