// Network parties of headless devices, each its own process, on this program's game server.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "PartyDevices.h"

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

TEST(app, PartyDevicesPlayOneGameTurnAfterTurn) {
  Party party(ThreeDevices(kWorld));
  ASSERT_TRUE(party.Start());
  ASSERT_TRUE(party.Collect("done", 240s)) << "the party did not reach turn " << kTurns;
  EXPECT_TRUE(party.failures().empty()) << party.failures().front();
  ASSERT_EQ(party.worlds().size(), 3u);
  // Ann's world: 8 cells a side, wet; three humans, two hard computers and the barbarians; the
  // medieval technologies; supremacy or score by turn 150.
  std::istringstream world(party.worlds()[0]);
  std::string hash, cells, climate, players, computers, victory;
  int technologies = 0;
  world >> hash >> cells >> climate >> players >> computers >> technologies >> victory;
  EXPECT_EQ(cells + " " + climate + " " + players + " " + computers, "8 Wet 6 Hard");
  EXPECT_GT(technologies, 10) << "the medieval era's";
  EXPECT_EQ(victory, "Supremacy,Score,150");
  EXPECT_EQ(party.worlds()[1], party.worlds()[0]);
  EXPECT_EQ(party.worlds()[2], party.worlds()[0]);
  EXPECT_TRUE(party.SameGames({0, 1, 2}));
  ASSERT_FALSE(party.turns().empty());
  EXPECT_GE(std::stoi(party.turns().rbegin()->second[0]), kTurns);
  // Between honest devices nothing is refused.
  for (size_t d = 0; d < 3; ++d) EXPECT_EQ(party.DoneOf(d).refused, 0) << d;
  for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
}

// Cid's device sends, on one of his turns, a computer's city renamed, handed to him and given a
// library, Ann's unit handed to him and renamed, a sabotage in Ann's name and one in his own
// where he has no spy. The server refuses the first sabotage; Ann's and Bob's devices refuse the
// rest and go on with one game, the barbarians' and computers' fights included.
TEST(app, PartyDevicesRefuseWhatAHostileDeviceMayNotSend) {
  auto devices = ThreeDevices(kWorld);
  devices[2].extra.push_back("--hostile");
  Party party(devices);
  ASSERT_TRUE(party.Start());
  ASSERT_TRUE(party.Collect("done", 240s)) << "the party did not reach turn " << kTurns;
  EXPECT_TRUE(party.failures().empty()) << party.failures().front();
  const auto cid = party.Heard(2);
  EXPECT_TRUE(std::any_of(cid.begin(), cid.end(), [](const auto& l) { return l.rfind("forged ", 0) == 0; }))
      << "Cid never forged";
  EXPECT_EQ(std::count(cid.begin(), cid.end(), "heard C44 Not allowed"), 1) << "the sabotage in Ann's name";
  EXPECT_TRUE(party.SameGames({0, 1}));
  // Three city updates, the unit's, and the sabotage without a spy.
  for (size_t d : {0u, 1u}) EXPECT_EQ(party.DoneOf(d).refused, 5) << d;
  EXPECT_GT(party.DoneOf(1).fights, 0) << "Bob heard of the creator's fights";
  for (size_t d = 0; d < 3; ++d) party.Tell(d, "quit");
}

}  // namespace
}  // namespace party_devices
