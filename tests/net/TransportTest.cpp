#include <gtest/gtest.h>

#include "NetFixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/Transport.h"

using namespace tarnwick::shared::net;
using namespace std::chrono_literals;

namespace {

// Waits for a condition that other threads make true; the time-out only
// keeps a broken build from hanging.
class Waiter {
 public:
  // The change runs with the mutex held, so a predicate in WaitFor sees it either whole or not at
  // all. It must not call Notify or WaitFor on the same Waiter: the mutex is not recursive.
  // Without a change the call only wakes the waiting threads.
  void Notify(const std::function<void()>& change = {}) {
    {
      std::lock_guard lock(mutex_);
      if (change) change();
    }
    // Raised after the lock is released, so a woken thread does not run straight into a mutex that
    // is still held.
    cv_.notify_all();
  }
  // The predicate is called with the mutex held, so it can read whatever Notify changes without a
  // lock of its own. It is tested before the first sleep, so a notification that came earlier is
  // not lost. The result is false if it still does not hold after 20 s.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, 20s, done);
  }
  // For reading the shared values after a wait, while handlers may still be running. A thread that
  // holds it must not call WaitFor or Notify, which lock it again.
  std::mutex& Mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

// Port 0 lets the system pick a free port, so tests do not collide on a fixed number. The real one
// is known only after Start, through LocalPort().
void UseLoopback(Server& server) {
  server.bindAddresses = {"127.0.0.1"};
  server.port = 0;
}

// Needs a started server, since the port is read from it. A failed connection is recorded as a
// test failure, but the client is returned all the same, so the caller goes on with it.
std::unique_ptr<Client> ConnectedClient(const Server& server) {
  auto client = std::make_unique<Client>();
  EXPECT_TRUE(client->Connect("127.0.0.1", server.LocalPort()));
  return client;
}

// "from:seq:payload" where the payload's length is fixed by from and seq, so a
// message cut, merged or interleaved with another shows up.
std::string MakeMessage(int from, int seq) {
  // For from 1 and seq 2 this is (15838 + 104729) % 40000 = 567, so the message is "1:2:" and 567
  // times 'c'. Lengths run from 0 to 39999, which mixes messages of a few bytes with long ones
  // that need several reads or writes.
  const std::size_t length = static_cast<std::size_t>((seq * 7919 + from * 104729) % 40000);
  return std::to_string(from) + ":" + std::to_string(seq) + ":" +
         std::string(length, static_cast<char>('a' + (seq % 26)));
}

// Rebuilds the message from the two numbers at its front and compares the whole text, so one
// missing or foreign byte is enough to fail. The out parameters stay untouched when a colon is
// missing. Text before a colon that is not a number makes std::stoi throw.
bool CheckMessage(const std::string& text, int& from, int& seq) {
  const auto first = text.find(':');
  // When there is no colon at all, first + 1 wraps round to 0 and this search finds nothing
  // either, so the test on the next line rejects the text.
  const auto second = text.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  from = std::stoi(text.substr(0, first));
  seq = std::stoi(text.substr(first + 1, second - first - 1));
  return text == MakeMessage(from, seq);
}

}  // namespace

