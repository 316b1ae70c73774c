#pragma once
// The lobby's view of this device's game server: the real server on its transport, installed
// for the whole process.
#include <functional>
#include <optional>
#include <string>

#include "menu/Lobby.h"

namespace tarnwick::shared::net {
class VardoServer;
}

namespace tarnwick::vardo::app {

class LanServerHost : public shared::ui::ILanServer {
 public:
  explicit LanServerHost(shared::net::VardoServer& server) : server_(server) {}
  bool Start(std::function<void()> started) override;
  void Stop() override;
  std::optional<std::string> Address() const override;
  int Port() const override;
  bool Running() const override { return running_; }

 private:
  shared::net::VardoServer& server_;
  bool running_ = false;
};

// Makes the process's server the one the lobby hosts with, and the one that stops when the
// program or the party ends.
void InstallLanServer();

}  // namespace tarnwick::vardo::app
