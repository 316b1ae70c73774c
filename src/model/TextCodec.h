#pragma once
// The one text codec of files and records: culture-independent numbers ("." written, "." or "," read),
// "True"/"False", XML elements built by concatenation, and a safe XML parse.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "model/EnumNames.h"

namespace tarnwick::shared::text {

// A value that does not parse; whoever reads the record refuses it as a whole.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Without leading and trailing spaces, tabs, CR and LF.
std::string_view Trim(std::string_view text);

// Readers of one value: surrounding white space and a leading "+" are allowed, nothing else is.
// Floating values must be finite.
std::optional<int32_t> TryParseInt(std::string_view text);
std::optional<int64_t> TryParseInt64(std::string_view text);
std::optional<uint32_t> TryParseUInt(std::string_view text);
std::optional<float> TryParseFloat(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);
// "True" or "False", any case.
std::optional<bool> TryParseBool(std::string_view text);

// The same, throwing FormatError; `what` names the value in the message.
int32_t ParseInt(std::string_view text, std::string_view what);
int64_t ParseInt64(std::string_view text, std::string_view what);
uint32_t ParseUInt(std::string_view text, std::string_view what);
float ParseFloat(std::string_view text, std::string_view what);
double ParseDouble(std::string_view text, std::string_view what);
bool ParseBool(std::string_view text, std::string_view what);
template <class E>
requires std::is_enum_v<E> E ParseEnum(std::string_view text, std::string_view what) {
  E value{};
  if (!Parse(Trim(text), value))
    throw FormatError("'" + std::string(text) + "' is not a valid " + std::string(what));
  return value;
}

// The shortest text that reads back to the same value.
std::string FormatDecimal(float value);
std::string FormatDecimal(double value);
// At most `digits` significant digits, no trailing zeros, never "-0".
std::string FormatDecimal(double value, int digits);
const char* FormatBool(bool value);

// The pieces between separators ("a;b;" gives "a", "b", "").
std::vector<std::string_view> Split(std::string_view text, char separator);
// The pieces of a list whose every entry is followed by the separator: the last piece is dropped.
std::vector<std::string_view> SplitTerminated(std::string_view text, char separator);

// Whether XML can carry the text at all: no control character but tab, LF and CR. Names from files
// are checked with it where they enter, since a NUL or the like would cut or break every record.
bool IsXmlText(std::string_view text);

// XML text: &, <, >, " and ' escaped, and CR as a reference so it reads back as itself.
std::string Escape(std::string_view text);
// <name>xml</name> with `xml` already well-formed.
void ElementRaw(std::string& out, std::string_view name, std::string_view xml);
// <name>text</name>, the text escaped or the value formatted as above.
void Element(std::string& out, std::string_view name, std::string_view text);
void Element(std::string& out, std::string_view name, const char* text);
void Element(std::string& out, std::string_view name, const std::string& text);
void Element(std::string& out, std::string_view name, int32_t value);
void Element(std::string& out, std::string_view name, uint32_t value);
void Element(std::string& out, std::string_view name, bool value);
void Element(std::string& out, std::string_view name, float value);
void Element(std::string& out, std::string_view name, double value);
template <class E>
requires std::is_enum_v<E>
void Element(std::string& out, std::string_view name, E value) { Element(out, name, ToString(value)); }
// <![CDATA[text]]>; a "]]>" inside is split over two sections. A CR stays raw: Load keeps it.
std::string CData(std::string_view text);
// <name><![CDATA[text]]></name>.
void ElementCData(std::string& out, std::string_view name, std::string_view text);

// Parses a document; no DTD, no entities beyond XML's own, line ends kept as they are. Throws
// FormatError when the text is not well-formed.
void Load(pugi::xml_document& doc, std::string_view text);
// The text of an element: all its text and CDATA children, joined.
std::string Text(const pugi::xml_node& node);

inline int32_t ParseInt(const pugi::xml_node& node) { return ParseInt(Text(node), node.name()); }
inline bool ParseBool(const pugi::xml_node& node) { return ParseBool(Text(node), node.name()); }
template <class E>
requires std::is_enum_v<E> E ParseEnum(const pugi::xml_node& node) {
  return ParseEnum<E>(Text(node), node.name());
}

}  // namespace tarnwick::shared::text
