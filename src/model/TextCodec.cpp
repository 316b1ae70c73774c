/*
 * Converts numbers and booleans to and from text that does not depend on the locale, and wraps
 * text in XML elements. The TryParse readers report bad input as an empty optional; the Parse
 * readers run them and pass the result through Required, which throws FormatError instead. For
 * writing, the Element overloads format or escape a value and hand it to ElementRaw, which appends
 * to the caller's string. For reading, Load fills a document and Text then yields the string of
 * one element. No state is kept between calls.
 */
#include "model/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnwick::shared::text {

namespace {

[[noreturn]] void Refuse(std::string_view text, std::string_view what) {
  throw FormatError("'" + std::string(text) + "' is not a valid value for " + std::string(what));
}

// std::from_chars accepts neither leading white space nor "+", so both are removed first. A value
// outside T's range is refused, not clamped: "2147483648" gives nothing for int32_t. An unsigned T
// also refuses "-1".
template <class T>
std::optional<T> Integer(std::string_view text) {
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The end check refuses trailing characters, so "12abc" is no number although its first two
  // digits parse.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// Works on a copy because a decimal comma is rewritten in place. "1,5" reads as 1.5, while
// "1,234.5" becomes "1.234.5" and is refused at the second point: there are no thousands
// separators.
template <class T>
std::optional<T> Floating(std::string_view text) {
  std::string t(Trim(text));
  for (char& c : t)
    if (c == ',') c = '.';
  std::string_view v = t;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // std::from_chars also reads "inf" and "nan", hence the finite check.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

template <class T>
T Required(std::optional<T> value, std::string_view text, std::string_view what) {
  if (!value) Refuse(text, what);
  return *value;
}

// std::to_chars without a precision writes the fewest digits that read back to the same T. It must
// therefore run on the original type: 0.1f gives "0.1", but the same value widened to double would
// give a long tail of digits.
template <class T>
std::string Shortest(T value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

// The result is a view into the caller's text and lasts only as long as that text does.
std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int32_t> TryParseInt(std::string_view text) { return Integer<int32_t>(text); }
std::optional<int64_t> TryParseInt64(std::string_view text) { return Integer<int64_t>(text); }
std::optional<uint32_t> TryParseUInt(std::string_view text) { return Integer<uint32_t>(text); }
std::optional<float> TryParseFloat(std::string_view text) { return Floating<float>(text); }
std::optional<double> TryParseDouble(std::string_view text) { return Floating<double>(text); }

std::optional<bool> TryParseBool(std::string_view text) {
  const std::string_view t = Trim(text);
  const auto equalsNoCase = [&](std::string_view word) {
    if (t.size() != word.size()) return false;
    // Only the input is lowered, so the word passed in must already be lower case.
    for (std::size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
    return true;
  };
  if (equalsNoCase("true")) return true;
  if (equalsNoCase("false")) return false;
  return std::nullopt;
}

int32_t ParseInt(std::string_view text, std::string_view what) {
  return Required(TryParseInt(text), text, what);
}
int64_t ParseInt64(std::string_view text, std::string_view what) {
  return Required(TryParseInt64(text), text, what);
}
uint32_t ParseUInt(std::string_view text, std::string_view what) {
  return Required(TryParseUInt(text), text, what);
}
float ParseFloat(std::string_view text, std::string_view what) {
  return Required(TryParseFloat(text), text, what);
}
double ParseDouble(std::string_view text, std::string_view what) {
  return Required(TryParseDouble(text), text, what);
}
bool ParseBool(std::string_view text, std::string_view what) {
  return Required(TryParseBool(text), text, what);
}

std::string FormatDecimal(float value) { return Shortest(value); }
std::string FormatDecimal(double value) { return Shortest(value); }

std::string FormatDecimal(double value, int digits) {
  // This also catches negative zero, which compares equal to 0.0. Infinities and NaN become "0"
  // because the floating readers would refuse them.
  if (value == 0.0 || !std::isfinite(value)) return "0";
  char buffer[64];
  // %g drops trailing zeros and never writes a locale's separator for "C"-style digits.
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  std::string out(buffer);
  // snprintf takes its decimal sign from the C locale, so a comma is turned back into a point.
  for (char& c : out)
    if (c == ',') c = '.';
  if (out == "-0") out = "0";
  return out;
}

const char* FormatBool(bool value) { return value ? "True" : "False"; }

std::vector<std::string_view> Split(std::string_view text, char separator) {
  // Saved grids are lines of thousands of one-character fields: a plain scan beats a search call
  // per field, and the count sizes the list once.
  std::vector<std::string_view> parts;
  // There is one more piece than there are separators, so the list never has to grow.
  parts.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1);
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == separator) {
      parts.push_back(text.substr(at, i - at));
      at = i + 1;
    }
  // The rest after the last separator is added even when empty, so an empty text gives one empty
  // piece and the list is never empty.
  parts.push_back(text.substr(at));
  return parts;
}

std::vector<std::string_view> SplitTerminated(std::string_view text, char separator) {
  auto parts = Split(text, separator);
  // Split returns at least one piece, so there is one to drop. An empty text gives an empty list,
  // and in "a;b" the unterminated "b" is lost.
  parts.pop_back();
  return parts;
}

// Escapes in a single pass over the input, so the ampersand of an entity just written is not
// escaped again.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        // A raw CR reads back as LF (XML's line-end rule); the reference keeps it.
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Neither the name nor the content is escaped here, so callers pass a valid element name and
// finished XML.
void ElementRaw(std::string& out, std::string_view name, std::string_view xml) {
  out += '<';
  out += name;
  out += '>';
  out += xml;
  out += "</";
  out += name;
  out += '>';
}

void Element(std::string& out, std::string_view name, std::string_view text) {
  ElementRaw(out, name, Escape(text));
}
// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and beats the one to string_view.
void Element(std::string& out, std::string_view name, const char* text) {
  Element(out, name, std::string_view(text));
}
void Element(std::string& out, std::string_view name, const std::string& text) {
  Element(out, name, std::string_view(text));
}
void Element(std::string& out, std::string_view name, int32_t value) {
  ElementRaw(out, name, std::to_string(value));
}
void Element(std::string& out, std::string_view name, uint32_t value) {
  ElementRaw(out, name, std::to_string(value));
}
void Element(std::string& out, std::string_view name, bool value) {
  ElementRaw(out, name, FormatBool(value));
}
void Element(std::string& out, std::string_view name, float value) {
  ElementRaw(out, name, FormatDecimal(value));
}
void Element(std::string& out, std::string_view name, double value) {
  ElementRaw(out, name, FormatDecimal(value));
}

// Text is not escaped inside a section, so only the end mark needs care. For "a]]>b" the first
// section holds "a]]" and the second ">b"; Text joins them again.
std::string CData(std::string_view text) {
  std::string body = "<![CDATA[";
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find("]]>", at);
    if (end == std::string_view::npos) {
      body.append(text.substr(at));
      break;
    }
    // "]]" closes this section, ">" opens the next.
    body.append(text.substr(at, end - at + 2));
    body += "]]><![CDATA[";
    // The search resumes at the ">", which now begins the new section, so the same end mark is not
    // found twice.
    at = end + 2;
  }
  body += "]]>";
  return body;
}

bool IsXmlText(std::string_view text) {
  for (char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

void ElementCData(std::string& out, std::string_view name, std::string_view text) {
  ElementRaw(out, name, CData(text));
}

// load_buffer parses a copy of its own, so the text need not outlive the document.
void Load(pugi::xml_document& doc, std::string_view text) {
  // pugixml never reads a DTD nor expands entities of its own. Line ends are kept as sent: a CR in a
  // name must read back as itself, also after a relay that wrote it raw.
  const unsigned options = pugi::parse_default & ~pugi::parse_doctype & ~pugi::parse_eol;
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result) throw FormatError(std::string("malformed XML: ") + result.description());
}

// Joins direct children only: text inside nested elements is left out, and an element without text
// gives an empty string.
std::string Text(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}

}  // namespace tarnwick::shared::text
