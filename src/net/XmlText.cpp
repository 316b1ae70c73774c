#include "net/XmlText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <sstream>

namespace tarnwick::shared::net::xml {

namespace {

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

[[noreturn]] void Refuse(std::string_view text, std::string_view what) {
  throw FormatError("'" + std::string(text) + "' is not a valid value for " + std::string(what));
}

template <class T>
T ParseInteger(std::string_view text, std::string_view what) {
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) Refuse(text, what);
  return value;
}

template <class T>
T ParseFloating(std::string_view text, std::string_view what) {
  std::string t(Trim(text));
  for (char& c : t)
    if (c == ',') c = '.';
  std::string_view v = t;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value))
    Refuse(text, what);
  return value;
}

template <class T>
std::string FormatFloating(T value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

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
      default:
        out += c;
    }
  }
  return out;
}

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
  ElementRaw(out, name, value ? "True" : "False");
}
void Element(std::string& out, std::string_view name, float value) {
  ElementRaw(out, name, FormatDecimal(value));
}
void Element(std::string& out, std::string_view name, double value) {
  ElementRaw(out, name, FormatDecimal(value));
}

void ElementCData(std::string& out, std::string_view name, std::string_view text) {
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
    at = end + 2;
  }
  body += "]]>";
  ElementRaw(out, name, body);
}

std::string FormatDecimal(float value) { return FormatFloating(value); }
std::string FormatDecimal(double value) { return FormatFloating(value); }

std::string FormatDate(DateTime value) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(value);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

void Load(pugi::xml_document& doc, std::string_view text) {
  // pugixml never reads a DTD nor expands entities of its own.
  const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result) throw FormatError(std::string("malformed XML: ") + result.description());
}

std::string Text(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}

int32_t ParseInt(std::string_view text, std::string_view what) { return ParseInteger<int32_t>(text, what); }
uint32_t ParseUInt(std::string_view text, std::string_view what) {
  return ParseInteger<uint32_t>(text, what);
}

bool ParseBool(std::string_view text, std::string_view what) {
  const std::string_view t = Trim(text);
  const auto equalsNoCase = [&](std::string_view word) {
    if (t.size() != word.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
    return true;
  };
  if (equalsNoCase("true")) return true;
  if (equalsNoCase("false")) return false;
  Refuse(text, what);
}

float ParseFloat(std::string_view text, std::string_view what) { return ParseFloating<float>(text, what); }
double ParseDouble(std::string_view text, std::string_view what) { return ParseFloating<double>(text, what); }

DateTime ParseDate(std::string_view text, std::string_view what) {
  const std::string t(Trim(text));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  std::size_t at = 0;
  const auto number = [&](int digits, int& out) {
    if (at + static_cast<std::size_t>(digits) > t.size()) Refuse(text, what);
    out = ParseInt(std::string_view(t).substr(at, static_cast<std::size_t>(digits)), what);
    at += static_cast<std::size_t>(digits);
  };
  const auto expect = [&](char c) {
    if (at >= t.size() || t[at] != c) Refuse(text, what);
    ++at;
  };
  number(4, year);
  expect('-');
  number(2, month);
  expect('-');
  number(2, day);
  if (at < t.size() && (t[at] == 'T' || t[at] == ' ')) {
    ++at;
    number(2, hour);
    expect(':');
    number(2, minute);
    if (at < t.size() && t[at] == ':') {
      ++at;
      std::size_t end = at;
      while (end < t.size() && (std::isdigit(static_cast<unsigned char>(t[end])) || t[end] == '.')) ++end;
      second = ParseDouble(std::string_view(t).substr(at, end - at), what);
      at = end;
    }
  }
  int offsetMinutes = 0;
  if (at < t.size()) {
    if (t[at] == 'Z' && at + 1 == t.size()) {
      ++at;
    } else if ((t[at] == '+' || t[at] == '-') && t.size() - at == 6 && t[at + 3] == ':') {
      const int sign = t[at] == '-' ? -1 : 1;
      ++at;
      int oh = 0, om = 0;
      number(2, oh);
      expect(':');
      number(2, om);
      offsetMinutes = sign * (oh * 60 + om);
    } else {
      Refuse(text, what);
    }
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second < 0 || second >= 61) Refuse(text, what);
  const auto result = sys_days(date) + hours(hour) + minutes(minute) - minutes(offsetMinutes) +
                      duration_cast<system_clock::duration>(duration<double>(second));
  return time_point_cast<system_clock::duration>(result);
}

hex::HexPoint ParsePoint(std::string_view text, std::string_view what) {
  const auto parts = Split(text, ';');
  if (parts.size() != 2) Refuse(text, what);
  return hex::HexPoint(ParseInt(parts[0], what), ParseInt(parts[1], what));
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find(separator, at);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(at));
      return parts;
    }
    parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
}

std::vector<std::string_view> SplitTerminated(std::string_view text, char separator) {
  auto parts = Split(text, separator);
  parts.pop_back();
  return parts;
}

}  // namespace tarnwick::shared::net::xml
