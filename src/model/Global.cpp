/*
 * Builds the program's file paths from one data folder, then reads and writes what lies there: the
 * settings, the log and the list of saved games. Most settings live in the current session's world
 * parameters, while the player id and the advisor switch are kept outside it, so starting a
 * session leaves them alone. LoadGameConfig drives the settings: it reads the file, moves values
 * into range and writes the file again when something was missing or wrong. The functions that use
 * the paths make sure of them first. Civilizations, leaders and translations come from the
 * engine's text resources instead.
 */
#include "model/Global.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>
#include <type_traits>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "engine/Utf8.h"
#include "model/GameData.h"
#include "model/HexWorld.h"
#include "model/TextCodec.h"
#include "model/Utils.h"
#include "vardo/version.h"

namespace tarnwick::vardo {

namespace fs = std::filesystem;
using shared::hex::HexWorldParam;

namespace {

// Set by InitPaths with a folder. A caller that picks its own folder first therefore keeps it, as
// EnsurePaths then no longer falls back to the engine's data folder.
bool pathsReady = false;

void EnsurePaths() {
  if (!pathsReady) Global::InitPaths();
}

// getenv gives null for an unset variable, and a std::string must not be built from null. Callers
// see unset and empty as the same thing.
std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The casts matter: where char is signed, the byte 0xEF reads as -17 and would never equal 0xEF.
// Text shorter than three bytes comes back as it was.
std::string StripBom(std::string text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  return text;
}

// A line ends at CR, LF or the pair CR LF. The rest after the last break is always added, even
// when empty: "a\r\nb" gives "a" and "b", "a\n" gives "a" and "", and empty text gives one empty
// line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      // Steps over the LF of a pair; otherwise it would end a second, empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
    }
  }
  lines.push_back(current);
  return lines;
}

// Makes the parameters on first use. Don't keep the reference across BeginSession, which destroys
// the old session together with the parameters it owns.
HexWorldParam& Param() {
  if (!Session().worldParam) Session().worldParam = std::make_unique<HexWorldParam>();
  return *Session().worldParam;
}

}  // namespace

std::string Global::ApplicationVersion() { return kVersion; }

void Global::InitPaths() {
  InitPaths(engine::DataFolder());
  // A device id that is already set stays; only an empty one is filled in.
  if (deviceId.empty()) deviceId = engine::SystemInfo::deviceUniqueIdentifier();
}

// Only composes names; no folder is made here. LoadGameConfig and LoadSavedGamesInfo create them
// later. The folder names end in a slash, so a file name can be appended directly.
void Global::InitPaths(const fs::path& dataFolder) {
  std::string p = dataFolder.string();
  savedGameError = p + "/SavedGamesError/";
  savedGameFolder = p + "/SavedGames/";
  mapsFolder = p + "/Maps/";
  savedGameConfig = p + "/Config.dat";
  savedGameTempDropBoxFolder = p + "/TempDropBox/";
  errorLogFile = p + "/ErrorLog.txt";
  pathsReady = true;
  InitServiceKeys();
}

// Runs with each InitPaths and overwrites what the keys held. A variable that is not set leaves
// its key empty.
void Global::InitServiceKeys() {
  projectId = EnvOrEmpty("VARDO_PROJECT_ID");
  adsKey = EnvOrEmpty("VARDO_ADS_KEY");
  adsAndroidGameId = EnvOrEmpty("VARDO_ADS_ANDROID_GAME_ID");
  adsIOSGameId = EnvOrEmpty("VARDO_ADS_IOS_GAME_ID");
  vardoApiKey = EnvOrEmpty("VARDO_API_KEY");
  dropBoxAppKey = EnvOrEmpty("VARDO_DROPBOX_APP_KEY");
  dropBoxAppSecret = EnvOrEmpty("VARDO_DROPBOX_APP_SECRET");
}

const std::string& Global::GetAdsGameId() {
#if defined(__APPLE__)
  // Chosen when the program is built, not when it runs: each platform that is not Apple's takes
  // the other branch, desktops included.
  return adsIOSGameId;
#else
  return adsAndroidGameId;
#endif
}

