#pragma once
// A network party of headless devices, each its own process (VARDO_PARTY_DEVICE), on this
// program's game server in the test's process at 127.0.0.1: the host creates the party with the
// world it chose, the others join it, and every device reports its game's hash each time the
// server names the next player.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/support/ChildProcess.h"
#include "../engine/support/Patience.h"
#include "net/server/VardoServer.h"
#include "WrittenFormRelay.h"
#include "party/Lines.h"

namespace party_devices {

using namespace std::chrono_literals;

// One device's process, its standard input and output as pipes.
class DeviceProcess {
 public:
  DeviceProcess(std::string name, const std::vector<std::string>& extra)
      : name_(std::move(name)), process_(Arguments(extra), Child::kInput | Child::kOutput) {}
  ~DeviceProcess() {
    process_.CloseInput();
    // A device that has not quit by now is stuck.
    int status = 0;
    if (!process_.EndsWithin(tarnwick::testing::Patient(2s), &status)) {
      process_.Signal(SIGKILL);
      return;
    }
    // A sanitizer's report at the end (a thread left unjoined, say) changes the exit code.
    if (!::testing::Test::HasFailure() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      ADD_FAILURE() << name_ << " ended with status " << status;
  }
  const std::string& name() const { return name_; }
  int fd() const { return process_.output(); }
  void Tell(const std::string& line) {
    const std::string text = line + "\n";
    if (write(process_.input(), text.data(), text.size()) < 0) ADD_FAILURE() << name_ << " does not listen";
  }
  // What has come in, line by line; false once the device has closed its output.
  bool Read() {
    char chunk[4096];
    const ssize_t n = read(process_.output(), chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
  std::optional<std::string> Take() { return TakeLine(buffer_); }

 private:
  using Child = tarnwick::testing::ChildProcess;
  static std::vector<std::string> Arguments(const std::vector<std::string>& extra) {
    std::vector<std::string> args{VARDO_PARTY_DEVICE};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  std::string name_;
  Child process_;
  std::string buffer_;
};

struct DeviceSpec {
  std::string name;
  int32_t userId = 0;
  std::string civ;
  std::vector<std::string> extra;  // the host's world and party
};

// The devices of one party and the server they play on.
class Party {
 public:
  // The first device hosts. `writtenForm`: the devices play through a party server of the written
  // protocol, which names no sender and checks nothing of what it relays.
  explicit Party(std::vector<DeviceSpec> specs, bool writtenForm = false)
      : specs_(std::move(specs)), writtenForm_(writtenForm) {
    folder_ = std::filesystem::temp_directory_path() /
              ("vardo-party-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    server_.Transport()->port = 0;
    server_.Transport()->bindAddresses = {"127.0.0.1"};
  }
  ~Party() {
    devices_.clear();
    relay_.Stop();
    server_.StopServer();
    if (!::testing::Test::HasFailure()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  tarnwick::shared::net::VardoServer& server() { return server_; }
  const WrittenFormRelay& relay() const { return relay_; }
  std::filesystem::path Folder(const std::string& device) const { return folder_ / device; }

  // Starts the server and the devices, and brings them into the party until it starts.
  bool Start() {
    if (!server_.StartServer()) return false;
    int port = server_.Transport()->LocalPort();
    if (writtenForm_) {
      if (!relay_.Start(port)) return false;
      port = relay_.port();
    }
    for (size_t i = 0; i < specs_.size(); ++i) {
      const DeviceSpec& s = specs_[i];
      std::vector<std::string> args{"--user",   std::to_string(s.userId), "--name", s.name, "--civ", s.civ,
                                    "--folder", Folder(s.name).string()};
      if (i == 0) args.push_back("--host");
      args.insert(args.end(), s.extra.begin(), s.extra.end());
      devices_.push_back(std::make_unique<DeviceProcess>(s.name, args));
    }
    for (auto& d : devices_) {
      if (!Expect(*d, "ready")) return false;
      d->Tell("port " + std::to_string(port));
    }
    if (!Expect(*devices_[0], "created")) return false;
    for (size_t i = 1; i < devices_.size(); ++i) {
      devices_[i]->Tell("join");
      if (!Expect(*devices_[i], "joined")) return false;
    }
    devices_[0]->Tell("start");
    return true;
  }

  void Tell(size_t device, const std::string& line) { devices_[device]->Tell(line); }

  // Lines from every device until each has said `last` (or failed); false at the deadline.
  bool Collect(const std::string& last, std::chrono::seconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    std::vector<bool> finished(devices_.size(), false);
    while (std::count(finished.begin(), finished.end(), true) < static_cast<long>(devices_.size())) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::vector<pollfd> fds;
      for (auto& d : devices_) fds.push_back({d->fd(), POLLIN, 0});
      if (poll(fds.data(), fds.size(), 100) <= 0) continue;
      for (size_t i = 0; i < devices_.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        if (!devices_[i]->Read()) {
          if (!finished[i]) ADD_FAILURE() << devices_[i]->name() << " ended early";
          finished[i] = true;
          continue;
        }
        while (auto line = devices_[i]->Take()) {
          Heard(i, *line);
          if (line->rfind(last, 0) == 0 || line->rfind("fail ", 0) == 0) finished[i] = true;
        }
        // A named turn every device has reported goes on.
        for (const auto& [seq, reports] : turns_)
          if (seq > released_ &&
              std::none_of(reports.begin(), reports.end(), [](const auto& r) { return r.empty(); })) {
            released_ = seq;
            for (auto& d : devices_) d->Tell("go " + std::to_string(seq));
          }
      }
    }
    return true;
  }

  // Every device's reports, by order of the named turns: "round named hash".
  const std::map<int, std::vector<std::string>>& turns() const { return turns_; }
  const std::vector<std::string>& worlds() const { return worlds_; }
  const std::vector<std::string>& failures() const { return failures_; }
  // What a device heard by the end: fights, spy results, and the changes of others it refused.
  struct Done {
    int fights = 0, spyResults = 0, refused = 0, misshapen = 0;
  };
  Done DoneOf(size_t device) const {
    return device < done_.size() && done_[device] ? *done_[device] : Done{-1, -1, -1, -1};
  }
  std::vector<std::string> Heard(size_t device) const { return heard_.at(device); }

  // Where two devices' games first part, as the text of the saved game they hold.
  std::string FirstDifference(int seq, size_t a, size_t b) const {
    auto lines = [&](size_t d) {
      std::ifstream in(Folder(devices_[d]->name()) / ("state-" + std::to_string(seq) + ".txt"));
      std::vector<std::string> out;
      for (std::string line; std::getline(in, line);) out.push_back(line);
      return out;
    };
    const auto x = lines(a), y = lines(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
      const std::string l = i < x.size() ? x[i] : "(none)", r = i < y.size() ? y[i] : "(none)";
      if (l != r)
        return "line " + std::to_string(i + 1) + "\n  " + devices_[a]->name() + ": " + l.substr(0, 300) +
               "\n  " + devices_[b]->name() + ": " + r.substr(0, 300);
    }
    return "the same saved game (the hexes differ)";
  }

  // Each named turn's hash is the same on the devices given, by index; the reason otherwise.
  ::testing::AssertionResult SameGames(const std::vector<size_t>& honest, int fromSeq = 1) const {
    for (const auto& [seq, reports] : turns_) {
      if (seq < fromSeq) continue;
      for (size_t d : honest) {
        if (d >= reports.size() || reports[d].empty())
          return ::testing::AssertionFailure() << devices_[d]->name() << " did not report turn " << seq;
        if (reports[d] != reports[honest.front()])
          return ::testing::AssertionFailure()
                 << "named turn " << seq << ": " << devices_[honest.front()]->name() << " "
                 << reports[honest.front()] << ", " << devices_[d]->name() << " " << reports[d] << "\n"
                 << FirstDifference(seq, honest.front(), d);
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  bool Expect(DeviceProcess& d, const std::string& wanted) {
    const auto end = std::chrono::steady_clock::now() + tarnwick::testing::Patient(60s);
    while (std::chrono::steady_clock::now() < end) {
      while (auto line = d.Take()) {
        if (*line == wanted) return true;
        if (line->rfind("fail ", 0) == 0) {
          ADD_FAILURE() << *line;
          return false;
        }
      }
      pollfd p{d.fd(), POLLIN, 0};
      if (poll(&p, 1, 100) > 0 && !d.Read()) break;
    }
    ADD_FAILURE() << d.name() << " never said " << wanted;
    return false;
  }

  void Heard(size_t device, const std::string& line) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    heard_[device].push_back(line);
    if (what == "turn") {
      int seq = 0;
      std::string round, named, hash;
      in >> seq >> round >> named >> hash;
      auto& reports = turns_[seq];
      reports.resize(devices_.size());
      reports[device] = round + " " + named + " " + hash;
    } else if (what == "world") {
      worlds_.resize(devices_.size());
      worlds_[device] = line.substr(std::string("world ").size());
    } else if (what == "done") {
      done_.resize(devices_.size());
      done_[device].emplace();
      in >> done_[device]->fights >> done_[device]->spyResults >> done_[device]->refused >>
          done_[device]->misshapen;
    } else if (what == "fail") {
      failures_.push_back(line);
    }
  }

  std::vector<DeviceSpec> specs_;
  bool writtenForm_ = false;
  std::filesystem::path folder_;
  tarnwick::shared::net::VardoServer server_;
  WrittenFormRelay relay_;  // declared after the server: stopped before it
  std::vector<std::unique_ptr<DeviceProcess>> devices_;
  std::map<int, std::vector<std::string>> turns_;
  std::vector<std::string> worlds_;
  std::vector<std::string> failures_;
  std::map<size_t, std::vector<std::string>> heard_;
  int released_ = 0;
  std::vector<std::optional<Done>> done_;
};

}  // namespace party_devices