// Four clients send 600 messages each, and the server passes each one to all four, the sender
// included. That makes 4 * 4 * 600 = 9600 deliveries, each checked for content and for its place
// in its sender's sequence.
TEST_F(net, TransportRelaysThousandsOfMessagesInOrderWithoutInterleaving) {
  Waiter waiter;  // outlives the server, whose last events may still reach it
  constexpr int kClients = 4;
  constexpr int kMessages = 600;

  std::mutex clientsMutex;
  std::vector<std::shared_ptr<ClientData>> connections;
  Server server;
  UseLoopback(server);
  server.ClientConnected.Subscribe([&](const std::shared_ptr<ClientData>& c) {
    // Takes the waiter's mutex first and clientsMutex second. The wait for the connections below
    // uses the same order; turning one of them round could deadlock.
    waiter.Notify([&] {
      std::lock_guard lock(clientsMutex);
      connections.push_back(c);
    });
  });
  // Like a party relay: every message goes to every connection, sent from
  // the reader thread of its sender, so several threads send to one peer at once.
  server.DataReceived.Subscribe([&](const std::string& message, const std::shared_ptr<ClientData>&) {
    std::vector<std::shared_ptr<ClientData>> targets;
    {
      // The list is copied under the lock and the sending is done without it, so one slow target
      // does not keep the other reader threads from relaying.
      std::lock_guard lock(clientsMutex);
      targets = connections;
    }
    for (const auto& target : targets) EXPECT_TRUE(server.SendData(message, target));
  });
  ASSERT_TRUE(server.Start());

  std::vector<std::unique_ptr<Client>> clients;
  // lastSeen[i][from] is the last sequence number client i accepted from that sender. Starting at
  // -1 makes 0 the first number expected.
  std::vector<std::vector<int>> lastSeen(kClients, std::vector<int>(kClients, -1));
  int received = 0;
  int broken = 0;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<Client>());
    // The index is captured by value because the loop goes on changing i; the rest is shared by
    // reference.
    clients.back()->DataReceived.Subscribe([&, i](const std::string& text) {
      int from = -1, seq = -1;
      const bool ok = CheckMessage(text, from, seq);
      waiter.Notify([&] {
        // After 4 only 5 is accepted: a 6 counts as broken and leaves lastSeen at 4, so a gap
        // cannot be hidden by later messages.
        if (!ok || from < 0 || from >= kClients || seq != lastSeen[i][from] + 1) {
          ++broken;
        } else {
          lastSeen[i][from] = seq;
        }
        // Broken messages count as well. Otherwise the wait for 9600 would run into its time-out
        // instead of letting the test report how many were broken.
        ++received;
      });
    });
    ASSERT_TRUE(clients.back()->Connect("127.0.0.1", server.LocalPort()));
  }
  // Connect can return before the server has raised its event. Messages sent before all four
  // connections are listed would be relayed to fewer targets, and the total would never be
  // reached.
  ASSERT_TRUE(waiter.WaitFor([&] {
    std::lock_guard lock(clientsMutex);
    return connections.size() == kClients;
  }));

  // One thread for each client makes the four streams overlap. A failed ASSERT inside the lambda
  // ends only that thread's loop, not the test.
  std::vector<std::thread> senders;
  for (int i = 0; i < kClients; ++i)
    senders.emplace_back([&, i] {
      for (int seq = 0; seq < kMessages; ++seq) ASSERT_TRUE(clients[i]->SendData(MakeMessage(i, seq)));
    });
  for (auto& t : senders) t.join();

  ASSERT_TRUE(waiter.WaitFor([&] { return received == kClients * kClients * kMessages; }));
  // Declared last, so it is released before the clients and the server are destroyed; their
  // closing events may need this mutex.
  std::lock_guard lock(waiter.Mutex());
  EXPECT_EQ(broken, 0);
  for (int i = 0; i < kClients; ++i)
    for (int from = 0; from < kClients; ++from) EXPECT_EQ(lastSeen[i][from], kMessages - 1);
}

