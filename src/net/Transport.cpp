#include "net/Transport.h"

#include <malloc.h>
#include <time.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <span>
#include <thread>

#include <asio.hpp>

#include "engine/Log.h"

namespace tarnwick::shared::net {

long RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long>(limit.rlim_cur);
}

void KeepFreedHeap() {
  // The shared buffers of relayed reads are tens of kilobytes each, allocated and freed
  // all the time: given back and taken again, every one of their pages is faulted in anew.
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  // Large messages (a garbage flood, a saved game) get pages of their own, given back when
  // they are freed. A relayed read (64 KiB and its renamed tags) stays below it.
  mallopt(M_MMAP_THRESHOLD, 96 * 1024);
  // Two heaps for all the threads: with one each, what a flood of input left in the I/O
  // threads' heaps stayed there; with a single one, the relay's threads queue on its lock.
  // What stays in a heap is held small by the mapping threshold above.
  mallopt(M_ARENA_MAX, 2);
}

namespace detail {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// How long a closing connection may take to send what is still queued.
constexpr auto kFlushTimeout = std::chrono::seconds(2);
// Bytes taken from the socket by one read; the buffer belongs to the thread, so
// an idle connection holds none.
constexpr std::size_t kThreadReadSize = 64u * 1024u;
// Frames and bytes handed to the socket by one write at most.
constexpr std::size_t kMaxBuffers = 64;
constexpr std::size_t kMaxBatchBytes = 256u * 1024u;
// Frames up to this size are copied into one buffer for writing.
constexpr std::size_t kCopiedFrame = 2048;
// Slices written straight from the thread that starts a write, before it leaves the rest to
// the socket's readiness.
constexpr int kDirectSlices = 2;
// The global budget is taken in slices, so that a send rarely touches it.
constexpr std::size_t kBudgetSlice = 64u * 1024u;
// A message this large leaves a heap worth giving back once it has gone.
constexpr std::size_t kLargeInput = 256u * 1024u;

// The coarse clock, on the steady clock's scale: the time-outs are seconds long, and the precise
// clock costs a system call on some virtual machines, at every read and write.
std::int64_t Now() {
  timespec t{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0) return Clock::now().time_since_epoch().count();
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                     std::chrono::nanoseconds(t.tv_nsec))
      .count();
}
std::int64_t Ticks(std::chrono::milliseconds d) {
  return std::chrono::duration_cast<Clock::duration>(d).count();
}

// Whether `bytes` are well-formed UTF-8. Reads are mostly plain ASCII: taken four words at a
// time up to the first byte that is not, and from there as UTF-8.
bool IsValidText(std::string_view bytes) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const char* const p = bytes.data();
  std::size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + i, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3]) & kHigh) break;
  }
  return IsValidUtf8(bytes.substr(i));
}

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

class Connection;

// Connections to read again once a queue has drained.
class Waiters {
 public:
  // False when `c` already waits here.
  bool Add(const std::shared_ptr<Connection>& c) {
    for (const auto& w : list_)
      if (!w.owner_before(c) && !c.owner_before(w)) return false;
    list_.push_back(c);
    return true;
  }
  bool Empty() const { return list_.empty(); }
  std::vector<std::weak_ptr<Connection>> Take() { return std::exchange(list_, {}); }

 private:
  std::vector<std::weak_ptr<Connection>> list_;
};

// The bytes queued on all the connections of one server.
struct SendBudget {
  explicit SendBudget(std::size_t limit) : limit(limit) {}
  const std::size_t limit;
  std::atomic<std::size_t> reserved{0};
  std::atomic<std::size_t> peak{0};  // of `reserved` since the heap was last given back
  // The largest message read or being read since then, once past kLargeInput.
  std::atomic<std::size_t> inputPeak{0};
  std::atomic<bool> hasWaiters{false};
  std::mutex mutex;  // waiters
  Waiters waiters;
  bool OverPause() const { return reserved.load(std::memory_order_relaxed) > limit / 2; }
};

struct Limits {
  std::size_t maxMessageSize = kDefaultMaxMessageSize;
  std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes;
  std::size_t pauseQueuedBytes = kDefaultPauseQueuedBytes;
  std::shared_ptr<SendBudget> budget;  // none: no global bound
};

