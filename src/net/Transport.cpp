#include "net/Transport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

#include <asio.hpp>

#include "engine/Log.h"

namespace tarnwick::shared::net {

namespace detail {

using asio::ip::tcp;

// How long a closing connection may take to send what is still queued.
constexpr auto kFlushTimeout = std::chrono::seconds(2);

void Guarded(const std::function<void()>& action) {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    // A handler must not take the connection down with it; the message is dropped.
    engine::Log::Exception(std::string("network event handler failed: ") + e.what());
  } catch (...) {
    engine::Log::Exception("network event handler failed");
  }
}

// One TCP connection: a read loop that assembles messages and a send queue.
// Everything that touches the socket runs on the socket's strand.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  struct Handlers {
    std::function<void()> started;
    std::function<void(const std::string&)> message;
    std::function<void()> finished;
  };

  Connection(std::shared_ptr<asio::io_context> io, tcp::socket socket, std::size_t maxMessageSize,
             std::size_t maxQueuedBytes)
      : io_(std::move(io)),
        socket_(std::move(socket)),
        flushTimer_(socket_.get_executor()),
        assembler_(maxMessageSize),
        maxQueuedBytes_(maxQueuedBytes) {}

  void Start(Handlers handlers) {
    handlers_ = std::move(handlers);
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      if (self->finished_) return;
      Guarded(self->handlers_.started);
      if (!self->finished_) self->ReadNext();
    });
  }

  bool IsOpen() const { return open_.load(); }

  bool Send(std::string_view message) {
    if (!accepting_.load()) return false;
    if (std::memchr(message.data(), 0, message.size())) return false;  // would end the message early
    bool startWrite = false;
    bool overflow = false;
    {
      std::lock_guard lock(queueMutex_);
      if (!accepting_.load()) return false;
      if (queuedBytes_ > 0 && queuedBytes_ + message.size() + 1 > maxQueuedBytes_) {
        overflow = true;
      } else {
        queue_.push_back(EncodeFrame(message));
        queuedBytes_ += message.size() + 1;
        if (!writing_) startWrite = writing_ = true;
      }
    }
    if (overflow) {
      Close(false);
      return false;
    }
    if (startWrite) asio::post(socket_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
    return true;
  }

  // Stops taking sends at once; with `flush` the queue goes out first.
  void Close(bool flush) {
    accepting_ = false;
    if (!open_.load()) return;
    asio::post(socket_.get_executor(), [self = shared_from_this(), flush] { self->OnClose(flush); });
  }

 private:
  void ReadNext() {
    socket_.async_read_some(
        asio::buffer(readBuffer_),
        [self = shared_from_this()](const asio::error_code& ec, std::size_t n) { self->OnRead(ec, n); });
  }

  void OnRead(const asio::error_code& ec, std::size_t n) {
    if (finished_) return;
    if (ec) {
      Finish();
      return;
    }
    messages_.clear();
    const bool ok = assembler_.Feed(std::string_view(readBuffer_.data(), n), messages_);
    for (const std::string& bytes : messages_) {
      if (finished_) return;
      const std::string text = SanitizeUtf8(bytes);
      if (handlers_.message) Guarded([&] { handlers_.message(text); });
    }
    messages_.clear();
    if (!ok) {
      Finish();  // past the size limit
      return;
    }
    if (!finished_) ReadNext();
  }

  void WriteNext() {
    if (finished_) return;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        writing_ = false;
      } else {
        batch_.swap(queue_);
      }
    }
    if (batch_.empty()) {
      if (closing_) Finish();
      return;
    }
    buffers_.clear();
    batchBytes_ = 0;
    for (const std::string& frame : batch_) {
      buffers_.emplace_back(frame.data(), frame.size());
      batchBytes_ += frame.size();
    }
    asio::async_write(
        socket_, buffers_,
        [self = shared_from_this()](const asio::error_code& ec, std::size_t) { self->OnWritten(ec); });
  }

  void OnWritten(const asio::error_code& ec) {
    batch_.clear();
    buffers_.clear();
    {
      std::lock_guard lock(queueMutex_);
      queuedBytes_ -= std::min(queuedBytes_, batchBytes_);
    }
    if (finished_) return;
    if (ec) {
      Finish();
      return;
    }
    WriteNext();
  }

  void OnClose(bool flush) {
    if (finished_) return;
    closing_ = true;
    bool idle;
    {
      std::lock_guard lock(queueMutex_);
      idle = !writing_;
    }
    if (!flush || idle) {
      Finish();
      return;
    }
    flushTimer_.expires_after(kFlushTimeout);
    flushTimer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
      if (!ec) self->Finish();
    });
  }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    accepting_ = false;
    open_ = false;
    asio::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    flushTimer_.cancel();
    {
      std::lock_guard lock(queueMutex_);
      queue_.clear();
      queuedBytes_ = 0;
    }
    // The handlers hold their owner's records; dropping them ends the cycle.
    Handlers handlers = std::move(handlers_);
    handlers_ = {};
    Guarded(handlers.finished);
  }

  // The socket needs its context until it is gone, and a ClientData may outlive the server.
  std::shared_ptr<asio::io_context> io_;
  tcp::socket socket_;
  asio::steady_timer flushTimer_;
  FrameAssembler assembler_;
  std::array<char, kReadSize> readBuffer_{};
  std::vector<std::string> messages_;
  Handlers handlers_;

  // Strand only.
  bool finished_ = false;
  bool closing_ = false;
  std::vector<std::string> batch_;
  std::vector<asio::const_buffer> buffers_;
  std::size_t batchBytes_ = 0;

  std::atomic<bool> open_{true};
  std::atomic<bool> accepting_{true};
  std::mutex queueMutex_;  // queue_, queuedBytes_, writing_
  std::vector<std::string> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  const std::size_t maxQueuedBytes_;
};