TEST_F(net, TransportReportsConnectionsAndTheirEnd) {
  Waiter waiter;
  Server server;
  UseLoopback(server);
  int connected = 0, disconnected = 0;
  std::vector<std::string> serverGot;
  server.ClientConnected.Subscribe([&](const auto&) { waiter.Notify([&] { ++connected; }); });
  server.ClientDisconnected.Subscribe([&](const auto& c) {
    // By the time the event is raised, the connection already counts as closed.
    EXPECT_FALSE(c->IsConnected());
    waiter.Notify([&] { ++disconnected; });
  });
  server.DataReceived.Subscribe(
      [&](const std::string& m, const auto&) { waiter.Notify([&] { serverGot.push_back(m); }); });
  ASSERT_TRUE(server.Start());

  Client client;
  int opened = 0, closed = 0;
  client.LANServerConnected.Subscribe([&] { waiter.Notify([&] { ++opened; }); });
  client.ConnectionClosed.Subscribe([&] { waiter.Notify([&] { ++closed; }); });
  ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
  EXPECT_TRUE(client.IsConnected());
  // The two events are raised on different sides and in no fixed order, so the test waits for both
  // before it looks at the client list.
  ASSERT_TRUE(waiter.WaitFor([&] { return connected == 1 && opened == 1; }));
  EXPECT_EQ(server.AllClients().size(), 1u);

  // Sent just before the disconnect: it still goes out.
  EXPECT_TRUE(client.SendData("<C08/>"));
  client.Disconnect();
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.SendData("late"));
  // The message list is checked right after this wait, so the test also requires the last message
  // to be handled before the end of its connection is reported.
  ASSERT_TRUE(waiter.WaitFor([&] { return disconnected == 1; }));
  {
    std::lock_guard lock(waiter.Mutex());
    EXPECT_EQ(closed, 1);  // raised by Disconnect only
    EXPECT_EQ(serverGot, std::vector<std::string>{"<C08/>"});
  }
  EXPECT_TRUE(server.AllClients().empty());

  // The remembered address serves a later reconnection.
  ASSERT_TRUE(client.Reconnect());
  // The counters are never reset, so the second connection shows as 2 on both sides.
  EXPECT_TRUE(waiter.WaitFor([&] { return connected == 2 && opened == 2; }));
}

// A disconnect right after a backlog of sends: all of it still reaches the server, whole and in
// order, however many writes it takes, before the connection ends.
TEST_F(net, TransportClientDisconnectSendsAWholeBacklogFirst) {
  Waiter waiter;
  Server server;
  UseLoopback(server);
  server.buffer = 64 * 1024;  // the backlog takes many writes, some of them waiting on the socket
  std::vector<std::string> got;
  bool ended = false;
  server.DataReceived.Subscribe(
      [&](const std::string& m, const auto&) { waiter.Notify([&] { got.push_back(m); }); });
  server.ClientDisconnected.Subscribe([&](const auto&) { waiter.Notify([&] { ended = true; }); });
  ASSERT_TRUE(server.Start());

  constexpr int kMessages = 200;  // about 4 MB
  Client client;
  client.buffer = 64 * 1024;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
  for (int seq = 0; seq < kMessages; ++seq) ASSERT_TRUE(client.SendData(MakeMessage(1, seq)));
  client.Disconnect();
  ASSERT_TRUE(waiter.WaitFor([&] { return ended; }));
  std::lock_guard lock(waiter.Mutex());
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kMessages));
  for (int i = 0; i < kMessages; ++i) {
    int from = 0, seq = 0;
    ASSERT_TRUE(CheckMessage(got[static_cast<std::size_t>(i)], from, seq)) << i;
    EXPECT_EQ(seq, i);
  }
}

// There is no server here, so a plain counter is enough. Disconnect raises ConnectionClosed even
// when nothing was ever connected, and does so before it returns. An address that cannot be parsed
// gives false, not an exception.
TEST_F(net, TransportClientWithoutConnection) {
  Client client;
  int closed = 0;
  client.ConnectionClosed.Subscribe([&] { ++closed; });
  EXPECT_FALSE(client.Reconnect());
  EXPECT_FALSE(client.SendData("x"));
  client.Disconnect();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(client.Connect("0.0.0.0", 1));
  EXPECT_FALSE(client.Reconnect());
  EXPECT_FALSE(client.Connect("not an address", 1));
}

