// Generated pictures and shapes: the same on every run, tileable, and laid out as their users read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "render/art/MapModels.h"
#include "render/art/ProceduralArt.h"

namespace eng = tarnwick::engine;
namespace art = tarnwick::vardo::art;

TEST(render, RoadAtlasCellsFollowTheNeighbourMask) {
  constexpr int cell = 32;
  for (bool railroad : {false, true}) {
    const eng::Image atlas = art::RoadAtlas(railroad, cell);
    ASSERT_EQ(atlas.width, cell * 8);
    ASSERT_EQ(atlas.height, cell * 8);
    // Two thirds of the way from the cell's centre to each edge's middle (v up).
    const std::array<glm::vec2, 6> towards{glm::vec2{0.667f, 0.75f}, {0.833f, 0.5f}, {0.667f, 0.25f},
                                           {0.333f, 0.25f},          {0.167f, 0.5f}, {0.333f, 0.75f}};
    for (int mask = 0; mask < 64; ++mask) {
      const int column = mask % 8, rowFromBottom = mask / 8;
      for (int k = 0; k < 6; ++k) {
        const int x = column * cell + static_cast<int>(towards[k].x * cell);
        const int y = (7 - rowFromBottom) * cell + static_cast<int>((1 - towards[k].y) * cell);
        const bool drawn = atlas.At(x, y).a > 128;
        EXPECT_EQ(drawn, (mask & (1 << k)) != 0)
            << (railroad ? "railroad" : "road") << " mask " << mask << " neighbour " << k;
      }
    }
  }
}

