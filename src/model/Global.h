#pragma once
// Process-wide state: paths, settings file, service keys, error log, saved-games index.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>
#include <pugixml.hpp>

#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/GameSession.h"
#include "model/HexWorldParam.h"
#include "model/SaveGameInfo.h"
#include "model/SceneHandles.h"
#include "model/Translation.h"

namespace tarnwick::vardo {

using Color = glm::vec4;

// The crash report the web service receives.
struct ErrorLogAPI {
  std::string version;
  std::string message;
  std::string stackTrace;
  std::string savedGame;
  std::string className;
  std::string method;
  std::optional<int32_t> unitSelected;
  std::optional<int32_t> citySelected;
  std::string platform;
  int32_t lastUnitSelected = 0;
  int32_t lastTargetUnitSelected = 0;
  int32_t lastCitySelected = 0;
  int32_t lastTargetCitySelected = 0;
};

// Scene-side actions that the process-wide state triggers (crash report answers).
struct IGlobalHooks {
  virtual ~IGlobalHooks() = default;
  virtual void DetachCrashReportAnswers() {}
  virtual void SendErrorLog(const ErrorLogAPI&) {}
  virtual bool GameCrashed() { return false; }
  virtual void SaveCrashedGame() {}
  // The camera controller's instance and other scene singletons.
  virtual void ClearSceneInstances() {}
};

// The values of the process that change while it runs, as a fresh process has them.
struct ProcessValues {
  // The saved games in the data folder: the menu lists them between games.
  std::vector<std::shared_ptr<shared::game::SaveGameInfo>> savedGames;
  // The debug switch and the cost of buying a construction.
  bool isDebug = false;
  int constructionCostRatio = 4;
  // The scene the menu was opened from.
  std::string mainMenuScene = "MainMenu";
  // The crash report: filled when a game fails and sent after that game is gone.
  std::unique_ptr<ErrorLogAPI> errorLog;
  // The civilizations' names, cities and leaders, read from the resources once.
  std::vector<std::shared_ptr<shared::game::Civilization>> civilizations;
  // Values of the settings file: this device's local-network id and the advisors switch.
  int32_t playerId = 0;
  bool advisorsDisabled = false;
};

// What belongs to the whole process and outlives every game: the build's constants, the data
// folder's paths, the settings file's own values, the service keys, the saved-games index, the
// error report and the tables read once. The running game's state is in GameSession (Session()).
class Global {
 public:
  using GameStateEnum = GameSession::GameStateEnum;

  // Versions and variant of this build: constants of the program.
  static inline float saveGameVersion = 0.38f;
  static inline std::string mapVersion = "1.0";
  static inline std::string serverVersion = "1.20";
  static inline bool buildForXiaomi = false;
  // Paths under the data folder, the same for every game; set by InitPaths.
  static inline std::string savedGameError;
  static inline std::string savedGameFolder;
  static inline std::string mapsFolder;
  static inline std::string savedGameConfig;
  static inline std::string savedGameTempDropBoxFolder;
  static inline std::string errorLogFile;
  // Service identifiers and keys are configuration of the installation, empty unless the
  // environment provides them.
  static inline std::string projectId;
  static inline std::string adsKey;
  static inline std::string adsAndroidGameId;
  static inline std::string adsIOSGameId;
  static inline std::string adsPlacementFull = "video";
  static inline std::string adsPlacementReward = "rewardedVideo";
  static inline std::string vardoApiKey;
  static inline std::string dropBoxAppKey;
  static inline std::string dropBoxAppSecret;
  // The id under which the "once per installation" notice is stored.
  static inline const std::string qel2AdId = "qel2ad";
  // Constants of the program: the units' render layer, the autosave name and the players'
  // colours.
  static constexpr int unitLayer = 9;
  static inline const std::string autoSavePattern = "Autosave {0} Turn {1}";
  static inline const std::vector<Color> playerColors = {
      {0, 1, 0, 1},        {0, 1, 1, 1},
      {1, 0, 1, 1},        {1, 235.0f / 255, 4.0f / 255, 1},
      {0, 0, 1, 1},        {0.5f, 0.5f, 0.5f, 1},
      {1, 1, 1, 1},        {1, 0.5f, 0, 1},
      {0, 0.5f, 0, 1},     {1, 0.62f, 1, 1},
      {0, 0.5f, 0.5f, 1},  {0.5f, 0.5f, 1, 1},
      {0.5f, 0.25f, 0, 1}, {0.77f, 0.77f, 0.77f, 1}};
  // What the process changes as it runs, kept in one record so that assigning a default one
  // gives a fresh process's values and a value added there is never left out; each is also
  // reached by its own name.
  static inline ProcessValues process;
  static inline std::vector<std::shared_ptr<shared::game::SaveGameInfo>>& savedGames = process.savedGames;
  static inline bool& isDebug = process.isDebug;
  static inline int& constructionCostRatio = process.constructionCostRatio;
  static inline std::string& mainMenuScene = process.mainMenuScene;
  static inline std::unique_ptr<ErrorLogAPI>& errorLog = process.errorLog;
  static inline std::vector<std::shared_ptr<shared::game::Civilization>>& civilizations =
      process.civilizations;
  static inline int32_t& playerId = process.playerId;
  static inline bool& advisorsDisabled = process.advisorsDisabled;
  // The device's id, from the settings file.
  static inline std::string deviceId;
  // Guards the id counters (the session's currentMapId, currentUnitId, currentCityId), which the
  // island workers increase too; nothing else. No other lock is taken while it is held.
  static inline std::recursive_mutex lockObject;

  static inline IGlobalHooks* hooks = nullptr;

  // Paths under a data folder (the engine's by default), the device id and the service
  // configuration. Runs by itself on first use; tests call it with a folder of their own.
  static void InitPaths();
  static void InitPaths(const std::filesystem::path& dataFolder);
  // Service identifiers and keys come from the environment (VARDO_PROJECT_ID, VARDO_ADS_KEY,
  // VARDO_ADS_ANDROID_GAME_ID, VARDO_ADS_IOS_GAME_ID, VARDO_API_KEY, VARDO_DROPBOX_APP_KEY,
  // VARDO_DROPBOX_APP_SECRET); a feature whose key is empty stays off. Never logged.
  static void InitServiceKeys();

  // Ends the running game: a fresh session with the set-up defaults, translations loaded.
  static void ClearVariables();
  static void LoadTranslations();
  static const std::string& GetAdsGameId();
  static void LoadGameConfig();
  // Removes what writes cut short by a kill left in the data folders (the files they were for
  // are whole). Every start of the program does it, whatever its mode.
  static void RemoveInterruptedWrites();
  // Holds every stored setting within its range, logging each one moved; true when one was.
  static bool BoundStoredSettings();
  // Applies the children of the settings document element. An element whose text does not
  // convert is skipped (its setting keeps its value) and the rest still apply; false then.
  static bool LoadGameConfig10(const pugi::xml_node& config);
  // Writes every stored setting; a failure is logged, never thrown.
  static bool SaveGameConfig();
  // The settings file's text for the current values.
  static std::string GameConfigText();
  static void WriteLog(std::string_view message);
  // Gives the device its local-network id when it has none yet, and stores it. The id is drawn
  // at random: one made from the clock is easy to guess and two devices can share it.
  static void EnsurePlayerId();
  static void LoadSavedGamesInfo();
  static void LoadCitiesName();
  static void InitHttps() {}
  static void CallVardoAPIErrorLog();
  static void DontCallVardoAPI();

  // The application version written into the settings file and the error log.
  static std::string ApplicationVersion();
};

}  // namespace tarnwick::vardo
