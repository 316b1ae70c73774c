// The two text forms byte for byte, their versions, and files that must be refused.
#include <clocale>
#include <cstdlib>
#include <locale>

#include "SavesFixture.h"
#include "engine/PlatformRandom.h"
#include "net/Party.h"
#include "net/PartyXml.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "saves/SavedGameFormat.h"

using namespace saves_test;

namespace {

// Regenerates a golden file on request (VARDO_WRITE_FIXTURES=1); its content is then reviewed.
void ExpectGolden(const std::string& name, const std::string& bytes) {
  if (std::getenv("VARDO_WRITE_FIXTURES")) WriteBytes(Fixture(name), bytes);
  EXPECT_EQ(bytes, ReadBytes(Fixture(name))) << name;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

}  // namespace

TEST_F(saves, LocalFormGoldenAndRoundTrip) {
  const std::string bytes = WriteSavedGame(SampleGame(false));
  ExpectGolden("sample.vardo", bytes);
  ASSERT_TRUE(
      bytes.starts_with("\xEF\xBB\xBF"
                        "Sample\n0.38\n"));
  EXPECT_EQ(bytes.back(), '\n');
  // Read and written again, the file is the same byte for byte.
  EXPECT_EQ(WriteSavedGame(ReadSavedGame(bytes)), bytes);
  // The reader takes any line end.
  std::string crlf;
  for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(WriteSavedGame(ReadSavedGame(crlf)), bytes);
}

TEST_F(saves, LocalFormRecords) {
  const SavedGame g = ReadSavedGame(ReadBytes(Fixture("sample.vardo")));
  const auto lines = Lines(WriteSavedGame(g));
  // Grids: one cell per hex, each ended by ";".
  const auto fogLine = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("0;0;0;0;0;0;0;0;0;1;2;");
  });
  ASSERT_NE(fogLine, lines.end());
  EXPECT_EQ(std::count(fogLine->begin(), fogLine->end(), ';'), 64);
  EXPECT_EQ(*(fogLine + 1), std::string(9, ';') + "1;" + std::string(54, ';'));
  // The carrier names its passenger in field 29, the passenger its carrier in field 24.
  const PlayerRecord& user = g.players[0];
  EXPECT_EQ(user.units[0].carried, (std::vector<int>{2}));
  EXPECT_EQ(user.units[1].carrier, 1);
  EXPECT_EQ(user.units[1].turnsForEndingAction, -3);
  // A read position measures distances as a made one does (the rules walk and aim by them).
  EXPECT_EQ(user.units[0].position.DistanceTo(HexPoint(4, 4)), HexPoint(1, 2).DistanceTo(HexPoint(4, 4)));
  EXPECT_EQ(user.cities[0].queue.size(), 2u);
  EXPECT_EQ(g.players[1].tacticals[0].units, (std::vector<int>{4}));
  EXPECT_EQ(g.notifications[1].position, HexPoint(3, 0));
  EXPECT_EQ(g.tradeRoutes[0].from.resources, (std::vector<ResourceTypeEnum>{ResourceTypeEnum::Wheat}));
  EXPECT_EQ(g.tutorial[1], false);
  EXPECT_EQ(g.tutorial[0], true);

  // No abilities, no spies, no victory condition: a count of 0 and no list line.
  SavedGame bare = SampleGame(false);
  bare.players[0].abilities.clear();
  bare.players[0].spies.clear();
  bare.victories.clear();
  bare.useFogOfWar = false;
  const std::string text = WriteSavedGame(bare);
  const SavedGame back = ReadSavedGame(text);
  EXPECT_TRUE(back.victories.empty());
  EXPECT_TRUE(back.players[0].abilities.empty());
  EXPECT_TRUE(back.fog.empty());
  EXPECT_EQ(WriteSavedGame(back), text);
  EXPECT_EQ(Lines(text).size() + 4, lines.size());  // abilities, spies, victories and fog lines
}

