#pragma once
// A stand-in of the cloud file store: the token exchange and the file calls of its HTTP API v2,
// over an in-memory tree whose paths are matched without regard to case, as the service does.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "LocalHttpServer.h"
#include "online/OnlineSettings.h"

namespace online_test {

class DropBoxStandIn : public LocalHttpServer {
 public:
  struct Entry {
    std::string display;  // the path as first written
    bool folder = false;
    std::string bytes;
    std::optional<uint64_t> size;  // a size of its own, for entries too large to hold
    int revision = 1;
  };

  std::string appKey = "k3y0000000000ab";
  std::string appSecret = "s3cr3t000000000";
  std::set<std::string> codes = {"good-code"};  // each works once
  std::string issuedToken = "tok-abc123";
  std::set<std::string> tokens;
  size_t pageSize = 100;
  int forcedStatus = 0;                  // when set, every file call answers it with an empty body
  bool failContinue = false;             // when set, a listing's next batches answer 500
  // Keys start with a slash and do not end with one. The root is the empty path and has no entry
  // of its own.
  std::map<std::string, Entry> entries;  // by lower-case path

  // Works byte by byte, and the cast to unsigned char is needed because tolower is undefined for
  // negative values. In the default C locale the bytes of é stay as they are, so É and é would
  // make two different keys.
  static std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }

  // Points the process's online settings at this store, with its application's key and secret.
  void UseAsService() const {
    tarnwick::vardo::OnlineSettings settings = tarnwick::vardo::OnlineSettings::Current();
    settings.dropBoxApiHost = settings.dropBoxContentHost = settings.dropBoxWebHost = Url();
    settings.dropBoxAppKey = appKey;
    settings.dropBoxAppSecret = appSecret;
    tarnwick::vardo::OnlineSettings::Use(settings);
  }

  // Replaces the bytes and the declared size but keeps the revision, which the upload handler
  // raises. Leaving out the size clears an earlier one, so the length of the bytes counts again.
  void Put(const std::string& path, std::string bytes, std::optional<uint64_t> size = std::nullopt) {
    AddParents(path);
    Entry& e = entries[Lower(path)];
    e.display = path;
    e.bytes = std::move(bytes);
    e.size = size;
  }

