// The main menu's chat panel against the stand-in chat server: it opens only with the web login,
// lists online friends first, keeps the unread counters, reuses one-to-one rooms and sends
// trimmed texts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ChatCircle.h"
#include "MenuFixture.h"
#include "menu/MainMenuChat.h"
#include "model/MainThreadDispatcher.h"
#include "online/OnlineSettings.h"
#include "online/VardoChatClient.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace {

using namespace std::chrono_literals;
using chat_test::ChatServerStandIn;
using tarnwick::shared::net::ChatRoom;
using tarnwick::shared::net::VardoChatClient;
using tarnwick::shared::ui::UIChatHelper;
using tarnwick::shared::ui::UIChatMessageHelper;
using tarnwick::shared::ui::UIFriendChatHelper;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::build::RowsOf;
using tarnwick::shared::ui::build::Tr;
using tarnwick::vardo::ChatListEnum;
using tarnwick::vardo::Global;
using tarnwick::vardo::OnlineSettings;

// The stand-in chat server with four accounts and two rooms, the online settings pointing at it,
// and the main menu's scene driven frame by frame.
struct ChatRig : chat_test::ChatCircle {
  // Bob's room begins with one stored message and the trio's with none; the row counts in the
  // tests build on that. The base starts the server first, while the menu is started later, by the
  // test or by OpenChat().
  ChatRig(tarnwick::engine::Scene& scene, std::function<UIMainMenu&()> start)
      : ChatCircle({{2, "2026-12-20 12:00:00", "hello"}}, {}), scene(scene), StartMenu(std::move(start)) {}
  // Runs frames until the condition holds, since what arrives from the server reaches the menu
  // during a frame. After ten seconds it gives up and returns false, so callers must check the
  // result. The short sleep leaves the network time to work between frames.
  bool Until(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      scene.RunFrame();
      if (condition()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  // What the server has read by now and what it sends back has arrived.
  void Settle() {
    // For checks that something does not happen, where there is no condition to wait for. The
    // second frame picks up what the first one may have left to do.
    std::this_thread::sleep_for(100ms);
    scene.RunFrame();
    scene.RunFrame();
  }
  UIMainMenu& OpenChat() {
    UIMainMenu& menu = StartMenu();
    // The login is written straight into the API, without a web request, and must be there before
    // ShowChat(), which refuses to open without it.
    LogIn(1, "t-ann");
    menu.ShowChat();
    // The panel opens when the server has answered, not within ShowChat(), hence the wait. EXPECT
    // is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(Until([&] { return menu.panChat->activeSelf(); }));
    return menu;
  }
  // The rows in list order as short texts: full green in the status colour gives "+", anything
  // else "-", so an online Bob reads "Bob+".
  std::vector<std::string> FriendRows(UIMainMenu& menu) {
    std::vector<std::string> out;
    for (UIFriendChatHelper* row : RowsOf<UIFriendChatHelper>(menu.chatListObj))
      out.push_back(row->txtName->text + (row->imgStatus->color.g == 1 ? "+" : "-"));
    return out;
  }
  // The row belongs to the list, which makes new rows when it is filled again; ask anew after each
  // change instead of keeping the pointer. Null when the room is not listed.
  UIChatHelper* RoomRow(UIMainMenu& menu, const std::string& id) {
    for (UIChatHelper* row : RowsOf<UIChatHelper>(menu.chatListObj))
      if (row->chatRoom->id == id) return row;
    return nullptr;
  }
  // Reads the client's own user, so it may be called only once the chat login has succeeded.
  std::shared_ptr<ChatRoom> Room(const std::string& id) {
    for (const auto& room : VardoChatClient::Instance().user->chatRooms)
      if (room->id == id) return room;
    return nullptr;
  }
  UIFriendChatHelper* FriendRow(UIMainMenu& menu, const std::string& name) {
    for (UIFriendChatHelper* row : RowsOf<UIFriendChatHelper>(menu.chatListObj))
      if (row->txtName->text == name) return row;
    return nullptr;
  }
  // The sum over the rooms, to be compared with the total that the menu keeps separately.
  int RoomCounters() {
    int sum = 0;
    for (const auto& room : VardoChatClient::Instance().user->chatRooms) sum += room->unreadMessages;
    return sum;
  }
  std::string Message(UIMainMenu& menu) {
    return menu.messageBoxHelper->_isVisible ? menu.messageBoxHelper->txtMessage->text : std::string();
  }

  // Held by reference: the scene is the fixture's and must outlive the rig.
  tarnwick::engine::Scene& scene;
  // The fixture's StartMenu, handed in as a function because the rig is not a fixture itself.
  std::function<UIMainMenu&()> StartMenu;
};

TEST_F(menu, ChatOpensOnlyWithTheWebLoginAndConnectsOnce) {
  ChatRig t(scene, [this]() -> UIMainMenu& { return StartMenu(); });
  UIMainMenu& menu = StartMenu();
  menu.ShowChat();
  EXPECT_EQ(t.Message(menu), Tr("Please login"));
  // Without the web login not even a client is created.
  EXPECT_EQ(VardoChatClient::current, nullptr);

  // A login that the chat server refuses: the panel stays shut.
  t.LogIn(1, "expired");
  menu.ShowChat();
  ASSERT_TRUE(t.Until([&] { return t.Message(menu) == Tr("Error") + ": Invalid token"; }));
  EXPECT_FALSE(menu.panChat->activeSelf());
  // The refused client is dropped, so that the next ShowChat() begins without one, as after a
  // fresh start.
  UIMainMenu::DropChatClient();

  // No chat server configured: the client stays, without a user, and later openings only show
  // its empty list.
  OnlineSettings::Use({});
  t.LogIn(1, "t-ann");
  menu.ShowChat();
  EXPECT_EQ(t.Message(menu), "Error Connecting Chat Server");
  ASSERT_NE(VardoChatClient::current, nullptr);
  // The refused login has already been read by the server, so the test compares with this count
  // and not with zero.
  const std::size_t read = t.server.Received().size();
  menu.ShowChat();
  EXPECT_TRUE(menu.panChat->activeSelf());
  EXPECT_TRUE(t.FriendRows(menu).empty());
  // Time for a second connection attempt to show up, if there were one.
  t.Settle();
  EXPECT_EQ(t.server.Received().size(), read);
}

TEST_F(menu, ChatListsOnlineFriendsFirstAndFollowsThem) {
  ChatRig t(scene, [this]() -> UIMainMenu& { return StartMenu(); });
  // Two more clients beside the menu's shared one, so that Bob and Dan are really online at the
  // server.
  VardoChatClient bob, dan;
  for (auto [device, id, token] : {std::tuple{&bob, 2, "t-bob"}, std::tuple{&dan, 4, "t-dan"}}) {
    device->serverIpV4 = "127.0.0.1";
    device->port = t.server.Port();
    // Runs each action at once on the calling thread; these clients have no menu and need no
    // frame.
    device->post = [](std::function<void()> a) { a(); };
    device->StartChatClient();
    // Subscribed before Connect(), so the event cannot be missed. The chat login is sent once the
    // connection stands.
    device->Connected.Subscribe([device, id, token] { device->Init(id, token); });
    ASSERT_TRUE(device->Connect());
    // Both must be online before Ann opens the chat, or her first list would show them as offline.
    ASSERT_TRUE(t.server.WaitOnline(id));
  }
  UIMainMenu& menu = t.OpenChat();
  // Ann's friends are stored as Bob, Cid, Dan. The result is as if each online friend were put in
  // front in turn: Bob, then Bob and Cid, then Dan before both.
  EXPECT_EQ(t.FriendRows(menu), (std::vector<std::string>{"Dan+", "Bob+", "Cid-"}));
  EXPECT_EQ(menu.txtChatList->text, Tr("Friends"));
  // Cid's account has an empty country, so his row shows no flag.
  EXPECT_FALSE(t.FriendRow(menu, "Cid")->imgFlag->active());
  EXPECT_EQ(t.FriendRow(menu, "Bob")->txtFlag->text, "DE");

  dan.Disconnect();
  // Going offline moves Dan from the first place to the last, behind Cid, who was offline before
  // him.
  ASSERT_TRUE(t.Until([&] {
    return t.FriendRows(menu) == std::vector<std::string>{"Bob+", "Cid-", "Dan-"};
  }));

  // Seen while the rooms are listed: no row changes, the next friends list has him first.
  menu.ShowChatRooms();
  EXPECT_EQ(menu.txtChatList->text, Tr("Conversations"));
  // Cid has no client here, so the server tells Ann directly that user 3 has come online.
  ASSERT_TRUE(t.server.SendRaw(1, "<S01 UserId=\"3\" />"));
  t.Settle();
  EXPECT_EQ(RowsOf<UIChatHelper>(menu.chatListObj).size(), 2u);
  menu.ShowChatFriends();
  // Cid moves to the front, before Bob, who was online earlier; the change was kept although no
  // friend row was there to show it.
  EXPECT_EQ(t.FriendRows(menu), (std::vector<std::string>{"Cid+", "Bob+", "Dan-"}));
  bob.Disconnect();
}

TEST_F(menu, ChatUnreadCountersFollowTheOpenRoom) {
  ChatRig t(scene, [this]() -> UIMainMenu& { return StartMenu(); });
  UIMainMenu& menu = t.OpenChat();
  // The rule behind all counters: the menu's total, its label and the sum over the rooms agree,
  // and the open room has nothing unread.
  auto check = [&](int total) {
    EXPECT_EQ(menu.unreadMessages, total);
    EXPECT_EQ(menu.txtUnreadMessages->text, std::to_string(total));
    EXPECT_EQ(t.RoomCounters(), total);
    if (menu.currentChatRoom) {
      EXPECT_EQ(menu.currentChatRoom->unreadMessages, 0);
    }
  };
  // While the friends are listed, no room row is there to refresh, not even one listed before.
  menu.ShowChatRooms();
  ASSERT_TRUE(menu.RoomRow("Trio"));
  menu.ShowChatFriends();
  // The room rows went away with the change of list, so the lookup must give null and not a row
  // that is gone.
  EXPECT_EQ(menu.RoomRow("Trio"), nullptr);
  for (int i = 0; i < 3; ++i) t.Say(3, "x", "Trio", "m" + std::to_string(i));
  // Waits for the third message, as the three may arrive in different frames.
  ASSERT_TRUE(t.Until([&] { return menu.unreadMessages == 3; }));
  check(3);
  EXPECT_EQ(menu.RoomRow("Trio"), nullptr);

  menu.ShowChatRooms();
  EXPECT_EQ(t.RoomRow(menu, "Trio")->txtUnreadMessages->text, "3");
  // A room without unread messages shows an empty text, whereas the menu's total shows "0".
  EXPECT_EQ(t.RoomRow(menu, "AnnBob")->txtUnreadMessages->text, "");
  EXPECT_EQ(t.RoomRow(menu, "AnnBob")->txtUsers->text, "Ann;Bob;");
  t.Say(4, "x", "Trio", "four");
  ASSERT_TRUE(t.Until([&] { return t.RoomRow(menu, "Trio")->txtUnreadMessages->text == "4"; }));
  check(4);

  // Opening the room takes its 4 unread messages off the total, 4 - 4 = 0, and lists the same
  // four, as the room began empty.
  menu.DisplayChatRoom(t.Room("Trio"));
  check(0);
  EXPECT_EQ(t.RoomRow(menu, "Trio")->txtUnreadMessages->text, "");
  EXPECT_EQ(RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).size(), 4u);
  EXPECT_EQ(menu.txtUsersInChat->text, "Ann;Cid;Dan;");

  // A message for the open room adds its row and counts nothing.
  t.Say(3, "x", "Trio", "seen");
  ASSERT_TRUE(t.Until([&] { return RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).size() == 5; }));
  check(0);
  EXPECT_EQ(RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).back()->txtMessage->text, "seen");
  // Zero is the lower end of the list, so the newest message is in view.
  EXPECT_EQ(menu.chatMessageScrollbar->verticalNormalizedPosition(), 0);
  // The room is not the open one, so this message is counted: the total goes from 0 to 1.
  t.Say(2, "x", "AnnBob", "other");
  ASSERT_TRUE(t.Until([&] { return menu.unreadMessages == 1; }));
  check(1);
  EXPECT_EQ(t.RoomRow(menu, "AnnBob")->txtUnreadMessages->text, "1");

  // Opening the open room again keeps what is typed and shown.
  menu.txtChatMessage->SetText("draft");
  menu.DisplayChatRoom(t.Room("Trio"));
  EXPECT_EQ(menu.txtChatMessage->text(), "draft");
  EXPECT_EQ(RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).size(), 5u);
}

