// Generated pictures and shapes, and the picture file writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>

#include <stb_image.h>

#include "GlFixture.h"
#include "engine/window/ProceduralArt.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;

// Samples one pixel on each of the six possible arms in all 64 cells, for both atlases. Unset bits
// are checked as well as set ones, so an arm drawn towards a neighbour that is absent also fails.
TEST_F(window, RoadAtlasCellsFollowTheNeighbourMask) {
  constexpr int cell = 32;
  for (bool railroad : {false, true}) {
    const win::Image atlas = win::RoadAtlas(railroad, cell);
    ASSERT_EQ(atlas.width, cell * 8);
    ASSERT_EQ(atlas.height, cell * 8);
    // Two thirds of the way from the cell's centre to each edge's middle (v up).
    const std::array<glm::vec2, 6> towards{glm::vec2{0.667f, 0.75f}, {0.833f, 0.5f}, {0.667f, 0.25f},
                                           {0.333f, 0.25f},          {0.167f, 0.5f}, {0.333f, 0.75f}};
    for (int mask = 0; mask < 64; ++mask) {
      // Masks fill the atlas from the bottom row up while image rows count from the top, hence the
      // 7 - rowFromBottom below. Mask 10 is column 2, row 1 from the bottom, so its cell starts at
      // x 64, y 192; neighbour 0 is sampled at (85, 200) and must be clear, as bit 0 is unset.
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

TEST_F(window, GroundTexturesTileAndDiffer) {
  std::vector<win::Image> textures;
  for (int i = 0; i < win::kTerrainLayerCount; ++i)
    textures.push_back(win::TerrainTexture(static_cast<win::TerrainLayer>(i), 64));
  textures.push_back(win::WaterTexture(64));
  // The differences are signed ints, so a darker first pixel does not wrap around; alpha is left
  // out.
  auto distance = [](win::Rgba8 a, win::Rgba8 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  for (size_t t = 0; t < textures.size(); ++t) {
    SCOPED_TRACE(t);
    const win::Image& image = textures[t];
    // Across the wrap the step is no larger than between neighbours inside.
    double inside = 0, seam = 0;
    for (int i = 0; i < image.height; ++i) {
      inside += distance(image.At(31, i), image.At(32, i)) + distance(image.At(i, 31), image.At(i, 32));
      seam += distance(image.At(63, i), image.At(0, i)) + distance(image.At(i, 63), image.At(i, 0));
    }
    // Both sums cover 128 pixel pairs. The added 64 allows half a level per pair, so a nearly flat
    // texture, whose inside sum is close to 0, does not fail over tiny steps at the seam.
    EXPECT_LE(seam, inside * 2 + 64);
    for (size_t other = 0; other < t; ++other) EXPECT_NE(image.pixels, textures[other].pixels);
  }
}

TEST_F(window, TreesStandOnTransparentGround) {
  for (auto kind : {win::TreeKind::Forest, win::TreeKind::Jungle}) {
    const win::Image tree = win::TreeBillboard(kind, 64);
    EXPECT_EQ(tree.At(0, 0).a, 0);
    EXPECT_EQ(tree.At(63, 32).a, 0);
    EXPECT_EQ(tree.At(32, 62).a, 255);  // the trunk reaches the bottom edge
    EXPECT_EQ(tree.At(32, 36).a, 255);
  }
}

TEST_F(window, UnitShapesFaceOutwardInTheirOwnersColour) {
  const eng::Color owner{0.2f, 0.4f, 0.8f, 1};
  for (auto kind : {win::UnitShapeKind::Land, win::UnitShapeKind::Sea, win::UnitShapeKind::Air}) {
    const auto mesh = win::UnitShape(kind, owner);
    ASSERT_GT(mesh->triangles().size(), 0u);
    // A mismatch must stop the test here, because the loop below indexes normals and colours by
    // vertex.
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

TEST_F(window, PngKeepsRowsFromTheTop) {
  win::Image image(3, 2, {0, 0, 255, 255});
  image.Set(0, 0, {255, 0, 0, 255});
  image.Set(2, 1, {0, 255, 0, 128});
  // The process id keeps test processes that run at the same time from writing each other's file.
  const auto file =
      std::filesystem::temp_directory_path() / ("vardo-window-rows-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(win::WritePng(file, image));
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb_image return RGBA whatever the file holds, so the buffer is 3
  // * 2 * 4 = 24 bytes and can be compared whole with the image's pixels.
  stbi_uc* png = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(png, png + w * h * 4), image.pixels);
  stbi_image_free(png);
  std::filesystem::remove(file);

  win::Image flipped = image;
  win::FlipRows(flipped);
  EXPECT_EQ(flipped.At(0, 1), image.At(0, 0));
  EXPECT_EQ(flipped.At(2, 0), image.At(2, 1));

  EXPECT_FALSE(win::WritePng(file, win::Image()));
  EXPECT_FALSE(win::WritePng(std::filesystem::temp_directory_path() / "no-such-folder" / "x.png", image));
}

TEST_F(window, PicturesBecomeTexturesWithTheFirstRowAtTheBottom) {
  win::Image image(2, 2, {0, 0, 0, 255});
  image.Set(0, 0, {255, 0, 0, 255});  // top left
  const auto texture = win::MakeTexture(image, "t", eng::TextureWrapMode::Clamp);
  // Texture rows count from the bottom, so row 0 of this two-row picture is read back as texture
  // row 1.
  EXPECT_EQ(texture->GetPixel32(0, 1), (eng::Color32{255, 0, 0, 255}));
  EXPECT_EQ(texture->GetPixel32(0, 0), (eng::Color32{0, 0, 0, 255}));
  EXPECT_EQ(texture->wrapMode, eng::TextureWrapMode::Clamp);
}
