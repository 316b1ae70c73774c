#pragma once

// Command line of the standalone server program.

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::shared::net {

struct ServerOptions {
  int port = 43495;
  // Empty: every usable interface.
  std::vector<std::string> bindAddresses;
  // Open connections at most; 0: from the descriptor limit.
  int maxConnections = 0;
  // Seconds a connection may take to introduce itself, and to finish a message.
  int handshakeTimeout = 30;
  int messageTimeout = 120;
  bool showVersion = false;
  bool showHelp = false;
};

// The options, or the reason they cannot be used.
struct ParsedServerOptions {
  std::optional<ServerOptions> options;
  std::string error;
};

// Accepts --port N (0 picks a free port), --bind ADDRESS (repeatable),
// --max-connections N, --handshake-timeout S, --message-timeout S (each also
// as --name=value), --version and --help.
ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args);

const char* ServerUsage();

}  // namespace tarnwick::shared::net
