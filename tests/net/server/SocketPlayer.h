#pragma once

// A player on a plain loopback socket with a reader thread: it speaks raw
// protocol text (or raw bytes) and collects what the server sends.

#include <asio.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/Framing.h"

namespace tarnwick::shared::net::testing {

// Long enough for a loaded machine; reached only when a message never comes.
inline constexpr auto kPatience = std::chrono::seconds(10);

class SocketPlayer {
 public:
  // Sees each message first; true keeps it out of the inbox.
  using Hook = std::function<bool(const std::string&)>;

  explicit SocketPlayer(int port, Hook hook = {}) : socket_(io_), hook_(std::move(hook)) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    reader_ = std::thread([this] { Read(); });
  }
  ~SocketPlayer() {
    Close();
    reader_.join();
  }
  SocketPlayer(const SocketPlayer&) = delete;
  SocketPlayer& operator=(const SocketPlayer&) = delete;

  void Send(const std::string& message) { WriteRaw(EncodeFrame(message)); }
  void WriteRaw(const std::string& bytes) {
    asio::error_code ignored;
    asio::write(socket_, asio::buffer(bytes), ignored);
  }
  void Close() {
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  }

  // The next message, or none after kPatience.
  std::optional<std::string> Next() { return NextWithin(kPatience); }
  std::optional<std::string> NextWithin(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, patience, [&] { return !inbox_.empty(); })) return std::nullopt;
    std::string message = std::move(inbox_.front());
    inbox_.pop_front();
    return message;
  }
  // Skips messages until one starts with `head`; none after kPatience.
  std::optional<std::string> NextStartingWith(const std::string& head) {
    for (;;) {
      std::optional<std::string> message = Next();
      if (!message || message->rfind(head, 0) == 0) return message;
    }
  }
  // True once the server has closed the connection.
  bool WaitClosedByServer() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return closed_; });
  }

 private:
  void Read() {
    std::vector<char> buffer(kReadSize);
    std::vector<std::string> messages;
    for (;;) {
      asio::error_code ec;
      const std::size_t n = socket_.read_some(asio::buffer(buffer), ec);
      if (ec) break;
      messages.clear();
      assembler_.Feed(std::string_view(buffer.data(), n), messages);
      for (auto& m : messages) {
        if (hook_ && hook_(m)) continue;
        std::lock_guard lock(mutex_);
        inbox_.push_back(std::move(m));
        changed_.notify_all();
      }
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  Hook hook_;
  FrameAssembler assembler_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> inbox_;
  bool closed_ = false;
};

}  // namespace tarnwick::shared::net::testing
