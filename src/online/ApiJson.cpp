// nlohmann-json compiles slowly, so the web API uses it in this file only.
#include "online/ApiJson.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>

#include "net/XmlText.h"
#include "online/JsonRead.h"

namespace tarnwick::vardoapi::json {
namespace {

// Keeps the members in the order they are written.
using Json = nlohmann::ordered_json;
using shared::net::WorldServer;

// Friend lists hold users that hold friend lists; a hostile reply could nest them without end.
constexpr int kMaxUserDepth = 8;

// Writes compact text and keeps non-ASCII characters as UTF-8. The replace handler puts U+FFFD
// where a string is not valid UTF-8; the default handler would throw, and callers expect no
// exception.
std::string Dump(const Json& body) { return body.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Calls itself for each friend, so the whole tree of friends is written. lastConnection is left
// out, and the password and token are included, so the result must not be logged.
Json UserBody(const User& u) {
  Json body;
  body["id"] = u.id;
  body["name"] = u.name;
  body["email"] = u.email;
  body["password"] = u.password;
  body["country"] = u.country;
  body["language"] = u.language;
  body["token"] = u.token;
  body["xiaomi_Id"] = u.xiaomi_Id;
  body["relationStatus"] = static_cast<int32_t>(u.relationStatus);
  // An explicit array, so a user without friends is written as [] and not as null.
  Json friends = Json::array();
  for (const User& f : u.friends) friends.push_back(UserBody(f));
  body["friends"] = std::move(friends);
  body["isConnected"] = u.isConnected;
  return body;
}

// A member by name: first exactly, then without regard to case; null counts as missing.
using shared::net::json::Member;

// Thrown by the readers below and caught in Decode, which turns it into an error text.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The message names the member but not its value, because API.cpp logs it and the value may be
// private. Being noreturn, it lets callers go on without a return of their own.
[[noreturn]] void Fail(std::string_view name, std::string_view expected) {
  throw DecodeError("member \"" + std::string(name) + "\" is not " + std::string(expected));
}

// Sets the rule the other readers follow: a missing or null member leaves the field at its
// default, while one of the wrong type fails the whole record.
void ReadInt(const Json& object, std::string_view name, int32_t& field) {
  const Json* value = Member(object, name);
  if (!value) return;
  if (value->is_number_integer()) {
    const auto number = value->get<int64_t>();
    // The range is tested on the 64-bit number before the cast, so 2147483648 is refused instead
    // of turning negative.
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
      field = static_cast<int32_t>(number);
      return;
    }
  }
  Fail(name, "a 32-bit integer");
}

// Starts from the field's current value, so a missing member writes the same value back.
template <class E>
void ReadEnum(const Json& object, std::string_view name, E& field) {
  auto number = static_cast<int32_t>(field);
  ReadInt(object, name, number);
  field = static_cast<E>(number);
}

// Nothing is converted: a number where text is expected is an error.
void ReadText(const Json& object, std::string_view name, std::string& field) {
  const Json* value = Member(object, name);
  if (!value) return;
  if (!value->is_string()) Fail(name, "a string");
  field = value->get<std::string>();
}

// Takes only true and false; 0, 1 or "true" fail.
void ReadBool(const Json& object, std::string_view name, bool& field) {
  const Json* value = Member(object, name);
  if (!value) return;
  if (!value->is_boolean()) Fail(name, "a boolean");
  field = value->get<bool>();
}

// The field stays without a value when the member is missing. A parse failure is raised again
// through Fail, so the error has the same form as the others.
void ReadDate(const Json& object, std::string_view name, std::optional<DateTime>& field) {
  const Json* value = Member(object, name);
  if (!value) return;
  if (!value->is_string()) Fail(name, "a date");
  try {
    field = shared::net::xml::ParseDate(value->get<std::string>(), name);
  } catch (const std::exception&) {
    Fail(name, "an ISO 8601 date");
  }
}

// Hands back the same reference, so a reader can check and name its record in one step; it is
// valid only as long as the parsed document.
const Json& Object(const Json& value) {
  if (!value.is_object()) throw DecodeError("a record is not an object");
  return value;
}

// `depth` is 0 for a user at the top of a reply and grows by one for each friend list entered.
void ReadUser(const Json& value, User& u, int depth) {
  const Json& o = Object(value);
  ReadInt(o, "id", u.id);
  ReadText(o, "name", u.name);
  ReadText(o, "email", u.email);
  ReadText(o, "password", u.password);
  ReadText(o, "country", u.country);
  ReadText(o, "language", u.language);
  ReadText(o, "token", u.token);
  ReadText(o, "xiaomi_Id", u.xiaomi_Id);
  ReadDate(o, "lastConnection", u.lastConnection);
  ReadEnum(o, "relationStatus", u.relationStatus);
  if (const Json* friends = Member(o, "friends")) {
    if (!friends->is_array()) Fail("friends", "a list");
    // Users may sit at depths 0 to 8, and a friend list on one at depth 8 is refused. This bounds
    // the recursion, and with it the stack, whatever the reply holds.
    if (depth >= kMaxUserDepth) throw DecodeError("friend lists are nested too deeply");
    u.friends.clear();
    // The reference from emplace_back stays valid during the call, because the call adds only to
    // the new friend's own list. A null entry fails here, whereas DecodeList skips one.
    for (const Json& f : *friends) ReadUser(f, u.friends.emplace_back(), depth + 1);
  }
  ReadBool(o, "isConnected", u.isConnected);
}

void ReadMap(const Json& value, Map& m) {
  const Json& o = Object(value);
  ReadInt(o, "id", m.id);
  ReadText(o, "name", m.name);
  ReadText(o, "value", m.value);
  ReadEnum(o, "visibility", m.visibility);
  ReadText(o, "username", m.username);
}

// Reads saveDate, which Write does not send.
void ReadSavedGame(const Json& value, SavedGame& s) {
  const Json& o = Object(value);
  ReadInt(o, "id", s.id);
  ReadText(o, "name", s.name);
  ReadDate(o, "saveDate", s.saveDate);
  ReadText(o, "game", s.game);
}

void ReadServer(const Json& value, WorldServer& s) {
  const Json& o = Object(value);
  ReadInt(o, "id", s.id);
  ReadText(o, "name", s.name);
  ReadText(o, "dnsName", s.dnsName);
  ReadText(o, "ipV4", s.ipV4);
  ReadText(o, "ipV6", s.ipV6);
  ReadEnum(o, "status", s.status);
  // Read into a wider integer first, so 256 is refused rather than wrapped to 0.
  int32_t load = s.loadLevel;
  ReadInt(o, "loadLevel", load);
  if (load < 0 || load > 255) Fail("loadLevel", "a byte");
  s.loadLevel = static_cast<uint8_t>(load);
  // The service sends the picture as base64 text; a list of byte values is taken too.
  if (const Json* icon = Member(o, "icon")) {
    if (icon->is_string()) {
      if (!DecodeBase64(icon->get<std::string>(), s.icon)) Fail("icon", "base64");
    } else if (icon->is_array()) {
      s.icon.clear();
      for (const Json& b : *icon) {
        // The type is tested first because get would throw its own error on text; the range test
        // then keeps the cast to a byte exact.
        if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255) Fail("icon", "bytes");
        s.icon.push_back(static_cast<uint8_t>(b.get<int>()));
      }
    } else {
      Fail("icon", "a picture");
    }
  }
  ReadText(o, "message", s.message);
}

template <class T, class Reader>
bool Decode(std::string_view text, T& out, std::string& error, Reader reader) {
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    // The parser's own message quotes the text, which may hold a token.
    error = "the reply is not JSON";
    return false;
  }
  try {
    // The record is filled apart and moved to `out` only when complete, so a failure halfway
    // leaves `out` untouched.
    T record{};
    reader(doc, record);
    out = std::move(record);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Reads a list as one record of type vector, so a single bad item fails the whole reply. Null
// items are skipped and leave no gap in the result.
template <class T, class Reader>
bool DecodeList(std::string_view text, std::vector<T>& out, std::string& error, Reader reader) {
  return Decode(text, out, error, [&](const Json& doc, std::vector<T>& list) {
    if (!doc.is_array()) throw DecodeError("the reply is not a list");
    for (const Json& item : doc)
      if (!item.is_null()) reader(item, list.emplace_back());
  });
}

}  // namespace

// The password has to be in this text because ConnectWithCredential sends its login this way.
std::string Write(const User& user) { return Dump(UserBody(user)); }

std::string Write(const Map& map) {
  Json body;
  body["id"] = map.id;
  body["name"] = map.name;
  body["value"] = map.value;
  body["visibility"] = static_cast<int32_t>(map.visibility);
  body["username"] = map.username;
  return Dump(body);
}

std::string Write(const SavedGame& savedGame) {
  Json body;
  body["id"] = savedGame.id;
  body["name"] = savedGame.name;
  body["game"] = savedGame.game;
  return Dump(body);
}

// Messages and stack traces may hold bytes that are not UTF-8; Dump replaces them, so the report
// can still be sent.
std::string Write(const vardo::ErrorLogAPI& e) {
  Json body;
  body["version"] = e.version;
  body["message"] = e.message;
  body["stackTrace"] = e.stackTrace;
  body["savedGame"] = e.savedGame;
  body["className"] = e.className;
  body["method"] = e.method;
  body["platform"] = e.platform;
  body["lastUnitSelected"] = e.lastUnitSelected;
  body["lastTargetUnitSelected"] = e.lastTargetUnitSelected;
  body["lastCitySelected"] = e.lastCitySelected;
  body["lastTargetCitySelected"] = e.lastTargetCitySelected;
  return Dump(body);
}

// The icon is written as base64 text, one of the two forms ReadServer accepts; an empty icon
// becomes an empty string and reads back as empty.
std::string Write(const WorldServer& s) {
  Json body;
  body["id"] = s.id;
  body["name"] = s.name;
  body["dnsName"] = s.dnsName;
  body["ipV4"] = s.ipV4;
  body["ipV6"] = s.ipV6;
  body["status"] = static_cast<int32_t>(s.status);
  body["loadLevel"] = s.loadLevel;
  body["icon"] = EncodeBase64(s.icon);
  body["message"] = s.message;
  return Dump(body);
}

// Starts as an array so that an empty list is sent as [] and not as null.
std::string Write(const std::vector<UserPartyStatus>& partyStatus) {
  Json body = Json::array();
  for (const UserPartyStatus& p : partyStatus) {
    Json item;
    item["userId"] = p.userId;
    item["status"] = static_cast<int32_t>(p.status);
    body.push_back(std::move(item));
  }
  return Dump(body);
}

// This is the reply to a registration, which API.cpp merges into the user it sent.
bool Read(std::string_view text, TokenId& out, std::string& error) {
  return Decode(text, out, error, [](const Json& doc, TokenId& t) {
    const Json& o = Object(doc);
    ReadInt(o, "id", t.id);
    ReadText(o, "token", t.token);
  });
}

// Needs a lambda because ReadUser takes a depth as well; the other record readers can be passed
// directly.
bool Read(std::string_view text, User& out, std::string& error) {
  return Decode(text, out, error, [](const Json& doc, User& u) { ReadUser(doc, u, 0); });
}

bool Read(std::string_view text, Map& out, std::string& error) { return Decode(text, out, error, ReadMap); }

bool Read(std::string_view text, SavedGame& out, std::string& error) {
  return Decode(text, out, error, ReadSavedGame);
}

bool Read(std::string_view text, std::vector<User>& out, std::string& error) {
  return DecodeList(text, out, error, [](const Json& item, User& u) { ReadUser(item, u, 0); });
}

bool Read(std::string_view text, std::vector<Map>& out, std::string& error) {
  return DecodeList(text, out, error, ReadMap);
}

bool Read(std::string_view text, std::vector<SavedGame>& out, std::string& error) {
  return DecodeList(text, out, error, ReadSavedGame);
}

bool Read(std::string_view text, std::vector<WorldServer>& out, std::string& error) {
  return DecodeList(text, out, error, ReadServer);
}

// Takes three bytes at a time as a 24-bit number and writes it as four 6-bit digits. The single
// byte 77 gives digits 19 and 16, then padding: "TQ==".
std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups: 4 bytes make 2 groups, so 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero, so the last digit before the padding has zero bits at its
    // low end.
    const uint32_t chunk = (uint32_t{bytes[i]} << 16) |
                           (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

// Accepts both the standard and the URL-safe alphabet, ignores white space, and does not insist on
// padding: "TQ", "TQ=" and "TQ==" all give the byte 77. On failure `out` is unchanged.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  auto valueOf = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    // The cast is needed because isspace is undefined for a negative char.
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int value = valueOf(c);
    // Padding may only end the text, so a digit after "=" is refused like an unknown character.
    if (value < 0 || padding > 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    // Four digits make 24 bits, which are three whole bytes; the casts keep the low eight bits of
    // each shift.
    if (++count == 4) {
      bytes.push_back(static_cast<uint8_t>(bits >> 16));
      bytes.push_back(static_cast<uint8_t>(bits >> 8));
      bytes.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // A single leftover digit holds only 6 bits, too few for a byte.
  if (count == 1 || padding > 2) return false;
  // Two digits are 12 bits, of which the low 4 are filler: for "TQ", 19 * 64 + 16 = 1232, and 1232
  // >> 4 = 77.
  if (count == 2) bytes.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    // Three digits are 18 bits: two bytes and 2 bits of filler, hence the shifts by 10 and 2.
    bytes.push_back(static_cast<uint8_t>(bits >> 10));
    bytes.push_back(static_cast<uint8_t>(bits >> 2));
  }
  out = std::move(bytes);
  return true;
}

}  // namespace tarnwick::vardoapi::json
