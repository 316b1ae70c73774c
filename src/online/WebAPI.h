#pragma once
// The generic web call: one HTTP(S) exchange whose reply becomes bytes, text, a yes/no or a record.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/EnumNames.h"

namespace tarnwick::shared::net {

VARDO_ENUM(WebApiMethodsEnum, GET, POST, PUT, PATCH, DELETE)

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

template <class T>
struct WebAPIResponse {
  std::optional<T> data;
  int status = 503;  // 503 until a reply sets it
  std::optional<std::string> error;
};

// What came back from one exchange, before its body is decoded.
struct WebExchange {
  int status = 503;
  bool replied = false;  // a reply arrived; false covers every failure to connect, send or read
  std::string body;
  std::optional<std::string> error;
};

class WebAPI {
 public:
  // One request for `url` ("http://" or "https://"). `post` is the body text, or, when
  // `contentType` is "application/octet-stream", the path of the local file to send; an empty
  // content type sends none. Redirections are followed, and credentials are not forwarded to
  // another host. Never throws.
  static WebExchange Exchange(const std::string& url, const WebHeaders& headers, WebApiMethodsEnum method,
                              std::string_view post, std::string_view contentType, int timeOut);

  // The exchange, its body decoded as T: std::vector<uint8_t> (the bytes), std::string (the
  // text), bool ("True" or "False" in any case) or a record with a ReadJson(text, T&) overload
  // that throws on malformed text. An error reply gives its status and its message with the
  // service's text; no reply gives 503; a reply that cannot be decoded gives 500.
  template <class T>
  static WebAPIResponse<T> Call(const std::string& url, const WebHeaders& headers, WebApiMethodsEnum method,
                                std::string_view post, std::string_view contentType, int timeOut);
};

// The text of a reply body: UTF-8 with a leading byte-order mark dropped.
std::string_view WithoutBom(std::string_view text);
// "True" or "False", any case, blanks around allowed; nothing otherwise.
std::optional<bool> ParseBoolean(std::string_view text);
// A URL query value or path segment: every byte but the unreserved ones as %XX.
std::string EscapeDataString(std::string_view value);
// A form or query value with blanks written as "+".
std::string EscapeFormValue(std::string_view value);
// The "Authorization" value of HTTP basic authentication.
std::string BasicAuthorization(std::string_view user, std::string_view password);

template <class T>
WebAPIResponse<T> WebAPI::Call(const std::string& url, const WebHeaders& headers, WebApiMethodsEnum method,
                               std::string_view post, std::string_view contentType, int timeOut) {
  WebAPIResponse<T> result;
  WebExchange reply = Exchange(url, headers, method, post, contentType, timeOut);
  result.status = reply.status;
  result.error = std::move(reply.error);
  if (!reply.replied || reply.status >= 400) return result;
  // A reply such as 204 may carry nothing to decode.
  if (reply.status != 200 && reply.body.empty()) return result;
  try {
    if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
      result.data.emplace(reply.body.begin(), reply.body.end());
    } else {
      const std::string_view text = WithoutBom(reply.body);
      if constexpr (std::is_same_v<T, std::string>) {
        result.data.emplace(text);
      } else if constexpr (std::is_same_v<T, bool>) {
        result.data = ParseBoolean(text);
        if (!result.data) {
          result.status = 500;
          result.error = "The reply is neither True nor False.";
        }
      } else if (!text.empty()) {
        T value{};
        ReadJson(text, value);
        result.data = std::move(value);
      }
    }
  } catch (const std::exception& e) {
    result.data.reset();
    result.status = 500;
    result.error = e.what();
  }
  return result;
}

}  // namespace tarnwick::shared::net
