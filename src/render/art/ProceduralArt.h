#pragma once
// Generated art: every picture the renderer needs is drawn here on the CPU, the same on every
// run, so the game ships no image files. Nothing here touches the GPU.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/Mesh.h"
#include "render/TreeCreator.h"

namespace tarnwick::vardo::art {

using engine::Color;
using engine::Image;
using engine::Mesh;

// The terrain material's seven layers, in the order of the engine's blend layers: Plain shows
// where every blend weight is zero, the other six follow the weights carried in the vertex
// colour (r, g, b, a) and uv2 (x, y).
enum class TerrainLayer { Plain, Grass, Desert, Tundra, Marsh, Hill, Mountain };
inline constexpr int kTerrainLayerCount = engine::kBlendLayerCount;

// The "Layered" material with the ground texture of every layer, lit by the slope of the ground.
std::shared_ptr<engine::Material> TerrainMaterial(int textureSize = 128);

// A tileable ground texture of the layer, size × size pixels (size a power of two).
Image TerrainTexture(TerrainLayer layer, int size = 128);
// A tileable opaque sea texture; the water material adds the transparency.
Image WaterTexture(int size = 128);

// The clouds over what the user has not seen, tileable and dark; the fog's corner alpha lets
// the map through where he has.
Image FogTexture(int size = 128);

// A river's water, tileable: v runs along the river, u across it from bank to bank.
Image RiverTexture(int size = 64);
// Where trees may stand in a hex's box: a pointy-top hexagon a little inside the hex, red where
// trees may stand (the tree builder reads the red channel).
Image TreeMask(int size = 64);

// The resource icons over the map in one 1024 × 1024 atlas of 64-pixel cells: the round backdrop
// first, then one icon per sprite, drawn after the last part of its name ("Icons/Resources/Fish").
// Places are in atlas pixels counted from the bottom, as the overlay reads them.
inline constexpr const char* kResourceBackdrop = "Icons/Resources/Backdrop";
inline constexpr int kIconAtlasSize = 1024;
struct IconAtlas {
  Image image;
  std::map<std::string, shared::hex::generator::Rect, std::less<>> places;
};
IconAtlas ResourceIconAtlas(const std::vector<std::string>& sprites);

enum class TreeKind { Forest, Jungle };
// A tree on a transparent background, trunk at the bottom centre, for camera-facing quads.
Image TreeBillboard(TreeKind kind, int size = 64);

// The 8 × 8 atlas of road (or railroad) pieces: the cell of neighbour mask m (bit k set when
// neighbour k — upper right, right, lower right, lower left, left, upper left — is connected)
// sits at column m % 8 and row m / 8 counted from the bottom of the picture.
Image RoadAtlas(bool railroad, int cellSize = 32);

// The selected unit's ring: a flat band one unit across on the ground plane, its inner edge at
// 0.8 of the outer, in white with a brighter outer edge (vertex colours).
std::shared_ptr<Mesh> SelectorRing(int segments = 48);

// A coast piece: a sand bank along one hex side, one unit long at the land's edge (x across,
// centred on 0), sloping from the edge (z = 0) down under the sea towards the water hex's
// centre (negative z) and narrowing as that hex does. Its top is 0.02 above its origin, which
// the builder sets 0.4 below the land of a hex of side 20. Sand colours per vertex.
std::shared_ptr<Mesh> CoastPiece();

enum class UnitShapeKind { Land, Sea, Air };
// A low-poly unit body about one unit tall, painted in the owner's colour with a darker base.
// Flat-shaded, with per-vertex colours.
std::shared_ptr<Mesh> UnitShape(UnitShapeKind kind, const Color& ownerColour);

}  // namespace tarnwick::vardo::art
