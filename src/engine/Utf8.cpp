/*
 * Checks and repairs UTF-8 by stepping over one well-formed sequence at a time. Both public
 * functions first measure the valid prefix; only text with a fault beyond it is rebuilt piece by
 * piece.
 */
#include "engine/Utf8.h"

#include <cstdint>
#include <cstring>

namespace tarnwick::engine {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t ValidSequence(const unsigned char* s, std::size_t n) {
  unsigned char c = s[0];
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms. The narrowed second-byte
  // ranges below rule out the longer overlong forms and, after F4, code points above U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (n < len) return 0;
  if (s[1] < lo || s[1] > hi) return 0;
  for (std::size_t i = 2; i < len; ++i)
    if (s[i] < 0x80 || s[i] > 0xBF) return 0;
  return len;
}

// Length of the well-formed prefix of `bytes`.
std::size_t ValidPrefix(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Plain ASCII, eight bytes at a time.
    if (i + 8 <= n) {
      std::uint64_t word;
      // Copying avoids an unaligned read. A word with any high bit set goes to the sequence check
      // instead.
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    std::size_t len = ValidSequence(s + i, n - i);
    if (len == 0) break;
    i += len;
  }
  return i;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) { return ValidPrefix(bytes) == bytes.size(); }

std::string SanitizeUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = ValidPrefix(bytes);
  if (i == n) return std::string(bytes);

  std::string out(bytes.substr(0, i));
  while (i < n) {
    std::size_t len = ValidSequence(s + i, n - i);
    if (len) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // Only one byte is skipped, so a cut-off E2 82 at the end yields two replacement characters.
      ++i;
    }
  }
  return out;
}

}  // namespace tarnwick::engine
