#pragma once
// What the layers above the scene register once per process for every world scene: the saved
// games' loaders and writers, the crash report's delivery, the developers' fill of a new world and
// the network's stop. A piece nobody registered is none: a world source it would have given fails
// the start with its reason, nothing is written, no report leaves the device.
#include <optional>
#include <string>

#include "engine/Task.h"

namespace tarnwick::vardo {

class HexWorld;
struct ErrorLogAPI;

// The world sources besides a new world (the saved games register them). Each task must bring the
// loading display to 100 once and then set isInitialized, or call FailWorld.
struct WorldLoaders {
  virtual ~WorldLoaders() = default;
  virtual engine::Task LoadNetGame(HexWorld& world) = 0;    // Session().netFileGame
  virtual engine::Task LoadWorld(HexWorld& world) = 0;      // Session().savedGameToLoad
  virtual engine::Task LoadCustomMap(HexWorld& world) = 0;  // Session().customMapSelected
  // Whether a local saved game is really a network party's.
  virtual bool IsNetSavedGame(const std::string& path) = 0;
};

// The writers of saved games (the saved games register them too). Each default writes nothing.
struct GameWriters {
  virtual ~GameWriters() = default;
  // The autosave at the end of a local turn; false when it could not be written (the turn goes on).
  virtual bool Autosave(HexWorld&) { return true; }
  // The crash save that the error report's answers ask for while the game has crashed.
  virtual void SaveCrashedGame(HexWorld&) {}
  // The crash save "AutoSaveCrash.vardo", written as soon as an error stops the game; its upload
  // text for the error report ("" when it could not be written).
  virtual std::string WriteCrashSave(HexWorld&) { return {}; }
  // The biome log and the crash save of a world without start places.
  virtual void SaveNoPlaceGame(HexWorld&) {}
  // The network saved game in its one-line transit form, also written to `file` when given (it
  // throws when the file cannot be written).
  virtual std::string SaveNetGame(const HexWorld&, const std::optional<std::string>& /*file*/) { return {}; }
};

// The crash report's way to the online service.
struct ErrorReports {
  virtual ~ErrorReports() = default;
  virtual void Send(const ErrorLogAPI& report) = 0;
};

// The developers' fill of a new world whose parameters ask for a performance test.
struct DeveloperFills {
  virtual ~DeveloperFills() = default;
  virtual void TestPerformances(HexWorld& world) = 0;
};

// Stops the network client and the server of this device, when there are any.
struct NetworkStop {
  virtual ~NetworkStop() = default;
  virtual void StopNetwork() = 0;
};

struct WorldSources {
  WorldLoaders* loaders = nullptr;
  GameWriters* writers = nullptr;
  ErrorReports* errorReports = nullptr;
  DeveloperFills* developerFills = nullptr;
  NetworkStop* network = nullptr;
};

// This process's registrations.
WorldSources& Sources();

}  // namespace tarnwick::vardo