  DropBoxStandIn() {
    using nlohmann::json;
    server.Post("/oauth2/token", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string expected = "Basic " + Base64(appKey + ":" + appSecret);
      const std::string code = req.get_param_value("code");
      if (req.get_header_value("Authorization") != expected ||
          req.get_param_value("grant_type") != "authorization_code" || !codes.erase(code)) {
        res.status = 400;
        res.set_content(
            R"({"error": "invalid_grant", "error_description": "code doesn't exist or has expired"})",
            "application/json");
        return;
      }
      tokens.insert(issuedToken);
      res.set_content(
          json{{"access_token", issuedToken}, {"token_type", "bearer"}, {"account_id", "dbid:AAA"}}.dump(),
          "application/json");
    });
    server.Post("/2/files/list_folder", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<json> arg;
      if (!Authorized(req, res) || !(arg = JsonArg(req.body, res))) return;
      const std::string folder = Lower(arg->value("path", ""));
      if (!folder.empty() && (!entries.contains(folder) || !entries[folder].folder)) return NotFound(res);
      Batch(folder, 0, res);
    });
    // The next batch of a listing, from the cursor the last one gave.
    server.Post("/2/files/list_folder/continue", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<json> arg;
      if (!Authorized(req, res) || !(arg = JsonArg(req.body, res))) return;
      if (failContinue) {
        res.status = 500;
        res.set_content(R"({"error_summary": "internal_error/"})", "application/json");
        return;
      }
      const auto it = cursors.find(arg->value("cursor", ""));
      if (it == cursors.end()) {
        res.status = 409;
        res.set_content(R"({"error_summary": "reset/", "error": {".tag": "reset"}})", "application/json");
        return;
      }
      Batch(it->second.first, it->second.second, res);
    });
    server.Post("/2/files/create_folder", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<json> arg;
      if (!Authorized(req, res) || !(arg = JsonArg(req.body, res))) return;
      const std::string path = arg->value("path", "");
      AddParents(path);
      Entry& e = entries[Lower(path)];
      e.display = path;
      e.folder = true;
      res.set_content(Meta(Lower(path), e).dump(), "application/json");
    });
    server.Post("/2/files/delete", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<json> arg;
      if (!Authorized(req, res) || !(arg = JsonArg(req.body, res))) return;
      const std::string key = Lower(arg->value("path", ""));
      auto it = entries.find(key);
      if (it == entries.end()) return NotFound(res);
      const json meta = Meta(key, it->second);
      std::erase_if(entries,
                    [&](const auto& kv) { return kv.first == key || kv.first.rfind(key + "/", 0) == 0; });
      res.set_content(meta.dump(), "application/json");
    });
    server.Post("/2/files/download", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<json> arg;
      if (!Authorized(req, res) || !(arg = HeaderArg(req, res))) return;
      const std::string key = Lower(arg->value("path", ""));
      auto it = entries.find(key);
      if (it == entries.end() || it->second.folder) return NotFound(res);
      res.set_header("Dropbox-API-Result", Meta(key, it->second).dump(-1, ' ', true));
      res.set_content(it->second.bytes, "application/octet-stream");
    });
    server.Post("/2/files/upload", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<json> arg;
      if (!Authorized(req, res) || !(arg = HeaderArg(req, res))) return;
      if (req.get_header_value("Content-Type") != "application/octet-stream" ||
          arg->value("mode", "") != "overwrite") {
        res.status = 400;
        res.set_content("Error in call to API function \"files/upload\": bad request", "text/plain");
        return;
      }
      const std::string path = arg->value("path", "");
      const bool existed = entries.contains(Lower(path));
      Put(path, req.body);
      Entry& e = entries[Lower(path)];
      if (existed) ++e.revision;
      res.set_content(Meta(Lower(path), e).dump(), "application/json");
    });
  }

 private:
  // Cursor to the folder and the number of its entries already handed over.
  std::map<std::string, std::pair<std::string, size_t>> cursors;

  void Batch(const std::string& folder, size_t from, httplib::Response& res) {
    using nlohmann::json;
    json list = json::array();
    size_t at = 0;
    for (const auto& [key, e] : entries) {
      if (Parent(key) != folder) continue;
      if (at >= from && list.size() < pageSize) list.push_back(Meta(key, e));
      ++at;
    }
    const std::string cursor = "cursor-" + std::to_string(cursors.size() + 1);
    cursors[cursor] = {folder, from + list.size()};
    res.set_content(json{{"entries", list}, {"cursor", cursor}, {"has_more", at > from + list.size()}}.dump(),
                    "application/json");
  }

  // Collects bits in val, where bits is the number not yet written, less 6, so a character is due
  // whenever it reaches 0. For "M" (77) bits becomes 2 and 77 >> 2 = 19 gives T, which leaves 2
  // bits.
  static std::string Base64(const std::string& plain) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int val = 0, bits = -6;
    for (unsigned char c : plain) {
      val = (val << 8) + c;
      bits += 8;
      while (bits >= 0) {
        out.push_back(a[(val >> bits) & 0x3F]);
        bits -= 6;
      }
    }
    // The 2 or 4 bits left over are filled with zeros on the right: for "M", (77 << 8) >> 4 ends
    // in 16, which gives Q, and the padding makes it "TQ==". With a multiple of three bytes
    // nothing is left and bits is back at -6.
    if (bits > -6) out.push_back(a[((val << 8) >> (bits + 8)) & 0x3F]);
    while (out.size() % 4) out.push_back('=');
    return out;
  }
  // Gives "/saves" for "/saves/a" and the empty root for "/a".
  static std::string Parent(const std::string& key) { return key.substr(0, key.rfind('/')); }
  void AddParents(const std::string& path) {
    // The search starts after the leading slash and stops before the last name, so "/a/b/c" makes
    // folders of "/a" and "/a/b". An existing folder takes over the spelling of the newest path.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
      Entry& e = entries[Lower(path.substr(0, at))];
      e.display = path.substr(0, at);
      e.folder = true;
    }
  }
  static nlohmann::json Meta(const std::string& key, const Entry& e) {
    nlohmann::json m = {{".tag", e.folder ? "folder" : "file"},
                        {"name", e.display.substr(e.display.rfind('/') + 1)},
                        {"id", "id:" + key},
                        {"path_lower", key},
                        {"path_display", e.display}};
    // Folders carry no size, revision or times, so a client must cope with their absence.
    if (!e.folder) {
      m["size"] = e.size.value_or(e.bytes.size());
      m["rev"] = std::to_string(e.revision);
      m["client_modified"] = "2026-12-28T06:00:00Z";
      m["server_modified"] = "2026-12-28T06:00:05Z";
    }
    return m;
  }
  bool Authorized(const httplib::Request& req, httplib::Response& res) {
    // Comes before the token check, so a forced status is seen even with a token the store does
    // not know; 0 turns it off.
    if (forcedStatus) {
      res.status = forcedStatus;
      return false;
    }
    const std::string auth = req.get_header_value("Authorization");
    // The prefix has 7 characters, and the rest must match a token exactly.
    if (auth.rfind("Bearer ", 0) == 0 && tokens.contains(auth.substr(7))) return true;
    res.status = 401;
    res.set_content(
        R"({"error_summary": "invalid_access_token/", "error": {".tag": "invalid_access_token"}})",
        "application/json");
    return false;
  }
  static std::optional<nlohmann::json> JsonArg(const std::string& text, httplib::Response& res) {
    try {
      return nlohmann::json::parse(text);
    } catch (const std::exception&) {
      res.status = 400;
      res.set_content("Error in call to API function: could not decode input as JSON", "text/plain");
      return std::nullopt;
    }
  }
  // The service refuses a header argument that is not plain ASCII.
  static std::optional<nlohmann::json> HeaderArg(const httplib::Request& req, httplib::Response& res) {
    const std::string arg = req.get_header_value("Dropbox-API-Arg");
    // As plain char may be signed, the bytes are compared as unsigned; a negative value would
    // never reach 0x80.
    if (std::any_of(arg.begin(), arg.end(), [](unsigned char c) { return c >= 0x80; })) {
      res.status = 400;
      res.set_content("Error in call to API function: Dropbox-API-Arg is not plain ASCII", "text/plain");
      return std::nullopt;
    }
    return JsonArg(arg, res);
  }
  static void NotFound(httplib::Response& res) {
    // A missing path is answered with 409 and a text containing not_found, not with 404.
    res.status = 409;
    res.set_content(R"({"error_summary": "path/not_found/", "error": {".tag": "path"}})", "application/json");
  }
};

}  // namespace online_test
