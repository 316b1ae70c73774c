// The server on real sockets, on 127.0.0.1 and a port the system picks.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "LoopbackClient.h"
#include "ServerHarness.h"
#include "SocketPlayer.h"
#include "net/server/VardoServer.h"

namespace tarnwick::shared::net::testing {
namespace {

class ServerOnLoopback {
 public:
  // A constructor has no result to return, so the outcome of the start is kept in started, which a
  // test asserts before it connects.
  explicit ServerOnLoopback(std::size_t maxMessageSize = kDefaultMaxMessageSize) {
    Server& transport = *vardo.Transport();
    transport.port = 0;
    transport.bindAddresses = {"127.0.0.1"};
    transport.maxMessageSize = maxMessageSize;
    started = vardo.StartServer();
  }
  // Also runs when a failed ASSERT leaves a test early. The tests declare the host before their
  // clients, so the clients are destroyed first and the server stops last.
  ~ServerOnLoopback() { vardo.StopServer(); }
  // The configured port is 0, so the number to connect to has to be read back from the transport
  // after the start.
  int Port() { return vardo.Transport()->LocalPort(); }

  VardoServer vardo;
  bool started = false;
};

// Takes the login reply off the connection before returning, so that a test's next read concerns
// what it sends next. The checks are EXPECT because ASSERT needs a function that returns void.
std::unique_ptr<LoopbackClient> LoggedIn(int port, int id) {
  auto client = std::make_unique<LoopbackClient>();
  EXPECT_TRUE(client->Connect(port));
  client->Send("<C06><Id>" + std::to_string(id) + "</Id><Name><![CDATA[Player " + std::to_string(id) +
               "]]></Name><Version>1.20</Version></C06>");
  EXPECT_EQ(client->NextOrFail(), "<C06 Status=\"OK\"/>");
  return client;
}

TEST_F(net, LoopbackPartyFromLobbyToTurns) {
  ServerOnLoopback host;
  ASSERT_TRUE(host.started);
  auto a = LoggedIn(host.Port(), 11);
  auto b = LoggedIn(host.Port(), 22);
  // Three seats: the creator's, an open Human one without an Id that player 22 takes by joining,
  // and an IA one with Id -1. The turns below pass through them in this order.
  a->Send(
      "<C04><Id>L1</Id><Name><![CDATA[Loop]]></Name><Players><Player><Id>11</Id><Control>Human</Control>"
      "</Player><Player><Control>Human</Control></Player><Player><Id>-1</Id><Control>IA</Control></Player>"
      "</Players><PlayerTurn>11</PlayerTurn></C04>");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // reply has this prefix.
  EXPECT_EQ(a->NextOrFail().rfind("<C04 Status=\"OK\"><Id>L1</Id>", 0), 0u);
  b->Send("<C00/>");
  EXPECT_NE(b->NextOrFail().find("<Id>L1</Id>"), std::string::npos);
  b->Send("<C02 Id=\"L1\" />");
  EXPECT_EQ(b->NextOrFail().rfind("<C02 Status=\"OK\">", 0), 0u);
  // The creator hears of the join before it sends C03; reading that message here leaves the C03
  // reply as its next one.
  EXPECT_EQ(a->NextOrFail().rfind("<S04>", 0), 0u);
  a->Send("<C03/>");
  EXPECT_EQ(a->NextOrFail(), "<C03 Status=\"OK\"/>");
  EXPECT_EQ(b->NextOrFail(), "<S05/>");
  a->Send("<C19><Status>Ready</Status></C19>");
  b->Send("<C19><Status>Ready</Status></C19>");
  EXPECT_EQ(a->NextStartingWith("<S09><Status>Playing"), b->NextStartingWith("<S09><Status>Playing"));

  a->Send("<C10><Id>3</Id><Owner>11</Owner><List><Point>4;5</Point></List></C10>");
  EXPECT_EQ(b->NextOrFail(), "<S10><Id>3</Id><Owner>11</Owner><List><Point>4;5</Point></List></S10>");
  // A C25 names the player whose turn ends and the S25 names the next: 11 gives 22, 22 gives -1,
  // and -1 gives 11 again. The creator ends the turn of -1, which has no connection of its own.
  a->Send("<C25 Player=\"11\" />");
  EXPECT_EQ(a->NextOrFail(), "<S25><Player>22</Player></S25>");
  EXPECT_EQ(b->NextOrFail(), "<S25><Player>22</Player></S25>");
  b->Send("<C25 Player=\"22\" />");
  EXPECT_EQ(a->NextOrFail(), "<S25><Player>-1</Player></S25>");
  EXPECT_EQ(b->NextOrFail(), "<S25><Player>-1</Player></S25>");
  a->Send("<C25 Player=\"-1\" />");
  EXPECT_EQ(b->NextOrFail(), "<S25><Player>11</Player></S25>");

  // The guest's connection ends: the creator hears of it and the game pauses.
  b->Disconnect();
  EXPECT_EQ(a->NextStartingWith("<S06"), "<S06 Id=\"22\"/>");
  EXPECT_EQ(a->NextStartingWith("<S09>").rfind("<S09><Status>Paused</Status>", 0), 0u);
}

TEST_F(net, LoopbackBadPeersLeaveTheOthersServed) {
  ServerOnLoopback host(4096);
  ASSERT_TRUE(host.started);
  auto good = LoggedIn(host.Port(), 1);
  good->Send(
      "<C04><Id>Keep</Id><Players><Player><Id>1</Id><Control>Human</Control></Player></Players></C04>");
  EXPECT_EQ(good->NextOrFail().rfind("<C04 Status=\"OK\">", 0), 0u);

  {
    SocketPlayer junk(host.Port());
    junk.Send("<C06><Id>5</Id><Name>x</Name></C06>");
    // A zero byte ends each message, so this single write carries four of them. The zeros are
    // appended as characters because a string built from a literal would stop at the first one.
    junk.WriteRaw(std::string("<C00><unclosed>") + '\0' + "plain words" + '\0' + "<C77/>" + '\0' + "<C00/>" +
                  '\0');
    // No zero byte follows the 8000 characters, so the limit of 4096 has to act on a message that
    // is still unfinished.
    junk.WriteRaw(std::string(8000, 'x'));  // past the size limit: the server cuts this peer off
    EXPECT_TRUE(junk.WaitClosedByServer());
  }
  {
    SocketPlayer halfway(host.Port());
    // The block ends with this command half written and no zero byte sent, so the server is left
    // holding an incomplete message.
    halfway.WriteRaw("<C06><Id>6</Id><Na");
  }
  good->Send("<C01>Keep</C01>");
  EXPECT_EQ(good->NextOrFail().rfind("<C01 Status=\"OK\" ><Id>Keep</Id>", 0), 0u);
  auto later = LoggedIn(host.Port(), 2);
  later->Send("<C00/>");
  EXPECT_EQ(later->NextOrFail(), "<C00 Status=\"OK\"></C00>");
  // The peer that was cut off leaves no user behind (its end is handled on a transport thread).
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The loop ends when the user is gone or the time is up, so the check after it decides which of
  // the two happened.
  while (host.vardo.FindPlayer(5) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(host.vardo.FindPlayer(5));
}

// Many members relaying at once: every move reaches every other member of its
// party, whole and in the order its sender made it.
TEST_F(net, LoopbackConcurrentRelaysArriveWholeAndInOrder) {
  constexpr int kParties = 4, kSeats = 4, kMoves = 150;
  ServerOnLoopback host;
  ASSERT_TRUE(host.started);
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (int p = 0; p < kParties; ++p) {
    const std::string id = "C" + std::to_string(p);
    std::string seats;
    for (int s = 0; s < kSeats; ++s) {
      // Ids encode party and seat: party 1, seat 2 is player 202, kept at index 1 * 4 + 2 = 6 of
      // clients.
      clients.push_back(LoggedIn(host.Port(), 100 * (p + 1) + s));
      seats += s == 0
                   ? "<Player><Id>" + std::to_string(100 * (p + 1)) + "</Id><Control>Human</Control></Player>"
                   : std::string("<Player><Control>Human</Control></Player>");
    }
    LoopbackClient& creator = *clients[p * kSeats];
    creator.Send("<C04><Id>" + id + "</Id><Players>" + seats + "</Players></C04>");
    // Commands on different connections have no order among themselves, so each reply is awaited:
    // the party must exist before the others join, and they must be in before C03 starts the game.
    creator.NextStartingWith("<C04 Status=\"OK\"");
    for (int s = 1; s < kSeats; ++s) {
      clients[p * kSeats + s]->Send("<C02 Id=\"" + id + "\" />");
      clients[p * kSeats + s]->NextStartingWith("<C02 Status=\"OK\"");
    }
    creator.Send("<C03/>");
    creator.NextStartingWith("<C03 Status=\"OK\"");
    // All four report ready before the first wait; with one loop for both, a client would wait for
    // Playing while others had yet to report.
    for (int s = 0; s < kSeats; ++s) clients[p * kSeats + s]->Send("<C19><Status>Ready</Status></C19>");
    for (int s = 0; s < kSeats; ++s) clients[p * kSeats + s]->NextStartingWith("<S09><Status>Playing");
  }
  // Sends are interleaved, move 0 from all 16 clients, then move 1, and nothing is read meanwhile,
  // so 450 relayed moves pile up for each client.
  for (int move = 0; move < kMoves; ++move) {
    for (std::size_t c = 0; c < clients.size(); ++c) {
      // Turns the index back into the player id: 6 / 4 + 1 gives 2 and 6 % 4 gives 2, hence 202.
      const int owner = 100 * (static_cast<int>(c) / kSeats + 1) + static_cast<int>(c) % kSeats;
      clients[c]->Send("<C10><Id>" + std::to_string(move) + "</Id><Owner>" + std::to_string(owner) +
                       "</Owner><List><Point>1;1</Point></List></C10>");
    }
  }
  for (auto& client : clients) {
    std::map<int, int> nextMove;  // by owner
    int received = 0;
    // Three other members with 150 moves each make 450; messages other than S10 are skipped
    // without being counted.
    while (received < (kSeats - 1) * kMoves) {
      const std::optional<std::string> message = client->Next();
      ASSERT_TRUE(message) << "after " << received << " moves";
      if (message->rfind("<S10>", 0) != 0) continue;
      pugi::xml_document doc;
      ASSERT_TRUE(ParseMessage(*message, doc)) << *message;
      const int owner = std::stoi(doc.child("S10").child_value("Owner"));
      // A new owner's entry starts at 0, so each sender's moves must count 0, 1, 2 and so on. A
      // lost, repeated or swapped move breaks its sequence, while moves of different senders may
      // mix freely.
      EXPECT_EQ(std::stoi(doc.child("S10").child_value("Id")), nextMove[owner]++) << *message;
      ++received;
    }
  }
}

// Stopping ends every connection the way a lost connection ends, so the tables
// never keep users or parties that nobody can reach; the server starts again.
TEST_F(net, LoopbackStopEndsEveryConnection) {
  ServerOnLoopback host;
  ASSERT_TRUE(host.started);
  auto creator = LoggedIn(host.Port(), 1);
  creator->Send(
      "<C04><Id>S</Id><Players><Player><Id>1</Id><Control>Human</Control></Player></Players></C04>");
  EXPECT_EQ(creator->NextOrFail().rfind("<C04 Status=\"OK\">", 0), 0u);
  host.vardo.StopServer();
  // Checked at once, without polling, so the users and parties must be gone by the time StopServer
  // returns.
  EXPECT_EQ(host.vardo.PlayerCount(), 0u);
  EXPECT_FALSE(host.vardo.FindParty("S"));
  ASSERT_TRUE(host.vardo.StartServer());
  // The port is asked for again because the new start may get a different one. Logging in with the
  // same id also shows that the old user is gone.
  auto again = LoggedIn(host.Port(), 1);
  again->Send("<C00/>");
  EXPECT_EQ(again->NextOrFail(), "<C00 Status=\"OK\"></C00>");
}

}  // namespace
}  // namespace tarnwick::shared::net::testing
