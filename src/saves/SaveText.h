#pragma once
// Reading and writing the lines of a saved game: fields, numbers, names and the checks that
// keep an untrusted file from allocating or indexing anything it has not proved.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "model/EnumNames.h"
#include "model/HexPoint.h"
#include "model/SafeName.h"

namespace tarnwick::saves {

using shared::hex::HexPoint;

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A saved game that cannot be read. `line` counts from 1; 0 when the whole file is at fault.
class SaveFormatError : public std::runtime_error {
 public:
  SaveFormatError(int line, const std::string& what)
      : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + what : what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

using shared::text::SanitizeName;
using shared::text::SanitizeTitle;

// Floats in the same form on every device: "." as separator, at most 7 significant digits.
std::string FormatFloat(float value);
std::string FormatBool(bool value);
std::vector<std::string_view> SplitFields(std::string_view text, char separator);

// Builds the text line by line; every line ends with a line feed.
class LineWriter {
 public:
  void Line(std::string_view text) {
    out_ += text;
    out_ += '\n';
  }
  void Int(int64_t value) { Line(std::to_string(value)); }
  void Bool(bool value) { Line(FormatBool(value)); }
  void Float(float value) { Line(FormatFloat(value)); }
  std::string& text() { return out_; }

 private:
  std::string out_;
};

// Joins fields with one separator.
class Fields {
 public:
  explicit Fields(char separator = ';') : separator_(separator) {}
  Fields& Add(std::string_view text) {
    if (any_) out_ += separator_;
    out_ += text;
    any_ = true;
    return *this;
  }
  Fields& Int(int64_t value) { return Add(std::to_string(value)); }
  Fields& Bool(bool value) { return Add(FormatBool(value)); }
  Fields& Float(float value) { return Add(FormatFloat(value)); }
  Fields& OptionalInt(const std::optional<int>& value) { return Add(value ? std::to_string(*value) : ""); }
  template <class E>
  Fields& Enum(E value) {
    return Add(ToString(value));
  }
  Fields& Point(const HexPoint& p) { return Add(std::to_string(p.x) + "/" + std::to_string(p.y)); }
  const std::string& str() const { return out_; }

 private:
  char separator_;
  std::string out_;
  bool any_ = false;
};

// Reads the lines of a text one by one (LF, CR or CR LF) and parses their fields; every
// failure names the line. Past the end, a lenient reader gives counts of 0 and false flags.
class LineReader {
 public:
  explicit LineReader(std::string_view text);

  bool AtEnd() const { return at_ >= text_.size(); }
  int lineNumber() const { return line_; }
  // Lines left, an upper bound on the items any count can announce.
  int64_t remainingLines() const;
  void SetLenient(bool lenient) { lenient_ = lenient; }
  bool lenient() const { return lenient_; }

  std::string_view Line(std::string_view what);
  std::optional<std::string_view> TryLine();
  int32_t Int(std::string_view what);
  // A count of items that each take at least one more line.
  int32_t Count(std::string_view what);
  // A count of items on one line: bounded by what a line can hold.
  int32_t Count(std::string_view what, int64_t max);
  bool Bool(std::string_view what);
  float Float(std::string_view what);
  std::vector<std::string_view> Split(std::string_view what, char separator = ';');
  // A list line whose items all end with the separator ("a;b;"): the items without the last, empty, piece.
  std::vector<std::string_view> SplitTerminated(std::string_view what);

  [[noreturn]] void Fail(const std::string& why) const;

  // Field parsers; the failure names this reader's current line.
  int32_t ToInt(std::string_view field, std::string_view what) const;
  uint32_t ToUInt(std::string_view field, std::string_view what) const;
  std::optional<int32_t> ToOptionalInt(std::string_view field, std::string_view what) const;
  float ToFloat(std::string_view field, std::string_view what) const;
  bool ToBool(std::string_view field, std::string_view what) const;
  HexPoint ToPoint(std::string_view field, std::string_view what) const;
  glm::vec3 ToVec3(std::string_view field, char separator, std::string_view what) const;
  template <class E>
  E ToEnum(std::string_view field, std::string_view what) const {
    E value{};
    if (!Parse(field, value)) Fail(std::string(what) + ": '" + Clip(field) + "' is no known name");
    return value;
  }
  template <class E>
  E Enum(std::string_view what) {
    return ToEnum<E>(Line(what), what);
  }
  static std::string Clip(std::string_view text);

 private:
  std::string_view text_;
  size_t at_ = 0;
  int line_ = 0;
  int64_t totalLines_ = 0;
  bool lenient_ = false;
};

// Splits a list line and checks the number of its fields.
void ExpectFields(const LineReader& reader, const std::vector<std::string_view>& fields, size_t count,
                  std::string_view what);

}  // namespace tarnwick::saves
