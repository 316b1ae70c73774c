// Saved games as files: places, failed writes, crash saves and the small utilities.
#include <regex>

#include "SavesFixture.h"
#include "saves/SaveFiles.h"

using namespace saves_test;
using tarnwick::shared::game::FilePlaceEnum;
using tarnwick::shared::hex::HexTypeEnum;

namespace {

// A world scene that is never started: a grid drawn by hand.
World* SmallWorld(Scene& stage, const std::vector<std::string>& rows) {
  // Start-up does not run here, so the parameters, the grid and its hexes are set up by hand, in
  // that order.
  World* world = stage.CreateGameObject("World")->AddComponent<World>();
  world->worldParam = std::make_unique<HexWorldParam>(false);
  world->worldParam->useFogOfWar = false;
  // The width comes from the first row, so there must be at least one row and none may be shorter
  // than the first.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  world->InitGrid(w, h);
  // Rows run along y and letters along x: in {"op", "po"} the hex (1, 0) is plain. Any letter
  // other than p becomes ocean.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      world->SetHexData(std::make_shared<HexData>(
          x, y, nullptr, HexTypeEnum::SevenVertices,
          rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == 'p' ? BiomeEnum::Plain : BiomeEnum::Ocean));
  return world;
}

}  // namespace

TEST_F(saves, PlacesDecideThePath) {
  Scene stage;
  World* world = SmallWorld(stage, {"op", "po"});
  const auto local = folder / "mine.vardo";
  EXPECT_EQ(SaveGame(*world, local.string(), "Mine", FilePlaceEnum::Local), local.string());
  // A save opens with the UTF-8 byte-order mark, then its title on the first line.
  EXPECT_TRUE(
      ReadBytes(local).starts_with("\xEF\xBB\xBF"
                                   "Mine\n0.38\n"));
  // For this place the name is only a file name: the file goes into the exchange folder, and the
  // full path comes back.
  EXPECT_EQ(SaveGame(*world, "cloud.vardo", "Cloud", FilePlaceEnum::DropBox),
            Global::savedGameTempDropBoxFolder + "cloud.vardo");
  EXPECT_TRUE(std::filesystem::exists(Global::savedGameTempDropBoxFolder + "cloud.vardo"));
  // A name for the exchange folder never leaves it.
  for (const char* name : {"../escape.vardo", "a/b.vardo", "..", "", "line\nbreak"})
    EXPECT_THROW(SaveGame(*world, name, "Cloud", FilePlaceEnum::DropBox), SaveWriteError) << name;
  EXPECT_FALSE(std::filesystem::exists(folder / "escape.vardo"));
  // This place writes nothing and answers with an empty path.
  EXPECT_EQ(SaveGame(*world, "ignored", "Drive", FilePlaceEnum::OneDrive), "");
  EXPECT_FALSE(std::filesystem::exists(Global::savedGameTempDropBoxFolder + "ignored"));
  // The online place makes up its own file name, so the title is all the caller has to give.
  const std::string online = SaveGame(*world, "", "Online", FilePlaceEnum::Tarnwick);
  const std::string guid = std::filesystem::path(online).filename().string();
  // regex_match must cover the whole name, so the file has no extension after the identifier.
  EXPECT_TRUE(
      std::regex_match(guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
      << guid;
  EXPECT_NE(NewGuid(), NewGuid());
}

TEST_F(saves, FailedWritesAreReportedAndLeaveNoFile) {
  Scene stage;
  World* world = SmallWorld(stage, {"op", "po"});
  // A folder that cannot exist: its parent is a file.
  WriteBytes(folder / "file", "x");
  EXPECT_THROW(SaveGame(*world, (folder / "file" / "game.vardo").string(), "T", FilePlaceEnum::Local),
               SaveWriteError);
  EXPECT_THROW(SaveNetGame(*world, folder / "file" / "party.vdxn"), SaveWriteError);
  // The autosave reports, and the turn goes on.
  Global::savedGameFolder = (folder / "file").string() + "/";
  // Both calls return false for the broken folder where SaveGame above throws, so a caller in the
  // middle of a turn needs no handler.
  EXPECT_FALSE(SaveAutosave(*world));
  EXPECT_FALSE(SaveCrashedGame(*world));
  // Puts the folders back, so the same calls can succeed from here on.
  Global::InitPaths(folder);
  // An existing save is replaced whole, with no temporary file left beside it.
  ASSERT_TRUE(SaveCrashedGame(*world));
  const auto crash = std::filesystem::path(Global::savedGameFolder) / "AutoSaveCrash.vardo";
  WriteBytes(crash, "old");
  ASSERT_TRUE(SaveCrashedGame(*world));
  // The literal is split after BF because a hex escape takes in as many hex digits as follow, and
  // the A of AutoSave is one.
  EXPECT_TRUE(
      ReadBytes(crash).starts_with("\xEF\xBB\xBF"
                                   "AutoSave Crash\n0.38\n"));
  // Counted before the autosave adds a second file. Both crash saves use one name, so a count of 2
  // would mean a leftover temporary file.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Global::savedGameFolder))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  ASSERT_TRUE(SaveAutosave(*world));
  Global::LoadSavedGamesInfo();
  // The autosave and the crash save; the autosave comes first in the list.
  ASSERT_EQ(Global::savedGames.size(), 2u);
  EXPECT_TRUE(Global::savedGames[0]->title.starts_with("Autosave ")) << Global::savedGames[0]->title;
  EXPECT_TRUE(Global::savedGames[0]->title.ends_with(" Turn 1"));
}

TEST_F(saves, UploadTextNetworkTestAndBiomeLog) {
  // The upload text puts ### after each line, even a last line without a line break, and drops the
  // byte-order mark and carriage returns. A file counts as a network save when its first line is
  // 0.38; an ordinary save has its title there, so 0.38 on the second line does not count.
  struct Case {
    std::string bytes;
    std::string upload;
    bool network;
  } cases[] = {
      {"a\nb\nc\n", "a###b###c###", false},
      {"\xEF\xBB\xBF"
       "0.38\r\nN\r\n",
       "0.38###N###", true},
      {"0.38\nN", "0.38###N###", true},
      {"N\n0.38\n", "N###0.38###", false},
      {"one line", "one line###", false},
      {"", "", false},
  };
  const auto file = folder / "some.vardo";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes(file, c.bytes);
    EXPECT_EQ(GetSavedGameContent(file), c.upload);
    EXPECT_EQ(IsNetSavedGame(file), c.network);
  }
  // A missing file throws, so it cannot be mistaken for an ordinary save.
  EXPECT_THROW(IsNetSavedGame(folder / "missing.vardo"), std::runtime_error);

  Scene stage;
  World* world = SmallWorld(stage, {"op", "po"});
  // No start place: the biome log in the data folder, and the crash save among the saved games.
  SaveNoPlaceGame(*world);
  // One line for each row of the grid, with a semicolon after each biome, the last one included.
  EXPECT_EQ(ReadBytes(folder / "NoPlaceWorld.log"),
            "\xEF\xBB\xBF"
            "Ocean;Plain;\nPlain;Ocean;\n");
  EXPECT_TRUE(ReadBytes(folder / "SavedGames" / "CrashNoPlace.vardo")
                  .starts_with("\xEF\xBB\xBF"
                               "CrashNoPlace\n"));
  // A log that cannot be written (a folder holds its name) still leaves the crash save.
  std::filesystem::remove(folder / "NoPlaceWorld.log");
  // A folder of that name makes opening the log fail; the file had to be removed first to free the
  // name.
  std::filesystem::create_directories(folder / "NoPlaceWorld.log");
  // Removes the earlier crash save, so finding one below proves that the second call wrote it.
  std::filesystem::remove(folder / "SavedGames" / "CrashNoPlace.vardo");
  SaveNoPlaceGame(*world);
  EXPECT_TRUE(std::filesystem::exists(folder / "SavedGames" / "CrashNoPlace.vardo"));
}

TEST_F(saves, LoadFailuresSpeakTheUsersLanguage) {
  // The texts must be loaded before a message is asked for; the language is then read from the
  // session at each call.
  Global::LoadTranslations();
  Session().worldParam->language = "fr";
  EXPECT_NE(LoadFailedMessage("ligne 3").find("endommagée"), std::string::npos)
      << LoadFailedMessage("ligne 3");
  Session().worldParam->language = "de";
  EXPECT_NE(SaveFailedMessage("voll").find("nicht gespeichert"), std::string::npos);
  Session().worldParam->language = "en";
  // The detail passed in appears in brackets at the end of the sentence.
  EXPECT_EQ(LoadFailedMessage("line 3"),
            "This saved game is damaged or incomplete and cannot be loaded (line 3).");
}

TEST_F(saves, TheSceneAutosavesAndSavesACrashedGame) {
  // Keeps the last message text the world asked to show. It is declared before the scene, so it
  // outlives the world that points to it.
  struct Messages : tarnwick::vardo::WorldEvents {
    void MessageRequested(const std::string& text, float) override { shown = text; }
    std::string shown;
  } messages;
  std::string& shown = messages.shown;
  Scene stage;
  World* world = SmallWorld(stage, {"op", "po"});
  world->events = &messages;
  tarnwick::vardo::GameWriters* writers = tarnwick::vardo::Sources().writers;
  // The game reaches the save code through this registered object, so a missing registration ends
  // the test before the pointer is used.
  ASSERT_NE(writers, nullptr);
  EXPECT_TRUE(writers->Autosave(*world));
  writers->SaveCrashedGame(*world);
  const auto savedGames = std::filesystem::path(Global::savedGameFolder);
  EXPECT_TRUE(std::filesystem::exists(savedGames / "Autosave.vardo"));
  EXPECT_TRUE(ReadBytes(savedGames / "AutoSaveCrash.vardo")
                  .starts_with("\xEF\xBB\xBF"
                               "AutoSave Crash\n"));
  // Asks only that some message was shown, not which of the two calls sent it.
  EXPECT_FALSE(shown.empty());
}
