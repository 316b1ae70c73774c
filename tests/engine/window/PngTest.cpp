// The picture file writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "GlFixture.h"
#include "engine/window/Image.h"

namespace win = tarnwick::engine::window;

TEST_F(engine, PngKeepsRowsFromTheTop) {
  win::Image image(3, 2, {0, 0, 255, 255});
  image.Set(0, 0, {255, 0, 0, 255});
  image.Set(2, 1, {0, 255, 0, 128});
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // file.
  const auto file =
      std::filesystem::temp_directory_path() / ("vardo-window-rows-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(win::WritePng(file, image));
  int w = 0, h = 0, channels = 0;
  stbi_uc* png = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(png, nullptr);
  // Four channels were asked for, so 3 × 2 × 4 = 24 bytes are compared in storage order, the
  // half-transparent alpha included.
  EXPECT_EQ(std::vector<uint8_t>(png, png + w * h * 4), image.pixels);
  stbi_image_free(png);
  std::filesystem::remove(file);

  win::Image flipped = image;
  win::FlipRows(flipped);
  EXPECT_EQ(flipped.At(0, 1), image.At(0, 0));
  EXPECT_EQ(flipped.At(2, 0), image.At(2, 1));

  // An empty picture and a missing folder must both be reported as false.
  EXPECT_FALSE(win::WritePng(file, win::Image()));
  EXPECT_FALSE(win::WritePng(std::filesystem::temp_directory_path() / "no-such-folder" / "x.png", image));
}
