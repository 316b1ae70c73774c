#pragma once
// The client of the program's own web service: accounts, friends, published maps, saved games
// kept online, the online party servers and crash reports. One login per process.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Global.h"
#include "net/Party.h"
#include "online/ApiRecords.h"

namespace tarnwick::vardoapi {

// Every call is one blocking exchange on the calling thread (the main thread) and never throws:
// the result's status is the HTTP status, 503 when no reply came (or no service is configured).
// The base address and the service key come from vardo::OnlineSettings.
class API {
 public:
  static constexpr std::string_view storedKey_VardoApi_Id = "vardoapi_id";
  static constexpr std::string_view storedKey_VardoApi_Token = "vardoapi_token";
  static constexpr std::string_view storedKey_VardoApi_LastEmail = "vardoapi_lastemail";

  static inline TokenId tokenId;
  // Absent until the first successful registration or login; it never holds a password.
  static inline std::optional<User> user;
  static inline std::string lastEmail;

  // Back to the start-up state (logged out, nothing loaded); the stored entries stay.
  static void Reset();
  // A service address is configured.
  static bool HasService();

  static bool IsConnected();
  static bool InitFromStoredEntries();
  static void SaveTokenIdInStoredEntries();
  static void SaveLastEmailInStoredEntries();

  static void SaveErrorLog(const vardo::ErrorLogAPI& errorLog);
  // A registration: on success `u` takes the new id and token and becomes `user`.
  static VardoAPIResponse<User> CreateUser(User& u);
  static VardoAPIResponse<User> CreateXiaomiUser(User& u);
  static VardoAPIResponse<Map> CreateMap(const Map& map);
  static VardoAPIResponse<Map> GetMap(int32_t mapId);
  static VardoAPIResponse<bool> DeleteMap(int32_t mapId);
  static VardoAPIResponse<SavedGame> CreateSavedGame(const SavedGame& savedGame);
  static VardoAPIResponse<bool> UpdateSavedGame(const SavedGame& savedGame);
  static VardoAPIResponse<bool> DeleteSavedGame(int32_t saveId);
  static VardoAPIResponse<bool> ConnectWithToken();
  static VardoAPIResponse<bool> ConnectWithMiUser(const std::string& xiaomi_Id);
  static VardoAPIResponse<bool> ConnectWithCredential(const User& u);
  static VardoAPIResponse<std::vector<Map>> GetUserMaps();
  static VardoAPIResponse<std::vector<Map>> SearchFreeMaps(int32_t offset, int32_t count);
  static VardoAPIResponse<std::vector<Map>> SearchFreeMapsWithName(const std::string& name, int32_t offset,
                                                                   int32_t count);
  static VardoAPIResponse<Map> GetUserMap(int32_t mapId);
  static VardoAPIResponse<std::vector<User>> GetUsersFromCountry(const std::string& country, int32_t offset,
                                                                 int32_t count);
  static VardoAPIResponse<std::vector<User>> GetUsersFromCountryAndName(const std::string& country,
                                                                        const std::string& name,
                                                                        int32_t offset, int32_t count);
  static VardoAPIResponse<std::vector<User>> GetUsersFromName(const std::string& name, int32_t offset,
                                                              int32_t count);
  static VardoAPIResponse<std::vector<User>> GetUsers(int32_t offset, int32_t count);
  static VardoAPIResponse<bool> InviteUser(int32_t userId);
  static VardoAPIResponse<bool> AcceptFriend(int32_t userId);
  static VardoAPIResponse<std::vector<User>> GetRelations();
  static VardoAPIResponse<std::vector<User>> GetInvitations();
  static VardoAPIResponse<std::vector<SavedGame>> GetSavedGames();
  static VardoAPIResponse<SavedGame> GetSavedGame(int32_t saveId);
  static VardoAPIResponse<bool> PatchMap(const Map& map);
  static VardoAPIResponse<bool> UpdateMap(const Map& map);
  static VardoAPIResponse<bool> ResetPassword(const User& u);
  static VardoAPIResponse<bool> ChangePassword(int32_t code, const User& u);
  static VardoAPIResponse<std::vector<shared::net::WorldServer>> GetServers();
  static VardoAPIResponse<bool> UpdateServer(const shared::net::WorldServer& srv);
  static VardoAPIResponse<bool> SendPartyInvitation(const std::string& partyName,
                                                    const std::string& fromPlayerName, DateTime dateTime,
                                                    const std::vector<UserPartyStatus>& partyStatus);
  static VardoAPIResponse<bool> SendPartyUpdated(const std::string& partyName, DateTime dateTime,
                                                 const std::vector<UserPartyStatus>& partyStatus);

  // "yyyy-MM-dd HH:mm" of the date's calendar fields.
  static std::string FormatQueryDate(DateTime dateTime);
};

}  // namespace tarnwick::vardoapi