void SetBufferSizes(tcp::socket& socket, int size) {
  asio::error_code ignored;
  socket.set_option(asio::socket_base::receive_buffer_size(size), ignored);
  socket.set_option(asio::socket_base::send_buffer_size(size), ignored);
  socket.set_option(tcp::no_delay(true), ignored);
}

// True when the thread has ended here; false when it is the calling thread,
// which then ends by itself once its handler returns.
bool JoinOrDetach(std::thread& thread) {
  if (!thread.joinable()) return true;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
    return false;
  }
  thread.join();
  return true;
}

// Runs what was posted after the context's threads ended, so no handler is
// left holding its connection (and the connection its context) forever.
void DrainAfterJoin(asio::io_context& io) {
  io.restart();
  io.poll();
}

struct ServerRuntime {
  std::shared_ptr<asio::io_context> io = std::make_shared<asio::io_context>();
  asio::executor_work_guard<asio::io_context::executor_type> work{io->get_executor()};
  std::vector<std::shared_ptr<tcp::acceptor>> acceptors;
  std::vector<std::thread> threads;
  bool stopping = false;  // guarded by the server's lockObject_
};

struct ClientSession {
  std::shared_ptr<asio::io_context> io = std::make_shared<asio::io_context>();
  // Keeps the I/O thread running between operations: without it the thread can run out of
  // work for a moment and exit, leaving an open connection that nobody reads or writes.
  asio::executor_work_guard<asio::io_context::executor_type> work{io->get_executor()};
  std::shared_ptr<Connection> connection;
  std::thread thread;
  // Set once ConnectionClosed is taken care of, by the reader or by Disconnect.
  std::atomic<bool> closeReported{false};
};

}  // namespace detail

using asio::ip::tcp;

bool ClientData::IsConnected() const { return connection_ && connection_->IsOpen(); }

// ---------------------------------------------------------------------------------------------
// Server

Server::Server() = default;

Server::~Server() { Stop(); }

std::optional<InterfaceInfo> Server::InterfaceConnected() const {
  std::lock_guard lock(lockObject_);
  return interfaceConnected_;
}

int Server::LocalPort() const {
  std::lock_guard lock(lockObject_);
  return localPort_;
}

std::vector<std::shared_ptr<ClientData>> Server::AllClients() const {
  std::lock_guard lock(lockObject_);
  return allClients_;
}

