// The quality level a game starts at follows the GL renderer drawing it.
#include <gtest/gtest.h>

#include "GlFixture.h"

namespace win = tarnwick::engine::window;

TEST_F(engine, SoftwareRendererStartsAtTheLowestQuality) {
  struct Case {
    const char* renderer;
    int current;
    int expected;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 3, 0},
      {"softpipe", 3, 0},
      {"Software Rasterizer (swrast)", 5, 0},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, 0},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", 3, 3},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 4, 4},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 2, 2},
      {"", 3, 3},  // a driver that names nothing is taken for a GPU
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::StartingQualityLevel(c.renderer, c.current), c.expected) << c.renderer;
}
