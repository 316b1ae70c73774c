#pragma once
// An RGBA8 picture in memory, rows from the top as files store them, and its engine texture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Mesh.h"

namespace tarnwick::engine {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, row 0 at the top

  Image() = default;
  Image(int w, int h, Rgba8 fill = {});

  bool empty() const { return width <= 0 || height <= 0; }
  Rgba8 At(int x, int y) const;
  void Set(int x, int y, Rgba8 colour);
  // Alpha-blends a colour over the pixel; coverage scales the colour's alpha.
  void Blend(int x, int y, Rgba8 colour, float coverage = 1.0f);
};

Rgba8 ToRgba8(const glm::vec4& colour);
glm::vec4 ToVec4(Rgba8 colour);

// Reverses the row order in place: GL reads and stores rows from the bottom.
void FlipRows(Image& image);

// The engine texture of a picture (its rows start at the bottom).
std::shared_ptr<Texture2D> MakeTexture(const Image& image, std::string name,
                                       TextureWrapMode wrap = TextureWrapMode::Repeat);

}  // namespace tarnwick::engine
