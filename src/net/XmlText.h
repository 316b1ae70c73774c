#pragma once
// The text conventions of network records: the model's text codec, plus dates and hex positions.
#include <chrono>
#include <string>
#include <string_view>

#include "model/HexPoint.h"
#include "model/TextCodec.h"

namespace tarnwick::shared::net {

// A record value that does not parse; the record is refused as a whole.
using text::FormatError;

using DateTime = std::chrono::system_clock::time_point;

namespace xml {

using namespace text;

// ISO 8601 in UTC: "2024-03-05T14:07:00Z".
std::string FormatDate(DateTime value);
// ISO 8601 with or without "T", seconds, fractions and zone; no zone means UTC. A date the clock
// cannot hold (after 2262-04-11) is refused.
DateTime ParseDate(std::string_view text, std::string_view what);
// "col;row", each within HexPoint::kMaxCoordinate.
hex::HexPoint ParsePoint(std::string_view text, std::string_view what);
hex::HexPoint ParsePoint(std::string_view column, std::string_view row, std::string_view what);

}  // namespace xml

}  // namespace tarnwick::shared::net
