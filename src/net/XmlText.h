#pragma once
// The text conventions shared by every network record: elements built by
// concatenation, invariant numbers, "True"/"False", user names in CDATA, and
// readers that refuse a value they cannot parse.
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "model/EnumNames.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::net {

// A record value that does not parse; the record is refused as a whole.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using DateTime = std::chrono::system_clock::time_point;

namespace xml {

std::string Escape(std::string_view text);

// <name>text</name>, the text escaped.
void Element(std::string& out, std::string_view name, std::string_view text);
void Element(std::string& out, std::string_view name, const char* text);
void Element(std::string& out, std::string_view name, const std::string& text);
void Element(std::string& out, std::string_view name, int32_t value);
void Element(std::string& out, std::string_view name, uint32_t value);
void Element(std::string& out, std::string_view name, bool value);
void Element(std::string& out, std::string_view name, float value);
void Element(std::string& out, std::string_view name, double value);
// A value by its enumeration member name.
template <class E>
requires std::is_enum_v<E>
void Element(std::string& out, std::string_view name, E value) { Element(out, name, ToString(value)); }
// <name><![CDATA[text]]></name>; a "]]>" inside is split over two sections.
void ElementCData(std::string& out, std::string_view name, std::string_view text);
// <name>xml</name> with `xml` already well-formed.
void ElementRaw(std::string& out, std::string_view name, std::string_view xml);

// Shortest text that reads back to the same value, "." as the separator.
std::string FormatDecimal(float value);
std::string FormatDecimal(double value);
// ISO 8601 in UTC: "2024-03-05T14:07:00Z".
std::string FormatDate(DateTime value);

// Parses a message or record; no DTD, no entities beyond XML's own.
// Throws FormatError when the text is not well-formed.
void Load(pugi::xml_document& doc, std::string_view text);

// The text of an element: all its text and CDATA children, joined.
std::string Text(const pugi::xml_node& node);

// Parsers of one value; `what` names the value in the error.
int32_t ParseInt(std::string_view text, std::string_view what);
uint32_t ParseUInt(std::string_view text, std::string_view what);
bool ParseBool(std::string_view text, std::string_view what);
// "." or "," as the decimal separator.
float ParseFloat(std::string_view text, std::string_view what);
double ParseDouble(std::string_view text, std::string_view what);
// ISO 8601 with or without "T", seconds, fractions and zone; no zone means UTC.
DateTime ParseDate(std::string_view text, std::string_view what);
// "col;row".
hex::HexPoint ParsePoint(std::string_view text, std::string_view what);

template <class E>
E ParseEnum(std::string_view text, std::string_view what) {
  E value{};
  if (!Parse(text, value))
    throw FormatError("'" + std::string(text) + "' is not a valid " + std::string(what));
  return value;
}

inline int32_t ParseInt(const pugi::xml_node& node) { return ParseInt(Text(node), node.name()); }
inline bool ParseBool(const pugi::xml_node& node) { return ParseBool(Text(node), node.name()); }
template <class E>
E ParseEnum(const pugi::xml_node& node) {
  return ParseEnum<E>(Text(node), node.name());
}

// The pieces between separators ("a;b;" gives "a", "b", "").
std::vector<std::string_view> Split(std::string_view text, char separator);
// The pieces of a list whose every entry is followed by the separator: the last piece is dropped.
std::vector<std::string_view> SplitTerminated(std::string_view text, char separator);

}  // namespace xml

}  // namespace tarnwick::shared::net
