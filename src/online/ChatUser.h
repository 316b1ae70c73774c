#pragma once
// The user record as the chat reads it: the fields of the web service's user that the chat uses.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/XmlText.h"

namespace tarnwick::shared::ui {
class UIFriendChatHelper;
}

namespace tarnwick::shared::net {

class ChatRoom;

class User {
 public:
  int32_t id = 0;
  std::string name;
  std::string country;
  std::string language;
  std::optional<DateTime> lastConnection;
  std::vector<User> friends;
  std::vector<std::shared_ptr<ChatRoom>> chatRooms;
  ui::UIFriendChatHelper* friendChatHelper = nullptr;
  bool isConnected = false;
};

}  // namespace tarnwick::shared::net
