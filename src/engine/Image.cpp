/*
 * Keeps a picture as tightly packed 8-bit RGBA bytes and turns it into an engine texture. At and
 * Set do the bounds checks and the offset arithmetic; Blend works in floats between the two,
 * converting with ToVec4 and ToRgba8. Rows run from the top here and from the bottom in a texture,
 * so MakeTexture reverses them as it copies and callers need no FlipRows first.
 */
#include "engine/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarnwick::engine {

Image::Image(int w, int h, Rgba8 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  // Widening before the multiplication keeps large sizes from overflowing int.
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
    pixels[i + 3] = fill.a;
  }
}

Rgba8 Image::At(int x, int y) const {
  // Outside the picture reads as transparent black.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba8 colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
  p[3] = colour.a;
}

void Image::Blend(int x, int y, Rgba8 colour, float coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const glm::vec4 src = ToVec4(colour);
  const glm::vec4 dst = ToVec4(At(x, y));
  // Half coverage of opaque white over opaque black: a = 0.5, outA = 1, rgb = 0.5, stored as 128.
  const float a = std::clamp(src.a * coverage, 0.0f, 1.0f);
  const float outA = a + dst.a * (1 - a);
  glm::vec3 rgb(0);
  // Stored colours are not premultiplied, so the weighted sum is divided by the resulting alpha;
  // the check avoids 0 / 0 when both are transparent.
  if (outA > 0) rgb = (glm::vec3(src) * a + glm::vec3(dst) * dst.a * (1 - a)) / outA;
  Set(x, y, ToRgba8(glm::vec4(rgb, outA)));
}

Rgba8 ToRgba8(const glm::vec4& colour) {
  auto channel = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a)};
}

glm::vec4 ToVec4(Rgba8 c) { return glm::vec4(c.r, c.g, c.b, c.a) / 255.0f; }

void FlipRows(Image& image) {
  const size_t stride = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> row(stride);
  // An odd middle row stays put, so memcpy never gets overlapping rows.
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = &image.pixels[top * stride];
    uint8_t* b = &image.pixels[bottom * stride];
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
}

std::shared_ptr<Texture2D> MakeTexture(const Image& image, std::string name, TextureWrapMode wrap) {
  auto texture = std::make_shared<Texture2D>(image.width, image.height, std::move(name));
  texture->wrapMode = wrap;
  texture->filterMode = FilterMode::Trilinear;
  std::vector<Color32> pixels(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgba8 p = image.At(x, image.height - 1 - y);
      pixels[static_cast<size_t>(y) * image.width + x] = {p.r, p.g, p.b, p.a};
    }
  texture->SetPixels32(std::move(pixels));
  texture->Apply();
  return texture;
}

}  // namespace tarnwick::engine
