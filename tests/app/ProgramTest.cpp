// The programs as a player or a script starts them: exit codes, and the usage after a refusal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../engine/TestSupport.h"

namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The arguments are fixed words of the test, so a shell line is safe here.
Outcome Start(const std::string& binary, const std::string& args) {
  const auto base = std::filesystem::temp_directory_path() / ("vardo-program-" + std::to_string(getpid()));
  const std::string out = base.string() + ".out", err = base.string() + ".err";
  const std::string line = "'" + binary + "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
  const int status = std::system(line.c_str());
  Outcome run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace

TEST(app, ProgramsAnswerTheirCommandLine) {
  struct Case {
    const char* binary;
    const char* args;
    int code;
    const char* outPart;
    const char* errPart;
  };
  const Case cases[] = {
      {VARDO_BINARY, "--help", 0, "usage: vardo", ""},
      {VARDO_BINARY, "--version", 0, "Vardo ", ""},
      {VARDO_BINARY, "--bogus", 2, "", "vardo: unknown option --bogus\nusage: vardo"},
      {VARDO_BINARY, "--size 9", 2, "", "8, 12 or 16"},
      {VARDO_BINARY, "--headless --players 0", 2, "", "usage: vardo"},
      {VARDO_BINARY, "--placeholder", 2, "", "unknown option --placeholder"},
      {VARDO_SERVER_BINARY, "--version", 0, "Vardo server ", ""},
      {VARDO_SERVER_BINARY, "--bogus", 2, "", "usage: vardo-server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.binary) + " " + c.args);
    const Outcome run = Start(c.binary, c.args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.out.find(c.outPart), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
  }
}

// The same arguments play the same game: two runs print the same lines.
TEST(app, HeadlessGameRepeats) {
  const std::string args = "--headless --seed 3 --size 8 --players 3 --turns 12";
  const Outcome first = Start(VARDO_BINARY, args);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("turn 10 players"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(" hash "), std::string::npos) << first.out;
  const Outcome second = Start(VARDO_BINARY, args);
  EXPECT_EQ(second.out, first.out);
}

// A game saved by one run goes on in the next; a file that is no saved game is refused with the
// reason, and no game is played. What killed runs left half written goes at the start.
TEST(app, HeadlessGameSavesAndGoesOnFromAFile) {
  const auto base =
      std::filesystem::temp_directory_path() / ("vardo-program-save-" + std::to_string(getpid()));
  std::filesystem::create_directories(base);
  // The runs' autosaves stay out of the user's folder.
  tarnwick::engine::testing::ScopedEnv data("VARDO_DATA_DIR", base.string());
  const auto out = base / "out";
  std::filesystem::create_directories(out);
  const std::string saved = (out / "turn 8.vardo").string();
  // Files of earlier runs killed while they wrote, in the saved-games folder and beside the target.
  std::filesystem::create_directories(base / "SavedGames");
  const std::filesystem::path stale[] = {base / "SavedGames" / "Turn 3.vardo.tmp999999999-0",
                                         out / "turn 8.vardo.tmp999999999-1"};
  for (const auto& file : stale) std::ofstream(file) << "cut short";
  const Outcome first =
      Start(VARDO_BINARY, "--headless --seed 3 --size 8 --players 3 --turns 8 --save '" + saved + "'");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("saved " + saved), std::string::npos) << first.out;
  ASSERT_TRUE(std::filesystem::exists(saved));
  for (const auto& file : stale) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  const Outcome loaded = Start(VARDO_BINARY, "--headless --load '" + saved + "' --turns 4");
  ASSERT_EQ(loaded.code, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("turn 12 players"), std::string::npos) << loaded.out;

  const std::string damaged = (base / "damaged.vardo").string();
  {
    std::ofstream out(damaged);
    out << "Title\n0.38\n1;2;3\nnot a size\n";
  }
  struct Case {
    std::string file;
    const char* errPart;
  } cases[] = {
      {damaged, "cannot be loaded"},
      {(base / "missing.vardo").string(), "missing.vardo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome refused = Start(VARDO_BINARY, "--headless --load '" + c.file + "' --turns 2");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("the game could not start"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(c.errPart), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out.find("turn "), std::string::npos) << refused.out;
  }
  // A save that cannot be written is reported, and the run fails.
  const Outcome unwritable =
      Start(VARDO_BINARY, "--headless --load '" + saved + "' --turns 1 --save '" +
                              (std::filesystem::path(saved) / "inside a file.vardo").string() + "'");
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_NE(unwritable.err.find("could not be saved"), std::string::npos) << unwritable.err;
  std::filesystem::remove_all(base);
}

// The game is the same in every build type: a short seeded game ends on this very line in a
// Debug, sanitizer or release build alike (floats are never contracted, no draw depends on the
// standard library's order). A deliberate change of the game's rules or of world generation
// moves it: play the game once and pin the new line.
TEST(app, HeadlessGameIsTheSameInEveryBuild) {
  const auto base =
      std::filesystem::temp_directory_path() / ("vardo-program-pin-" + std::to_string(getpid()));
  std::filesystem::create_directories(base);
  const Outcome run = [&] {
    // The autosaves stay out of the user's folder.
    tarnwick::engine::testing::ScopedEnv data("VARDO_DATA_DIR", base.string());
    return Start(VARDO_BINARY, "--headless --seed 3 --size 8 --players 4 --turns 30");
  }();
  std::filesystem::remove_all(base);
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
  EXPECT_EQ(last, "turn 30 players 5 cities 16 units 43 winner none hash 7f05ce806a3bfcae\n");
}
