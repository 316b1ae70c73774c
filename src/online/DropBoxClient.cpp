/*
 * Talks to Dropbox over HTTP: it writes argument records as JSON, sends them by POST through
 * WebAPI::Call and hands the decoded reply to a success callback, or an error text to a failure
 * callback. Folder and file operations go through JsonCall to Run, while Download handles its own
 * reply because it holds raw bytes. Everything depends on the shared static key, secret and token.
 * Init has to come first, then Authorize lets the user obtain a code, and GetToken trades that
 * code for the token that Bearer puts into later requests. Callbacks run on the calling thread
 * before the operation returns, and Download and Upload accept local paths inside the exchange
 * folder only.
 */
#include "online/DropBoxClient.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/Paths.h"
#include "engine/PlayerPrefs.h"
#include "model/Global.h"
#include "online/JsonRead.h"
#include "online/OnlineSettings.h"
#include "online/WebAPI.h"

// POSIX leaves this declaration to the program. DefaultOpenBrowser passes it on so that the
// browser inherits the desktop session's variables.
extern char** environ;

namespace tarnwick::shared::net::dropbox {

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using json::Json;
using json::Read;
using Ordered = nlohmann::ordered_json;

namespace {

// An absent text becomes JSON null, so the member stays in the record instead of being left out.
Ordered Text(const std::optional<std::string>& text) { return text ? Ordered(*text) : Ordered(nullptr); }

std::string Compact(const Ordered& j, bool asciiOnly) { return j.dump(-1, ' ', asciiOnly); }

}  // namespace

// The record readers stay in this namespace, where the list and optional readers find them.
void ReadValue(const Json& j, Dimensions& d) {
  json::RequireObject(j);
  Read(j, "height", d.height);
  Read(j, "width", d.width);
}
void ReadValue(const Json& j, GpsCoordinates& g) {
  json::RequireObject(j);
  Read(j, "latitude", g.latitude);
  Read(j, "longitude", g.longitude);
}
void ReadValue(const Json& j, PhotoMetadata& p) {
  json::RequireObject(j);
  Read(j, "dimensions", p.dimensions);
  Read(j, "location", p.location);
  Read(j, "time_taken", p.time_taken);
}
void ReadValue(const Json& j, VideoMetadata& v) {
  json::RequireObject(j);
  Read(j, "dimensions", v.dimensions);
  Read(j, "location", v.location);
  Read(j, "time_taken", v.time_taken);
  Read(j, "duration", v.duration);
}
void ReadValue(const Json& j, MediaMetadata& m) {
  json::RequireObject(j);
  Read(j, "photo", m.photo);
  Read(j, "video", m.video);
}
void ReadValue(const Json& j, MediaInfo& m) {
  json::RequireObject(j);
  Read(j, "pending", m.pending);
  Read(j, "metadata", m.metadata);
}
void ReadValue(const Json& j, FileSharingInfo& s) {
  json::RequireObject(j);
  Read(j, "read_only", s.read_only);
  Read(j, "parent_shared_folder_id", s.parent_shared_folder_id);
  Read(j, "modified_by", s.modified_by);
}
void ReadValue(const Json& j, PropertyField& f) {
  json::RequireObject(j);
  Read(j, "name", f.name);
  Read(j, "value", f.value);
}
void ReadValue(const Json& j, PropertyGroup& g) {
  json::RequireObject(j);
  Read(j, "template_id", g.template_id);
  Read(j, "fields", g.fields);
}
void ReadValue(const Json& j, Metadata& m) {
  json::RequireObject(j);
  // The leading dot is part of the member's name in Dropbox's JSON, where this member tells which
  // kind of entry the record describes, such as a file or a folder.
  Read(j, ".tag", m.tag);
  Read(j, "name", m.name);
  Read(j, "id", m.id);
  Read(j, "client_modified", m.client_modified);
  Read(j, "server_modified", m.server_modified);
  Read(j, "rev", m.rev);
  Read(j, "size", m.size);
  Read(j, "path_lower", m.path_lower);
  Read(j, "path_display", m.path_display);
  Read(j, "shared_folder_id", m.shared_folder_id);
  Read(j, "media_info", m.media_info);
  Read(j, "sharing_info", m.sharing_info);
  Read(j, "property_groups", m.property_groups);
  Read(j, "has_explicit_shared_members", m.has_explicit_shared_members);
}

namespace {

// T follows from the value, and that picks the matching overload out of &Write. The lookup sees
// just the overloads declared above the caller, so the writer of a nested record has to stand
// before the writer of the record that holds it.
template <class T>
Ordered Optional(const std::optional<T>& value, Ordered (*write)(const T&)) {
  return value ? write(*value) : Ordered(nullptr);
}
// A braced list of name and value pairs becomes a JSON object, and the ordered type keeps the
// members in the order written here.
Ordered Write(const Dimensions& d) { return {{"height", d.height}, {"width", d.width}}; }
Ordered Write(const GpsCoordinates& g) { return {{"latitude", g.latitude}, {"longitude", g.longitude}}; }
Ordered Write(const PhotoMetadata& p) {
  return {{"dimensions", Optional(p.dimensions, &Write)},
          {"location", Optional(p.location, &Write)},
          {"time_taken", p.time_taken}};
}
Ordered Write(const VideoMetadata& v) {
  return {{"dimensions", Optional(v.dimensions, &Write)},
          {"location", Optional(v.location, &Write)},
          {"time_taken", v.time_taken},
          {"duration", v.duration}};
}
Ordered Write(const MediaMetadata& m) {
  return {{"photo", Optional(m.photo, &Write)}, {"video", Optional(m.video, &Write)}};
}
Ordered Write(const MediaInfo& m) {
  return {{"pending", m.pending}, {"metadata", Optional(m.metadata, &Write)}};
}
Ordered Write(const FileSharingInfo& s) {
  return {{"read_only", s.read_only},
          {"parent_shared_folder_id", s.parent_shared_folder_id},
          {"modified_by", s.modified_by}};
}
Ordered Write(const PropertyGroup& g) {
  // Starting from an explicit array makes a group without fields come out as []; a
  // default-constructed value would come out as null.
  Ordered fields = Ordered::array();
  for (const PropertyField& f : g.fields) fields.push_back({{"name", f.name}, {"value", f.value}});
  return {{"template_id", g.template_id}, {"fields", fields}};
}

const vardo::OnlineSettings& Settings() { return vardo::OnlineSettings::Current(); }

// Built anew for each request from the current token, so a token just stored by GetToken serves
// the next call with no further set-up.
WebHeaders Bearer() { return {{"Authorization", "Bearer " + DropBoxClient::token}}; }

// A local path strictly inside the folder, symbolic links resolved.
bool Inside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and normalizes the rest, so a
  // download target that has not been created yet can still be tested.
  fs::path f = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec) return false;
  fs::path d = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  // A folder written as "/a/box/" has an empty last element; this reduces it to "/a/box".
  if (d.filename().empty()) d = d.parent_path();
  const fs::path rel = f.lexically_relative(d);
  // The comparison goes by path elements, not by characters. With the folder /a/box, the file
  // /a/box/m.txt gives "m.txt" and passes, while /a/boxes/m.txt gives "../boxes/m.txt" and is
  // refused, although its text starts with the folder's. The folder itself gives "." and is
  // refused, as is a path ending in a separator, which names no file.
  return !rel.empty() && *rel.begin() != ".." && rel != "." && !rel.filename().empty();
}