struct Timeouts {
  std::int64_t handshake = 0, message = 0, send = 0;  // clock ticks; 0: none
};

void Unblock(const std::weak_ptr<Connection>& waiter);

// The connection whose messages this thread is handing out, if any: a send made
// meanwhile comes from it, and a full receiver holds it back.
thread_local Connection* tl_reading = nullptr;
// Receivers whose write waits for the end of that connection's read.
thread_local std::vector<std::shared_ptr<Connection>> tl_toWrite;
thread_local std::vector<std::string_view> tl_messages;

// One TCP connection: a read loop that assembles messages and a send queue.
// Everything that touches the socket runs on the socket's strand.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  struct Handlers {
    std::function<void()> started;
    // Every message of one read, in order; the views last until it returns.
    std::function<void(std::span<const std::string_view>)> messages;
    std::function<void()> finished;
  };

  Connection(std::shared_ptr<asio::io_context> io, tcp::socket socket, Limits limits)
      : io_(std::move(io)),
        socket_(std::move(socket)),
        flushTimer_(socket_.get_executor()),
        assembler_(limits.maxMessageSize),
        limits_(std::move(limits)) {
    // Direct writes give up at once when the socket is full; asynchronous ones are not affected.
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);
  }

  void Start(Handlers handlers) {
    handlers_ = std::move(handlers);
    openedAt_ = Now();
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      if (self->finished_) return;
      Guarded(self->handlers_.started);
      if (!self->finished_) self->ReadNext();
    });
  }

  bool IsOpen() const { return open_.load(); }
  void MarkIntroduced() { introduced_ = true; }
  void PostUnblocked() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->OnUnblocked(); });
  }

  bool Send(const Frame& frame) {
    if (!frame || !accepting_.load()) return false;
    const std::size_t size = frame.Size();
    bool startWrite = false;
    bool overflow = false;
    bool holdBack = false;
    Connection* const sender = tl_reading;
    {
      std::lock_guard lock(queueMutex_);
      if (!accepting_.load()) return false;
      if (queuedBytes_ > 0 && (queuedBytes_ + size > limits_.maxQueuedBytes || !ReserveLocked(size))) {
        overflow = true;
      } else {
        if (queuedBytes_ == 0) ReserveLocked(size);  // one message always fits
        queue_.push_back(frame);
        queuedBytes_ += size;
        if (!writing_) startWrite = writing_ = true;
        if (sender && sender != this && queuedBytes_ > limits_.pauseQueuedBytes)
          holdBack = waiters_.Add(sender->shared_from_this());
      }
    }
    if (overflow) {
      engine::Log::Warning("network: a peer stopped reading; its connection is closed");
      Close(false);
      return false;
    }
    if (holdBack) ++sender->blockers_;
    if (sender && !holdBack && limits_.budget && limits_.budget->OverPause())
      sender->WaitForBudget(*limits_.budget);
    if (startWrite) {
      // Sent while a read is handed out: the write starts once the whole read is, so
      // that the receiver gets one write for all of it.
      if (sender)
        tl_toWrite.push_back(shared_from_this());
      else
        PostWrite();
    }
    return true;
  }

  void PostWrite() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
  }
  // From a transport thread: the write starts at once when the receiver's strand is idle,
  // instead of waiting for its turn behind every handler queued meanwhile.
  void DispatchWrite() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
  }

  // Stops taking sends at once; with `flush` the queue goes out first.
  void Close(bool flush) {
    accepting_ = false;
    if (!open_.load()) return;
    asio::post(socket_.get_executor(), [self = shared_from_this(), flush] { self->OnClose(flush); });
  }

  // Why the connection is overdue, or null; from any thread.
  const char* Overdue(std::int64_t now, const Timeouts& t) const {
    if (!open_.load()) return nullptr;
    if (t.handshake && !introduced_.load() && now - openedAt_ > t.handshake) return "no hand-shake in time";
    const std::int64_t partial = partialSince_.load();
    if (t.message && partial && !paused_.load() && now - partial > t.message)
      return "message unfinished for too long";
    const std::int64_t writing = writeSince_.load();
    if (t.send && writing && now - writing > t.send) return "peer takes nothing of what is sent to it";
    return nullptr;
  }

  void OnUnblocked() {
    if (finished_ || blockers_ == 0) return;
    if (--blockers_ == 0 && paused_) {
      // The wait was ours, not the peer's: an unfinished message gets its full time again.
      if (partialSince_.load() != 0) partialSince_ = Now();
      paused_ = false;
      ReadNext();
    }
  }

 private:
  // Takes budget for `size` more bytes; false when the server's budget is spent.
  bool ReserveLocked(std::size_t size) {
    if (!limits_.budget || queuedBytes_ + size <= reserved_) return true;
    const std::size_t need =
        (queuedBytes_ + size - reserved_ + kBudgetSlice - 1) / kBudgetSlice * kBudgetSlice;
    SendBudget& budget = *limits_.budget;
    const std::size_t total = budget.reserved.fetch_add(need) + need;
    if (total > budget.limit && queuedBytes_ > 0) {
      budget.reserved.fetch_sub(need);
      return false;
    }
    for (std::size_t peak = budget.peak.load(std::memory_order_relaxed);
         total > peak && !budget.peak.compare_exchange_weak(peak, total, std::memory_order_relaxed);) {
    }
    reserved_ += need;
    return true;
  }

  // Gives back the budget that the queue no longer needs (all of it when empty).
  void ReleaseLocked() {
    if (!limits_.budget) return;
    const std::size_t keep =
        queuedBytes_ == 0 ? 0
                          : (queuedBytes_ + kBudgetSlice - 1) / kBudgetSlice * kBudgetSlice + kBudgetSlice;
    if (reserved_ > keep) {
      limits_.budget->reserved.fetch_sub(reserved_ - keep);
      reserved_ = keep;
    }
  }

  void WaitForBudget(SendBudget& budget) {  // on this connection's strand, while it hands out messages
    std::vector<std::weak_ptr<Connection>> wake;
    {
      std::lock_guard lock(budget.mutex);
      if (!budget.waiters.Add(shared_from_this())) return;
      ++blockers_;
      budget.hasWaiters = true;
      // The last release may have come before we were listed.
      if (!budget.OverPause()) {
        wake = budget.waiters.Take();
        budget.hasWaiters = false;
      }
    }
    for (const auto& w : wake) Unblock(w);
  }

  static void WakeBudgetWaiters(SendBudget* budget) {
    if (!budget || !budget->hasWaiters.load() || budget->OverPause()) return;
    std::vector<std::weak_ptr<Connection>> wake;
    {
      std::lock_guard lock(budget->mutex);
      wake = budget->waiters.Take();
      budget->hasWaiters = false;
    }
    for (const auto& w : wake) Unblock(w);
  }

 public:
  static void WakeBudget(SendBudget* budget) { WakeBudgetWaiters(budget); }

 private:
  void ReadNext() {
    if (finished_) return;
    if (blockers_ > 0) {
      paused_ = true;
      return;
    }
    if (!readBuffer_) {
      readSize_ = kReadSize < 512 ? kReadSize : 512;
      readBuffer_.reset(new char[readSize_]);
    }
    socket_.async_read_some(
        asio::buffer(readBuffer_.get(), readSize_),
        [self = shared_from_this()](const asio::error_code& ec, std::size_t n) { self->OnRead(ec, n); });
  }

  void OnRead(const asio::error_code& ec, std::size_t n) {
    if (finished_) return;
    if (ec) {
      Finish();
      return;
    }
    if (!Deliver(readBuffer_.get(), n)) return;
    AdaptReadBuffer(n);
    ReadNext();
  }

  // A buffer that was filled grows; one that stays mostly empty goes back to the small size.
  void AdaptReadBuffer(std::size_t n) {
    constexpr std::size_t kSmall = 512;
    if (n == readSize_ && readSize_ < kThreadReadSize) {
      readSize_ = std::min(readSize_ * 4, kThreadReadSize);
      readBuffer_.reset(new char[readSize_]);
      smallReads_ = 0;
    } else if (readSize_ > kSmall && n <= kSmall && ++smallReads_ >= 64) {
      readSize_ = kSmall;
      readBuffer_.reset(new char[readSize_]);
      smallReads_ = 0;
    } else if (n > kSmall) {
      smallReads_ = 0;
    }
  }

  // Hands out the messages that `n` bytes complete, all in one go; false when the connection has ended.
  bool Deliver(const char* data, std::size_t n) {
    std::vector<std::string_view> messages;
    messages.swap(tl_messages);  // the thread's list: an idle connection keeps none
    messages.clear();
    const bool ok = assembler_.Feed(std::string_view(data, n), messages);
    if (assembler_.PendingSize() == 0)
      partialSince_ = 0;
    else if (!messages.empty() || partialSince_.load() == 0)
      partialSince_ = Now();  // a new message has begun
    std::vector<std::string> sanitized;
    std::size_t largest = assembler_.PendingSize();
    // Checked as a whole, the read tells for every message inside it: a zero byte never
    // splits a character.
    const char* const chunkEnd = data + n;
    const bool chunkValid = !messages.empty() && IsValidText(std::string_view(data, n));
    for (std::string_view& bytes : messages) {
      largest = std::max(largest, bytes.size());
      const bool inChunk = std::less_equal<const char*>{}(data, bytes.data()) &&
                           std::less_equal<const char*>{}(bytes.data() + bytes.size(), chunkEnd);
      if ((chunkValid && inChunk) || IsValidUtf8(bytes)) continue;
      if (sanitized.empty()) sanitized.reserve(messages.size());  // the views below must stay put
      bytes = sanitized.emplace_back(SanitizeUtf8(bytes));
    }
    if (largest >= kLargeInput && limits_.budget &&
        largest > limits_.budget->inputPeak.load(std::memory_order_relaxed))
      limits_.budget->inputPeak.store(largest, std::memory_order_relaxed);
    Connection* const outer = tl_reading;
    tl_reading = this;
    if (!messages.empty() && handlers_.messages && !finished_)
      Guarded([&] { handlers_.messages(std::span<const std::string_view>(messages)); });
    tl_reading = outer;
    if (!outer) {
      // Taken first: a write started here may end a connection, whose handlers send again.
      std::vector<std::shared_ptr<Connection>> receivers;
      receivers.swap(tl_toWrite);
      for (const auto& receiver : receivers) receiver->DispatchWrite();
      receivers.clear();
      if (tl_toWrite.empty()) tl_toWrite.swap(receivers);  // the thread keeps its list's room
    }
    messages.clear();
    if (tl_messages.capacity() < messages.capacity()) tl_messages.swap(messages);
    if (finished_) return false;
    if (!ok) {
      Finish();  // past the size limit
      return false;
    }
    return true;
  }

  void WriteNext() {
    // While the socket takes a whole slice at once, the next one follows on this thread: no
    // completion handed to another thread and woken there for each write.
    for (int slices = 0;; ++slices) {
      if (finished_) return;
      if (batchAt_ == batch_.size()) {
        batch_.clear();
        batchAt_ = 0;
        {
          std::lock_guard lock(queueMutex_);
          if (queue_.empty())
            writing_ = false;
          else
            batch_.swap(queue_);
        }
        if (batch_.empty()) {
          writeSince_ = 0;
          std::string().swap(staging_);  // idle: no write buffer
          if (closing_) {
            // A write started by another connection's read does not end this one from there.
            if (slices == 0)
              Finish();
            else
              asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Finish(); });
          }
          return;
        }
      }
      PrepareSlice();
      writeSince_ = Now();
      std::size_t written = 0;
      if (slices < kDirectSlices) {
        asio::error_code ec;
        written = socket_.write_some(buffers_, ec);
        if (!ec && written == sliceBytes_) {
          SliceWritten();
          continue;
        }
        if (ec) written = 0;  // the write below meets the same fault and reports it
      }
      if (written > 0) {
        writeSince_ = Now();
        Consume(written);
      }
      // The clock restarts at every piece the peer takes: a peer that reads a large
      // message slowly but steadily is not one that takes nothing.
      asio::async_write(
          socket_, buffers_,
          [this](const asio::error_code& ec, std::size_t n) {
            if (n > 0) writeSince_ = Now();
            return asio::transfer_all()(ec, n);
          },
          [self = shared_from_this()](const asio::error_code& ec, std::size_t) { self->OnWritten(ec); });
      return;
    }
  }

  // The next slice of the batch into buffers_: small frames are copied one after the other,
  // large ones are written from where they are (few buffers per system call, and few copies).
  void PrepareSlice() {
    std::size_t end = batchAt_, staged = 0, pieces = 0;
    sliceBytes_ = 0;
    for (bool lastStaged = false; end < batch_.size() && pieces < kMaxBuffers && sliceBytes_ < kMaxBatchBytes;
         ++end) {
      const std::size_t size = batch_[end].Size();
      const bool small = size <= kCopiedFrame;
      if (small) staged += size;
      if (!small || !lastStaged) ++pieces;
      lastStaged = small;
      sliceBytes_ += size;
    }
    buffers_.clear();
    staging_.clear();
    staging_.reserve(staged);  // so that it never moves below
    bool lastStaged = false;
    for (std::size_t i = batchAt_; i < end; ++i) {
      const std::string_view bytes = batch_[i].Bytes();
      if (bytes.size() > kCopiedFrame) {
        buffers_.emplace_back(bytes.data(), bytes.size());
        lastStaged = false;
        continue;
      }
      if (lastStaged)
        buffers_.back() = asio::const_buffer(buffers_.back().data(), buffers_.back().size() + bytes.size());
      else
        buffers_.emplace_back(staging_.data() + staging_.size(), bytes.size());
      staging_.append(bytes);
      lastStaged = true;
    }
    sliceEnd_ = end;
  }

  // Drops the first `n` bytes of buffers_, which the socket has taken.
  void Consume(std::size_t n) {
    std::size_t whole = 0;
    while (whole < buffers_.size() && n >= buffers_[whole].size()) n -= buffers_[whole++].size();
    buffers_.erase(buffers_.begin(), buffers_.begin() + static_cast<std::ptrdiff_t>(whole));
    if (n > 0) buffers_.front() += n;
  }

  void SliceWritten() {
    for (std::size_t i = batchAt_; i < sliceEnd_; ++i) batch_[i] = Frame();  // the buffers go back now
    batchAt_ = sliceEnd_;
    buffers_.clear();
    Released(sliceBytes_);
  }

  void OnWritten(const asio::error_code& ec) {
    if (finished_) {
      for (std::size_t i = batchAt_; i < sliceEnd_; ++i) batch_[i] = Frame();
      batch_.clear();
      batchAt_ = 0;
      buffers_.clear();
      return;
    }
    SliceWritten();
    if (ec) {
      Finish();
      return;
    }
    WriteNext();
  }

  void Released(std::size_t bytes) {
    std::vector<std::weak_ptr<Connection>> wake;
    {
      std::lock_guard lock(queueMutex_);
      queuedBytes_ -= std::min(queuedBytes_, bytes);
      ReleaseLocked();
      if (!waiters_.Empty() && queuedBytes_ <= limits_.pauseQueuedBytes / 2) wake = waiters_.Take();
    }
    for (const auto& w : wake) Unblock(w);
    WakeBudgetWaiters(limits_.budget.get());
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
    readBuffer_.reset();
    assembler_ = FrameAssembler(assembler_.MaxMessageSize());  // a message cut short keeps nothing
    std::vector<std::weak_ptr<Connection>> wake;
    {
      std::lock_guard lock(queueMutex_);
      std::vector<Frame>().swap(queue_);
      queuedBytes_ = 0;
      ReleaseLocked();
      wake = waiters_.Take();
    }
    writeSince_ = 0;
    partialSince_ = 0;
    for (const auto& w : wake) Unblock(w);
    WakeBudgetWaiters(limits_.budget.get());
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
  const Limits limits_;
  Handlers handlers_;

  // Strand only.
  std::unique_ptr<char[]> readBuffer_;
  std::size_t readSize_ = 0;
  int smallReads_ = 0;
  bool finished_ = false;
  bool closing_ = false;
  int blockers_ = 0;  // full queues and budgets this connection waits on
  std::vector<Frame> batch_;
  std::size_t batchAt_ = 0, sliceEnd_ = 0, sliceBytes_ = 0;
  std::vector<asio::const_buffer> buffers_;
  std::string staging_;

  // Read by the time-out sweep.
  std::atomic<std::int64_t> openedAt_{0};
  std::atomic<bool> introduced_{false};
  std::atomic<bool> paused_{false};
  std::atomic<std::int64_t> partialSince_{0};
  std::atomic<std::int64_t> writeSince_{0};

  std::atomic<bool> open_{true};
  std::atomic<bool> accepting_{true};
  std::mutex queueMutex_;  // queue_, queuedBytes_, reserved_, writing_, waiters_
  std::vector<Frame> queue_;
  std::size_t queuedBytes_ = 0;
  std::size_t reserved_ = 0;  // of the server's budget
  bool writing_ = false;
  Waiters waiters_;  // senders held back by this queue
};

