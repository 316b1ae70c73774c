/*
 * Turns the running world into saved-game text and puts it on disk, and reads such files back as
 * raw text. The savers go through SaveGame, which picks the path, captures the world with
 * CaptureSavedGame, formats it and hands the bytes to WriteOrThrow; network saves take their own
 * capture and format. The folders come from Global and are filled in on first use by
 * SavedGameFolder. SaveGame throws on failure, while the autosave and crash savers wrap it and log
 * instead, so a failed write there does not stop the caller.
 */
#include "saves/SaveFiles.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/TranslationManager.h"
#include "net/PartyXml.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "scene/SaveWorldState.h"

namespace tarnwick::saves {

namespace fs = std::filesystem;
using shared::game::FilePlaceEnum;
using vardo::Global;
using vardo::Session;

namespace {

// An empty folder name means the paths are not set up yet. SaveGame also calls this for that
// effect alone, before it reads the exchange folder from Global.
const std::string& SavedGameFolder() {
  if (Global::savedGameFolder.empty()) Global::InitPaths();
  return Global::savedGameFolder;
}

// An error from creating the folder is dropped on purpose: if the folder is really missing, the
// write that follows fails and throws with the full path.
void WriteOrThrow(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (!engine::WriteFileAtomically(path, bytes)) throw SaveWriteError("cannot write " + path.string());
}

// Only the first "{0}" is replaced. A translation without the mark is returned as it is, so the
// detail is then left out and nothing fails.
std::string Translated(std::string_view key, std::string_view english, const std::string& detail) {
  std::string text = shared::ui::TranslationManager().GetTranslation(key).value_or(std::string(english));
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, detail);
  return text;
}

}  // namespace

std::string NewGuid() {
  std::random_device device;
  std::mt19937_64 engine((static_cast<uint64_t>(device()) << 32) ^ device());
  const uint64_t a = engine(), b = engine();
  char text[37];
  // The masks set the version and variant digits of a random GUID: the third group becomes 4000 to
  // 4fff and the fourth 8000 to bfff. The buffer holds the 36 characters and the closing zero.
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>((a & 0x0FFF) | 0x4000),
                static_cast<unsigned>(((b >> 48) & 0x3FFF) | 0x8000),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return text;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast to unsigned matters: where char is signed, the bytes of a non-ASCII UTF-8 name would
  // be negative, count as less than 0x20 and be refused.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::string SaveGame(const vardo::HexWorld& world, const std::string& filename, const std::string& title,
                     FilePlaceEnum place) {
  std::string path;
  switch (place) {
    case FilePlaceEnum::Local:
      path = filename;
      break;
    case FilePlaceEnum::DropBox:
      // The name is appended to a folder here, so a separator or ".." could lead out of it. Local
      // takes its filename as a complete path and has no such check.
      if (!IsPlainFileName(filename)) throw SaveWriteError("'" + filename + "' is not a plain file name");
      SavedGameFolder();
      path = Global::savedGameTempDropBoxFolder + filename;
      break;
    case FilePlaceEnum::OneDrive:
      return "";
    case FilePlaceEnum::Tarnwick:
      SavedGameFolder();
      path = Global::savedGameTempDropBoxFolder + NewGuid();
      break;
  }
  // The capture and the formatting finish before the file is touched, so an exception from either
  // leaves an earlier save in place.
  WriteOrThrow(path, WriteSavedGame(CaptureSavedGame(world, title)));
  return path;
}

std::string LocalDate() {
  const auto now = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
  return date;
}

bool SaveAutosave(const vardo::HexWorld& world) {
  std::string title = Global::autoSavePattern;
  title.replace(title.find("{0}"), 3, LocalDate());
  title.replace(title.find("{1}"), 3, std::to_string(Session().turnNumber));
  try {
    SaveGame(world, SavedGameFolder() + "Autosave.vardo", title, FilePlaceEnum::Local);
    return true;
  } catch (const std::exception& e) {
    Global::WriteLog(std::string("Autosave failed : ") + e.what());
    engine::Log::Error(std::string("Autosave failed: ") + e.what());
    return false;
  }
}

