#pragma once
// Comparing the plain-ASCII words of protocols and data: member names, schemes, header names.
#include <cctype>
#include <string_view>

namespace tarnwick::engine {

// The same text when ASCII letters are compared without their case.
inline bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace tarnwick::engine
