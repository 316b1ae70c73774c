// Two or three game clients and the real server program on 127.0.0.1: the lobby, a running game's
// messages, turns, and connections lost and found again.
#include "ClientFixture.h"

#include "model/HexWorldParam.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Spy.h"
#include "rules/SpyResult.h"

namespace client_test {
namespace {

using tarnwick::shared::net::PartyMode;
using tarnwick::shared::net::PartyStatusEnum;

TEST_F(net, LobbyFromCreationToStart) {
  ConnectHostAndGuest();
  host->CreateParty(*AnnsParty(), false);
  EXPECT_EQ(Host().TakeOrFail("PartyCreated"), "PartyCreated C04");
  ASSERT_TRUE(host->CurrentParty());
  EXPECT_EQ(host->CurrentParty()->id, "party-1");
  EXPECT_EQ(PartyOfSession().party, host->CurrentParty());

  // A second creation from inside a party sends nothing.
  host->CreateParty(*AnnsParty(), false);

  EXPECT_TRUE(guest->GetOpenParties());
  EXPECT_EQ(Guest().TakeOrFail("PartiesReceived"), "PartiesReceived 1 party-1");
  guest->JoinParty("party-1");
  Guest().TakeOrFail("PartyJoined");
  ASSERT_TRUE(guest->CurrentParty());
  ASSERT_EQ(guest->CurrentParty()->players.size(), 3u);
  EXPECT_EQ(guest->CurrentParty()->players[1]->UserId(), 22);
  Host().TakeOrFail("PartyChanged");

  // Ann's civilization is taken; Bob's own choice is accepted and Ann hears of it.
  guest->SetCivilization(CivilizationEnum::French);
  EXPECT_EQ(Guest().TakeOrFail("ErrorReceived"), "ErrorReceived C24 Civilization already used");
  guest->SetCivilization(CivilizationEnum::English);
  Host().TakeOrFail("PartyChanged");
  ASSERT_TRUE(PartyOfSession().party);
  EXPECT_EQ(PartyOfSession().party->players[1]->civilization->race, CivilizationEnum::English);

  // Only the creator starts.
  guest->StartParty();
  EXPECT_EQ(Guest().TakeOrFail("ErrorReceived"), "ErrorReceived C03 Not allowed");
  host->StartParty();
  Host().TakeOrFail("PartyStarted");
  Guest().TakeOrFail("PartyStarted");
  EXPECT_EQ(guest->CurrentParty()->status, PartyStatusEnum::Initializing);

  // The creator hands the game over; everyone comes ready and the party plays.
  host->SendPartyDetails("line one###line two", 0);
  EXPECT_EQ(Guest().TakeOrFail("PartyDetailsReceived"), "PartyDetailsReceived line one###line two");
  for (VardoClient* c : {host, guest}) {
    c->player->status = PlayerStatusEnum::Ready;
    c->SendPlayerStatus();
  }
  Guest().TakeOrFail("PartyStatusChanged", " Playing");
}

TEST_F(net, LeavingAndRejectingFreeTheSeat) {
  ConnectHostAndGuest();
  auto third = &NewClient(33, ServerPort());
  ASSERT_TRUE(third->Connect("127.0.0.1"));
  LinesOf(*third).TakeOrFail("ClientConnected");
  host->CreateParty(*AnnsParty(), false);
  Host().TakeOrFail("PartyCreated");
  guest->JoinParty("party-1");
  Guest().TakeOrFail("PartyJoined");
  Host().TakeOrFail("PartyChanged");

  // The only free seat is Bob's.
  third->JoinParty("party-1");
  EXPECT_EQ(LinesOf(*third).TakeOrFail("ErrorReceived"), "ErrorReceived C02 Party full");
  third->JoinParty("no-such-party");
  EXPECT_EQ(LinesOf(*third).TakeOrFail("ErrorReceived"), "ErrorReceived C02 Unknown Party");

  // Bob leaves: Ann's copy of the party frees his seat.
  guest->ExitParty();
  Host().TakeOrFail("PartyChanged");
  {
    auto party = host->CurrentParty();
    std::lock_guard lock(party->lockObject);
    EXPECT_EQ(party->players[1]->UserId(), 0);
    EXPECT_EQ(party->players[1]->civilization->race, CivilizationEnum::None);
  }
  EXPECT_EQ(Guest().Take("PartyClosed", 200ms), std::nullopt);
  // Bob's own party is cleared by the server's answer.
  for (int i = 0; i < 500 && guest->CurrentParty(); ++i) {
    std::this_thread::sleep_for(10ms);
    Pump();
  }
  EXPECT_FALSE(guest->CurrentParty());

  // The third user takes the seat and is rejected by Ann: he hears the party is gone for him.
  third->JoinParty("party-1");
  LinesOf(*third).TakeOrFail("PartyJoined");
  Host().TakeOrFail("PartyChanged");
  PartyOfSession().partyMode = PartyMode::Created;
  host->RejectPlayer(third->player.get());
  LinesOf(*third).TakeOrFail("PartyClosed");
  EXPECT_FALSE(third->CurrentParty());

  // A joined device never rejects.
  guest->JoinParty("party-1");
  Guest().TakeOrFail("PartyJoined");
  PartyOfSession().partyMode = PartyMode::Joined;
  guest->RejectPlayer(host->player.get());
  PartyOfSession().partyMode = PartyMode::Created;

  // The creator closes the party: every member hears it.
  host->ExitParty();
  Guest().TakeOrFail("PartyClosed");
  Host().TakeOrFail("PartyClosed");
  EXPECT_FALSE(guest->CurrentParty());
  EXPECT_FALSE(host->CurrentParty());
  EXPECT_EQ(Host().Take("ErrorReceived", 100ms), std::nullopt);
}

TEST_F(net, MessagesBeforeThePartyRunsAreRefused) {
  ConnectHostAndGuest();
  Unit* unit = AddUnit(ann, 1, HexPoint(1, 1));
  // Outside a party nothing goes out at all.
  host->CreateUnit(*unit);
  host->CreateParty(*AnnsParty(), false);
  Host().TakeOrFail("PartyCreated");
  EXPECT_EQ(Host().Take("ErrorReceived", 100ms), std::nullopt);
  host->CreateUnit(*unit);
  EXPECT_EQ(Host().TakeOrFail("ErrorReceived"), "ErrorReceived C12 Party is not running");
  // Their refusals too are silent for C13 to C18.
  host->CreateCity(*AddCity(ann, 1, HexPoint(2, 2)));
  host->SetCitySpy(*ann->cities.front());
  EXPECT_EQ(Host().TakeOrFail("ErrorReceived"), "ErrorReceived C43 Party is not running");
}

TEST_F(net, GameMessagesReachTheOtherDevice) {
  ConnectHostAndGuest();
  PlayParty();
  Unit* warrior = AddUnit(ann, 1, HexPoint(1, 1));
  Unit* enemy = AddUnit(bob, 7, HexPoint(2, 1));
  City* annCity = AddCity(ann, 3, HexPoint(3, 3));
  City* bobCity = AddCity(bob, 4, HexPoint(5, 5));

  host->MoveUnit(*warrior, std::vector<HexPoint>{HexPoint(1, 2), HexPoint(2, 2)});
  EXPECT_EQ(Guest().TakeOrFail("UnitMoved"), "UnitMoved 11/1 1;2 2;2");
  host->MoveUnit(*warrior, HexPoint(4, 4));
  EXPECT_EQ(Guest().TakeOrFail("UnitMoved"), "UnitMoved 11/1 4;4");

  // Bob may not move Ann's unit: the server drops it, and the next message still comes.
  guest->MoveUnit(*warrior, HexPoint(0, 0));
  host->UpdateUnit(*warrior, 22);
  EXPECT_EQ(Guest().TakeOrFail("UnitUpdated"), "UnitUpdated 11/1 22 from 11");
  EXPECT_EQ(Host().Take("UnitMoved", 100ms), std::nullopt);

  const std::size_t bobsUnits = bob->units.size();
  auto recruit = std::make_shared<Unit>("Warrior", bob, HexPoint(6, 6),
                                        data.GetUnitType(UnitTypeEnum::Warrior), nullptr, 8);
  guest->CreateUnit(*recruit);
  EXPECT_EQ(Host().TakeOrFail("UnitCreated"), "UnitCreated 22/8");
  EXPECT_EQ(bob->units.size(), bobsUnits + 1);

  guest->UpdateUnit(*enemy);
  EXPECT_EQ(Host().TakeOrFail("UnitUpdated"), "UnitUpdated 22/7 - from 22");
  guest->DeleteUnit(*enemy);
  EXPECT_EQ(Host().TakeOrFail("UnitDeleted"), "UnitDeleted 22/7 from 22");

  host->CreateCity(*annCity);
  EXPECT_EQ(Guest().TakeOrFail("CityCreated"), "CityCreated 11/3");
  host->UpdateCity(*annCity);
  EXPECT_EQ(Guest().TakeOrFail("CityUpdated"), "CityUpdated 11/3 from 11");
  guest->DeleteCity(*bobCity);
  EXPECT_EQ(Host().TakeOrFail("CityDeleted"), "CityDeleted 22/4 from 22");
  host->UpdateHexData(*world.GetHexData(3, 4));
  EXPECT_EQ(Guest().TakeOrFail("HexDataUpdated"), "HexDataUpdated 3;4 from 11");

  host->InitBattle(warrior, enemy, nullptr, UnitActionEnum::Attack);
  EXPECT_EQ(Guest().TakeOrFail("UnitAttacked"), "UnitAttacked 11/1 22/7 Attack");
  host->InitBattle(warrior, nullptr, bobCity, UnitActionEnum::Bombarde);
  EXPECT_EQ(Guest().TakeOrFail("CityAttacked"), "CityAttacked 11/1 22/4 Bombarde");

  host->UpdateDiplomacy(*ann, *bob, DiplomacyTypeEnum::War);
  EXPECT_EQ(Guest().TakeOrFail("DiplomacyUpdated"), "DiplomacyUpdated 11 22 War from 11");

  PlayersDiplomacyProposition props;
  props.player1 = std::make_shared<DiplomacyProposition>();
  props.player1->player = ann;
  props.player1->gold = 40;
  props.player2 = std::make_shared<DiplomacyProposition>();
  props.player2->player = bob;
  host->SendDiplomacyProposition(props);
  EXPECT_EQ(Guest().TakeOrFail("DiplomacyPropositionReceived"), "DiplomacyPropositionReceived 11 22 gold 40");
  guest->SendResponseForDiplomacyProposition(false, props);
  EXPECT_EQ(Host().TakeOrFail("DiplomacyPropositionAcceptedRejected"),
            "DiplomacyPropositionAcceptedRejected False 11 22");
  guest->SendResponseForDiplomacyProposition(true, props);
  EXPECT_EQ(Host().TakeOrFail("DiplomacyPropositionAcceptedRejected"),
            "DiplomacyPropositionAcceptedRejected True 11 22");

  CommercialExchange comm;
  comm.withUnit = warrior;
  comm.nbTurns = 10;
  comm.fromCity.city = annCity;
  comm.fromCity.gold = 2;
  comm.toCity.city = bobCity;
  host->SendTradeProposition(comm);
  EXPECT_EQ(Guest().TakeOrFail("TradePropositionReceived"), "TradePropositionReceived 11/3 22/4");
  guest->SendResponseForTradeProposition(false, comm);
  EXPECT_EQ(Host().TakeOrFail("TradePropositionAcceptedRejected"),
            "TradePropositionAcceptedRejected False 11/3 22/4");

  host->SendNotification(NotificationTypeEnum::WWConstructedByOther, *ann, nullptr, 3, 0, HexPoint(3, 3),
                         static_cast<int32_t>(BuildingTypeEnum::Walls));
  EXPECT_EQ(Guest().TakeOrFail("NotificationReceived"),
            "NotificationReceived WWConstructedByOther 11 3 0 3;3 " +
                std::to_string(static_cast<int32_t>(BuildingTypeEnum::Walls)));

  Session().userPlayer = ann;
  auto spy = std::make_shared<Spy>();
  spy->action = SpyActionEnum::StealTech;
  spy->nbTurns = 3;
  bobCity->spies[11] = {spy, std::make_shared<Spy>()};
  host->SetCitySpy(*bobCity);
  EXPECT_EQ(Guest().TakeOrFail("SpyCityReceived"), "SpyCityReceived 22/4 11 2 StealTech 3");
  SpyResult result;
  result.fromPlayer = ann;
  result.toPlayer = bob;
  result.city = bobCity;
  result.result = SpyResultEnum::CitySabotage;
  host->SendSpyResult(result);
  EXPECT_EQ(Guest().TakeOrFail("SpyResultReceived"), "SpyResultReceived CitySabotage 11 22/4");

  ann->gold = 123;
  host->UpdatePlayerInParty(*ann);
  EXPECT_EQ(Guest().TakeOrFail("PlayerInPartyUpdated"), "PlayerInPartyUpdated 11 gold 123");
  // The sender hears nothing of its own messages.
  for (const std::string& line : Host().Drain())
    EXPECT_EQ(line.rfind("UnitMoved", 0), std::string::npos) << line;
}

TEST_F(net, TurnsPassInSeatOrderAndOnlyTheirPlayerEndsThem) {
  ConnectHostAndGuest();
  PlayParty();
  // Seat order: Ann, Bob, the computer player that Ann's device runs, then Ann again.
  host->EndOfTurn(*ann);
  EXPECT_EQ(Guest().TakeOrFail("NextPlayerTurn"), "NextPlayerTurn 22");
  EXPECT_EQ(Host().TakeOrFail("NextPlayerTurn"), "NextPlayerTurn 22");
  host->EndOfTurn(*bob);
  EXPECT_EQ(Host().TakeOrFail("ErrorReceived"), "ErrorReceived C25 Not allowed");
  guest->EndOfTurn(*bob);
  EXPECT_EQ(Host().TakeOrFail("NextPlayerTurn"), "NextPlayerTurn -1");
  EXPECT_EQ(Guest().TakeOrFail("NextPlayerTurn"), "NextPlayerTurn -1");
  host->EndOfTurn(*cid);
  EXPECT_EQ(Guest().TakeOrFail("NextPlayerTurn"), "NextPlayerTurn 11");

  // The LAN end of turn leaves the local turn as it is; a standalone game sends nothing.
  Session().playerTurn = ann;
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  host->EndOfTurn(*ann);
  EXPECT_EQ(Guest().Take("NextPlayerTurn", 200ms), std::nullopt);
  EXPECT_EQ(Session().playerTurn, ann);

  // A device eliminates its own user; a joined device never another player.
  Session().userPlayer = bob;
  PartyOfSession().partyMode = PartyMode::Joined;
  guest->EliminatePlayer(*ann);
  guest->EliminatePlayer(*bob);
  EXPECT_EQ(Host().TakeOrFail("PlayerEliminated"), "PlayerEliminated 22");
  PartyOfSession().partyMode = PartyMode::Created;
}

TEST_F(net, ALostConnectionIsReportedAndThePartyTakenBackUp) {
  ConnectHostAndGuest();
  PlayParty();
  guest->Disconnect();
  Guest().TakeOrFail("ClientDisconnected");
  EXPECT_FALSE(guest->IsConnected());
  EXPECT_EQ(Host().TakeOrFail("PlayerDisconnected"), "PlayerDisconnected 22");
  Host().TakeOrFail("PartyStatusChanged", " Paused");

  // Bob comes back on the same client, finds his party and takes his seat again.
  ASSERT_TRUE(guest->Connect("127.0.0.1"));
  Guest().TakeOrFail("ClientConnected");
  guest->GetLostParty();
  EXPECT_EQ(Guest().TakeOrFail("PartyLostReceived"), "PartyLostReceived 1 party-1");
  guest->ReconnectParty("party-1");
  Guest().TakeOrFail("PartyReconnected");
  EXPECT_EQ(Host().TakeOrFail("PlayerReconnected"), "PlayerReconnected 22");
  guest->player->status = PlayerStatusEnum::Ready;
  guest->SendPlayerStatus();
  Host().TakeOrFail("PartyStatusChanged", " Playing");

  // A second device with a user already known is refused at its hand-shake.
  auto& twin = NewClient(22, ServerPort());
  ASSERT_TRUE(twin.Connect("127.0.0.1"));
  EXPECT_EQ(LinesOf(twin).TakeOrFail("ErrorReceived"), "ErrorReceived C06 Already connected");

  // The server program ends: every client hears of it and sends nothing more.
  server.reset();
  Host().TakeOrFail("ClientDisconnected");
  Guest().TakeOrFail("ClientDisconnected");
  EXPECT_FALSE(host->GetOpenParties());
}

}  // namespace
}  // namespace client_test
