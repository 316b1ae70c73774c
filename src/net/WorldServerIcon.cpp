#include "engine/Mesh.h"
#include "net/Party.h"

// Only the two formats the service sends, and only inside this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tarnwick::shared::net {

namespace {

// An icon is a small picture; anything larger is not decoded at all.
constexpr int kMaxIconSide = 4096;

}  // namespace

void WorldServer::LoadIcon() {
  if (icon.empty() || icon.size() > static_cast<std::size_t>(INT32_MAX)) return;
  const auto* bytes = reinterpret_cast<const stbi_uc*>(icon.data());
  const int length = static_cast<int>(icon.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return;
  if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide) return;
  stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  if (!pixels) return;

  auto texture = std::make_shared<engine::Texture2D>(width, height, name);
  std::vector<engine::Color32> colors(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Images are stored top row first, textures bottom row first.
  for (int y = 0; y < height; ++y) {
    const stbi_uc* row =
        pixels + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      const stbi_uc* p = row + static_cast<std::size_t>(x) * 4;
      colors[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = {
          p[0], p[1], p[2], p[3]};
    }
  }
  stbi_image_free(pixels);
  texture->SetPixels32(std::move(colors));
  texture->Apply();
  sprite = Sprite{texture, 0, 0, static_cast<float>(width), static_cast<float>(height), 0.5f, 0.5f};
}

}  // namespace tarnwick::shared::net
