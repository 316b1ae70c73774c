/*
 * Turns dates into XML text and reads dates and hex points back from it. The date parser walks a
 * trimmed copy of its text from left to right, checks the fields, and only then builds a time
 * point in UTC. Text refused here ends in a FormatError that quotes it as the caller passed it,
 * along with the caller's `what`.
 */
#include "net/XmlText.h"

#include <cctype>
#include <cmath>
#include <ctime>

namespace tarnwick::shared::net::xml {

namespace {

[[noreturn]] void Refuse(std::string_view text, std::string_view what) {
  throw FormatError("'" + std::string(text) + "' is not a valid value for " + std::string(what));
}

}  // namespace

// Written in UTC to the whole second, so a fraction of a second does not survive a round trip
// through ParseDate.
std::string FormatDate(DateTime value) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(value);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

DateTime ParseDate(std::string_view text, std::string_view what) {
  const std::string t(Trim(text));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  std::size_t at = 0;
  // Both helpers move the shared position `at` forward, so the order of the calls below is the
  // accepted layout. Fields have a fixed width: a month is "05", not "5".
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
  // A date alone means midnight. Once the separator is there, hours and minutes are required,
  // while seconds stay optional.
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
  // Text without a zone is taken as UTC.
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
      // The offset is subtracted below: 12:00+02:00 gives 120 minutes and becomes 10:00 UTC.
      offsetMinutes = sign * (oh * 60 + om);
    } else {
      Refuse(text, what);
    }
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses days such as 30 February; a second of 60 passes and rolls into the next minute.
  if (!date.ok() || hour > 23 || minute > 59 || second < 0 || second >= 61) Refuse(text, what);
  // Whole seconds cannot overflow for any four-digit year; the clock's own ticks can (after
  // 2262-04-11 with nanoseconds), so the date must fit the clock before it is converted.
  const sys_seconds whole = sys_days(date) + hours(hour) + minutes(minute) - minutes(offsetMinutes) +
                            seconds(static_cast<int64_t>(second));
  // The spare second leaves room for the fraction added after the check.
  const auto limit = duration_cast<seconds>(system_clock::duration::max()) - seconds(1);
  if (whole.time_since_epoch() > limit || whole.time_since_epoch() < -limit)
    throw FormatError("'" + std::string(text) + "' is outside the dates " + std::string(what) + " can hold");
  return time_point_cast<system_clock::duration>(whole) +
         duration_cast<system_clock::duration>(duration<double>(second - std::floor(second)));
}

hex::HexPoint ParsePoint(std::string_view text, std::string_view what) {
  const auto point = hex::HexPoint::FromSimpleString(text);
  if (!point) Refuse(text, what);
  return *point;
}

hex::HexPoint ParsePoint(std::string_view column, std::string_view row, std::string_view what) {
  return ParsePoint(std::string(column) + ";" + std::string(row), what);
}

}  // namespace tarnwick::shared::net::xml