void Global::ClearVariables() {
  // Comes first because the lines below fill the new session. Whatever the old session owned is
  // destroyed here, so references into it end at this point.
  GameSession& session = BeginSession();
  session.worldParam = std::make_unique<HexWorldParam>();
  shared::hex::HexWorld::instance = nullptr;
  if (hooks) hooks->ClearSceneInstances();
  // The instance is a raw pointer, so this assignment by itself frees no tables.
  shared::game::GameData::instance = nullptr;
  using shared::game::CivilizationAbility;
  using shared::game::CivilizationAbilityEnum;
  session.abilities = std::make_unique<std::vector<CivilizationAbility>>();
  for (auto a : {CivilizationAbilityEnum::Merchant, CivilizationAbilityEnum::LandedElite,
                 CivilizationAbilityEnum::Worker, CivilizationAbilityEnum::WarriorCode,
                 CivilizationAbilityEnum::MilitaryTradition, CivilizationAbilityEnum::FreeThought,
                 CivilizationAbilityEnum::MaritimInfra, CivilizationAbilityEnum::MerchantNavy,
                 CivilizationAbilityEnum::CulturalCenters})
    session.abilities->push_back({a, 0});
  // The new session has no translations yet, so this call does read them.
  LoadTranslations();
}

// Reads once per session. A missing resource or a text that does not parse leaves the pointer
// null, so the next call tries again.
void Global::LoadTranslations() {
  auto& translations = Session().translations;
  if (translations) return;
  auto text = engine::LoadTextResource("Translations/Vardo");
  if (!text) {
    engine::Log::Error("LoadTranslations: the resource Translations/Vardo is missing");
    return;
  }
  auto keys = shared::utils::Utils::Deserialize<std::vector<shared::ui::Key>>(*text);
  if (keys) translations = std::make_unique<std::vector<shared::ui::Key>>(std::move(*keys));
}

// The element names must match those in LoadGameConfig10. A name changed on one side only raises
// no error: the reader passes over names it doesn't know, and the setting keeps the value it had.
std::string Global::GameConfigText() {
  using namespace shared::text;
  const HexWorldParam& p = Param();
  std::string s = "\xEF\xBB\xBF";
  // One setting per line, so the file stays easy to read and mend by hand.
  const auto line = [&](std::string_view name, const auto& value) {
    Element(s, name, value);
    s += '\n';
  };
  s += "<Config Version=\"" + Escape(ApplicationVersion()) + "\">\n";
  line("NbTrees", p.nbTrees);
  line("NbBillboards", p.nbBillBoards);
  line("IsResourceAnimated", p.isResourceAnimated);
  line("BeachResolution", p.beachResolution);
  line("BumpMapping", p.bumpMapping);
  line("WaterAnimated", p.waterAnimated);
  line("Shadow", p.shadow);
  line("ShowEnemyMove", p.showEnemyActions);
  line("Language", p.language);
  line("FogOfWar", static_cast<int32_t>(p.fogOfWar));
  line("MusicVolume", p.musicVolume);
  line("SoundVolume", p.soundVolume);
  line("OneClickUnitMovement", p.oneClickUnitMovement);
  ElementCData(s, "PlayerName", p.playerName);
  // The name does not go through line(), so its line break is added here.
  s += '\n';
  line("AntiAliasing", p.antiAliasing);
  line("PlayerId", playerId);
  line("AdvisorsDisabled", advisorsDisabled);
  line("TessellationLevel", p.tessellationLevel);
  s += "</Config>\n";
  return s;
}

// Gives true only once the file is written. Text that is not UTF-8, a failed write or a standard
// exception is logged and gives false, so LoadGameConfig and EnsurePlayerId can carry on without
// looking at the result.
bool Global::SaveGameConfig() {
  EnsurePaths();
  try {
    // The file is UTF-8: a text that is not could not be read back as it was.
    const HexWorldParam& p = Param();
    for (const auto& [what, text] : {std::pair{"player name", &p.playerName}, {"language", &p.language}})
      if (!engine::IsValidUtf8(*text)) {
        WriteLog(std::string("SaveGameConfig : the ") + what + " is not UTF-8 text; " + savedGameConfig +
                 " was left as it was");
        return false;
      }
    if (engine::WriteFileAtomically(savedGameConfig, GameConfigText())) return true;
    WriteLog("SaveGameConfig : cannot write " + savedGameConfig);
  } catch (const std::exception& ex) {
    WriteLog("SaveGameConfig : " + shared::utils::Utils::GetExceptionMessage(ex));
  }
  return false;
}