void Unblock(const std::weak_ptr<Connection>& waiter) {
  if (auto c = waiter.lock()) c->PostUnblocked();
}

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

// Open connections past this many are refused; the rest of the descriptors
// stay for the listeners, the event loop and the process itself.
int ConnectionLimit(int setting) {
  if (setting > 0) return setting;
  rlimit descriptors{};
  const long limit = getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY
                         ? -1
                         : static_cast<long>(descriptors.rlim_cur);
  if (limit <= 0) return 1 << 20;
  return static_cast<int>(std::max(8L, limit - std::min(64L, limit / 4)));
}

struct Listener {
  std::shared_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<asio::steady_timer> retry;
  std::chrono::milliseconds backOff{0};
  long refused = 0;
};

struct ServerRuntime {
  std::shared_ptr<asio::io_context> io = std::make_shared<asio::io_context>();
  asio::executor_work_guard<asio::io_context::executor_type> work{io->get_executor()};
  std::vector<Listener> listeners;
  std::vector<std::thread> threads;
  bool stopping = false;  // guarded by the server's lockObject_
  Limits limits;
  Timeouts timeouts;
  int maxConnections = 0;
  asio::steady_timer sweep{asio::make_strand(*io)};
  std::chrono::milliseconds sweepPeriod{1000};
  // Heap given back to the system once a load has passed.
  // Connections since the last trim, counted as they come: a crowd that comes and goes
  // between two sweeps counts as well. Guarded by the server's lockObject_.
  std::size_t peakClientsSinceTrim = 0;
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

std::size_t Server::ConnectionCount() const {
  std::lock_guard lock(lockObject_);
  return allClients_.size();
}

std::size_t Server::QueuedBytes() const {
  std::lock_guard lock(lockObject_);
  return runtime_ && runtime_->limits.budget ? runtime_->limits.budget->reserved.load() : 0;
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
      detail::Listener listener;
      listener.retry = std::make_unique<asio::steady_timer>(acceptor->get_executor());
      listener.acceptor = std::move(acceptor);
      runtime->listeners.push_back(std::move(listener));
    }
  } catch (const std::exception&) {
    return false;  // the listeners opened so far close with the runtime
  }
  runtime->limits = {maxMessageSize, maxQueuedBytes, pauseQueuedBytes,
                     std::make_shared<detail::SendBudget>(sendBudget)};
  runtime->timeouts = {detail::Ticks(handshakeTimeout), detail::Ticks(messageTimeout),
                       detail::Ticks(sendTimeout)};
  runtime->maxConnections = detail::ConnectionLimit(maxConnections);
  std::chrono::milliseconds shortest{4000};
  for (auto t : {handshakeTimeout, messageTimeout, sendTimeout})
    if (t.count() > 0) shortest = std::min(shortest, t);
  runtime->sweepPeriod =
      std::clamp(shortest / 4, std::chrono::milliseconds(20), std::chrono::milliseconds(1000));

  {
    std::lock_guard lock(lockObject_);
    interfaceConnected_ = interfaces.front();
    localPort_ = boundPort;
    runtime_ = runtime;
  }
  isUp_ = true;
  for (std::size_t i = 0; i < runtime->listeners.size(); ++i) Accept(runtime, i);
  Sweep(runtime);
  int threads = threadCount;
  if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  for (int i = 0; i < threads; ++i) runtime->threads.emplace_back([runtime] { runtime->io->run(); });
  ServerStarted.Raise();
  return true;
}

