/*
 * Turns calls on the web service into HTTP exchanges and their replies into a status with optional
 * data. A request method builds a path and, where needed, a JSON body, then hands them to YesNo
 * when only success matters or to Fetch when a record is expected; both end in Send, which adds
 * the credentials. Register and LogIn sit on top of Fetch and also update the shared tokenId and
 * user and store the login. Requests made with Auth::Login read that tokenId, so a login, a
 * registration or InitFromStoredEntries has to fill it first.
 */
#include "online/API.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "online/ApiJson.h"
#include "online/OnlineSettings.h"
#include "online/WebAPI.h"

namespace tarnwick::vardoapi {
namespace {

using engine::PlayerPrefs;
using shared::net::WorldServer;

// Chooses the headers Send adds: Key sends the service key from the settings and needs no login,
// Login sends the id and token held in API::tokenId.
enum class Auth { Key, Login };

// Send puts this mark before a JSON body, and Fetch removes it from a reply before decoding.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr int kTimeOutMs = 15000;

// Replaces every occurrence of a secret, so no logged text can carry one.
void Scrub(std::string& text, const std::string& secret) {
  // An empty secret would match at each search while every replacement lengthens the text, so the
  // loop below would never end.
  if (secret.empty()) return;
  // The search resumes after the three asterisks just written, so a secret that is itself made of
  // asterisks cannot match its own replacement again.
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
    text.replace(at, secret.size(), "***");
}

// Takes the message by value because it edits its own copy: the current token and the service key
// are both blanked before the text reaches the log.
void LogFailure(std::string message) {
  Scrub(message, API::tokenId.token);
  Scrub(message, vardo::OnlineSettings::Current().webApiKey);
  engine::Log::Info("Api Error : " + message);
}

struct Reply {
  // Starting at 503 lets the early returns in Send hand back the reply as it is.
  int status = 503;
  std::string body;
};

// `path` is relative to the API root and must already be escaped; a null `json` means a request
// without a body.
Reply Send(std::string_view method, const std::string& path, Auth auth, const std::string* json) {
  const vardo::OnlineSettings& settings = vardo::OnlineSettings::Current();
  Reply reply;
  if (settings.webApiAddress.empty()) {
    LogFailure("no web service is configured");
    return reply;
  }
  // Trailing slashes go because the join below adds its own: a setting that ends in "//" still
  // gives a single slash before "api".
  std::string base = settings.webApiAddress;
  while (!base.empty() && base.back() == '/') base.pop_back();
  shared::net::WebHeaders headers;
  if (auth == Auth::Key)
    headers.emplace_back("Authorization", settings.webApiKey);
  else {
    // Read at the time of sending, so a login or a Reset takes effect from the next request on.
    headers.emplace_back("id", std::to_string(API::tokenId.id));
    headers.emplace_back("token", API::tokenId.token);
  }
  shared::net::WebApiMethodsEnum verb{};
  shared::net::Parse(method, verb);
  // Without `json` the body is truly empty, with no mark either.
  const std::string body = json ? std::string(kBom) + *json : std::string();
  // The address is never logged: one of them carries the token. Every request, bodiless ones
  // too, names its content as JSON.
  shared::net::WebExchange answer = shared::net::WebAPI::Exchange(base + "/api/v1/" + path, headers, verb,
                                                                  body, "application/json", kTimeOutMs);
  // There is no HTTP status to pass on here, so the caller gets 503 and an empty body, just as for
  // an unconfigured service.
  if (!answer.replied) {
    LogFailure(answer.error.value_or("no reply"));
    return reply;
  }
  // Only the status line of an error reply is logged: its body may echo what was sent.
  if (answer.status >= 400 && answer.error) LogFailure(answer.error->substr(0, answer.error->find("\r\n")));
  // An error status is passed on together with its body; YesNo and Fetch then decide by comparing
  // it with 200.
  reply.status = answer.status;
  reply.body = std::move(answer.body);
  return reply;
}

// Reduces a request to success or failure. Only 200 counts, so 201 or 204 gives false too. Data is
// filled in on failure as well, so callers must look at its value and not just at its presence.
VardoAPIResponse<bool> YesNo(std::string_view method, const std::string& path, Auth auth,
                             const std::string* json = nullptr) {
  VardoAPIResponse<bool> result;
  result.status = Send(method, path, auth, json).status;
  result.data = result.status == 200;
  return result;
}

// A record or list: present only for a 200 reply whose body decodes. `empty` tells a 200 reply
// without body from one that does not decode.
template <class T>
VardoAPIResponse<T> Fetch(std::string_view method, const std::string& path, Auth auth,
                          const std::string* json = nullptr, bool* empty = nullptr) {
  VardoAPIResponse<T> result;
  Reply reply = Send(method, path, auth, json);
  result.status = reply.status;
  // Set before the first return, so a failed request reports false; LogIn relies on this to tell a
  // failure from an empty 200 reply.
  if (empty) *empty = false;
  if (reply.status != 200) return result;
  std::string_view text = reply.body;
  // The mark goes before the empty test, so a body that holds nothing else counts as empty. substr
  // clamps its length, so a body shorter than the mark does no harm.
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  if (text.empty()) {
    if (empty) *empty = true;
    return result;
  }
  T value;
  std::string error;
  // The status stays 200 when decoding fails, so callers must test `data`, not the status, to know
  // that a record came.
  if (!json::Read(text, value, error)) {
    LogFailure(error);
    return result;
  }
  result.data = std::move(value);
  return result;
}

std::string Number(int32_t value) { return std::to_string(value); }
std::string Segment(std::string_view text) { return shared::net::EscapeDataString(text); }

// Turns "###" into a line break. The new text is two characters long, so the search goes on at `at
// + 2`: "a###b" becomes a, CR, LF, b.
void ReplaceLineMarks(std::string& text) {
  for (size_t at = text.find("###"); at != std::string::npos; at = text.find("###", at + 2))
    text.replace(at, 3, "\r\n");
}

// A login's reply is the user: it becomes the login, and the stored entries follow.
VardoAPIResponse<bool> LogIn(std::string_view method, const std::string& path, Auth auth,
                             const std::string* json, bool resetOnFailure) {
  bool empty = false;
  auto fetched = Fetch<User>(method, path, auth, json, &empty);
  VardoAPIResponse<bool> result;
  result.status = fetched.status;
  // Fetch gives data only for a 200 reply that decoded, so a failed login leaves `user`, lastEmail
  // and the stored entries alone.
  if (fetched.data) {
    // Cleared before the move, so `user` holds no password even if the reply contains one.
    fetched.data->password.clear();
    API::user = std::move(*fetched.data);
    API::tokenId.id = API::user->id;
    API::tokenId.token = API::user->token;
    API::lastEmail = API::user->email;
    // Both saves read the static fields, so they must follow the assignments above.
    API::SaveLastEmailInStoredEntries();
    API::SaveTokenIdInStoredEntries();
    result.data = true;
  } else if (resetOnFailure && !empty) {
    // Drops the login in memory only; the stored entries remain and InitFromStoredEntries can load
    // them again. A 200 reply without a body does not get here and keeps the login.
    API::tokenId = TokenId{};
  }
  return result;
}

// The service answers a registration with just an id and a token; these are put into `u`, whose
// other fields complete the user record. On failure `u` and the current login stay as they were.
VardoAPIResponse<User> Register(const std::string& path, User& u) {
  const std::string body = json::Write(u);
  auto fetched = Fetch<TokenId>("POST", path, Auth::Key, &body);
  VardoAPIResponse<User> result;
  result.status = fetched.status;
  if (!fetched.data) return result;
  API::tokenId = *fetched.data;
  u.id = API::tokenId.id;
  u.token = API::tokenId.token;
  // The password is not kept for the rest of the process.
  User kept = u;
  // Only the copy is cleared; the caller's `u` still has its password.
  kept.password.clear();
  API::user = kept;
  result.data = std::move(kept);
  API::SaveTokenIdInStoredEntries();
  return result;
}

}  // namespace

void API::Reset() {
  tokenId = TokenId{};
  user.reset();
  lastEmail.clear();
}

// The same test Send makes: while this is false, requests return 503 without an exchange.
bool API::HasService() { return !vardo::OnlineSettings::Current().webApiAddress.empty(); }

// Looks only at the values in memory; ConnectWithToken is what checks them with the service.
bool API::IsConnected() { return tokenId.id > 0 && !tokenId.token.empty(); }

// Loads without contacting the service. The email comes first so that it is available even when no
// login is stored. True means both id and token were found; an id without a token stays in
// tokenId, but the result is false.
bool API::InitFromStoredEntries() {
  if (PlayerPrefs::HasKey(storedKey_VardoApi_LastEmail))
    lastEmail = PlayerPrefs::GetString(storedKey_VardoApi_LastEmail);
  if (!PlayerPrefs::HasKey(storedKey_VardoApi_Id)) return false;
  tokenId.id = PlayerPrefs::GetInt(storedKey_VardoApi_Id);
  if (!PlayerPrefs::HasKey(storedKey_VardoApi_Token)) return false;
  tokenId.token = PlayerPrefs::GetString(storedKey_VardoApi_Token);
  return true;
}

// The store's file is readable by its owner only; it is written at once so a login survives a crash.
void API::SaveTokenIdInStoredEntries() {
  PlayerPrefs::SetInt(storedKey_VardoApi_Id, tokenId.id);
  PlayerPrefs::SetString(storedKey_VardoApi_Token, tokenId.token);
  PlayerPrefs::Save();
}

void API::SaveLastEmailInStoredEntries() {
  PlayerPrefs::SetString(storedKey_VardoApi_LastEmail, lastEmail);
  PlayerPrefs::Save();
}

// Uses the service key, so an error can be reported before any login. The reply is dropped, and a
// failure to send goes no further than the log.
void API::SaveErrorLog(const vardo::ErrorLogAPI& errorLog) {
  const std::string body = json::Write(errorLog);
  Send("POST", "error", Auth::Key, &body);
}

VardoAPIResponse<User> API::CreateUser(User& u) { return Register("user", u); }
VardoAPIResponse<User> API::CreateXiaomiUser(User& u) { return Register("miuser", u); }

// `map` itself is not changed, so whatever the service sets, such as an id, must be taken from the
// result.
VardoAPIResponse<Map> API::CreateMap(const Map& map) {
  const std::string body = json::Write(map);
  return Fetch<Map>("POST", "map", Auth::Login, &body);
}

VardoAPIResponse<Map> API::GetMap(int32_t mapId) {
  auto result = Fetch<Map>("GET", "map/" + Number(mapId), Auth::Login);
  // Without this the caller would get the map text with "###" in place of its line breaks.
  if (result.data) ReplaceLineMarks(result.data->value);
  return result;
}

VardoAPIResponse<bool> API::DeleteMap(int32_t mapId) {
  return YesNo("DELETE", "map/" + Number(mapId), Auth::Login);
}

VardoAPIResponse<SavedGame> API::CreateSavedGame(const SavedGame& savedGame) {
  const std::string body = json::Write(savedGame);
  return Fetch<SavedGame>("POST", "savedgame", Auth::Login, &body);
}

// The id goes into the path as well as the body, so `savedGame` must carry the id of the game to
// replace.
VardoAPIResponse<bool> API::UpdateSavedGame(const SavedGame& savedGame) {
  const std::string body = json::Write(savedGame);
  return YesNo("PUT", "savedgame/" + Number(savedGame.id), Auth::Login, &body);
}

VardoAPIResponse<bool> API::DeleteSavedGame(int32_t saveId) {
  return YesNo("DELETE", "savedgame/" + Number(saveId), Auth::Login);
}

// Needs tokenId filled first, for instance by InitFromStoredEntries. The token travels in the path
// as well as in the headers, so it is escaped there. A failure, even a missing reply, clears the
// login in memory.
VardoAPIResponse<bool> API::ConnectWithToken() {
  return LogIn("GET", "user/token/" + Number(tokenId.id) + "/" + Segment(tokenId.token), Auth::Login, nullptr,
               true);
}

// Sends the service key because there may be no token yet. A failed attempt clears a token held
// from before, as in ConnectWithToken.
VardoAPIResponse<bool> API::ConnectWithMiUser(const std::string& xiaomi_Id) {
  return LogIn("GET", "miuser/" + Segment(xiaomi_Id), Auth::Key, nullptr, true);
}

// The credentials go in the body and not in the address. Unlike the other two logins, a failure
// leaves tokenId alone, so a mistyped password does not end a login already held.
VardoAPIResponse<bool> API::ConnectWithCredential(const User& u) {
  const std::string body = json::Write(u);
  return LogIn("POST", "user/connect", Auth::Key, &body, false);
}

VardoAPIResponse<std::vector<Map>> API::GetUserMaps() {
  return Fetch<std::vector<Map>>("GET", "user/map", Auth::Login);
}

// Paging is part of the path, offset before count: 20 and 10 request "map/free/20/10".
VardoAPIResponse<std::vector<Map>> API::SearchFreeMaps(int32_t offset, int32_t count) {
  return Fetch<std::vector<Map>>("GET", "map/free/" + Number(offset) + "/" + Number(count), Auth::Login);
}

// The name is escaped because a "/" in it would otherwise split the path and shift the segments
// after it.
VardoAPIResponse<std::vector<Map>> API::SearchFreeMapsWithName(const std::string& name, int32_t offset,
                                                               int32_t count) {
  return Fetch<std::vector<Map>>(
      "GET", "map/name/" + Segment(name) + "/free/" + Number(offset) + "/" + Number(count), Auth::Login);
}

VardoAPIResponse<Map> API::GetUserMap(int32_t mapId) {
  return Fetch<Map>("GET", "user/map/" + Number(mapId), Auth::Login);
}

VardoAPIResponse<std::vector<User>> API::GetUsersFromCountry(const std::string& country, int32_t offset,
                                                             int32_t count) {
  return Fetch<std::vector<User>>(
      "GET", "user/country/" + Segment(country) + "/" + Number(offset) + "/" + Number(count), Auth::Login);
}

// The country is a path segment while the name is a query parameter; both are free text and need
// escaping.
VardoAPIResponse<std::vector<User>> API::GetUsersFromCountryAndName(const std::string& country,
                                                                    const std::string& name, int32_t offset,
                                                                    int32_t count) {
  return Fetch<std::vector<User>>("GET",
                                  "user/country/" + Segment(country) + "/" + Number(offset) + "/" +
                                      Number(count) + "?name=" + Segment(name),
                                  Auth::Login);
}

VardoAPIResponse<std::vector<User>> API::GetUsersFromName(const std::string& name, int32_t offset,
                                                          int32_t count) {
  return Fetch<std::vector<User>>(
      "GET", "user/" + Number(offset) + "/" + Number(count) + "?name=" + Segment(name), Auth::Login);
}

VardoAPIResponse<std::vector<User>> API::GetUsers(int32_t offset, int32_t count) {
  return Fetch<std::vector<User>>("GET", "user/" + Number(offset) + "/" + Number(count), Auth::Login);
}

// No body is needed: the path names the invited user and the login headers name the sender.
VardoAPIResponse<bool> API::InviteUser(int32_t userId) {
  return YesNo("POST", "user/invite/" + Number(userId), Auth::Login);
}

VardoAPIResponse<bool> API::AcceptFriend(int32_t userId) {
  return YesNo("POST", "user/accept/" + Number(userId), Auth::Login);
}

VardoAPIResponse<std::vector<User>> API::GetRelations() {
  return Fetch<std::vector<User>>("GET", "user/relation", Auth::Login);
}

VardoAPIResponse<std::vector<User>> API::GetInvitations() {
  return Fetch<std::vector<User>>("GET", "user/invitation", Auth::Login);
}

VardoAPIResponse<std::vector<SavedGame>> API::GetSavedGames() {
  return Fetch<std::vector<SavedGame>>("GET", "user/savedgame", Auth::Login);
}

VardoAPIResponse<SavedGame> API::GetSavedGame(int32_t saveId) {
  auto result = Fetch<SavedGame>("GET", "user/savedgame/" + Number(saveId), Auth::Login);
  if (result.data) ReplaceLineMarks(result.data->game);
  return result;
}

// Differs from UpdateMap only in the verb; the body holds the whole map here too, not just what
// changed.
VardoAPIResponse<bool> API::PatchMap(const Map& map) {
  const std::string body = json::Write(map);
  return YesNo("PATCH", "map/" + Number(map.id), Auth::Login, &body);
}

VardoAPIResponse<bool> API::UpdateMap(const Map& map) {
  const std::string body = json::Write(map);
  return YesNo("PUT", "map/" + Number(map.id), Auth::Login, &body);
}

// Works without a login, since it sends the service key.
VardoAPIResponse<bool> API::ResetPassword(const User& u) {
  const std::string body = json::Write(u);
  return YesNo("POST", "user/resetpassword", Auth::Key, &body);
}

// The code becomes the last path segment: 1234 posts to "user/resetpassword/1234".
VardoAPIResponse<bool> API::ChangePassword(int32_t code, const User& u) {
  const std::string body = json::Write(u);
  return YesNo("POST", "user/resetpassword/" + Number(code), Auth::Key, &body);
}

VardoAPIResponse<std::vector<WorldServer>> API::GetServers() {
  return Fetch<std::vector<WorldServer>>("GET", "server", Auth::Login);
}

// The server's id is sent in the body only, and the request uses the service key where GetServers
// uses the login.
VardoAPIResponse<bool> API::UpdateServer(const WorldServer& srv) {
  const std::string body = json::Write(srv);
  return YesNo("PUT", "server", Auth::Key, &body);
}

// The party's details go in the query and the status list in the body. The date is escaped too, as
// FormatQueryDate puts a space and a colon in it.
VardoAPIResponse<bool> API::SendPartyInvitation(const std::string& partyName,
                                                const std::string& fromPlayerName, DateTime dateTime,
                                                const std::vector<UserPartyStatus>& partyStatus) {
  const std::string body = json::Write(partyStatus);
  return YesNo("POST",
               "party/invitation?partyName=" + Segment(partyName) + "&fromPlayerName=" +
                   Segment(fromPlayerName) + "&dateTime=" + Segment(FormatQueryDate(dateTime)),
               Auth::Key, &body);
}

VardoAPIResponse<bool> API::SendPartyUpdated(const std::string& partyName, DateTime dateTime,
                                             const std::vector<UserPartyStatus>& partyStatus) {
  const std::string body = json::Write(partyStatus);
  return YesNo(
      "POST",
      "party/updated?partyName=" + Segment(partyName) + "&dateTime=" + Segment(FormatQueryDate(dateTime)),
      Auth::Key, &body);
}

// Rounds down to the day, then splits the rest into hours and minutes, dropping seconds: 09:07:59
// gives "09:07". Rounding down rather than towards zero keeps the time of day positive before the
// clock's epoch: one minute before it is 23:59 of the previous day.
std::string API::FormatQueryDate(DateTime dateTime) {
  const auto day = std::chrono::floor<std::chrono::days>(dateTime);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::minutes>(dateTime - day)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  return text;
}

// Copies the password and token along with the rest, but leaves the friends and isConnected of
// `dest` as they are.
void User::CopyTo(User& dest) const {
  dest.id = id;
  dest.name = name;
  dest.email = email;
  dest.password = password;
  dest.country = country;
  dest.language = language;
  dest.token = token;
  dest.xiaomi_Id = xiaomi_Id;
  dest.lastConnection = lastConnection;
  dest.relationStatus = relationStatus;
}

}  // namespace tarnwick::vardoapi
