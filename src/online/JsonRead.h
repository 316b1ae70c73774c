#pragma once
// Reading reply records from JSON: members matched to fields by name, exactly first and then
// without regard to case; missing or null members leave a field as it was.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Text.h"

namespace tarnwick::shared::net::json {

using Json = nlohmann::json;

// The member of that name, or none when it is absent or null (for either kind of JSON value).
template <class J>
const J* Member(const J& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const J* found = nullptr;
  if (auto it = object.find(name); it != object.end()) {
    found = &*it;
  } else {
    for (auto it2 = object.begin(); it2 != object.end(); ++it2)
      if (engine::SameTextIgnoringCase(it2.key(), name)) {
        found = &*it2;
        break;
      }
  }
  return found && !found->is_null() ? found : nullptr;
}

inline void ReadValue(const Json& j, std::string& out) { out = j.get<std::string>(); }
inline void ReadValue(const Json& j, bool& out) { out = j.get<bool>(); }
inline void ReadValue(const Json& j, double& out) {
  if (!j.is_number()) throw std::runtime_error("A number was expected.");
  out = j.get<double>();
}
inline void ReadValue(const Json& j, uint64_t& out) {
  if (!j.is_number_unsigned()) throw std::runtime_error("A whole number of at least 0 was expected.");
  out = j.get<uint64_t>();
}
inline void ReadValue(const Json& j, int32_t& out) {
  if (!j.is_number_integer()) throw std::runtime_error("A whole number was expected.");
  const int64_t v = j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) throw std::runtime_error("A number is out of range.");
  out = static_cast<int32_t>(v);
}

// Records provide ReadValue(const Json&, Record&) next to their type.
template <class T>
void ReadValue(const Json& j, std::optional<T>& out) {
  T value{};
  ReadValue(j, value);
  out = std::move(value);
}
template <class T>
void ReadValue(const Json& j, std::vector<T>& out) {
  if (!j.is_array()) throw std::runtime_error("A list was expected.");
  out.clear();
  out.reserve(j.size());
  for (const Json& item : j) {
    T value{};
    ReadValue(item, value);
    out.push_back(std::move(value));
  }
}

template <class T>
void Read(const Json& object, std::string_view name, T& out) {
  if (const Json* member = Member(object, name)) ReadValue(*member, out);
}

inline void RequireObject(const Json& j) {
  if (!j.is_object()) throw std::runtime_error("An object was expected.");
}

// The whole text as one JSON value; throws with the parser's message.
inline Json Parse(std::string_view text) { return Json::parse(text.begin(), text.end()); }

}  // namespace tarnwick::shared::net::json
