#pragma once
// Enumerations travel by member name in files and messages; this keeps the
// names next to the declaration so they can never drift apart.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::enum_names {

// Splits the stringized member list "A, B, C" into its names.
inline std::vector<std::string> Split(std::string_view list) {
  std::vector<std::string> names;
  std::string current;
  for (char c : list) {
    if (c == ',') {
      names.push_back(current);
      current.clear();
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      current.push_back(c);
    }
  }
  if (!current.empty()) names.push_back(current);
  return names;
}

inline std::string_view NameAt(const std::vector<std::string>& names, int value) {
  if (value < 0 || value >= static_cast<int>(names.size())) return {};
  return names[static_cast<size_t>(value)];
}

inline int IndexOf(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace tarnwick::enum_names

// Members are numbered from 0 without gaps, so the position in the list is the value.
#define VARDO_ENUM_FUNCTIONS(Name, Prefix, ...)                                                \
  Prefix const std::vector<std::string>& EnumNames(Name) {                                     \
    static const std::vector<std::string> names = ::tarnwick::enum_names::Split(#__VA_ARGS__); \
    return names;                                                                              \
  }                                                                                            \
  Prefix int EnumCount(Name v) { return static_cast<int>(EnumNames(v).size()); }               \
  /* Empty for a value outside the enumeration. */                                             \
  Prefix std::string_view ToString(Name v) {                                                   \
    return ::tarnwick::enum_names::NameAt(EnumNames(v), static_cast<int>(v));                  \
  }                                                                                            \
  /* Exact, case-sensitive member name; false leaves out unchanged. */                         \
  Prefix bool Parse(std::string_view s, Name& out) {                                           \
    int i = ::tarnwick::enum_names::IndexOf(EnumNames(Name{}), s);                             \
    if (i < 0) return false;                                                                   \
    out = static_cast<Name>(i);                                                                \
    return true;                                                                               \
  }

// A namespace-scope enumeration with ToString / Parse found by argument lookup.
#define VARDO_ENUM(Name, ...)                \
  enum class Name : int32_t { __VA_ARGS__ }; \
  VARDO_ENUM_FUNCTIONS(Name, inline, __VA_ARGS__)

// An enumeration nested in a class.
#define VARDO_NESTED_ENUM(Name, ...)         \
  enum class Name : int32_t { __VA_ARGS__ }; \
  VARDO_ENUM_FUNCTIONS(Name, friend inline, __VA_ARGS__)

namespace tarnwick {
// ParseEnum<E>("Member"): the member of that name, or nothing.
template <class E>
std::optional<E> ParseEnum(std::string_view s) {
  E v{};
  if (Parse(s, v)) return v;
  return std::nullopt;
}
}  // namespace tarnwick
