// The main menu's chat panel drawn in an offscreen window and used by taps against the stand-in
// chat server: friends, conversations with unread counters, an open conversation and a message
// sent; pictures go under pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include <chrono>
#include <functional>

#include "../menu/ChatCircle.h"
#include "MenuWindowRig.h"
#include "menu/MainMenu.h"
#include "menu/MainMenuChat.h"
#include "model/Global.h"
#include "online/VardoChatClient.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace chat_window_test {
namespace {

using namespace std::chrono_literals;
namespace win = tarnwick::engine::window;
namespace eui = tarnwick::engine::ui;
using tarnwick::shared::net::VardoChatClient;
using tarnwick::shared::ui::UIChatHelper;
using tarnwick::shared::ui::UIChatMessageHelper;
using tarnwick::shared::ui::UIFriendChatHelper;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::build::RowsOf;
using tarnwick::vardo::Session;

// The menu under test together with the chat server it talks to. The circle starts with one
// message in each of two rooms.
struct ChatWindow : app_test::ShownMenu {
  explicit ChatWindow(win::Window& w) : ShownMenu(w, "chat-window") {}

  chat_test::ChatCircle circle{{{2, "2026-12-20 12:00:00", "Hello Ann, a game tonight?"}},
                               {{3, "2026-12-20 12:05:00", "Who hosts the next party?"}}};
};

// One session runs through the whole test, and each stage builds on the one before: refused
// without a login, friends, conversations, the open room, the one-to-one room, then the closed
// panel. The unread counts and row numbers checked later depend on what was said and opened
// earlier, so stages cannot be reordered freely.
TEST(app, ChatWindowFriendsConversationsAndAMessage) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  ChatWindow t(*window);
  t.scene.LoadScene("MainMenu");
  t.Frame();
  UIMainMenu& menu = *t.scene.FindObjectOfType<UIMainMenu>();

  // Not logged in to the web service: the chat says so and stays shut.
  t.Click("btnChat");
  EXPECT_EQ(menu.messageBoxHelper->txtMessage->text, tarnwick::shared::ui::build::Tr("Please login"));
  t.Shot("chat-please-login");
  // No tap closes the message box; the frames run until it has gone by itself, before the chat
  // button is used again.
  ASSERT_TRUE(t.Until([&] { return !menu.messageBoxHelper->_isVisible; }));

  chat_test::ChatCircle::LogIn(1, "t-ann");
  VardoChatClient bob;
  bob.serverIpV4 = "127.0.0.1";
  bob.port = t.circle.server.Port();
  // Bob has no menu or frame loop of his own, so his client's posted actions run at once, where
  // they are posted.
  bob.post = [](std::function<void()> a) { a(); };
  bob.StartChatClient();
  // Subscribed before Connect, so the event cannot fire without a listener and Bob's introduction
  // as user 2 is not lost.
  bob.Connected.Subscribe([&bob] { bob.Init(2, "t-bob"); });
  ASSERT_TRUE(bob.Connect());
  ASSERT_TRUE(t.circle.server.WaitOnline(2));

  t.Click("btnChat");
  ASSERT_TRUE(t.Until([&] { return menu.panChat->activeSelf(); }));
  ASSERT_EQ(RowsOf<UIFriendChatHelper>(menu.chatListObj).size(), 3u);
  t.circle.Say(3, "Cid", "Trio", "I can host at eight.");
  t.circle.Say(4, "Dan", "Trio",
               "Fine by me. I will bring the map we drew last week, the one with three big islands "
               "and the long coast in the north, so that we all start close to each other.");
  // Both messages arrive while no conversation is open, so both count as unread. The two the
  // circle started with do not.
  ASSERT_TRUE(t.Until([&] { return menu.unreadMessages == 2; }));
  t.Shot("chat-friends");

  t.Click("btnChatRooms");
  ASSERT_EQ(RowsOf<UIChatHelper>(menu.chatListObj).size(), 2u);
  t.Shot("chat-conversations");

  // Row 1 is the second conversation, which the next check confirms to be Trio.
  t.Click(*eui::Find<eui::Button>(RowsOf<UIChatHelper>(menu.chatListObj)[1]->gameObject(), "btnSelectChat"));
  ASSERT_EQ(menu.currentChatRoom->id, "Trio");
  EXPECT_EQ(menu.unreadMessages, 0);
  // One message from the start plus the two from Cid and Dan; opening the room has also brought
  // the unread count from 2 to 0.
  EXPECT_EQ(RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).size(), 3u);
  t.Click(*menu.txtChatMessage);
  menu.txtChatMessage->Type("  Eight it is, see you there!  ");
  t.Click("btnSendChatMessage");
  // The sent message becomes the fourth row, perhaps only some frames later. It was typed with two
  // spaces at each end, and the row must show it without them.
  ASSERT_TRUE(t.Until([&] { return RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).size() == 4; }));
  EXPECT_EQ(RowsOf<UIChatMessageHelper>(menu.chatMessageListObj).back()->txtMessage->text,
            "Eight it is, see you there!");
  EXPECT_EQ(menu.txtChatMessage->text(), "");
  t.Shot("chat-conversation");

  // Bob's one-to-one room, from his row in the friends list.
  t.Click("btnChatFriends");
  UIFriendChatHelper* bobRow = RowsOf<UIFriendChatHelper>(menu.chatListObj)[0];
  ASSERT_EQ(bobRow->txtName->text, "Bob");
  t.Click(*eui::Find<eui::Button>(bobRow->gameObject(), "btnChatWith"));
  ASSERT_EQ(menu.currentChatRoom->id, "AnnBob");
  t.Shot("chat-one-to-one");

  t.Click("btnCloseChat");
  EXPECT_TRUE(menu.panMain->activeSelf());
  t.circle.Say(3, "Cid", "Trio", "Bring snacks.");
  // Opening Trio had cleared the count, so this one message makes it 1 and not 3.
  ASSERT_TRUE(t.Until([&] { return menu.txtUnreadMessages->text == "1"; }));
  t.Shot("chat-main-page-unread");
  // Bob leaves while the server in t is still running; t was declared first and is destroyed after
  // him.
  bob.Disconnect();
}

}  // namespace
}  // namespace chat_window_test
#endif
