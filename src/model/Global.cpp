#include "model/Global.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/HexWorld.h"
#include "model/Utils.h"
#include "vardo/version.h"

namespace tarnwick::vardo {

namespace fs = std::filesystem;
using shared::hex::HexWorldParam;

namespace {

bool pathsReady = false;

void EnsurePaths() {
  if (!pathsReady) Global::InitPaths();
}

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string StripBom(std::string text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  return text;
}

std::string FormatFloat(float f) {
  char buf[32];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return "0";
  return std::string(buf, ptr);
}

const char* FormatBool(bool b) { return b ? "True" : "False"; }

// Language codes and versions are plain text; escaping keeps the file well-formed whatever they hold.
std::string EscapeXml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// A name holding "]]>" is split over two CDATA sections so the file stays readable.
std::string CData(std::string_view s) {
  std::string out = "<![CDATA[";
  size_t start = 0;
  for (;;) {
    size_t pos = s.find("]]>", start);
    if (pos == std::string_view::npos) {
      out.append(s.substr(start));
      break;
    }
    out.append(s.substr(start, pos + 2 - start));
    out += "]]><![CDATA[";
    start = pos + 2;
  }
  out += "]]>";
  return out;
}

std::string InnerText(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool ParseInt(std::string_view s, int32_t& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  int32_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool ParseBool(std::string_view s, bool& out) {
  s = Trim(s);
  auto equalsNoCase = [&](std::string_view word) {
    return s.size() == word.size() && std::equal(s.begin(), s.end(), word.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  if (equalsNoCase("true")) {
    out = true;
    return true;
  }
  if (equalsNoCase("false")) {
    out = false;
    return true;
  }
  return false;
}

// Culture-independent: "." is the separator; "," is accepted as well.
bool ParseFloat(std::string_view s, float& out) {
  std::string t(Trim(s));
  std::replace(t.begin(), t.end(), ',', '.');
  if (!t.empty() && t.front() == '+') t.erase(0, 1);
  if (t.empty()) return false;
  float v = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
    }
  }
  lines.push_back(current);
  return lines;
}

HexWorldParam& Param() {
  if (!Global::worldParam) Global::worldParam = std::make_unique<HexWorldParam>();
  return *Global::worldParam;
}

}  // namespace

std::string Global::ApplicationVersion() { return kVersion; }

void Global::InitPaths() {
  InitPaths(engine::DataFolder());
  if (deviceId.empty()) deviceId = engine::SystemInfo::deviceUniqueIdentifier();
}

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
  return adsIOSGameId;
#else
  return adsAndroidGameId;
#endif
}

void Global::ClearVariables() {
  players.clear();
  currentCityId = 0;
  currentMapId = 0;
  currentUnitId = 0;
  turnNumber = 1;
  uniqueBuildings.clear();
  userPlayer = nullptr;
  savedGameToLoad.clear();
  savedGameSelected.reset();
  gameState = GameStateEnum::Nothing;
  worldParam = std::make_unique<HexWorldParam>();
  shared::hex::HexWorld::instance = nullptr;
  if (hooks) hooks->ClearSceneInstances();
  shared::game::GameData::instance = nullptr;
  civilizationPoints = 6;
  playerColor = Color(0, 1, 0, 1);
  gameCrashed = false;
  customMapSelected.reset();
  using shared::game::CivilizationAbility;
  using shared::game::CivilizationAbilityEnum;
  abilities = std::make_unique<std::vector<CivilizationAbility>>();
  for (auto a : {CivilizationAbilityEnum::Merchant, CivilizationAbilityEnum::LandedElite,
                 CivilizationAbilityEnum::Worker, CivilizationAbilityEnum::WarriorCode,
                 CivilizationAbilityEnum::MilitaryTradition, CivilizationAbilityEnum::FreeThought,
                 CivilizationAbilityEnum::MaritimInfra, CivilizationAbilityEnum::MerchantNavy,
                 CivilizationAbilityEnum::CulturalCenters})
    abilities->push_back({a, 0});
  LoadTranslations();
  party.reset();
  hackGold = 0;
  hackProduction = 1;
  hackTechnology = false;
  hackWar = false;
}

void Global::LoadTranslations() {
  if (translations) return;
  auto text = engine::LoadTextResource("Translations/Vardo");
  if (!text) {
    engine::Log::Error("LoadTranslations: the resource Translations/Vardo is missing");
    return;
  }
  auto keys = shared::utils::Utils::Deserialize<std::vector<shared::ui::Key>>(*text);
  if (keys) translations = std::make_unique<std::vector<shared::ui::Key>>(std::move(*keys));
}

std::string Global::GameConfigText() {
  const HexWorldParam& p = Param();
  const std::string nl = "\n";
  std::string s = "\xEF\xBB\xBF";
  s += "<Config Version=\"" + EscapeXml(ApplicationVersion()) + "\">" + nl;
  s += "<NbTrees>" + std::to_string(p.nbTrees) + "</NbTrees>" + nl;
  s += "<NbBillboards>" + std::to_string(p.nbBillBoards) + "</NbBillboards>" + nl;
  s += std::string("<IsResourceAnimated>") + FormatBool(p.isResourceAnimated) + "</IsResourceAnimated>" + nl;
  s += "<BeachResolution>" + FormatFloat(p.beachResolution) + "</BeachResolution>" + nl;
  s += std::string("<BumpMapping>") + FormatBool(p.bumpMapping) + "</BumpMapping>" + nl;
  s += std::string("<WaterAnimated>") + FormatBool(p.waterAnimated) + "</WaterAnimated>" + nl;
  s += std::string("<Shadow>") + FormatBool(p.shadow) + "</Shadow>" + nl;
  s += std::string("<ShowEnemyMove>") + FormatBool(p.showEnemyActions) + "</ShowEnemyMove>" + nl;
  s += "<Language>" + EscapeXml(p.language) + "</Language>" + nl;
  s += "<FogOfWar>" + std::to_string(static_cast<int>(p.fogOfWar)) + "</FogOfWar>" + nl;
  s += "<MusicVolume>" + FormatFloat(p.musicVolume) + "</MusicVolume>" + nl;
  s += "<SoundVolume>" + FormatFloat(p.soundVolume) + "</SoundVolume>" + nl;
  s += std::string("<OneClickUnitMovement>") + FormatBool(p.oneClickUnitMovement) +
       "</OneClickUnitMovement>" + nl;
  s += "<PlayerName>" + CData(p.playerName) + "</PlayerName>" + nl;
  s += "<AntiAliasing>" + std::to_string(p.antiAliasing) + "</AntiAliasing>" + nl;
  s += "<PlayerId>" + std::to_string(playerId) + "</PlayerId>" + nl;
  s += std::string("<AdvisorsDisabled>") + FormatBool(advisorsDisabled) + "</AdvisorsDisabled>" + nl;
  s += "</Config>" + nl;
  return s;
}

bool Global::SaveGameConfig() {
  EnsurePaths();
  try {
    if (engine::WriteFileAtomically(savedGameConfig, GameConfigText())) return true;
    WriteLog("SaveGameConfig : cannot write " + savedGameConfig);
  } catch (const std::exception& ex) {
    WriteLog("SaveGameConfig : " + shared::utils::Utils::GetExceptionMessage(ex));
  }
  return false;
}

bool Global::LoadGameConfig10(const pugi::xml_node& config) {
  HexWorldParam& p = Param();
  bool allRead = true;
  for (pugi::xml_node child : config.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string name = child.name();
    const std::string text = InnerText(child);
    bool ok = true;
    auto asInt = [&](int32_t& field) { ok = ParseInt(text, field); };
    auto asBool = [&](bool& field) { ok = ParseBool(text, field); };
    auto asFloat = [&](float& field) { ok = ParseFloat(text, field); };
    if (name == "NbTrees")
      asInt(p.nbTrees);
    else if (name == "NbBillboards")
      asInt(p.nbBillBoards);
    else if (name == "AntiAliasing")
      asInt(p.antiAliasing);
    else if (name == "FogOfWar") {
      int32_t v = 0;
      ok = ParseInt(text, v);
      if (ok) p.fogOfWar = static_cast<HexWorldParam::FogOfWarEnum>(v);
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
      p.language = text;
    else if (name == "PlayerName")
      p.playerName = text;
    if (!ok) allRead = false;
  }
  return allRead;
}

void Global::LoadGameConfig() {
  EnsurePaths();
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
      if (doc.load_buffer(text->data(), text->size(), pugi::parse_default, pugi::encoding_utf8)) {
        pugi::xml_node root = doc.document_element();
        if (root && root.attribute("Version")) rewrite = !LoadGameConfig10(root);
      }
    }
  }
  if (rewrite) SaveGameConfig();
  fs::remove_all(savedGameTempDropBoxFolder, ec);
  fs::create_directories(savedGameTempDropBoxFolder, ec);
  fs::create_directories(mapsFolder, ec);
}

void Global::WriteLog(std::string_view message) {
  try {
    EnsurePaths();
    auto now = std::chrono::system_clock::to_time_t(engine::WallClock::UtcNow());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // Network threads log too; one entry at a time keeps entries whole.
    static std::mutex writing;
    std::lock_guard<std::mutex> lock(writing);
    std::ofstream out(errorLogFile, std::ios::binary | std::ios::app);
    if (!out) return;
    out << ApplicationVersion() << " - " << stamp << "\n" << message << "\n";
  } catch (...) {
    // Logging never reports and never stops the caller.
  }
}

void Global::EnsurePlayerId() {
  if (playerId != 0) return;
  std::random_device device;
  std::uniform_int_distribution<int32_t> draw(INT32_MIN, INT32_MAX);
  while (playerId == 0) playerId = draw(device);
  SaveGameConfig();
}

void Global::LoadSavedGamesInfo() {
  EnsurePaths();
  std::error_code ec;
  if (fs::is_directory(savedGameFolder, ec)) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(savedGameFolder, ec))
      if (entry.path().extension() == ".vardo") files.push_back(entry.path());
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
        break;
      }
    civilizations.push_back(civ);
  }
}

void Global::CallVardoAPIErrorLog() {
  if (!hooks) return;
  hooks->DetachCrashReportAnswers();
  if (errorLog) hooks->SendErrorLog(*errorLog);
  if (hooks->GameCrashed()) hooks->SaveCrashedGame();
}

void Global::DontCallVardoAPI() {
  if (!hooks) return;
  hooks->DetachCrashReportAnswers();
  if (hooks->GameCrashed()) hooks->SaveCrashedGame();
}

}  // namespace tarnwick::vardo
