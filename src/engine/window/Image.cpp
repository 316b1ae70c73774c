/*
 * Encodes an RGBA picture to PNG in memory with libspng, then hands the finished bytes to the
 * atomic file writer, so a failed encode never reaches the file.
 */
#include "engine/window/Image.h"

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/Paths.h"

namespace tarnwick::engine::window {

bool WritePng(const std::filesystem::path& file, const Image& image) {
  // Four bytes per pixel are required exactly; widening before the multiplication keeps large
  // sizes from overflowing int.
  if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
    return false;
  // The deleter frees the context on every early return.
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) return false;
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // Screenshots and test pictures: the fastest deflate with one row filter writes a frame several
  // times faster than an adaptive search, and hardly larger.
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(image.width);
  ihdr.height = static_cast<uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return false;
  // The pixels are taken in the header's own format, and finalizing completes the PNG stream.
  if (spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                        SPNG_ENCODE_FINALIZE) != 0)
    return false;
  size_t size = 0;
  int error = 0;
  // The buffer now belongs to the caller and is released with free, separately from the context.
  std::unique_ptr<void, void (*)(void*)> encoded(spng_get_png_buffer(ctx.get(), &size, &error), std::free);
  if (!encoded || error != 0) return false;
  return WriteFileAtomically(file, std::string_view(static_cast<const char*>(encoded.get()), size));
}

}  // namespace tarnwick::engine::window
