/*
 * Speaks an XML chat protocol in both directions and keeps the logged-in user with the chat rooms.
 * Outgoing calls build a command text and pass it to Send. Incoming messages are handled in two
 * steps: Client_DataReceived parses on the thread that delivers the data, and the handler chosen
 * by the root's name returns an action, which is posted and only then changes the user or raises
 * an event. StartChatClient must come before Connect, and Init before room messages can find a
 * room.
 */
#include "online/VardoChatClient.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/Log.h"
#include "model/MainThreadDispatcher.h"
#include "model/TextCodec.h"

namespace tarnwick::shared::net {

namespace chat {

namespace {

// Every text of the element and of the elements inside it, in document order.
void AppendInnerText(const pugi::xml_node& node, std::string& out) {
  // Comments and other node kinds add nothing. For "<a>x<b>y</b>z</a>" the result is "xyz".
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      out += child.value();
    else if (child.type() == pugi::node_element)
      AppendInnerText(child, out);
  }
}

std::string InnerText(const pugi::xml_node& node) {
  std::string text;
  AppendInnerText(node, text);
  return text;
}

// The type check keeps out nodes that have a name but are no elements, such as processing
// instructions. An empty node gives false, so the first child of an empty element can be passed in
// directly.
bool Named(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && name == node.name();
}

// The first child element, skipping nothing else: text or CDATA before it makes it absent.
pugi::xml_node FirstChild(const pugi::xml_node& root) { return root.first_child(); }

// Separates an absent attribute, which gives no value, from a present one, whose text goes to
// ParseInt.
std::optional<int32_t> AttributeInt(const pugi::xml_node& root, const char* name) {
  const pugi::xml_attribute attribute = root.attribute(name);
  if (!attribute) return std::nullopt;
  return text::ParseInt(attribute.value(), name);
}

// Calls itself for friends, who may have friends of their own. The depth limit bounds that
// recursion, since the nesting is decided by the received message and could otherwise use up the
// stack. Elements with unknown names are skipped, and absent ones leave the field at its default.
User ReadUser(const pugi::xml_node& node, int depth) {
  if (depth > kMaxUserDepth) throw text::FormatError("users nested too deep");
  User user;
  for (const pugi::xml_node& child : node.children()) {
    const std::string_view name = child.name();
    if (child.type() != pugi::node_element) continue;
    if (name == "Id") {
      user.id = text::ParseInt(text::Text(child), name);
    } else if (name == "Name") {
      user.name = text::Text(child);
    } else if (name == "Country") {
      user.country = text::Text(child);
    } else if (name == "Language") {
      user.language = text::Text(child);
    } else if (name == "IsConnected") {
      user.isConnected = text::ParseBool(text::Text(child), name);
    } else if (name == "LastConnection") {
      user.lastConnection = xml::ParseDate(text::Text(child), name);
    } else if (name == "Friends") {
      // A repeated Friends element replaces the earlier list instead of adding to it.
      user.friends.clear();
      for (const pugi::xml_node& entry : child.children())
        if (Named(entry, "User")) user.friends.push_back(ReadUser(entry, depth + 1));
    }
  }
  return user;
}

}  // namespace

// User 7 with the token abc gives <C01 UserId="7" Token="abc" />. The token is escaped because a
// quote or an ampersand in it would break the attribute.
std::string InitUserCommand(int32_t userId, std::string_view token) {
  std::string out = "<C01 UserId=\"" + std::to_string(userId) + "\" Token=\"";
  out += text::Escape(token);
  out += "\" />";
  return out;
}

// Writes one User element for each id, in the order given; an empty list gives "<C02></C02>".
std::string CreateChatRoomCommand(const std::vector<int32_t>& users) {
  std::string out = "<C02>";
  for (const int32_t id : users) text::Element(out, "User", id);
  out += "</C02>";
  return out;
}

// The room id stands in an attribute and is escaped, while the message is free text and goes into
// a CDATA element.
std::string SendMessageCommand(std::string_view chatRoomId, std::string_view msg) {
  std::string out = "<C03 ChatRoomId=\"";
  out += text::Escape(chatRoomId);
  out += "\">";
  text::ElementCData(out, "Message", msg);
  out += "</C03>";
  return out;
}

// The room id is text and needs escaping; the user id is a number and does not.
std::string AddUserInChatRoomCommand(std::string_view chatRoomId, int32_t userId) {
  std::string out = "<C04 ChatRoomId=\"";
  out += text::Escape(chatRoomId);
  out += "\" UserId=\"" + std::to_string(userId) + "\" />";
  return out;
}

// Starts the nesting count at 0. Each call makes a new object, so a person who is in two rooms is
// held as two separate User objects.
std::shared_ptr<User> GetUserFromXMLNode(const pugi::xml_node& node) {
  return std::make_shared<User>(ReadUser(node, 0));
}

// Users and messages go through the same readers that serve single notifications, so both forms
// are understood alike. An exception from any of them discards the whole room.
std::shared_ptr<ChatRoom> GetChatRoomFromXMLNode(const pugi::xml_node& node) {
  auto room = std::make_shared<ChatRoom>();
  for (const pugi::xml_node& child : node.children()) {
    const std::string_view name = child.name();
    if (child.type() != pugi::node_element) continue;
    if (name == "Id") {
      room->id = text::Text(child);
    } else if (name == "Users") {
      room->users.clear();
      for (const pugi::xml_node& entry : child.children())
        if (Named(entry, "User")) room->users.push_back(GetUserFromXMLNode(entry));
    } else if (name == "Messages") {
      room->messages.clear();
      for (const pugi::xml_node& entry : child.children())
        if (Named(entry, "Message")) room->messages.push_back(GetChatMessageFromXMLNode(entry));
    }
  }
  return room;
}

// Writes through msg->user without creating it, so a new ChatMessage must already hold a User.
// Only the sender's id and name are filled in.
std::shared_ptr<ChatMessage> GetChatMessageFromXMLNode(const pugi::xml_node& node) {
  auto msg = std::make_shared<ChatMessage>();
  for (const pugi::xml_node& child : node.children()) {
    const std::string_view name = child.name();
    if (child.type() != pugi::node_element) continue;
    if (name == "UserId")
      msg->user->id = text::ParseInt(text::Text(child), name);
    else if (name == "Name")
      msg->user->name = text::Text(child);
    else if (name == "Date")
      msg->dateTime = xml::ParseDate(text::Text(child), name);
    else if (name == "Message")
      msg->message = text::Text(child);
  }
  return msg;
}

}  // namespace chat

