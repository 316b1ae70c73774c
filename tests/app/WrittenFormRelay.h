#pragma once
// A party server of the written protocol only, in front of this program's server: the in-game
// relays (C10 to C18, C26, C29, C30, C43, C44) go from one device to the others exactly as the
// protocol lays them out, the command's children under the server message's code and nothing
// more: no sender named, no acting player checked, no record read. Everything else (the lobby,
// the turns, propositions, notifications) goes on to the server behind it, and what comes back
// is passed on as it came. Loopback only; it stops with its owner.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/server/Protocol.h"

namespace party_devices {

class WrittenFormRelay {
 public:
  WrittenFormRelay() = default;
  WrittenFormRelay(const WrittenFormRelay&) = delete;
  WrittenFormRelay& operator=(const WrittenFormRelay&) = delete;
  ~WrittenFormRelay() { Stop(); }

  // Listens on a port of its own and relays to the server at `serverPort`.
  bool Start(int serverPort) {
    serverPort_ = serverPort;
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return false;
    sockaddr_in at = Loopback(0);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener_, 8) != 0)
      return false;
    socklen_t size = sizeof at;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (Link& l : links_) Drop(l);
    links_.clear();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }
  int port() const { return port_; }
  // How many relays it passed between the devices itself.
  int relayed() const { return relayed_; }

 private:
  struct Link {
    int device = -1, server = -1;
    std::string fromDevice, fromServer;  // bytes of a frame not yet whole
  };

  static sockaddr_in Loopback(int port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return at;
  }
  static void SendFrame(int fd, const std::string& text) {
    std::string bytes = text;
    bytes.push_back('\0');
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  // The server message the written protocol makes of a relayed command, or nothing when the
  // command is not one of its plain relays.
  static std::string Relay(std::string_view frame, bool& reply) {
    static const std::set<std::string, std::less<>> relays = {"C10", "C12", "C13", "C14", "C15", "C16", "C17",
                                                             "C18", "C26", "C29", "C30", "C43", "C44"};
    pugi::xml_document doc;
    if (!tarnwick::shared::net::ParseMessage(frame, doc)) return {};
    const pugi::xml_node root = doc.document_element();
    const std::string code = root.name();
    if (!relays.contains(code)) return {};
    reply = code != "C10" && code != "C43" && code != "C44";
    const std::string relayed = "S" + code.substr(1);
    const pugi::xml_attribute lastOwner = root.attribute("LastOwner");
    if (code == "C16" && lastOwner)
      return "<S16 LastOwner=\"" + std::string(lastOwner.value()) + "\" >" +
             tarnwick::shared::net::ChildrenMarkup(root) + "</S16>";
    return tarnwick::shared::net::CopyChildren(relayed, root);
  }

  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Link& l : links_) {
        fds.push_back({l.device, POLLIN, 0});
        fds.push_back({l.server, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN) Accept();
      for (size_t i = 0; i < links_.size() && 1 + 2 * i + 1 < fds.size(); ++i) {
        if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP)) FromDevice(i);
        if (fds[2 + 2 * i].revents & (POLLIN | POLLHUP)) FromServer(i);
      }
    }
  }
  void Accept() {
    const int device = accept(listener_, nullptr, nullptr);
    if (device < 0) return;
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = Loopback(serverPort_);
    if (connect(server, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      close(device);
      close(server);
      return;
    }
    links_.push_back({device, server, {}, {}});
  }
  // Whole frames read from `fd` into `buffer`; empty at the end of the stream.
  static std::vector<std::string> Frames(int fd, std::string& buffer, bool& open) {
    char chunk[65536];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    open = n > 0;
    if (n > 0) buffer.append(chunk, static_cast<size_t>(n));
    std::vector<std::string> frames;
    for (size_t end; (end = buffer.find('\0')) != std::string::npos;) {
      frames.push_back(buffer.substr(0, end));
      buffer.erase(0, end + 1);
    }
    return frames;
  }
  void FromDevice(size_t i) {
    bool open = true;
    for (const std::string& frame : Frames(links_[i].device, links_[i].fromDevice, open)) {
      bool reply = false;
      const std::string relayed = Relay(frame, reply);
      if (relayed.empty()) {
        if (links_[i].server >= 0) SendFrame(links_[i].server, frame);
        continue;
      }
      // To every other member: each device is one human's.
      for (size_t j = 0; j < links_.size(); ++j)
        if (j != i && links_[j].device >= 0) SendFrame(links_[j].device, relayed);
      ++relayed_;
      if (reply) SendFrame(links_[i].device, tarnwick::shared::net::OkReply(frame.substr(1, 3)));
    }
    if (!open) Drop(links_[i]);
  }
  void FromServer(size_t i) {
    bool open = true;
    for (const std::string& frame : Frames(links_[i].server, links_[i].fromServer, open))
      if (links_[i].device >= 0) SendFrame(links_[i].device, frame);
    if (!open) Drop(links_[i]);
  }
  // A closed side ends the link; poll skips it from then on.
  static void Drop(Link& l) {
    if (l.device >= 0) close(l.device);
    if (l.server >= 0) close(l.server);
    l.device = l.server = -1;
  }

  int serverPort_ = 0;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> relayed_{0};
  std::thread thread_;
  std::vector<Link> links_;
};

}  // namespace party_devices
