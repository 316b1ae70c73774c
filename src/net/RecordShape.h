#pragma once
// The shape every reader of a game message holds it to, the server's checks and the devices
// alike: each single-valued field at most once, and a root that holds only what its code names.
// Readers differ in which copy of a repeated field they take (the first or the last), so a
// message with two copies could pass one reader's check and act through another's.

#include <pugixml.hpp>

#include <string_view>
#include <vector>

namespace tarnwick::shared::net {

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
  // The root's rule: the one record it holds, or the fields it may hold.
  std::string_view record_;
  const std::string_view* fields_ = nullptr;
  std::size_t fieldCount_ = 0;
  bool checked_ = false;
  bool recordSeen_ = false;
  std::string_view fault_;
};

// The fault of a parsed message (its root element), or empty.
std::string_view RecordFault(const pugi::xml_node& root, RecordShape& shape);
std::string_view RecordFault(const pugi::xml_node& root);

}  // namespace tarnwick::shared::net