TEST_F(saves, NamesCannotBreakTheFormat) {
  SavedGame g = SampleGame(false);
  g.title = "Mine\r\n###2";
  g.players[0].name = "A;B/C\nD###E";
  g.players[0].cities[0].name = "x;y";
  g.players[0].units[0].name = "u\r#";
  const std::string bytes = WriteSavedGame(g);
  EXPECT_EQ(Lines(bytes).size(), Lines(WriteSavedGame(SampleGame(false))).size());
  const SavedGame back = ReadSavedGame(bytes);
  EXPECT_EQ(back.title, "Mine  #2");
  EXPECT_EQ(back.players[0].name, "A B C D#E");
  EXPECT_EQ(back.players[0].cities[0].name, "x y");
  EXPECT_EQ(back.players[0].units[0].name, "u #");
  EXPECT_EQ(back.players[0].gold, 55);
  // Where names enter the game they are made safe already.
  EXPECT_EQ(Player("x;y\n#####z", Race{}, glm::vec4(1), PlayerControlEnum::IA).name, "x y #z");
  City city;
  city.name("New/York\r");
  EXPECT_EQ(city.name(), "New York ");
}

TEST_F(saves, DecimalsAreTheSameOnEveryLocale) {
  const char* const names[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"};
  const char* set = nullptr;
  for (const char* name : names)
    if ((set = std::setlocale(LC_ALL, name))) break;
  const std::string bytes = WriteSavedGame(SampleGame(false));
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(bytes, ReadBytes(Fixture("sample.vardo"))) << (set ? set : "no comma locale installed");
  // A file written where the separator is a comma still reads.
  std::string comma = bytes;
  comma.replace(comma.find("12.5;120;-3.25"), 14, "12,5;120;-3,25");
  EXPECT_EQ(ReadSavedGame(comma).camera.x, 12.5f);
}

TEST_F(saves, ReadsEveryVersionFromItsFixture) {
  // One file per version of the table, 0.2 to 0.37, each the sample game as that version wrote it.
  struct Case {
    std::string file;
    float version;
  };
  std::vector<Case> cases;
  for (int k = 20; k <= 37; ++k) {
    const std::string text = k % 10 ? "0." + std::to_string(k) : "0." + std::to_string(k / 10);
    cases.push_back({"v" + text + ".vardo", static_cast<float>(std::stod(text))});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const SavedGame g = ReadSavedGame(ReadBytes(Fixture(c.file)));
    EXPECT_EQ(g.version, c.version);
    ASSERT_EQ(g.players.size(), 2u);
    EXPECT_EQ(g.players[0].name, "Ada");
    // What a version lacks has its default.
    const bool v022 = g.AtLeast(0.22f), v025 = g.AtLeast(0.25f), v035 = g.AtLeast(0.35f);
    EXPECT_EQ(g.players[0].diplomacyResults.size(), g.AtLeast(0.23f) ? 2u : 0u);
    if (g.AtLeast(0.23f)) {
      EXPECT_EQ(g.players[1].diplomacyResults[1].openBorders, g.AtLeast(0.27f));
    }
    EXPECT_EQ(g.players[0].abilities.size(), v025 ? 2u : 0u);
    EXPECT_EQ(g.players[0].difficulty,
              g.AtLeast(0.33f) ? AIDifficultyLevelEnum::Hard : AIDifficultyLevelEnum::Normal);
    EXPECT_EQ(g.customMap, false);
    EXPECT_EQ(g.players[1].tacticals.size(), v022 ? 1u : 0u);
    EXPECT_EQ(g.players[0].hasCivilizationField, v025);
    EXPECT_EQ(g.players[0].cities[0].manage,
              g.AtLeast(0.24f) ? CityManageEnum::Production : CityManageEnum::Custom);
    EXPECT_EQ(g.victoryTurns, v035 ? 300 : INT_MAX);
    EXPECT_EQ(g.victories.size(), v035 ? 2u : 1u);
    EXPECT_EQ(g.climate.has_value(), g.AtLeast(0.29f));
    EXPECT_EQ(g.rarities.has_value(), g.AtLeast(0.28f));
    EXPECT_EQ(g.tradeRoutes.size(), g.AtLeast(0.26f) ? 1u : 0u);
    EXPECT_EQ(g.players[0].cities[0].queue.size(), g.AtLeast(0.3f) ? 2u : 0u);
    EXPECT_EQ(g.notifications[1].position.has_value(), c.version != 0.2f);
    EXPECT_EQ(g.advisors.has_value(), g.AtLeast(0.34f));
    EXPECT_EQ(g.tutorial[10].has_value(), g.AtLeast(0.36f));
    EXPECT_EQ(g.players[0].spies.size(), g.AtLeast(0.36f) ? 1u : 0u);
    // Every version keeps the carried list.
    EXPECT_EQ(g.players[0].units[0].carried, (std::vector<int>{2}));
    // Written again, any version becomes the current one and reads back the same.
    const std::string now = WriteSavedGame(g);
    EXPECT_EQ(WriteSavedGame(ReadSavedGame(now)), now);
  }
}

TEST_F(saves, RefusesMalformedAndTruncatedFiles) {
  const std::string good = ReadBytes(Fixture("sample.vardo"));
  const auto lines = Lines(good);
  // Line numbers count from 0 here; each replacement breaks one record.
  struct Case {
    const char* what;
    int line;
    std::string text;
  } cases[] = {
      {"newer version", 1, "0.39"},
      {"version is text", 1, "zero"},
      {"camera misses a value", 2, "1;2"},
      {"world too large", 3, "100000;100000"},
      {"negative width", 3, "-8;8"},
      {"fog flag", 4, "Maybe"},
      {"percentage above 100", 6, "101"},
      {"player count beyond the file", 16, "60"},
      {"unknown climate", 19, "Hot"},
      {"victory count beyond its line", 23, "4"},
      {"unpaired rarities", 25, "Wheat;100;Whale"},
      {"unknown resource", 25, "Wheat;100;Unobtainium;2"},
      {"island count beyond the file", 27, "100000000"},
      {"island outside the world", 28, "3;20;0/0;4/4;4000000000;17;Perlin;0.35;Small;False"},
      {"fog grid too short", 29, "0;0;"},
      {"fog value out of range", 29, std::string(lines[29]).replace(0, 1, "7")},
      {"improvement out of range", 30, std::string(lines[30]).replace(0, 1, "99;")},
      {"player line too short", 32, "Ada;Human"},
      {"unknown control", 32, "Ada;Human;Army;7;False;Pottery;God;1;0/1/0;55;French;Hard"},
      {"colour not three numbers", 32, "Ada;Human;Army;7;False;Pottery;Human;1;0/1;55;French;Hard"},
      {"ability count beyond its line", 33, "5"},
      {"unknown diplomacy", 35, "None;Hatred"},
      {"diplomacy result incomplete", 36, "0;False"},
      {"city count beyond the file", 38, "2000000000"},
      {"negative city count", 38, "-1"},
      {"unknown building", 43, "Palace;Spaceport"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto broken = lines;
    ASSERT_LT(static_cast<size_t>(c.line), broken.size());
    broken[static_cast<size_t>(c.line)] = c.text;
    EXPECT_THROW(ReadSavedGame(Join(broken)), SaveFormatError);
  }
  // Cut anywhere before the tail, at a line end or inside a line, the file is refused.
  const size_t tail = good.find("\n2\nUnitNoAction");
  ASSERT_NE(tail, std::string::npos);
  for (size_t cut = 0; cut < tail; cut += 7) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(ReadSavedGame(good.substr(0, cut)), SaveFormatError);
  }
  // A file that ends after its players loads without notifications, routes and advisors.
  const SavedGame shortened = ReadSavedGame(good.substr(0, tail + 1));
  EXPECT_TRUE(shortened.notifications.empty());
  EXPECT_TRUE(shortened.tradeRoutes.empty());
  EXPECT_EQ(shortened.tutorial[0], false);
}

// Worlds are at most 128 hexes a side; both forms refuse a larger one before any grid is made,
// however well its lines agree with its size.
TEST_F(saves, WorldsLargerThanTheGameBuildsAreRefused) {
  const struct {
    int side;
    bool reads;
  } cases[] = {{64, true}, {128, true}, {136, false}, {1024, false}};
  for (const auto& c : cases)
    for (const bool network : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.side << (network ? " network" : " local"));
      SavedGame g = SampleGame(network);
      g.width = g.height = c.side;
      const std::string text = network ? WriteNetSavedGame(g) : WriteSavedGame(g);
      const auto read = [&] { return network ? ReadNetSavedGame(text) : ReadSavedGame(text); };
      if (c.reads)
        EXPECT_EQ(read().width, c.side);
      else
        EXPECT_THROW(read(), SaveFormatError);
    }
}

