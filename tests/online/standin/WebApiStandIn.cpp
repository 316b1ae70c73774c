#include "WebApiStandIn.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

#include "online/OnlineSettings.h"

namespace tarnwick::testing {
namespace {

using nlohmann::json;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> Split(std::string_view text, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(by, start);
    parts.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

bool IsNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

json Body(const std::string& raw) {
  std::string_view text = raw;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return json::parse(text, nullptr, false);
}

std::string Text(const json& body, const char* name) {
  return body.is_object() && body.contains(name) && body[name].is_string() ? body[name].get<std::string>()
                                                                           : std::string();
}

json UserJson(const WebApiStandIn::Account& a, bool withToken, int relation = 0) {
  return json{{"id", a.id},
              {"name", a.name},
              {"email", a.email},
              {"country", a.country},
              {"language", a.language},
              {"token", withToken ? a.token : ""},
              {"xiaomi_Id", a.xiaomiId},
              {"lastConnection", "2026-12-01T10:00:00Z"},
              {"relationStatus", relation},
              {"friends", json::array()},
              {"isConnected", false}};
}

json MapJson(const WebApiStandIn::StoredMap& m, const std::string& username) {
  return json{{"id", m.id},
              {"name", m.name},
              {"value", m.value},
              {"visibility", m.visibility},
              {"username", username}};
}

}  // namespace

std::string WebApiStandIn::Request::Header(const std::string& name) const {
  auto it = headers.find(Lower(name));
  return it == headers.end() ? std::string() : it->second;
}

std::string WebApiStandIn::Request::Route() const {
  std::string path = target.substr(0, target.find('?'));
  const std::string prefix = "/api/v1/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

WebApiStandIn::WebApiStandIn() : server_(std::make_unique<httplib::Server>()) {
  // Every route through one handler, which reads the still escaped target itself.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Request request;
    request.method = req.method;
    request.target = req.target;
    for (const auto& [name, value] : req.headers) request.headers.emplace(Lower(name), value);
    request.body = req.body;
    int status = 404;
    std::string body, location;
    Handle(request, status, body, location);
    res.status = status;
    if (!location.empty()) res.set_header("Location", location);
    if (!body.empty()) res.set_content(body, "application/json; charset=utf-8");
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WebApiStandIn::~WebApiStandIn() {
  server_->stop();
  thread_.join();
}

std::string WebApiStandIn::Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void WebApiStandIn::UseAsService() const {
  vardo::OnlineSettings settings = vardo::OnlineSettings::Current();
  settings.webApiAddress = Address();
  settings.webApiKey = kServiceKey;
  vardo::OnlineSettings::Use(settings);
}

WebApiStandIn::Account& WebApiStandIn::AddUser(const std::string& name, const std::string& email,
                                               const std::string& password, const std::string& country) {
  std::lock_guard lock(mutex_);
  Account a;
  a.id = nextId_++;
  a.name = name;
  a.email = email;
  a.password = password;
  a.country = country;
  a.language = "en";
  a.token = "token-" + std::to_string(a.id);
  users_.push_back(a);
  return users_.back();
}

WebApiStandIn::StoredMap& WebApiStandIn::AddMap(int owner, const std::string& name, const std::string& value,
                                                int visibility) {
  std::lock_guard lock(mutex_);
  maps_.push_back({nextId_++, owner, name, value, visibility});
  return maps_.back();
}

void WebApiStandIn::AddInvitation(int from, int to) {
  std::lock_guard lock(mutex_);
  relations_[{from, to}] = 1;
}

void WebApiStandIn::AddFriends(int a, int b) {
  std::lock_guard lock(mutex_);
  relations_[{a, b}] = 3;
  relations_[{b, a}] = 3;
}

void WebApiStandIn::AddServerJson(const std::string& text) {
  std::lock_guard lock(mutex_);
  servers_.push_back(text);
}

void WebApiStandIn::ReplyNext(int status, std::string body, std::string location) {
  std::lock_guard lock(mutex_);
  canned_.push_back({status, std::move(body), std::move(location)});
}

std::vector<WebApiStandIn::Request> WebApiStandIn::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<WebApiStandIn::Request> WebApiStandIn::LastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

void WebApiStandIn::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

std::optional<int> WebApiStandIn::ResetCodeOf(const std::string& email) const {
  std::lock_guard lock(mutex_);
  auto it = resetCodes_.find(email);
  if (it == resetCodes_.end()) return std::nullopt;
  return it->second;
}

std::optional<WebApiStandIn::Account> WebApiStandIn::FindUser(const std::string& email) const {
  std::lock_guard lock(mutex_);
  for (const Account& a : users_)
    if (a.email == email) return a;
  return std::nullopt;
}

void WebApiStandIn::Handle(const Request& request, int& status, std::string& body, std::string& location) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  if (!canned_.empty()) {
    status = canned_.front().status;
    body = canned_.front().body;
    location = canned_.front().location;
    canned_.erase(canned_.begin());
    return;
  }
  const std::string& method = request.method;
  std::vector<std::string> seg = Split(request.Route(), '/');
  for (std::string& s : seg) s = Unescape(s);
  std::map<std::string, std::string> query;
  if (const size_t q = request.target.find('?'); q != std::string::npos)
    for (const std::string& pair : Split(request.target.substr(q + 1), '&')) {
      const size_t eq = pair.find('=');
      query[pair.substr(0, eq)] = eq == std::string::npos ? "" : Unescape(pair.substr(eq + 1));
    }
  const json in = Body(request.body);
  auto reply = [&](const json& value) {
    status = 200;
    body = value.dump();
  };
  auto ok = [&] { status = 200; };

  // The two kinds of authentication.
  const bool keyOk = request.Header("Authorization") == kServiceKey;
  Account* me = nullptr;
  for (Account& a : users_)
    if (std::to_string(a.id) == request.Header("id") && !a.token.empty() &&
        a.token == request.Header("token"))
      me = &a;
  auto needKey = [&] {
    if (!keyOk) status = 401;
    return keyOk;
  };
  auto needLogin = [&] {
    if (!me) status = 401;
    return me != nullptr;
  };
  auto userById = [&](int id) -> Account* {
    for (Account& a : users_)
      if (a.id == id) return &a;
    return nullptr;
  };
  auto nameOf = [&](int id) {
    Account* a = userById(id);
    return a ? a->name : std::string();
  };
  auto page = [&](const std::vector<json>& rows, const std::string& offset, const std::string& count) {
    json list = json::array();
    const size_t from = std::stoul(offset), n = std::stoul(count);
    for (size_t i = from; i < rows.size() && i < from + n; ++i) list.push_back(rows[i]);
    reply(list);
  };
  auto contains = [](const std::string& text, const std::string& part) {
    return Lower(text).find(Lower(part)) != std::string::npos;
  };
  auto findMap = [&](const std::string& id) -> StoredMap* {
    for (StoredMap& m : maps_)
      if (IsNumber(id) && m.id == std::stoi(id)) return &m;
    return nullptr;
  };
  auto findGame = [&](const std::string& id) -> StoredGame* {
    for (StoredGame& g : games_)
      if (IsNumber(id) && g.id == std::stoi(id)) return &g;
    return nullptr;
  };
  const size_t n = seg.size();

  if (method == "POST" && n == 1 && seg[0] == "error") {
    if (needKey()) ok();
  } else if (method == "POST" && n == 1 && (seg[0] == "user" || seg[0] == "miuser")) {
    if (!needKey()) return;
    const std::string name = Text(in, "name");
    for (const Account& a : users_)
      if (a.name == name) {
        status = 409;
        return;
      }
    Account a;
    a.id = nextId_++;
    a.name = name;
    a.email = Text(in, "email");
    a.password = Text(in, "password");
    a.country = Text(in, "country");
    a.language = Text(in, "language");
    a.xiaomiId = Text(in, "xiaomi_Id");
    a.token = "token-" + std::to_string(a.id);
    users_.push_back(a);
    reply(json{{"id", a.id}, {"token", a.token}});
  } else if (method == "GET" && n == 2 && seg[0] == "miuser") {
    if (!needKey()) return;
    status = 404;
    for (const Account& a : users_)
      if (a.xiaomiId == seg[1]) reply(UserJson(a, true));
  } else if (method == "POST" && n == 2 && seg[0] == "user" && seg[1] == "connect") {
    if (!needKey()) return;
    status = 401;
    for (const Account& a : users_)
      if (a.email == Text(in, "email") && a.password == Text(in, "password")) reply(UserJson(a, true));
  } else if (method == "POST" && n == 2 && seg[0] == "user" && seg[1] == "resetpassword") {
    if (!needKey()) return;
    status = 404;
    for (const Account& a : users_)
      if (a.email == Text(in, "email")) {
        resetCodes_[a.email] = 100000 + a.id;
        ok();
      }
  } else if (method == "POST" && n == 3 && seg[0] == "user" && seg[1] == "resetpassword") {
    if (!needKey()) return;
    status = 403;
    const auto code = resetCodes_.find(Text(in, "email"));
    if (code != resetCodes_.end() && std::to_string(code->second) == seg[2])
      for (Account& a : users_)
        if (a.email == code->first) {
          a.password = Text(in, "password");
          resetCodes_.erase(code);
          ok();
          break;
        }
  } else if (method == "GET" && n == 4 && seg[0] == "user" && seg[1] == "token") {
    if (!needLogin()) return;
    if (std::to_string(me->id) == seg[2] && me->token == seg[3])
      reply(UserJson(*me, true));
    else
      status = 401;
  } else if (method == "GET" && n == 2 && seg[0] == "user" && seg[1] == "map") {
    if (!needLogin()) return;
    json list = json::array();
    for (const StoredMap& m : maps_)
      if (m.owner == me->id) list.push_back(MapJson(m, me->name));
    reply(list);
  } else if (method == "GET" && n == 3 && seg[0] == "user" && seg[1] == "map") {
    if (!needLogin()) return;
    StoredMap* m = findMap(seg[2]);
    if (m && m->owner == me->id)
      reply(MapJson(*m, me->name));
    else
      status = 404;
  } else if (method == "GET" && n == 2 && seg[0] == "user" &&
             (seg[1] == "relation" || seg[1] == "invitation")) {
    if (!needLogin()) return;
    json list = json::array();
    for (const auto& [pair, relation] : relations_) {
      const bool mine = seg[1] == "relation" ? pair.first == me->id : pair.second == me->id && relation == 1;
      if (Account* other = userById(seg[1] == "relation" ? pair.second : pair.first); mine && other)
        // An invitation received stands for no relation of the user's own yet.
        list.push_back(UserJson(*other, false, seg[1] == "relation" ? relation : 0));
    }
    reply(list);
  } else if (method == "POST" && n == 3 && seg[0] == "user" && (seg[1] == "invite" || seg[1] == "accept")) {
    if (!needLogin()) return;
    const int other = IsNumber(seg[2]) ? std::stoi(seg[2]) : 0;
    if (!userById(other) || other == me->id) {
      status = 404;
    } else if (seg[1] == "invite") {
      relations_[{me->id, other}] = 1;
      ok();
    } else if (relations_.contains({other, me->id})) {
      relations_[{other, me->id}] = relations_[{me->id, other}] = 3;
      ok();
    } else {
      status = 404;
    }
  } else if (method == "GET" && n == 2 && seg[0] == "user" && seg[1] == "savedgame") {
    if (!needLogin()) return;
    json list = json::array();
    for (const StoredGame& g : games_)
      if (g.owner == me->id)
        list.push_back(json{{"id", g.id}, {"name", g.name}, {"saveDate", "2026-12-01T10:00:00Z"}});
    reply(list);
  } else if (method == "GET" && n == 3 && seg[0] == "user" && seg[1] == "savedgame") {
    if (!needLogin()) return;
    StoredGame* g = findGame(seg[2]);
    if (g && g->owner == me->id)
      reply(json{{"id", g->id}, {"name", g->name}, {"saveDate", "2026-12-01T10:00:00Z"}, {"game", g->game}});
    else
      status = 404;
  } else if (method == "GET" && (n == 4 || n == 5) && seg[0] == "user" && seg[1] == "country") {
    if (!needLogin()) return;
    if (n != 5 || !IsNumber(seg[3]) || !IsNumber(seg[4])) return;
    std::vector<json> rows;
    for (const Account& a : users_)
      if (a.country == seg[2] && (!query.contains("name") || contains(a.name, query["name"])))
        rows.push_back(UserJson(a, false));
    page(rows, seg[3], seg[4]);
  } else if (method == "GET" && n == 3 && seg[0] == "user" && IsNumber(seg[1]) && IsNumber(seg[2])) {
    if (!needLogin()) return;
    std::vector<json> rows;
    for (const Account& a : users_)
      if (!query.contains("name") || contains(a.name, query["name"])) rows.push_back(UserJson(a, false));
    page(rows, seg[1], seg[2]);
  } else if (method == "POST" && n == 1 && seg[0] == "map") {
    if (!needLogin()) return;
    for (const StoredMap& m : maps_)
      if (m.owner == me->id && m.name == Text(in, "name")) {
        status = 409;
        return;
      }
    maps_.push_back({nextId_++, me->id, Text(in, "name"), Text(in, "value"),
                     in.is_object() && in.contains("visibility") ? in["visibility"].get<int>() : 0});
    reply(MapJson(maps_.back(), me->name));
  } else if (method == "GET" && n == 4 && seg[0] == "map" && seg[1] == "free") {
    if (!needLogin()) return;
    std::vector<json> rows;
    for (const StoredMap& m : maps_)
      if (m.visibility == 3) rows.push_back(MapJson(m, nameOf(m.owner)));
    page(rows, seg[2], seg[3]);
  } else if (method == "GET" && n == 6 && seg[0] == "map" && seg[1] == "name" && seg[3] == "free") {
    if (!needLogin()) return;
    std::vector<json> rows;
    for (const StoredMap& m : maps_)
      if (m.visibility == 3 && contains(m.name, seg[2])) rows.push_back(MapJson(m, nameOf(m.owner)));
    page(rows, seg[4], seg[5]);
  } else if (n == 2 && seg[0] == "map") {
    if (!needLogin()) return;
    StoredMap* m = findMap(seg[1]);
    if (!m || (m->owner != me->id && (method != "GET" || m->visibility != 3))) {
      status = 404;
    } else if (method == "GET") {
      reply(MapJson(*m, nameOf(m->owner)));
    } else if (method == "DELETE") {
      std::erase_if(maps_, [&](const StoredMap& x) { return x.id == m->id; });
      ok();
    } else if (method == "PATCH") {
      m->name = Text(in, "name");
      ok();
    } else if (method == "PUT") {
      m->name = Text(in, "name");
      m->value = Text(in, "value");
      if (in.contains("visibility")) m->visibility = in["visibility"].get<int>();
      ok();
    }
  } else if (method == "POST" && n == 1 && seg[0] == "savedgame") {
    if (!needLogin()) return;
    games_.push_back({nextId_++, me->id, Text(in, "name"), Text(in, "game")});
    reply(json{{"id", games_.back().id},
               {"name", games_.back().name},
               {"saveDate", "2026-12-01T10:00:00Z"},
               {"game", games_.back().game}});
  } else if (n == 2 && seg[0] == "savedgame" && (method == "PUT" || method == "DELETE")) {
    if (!needLogin()) return;
    StoredGame* g = findGame(seg[1]);
    if (!g || g->owner != me->id) {
      status = 404;
    } else if (method == "PUT") {
      g->name = Text(in, "name");
      g->game = Text(in, "game");
      ok();
    } else {
      std::erase_if(games_, [&](const StoredGame& x) { return x.id == g->id; });
      ok();
    }
  } else if (n == 1 && seg[0] == "server") {
    if (method == "GET") {
      if (!needLogin()) return;
      json list = json::array();
      for (const std::string& s : servers_) list.push_back(json::parse(s));
      reply(list);
    } else if (method == "PUT" && needKey()) {
      ok();
    }
  } else if (method == "POST" && n == 2 && seg[0] == "party") {
    if (needKey()) ok();
  }
}

}  // namespace tarnwick::testing
