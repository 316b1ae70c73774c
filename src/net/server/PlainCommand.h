#pragma once
// A quick reading of the commands that make up most of a game's traffic, without
// building a document: plain markup only, anything else is left to the full parser.
// The record shape is checked in the same pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::shared::net {

struct RecordRule;

// Plain markup is one root element holding elements and white space (no text of its
// own); every element below it holds either elements (and white space) or text. No attributes, declarations,
// comments, CDATA or character references, and names of ASCII letters, digits and
// "_:.-". Every such text is a well-formed document that the full parser reads into
// the same elements and texts.
class PlainCommand {
 public:
  // False when `text` is not plain markup; the reading then tells nothing.
  bool Read(std::string_view text);

  std::string_view Name() const { return read_[0].name; }
  // The markup between the root's tags, as written.
  std::string_view Children() const { return children_; }
  // Whether the first element at `path` ("A/B", below the root; the first match of
  // the first segment that has a match of the rest, as the full parser searches) exists,
  // and its text as the full parser gives it (white space alone gives nothing).
  bool Find(const char* path, std::string_view& text) const;
  // The same by the element's place, to be read again with Text: -1 when there is none.
  std::int32_t FindIndex(const char* path) const;
  std::string_view Text(std::int32_t index) const { return read_[static_cast<std::size_t>(index)].text; }
  // Changes whenever a message is read that is not written like the one before it: the
  // names, the places of the elements, and so what Find finds, stay while it does not.
  // A message written like one of a few read before it gets that one's value again.
  std::uint64_t Layout() const { return layout_ ? layout_->generation : 0; }
  // What RecordFault finds in the full parser's document of the text read, or empty.
  std::string_view Fault() const { return fault_; }

 private:
  struct Element {
    std::string_view name;
    std::string_view text;
    std::int32_t end;  // one past its last descendant
  };
  struct Kept;
  bool FindIn(std::size_t parent, std::string_view path, std::size_t& index) const;
  // Holds a child of the element open at depth_ - 1 to the shape.
  void CheckChild(std::string_view name);
  bool ReadAll(std::string_view text);
  // Most messages are written like one of the last few: the same tags, in the same order, with
  // other texts between them. Such a message reads as that one did, but for its texts.
  bool ReadAsBefore(std::string_view text);
  bool ReadAs(Kept& layout, std::string_view text);
  // Keeps the tags of the text just read as a layout, in the place of the one least used.
  void KeepTags(const char* text);

  // Enough for any command; larger ones go to the full parser.
  static constexpr std::size_t kMaxElements = 256;
  static constexpr std::size_t kMaxDepth = 64;
  // Layouts kept: a game's traffic is a handful of commands, moves of a few lengths among them.
  static constexpr std::size_t kLayouts = 8;

  // The reading's elements: those of the layout the text was read as, or `elements_`.
  const Element* read_ = nullptr;
  std::size_t count_ = 0;

  std::array<Element, kMaxElements> elements_;  // of the full reading, in document order; the root first
  std::array<std::int32_t, kMaxDepth> open_;
  std::size_t depth_ = 0;
  std::string_view children_;

  // The shape: by open depth, where the names of its element's children start in `seen_`,
  // and whether they are a list's items (found at the first child).
  enum Kind : unsigned char { kUnknown, kFields, kItems };
  std::array<std::uint16_t, kMaxDepth> seenAt_;
  std::array<Kind, kMaxDepth> kind_;
  std::array<std::string_view, kMaxElements> seen_;
  std::size_t seenCount_ = 0;
  const RecordRule* rule_ = nullptr;  // the root's; none: not checked
  bool recordSeen_ = false;
  std::string_view fault_;

  // The tags of the last text read in full, and what stands before each of them.
  struct Tag {
    std::uint32_t at;    // in the text
    std::uint32_t size;
    std::int32_t text;   // the element whose text stands before it; -1: only white space may
    std::int32_t opens;  // the element it opens, or -1
  };
  std::array<Tag, 2 * kMaxElements> tags_;
  std::size_t tagCount_ = 0;
  // A text read in full, kept: runs of its tags with nothing between them, what may stand after
  // each run, and its elements, their names pointing into the kept tags.
  struct Piece {
    std::uint32_t at;  // in `tags`
    std::uint32_t size;
    std::int32_t text;  // the element whose text follows; -1: only white space may
  };
  struct Kept {
    std::string tags;
    std::vector<Piece> pieces;  // empty: nothing kept
    std::vector<Element> elements;
    std::size_t rootOpen = 0, rootClose = 0;  // the root's tags
    std::string_view fault;
    std::uint64_t generation = 0;
    std::uint64_t used = 0;  // when it was last read as
  };
  std::array<Kept, kLayouts> layouts_;
  Kept* layout_ = nullptr;  // the one the last text was read as
  std::uint64_t generation_ = 0;
  std::uint64_t reads_ = 0;
};

}  // namespace tarnwick::shared::net
