// The chat panel's handlers: opening the chat with the web login, the chat client's events applied
// on the main thread in the order they came, and the lists of friends, rooms and messages.
#include "menu/MainMenuChat.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string_view>
#include <utility>

#include "menu/MainMenu.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "model/TextCodec.h"
#include "online/API.h"
#include "online/OnlineSettings.h"
#include "online/VardoChatClient.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/Flags.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using vardo::ChatListEnum;
using vardo::Global;

namespace {

// Each event of the chat client goes to the live main menu at a later frame, in the order raised;
// a menu started after the chat (back from the map editor) takes over its events.
template <class... Args>
auto ToLiveMenu(void (UIMainMenuChat::*handler)(Args...)) {
  // The parameters may be references to the caller's objects, but the inner lambda captures them
  // by value, so the queued call has its own strings and shared pointers when it runs after the
  // event is over.
  return [handler](Args... args) {
    utils::MainThreadDispatcher::Enqueue([handler, args...] {
      // The live menu is looked up when the call runs, not when the event is raised. With no menu
      // at that time the event is dropped.
      if (UIMainMenu* menu = UIMainMenu::current) (menu->*handler)(args...);
    });
  };
}

void RebuildList(engine::GameObject* list) {
  if (list) engine::ui::RebuildLayouts(*list);
}

}  // namespace

// Empty entries are skipped. The ";" after the last name lets VardoChatClient_NewUserInChatRoom
// append another "name;" without looking at the text: "Ann;Bob;" becomes "Ann;Bob;Eve;".
std::string MemberNames(const net::ChatRoom& room) {
  std::string names;
  for (const auto& member : room.users)
    if (member) names += member->name + ";";
  return names;
}

// The cast holds only because UIMainMenu derives from this class and each object of it is part of
// a UIMainMenu; a bare UIMainMenuChat must not call this.
UIMainMenu& UIMainMenuChat::Menu() { return static_cast<UIMainMenu&>(*this); }

net::VardoChatClient* UIMainMenuChat::ChatClient() { return net::VardoChatClient::current; }

void UIMainMenuChat::DropChatClient() {
  net::VardoChatClient* chat = net::VardoChatClient::current;
  if (!chat) return;
  // The subscriptions go before the connection does, so that Disconnect no longer reaches
  // VardoChatClient_ConnectionClosed and its error message.
  chat->ResetEvents();
  chat->Disconnect();
  net::VardoChatClient::current = nullptr;
}

void UIMainMenuChat::ShowChatMessage(const std::string& text, float seconds) {
  if (Menu().messageBoxHelper) Menu().messageBoxHelper->ShowMessage(text, seconds, true, nullptr);
}

void UIMainMenuChat::ShowChat() {
  using vardoapi::API;
  if (!API::IsConnected()) {
    ShowChatMessage(build::Tr("Please login"), 2);
    return;
  }
  // With a client already there, only the page is switched. Going on would subscribe the handlers
  // a second time, and each event would then be handled twice.
  if (net::VardoChatClient::current) {
    ShowChatFriends();
    if (panChat) panChat->SetActive(true);
    if (Menu().panMain) Menu().panMain->SetActive(false);
    return;
  }
  net::VardoChatClient& chat = net::VardoChatClient::Instance();
  net::VardoChatClient::current = &chat;
  auto& hooks = utils::MainThreadDispatcher::network;
  // The dispatcher's hooks are filled only where still empty, so one set earlier stays. They look
  // up the current client when called and do nothing without one.
  if (!hooks.disconnectChatClient)
    hooks.disconnectChatClient = [] {
      if (net::VardoChatClient::current) net::VardoChatClient::current->Disconnect();
    };
  if (!hooks.dropChatClient) hooks.dropChatClient = &UIMainMenuChat::DropChatClient;
  chat.serverIpV4 = vardo::OnlineSettings::Current().chatServerAddress;
  chat.StartChatClient();
  // The login as it stands now; the reader thread sends it as soon as the connection is up.
  const int32_t userId = API::user ? API::user->id : API::tokenId.id;
  // Id and token fall back separately: a user with an empty token still gives the id, while the
  // token comes from tokenId.
  const std::string token = API::user && !API::user->token.empty() ? API::user->token : API::tokenId.token;
  // This handler goes past ToLiveMenu since it touches no widget. It holds copies of id and token,
  // so it does not read the API's state from another thread.
  chat.Connected.Subscribe([&chat, userId, token] { chat.Init(userId, token); });
  chat.Initialized.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_Initialized));
  chat.ConnectionClosed.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_ConnectionClosed));
  chat.ChatRoomCreated.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_ChatRoomCreated));
  chat.ErrorReceived.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_ErrorReceived));
  chat.MessageReceived.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_MessageReceived));
  chat.NewUserInChatRoom.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_NewUserInChatRoom));
  chat.UserConnected.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_UserConnected));
  chat.UserDisconnected.Subscribe(ToLiveMenu(&UIMainMenuChat::VardoChatClient_UserDisconnected));
  // Connect comes after the subscriptions, so no event it leads to can miss its handler. The panel
  // is not opened here: VardoChatClient_Initialized does that once the login has gone through.
  if (!chat.Connect()) ShowChatMessage("Error Connecting Chat Server", 3);
}

