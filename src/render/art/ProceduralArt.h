#pragma once
// Generated art: every picture the renderer needs is drawn here on the CPU, the same on every
// run, so the game ships no image files. Nothing here touches the GPU.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/Mesh.h"

namespace tarnwick::vardo::art {

using engine::Color;
using engine::Image;
using engine::Mesh;

// The terrain material's seven layers, in the order of the engine's blend layers: Plain shows
// where every blend weight is zero, the other six follow the weights carried in the vertex
// colour (r, g, b, a) and uv2 (x, y).
enum class TerrainLayer { Plain, Grass, Desert, Tundra, Marsh, Hill, Mountain };
inline constexpr int kTerrainLayerCount = engine::kBlendLayerCount;

// The "Layered" material with the ground texture of every layer.
std::shared_ptr<engine::Material> TerrainMaterial(int textureSize = 128);

// A tileable ground texture of the layer, size × size pixels (size a power of two).
Image TerrainTexture(TerrainLayer layer, int size = 128);
// A tileable opaque sea texture; the water material adds the transparency.
Image WaterTexture(int size = 128);

enum class TreeKind { Forest, Jungle };
// A tree on a transparent background, trunk at the bottom centre, for camera-facing quads.
Image TreeBillboard(TreeKind kind, int size = 64);

// The 8 × 8 atlas of road (or railroad) pieces: the cell of neighbour mask m (bit k set when
// neighbour k — upper right, right, lower right, lower left, left, upper left — is connected)
// sits at column m % 8 and row m / 8 counted from the bottom of the picture.
Image RoadAtlas(bool railroad, int cellSize = 32);

enum class UnitShapeKind { Land, Sea, Air };
// A low-poly unit body about one unit tall, painted in the owner's colour with a darker base.
// Flat-shaded, with per-vertex colours.
std::shared_ptr<Mesh> UnitShape(UnitShapeKind kind, const Color& ownerColour);

}  // namespace tarnwick::vardo::art
