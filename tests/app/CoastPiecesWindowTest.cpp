// A world whose coasts are lined with coast pieces, as --coast-pieces asks: a piece on every
// coast side of every water hex, no resources, and the picture of it.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <set>
#include <string>

#include "engine/Mesh.h"
#include "model/HexData.h"
#include "render/art/ProceduralArt.h"
#include "scene/HexWorld.h"

#include "GameRig.h"

using namespace tarnwick;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;

namespace {
bool IsWater(const HexData& hex) { return hex.biome == BiomeEnum::Ocean || hex.biome == BiomeEnum::Lake; }
}  // namespace

TEST(app, AWorldOfCoastPiecesLinesEveryCoastSide) {
  vardo::app::WorldOptions options = app_test::Rig::Seeded();
  options.coastPieces = true;
  app_test::Rig rig("coast-pieces-", options);
  vardo::HexWorld* world = rig.Started();
  if (!world) return;
  EXPECT_FALSE(world->generateBeach);

  // The sides a piece lines: a water hex of an island beside land of the same island.
  std::set<const shared::hex::HexMap*> islands(world->maps.begin(), world->maps.end());
  int sides = 0, resources = 0;
  for (int x = 0; x < world->worldHexWidth(); ++x)
    for (int y = 0; y < world->worldHexHeight(); ++y) {
      const HexData* hex = world->GetHexData(x, y);
      if (!hex || !islands.count(hex->map)) continue;
      if (hex->resourceType != shared::game::ResourceTypeEnum::None) ++resources;
      if (!IsWater(*hex)) continue;
      for (const HexData* n : hex->neighbors)
        if (n && n->map == hex->map && !IsWater(*n)) ++sides;
    }
  ASSERT_GT(sides, 0);
  EXPECT_EQ(resources, 0) << "this builder places no resources";

  const int pieceVertices = vardo::art::CoastPiece()->vertexCount();
  int merged = 0, groups = 0;
  for (auto* filter : rig.scene->FindObjectsOfType<engine::MeshFilter>()) {
    if (filter->gameObject().name() != "AllCoast" || !filter->mesh) continue;
    auto* renderer = filter->gameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->material());
    EXPECT_EQ(renderer->material()->name, "Coast");
    EXPECT_FALSE(renderer->castShadows);
    merged += filter->mesh->vertexCount();
    ++groups;
  }
  EXPECT_GT(groups, 0);
  EXPECT_EQ(merged, sides * pieceVertices) << "one piece per coast side";

  EXPECT_EQ(rig.player->Picture("world").width, 1280);
}

#endif
