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
  virtual void CloudDelete(const std::string& path) = 0;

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

  static inline RemotePlaces* current = nullptr;
};

// The rows of a cloud folder: folders (and entries that are no file) first, then by name; a file
// only with `extension` (lower case, no dot) after the last dot of its path, past its first
// character.
std::vector<std::shared_ptr<game::SaveGameInfo>> CloudRows(const std::vector<CloudEntry>& entries,
                                                           std::string_view extension);
// The rows of the online saved games, by name.
std::vector<std::shared_ptr<game::SaveGameInfo>> OnlineRows(std::vector<OnlineSavedGame> games);
// "Not connected" for a place that is not configured, else the place's own name.
std::string PlaceButtonText(bool offered, std::string_view name);
// The id an online row keeps in its path; none when it is no number.
std::optional<int32_t> OnlineId(const game::SaveGameInfo& info);

}  // namespace tarnwick::shared::ui
