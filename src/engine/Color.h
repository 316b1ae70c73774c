/*
 * Holds a colour as four floats or four bytes and converts between the two; a byte colour turned
 * into floats and back comes out unchanged.
 */
#pragma once
// Colours: floating point (0..1 per channel) and 8-bit.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarnwick::engine {

struct Color32;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static Color Lerp(const Color& x, const Color& y, float t) {
    // Keeps the result between the two colours: a t of 1.5 gives y, not a colour beyond it.
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
  static uint8_t ToByte(float channel) {
    // The clamp comes first because a larger value would wrap in the cast: 1.2 gives 255, and 0.5
    // rounds up from 127.5 to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
  }
  static Color32 From(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace tarnwick::engine