// Only the pages are switched. The client stays, and the next ShowChat returns to the panel
// without a new login.
void UIMainMenuChat::HideChat() {
  if (Menu().panMain) Menu().panMain->SetActive(true);
  if (panChat) panChat->SetActive(false);
}

void UIMainMenuChat::VardoChatClient_Initialized(const std::shared_ptr<net::User>&) {
  ShowChatFriends();
  if (panChat) panChat->SetActive(true);
  if (Menu().panMain) Menu().panMain->SetActive(false);
}

void UIMainMenuChat::VardoChatClient_ConnectionClosed() {
  ShowChatMessage("Error: You have been disconnected from the Chat Server", 3);
}

void UIMainMenuChat::VardoChatClient_ErrorReceived(const std::string&, const std::string& message) {
  ShowChatMessage(build::Tr("Error") + ": " + message, 3);
}

void UIMainMenuChat::VardoChatClient_ChatRoomCreated(const std::shared_ptr<net::ChatRoom>& chat, bool byMe) {
  // A room this user asked for closes the "Creating Chat ..." box of UIFriendChatHelper::ChatWith
  // and opens at once; one made by somebody else only joins the list.
  if (byMe) {
    if (Menu().messageBoxHelper) Menu().messageBoxHelper->Hide();
    if (chat) DisplayChatRoom(chat);
  }
  // The friends list must not get a room row. ShowChatRooms builds its rows afresh, so nothing is
  // lost by skipping it here.
  if (chat && currentChatList == ChatListEnum::ChatRooms) {
    AddRoomRow(chat);
    RebuildList(chatListObj);
  }
}

void UIMainMenuChat::VardoChatClient_MessageReceived(const std::shared_ptr<net::ChatMessage>& msg) {
  if (!msg || !msg->chatRoom) return;
  net::ChatRoom& room = *msg->chatRoom;
  // Rooms are compared by address, so the message must point to the very object that
  // DisplayChatRoom was given. A message of the open room gets a row and is not counted as unread.
  if (currentChatRoom.get() == &room) {
    if (chatMessageListObj && chatMessageRowTemplate) chatMessageRowTemplate(*chatMessageListObj)->Init(*msg);
    // The column is laid out with the new row first, then scrolled to 0, its newest end.
    RebuildList(chatMessageListObj);
    if (chatMessageScrollbar) chatMessageScrollbar->SetVerticalNormalizedPosition(0);
    return;
  }
  // The total and the room's own counter rise together, because DisplayChatRoom later takes the
  // room's share off the total.
  ++unreadMessages;
  ++room.unreadMessages;
  ShowUnreadTotal();
  if (currentChatList == ChatListEnum::ChatRooms)
    if (UIChatHelper* row = RoomRow(room.id)) row->UpdateUnreadMessages();
}

void UIMainMenuChat::VardoChatClient_NewUserInChatRoom(const std::shared_ptr<net::ChatRoom>& chat,
                                                       const std::shared_ptr<net::User>& user) {
  // Only the open conversation's line of names grows, in the "name;" form of MemberNames.
  if (chat && chat == currentChatRoom && user && txtUsersInChat) txtUsersInChat->text += user->name + ";";
}

void UIMainMenuChat::SetFriendOnline(int32_t userId, bool online) {
  net::VardoChatClient* chat = ChatClient();
  if (!chat || !chat->user) return;
  for (net::User& friendUser : chat->user->friends) {
    if (friendUser.id != userId) continue;
    // The state is stored in the friend even while the conversations are listed, so the next
    // ShowChatFriends shows it. An id that is not among the friends changes nothing.
    friendUser.isConnected = online;
    UIFriendChatHelper* row = currentChatList == ChatListEnum::Friends ? FriendRow(userId) : nullptr;
    if (row) {
      // The row takes its new colour and moves to keep those online on top: to the very top when
      // the friend comes online, to the very bottom when he leaves.
      row->SetOnline(online);
      if (online)
        row->transform().SetAsFirstSibling();
      else
        row->transform().SetAsLastSibling();
      RebuildList(chatListObj);
    }
    return;
  }
}