// What the lines cannot hold goes in a record after the tutorial flags, written only when there is
// something to hold; a reader of the lines alone never reaches it, and anything else there is left.
TEST_F(saves, TheGamesOwnRecordFollowsTheLines) {
  const std::string plain = WriteSavedGame(SampleGame(false));
  EXPECT_EQ(plain.find("Vardo.More"), std::string::npos);
  EXPECT_EQ(ReadSavedGame(plain + "Something of another program\n1;2\n").players.size(), 2u);

  SavedGame g = SampleGame(false);
  g.players[0].cities[0].hpMax = 31;
  g.players[0].units[0].nbTurnDefending = 3;
  g.players[0].units[0].stackIndex = 0;
  g.players[1].units[0].nbTimesFindingNoPlace = 5;
  g.players[1].diplomacyResults[0].nbSame = 2;
  g.players[1].diplomacyResults[0].preparingAttack = true;
  g.players[1].diplomacyResults[0].lastProposition =
      PropositionRecord{40, {TechnologyTypeEnum::Mining, TechnologyTypeEnum::Pottery}};
  g.players[1].diplomacyResults[1].lastProposition = PropositionRecord{0, {}};
  const std::string text = WriteSavedGame(g);
  // The lines are those of the plain file; the record comes after them.
  ASSERT_EQ(text.compare(0, plain.size(), plain), 0);
  EXPECT_EQ(text.substr(plain.size()),
            "Vardo.More;1\n31\n3/0/0;0/0/\n0/False/False;0/False/False\n"
            "\n0/5/\n2/True/True/40/Mining/Pottery;0/False/True/0\n");
  const SavedGame back = ReadSavedGame(text);
  EXPECT_EQ(back.players[0].cities[0].hpMax, 31);
  EXPECT_EQ(back.players[1].cities[0].hpMax, std::nullopt);
  EXPECT_EQ(back.players[0].units[0].nbTurnDefending, 3);
  EXPECT_EQ(back.players[0].units[0].stackIndex, 0);
  EXPECT_EQ(back.players[0].units[1].stackIndex, std::nullopt);
  EXPECT_EQ(back.players[1].units[0].nbTimesFindingNoPlace, 5);
  EXPECT_EQ(back.players[1].diplomacyResults[0].nbSame, 2);
  EXPECT_TRUE(back.players[1].diplomacyResults[0].preparingAttack);
  EXPECT_EQ(back.players[1].diplomacyResults[0].lastProposition,
            g.players[1].diplomacyResults[0].lastProposition);
  EXPECT_EQ(back.players[1].diplomacyResults[1].lastProposition, PropositionRecord{});
  EXPECT_EQ(WriteSavedGame(back), text);

  // A damaged record is refused like any other line.
  const std::string head = text.substr(0, plain.size()) + "Vardo.More;1\n";
  // Each differs from a sound record in one place.
  const std::string sound =
      "31\n3/0/0;0/0/\n0/False/False;0/False/False\n\n0/5/\n0/False/False;0/False/False\n";
  EXPECT_NO_THROW(ReadSavedGame(head + sound));
  const char* broken[] = {
      "31;32\n3/0/0;0/0/\n0/False/False;0/False/False\n\n0/5/\n0/False/False;0/False/False\n",
      "31\n3/0/0\n0/False/False;0/False/False\n\n0/5/\n0/False/False;0/False/False\n",
      "31\n-3/0/0;0/0/\n0/False/False;0/False/False\n\n0/5/\n0/False/False;0/False/False\n",
      "31\n3/0/0;0/0/\n0/False/False;0/False/False\n\n0/5/\n0/False/True/1/Alchemy;0/False/False\n",
      "31\n3/0/0;0/0/\n0/False/False;0/False/False\n\n0/5/\n0/False/False/4;0/False/False\n",
      "31\n3/0/0;0/0/\n0/False/False;0/False/False\n",
  };
  for (const char* tail : broken) {
    SCOPED_TRACE(tail);
    EXPECT_THROW(ReadSavedGame(head + tail), SaveFormatError);
  }
}

