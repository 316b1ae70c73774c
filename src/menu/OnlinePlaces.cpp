/*
 * Carries the screens' requests to two clients: DropBoxClient for files in the cloud and API for
 * saved games and maps kept online. Cloud calls answer through success and failure callbacks, and
 * Wrap fits the screens' failure callback to the client's. Online calls return a status and put
 * what they fetched into an out parameter; where an answer is expected, a 200 without a usable one
 * becomes 500. RegisterOnlineServices has to run before RemotePlaces::current leads here.
 */
#include "menu/OnlinePlaces.h"

#include <optional>

#include "model/Global.h"
#include "online/API.h"
#include "online/DropBoxClient.h"
#include "online/OnlineSettings.h"
#include "scene/WorldSources.h"

namespace tarnwick::vardo::menu {

namespace dropbox = shared::net::dropbox;
using dropbox::DropBoxClient;
using shared::ui::CloudEntry;
using shared::ui::OnlineMap;
using shared::ui::OnlineSavedGame;
using vardoapi::API;

namespace {

// Copies the callback into the lambda, which therefore stays valid after the caller's reference is
// gone. An error without text arrives as an empty string.
DropBoxClient::Failure Wrap(const shared::ui::RemotePlaces::Failure& failure) {
  return [failure](const std::optional<std::string>& error) {
    if (failure) failure(error.value_or(""));
  };
}

// A yes/no call's status: a "no" answered with 200 is no success.
int YesNoStatus(const vardoapi::VardoAPIResponse<bool>& r) { return r.status == 200 && !r.data ? 500 : r.status; }

// A list call's status: a 200 that carried no list is no success.
int ListStatus(const vardoapi::VardoAPIResponse<std::vector<vardoapi::Map>>& r, std::vector<OnlineMap>& out) {
  // Cleared before anything else, so a failed call leaves an empty list and not an earlier call's
  // maps. A 404 stays 404, a 200 without a list becomes 500, and a 200 with an empty list stays
  // 200.
  out.clear();
  if (r.data)
    for (const vardoapi::Map& m : *r.data) out.push_back({m.id, m.name, static_cast<int>(m.visibility), {}});
  return r.status == 200 && !r.data ? 500 : r.status;
}

vardoapi::Map MapRecord(int32_t id, const std::string& name, const std::string& value, int visibility) {
  vardoapi::Map map;
  map.id = id;
  map.name = name;
  map.value = value;
  map.visibility = static_cast<vardoapi::MapVisibilityEnum>(visibility);
  return map;
}

}  // namespace

bool OnlinePlaces::CloudOffered() const {
  return !Global::buildForXiaomi && !OnlineSettings::Current().dropBoxAppKey.empty();
}

bool OnlinePlaces::CloudLinked() const { return DropBoxClient::IsAuthorized(); }

void OnlinePlaces::CloudAuthorize() { DropBoxClient::Authorize(); }

void OnlinePlaces::CloudLink(const std::string& code, const std::function<void()>& success,
                             const Failure& failure) {
  DropBoxClient::GetToken(
      code, [success](const dropbox::DropBoxToken&) { if (success) success(); }, Wrap(failure));
}

// Batches of 500, 500 and 20 entries take one ListFolder and two ListFolderContinue calls, then a
// single success with 1020 entries. If the second batch fails, failure is called and the 500
// entries already taken are dropped.
void OnlinePlaces::CloudList(
    const std::string& path,
    const std::function<void(const std::vector<CloudEntry>&, const std::string& path)>& success,
    const Failure& failure) {
  // The service hands a large folder over in batches: every one is asked for, and a batch that
  // fails fails the listing rather than show part of the folder.
  std::vector<CloudEntry> entries;
  // The callbacks write to these locals by reference and the loop reads them right after each
  // call, so the client must answer before its call returns.
  std::optional<dropbox::ListFolderResult> batch;
  bool failed = false;
  const auto take = [&](const dropbox::ListFolderResult& r) {
    for (const dropbox::Metadata& m : r.entries) entries.push_back({m.tag, m.name, m.path_lower});
    batch = r;
  };
  const auto fail = [&](const std::optional<std::string>& error) {
    failed = true;
    if (failure) failure(error.value_or(""));
  };
  DropBoxClient::ListFolder(
      path, false, false, false, [&](const dropbox::ListFolderResult& r, const std::string&) { take(r); },
      fail);
  while (!failed && batch && batch->has_more) {
    // Without a cursor there is no place to continue from, so the listing fails although some
    // entries have arrived.
    if (batch->cursor.empty()) return fail("The listing goes on without a cursor.");
    // A copy, because the reset below destroys the string it came from.
    const std::string cursor = batch->cursor;
    // Emptied so that the loop goes on only if the next request brings a new batch; the old
    // has_more would otherwise keep it running.
    batch.reset();
    DropBoxClient::ListFolderContinue(cursor, take, fail);
  }
  if (!failed && success) success(entries, path);
}

void OnlinePlaces::CloudUpload(const std::string& localPath, const std::string& remotePath,
                               const std::function<void()>& success, const Failure& failure) {
  DropBoxClient::Upload(
      localPath, remotePath, [success](const dropbox::Metadata&) { if (success) success(); }, Wrap(failure));
}

void OnlinePlaces::CloudDownload(const std::string& remotePath, const std::string& localPath,
                                 const std::function<void(const std::string& localPath)>& success,
                                 const Failure& failure) {
  DropBoxClient::Download(remotePath, localPath, true, success, Wrap(failure));
}

void OnlinePlaces::CloudDelete(const std::string& path, const std::function<void()>& success,
                               const Failure& failure) {
  DropBoxClient::Delete(
      path,
      [success](const dropbox::Metadata&) {
        if (success) success();
      },
      Wrap(failure));
}

bool OnlinePlaces::OnlineOffered() const { return API::HasService(); }

bool OnlinePlaces::OnlineConnected() const { return API::HasService() && API::IsConnected(); }

// A listing fills in id and name only; the game's own text comes from OnlineGetSavedGame.
int OnlinePlaces::OnlineSavedGames(std::vector<OnlineSavedGame>& out) {
  const auto r = API::GetSavedGames();
  out.clear();
  if (r.data)
    for (const vardoapi::SavedGame& g : *r.data) out.push_back({g.id, g.name, {}});
  return r.status == 200 && !r.data ? 500 : r.status;
}

// When no record came back, out keeps its old content, so the status has to be checked before out
// is used.
int OnlinePlaces::OnlineGetSavedGame(int32_t id, OnlineSavedGame& out) {
  const auto r = API::GetSavedGame(id);
  if (r.data) out = {r.data->id, r.data->name, r.data->game};
  return r.status == 200 && !r.data ? 500 : r.status;
}

int OnlinePlaces::OnlineCreateSavedGame(const std::string& name, const std::string& game) {
  vardoapi::SavedGame record;
  record.name = name;
  record.game = game;
  return API::CreateSavedGame(record).status;
}

int OnlinePlaces::OnlineUpdateSavedGame(int32_t id, const std::string& name, const std::string& game) {
  vardoapi::SavedGame record;
  record.id = id;
  record.name = name;
  record.game = game;
  return YesNoStatus(API::UpdateSavedGame(record));
}

int OnlinePlaces::OnlineDeleteSavedGame(int32_t id) { return YesNoStatus(API::DeleteSavedGame(id)); }

int OnlinePlaces::OnlineMaps(std::vector<OnlineMap>& out) { return ListStatus(API::GetUserMaps(), out); }

int OnlinePlaces::OnlineGetMap(int32_t id, OnlineMap& out) {
  const auto r = API::GetMap(id);
  // A map with an empty value counts as failed too: its 200 becomes 500. In every failing case out
  // stays as it was.
  if (r.status != 200 || !r.data || r.data->value.empty()) return r.status == 200 ? 500 : r.status;
  out = {r.data->id, r.data->name, static_cast<int>(r.data->visibility), r.data->value};
  return 200;
}

int OnlinePlaces::OnlineCreateMap(const std::string& name, const std::string& value, int visibility) {
  return API::CreateMap(MapRecord(0, name, value, visibility)).status;
}

int OnlinePlaces::OnlineUpdateMap(int32_t id, const std::string& name, const std::string& value, int visibility) {
  return API::UpdateMap(MapRecord(id, name, value, visibility)).status;
}

int OnlinePlaces::OnlinePatchMap(int32_t id, const std::string& name) {
  return YesNoStatus(API::PatchMap(MapRecord(id, name, {}, 0)));
}

int OnlinePlaces::OnlineDeleteMap(int32_t id) { return YesNoStatus(API::DeleteMap(id)); }

int OnlinePlaces::OnlineFreeMaps(const std::string& name, int32_t offset, int32_t count, std::vector<OnlineMap>& out) {
  // An empty name selects the search without a name filter, over the same offset and count.
  return ListStatus(name.empty() ? API::SearchFreeMaps(offset, count) : API::SearchFreeMapsWithName(name, offset, count),
                    out);
}

void RegisterOnlineServices() {
  // Static, because RemotePlaces::current and errorReports keep plain pointers to these objects
  // after the function returns. A second call stores the same pointers again.
  static OnlinePlaces places;
  shared::ui::RemotePlaces::current = &places;
  struct Reports final : ErrorReports {
    void Send(const ErrorLogAPI& report) override { API::SaveErrorLog(report); }
  };
  static Reports reports;
  Sources().errorReports = &reports;
}

}  // namespace tarnwick::vardo::menu
