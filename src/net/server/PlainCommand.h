#pragma once
// A quick reading of the commands that make up most of a game's traffic, without
// building a document: plain markup only, anything else is left to the full parser.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwick::shared::net {

class RecordShape;

// Plain markup is one root element holding elements and white space (no text of its
// own); every element below it holds either elements (and white space) or text. No attributes, declarations,
// comments, CDATA or character references, and names of ASCII letters, digits and
// "_:.-". Every such text is a well-formed document that the full parser reads into
// the same elements and texts.
class PlainCommand {
 public:
  // False when `text` is not plain markup; the reading then tells nothing.
  bool Read(std::string_view text);

  std::string_view Name() const { return elements_[0].name; }
  // The markup between the root's tags, as written.
  std::string_view Children() const { return children_; }
  // Whether the first element at `path` ("A/B", below the root; the first match of
  // the first segment that has a match of the rest, as the full parser searches) exists,
  // and its text as the full parser gives it (white space alone gives nothing).
  bool Find(const char* path, std::string_view& text) const;
  // Gives `shape` the elements read, as the full parser's document would, and its fault.
  std::string_view Shape(RecordShape& shape) const;

 private:
  struct Element {
    std::string_view name;
    std::string_view text;
    std::int32_t end;  // one past its last descendant
  };
  bool FindIn(std::size_t parent, std::string_view path, std::string_view& text) const;

  // Enough for any command; larger ones go to the full parser.
  static constexpr std::size_t kMaxElements = 256;
  static constexpr std::size_t kMaxDepth = 64;

  std::array<Element, kMaxElements> elements_;  // in document order; the root first
  std::size_t count_ = 0;
  std::array<std::int32_t, kMaxDepth> open_;
  std::size_t depth_ = 0;
  std::string_view children_;
};

}  // namespace tarnwick::shared::net
