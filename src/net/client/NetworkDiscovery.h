#pragma once
// Discovery of game servers on the local network: a host announces a short text over UDP at a
// fixed interval, and a listening device hears every announcement with its sender's address.
// Both run from the component's per-frame update, on the main thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "net/Event.h"

namespace tarnwick::shared::net {

// The platform's broadcast discovery service; the settings are scene data that host and
// listeners share.
class NetworkDiscovery : public engine::Component {
 public:
  NetworkDiscovery();
  ~NetworkDiscovery() override;

  // The port announcements go to and are heard on (0 when listening: any free port, see LocalPort).
  int broadcastPort = 47777;
  // Listeners hear only announcements of the same key, version and sub-version.
  int broadcastKey = 2222;
  int broadcastVersion = 1;
  int broadcastSubVersion = 1;
  std::chrono::milliseconds broadcastInterval{1000};
  std::string broadcastData = "Vardo Server 1.20";
  // Where announcements go; a test sends to loopback instead.
  std::vector<std::string> broadcastAddresses = {"255.255.255.255"};
  std::string listenAddress = "0.0.0.0";
  // The service's own diagnostic display.
  bool showGUI = true;

  // Readies the service; false when it cannot be used.
  bool Initialize();
  bool StartAsServer();
  bool StartAsClient();
  // Stops announcing or listening.
  void StopBroadcast();
  bool running() const { return mode_ != Mode::Stopped; }
  bool isServer() const { return mode_ == Mode::Server; }
  bool isClient() const { return mode_ == Mode::Client; }
  // The port a listener was bound to; 0 when not listening.
  int LocalPort() const;

  // Announces when the interval has passed, and hands out what was heard.
  void Update() override;
  // One announcement heard, with its sender's address as text.
  virtual void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data);

  // The datagram of an announcement, and the text it carries when it is one of ours.
  std::string Datagram() const;
  std::optional<std::string> ReadDatagram(std::string_view datagram) const;

 private:
  enum class Mode { Stopped, Server, Client };
  // The key, version and sub-version line that opens every datagram.
  std::string Head() const;
  struct Socket;
  Mode mode_ = Mode::Stopped;
  std::unique_ptr<Socket> socket_;
  std::chrono::steady_clock::time_point nextAnnouncement_{};
};

// The game's discovery: it hears only game servers and hands their address to one receiver.
class VardoNetworkDiscovery : public NetworkDiscovery {
 public:
  using OnDataReceived = std::function<void(const std::string& ipAddress)>;

  // The one instance of the process, set by the main menu.
  static inline VardoNetworkDiscovery* instance = nullptr;

  // Every accepted announcement, as the dotted IPv4 address of its sender.
  Event<const std::string&> DataReceived;
  // How Stop waits; tests count the waits instead.
  std::function<void(std::chrono::milliseconds)> wait = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };

  // Makes `action` the only receiver.
  void Init(OnDataReceived action);
  // Announces (as server) or listens, stopping first what runs.
  void StartDiscovery(bool asServer);
  // Stops, then blocks the caller for 500 ms.
  void Stop();

  void Start() override;
  void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override;
};

namespace Utils {

// An IPv4 address unchanged; an IPv6 address as the IPv4 address of its last four bytes (the one
// an IPv4-mapped address carries). Empty for a text that is no address.
std::string MapToIPv4(std::string_view address);

}  // namespace Utils

}  // namespace tarnwick::shared::net