TEST_F(net, TransportPeerCloseEndsTheOtherSide) {
  Waiter waiter;
  Server server;
  UseLoopback(server);
  std::shared_ptr<ClientData> accepted;
  std::vector<std::string> serverGot;
  int disconnected = 0;
  server.ClientConnected.Subscribe([&](const auto& c) { waiter.Notify([&] { accepted = c; }); });
  server.DataReceived.Subscribe(
      [&](const std::string& m, const auto&) { waiter.Notify([&] { serverGot.push_back(m); }); });
  server.ClientDisconnected.Subscribe([&](const auto&) { waiter.Notify([&] { ++disconnected; }); });
  ASSERT_TRUE(server.Start());

  // A peer sends a whole message and half of the next, then closes: the
  // whole one arrives, the half never does, and the end is reported.
  {
    // A raw socket, because SendData on a Client sends whole messages and could not leave one half
    // finished.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.LocalPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The length is given because the zero byte would otherwise end the string after "whole": 5
    // letters, the zero byte and 3 letters make 9.
    const std::string bytes("whole\0hal", 9);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    // Waiting before the close shows that the zero byte alone completes a message, without the end
    // of the connection.
    ASSERT_TRUE(waiter.WaitFor([&] { return !serverGot.empty(); }));
    ::close(fd);
  }
  ASSERT_TRUE(waiter.WaitFor([&] { return disconnected == 1; }));

  // The server closes a connection: the client hears of it once, on its reader.
  Client client;
  int closed = 0;
  client.ConnectionClosed.Subscribe([&] { waiter.Notify([&] { ++closed; }); });
  {
    // The raw peer's connection is still stored here. Without the reset the wait for the next one
    // would succeed at once with the old object.
    std::lock_guard lock(waiter.Mutex());
    accepted.reset();
  }
  ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
  ASSERT_TRUE(waiter.WaitFor([&] { return accepted != nullptr; }));
  server.Stop();
  ASSERT_TRUE(waiter.WaitFor([&] { return closed == 1; }));
  EXPECT_FALSE(client.IsConnected());
  // Sending to a connection that has ended, or to none, is reported through the result. The test
  // keeps its own shared pointer, so the object still exists after Stop.
  EXPECT_FALSE(server.SendData("gone", accepted));
  EXPECT_FALSE(server.SendData("none", nullptr));
  std::lock_guard lock(waiter.Mutex());
  EXPECT_EQ(serverGot, std::vector<std::string>{"whole"});
}

TEST_F(net, TransportCutsOffOnlyThePeerOverTheSizeLimit) {
  Waiter waiter;
  Server server;
  UseLoopback(server);
  // The limit is inclusive and does not count the closing zero byte: 1000 characters pass, 5000 do
  // not. It applies to what the server receives, since the echo of 1005 characters still goes out.
  server.maxMessageSize = 1000;
  std::vector<std::string> serverGot;
  server.DataReceived.Subscribe([&](const std::string& m, const std::shared_ptr<ClientData>& c) {
    server.SendData("echo " + m, c);
    waiter.Notify([&] { serverGot.push_back(m); });
  });
  ASSERT_TRUE(server.Start());

  Client good, bad;
  std::vector<std::string> goodGot;
  int badClosed = 0;
  good.DataReceived.Subscribe([&](const std::string& m) { waiter.Notify([&] { goodGot.push_back(m); }); });
  bad.ConnectionClosed.Subscribe([&] { waiter.Notify([&] { ++badClosed; }); });
  ASSERT_TRUE(good.Connect("127.0.0.1", server.LocalPort()));
  ASSERT_TRUE(bad.Connect("127.0.0.1", server.LocalPort()));

  // The send itself succeeds; the cut is made by the server and reaches this client as
  // ConnectionClosed.
  ASSERT_TRUE(bad.SendData(std::string(5000, 'x')));
  ASSERT_TRUE(waiter.WaitFor([&] { return badClosed == 1; }));
  ASSERT_TRUE(good.SendData(std::string(1000, 'y')));
  ASSERT_TRUE(waiter.WaitFor([&] { return goodGot.size() == 1; }));
  std::lock_guard lock(waiter.Mutex());
  EXPECT_EQ(goodGot[0], "echo " + std::string(1000, 'y'));
  EXPECT_EQ(serverGot.size(), 1u);
}

TEST_F(net, TransportHandlerFailureDropsOnlyThatMessage) {
  Waiter waiter;
  Server server;
  UseLoopback(server);
  std::vector<std::string> got;
  server.DataReceived.Subscribe([&](const std::string& m, const auto&) {
    // Thrown on the thread that delivers the message. That "good" still arrives over the same
    // connection shows that neither the reader nor the connection was lost.
    if (m == "bad") throw std::runtime_error("handler failed");
    waiter.Notify([&] { got.push_back(m); });
  });
  ASSERT_TRUE(server.Start());
  auto client = ConnectedClient(server);
  ASSERT_TRUE(client->SendData("bad"));
  ASSERT_TRUE(client->SendData("good"));
  ASSERT_TRUE(waiter.WaitFor([&] { return got.size() == 1; }));
  EXPECT_TRUE(client->IsConnected());
  // A zero byte inside a message would split it in two at the peer.
  EXPECT_FALSE(client->SendData(std::string("a\0b", 3)));
}

