#pragma once
// One HTTP exchange of the online clients: time-outs, no keep-alive, and redirects that never
// carry credentials to another host.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::online {

struct HttpRequest {
  std::string method = "GET";
  // Absolute, with its scheme: "https://host[:port]/path?query" (plain "http://" for tests).
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Headers that carry credentials: dropped when a redirect leads to another scheme, host or port.
  std::vector<std::string> credentialHeaders;
  // For connecting and for the start of the reply, and for each read or write of a body.
  std::chrono::milliseconds timeout{15000};
};

struct HttpReply {
  // False when no reply came (bad address, refused, time-out, failure while sending).
  bool replied = false;
  int status = 0;
  std::string body;
  // Why no reply came; holds no header or URL.
  std::string error;
};

HttpReply HttpExchange(const HttpRequest& request);

// Percent-encodes everything but letters, digits and "-._~", as a path segment or a query value.
std::string EscapeDataString(std::string_view text);

}  // namespace tarnwick::online
