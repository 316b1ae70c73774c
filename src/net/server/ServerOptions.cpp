#include "net/server/ServerOptions.h"

#include <asio/ip/address_v4.hpp>

#include "net/XmlText.h"

namespace tarnwick::shared::net {

namespace {

ParsedServerOptions Fail(std::string error) { return {std::nullopt, std::move(error)}; }

std::optional<int> Port(const std::string& text) {
  try {
    const int port = xml::ParseInt(text, "port");
    if (port >= 0 && port <= 65535) return port;
  } catch (const FormatError&) {
  }
  return std::nullopt;
}

}  // namespace

ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    if (name == "--version") {
      options.showVersion = true;
    } else if (name == "--help" || name == "-h") {
      options.showHelp = true;
    } else if (name == "--port") {
      const std::optional<std::string> text = takeValue();
      const std::optional<int> port = text ? Port(*text) : std::nullopt;
      if (!port) return Fail("--port needs a number from 0 to 65535");
      options.port = *port;
    } else if (name == "--bind") {
      const std::optional<std::string> text = takeValue();
      asio::error_code ec;
      if (!text || (asio::ip::make_address_v4(*text, ec), ec)) return Fail("--bind needs an IPv4 address");
      options.bindAddresses.push_back(*text);
    } else {
      return Fail("unknown option " + args[i]);
    }
  }
  return {options, {}};
}

const char* ServerUsage() {
  return "usage: vardo-server [--port N] [--bind ADDRESS]... [--version]\n"
         "  --port N        listen on port N (default 43495; 0 picks a free port)\n"
         "  --bind ADDRESS  listen on this IPv4 address only (repeatable; default: every usable interface)\n";
}

}  // namespace tarnwick::shared::net
