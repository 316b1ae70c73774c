// The game server under the load of a running game, side by side with a
// minimal relay: 8 parties of 4 players, every player moving units (C10), each
// move reaching the 3 others (S10), every delivered move checked for order and
// content.
//
// Each server runs in a child process of its own, so that its CPU time and its
// memory are measured alone; the players are plain sockets with a writer and a
// reader thread each. The minimal relay speaks the same framing and does the
// least a relay can: one gather write per receiver per read batch, 8 threads.
//
// FlatOut: every player sends as fast as the server takes it.
// Paced: every player sends at a fixed rate; latency from send to delivery.
// Mixed: 7 parties flat out, one party paced; its latency and the server's memory.
// DispatchMove: the command handling alone, a read of moves to three others, without sockets.
// Idle: 1000 connections that introduced themselves and stay silent; then they leave
// (heap and stacks measured, after a first crowd of as many came and went).

#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/Transport.h"
#include "net/server/VardoServer.h"

namespace {

using namespace tarnwick::shared::net;
using Clock = std::chrono::steady_clock;

// Players are numbered 0 to 31 in party order, so player 13 sits in party 3, seat 1. The relay
// groups connections by the order they arrive, so SetUp must connect the players in this order.
constexpr int kParties = 8;
constexpr int kPlayersPerParty = 4;
constexpr int kPlayers = kParties * kPlayersPerParty;
constexpr int kFlatOutMoves = 20000;  // per player
constexpr int kBatch = 64;            // moves per write when flat out
// Bounds the waits in FlatOut and Paced: a run whose moves get lost ends with an error after this
// time and does not hang.
constexpr auto kPatience = std::chrono::seconds(60);

// Senders and readers are threads of one process, so their steady clock readings can be subtracted
// directly to give a latency.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Party and seat become the tens and the units: player 0 gets id 1, player 5 (party 1, seat 1)
// gets 12, player 31 gets 74. Ids must stay between 1 and 99, because ReadMoves and Run::byId
// index tables of 100 entries by them.
int UserId(int player) { return (player / kPlayersPerParty) * 10 + player % kPlayersPerParty + 1; }

// ReadMoves compares the delivered text with this one piece by piece, with C turned into S, so a
// change here needs the same change in its constants. The closing zero byte is left to the caller.
std::string Move(int owner, long id) {
  return "<C10><Id>" + std::to_string(id) + "</Id><Owner>" + std::to_string(owner) +
         "</Owner><List><Point>1;2</Point><Point>2;2</Point><Point>3;2</Point></List></C10>";
}

// ---------------------------------------------------------------- servers in child processes

long StatusKb(int pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  // A process that is gone or a key that is not listed counts as 0.
  return 0;
}

double CpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may hold blanks or parentheses itself, so counting
  // fields starts after the last closing one. The next field is the state, the third of the line;
  // skipping 11 leads to the 14th and 15th, user and system time in clock ticks.
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A server running in a process of its own until this object goes: the bench
// program runs itself again, and the new process only serves (see ServeIfAsked).
class Child {
 public:
  // Two pipes tie the processes together: the child reports its port on one, and the other stays
  // open for as long as the child should serve. A failed pipe, fork or start leaves Port() at 0,
  // which the scenarios check.
  explicit Child(const char* server) {
    int portPipe[2], stopPipe[2];
    if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child must give up its copy of the stop pipe's writing end. If it kept it, its own
      // read would not see the end of the pipe when the bench closes the other copy.
      close(portPipe[0]);
      close(stopPipe[1]);
      setenv("VARDO_BENCH_SERVE", server, 1);
      setenv("VARDO_BENCH_PIPES", (std::to_string(portPipe[1]) + " " + std::to_string(stopPipe[0])).c_str(),
             1);
      // The environment and the two pipe ends survive the exec, and the new image finds them while
      // kServed is initialised. If the exec fails, the child exits, the port pipe closes, and the
      // bench reads no port.
      execl("/proc/self/exe", "relay-server", static_cast<char*>(nullptr));
      _exit(127);
    }
    // With this copy closed, the read below ends even if the child dies before it writes a port.
    close(portPipe[1]);
    close(stopPipe[0]);
    stop_ = stopPipe[1];
    // Blocks until the server listens, so a caller can connect as soon as the constructor returns.
    if (read(portPipe[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    close(portPipe[0]);
  }
  ~Child() {
    if (pid_ <= 0) return;
    // Closing the pipe is the signal to exit, so it must come before the wait; the other way round
    // both processes would wait for each other.
    close(stop_);
    waitpid(pid_, nullptr, 0);
  }
  int Port() const { return port_; }
  double Cpu() const { return CpuSeconds(pid_); }
  double RssMb() const { return StatusKb(pid_, "VmRSS:") / 1024.0; }
  // Heap and stacks only: code pages once run stay counted in VmRSS.
  double AnonMb() const { return StatusKb(pid_, "RssAnon:") / 1024.0; }
  double PeakMb() const { return StatusKb(pid_, "VmHWM:") / 1024.0; }

 private:
  int pid_ = -1;
  int stop_ = -1;
  int port_ = 0;
};

int ServeVardo() {
  KeepFreedHeap();                   // as the server program does
  auto* server = new VardoServer();  // lives until the child exits
  // Port 0 lets the system pick a free port, which is known only after the server has started. A
  // return of 0 tells the bench that the start failed.
  server->Transport()->port = 0;
  server->Transport()->bindAddresses = {"127.0.0.1"};
  if (!server->StartServer()) return 0;
  return server->Transport()->LocalPort();
}

// The minimal relay: connections in accept order form the parties, each read's
// complete frames are renamed C to S and queued, as one buffer, on the party's others.
class BatchedRelay {
 public:
  int Start() {
    acceptor_.open(asio::ip::tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    // The first accept is queued before the threads start, since run() returns at once when the
    // context has no work.
    Accept();
    for (int i = 0; i < 8; ++i) threads_.emplace_back([this] { io_.run(); });
    return acceptor_.local_endpoint().port();
  }

 private:
  // One player's connection. The completion handlers hold a shared pointer to it, so it outlives
  // pending reads and writes. They run on the socket's own strand, while Queue is called from
  // other peers' strands; that is why the queue and the busy flag need the mutex.
  struct Peer : std::enable_shared_from_this<Peer> {
    explicit Peer(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    asio::ip::tcp::socket socket;
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    std::string partial;
    std::vector<std::shared_ptr<Peer>> others;
    std::mutex mutex;
    // New batches wait in queue, under the mutex. Those being sent sit in writing, which belongs
    // to the one running write chain and keeps their bytes alive until the write completes.
    std::vector<std::shared_ptr<const std::string>> queue, writing;
    std::vector<asio::const_buffer> buffers;
    bool busy = false;

    void Read() {
      socket.async_read_some(asio::buffer(buffer),
                             [self = shared_from_this()](asio::error_code ec, std::size_t n) {
                               if (!ec) self->OnRead(n);
                             });
    }
    void OnRead(std::size_t n) {
      const char* data = buffer.data();
      // The last zero byte divides whole messages from an unfinished one. In a read of "ab", zero,
      // "cd" (5 bytes), it lies at 2, so whole is 3 and "cd" waits in partial for the next read.
      const void* last = memrchr(data, 0, n);
      if (!last) {
        partial.append(data, n);
        return Read();
      }
      const std::size_t whole = static_cast<std::size_t>(static_cast<const char*>(last) - data) + 1;
      auto batch = std::make_shared<std::string>();
      batch->reserve(partial.size() + whole);
      batch->append(partial).append(data, whole);
      partial.assign(data + whole, n - whole);
      // The batch ends with a zero byte, so the search below finds one for every message. C and S
      // are of equal length, which lets the renaming happen in place.
      for (std::size_t at = 0; at < batch->size();) {  // <C10>...</C10> becomes <S10>...</S10>
        std::string& b = *batch;
        if (b[at] == '<' && at + 1 < b.size() && b[at + 1] == 'C') b[at + 1] = 'S';
        const void* zero = std::memchr(b.data() + at, 0, b.size() - at);
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(zero) - b.data());
        // Counts back from the zero byte over a closing tag with a two-digit number: in </C10> the
        // slash is 5 before the end and the C is 4 before it. The length check keeps both
        // positions inside this message.
        if (end >= at + 6 && b[end - 5] == '/' && b[end - 4] == 'C') b[end - 4] = 'S';
        at = end + 1;
      }
      // The receivers share one buffer, so it must not change from here on.
      for (auto& other : others) other->Queue(batch);
      Read();
    }
    void Queue(const std::shared_ptr<const std::string>& batch) {
      {
        std::lock_guard lock(mutex);
        queue.push_back(batch);
        // A running write chain picks up the new batch when it next swaps the queue. Starting a
        // second chain would let two writes mix their bytes on the same socket.
        if (busy) return;
        busy = true;
      }
      // This runs on the sender's strand, so the write is posted to the strand of the receiver.
      asio::post(socket.get_executor(), [self = shared_from_this()] { self->Write(); });
    }
    void Write() {
      {
        std::lock_guard lock(mutex);
        writing.clear();
        writing.swap(queue);
        // The check for an empty queue and the clearing of busy share one lock. Between two
        // separate locks a batch could be queued while busy is still set, and nobody would send
        // it.
        if (writing.empty()) {
          busy = false;
          return;
        }
      }
      buffers.clear();
      // Everything queued during the previous write goes out in one gather write, so batches grow
      // as the receiver falls behind.
      for (auto& b : writing) buffers.emplace_back(b->data(), b->size());
      asio::async_write(socket, buffers, [self = shared_from_this()](asio::error_code ec, std::size_t) {
        if (!ec) self->Write();
      });
    }
  };

  // One accept is outstanding at a time, and the next is issued at the end of the handler. So
  // party_ needs no lock although eight threads run the context. Each socket gets a strand of its
  // own.
  void Accept() {
    acceptor_.async_accept(asio::make_strand(io_), [this](asio::error_code ec, asio::ip::tcp::socket socket) {
      if (ec) return;
      socket.set_option(asio::ip::tcp::no_delay(true));
      auto peer = std::make_shared<Peer>(std::move(socket));
      party_.push_back(peer);
      // The 6 bytes are the five characters and the literal's zero byte. SetUp waits for this
      // greeting before it connects the next player, which keeps the order of connections, and so
      // the parties, as the bench expects.
      asio::write(peer->socket, asio::buffer("<OK/>", 6));
      if (party_.size() == kPlayersPerParty) {
        for (auto& p : party_)
          for (auto& q : party_)
            if (p != q) p->others.push_back(q);
        // Reading starts once all four are linked, because OnRead walks others without a lock and
        // a move read earlier would miss the players not yet there.
        for (auto& p : party_) asio::post(p->socket.get_executor(), [p] { p->Read(); });
        party_.clear();
      }
      Accept();
    });
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_{io_};
  std::vector<std::shared_ptr<Peer>> party_;
  std::vector<std::thread> threads_;
};

// The relay is not deleted: its threads use it until the process exits.
int ServeBatched() { return (new BatchedRelay())->Start(); }

// In a process started by Child: serves until the bench closes the pipe, then exits.
const bool kServed = [] {
  // The two variables are set by Child, so an ordinary run of the bench returns here and goes on
  // to its benchmarks. In a child the initialiser does not return, and main is not reached.
  const char* server = getenv("VARDO_BENCH_SERVE");
  const char* pipes = getenv("VARDO_BENCH_PIPES");
  if (!server || !pipes) return false;
  int portFd = -1, stopFd = -1;
  std::istringstream(pipes) >> portFd >> stopFd;
  const int port = std::string(server) == "vardo" ? ServeVardo() : ServeBatched();
  (void)!write(portFd, &port, sizeof port);
  char c;
  // Nothing is written to this pipe, so the read returns when its last writing end closes, also
  // when the bench dies without running destructors.
  while (read(stopFd, &c, 1) > 0) {
  }
  // Leaves without running static destructors, as the server's threads are still at work.
  _exit(0);
}();

// ---------------------------------------------------------------- players

struct Socket {
  int fd = -1;
  std::string partial;

  bool Connect(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    // Small writes go out at once; otherwise the system could hold them back to join them, and
    // that delay would show up in the latencies.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() {
    if (fd >= 0) close(fd);
  }
  bool Write(std::string_view bytes) {
    // send may take just part of the bytes, so the rest is offered again. A closed connection
    // gives false and not a signal that would end the bench.
    while (!bytes.empty()) {
      const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool Send(const std::string& message) {
    // One byte more than the size: the string's own terminator serves as the zero byte that ends a
    // message.
    return Write(std::string_view(message.c_str(), message.size() + 1));
  }
  // The next message (blocking); none when the connection ended.
  std::optional<std::string> Next() {
    char buffer[4096];
    for (;;) {
      // One read can bring several messages. The first is handed out and the rest stay in partial
      // for the next call, or for ReadMoves, which goes on with the same string.
      if (const auto zero = partial.find('\0'); zero != std::string::npos) {
        std::string message = partial.substr(0, zero);
        partial.erase(0, zero + 1);
        return message;
      }
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      partial.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Messages that do not begin with head are dropped on the way, so status messages in between do
  // no harm. It waits without a time limit, until a match comes or the connection ends.
  bool Expect(const std::string& head) {
    for (;;) {
      const auto message = Next();
      if (!message) return false;
      if (message->rfind(head, 0) == 0) return true;
    }
  }
};

// What the readers found, shared by all of them.
struct Tally {
  // The scenario's thread polls the two atomics while the readers run; failure and latencies are
  // read after Run::End has joined them.
  std::atomic<long> delivered{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::string failure;
  std::vector<std::int64_t> latencies;  // ns, of the players that measure

  void Fail(const std::string& why) {
    std::lock_guard lock(mutex);
    // The first failure is kept, since later ones are often just its consequences.
    if (!failed.exchange(true)) failure = why;
  }
};

// One sender and one reader thread share a player. The sender writes to the socket and to sentAt;
// the reader receives and owns partial. The sentAt entries are atomic because the other players'
// readers load them.
struct Player {
  int index = 0;  // 0 .. kPlayers-1
  int id = 0;
  Socket socket;
  // Send time of each move, for the latency of those that measure it.
  std::vector<std::atomic<std::int64_t>> sentAt;
};

// Reads moves until `expected` arrived (or the connection ends); checks each
// one's content and that every sender's moves come in order.
void ReadMoves(Player& me, long expected, Tally& tally, const std::vector<Player*>& byId, bool measure) {
  static constexpr std::string_view kHead = "<S10><Id>";
  static constexpr std::string_view kMiddle = "</Id><Owner>";
  static constexpr std::string_view kTail =
      "</Owner><List><Point>1;2</Point><Point>2;2</Point><Point>3;2</Point></List></S10>";
  // The id due next from each owner, starting at 0. If next[12] is 7, a move of owner 12 passes
  // with id 7 only, so a lost, repeated or swapped move fails at once.
  std::vector<long> next(100, 0);
  std::vector<std::int64_t> latencies;
  std::vector<char> buffer(64 * 1024);
  std::string& partial = me.socket.partial;
  long got = 0;
  long unreported = 0;
  auto check = [&](std::string_view m) {
    if (m.substr(0, 5) != "<S10>") return true;  // status messages of the set-up
    std::size_t at = kHead.size();
    long id = 0, owner = 0;
    if (m.substr(0, kHead.size()) != kHead) return false;
    while (at < m.size() && m[at] >= '0' && m[at] <= '9') id = id * 10 + (m[at++] - '0');
    if (m.substr(at, kMiddle.size()) != kMiddle) return false;
    at += kMiddle.size();
    while (at < m.size() && m[at] >= '0' && m[at] <= '9') owner = owner * 10 + (m[at++] - '0');
    // The range of owner is tested before it is used as an index, and the tail is compared to the
    // last character, so extra or missing text fails too.
    if (m.substr(at) != kTail || owner <= 0 || owner >= 100 || !byId[owner] || id != next[owner])
      return false;
    ++next[owner];
    if (measure) latencies.push_back(NowNs() - byId[owner]->sentAt[id].load(std::memory_order_relaxed));
    ++got;
    // Reporting in steps of 256 keeps the readers from contending for one counter on every move.
    // The remainder is added when the reader ends: of 2400 moves, 2304 are reported on the way and
    // 96 at the end.
    if (++unreported == 256) {
      tally.delivered += unreported;
      unreported = 0;
    }
    return true;
  };
  while (got < expected) {
    const ssize_t n = recv(me.socket.fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
    while (!chunk.empty()) {
      const std::size_t zero = chunk.find('\0');
      if (zero == std::string_view::npos) {
        partial.append(chunk);
        break;
      }
      bool ok;
      // A message that lies whole in the chunk is checked where it is, without a copy. Just those
      // split between reads are put together in partial.
      if (partial.empty()) {
        ok = check(chunk.substr(0, zero));
      } else {
        partial.append(chunk.substr(0, zero));
        ok = check(partial);
        partial.clear();
      }
      if (!ok) {
        tally.Fail("player " + std::to_string(me.id) + " got a move out of order or changed");
        tally.delivered += unreported;
        return;
      }
      chunk.remove_prefix(zero + 1);
    }
  }
  tally.delivered += unreported;
  // Latencies gather in a local vector and are merged once, so the lock costs nothing while moves
  // are being timed.
  if (measure) {
    std::lock_guard lock(tally.mutex);
    tally.latencies.insert(tally.latencies.end(), latencies.begin(), latencies.end());
  }
}

// Sends `moves` (0: until `stop`) in batches of `batch`, one batch every `period` (0: flat out).
void SendMoves(Player& me, long moves, int batch, std::chrono::nanoseconds period,
               const std::atomic<bool>& stop) {
  std::string bytes;
  auto due = Clock::now();
  for (long id = 0; (moves == 0 || id < moves) && !stop.load(std::memory_order_relaxed);) {
    bytes.clear();
    const long end = moves == 0 ? id + batch : std::min<long>(moves, id + batch);
    // The whole batch shares one time, taken before its text is built and written. A latency
    // therefore includes the wait for the server to take the bytes.
    const std::int64_t now = NowNs();
    for (long k = id; k < end; ++k) {
      // Senders without a move limit run past the end of sentAt; their later moves go untimed.
      if (static_cast<std::size_t>(k) < me.sentAt.size()) me.sentAt[k].store(now, std::memory_order_relaxed);
      bytes += Move(me.id, k);
      bytes.push_back('\0');
    }
    // A failed write ends the thread, which is also how Run::End frees a sender blocked on a full
    // socket.
    if (!me.socket.Write(bytes)) return;
    id = end;
    if (period.count() > 0) {
      // The due time advances from the last due time, not from now. After a late batch the next
      // ones follow without a pause until the schedule is met again, so the average rate holds.
      due += period;
      std::this_thread::sleep_until(due);
    }
  }
}

// Connects the players and starts their parties, through the protocol or in the relay's order.
bool SetUp(std::vector<std::unique_ptr<Player>>& players, int port, bool vardo, long movesTimed) {
  for (int i = 0; i < kPlayers; ++i) {
    auto p = std::make_unique<Player>();
    p->index = i;
    p->id = UserId(i);
    // Atomics can be neither copied nor moved, so the vector is made at its full size and moved in
    // as a whole. The size must cover the ids of all moves whose latency is measured.
    p->sentAt = std::vector<std::atomic<std::int64_t>>(static_cast<std::size_t>(movesTimed));
    if (!p->socket.Connect(port)) return false;
    if (!vardo && !p->socket.Expect("<OK/>")) return false;
    players.push_back(std::move(p));
  }
  if (!vardo) return true;
  // The first member creates the party with a seat for itself and three open ones, the others
  // join, and the first starts it. Each step waits for its OK, because the next may come over
  // another connection, where the order of arrival is not given.
  for (int party = 0; party < kParties; ++party) {
    Player* members[kPlayersPerParty];
    for (int seat = 0; seat < kPlayersPerParty; ++seat)
      members[seat] = players[party * kPlayersPerParty + seat].get();
    const std::string id = "B" + std::to_string(party);
    std::string seats =
        "<Player><Id>" + std::to_string(members[0]->id) + "</Id><Control>Human</Control></Player>";
    for (int i = 1; i < kPlayersPerParty; ++i) seats += "<Player><Control>Human</Control></Player>";
    for (Player* p : members) {
      p->socket.Send("<C06><Id>" + std::to_string(p->id) + "</Id><Name>P</Name></C06>");
      if (!p->socket.Expect("<C06 Status=\"OK\"")) return false;
    }
    members[0]->socket.Send("<C04><Id>" + id + "</Id><Players>" + seats + "</Players></C04>");
    if (!members[0]->socket.Expect("<C04 Status=\"OK\"")) return false;
    for (int i = 1; i < kPlayersPerParty; ++i) {
      members[i]->socket.Send("<C02 Id=\"" + id + "\" />");
      if (!members[i]->socket.Expect("<C02 Status=\"OK\"")) return false;
    }
    members[0]->socket.Send("<C03/>");
    if (!members[0]->socket.Expect("<C03 Status=\"OK\"")) return false;
    // All four report ready before anyone waits for the start, so the wait does not hang on
    // players who have not yet spoken.
    for (Player* p : members) p->socket.Send("<C19><Status>Ready</Status></C19>");
    for (Player* p : members)
      if (!p->socket.Expect("<S09><Status>Playing")) return false;
  }
  return true;
}

double PercentileUs(std::vector<std::int64_t>& v, double q) {
  if (v.empty()) return 0;
  // Takes the sample at the rounded-down rank: of 101 samples, q = 0.5 picks index 50. nth_element
  // reorders the vector but avoids a full sort. Nanoseconds become microseconds.
  const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return static_cast<double>(v[k]) / 1000.0;
}

std::unique_ptr<Child> Launch(bool vardo) { return std::make_unique<Child>(vardo ? "vardo" : "batched"); }

// One server with its connected players and their threads. Once threads have been added, End must
// run before this goes out of scope, since destroying a thread that was not joined terminates the
// program. The child is declared first and so goes last, after the sockets.
struct Run {
  std::unique_ptr<Child> child;
  std::vector<std::unique_ptr<Player>> players;
  std::vector<Player*> byId = std::vector<Player*>(100, nullptr);
  std::vector<std::thread> threads;

  bool Start(bool vardo, long movesTimed) {
    child = Launch(vardo);
    if (!child->Port() || !SetUp(players, child->Port(), vardo, movesTimed)) return false;
    for (auto& p : players) byId[p->id] = p.get();
    return true;
  }
  void End() {
    // Shutting the sockets down wakes threads blocked in recv or send; joining first could wait
    // forever. The descriptors stay open until the players are destroyed, so no thread meets a
    // reused number.
    for (auto& p : players) shutdown(p->socket.fd, SHUT_RDWR);
    for (auto& t : threads) t.join();
  }
};

// ---------------------------------------------------------------- scenarios

struct FlatOutFigures {
  const char* error = nullptr;  // none: every move arrived, in order and unchanged
  double rate = 0;              // delivered per second
  double cpuUsPerMessage = 0;   // the server's
  double p50Us = 0, p99Us = 0, peakMb = 0;
};

// One flat-out round against a server of its own.
FlatOutFigures FlatOutOnce(bool vardo) {
  FlatOutFigures figures;
  Run run;
  if (!run.Start(vardo, kFlatOutMoves)) {
    figures.error = "the parties did not start";
    return figures;
  }
  Tally tally;
  const long perReader = static_cast<long>(kFlatOutMoves) * (kPlayersPerParty - 1);
  const long expected = perReader * kPlayers;
  std::atomic<bool> stop{false};
  const double cpu0 = run.child->Cpu();
  const auto t0 = Clock::now();
  for (auto& p : run.players) {
    run.threads.emplace_back([&, p = p.get()] { ReadMoves(*p, perReader, tally, run.byId, true); });
    run.threads.emplace_back([&, p = p.get()] { SendMoves(*p, kFlatOutMoves, kBatch, {}, stop); });
  }
  while (tally.delivered.load() < expected && !tally.failed.load() && Clock::now() - t0 < kPatience)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = run.child->Cpu() - cpu0;
  figures.peakMb = run.child->PeakMb();
  run.End();
  if (tally.failed || tally.delivered.load() < expected) {
    static std::string failure;
    failure = tally.failed ? tally.failure : "moves went missing";
    figures.error = failure.c_str();
    return figures;
  }
  figures.rate = static_cast<double>(expected) / seconds;
  figures.cpuUsPerMessage = cpu * 1e6 / static_cast<double>(expected);
  figures.p50Us = PercentileUs(tally.latencies, 0.50);
  figures.p99Us = PercentileUs(tally.latencies, 0.99);
  return figures;
}

void FlatOut(benchmark::State& state) {
  const bool vardo = state.range(0) == 0;
  for (auto _ : state) {
    const FlatOutFigures f = FlatOutOnce(vardo);
    if (f.error) {
      state.SkipWithError(f.error);
      return;
    }
    state.counters["delivered_per_s"] = f.rate;
    state.counters["server_cpu_us_per_msg"] = f.cpuUsPerMessage;
    state.counters["p50_us"] = f.p50Us;
    state.counters["p99_us"] = f.p99Us;
    state.counters["peak_MB"] = f.peakMb;
  }
}

// The game server's flat-out rate over the minimal relay's, side by side: after a round of
// each that warms the players' process up, rounds of both in alternating order (whichever runs
// first in a process is slower), as min / median of the rounds' ratios.
constexpr double kRatioAnchor = 0.9;
constexpr int kRatioRounds = 7;

void FlatOutRatio(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> rates, cpus;
    for (int round = -1; round < kRatioRounds; ++round) {
      FlatOutFigures f[2];  // vardo, batched
      const bool vardoFirst = round % 2 == 0;
      for (const int which : {vardoFirst ? 0 : 1, vardoFirst ? 1 : 0}) {
        f[which] = FlatOutOnce(which == 0);
        if (f[which].error) {
          state.SkipWithError(f[which].error);
          return;
        }
      }
      if (round < 0) continue;  // the warm-up
      rates.push_back(f[0].rate / f[1].rate);
      cpus.push_back(f[0].cpuUsPerMessage / std::max(f[1].cpuUsPerMessage, 1e-9));
    }
    std::sort(rates.begin(), rates.end());
    std::sort(cpus.begin(), cpus.end());
    state.counters["vardo_over_batched_delivered_min"] = rates.front();
    state.counters["vardo_over_batched_delivered_median"] = rates[rates.size() / 2];
    state.counters["vardo_over_batched_cpu_median"] = cpus[cpus.size() / 2];
    state.counters["anchor"] = kRatioAnchor;
    printf("relay, 8 parties x 4 flat out: vardo / batched delivered %.2f min, %.2f median over %d rounds "
           "(anchor %.2f: %s)\n",
           rates.front(), rates[rates.size() / 2], kRatioRounds, kRatioAnchor,
           rates[rates.size() / 2] >= kRatioAnchor ? "met" : "not met");
  }
}

// All parties at a fixed total rate of delivered moves.
void Paced(benchmark::State& state) {
  const bool vardo = state.range(0) == 0;
  constexpr double kDeliveredPerSecond = 960'000;
  // 960,000 a second is 960 a millisecond; divided by 32 players and 3 receivers this gives 10
  // moves per player and millisecond. Over 2000 batches that makes 20,000 moves each.
  constexpr int kPerMs = static_cast<int>(kDeliveredPerSecond / 1000 / kPlayers / (kPlayersPerParty - 1));
  constexpr long kMoves = kPerMs * 2000L;  // two seconds
  for (auto _ : state) {
    Run run;
    if (!run.Start(vardo, kMoves)) {
      state.SkipWithError("the parties did not start");
      return;
    }
    Tally tally;
    const long perReader = kMoves * (kPlayersPerParty - 1);
    std::atomic<bool> stop{false};
    for (auto& p : run.players) {
      run.threads.emplace_back([&, p = p.get()] { ReadMoves(*p, perReader, tally, run.byId, true); });
      run.threads.emplace_back(
          [&, p = p.get()] { SendMoves(*p, kMoves, kPerMs, std::chrono::milliseconds(1), stop); });
    }
    const auto t0 = Clock::now();
    while (tally.delivered.load() < perReader * kPlayers && !tally.failed.load() &&
           Clock::now() - t0 < kPatience)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double peak = run.child->PeakMb();
    run.End();
    if (tally.failed || tally.delivered.load() < perReader * kPlayers) {
      state.SkipWithError(tally.failed ? tally.failure.c_str() : "moves went missing");
      return;
    }
    // This is the pace that was set, not a measurement; the check above has made sure that every
    // move arrived.
    state.counters["delivered_per_s"] = kDeliveredPerSecond;
    state.counters["p50_us"] = PercentileUs(tally.latencies, 0.50);
    state.counters["p99_us"] = PercentileUs(tally.latencies, 0.99);
    state.counters["peak_MB"] = peak;
  }
}

// Seven parties flat out; the eighth sends 200 moves a second per player.
constexpr double kPacedP99AnchorMs = 50;
void Mixed(benchmark::State& state) {
  const bool vardo = state.range(0) == 0;
  constexpr long kPacedMoves = 800;  // four seconds
  constexpr long kPacedTotal = kPacedMoves * (kPlayersPerParty - 1) * kPlayersPerParty;
  for (auto _ : state) {
    Run run;
    if (!run.Start(vardo, kPacedMoves)) {
      state.SkipWithError("the parties did not start");
      return;
    }
    Tally flat, paced;
    std::atomic<bool> stop{false};
    const int pacedFirst = (kParties - 1) * kPlayersPerParty;
    for (auto& p : run.players) {
      if (p->index >= pacedFirst) {
        run.threads.emplace_back(
            [&, p = p.get()] { ReadMoves(*p, kPacedMoves * (kPlayersPerParty - 1), paced, run.byId, true); });
        run.threads.emplace_back(
            [&, p = p.get()] { SendMoves(*p, kPacedMoves, 1, std::chrono::milliseconds(5), stop); });
      } else {
        run.threads.emplace_back([&, p = p.get()] { ReadMoves(*p, 1L << 60, flat, run.byId, false); });
        run.threads.emplace_back([&, p = p.get()] { SendMoves(*p, 0, kBatch, {}, stop); });
      }
    }
    const auto t0 = Clock::now();
    double peak = 0;
    while (Clock::now() - t0 < std::chrono::seconds(10) && !flat.failed && !paced.failed &&
           paced.delivered.load() < kPacedTotal) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      peak = std::max(peak, run.child->RssMb());
    }
    stop = true;
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const long flatDelivered = flat.delivered.load();
    run.End();
    if (flat.failed || paced.failed) {
      state.SkipWithError(flat.failed ? flat.failure.c_str() : paced.failure.c_str());
      return;
    }
    if (paced.delivered.load() < kPacedTotal) {
      state.SkipWithError("the paced party's moves went missing");
      return;
    }
    state.counters["flat_delivered_per_s"] = static_cast<double>(flatDelivered) / seconds;
    state.counters["paced_p50_us"] = PercentileUs(paced.latencies, 0.50);
    const double p99 = PercentileUs(paced.latencies, 0.99);
    state.counters["paced_p99_us"] = p99;
    state.counters["peak_rss_MB"] = peak;
    if (vardo)
      printf("relay, one paced party among 7 flooding: vardo p99 %.1f ms (anchor under %.0f ms: %s)\n", p99 / 1000,
             kPacedP99AnchorMs, p99 / 1000 < kPacedP99AnchorMs ? "met" : "not met");
  }
}

// Idle connections that introduced themselves: what each costs, and what is left once they left.
void Idle(benchmark::State& state) {
  const bool vardo = state.range(0) == 0;
  constexpr int kConnections = 1000;
  // Raised before the launch, as a child process inherits its limits.
  RaiseDescriptorLimit();
  // Each connection is answered before the next is opened, so a true result means the server has
  // dealt with all of them. The two crowds use ids 5000 to 5999 and 1000 to 1999, so no id comes
  // back.
  auto crowd = [&](int count, int firstId, std::vector<std::unique_ptr<Socket>>& sockets, int port) {
    for (int i = 0; i < count; ++i) {
      auto s = std::make_unique<Socket>();
      bool ok = s->Connect(port);
      if (ok && vardo) {
        s->Send("<C06><Id>" + std::to_string(firstId + i) + "</Id><Name>Idle</Name></C06>");
        ok = s->Expect("<C06 Status=\"OK\"");
      } else if (ok) {
        ok = s->Expect("<OK/>");
      }
      if (!ok) return false;
      sockets.push_back(std::move(s));
    }
    return true;
  };
  for (auto _ : state) {
    auto child = Launch(vardo);
    std::vector<std::unique_ptr<Socket>> sockets;
    // A first crowd comes and goes, so that idle means a server that has served as many:
    // the event loop keeps a record per socket it has seen, for the next ones.
    if (!child->Port()) {
      state.SkipWithError("the server did not start");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double fresh = child->AnonMb();
    if (!crowd(kConnections, 5000, sockets, child->Port())) {
      state.SkipWithError("the server did not serve");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double first = child->AnonMb();
    // Destroying the sockets closes the connections; the pause lets the server notice before its
    // memory is read.
    sockets.clear();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double before = child->AnonMb();
    if (!crowd(kConnections, 1000, sockets, child->Port())) {
      state.SkipWithError("a connection was refused");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double with = child->AnonMb();
    sockets.clear();
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the server notices and gives the memory back
    const double after = child->AnonMb();
    // The first crowd against the fresh server: a growth of 20 MB over 1000 connections is 20.48
    // kB each.
    state.counters["kB_per_connection"] = (first - fresh) * 1024.0 / kConnections;
    state.counters["crowd_MB"] = with;
    state.counters["fresh_MB"] = fresh;
    state.counters["idle_MB"] = before;
    state.counters["after_leaving_MB"] = after;
    // Compares two states without connections, after the first crowd and after the second, so a
    // steady growth per crowd shows here.
    state.counters["after_over_idle_pct"] = before > 0 ? (after - before) * 100.0 / before : 0;
  }
}

void Servers(benchmark::internal::Benchmark* b) {
  // Argument 0 is the game server and 1 the minimal relay. Wall time is used because most of the
  // work happens in other threads and another process.
  b->ArgName("batched")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(FlatOut)->Apply(Servers);
// Must stay registered after FlatOut, whose two runs fill the figures it divides.
BENCHMARK(FlatOutRatio)->Iterations(1);
BENCHMARK(Paced)->Apply(Servers);
BENCHMARK(Mixed)->Apply(Servers);
BENCHMARK(Idle)->Apply(Servers);

}  // namespace

namespace {

// The command handling alone, without sockets: moves relayed to three others.
class NullSink : public IMessageSink {
 public:
  // Reports success for everything, so the server goes on as if each message had been sent.
  bool SendData(std::string_view, const std::shared_ptr<ClientData>&) override { return true; }
  bool SendFrame(const Frame&, const std::shared_ptr<ClientData>&) override { return true; }
};

void DispatchMove(benchmark::State& state) {
  NullSink sink;
  VardoServer server(sink);
  std::vector<std::shared_ptr<ClientData>> members;
  for (int i = 0; i < kPlayersPerParty; ++i) {
    members.push_back(std::make_shared<ClientData>());
    server.Server_ClientConnected(members.back());
    server.Server_DataReceived("<C06><Id>" + std::to_string(i + 1) + "</Id><Name>P</Name></C06>",
                               members.back());
  }
  server.Server_DataReceived(
      "<C04><Id>D</Id><Players><Player><Id>1</Id><Control>Human</Control></Player><Player><Control>Human</"
      "Control>"
      "</Player><Player><Control>Human</Control></Player><Player><Control>Human</Control></Player></"
      "Players></C04>",
      members[0]);
  for (int i = 1; i < kPlayersPerParty; ++i) server.Server_DataReceived("<C02 Id=\"D\" />", members[i]);
  server.Server_DataReceived("<C03/>", members[0]);
  for (auto& m : members) server.Server_DataReceived("<C19><Status>Ready</Status></C19>", m);
  // A read's worth of moves, handed over at once as the transport does: all alike, or
  // paths of one to six points.
  const bool varied = state.range(0) == 1;
  std::vector<std::string> moves;
  for (long id = 0; id < kBatch; ++id) {
    if (!varied) {
      moves.push_back(Move(2, id));
      continue;
    }
    std::string points;
    for (long k = 0; k <= id % 6; ++k) points += "<Point>" + std::to_string(k) + ";2</Point>";
    moves.push_back("<C10><Id>" + std::to_string(id) + "</Id><Owner>2</Owner><List>" + points + "</List></C10>");
  }
  const std::vector<std::string_view> batch(moves.begin(), moves.end());
  for (auto _ : state) server.Server_MessagesReceived(batch, members[1]);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(DispatchMove)->ArgName("varied")->Arg(0)->Arg(1);

}  // namespace
