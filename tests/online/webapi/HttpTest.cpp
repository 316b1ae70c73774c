// The shared HTTP exchange: time-outs, redirects and escaping.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>

#include "ApiFixture.h"
#include "online/HttpCall.h"

namespace {

using tarnwick::online::EscapeDataString;
using tarnwick::online::HttpExchange;
using tarnwick::online::HttpRequest;
using tarnwick::testing::WebApiStandIn;

TEST_F(online, EscapingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(EscapeDataString("aZ09-._~"), "aZ09-._~");
  // The percent sign is escaped as well, so a value must be escaped just once: a second pass would
  // turn %20 into %2520.
  EXPECT_EQ(EscapeDataString("a b/c?d&e=f#%+"), "a%20b%2Fc%3Fd%26e%3Df%23%25%2B");
  // The two bytes are one character in UTF-8, and each byte gets its own escape.
  EXPECT_EQ(EscapeDataString("\xC3\xA9"), "%C3%A9");
}

TEST_F(online, SilentServerEndsInATimeOutWithoutReply) {
  // A socket that listens and never answers: the connection opens, the reply never starts.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so bind lets the system choose a free one.
  // getsockname then writes that port back into addr for the URL.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);

  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/api/v1/server";
  request.timeout = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  const auto reply = HttpExchange(request);
  EXPECT_FALSE(reply.replied);
  EXPECT_FALSE(reply.error.empty());
  // The limit is far above the 300 ms time-out, so it tells an ended wait from a hang without
  // depending on exact timing.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  close(listener);
}

TEST_F(online, RedirectsKeepCredentialsOnlyOnTheSameHost) {
  WebApiStandIn first, second;
  struct Case {
    const WebApiStandIn* target;
    int status;
    const char* method;  // what reaches the target
    bool credentials;
  };
  const Case cases[] = {
      {&first, 307, "POST", true},
      {&second, 307, "POST", false},
      {&second, 303, "GET", false},
      {&first, 302, "GET", true},
  };
  for (const Case& c : cases) {
    first.ClearRequests();
    second.ClearRequests();
    first.ReplyNext(c.status, "", c.target->Address() + "/api/v1/moved");
    HttpRequest request;
    request.method = "POST";
    request.url = first.Address() + "/api/v1/user/connect";
    request.headers = {{"Authorization", "KEY"}, {"token", "TOK"}, {"Content-Type", "application/json"}};
    // Names the headers to drop when a redirection leaves the host. Content-Type is not listed and
    // has to arrive in every case, even after the change to GET.
    request.credentialHeaders = {"Authorization", "token"};
    request.body = "{}";
    const auto reply = HttpExchange(request);
    EXPECT_TRUE(reply.replied);
    const auto arrived = c.target->LastRequest();
    ASSERT_TRUE(arrived) << c.status;
    EXPECT_EQ(arrived->target, "/api/v1/moved");
    EXPECT_EQ(arrived->method, c.method) << c.status;
    // A missing header does not equal "KEY", so one comparison covers both the kept and the
    // dropped case.
    EXPECT_EQ(arrived->Header("Authorization") == "KEY", c.credentials) << c.status;
    EXPECT_EQ(arrived->Header("token") == "TOK", c.credentials) << c.status;
    EXPECT_EQ(arrived->Header("Content-Type"), "application/json");
  }
}

}  // namespace
