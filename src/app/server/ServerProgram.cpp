/*
 * Runs the server process from argument parsing to exit. The calling thread blocks the stop
 * signals, applies the parsed options to the transport, starts the server and then sleeps in
 * sigwait until SIGINT or SIGTERM arrives, when it stops the server and returns. Because the
 * signals are taken synchronously, shutdown is ordinary code and not a signal handler. The result
 * is 0 for a stop, help or version, 1 when listening fails and 2 for refused arguments.
 */
#include "app/server/ServerProgram.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <pthread.h>

#include "net/server/ServerOptions.h"
#include "net/server/VardoServer.h"
#include "vardo/version.h"

namespace tarnwick::vardo::app {

namespace net = shared::net;

int RunVardoServer(int argc, char** argv) {
  const net::ParsedServerOptions parsed =
      net::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::fprintf(stderr, "vardo-server: %s\n%s", parsed.error.c_str(), net::ServerUsage());
    return 2;
  }
  const net::ServerOptions& options = *parsed.options;
  if (options.showVersion) {
    std::printf("Vardo server %s\n", kVersion);
    return 0;
  }
  if (options.showHelp) {
    std::printf("%s", net::ServerUsage());
    return 0;
  }

  // Block the stop signals before any thread starts, so that every transport
  // thread inherits the mask and only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A write to a connection the peer has closed raises SIGPIPE, which by default ends the process;
  // ignored, the write fails with an error instead.
  std::signal(SIGPIPE, SIG_IGN);

  // Every connection takes a descriptor: take all the system allows.
  net::RaiseDescriptorLimit();
  net::KeepFreedHeap();

  net::VardoServer server;
  net::Server& transport = *server.Transport();
  transport.port = options.port;
  transport.bindAddresses = options.bindAddresses;
  transport.maxConnections = options.maxConnections;
  transport.handshakeTimeout = std::chrono::seconds(options.handshakeTimeout);
  transport.messageTimeout = std::chrono::seconds(options.messageTimeout);
  // Subscribed before the start, so that the first connection is logged too.
  transport.ClientConnected.Subscribe([](const std::shared_ptr<net::ClientData>& c) {
    std::fprintf(stderr, "vardo-server: connection from %s\n", c->RemoteAddress().c_str());
  });
  transport.ClientDisconnected.Subscribe([](const std::shared_ptr<net::ClientData>& c) {
    std::fprintf(stderr, "vardo-server: %s closed\n", c->RemoteAddress().c_str());
  });

  if (!server.StartServer()) {
    std::fprintf(stderr,
                 "vardo-server: cannot listen (no usable interface, or the address or port is taken)\n");
    return 1;
  }
  const auto address = server.InterfaceConnected();
  std::fprintf(stderr, "vardo-server %s listening on %s:%d\n", kVersion,
               address ? address->ipAddress.c_str() : "?", transport.LocalPort());
  std::fflush(stderr);

  int signal = 0;
  // Waits here for as long as the server runs; signal receives the number, 2 for SIGINT or 15 for
  // SIGTERM.
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "vardo-server: stopping on signal %d\n", signal);
  server.StopServer();
  std::fprintf(stderr, "vardo-server: stopped\n");
  return 0;
}

}  // namespace tarnwick::vardo::app
