#pragma once
// The two places a game or a map can be kept away from this device: the cloud storage account
// and the program's online service. The screens of the game reach them through this interface;
// the program puts the clients behind it at start (none: both places are "Not connected").
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SaveGameInfo.h"

namespace tarnwick::shared::ui {

// One entry of a cloud folder listing.
struct CloudEntry {
  std::string tag;  // "file", "folder" or "deleted"
  std::string name;
  std::string pathLower;
};

// A saved game kept by the online service: its id and name, its game text only when fetched.
struct OnlineSavedGame {
  int32_t id = 0;
  std::string name;
  std::string game;  // with its line breaks
};

// A map kept by the online service: its id, name and visibility (1 private, 2 shared, 3 free,
// 0 never chosen), its file text only when fetched.
struct OnlineMap {
  int32_t id = 0;
  std::string name;
  int visibility = 0;
  std::string value;  // with its line breaks
};

class RemotePlaces {
 public:
  // The error text of a failed cloud call ("" when the service gave none).
  using Failure = std::function<void(const std::string& error)>;
  virtual ~RemotePlaces() = default;

  // The cloud storage: an application key is configured, and an account is linked.
  virtual bool CloudOffered() const = 0;
  virtual bool CloudLinked() const = 0;
  // The service's page where the user allows the program and copies a code.
  virtual void CloudAuthorize() = 0;
  // Each call runs one of its callbacks once, before it returns.
  virtual void CloudLink(const std::string& code, const std::function<void()>& success,
                         const Failure& failure) = 0;
  virtual void CloudList(const std::string& path,
                         const std::function<void(const std::vector<CloudEntry>&, const std::string& path)>& success,
                         const Failure& failure) = 0;
  // From and to the cloud exchange folder only.
  virtual void CloudUpload(const std::string& localPath, const std::string& remotePath,
                           const std::function<void()>& success, const Failure& failure) = 0;
  virtual void CloudDownload(const std::string& remotePath, const std::string& localPath,
                             const std::function<void(const std::string& localPath)>& success,
                             const Failure& failure) = 0;
  virtual void CloudDelete(const std::string& path, const std::function<void()>& success,
                           const Failure& failure) = 0;

  // The online service: an address is configured, and the user is logged in.
  virtual bool OnlineOffered() const = 0;
  virtual bool OnlineConnected() const = 0;
  // The calls answer the HTTP status (503 when no reply came).
  virtual int OnlineSavedGames(std::vector<OnlineSavedGame>& out) = 0;
  virtual int OnlineGetSavedGame(int32_t id, OnlineSavedGame& out) = 0;
  // `game` in its "###" form (every line break written as "###").
  virtual int OnlineCreateSavedGame(const std::string& name, const std::string& game) = 0;
  // 200 only when the service also answered yes.
  virtual int OnlineUpdateSavedGame(int32_t id, const std::string& name, const std::string& game) = 0;
  virtual int OnlineDeleteSavedGame(int32_t id) = 0;
  // The user's own maps, without their text.
  virtual int OnlineMaps(std::vector<OnlineMap>& out) = 0;
  // 200 only with a map text.
  virtual int OnlineGetMap(int32_t id, OnlineMap& out) = 0;
  // `value` in its "###" form; 409 when the user already has a map of that name.
  virtual int OnlineCreateMap(const std::string& name, const std::string& value, int visibility) = 0;
  virtual int OnlineUpdateMap(int32_t id, const std::string& name, const std::string& value, int visibility) = 0;
  // A new name only; 200 only when the service also answered yes.
  virtual int OnlinePatchMap(int32_t id, const std::string& name) = 0;
  virtual int OnlineDeleteMap(int32_t id) = 0;
  // One page of the maps every user published as free, those whose name matches when `name` is
  // not empty.
  virtual int OnlineFreeMaps(const std::string& name, int32_t offset, int32_t count, std::vector<OnlineMap>& out) = 0;

  static inline RemotePlaces* current = nullptr;
};

// The rows of a cloud folder: folders (and entries that are no file) first, then by name; a file
// only with `extension` (lower case, no dot) after the last dot of its path, past its first
// character.
std::vector<std::shared_ptr<game::SaveGameInfo>> CloudRows(const std::vector<CloudEntry>& entries,
                                                           std::string_view extension);
// The rows of the online saved games, by name.
std::vector<std::shared_ptr<game::SaveGameInfo>> OnlineRows(std::vector<OnlineSavedGame> games);
// The rows of online maps, by name, each titled with its visibility: "Isles(Shared)".
std::vector<std::shared_ptr<game::SaveGameInfo>> OnlineMapRows(std::vector<OnlineMap> maps);
// "Not connected" for a place that is not configured, else the place's own name.
std::string PlaceButtonText(bool offered, std::string_view name);
// The id an online row keeps in its path; none when it is no number.
std::optional<int32_t> OnlineId(const game::SaveGameInfo& info);

}  // namespace tarnwick::shared::ui