// The result is the error text, so an empty optional means the path is accepted. Callers pass a
// filled one straight on to their failure callback.
std::optional<std::string> OutsideExchangeFolder(const std::string& localPath) {
  if (Inside(localPath, DropBoxClient::ExchangeFolder())) return std::nullopt;
  return "The local file [" + localPath + "] is not inside the cloud exchange folder.";
}

// One call whose reply is a record: success on 200, else the failure with the call's error.
template <class T, class Success>
void Run(const std::string& url, const WebHeaders& headers, const std::string& body, std::string_view type,
         const Success& success, const DropBoxClient::Failure& failure) {
  WebAPIResponse<T> r =
      WebAPI::Call<T>(url, headers, WebApiMethodsEnum::POST, body, type, DropBoxClient::timeOut);
  // success is called without a test for emptiness, so callers wrap an optional callback in a
  // lambda that makes the test. failure may be empty and is tested here.
  if (r.status == 200 && r.data) {
    success(*r.data);
  } else if (failure) {
    // A 200 reply without a record or an error would leave the caller with no reason, so a text is
    // supplied. In the other cases the call's own error goes through unchanged, and it may be
    // absent, so a failure callback has to cope with an empty optional.
    failure(r.status == 200 && !r.error ? std::optional<std::string>("The reply is empty.") : r.error);
  }
}

