// The online settings come from a file (or the environment), never from the code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ApiFixture.h"
#include "engine/Log.h"
#include "online/OnlineSettings.h"

namespace {

using tarnwick::engine::Log;
using tarnwick::engine::LogLevel;
using tarnwick::vardo::OnlineSettings;

TEST_F(online, SettingsAreReadFromLinesOfKeysAndValues) {
  struct Case {
    const char* text;
    const char* address;
    const char* key;
  };
  const Case cases[] = {
      {"", "", ""},
      {"webapi.address = https://api.example.org\nwebapi.key=ABC\n", "https://api.example.org", "ABC"},
      // Comments, blank lines, CR LF and spaces around the '=' are fine; a value may hold '='.
      {"# the service\r\n\r\n  webapi.key =  A=B  \r\n", "", "A=B"},
      // A key without '=' empties its entry; a later line wins.
      {"webapi.address=x\nwebapi.address\n", "", ""},
  };
  for (const Case& c : cases) {
    const OnlineSettings s = OnlineSettings::Parse(c.text);
    EXPECT_EQ(s.webApiAddress, c.address) << c.text;
    EXPECT_EQ(s.webApiKey, c.key) << c.text;
  }
}

TEST_F(online, UnknownSettingsAreReportedByNameWithoutTheirValue) {
  std::string logged;
  const int hook = Log::AddHook([&](LogLevel, std::string_view m, std::string_view) { logged += m; });
  OnlineSettings::Parse("chat.server = SECRET-VALUE\n");
  Log::RemoveHook(hook);
  EXPECT_NE(logged.find("chat.server"), std::string::npos);
  EXPECT_EQ(logged.find("SECRET-VALUE"), std::string::npos);
}

// The program only reads this file: a value it could not send as text is refused, named by its
// key alone, and the file stays as it is.
TEST_F(online, SettingsRefuseAValueThatIsNotText) {
  const auto dir = std::filesystem::temp_directory_path() / ("vardo-online-utf8-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "online.cfg";
  const std::string text = "webapi.address = https://ok.example\nwebapi.key = K\x8E\xFF\ndropbox.appkey = app\n";
  std::ofstream(file, std::ios::binary) << text;
  std::string logged;
  const int hook = Log::AddHook([&](LogLevel, std::string_view m, std::string_view) { logged += m; });
  OnlineSettings s;
  EXPECT_NO_THROW(s = OnlineSettings::Load(file));
  Log::RemoveHook(hook);
  EXPECT_EQ(s.webApiAddress, "https://ok.example");
  EXPECT_EQ(s.webApiKey, "");
  EXPECT_EQ(s.dropBoxAppKey, "app");
  EXPECT_EQ(logged, "Online settings: the value of \"webapi.key\" is not UTF-8 text; it was ignored");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  std::filesystem::remove_all(dir);
}

TEST_F(online, SettingsFileIsOptionalAndTheEnvironmentOverridesIt) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("vardo-online-settings-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "online.cfg";
  EXPECT_EQ(OnlineSettings::Load(file).webApiAddress, "");

  std::ofstream(file) << "webapi.address = https://from.file\nwebapi.key = FILEKEY\n";
  setenv("VARDO_API_KEY", "ENVKEY", 1);
  const OnlineSettings s = OnlineSettings::Load(file);
  unsetenv("VARDO_API_KEY");
  EXPECT_EQ(s.webApiAddress, "https://from.file");
  EXPECT_EQ(s.webApiKey, "ENVKEY");

  setenv("VARDO_ONLINE_CONFIG", file.c_str(), 1);
  EXPECT_EQ(OnlineSettings::ConfigFile(), file);
  unsetenv("VARDO_ONLINE_CONFIG");
  std::filesystem::remove_all(dir);
}

}  // namespace
