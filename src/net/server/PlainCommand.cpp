/*
 * Turns one message into a flat array of elements, where each element's end index lets a search
 * step over its descendants. The message is first compared with the kept layouts; only when none
 * fits does the full scan run, which also checks the record shape and then stores the tags in the
 * least recently used slot. read_ points at whichever array holds the result, so lookups work the
 * same on both routes. Texts and the children markup are views into the caller's message, which
 * therefore has to outlive their use.
 */
#include "net/server/PlainCommand.h"

#include <array>
#include <cstring>

#include "net/RecordShape.h"

namespace tarnwick::shared::net {

namespace {

// Character classes, looked up once per byte.
enum : unsigned char { kNameStart = 1, kNameChar = 2, kSolid = 4, kReference = 8 };

// The fill makes every byte solid and later lines add to that, so '&' is both solid and a
// reference, and bytes above 127 are solid but cannot stand in a name. White space is zeroed after
// the fill, so or-ing the classes of a run leaves kSolid clear exactly when the run is blank.
constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> c{};
  c.fill(kSolid);
  for (int i = 'A'; i <= 'Z'; ++i) c[i] |= kNameStart | kNameChar;
  for (int i = 'a'; i <= 'z'; ++i) c[i] |= kNameStart | kNameChar;
  for (int i = '0'; i <= '9'; ++i) c[i] |= kNameChar;
  c['_'] |= kNameStart | kNameChar;
  c[':'] |= kNameStart | kNameChar;
  c['-'] |= kNameChar;
  c['.'] |= kNameChar;
  c['&'] |= kReference;
  // The white space the full parser leaves out when it stands alone between tags.
  c[' '] = c['\t'] = c['\n'] = c['\r'] = 0;
  return c;
}();

// The cast matters where char is signed: byte 0xC3 would otherwise become index -61.
unsigned char ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

}  // namespace

// Runs before the child itself is pushed, so depth_ - 1 is its parent. ReadAll stops calling it
// once fault_ is set, which keeps the first fault found.
void PlainCommand::CheckChild(std::string_view name) {
  const std::size_t parent = depth_ - 1;
  if (kind_[parent] == kUnknown)
    kind_[parent] = IsRecordList(elements_[static_cast<std::size_t>(open_[parent])].name) ? kItems : kFields;
  if (kind_[parent] == kFields) {
    // The scan starts at the parent's own first name, so an equal name under another parent is no
    // duplicate.
    for (std::size_t i = seenAt_[parent]; i < seenCount_; ++i)
      if (SameName(seen_[i], name)) {
        fault_ = shape_faults::kTwice;
        return;
      }
    seen_[seenCount_++] = name;
  }
  if (parent == 0) {
    if (!rule_->Holds(name)) {
      fault_ = rule_->record.empty() ? shape_faults::kUnnamedField : shape_faults::kOtherRecord;
      return;
    }
    recordSeen_ = true;
  }
}

// After a refusal count_ is 0 and layout_ is null, so both finds report nothing and Layout gives
// 0.
bool PlainCommand::Read(std::string_view text) {
  if (ReadAsBefore(text)) return true;
  layout_ = nullptr;
  read_ = elements_.data();
  if (!ReadAll(text)) {
    count_ = 0;
    return false;
  }
  KeepTags(text.data());
  return true;
}

bool PlainCommand::ReadAsBefore(std::string_view text) {
  ++reads_;
  if (layout_ && ReadAs(*layout_, text)) return true;
  // Empty slots are skipped because ReadAs looks at the first piece before it checks the count.
  for (Kept& layout : layouts_)
    if (&layout != layout_ && !layout.pieces.empty() && ReadAs(layout, text)) return true;
  return false;
}

// A mismatch part-way can leave some of the layout's texts replaced; a later match sets each of
// them again before read_ points there.
bool PlainCommand::ReadAs(Kept& layout, std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  Element* const elements = layout.elements.data();
  const Piece* const pieces = layout.pieces.data();
  const char* const kept = layout.tags.data();
  const std::size_t count = layout.pieces.size();
  for (std::size_t i = 0;; ++i) {
    const Piece& piece = pieces[i];
    if (static_cast<std::size_t>(end - p) < piece.size || !SameBytes(p, kept + piece.at, piece.size))
      return false;
    p += piece.size;
    if (i + 1 == count) break;
    const char* const from = p;
    unsigned char any = 0;
    while (p != end && *p != '<') any |= ClassOf(*p++);
    if (p == end || (any & kReference)) return false;
    if (piece.text >= 0)
      elements[static_cast<std::size_t>(piece.text)].text =
          any & kSolid ? std::string_view(from, static_cast<std::size_t>(p - from)) : std::string_view();
    else if (any & kSolid)
      return false;
  }
  if (p != end) return false;
  // The matched pieces begin with the root's opening tag and end with its closing one, so the
  // subtraction cannot go below zero.
  children_ = std::string_view(begin + layout.rootOpen, text.size() - layout.rootOpen - layout.rootClose);
  layout_ = &layout;
  layout.used = reads_;
  read_ = elements;
  count_ = layout.elements.size();
  fault_ = layout.fault;
  return true;
}