// Gives false when a known setting does not parse, which makes LoadGameConfig write the file
// again. With "abc" as NbTrees, the number of trees stays as it was and the result is false.
// Absent and unknown settings do not count as failures. Numbers are taken as they stand;
// BoundStoredSettings applies the ranges afterwards.
bool Global::LoadGameConfig10(const pugi::xml_node& config) {
  HexWorldParam& p = Param();
  bool allRead = true;
  for (pugi::xml_node child : config.children()) {
    // Comments and stray text between the settings are nodes too, but only elements carry a
    // setting.
    if (child.type() != pugi::node_element) continue;
    const std::string name = child.name();
    const std::string text = shared::text::Text(child);
    bool ok = true;
    // A value that does not parse leaves its setting as it was.
    const auto read = [&](auto& field, auto value) {
      ok = value.has_value();
      if (ok) field = *value;
    };
    auto asInt = [&](int32_t& field) { read(field, shared::text::TryParseInt(text)); };
    auto asBool = [&](bool& field) { read(field, shared::text::TryParseBool(text)); };
    auto asFloat = [&](float& field) { read(field, shared::text::TryParseFloat(text)); };
    if (name == "NbTrees")
      asInt(p.nbTrees);
    else if (name == "TessellationLevel")
      asInt(p.tessellationLevel);
    else if (name == "NbBillboards")
      asInt(p.nbBillBoards);
    else if (name == "AntiAliasing")
      asInt(p.antiAliasing);
    else if (name == "FogOfWar") {
      // The enum needs a cast, so the shared helper for int fields does not fit. Any integer is
      // accepted here, and the later bounding brings it to 0 to 2.
      const auto v = shared::text::TryParseInt(text);
      ok = v.has_value();
      if (ok) p.fogOfWar = static_cast<HexWorldParam::FogOfWarEnum>(*v);
    } else if (name == "PlayerId")
      asInt(playerId);
    else if (name == "IsResourceAnimated")
      asBool(p.isResourceAnimated);
    else if (name == "BumpMapping")
      asBool(p.bumpMapping);
    else if (name == "WaterAnimated")
      asBool(p.waterAnimated);
    else if (name == "Shadow")
      asBool(p.shadow);
    else if (name == "ShowEnemyMove")
      asBool(p.showEnemyActions);
    else if (name == "OneClickUnitMovement")
      asBool(p.oneClickUnitMovement);
    else if (name == "AdvisorsDisabled")
      asBool(advisorsDisabled);
    else if (name == "BeachResolution")
      asFloat(p.beachResolution);
    else if (name == "MusicVolume")
      asFloat(p.musicVolume);
    else if (name == "SoundVolume")
      asFloat(p.soundVolume);
    else if (name == "Language")
      p.language = engine::SanitizeUtf8(text);
    else if (name == "PlayerName")
      p.playerName = engine::SanitizeUtf8(text);  // a file mended by hand in another encoding
    if (!ok) allRead = false;
  }
  return allRead;
}

void Global::RemoveInterruptedWrites() {
  EnsurePaths();
  for (const std::string* folder : {&savedGameFolder, &savedGameError, &mapsFolder})
    engine::RemoveStaleTemporaryFiles(*folder);
  // The settings file lies directly in the data folder, so that folder is cleaned through the
  // file's parent path.
  engine::RemoveStaleTemporaryFiles(fs::path(savedGameConfig).parent_path());
}

