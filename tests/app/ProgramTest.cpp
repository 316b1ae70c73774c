// The programs as a player or a script starts them: exit codes, and the usage after a refusal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
