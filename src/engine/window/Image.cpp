#include "engine/window/Image.h"

#include <string>

#include <stb_image_write.h>

#include "engine/Paths.h"

namespace tarnwick::engine::window {

bool WritePng(const std::filesystem::path& file, const Image& image) {
  if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
    return false;
  std::string encoded;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
  };
  if (!stbi_write_png_to_func(append, &encoded, image.width, image.height, 4, image.pixels.data(),
                              image.width * 4))
    return false;
  return WriteFileAtomically(file, encoded);
}

}  // namespace tarnwick::engine::window