// Clamps the stored settings, logs each one it moves and gives true if there was at least one. A
// stored 40 for the trees becomes 18 and is logged. Only the ends of a range are enforced: 7 trees
// stay 7, although the control moves in steps.
bool Global::BoundStoredSettings() {
  HexWorldParam& p = Param();
  bool moved = false;
  const auto bound = [&](std::string_view name, auto& field, auto low, auto high) {
    using T = std::remove_reference_t<decltype(field)>;
    // std::to_string would print a float with six decimals, so floats take the decimal formatter
    // instead.
    const auto text = [](T v) {
      if constexpr (std::is_floating_point_v<T>)
        return shared::text::FormatDecimal(v);
      else
        return std::to_string(v);
    };
    // A copy, because the log line still needs the old value after the field is overwritten.
    const T was = field;
    field = std::clamp(was, static_cast<T>(low), static_cast<T>(high));
    if (field == was) return;
    moved = true;
    WriteLog("LoadGameConfig : " + std::string(name) + " " + text(was) + " is outside " +
             text(static_cast<T>(low)) + " to " + text(static_cast<T>(high)) + "; " + text(field) + " is used");
  };
  // The ranges of the settings page's controls (trees come in steps of 6).
  bound("NbTrees", p.nbTrees, 0, 18);
  bound("NbBillboards", p.nbBillBoards, 0, 3);
  bound("TessellationLevel", p.tessellationLevel, 0, 3);
  // Bounded through an int copy, since the helper prints its values as numbers and an enum class
  // does not convert to one by itself; the result is cast back below.
  int fog = static_cast<int>(p.fogOfWar);
  bound("FogOfWar", fog, 0, 2);
  p.fogOfWar = static_cast<HexWorldParam::FogOfWarEnum>(fog);
  // The sample counts the settings ask for run from 0 to 8.
  bound("AntiAliasing", p.antiAliasing, 0, 8);
  bound("BeachResolution", p.beachResolution, HexWorldParam::kMinBeachResolution, 100.0f);
  bound("MusicVolume", p.musicVolume, 0.0f, 1.0f);
  // The effects' default, 70, is the largest the game writes; all above 1 plays at full volume.
  bound("SoundVolume", p.soundVolume, 0.0f, 70.0f);
  return moved;
}

void Global::LoadGameConfig() {
  // A write cut short by a kill left its temporary file; the file it was for is whole.
  RemoveInterruptedWrites();
  // Starts as true so that a missing file, a root without a Version and broken XML all end in a
  // newly written file. It becomes false only when the file cannot be read at all, or when its
  // settings all parsed; a value moved into range then sets it again.
  bool rewrite = true;
  std::error_code ec;
  if (fs::exists(savedGameConfig, ec)) {
    auto text = engine::ReadTextFile(savedGameConfig);
    if (!text) {
      // Present but unreadable: keep it untouched rather than overwrite what we cannot see.
      WriteLog("LoadGameConfig : cannot read " + savedGameConfig);
      rewrite = false;
    } else {
      pugi::xml_document doc;
      try {
        shared::text::Load(doc, *text);
        pugi::xml_node root = doc.document_element();
        if (root && root.attribute("Version")) rewrite = !LoadGameConfig10(root);
        // A value moved into its range is written as it is now used.
        if (BoundStoredSettings()) rewrite = true;
      } catch (const shared::text::FormatError&) {
        // Unreadable settings are written again from what is known.
      }
    }
  }
  if (rewrite) SaveGameConfig();
  // The temporary folder is removed with its contents and made anew at every load, so nothing kept
  // there lasts to the next one. Errors go into ec and are not acted on.
  fs::remove_all(savedGameTempDropBoxFolder, ec);
  fs::create_directories(savedGameTempDropBoxFolder, ec);
  fs::create_directories(mapsFolder, ec);
}

void Global::WriteLog(std::string_view message) {
  try {
    EnsurePaths();
    auto now = std::chrono::system_clock::to_time_t(engine::WallClock::UtcNow());
    std::tm tm{};
    // gmtime_r fills this call's own tm, whereas gmtime may share one buffer between threads. The
    // stamp is in UTC.
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // Network threads log too; one entry at a time keeps entries whole.
    static std::mutex writing;
    std::lock_guard<std::mutex> lock(writing);
    // Declared after the lock and so destroyed before it: the entry is flushed and the file closed
    // while other threads still wait.
    std::ofstream out(errorLogFile, std::ios::binary | std::ios::app);
    if (!out) return;
    out << ApplicationVersion() << " - " << stamp << "\n" << message << "\n";
  } catch (...) {
    // Logging never reports and never stops the caller.
  }
}

