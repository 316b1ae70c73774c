// The generic web call against a local server: reply kinds, failures, request shape, redirections.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "LocalHttpServer.h"
#include "online/WebAPI.h"

namespace {

using namespace tarnwick::shared::net;
using online_test::LocalHttpServer;

struct Reply {
  int status;
  std::string body;
};

// Serves one fixed reply on /r.
class FixedReply : public LocalHttpServer {
 public:
  explicit FixedReply(Reply r) {
    server.Get("/r", [r](const httplib::Request&, httplib::Response& res) {
      res.status = r.status;
      res.set_content(r.body, "text/plain");
    });
    Start();
  }
};

TEST(online, WebCallDecodesEachReplyKind) {
  struct Case {
    const char* name;
    Reply reply;
    int status;
    std::optional<bool> flag;  // for the yes/no reading
    std::optional<std::string> text;
    bool error;
  };
  const std::vector<Case> cases = {
      {"true", {200, "true"}, 200, true, "true", false},
      {"False with blanks", {200, " False\r\n"}, 200, false, " False\r\n", false},
      {"yes is no boolean", {200, "yes"}, 500, std::nullopt, "yes", true},
      {"byte-order mark skipped", {200, "\xEF\xBB\xBFTrue"}, 200, true, "True", false},
      {"204 without body", {204, ""}, 204, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedReply server(c.reply);
    auto flag = WebAPI::Call<bool>(server.Url() + "/r", {}, WebApiMethodsEnum::GET, {}, {}, 5000);
    EXPECT_EQ(flag.status, c.status);
    EXPECT_EQ(flag.data, c.flag);
    EXPECT_EQ(flag.error.has_value(), c.error);
    if (c.reply.status == 200) {
      auto text = WebAPI::Call<std::string>(server.Url() + "/r", {}, WebApiMethodsEnum::GET, {}, {}, 5000);
      EXPECT_EQ(text.status, 200);
      EXPECT_EQ(text.data, c.text);
    }
  }
}

TEST(online, WebCallKeepsEveryByteOfABinaryReply) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  FixedReply server({200, bytes});
  auto r = WebAPI::Call<std::vector<uint8_t>>(server.Url() + "/r", {}, WebApiMethodsEnum::GET, {}, {}, 5000);
  ASSERT_EQ(r.status, 200);
  ASSERT_TRUE(r.data);
  EXPECT_EQ(std::string(r.data->begin(), r.data->end()), bytes);
}

TEST(online, WebCallErrorReplyCarriesTheServiceText) {
  FixedReply server({409, "path/conflict/"});
  auto r = WebAPI::Call<std::string>(server.Url() + "/r", {}, WebApiMethodsEnum::GET, {}, {}, 5000);
  EXPECT_EQ(r.status, 409);
  EXPECT_FALSE(r.data);
  ASSERT_TRUE(r.error);
  EXPECT_NE(r.error->find("(409)"), std::string::npos);
  EXPECT_EQ(r.error->substr(r.error->size() - 16), "\r\npath/conflict/");
}

TEST(online, WebCallWithoutReplyGives503) {
  // A server that accepts the request and answers only after the caller has given up.
  LocalHttpServer slow;
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  slow.server.Get("/r", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
    res.set_content("late", "text/plain");
  });
  slow.Start();
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"nothing listens", online_test::UnreachableUrl() + "/r"},
      {"the reply does not come in time", slow.Url() + "/r"},
      {"not a web address", "ftp://127.0.0.1/r"},
  };
  for (const auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    auto r = WebAPI::Call<std::string>(url, {}, WebApiMethodsEnum::GET, {}, {}, 300);
    EXPECT_EQ(r.status, 503);
    EXPECT_FALSE(r.data);
    EXPECT_TRUE(r.error && !r.error->empty());
  }
  {
    std::lock_guard lock(m);
    released = true;
  }
  cv.notify_all();
}

