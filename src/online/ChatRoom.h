#pragma once
// The chat's records: a conversation of two or more users and one of its messages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/XmlText.h"
#include "online/ChatUser.h"

namespace tarnwick::shared::net {

class ChatMessage;

class ChatRoom {
 public:
  // Rooms are found by exact, case-sensitive equality of this id.
  std::string id;
  std::vector<std::shared_ptr<User>> users;
  std::vector<std::shared_ptr<ChatMessage>> messages;
  // Messages received while the room was not on screen; kept by the chat screens.
  int32_t unreadMessages = 0;
};

class ChatMessage {
 public:
  // The author: only id and name are read.
  std::shared_ptr<User> user = std::make_shared<User>();
  // When it was written; shown in the device's local time.
  DateTime dateTime{};
  std::string message;
  // The room it arrived in; none for a message read as part of a room.
  ChatRoom* chatRoom = nullptr;
};

}  // namespace tarnwick::shared::net
