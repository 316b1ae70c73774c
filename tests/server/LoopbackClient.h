#pragma once

// A client that speaks raw protocol text to a server on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "net/Transport.h"

namespace tarnwick::shared::net::testing {

// Long enough for a loaded machine; reached only when a message never comes.
inline constexpr auto kPatience = std::chrono::seconds(10);

class LoopbackClient {
 public:
  LoopbackClient() {
    client_.DataReceived.Subscribe([this](const std::string& message) {
      std::lock_guard lock(mutex_);
      inbox_.push_back(message);
      arrived_.notify_all();
    });
  }
  bool Connect(int port) { return client_.Connect("127.0.0.1", port); }
  bool Send(const std::string& text) { return client_.SendData(text); }
  void Disconnect() { client_.Disconnect(); }

  // The next message, or none after kPatience.
  std::optional<std::string> Next() {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, kPatience, [&] { return !inbox_.empty(); })) return std::nullopt;
    std::string message = std::move(inbox_.front());
    inbox_.pop_front();
    return message;
  }
  std::string NextOrFail() {
    const std::optional<std::string> message = Next();
    EXPECT_TRUE(message) << "no message came";
    return message.value_or("");
  }
  // Skips messages until one starts with `head`.
  std::string NextStartingWith(const std::string& head) {
    for (;;) {
      const std::optional<std::string> message = Next();
      if (!message) {
        ADD_FAILURE() << "no message starting with " << head;
        return {};
      }
      if (message->rfind(head, 0) == 0) return *message;
    }
  }

 private:
  Client client_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> inbox_;
};

}  // namespace tarnwick::shared::net::testing
