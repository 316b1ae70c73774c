#pragma once
// Messages travel as UTF-8 text, each ended by one zero byte.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Utf8.h"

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
  // The same without copies: the views point into `chunk`, or into the assembler
  // for a message begun by an earlier chunk, and last until the next Feed or Reset.
  bool Feed(std::string_view chunk, std::vector<std::string_view>& out);

  // Bytes of the message begun but not yet ended.
  std::size_t PendingSize() const { return partial_.size(); }
  std::size_t MaxMessageSize() const { return maxMessageSize_; }
  bool Failed() const { return failed_; }
  void Reset();

 private:
  template <class Out>
  bool FeedInto(std::string_view chunk, Out& out);

  std::size_t maxMessageSize_;
  std::string partial_;
  std::string completed_;  // the message begun by an earlier chunk that the last one ended
  bool failed_ = false;
};

// The bytes that carry `message`: its text and one zero byte.
std::string EncodeFrame(std::string_view message);

// One encoded message in a shared buffer: a message that goes to several
// connections is encoded once and queued on each of them.
class Frame {
 public:
  Frame() = default;
  // The frame of the concatenated parts; an empty frame when the text holds a
  // zero byte (it would end the message early).
  static Frame Encode(std::initializer_list<std::string_view> parts);
  static Frame Encode(std::string_view message) { return Encode({message}); }
  // Several messages in one buffer: `bytes` are whole frames, each with its zero byte.
  static Frame Whole(std::string_view bytes);
  // The same taking the bytes over without a copy.
  static Frame Whole(std::string&& bytes);
  // The first `size` bytes of `data`, taken over: whole frames, each with its zero byte.
  static Frame Whole(std::shared_ptr<char[]> data, std::size_t size);

  explicit operator bool() const { return data_ != nullptr; }
  // The text, without the zero byte, of a frame of one message.
  std::string_view Text() const { return {data_.get(), size_ ? size_ - 1 : 0}; }
  // The bytes on the wire, zero byte included.
  std::string_view Bytes() const { return {data_.get(), size_}; }
  std::size_t Size() const { return size_; }

 private:
  std::shared_ptr<char[]> data_;
  std::size_t size_ = 0;
};

using engine::IsValidUtf8;
using engine::SanitizeUtf8;

}  // namespace tarnwick::shared::net
