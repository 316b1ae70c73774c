/*
 * Carries out an HTTP request and follows its redirects by hand, one new client for each hop.
 * HttpExchange works on a copy of the request, which every redirect rewrites: the address always,
 * the method, body and credential headers when the rules call for it. SplitUrl cuts each address
 * into the origin the client connects to and the target it asks for, and refuses what is neither
 * http nor https. The loop ends with a final reply, an error text or too many hops.
 */
#include "online/HttpCall.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace tarnwick::online {
namespace {

constexpr int kMaxRedirects = 10;

struct Url {
  std::string origin;  // scheme://host[:port]
  std::string target;  // /path?query
};

std::optional<Url> SplitUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  const std::string name = url.substr(0, scheme);
  if (name != "http" && name != "https") return std::nullopt;
  const size_t slash = url.find('/', scheme + 3);
  Url parts;
  parts.origin = url.substr(0, slash);
  parts.target = slash == std::string::npos ? "/" : url.substr(slash);
  if (parts.origin.size() <= scheme + 3) return std::nullopt;
  return parts;
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

// Works byte by byte, so a UTF-8 character becomes several escapes: the bytes C3 A9 give "%C3%A9".
// A space becomes "%20", not "+".
std::string EscapeDataString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

HttpReply HttpExchange(const HttpRequest& request) {
  HttpReply reply;
  HttpRequest current = request;
  // Counts from 0 to 10 inclusive: the first request and up to ten redirects, eleven requests at
  // most.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    const auto url = SplitUrl(current.url);
    if (!url) {
      reply.error = "the address is not an http or https address";
      return reply;
    }
    httplib::Client client(url->origin);
    if (!client.is_valid()) {
      reply.error = "the address cannot be used";
      return reply;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(current.timeout);
    // The part below a whole second, as the client takes seconds and microseconds apart: 1500 ms
    // gives 1 s and 500000 microseconds.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(current.timeout - seconds);
    client.set_connection_timeout(seconds.count(), micros.count());
    client.set_read_timeout(seconds.count(), micros.count());
    client.set_write_timeout(seconds.count(), micros.count());
    client.set_keep_alive(false);
    // Redirects must come back to this loop. If the client followed them itself, the credential
    // headers could not be removed first.
    client.set_follow_location(false);
    // The paths come escaped already.
    client.set_url_encode(false);

    httplib::Request req;
    req.method = current.method;
    req.path = url->target;
    for (const auto& [name, value] : current.headers) req.headers.emplace(name, value);
    req.body = current.body;
    auto result = client.send(req);
    if (!result) {
      reply.error = httplib::to_string(result.error());
      return reply;
    }
    // A redirect status without a Location header has nowhere to go and is returned as the final
    // reply. Error statuses such as 404 also count as replied.
    if (!IsRedirect(result->status) || !result->has_header("Location")) {
      reply.replied = true;
      reply.status = result->status;
      reply.body = std::move(result->body);
      return reply;
    }
    std::string location = result->get_header_value("Location");
    if (!location.empty() && location.front() == '/') location = url->origin + location;
    const auto next = SplitUrl(location);
    if (!next) {
      reply.error = "a redirection leads to an unusable address";
      return reply;
    }
    // Compares scheme, host and port as text without regard to case. Headers removed here stay
    // removed for the later hops, even if one leads back to the first origin.
    if (Lower(next->origin) != Lower(url->origin))
      std::erase_if(current.headers, [&](const auto& header) {
        return std::any_of(current.credentialHeaders.begin(), current.credentialHeaders.end(),
                           [&](const std::string& name) { return Lower(name) == Lower(header.first); });
      });
    // As browsers do: 303, and 301/302 after a POST, go on as a GET without a body.
    if (result->status == 303 ||
        ((result->status == 301 || result->status == 302) && current.method == "POST")) {
      // Other redirects, such as 307 and 308, keep method and body, so a POST is sent again in
      // full.
      current.method = "GET";
      current.body.clear();
    }
    current.url = location;
  }
  reply.error = "too many redirections";
  return reply;
}

}  // namespace tarnwick::online
