// The transport under peers that misbehave: slow or silent ones, ones that
// never read, and senders faster than their receivers.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "net/Transport.h"

using namespace tarnwick::shared::net;
using namespace std::chrono_literals;

namespace {

// A plain blocking socket to the server.
class Peer {
 public:
  explicit Peer(int port, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~Peer() { close(fd_); }
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void Send(const std::string& message) { Write(std::string_view(message.c_str(), message.size() + 1)); }
  // True once the server has closed the connection, within `patience`.
  bool ClosedWithin(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline) {
      timeval tick{0, 50000};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    }
    return false;
  }
  // Reads messages until `count` arrived; false when the connection ends first
  // or nothing comes for 10 s.
  // With a pause, at most `chunk` bytes are taken per pause: a slow but steady reader.
  bool Read(int count, const std::function<void(const std::string&)>& each,
            std::chrono::milliseconds pause = 0ms, std::size_t chunk = 65536) {
    char buffer[65536];
    // A message that never comes fails the test instead of hanging it.
    timeval patience{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    for (int got = 0; got < count;) {
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
      const ssize_t n = recv(fd_, buffer, std::min(chunk, sizeof buffer), 0);
      if (n <= 0) return false;
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\0') {
          partial_.push_back(buffer[i]);
          continue;
        }
        each(partial_);
        partial_.clear();
        ++got;
      }
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::string partial_;
};

// A server that passes each message on to the connections `route` names, and
// takes "hello" as the hand-shake.
class Relay {
 public:
  explicit Relay(const std::function<void(Server&)>& configure) {
    server.bindAddresses = {"127.0.0.1"};
    server.port = 0;
    configure(server);
    server.ClientConnected.Subscribe([this](const std::shared_ptr<ClientData>& c) {
      std::lock_guard lock(mutex_);
      clients_.push_back(c);
    });
    server.ClientDisconnected.Subscribe([this](const std::shared_ptr<ClientData>& c) {
      std::lock_guard lock(mutex_);
      std::erase(clients_, c);
    });
    server.DataReceived.Subscribe(
        [this](const std::string& message, const std::shared_ptr<ClientData>& from) {
          if (message == "hello") return server.MarkIntroduced(from);
          std::vector<std::shared_ptr<ClientData>> to;
          {
            std::lock_guard lock(mutex_);
            for (const auto& c : clients_)
              if (c != from) to.push_back(c);
          }
          for (const auto& c : to) server.SendData(message, c);
        });
    EXPECT_TRUE(server.Start());
  }
  ~Relay() { server.Stop(); }
  int Port() const { return server.LocalPort(); }
  // Waits until `n` connections are open and relayed to: a connection is counted
  // when accepted, but joins the relay only once its start has run on its strand.
  bool WaitForConnections(std::size_t n) {
    for (int i = 0; i < 2000 && !Settled(n); ++i) std::this_thread::sleep_for(5ms);
    return Settled(n);
  }

  Server server;