TEST_F(menu, ChatWithAFriendReusesOnlyATwoMemberRoom) {
  ChatRig t(scene, [this]() -> UIMainMenu& { return StartMenu(); });
  UIMainMenu& menu = t.OpenChat();
  // Counted after the chat has opened, so its login is included and later differences are due to
  // the friend buttons.
  const std::size_t read = t.server.Received().size();
  t.FriendRow(menu, "Bob")->ChatWith();
  // The room with Bob alone exists already and opens at once, without waiting for the server.
  EXPECT_EQ(menu.currentChatRoom, t.Room("AnnBob"));
  EXPECT_EQ(t.Message(menu), "");
  ASSERT_EQ(RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).size(), 1u);
  const UIChatMessageHelper& first = *RowsOf<UIChatMessageHelper>(menu.chatMessageListObj)[0];
  EXPECT_EQ(first.txtMessage->text, "hello");
  EXPECT_EQ(first.txtUser->text, "Bob");
  // Only the length is compared, so the test does not depend on the exact time shown.
  EXPECT_EQ(first.txtDate->text.size(), std::string("2026-12-20 12:00:00").size());
  // A request sent by mistake would have been read by the server after this pause.
  t.Settle();
  EXPECT_EQ(t.server.Received().size(), read);

  // Cid shares only a room of three: a room of two is asked for and opens on its reply.
  t.FriendRow(menu, "Cid")->ChatWith();
  EXPECT_EQ(t.Message(menu), "Creating Chat ...");
  ASSERT_TRUE(t.server.WaitReceived(read + 1));
  // Only the other member is named; Ann is known to the server as the sender.
  EXPECT_EQ(t.server.Received().back(), "<C02><User>3</User></C02>");
  // Bob's room is still open until the reply comes, so the id has to be checked and not just that
  // some room is open.
  ASSERT_TRUE(t.Until([&] { return menu.currentChatRoom && menu.currentChatRoom->id == "room-1"; }));
  EXPECT_EQ(t.Message(menu), "");
  EXPECT_EQ(menu.txtUsersInChat->text, "Ann;Cid;");

  // Dan into the open room; every member hears of it, the open room's members say so.
  t.FriendRow(menu, "Dan")->AddToChat();
  ASSERT_TRUE(t.Until([&] { return menu.txtUsersInChat->text == "Ann;Cid;Dan;"; }));
}