bool Server::Start() {
  std::vector<InterfaceInfo> interfaces;
  if (!bindAddresses.empty()) {
    for (const std::string& address : bindAddresses)
      interfaces.push_back({InterfaceTypeEnum::Ethernet, address});
  } else if (interfaceSource) {
    interfaces = interfaceSource();
  }
  if (interfaces.empty() || port < 0 || port > 65535) return false;
  std::lock_guard startLock(startMutex_);
  if (isUp_) return true;
  StopLocked();  // a listener may have ended on its own: start afresh
  Utils::OrderInterfaces(interfaces);

  auto runtime = std::make_shared<detail::ServerRuntime>();
  int boundPort = port;
  try {
    for (const InterfaceInfo& entry : interfaces) {
      auto acceptor = std::make_shared<tcp::acceptor>(asio::make_strand(*runtime->io));
      const tcp::endpoint endpoint(asio::ip::make_address_v4(entry.ipAddress),
                                   static_cast<unsigned short>(boundPort));
      acceptor->open(endpoint.protocol());
      acceptor->set_option(tcp::acceptor::reuse_address(true));
      acceptor->bind(endpoint);
      acceptor->listen();
      boundPort = acceptor->local_endpoint().port();  // port 0: every listener shares the first one's
      runtime->acceptors.push_back(std::move(acceptor));
    }
  } catch (const std::exception&) {
    return false;  // the listeners opened so far close with the runtime
  }

  {
    std::lock_guard lock(lockObject_);
    interfaceConnected_ = interfaces.front();
    localPort_ = boundPort;
    runtime_ = runtime;
  }
  isUp_ = true;
  for (std::size_t i = 0; i < runtime->acceptors.size(); ++i) Accept(runtime, i);
  int threads = threadCount;
  if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  for (int i = 0; i < threads; ++i) runtime->threads.emplace_back([runtime] { runtime->io->run(); });
  ServerStarted.Raise();
  return true;
}

void Server::Accept(const std::shared_ptr<detail::ServerRuntime>& runtime, std::size_t listener) {
  auto acceptor = runtime->acceptors[listener];
  acceptor->async_accept(asio::make_strand(*runtime->io),
                         [this, runtime, acceptor, listener](const asio::error_code& ec, tcp::socket socket) {
                           if (ec) {
                             asio::error_code ignored;
                             acceptor->close(ignored);
                             {
                               std::lock_guard lock(lockObject_);
                               if (runtime_ == runtime) isUp_ = false;
                             }
                             detail::Guarded([this] { ServerStopped.Raise(); });
                             return;
                           }
                           detail::SetBufferSizes(socket, buffer);
                           auto cData = std::make_shared<ClientData>();
                           asio::error_code ignored;
                           const auto remote = socket.remote_endpoint(ignored);
                           cData->remoteAddress_ =
                               remote.address().to_string() + ":" + std::to_string(remote.port());
                           cData->connection_ = std::make_shared<detail::Connection>(
                               runtime->io, std::move(socket), maxMessageSize, maxQueuedBytes);
                           Serve(runtime, std::move(cData));
                           Accept(runtime, listener);
                         });
}

void Server::Serve(const std::shared_ptr<detail::ServerRuntime>& runtime, std::shared_ptr<ClientData> cData) {
  {
    std::lock_guard lock(lockObject_);
    if (runtime->stopping) {
      cData->connection_->Close(false);
      return;
    }
    allClients_.push_back(cData);
  }
  detail::Connection::Handlers handlers;
  handlers.started = [this, cData] { ClientConnected.Raise(cData); };
  handlers.message = [this, cData](const std::string& message) { DataReceived.Raise(message, cData); };
  handlers.finished = [this, cData] {
    {
      std::lock_guard lock(lockObject_);
      std::erase(allClients_, cData);
    }
    ClientDisconnected.Raise(cData);
  };
  cData->connection_->Start(std::move(handlers));
}

void Server::Stop() {
  std::lock_guard startLock(startMutex_);
  StopLocked();
}