 private:
  bool Settled(std::size_t n) {
    std::lock_guard lock(mutex_);
    return server.ConnectionCount() == n && clients_.size() == n;
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<ClientData>> clients_;
};

}  // namespace

TEST_F(net, TransportClosesPeersThatOverstayTheirTimeOuts) {
  Relay relay([](Server& s) {
    s.handshakeTimeout = 300ms;
    s.messageTimeout = 400ms;
    s.sendTimeout = 400ms;
    s.buffer = 16 * 1024;  // the kernel holds little of what a non-reader is sent
  });
  struct Case {
    const char* name;
    std::function<void(Peer&, Peer&)> act;  // the peer under test, and a second one that sends to it
    bool closed;
  } cases[] = {
      {"silent, never introduced", [](Peer&, Peer&) {}, true},
      {"introduced, then idle", [](Peer& p, Peer&) { p.Send("hello"); }, false},
      {"introduced, then half a message",
       [](Peer& p, Peer&) {
         p.Send("hello");
         p.Write("<C10><Id>");
       },
       true},
      {"a byte now and then",
       [](Peer& p, Peer&) {
         p.Send("hello");
         for (int i = 0; i < 12; ++i) {
           p.Write("x");
           std::this_thread::sleep_for(50ms);
         }
       },
       true},
      {"introduced, reads nothing of a flood",
       [](Peer& p, Peer& other) {
         p.Send("hello");
         for (int i = 0; i < 200; ++i) other.Send(std::string(64 * 1024, 'f'));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto peer = std::make_unique<Peer>(relay.Port(), 4096);
    auto other = std::make_unique<Peer>(relay.Port());
    other->Send("hello");
    ASSERT_TRUE(relay.WaitForConnections(2));
    c.act(*peer, *other);
    EXPECT_EQ(peer->ClosedWithin(c.closed ? 3000ms : 1200ms), c.closed);
    EXPECT_FALSE(other->ClosedWithin(10ms)) << "the sender must stay";
    peer.reset();
    other.reset();
    ASSERT_TRUE(relay.WaitForConnections(0));
  }
}

// The send time-out is for a peer that takes nothing: one that takes a large
// message slowly, but steadily, gets all of it however long the whole takes.
TEST_F(net, TransportKeepsASlowButSteadyReader) {
  Relay relay([](Server& s) {
    s.sendTimeout = 300ms;
    s.buffer = 16 * 1024;
  });
  Peer sender(relay.Port());
  Peer receiver(relay.Port(), 4096);
  sender.Send("hello");
  receiver.Send("hello");
  ASSERT_TRUE(relay.WaitForConnections(2));
  // About 1.5 s to read at 16 kB every 10 ms; never 300 ms without progress.
  const std::string world(2 * 1024 * 1024, 'w');
  sender.Send(world);
  std::size_t got = 0;
  EXPECT_TRUE(receiver.Read(
      1, [&](const std::string& m) { got = m.size(); }, 10ms, 16 * 1024));
  EXPECT_EQ(got, world.size());
  EXPECT_EQ(relay.server.ConnectionCount(), 2u);
}

// A receiver that falls behind holds its sender back instead of growing a queue
// without bound; once it reads again, every message arrives, in order, and both stay.
TEST_F(net, TransportHoldsBackTheSenderOfAFullQueue) {
  constexpr std::size_t kPause = 64 * 1024;
  Relay relay([&](Server& s) {
    s.pauseQueuedBytes = kPause;
    s.buffer = 16 * 1024;
  });
  Peer sender(relay.Port());
  Peer receiver(relay.Port(), 4096);
  sender.Send("hello");
  receiver.Send("hello");
  ASSERT_TRUE(relay.WaitForConnections(2));

  constexpr int kMessages = 4000;
  const std::string filler(1000, 'm');
  std::thread writer([&] {
    for (int i = 0; i < kMessages; ++i) sender.Send(std::to_string(i) + ":" + filler);
  });
  std::size_t most = 0;
  for (int i = 0; i < 60; ++i) {  // the receiver does not read for a while
    most = std::max(most, relay.server.QueuedBytes());
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_LT(most, 1024u * 1024u) << "the sender was not held back";
  int next = 0;
  bool inOrder = true;
  EXPECT_TRUE(receiver.Read(kMessages, [&](const std::string& m) {
    inOrder = inOrder && m == std::to_string(next) + ":" + filler;
    ++next;
  }));
  writer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(next, kMessages);
  EXPECT_EQ(relay.server.ConnectionCount(), 2u);
}

// Members that never read cannot take more than the budget of all queues
// together, however many there are; they are cut off, the sender stays.
TEST_F(net, TransportKeepsAllQueuesWithinTheBudget) {
  constexpr std::size_t kBudget = 1024 * 1024;
  Relay relay([&](Server& s) {
    s.sendBudget = kBudget;
    s.pauseQueuedBytes = 512 * 1024;  // each alone could hold half the budget
    s.sendTimeout = 1s;
    s.buffer = 16 * 1024;
  });
  Peer sender(relay.Port());
  sender.Send("hello");
  std::vector<std::unique_ptr<Peer>> idle;
  for (int i = 0; i < 6; ++i) {
    idle.push_back(std::make_unique<Peer>(relay.Port(), 4096));
    idle.back()->Send("hello");
  }
  ASSERT_TRUE(relay.WaitForConnections(7));
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) sender.Send(std::string(16 * 1024, 'b'));
  });
  std::size_t most = 0;
  for (int i = 0; i < 100 && relay.server.ConnectionCount() > 1; ++i) {
    most = std::max(most, relay.server.QueuedBytes());
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_LE(most, kBudget);
  EXPECT_GT(most, 0u);
  for (auto& peer : idle) EXPECT_TRUE(peer->ClosedWithin(3000ms));
  EXPECT_FALSE(sender.ClosedWithin(10ms));
  stop = true;
  writer.join();
  EXPECT_TRUE(relay.WaitForConnections(1));
}
