/*
 * Writes an island's parameters as one line of ten fields separated by semicolons, and reads such
 * a line back. Parse works from left to right into a local IslandLine and stops at the first field
 * that fails, so a caller gets either a complete island or a reason. The order of fields in
 * ToString and the indexes used in Parse describe the same format and must change together.
 */
#include "model/IslandLine.h"

#include <cmath>

#include "model/TextCodec.h"

namespace tarnwick::shared::hex {

namespace {

std::string Decimal(float value) { return text::FormatDecimal(static_cast<double>(value), 7); }

// The line's numbers are bare: no sign "+" and no spaces inside a field.
bool Bare(std::string_view field) {
  // The empty test comes first because front() on an empty view is undefined.
  return !field.empty() && field.front() != '+' && text::Trim(field) == field;
}

// T picks the parser at compile time; a type other than float or uint32_t is read as a signed int.
template <class T>
std::optional<T> Number(std::string_view field) {
  if (!Bare(field)) return std::nullopt;
  if constexpr (std::is_same_v<T, float>)
    return text::TryParseFloat(field);
  else if constexpr (std::is_same_v<T, uint32_t>)
    return text::TryParseUInt(field);
  else
    return text::TryParseInt(field);
}

}  // namespace

std::string IslandLine::ToString() const {
  std::string s;
  s += std::to_string(id) + ";";
  s += Decimal(hexSize) + ";";
  s += Decimal(offset.x) + "/" + Decimal(offset.y) + ";";
  s += std::to_string(hexOffset.x) + "/" + std::to_string(hexOffset.y) + ";";
  s += std::to_string(seed) + ";";
  s += std::to_string(islandSeed) + ";";
  s += std::string(hex::ToString(shape)) + ";";
  s += Decimal(islandFactor) + ";";
  s += std::string(hex::ToString(size)) + ";";
  s += text::FormatBool(randomBiome);
  return s;
}

std::optional<IslandLine> IslandLine::Parse(std::string_view text, std::string& error) {
  const auto fail = [&](std::string why) -> std::optional<IslandLine> {
    // The quoted text is cut to 200 characters, so an overlong line cannot flood the message.
    error = "Island line refused (" + why + "): " + std::string(text.substr(0, 200));
    return std::nullopt;
  };
  // Blanks around the whole line, such as a trailing line break, are tolerated; blanks around a
  // single number are refused later by Bare.
  const auto fields = text::Split(text::Trim(text), ';');
  if (fields.size() != 10) return fail("expected 10 fields, found " + std::to_string(fields.size()));
  IslandLine line;

  const auto id = Number<int>(fields[0]);
  if (!id || *id < 0) return fail("bad id");
  line.id = *id;

  const auto size = Number<float>(fields[1]);
  // Written as !(x > 0) rather than x <= 0 so that a NaN is refused too, since every comparison
  // with NaN is false. A size of exactly 1000 still passes.
  if (!size || !(*size > 0.0f) || *size > kMaxHexSize) return fail("bad hex size");
  line.hexSize = *size;

  const auto offset = text::Split(fields[2], '/');
  if (offset.size() != 2) return fail("bad offset");
  const auto ox = Number<float>(offset[0]), oz = Number<float>(offset[1]);
  if (!ox || !oz || std::fabs(*ox) > kMaxOffset || std::fabs(*oz) > kMaxOffset) return fail("bad offset");
  line.offset = {*ox, *oz};

  const auto hexOffset = text::Split(fields[3], '/');
  if (hexOffset.size() != 2) return fail("bad hex offset");
  const auto hx = Number<int>(hexOffset[0]), hy = Number<int>(hexOffset[1]);
  // Both ends are inclusive: column 4096 is accepted, while 4097 and -1 are refused.
  if (!hx || !hy || *hx < 0 || *hy < 0 || *hx > kMaxHexOffset || *hy > kMaxHexOffset)
    return fail("bad hex offset");
  line.hexOffset = HexPoint(*hx, *hy);

  const auto seed = Number<uint32_t>(fields[4]);
  const auto islandSeed = Number<uint32_t>(fields[5]);
  if (!seed || !islandSeed) return fail("bad seed");
  line.seed = *seed;
  line.islandSeed = *islandSeed;

  if (!hex::Parse(fields[6], line.shape)) return fail("bad shape");

  const auto factor = Number<float>(fields[7]);
  if (!factor) return fail("bad island factor");
  line.islandFactor = *factor;

  // Nothing is a valid name of the enum, so it parses, but it is not a size an island can have and
  // needs its own test.
  if (!hex::Parse(fields[8], line.size) || line.size == HexMapSizeEnum::Nothing) return fail("bad size");

  // Only these exact spellings count; "true" or "1" fails the line instead of quietly meaning
  // false.
  if (fields[9] == "True")
    line.randomBiome = true;
  else if (fields[9] == "False")
    line.randomBiome = false;
  else
    return fail("bad biome mode");
  return line;
}

}  // namespace tarnwick::shared::hex