std::string SaveNetGame(const vardo::HexWorld& world, const std::optional<fs::path>& file) {
  const std::string text = WriteNetSavedGame(CaptureNetSavedGame(world));
  // The write comes before the return, so when it fails the caller gets the exception and no
  // transit text.
  if (file) WriteOrThrow(*file, std::string(kUtf8Bom) + text);
  return shared::net::Utils::ToTransitForm(text);
}

std::string CrashSavePath() { return SavedGameFolder() + "AutoSaveCrash.vardo"; }

bool SaveCrashedGame(const vardo::HexWorld& world) {
  try {
    SaveGame(world, CrashSavePath(), "AutoSave Crash", FilePlaceEnum::Local);
    return true;
  } catch (const std::exception& e) {
    Global::WriteLog(std::string("SaveCrashedGame failed : ") + e.what());
    return false;
  }
}

void SaveNoPlaceGame(vardo::HexWorld& world) {
  // Each on its own: a log that cannot be written must not cost the game its crash save.
  try {
    // The folder name ends with a separator, so the first parent_path only strips that and the
    // second goes up one level: "/data/Saves/" gives "/data/Saves", then "/data".
    SaveWorldBiomeLog(world, fs::path(SavedGameFolder()).parent_path().parent_path() / "NoPlaceWorld.log");
  } catch (const std::exception& e) {
    Global::WriteLog(std::string("SaveWorldBiomeLog failed : ") + e.what());
  }
  try {
    SaveGame(world, SavedGameFolder() + "CrashNoPlace.vardo", "CrashNoPlace", FilePlaceEnum::Local);
  } catch (const std::exception& e) {
    Global::WriteLog(std::string("SaveNoPlaceGame failed : ") + e.what());
  }
}

// Rows run along y and columns along x. A position without hex data is written as "Ocean", so each
// row keeps the same number of fields.
void SaveWorldBiomeLog(const vardo::HexWorld& world, const fs::path& filename) {
  const shared::hex::HexWorld& map = vardo::SaveStateOf(world).Map();
  std::string text(kUtf8Bom);
  for (int y = 0; y < map.worldHexHeight(); ++y) {
    for (int x = 0; x < map.worldHexWidth(); ++x) {
      const auto* hex = map.GetHexData(x, y);
      text += hex ? ToString(hex->biome) : std::string_view("Ocean");
      text += ';';
    }
    text += '\n';
  }
  WriteOrThrow(filename, text);
}

std::string ReadSavedGameFile(const fs::path& file) {
  std::error_code ec;
  // The size is asked before the file is opened, so an oversized file never gets into memory.
  // Exactly 64 MiB, 67108864 bytes, still passes.
  const auto size = fs::file_size(file, ec);
  if (ec) throw std::runtime_error("cannot open " + file.string());
  if (size > kMaxSavedGameBytes) throw std::runtime_error(file.string() + " is too large for a saved game");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  std::ostringstream content;
  // For an empty file this sets the stream's fail bit, but str() still gives "", so an empty file
  // reads as empty text and is no error.
  content << in.rdbuf();
  return content.str();
}

std::string GetSavedGameContent(const fs::path& fileName) {
  std::string bytes = ReadSavedGameFile(fileName);
  // The view points into bytes, which must stay alive and unchanged until the transit form is
  // built. A file holding only the byte order mark leaves an empty view and gets no closing "###".
  std::string_view text = bytes;
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  std::string out = shared::net::Utils::ToTransitForm(text);
  // The last line has "###" too, whether or not the file ends with a line break.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') out += "###";
  return out;
}

bool IsNetSavedGame(const fs::path& file) { return IsNetSavedGameText(ReadSavedGameFile(file)); }

std::string LoadFailedMessage(const std::string& detail) {
  return Translated("SavedGameDamaged",
                    "This saved game is damaged or incomplete and cannot be loaded ({0}).", detail);
}

std::string SaveFailedMessage(const std::string& detail) {
  return Translated("SaveGameFailed", "The game could not be saved ({0}); the game goes on.", detail);
}

}  // namespace tarnwick::saves
