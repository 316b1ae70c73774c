// The server program (vardo-server) under hostile input: ten rounds, each of more than
// 100 MB of garbage sent over loopback by several connections at once (random bytes cut
// into messages of every size, commands with random bodies, and one message past the size
// limit), after which every connection closes. The program's resident memory is read after
// each round, once it has had a moment to tidy up: round 10 should stay within 20 % of round 1.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"

namespace {

constexpr int kRounds = 10;
constexpr int kConnections = 6;
constexpr std::size_t kBytesPerConnection = 24u * 1024u * 1024u;  // 144 MB a round
constexpr std::size_t kPastTheLimit = 40u * 1024u * 1024u;        // the limit is 32 MiB

// Resident figures of a running process, from /proc.
double StatusMb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
  return 0;
}

int Dial(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Closes the sending side and waits until the program has closed its side too.
void Hang(int fd) {
  shutdown(fd, SHUT_WR);
  char sink[4096];
  while (recv(fd, sink, sizeof sink, 0) > 0) {
  }
  close(fd);
}

// Garbage: messages of every size from a byte to several megabytes, random bytes or a
// command around them, each ended by the zero byte. The bytes sent; the program may close.
std::size_t SendGarbage(int port, std::size_t total, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<char> block(1 << 20);
  for (char& c : block) c = static_cast<char>(1 + random() % 255);
  std::size_t sent = 0;
  while (sent < total) {
    const int fd = Dial(port);
    if (fd < 0) return sent;
    bool open = true;
    while (open && sent < total) {
      // Sizes spread evenly over their logarithm: mostly small, some of megabytes.
      const auto size = static_cast<std::size_t>(std::exp2(std::uniform_real_distribution<double>(0, 23)(random)));
      std::string head;
      if (random() % 3 == 0) head = "<C" + std::to_string(10 + random() % 35) + ">";
      open = SendAll(fd, head.data(), head.size());
      for (std::size_t left = size; open && left > 0;) {
        const std::size_t at = random() % (block.size() / 2);
        const std::size_t n = std::min(left, block.size() - at);
        open = SendAll(fd, block.data() + at, n);
        left -= n;
      }
      const char end = 0;
      open = open && SendAll(fd, &end, 1);
      sent += head.size() + size + 1;
    }
    Hang(fd);
  }
  return sent;
}

// One message longer than the program takes: it is cut off and the connection closed.
std::size_t SendPastTheLimit(int port, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<char> block(1 << 20);
  for (char& c : block) c = static_cast<char>(1 + random() % 255);
  const int fd = Dial(port);
  if (fd < 0) return 0;
  std::size_t sent = 0;
  while (sent < kPastTheLimit && SendAll(fd, block.data(), block.size())) sent += block.size();
  Hang(fd);
  return sent;
}

void HostileRounds(benchmark::State& state) {
  for (auto _ : state) {
    tarnwick::shared::net::testing::ServerProcess program;
    const int port = program.port();
    if (port == 0) {
      state.SkipWithError("the server program did not start");
      return;
    }
    std::vector<double> resident;
    std::size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
      std::atomic<std::size_t> sent{0};
      std::vector<std::thread> senders;
      for (int c = 0; c < kConnections; ++c)
        senders.emplace_back([&, c] {
          sent += SendGarbage(port, kBytesPerConnection, static_cast<unsigned>(round * 100 + c));
        });
      senders.emplace_back([&] { sent += SendPastTheLimit(port, static_cast<unsigned>(round)); });
      for (std::thread& t : senders) t.join();
      bytes += sent;
      // The program tidies up on its own clock (about once a second).
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      resident.push_back(StatusMb(program.pid(), "VmRSS:"));
      // Heap and stacks apart: code pages once run stay resident.
      std::fprintf(stderr, "round %2d: %.0f MB sent, %.1f MB resident, %.1f MB of it heap and stacks\n",
                   round + 1, static_cast<double>(sent) / (1024.0 * 1024.0), resident.back(),
                   StatusMb(program.pid(), "RssAnon:"));
      state.counters["round" + std::to_string(round + 1) + "_MB"] = resident.back();
      state.counters["round" + std::to_string(round + 1) + "_sent_MB"] =
          static_cast<double>(sent) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = StatusMb(program.pid(), "VmHWM:");
    state.counters["round10_over_round1"] = resident.back() / resident.front();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    if (resident.back() > 1.2 * resident.front())
      state.SkipWithError("resident memory after round 10 is more than 20 % above round 1");
  }
}

BENCHMARK(HostileRounds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