// Zero stands for "no id yet", so a draw of 0 is repeated; negative ids are ordinary. Call it
// after LoadGameConfig: before that, the id is still 0 even if one is stored, and the save at the
// end would replace the stored settings with the current ones.
void Global::EnsurePlayerId() {
  if (playerId != 0) return;
  std::random_device device;
  std::uniform_int_distribution<int32_t> draw(INT32_MIN, INT32_MAX);
  while (playerId == 0) playerId = draw(device);
  SaveGameConfig();
}

// Lists the saves in path order with the autosaves in front. Each autosave goes to the very front,
// so they end up reversed: titles "Rome", "Autosave 1", "Autosave 2" in path order give "Autosave
// 2", "Autosave 1", "Rome".
void Global::LoadSavedGamesInfo() {
  EnsurePaths();
  std::error_code ec;
  if (fs::is_directory(savedGameFolder, ec)) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(savedGameFolder, ec))
      if (entry.path().extension() == ".vardo") files.push_back(entry.path());
    // A directory iterator promises no order, so sorting keeps the list the same from one call to
    // the next.
    std::sort(files.begin(), files.end());
    savedGames.clear();
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        WriteLog("LoadSavedGamesInfo Error with file " + file.string() + " : cannot open the file");
        continue;
      }
      std::string line;
      if (!std::getline(in, line)) continue;  // an empty file has no title
      // Done before the title is compared below; with the mark still in front, an autosave would
      // not be recognised.
      line = StripBom(line);
      // A line also ends at a CR, alone or before the LF.
      if (const auto cr = line.find('\r'); cr != std::string::npos) line.resize(cr);
      auto info = std::make_shared<shared::game::SaveGameInfo>(file.string(), line);
      info->filePlace = shared::game::FilePlaceEnum::Local;
      if (line.rfind("Autosave", 0) == 0)
        savedGames.insert(savedGames.begin(), info);
      else
        savedGames.push_back(info);
    }
  } else {
    fs::create_directories(savedGameFolder, ec);
  }
  fs::create_directories(savedGameError, ec);
}

// Each resource in Civilizations is one civilization: its name must parse as a CivilizationEnum
// member, and its lines are the city names. Without usable leaders the civilizations are still
// added, just with no leader name set here.
void Global::LoadCitiesName() {
  using shared::game::Civilization;
  using shared::game::CivilizationEnum;
  std::vector<shared::game::Leader> leaders;
  if (auto text = engine::LoadTextResource("Leaders")) {
    if (auto parsed = shared::utils::Utils::Deserialize<std::vector<shared::game::Leader>>(StripBom(*text)))
      leaders = std::move(*parsed);
  } else {
    engine::Log::Error("LoadCitiesName: the resource Leaders is missing");
  }
  for (const auto& [stem, text] : engine::LoadTextResources("Civilizations")) {
    CivilizationEnum race{};
    if (!Parse(stem, race)) {
      engine::Log::Error("LoadCitiesName: " + stem + " is not a civilization");
      continue;
    }
    auto civ = std::make_shared<Civilization>();
    civ->race = race;
    civ->name = stem;
    civ->cities = SplitLines(StripBom(text));
    for (const auto& l : leaders)
      if (l.race == race) {
        civ->leaderName = l.name;
        // The first leader listed for a race wins; later ones are ignored.
        break;
      }
    civilizations.push_back(civ);
  }
}

// Does nothing until hooks are set. The log is sent only if there is one, but a crashed game is
// saved either way.
void Global::CallVardoAPIErrorLog() {
  if (!hooks) return;
  hooks->DetachCrashReportAnswers();
  if (errorLog) hooks->SendErrorLog(*errorLog);
  if (hooks->GameCrashed()) hooks->SaveCrashedGame();
}

// The path for not sending a report: a crashed game is still saved, and the error log stays
// unsent.
void Global::DontCallVardoAPI() {
  if (!hooks) return;
  hooks->DetachCrashReportAnswers();
  if (hooks->GameCrashed()) hooks->SaveCrashedGame();
}

}  // namespace tarnwick::vardo