void UIMainMenuChat::VardoChatClient_UserConnected(int32_t userId) { SetFriendOnline(userId, true); }

void UIMainMenuChat::VardoChatClient_UserDisconnected(int32_t userId) { SetFriendOnline(userId, false); }

// The list's rows are the only table of them: a row found is on screen, and a row cleared
// from the list is found no more.
UIFriendChatHelper* UIMainMenuChat::FriendRow(int32_t userId) const {
  for (UIFriendChatHelper* row : build::RowsOf<UIFriendChatHelper>(chatListObj))
    if (row->user && row->user->id == userId) return row;
  return nullptr;
}

UIChatHelper* UIMainMenuChat::RoomRow(const std::string& roomId) const {
  for (UIChatHelper* row : build::RowsOf<UIChatHelper>(chatListObj))
    if (row->chatRoom && row->chatRoom->id == roomId) return row;
  return nullptr;
}

void UIMainMenuChat::ClearChatList() {
  if (chatListObj) build::ClearChildren(*chatListObj);
}

void UIMainMenuChat::ClearChatMessgess() {
  if (chatMessageListObj) build::ClearChildren(*chatMessageListObj);
}

void UIMainMenuChat::ShowChatFriends() {
  ClearChatList();
  net::VardoChatClient* chat = ChatClient();
  if (chat && chat->user && chatListObj && friendChatRowTemplate) {
    for (net::User& friendUser : chat->user->friends) {
      UIFriendChatHelper* row = friendChatRowTemplate(*chatListObj);
      // Init gets a pointer into the user's friends vector, so the row also holds the user who
      // owns that vector.
      row->holder = chat->user;
      row->Init(&friendUser, &Menu());
      // Rows are made at the end, and those online then jump to the front. With A online, B
      // offline and C online the list goes A, then A B, then C A B: those online end up in reverse
      // order, the others keep theirs.
      if (friendUser.isConnected) row->transform().SetAsFirstSibling();
    }
  }
  RebuildList(chatListObj);
  currentChatList = ChatListEnum::Friends;
  if (txtChatList) txtChatList->text = build::Tr("Friends");
}

void UIMainMenuChat::AddRoomRow(const std::shared_ptr<net::ChatRoom>& room) {
  if (!chatListObj || !chatRowTemplate) return;
  UIChatHelper* row = chatRowTemplate(*chatListObj);
  row->Init(room, &Menu());
}

void UIMainMenuChat::ShowChatRooms() {
  ClearChatList();
  net::VardoChatClient* chat = ChatClient();
  if (chat && chat->user)
    for (const auto& room : chat->user->chatRooms)
      if (room) AddRoomRow(room);
  // Laid out even when no row was added, so that an emptied list shrinks too.
  RebuildList(chatListObj);
  currentChatList = ChatListEnum::ChatRooms;
  if (txtChatList) txtChatList->text = build::Tr("Conversations");
}

void UIMainMenuChat::ShowUnreadTotal() {
  if (txtUnreadMessages) txtUnreadMessages->text = std::to_string(unreadMessages);
}

void UIMainMenuChat::DisplayChatRoom(const std::shared_ptr<net::ChatRoom>& chat) {
  // Choosing the room already open does nothing, which also keeps the text being typed.
  if (!chat || chat == currentChatRoom) return;
  ClearChatMessgess();
  if (chatMessageListObj && chatMessageRowTemplate)
    for (const auto& msg : chat->messages)
      if (msg) chatMessageRowTemplate(*chatMessageListObj)->Init(*msg);
  RebuildList(chatMessageListObj);
  currentChatRoom = chat;
  // The room's share must leave the total before it is set to zero: with 5 unread in all and 3 in
  // this room, 2 remain. In the other order nothing would be taken off.
  unreadMessages -= chat->unreadMessages;
  chat->unreadMessages = 0;
  if (currentChatList == ChatListEnum::ChatRooms)
    if (UIChatHelper* row = RoomRow(chat->id)) row->UpdateUnreadMessages();
  ShowUnreadTotal();
  // A text begun in the previous conversation is not carried into this one.
  if (txtChatMessage) txtChatMessage->SetText("");
  if (txtUsersInChat) txtUsersInChat->text = MemberNames(*chat);
  if (chatMessageScrollbar) chatMessageScrollbar->SetVerticalNormalizedPosition(0);
}

void UIMainMenuChat::SendChatMessage() {
  if (!txtChatMessage) return;
  // A text of blanks alone counts as empty and is not sent. No row is made here either: rows come
  // from DisplayChatRoom and VardoChatClient_MessageReceived.
  const std::string text(shared::text::Trim(txtChatMessage->text()));
  if (text.empty() || !currentChatRoom) return;
  if (net::VardoChatClient* chat = ChatClient()) chat->SendMessage(currentChatRoom->id, text);
  txtChatMessage->SetText("");
}

