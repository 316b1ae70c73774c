// The custom map file: its bytes, its transfer form and the checks made before a world is built.
#include <filesystem>
#include <fstream>

#include "TestWorld.h"
#include "scene/CustomMapFile.h"

using namespace scene_test;

namespace {

// The islands differ in length and the second lies far from the first, so a mix-up of lines or of
// column and row shows in the comparison.
const std::vector<std::vector<CustomMapHex>> kIslands = {
    {{BiomeEnum::Plain, 3, 2}, {BiomeEnum::Lake, 4, 2}, {BiomeEnum::Forest, 3, 3}},
    {{BiomeEnum::Mountain, 40, 60}},
};
// The byte order mark is a literal of its own because a hex escape takes in every hex digit after
// it: joined to the text, `\xBF` would swallow the 1 of "1.0". Then come the version, the island
// count, the size and one line per island.
const std::string kText =
    "\xEF\xBB\xBF"
    "1.0\n2\nSmall\n3;Plain;3;2;Lake;4;2;Forest;3;3;\n1;Mountain;40;60;\n";

// Drops the raw tile strings, so a map that was read can be compared directly with a plain list of
// hexes.
std::vector<std::vector<CustomMapHex>> HexesOf(const CustomMap& map) {
  std::vector<std::vector<CustomMapHex>> out;
  for (const auto& island : map.islands) out.push_back(island.hexes);
  return out;
}

}  // namespace

TEST_F(scene, CustomMapBytesRoundTripAndTransferForm) {
  EXPECT_EQ(WriteCustomMapText(WorldSizeEnum::Small, kIslands), kText);
  // A map without islands still has its three head lines, with a count of 0.
  EXPECT_EQ(WriteCustomMapText(WorldSizeEnum::Medium, {}),
            "\xEF\xBB\xBF"
            "1.0\n0\nMedium\n");

  // The process id keeps test runs at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("vardo-map-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "Isles.vdxmap";
  SaveCustomMapFile(file, WorldSizeEnum::Small, kIslands);
  const CustomMap read = ReadCustomMapFile(file);
  EXPECT_EQ(read.size, WorldSizeEnum::Small);
  EXPECT_EQ(HexesOf(read), kIslands);
  // The tile strings are the line split at every ";", the empty entry after the last one kept.
  EXPECT_EQ(read.islands[1].tiles, (std::vector<std::string>{"1", "Mountain", "40", "60", ""}));

  // Transfer form: every line followed by "###"; the receiver's "\r\n" text reads the same.
  const std::string transfer = GetMapFileContent(file);
  // The text starts at "1.0": the byte order mark of the file is not part of the transfer form.
  EXPECT_EQ(transfer, "1.0###2###Small###3;Plain;3;2;Lake;4;2;Forest;3;3;###1;Mountain;40;60;###");
  const std::string received = FromTransferForm(transfer);
  // Nine characters reach just past the second line end: 3 + 2 + 1 + 2 and the "S" of the third
  // line.
  EXPECT_EQ(received.substr(0, 9), "1.0\r\n2\r\nS");
  EXPECT_EQ(HexesOf(ReadCustomMapText(received)), kIslands);
  // Line ends of "\r" alone read too.
  EXPECT_EQ(HexesOf(ReadCustomMapText("1.0\r2\rSmall\r3;Plain;3;2;Lake;4;2;Forest;3;3;\r1;Mountain;40;60;")),
            kIslands);
  std::filesystem::remove_all(dir);
}

TEST_F(scene, CustomMapLinesReadAsTheyAreMeant) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<CustomMapHex>> islands;
  };
  // An empty island line is not the same as no islands: it yields one island without hexes, so
  // `{{}}` is expected there and `{}` for a count of 0.
  const std::vector<Case> cases = {
      {"the leading hex count is not compared",
       "1.0\n1\nSmall\n9;Plain;1;1;\n",
       {{{BiomeEnum::Plain, 1, 1}}}},
      {"lines beyond the count are not read",
       "1.0\n1\nSmall\n1;Plain;1;1;\n1;Hill;2;2;\n",
       {{{BiomeEnum::Plain, 1, 1}}}},
      {"a line without the final separator",
       "1.0\n1\nSmall\n2;Plain;1;1;Desert;2;1\n",
       {{{BiomeEnum::Plain, 1, 1}, {BiomeEnum::Desert, 2, 1}}}},
      {"no islands", "1.0\n0\nLarge\n", {}},
      {"an empty island line", "1.0\n1\nSmall\n\n", {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HexesOf(ReadCustomMapText(c.text)), c.islands);
  }
}

TEST_F(scene, MalformedOrHostileMapsAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::string text;
    // Part of the expected message; null marks a text that must be read without an error.
    const char* reason;
  };
  // The huge count is a valid int and is refused because only one island line follows, while
  // 99999999999 does not fit an int and fails as a number. In a small world columns and rows run
  // from 0 to 63, so a row of 64 is the first one outside.
  const std::vector<Case> cases = {
      {"empty", "", "first three lines"},
      {"count not a number", "1.0\ntwo\nSmall\n", "no number of islands"},
      {"negative count", "1.0\n-1\nSmall\n", "no number of islands"},
      {"huge count", "1.0\n2000000000\nSmall\n1;Plain;1;1;\n", "lists 2000000000 islands but holds 1"},
      {"count beyond the int range", "1.0\n99999999999\nSmall\n", "no number of islands"},
      {"size not a member", "1.0\n0\nsmall\n", "no world size"},
      {"unknown terrain", "1.0\n1\nSmall\n1;Lava;1;1;\n", "island 1: \"Lava\" is no terrain"},
      {"column not a number", "1.0\n1\nSmall\n1;Plain;x;1;\n", "no column and row"},
      {"hex outside a small world", "1.0\n1\nLarge\n1;Plain;1;1;\n1;Plain;64;0;\n", nullptr},
      {"negative row", "1.0\n1\nSmall\n1;Plain;1;-1;\n", "outside a world of 64"},
      {"row past a small world", "1.0\n1\nSmall\n1;Plain;1;64;\n", "outside a world of 64"},
      {"a cut triple", "1.0\n1\nSmall\n2;Plain;1;1;Plain;2\n", "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.reason) {
      EXPECT_NO_THROW(ReadCustomMapText(c.text));  // 64 lies inside a large world
      continue;
    }
    try {
      ReadCustomMapText(c.text);
      ADD_FAILURE() << "read";
    } catch (const CustomMapError& e) {
      // Only a part of the message is looked for, so its wording around the reason may change.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // A file far larger than any map is refused unread.
  const auto big = std::filesystem::temp_directory_path() / ("vardo-big-" + std::to_string(::getpid()));
  {
    // Seeking past the limit and writing one byte gives a file of `kMaxCustomMapBytes` + 2 bytes
    // without writing the rest. The block closes the stream, so the full size is on disk before
    // the file is read.
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kMaxCustomMapBytes) + 1);
    out.put('\n');
  }
  EXPECT_THROW(ReadCustomMapFile(big), CustomMapError);
  std::filesystem::remove(big);
  // The file is gone now, and a missing file must raise the same error type as a bad one.
  EXPECT_THROW(ReadCustomMapFile(big), CustomMapError);
}
