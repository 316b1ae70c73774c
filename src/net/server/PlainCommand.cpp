#include "net/server/PlainCommand.h"

#include <array>

#include "net/RecordShape.h"

namespace tarnwick::shared::net {

namespace {

// Character classes, looked up once per byte.
enum : unsigned char { kNameStart = 1, kNameChar = 2, kBlank = 4, kStop = 8 };

constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> c{};
  for (int i = 'A'; i <= 'Z'; ++i) c[i] = kNameStart | kNameChar;
  for (int i = 'a'; i <= 'z'; ++i) c[i] = kNameStart | kNameChar;
  for (int i = '0'; i <= '9'; ++i) c[i] = kNameChar;
  c['_'] = c[':'] = kNameStart | kNameChar;
  c['-'] = c['.'] = kNameChar;
  // The white space the full parser leaves out when it stands alone between tags.
  c[' '] = c['\t'] = c['\n'] = c['\r'] = kBlank;
  c['<'] = c['&'] = kStop;
  return c;
}();

unsigned char ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

}  // namespace

bool PlainCommand::Read(std::string_view text) {
  count_ = 0;
  depth_ = 0;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  const char* textBegin = p;  // of the text since the last tag
  bool blank = true;          // and whether it is white space only
  while (p != end) {
    if (*p != '<') {
      // Text: only inside the root, and never a reference.
      if (depth_ == 0) return false;
      unsigned char all = kBlank;
      while (p != end && !(ClassOf(*p) & kStop)) all &= ClassOf(*p++);
      if (!all) blank = false;
      if (p == end || *p == '&') return false;
    }
    const char* const tag = p;
    if (++p == end) return false;
    if (*p == '/') {
      // A closing tag: it closes the innermost open element.
      if (depth_ == 0) return false;
      const auto index = static_cast<std::size_t>(open_[depth_ - 1]);
      Element& element = elements_[index];
      const std::size_t n = element.name.size();
      if (static_cast<std::size_t>(end - p) < n + 2 || p[n + 1] != '>') return false;
      for (std::size_t i = 0; i < n; ++i)  // names are short: no call for them
        if (p[1 + i] != element.name[i]) return false;
      if (count_ > index + 1) {
        if (!blank) return false;  // text beside elements
      } else if (!blank) {
        // Text right under the root is no child element and is not relayed: the parser's
        // copy of the children leaves it out.
        if (index == 0) return false;
        element.text = std::string_view(textBegin, static_cast<std::size_t>(tag - textBegin));
      }
      element.end = static_cast<std::int32_t>(count_);
      --depth_;
      p += n + 2;
      if (depth_ == 0) {
        if (p != end) return false;  // something after the root
        const char* const inside = element.name.data() + n + 1;
        children_ = std::string_view(inside, static_cast<std::size_t>(tag - inside));
        return true;
      }
    } else {
      // An opening tag, or an empty element below the root.
      if (!(ClassOf(*p) & kNameStart)) return false;  // a declaration, comment, CDATA or stray '<'
      if (!blank) return false;                          // text beside elements
      if (count_ == 0 && tag != begin) return false;
      const char* const name = p;
      while (p != end && (ClassOf(*p) & kNameChar)) ++p;
      if (p == end) return false;
      const auto index = static_cast<std::int32_t>(count_);
      const Element element{std::string_view(name, static_cast<std::size_t>(p - name)), {}, index + 1};
      if (*p == '>') {
        if (depth_ == kMaxDepth || count_ == kMaxElements) return false;
        elements_[count_++] = element;
        open_[depth_++] = index;
        ++p;
      } else if (*p == '/' && p + 1 != end && p[1] == '>' && !depth_ == 0) {
        if (count_ == kMaxElements) return false;
        elements_[count_++] = element;
        p += 2;
      } else {
        return false;  // attributes, white space in the tag, or an empty root
      }
    }
    blank = true;
    textBegin = p;
  }
  return false;  // the root is not closed
}

std::string_view PlainCommand::Shape(RecordShape& shape) const {
  shape.Reset();
  if (count_ == 0) return shape.Fault();
  // Elements in document order, each closing where its descendants end.
  std::array<std::int32_t, kMaxDepth> ends;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < count_ && shape.Fault().empty(); ++i) {
    while (depth && static_cast<std::size_t>(ends[depth - 1]) <= i) {
      shape.Close();
      --depth;
    }
    shape.Open(elements_[i].name);
    ends[depth++] = elements_[i].end;
  }
  while (depth--) shape.Close();
  return shape.Fault();
}

bool PlainCommand::Find(const char* path, std::string_view& text) const {
  return count_ != 0 && FindIn(0, path, text);
}

bool PlainCommand::FindIn(std::size_t parent, std::string_view path, std::string_view& text) const {
  const std::size_t slash = path.find('/');
  const std::string_view segment = path.substr(0, slash);
  const auto stop = static_cast<std::size_t>(elements_[parent].end);
  for (std::size_t i = parent + 1; i < stop; i = static_cast<std::size_t>(elements_[i].end)) {
    if (elements_[i].name != segment) continue;
    if (slash == std::string_view::npos) {
      text = elements_[i].text;
      return true;
    }
    if (FindIn(i, path.substr(slash + 1), text)) return true;
  }
  return false;
}

}  // namespace tarnwick::shared::net