// ---- Rows ----

void UIFriendChatHelper::Init(net::User* usr, UIMainMenu* mm) {
  user = usr;
  mainMenu = mm;
  if (!user) return;
  SetOnline(user->isConnected);
  if (txtName) txtName->text = user->name;
  ShowCountry(imgFlag, txtFlag, user->country);
}

void UIFriendChatHelper::SetOnline(bool online) {
  if (imgStatus) imgStatus->color = online ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 0, 1};
}

void UIFriendChatHelper::ChatWith() {
  net::VardoChatClient* chat = UIMainMenuChat::ChatClient();
  if (!user || !mainMenu || !chat || !chat->user) return;
  for (const auto& room : chat->user->chatRooms) {
    // Only a room of exactly two members can be the private conversation; a group of three with
    // this friend in it is passed over.
    if (!room || room->users.size() != 2) continue;
    for (const auto& member : room->users)
      if (member && member->id == user->id) {
        mainMenu->DisplayChatRoom(room);
        return;
      }
  }
  if (mainMenu->messageBoxHelper)
    mainMenu->messageBoxHelper->ShowMessage("Creating Chat ...", 10, true, nullptr);
  // Only the friend's id is sent. The answer comes later as VardoChatClient_ChatRoomCreated, which
  // hides the box and opens the room.
  chat->CreateChatRoom({user->id});
}

void UIFriendChatHelper::AddToChat() {
  net::VardoChatClient* chat = UIMainMenuChat::ChatClient();
  if (!user || !mainMenu || !chat || !mainMenu->currentChatRoom) return;
  // The names on screen do not change here, but when VardoChatClient_NewUserInChatRoom arrives.
  chat->AddUserInChatRoom(mainMenu->currentChatRoom->id, user->id);
}

void UIChatHelper::Init(const std::shared_ptr<net::ChatRoom>& chat, UIMainMenu* mm) {
  chatRoom = chat;
  mainMenu = mm;
  // Reads chatRoom, so it must follow the assignment above.
  UpdateUnreadMessages();
  if (txtUsers && chatRoom) txtUsers->text = MemberNames(*chatRoom);
}

void UIChatHelper::UpdateUnreadMessages() {
  if (!txtUnreadMessages || !chatRoom) return;
  // Zero gives an empty text, so a conversation that has been read shows no number.
  txtUnreadMessages->text =
      chatRoom->unreadMessages == 0 ? std::string() : std::to_string(chatRoom->unreadMessages);
}

void UIChatHelper::Select() {
  if (mainMenu && chatRoom) mainMenu->DisplayChatRoom(chatRoom);
}

std::string UIChatMessageHelper::FormatLocal(const net::DateTime& when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // localtime_r fills the caller's own struct, where localtime would use one shared by all
  // threads.
  localtime_r(&seconds, &local);
  // The format takes 19 characters and a terminator for a four-digit year, well within 32.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

void UIChatMessageHelper::Init(const net::ChatMessage& msg) {
  if (txtUser) txtUser->text = msg.user ? msg.user->name : std::string();
  if (txtDate) txtDate->text = FormatLocal(msg.dateTime);
  if (!txtMessage) return;
  txtMessage->text = msg.message;
  // The text wraps within its width: the row grows by the lines it takes, roughly.
  constexpr float kLineHeight = 22;
  // A character is taken as 0.4 of the font size wide. In a label 556 wide at size 17 that is 556
  // / 6.8, about 81.8 to a line. The lower bound of 1 keeps a very narrow label from blowing up
  // the division below.
  const float perLine = std::max(1.0f, txtMessage->size.x / (txtMessage->fontSize * 0.4f));
  float lines = 0;
  for (std::string_view rest = msg.message;;) {
    const size_t end = rest.find('\n');
    // Each part between newlines is rounded up by itself and counts at least one line, so "a\n\nb"
    // takes three. Without a further newline, end is npos and substr takes all the rest.
    lines += std::max(1.0f, std::ceil(build::CharacterCount(rest.substr(0, end)) / perLine));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // The layout already has room for one line, so only the others add height: 200 characters make 3
  // lines and 44 more.
  const float grow = (lines - 1) * kLineHeight;
  if (grow <= 0) return;
  txtMessage->size.y += grow;
  // The row's background grows by the same amount as the text. The callers rebuild the list after
  // Init, which places the rows by their new heights.
  if (auto* face = gameObject().GetComponent<engine::ui::Image>()) face->size.y += grow;
}

}  // namespace tarnwick::shared::ui
