#pragma once
// Two-dimensional gradient noise for island shapes, about 0 to 1 over the
// plane. Our own, in plain float operations and floor, so that every build
// and device produces the same islands.

namespace tarnwick::shared::utils {

float PerlinNoise2D(float x, float y);

}  // namespace tarnwick::shared::utils
