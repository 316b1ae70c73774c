#pragma once
// The client of the cloud file store (Dropbox HTTP API v2): linking an account, listing, deleting,
// downloading to and uploading from the cloud exchange folder.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/EnumNames.h"

namespace tarnwick::shared::net::dropbox {

// Request records, written as compact JSON with their members in field order.
struct GetMetadataArg {
  std::optional<std::string> path;
  bool recursive = false;
  bool include_media_info = false;
  bool include_deleted = false;
  bool include_has_explicit_shared_members = false;
};
struct CreateFolderArg {
  std::optional<std::string> path;
};
struct DeleteArg {
  std::optional<std::string> path;
};
// The argument of the listing's next batch.
struct ListFolderContinueArg {
  std::string cursor;
};
VARDO_ENUM(UploadModeEnum, add, overwrite, update)
struct UploadArg {
  std::optional<std::string> path;
  std::optional<std::string> mode;
  bool autorename = false;
  std::optional<std::string> client_modified;
  bool mute = false;
};

std::string ToJson(const GetMetadataArg& arg);
std::string ToJson(const CreateFolderArg& arg);
std::string ToJson(const DeleteArg& arg);
std::string ToJson(const ListFolderContinueArg& arg);
// Every character outside ASCII as a \u escape, so the text can travel in a header.
std::string ToJson(const UploadArg& arg);

// Reply records, read by member name.
struct DropBoxToken {
  std::string access_token;
  std::string account_id;
};
struct Dimensions {
  uint64_t height = 0;
  uint64_t width = 0;
};
struct GpsCoordinates {
  double latitude = 0;
  double longitude = 0;
};
struct PhotoMetadata {
  std::optional<Dimensions> dimensions;
  std::optional<GpsCoordinates> location;
  std::string time_taken;
};
struct VideoMetadata {
  std::optional<Dimensions> dimensions;
  std::optional<GpsCoordinates> location;
  std::string time_taken;
  uint64_t duration = 0;
};
struct MediaMetadata {
  std::optional<PhotoMetadata> photo;
  std::optional<VideoMetadata> video;
};
struct MediaInfo {
  bool pending = false;
  std::optional<MediaMetadata> metadata;
};
struct FileSharingInfo {
  bool read_only = false;
  std::string parent_shared_folder_id;
  std::string modified_by;
};
struct PropertyField {
  std::string name;
  std::string value;
};
struct PropertyGroup {
  std::string template_id;
  std::vector<PropertyField> fields;
};
struct Metadata {
  std::string tag;  // the member ".tag": "file", "folder" or "deleted"
  std::string name;
  std::string id;
  std::string client_modified;
  std::string server_modified;
  std::string rev;
  uint64_t size = 0;
  std::string path_lower;
  std::string path_display;
  std::string shared_folder_id;
  std::optional<MediaInfo> media_info;
  std::optional<FileSharingInfo> sharing_info;
  std::vector<PropertyGroup> property_groups;
  bool has_explicit_shared_members = false;

  // server_modified (UTC) in local time; none when it is no ISO 8601 date.
  std::optional<std::tm> ServerLocalTime() const;
  // The record's JSON, indented, its tag under ".tag".
  std::string ToString() const;
};
struct ListFolderResult {
  std::vector<Metadata> entries;
  std::string cursor;
  bool has_more = false;
};

// Decoders for the generic web call; they throw on malformed text.
void ReadJson(std::string_view text, DropBoxToken& out);
void ReadJson(std::string_view text, Metadata& out);
void ReadJson(std::string_view text, ListFolderResult& out);

// The "Dropbox-API-Arg" value of a download: { "path": "..."}, plain ASCII.
std::string DownloadArgHeader(std::string_view remotePath);

// Each operation calls exactly one of its callbacks, once, before it returns, on the calling
// (main) thread. Failures carry the call's error text, absent when a reply other than 200 came
// without one.
class DropBoxClient {
 public:
  using Failure = std::function<void(const std::optional<std::string>& error)>;

  static inline std::string appKey;
  static inline std::string appSecret;
  static inline std::string token;
  static constexpr const char* tokenKey = "vardo_db_token";
  // The service's three hosts come from the online settings (vardo::OnlineSettings).
  // Opens an address in the system browser; tests replace it.
  static inline std::function<bool(const std::string& url)> openBrowser;
  static constexpr int timeOut = 15000;

  // Takes the application's key and secret (from the online settings), then the stored token.
  static void Init(std::string key, std::string secret);
  static void LoadTokenFromStoredEntries();
  static void SaveTokenInStoredEntries();
  static bool IsAuthorized();
  // The address of the authorize page, where the user allows the application and gets a code.
  static std::string AuthorizeUrl();
  static void Authorize();
  static void GetToken(const std::string& code, const std::function<void(const DropBoxToken&)>& success,
                       const Failure& failure);
  static void ListFolder(const std::string& path, bool includeMediaInfo, bool includeDeleted,
                         bool includeHasExplicitSharedMembers,
                         const std::function<void(const ListFolderResult&, const std::string& path)>& success,
                         const Failure& failure);
  // The batch after the one whose `cursor` is given, when that one had `has_more`.
  static void ListFolderContinue(const std::string& cursor,
                                 const std::function<void(const ListFolderResult&)>& success,
                                 const Failure& failure);
  static void CreateFolder(const std::string& path, const std::function<void(const Metadata&)>& success,
                           const Failure& failure);
  static void Delete(const std::string& path, const std::function<void(const Metadata&)>& success,
                     const Failure& failure);
  // The local file is created anew or replaced, inside the cloud exchange folder only.
  static void Download(const std::string& remotePath, const std::string& localPath, bool overwriteLocal,
                       const std::function<void(const std::string& localPath)>& success,
                       const Failure& failure);
  // Sends a file of the cloud exchange folder; a file already at remotePath is replaced.
  static void Upload(const std::string& localPath, const std::string& remotePath,
                     const std::function<void(const Metadata&)>& success, const Failure& failure);

  // The folder downloads go to and uploads come from (the cloud exchange folder).
  static std::string ExchangeFolder();
};

}  // namespace tarnwick::shared::net::dropbox