TEST(online, WebCallRequestShape) {
  LocalHttpServer server;
  server.server.Post(
      "/p", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  server.server.Delete(
      "/p", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  server.Start();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vardo-webcall-body.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string("a\0b\xff", 4);
  }

  // No body, no content type: an empty POST of length 0.
  WebAPI::Call<std::string>(server.Url() + "/p", {{"X-One", "1"}, {"Authorization", "Bearer t"}},
                            WebApiMethodsEnum::POST, {}, {}, 5000);
  {
    const auto seen = server.Last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.Header("Content-Length"), "0");
    EXPECT_FALSE(seen.HasHeader("Content-Type"));
    EXPECT_EQ(seen.Header("Connection"), "close");
    EXPECT_EQ(seen.Header("X-One"), "1");
    EXPECT_EQ(seen.Header("Authorization"), "Bearer t");
    EXPECT_NE(seen.Header("Accept-Encoding").find("gzip"), std::string::npos);
  }
  // Text bodies go as UTF-8 without a byte-order mark.
  WebAPI::Call<std::string>(server.Url() + "/p", {}, WebApiMethodsEnum::POST, "{\"path\":\"é\"}",
                            "application/json", 5000);
  EXPECT_EQ(server.Last().body, "{\"path\":\"é\"}");
  EXPECT_EQ(server.Last().Header("Content-Type"), "application/json");
  // With the octet-stream type the body names a local file whose bytes are sent.
  auto sent = WebAPI::Call<std::string>(server.Url() + "/p", {}, WebApiMethodsEnum::POST, file.string(),
                                        "application/octet-stream", 5000);
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(server.Last().body, std::string("a\0b\xff", 4));
  // The verb is the method's name.
  WebAPI::Call<std::string>(server.Url() + "/p", {}, WebApiMethodsEnum::DELETE, {}, {}, 5000);
  EXPECT_EQ(server.Last().method, "DELETE");

  // A file that cannot be read means no request at all.
  const size_t before = server.Count();
  auto missing = WebAPI::Call<std::string>(server.Url() + "/p", {}, WebApiMethodsEnum::POST,
                                           (file.parent_path() / "no-such-file.bin").string(),
                                           "application/octet-stream", 5000);
  EXPECT_EQ(missing.status, 503);
  ASSERT_TRUE(missing.error);
  EXPECT_NE(missing.error->find("no-such-file.bin"), std::string::npos);
  EXPECT_EQ(server.Count(), before);
  std::filesystem::remove(file);
}

TEST(online, WebCallRedirectionsKeepCredentialsOnTheirHost) {
  LocalHttpServer other;
  other.server.Get("/end", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("there", "text/plain");
  });
  other.Start();
  LocalHttpServer first;
  first.server.Get("/here",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/end", 302); });
  first.server.Get(
      "/end", [](const httplib::Request&, httplib::Response& res) { res.set_content("here", "text/plain"); });
  const std::string away = other.Url() + "/end";
  first.server.Get("/away",
                   [away](const httplib::Request&, httplib::Response& res) { res.set_redirect(away, 307); });
  first.Start();

  const WebHeaders auth = {{"Authorization", "Bearer secret-token"}, {"Dropbox-API-Arg", "{}"}};
  auto same = WebAPI::Call<std::string>(first.Url() + "/here", auth, WebApiMethodsEnum::GET, {}, {}, 5000);
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(same.data, "here");
  EXPECT_EQ(first.Last().Header("Authorization"), "Bearer secret-token");

  auto moved = WebAPI::Call<std::string>(first.Url() + "/away", auth, WebApiMethodsEnum::GET, {}, {}, 5000);
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.data, "there");
  EXPECT_FALSE(other.Last().HasHeader("Authorization"));
  EXPECT_EQ(other.Last().Header("Dropbox-API-Arg"), "{}");
}

TEST(online, UrlEscaping) {
  EXPECT_EQ(EscapeDataString("a b/é+~"), "a%20b%2F%C3%A9%2B~");
  EXPECT_EQ(EscapeFormValue("Le café est prêt"), "Le+caf%C3%A9+est+pr%C3%AAt");
  EXPECT_EQ(BasicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

}  // namespace
