// Pictures in memory and as engine textures.
#include <gtest/gtest.h>

#include "engine/Image.h"

namespace eng = tarnwick::engine;

TEST(engine, PicturesBecomeTexturesWithTheFirstRowAtTheBottom) {
  eng::Image image(2, 2, {0, 0, 0, 255});
  image.Set(0, 0, {255, 0, 0, 255});  // top left
  const auto texture = eng::MakeTexture(image, "t", eng::TextureWrapMode::Clamp);
  // Image row y lands in texture row 1 - y, so the red pixel of the top row is read at y = 1 and
  // the black bottom row at y = 0.
  EXPECT_EQ(texture->GetPixel32(0, 1), (eng::Color32{255, 0, 0, 255}));
  EXPECT_EQ(texture->GetPixel32(0, 0), (eng::Color32{0, 0, 0, 255}));
  EXPECT_EQ(texture->wrapMode, eng::TextureWrapMode::Clamp);
}
