/*
 * Turns the command line of the server program into a ServerOptions, or into one error text. The
 * arguments are walked once from left to right, and the first bad one ends the parse with no
 * options returned. Each name is split from an attached value first, and options that need a value
 * fetch it through takeValue.
 */
#include "net/server/ServerOptions.h"

#include <asio/ip/address_v4.hpp>

#include "net/XmlText.h"

namespace tarnwick::shared::net {

namespace {

ParsedServerOptions Fail(std::string error) { return {std::nullopt, std::move(error)}; }

// Bounds are inclusive, and text that is no integer gives the same empty result as a number out of
// range.
std::optional<int> Number(const std::string& text, int low, int high) {
  const std::optional<int> value = xml::TryParseInt(text);
  return value && *value >= low && *value <= high ? value : std::nullopt;
}

}  // namespace

ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first equals sign: "--port=5000" becomes the name "--port" and the value
    // "5000". "--bind=" yields an empty value, which still counts as given, so the next argument
    // is not taken.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      // Moves the loop's own index, so the argument used as a value is not read again as an
      // option. With "--port --help", "--help" becomes the port's text and fails as a number.
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    if (name == "--version") {
      options.showVersion = true;
    } else if (name == "--help" || name == "-h") {
      options.showHelp = true;
    } else if (name == "--port") {
      const std::optional<std::string> text = takeValue();
      const std::optional<int> port = text ? Number(*text, 0, 65535) : std::nullopt;
      if (!port) return Fail("--port needs a number from 0 to 65535");
      options.port = *port;
    } else if (name == "--max-connections" || name == "--handshake-timeout" || name == "--message-timeout") {
      const std::optional<std::string> text = takeValue();
      // Zero is refused here, so a maxConnections of 0 can only be the default.
      const std::optional<int> number = text ? Number(*text, 1, 1000000) : std::nullopt;
      if (!number) return Fail(name + " needs a number from 1 to 1000000");
      (name == "--max-connections"     ? options.maxConnections
       : name == "--handshake-timeout" ? options.handshakeTimeout
                                       : options.messageTimeout) = *number;
    } else if (name == "--bind") {
      const std::optional<std::string> text = takeValue();
      asio::error_code ec;
      // The comma expression makes the call fill ec first and then tests ec; a missing value is
      // caught before the call.
      if (!text || (asio::ip::make_address_v4(*text, ec), ec)) return Fail("--bind needs an IPv4 address");
      options.bindAddresses.push_back(*text);
    } else {
      // No value has been taken on this path, so args[i] is still the whole argument, with any
      // "=value" part.
      return Fail("unknown option " + args[i]);
    }
  }
  // Reached only when every argument was accepted; showVersion and showHelp do not end the parse
  // early.
  return {options, {}};
}

const char* ServerUsage() {
  return "usage: vardo-server [--port N] [--bind ADDRESS]... [--max-connections N] [--handshake-timeout S]\n"
         "                    [--message-timeout S] [--version]\n"
         "  --port N        listen on port N (default 43495; 0 picks a free port)\n"
         "  --bind ADDRESS  listen on this IPv4 address only (repeatable; default: every usable interface)\n"
         "  --max-connections N    refuse connections past N (default: from the open-file limit)\n"
         "  --handshake-timeout S  close a connection that has not introduced itself after S seconds (30)\n"
         "  --message-timeout S    close a connection that takes S seconds over one message (120)\n";
}

}  // namespace tarnwick::shared::net
