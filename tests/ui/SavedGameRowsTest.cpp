// What a saved-game row tells under its title, read from the saved game itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "UiFixture.h"
#include "ui/SavedGameRows.h"

using namespace tarnwick;
namespace fs = std::filesystem;
using shared::game::FilePlaceEnum;
using shared::game::SaveGameInfo;

TEST_F(ui, SavedGameRowsTellTheTurnTheUsersCivilizationAndTheDaySaved) {
  // The process id keeps test runs at the same time out of each other's folder; the removal below
  // clears what an earlier run with the same id left.
  const fs::path folder = fs::temp_directory_path() / ("vardo-saved-rows-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  vardo::Global::LoadTranslations();
  // Saved on 5 March 2024 at 10:20, local time, whatever the day the test runs.
  std::tm saved{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 are March 2024.
  saved.tm_year = 124;
  saved.tm_mon = 2;
  saved.tm_mday = 5;
  saved.tm_hour = 10;
  saved.tm_min = 20;
  // A negative value lets mktime find out whether summer time applies on that day.
  saved.tm_isdst = -1;
  const auto when = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&saved)));
  // The write time is set after the copying, which would otherwise leave the file with the present
  // time. copy_file throws when the target exists, so each name serves once; the second argument
  // lets one fixture stand under another name.
  const auto copy = [&](const std::string& fixture, std::string name = {}) {
    const fs::path file = folder / (name.empty() ? fixture : name);
    fs::copy_file(fs::path(VARDO_FIXTURES_DIR) / "saves" / fixture, file);
    fs::last_write_time(file, when);
    return file.string();
  };
  // The literal is split because B is a hex digit and would be read as part of the \xBF escape.
  // The unnamed stream closes at the end of the statement, so the text is on disk before a row
  // reads it.
  std::ofstream(folder / "broken.vardo") << "\xEF\xBB\xBF"
                                            "Broken\n0.38\n1;2;3\n";
  struct Case {
    const char* what;
    SaveGameInfo info;
    std::string detail;
  };
  SaveGameInfo cloud("sample.vardo", "sample.vardo");
  cloud.filePlace = FilePlaceEnum::DropBox;
  // No such folder is created: the flag alone makes this a folder row.
  SaveGameInfo folderRow((folder / "games").string(), "games");
  folderRow.isFolder = true;
  const Case cases[] = {
      {"a local game", {copy("sample.vardo"), "Sample"}, "Turn 12 · French · 2024-03-05 10:20"},
      {"a file older than the civilization field", {copy("v0.2.vardo"), "Old"}, "Turn 12 · 2024-03-05 10:20"},
      {"a party's game names no civilization", {copy("sample.vdxn"), "sample.vdxn"}, "Turn 12 · 2024-03-05 10:20"},
      {"a party's game under the local extension",
       {copy("sample.vdxn", "party.vardo"), "party.vardo"},
       "Turn 12 · 2024-03-05 10:20"},
      {"a file that does not read", {(folder / "broken.vardo").string(), "Broken"}, ""},
      {"a missing file", {(folder / "gone.vardo").string(), "Gone"}, ""},
      {"a cloud entry is not read", cloud, ""},
      {"a folder", folderRow, ""},
  };
  // EXPECT goes on after a mismatch, so the remaining cases still run and the folder is removed.
  for (const Case& c : cases) EXPECT_EQ(shared::ui::SavedGameDetail(c.info), c.detail) << c.what;
  fs::remove_all(folder);
}
