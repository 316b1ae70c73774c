/*
 * Turns the text of a saved game into lines and typed values, and formats floats and booleans for
 * the writers. The reader is a one-pass cursor: the constructor counts the lines, TryLine alone
 * moves forward, and the typed readers take a line through it and hand it to the field parsers.
 * Those parsers do not move, so several fields of one line can be parsed in turn. Failures go
 * through Fail, which throws with the number of the line last taken. Lines and fields are views,
 * so the text must outlive the reader and what it returns.
 */
#include "saves/SaveText.h"

#include <cmath>

#include "model/TextCodec.h"

namespace tarnwick::saves {

// to_chars ignores the C locale, so a device set to a comma separator writes the same bytes.
// The shortest text that reads back to the same float, whatever the device's locale.
std::string FormatFloat(float value) { return shared::text::FormatDecimal(value); }
std::string FormatBool(bool value) { return value ? "True" : "False"; }

std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  return shared::text::Split(text, separator);
}

// Line ends must be counted here exactly as TryLine consumes them, or remainingLines would be
// wrong: "a\r\nb" is two lines in both.
LineReader::LineReader(std::string_view text) : text_(text) {
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++totalLines_;
    } else if (text_[i] == '\r') {
      ++totalLines_;
      if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    }
  }
  // A last line without its line end is a line too.
  if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r') ++totalLines_;
}

int64_t LineReader::remainingLines() const { return totalLines_ - line_; }

std::optional<std::string_view> LineReader::TryLine() {
  if (AtEnd()) return std::nullopt;
  // A plain scan: find_first_of searches its set once per character, and grid lines are long.
  size_t end = at_;
  while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
  // npos marks a last line without a line end; the cursor then stops at the text's size, which
  // AtEnd tests.
  if (end == text_.size()) end = std::string_view::npos;
  std::string_view line =
      text_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
  at_ = end == std::string_view::npos ? text_.size() : end + 1;
  // Steps over the LF of a CR LF pair, which would otherwise be read as an extra empty line.
  if (end != std::string_view::npos && text_[end] == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
  ++line_;
  return line;
}

std::string_view LineReader::Line(std::string_view what) {
  if (auto line = TryLine()) return *line;
  ++line_;
  Fail("the file ends before the " + std::string(what));
}

int32_t LineReader::Int(std::string_view what) {
  if (AtEnd() && lenient_) return 0;
  return ToInt(Line(what), what);
}

int32_t LineReader::Count(std::string_view what) {
  if (AtEnd() && lenient_) return 0;
  const int32_t n = ToInt(Line(what), what);
  if (n < 0 || n > remainingLines()) Fail(std::string(what) + " " + std::to_string(n) + " is out of range");
  return n;
}

int32_t LineReader::Count(std::string_view what, int64_t max) {
  if (AtEnd() && lenient_) return 0;
  const int32_t n = ToInt(Line(what), what);
  if (n < 0 || n > max) Fail(std::string(what) + " " + std::to_string(n) + " is out of range");
  return n;
}

bool LineReader::Bool(std::string_view what) {
  if (AtEnd() && lenient_) return false;
  return ToBool(Line(what), what);
}

// Unlike Int, Count and Bool, this has no lenient default: past the end it fails.
float LineReader::Float(std::string_view what) { return ToFloat(Line(what), what); }

std::vector<std::string_view> LineReader::Split(std::string_view what, char separator) {
  return SplitFields(Line(what), separator);
}

std::vector<std::string_view> LineReader::SplitTerminated(std::string_view what) {
  auto parts = SplitFields(Line(what), ';');
  if (!parts.back().empty()) Fail(std::string(what) + " does not end with ';'");
  parts.pop_back();
  return parts;
}

// Before the first line is taken the number is 0, and the message then carries no line prefix.
void LineReader::Fail(const std::string& why) const { throw SaveFormatError(line_, why); }

std::string LineReader::Clip(std::string_view text) {
  return std::string(text.substr(0, 40)) + (text.size() > 40 ? "..." : "");
}

int32_t LineReader::ToInt(std::string_view field, std::string_view what) const {
  const auto value = shared::text::TryParseInt(field);
  if (!value) Fail(std::string(what) + ": '" + Clip(field) + "' is not a whole number");
  return *value;
}

uint32_t LineReader::ToUInt(std::string_view field, std::string_view what) const {
  const auto value = shared::text::TryParseUInt(field);
  if (!value) Fail(std::string(what) + ": '" + Clip(field) + "' is not an unsigned number");
  return *value;
}

std::optional<int32_t> LineReader::ToOptionalInt(std::string_view field, std::string_view what) const {
  // Only an empty field means no value; "0" is a value, and malformed text still fails.
  if (field.empty()) return std::nullopt;
  return ToInt(field, what);
}

float LineReader::ToFloat(std::string_view field, std::string_view what) const {
  const auto value = shared::text::TryParseFloat(field);
  if (!value) Fail(std::string(what) + ": '" + Clip(field) + "' is not a number");
  return *value;
}

bool LineReader::ToBool(std::string_view field, std::string_view what) const {
  const auto value = shared::text::TryParseBool(field);
  if (!value) Fail(std::string(what) + ": '" + Clip(field) + "' is neither True nor False");
  return *value;
}

// "3/-1" gives x 3, y -1; whether the point lies inside the world is not checked here.
HexPoint LineReader::ToPoint(std::string_view field, std::string_view what) const {
  const auto parts = SplitFields(field, '/');
  if (parts.size() != 2) Fail(std::string(what) + ": '" + Clip(field) + "' is not a point");
  return HexPoint(ToInt(parts[0], what), ToInt(parts[1], what));
}

glm::vec3 LineReader::ToVec3(std::string_view field, char separator, std::string_view what) const {
  const auto parts = SplitFields(field, separator);
  if (parts.size() != 3) Fail(std::string(what) + ": '" + Clip(field) + "' does not hold three numbers");
  return {ToFloat(parts[0], what), ToFloat(parts[1], what), ToFloat(parts[2], what)};
}

void ExpectFields(const LineReader& reader, const std::vector<std::string_view>& fields, size_t count,
                  std::string_view what) {
  // Only too few fields fail; extra ones pass, so callers may index below count but must not take
  // it as the exact size.
  if (fields.size() < count)
    reader.Fail(std::string(what) + " has " + std::to_string(fields.size()) + " fields, " +
                std::to_string(count) + " expected");
}

}  // namespace tarnwick::saves
