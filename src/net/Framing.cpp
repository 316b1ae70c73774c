/*
 * Cuts a byte stream into messages at zero bytes and builds the frames that carry them. Both Feed
 * overloads run FeedInto, which keeps an unfinished message in partial_ until a later chunk ends
 * it. Once a message passes the limit, each Feed returns false until Reset. On the sending side a
 * Frame holds its bytes in a shared buffer, so copying one copies no text.
 */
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
    // The zero byte does not count: with a limit of 10 and 6 bytes pending, 4 more pass and 5
    // fail.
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
        // The view needs storage that outlives the clearing of partial_. Only the first message
        // ended by a chunk can come through here, so completed_ is not overwritten while its view
        // is in use.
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
  // Starts at one for the closing zero byte.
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

Frame Frame::Whole(std::shared_ptr<char[]> data, std::size_t size) {
  if (!data || size == 0 || data[size - 1] != '\0') return {};
  Frame frame;
  frame.data_ = std::move(data);
  frame.size_ = size;
  return frame;
}

Frame Frame::Whole(std::string&& bytes) {
  if (bytes.empty() || bytes.back() != '\0') return {};
  Frame frame;
  // The string is moved to its final place before data() is taken, since moving a short string
  // changes its address. The pointer then shares ownership of the whole string.
  auto owner = std::make_shared<std::string>(std::move(bytes));
  frame.size_ = owner->size();
  frame.data_ = std::shared_ptr<char[]>(owner, owner->data());
  return frame;
}

}  // namespace tarnwick::shared::net