void Server::Accept(const std::shared_ptr<detail::ServerRuntime>& runtime, std::size_t listener) {
  auto acceptor = runtime->listeners[listener].acceptor;
  acceptor->async_accept(
      asio::make_strand(*runtime->io),
      [this, runtime, acceptor, listener](const asio::error_code& ec, tcp::socket socket) {
        detail::Listener& state = runtime->listeners[listener];
        bool stopping;
        std::size_t open;
        {
          std::lock_guard lock(lockObject_);
          stopping = runtime->stopping;
          open = allClients_.size();
        }
        if (ec && (stopping || ec == asio::error::operation_aborted || !acceptor->is_open())) {
          asio::error_code ignored;
          acceptor->close(ignored);
          {
            std::lock_guard lock(lockObject_);
            if (runtime_ == runtime) isUp_ = false;
          }
          detail::Guarded([this] { ServerStopped.Raise(); });
          return;
        }
        if (ec) {
          // Out of descriptors or memory: wait for some to come free; the listener stays open.
          const bool exhausted = ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
                                 ec == asio::error::no_memory ||
                                 ec == std::errc::too_many_files_open_in_system;
          const auto pause = exhausted ? std::clamp(state.backOff * 2, std::chrono::milliseconds(50),
                                                    std::chrono::milliseconds(1000))
                                       : std::chrono::milliseconds(10);
          if (state.backOff.count() == 0)
            engine::Log::Warning("network: accepting a connection failed (" + ec.message() + "); retrying");
          state.backOff = pause;
          AcceptLater(runtime, listener, pause);
          return;
        }
        state.backOff = std::chrono::milliseconds(0);
        if (open >= static_cast<std::size_t>(runtime->maxConnections)) {
          if (state.refused++ % 1000 == 0)
            engine::Log::Warning("network: connection limit of " + std::to_string(runtime->maxConnections) +
                                 " reached; refusing newcomers");
          asio::error_code ignored;
          socket.close(ignored);
          Accept(runtime, listener);
          return;
        }
        state.refused = 0;
        detail::SetBufferSizes(socket, buffer);
        auto cData = std::make_shared<ClientData>();
        asio::error_code ignored;
        const auto remote = socket.remote_endpoint(ignored);
        cData->remoteAddress_ = remote.address().to_string() + ":" + std::to_string(remote.port());
        cData->connection_ =
            std::make_shared<detail::Connection>(runtime->io, std::move(socket), runtime->limits);
        Serve(runtime, std::move(cData));
        Accept(runtime, listener);
      });
}

