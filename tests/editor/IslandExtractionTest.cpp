// Drawings turned into the islands of a custom map: outlines, lakes, open bays and the clean-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/EditorGrid.h"

using namespace tarnwick::shared::hex;

namespace {

// Rows from row 0 upward: '.' ocean, 'g' grassland, 'm' mountain, 'l' lake.
EditorGrid Draw(const std::vector<std::string>& rows) {
  // The first row sets the width for the whole grid, so the list must hold at least one row and
  // every row must be as long as the first.
  EditorGrid grid(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x) {
      const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      // A letter outside the three named ones draws ocean, so a mistyped drawing turns into water
      // instead of failing here.
      grid.GetHexData(x, y)->biome = c == 'g'   ? BiomeEnum::Grassland
                                     : c == 'm' ? BiomeEnum::Mountain
                                     : c == 'l' ? BiomeEnum::Lake
                                                : BiomeEnum::Ocean;
    }
  return grid;
}

// The drawing after the scan, in the same letters.
std::vector<std::string> Picture(const EditorGrid& grid) {
  // This undoes Draw only for its four biomes: any other biome also comes out as '.', so a case
  // must keep to those letters for the comparison to mean anything.
  std::vector<std::string> rows;
  for (int y = 0; y < grid.height(); ++y) {
    std::string row;
    for (int x = 0; x < grid.width(); ++x) {
      const BiomeEnum b = grid.GetHexData(x, y)->biome;
      row += b == BiomeEnum::Grassland  ? 'g'
             : b == BiomeEnum::Mountain ? 'm'
             : b == BiomeEnum::Lake     ? 'l'
                                        : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Scan works on the grid it is given and also returns the islands, so each case checks both
// results: the changed drawing, and the islands' sizes, order and listed water.
TEST(editor, DrawingsBecomeIslands) {
  struct Case {
    const char* what;
    std::vector<std::string> drawing;
    std::vector<std::string> after;
    // Sizes count every listed hex, not just land. Eight grass hexes around one lake give 9, and
    // the lagoon gives 9 columns by 7 rows, 63, with its islet counted as lake.
    std::vector<size_t> islandSizes;
    // In the bay case 26 land hexes are left once row 1 loses its two ring hexes, so a size of 36
    // means ten ocean hexes are listed; three of them are looked up here.
    std::vector<std::pair<int, int>> oceanListed;  // open water an island lists
  };
  const std::vector<Case> cases = {
      {"a single hex",
       {".....", ".....", "..m..", ".....", "....."},
       {".....", ".....", "..m..", ".....", "....."},
       {1},
       {}},
      {"land on the outer ring is cleared and starts nothing",
       {"..g..", ".....", "g...g", ".....", "..g.."},
       {".....", ".....", ".....", ".....", "....."},
       {},
       {}},
      {"a water hex inside land becomes a lake",
       {".......", ".......", "..ggg..", "..g.g..", "..ggg..", ".......", "......."},
       {".......", ".......", "..ggg..", "..glg..", "..ggg..", ".......", "......."},
       {9},
       {}},
      {"a lake away from any island becomes ocean",
       {".....", ".....", "..l..", ".....", "....."},
       {".....", ".....", ".....", ".....", "....."},
       {},
       {}},
      {"a bay open to the sea stays ocean and is listed",
       {"...........", "gggg...gggg", ".ggg...ggg.", ".ggg...ggg.", ".gggggggg..", "...........",
        "..........."},
       {"...........", ".ggg...ggg.", ".ggg...ggg.", ".ggg...ggg.", ".gggggggg..", "...........",
        "..........."},
       {4 * 9},
       {{4, 1}, {5, 2}, {6, 3}}},
      {"a lagoon and its islet become lake",
       {"...........", ".ggggggggg.", ".ggggggggg.", ".gg.....gg.", ".gg..g..gg.", ".gg.....gg.",
        ".ggggggggg.", ".ggggggggg.", "..........."},
       {"...........", ".ggggggggg.", ".ggggggggg.", ".gglllllgg.", ".gglllllgg.", ".gglllllgg.",
        ".ggggggggg.", ".ggggggggg.", "..........."},
       {63},
       {}},
      {"no land", {"...", "...", "..."}, {"...", "...", "..."}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorGrid grid = Draw(c.drawing);
    IslandExtraction extraction(grid);
    const auto islands = extraction.Scan();
    EXPECT_EQ(Picture(grid), c.after);
    std::vector<size_t> sizes;
    for (const auto& island : islands) sizes.push_back(island->hexes.size());
    EXPECT_EQ(sizes, c.islandSizes);
    for (const auto& island : islands) {
      // Row by row, columns ascending, each hex once.
      for (size_t i = 1; i < island->hexes.size(); ++i) {
        const auto* a = island->hexes[i - 1];
        const auto* b = island->hexes[i];
        // Both comparisons are strict, so a repeated hex fails as well as a misplaced one: (4, 1)
        // must come before (5, 1), and both before (1, 2).
        EXPECT_TRUE(a->yPos < b->yPos || (a->yPos == b->yPos && a->xPos < b->xPos));
      }
    }
    for (const auto& [x, y] : c.oceanListed) {
      ASSERT_FALSE(islands.empty());
      const auto& hexes = islands[0]->hexes;
      // The search compares pointers: an island lists the grid's own hexes, not copies of them.
      EXPECT_NE(std::find(hexes.begin(), hexes.end(), grid.GetHexData(x, y)), hexes.end()) << x << ", " << y;
      EXPECT_EQ(grid.GetHexData(x, y)->biome, BiomeEnum::Ocean);
    }
  }
}

TEST(editor, SavedDrawingReadsBackAsTheMapFile) {
  EditorGrid grid = Draw({".......", ".......", "..ggg..", "..g.g..", "..gmg..", ".......", "......."});
  // The process id keeps test processes running at the same time from sharing one file in the
  // temporary folder.
  const auto file = std::filesystem::temp_directory_path() / ("vardo-editor-" + std::to_string(::getpid()));
  SaveMap(grid, WorldSizeEnum::Small, file);
  const CustomMap map = ReadCustomMapFile(file);
  // The file goes before the first assertion, because a failed ASSERT leaves the test at once and
  // would skip a later removal.
  std::filesystem::remove(file);
  ASSERT_EQ(map.islands.size(), 1u);
  const auto& hexes = map.islands[0].hexes;
  ASSERT_EQ(hexes.size(), 9u);
  EXPECT_EQ(hexes.front(), (CustomMapHex{BiomeEnum::Grassland, 2, 2}));
  // Rows 2, 3 and 4 hold three hexes each, so row 3 begins at index 3 and its middle hex (3, 3) is
  // index 4; in the same way (3, 4) is index 7. The hole was drawn as ocean, so reading a lake
  // shows that saving ran the extraction.
  EXPECT_EQ(hexes[4], (CustomMapHex{BiomeEnum::Lake, 3, 3}));
  EXPECT_EQ(hexes[7], (CustomMapHex{BiomeEnum::Mountain, 3, 4}));
  EXPECT_EQ(map.islands[0].tiles.front(), "9");
  // Saving must leave no hex linked to an island, so all 49 hexes are checked, including the nine
  // that were written.
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x) EXPECT_EQ(grid.GetHexData(x, y)->island, nullptr);
}
