#pragma once
// Saved games as files: the writers of the world scene with their places, the crash saves,
// the upload text, the network-save test and the biome log.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/SaveGameInfo.h"

namespace tarnwick::vardo {
class HexWorld;
}

namespace tarnwick::saves {

// A saved game that could not be written; the file of that name is as it was before.
class SaveWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Files larger than this are no saved game of ours and are refused unread.
inline constexpr std::uintmax_t kMaxSavedGameBytes = 64u << 20;

// A name typed by the user or sent by a peer that can stand as a file name in a folder of ours:
// not empty, no separator, no "." or "..", no control character.
bool IsPlainFileName(std::string_view name);

// Writes the running game and returns the path written ("" for OneDrive, which writes
// nothing). Local: `filename`; DropBox: the cloud exchange folder and `filename`, which must be
// a plain file name; Tarnwick: the exchange folder and a new GUID. Throws SaveWriteError.
std::string SaveGame(const vardo::HexWorld& world, const std::string& filename, const std::string& title,
                     shared::game::FilePlaceEnum place);
// The end-of-turn autosave "Autosave.vardo"; a failure is logged and false, the turn goes on.
bool SaveAutosave(const vardo::HexWorld& world);
// The network saved game in its transit form; with `file`, also written there (two marks).
// Throws SaveWriteError.
std::string SaveNetGame(const vardo::HexWorld& world, const std::optional<std::filesystem::path>& file);
// "AutoSaveCrash.vardo" titled "AutoSave Crash"; false (logged) when it cannot be written.
bool SaveCrashedGame(const vardo::HexWorld& world);
std::string CrashSavePath();
// A world without start places: the biome log "NoPlaceWorld.log" of the data folder, then
// "CrashNoPlace.vardo" titled "CrashNoPlace"; failures are logged (the game quits after it).
void SaveNoPlaceGame(vardo::HexWorld& world);
// The biome names of every hex, one row per line, each followed by ";". Throws SaveWriteError.
void SaveWorldBiomeLog(const vardo::HexWorld& world, const std::filesystem::path& filename);

// The whole file with every line followed by "###"; "" for an empty file. Throws on a
// missing file.
std::string GetSavedGameContent(const std::filesystem::path& fileName);
// The second line of the file is exactly "N". Throws on a missing file.
bool IsNetSavedGame(const std::filesystem::path& file);

// The bytes of a saved game, refused when missing or too large. Throws std::runtime_error.
std::string ReadSavedGameFile(const std::filesystem::path& file);
// Today's local date as "yyyy-MM-dd", by the wall clock (autosave titles, proposed save names).
std::string LocalDate();
// A 36-character lower-case GUID ("8-4-4-4-12"), not drawn from the game's random sources.
std::string NewGuid();

// The user's message for a saved game that cannot be read, in the current language.
std::string LoadFailedMessage(const std::string& detail);
std::string SaveFailedMessage(const std::string& detail);

}  // namespace tarnwick::saves
