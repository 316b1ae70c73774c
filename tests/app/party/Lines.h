#pragma once
// The party devices and their test speak in lines: the next whole line of what has come in.
#include <optional>
#include <string>

namespace party_devices {

inline std::optional<std::string> TakeLine(std::string& buffer) {
  const auto end = buffer.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = buffer.substr(0, end);
  buffer.erase(0, end + 1);
  return line;
}

}  // namespace party_devices
