/*
 * Builds a small shared game for tests of VardoClient and turns each client event it listens to
 * into one text line, so a test can check what happened by comparing strings. SetUp fills the
 * process-wide session, civilizations, game data and hex world, and TearDown empties them again.
 * NewClient makes a client and hooks RecordEvents to its own Lines before starting it. A test can
 * then feed messages in directly with Receive, talk through the in-process StandInServer, or have
 * ServerPort start a server program and walk host and guest through connecting, starting and
 * playing a party. Work meant for the main thread runs only when Pump drains the dispatcher.
 */
#include "ClientFixture.h"

#include "../TestUnitTypes.h"
#include "model/HexData.h"
#include "model/MainThreadDispatcher.h"
#include "model/HexWorldParam.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "rules/SpyResult.h"

namespace client_test {

using tarnwick::shared::net::Party;
using tarnwick::shared::net::PartyStatus;

namespace {

std::string Who(const Player* player) { return player ? std::to_string(player->UserId()) : "none"; }
// Gives "owner/id", such as "11/5" for object 5 of player 11. A null object gives "none", while an
// object without an owner gives "none/5", so the two cases stay distinct in a recorded line.
template <class T>
std::string Named(const T* object) {
  return object ? Who(object->owner) + "/" + std::to_string(object->id) : "none";
}
// The count comes first, so an empty list is still visible: no parties give "0", two parties with
// ids a and b give "2 a b".
std::string Ids(const VardoClient::PartyList& parties) {
  std::string out = std::to_string(parties.size());
  for (const auto& party : parties) out += " " + party->id;
  return out;
}
// A missing side and a side without a player both come out as "none".
std::string Side(const std::shared_ptr<DiplomacyProposition>& side) {
  return side ? Who(side->player) : "none";
}

}  // namespace

// The handlers capture the plain pointer l by value, so the Lines object must stay at its address
// for as long as the client can raise events. The wording of each line is what tests match
// against, so changing a text here breaks the tests that look for it.
void RecordEvents(VardoClient& c, Lines& lines) {
  Lines* l = &lines;
  c.PartiesReceived.Subscribe([l](const auto& parties) { l->Add("PartiesReceived " + Ids(parties)); });
  // Records the name of the document's root element, which is why StartParty looks for
  // "PartyCreated C04".
  c.PartyCreated.Subscribe([l](const pugi::xml_document& doc) {
    l->Add(std::string("PartyCreated ") + doc.document_element().name());
  });
  c.ClientConnected.Subscribe([l] { l->Add("ClientConnected"); });
  c.ClientDisconnected.Subscribe([l] { l->Add("ClientDisconnected"); });
  c.PlayerAdded.Subscribe([l](const std::shared_ptr<Player>& p) { l->Add("PlayerAdded " + Who(p.get())); });
  c.PartyChanged.Subscribe([l] { l->Add("PartyChanged"); });
  c.PartyJoined.Subscribe([l] { l->Add("PartyJoined"); });
  c.PartyClosed.Subscribe([l] { l->Add("PartyClosed"); });
  c.PartyStarted.Subscribe([l] { l->Add("PartyStarted"); });
  c.PartyDetailsReceived.Subscribe([l](const std::string& save) { l->Add("PartyDetailsReceived " + save); });
  c.ErrorReceived.Subscribe([l](const std::string& function, const std::string& message) {
    l->Add("ErrorReceived " + function + " " + message);
  });
  c.PartyStatusChanged.Subscribe([l](auto old, auto now) {
    l->Add("PartyStatusChanged " + std::string(ToString(old)) + " " + std::string(ToString(now)));
  });
  c.NextPlayerTurn.Subscribe([l](Player* p) { l->Add("NextPlayerTurn " + Who(p)); });
  c.CityCreated.Subscribe([l](City* city) { l->Add("CityCreated " + Named(city)); });
  c.UnitCreated.Subscribe([l](Unit* unit) { l->Add("UnitCreated " + Named(unit)); });
  c.UnitMoved.Subscribe([l](Unit* unit, const std::vector<HexPoint>& pts) {
    std::string line = "UnitMoved " + Named(unit);
    for (const HexPoint& pt : pts) line += " " + pt.ToSimpleString();
    l->Add(line);
  });
  // The sender is appended only when there is one: "UnitDeleted 11/5 from 22" against plain
  // "UnitDeleted 11/5". The other events with an optional sender follow the same pattern.
  c.UnitDeleted.Subscribe([l](Unit* unit, std::optional<int32_t> sender) {
    l->Add("UnitDeleted " + Named(unit) + (sender ? " from " + std::to_string(*sender) : ""));
  });
  c.CityUpdated.Subscribe([l](const std::shared_ptr<City>& city, std::optional<int32_t> sender) {
    l->Add("CityUpdated " + Named(city.get()) + (sender ? " from " + std::to_string(*sender) : ""));
  });
  c.CityDeleted.Subscribe([l](City* city, std::optional<int32_t> sender) {
    l->Add("CityDeleted " + Named(city) + (sender ? " from " + std::to_string(*sender) : ""));
  });
  c.HexDataUpdated.Subscribe([l](const auto& hex, std::optional<int32_t> sender) {
    l->Add("HexDataUpdated " + hex->worldPosition.ToSimpleString() +
           (sender ? " from " + std::to_string(*sender) : ""));
  });
  c.UnitUpdated.Subscribe(
      [l](const std::shared_ptr<Unit>& unit, std::optional<int32_t> last, std::optional<int32_t> sender) {
        // An absent last value is written as "-", which keeps it from being confused with the
        // optional sender after it: "UnitUpdated 11/5 - from 22".
        l->Add("UnitUpdated " + Named(unit.get()) + " " + (last ? std::to_string(*last) : "-") +
               (sender ? " from " + std::to_string(*sender) : ""));
      });
  c.DiplomacyUpdated.Subscribe([l](Player* from, Player* to, DiplomacyTypeEnum dipl, auto sender) {
    l->Add("DiplomacyUpdated " + Who(from) + " " + Who(to) + " " + std::string(ToString(dipl)) +
           (sender ? " from " + std::to_string(*sender) : ""));
  });
  c.DiplomacyPropositionReceived.Subscribe([l](const auto& props) {
    l->Add("DiplomacyPropositionReceived " + Side(props->player1) + " " + Side(props->player2) + " gold " +
           std::to_string(props->player1->gold));
  });
  c.DiplomacyPropositionAcceptedRejected.Subscribe([l](bool accept, const auto& props) {
    l->Add("DiplomacyPropositionAcceptedRejected " + std::string(accept ? "True " : "False ") +
           Side(props->player1) + " " + Side(props->player2));
  });
  c.UnitAttacked.Subscribe([l](Unit* from, Unit* to, UnitActionEnum action) {
    l->Add("UnitAttacked " + Named(from) + " " + Named(to) + " " + std::string(ToString(action)));
  });
  c.CityAttacked.Subscribe([l](Unit* from, City* to, UnitActionEnum action) {
    l->Add("CityAttacked " + Named(from) + " " + Named(to) + " " + std::string(ToString(action)));
  });
  c.PlayerInPartyUpdated.Subscribe([l](const std::shared_ptr<Player>& p) {
    l->Add("PlayerInPartyUpdated " + Who(p.get()) + " gold " + std::to_string(p->gold));
  });
  c.TradePropositionReceived.Subscribe([l](const std::shared_ptr<CommercialExchange>& comm) {
    l->Add("TradePropositionReceived " + Named(comm->fromCity.city) + " " + Named(comm->toCity.city));
  });
  c.TradePropositionAcceptedRejected.Subscribe(
      [l](bool accept, const std::shared_ptr<CommercialExchange>& comm) {
        l->Add("TradePropositionAcceptedRejected " + std::string(accept ? "True " : "False ") +
               Named(comm->fromCity.city) + " " + Named(comm->toCity.city));
      });
  c.PlayerDisconnected.Subscribe([l](Player* p) { l->Add("PlayerDisconnected " + Who(p)); });
  c.PartyLostReceived.Subscribe([l](const auto& parties) { l->Add("PartyLostReceived " + Ids(parties)); });
  c.PartyReconnected.Subscribe([l] { l->Add("PartyReconnected"); });
  c.PlayerReconnected.Subscribe([l](int32_t id) { l->Add("PlayerReconnected " + std::to_string(id)); });
  c.NotificationReceived.Subscribe(
      [l](NotificationTypeEnum type, Player* from, int32_t fromObj, int32_t toObj, HexPoint pt, int32_t obj) {
        l->Add("NotificationReceived " + std::string(ToString(type)) + " " + Who(from) + " " +
               std::to_string(fromObj) + " " + std::to_string(toObj) + " " + pt.ToSimpleString() + " " +
               std::to_string(obj));
      });
  c.PlayerEliminated.Subscribe([l](Player* p) { l->Add("PlayerEliminated " + Who(p)); });
  c.OnlinePartiesReceived.Subscribe(
      [l](const auto& parties) { l->Add("OnlinePartiesReceived " + Ids(parties)); });
  c.ServerMessageReceived.Subscribe(
      [l](const std::string& text) { l->Add("ServerMessageReceived " + text); });
  c.OnlinePartyReceived.Subscribe([l](const std::string& text) { l->Add("OnlinePartyReceived " + text); });
  // Each player adds "id:status:on" or "id:status:off" in the order of the status list, so a
  // change of order changes the line too.
  c.PartyStatusReceived.Subscribe([l](const PartyStatus& status) {
    std::string line = "PartyStatusReceived " + std::string(ToString(status.status));
    for (const auto& p : status.players)
      line += " " + std::to_string(p.id) + ":" + std::string(ToString(p.status)) + ":" +
              (p.isConnected ? "on" : "off");
    l->Add(line);
  });
  // The status has three outcomes: true gives "Accepted", false gives "Rejected" and no value
  // gives "-". A missing date is also "-", so the line always has the same number of fields.
  c.PartyInvitationSet.Subscribe([l](const std::string& id, auto date, std::optional<bool> status) {
    l->Add("PartyInvitationSet " + id + " " + (date ? tarnwick::shared::net::xml::FormatDate(*date) : "-") +
           " " + (status ? (*status ? "Accepted" : "Rejected") : "-"));
  });
  c.PartyInvitationReceived.Subscribe([l](const std::shared_ptr<Party>& party) {
    l->Add("PartyInvitationReceived " + (party ? party->id : "none"));
  });
  c.MessageReceivedFromPlayer.Subscribe([l](Player* p, const std::string& text) {
    l->Add("MessageReceivedFromPlayer " + Who(p) + " " + text);
  });
  c.SpyCityReceived.Subscribe(
      [l](City* city, Player* owner, int32_t nb, SpyActionEnum action, int32_t turns) {
        l->Add("SpyCityReceived " + Named(city) + " " + Who(owner) + " " + std::to_string(nb) + " " +
               std::string(ToString(action)) + " " + std::to_string(turns));
      });
  c.SpyResultReceived.Subscribe([l](const std::shared_ptr<SpyResult>& result) {
    l->Add("SpyResultReceived " + std::string(ToString(result->result)) + " " + Who(result->fromPlayer) +
           " " + Named(result->city));
  });
}

// ---------------------------------------------------------------------------------------------

StandInServer::StandInServer() {
  // Port 0 lets the system pick a free port, so tests running side by side do not compete for a
  // fixed one.
  server_.port = 0;
  server_.bindAddresses = {"127.0.0.1"};
  server_.DataReceived.Subscribe([this](const std::string& text, const auto&) { received.Add(text); });
  // Keeps just the latest connection: a second client replaces the first as the target of Send.
  server_.ClientConnected.Subscribe([this](const auto& cData) {
    {
      std::lock_guard lock(mutex_);
      client_ = cData;
    }
    // Notifies after the lock is released, so the woken WaitForClient does not at once block on
    // the mutex again.
    connected_.notify_all();
  });
  // The handlers are subscribed before this, so no early connection or message is missed. A failed
  // start marks the test as failed but lets construction finish, since ASSERT macros cannot be
  // used in a constructor.
  EXPECT_TRUE(server_.Start());
}

// Stops the server while the members its handlers use still exist; they are destroyed only after
// this body has run.
StandInServer::~StandInServer() { server_.Stop(); }

// Returns at once if a client has already connected, and false if none has within five seconds.
bool StandInServer::WaitForClient() {
  std::unique_lock lock(mutex_);
  return connected_.wait_for(lock, 5s, [this] { return client_ != nullptr; });
}

void StandInServer::Send(const std::string& text) {
  std::shared_ptr<tarnwick::shared::net::ClientData> to;
  {
    // Copies the pointer under the lock and sends outside it, so a slow send does not hold up the
    // connection handler. Without a client the pointer is null, SendData returns false and the
    // test is marked as failed.
    std::lock_guard lock(mutex_);
    to = client_;
  }
  EXPECT_TRUE(server_.SendData(text, to));
}

void StandInServer::SendRaw(const std::string& bytes) {
  // The stand-in frames with its own zero bytes: split the text at them and send each piece.
  std::size_t start = 0;
  // For "a\0b" the first pass sends "a" and moves start to 2, and the second finds no further
  // zero, sends "b" and leaves. For "a\0" start reaches the size after "a", so no empty piece
  // follows. Two zeros in a row do pass an empty text to Send, and a tail without a zero goes out
  // as a message of its own.
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    Send(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// ---------------------------------------------------------------------------------------------

void ClientTest::SetUp() {
  // The dispatcher has to exist before the first Pump, which does nothing without one.
  stage.CreateGameObject("Dispatcher")->AddComponent<tarnwick::shared::utils::MainThreadDispatcher>();
  // The hook is static and holds a pointer to this test, so TearDown has to clear it before the
  // fixture goes away.
  Lines::pump = [this] { Pump(); };
  Pump();  // nothing an earlier test left behind
  Session().players.clear();
  Global::civilizations.clear();
  PartyOfSession().party.reset();
  PartyOfSession().partyMode = tarnwick::shared::net::PartyMode::Created;
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  GameData::instance = &data;
  tarnwick::shared::hex::HexWorld::instance = &world;
  net_test::AddTestUnitTypes(data);
  // These are the races the party helpers use: French and Roman in AnnsParty, English as the
  // guest's choice in StartParty.
  for (auto race : {CivilizationEnum::French, CivilizationEnum::English, CivilizationEnum::Roman}) {
    auto civ = std::make_shared<Civilization>();
    civ->race = race;
    civ->name = std::string(ToString(race));
    Global::civilizations.push_back(civ);
  }
  world.InitHexWorld(20.0f);
  world.InitGrid(8, 8);
  // Fills all 64 cells, x and y from 0 to 7, with plain hexes, so AddCity can look up the hex
  // under a city.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      world.SetHexData(std::make_shared<tarnwick::shared::hex::HexData>(
          x, y, nullptr, tarnwick::shared::hex::HexTypeEnum::SevenVertices,
          tarnwick::shared::hex::BiomeEnum::Plain));
  // The ids 11 and 22 are the ones ConnectHostAndGuest gives its clients, and 11 and -1 also
  // appear as seats in AnnsParty. They must be changed together.
  ann = AddPlayer(11, "Ann", PlayerControlEnum::Human);
  bob = AddPlayer(22, "Bob", PlayerControlEnum::Human);
  cid = AddPlayer(-1, "Cid", PlayerControlEnum::IA);
}

void ClientTest::TearDown() {
  clients.clear();  // their transports end before the game they read
  server.reset();
  // Runs what is still queued while the players, the party and the world are there; left for
  // later, it would run against a game already taken apart.
  Pump();
  Lines::pump = nullptr;
  Session().players.clear();
  Global::civilizations.clear();
  PartyOfSession().party.reset();
  Session().userPlayer = nullptr;
  Session().playerTurn = nullptr;
  GameData::instance = nullptr;
  tarnwick::shared::hex::HexWorld::instance = nullptr;
}

// The session's list owns the player. The returned pointer is good until that list is cleared,
// which TearDown does.
Player* ClientTest::AddPlayer(int32_t userId, const std::string& name, PlayerControlEnum control) {
  auto player = std::make_shared<Player>();
  player->name = name;
  player->user->id = userId;
  player->user->name = name;
  player->control = control;
  Session().players.push_back(player);
  return player.get();
}

// The owner must not be null, as its unit list keeps the unit alive; the returned pointer does not
// own it.
Unit* ClientTest::AddUnit(Player* owner, int id, HexPoint position) {
  auto unit = std::make_shared<Unit>("Warrior", owner, position, data.GetUnitType(UnitTypeEnum::Warrior),
                                     nullptr, id);
  owner->units.push_back(unit);
  return unit.get();
}

City* ClientTest::AddCity(Player* owner, int id, HexPoint position) {
  auto city = std::make_shared<City>();
  city->id = id;
  city->name("City" + std::to_string(id));
  city->owner = owner;
  city->position = position;
  // The position and the hex are stored separately, so a test that moves the city has to change
  // both.
  city->cityHexData = world.GetHexData(position);
  owner->cities.push_back(city);
  return city.get();
}

// The client is started but not connected. The reference stays valid when more clients are added,
// because the vector holds pointers, and ends with TearDown. The client gets a Player object of
// its own, separate from the session's player with the same id.
VardoClient& ClientTest::NewClient(int32_t userId, int port) {
  auto client = std::make_unique<VardoClient>();
  client->port = port;
  client->player = std::make_shared<Player>();
  client->player->user->id = userId;
  client->player->user->name = "User" + std::to_string(userId);
  // Lines and clients grow by one entry each per call, and LinesOf relies on their indexes
  // matching. Recording begins before StartClient, so events raised while starting are kept.
  lines.push_back(std::make_unique<Lines>());
  RecordEvents(*client, *lines.back());
  client->StartClient();
  clients.push_back(std::move(client));
  return *clients.back();
}

// Hands the message straight to the client's handler, with no connection involved, then drains the
// dispatcher so that queued work has run by the time this returns.
void ClientTest::Receive(VardoClient& client, const std::string& message) {
  client.Client_DataReceived(message);
  Pump();
}

void ClientTest::Pump() {
  if (auto* dispatcher = tarnwick::shared::utils::MainThreadDispatcher::Instance()) dispatcher->Drain();
}

// Finds the client by address, not by user id, so two clients with the same id keep separate
// lines.
Lines& ClientTest::LinesOf(const VardoClient& client) {
  for (std::size_t i = 0; i < clients.size(); ++i)
    if (clients[i].get() == &client) return *lines[i];
  throw std::logic_error("not a client of this test");
}

// The civilization is a fresh object with just its race set, not the entry of that race in
// Global::civilizations.
std::shared_ptr<Player> Seat(int32_t userId, PlayerControlEnum control, CivilizationEnum race) {
  auto seat = std::make_shared<Player>();
  seat->user->id = userId;
  seat->control = control;
  seat->civilization = std::make_shared<Civilization>();
  seat->civilization->race = race;
  return seat;
}

std::shared_ptr<Party> AnnsParty() {
  auto party = std::make_shared<Party>();
  party->id = "party-1";
  party->name = "Ann's";
  party->worldParam = std::make_shared<tarnwick::shared::hex::HexWorldParam>();
  // Seats in order: Ann, a human seat with user id 0 and no civilization, and a computer player.
  party->players = {Seat(11, PlayerControlEnum::Human, CivilizationEnum::French),
                    Seat(0, PlayerControlEnum::Human, CivilizationEnum::None),
                    Seat(-1, PlayerControlEnum::IA, CivilizationEnum::Roman)};
  return party;
}

// The first call starts the server program and later calls in the same test reuse it, so all
// clients that ask here meet on one server.
int ClientTest::ServerPort() {
  if (!server) server = std::make_unique<ServerProcess>();
  EXPECT_GT(server->port(), 0) << "the server program did not start";
  return server->port();
}

void ClientTest::ConnectHostAndGuest() {
  host = &NewClient(11, ServerPort());
  guest = &NewClient(22, ServerPort());
  for (VardoClient* c : {host, guest}) {
    // A failed ASSERT leaves just this function; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_TRUE(c->Connect("127.0.0.1"));
    LinesOf(*c).TakeOrFail("ClientConnected");
  }
}

// The two clients use separate connections, so nothing orders their messages against each other.
// Taking the expected line after each step keeps the next one from overtaking it: the guest joins
// once the party exists, and the host starts once the guest's civilization has reached it.
void ClientTest::StartParty() {
  host->CreateParty(*AnnsParty(), false);
  Host().TakeOrFail("PartyCreated C04");
  guest->JoinParty("party-1");
  Guest().TakeOrFail("PartyJoined");
  Host().TakeOrFail("PartyChanged");
  guest->SetCivilization(CivilizationEnum::English);
  Host().TakeOrFail("PartyChanged");
  host->StartParty();
  Host().TakeOrFail("PartyStarted");
  Guest().TakeOrFail("PartyStarted");
}

void ClientTest::PlayParty() {
  StartParty();
  for (VardoClient* c : {host, guest}) {
    // SendPlayerStatus takes no argument, so the new status has to be set on the client's player
    // first.
    c->player->status = PlayerStatusEnum::Ready;
    c->SendPlayerStatus();
  }
  // Checked after both clients have reported ready; doing it inside the loop above would look for
  // the host's change before the guest had reported. The recorded line ends with the new status,
  // hence " Playing" with its leading space.
  for (Lines* l : {&Host(), &Guest()}) l->TakeOrFail("PartyStatusChanged", " Playing");
}

}  // namespace client_test
