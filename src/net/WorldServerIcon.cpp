#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <spng.h>
#include <turbojpeg.h>

#include "engine/Mesh.h"
#include "net/Party.h"

namespace tarnwick::shared::net {

namespace {

// An icon is a small picture; anything larger is not decoded at all.
constexpr int kMaxIconSide = 4096;
// No chunk of a small picture comes near this; the decoder allocates no more for one.
constexpr std::size_t kMaxPngChunk = 8u << 20;

// Top row first, four bytes a pixel.
struct Rgba {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

bool SideFits(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= kMaxIconSide && height <= kMaxIconSide;
}

// Icons come from the online list, so the decoders are the kept ones that take limits, and the
// header's size is checked before anything is decoded.
std::optional<Rgba> DecodePng(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return std::nullopt;
  spng_set_image_limits(ctx.get(), kMaxIconSide, kMaxIconSide);
  spng_set_chunk_limits(ctx.get(), kMaxPngChunk, kMaxPngChunk);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || !SideFits(ihdr.width, ihdr.height)) return std::nullopt;
  std::size_t size = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0 ||
      size != std::size_t{ihdr.width} * ihdr.height * 4)
    return std::nullopt;
  Rgba image{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), std::vector<unsigned char>(size)};
  if (spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
    return std::nullopt;
  return image;
}

std::optional<Rgba> DecodeJpeg(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
  if (!handle || bytes.size() > static_cast<std::size_t>(ULONG_MAX)) return std::nullopt;
  const auto length = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), bytes.data(), length, &width, &height, &subsampling, &colorspace) !=
          0 ||
      !SideFits(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
    return std::nullopt;
  Rgba image{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4)};
  // A progressive picture with endless scans is refused rather than decoded for ever.
  if (tjDecompress2(handle.get(), bytes.data(), length, image.pixels.data(), width, 0, height, TJPF_RGBA,
                    TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING) != 0)
    return std::nullopt;
  return image;
}

std::optional<Rgba> Decode(const std::vector<uint8_t>& bytes) {
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0)
    return DecodePng(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes);
  return std::nullopt;
}

}  // namespace

void WorldServer::LoadIcon() {
  const std::optional<Rgba> image = Decode(icon);
  if (!image) return;
  const int width = image->width, height = image->height;
  const unsigned char* pixels = image->pixels.data();

  auto texture = std::make_shared<engine::Texture2D>(width, height, name);
  std::vector<engine::Color32> colors(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Images are stored top row first, textures bottom row first.
  for (int y = 0; y < height; ++y) {
    const unsigned char* row =
        pixels + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + static_cast<std::size_t>(x) * 4;
      colors[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = {
          p[0], p[1], p[2], p[3]};
    }
  }
  texture->SetPixels32(std::move(colors));
  texture->Apply();
  sprite = Sprite{texture, 0, 0, static_cast<float>(width), static_cast<float>(height), 0.5f, 0.5f};
}

}  // namespace tarnwick::shared::net