// Bytes that are not UTF-8 reach the handlers replaced, whichever read they came in and
// however a character or a message was split between reads; the rest reaches them as sent.
TEST_F(net, TransportHandsOutMessagesAsUtf8HoweverTheyWereRead) {
  Waiter waiter;
  Server server;
  UseLoopback(server);
  std::vector<std::string> got;
  server.DataReceived.Subscribe([&](const std::string& m, const auto&) { waiter.Notify([&] { got.push_back(m); }); });
  ASSERT_TRUE(server.Start());
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.LocalPort()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string writes[] = {
      std::string("ok\0bad\xFF" "1\0split\xC3", 15),  // a character cut by the read's end
      std::string("\xA9" "end\0tail\xE2\x82", 11),
      std::string("\xAC\0\xC3\0ok\0x\xFF", 9),
      std::string("y\0", 2),  // sound itself, it ends a message that is not
      // Long plain runs, then a byte that is not UTF-8, or a character that is.
      std::string(40, 'a') + "\xFF" + std::string(30, 'b') + '\0' + std::string(70, 'c') + "\xC3\xA9" + '\0',
  };
  for (const std::string& bytes : writes) {
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    std::this_thread::sleep_for(50ms);  // most often a read of its own
  }
  ASSERT_TRUE(waiter.WaitFor([&] { return got.size() == 9; }));
  close(fd);
  std::lock_guard lock(waiter.Mutex());
  EXPECT_EQ(got, (std::vector<std::string>{"ok", "bad\xEF\xBF\xBD" "1", "split\xC3\xA9" "end",
                                           "tail\xE2\x82\xAC", "\xEF\xBF\xBD", "ok", "x\xEF\xBF\xBDy",
                                           std::string(40, 'a') + "\xEF\xBF\xBD" + std::string(30, 'b'),
                                           std::string(70, 'c') + "\xC3\xA9"}));
}

TEST_F(net, TransportStartChoosesAndOrdersInterfaces) {
  {
    Server server;
    server.port = 0;
    // With no bindAddresses set, the addresses come from this source. An empty list makes Start
    // fail without raising ServerStarted.
    server.interfaceSource = [] { return std::vector<InterfaceInfo>{}; };
    int started = 0;
    server.ServerStarted.Subscribe([&] { ++started; });
    EXPECT_FALSE(server.Start());
    EXPECT_FALSE(server.IsUp());
    EXPECT_EQ(started, 0);
  }
  Server server;
  server.port = 0;
  // Listed in the reverse of the expected order, so finding Ethernet in front proves that Start
  // sorted the list.
  server.interfaceSource = [] {
    return std::vector<InterfaceInfo>{{InterfaceTypeEnum::Modem, "127.0.0.3"},
                                      {InterfaceTypeEnum::Wireless, "127.0.0.2"},
                                      {InterfaceTypeEnum::Ethernet, "127.0.0.1"}};
  };
  int started = 0;
  server.ServerStarted.Subscribe([&] { ++started; });
  ASSERT_TRUE(server.Start());
  // Starting a running server succeeds but changes nothing: the event count stays at 1.
  EXPECT_TRUE(server.Start());
  EXPECT_EQ(started, 1);
  ASSERT_TRUE(server.InterfaceConnected());
  EXPECT_EQ(*server.InterfaceConnected(), (InterfaceInfo{InterfaceTypeEnum::Ethernet, "127.0.0.1"}));
  for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
    Client client;
    EXPECT_TRUE(client.Connect(address, server.LocalPort())) << address;
  }
  Client stranger;
  // This is a loopback address too, but not one in the list. The refusal shows that the server
  // listens on the listed addresses and not on all of them.
  EXPECT_FALSE(stranger.Connect("127.0.0.4", server.LocalPort()));

  // The device's own list never offers the loopback interface.
  for (const InterfaceInfo& entry : Utils::GetInterfaces())
    EXPECT_FALSE(entry.ipAddress.starts_with("127.")) << entry.ipAddress;
}