using namespace chat;

namespace {

// Set while Disconnect runs, so the report of that closing is raised on the caller's thread.
thread_local bool disconnecting = false;

}  // namespace

// The actions of received messages run through post, by default on the main thread. The user and
// the rooms are changed there, which is why the members need no lock of their own.
VardoChatClient::VardoChatClient()
    : post([](std::function<void()> action) { utils::MainThreadDispatcher::Enqueue(std::move(action)); }) {}

VardoChatClient::~VardoChatClient() {
  // The transport's reader must not report into a client that is going away.
  if (client) {
    client->ConnectionClosed.Clear();
    client->DataReceived.Clear();
    client->LANServerConnected.Clear();
  }
  client.reset();
}

// Never deleted, so the transport's thread and actions still queued at exit cannot meet a
// destroyed client.
VardoChatClient& VardoChatClient::Instance() {
  static VardoChatClient* instance = new VardoChatClient();  // lives as long as the process
  return *instance;
}

// Prepares a transport without connecting it. The events are subscribed before it is put in place,
// so nothing it reports after Connect is missed.
void VardoChatClient::StartChatClient() {
  auto next = std::make_unique<Client>();
  next->maxMessageSize = kMaxMessageSize;
  next->ConnectionClosed.Subscribe([this] { Client_ConnectionClosed(); });
  next->DataReceived.Subscribe([this](const std::string& message) { Client_DataReceived(message); });
  next->LANServerConnected.Subscribe([this] { Client_LANServerConnected(); });
  // Silences the old transport before it is replaced; otherwise its closing would be reported as
  // if the new connection had ended.
  if (client) {
    client->ConnectionClosed.Clear();
    client->DataReceived.Clear();
    client->LANServerConnected.Clear();
  }
  client = std::move(next);
}

// Gives false when StartChatClient has not run. The address and port are read at each call, so
// they must be set beforehand.
bool VardoChatClient::Connect() {
  if (!client) return false;
  return client->Connect(serverIpV4, port);
}

void VardoChatClient::Disconnect() {
  if (!client) return;
  // The flag is thread_local and so marks this thread only. A closing reported from within
  // client->Disconnect() is raised at once, and its handlers have finished when Disconnect
  // returns; a report from another thread is posted as usual.
  disconnecting = true;
  client->Disconnect();
  disconnecting = false;
}

