/*
 * Runs LAN discovery over one non-blocking UDP socket, either announcing or listening. Each start
 * method stops what ran before, prepares a new socket, and stores it and the mode only after every
 * step has succeeded, so a failed start leaves the service stopped. Update, called once per frame,
 * then sends the announcement when it is due or drains what has arrived. A heard datagram goes
 * through ReadDatagram to the virtual OnReceivedBroadcast, where the game's class checks the text,
 * reduces the sender to an IPv4 address and raises DataReceived.
 */
#include "net/client/NetworkDiscovery.h"

#include <array>

#include <asio.hpp>

#include "engine/Log.h"

namespace tarnwick::shared::net {

using asio::ip::udp;

namespace {

// Announcements are a few dozen bytes: anything longer is not one of ours and is not read whole.
constexpr std::size_t kMaxDatagram = 512;
// Datagrams handed out by one update, so that a flood cannot hold up a frame.
constexpr int kMaxPerUpdate = 64;
constexpr std::string_view kMagic = "VARDO-DISCOVERY";
constexpr std::string_view kServerPrefix = "Vardo Server";

}  // namespace

// The order of the members matters: the socket is built on io and must be destroyed before it. The
// context is never run, because the calls here are all synchronous.
struct NetworkDiscovery::Socket {
  asio::io_context io;
  udp::socket socket{io};
};

NetworkDiscovery::NetworkDiscovery() = default;
NetworkDiscovery::~NetworkDiscovery() = default;

// Sender and listener both build this line from their own settings, and the listener compares it
// as a whole. The defaults give "VARDO-DISCOVERY 2222 1 1".
std::string NetworkDiscovery::Head() const {
  return std::string(kMagic) + " " + std::to_string(broadcastKey) + " " + std::to_string(broadcastVersion) +
         " " + std::to_string(broadcastSubVersion);
}

std::string NetworkDiscovery::Datagram() const { return Head() + "\n" + broadcastData; }

// Splits at the first line feed, so the carried text may itself contain more of them. An
// announcement with empty text gives an empty string, not nullopt.
std::optional<std::string> NetworkDiscovery::ReadDatagram(std::string_view datagram) const {
  const std::size_t end = datagram.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  if (datagram.substr(0, end) != Head()) return std::nullopt;
  return std::string(datagram.substr(end + 1));
}

// Opens nothing; it checks that the port fits the 16 bits it is later cast to.
bool NetworkDiscovery::Initialize() {
  StopBroadcast();
  return broadcastPort >= 0 && broadcastPort <= 65535;
}

bool NetworkDiscovery::StartAsServer() {
  StopBroadcast();
  auto s = std::make_unique<Socket>();
  asio::error_code ec;
  s->socket.open(udp::v4(), ec);
  // Without this option the system refuses to send to the broadcast address.
  if (!ec) s->socket.set_option(asio::socket_base::broadcast(true), ec);
  if (!ec) s->socket.non_blocking(true, ec);
  if (ec) {
    engine::Log::Warning("network: LAN announcements cannot start (" + ec.message() + ")");
    return false;
  }
  socket_ = std::move(s);
  mode_ = Mode::Server;
  // The clock's epoch already lies in the past, so the next Update announces at once.
  nextAnnouncement_ = {};
  return true;
}

bool NetworkDiscovery::StartAsClient() {
  StopBroadcast();
  auto s = std::make_unique<Socket>();
  asio::error_code ec;
  const auto address = asio::ip::make_address_v4(listenAddress, ec);
  if (ec) return false;
  s->socket.open(udp::v4(), ec);
  // Several programs of one device may listen at once.
  if (!ec) s->socket.set_option(asio::socket_base::reuse_address(true), ec);
  // Address reuse has to be set before the bind to have an effect on it. With port 0 the system
  // picks the port, and LocalPort reads it back.
  if (!ec) s->socket.bind(udp::endpoint(address, static_cast<unsigned short>(broadcastPort)), ec);
  if (!ec) s->socket.non_blocking(true, ec);
  if (ec) {
    engine::Log::Warning("network: listening for LAN servers cannot start (" + ec.message() + ")");
    return false;
  }
  socket_ = std::move(s);
  mode_ = Mode::Client;
  return true;
}

// May be called when nothing runs, and also from inside OnReceivedBroadcast, since Update looks at
// the socket and the mode again before each read.
void NetworkDiscovery::StopBroadcast() {
  socket_.reset();
  mode_ = Mode::Stopped;
}

int NetworkDiscovery::LocalPort() const {
  if (mode_ != Mode::Client || !socket_) return 0;
  asio::error_code ec;
  const auto endpoint = socket_->socket.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void NetworkDiscovery::Update() {
  if (!socket_) return;
  asio::error_code ec;
  if (mode_ == Mode::Server) {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextAnnouncement_) return;
    // Counted from now, not from the time that was due: after a stall of five seconds one
    // announcement goes out, not five.
    nextAnnouncement_ = now + broadcastInterval;
    const std::string datagram = Datagram();
    for (const std::string& to : broadcastAddresses) {
      const auto address = asio::ip::make_address_v4(to, ec);
      if (ec) continue;
      // A network without broadcast refuses it; the other destinations still get theirs.
      socket_->socket.send_to(asio::buffer(datagram),
                              udp::endpoint(address, static_cast<unsigned short>(broadcastPort)), 0, ec);
    }
    return;
  }
  // The extra byte exposes long datagrams: a size of 513 means too long, while a buffer of exactly
  // 512 could not tell a cut datagram from one that just fits.
  std::array<char, kMaxDatagram + 1> buffer;
  for (int i = 0; i < kMaxPerUpdate && socket_ && mode_ == Mode::Client; ++i) {
    udp::endpoint from;
    const std::size_t size = socket_->socket.receive_from(asio::buffer(buffer), from, 0, ec);
    if (ec) return;  // nothing more for now
    if (size > kMaxDatagram) continue;
    const auto data = ReadDatagram(std::string_view(buffer.data(), size));
    if (!data) continue;
    // The receiver may stop or restart the service: the socket is looked at again each time.
    OnReceivedBroadcast(from.address().to_string(), *data);
  }
}

void NetworkDiscovery::OnReceivedBroadcast(const std::string&, const std::string&) {}

// ---------------------------------------------------------------------------------------------

void VardoNetworkDiscovery::Init(OnDataReceived action) {
  DataReceived.Clear();
  if (action) DataReceived.Subscribe(std::move(action));
}

// The result of the start is not returned; running() tells whether it succeeded.
void VardoNetworkDiscovery::StartDiscovery(bool asServer) {
  if (running()) StopBroadcast();
  Initialize();
  if (asServer)
    StartAsServer();
  else
    StartAsClient();
}

void VardoNetworkDiscovery::Stop() {
  StopBroadcast();
  if (wait) wait(std::chrono::milliseconds(500));
}

void VardoNetworkDiscovery::Start() { showGUI = false; }

void VardoNetworkDiscovery::OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) {
  // Compares the beginning only, so hosts with any version number after the prefix are accepted.
  if (!data.starts_with(kServerPrefix)) return;
  const std::string address = Utils::MapToIPv4(fromAddress);
  if (address.empty()) return;
  DataReceived.Raise(address);
}

std::string Utils::MapToIPv4(std::string_view text) {
  asio::error_code ec;
  const auto address = asio::ip::make_address(std::string(text), ec);
  if (ec) return {};
  if (address.is_v4()) return address.to_string();
  // The bytes are in network order, so 12 to 15 are the tail of the address and already in dotted
  // order.
  const auto bytes = address.to_v6().to_bytes();
  return asio::ip::address_v4(asio::ip::address_v4::bytes_type{bytes[12], bytes[13], bytes[14], bytes[15]})
      .to_string();
}

}  // namespace tarnwick::shared::net
