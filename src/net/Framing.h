#pragma once
// Messages travel as UTF-8 text, each ended by one zero byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::shared::net {

// Large enough for the one-line saved game of a big world; a peer that goes
// past it is cut off rather than buffered without bound.
inline constexpr std::size_t kDefaultMaxMessageSize = 32u * 1024u * 1024u;

// Bytes asked for by one read.
inline constexpr std::size_t kReadSize = 17000;

// Assembles messages out of the byte chunks of a stream, however the stream
// was split. Each message is handed out as soon as its zero byte arrives.
class FrameAssembler {
 public:
  explicit FrameAssembler(std::size_t maxMessageSize = kDefaultMaxMessageSize)
      : maxMessageSize_(maxMessageSize) {}

  // Appends every message completed by `chunk` to `out`, in order.
  // False when a message grows past the limit: the stream is then unusable
  // (the messages completed before it are still appended).
  bool Feed(std::string_view chunk, std::vector<std::string>& out);

  // Bytes of the message begun but not yet ended.
  std::size_t PendingSize() const { return partial_.size(); }
  std::size_t MaxMessageSize() const { return maxMessageSize_; }
  bool Failed() const { return failed_; }
  void Reset();

 private:
  std::size_t maxMessageSize_;
  std::string partial_;
  bool failed_ = false;
};

// The bytes that carry `message`: its text and one zero byte.
std::string EncodeFrame(std::string_view message);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

}  // namespace tarnwick::shared::net
