/*
 * Starts and stops the process's one LAN server, reports its address and port, and registers it
 * for the interface and the main thread dispatcher.
 */
#include "app/LanServer.h"

#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/server/VardoServer.h"

namespace tarnwick::vardo::app {

bool LanServerHost::Start(std::function<void()> started) {
  running_ = true;
  server_.ResetEvents();
  // Subscribed after the reset, which would drop it, and before the start, which may raise the
  // event.
  if (started) server_.ServerStarted.Subscribe(std::move(started));
  if (server_.StartServer()) return true;
  // A server that did not start is not this device's: the next party starts one again.
  running_ = false;
  return false;
}

void LanServerHost::Stop() {
  server_.ResetEvents();
  server_.StopServer();
  running_ = false;
}

std::optional<std::string> LanServerHost::Address() const {
  const auto preferred = server_.InterfaceConnected();
  if (!preferred) return std::nullopt;
  return preferred->ipAddress;
}

int LanServerHost::Port() const {
  auto* transport = server_.Transport();
  // Zero stands for no transport.
  return transport ? transport->LocalPort() : 0;
}

void InstallLanServer() {
  // Static, so the pointer and the callback below stay valid; a stopServer already set is kept.
  static LanServerHost host(shared::net::VardoServer::Instance());
  shared::ui::ILanServer::instance = &host;
  auto& network = shared::utils::MainThreadDispatcher::network;
  if (!network.stopServer)
    network.stopServer = [] {
      if (host.Running()) host.Stop();
    };
}

}  // namespace tarnwick::vardo::app