TEST(render, GroundTexturesTileAndDiffer) {
  std::vector<eng::Image> textures;
  for (int i = 0; i < art::kTerrainLayerCount; ++i)
    textures.push_back(art::TerrainTexture(static_cast<art::TerrainLayer>(i), 64));
  textures.push_back(art::WaterTexture(64));
  auto distance = [](eng::Rgba8 a, eng::Rgba8 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  for (size_t t = 0; t < textures.size(); ++t) {
    SCOPED_TRACE(t);
    const eng::Image& image = textures[t];
    // Across the wrap the step is no larger than between neighbours inside.
    double inside = 0, seam = 0;
    for (int i = 0; i < image.height; ++i) {
      inside += distance(image.At(31, i), image.At(32, i)) + distance(image.At(i, 31), image.At(i, 32));
      seam += distance(image.At(63, i), image.At(0, i)) + distance(image.At(i, 63), image.At(i, 0));
    }
    EXPECT_LE(seam, inside * 2 + 64);
    for (size_t other = 0; other < t; ++other) EXPECT_NE(image.pixels, textures[other].pixels);
  }
}

TEST(render, TreesStandOnTransparentGround) {
  for (auto kind : {art::TreeKind::Forest, art::TreeKind::Jungle}) {
    const eng::Image tree = art::TreeBillboard(kind, 64);
    EXPECT_EQ(tree.At(0, 0).a, 0);
    EXPECT_EQ(tree.At(63, 32).a, 0);
    EXPECT_EQ(tree.At(32, 62).a, 255);  // the trunk reaches the bottom edge
    EXPECT_EQ(tree.At(32, 36).a, 255);
  }
}

TEST(render, UnitShapesFaceOutwardInTheirOwnersColour) {
  const eng::Color owner{0.2f, 0.4f, 0.8f, 1};
  for (auto kind : {art::UnitShapeKind::Land, art::UnitShapeKind::Sea, art::UnitShapeKind::Air}) {
    const auto mesh = art::UnitShape(kind, owner);
    ASSERT_GT(mesh->triangles().size(), 0u);
    ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
    ASSERT_EQ(mesh->colors().size(), mesh->vertices().size());
    bool ownerColour = false;
    for (size_t i = 0; i < mesh->vertices().size(); ++i) {
      const glm::vec3 p = mesh->vertices()[i], n = mesh->normals()[i];
      // Side faces look away from the shape's axis; caps look up.
      if (std::abs(n.y) < 0.99f)
        EXPECT_GE(glm::dot(n, glm::vec3(p.x, 0, p.z)), -1e-4f);
      else
        EXPECT_GT(n.y, 0);
      ownerColour |= mesh->colors()[i] == owner;
    }
    EXPECT_TRUE(ownerColour);
    EXPECT_GE(mesh->bounds().min().y, 0.0f);
    EXPECT_LE(mesh->bounds().max().y, 1.0f);
  }
}

TEST(render, NoUnitSymbolShowsAnUprightCross) {
  // A "+" over a unit reads as the place to found a city, and stays over the city with the
  // warrior that guards it.
  using tarnwick::shared::game::UnitSymbolEnum;
  for (int i = 0; i < EnumCount(UnitSymbolEnum{}); ++i) {
    const auto symbol = static_cast<UnitSymbolEnum>(i);
    SCOPED_TRACE(std::string(ToString(symbol)));
    const auto t = art::UnitSymbolTexture(symbol);
    auto white = [&](int x, int y) { return t->GetPixel(x, y) == eng::Color(1, 1, 1, 1); };
    const int c = t->width() / 2, arm = t->width() / 4;
    EXPECT_FALSE(white(c - arm, c) && white(c + arm, c) && white(c, c - arm) && white(c, c + arm));
  }
}

TEST(render, TerrainMaterialHasEveryLayersGround) {
  const auto material = art::TerrainMaterial(16);
  EXPECT_EQ(material->shader, "Layered");
  for (int i = 0; i < art::kTerrainLayerCount; ++i) {
    const auto texture = material->GetTexture(eng::kBlendLayerProperties[i]);
    ASSERT_NE(texture, nullptr) << i;
    // The layer's own picture, in the engine's row order.
    const eng::Image picture = art::TerrainTexture(static_cast<art::TerrainLayer>(i), 16);
    const eng::Rgba8 top = picture.At(3, 0);
    EXPECT_EQ(texture->GetPixel32(3, 15), (eng::Color32{top.r, top.g, top.b, top.a})) << i;
  }
}

// Fitted to a hex by its largest extent, as the map fits them, a resource lies low around the
// hex's rim and leaves the middle to the unit standing there, which stands well above it.
TEST(render, ResourcesLieLowAroundTheRimUnderTheUnitsOnThem) {
  namespace game = tarnwick::shared::game;
  constexpr float kHexSize = 20;
  auto fitted = [](const eng::Mesh& mesh) {
    const glm::vec3 size = mesh.bounds().size();
    return kHexSize / std::max({size.x, size.y, size.z});
  };
  float shortestUnit = kHexSize;
  for (auto [type, combat] : {std::pair{game::UnitTypeEnum::Settler, game::UnitCombatTypeEnum::None},
                              std::pair{game::UnitTypeEnum::Worker, game::UnitCombatTypeEnum::None},
                              std::pair{game::UnitTypeEnum::Warrior, game::UnitCombatTypeEnum::Melee},
                              std::pair{game::UnitTypeEnum::Archer, game::UnitCombatTypeEnum::Ranged},
                              std::pair{game::UnitTypeEnum::Horseman, game::UnitCombatTypeEnum::Mounted},
                              std::pair{game::UnitTypeEnum::Catapult, game::UnitCombatTypeEnum::Siege},
                              std::pair{game::UnitTypeEnum::Tank, game::UnitCombatTypeEnum::Armored}}) {
    game::UnitType unit;
    unit.type = type;
    unit.combatType = combat;
    const auto mesh = art::UnitModel(unit);
    shortestUnit = std::min(shortestUnit, mesh->bounds().max().y * fitted(*mesh));
  }
  for (int r = 1; r < static_cast<int>(game::ResourceTypeEnum::Whale) + 1; ++r) {
    const auto resource = static_cast<game::ResourceTypeEnum>(r);
    SCOPED_TRACE(ToString(resource));
    const auto mesh = art::ResourceModel(resource);
    ASSERT_FALSE(mesh->vertices().empty());
    const float scale = fitted(*mesh);
    float nearest = kHexSize, highest = 0;
    for (const glm::vec3& v : mesh->vertices()) {
      nearest = std::min(nearest, std::hypot(v.x, v.z) * scale);
      highest = std::max(highest, v.y * scale);
    }
    EXPECT_GT(nearest, 0.3f * kHexSize) << "a piece stands in the middle of the hex";
    // Faces turned inward are dark under the sun: wound outward, the pieces enclose a volume
    // seen from a point under them (the open bottoms of some pieces only add to it).
    float volume = 0;
    const glm::vec3 below(0, -1, 0);
    const auto& t = mesh->triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      volume += glm::dot(mesh->vertices()[t[i]] - below,
                         glm::cross(mesh->vertices()[t[i + 1]] - below, mesh->vertices()[t[i + 2]] - below));
    EXPECT_GT(volume, 0.0f) << "its faces look inward";
    EXPECT_LT(highest * 2, shortestUnit) << "as tall as a unit";
  }
}