// The play's random source comes last in the record; the engine's generator takes it back, and
// a game saved without it keeps the record as it was.
TEST_F(saves, TheRandomSourceIsKeptAfterTheRecord) {
  namespace engine = tarnwick::engine;
  engine::PlatformRandom::Seed(12);
  engine::PlatformRandom::Range(0, 100);
  SavedGame g = SampleGame(false);
  g.randomState = engine::PlatformRandom::State();
  const std::string plain = WriteSavedGame(SampleGame(false));
  const std::string text = WriteSavedGame(g);
  ASSERT_EQ(text.compare(0, plain.size(), plain), 0);
  ASSERT_TRUE(text.substr(plain.size()).starts_with("Vardo.More;1\n"));
  EXPECT_NE(text.find("\nVardo.Random;" + g.randomState + "\n"), std::string::npos);
  const SavedGame back = ReadSavedGame(text);
  EXPECT_EQ(back.randomState, g.randomState);
  EXPECT_EQ(WriteSavedGame(back), text);
  // The draws go on from there, whatever was drawn since.
  const int next = engine::PlatformRandom::Range(0, 1000000);
  engine::PlatformRandom::Range(0, 5);
  ASSERT_TRUE(engine::PlatformRandom::SetState(back.randomState));
  EXPECT_EQ(engine::PlatformRandom::Range(0, 1000000), next);
  // Texts that are no generator's state are refused, and the state stays.
  const std::string kept = engine::PlatformRandom::State();
  const std::string halfState = g.randomState.substr(0, g.randomState.size() / 2);
  for (const std::string& bad : {std::string(), std::string("1/2/3"), halfState, g.randomState + "/7",
                                 "x" + g.randomState.substr(1)}) {
    EXPECT_FALSE(engine::PlatformRandom::SetState(bad)) << bad.substr(0, 20);
    EXPECT_EQ(engine::PlatformRandom::State(), kept);
  }
  const std::string letters = text.substr(0, text.rfind("Vardo.Random;")) + "Vardo.Random;12/ab\n";
  EXPECT_THROW(ReadSavedGame(letters), SaveFormatError);

  // The terrain changed in play follows it.
  g.clearedToPlain = {HexPoint(1, 2), HexPoint(3, 0)};
  g.resourcesRemoved = {HexPoint(4, 4)};
  const std::string changed = WriteSavedGame(g);
  EXPECT_TRUE(changed.ends_with("\nVardo.Plains;1/2;3/0\nVardo.NoResource;4/4\n")) << changed.substr(changed.size() - 60);
  const SavedGame read = ReadSavedGame(changed);
  EXPECT_EQ(read.clearedToPlain, g.clearedToPlain);
  EXPECT_EQ(read.resourcesRemoved, g.resourcesRemoved);
  EXPECT_EQ(read.randomState, g.randomState);
  const std::string cut = changed.substr(0, changed.rfind("Vardo.NoResource;"));
  for (const char* bad : {"Vardo.NoResource;8/4\n", "Vardo.NoResource;4\n", "Vardo.NoResource;a/4\n"})
    EXPECT_THROW(ReadSavedGame(cut + bad), SaveFormatError) << bad;
}