// With root R holding A with text 5, the tags start at 0, 3, 7 and 11. They become a piece of 6
// bytes at 0 and one of 8 bytes at 7; in the kept copy the second moves to 6.
void PlainCommand::KeepTags(const char* text) {
  Kept* slot = &layouts_[0];
  // reads_ is at least 1 by now and unused slots hold 0, so they fill up before a layout is
  // replaced.
  for (Kept& layout : layouts_)
    if (layout.used < slot->used) slot = &layout;
  Kept& layout = *slot;
  // Tags with nothing between them are kept, and compared, as one piece.
  layout.pieces.clear();
  std::size_t size = 0;
  for (std::size_t k = 0; k < tagCount_; ++k) {
    const Tag& tag = tags_[k];
    // A closing tag that may follow text starts a new piece even when nothing stands there, so an
    // element empty in this message can hold text in the next.
    const bool joined = k != 0 && tag.text < 0 && tags_[k - 1].at + tags_[k - 1].size == tag.at;
    if (!joined) {
      if (!layout.pieces.empty()) layout.pieces.back().text = tag.text;
      layout.pieces.push_back({tag.at, 0, -1});
    }
    Piece& piece = layout.pieces.back();
    piece.size = tag.at + tag.size - piece.at;
  }
  for (const Piece& piece : layout.pieces) size += piece.size;
  layout.tags.resize(size);
  layout.elements.assign(elements_.begin(), elements_.begin() + static_cast<std::ptrdiff_t>(count_));
  // Copied, and the elements' names pointed at the copy.
  std::size_t at = 0, k = 0;
  for (Piece& piece : layout.pieces) {
    std::memcpy(layout.tags.data() + at, text + piece.at, piece.size);
    for (; k < tagCount_ && tags_[k].at < piece.at + piece.size; ++k) {
      if (tags_[k].opens < 0) continue;
      std::string_view& name = layout.elements[static_cast<std::size_t>(tags_[k].opens)].name;
      // piece.at is still a position in the message here and becomes one in the copy just below;
      // the 1 skips the '<'.
      name = std::string_view(layout.tags.data() + at + (tags_[k].at - piece.at) + 1, name.size());
    }
    piece.at = static_cast<std::uint32_t>(at);
    at += piece.size;
  }
  layout.rootOpen = tags_[0].size;
  layout.rootClose = tags_[tagCount_ - 1].size;
  layout.fault = fault_;
  // Counting starts at 1, which leaves 0 to mean no layout.
  layout.generation = ++generation_;
  layout.used = reads_;
  layout_ = &layout;
  read_ = layout.elements.data();
}

