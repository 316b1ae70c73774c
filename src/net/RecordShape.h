#pragma once
// The shape every reader of a game message holds it to, the server's checks and the devices
// alike: each single-valued field at most once, and a root that holds only what its code names.
// Readers differ in which copy of a repeated field they take (the first or the last), so a
// message with two copies could pass one reader's check and act through another's.

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tarnwick::shared::net {

// Names are short: compared in line, a few words at a time, without a call or a loop.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  const auto word = [](const char* p, auto size) {
    decltype(size) w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  if (n >= 8) {
    const auto same = [&](std::size_t at) { return word(a + at, std::uint64_t{}) == word(b + at, std::uint64_t{}); };
    if (n <= 16) return same(0) && same(n - 8);
    if (n <= 32) return same(0) && same(8) && same(n - 16) && same(n - 8);
    return std::memcmp(a, b, n) == 0;
  }
  if (n >= 4)
    return word(a, std::uint32_t{}) == word(b, std::uint32_t{}) &&
           word(a + n - 4, std::uint32_t{}) == word(b + n - 4, std::uint32_t{});
  if (n >= 2)
    return word(a, std::uint16_t{}) == word(b, std::uint16_t{}) &&
           word(a + n - 2, std::uint16_t{}) == word(b + n - 2, std::uint16_t{});
  return n == 0 || *a == *b;
}
inline bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// What the root of a game message holds, by the two digits of its code (a command and the
// server message it becomes read alike): one record, or single fields of these names.
struct RecordRule {
  std::string_view record;
  std::array<std::string_view, 8> fields;
  std::size_t fieldCount;
  // Whether the root may hold a child of that name.
  bool Holds(std::string_view name) const {
    if (!record.empty()) return SameName(name, record);
    for (std::size_t i = 0; i < fieldCount; ++i)
      if (SameName(fields[i], name)) return true;
    return false;
  }
};

// The rule of a root of that name, or null: a code without a rule is not checked.
const RecordRule* RecordRuleOf(std::string_view code);
// Elements whose children are the items of a list, and may repeat.
bool IsRecordList(std::string_view name);

namespace shape_faults {
inline constexpr std::string_view kTwice = "a field given twice";
inline constexpr std::string_view kUnnamedField = "a field its code does not name";
inline constexpr std::string_view kOtherRecord = "another record than its code names";
inline constexpr std::string_view kNoRecord = "no record where its code names one";
}  // namespace shape_faults

// Fed a message's elements as they open and close, in document order, the root first.
class RecordShape {
 public:
  void Open(std::string_view name);
  void Close();
  // Empty while the elements fed so far are sound; else what is wrong (a constant text).
  std::string_view Fault() const;
  // Starts over for another message; the buffers are kept.
  void Reset();

 private:
  struct Frame {
    std::string_view name;
    std::size_t seen;  // where its children's names start in `seen_`
    bool list;         // its children may repeat
  };
  std::vector<Frame> frames_;
  std::vector<std::string_view> seen_;
  const RecordRule* rule_ = nullptr;  // the root's; none: not checked
  bool recordSeen_ = false;
  std::string_view fault_;
};

// The fault of a parsed message (its root element), or empty.
std::string_view RecordFault(const pugi::xml_node& root, RecordShape& shape);
std::string_view RecordFault(const pugi::xml_node& root);

}  // namespace tarnwick::shared::net
