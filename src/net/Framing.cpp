#include "net/Framing.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tarnwick::shared::net {

template <class Out>
bool FrameAssembler::FeedInto(std::string_view chunk, Out& out) {
  if (failed_) return false;
  while (!chunk.empty()) {
    const void* zero = std::memchr(chunk.data(), 0, chunk.size());
    std::size_t take =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - chunk.data()) : chunk.size();
    if (partial_.size() + take > maxMessageSize_) {
      failed_ = true;
      partial_.clear();
      partial_.shrink_to_fit();
      return false;
    }
    if (!zero) {
      partial_.append(chunk);
      return true;
    }
    if (partial_.empty()) {
      out.emplace_back(chunk.substr(0, take));
    } else {
      partial_.append(chunk.substr(0, take));
      if constexpr (std::is_same_v<typename Out::value_type, std::string>) {
        out.push_back(std::move(partial_));
      } else {
        completed_.swap(partial_);
        out.emplace_back(completed_);
      }
      partial_.clear();
    }
    chunk.remove_prefix(take + 1);
  }
  return true;
}

bool FrameAssembler::Feed(std::string_view chunk, std::vector<std::string>& out) {
  return FeedInto(chunk, out);
}

bool FrameAssembler::Feed(std::string_view chunk, std::vector<std::string_view>& out) {
  // A large message once assembled keeps no memory past the next chunk.
  if (completed_.capacity() > 1024) std::string().swap(completed_);
  return FeedInto(chunk, out);
}

void FrameAssembler::Reset() {
  partial_.clear();
  completed_.clear();
  failed_ = false;
}

std::string EncodeFrame(std::string_view message) {
  std::string frame;
  frame.reserve(message.size() + 1);
  frame.append(message);
  frame.push_back('\0');
  return frame;
}

Frame Frame::Encode(std::initializer_list<std::string_view> parts) {
  std::size_t size = 1;
  for (std::string_view part : parts) {
    if (std::memchr(part.data(), 0, part.size())) return {};
    size += part.size();
  }
  Frame frame;
  frame.data_ = std::make_shared_for_overwrite<char[]>(size);  // one allocation
  frame.size_ = size;
  char* at = frame.data_.get();
  for (std::string_view part : parts) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  *at = '\0';
  return frame;
}

Frame Frame::Whole(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != '\0') return {};
  Frame frame;
  frame.data_ = std::make_shared_for_overwrite<char[]>(bytes.size());
  frame.size_ = bytes.size();
  std::memcpy(frame.data_.get(), bytes.data(), bytes.size());
  return frame;
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t ValidSequence(const unsigned char* s, std::size_t n) {
  unsigned char c = s[0];
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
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
      ++i;
    }
  }
  return out;
}

}  // namespace tarnwick::shared::net