bool PlainCommand::ReadAll(std::string_view text) {
  tagCount_ = 0;
  count_ = 0;
  depth_ = 0;
  seenCount_ = 0;
  rule_ = nullptr;
  recordSeen_ = false;
  fault_ = {};
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  if (begin == end || *begin != '<') return false;  // nothing before the root
  const char* p = begin;
  const char* textBegin = p;  // of the text since the last tag
  bool blank = true;          // and whether it is white space only
  for (;;) {
    // At a '<'.
    const char* const tag = p;
    if (++p == end) return false;
    if (*p == '/') {
      // A closing tag: it closes the innermost open element.
      if (depth_ == 0) return false;
      const auto index = static_cast<std::size_t>(open_[depth_ - 1]);
      Element& element = elements_[index];
      const std::size_t n = element.name.size();
      if (static_cast<std::size_t>(end - p) < n + 2 || p[n + 1] != '>') return false;
      if (!SameBytes(p + 1, element.name.data(), n)) return false;
      // A count beyond index + 1 means the element has child elements.
      if (count_ > index + 1) {
        if (!blank) return false;  // text beside elements
      } else if (!blank) {
        // Text right under the root is no child element and is not relayed: the parser's
        // copy of the children leaves it out.
        if (index == 0) return false;
        element.text = std::string_view(textBegin, static_cast<std::size_t>(tag - textBegin));
      }
      element.end = static_cast<std::int32_t>(count_);
      // Drops the names of the closed element's children, so the parent's names are last in seen_
      // again.
      seenCount_ = seenAt_[--depth_];
      p += n + 2;
      // An element writes at most two tags, so tags_ cannot overflow before kMaxElements stops the
      // scan.
      tags_[tagCount_++] = {static_cast<std::uint32_t>(tag - begin), static_cast<std::uint32_t>(n + 3),
                            count_ == index + 1 && index != 0 ? static_cast<std::int32_t>(index) : -1, -1};
      if (depth_ == 0) {
        if (p != end) return false;  // something after the root
        const char* const inside = element.name.data() + n + 1;
        children_ = std::string_view(inside, static_cast<std::size_t>(tag - inside));
        if (rule_ && fault_.empty() && !rule_->record.empty() && !recordSeen_) fault_ = shape_faults::kNoRecord;
        return true;
      }
    } else {
      // An opening tag, or an empty element below the root.
      if (!(ClassOf(*p) & kNameStart)) return false;  // a declaration, comment, CDATA or stray '<'
      if (!blank) return false;                          // text beside elements
      const char* const name = p;
      while (++p != end && (ClassOf(*p) & kNameChar)) {
      }
      if (p == end || count_ == kMaxElements) return false;
      const auto index = static_cast<std::int32_t>(count_);
      const std::string_view named(name, static_cast<std::size_t>(p - name));
      bool opens;
      if (*p == '>') {
        if (depth_ == kMaxDepth) return false;
        opens = true;
        ++p;
      } else if (*p == '/' && p + 1 != end && p[1] == '>' && depth_ != 0) {
        opens = false;
        p += 2;
      } else {
        return false;  // attributes, white space in the tag, or an empty root
      }
      // The root only selects the rule; the elements after it are checked as children.
      if (count_ == 0)
        rule_ = RecordRuleOf(named);
      else if (rule_ && fault_.empty())
        CheckChild(named);
      // Field by field: a whole record built aside and copied in stalls on its own stores.
      Element& element = elements_[count_++];
      element.name = named;
      element.text = {};
      element.end = index + 1;
      tags_[tagCount_++] = {static_cast<std::uint32_t>(tag - begin), static_cast<std::uint32_t>(p - tag), -1, index};
      if (opens) {
        open_[depth_] = index;
        // Taken after CheckChild has stored this element's own name: the root's first child A
        // takes place 0, its children start at 1, and closing A sets the count back to 1.
        seenAt_[depth_] = static_cast<std::uint16_t>(seenCount_);
        kind_[depth_] = depth_ == 0 ? kFields : kUnknown;
        ++depth_;
      }
    }
    // The text up to the next tag: never a reference; none at the end, where the root is open.
    textBegin = p;
    unsigned char any = 0;
    while (p != end && *p != '<') any |= ClassOf(*p++);
    if (p == end || (any & kReference)) return false;
    blank = !(any & kSolid);
  }
}

// A hit is at least 1, since the search starts below the root.
std::int32_t PlainCommand::FindIndex(const char* path) const {
  std::size_t index = 0;
  return count_ != 0 && FindIn(0, path, index) ? static_cast<std::int32_t>(index) : -1;
}

bool PlainCommand::Find(const char* path, std::string_view& text) const {
  std::size_t index = 0;
  if (count_ == 0 || !FindIn(0, path, index)) return false;
  text = read_[index].text;
  return true;
}

// Jumping to end visits siblings only. For A/B with a first A (1) holding C (2) and a second A (3)
// holding B (4), the search inside 1 fails, the loop moves on to 3, and index becomes 4.
bool PlainCommand::FindIn(std::size_t parent, std::string_view path, std::size_t& index) const {
  const std::size_t slash = path.find('/');
  const std::string_view segment = path.substr(0, slash);
  const auto stop = static_cast<std::size_t>(read_[parent].end);
  for (std::size_t i = parent + 1; i < stop; i = static_cast<std::size_t>(read_[i].end)) {
    if (!SameName(read_[i].name, segment)) continue;
    if (slash == std::string_view::npos) {
      index = i;
      return true;
    }
    if (FindIn(i, path.substr(slash + 1), index)) return true;
  }
  return false;
}

}  // namespace tarnwick::shared::net