void DefaultOpenBrowser(const std::string& url) {
  std::string program = "xdg-open";
  // The address goes to the program as one argument with no shell in between, so the "&" signs in
  // its query need no quoting. The closing null pointer marks the end of the list for
  // posix_spawnp.
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // A child that ends stays a zombie until someone waits for it. The detached thread does that
  // waiting, so the caller goes on at once; it copies pid because this function's locals are gone
  // by then. A program that cannot be started is ignored silently.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

std::string ToJson(const GetMetadataArg& a) {
  return Compact({{"path", Text(a.path)},
                  {"recursive", a.recursive},
                  {"include_media_info", a.include_media_info},
                  {"include_deleted", a.include_deleted},
                  {"include_has_explicit_shared_members", a.include_has_explicit_shared_members}},
                 false);
}
std::string ToJson(const CreateFolderArg& a) { return Compact({{"path", Text(a.path)}}, false); }
std::string ToJson(const DeleteArg& a) { return Compact({{"path", Text(a.path)}}, false); }
std::string ToJson(const ListFolderContinueArg& a) { return Compact({{"cursor", a.cursor}}, false); }
// Unlike the other argument records, this one travels in a request header instead of the body,
// hence the ASCII form.
std::string ToJson(const UploadArg& a) {
  return Compact({{"path", Text(a.path)},
                  {"mode", Text(a.mode)},
                  {"autorename", a.autorename},
                  {"client_modified", Text(a.client_modified)},
                  {"mute", a.mute}},
                 true);
}

std::string DownloadArgHeader(std::string_view remotePath) {
  return "{ \"path\": " + Compact(Ordered(std::string(remotePath)), true) + "}";
}

void ReadJson(std::string_view text, DropBoxToken& out) {
  const Json j = json::Parse(text);
  json::RequireObject(j);
  Read(j, "access_token", out.access_token);
  Read(j, "account_id", out.account_id);
}
void ReadJson(std::string_view text, Metadata& out) { ReadValue(json::Parse(text), out); }
void ReadJson(std::string_view text, ListFolderResult& out) {
  const Json j = json::Parse(text);
  json::RequireObject(j);
  Read(j, "entries", out.entries);
  Read(j, "cursor", out.cursor);
  Read(j, "has_more", out.has_more);
}

std::optional<std::tm> Metadata::ServerLocalTime() const {
  std::tm utc{};
  char zone = 0;
  int consumed = 0;
  // Accepts exactly the form 2015-05-12T15:50:38Z. That makes seven conversions, since %n is not
  // counted; it reports how far the scan got, so trailing text is refused. Fractional seconds fail
  // too, because the "." lands in zone.
  if (std::sscanf(server_modified.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &utc.tm_year, &utc.tm_mon,
                  &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &zone, &consumed) != 7 ||
      zone != 'Z' || static_cast<size_t>(consumed) != server_modified.size())
    return std::nullopt;
  // std::tm counts years from 1900 and months from 0, so 2015-05 becomes 115 and 4.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  // timegm takes the fields as UTC, where mktime would take them as local time and shift the
  // result by the zone's offset. In a zone two hours ahead, 15:50:38Z comes out as 17:50:38.
  const std::time_t when = timegm(&utc);
  std::tm local{};
  if (!localtime_r(&when, &local)) return std::nullopt;
  return local;
}

std::string Metadata::ToString() const {
  Ordered groups = Ordered::array();
  for (const PropertyGroup& g : property_groups) groups.push_back(Write(g));
  const Ordered j = {{".tag", tag},
                     {"name", name},
                     {"id", id},
                     {"client_modified", client_modified},
                     {"server_modified", server_modified},
                     {"rev", rev},
                     {"size", size},
                     {"path_lower", path_lower},
                     {"path_display", path_display},
                     {"shared_folder_id", shared_folder_id},
                     {"media_info", Optional(media_info, &Write)},
                     {"sharing_info", Optional(sharing_info, &Write)},
                     {"property_groups", groups},
                     {"has_explicit_shared_members", has_explicit_shared_members}};
  // Invalid UTF-8 is replaced by a substitute character here instead of throwing as in Compact, so
  // a record with a damaged name can still be shown. The text is indented by two spaces.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void DropBoxClient::Init(std::string key, std::string secret) {
  appKey = std::move(key);
  appSecret = std::move(secret);
  // A token kept from an earlier session makes IsAuthorized true right away, with no new visit to
  // the browser.
  LoadTokenFromStoredEntries();
}

void DropBoxClient::LoadTokenFromStoredEntries() {
  // Without a stored entry the token in memory stays as it is; it is not cleared.
  if (PlayerPrefs::HasKey(tokenKey)) token = PlayerPrefs::GetString(tokenKey);
}

void DropBoxClient::SaveTokenInStoredEntries() {
  PlayerPrefs::SetString(tokenKey, token);
  PlayerPrefs::Save();
}

// Tells that a token is held, not that Dropbox still accepts it; a revoked one shows up as a
// failed call.
bool DropBoxClient::IsAuthorized() { return !token.empty(); }

// Asks for the code flow. The query names no redirect address, so Dropbox shows the code to the
// user, and the program has to collect it and pass it to GetToken.
std::string DropBoxClient::AuthorizeUrl() {
  return Settings().dropBoxWebHost + "/oauth2/authorize" +
         "?response_type=code&client_id=" + EscapeDataString(appKey) + "&disable_signup=false";
}

void DropBoxClient::Authorize() {
  const std::string url = AuthorizeUrl();
  // A handler set in openBrowser takes the place of xdg-open. Neither way reports back whether the
  // user agreed.
  if (openBrowser)
    openBrowser(url);
  else
    DefaultOpenBrowser(url);
}

void DropBoxClient::GetToken(const std::string& code, const std::function<void(const DropBoxToken&)>& success,
                             const Failure& failure) {
  // The application's key and secret go in the authorization header and the code in the body,
  // so none of them appears in an address that proxies and servers log.
  const WebHeaders headers = {{"Authorization", BasicAuthorization(appKey, appSecret)}};
  // The code is escaped because a raw "&" would start a new form field and a raw "+" would be read
  // as a space.
  const std::string body = "code=" + EscapeFormValue(code) + "&grant_type=authorization_code";
  WebAPIResponse<DropBoxToken> r =
      WebAPI::Call<DropBoxToken>(Settings().dropBoxApiHost + "/oauth2/token", headers,
                                 WebApiMethodsEnum::POST, body, "application/x-www-form-urlencoded", timeOut);
  // A 200 reply with an empty access token counts as a failure too. Returning here leaves the
  // token in memory and the stored one unchanged, so an earlier login survives a failed attempt.
  if (r.status != 200 || !r.data || r.data->access_token.empty()) {
    if (failure) failure(r.status == 200 && !r.error ? "The reply holds no access token." : r.error);
    return;
  }
  // The token is set and stored before the callback runs, so success can start further calls at
  // once.
  token = r.data->access_token;
  SaveTokenInStoredEntries();
  if (success) success(*r.data);
}

namespace {
// One call whose argument is a JSON record; a record that cannot be written fails the call.
template <class Reply, class Arg, class Success>
void JsonCall(const std::string& address, const Arg& arg, const Success& success,
              const DropBoxClient::Failure& failure) {
  std::string body;
  try {
    // The type of arg selects the ToJson overload. A path that is not valid UTF-8 throws here,
    // before anything is sent.
    body = ToJson(arg);
  } catch (const std::exception& e) {
    if (failure) failure(std::string(e.what()));
    return;
  }
  // Kept outside the try block, so an exception thrown by a callback is not mistaken for a record
  // that could not be written.
  Run<Reply>(address, Bearer(), body, "application/json", success, failure);
}

template <class Arg>
void PathCall(const std::string& address, const std::string& path,
              const std::function<void(const Metadata&)>& success, const DropBoxClient::Failure& failure) {
  // Serves argument records whose first member is the path and whose reply is a Metadata.
  // Capturing by reference is sound because Run calls the lambda before this function returns.
  JsonCall<Metadata>(
      address, Arg{path},
      [&](const Metadata& m) {
        if (success) success(m);
      },
      failure);
}
}  // namespace

void DropBoxClient::ListFolder(
    const std::string& path, bool includeMediaInfo, bool includeDeleted, bool includeHasExplicitSharedMembers,
    const std::function<void(const ListFolderResult&, const std::string&)>& success, const Failure& failure) {
  // The false after the path is the recursive flag, so only the folder's direct entries are asked
  // for. One call delivers one page: while has_more is true, the caller passes the reply's cursor
  // to ListFolderContinue to get the next.
  JsonCall<ListFolderResult>(
      Settings().dropBoxApiHost + "/2/files/list_folder",
      GetMetadataArg{path, false, includeMediaInfo, includeDeleted, includeHasExplicitSharedMembers},
      [&](const ListFolderResult& r) {
        // The path is handed back with the reply, so one callback can serve several folders and
        // know which was listed.
        if (success) success(r, path);
      },
      failure);
}

void DropBoxClient::ListFolderContinue(const std::string& cursor,
                                       const std::function<void(const ListFolderResult&)>& success,
                                       const Failure& failure) {
  // The cursor alone identifies the listing; the path and the options given to ListFolder are not
  // sent again. Pages are not joined here, so the caller collects the entries.
  JsonCall<ListFolderResult>(
      Settings().dropBoxApiHost + "/2/files/list_folder/continue", ListFolderContinueArg{cursor},
      [&](const ListFolderResult& r) {
        if (success) success(r);
      },
      failure);
}

void DropBoxClient::CreateFolder(const std::string& path, const std::function<void(const Metadata&)>& success,
                                 const Failure& failure) {
  PathCall<CreateFolderArg>(Settings().dropBoxApiHost + "/2/files/create_folder", path, success, failure);
}

void DropBoxClient::Delete(const std::string& path, const std::function<void(const Metadata&)>& success,
                           const Failure& failure) {
  PathCall<DeleteArg>(Settings().dropBoxApiHost + "/2/files/delete", path, success, failure);
}

void DropBoxClient::Download(const std::string& remotePath, const std::string& localPath,
                             bool /*overwriteLocal*/, const std::function<void(const std::string&)>& success,
                             const Failure& failure) {
  const auto fail = [&](std::optional<std::string> error) {
    if (failure) failure(error);
  };
  // Tested before the request, so a refused path costs no network traffic and creates no folder.
  if (auto outside = OutsideExchangeFolder(localPath)) return fail(outside);
  WebHeaders headers = Bearer();
  try {
    headers.emplace_back("Dropbox-API-Arg", DownloadArgHeader(remotePath));
  } catch (const std::exception& e) {
    return fail(std::string(e.what()));
  }
  // The body and its type stay empty because this endpoint takes its argument from the
  // Dropbox-API-Arg header.
  WebAPIResponse<std::vector<uint8_t>> r = WebAPI::Call<std::vector<uint8_t>>(
      Settings().dropBoxContentHost + "/2/files/download", headers, WebApiMethodsEnum::POST, {}, {}, timeOut);
  // Nothing local has been touched up to this point, so a failed request leaves an existing file
  // as it was.
  if (r.status != 200 || !r.data) return fail(r.error);
  // Made absolute first, since a bare file name has an empty parent path and create_directories
  // would have nothing to create. A folder that already exists is not an error.
  const fs::path folder = fs::absolute(fs::path(localPath)).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("Failed to create directory [" + folder.string() + "]. Error: " + ec.message());
  const std::string_view bytes(reinterpret_cast<const char*>(r.data->data()), r.data->size());
  if (!engine::WriteFileAtomically(localPath, bytes))
    return fail("Could not write the file [" + localPath + "].");
  if (success) success(localPath);
}

void DropBoxClient::Upload(const std::string& localPath, const std::string& remotePath,
                           const std::function<void(const Metadata&)>& success, const Failure& failure) {
  if (auto outside = OutsideExchangeFolder(localPath)) {
    if (failure) failure(outside);
    return;
  }
  WebHeaders headers = Bearer();
  try {
    // Mode overwrite replaces a remote file of the same path. The absent modification time is sent
    // as null, and mute is false.
    headers.emplace_back("Dropbox-API-Arg",
                         ToJson(UploadArg{remotePath, std::string(ToString(UploadModeEnum::overwrite)), true,
                                          std::nullopt, false}));
  } catch (const std::exception& e) {
    if (failure) failure(std::string(e.what()));
    return;
  }
  // The body argument carries the local file's path, not its bytes; this code never opens the file
  // itself.
  Run<Metadata>(
      Settings().dropBoxContentHost + "/2/files/upload", headers, localPath, "application/octet-stream",
      [&](const Metadata& m) {
        if (success) success(m);
      },
      failure);
}

std::string DropBoxClient::ExchangeFolder() {
  // The paths are set up on first use, so the folder can be asked for, and Inside can test against
  // it, before anything else has called InitPaths.
  if (vardo::Global::savedGameTempDropBoxFolder.empty()) vardo::Global::InitPaths();
  return vardo::Global::savedGameTempDropBoxFolder;
}

}  // namespace tarnwick::shared::net::dropbox
