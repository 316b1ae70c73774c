/*
 * Connecting creates the SocketPlayer that sending and receiving go through, so a successful
 * Connect must come before them. Disconnect destroys it, and a later Connect can put a new one in
 * its place.
 */
#pragma once

// A client that speaks raw protocol text to a server on 127.0.0.1, with test
// failures for messages that never come.

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "SocketPlayer.h"

namespace tarnwick::shared::net::testing {

class LoopbackClient {
 public:
  bool Connect(int port) {
    try {
      // When the constructor throws, nothing is assigned, so an earlier player_ stays.
      player_ = std::make_unique<SocketPlayer>(port);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  void Send(const std::string& text) { player_->Send(text); }
  void Disconnect() { player_.reset(); }

  std::optional<std::string> Next() { return player_->Next(); }
  // A missing message records a failure, then the caller's comparison goes on with an empty
  // string.
  std::string NextOrFail() {
    const std::optional<std::string> message = Next();
    EXPECT_TRUE(message) << "no message came";
    return message.value_or("");
  }
  std::string NextStartingWith(const std::string& head) {
    const std::optional<std::string> message = player_->NextStartingWith(head);
    EXPECT_TRUE(message) << "no message starting with " << head;
    return message.value_or("");
  }

 private:
  std::unique_ptr<SocketPlayer> player_;
};

}  // namespace tarnwick::shared::net::testing
