#pragma once
// A stand-in of the online web service for tests: a plain HTTP server on 127.0.0.1 (ephemeral
// port) with in-memory users, tokens, friend relations, maps, saved games and servers.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tarnwick::testing {

class WebApiStandIn {
 public:
  // What reached the service, as sent.
  struct Request {
    std::string method;
    std::string target;                               // path and query, still escaped
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string Header(const std::string& name) const;
    // The path after "/api/v1/", still escaped, without the query.
    std::string Route() const;
  };
  struct Account {
    int id = 0;
    std::string name, email, password, country, language, token, xiaomiId;
  };
  struct StoredMap {
    int id = 0;
    int owner = 0;
    std::string name, value;
    int visibility = 0;
  };
  struct StoredGame {
    int id = 0;
    int owner = 0;
    std::string name, game;
  };
  // A reply that replaces whatever the service would answer.
  struct Canned {
    int status = 200;
    std::string body;
    std::string location;  // a "Location" header when not empty
  };

  static constexpr const char* kServiceKey = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

  WebApiStandIn();
  ~WebApiStandIn();
  WebApiStandIn(const WebApiStandIn&) = delete;
  WebApiStandIn& operator=(const WebApiStandIn&) = delete;

  // "http://127.0.0.1:port", the base address for the client.
  std::string Address() const;
  // Points the process's online settings at this service and its key.
  void UseAsService() const;

  // Adds an account; its token is "token-<id>".
  Account& AddUser(const std::string& name, const std::string& email, const std::string& password,
                   const std::string& country = "FR");
  StoredMap& AddMap(int owner, const std::string& name, const std::string& value, int visibility);
  // Makes `from` ask `to` to be friends.
  void AddInvitation(int from, int to);
  void AddFriends(int a, int b);
  void AddServerJson(const std::string& json);

  // Canned replies for the next requests, in order.
  void ReplyNext(int status, std::string body = {}, std::string location = {});
  // Every request so far, oldest first.
  std::vector<Request> Requests() const;
  std::optional<Request> LastRequest() const;
  void ClearRequests();
  // The code that "user/resetpassword" mailed to an e-mail address.
  std::optional<int> ResetCodeOf(const std::string& email) const;
  std::optional<Account> FindUser(const std::string& email) const;

 private:
  void Handle(const Request& request, int& status, std::string& body, std::string& location);

  mutable std::mutex mutex_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  int nextId_ = 1;
  std::vector<Account> users_;
  std::vector<StoredMap> maps_;
  std::vector<StoredGame> games_;
  // (from, to) → 1 invitation sent, 3 friends.
  std::map<std::pair<int, int>, int> relations_;
  std::vector<std::string> servers_;
  std::map<std::string, int> resetCodes_;
  std::vector<Canned> canned_;
  std::vector<Request> requests_;
};

}  // namespace tarnwick::testing
