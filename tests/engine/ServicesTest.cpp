// The small services: folders and resources, platform random, log hooks, clocks, stored settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "TestSupport.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PlatformRandom.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Utf8.h"

namespace tarnwick::engine {
namespace {
using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;

// Makes the parent folders as needed and replaces a file that is already there.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Each case drops the variable that won the one before: VARDO_DATA_DIR comes before XDG_DATA_HOME,
// and that before HOME. The first is used as it stands, the other two get a "vardo" folder below
// them.
TEST(engine, DataFolderFollowsEnvironmentAndIsCreated) {
  TempDir dir;
  struct Case {
    std::optional<std::string> dataDir, xdg, home;
    fs::path expected;
  } cases[] = {
      {(dir.path() / "explicit").string(), (dir.path() / "xdg").string(), dir.path().string(),
       dir.path() / "explicit"},
      {std::nullopt, (dir.path() / "xdg").string(), dir.path().string(), dir.path() / "xdg" / "vardo"},
      {std::nullopt, std::nullopt, dir.path().string(), dir.path() / ".local" / "share" / "vardo"},
  };
  for (const auto& c : cases) {
    // A case without a value needs the variable unset, not just left alone, because the test run
    // itself has VARDO_DATA_DIR set.
    ScopedEnv a("VARDO_DATA_DIR", c.dataDir), b("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(DataFolder(), c.expected);
    // None of these folders existed in the fresh temporary one, so DataFolder has made it, parents
    // included.
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
}

// A test run saves games, settings and logs: never into the player's own folder, where it would
// overwrite their autosave.
TEST(engine, TestRunsKeepOutOfThePlayersDataFolder) {
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const fs::path folder = DataFolder();
  // Either variable may be unset, and a path must not be built from a null pointer.
  if (home) {
    EXPECT_NE(folder, fs::path(home) / ".local" / "share" / "vardo");
  }
  if (xdg) {
    EXPECT_NE(folder, fs::path(xdg) / "vardo");
  }
  // The checks above hold because the test run is started with this variable set; without it
  // DataFolder would fall back to the player's own folder.
  EXPECT_NE(std::getenv("VARDO_DATA_DIR"), nullptr);
}

TEST(engine, TextResourcesByPathWithExtensions) {
  TempDir dir;
  WriteFile(dir.path() / "Translations" / "Vardo.xml", "<t/>");
  WriteFile(dir.path() / "Leaders.txt", "leaders");
  // A file with exactly the asked name is taken before one with an extension is tried, so
  // "Exact.xml" must not be read.
  WriteFile(dir.path() / "Exact", "exact");
  WriteFile(dir.path() / "Exact.xml", "not this");
  WriteFile(dir.path() / "Civilizations" / "Rome.xml", "rome");
  WriteFile(dir.path() / "Civilizations" / "Carthage.xml", "carthage");
  // A folder inside the listed one, which must not count as a resource: two entries are expected.
  fs::create_directories(dir.path() / "Civilizations" / "sub");
  ScopedEnv env("VARDO_RESOURCES", dir.path().string());

  EXPECT_EQ(ResourcesFolder(), dir.path());
  EXPECT_EQ(LoadTextResource("Translations/Vardo"), "<t/>");
  EXPECT_EQ(LoadTextResource("Leaders"), "leaders");
  EXPECT_EQ(LoadTextResource("Exact"), "exact");
  EXPECT_EQ(LoadTextResource("Missing"), std::nullopt);
  // A folder is not a text resource.
  EXPECT_EQ(LoadTextResource("Civilizations"), std::nullopt);

  auto civs = LoadTextResources("Civilizations");
  ASSERT_EQ(civs.size(), 2u);
  // Written second but listed first: the result is sorted by name, and the names come without
  // their extension.
  EXPECT_EQ(civs[0], (std::pair<std::string, std::string>{"Carthage", "carthage"}));
  EXPECT_EQ(civs[1], (std::pair<std::string, std::string>{"Rome", "rome"}));
}

// The file outside really exists, so an empty answer comes from refusing the path and not from a
// missing file.
TEST(engine, ResourcePathsMayNotLeaveTheResources) {
  TempDir dir;
  WriteFile(dir.path() / "secret.txt", "secret");
  WriteFile(dir.path() / "res" / "ok.txt", "ok");
  ScopedEnv env("VARDO_RESOURCES", (dir.path() / "res").string());
  int errors = 0;
  int hook = Log::AddHook([&](LogLevel level, std::string_view, std::string_view) {
    if (level == LogLevel::Error) ++errors;
  });
  EXPECT_EQ(LoadTextResource("ok"), "ok");
  EXPECT_EQ(LoadTextResource("../secret"), std::nullopt);
  // An absolute path needs a check of its own: joined to a folder with the / of std::filesystem,
  // it replaces that folder.
  EXPECT_EQ(LoadTextResource((dir.path() / "secret.txt").string()), std::nullopt);
  EXPECT_TRUE(LoadTextResources("..").empty());
  // The hook refers to a local variable, so it has to go before the test ends.
  Log::RemoveHook(hook);
  // One error for each of the three refused paths, and none for "ok".
  EXPECT_EQ(errors, 3);
}

// Whole numbers leave the upper bound out, fractions may reach it.
TEST(engine, PlatformRandomRanges) {
  PlatformRandom::Seed(12345);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int n = PlatformRandom::Range(-3, 4);
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 4);
    // Only seven values are possible, so 2000 draws should meet both ends, and the fixed seed
    // makes each run draw the same.
    sawLow |= n == -3;
    sawHigh |= n == 3;
    float x = PlatformRandom::Range(0.5f, 1.5f);
    ASSERT_GE(x, 0.5f);
    ASSERT_LE(x, 1.5f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty or reversed range gives its lower bound instead of failing.
  EXPECT_EQ(PlatformRandom::Range(5, 5), 5);
  EXPECT_EQ(PlatformRandom::Range(5, 2), 5);
  EXPECT_EQ(PlatformRandom::Range(2.0f, 2.0f), 2.0f);
  // Full int span does not overflow.
  int wide = PlatformRandom::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  // The width of this range, 4294967295, does not fit an int, so the draw has to be worked out in
  // a wider or unsigned type.
  EXPECT_LT(wide, std::numeric_limits<int>::max());

  std::vector<int> first, second;
  // The same seed must give the same sequence, whatever was drawn before.
  PlatformRandom::Seed(7);
  for (int i = 0; i < 5; ++i) first.push_back(PlatformRandom::Range(0, 1000));
  PlatformRandom::Seed(7);
  for (int i = 0; i < 5; ++i) second.push_back(PlatformRandom::Range(0, 1000));
  EXPECT_EQ(first, second);
}

TEST(engine, ScriptedRandomSourceInOrderAndStrict) {
  // Whole numbers and fractions wait in separate lists, so a draw of one kind does not use up the
  // other.
  ScriptedRandom script{{4, 1}, {0.25f}};
  {
    // Takes the place of the engine's generator until the end of this block.
    ScopedRandomSource scoped(script);
    EXPECT_EQ(PlatformRandom::Range(0, 10), 4);
    EXPECT_EQ(PlatformRandom::Range(0.0f, 1.0f), 0.25f);
    // An empty range needs no draw.
    EXPECT_EQ(PlatformRandom::Range(3, 3), 3);
    // Still the second scripted number, which shows that the empty range before it took nothing.
    EXPECT_EQ(PlatformRandom::Range(0, 10), 1);
    EXPECT_TRUE(script.Exhausted());
    // Running out throws instead of falling back to real random numbers, so a test that draws more
    // than it planned is noticed.
    EXPECT_THROW(PlatformRandom::Range(0, 10), std::logic_error);
    EXPECT_THROW(PlatformRandom::Range(0.0f, 1.0f), std::logic_error);
  }
  // Restored: the engine's generator draws again.
  EXPECT_NO_THROW(PlatformRandom::Range(0, 10));
}

// The first hook hears two lines and the second four. Removing one must leave the id of the other
// valid.
TEST(engine, LogHooksReceiveLevelsAndCanBeRemoved) {
  std::vector<std::pair<LogLevel, std::string>> a, b;
  int first = Log::AddHook([&](LogLevel level, std::string_view message, std::string_view) {
    a.emplace_back(level, std::string(message));
  });
  int second = Log::AddHook([&](LogLevel level, std::string_view message, std::string_view) {
    b.emplace_back(level, std::string(message));
  });
  Log::Info("i");
  Log::Warning("w");
  Log::RemoveHook(first);
  Log::Error("e");
  // The trace travels as the third argument, apart from the message, so "x" arrives alone.
  Log::Exception("x", "trace");
  Log::RemoveHook(second);
  Log::Info("gone");
  using P = std::pair<LogLevel, std::string>;
  EXPECT_EQ(a, (std::vector<P>{{LogLevel::Info, "i"}, {LogLevel::Warning, "w"}}));
  EXPECT_EQ(b, (std::vector<P>{{LogLevel::Info, "i"},
                               {LogLevel::Warning, "w"},
                               {LogLevel::Error, "e"},
                               {LogLevel::Exception, "x"}}));
}

TEST(engine, LogMainHookReplacesOnlyItself) {
  std::vector<std::string> kept, first, second;
  int added = Log::AddHook([&](LogLevel, std::string_view m, std::string_view) { kept.emplace_back(m); });
  Log::SetHook([&](LogLevel, std::string_view m, std::string_view) { first.emplace_back(m); });
  Log::Info("a");
  // Takes the place of the main hook set above, whose list therefore ends at "a". The hook added
  // with AddHook hears both lines.
  int main = Log::SetHook([&](LogLevel, std::string_view m, std::string_view) { second.emplace_back(m); });
  Log::Info("b");
  // The id from SetHook is removed in the same way as one from AddHook.
  Log::RemoveHook(main);
  Log::RemoveHook(added);
  EXPECT_EQ(kept, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(first, (std::vector<std::string>{"a"}));
  EXPECT_EQ(second, (std::vector<std::string>{"b"}));
}

TEST(engine, LogHookMayRemoveItselfWhileCalled) {
  int calls = 0, id = 0;
  // The lambda holds id by reference: it gets its value when AddHook returns, before the first
  // line is logged. The hook then vanishes while the log is still going through its hooks, which
  // must not upset it.
  id = Log::AddHook([&](LogLevel, std::string_view, std::string_view) {
    ++calls;
    Log::RemoveHook(id);
  });
  Log::Info("one");
  Log::Info("two");
  EXPECT_EQ(calls, 1);
}

// The times are compared exactly, not nearly: 60 frames at 30 a second have to be 2.0, which
// adding up a rounded 1/30 would not promise.
TEST(engine, SceneClockFixedStepIsExact) {
  Time::Reset();
  EXPECT_EQ(Time::targetFrameRate(), 30);
  for (int i = 0; i < 60; ++i) Time::Advance();
  EXPECT_EQ(Time::timeAsDouble(), 2.0);
  EXPECT_EQ(Time::frameCount(), 60);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 30);
  // Changing the rate keeps the time reached and steps by the new rate.
  Time::SetTargetFrameRate(4);
  // Six steps of 0.25 on top of the 2.0 reached make 3.5.
  for (int i = 0; i < 6; ++i) Time::Advance();
  EXPECT_EQ(Time::timeAsDouble(), 3.5);
  EXPECT_EQ(Time::deltaTime(), 0.25f);
  Time::SetTimeScale(0.5f);
  // Half speed turns the step of 0.25 into 0.125, giving 3.625, while the unscaled step stays
  // 0.25.
  Time::Advance();
  EXPECT_EQ(Time::timeAsDouble(), 3.625);
  EXPECT_EQ(Time::unscaledDeltaTime(), 0.25f);
  // The clock is shared by the whole process, so it goes back to its defaults for the next test.
  Time::Reset();
}

TEST(engine, WallClockIsInjectable) {
  // A moment 365 days after the epoch, at the start of 1971, which the real clock cannot give by
  // chance.
  const auto fixed = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365));
  WallClock::Set([fixed] { return fixed; });
  EXPECT_EQ(WallClock::Now(), fixed);
  // Both readings come from the one function that was set.
  EXPECT_EQ(WallClock::UtcNow(), fixed);
  WallClock::Reset();
  EXPECT_NE(WallClock::Now(), fixed);
}

TEST(engine, SettingsSurviveARestartOfTheStore) {
  TempDir dir;
  const fs::path file = dir.path() / "PlayerPrefs.json";
  {
    PlayerPrefsStore store(file);
    EXPECT_FALSE(store.HasKey("vardoapi_id"));
    EXPECT_EQ(store.GetInt("vardoapi_id", -1), -1);
    store.SetInt("vardoapi_id", 42);
    // Quotes, a line break and a letter outside ASCII all have to survive being written to JSON
    // and read back.
    store.SetString("vardoapi_lastemail", "a \"quoted\"\n\u00e9mail");
    store.SetString("gone", "x");
    store.DeleteKey("gone");
    ASSERT_TRUE(store.Save());
  }
  // A second store on the same file stands for the next start of the game; it can know only what
  // Save wrote.
  PlayerPrefsStore restarted(file);
  EXPECT_EQ(restarted.GetInt("vardoapi_id", -1), 42);
  EXPECT_EQ(restarted.GetString("vardoapi_lastemail"), "a \"quoted\"\n\u00e9mail");
  EXPECT_FALSE(restarted.HasKey("gone"));
  // A key read as the other kind gives the default.
  EXPECT_EQ(restarted.GetString("vardoapi_id", "none"), "none");
  EXPECT_EQ(restarted.GetInt("vardoapi_lastemail", 7), 7);
  // Unsaved changes are dropped by a reload.
  restarted.SetInt("vardoapi_id", 1);
  // Reads the file again, so the 1 that was set but not saved gives way to 42.
  restarted.Reload();
  EXPECT_EQ(restarted.GetInt("vardoapi_id"), 42);
  // Only the settings file is left: the temporary file was renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  // Only the owner may read or write the file, as settings can hold secrets.
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// A damaged file counts as empty and does not block the store: the next Save replaces it with a
// readable one.
TEST(engine, UnreadableSettingsFileStartsFromDefaults) {
  TempDir dir;
  const fs::path file = dir.path() / "PlayerPrefs.json";
  WriteFile(file, "{ not json");
  PlayerPrefsStore store(file);
  EXPECT_FALSE(store.HasKey("a"));
  store.SetInt("a", 3);
  ASSERT_TRUE(store.Save());
  PlayerPrefsStore again(file);
  EXPECT_EQ(again.GetInt("a"), 3);
}

// A sandbox gives the game the same pid in every run: a temporary file that a killed run left
// under our pid is stale unless this process is writing it, and it does not stop a write.
TEST(engine, TemporaryFilesOfAnEarlierRunWithOurPidAreStale) {
  TempDir dir;
  // Static, so that the hook can reach them without capturing anything.
  static fs::path written;
  static bool keptWhileWritten = false;
  // Runs in the middle of the write, when the temporary file is complete but does not yet have its
  // final name. A cleanup at that moment must remove nothing.
  SetWriteStepHook([](WriteStep step, const fs::path& temporary) {
    if (step != WriteStep::Written) return;
    written = temporary;
    keptWhileWritten = RemoveStaleTemporaryFiles(temporary.parent_path()) == 0 && fs::exists(temporary);
  });
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "a.json", "1"));
  EXPECT_TRUE(keptWhileWritten);
  // Taken away before the second write, which would otherwise run the cleanup and remove the
  // leftover too early.
  SetWriteStepHook(nullptr);
  // The killed run had taken the name the next write picks.
  const std::string name = written.filename().string();
  // The number after the last dash counts up with each write, so a name ending in "-7" means the
  // next one ends in "-8".
  const unsigned next = std::stoul(name.substr(name.rfind('-') + 1)) + 1;
  const fs::path left = dir.path() / ("b.json.tmp" + std::to_string(::getpid()) + "-" + std::to_string(next));
  std::ofstream(left) << "left by a kill";
  // The name is already taken by the leftover, and the write still has to succeed.
  EXPECT_TRUE(WriteFileAtomically(dir.path() / "b.json", "2"));
  EXPECT_EQ(ReadTextFile(dir.path() / "b.json"), "2");
  // Exactly the leftover goes; the finished a.json and b.json are not temporary files.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 1);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(dir.path() / "a.json"));
}

// Save does not create the missing folder. It returns false, and the value stays available in
// memory.
TEST(engine, SettingsSaveFailureIsReported) {
  TempDir dir;
  PlayerPrefsStore store(dir.path() / "missing-folder" / "PlayerPrefs.json");
  store.SetInt("a", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(store.GetInt("a"), 1);
}

TEST(engine, SettingsRefuseATextTheyCannotWrite) {
  TempDir dir;
  const fs::path file = dir.path() / "PlayerPrefs.json";
  PlayerPrefsStore store(file);
  store.SetString("vardoapi_token", "kept");
  ASSERT_TRUE(store.Save());
  // The bytes of the good file, compared at the end to show that nothing refused got into it.
  const auto old = ReadTextFile(file);
  std::vector<std::string> errors;
  const int hook = Log::AddHook([&](LogLevel level, std::string_view message, std::string_view) {
    if (level == LogLevel::Error) errors.emplace_back(message);
  });
  // Each text is tried once as a value and once as part of a key, which makes the six errors
  // counted below.
  for (const char* bad : {"\x8E", "ab\xC3", "\xED\xA0\x80"}) {  // a stray byte, a cut sequence, a surrogate
    EXPECT_NO_THROW(store.SetString("vardoapi_token", bad));
    EXPECT_NO_THROW(store.SetString(std::string("key") + bad, "v"));
  }
  bool saved = false;
  EXPECT_NO_THROW(saved = store.Save());
  Log::RemoveHook(hook);
  // Refused texts do not spoil the store: it still saves, with the earlier value in place.
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadTextFile(file), old);
  EXPECT_EQ(store.GetString("vardoapi_token"), "kept");
  ASSERT_EQ(errors.size(), 6u);
  // The value may be a secret: the line names the key only.
  EXPECT_EQ(errors[0], "Settings: the value of \"vardoapi_token\" is not UTF-8 text; it was not stored");
  // A refused key is itself not valid text, so it has to be made printable before it is named in
  // the log.
  for (const std::string& line : errors) EXPECT_TRUE(IsValidUtf8(line)) << line;
}

TEST(engine, DefaultSettingsStoreLivesInTheDataFolder) {
  TempDir dir;
  ScopedEnv env("VARDO_DATA_DIR", dir.path().string());
  PlayerPrefs::UseFile(DataFolder() / "PlayerPrefs.json");
  PlayerPrefs::SetString("k", "v");
  ASSERT_TRUE(PlayerPrefs::Save());
  // Drops what is held in memory, so the value read next comes from the file.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
  EXPECT_TRUE(fs::exists(dir.path() / "PlayerPrefs.json"));
}

TEST(engine, SettingsResetGoesBackToTheDataFolderFile) {
  TempDir dir;
  ScopedEnv env("VARDO_DATA_DIR", dir.path().string());
  {
    // Written through a store of its own that is gone before PlayerPrefs turns to the same file.
    PlayerPrefsStore data(DataFolder() / "PlayerPrefs.json");
    data.SetString("k", "data");
    ASSERT_TRUE(data.Save());
  }
  PlayerPrefs::UseFile(dir.path() / "other.json");
  PlayerPrefs::SetString("k", "other");
  // Returns to the file in the data folder and drops the unsaved "other" without writing it, so
  // other.json never comes to exist.
  PlayerPrefs::Reset();
  EXPECT_EQ(PlayerPrefs::GetString("k"), "data");
  EXPECT_FALSE(fs::exists(dir.path() / "other.json"));
}

TEST(engine, QuittingSavesUnsavedSettings) {
  TempDir dir;
  PlayerPrefs::UseFile(dir.path() / "PlayerPrefs.json");
  // Left unsaved on purpose: there is no call of Save in this test, so the value can reach the
  // file only through Quit.
  PlayerPrefs::SetString("vardoapi_lastemail", "a@b.c");
  int quits = 0;
  Application::onQuit().AddListener([&] { ++quits; });
  // A failure on the way out is logged; the settings are saved all the same.
  Application::onQuit().AddListener([] { throw std::runtime_error("listener failed"); });
  EXPECT_NO_THROW(Application::Quit());
  // A second Quit does not call the listeners again, and the count stays at 1.
  Application::Quit();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(Application::quitRequested());
  // A fresh store reads the file itself, not the values PlayerPrefs still holds in memory.
  EXPECT_EQ(PlayerPrefsStore(dir.path() / "PlayerPrefs.json").GetString("vardoapi_lastemail"), "a@b.c");
}

}  // namespace
}  // namespace tarnwick::engine