// Drops the subscribers of this object only. The transport stays connected to it, so messages
// still update the user and rooms.
void VardoChatClient::ResetEvents() {
  Connected.Clear();
  ErrorReceived.Clear();
  ConnectionClosed.Clear();
  Initialized.Clear();
  ChatRoomCreated.Clear();
  UserConnected.Clear();
  UserDisconnected.Clear();
  MessageReceived.Clear();
  NewUserInChatRoom.Clear();
}

// All commands pass through here; without a transport they are dropped silently.
void VardoChatClient::Send(const std::string& message) {
  if (client) client->SendData(message);
}

// Returns without waiting for the answer, which arrives later through FC_InitUser as Initialized
// or ErrorReceived.
void VardoChatClient::Init(int32_t userId, const std::string& token) { Send(InitUserCommand(userId, token)); }

void VardoChatClient::CreateChatRoom(const std::vector<int32_t>& users) {
  Send(CreateChatRoomCommand(users));
}

void VardoChatClient::SendMessage(const std::string& chatRoomId, const std::string& msg) {
  Send(SendMessageCommand(chatRoomId, msg));
}

void VardoChatClient::AddUserInChatRoom(const std::string& chatRoomId, int32_t userId) {
  Send(AddUserInChatRoomCommand(chatRoomId, userId));
}

// Not posted, unlike the events of received messages: handlers run on the thread where the
// transport reports the connection.
void VardoChatClient::Client_LANServerConnected() { Connected.Raise(); }

void VardoChatClient::Client_ConnectionClosed() {
  if (disconnecting) {
    ConnectionClosed.Raise();
    return;
  }
  // After the changes of the messages read before the end.
  post([this] { ConnectionClosed.Raise(); });
}

// Parsing touches no shared state, so a message that fails halfway changes nothing. The document
// dies when this method returns, so an action may capture strings, numbers and shared records but
// never an XML node. An unknown root name leaves the action empty and the message is ignored.
void VardoChatClient::Client_DataReceived(const std::string& message) {
  std::function<void()> action;
  try {
    pugi::xml_document doc;
    text::Load(doc, message);
    const pugi::xml_node root = doc.document_element();
    const std::string_view code = root.name();
    if (code == fc_InitUser)
      action = FC_InitUser(root);
    else if (code == fc_CreateChatRoom)
      action = FC_CreateChatRoom(root);
    else if (code == fs_UserConnected)
      action = FS_UserConnected(root, true);
    else if (code == fs_UserDisconnected)
      action = FS_UserConnected(root, false);
    else if (code == fs_ChatRoomCreated)
      action = FS_ChatRoomCreated(root);
    else if (code == fs_ChatRoomMessage)
      action = FS_ChatRoomMessage(root);
    else if (code == fs_NewUserInChatRoom)
      action = FS_NewUserInChatRoom(root);
  } catch (const std::exception& error) {
    // The server's fault, not the player's: the message is dropped, the connection goes on.
    engine::Log::Info(std::string("Chat: message dropped: ") + error.what());
    return;
  }
  if (action) post(std::move(action));
}

// The verdict is the value of the first attribute, whatever its name. Anything but "OK", a missing
// attribute included, is an error whose text is taken from the first child.
std::function<void()> VardoChatClient::FC_InitUser(const pugi::xml_node& root) {
  if (std::string_view(root.first_attribute().value()) != "OK") {
    std::string error = InnerText(FirstChild(root));
    return [this, error = std::move(error)] { ErrorReceived.Raise(std::string(fc_InitUser), error); };
  }
  std::shared_ptr<User> read;
  // Rooms are gathered apart from the user because they may come before the User element.
  std::vector<std::shared_ptr<ChatRoom>> rooms;
  for (const pugi::xml_node& child : root.children()) {
    if (Named(child, "User"))
      read = GetUserFromXMLNode(child);
    else if (Named(child, "ChatRoom"))
      rooms.push_back(GetChatRoomFromXMLNode(child));
  }
  // An accepted login without its user has nobody to hold the rooms.
  if (!read) throw text::FormatError("login reply without a user");
  // Done before posting, while no other code can see the new user yet.
  read->chatRooms.insert(read->chatRooms.end(), rooms.begin(), rooms.end());
  return [this, read] {
    // Stored before the event is raised, so that handlers already find the user and its rooms. A
    // later login replaces the earlier user along with all its rooms.
    user = read;
    Initialized.Raise(read);
  };
}

