#pragma once
// Pictures as PNG files; the picture type itself is the engine's.
#include <filesystem>

#include "engine/Image.h"

namespace tarnwick::engine::window {

using engine::FlipRows;
using engine::Image;
using engine::MakeTexture;
using engine::Rgba8;
using engine::ToRgba8;
using engine::ToVec4;

// Writes a PNG; false when the image is empty or the file cannot be written.
bool WritePng(const std::filesystem::path& file, const Image& image);

}  // namespace tarnwick::engine::window