TEST_F(net, TransportOrderInterfacesKeepsOrderWithinAType) {
  std::vector<InterfaceInfo> list = {{InterfaceTypeEnum::Wireless, "w1"},
                                     {InterfaceTypeEnum::Ethernet, "e1"},
                                     {InterfaceTypeEnum::Modem, "m1"},
                                     {InterfaceTypeEnum::Wireless, "w2"},
                                     {InterfaceTypeEnum::Ethernet, "e2"}};
  // Ethernet comes before Wireless and Wireless before Modem. The sort has to be stable, or w2
  // could end up in front of w1.
  Utils::OrderInterfaces(list);
  std::vector<std::string> order;
  for (const auto& entry : list) order.push_back(entry.ipAddress);
  EXPECT_EQ(order, (std::vector<std::string>{"e1", "e2", "w1", "w2", "m1"}));
}

TEST_F(net, TransportStopAndStartAgain) {
  Waiter waiter;
  Server server;
  server.port = 0;
  // An address that is not on this machine: the listener cannot open.
  server.bindAddresses = {"127.0.0.1", "192.0.2.1"};
  EXPECT_FALSE(server.Start());
  EXPECT_FALSE(server.IsUp());

  UseLoopback(server);
  int connected = 0, disconnected = 0, stopped = 0;
  server.ClientConnected.Subscribe([&](const auto&) { waiter.Notify([&] { ++connected; }); });
  server.ClientDisconnected.Subscribe([&](const auto&) { waiter.Notify([&] { ++disconnected; }); });
  server.ServerStopped.Subscribe([&] { waiter.Notify([&] { ++stopped; }); });
  ASSERT_TRUE(server.Start());
  auto a = ConnectedClient(server);
  auto b = ConnectedClient(server);
  ASSERT_TRUE(waiter.WaitFor([&] { return connected == 2; }));
  server.Stop();
  {
    // Every connection has been reported closed by the time Stop returns.
    std::lock_guard lock(waiter.Mutex());
    EXPECT_EQ(disconnected, 2);
    EXPECT_EQ(stopped, 1);
  }
  EXPECT_FALSE(server.IsUp());
  EXPECT_TRUE(server.AllClients().empty());

  // The subscriptions survive Stop, so the third connection raises the same counter to 3.
  ASSERT_TRUE(server.Start());
  auto c = ConnectedClient(server);
  ASSERT_TRUE(waiter.WaitFor([&] { return connected == 3; }));
}

// A client that speaks first from its connected event (the chat's login does) must find its
// connection ready: the event runs on the reader thread, which may start before Connect returns.
TEST_F(net, TransportClientCanSendFromItsConnectedEvent) {
  Waiter waiter;
  Server server;
  UseLoopback(server);
  int received = 0;
  server.DataReceived.Subscribe([&](const std::string&, const auto&) { waiter.Notify([&] { ++received; }); });
  ASSERT_TRUE(server.Start());

  // Whether the reader thread overtakes Connect depends on timing, so one connection would prove
  // little; a hundred give the race many chances to show.
  constexpr int kConnections = 100;
  std::atomic<int> refused = 0;
  for (int i = 0; i < kConnections; ++i) {
    Client client;
    client.LANServerConnected.Subscribe([&] {
      if (!client.SendData("<C01/>")) ++refused;
    });
    ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
    // Each connection adds exactly one, either a message received or a send refused, so round i
    // ends at i + 1. Waiting here also keeps Disconnect from coming before the send.
    ASSERT_TRUE(waiter.WaitFor([&] { return received + refused.load() == i + 1; }));
    client.Disconnect();
  }
  EXPECT_EQ(refused.load(), 0);
  std::lock_guard lock(waiter.Mutex());
  EXPECT_EQ(received, kConnections);
}
