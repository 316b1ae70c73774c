// Network parties of headless devices, each its own process, on this program's game server.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "PartyDevices.h"
#include "scene/CustomMapFile.h"

namespace party_devices {
namespace {

constexpr int kTurns = 20;
// Hard computers of the medieval era meet the barbarians in arms within these 20 turns.
const std::vector<std::string> kWorld = {"--cells", "8", "--large", "1", "--medium", "1", "--small", "2",
                                         "--climate", "Wet", "--seed", "7", "--difficulty", "Hard", "--era",
                                         "Medieval", "--victories", "Supremacy,Score", "--victory-turns", "150"};

// The host's world as it chose it: the joiners build it from what the host sends.
std::vector<DeviceSpec> ThreeDevices(const std::vector<std::string>& world) {
  std::vector<std::string> host{"--humans", "3", "--computers", "2", "--turns", std::to_string(kTurns)};
  host.insert(host.end(), world.begin(), world.end());
  return {{"Ann", 11, "French", host},
          {"Bob", 22, "English", {"--turns", std::to_string(kTurns)}},
          {"Cid", 33, "German", {"--turns", std::to_string(kTurns)}}};
}

// Plays the party to its last turn: every device builds the host's world and holds the same
// game after each turn, and nobody refuses anything of another. Ann's world line, read.
struct World {
  std::string cells, climate, players, computers;
  int technologies = 0;
  size_t islands = 0;
};
World PlayHonestly(Party& party) {
  World w;
  if (!party.Start()) return w;
  if (!party.Collect("done", tarnwick::testing::Patient(240s))) {
    ADD_FAILURE() << "the party did not reach turn " << kTurns;
    return w;
  }
  EXPECT_TRUE(party.failures().empty()) << party.failures().front();
  if (party.worlds().size() != 3u) {
    ADD_FAILURE() << party.worlds().size() << " worlds";
    return w;
  }
  EXPECT_EQ(party.worlds()[1], party.worlds()[0]);
  EXPECT_EQ(party.worlds()[2], party.worlds()[0]);
  EXPECT_TRUE(party.SameGames({0, 1, 2}));
  EXPECT_FALSE(party.turns().empty());
  if (!party.turns().empty()) {
    EXPECT_GE(std::stoi(party.turns().rbegin()->second[0]), kTurns);
  }
  for (size_t d = 0; d < 3; ++d) EXPECT_EQ(party.DoneOf(d).refused, 0) << d;
  std::istringstream line(party.worlds()[0]);
  std::string hash;
  line >> hash >> w.cells >> w.climate >> w.players >> w.computers >> w.technologies >> w.islands;
  return w;
}

// The three devices play to the last turn; what Cid's device said, or nothing
// when the party did not get there.
std::optional<std::vector<std::string>> PlayWithCid(Party& party) {
  if (!party.Start()) return std::nullopt;
  if (!party.Collect("done", tarnwick::testing::Patient(240s))) {
    ADD_FAILURE() << "the party did not reach turn " << kTurns;
    return std::nullopt;
  }
  EXPECT_TRUE(party.failures().empty()) << party.failures().front();
  return party.Heard(2);
}
std::vector<DeviceSpec> WithCid(const char* flag) {
  auto devices = ThreeDevices(kWorld);
  devices[2].extra.push_back(flag);
  return devices;
}

// A party server that follows the written protocol alone names no sender of a change and checks
// nothing it relays: the devices judge each change by whose turn it is, and play the same game.
TEST(app, PartyDevicesPlayThroughAWrittenFormServer) {
  Party party(ThreeDevices(kWorld), true);
  const World w = PlayHonestly(party);
  EXPECT_EQ(w.cells + " " + w.players + " " + w.computers, "8 6 Hard");
  EXPECT_GT(party.relay().relayed(), 100) << "the changes went through the stand-in";
  EXPECT_GT(party.DoneOf(1).fights, 0) << "Bob heard of the creator's fights";
  for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
}

// Cid sends, once, records with a second copy of a field that names another player (Ann's gold, a
// barbarian unit, a computer's city, a spy result and a fight in Ann's name) and a unit command
// holding a city first. Our server refuses each whole; a server of the written form relays them,
// and every device refuses them whole. Either way the three go on with the game of an honest run.
TEST(app, PartyDevicesRefuseRecordsWithASecondCopyOfAField) {
  for (const bool writtenForm : {false, true}) {
    SCOPED_TRACE(writtenForm ? "through the written form" : "through our server");
    std::map<int, std::vector<std::string>> honest;
    {
      Party run(ThreeDevices(kWorld), writtenForm);
      ASSERT_TRUE(run.Start());
      ASSERT_TRUE(run.Collect("done", tarnwick::testing::Patient(240s)));
      honest = run.turns();
      for (size_t d = 0; d < 3; ++d) run.Tell(d, "quit");
    }
    Party party(WithCid("--forge-records"), writtenForm);
    const auto heard = PlayWithCid(party);
    ASSERT_TRUE(heard);
    const auto& cid = *heard;
    EXPECT_EQ(std::count(cid.begin(), cid.end(), "forged records 6"), 1);
    EXPECT_TRUE(party.SameGames({0, 1, 2}));
    for (const auto& [seq, reports] : honest) {
      const auto forged = party.turns().find(seq);
      ASSERT_NE(forged, party.turns().end()) << "named turn " << seq;
      EXPECT_EQ(forged->second, reports) << "named turn " << seq;
    }
    for (size_t d : {0u, 1u}) {
      EXPECT_EQ(party.DoneOf(d).misshapen, writtenForm ? 6 : 0) << d;
      EXPECT_EQ(party.DoneOf(d).refused, 0) << d;
    }
    if (!writtenForm) {
      for (const char* code : {"C30", "C12", "C44", "C29"})
        EXPECT_GE(std::count(cid.begin(), cid.end(), std::string("heard ") + code + " Syntax error"), 1) << code;
    }
    for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
  }
}

TEST(app, PartyDevicesPlayOneGameTurnAfterTurn) {
  Party party(ThreeDevices(kWorld));
  const World w = PlayHonestly(party);
  // Ann's world: 8 cells a side, wet; three humans, two hard computers and the barbarians; the
  // medieval technologies. The victory rules are the host's device's own.
  EXPECT_EQ(w.cells + " " + w.climate + " " + w.players + " " + w.computers, "8 Wet 6 Hard");
  EXPECT_GT(w.technologies, 10) << "the medieval era's";
  for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
}

// Four grassland islands, a forest row across each, drawn for a small world.
std::filesystem::path DrawnMap(const std::filesystem::path& folder) {
  using tarnwick::shared::hex::CustomMapHex;
  std::vector<std::vector<CustomMapHex>> islands;
  for (const auto& [left, top] : {std::pair{6, 6}, {40, 8}, {8, 40}, {42, 44}}) {
    std::vector<CustomMapHex>& island = islands.emplace_back();
    for (int y = top; y < top + 8; ++y)
      for (int x = left; x < left + 10; ++x)
        island.push_back({y == top + 3 ? tarnwick::shared::hex::BiomeEnum::Forest : tarnwick::shared::hex::BiomeEnum::Grassland, x, y});
  }
  std::filesystem::create_directories(folder);
  const auto file = folder / "Four isles.vdxmap";
  tarnwick::shared::hex::SaveCustomMapFile(file, tarnwick::shared::net::WorldSizeEnum::Small, islands);
  return file;
}

// The host plays a map of his drawing: the joiners build its islands from what he sends.
TEST(app, PartyDevicesPlayTheHostsDrawnMap) {
  const auto folder = std::filesystem::temp_directory_path() / ("vardo-drawn-" + std::to_string(::getpid()));
  std::vector<std::string> world = {"--map", DrawnMap(folder).string(), "--seed", "5", "--era", "Ancient"};
  Party party(ThreeDevices(world));
  const World w = PlayHonestly(party);
  EXPECT_EQ(w.islands, 4u) << "the drawn islands, not a generated world";
  EXPECT_EQ(w.players, "6");
  for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Cid's device sends, on one of his turns, a computer's city renamed, handed to him, given a
// library and razed, Ann's unit handed to him, renamed and hurt, sabotages in Ann's name, in the
// computer's and in his own where he has no spy, Ann allied with Bob, a unit in Ann's name and a
// city in the computer's, a farm with gold on the computer's land, a walk of Ann's unit, a
// leap of his own and a bombardment from afar. The server refuses what he may not send for another; Ann's and
// Bob's devices refuse the rest. His own spy mission in that city, placed as the game places it, takes its
// production on every device, and all three go on with one game, the barbarians' and computers' fights
// included.
TEST(app, PartyDevicesRefuseWhatAHostileDeviceMayNotSend) {
  Party party(WithCid("--hostile"));
  const auto heard = PlayWithCid(party);
  ASSERT_TRUE(heard);
  const auto& cid = *heard;
  EXPECT_TRUE(std::any_of(cid.begin(), cid.end(), [](const auto& l) { return l.rfind("forged ", 0) == 0; }))
      << "Cid never forged";
  EXPECT_EQ(std::count(cid.begin(), cid.end(), "heard C44 Not allowed"), 2) << "in Ann's and the computer's name";
  EXPECT_EQ(std::count(cid.begin(), cid.end(), "heard C43 Not allowed"), 1) << "the computer's spies";
  // The refused city is not told (its reply is never reported); had it gone out, the honest
  // devices would hold one more city than Cid's.
  EXPECT_EQ(std::count(cid.begin(), cid.end(), "heard C12 Not allowed"), 1) << "a unit in Ann's name";
  // What Cid forged he did not do on his own device either, and his mission's loss is everyone's.
  // The server passes no refusal of a walk back; had it relayed the walk of Ann's unit, her unit
  // would stand elsewhere on the honest devices, or they would count one more refusal.
  EXPECT_TRUE(party.SameGames({0, 1, 2}));
  // Four city updates, two of the unit, the sabotage without a spy, the alliance, the farm, the
  // leap and the bombardment.
  for (size_t d : {0u, 1u}) EXPECT_EQ(party.DoneOf(d).refused, 11) << d;
  for (size_t d : {0u, 1u}) EXPECT_EQ(party.DoneOf(d).spyResults, 2) << d << ": the refused one and the mission";
  EXPECT_GT(party.DoneOf(1).fights, 0) << "Bob heard of the creator's fights";
  for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
}

// The same hostile device through a server of the written form, which checks nothing: what the
// server refused before now reaches the devices, and they refuse it too, whoever's turn it is.
TEST(app, PartyDevicesRefuseAHostileDeviceThroughAWrittenFormServer) {
  Party party(WithCid("--hostile"), true);
  const auto heard = PlayWithCid(party);
  ASSERT_TRUE(heard);
  const auto& cid = *heard;
  EXPECT_TRUE(std::any_of(cid.begin(), cid.end(), [](const auto& l) { return l.rfind("forged ", 0) == 0; }))
      << "Cid never forged";
  EXPECT_TRUE(party.SameGames({0, 1, 2}));
  for (size_t d : {0u, 1u}) EXPECT_GT(party.DoneOf(d).refused, 11) << d;
  for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
}

}  // namespace
}  // namespace party_devices
