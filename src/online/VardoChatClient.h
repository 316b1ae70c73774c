#pragma once
// The chat client: the logged-in user's friends online, his conversations and their messages,
// over the chat server's own protocol on the zero-byte framed transport.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "net/Event.h"
#include "net/Transport.h"
#include "online/ChatRoom.h"

namespace tarnwick::shared::net {

// The chat protocol's codes look like the game protocol's but mean something else: they live
// apart from them.
namespace chat {

inline constexpr int kPort = 59434;
// A chat message is text; a login reply carries the rooms with their earlier messages.
inline constexpr std::size_t kMaxMessageSize = 8u * 1024u * 1024u;
// A user's friends are read with their own friends; deeper nesting is refused.
inline constexpr int kMaxUserDepth = 8;

inline constexpr std::string_view fc_InitUser = "C01";
inline constexpr std::string_view fc_CreateChatRoom = "C02";
inline constexpr std::string_view fc_SendMessage = "C03";
inline constexpr std::string_view fc_AddUserInChatRoom = "C04";
inline constexpr std::string_view fs_UserConnected = "S01";
inline constexpr std::string_view fs_UserDisconnected = "S02";
inline constexpr std::string_view fs_ChatRoomCreated = "S03";
inline constexpr std::string_view fs_ChatRoomMessage = "S04";
inline constexpr std::string_view fs_NewUserInChatRoom = "S05";

// The commands as they go on the wire.
std::string InitUserCommand(int32_t userId, std::string_view token);
std::string CreateChatRoomCommand(const std::vector<int32_t>& users);
std::string SendMessageCommand(std::string_view chatRoomId, std::string_view msg);
std::string AddUserInChatRoomCommand(std::string_view chatRoomId, int32_t userId);

// The record readers. A value that does not convert throws text::FormatError.
std::shared_ptr<User> GetUserFromXMLNode(const pugi::xml_node& node);
std::shared_ptr<ChatRoom> GetChatRoomFromXMLNode(const pugi::xml_node& node);
std::shared_ptr<ChatMessage> GetChatMessageFromXMLNode(const pugi::xml_node& node);

}  // namespace chat

class VardoChatClient {
 public:
  using Post = std::function<void(std::function<void()>)>;

  VardoChatClient();
  ~VardoChatClient();
  VardoChatClient(const VardoChatClient&) = delete;
  VardoChatClient& operator=(const VardoChatClient&) = delete;

  // The process's client, made on first use (main thread).
  static VardoChatClient& Instance();
  // The chat the menu opened; it stays while the user is logged in, none before.
  static inline VardoChatClient* current = nullptr;

  std::unique_ptr<Client> client;
  // The logged-in user as the chat server describes him; none until a login is accepted.
  std::shared_ptr<User> user;
  // The chat server's address, from the online settings.
  std::string serverIpV4;
  int port = chat::kPort;

  Event<> Connected;
  Event<const std::string& /*function*/, const std::string& /*message*/> ErrorReceived;
  Event<> ConnectionClosed;
  Event<const std::shared_ptr<User>&> Initialized;
  Event<const std::shared_ptr<ChatRoom>&, bool /*byMe*/> ChatRoomCreated;
  Event<int32_t> UserConnected;
  Event<int32_t> UserDisconnected;
  Event<const std::shared_ptr<ChatMessage>&> MessageReceived;
  Event<const std::shared_ptr<ChatRoom>&, const std::shared_ptr<User>&> NewUserInChatRoom;

  // Where each received message's changes of the lists, and its event, are handed over: the main
  // thread's queue, so the lists are only ever touched there, in arrival order.
  Post post;

  // A new transport, subscribed to; the one made before is closed without a report.
  void StartChatClient();
  // Connects to serverIpV4 on the chat port; false when that fails (nothing is raised).
  bool Connect();
  // Closes the connection; ConnectionClosed is raised on the calling thread.
  void Disconnect();
  void ResetEvents();

  // The commands; each is sent and forgotten.
  void Init(int32_t userId, const std::string& token);
  void CreateChatRoom(const std::vector<int32_t>& users);
  void SendMessage(const std::string& chatRoomId, const std::string& msg);
  void AddUserInChatRoom(const std::string& chatRoomId, int32_t userId);

 private:
  void Client_LANServerConnected();
  void Client_ConnectionClosed();
  void Client_DataReceived(const std::string& message);
  void Send(const std::string& message);

  // Each reads what it needs of the document on the reader thread and returns what to do on
  // the main thread, or nothing for a message to ignore.
  std::function<void()> FC_InitUser(const pugi::xml_node& root);
  std::function<void()> FC_CreateChatRoom(const pugi::xml_node& root);
  std::function<void()> FS_UserConnected(const pugi::xml_node& root, bool connected);
  std::function<void()> FS_ChatRoomCreated(const pugi::xml_node& root);
  std::function<void()> FS_ChatRoomMessage(const pugi::xml_node& root);
  std::function<void()> FS_NewUserInChatRoom(const pugi::xml_node& root);
  // A message about one room of the login: its attribute and its first child, read here, applied
  // there to the room when it is known.
  template <class Record, class Read, class Apply>
  std::function<void()> InRoom(const pugi::xml_node& root, std::string_view childName, Read read,
                               Apply apply);
  std::shared_ptr<ChatRoom> FindRoom(const std::string& id) const;
};

}  // namespace tarnwick::shared::net
