#pragma once
// The main menu's chat panel: friends with their online state or the conversations with their
// unread counters, the open conversation's members and messages, and the line to write in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/EnumNames.h"
#include "online/ChatRoom.h"

namespace tarnwick::shared::net {
class VardoChatClient;
}

namespace tarnwick::vardo {
VARDO_ENUM(ChatListEnum, Friends, ChatRooms)
}

namespace tarnwick::shared::ui {

class UIMainMenu;
class UIFriendChatHelper;
class UIChatHelper;
class UIChatMessageHelper;

// The chat's part of the main-menu controller; UIMainMenu is made of it.
class UIMainMenuChat {
 public:
  engine::GameObject* panChat = nullptr;
  engine::GameObject* chatListObj = nullptr;
  // Make an empty row at the end of a list (the layout's rows).
  std::function<UIFriendChatHelper*(engine::GameObject& list)> friendChatRowTemplate;
  std::function<UIChatHelper*(engine::GameObject& list)> chatRowTemplate;
  std::function<UIChatMessageHelper*(engine::GameObject& list)> chatMessageRowTemplate;
  engine::ui::Label* txtChatList = nullptr;
  vardo::ChatListEnum currentChatList = vardo::ChatListEnum::Friends;
  std::shared_ptr<net::ChatRoom> currentChatRoom;
  engine::GameObject* chatMessageListObj = nullptr;
  // Vertical position 0 is the end where the newest messages are.
  engine::ui::ScrollView* chatMessageScrollbar = nullptr;
  engine::ui::Label* txtUsersInChat = nullptr;
  engine::ui::InputField* txtChatMessage = nullptr;
  int32_t unreadMessages = 0;
  engine::ui::Label* txtUnreadMessages = nullptr;

  void ShowChat();
  void HideChat();
  void ShowChatFriends();
  void ShowChatRooms();
  void DisplayChatRoom(const std::shared_ptr<net::ChatRoom>& chat);
  void SendChatMessage();
  void ClearChatList();
  // The list's row of a friend or of a room, while the list shows it.
  UIFriendChatHelper* FriendRow(int32_t userId) const;
  UIChatHelper* RoomRow(const std::string& roomId) const;
  void ClearChatMessgess();

  void VardoChatClient_Initialized(const std::shared_ptr<net::User>& user);
  void VardoChatClient_ConnectionClosed();
  void VardoChatClient_ChatRoomCreated(const std::shared_ptr<net::ChatRoom>& chat, bool byMe);
  void VardoChatClient_ErrorReceived(const std::string& function, const std::string& message);
  void VardoChatClient_MessageReceived(const std::shared_ptr<net::ChatMessage>& msg);
  void VardoChatClient_NewUserInChatRoom(const std::shared_ptr<net::ChatRoom>& chat,
                                         const std::shared_ptr<net::User>& user);
  void VardoChatClient_UserConnected(int32_t userId);
  void VardoChatClient_UserDisconnected(int32_t userId);

  // The chat client of the process while the chat is open; none before the first opening.
  static net::VardoChatClient* ChatClient();
  // Ends the chat as the world scene does when it starts: nobody hears of the closing.
  static void DropChatClient();

 private:
  UIMainMenu& Menu();
  // Runs on the main thread at a later frame, while this menu is still the live one.
  void PostChat(std::function<void()> action);
  void ShowChatMessage(const std::string& text, float seconds);
  void ShowUnreadTotal();
  void AddRoomRow(const std::shared_ptr<net::ChatRoom>& room);
  void SetFriendOnline(int32_t userId, bool online);
};

// A friend in the chat list.
class UIFriendChatHelper : public engine::Component {
 public:
  net::User* user = nullptr;
  // The logged-in user whose friend this is: keeps `user` alive while the row is.
  std::shared_ptr<net::User> holder;
  UIMainMenu* mainMenu = nullptr;
  engine::ui::Image* imgStatus = nullptr;
  engine::ui::Label* txtName = nullptr;
  engine::ui::Image* imgFlag = nullptr;
  engine::ui::Label* txtFlag = nullptr;  // the country's code on the flag's place

  void Init(net::User* usr, UIMainMenu* mm);
  void SetOnline(bool online);
  // The conversation of the two: the one there is, else a new one asked of the server.
  void ChatWith();
  // Into the open conversation.
  void AddToChat();
};

// A conversation in the chat list.
class UIChatHelper : public engine::Component {
 public:
  std::shared_ptr<net::ChatRoom> chatRoom;
  UIMainMenu* mainMenu = nullptr;
  engine::ui::Label* txtUnreadMessages = nullptr;
  engine::ui::Label* txtUsers = nullptr;

  void Init(const std::shared_ptr<net::ChatRoom>& chat, UIMainMenu* mm);
  void UpdateUnreadMessages();
  void Select();
};

// A message of the open conversation.
class UIChatMessageHelper : public engine::Component {
 public:
  engine::ui::Label* txtUser = nullptr;
  engine::ui::Label* txtDate = nullptr;
  engine::ui::Label* txtMessage = nullptr;

  void Init(const net::ChatMessage& msg);
  // "yyyy-MM-dd HH:mm:ss" in the device's time zone.
  static std::string FormatLocal(const net::DateTime& when);
};

// The members of a room, each followed by ";".
std::string MemberNames(const net::ChatRoom& room);

}  // namespace tarnwick::shared::ui

namespace tarnwick::vardo::menu {

// The chat panel and the main page's chat button, with its unread counter.
void BuildChatPage(shared::ui::UIMainMenu& menu, engine::GameObject& canvas);

}  // namespace tarnwick::vardo::menu