TEST_F(menu, ChatSendsTrimmedTextsToTheOpenRoomOnly) {
  ChatRig t(scene, [this]() -> UIMainMenu& { return StartMenu(); });
  UIMainMenu& menu = t.OpenChat();
  const std::size_t read = t.server.Received().size();
  menu.txtChatMessage->SetText("no room yet");
  menu.SendChatMessage();
  // With no room open the text is neither sent nor lost.
  EXPECT_EQ(menu.txtChatMessage->text(), "no room yet");

  menu.ShowChatRooms();
  t.RoomRow(menu, "AnnBob")->Select();
  // Blanks only: trimming leaves nothing, so nothing may be sent. The count at the end of the test
  // would show it.
  menu.txtChatMessage->SetText(" \t ");
  menu.SendChatMessage();
  menu.txtChatMessage->SetText("  hi Bob  ");
  menu.SendChatMessage();
  EXPECT_EQ(menu.txtChatMessage->text(), "");
  ASSERT_TRUE(t.server.WaitReceived(read + 1));
  EXPECT_EQ(t.server.Received().back(),
            "<C03 ChatRoomId=\"AnnBob\"><Message><![CDATA[hi Bob]]></Message></C03>");
  // It is shown when the server sends it back.
  ASSERT_TRUE(t.Until([&] { return RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).size() == 2; }));
  EXPECT_EQ(RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).back()->txtMessage->text, "hi Bob");
  t.Settle();
  // One request for three calls: the one without a room and the one with blanks sent nothing.
  EXPECT_EQ(t.server.Received().size(), read + 1);
}