void Server::AcceptLater(const std::shared_ptr<detail::ServerRuntime>& runtime, std::size_t listener,
                         std::chrono::milliseconds pause) {
  asio::steady_timer& timer = *runtime->listeners[listener].retry;
  timer.expires_after(pause);
  timer.async_wait([this, runtime, listener](const asio::error_code&) {
    // Stopped meanwhile: the accept fails at once and ends the loop.
    Accept(runtime, listener);
  });
}

void Server::Sweep(const std::shared_ptr<detail::ServerRuntime>& runtime) {
  runtime->sweep.expires_after(runtime->sweepPeriod);
  runtime->sweep.async_wait([this, runtime](const asio::error_code& ec) {
    std::vector<std::shared_ptr<ClientData>> clients;
    std::size_t peakClients;
    {
      std::lock_guard lock(lockObject_);
      if (ec || runtime->stopping) return;
      clients = allClients_;
      peakClients = runtime->peakClientsSinceTrim;
    }
    const std::int64_t now = detail::Now();
    for (const auto& client : clients) {
      if (const char* reason = client->connection_->Overdue(now, runtime->timeouts)) {
        engine::Log::Warning("network: closing " + client->RemoteAddress() + ": " + reason);
        client->connection_->Close(false);
      }
    }
    detail::SendBudget* budget = runtime->limits.budget.get();
    detail::Connection::WakeBudget(budget);
    // After a load, give the freed heap back.
    const std::size_t queued = budget->reserved.load();
    const bool loadPassed = budget->peak.load() >= 8u * 1024u * 1024u || budget->inputPeak.load() != 0 ||
                            peakClients >= clients.size() + 64;
    if (loadPassed && queued < 1024u * 1024u) {
      malloc_trim(0);
      budget->peak = queued;
      budget->inputPeak = 0;
      std::lock_guard lock(lockObject_);
      runtime->peakClientsSinceTrim = allClients_.size();
    }
    Sweep(runtime);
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
    runtime->peakClientsSinceTrim = std::max(runtime->peakClientsSinceTrim, allClients_.size());
  }
  detail::Connection::Handlers handlers;
  handlers.started = [this, cData] { ClientConnected.Raise(cData); };
  handlers.messages = [this, cData](std::span<const std::string_view> messages) {
    if (!MessagesReceived.Empty()) MessagesReceived.Raise(messages, cData);
    if (DataReceived.Empty()) return;
    for (const std::string_view message : messages) {
      const std::string text(message);
      detail::Guarded([&] { DataReceived.Raise(text, cData); });
    }
  };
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
  for (detail::Listener& listener : runtime->listeners) {
    auto acceptor = listener.acceptor;
    asio::steady_timer* retry = listener.retry.get();
    asio::post(acceptor->get_executor(), [acceptor, retry] {
      asio::error_code ignored;
      acceptor->close(ignored);
      retry->cancel();
    });
  }
  asio::post(runtime->sweep.get_executor(), [runtime] { runtime->sweep.cancel(); });
  for (const auto& client : clients) client->connection_->Close(true);
  runtime->work.reset();
  bool joined = true;
  for (std::thread& thread : runtime->threads) joined = detail::JoinOrDetach(thread) && joined;
  if (joined) detail::DrainAfterJoin(*runtime->io);
}

bool Server::SendData(std::string_view message, const std::shared_ptr<ClientData>& cData) {
  if (!cData || !cData->connection_) return false;
  return cData->connection_->Send(Frame::Encode(message));
}

bool Server::SendFrame(const Frame& frame, const std::shared_ptr<ClientData>& cData) {
  if (!cData || !cData->connection_) return false;
  return cData->connection_->Send(frame);
}

void Server::MarkIntroduced(const std::shared_ptr<ClientData>& cData) {
  if (cData && cData->connection_) cData->connection_->MarkIntroduced();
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
  // The server is the client's only peer: nothing to hold back, no budget to share.
  detail::Limits limits{maxMessageSize, maxQueuedBytes, maxQueuedBytes, nullptr};
  session->connection =
      std::make_shared<detail::Connection>(session->io, std::move(socket), std::move(limits));

  std::weak_ptr<detail::ClientSession> weak = session;
  detail::Connection::Handlers handlers;
  handlers.started = [this] { LANServerConnected.Raise(); };
  handlers.messages = [this](std::span<const std::string_view> messages) {
    for (const std::string_view message : messages) {
      const std::string text(message);
      detail::Guarded([&] { DataReceived.Raise(text); });
    }
  };
  handlers.finished = [this, weak] {
    auto s = weak.lock();
    if (!s || s->closeReported.exchange(true)) return;
    ConnectionClosed.Raise();
  };
  session->connection->Start(std::move(handlers));
  {
    // The session is published before its reader can raise the connected event, so a
    // subscriber that sends from it finds the connection; a send it makes waits on this lock.
    std::lock_guard lock(mutex_);
    session_ = session;
    // The thread keeps its session alive until it has run out of work.
    session->thread = std::thread([session] { session->io->run(); });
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
  return session && session->connection->Send(Frame::Encode(message));
}

bool Client::IsConnected() const {
  std::lock_guard lock(mutex_);
  return session_ && session_->connection->IsOpen();
}

}  // namespace tarnwick::shared::net
