#pragma once
// UTF-8 checks for text that comes from outside or must be written as UTF-8.
#include <string>
#include <string_view>

namespace tarnwick::engine {

// Whether `bytes` is well-formed UTF-8 (then SanitizeUtf8 would return it unchanged).
bool IsValidUtf8(std::string_view bytes);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

}  // namespace tarnwick::engine