// An offer waiting for the user's answer follows the record, every field of both sides kept.
TEST_F(saves, AWaitingOfferIsKeptAfterTheRecord) {
  SavedGame g = SampleGame(false);
  ASSERT_GE(g.players.size(), 2u);
  PendingOfferRecord offer;
  offer.from = 1;
  offer.to = 0;
  offer.offered.gold = 15;
  offer.offered.openBorders = true;
  offer.offered.treaty = DiplomacyTypeEnum::Friend;
  offer.offered.declareWarOn = 0;
  offer.offered.technologies = {TechnologyTypeEnum::Archery, TechnologyTypeEnum::Agriculture};
  offer.offered.cities = {7};
  offer.offered.units = {3, 4};
  offer.offered.resources = {ResourceTypeEnum::Wheat};
  offer.asked.gold = 5;
  g.pendingOffer = offer;
  const std::string plain = WriteSavedGame(SampleGame(false));
  const std::string text = WriteSavedGame(g);
  ASSERT_EQ(text.compare(0, plain.size(), plain), 0);
  const std::string line = "Vardo.Offer;1;0;15/True/Friend/0/Archery,Agriculture/7/3,4/Wheat;5/False//////\n";
  EXPECT_TRUE(text.ends_with("\n" + line)) << text.substr(text.size() - 80);
  const SavedGame back = ReadSavedGame(text);
  EXPECT_EQ(back.pendingOffer, g.pendingOffer);
  EXPECT_EQ(WriteSavedGame(back), text);

  const std::string cut = text.substr(0, text.size() - line.size());
  for (const char* bad : {"Vardo.Offer;2;0;0/False//////;0/False//////\n",  // no third player
                          "Vardo.Offer;1;0;0/False//////\n",                // one side
                          "Vardo.Offer;1;0;0/False/////;0/False//////\n",   // seven fields
                          "Vardo.Offer;1;0;-4/False//////;0/False//////\n",
                          "Vardo.Offer;1;0;0/False/Friend/5////;0/False//////\n",
                          "Vardo.Offer;1;0;0/False/Friendly/////;0/False//////\n",
                          "Vardo.Offer;1;0;0/False///Archery,Nothing///;0/False//////\n",
                          "Vardo.Offer;1;0;0/False////x//;0/False//////\n"})
    EXPECT_THROW(ReadSavedGame(cut + bad), SaveFormatError) << bad;
}