void Server::StopLocked() {
  isUp_ = false;
  std::shared_ptr<detail::ServerRuntime> runtime;
  std::vector<std::shared_ptr<ClientData>> clients;
  {
    std::lock_guard lock(lockObject_);
    runtime = std::move(runtime_);
    runtime_.reset();
    if (runtime) runtime->stopping = true;
    clients = allClients_;
  }
  if (!runtime) return;
  for (const auto& acceptor : runtime->acceptors)
    asio::post(acceptor->get_executor(), [acceptor] {
      asio::error_code ignored;
      acceptor->close(ignored);
    });
  for (const auto& client : clients) client->connection_->Close(true);
  runtime->work.reset();
  bool joined = true;
  for (std::thread& thread : runtime->threads) joined = detail::JoinOrDetach(thread) && joined;
  if (joined) detail::DrainAfterJoin(*runtime->io);
}

bool Server::SendData(std::string_view message, const std::shared_ptr<ClientData>& cData) {
  if (!cData || !cData->connection_) return false;
  return cData->connection_->Send(message);
}

// ---------------------------------------------------------------------------------------------
// Client

Client::Client() = default;

Client::~Client() { CloseSession(false); }

bool Client::Connect(const std::string& ipAddress) {
  {
    std::lock_guard lock(mutex_);
    serverAddress_ = ipAddress;
  }
  return ConnectRemembered();
}

bool Client::Connect(const std::string& ip, int port) {
  srvPort = port;
  return Connect(ip);
}

bool Client::Reconnect() {
  std::string address;
  {
    std::lock_guard lock(mutex_);
    address = serverAddress_;
  }
  if (address.empty()) return false;
  asio::error_code ec;
  const auto parsed = asio::ip::make_address(address, ec);
  if (ec || parsed.is_unspecified()) return false;
  return ConnectRemembered();
}

bool Client::ConnectRemembered() {
  CloseSession(true);  // an old connection ends as if the peer had closed it
  std::string address;
  {
    std::lock_guard lock(mutex_);
    address = serverAddress_;
  }
  asio::error_code ec;
  const auto parsed = asio::ip::make_address(address, ec);
  if (ec || srvPort <= 0 || srvPort > 65535) return false;

  auto session = std::make_shared<detail::ClientSession>();
  tcp::socket socket(asio::make_strand(*session->io));
  socket.connect(tcp::endpoint(parsed, static_cast<unsigned short>(srvPort)), ec);
  if (ec) return false;
  detail::SetBufferSizes(socket, buffer);
  session->connection =
      std::make_shared<detail::Connection>(session->io, std::move(socket), maxMessageSize, maxQueuedBytes);

  std::weak_ptr<detail::ClientSession> weak = session;
  detail::Connection::Handlers handlers;
  handlers.started = [this] { LANServerConnected.Raise(); };
  handlers.message = [this](const std::string& message) { DataReceived.Raise(message); };
  handlers.finished = [this, weak] {
    auto s = weak.lock();
    if (!s || s->closeReported.exchange(true)) return;
    ConnectionClosed.Raise();
  };
  session->connection->Start(std::move(handlers));
  // The thread keeps its session alive until it has run out of work.
  session->thread = std::thread([session] { session->io->run(); });
  {
    std::lock_guard lock(mutex_);
    session_ = session;
  }
  return true;
}

void Client::CloseSession(bool readerReports) {
  std::shared_ptr<detail::ClientSession> session;
  {
    std::lock_guard lock(mutex_);
    session = std::move(session_);
    session_.reset();
  }
  if (!session) return;
  if (!readerReports) session->closeReported = true;
  session->connection->Close(true);
  session->work.reset();
  if (detail::JoinOrDetach(session->thread)) detail::DrainAfterJoin(*session->io);
}

void Client::Disconnect() {
  CloseSession(false);
  ConnectionClosed.Raise();
}

bool Client::SendData(std::string_view message) {
  std::shared_ptr<detail::ClientSession> session;
  {
    std::lock_guard lock(mutex_);
    session = session_;
  }
  return session && session->connection->Send(message);
}

bool Client::IsConnected() const {
  std::lock_guard lock(mutex_);
  return session_ && session_->connection->IsOpen();
}

}  // namespace tarnwick::shared::net
