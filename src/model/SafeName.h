#pragma once
// Names and titles as saved games can hold them: the text formats have no escape, so ";" and "/"
// (field separators), line breaks and "###" (a line break in transit) are made harmless where a
// name enters the game, and again where it is written.
#include <string>
#include <string_view>

namespace tarnwick::shared::text {

namespace detail {
// Control characters become spaces and a run of "#" one "#", so no "###" survives.
inline std::string CleanName(std::string_view text, bool fieldSeparators) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || (fieldSeparators && (c == ';' || c == '/'))) c = ' ';
    if (c == '#' && !out.empty() && out.back() == '#') continue;
    out += c;
  }
  return out;
}
}  // namespace detail

// A player, city or unit name.
inline std::string SanitizeName(std::string_view name) { return detail::CleanName(name, true); }
// A title on a line of its own: ";" and "/" are fine there.
inline std::string SanitizeTitle(std::string_view title) { return detail::CleanName(title, false); }

}  // namespace tarnwick::shared::text