TEST_F(saves, NetworkFormBytesAndTransit) {
  const std::string text = WriteNetSavedGame(SampleGame(true));
  ExpectGolden("sample.vdxn", "\xEF\xBB\xBF" + text);
  // The text starts with its own U+FEFF, then the version and the marker.
  ASSERT_TRUE(
      text.starts_with("\xEF\xBB\xBF"
                       "0.38\nN\n8;8\n"));
  EXPECT_EQ(WriteNetSavedGame(ReadNetSavedGame(text)), text);
  // The file (two marks) and the text (one) read alike.
  EXPECT_EQ(WriteNetSavedGame(ReadNetSavedGame("\xEF\xBB\xBF" + text)), text);
  const std::string transit = tarnwick::shared::net::Utils::ToTransitForm(text);
  EXPECT_TRUE(transit.starts_with("\xEF\xBB\xBF"));
  EXPECT_EQ(transit.find('\n'), std::string::npos);
  EXPECT_TRUE(transit.ends_with("###"));
  const std::string back = FromTransit(transit);
  EXPECT_EQ(WriteNetSavedGame(ReadNetSavedGame(back)), text);
  EXPECT_EQ(WriteNetSavedGame(ReadNetSavedGame("\xEF\xBB\xBF" + back)), text);

  const SavedGame g = ReadNetSavedGame(text);
  EXPECT_EQ(g.players[0].userId, 11);
  EXPECT_EQ(g.players[0].cameraPosition, glm::vec3(1.5f, 2, 3));
  EXPECT_EQ(g.players[1].visibility.size(), 64u);
  EXPECT_EQ(g.turnTime, 90);
  EXPECT_EQ(g.playerTurn, 11);
  // 0.37 has no rule lines: the next line is the turn holder.
  std::string old = text;
  old.replace(old.find("0.38"), 4, "0.37");
  const std::string rules = "\nCustom\n2\nFalse\n11\n";
  old.replace(old.find(rules), rules.size(), "\nCustom\n11\n");
  const SavedGame g37 = ReadNetSavedGame(old);
  EXPECT_EQ(g37.playerTurn, 11);
  EXPECT_FALSE(g37.hackProduction.has_value());
  // No fog: no visibility lines.
  SavedGame clear = SampleGame(true);
  clear.useFogOfWar = false;
  EXPECT_EQ(Lines(WriteNetSavedGame(clear)).size() + 2, Lines(text).size());
}