TEST_F(menu, ChatRoomOfAnotherUserJoinsTheRoomsList) {
  ChatRig t(scene, [this]() -> UIMainMenu& { return StartMenu(); });
  UIMainMenu& menu = t.OpenChat();
  menu.ShowChatRooms();
  // Sent to Ann as if another user had made the room. Its users carry names but no ids.
  ASSERT_TRUE(
      t.server.SendRaw(1,
                       "<S03><ChatRoom><Id>New</Id><Users><User><Name>Ann</Name></User><User><Name>Eve"
                       "</Name></User></Users></ChatRoom></S03>"));
  ASSERT_TRUE(t.Until([&] { return RowsOf<UIChatHelper>(menu.chatListObj).size() == 3; }));
  EXPECT_EQ(RowsOf<UIChatHelper>(menu.chatListObj).back()->chatRoom->id, "New");
  // The new room is added at the end of the list but not opened, so the next message in it counts
  // as unread.
  EXPECT_EQ(menu.currentChatRoom, nullptr);
  t.Say(5, "x", "New", "hey");
  ASSERT_TRUE(t.Until([&] { return t.RoomRow(menu, "New")->txtUnreadMessages->text == "1"; }));
}

TEST_F(menu, ChatEndsSilentlyWhenTheGameStartsAndLoudlyWhenTheServerGoes) {
  ChatRig t(scene, [this]() -> UIMainMenu& { return StartMenu(); });
  UIMainMenu& menu = t.OpenChat();
  // Checked first, because calling an empty std::function throws.
  ASSERT_TRUE(tarnwick::shared::utils::MainThreadDispatcher::network.dropChatClient);
  tarnwick::shared::utils::MainThreadDispatcher::network.dropChatClient();
  EXPECT_EQ(VardoChatClient::current, nullptr);
  // A message about the lost connection would have appeared by the end of this pause.
  t.Settle();
  EXPECT_EQ(t.Message(menu), "");

  menu.ShowChat();
  // The wait is for the client's user and not for the panel: the panel was opened before and tells
  // nothing about the new connection.
  ASSERT_TRUE(t.Until([&] { return VardoChatClient::current->user != nullptr; }));
  // This time the server ends the connection and not the client, which is what brings up the
  // message.
  t.server.Stop();
  ASSERT_TRUE(
      t.Until([&] { return t.Message(menu) == "Error: You have been disconnected from the Chat Server"; }));
  // What was shown stays.
  EXPECT_TRUE(menu.panChat->activeSelf());
  EXPECT_EQ(t.FriendRows(menu).size(), 3u);
}

}  // namespace
