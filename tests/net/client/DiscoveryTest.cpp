// Finding a game server on the local network: announcements heard on loopback, what is accepted
// of them, and how the service is started and stopped.
#include "ClientFixture.h"

#include <asio.hpp>

#include "net/client/NetworkDiscovery.h"

namespace client_test {
namespace {

using tarnwick::shared::net::VardoNetworkDiscovery;

// A listener on a free port of loopback, recording each address it hands out.
struct Listener {
  Listener() {
    discovery.broadcastPort = 0;
    discovery.listenAddress = "127.0.0.1";
    discovery.Init([this](const std::string& address) { heard.push_back(address); });
    discovery.StartDiscovery(false);
  }
  // Updates until something is heard or a second has passed.
  void Listen() {
    for (int i = 0; i < 100 && heard.empty(); ++i) {
      discovery.Update();
      if (heard.empty()) std::this_thread::sleep_for(10ms);
    }
  }
  VardoNetworkDiscovery discovery;
  std::vector<std::string> heard;
};

void SendDatagram(int port, const std::string& bytes) {
  asio::io_context io;
  asio::ip::udp::socket socket(io, asio::ip::udp::v4());
  socket.send_to(asio::buffer(bytes),
                 {asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)});
}

TEST_F(net, ALanHostIsFoundByItsAnnouncement) {
  Listener listener;
  ASSERT_TRUE(listener.discovery.isClient());
  const int port = listener.discovery.LocalPort();
  ASSERT_GT(port, 0);

  // Other programs, other keys and texts that are not a game server's are not heard.
  SendDatagram(port, "hello");
  VardoNetworkDiscovery other;
  other.broadcastKey = 9;
  SendDatagram(port, other.Datagram());
  other.broadcastKey = listener.discovery.broadcastKey;
  other.broadcastData = "Vardo Serve";
  SendDatagram(port, other.Datagram());
  SendDatagram(port, std::string(2000, 'x'));
  for (int i = 0; i < 10; ++i) listener.discovery.Update();
  EXPECT_TRUE(listener.heard.empty());

  // The host announces at once, then at its interval.
  VardoNetworkDiscovery host;
  host.broadcastPort = port;
  host.broadcastAddresses = {"255.255.255.255", "127.0.0.1"};  // the first may be refused here
  host.broadcastInterval = std::chrono::hours(1);
  host.StartDiscovery(true);
  ASSERT_TRUE(host.isServer());
  host.Update();
  host.Update();
  listener.Listen();
  EXPECT_EQ(listener.heard, std::vector<std::string>{"127.0.0.1"});

  // Stopped, the listener hears nothing more.
  listener.discovery.wait = nullptr;
  listener.discovery.Stop();
  EXPECT_FALSE(listener.discovery.running());
  host.broadcastInterval = std::chrono::milliseconds(0);
  host.Update();
  listener.discovery.Update();
  EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(net, AnnouncementsOfGameServersReachTheReceiverAsIPv4) {
  struct Case {
    const char* from;
    const char* data;
    const char* heard;  // empty: nothing
  };
  const Case cases[] = {
      {"192.168.1.7", "Vardo Server", "192.168.1.7"},
      {"192.168.1.7", "Vardo Server 1.20 and more", "192.168.1.7"},
      {"::ffff:192.168.1.9", "Vardo Server", "192.168.1.9"},
      {"2001:db8::a00:1", "Vardo Server", "10.0.0.1"},
      {"192.168.1.7", "Vardo Serve", ""},
      {"192.168.1.7", "vardo server", ""},
      {"192.168.1.7", "", ""},
      {"not an address", "Vardo Server", ""},
  };
  VardoNetworkDiscovery discovery;
  std::vector<std::string> first, second;
  discovery.Init([&first](const std::string& a) { first.push_back(a); });
  discovery.Init([&second](const std::string& a) { second.push_back(a); });
  for (const Case& test : cases) {
    second.clear();
    discovery.OnReceivedBroadcast(test.from, test.data);
    EXPECT_EQ(second, test.heard[0] ? std::vector<std::string>{test.heard} : std::vector<std::string>{})
        << test.from << " " << test.data;
  }
  EXPECT_TRUE(first.empty()) << "Init replaces the receiver";
  // Without a receiver an announcement is dropped.
  discovery.Init(nullptr);
  discovery.OnReceivedBroadcast("192.168.1.7", "Vardo Server");
  EXPECT_TRUE(second.empty());
}

TEST_F(net, DiscoverySwitchesModesAndStopWaits) {
  VardoNetworkDiscovery discovery;
  std::vector<std::chrono::milliseconds> waits;
  discovery.wait = [&waits](std::chrono::milliseconds d) { waits.push_back(d); };
  discovery.broadcastPort = 0;
  discovery.listenAddress = "127.0.0.1";
  discovery.broadcastAddresses = {"127.0.0.1"};
  discovery.Start();
  EXPECT_FALSE(discovery.showGUI);
  discovery.StartDiscovery(false);
  EXPECT_TRUE(discovery.isClient());
  discovery.StartDiscovery(true);  // from listening to announcing, without a wait
  EXPECT_TRUE(discovery.isServer());
  EXPECT_TRUE(waits.empty());
  discovery.Stop();
  discovery.Stop();  // already stopped: it still waits
  EXPECT_FALSE(discovery.running());
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{500ms, 500ms}));
}

}  // namespace
}  // namespace client_test