TEST_F(saves, PartyReaderReadsTheWritersNetworkFile) {
  const auto dir = TempFolder("party");
  const auto file = dir / "party.vdxn";
  WriteBytes(file, "\xEF\xBB\xBF" + WriteNetSavedGame(SampleGame(true)));
  const auto party = tarnwick::shared::net::Utils::GetPartyFromSavedGame(file);
  ASSERT_TRUE(party);
  ASSERT_EQ(party->players.size(), 2u);
  EXPECT_EQ(party->players[0]->name, "Ada");
  EXPECT_EQ(party->players[0]->user->id, 11);
  EXPECT_EQ(party->players[1]->control, PlayerControlEnum::IA);
  EXPECT_EQ(party->turnTime, 90);
  ASSERT_TRUE(party->playerInAction);
  EXPECT_EQ(party->playerInAction->name, "Ada");
  EXPECT_EQ(party->worldParam->worldWidth, 1);
  std::filesystem::remove_all(dir);
}

TEST_F(saves, VersionAndNetworkMarker) {
  struct Case {
    const char* text;
    bool network;
    std::optional<float> version;
  } cases[] = {
      {"Title\n0.38\n", false, 0.38f},
      {"0.38\nN\n", true, 0.38f},
      {"\xEF\xBB\xBF"
       "0.37\nN\n",
       true, 0.37f},
      {"N\n0.38\n", false, 0.38f},
      {"0.38\n N\n", false, std::nullopt},
      {"0.38\nn\n", false, std::nullopt},
      {"only one line", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsNetSavedGameText(c.text), c.network);
    EXPECT_EQ(ReadSavedGameVersion(c.text), c.version);
  }
}

TEST_F(saves, LoadingStepLeavesTheLastStepsToTheEnd) {
  // 128 x 128 hexes, 10 islands, 5 players, fog of war: 274 steps counted of 276.
  SavedGame g;
  g.width = g.height = 128;
  g.useFogOfWar = true;
  g.islands.resize(10);
  g.players.resize(5);
  EXPECT_FLOAT_EQ(LoadingStep(g), 100.0f / 276.0f);
  EXPECT_NEAR(274 * LoadingStep(g), 99.28f, 0.01f);
  g.network = true;
  EXPECT_FLOAT_EQ(LoadingStep(g), 100.0f / 276.0f);
  g.useFogOfWar = false;
  EXPECT_FLOAT_EQ(LoadingStep(g), 100.0f / 275.0f);
}
