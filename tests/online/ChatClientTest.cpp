// The chat client against the stand-in chat server on 127.0.0.1: login, rooms, messages, presence,
// refusals and the messages it must drop without losing the connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "ChatServerStandIn.h"
#include "online/VardoChatClient.h"

namespace chat_test {
namespace {

using namespace std::chrono_literals;
using net::ChatMessage;
using net::ChatRoom;
using net::User;
using net::VardoChatClient;

// The main thread's queue of a test: the client's posted work runs when the test drains it.
class Queue {
 public:
  // The client calls this through its post hook, possibly from another thread, hence the lock.
  void Push(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
  }
  void Drain() {
    for (;;) {
      std::function<void()> action;
      {
        std::lock_guard lock(mutex_);
        if (actions_.empty()) return;
        // The action is moved out and run after the lock is released, so it may itself call Push
        // without deadlock. What it pushes runs in the same Drain.
        action = std::move(actions_.front());
        actions_.pop_front();
      }
      action();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> actions_;
};

// One device's chat client, logged in from its Connected event as the chat screens do.
struct Device {
  Device(ChatServerStandIn& server, int32_t id, std::string token) {
    chat.serverIpV4 = "127.0.0.1";
    chat.port = server.Port();
    // The client's work is only queued here; it runs on the test's thread when Until or Settle
    // drains the queue.
    chat.post = [this](std::function<void()> a) { queue.Push(std::move(a)); };
    chat.StartChatClient();
    // A test only calls Connect, and the login follows from the event. Id and token are captured
    // by value because the constructor's parameters are gone by then.
    chat.Connected.Subscribe([this, id, token] { chat.Init(id, token); });
    chat.Initialized.Subscribe([this](const std::shared_ptr<User>& u) { initialized.push_back(u); });
    chat.ErrorReceived.Subscribe(
        [this](const std::string& f, const std::string& m) { errors.push_back(f + ": " + m); });
    chat.ChatRoomCreated.Subscribe([this](const std::shared_ptr<ChatRoom>& r, bool byMe) {
      created.push_back({r, byMe});
    });
    chat.MessageReceived.Subscribe([this](const std::shared_ptr<ChatMessage>& m) { messages.push_back(m); });
    chat.NewUserInChatRoom.Subscribe(
        [this](const std::shared_ptr<ChatRoom>& r, const std::shared_ptr<User>& u) {
          joined.push_back({r, u});
        });
    chat.UserConnected.Subscribe([this](int32_t id) { presence.push_back(id); });
    // A departure is stored as the negated id, so one list keeps the order of both events: {2, -2}
    // means that user 2 came and then left.
    chat.UserDisconnected.Subscribe([this](int32_t id) { presence.push_back(-id); });
    chat.ConnectionClosed.Subscribe([this] { ++closed; });
  }
  ~Device() {
    // Handlers go first, because Disconnect raises ConnectionClosed and they write into members of
    // this object. Those declared after chat are destroyed before it.
    chat.ResetEvents();
    chat.Disconnect();
  }
  // Drains this device's queue about every 2 ms and tests the condition after each drain; false
  // means the time ran out. Another device's queue isn't touched, so each device needs its own
  // Until.
  bool Until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      queue.Drain();
      if (condition()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  // Lets what is on its way arrive, for checks that nothing happened.
  void Settle() {
    // An absence gives no condition to wait for, so this sleeps a fixed time and then runs what
    // was queued.
    std::this_thread::sleep_for(100ms);
    queue.Drain();
  }

  // Declared before chat so that it outlives it: the client's post hook pushes into this queue.
  Queue queue;
  VardoChatClient chat;
  std::vector<std::shared_ptr<User>> initialized;
  std::vector<std::string> errors;
  std::vector<std::pair<std::shared_ptr<ChatRoom>, bool>> created;
  std::vector<std::shared_ptr<ChatMessage>> messages;
  std::vector<std::pair<std::shared_ptr<ChatRoom>, std::shared_ptr<User>>> joined;
  std::vector<int32_t> presence;
  int closed = 0;
};

struct online : ::testing::Test {
  void SetUp() override {
    // Ann has Bob and Cid as friends, while each of them has only Ann. Tests rely on these ids, on
    // the order of the friends and on Cid's empty country.
    server.AddAccount({1, "Ann", "FR", "t-ann", {2, 3}});
    server.AddAccount({2, "Bob", "DE", "t-bob", {1}});
    server.AddAccount({3, "Cid", "", "t-cid", {1}});
    // Ann and Cid share this room and Bob is outside it. Its two messages are dated one minute
    // apart in different notations, which the login test uses to compare date reading.
    server.AddRoom({"Old", {1, 3}, {{3, "2026-12-20 12:00:00", "hello"}, {1, "2026-12-20T12:01:00Z", "hi"}}});
    ASSERT_TRUE(server.Start());
  }
  ChatServerStandIn server;
};

TEST_F(online, ChatCommandsOnTheWire) {
  struct Case {
    std::string built;
    std::string expected;
  };
  // A quote in the token has to be escaped inside the attribute. CDATA can't contain its own end
  // mark, so a]]>b is split after the two brackets into two sections, which a reader joins again
  // to the same text.
  const Case cases[] = {
      {net::chat::InitUserCommand(7, "a\"b"), "<C01 UserId=\"7\" Token=\"a&quot;b\" />"},
      {net::chat::CreateChatRoomCommand({}), "<C02></C02>"},
      {net::chat::CreateChatRoomCommand({4, 5}), "<C02><User>4</User><User>5</User></C02>"},
      {net::chat::SendMessageCommand("R1", "a]]>b"),
       "<C03 ChatRoomId=\"R1\"><Message><![CDATA[a]]]]><![CDATA[>b]]></Message></C03>"},
      {net::chat::AddUserInChatRoomCommand("R1", 9), "<C04 ChatRoomId=\"R1\" UserId=\"9\" />"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST_F(online, ChatLoginBringsFriendsRoomsAndEarlierMessages) {
  Device ann(server, 1, "t-ann");
  ASSERT_TRUE(ann.chat.Connect());
  // Connect returning true says only that the connection stands; the user is there once
  // Initialized has been raised.
  ASSERT_TRUE(ann.Until([&] { return ann.initialized.size() == 1; }));
  const std::shared_ptr<User> user = ann.chat.user;
  ASSERT_EQ(user, ann.initialized.front());
  EXPECT_EQ(user->id, 1);
  EXPECT_EQ(user->name, "Ann");
  ASSERT_EQ(user->friends.size(), 2u);
  EXPECT_EQ(user->friends[0].name, "Bob");
  EXPECT_EQ(user->friends[0].country, "DE");
  // Bob has no device in this test, so the friend list shows him as offline.
  EXPECT_FALSE(user->friends[0].isConnected);
  ASSERT_EQ(user->chatRooms.size(), 1u);
  const ChatRoom& old = *user->chatRooms[0];
  EXPECT_EQ(old.id, "Old");
  ASSERT_EQ(old.users.size(), 2u);
  EXPECT_EQ(old.users[1]->name, "Cid");
  ASSERT_EQ(old.messages.size(), 2u);
  EXPECT_EQ(old.messages[0]->user->name, "Cid");
  EXPECT_EQ(old.messages[0]->message, "hello");
  // Messages that come with the login reply carry no link to their room, unlike those received
  // live, whose chatRoom is set.
  EXPECT_EQ(old.messages[0]->chatRoom, nullptr);
  // A date without a zone is UTC, as one with it.
  EXPECT_EQ(old.messages[1]->dateTime - old.messages[0]->dateTime, 60s);

  // A second login on the same connection replaces the user: no room twice.
  ann.chat.Init(1, "t-ann");
  ASSERT_TRUE(ann.Until([&] { return ann.initialized.size() == 2; }));
  // The local user still holds the first object, so the new one can't share its address and the
  // comparison is meaningful.
  EXPECT_NE(ann.chat.user, user);
  EXPECT_EQ(ann.chat.user->chatRooms.size(), 1u);
}

TEST_F(online, ChatRoomsMessagesAndMembersReachEveryMember) {
  Device ann(server, 1, "t-ann");
  ASSERT_TRUE(ann.chat.Connect());
  ASSERT_TRUE(ann.Until([&] { return !ann.initialized.empty(); }));
  Device bob(server, 2, "t-bob");
  ASSERT_TRUE(bob.chat.Connect());
  ASSERT_TRUE(bob.Until([&] { return !bob.initialized.empty(); }));
  // Ann is logged in before Bob and so hears of his arrival. Waiting for it here fixes the first
  // entry of the list compared at the end.
  ASSERT_TRUE(ann.Until([&] { return ann.presence == std::vector<int32_t>{2}; }));

  ann.chat.CreateChatRoom({2});
  ASSERT_TRUE(ann.Until([&] { return ann.created.size() == 1; }));
  ASSERT_TRUE(bob.Until([&] { return bob.created.size() == 1; }));
  // Copies the pair, so the room stays held whatever happens to the created list later.
  const auto [annRoom, annByMe] = ann.created[0];
  ASSERT_NE(annRoom, nullptr);
  EXPECT_TRUE(annByMe);
  EXPECT_FALSE(bob.created[0].second);
  // The room passed to the event is the very object added to the user's list. Bob's client has its
  // own object for it, so only the ids can be compared there.
  EXPECT_EQ(ann.chat.user->chatRooms.back(), annRoom);
  EXPECT_EQ(bob.chat.user->chatRooms.back()->id, annRoom->id);

  // Sending adds nothing: the message joins the room when the server sends it back.
  const std::string text = "a ]]> b <c> & d";
  ann.chat.SendMessage(annRoom->id, text);
  // No drain lies between sending and this check, so a quick answer from the server can't have
  // been handled yet.
  EXPECT_TRUE(annRoom->messages.empty());
  ASSERT_TRUE(ann.Until([&] { return ann.messages.size() == 1; }));
  ASSERT_TRUE(bob.Until([&] { return bob.messages.size() == 1; }));
  EXPECT_EQ(ann.messages[0]->message, text);
  EXPECT_EQ(ann.messages[0]->user->name, "Ann");
  // The message points back to its room, and the room holds the same message object that the event
  // delivered.
  EXPECT_EQ(ann.messages[0]->chatRoom, annRoom.get());
  EXPECT_EQ(annRoom->messages.back(), ann.messages[0]);
  EXPECT_EQ(bob.messages[0]->message, text);

  ann.chat.AddUserInChatRoom(annRoom->id, 3);
  ASSERT_TRUE(ann.Until([&] { return ann.joined.size() == 1; }));
  ASSERT_TRUE(bob.Until([&] { return bob.joined.size() == 1; }));
  EXPECT_EQ(ann.joined[0].first, annRoom);
  EXPECT_EQ(ann.joined[0].second->name, "Cid");
  // Ann and Bob from the creation, plus Cid. He has no device here: a member need not be connected
  // to be added.
  EXPECT_EQ(annRoom->users.size(), 3u);

  bob.chat.Disconnect();
  // Checked without draining: Disconnect must raise ConnectionClosed before it returns.
  EXPECT_EQ(bob.closed, 1);
  ASSERT_TRUE(ann.Until([&] { return ann.presence == std::vector<int32_t>{2, -2}; }));
}

TEST_F(online, ChatRefusalsNameTheCommandAndChangeNothing) {
  Device wrong(server, 2, "stolen");
  ASSERT_TRUE(wrong.chat.Connect());
  ASSERT_TRUE(wrong.Until([&] { return !wrong.errors.empty(); }));
  // The device joins the command's code and the error text with a colon. A refused login leaves
  // user null and raises no Initialized.
  EXPECT_EQ(wrong.errors, std::vector<std::string>{"C01: Invalid token"});
  EXPECT_EQ(wrong.chat.user, nullptr);
  EXPECT_TRUE(wrong.initialized.empty());

  Device ann(server, 1, "t-ann");
  ASSERT_TRUE(ann.chat.Connect());
  ASSERT_TRUE(ann.Until([&] { return !ann.initialized.empty(); }));
  ann.chat.CreateChatRoom({99});
  ASSERT_TRUE(ann.Until([&] { return !ann.errors.empty(); }));
  EXPECT_EQ(ann.errors, std::vector<std::string>{"C02: Unknown user"});
  // Only Old is left in the list: the refused request added no room.
  EXPECT_EQ(ann.chat.user->chatRooms.size(), 1u);
}

TEST_F(online, ChatDropsMalformedMessagesAndKeepsTheConnection) {
  Device ann(server, 1, "t-ann");
  ASSERT_TRUE(ann.chat.Connect());
  ASSERT_TRUE(ann.Until([&] { return !ann.initialized.empty(); }));
  const std::string msg = "<Message><UserId>3</UserId><Name>Cid</Name><Message>x</Message></Message>";
  // Each entry spoils one thing: the syntax, the room id (missing, unknown, or old for Old, as
  // case counts), the expected child, a number, date or flag, the message code, or a value given
  // through a DTD entity. The login replies lack a readable user, so the present user must stay.
  const char* ignored[] = {
      "not xml at all",
      "<S04 ChatRoomId=\"Old\">",
      "<S04 ChatRoomId=\"old\"><Message><Message>case</Message></Message></S04>",
      "<S04 ChatRoomId=\"Old\"><User><Id>3</Id></User></S04>",
      "<S04><Message><Message>no room</Message></Message></S04>",
      "<S04 ChatRoomId=\"Old\"><Message><UserId>three</UserId></Message></S04>",
      "<S04 ChatRoomId=\"Old\"><Message><Date>yesterday</Date></Message></S04>",
      "<S05 ChatRoomId=\"Nope\"><User><Id>3</Id></User></S05>",
      "<S05><User><Id>3</Id></User></S05>",
      "<S01 />",
      "<S01 UserId=\"x\" />",
      "<S03><Message /></S03>",
      "<S99 UserId=\"2\" />",
      "<!DOCTYPE S01 [<!ENTITY e \"2\">]><S01 UserId=\"&e;\" />",
      "<C01 Status=\"OK\"><ChatRoom><Id>New</Id></ChatRoom></C01>",
      "<C01 Status=\"OK\"><User><Id>1</Id><IsConnected>maybe</IsConnected></User></C01>",
  };
  for (const char* message : ignored) ASSERT_TRUE(server.SendRaw(1, message)) << message;
  // Users nested past any real list of friends.
  std::string deep;
  // 64 levels of well-formed nesting, so the depth is what makes the message unacceptable.
  for (int i = 0; i < 64; ++i) deep += "<User><Friends>";
  for (int i = 0; i < 64; ++i) deep += "</Friends></User>";
  ASSERT_TRUE(server.SendRaw(1, "<S05 ChatRoomId=\"Old\">" + deep + "</S05>"));
  // The connection still carries the next good message.
  ASSERT_TRUE(server.SendRaw(1, "<S04 ChatRoomId=\"Old\">" + msg + "</S04>"));
  // One connection keeps the order of its messages, so once the good one is here the bad ones
  // before it have been read.
  ASSERT_TRUE(ann.Until([&] { return !ann.messages.empty(); }));
  ann.Settle();
  EXPECT_EQ(ann.messages.size(), 1u);
  EXPECT_TRUE(ann.presence.empty());
  EXPECT_TRUE(ann.joined.empty());
  EXPECT_TRUE(ann.created.empty());
  EXPECT_EQ(ann.initialized.size(), 1u);
  EXPECT_EQ(ann.chat.user->chatRooms.size(), 1u);
  // Two messages from the fixture plus the good one.
  EXPECT_EQ(ann.chat.user->chatRooms[0]->messages.size(), 3u);
  EXPECT_EQ(ann.closed, 0);
}

TEST_F(online, ChatOddButReadableRepliesKeepTheirMeaning) {
  Device ann(server, 1, "t-ann");
  ASSERT_TRUE(ann.chat.Connect());
  ASSERT_TRUE(ann.Until([&] { return !ann.initialized.empty(); }));
  // An accepted room request without a readable room only ends the wait.
  ASSERT_TRUE(server.SendRaw(1, "<C02 Status=\"OK\"><Nothing /></C02>"));
  ASSERT_TRUE(server.SendRaw(1,
                             "<C02 Status=\"OK\"><ChatRoom><Messages><Message><UserId>z</UserId>"
                             "</Message></Messages></ChatRoom></C02>"));
  ASSERT_TRUE(ann.Until([&] { return ann.created.size() == 2; }));
  // Both replies raise the event with a null room and byMe true, so a handler has to test the room
  // before using it. The user's room list stays as it was.
  EXPECT_EQ(ann.created[0].first, nullptr);
  EXPECT_TRUE(ann.created[0].second);
  EXPECT_EQ(ann.created[1].first, nullptr);
  EXPECT_EQ(ann.chat.user->chatRooms.size(), 1u);
  // The same member twice is listed twice.
  const std::string cid = "<S05 ChatRoomId=\"Old\"><User><Id>3</Id><Name>Cid</Name></User></S05>";
  server.SendRaw(1, cid);
  server.SendRaw(1, cid);
  ASSERT_TRUE(ann.Until([&] { return ann.joined.size() == 2; }));
  // Two members from the fixture plus Cid twice, as adding doesn't look for duplicates.
  EXPECT_EQ(ann.chat.user->chatRooms[0]->users.size(), 4u);
  // A login reply's first attribute decides, whatever its name; two users: the last one counts
  // and holds every room of the reply.
  server.SendRaw(
      1,
      "<C01 Result=\"OK\"><ChatRoom><Id>A</Id></ChatRoom><User><Id>5</Id></User>"
      "<User><Id>6</Id><IsConnected>true</IsConnected></User><ChatRoom><Id>B</Id></ChatRoom></C01>");
  ASSERT_TRUE(ann.Until([&] { return ann.initialized.size() == 2; }));
  EXPECT_EQ(ann.chat.user->id, 6);
  EXPECT_TRUE(ann.chat.user->isConnected);
  // Room A stands before both users in the reply and room B after them, yet both land with user 6,
  // in the order of the reply.
  ASSERT_EQ(ann.chat.user->chatRooms.size(), 2u);
  EXPECT_EQ(ann.chat.user->chatRooms[0]->id, "A");
  EXPECT_EQ(ann.chat.user->chatRooms[1]->id, "B");
  server.SendRaw(1, "<C02 Status=\"ERR\"><Error>Too <b>many</b></Error></C02>");
  ASSERT_TRUE(ann.Until([&] { return !ann.errors.empty(); }));
  // The error text is gathered across nested elements: "Too " and "many" from the inner element
  // make one string.
  EXPECT_EQ(ann.errors[0], "C02: Too many");
}

TEST_F(online, ChatRecordReadersTakeEachChildOnce) {
  struct Case {
    const char* xml;
    int32_t id;
    std::string name;
    bool connected;
    std::size_t friends;
  };
  // A repeated child replaces the earlier one: Id 4 then 5 gives 5, and a second Friends list of
  // three gives 3, not 4. Inside Friends, an empty User still counts and Other is skipped. TRUE is
  // read without regard to case, and neighbouring CDATA sections are joined.
  const Case cases[] = {
      {"<User><Id>4</Id><IsConnected>TRUE</IsConnected></User>", 4, "", true, 0},
      {"<User><Id>4</Id><Id>5</Id><Name>a</Name><Name>b</Name></User>", 5, "b", false, 0},
      {"<User><Friends><User><Id>1</Id></User><Other /><User /></Friends></User>", 0, "", false, 2},
      {"<User><Friends><User /></Friends><Friends><User /><User /><User /></Friends></User>", 0, "", false,
       3},
      {"<User><Name><![CDATA[x]]]]><![CDATA[>y]]></Name></User>", 0, "x]]>y", false, 0},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    text::Load(doc, c.xml);
    const auto user = net::chat::GetUserFromXMLNode(doc.document_element());
    EXPECT_EQ(user->id, c.id) << c.xml;
    EXPECT_EQ(user->name, c.name) << c.xml;
    EXPECT_EQ(user->isConnected, c.connected) << c.xml;
    EXPECT_EQ(user->friends.size(), c.friends) << c.xml;
  }
}

TEST_F(online, ChatConnectionEndsAreReportedOnceAndNotAfterReset) {
  {
    Device nowhere(server, 1, "t-ann");
    nowhere.chat.serverIpV4 = "";
    // A connection that never stood can't end, so a failed Connect returns false and raises no
    // ConnectionClosed.
    EXPECT_FALSE(nowhere.chat.Connect());
    nowhere.Settle();
    EXPECT_EQ(nowhere.closed, 0);
  }
  Device ann(server, 1, "t-ann");
  ASSERT_TRUE(ann.chat.Connect());
  ASSERT_TRUE(ann.Until([&] { return !ann.initialized.empty(); }));
  // The server going away is reported once, after what it sent before.
  server.SendRaw(1, "<S01 UserId=\"3\" />");
  server.Stop();
  ASSERT_TRUE(ann.Until([&] { return ann.closed == 1; }));
  // Needs no wait of its own: the presence message was sent before the stop, so it has to be
  // handled before the closing is reported.
  EXPECT_EQ(ann.presence, std::vector<int32_t>{3});
  ann.Settle();
  // Settling first gives a second report the time to show up.
  EXPECT_EQ(ann.closed, 1);
  // Sending then goes nowhere, without a fault.
  ann.chat.SendMessage("Old", "lost");

  ASSERT_TRUE(server.Start());
  Device bob(server, 2, "t-bob");
  bob.chat.port = server.Port();
  ASSERT_TRUE(bob.chat.Connect());
  ASSERT_TRUE(bob.Until([&] { return !bob.initialized.empty(); }));
  // With the handlers gone, the same Disconnect that counts one closing in the rooms test must
  // count none here.
  bob.chat.ResetEvents();
  bob.chat.Disconnect();
  bob.Settle();
  EXPECT_EQ(bob.closed, 0);
}

}  // namespace
}  // namespace chat_test
