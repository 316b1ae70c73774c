#pragma once
// TCP transport of the game and chat protocols: zero-byte framed UTF-8 text.
//
// Every connection has one read loop and one send queue. Its messages are
// delivered one at a time, in arrival order, on a transport thread; different
// connections are served concurrently. Sends never block on the network and
// never interleave: each message reaches the peer whole.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/Event.h"
#include "net/Framing.h"
#include "net/Interfaces.h"

namespace tarnwick::shared::game {
class Player;
}

namespace tarnwick::shared::net {

inline constexpr int kGamePort = 43495;

// A send queue that grows past this is a peer that stopped reading: it is cut off.
inline constexpr std::size_t kDefaultMaxQueuedBytes = 128u * 1024u * 1024u;
// A receiver whose queue is past this holds back the connections that feed it:
// they are not read again until it has drained.
inline constexpr std::size_t kDefaultPauseQueuedBytes = 1024u * 1024u;
// All send queues of a server together; past half of it every sender waits,
// past all of it the receiver is cut off.
inline constexpr std::size_t kDefaultSendBudget = 256u * 1024u * 1024u;

// Raises the process's soft limit of open files to the hard one; the limit in force.
long RaiseDescriptorLimit();
// For a process that serves: freed heap stays for the next messages instead of going
// back to the system at every large free (a server gives it back itself once a load
// has passed). Call before any thread starts.
void KeepFreedHeap();

namespace detail {
class Connection;
struct ServerRuntime;
struct ClientSession;
}  // namespace detail

// One connection accepted by a Server.
class ClientData : public std::enable_shared_from_this<ClientData> {
 public:
  // The game server's player bound to this connection; the transport never
  // reads or writes it, and the game server guards it.
  std::shared_ptr<game::Player> player;

  // "address:port" of the peer, for diagnostics.
  const std::string& RemoteAddress() const { return remoteAddress_; }
  bool IsConnected() const;

 private:
  friend class Server;
  std::shared_ptr<detail::Connection> connection_;
  std::string remoteAddress_;
};

class Server {
 public:
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Settings, read by Start.
  int port = kGamePort;  // 0 picks a free port (see LocalPort)
  int buffer = 1024576;  // send and receive buffer of each accepted socket
  std::size_t maxMessageSize = kDefaultMaxMessageSize;
  std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes;  // of one peer
  std::size_t pauseQueuedBytes = kDefaultPauseQueuedBytes;
  std::size_t sendBudget = kDefaultSendBudget;
  // Open connections; a newcomer past it is closed at once. 0: from the descriptor limit.
  int maxConnections = 0;
  // A connection that has not introduced itself (see MarkIntroduced) in time,
  // that sits on an unfinished message, or whose peer takes nothing of what is
  // queued for it, is closed. An idle connection is never closed.
  std::chrono::milliseconds handshakeTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds messageTimeout{std::chrono::seconds(120)};
  std::chrono::milliseconds sendTimeout{std::chrono::seconds(30)};
  // Addresses to listen on; empty means every usable interface of interfaceSource.
  std::vector<std::string> bindAddresses;
  InterfaceSource interfaceSource = &Utils::GetInterfaces;
  // Transport threads; a slow event handler holds up only one of them.
  int threadCount = 0;  // 0: from the processor count

  Event<const std::string&, const std::shared_ptr<ClientData>&> DataReceived;
  // Every message of one read at once, in order, before DataReceived sees them; the
  // views last until the handlers return. A handler handles its own failures.
  Event<std::span<const std::string_view>, const std::shared_ptr<ClientData>&> MessagesReceived;
  Event<> ServerStarted;
  Event<> ServerStopped;
  Event<const std::shared_ptr<ClientData>&> ClientConnected;
  Event<const std::shared_ptr<ClientData>&> ClientDisconnected;

  // Listens on every usable interface (or on bindAddresses). False when there
  // is none or a listener cannot be opened (the server is then down again);
  // true when started or already up.
  bool Start();
  // Closes the listeners and every connection; each connection still raises
  // ClientDisconnected before Stop returns (unless Stop runs on a transport thread).
  void Stop();
  // Queues `message` plus a zero byte on the connection. False when the
  // connection is gone, the message holds a zero byte, or the peer stopped reading.
  bool SendData(std::string_view message, const std::shared_ptr<ClientData>& cData);
  // The same for a frame that may be queued on other connections too.
  bool SendFrame(const Frame& frame, const std::shared_ptr<ClientData>& cData);
  // The peer has completed its hand-shake: the hand-shake time-out no longer applies.
  void MarkIntroduced(const std::shared_ptr<ClientData>& cData);
  // Open connections, and the bytes queued on all of them.
  std::size_t ConnectionCount() const;
  std::size_t QueuedBytes() const;

  bool IsUp() const { return isUp_.load(); }
  std::optional<InterfaceInfo> InterfaceConnected() const;
  // The port the listeners were bound to (useful with port 0).
  int LocalPort() const;
  std::vector<std::shared_ptr<ClientData>> AllClients() const;

 private:
  void Accept(const std::shared_ptr<detail::ServerRuntime>& runtime, std::size_t listener);
  void AcceptLater(const std::shared_ptr<detail::ServerRuntime>& runtime, std::size_t listener,
                   std::chrono::milliseconds pause);
  void Sweep(const std::shared_ptr<detail::ServerRuntime>& runtime);
  void StopLocked();
  void Serve(const std::shared_ptr<detail::ServerRuntime>& runtime, std::shared_ptr<ClientData> cData);

  std::mutex startMutex_;  // Start and Stop
  std::atomic<bool> isUp_{false};
  mutable std::mutex lockObject_;  // allClients_, interfaceConnected_, runtime_
  std::vector<std::shared_ptr<ClientData>> allClients_;
  std::optional<InterfaceInfo> interfaceConnected_;
  std::shared_ptr<detail::ServerRuntime> runtime_;
  int localPort_ = 0;
};

class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  int buffer = 1048576;
  int srvPort = kGamePort;
  std::size_t maxMessageSize = kDefaultMaxMessageSize;
  std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes;

  Event<> LANServerConnected;
  Event<const std::string&> DataReceived;
  Event<> ConnectionClosed;

  // Remembers the address and connects to it on srvPort; false on failure.
  bool Connect(const std::string& ipAddress);
  bool Connect(const std::string& ip, int port);
  // Connects again to the remembered address; false when there is none or
  // it is the any-address.
  bool Reconnect();
  bool SendData(std::string_view message);
  // Sends what is queued, closes the connection and raises ConnectionClosed
  // on the calling thread (also when nothing was connected).
  void Disconnect();
  bool IsConnected() const;

 private:
  bool ConnectRemembered();
  void CloseSession(bool raise);

  mutable std::mutex mutex_;
  std::shared_ptr<detail::ClientSession> session_;
  std::string serverAddress_;
};

}  // namespace tarnwick::shared::net
