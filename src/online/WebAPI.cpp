/*
 * Sends one HTTP or HTTPS request and turns its outcome, failures included, into a WebExchange.
 * Exchange splits the address, settles the body once, then loops: each hop makes a new httplib
 * client and ends either in a further address from Follow or in the final result. Verb, content
 * type, body and headers live outside that loop, because a redirection may change them for later
 * hops. The other public functions stand alone: they escape values, build a login header, or read
 * the text of a reply.
 */
#include "online/WebAPI.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/Text.h"

namespace tarnwick::shared::net {

namespace {

constexpr int kMaxRedirections = 10;

using engine::SameTextIgnoringCase;

// "scheme://host[:port]" and the rest of the address ("/path?query"), without its fragment.
struct Address {
  std::string origin;
  std::string target;
};

// The target starts with a slash even when the address has no path: a rest of ?x=1#top becomes
// /?x=1. A scheme other than http or https, or an empty host, gives nothing.
std::optional<Address> SplitUrl(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = url.substr(0, schemeEnd);
  if (!SameTextIgnoringCase(scheme, "http") && !SameTextIgnoringCase(scheme, "https")) return std::nullopt;
  const size_t hostStart = schemeEnd + 3;
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = url.size();
  if (hostEnd == hostStart) return std::nullopt;
  Address a;
  a.origin = std::string(url.substr(0, hostEnd));
  std::transform(a.origin.begin(), a.origin.begin() + static_cast<std::ptrdiff_t>(schemeEnd),
                 a.origin.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string_view rest = url.substr(hostEnd);
  rest = rest.substr(0, rest.find('#'));
  a.target = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
  return a;
}

// The address a redirection leads to, from the current one and its Location.
std::optional<Address> Follow(const Address& from, const std::string& location) {
  if (location.find("://") != std::string::npos) return SplitUrl(location);
  // A Location that starts with two slashes names a host but no scheme, so the current scheme and
  // its colon are put in front before splitting.
  if (location.rfind("//", 0) == 0)
    return SplitUrl(from.origin.substr(0, from.origin.find("://") + 1) + location);
  Address to{from.origin, location};
  if (location.empty() || location.front() != '/') {
    // The query is cut first, so that a slash inside it is not taken for the end of a folder. From
    // /a/b?q=1/2 the folder is /a/, and the Location c leads to /a/c.
    const std::string path = from.target.substr(0, from.target.find('?'));
    to.target = path.substr(0, path.rfind('/') + 1) + location;
  }
  return to;
}

std::string TransportMessage(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection:
      return "Unable to connect to the remote server.";
    case httplib::Error::ConnectionTimeout:
      return "The operation has timed out.";
    case httplib::Error::Read:
      return "The connection was closed or timed out while receiving the reply.";
    case httplib::Error::Write:
      return "The connection was closed or timed out while sending the request.";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
    case httplib::Error::SSLServerVerification:
      return "Could not establish a trusted secure connection.";
    case httplib::Error::Compression:
      return "The reply could not be decompressed.";
    default:
      return "The request failed: " + httplib::to_string(error) + ".";
  }
}

// Exchange asks only for statuses of 400 and up. A listed code gets its own reason, another one
// the name of its class: 404 gives Not Found, 418 gives Client Error.
std::string StatusMessage(int status) {
  static const std::pair<int, const char*> reasons[] = {
      {400, "Bad Request"},       {401, "Unauthorized"},        {403, "Forbidden"},
      {404, "Not Found"},         {405, "Method Not Allowed"},  {409, "Conflict"},
      {413, "Payload Too Large"}, {429, "Too Many Requests"},   {500, "Internal Server Error"},
      {502, "Bad Gateway"},       {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
  const char* reason = status < 500 ? "Client Error" : "Server Error";
  for (const auto& [code, text] : reasons)
    if (code == status) reason = text;
  return "The remote server returned an error: (" + std::to_string(status) + ") " + reason + ".";
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool IsCredential(std::string_view name) {
  // "id" and "token" carry the web service's login.
  return SameTextIgnoringCase(name, "Authorization") || SameTextIgnoringCase(name, "Proxy-Authorization") ||
         SameTextIgnoringCase(name, "Cookie") || SameTextIgnoringCase(name, "id") || SameTextIgnoringCase(name, "token");
}

}  // namespace

std::string_view WithoutBom(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::optional<bool> ParseBoolean(std::string_view text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (SameTextIgnoringCase(text, "true")) return true;
  if (SameTextIgnoringCase(text, "false")) return false;
  return std::nullopt;
}

namespace {
// Works byte by byte, so a UTF-8 character becomes several escapes: the bytes C3 A9 come out as
// %C3%A9. A plus sign in the value becomes %2B in both forms, which keeps it distinct from a blank
// written as +.
std::string Escape(std::string_view value, bool blankAsPlus) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ' && blankAsPlus) {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}
}  // namespace

std::string EscapeDataString(std::string_view value) { return Escape(value, false); }
std::string EscapeFormValue(std::string_view value) { return Escape(value, true); }

std::string BasicAuthorization(std::string_view user, std::string_view password) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = std::string(user) + ":" + std::string(password);
  std::string out = "Basic ";
  // Base64: three bytes form 24 bits, read as four 6-bit indexes. The text a:b is 61 3A 62, its
  // indexes are 24, 19, 41 and 34, and the output is YTpi. A short last group is padded with
  // equals signs.
  for (size_t i = 0; i < plain.size(); i += 3) {
    uint32_t n = static_cast<unsigned char>(plain[i]) << 16;
    if (i + 1 < plain.size()) n |= static_cast<unsigned char>(plain[i + 1]) << 8;
    if (i + 2 < plain.size()) n |= static_cast<unsigned char>(plain[i + 2]);
    out.push_back(alphabet[(n >> 18) & 63]);
    out.push_back(alphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < plain.size() ? alphabet[(n >> 6) & 63] : '=');
    out.push_back(i + 2 < plain.size() ? alphabet[n & 63] : '=');
  }
  return out;
}

WebExchange WebAPI::Exchange(const std::string& url, const WebHeaders& headers, WebApiMethodsEnum method,
                             std::string_view post, std::string_view contentType, int timeOut) {
  WebExchange result;
  try {
    std::optional<Address> address = SplitUrl(url);
    if (!address) {
      result.error = "The address is not an http or https address.";
      return result;
    }
    std::string body;
    if (!post.empty()) {
      // Here post is a path. The file is read once, before the loop, so that a redirection that
      // keeps the body sends the same bytes again.
      if (contentType == "application/octet-stream") {
        std::optional<std::string> bytes = ReadWholeFile(std::string(post));
        if (!bytes) {
          result.error = "Could not read the file '" + std::string(post) + "'.";
          return result;
        }
        body = std::move(*bytes);
      } else {
        body = std::string(post);
      }
    }
    std::string verb(ToString(method));
    std::string type(contentType);
    WebHeaders sent = headers;
    // The origin holds scheme and port as well as host, so moving from http to https on one host
    // also counts as leaving it. Credentials are then erased from the headers kept for all later
    // hops; a redirection back to the first origin does not restore them.
    const std::string firstOrigin = address->origin;
    // Hops 0 to 9 may follow a redirection, so at most 11 requests go out.
    for (int hop = 0;; ++hop) {
      httplib::Client client(address->origin);
      if (!client.is_valid()) {
        result.error = "The address is not an http or https address.";
        return result;
      }
      // Zero or a negative time becomes one millisecond. The limit applies to connecting, reading
      // and writing separately and anew on each hop, so the whole call can take longer than
      // timeOut.
      const auto limit = std::chrono::milliseconds(std::max(timeOut, 1));
      client.set_connection_timeout(limit);
      client.set_read_timeout(limit);
      client.set_write_timeout(limit);
      client.set_keep_alive(false);
      client.set_follow_location(false);
      client.set_decompress(true);
      client.set_url_encode(false);  // addresses come escaped by their makers
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
      client.enable_server_certificate_verification(true);
#endif
      httplib::Request request;
      request.method = verb;
      request.path = address->target;
      for (const auto& [name, value] : sent) request.headers.emplace(name, value);
      request.headers.emplace("Connection", "close");
      request.headers.emplace("Cache-Control", "no-cache, no-store");
      request.headers.emplace("Pragma", "no-cache");
      request.headers.emplace("Accept-Encoding", "gzip, deflate");
      if (!type.empty()) request.headers.emplace("Content-Type", type);
      request.body = body;

      httplib::Result reply = client.send(request);
      if (!reply) {
        result.error = TransportMessage(reply.error());
        return result;
      }
      const int status = reply->status;
      const bool redirection =
          status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
      // Without a Location, past the limit, or when Follow gives nothing, the redirection counts
      // as the final reply; its status is under 400, so no error is set.
      if (redirection && reply->has_header("Location") && hop < kMaxRedirections) {
        std::optional<Address> next = Follow(*address, reply->get_header_value("Location"));
        if (next) {
          // 301 and 302 leave GET and HEAD as they are and turn other verbs into a GET without
          // body or type; 303 does so for any verb. 307 and 308 repeat the request: a PUT goes out
          // again as a PUT with its body.
          if (status == 303 || ((status == 301 || status == 302) && verb != "GET" && verb != "HEAD")) {
            verb = "GET";
            body.clear();
            type.clear();
          }
          // Credentials belong to the host they were made for.
          if (!SameTextIgnoringCase(next->origin, firstOrigin))
            std::erase_if(sent, [](const auto& header) { return IsCredential(header.first); });
          address = std::move(next);
          continue;
        }
      }
      result.replied = true;
      result.status = status;
      result.body = std::move(reply->body);
      if (status >= 400) result.error = StatusMessage(status) + "\r\n" + std::string(WithoutBom(result.body));
      return result;
    }
  } catch (const std::exception& e) {
    // Whatever was filled in before the exception is dropped, so the caller sees the same state as
    // for a request without a reply: status 503, replied false.
    result = WebExchange{};
    result.error = e.what();
  } catch (...) {
    result = WebExchange{};
    result.error = "The request failed.";
  }
  return result;
}

}  // namespace tarnwick::shared::net