// Unlike the login reply, an accepted reply with a missing or unreadable room is not dropped: the
// event is raised with a null room, so subscribers must check for it.
std::function<void()> VardoChatClient::FC_CreateChatRoom(const pugi::xml_node& root) {
  if (std::string_view(root.first_attribute().value()) != "OK") {
    std::string error = InnerText(FirstChild(root));
    return [this, error = std::move(error)] { ErrorReceived.Raise(std::string(fc_CreateChatRoom), error); };
  }
  std::shared_ptr<ChatRoom> room;
  if (const pugi::xml_node first = FirstChild(root); Named(first, "ChatRoom")) {
    try {
      room = GetChatRoomFromXMLNode(first);
    } catch (const std::exception& error) {
      engine::Log::Info(std::string("Crash: ") + error.what());
    }
  }
  return [this, room] {
    // The user is looked at when the action runs, not when the message is parsed, so a login
    // queued earlier has already taken effect.
    if (room && user) user->chatRooms.push_back(room);
    ChatRoomCreated.Raise(room, true);
  };
}

// Serves both notifications, with the flag choosing the event. Without a UserId the empty action
// makes the caller drop the message.
std::function<void()> VardoChatClient::FS_UserConnected(const pugi::xml_node& root, bool connected) {
  const std::optional<int32_t> userId = AttributeInt(root, "UserId");
  if (!userId) return {};
  return [this, id = *userId, connected] {
    if (connected)
      UserConnected.Raise(id);
    else
      UserDisconnected.Raise(id);
  };
}

// The false in the event tells subscribers that the room is not the answer to their own
// CreateChatRoom, which reports true. An unreadable room throws here, and the whole message is
// dropped.
std::function<void()> VardoChatClient::FS_ChatRoomCreated(const pugi::xml_node& root) {
  const pugi::xml_node first = FirstChild(root);
  if (!Named(first, "ChatRoom")) return {};
  std::shared_ptr<ChatRoom> room = GetChatRoomFromXMLNode(first);
  return [this, room] {
    // Before the login there is no user to hold it.
    if (!user) return;
    user->chatRooms.push_back(room);
    ChatRoomCreated.Raise(room, false);
  };
}

// Called from posted actions, where the room list is also changed. Gives null before the login and
// for an unknown id.
std::shared_ptr<ChatRoom> VardoChatClient::FindRoom(const std::string& id) const {
  if (!user) return nullptr;
  for (const auto& room : user->chatRooms)
    if (room && room->id == id) return room;
  return nullptr;
}

// The shared path for messages about one room: the record is read now, but the room is looked up
// only when the action runs. A room announced by a message just before may still be waiting in the
// queue, and an early lookup would miss it. The id is copied because the attribute's text belongs
// to the document.
template <class Record, class Read, class Apply>
std::function<void()> VardoChatClient::InRoom(const pugi::xml_node& root, std::string_view childName,
                                              Read read, Apply apply) {
  const pugi::xml_attribute roomId = root.attribute("ChatRoomId");
  const pugi::xml_node first = FirstChild(root);
  if (!roomId || !Named(first, childName)) return {};
  std::shared_ptr<Record> record = read(first);
  return [this, id = std::string(roomId.value()), record, apply] {
    // Only rooms of the login are known; a message for any other is dropped.
    if (const std::shared_ptr<ChatRoom> room = FindRoom(id)) apply(room, record);
  };
}

std::function<void()> VardoChatClient::FS_ChatRoomMessage(const pugi::xml_node& root) {
  return InRoom<ChatMessage>(
      root, "Message", GetChatMessageFromXMLNode,
      [this](const std::shared_ptr<ChatRoom>& room, const std::shared_ptr<ChatMessage>& msg) {
        // A plain pointer back to the room, which itself holds the message; it is valid only as
        // long as the room lives. It is set before the event so that handlers can reach the room.
        msg->chatRoom = room.get();
        room->messages.push_back(msg);
        MessageReceived.Raise(msg);
      });
}

std::function<void()> VardoChatClient::FS_NewUserInChatRoom(const pugi::xml_node& root) {
  return InRoom<User>(root, "User", GetUserFromXMLNode,
                      [this](const std::shared_ptr<ChatRoom>& room, const std::shared_ptr<User>& member) {
                        // The room is updated first, so handlers already see the new member in its
                        // list.
                        room->users.push_back(member);
                        NewUserInChatRoom.Raise(room, member);
                      });
}

}  // namespace tarnwick::shared::net
