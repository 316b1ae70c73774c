/*
 * Drives the settings file, the error log, the saved-games index, the game reset and atomic file
 * writing against real files in a temporary folder, and compares the bytes left on disk. A test
 * that touches files first builds a GlobalScope, which points the process-wide paths at that
 * folder and puts in new settings. Most then go round one loop: change the session or write a file
 * by hand, call the save or load, and read back both the memory and the file. The session and the
 * static members outlive a test, so a value that matters has to be set or cleared before the call
 * under test. The last test forks child processes that die during a write, and the parent inspects
 * what they left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Paths.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/Utils.h"
#include "vardo/version.h"

using tarnwick::shared::hex::HexWorldParam;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened gives an empty string, the same as an empty file, so
// a search in a log that was not made simply finds nothing. Binary mode keeps carriage returns,
// which several tests compare.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the text is on hand for the very next read. Parent folders are not made.
void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A data folder of its own and settings at their defaults, restored afterwards.
class GlobalScope {
 public:
  GlobalScope() {
    // The process id keeps test runs going on side by side apart, and the test name keeps tests of
    // one process apart. A second scope in the same test gets the same path, so the first has to
    // be gone before it is built.
    dir = fs::temp_directory_path() / ("vardo-global-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have died before its destructor ran; its leftovers
    // would be taken for files of this test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Global::InitPaths(dir);
    Session().worldParam = std::make_unique<HexWorldParam>(false);
  }
  ~GlobalScope() {
    // Runs in the destructor so that a fixed clock is dropped even when a failed ASSERT leaves the
    // test early.
    tarnwick::engine::WallClock::Reset();
    fs::remove_all(dir);
  }
  fs::path config() const { return dir / "Config.dat"; }
  fs::path dir;
};

std::string GoldenConfig() {
  std::string golden = ReadAll(fs::path(VARDO_FIXTURES_DIR) / "model" / "Config.dat");
  // The golden file holds this build's version.
  EXPECT_NE(golden.find(std::string("Version=\"") + tarnwick::vardo::kVersion + "\""), std::string::npos);
  // The version check above is an EXPECT, since a fatal assertion cannot stand in a function that
  // returns a value. After a mismatch the text is still returned and the caller's comparison fails
  // as well.
  return golden;
}

}  // namespace

TEST(model, ConfigWrittenFromDefaultsMatchesGolden) {
  GlobalScope g;
  EXPECT_TRUE(Global::SaveGameConfig());
  EXPECT_EQ(ReadAll(g.config()), GoldenConfig());
}

TEST(model, ConfigMissingFileIsWrittenAndFoldersPrepared) {
  GlobalScope g;
  // The stale file sits one level down, so emptying the folder has to remove subfolders too. The
  // folder itself must be there after the load.
  fs::create_directories(g.dir / "TempDropBox" / "old");
  WriteAll(g.dir / "TempDropBox" / "old" / "x.txt", "stale");
  Global::LoadGameConfig();
  EXPECT_EQ(ReadAll(g.config()), GoldenConfig());
  EXPECT_TRUE(fs::is_directory(g.dir / "TempDropBox"));
  EXPECT_TRUE(fs::is_empty(g.dir / "TempDropBox"));
  EXPECT_TRUE(fs::is_directory(g.dir / "Maps"));
}

TEST(model, ConfigRoundTripKeepsEveryStoredSetting) {
  GlobalScope g;
  HexWorldParam& p = *Session().worldParam;
  p.nbTrees = 12;
  p.nbBillBoards = 2;
  p.isResourceAnimated = true;
  p.beachResolution = 1.5f;
  p.bumpMapping = true;
  p.waterAnimated = false;
  p.shadow = false;
  p.showEnemyActions = true;
  p.language = "fr";
  p.fogOfWar = HexWorldParam::FogOfWarEnum::Cloud;
  p.musicVolume = 0.3f;
  p.soundVolume = 0.45f;
  p.oneClickUnitMovement = true;
  // Holds the sequence that ends a CDATA section, once plainly and once overlapped by further
  // brackets, next to quotes and tags. The entity must come back as the five characters typed
  // here, not decoded to a single "&".
  p.playerName = "Zoë ]]> <b>&amp;\"]]]]>";
  p.antiAliasing = 4;
  p.tessellationLevel = 3;
  Global::playerId = -123456789;
  Global::advisorsDisabled = true;
  ASSERT_TRUE(Global::SaveGameConfig());
  const std::string written = ReadAll(g.config());

  // The settings object and both static members go back to other values before the load; without
  // this the checks below would pass on what is still in memory.
  Session().worldParam = std::make_unique<HexWorldParam>(false);
  Global::playerId = 0;
  Global::advisorsDisabled = false;
  Global::LoadGameConfig();
  const HexWorldParam& q = *Session().worldParam;
  EXPECT_EQ(q.nbTrees, 12);
  EXPECT_EQ(q.nbBillBoards, 2);
  EXPECT_TRUE(q.isResourceAnimated);
  EXPECT_FLOAT_EQ(q.beachResolution, 1.5f);
  EXPECT_TRUE(q.bumpMapping);
  EXPECT_FALSE(q.waterAnimated);
  EXPECT_FALSE(q.shadow);
  EXPECT_TRUE(q.showEnemyActions);
  EXPECT_EQ(q.language, "fr");
  EXPECT_EQ(q.fogOfWar, HexWorldParam::FogOfWarEnum::Cloud);
  EXPECT_FLOAT_EQ(q.musicVolume, 0.3f);
  EXPECT_FLOAT_EQ(q.soundVolume, 0.45f);
  EXPECT_TRUE(q.oneClickUnitMovement);
  EXPECT_EQ(q.playerName, "Zoë ]]> <b>&amp;\"]]]]>");
  EXPECT_EQ(q.antiAliasing, 4);
  EXPECT_EQ(q.tessellationLevel, 3);
  EXPECT_EQ(Global::playerId, -123456789);
  EXPECT_TRUE(Global::advisorsDisabled);
  // A file that reads back whole is not rewritten.
  EXPECT_EQ(ReadAll(g.config()), written);
}

// A value edited out of its range is used at the nearest end of it, logged, and written back so.
TEST(model, ConfigValuesOutOfRangeAreBoundedAndLogged) {
  // One row is one element with a bad value. The getter returns double so that int, float and enum
  // settings fit one table; "used" is the value expected in memory and "written" its text in the
  // file. For NbTrees, 600 is stored, 18 is used and "18" is written back.
  struct Case {
    const char* element;
    const char* stored;
    std::function<double(const HexWorldParam&)> field;
    double used;
    const char* written;
  };
  // The bounds expected here, such as 0.5 and 100 for BeachResolution, are exact in a float, so
  // the comparison as doubles further down needs no tolerance.
  const Case cases[] = {
      {"BeachResolution", "1e-6", [](const HexWorldParam& p) { return p.beachResolution; }, 0.5, "0.5"},
      {"BeachResolution", "-3", [](const HexWorldParam& p) { return p.beachResolution; }, 0.5, "0.5"},
      {"BeachResolution", "1e9", [](const HexWorldParam& p) { return p.beachResolution; }, 100, "100"},
      {"FogOfWar", "7", [](const HexWorldParam& p) { return static_cast<int>(p.fogOfWar); }, 2, "2"},
      {"FogOfWar", "-1", [](const HexWorldParam& p) { return static_cast<int>(p.fogOfWar); }, 0, "0"},
      {"NbBillboards", "-5", [](const HexWorldParam& p) { return p.nbBillBoards; }, 0, "0"},
      {"NbTrees", "600", [](const HexWorldParam& p) { return p.nbTrees; }, 18, "18"},
      {"MusicVolume", "1e30", [](const HexWorldParam& p) { return p.musicVolume; }, 1, "1"},
      {"MusicVolume", "-0.5", [](const HexWorldParam& p) { return p.musicVolume; }, 0, "0"},
      {"SoundVolume", "1e30", [](const HexWorldParam& p) { return p.soundVolume; }, 70, "70"},
      {"AntiAliasing", "64", [](const HexWorldParam& p) { return p.antiAliasing; }, 8, "8"},
      {"TessellationLevel", "9", [](const HexWorldParam& p) { return p.tessellationLevel; }, 3, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.stored);
    // Built anew for each row: the folder is emptied and the settings are replaced, so a log entry
    // or a bounded value found below can only come from this row.
    GlobalScope g;
    const std::string tag = std::string("<") + c.element + ">";
    const std::string end = std::string("</") + c.element + ">";
    WriteAll(g.config(), "<Config Version=\"x\">" + tag + c.stored + end + "</Config>");
    Global::LoadGameConfig();
    EXPECT_DOUBLE_EQ(c.field(*Session().worldParam), c.used);
    const std::string log = ReadAll(g.dir / "ErrorLog.txt");
    EXPECT_NE(log.find(std::string("LoadGameConfig : ") + c.element + " "), std::string::npos) << log;
    EXPECT_NE(ReadAll(g.config()).find(tag + c.written + end), std::string::npos);
  }
  // Values within range are kept as they are, without a word.
  GlobalScope g;
  WriteAll(g.config(),
           "<Config Version=\"x\"><BeachResolution>0.5</BeachResolution><FogOfWar>0</FogOfWar>"
           "<MusicVolume>1</MusicVolume><SoundVolume>70</SoundVolume><NbTrees>18</NbTrees></Config>");
  Global::LoadGameConfig();
  EXPECT_FLOAT_EQ(Session().worldParam->beachResolution, 0.5f);
  EXPECT_EQ(Session().worldParam->nbTrees, 18);
  // Only the range message is ruled out; a log with other entries, or no log at all, passes.
  EXPECT_EQ(ReadAll(g.dir / "ErrorLog.txt").find("is outside"), std::string::npos);
}

TEST(model, ConfigCorruptElementLosesNothingElse) {
  GlobalScope g;
  std::string text = GoldenConfig();
  // A failed ASSERT in here leaves only the lambda, and the test runs on with the text unchanged.
  // Without it, a text not found would make the string's replace throw.
  auto replace = [&](const std::string& from, const std::string& to) {
    auto pos = text.find(from);
    ASSERT_NE(pos, std::string::npos) << from;
    text.replace(pos, from.size(), to);
  };
  replace("<NbTrees>6</NbTrees>", "<NbTrees>18</NbTrees>");
  replace("<MusicVolume>0.75</MusicVolume>", "<MusicVolume>loud</MusicVolume>");
  replace("<SoundVolume>70</SoundVolume>", "<SoundVolume>0.5</SoundVolume>");
  replace("<PlayerId>0</PlayerId>", "<PlayerId>42</PlayerId>");
  replace("<Language>en</Language>", "<Language>de</Language><Unknown>1</Unknown>");
  WriteAll(g.config(), text);
  // Differs from the 0.75 of the golden file, so the check after the load can tell a value left
  // alone from one reset to its default.
  Session().worldParam->musicVolume = 0.6f;

  Global::LoadGameConfig();
  EXPECT_EQ(Session().worldParam->nbTrees, 18);              // before the bad element
  EXPECT_FLOAT_EQ(Session().worldParam->musicVolume, 0.6f);  // the bad element keeps its value
  EXPECT_FLOAT_EQ(Session().worldParam->soundVolume, 0.5f);  // after it: still read
  EXPECT_EQ(Session().worldParam->language, "de");
  EXPECT_EQ(Global::playerId, 42);
  // Rewritten readable, without the unknown element.
  std::string rewritten = ReadAll(g.config());
  EXPECT_NE(rewritten.find("<MusicVolume>0.6</MusicVolume>"), std::string::npos);
  EXPECT_NE(rewritten.find("<PlayerId>42</PlayerId>"), std::string::npos);
  EXPECT_EQ(rewritten.find("Unknown"), std::string::npos);
}

TEST(model, ConfigUnparsableOrWithoutVersionIsRewritten) {
  GlobalScope g;
  // One text lacks the Version attribute, one breaks off inside a closing tag and one is empty.
  // The first two carry 9 trees while the golden file has 6, so the comparison also shows that
  // nothing read from a refused file stays in the settings.
  for (const std::string& bad : {std::string("<Config><NbTrees>9</NbTrees></Config>"),
                                 std::string("<Config Version=\"1\"><NbTrees>9</Nb"), std::string("")}) {
    WriteAll(g.config(), bad);
    Session().worldParam = std::make_unique<HexWorldParam>(false);
    Global::LoadGameConfig();
    EXPECT_EQ(ReadAll(g.config()), GoldenConfig()) << bad;
  }
  // Booleans in any letter case, a "," decimal separator.
  WriteAll(g.config(),
           "<Config Version=\"x\"><Shadow>fALSE</Shadow><MusicVolume>0,25</MusicVolume></Config>");
  Global::LoadGameConfig();
  EXPECT_FALSE(Session().worldParam->shadow);
  EXPECT_FLOAT_EQ(Session().worldParam->musicVolume, 0.25f);
}

TEST(model, ConfigWriteFailureIsLoggedNotThrown) {
  GlobalScope g;
  // The path of the settings file itself becomes a folder, and having an entry in it, it cannot be
  // removed as an empty one either.
  fs::create_directories(g.config() / "in-the-way");  // a folder where the file should go
  EXPECT_FALSE(Global::SaveGameConfig());
  EXPECT_NE(ReadAll(g.dir / "ErrorLog.txt").find("SaveGameConfig"), std::string::npos);
}

TEST(model, ErrorLogEntryForm) {
  GlobalScope g;
  using namespace std::chrono;
  tarnwick::engine::WallClock::Set(
      [] { return system_clock::time_point(seconds(1767323045)); });  // 2026-01-02 03:04:05 UTC
  Global::WriteLog("first");
  Global::WriteLog("two\nlines");
  std::string v = tarnwick::vardo::kVersion;
  // An entry is the version, the time and a line feed, then the text and another line feed. The
  // second call appends, and the line break inside its text is kept as it is. The time is expected
  // in UTC.
  EXPECT_EQ(ReadAll(g.dir / "ErrorLog.txt"),
            v + " - 2026-01-02 03:04:05\nfirst\n" + v + " - 2026-01-02 03:04:05\ntwo\nlines\n");
  // A log that cannot be written is silently skipped.
  Global::errorLogFile = (g.dir / "missing" / "sub" / "ErrorLog.txt").string();
  EXPECT_NO_THROW(Global::WriteLog("lost"));
}

TEST(model, SavedGamesIndexPutsAutosavesFirst) {
  GlobalScope g;
  fs::create_directories(g.dir / "SavedGames");
  // The first line of a file is its title, whether it ends in a line feed, a carriage return or
  // both.
  auto save = [&](const char* file, const std::string& text) { WriteAll(g.dir / "SavedGames" / file, text); };
  save("a.vardo", "Autosave 1 Turn 3\nrest");
  save("b.vardo", "My game\r\nrest");
  save("b2.vardo", "Old line ends\rrest\n");
  save("c.vardo", "Autosave 2 Turn 9\n");
  save("d.vardo", "AutoSave Crash\n");
  save("e.vardo", "");
  save("f.vdxn", "Network\n");
  Global::LoadSavedGamesInfo();
  std::vector<std::string> titles;
  for (const auto& s : Global::savedGames) titles.push_back(s->title);
  // This is the order got by taking the files by name, putting each "Autosave" title at the front
  // and the others at the end: a, then c before it, then b, b2 and d. "AutoSave Crash" has a
  // capital S and counts as an ordinary game. The empty file and the one with another extension
  // are left out.
  EXPECT_EQ(titles, (std::vector<std::string>{"Autosave 2 Turn 9", "Autosave 1 Turn 3", "My game",
                                              "Old line ends", "AutoSave Crash"}));
  EXPECT_EQ(Global::savedGames[2]->fileName, (g.dir / "SavedGames" / "b.vardo").string());
  EXPECT_TRUE(fs::is_directory(g.dir / "SavedGamesError"));

  // No folder: it is made and the index stays as it was.
  fs::remove_all(g.dir / "SavedGames");
  Global::LoadSavedGamesInfo();
  EXPECT_EQ(Global::savedGames.size(), 5u);
  EXPECT_TRUE(fs::is_directory(g.dir / "SavedGames"));
}

TEST(model, ClearVariablesResetsTheGame) {
  GlobalScope g;
  Session().turnNumber = 7;
  Session().currentUnitId = 5;
  Session().hackGold = 100;
  Global::playerId = 99;
  Session().gameState = Global::GameStateEnum::Battle;
  Session().customMapSelected = "map";
  tarnwick::shared::hex::HexWorld world;
  // The pointer refers to a local object, so the reset may only forget it, not delete it.
  tarnwick::shared::hex::HexWorld::instance = &world;
  Global::ClearVariables();
  EXPECT_EQ(Session().turnNumber, 1);
  EXPECT_EQ(Session().currentUnitId, 0);
  EXPECT_EQ(Session().hackGold, 0);
  EXPECT_EQ(Global::playerId, 99);  // kept
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::Nothing);
  EXPECT_FALSE(Session().customMapSelected);
  EXPECT_EQ(tarnwick::shared::hex::HexWorld::instance, nullptr);
  ASSERT_TRUE(Session().abilities);
  ASSERT_EQ(Session().abilities->size(), 9u);
  EXPECT_EQ(Session().abilities->back().ability,
            tarnwick::shared::game::CivilizationAbilityEnum::CulturalCenters);
  EXPECT_EQ(Session().worldParam->victoryTurns, 2147483647);
  ASSERT_TRUE(Session().translations);  // the shipped table loads
}

TEST(model, CivilizationsFromResources) {
  GlobalScope g;
  // The list is shared by the whole process and an earlier test may have filled it. It is cleared
  // again at the end so that later tests do not find these entries.
  Global::civilizations.clear();
  Global::LoadCitiesName();
  ASSERT_EQ(Global::civilizations.size(), 28u);
  for (const auto& c : Global::civilizations) {
    // Ties the name to the enum value, so an entry stored under the wrong race is noticed.
    EXPECT_EQ(c->name, ToString(c->race));
    EXPECT_TRUE(c->leaderName) << c->name;
    EXPECT_GE(c->cities.size(), 10u) << c->name;
    // A trailing separator in the resource would show up as an empty last city.
    EXPECT_FALSE(c->cities.back().empty()) << c->name;
  }
  auto roman =
      tarnwick::shared::hex::HexWorld::GetCivilization(tarnwick::shared::game::CivilizationEnum::Roman);
  ASSERT_TRUE(roman);
  EXPECT_EQ(roman->cities.front(), "Roma");
  EXPECT_FALSE(
      tarnwick::shared::hex::HexWorld::GetCivilization(tarnwick::shared::game::CivilizationEnum::None));
  Global::civilizations.clear();
}

TEST(model, ServiceKeysComeFromTheEnvironment) {
  ::unsetenv("VARDO_API_KEY");
  ::setenv("VARDO_DROPBOX_APP_SECRET", "s3cret", 1);
  Global::InitServiceKeys();
  EXPECT_EQ(Global::vardoApiKey, "");
  EXPECT_EQ(Global::dropBoxAppSecret, "s3cret");
  ::unsetenv("VARDO_DROPBOX_APP_SECRET");
  // Called again once the variable is gone: the member must follow the environment and not keep
  // what the previous call stored.
  Global::InitServiceKeys();
  EXPECT_EQ(Global::dropBoxAppSecret, "");
}

TEST(model, FirstStartWritesAPlayerId) {
  GlobalScope g;
  Global::LoadGameConfig();
  EXPECT_NE(ReadAll(g.config()).find("<PlayerId>0</PlayerId>"), std::string::npos);
  // An id of 0 counts as not made yet. The call replaces it and writes the settings file itself;
  // no save follows here.
  Global::EnsurePlayerId();
  EXPECT_NE(Global::playerId, 0);
  EXPECT_NE(ReadAll(g.config()).find("<PlayerId>" + std::to_string(Global::playerId) + "</PlayerId>"),
            std::string::npos);
  const int32_t id = Global::playerId;
  Global::EnsurePlayerId();  // kept once made
  EXPECT_EQ(Global::playerId, id);
}

TEST(model, EngineErrorsReachTheErrorLog) {
  GlobalScope g;
  using tarnwick::shared::utils::Utils;
  Utils::LogCallback("it broke", "at frame 3", Utils::LogType::Error);
  Utils::LogCallback("just a warning", "", Utils::LogType::Warning);
  Utils::LogCallback("a message", "", Utils::LogType::Log);
  std::string log = ReadAll(g.dir / "ErrorLog.txt");
  // The leading line feed ends the heading with version and time. Message and stack trace are
  // joined by a carriage return and a line feed, while the entry ends in a line feed alone.
  EXPECT_NE(log.find("\nEngine error - Error : it broke\r\nat frame 3\n"), std::string::npos);
  EXPECT_EQ(log.find("warning"), std::string::npos);
  EXPECT_EQ(log.find("a message"), std::string::npos);
}

TEST(model, ConfigKeepsACarriageReturnThroughSaveAndLoad) {
  // Read from the settings file as a reference, written back raw, it came back a line feed.
  GlobalScope g;
  WriteAll(g.config(),
           ReadAll(fs::path(VARDO_FIXTURES_DIR) / "bad-input" / "config" / "cr-in-language-becomes-lf"));
  Global::LoadGameConfig();
  ASSERT_EQ(Session().worldParam->language, "en\r");
  // XML reading turns a raw carriage return, alone or before a line feed, into one line feed, even
  // inside CDATA, where a character reference is not decoded. The name has both forms, so writing
  // it as plain CDATA would lose them.
  Session().worldParam->playerName = "Ann\r\nBob\r";
  ASSERT_TRUE(Global::SaveGameConfig());
  Session().worldParam = std::make_unique<HexWorldParam>(false);
  Global::LoadGameConfig();
  EXPECT_EQ(Session().worldParam->language, "en\r");
  EXPECT_EQ(Session().worldParam->playerName, "Ann\r\nBob\r");
}

TEST(model, ConfigRefusesANameItCannotWriteAndKeepsTheOldFile) {
  GlobalScope g;
  ASSERT_TRUE(Global::SaveGameConfig());
  const std::string old = ReadAll(g.config());
  // The last byte opens a three-byte UTF-8 sequence that never continues, which makes the whole
  // name invalid.
  Session().worldParam->playerName = "Jos\xE9";  // Latin-1, not UTF-8
  // Starts as true so that the check below also fails when the save throws and assigns nothing.
  bool saved = true;
  EXPECT_NO_THROW(saved = Global::SaveGameConfig());
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadAll(g.config()), old);
  EXPECT_NE(ReadAll(g.dir / "ErrorLog.txt").find("SaveGameConfig : the player name is not UTF-8 text"),
            std::string::npos);
  // Such a name in a file mended by hand is read as well as it can be, and written again.
  WriteAll(g.config(), "\xEF\xBB\xBF<Config Version=\"x\">\n<PlayerName><![CDATA[Jos\xE9]]></PlayerName>\n</Config>\n");
  Global::LoadGameConfig();
  // The invalid byte has become U+FFFD, three bytes in UTF-8. The name is valid text again, which
  // is why the save that follows succeeds.
  EXPECT_EQ(Session().worldParam->playerName, "Jos\xEF\xBF\xBD");
  EXPECT_TRUE(Global::SaveGameConfig());
}

// A process killed at any step of writing a file leaves the old file or the new one, whole,
// and the next start leaves no unfinished file behind.
TEST(model, FilesKilledWhileWrittenStayWholeAndTheNextStartTidiesUp) {
  using tarnwick::engine::WriteStep;
  GlobalScope g;
  // A child dies in one of two ways: the write hook ends it after a chosen step, or the kernel
  // kills it with SIGXFSZ when it writes beyond its file size limit.
  struct Fault {
    const char* name;
    std::optional<WriteStep> step;  // the child dies right after this step
    long sizeLimit;                 // or its write dies past this many bytes (-1: no limit)
    bool renamed;                   // whether the new file was in place
  };
  // Static, so the hook can use it without a capture. The parent sets it before the fork and the
  // child inherits the value.
  static std::optional<WriteStep> stopAt;
  // Until the rename the old file has to stand, from it on the new one. The new save is 50000
  // bytes long, so a limit of 49999 stops it one byte short; the settings file is longer because
  // of the elements around the name.
  const Fault faults[] = {
      {"created", WriteStep::Created, -1, false},
      {"cut at the first byte", std::nullopt, 0, false},
      {"cut midway", std::nullopt, 20000, false},
      {"cut at the last byte", std::nullopt, 49999, false},
      {"written", WriteStep::Written, -1, false},
      {"flushed", WriteStep::Flushed, -1, false},
      {"renamed", WriteStep::Renamed, -1, true},
      {"folder flushed", WriteStep::FolderFlushed, -1, true},
  };
  tarnwick::engine::SetWriteStepHook([](WriteStep step, const fs::path&) {
    // Leaves without running destructors or flushing streams, as a kill would. Code 9 tells this
    // end from a normal one, and an empty stopAt equals no step.
    if (stopAt == step) _exit(9);
  });
  Global::LoadSavedGamesInfo();  // makes the saved-games folder
  const fs::path save = fs::path(Global::savedGameFolder) / "Turn 9.vardo";
  const std::string oldSave(50000, 'o'), newSave(50000, 'n');
  // Each file as its writer in the program makes it.
  struct Target {
    fs::path file;
    std::function<void()> writeNew;
    std::string old, fresh;
  } targets[] = {
      {save, [&] { tarnwick::engine::WriteFileAtomically(save, newSave); }, oldSave, newSave},
      {g.config(), [] {
         Session().worldParam->playerName = std::string(50000, 'n');
         Global::SaveGameConfig();
       }, "", ""},
  };
  // The two settings texts are not known in advance, so real saves with an empty and a long name
  // produce them. The name is then cleared here, and each child sets it again in its own copy of
  // the memory.
  ASSERT_TRUE(Global::SaveGameConfig());
  targets[1].old = ReadAll(g.config());
  Session().worldParam->playerName = std::string(50000, 'n');
  ASSERT_TRUE(Global::SaveGameConfig());
  targets[1].fresh = ReadAll(g.config());
  Session().worldParam->playerName = "";

  for (Target& target : targets) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(target.file.filename().string() + ", " + fault.name);
      // Put back before each fault, since a child that got as far as the rename has left the new
      // file in place.
      WriteAll(target.file, target.old);
      stopAt = fault.step;
      const pid_t child = fork();
      if (child == 0) {
        // Death by SIGXFSZ dumps core by default; this keeps such files from piling up. Both
        // limits apply to the child alone.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        if (fault.sizeLimit >= 0) {
          rlimit size{static_cast<rlim_t>(fault.sizeLimit), static_cast<rlim_t>(fault.sizeLimit)};
          setrlimit(RLIMIT_FSIZE, &size);
        }
        target.writeNew();
        // Reached only if the fault did not strike. The parent then sees exit code 0 and fails the
        // check, and the child never goes on into the loop or the test framework.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 9)) << status;
      const std::string now = ReadAll(target.file);
      // Compared inside EXPECT_TRUE so that a failure prints a size and 20 bytes, not two texts of
      // 50000.
      EXPECT_TRUE(now == (fault.renamed ? target.fresh : target.old))
          << now.size() << " bytes, starting " << now.substr(0, 20);
    }
  }
  stopAt.reset();
  tarnwick::engine::SetWriteStepHook(nullptr);

  // A temporary file of a writer still running (pid 1 always is) is not touched.
  const fs::path running = fs::path(Global::mapsFolder) / "Isles.vdxmap.tmp1-0";
  fs::create_directories(Global::mapsFolder);
  WriteAll(running, "still being written");
  WriteAll(fs::path(Global::mapsFolder) / "Isles.vdxmap.tmp999999999-3", "left by a kill");
  // This load does the tidying. The walk below covers the whole data folder, so it also proves
  // that the unfinished files of the killed children, beside the save and the settings, are gone.
  Global::LoadGameConfig();
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(g.dir))
    if (tarnwick::engine::IsTemporaryFileName(entry.path().filename().string()))
      left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Isles.vdxmap.tmp1-0"});
  EXPECT_TRUE(ReadAll(save) == newSave);  // the last write got as far as the rename
}
