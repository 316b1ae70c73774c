/*
 * Implements the RemotePlaces interface without any fields of its own, so one instance can serve
 * all screens. The Cloud calls report through callbacks, while the Online calls return a status,
 * with 200 for success, and hand results back through out. The Offered calls tell whether a place
 * exists in this build at all; the Linked and Connected calls tell whether it can be used now.
 */
#pragma once
// The cloud storage and online service clients behind the screens of the game: the places of
// saved games and maps, and the crash report's delivery.
#include "ui/RemotePlaces.h"

namespace tarnwick::vardo::menu {

class OnlinePlaces : public shared::ui::RemotePlaces {
 public:
  bool CloudOffered() const override;
  bool CloudLinked() const override;
  void CloudAuthorize() override;
  void CloudLink(const std::string& code, const std::function<void()>& success, const Failure& failure) override;
  // Calls success once with the whole folder, never batch by batch, and gives the requested path
  // back with it.
  void CloudList(const std::string& path,
                 const std::function<void(const std::vector<shared::ui::CloudEntry>&, const std::string& path)>&
                     success,
                 const Failure& failure) override;
  void CloudUpload(const std::string& localPath, const std::string& remotePath,
                   const std::function<void()>& success, const Failure& failure) override;
  void CloudDownload(const std::string& remotePath, const std::string& localPath,
                     const std::function<void(const std::string& localPath)>& success,
                     const Failure& failure) override;
  void CloudDelete(const std::string& path, const std::function<void()>& success,
                   const Failure& failure) override;

  bool OnlineOffered() const override;
  bool OnlineConnected() const override;
  int OnlineSavedGames(std::vector<shared::ui::OnlineSavedGame>& out) override;
  // Fetches the full record, including the game text that OnlineSavedGames leaves empty.
  int OnlineGetSavedGame(int32_t id, shared::ui::OnlineSavedGame& out) override;
  int OnlineCreateSavedGame(const std::string& name, const std::string& game) override;
  int OnlineUpdateSavedGame(int32_t id, const std::string& name, const std::string& game) override;
  int OnlineDeleteSavedGame(int32_t id) override;
  int OnlineMaps(std::vector<shared::ui::OnlineMap>& out) override;
  int OnlineGetMap(int32_t id, shared::ui::OnlineMap& out) override;
  int OnlineCreateMap(const std::string& name, const std::string& value, int visibility) override;
  int OnlineUpdateMap(int32_t id, const std::string& name, const std::string& value, int visibility) override;
  // Takes only a new name; the record is sent with an empty value and visibility 0, where
  // OnlineUpdateMap sends the caller's own.
  int OnlinePatchMap(int32_t id, const std::string& name) override;
  int OnlineDeleteMap(int32_t id) override;
  int OnlineFreeMaps(const std::string& name, int32_t offset, int32_t count,
                     std::vector<shared::ui::OnlineMap>& out) override;
};

// Puts the clients behind the screens and the crash report's answer, once per process.
void RegisterOnlineServices();

}  // namespace tarnwick::vardo::menu
