// Trade routes: starting and ending them, the countdown, the trade bonus and a computer
// player's consent.
#include "DiplomacyFixture.h"

namespace rules_test {
namespace {

using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;
using tarnwick::shared::net::NetGameLocationEnum;

TEST_F(rules, CountdownEndsRoutesAndRefreshesTheOthers) {
  Grid({"......", "......"});
  DiplomacyScope scope;
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Player* other = MakePlayer();
  City* home = MakeCity(user, 0, 0, 2, 0);
  City* away = MakeCity(other, 4, 0, 2, 0);
  // Two routes ending in the same turn side by side: the walk must not skip the second.
  auto first = Route(home, away, 1);
  auto second = Route(away, home, 1);
  auto longer = Route(home, away, 3);
  // The second argument tells whether the route came from the network; false means it was made on
  // this device.
  for (const auto& r : {first, second, longer}) WorldTrade::AddCommercialExchange(r, false);
  ASSERT_EQ(scope.diplomacyHooks.rowsAdded.size(), 3u);

  // The counts go from 1, 1 and 3 to 0, 0 and 2, so the first two routes end and only the longest
  // stays.
  WorldTrade::CheckCommercialExchanges();
  EXPECT_EQ(world.allCommExchanges, std::vector<CommercialExchange*>{longer.get()});
  EXPECT_EQ(home->commExchanges, std::vector<CommercialExchange*>{longer.get()});
  EXPECT_EQ(scope.diplomacyHooks.rowsDestroyed,
            (std::vector<CommercialExchange*>{first.get(), second.get()}));
  EXPECT_FALSE(scope.diplomacyHooks.ShowsCommInfo(first.get()));

  // Takes the remaining route from 2 to 1; the next call brings it to 0 and ends it.
  WorldTrade::CheckCommercialExchanges();
  EXPECT_EQ(longer->nbTurns, 1);
  WorldTrade::CheckCommercialExchanges();
  EXPECT_TRUE(world.allCommExchanges.empty());
  EXPECT_TRUE(home->commExchanges.empty());
  EXPECT_TRUE(away->commExchanges.empty());
  // Two updates for three calls: the row is refreshed each time the route survives the countdown,
  // at 2 and at 1, and not when it ends.
  EXPECT_EQ(scope.diplomacyHooks.rowsUpdated, (std::vector<CommercialExchange*>{longer.get(), longer.get()}));
}

TEST_F(rules, RouteFoldsGoodsIntoBothCitiesUntilItEnds) {
  Grid({"......"});
  DiplomacyScope scope;
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  City* from = MakeCity(a, 0, 0, 2, 0);
  City* to = MakeCity(b, 4, 0, 2, 0);
  CommercialExchange route;  // kept alive by the caller
  route.fromCity.city = from;
  route.toCity.city = to;
  route.nbTurns = 5;
  route.fromCity.food = 2;
  route.toCity.gold = 3;
  route.fromCity.resources = {ResourceTypeEnum::Iron};
  WorldTrade::AddCommercialExchange(&route, false);
  // Each side of a route lists what its city gives. The sender's 2 food count as +2 for the
  // receiver and -2 for the sender, and the receiver's 3 gold run the other way.
  EXPECT_EQ(to->foodComm, 2);
  EXPECT_EQ(to->goldComm, -3);
  EXPECT_EQ(from->foodComm, -2);
  EXPECT_EQ(from->goldComm, 3);
  EXPECT_EQ(to->resourcesAvailable, std::vector<ResourceTypeEnum>{ResourceTypeEnum::Iron});
  WorldTrade::RemoveCommercialExchange(&route, false);
  // Ending it again is no second refund.
  WorldTrade::RemoveCommercialExchange(&route, false);
  // Both cities must be back at zero. Had the second removal subtracted again, the receiver's
  // foodComm would stand at -2.
  for (const City* c : {from, to}) {
    EXPECT_EQ(c->foodComm, 0);
    EXPECT_EQ(c->goldComm, 0);
    EXPECT_TRUE(c->resourcesAvailable.empty());
    EXPECT_TRUE(c->commExchanges.empty());
  }
}

TEST_F(rules, TradeBonusOnlyBetweenDifferentOwners) {
  Grid({"......"});
  struct Case {
    const char* name;
    bool sameOwner, fromBonus, toBonus;
    int fromGain, toGain;
  };
  const Case cases[] = {
      {"both have it", false, true, true, 1, 1},
      {"only the sender", false, true, false, 1, 0},
      {"nobody", false, false, false, 0, 0},
      {"one owner", true, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's players together with their abilities, so each case begins with
    // new ones.
    Session().players.clear();
    DiplomacyScope scope;
    Player* a = MakePlayer();
    Player* b = c.sameOwner ? a : MakePlayer();
    if (c.fromBonus) a->abilities.push_back({CivilizationAbilityEnum::TradeRouteBonus, 1});
    // With one owner, b is the same player as a, and the guard keeps that player from receiving
    // the ability twice.
    if (c.toBonus && b != a) b->abilities.push_back({CivilizationAbilityEnum::TradeRouteBonus, 1});
    auto route = Route(MakeCity(a, 0, 0, 2, 0), MakeCity(b, 4, 0, 2, 0), 4);
    // Rates are compared as differences, so whatever gold the players already earn does not
    // matter.
    const int aBefore = a->goldPerTurn, bBefore = b->goldPerTurn;
    WorldTrade::AddCommercialExchange(route, false);
    // With a single owner any gain from either end would land on a, so both expected gains are
    // added up here.
    EXPECT_EQ(a->goldPerTurn - aBefore, c.fromGain + (c.sameOwner ? c.toGain : 0));
    if (!c.sameOwner) {
      EXPECT_EQ(b->goldPerTurn - bBefore, c.toGain);
    }
    WorldTrade::RemoveCommercialExchange(route.get(), false);
    // Ending the route must take back exactly what starting it gave, which brings the rates to
    // their earlier values.
    EXPECT_EQ(a->goldPerTurn, aBefore);
    EXPECT_EQ(b->goldPerTurn, bBefore);
  }
}

TEST_F(rules, LocalRouteUsesUpItsUnitAndSendsTheUsersCities) {
  Grid({"......"});
  auto caravan = AddUnitType(UnitTypeEnum::Caravan, 0, 1, 10);
  struct Case {
    const char* name;
    bool fromNet;
    int deleted, sentOnAdd, sentOnRemove;
  };
  const Case cases[] = {{"made here", false, 1, 1, 1}, {"from the network", true, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    // A new scope for each case starts its lists and counters empty; otherwise the unit deleted in
    // the first case would still be counted in the second.
    DiplomacyScope scope;
    Session().netGameLocation = NetGameLocationEnum::Lan;
    Player* user = MakePlayer(PlayerControlEnum::Human, true);
    Player* other = MakePlayer();
    City* home = MakeCity(user, 0, 0, 2, 0);
    City* away = MakeCity(other, 4, 0, 2, 0);
    Unit* unit = MakeUnit(user, caravan, 0, 0);
    auto route = Route(home, away, 4);
    route->withUnit = unit;
    WorldTrade::AddCommercialExchange(route, c.fromNet);
    EXPECT_EQ(static_cast<int>(scope.diplomacyHooks.deleted.size()), c.deleted);
    // A route made here uses up the caravan and must let go of the pointer, as the unit is
    // deleted. A route from the network deletes nothing and keeps its unit.
    EXPECT_EQ(route->withUnit, c.fromNet ? unit : nullptr);
    EXPECT_EQ(scope.rulesHooks.citiesSent, c.sentOnAdd);  // only the user's city
    WorldTrade::RemoveCommercialExchange(route.get(), c.fromNet);
    // The counter runs on from the start of the route, so a local route reaches 1 + 1 = 2 while
    // one from the network stays at 0.
    EXPECT_EQ(scope.rulesHooks.citiesSent, c.sentOnAdd + c.sentOnRemove);
  }
}

TEST_F(rules, ComputerConsentsToTradeByValue) {
  Grid({"......"});
  struct Case {
    const char* name;
    CommercialExchangeSide gives;     // the computer's city
    CommercialExchangeSide receives;  // the proposer's
    int cityFood;
    // Left empty where the answer is settled before chance comes in, as when a city would give
    // away all its gold.
    std::optional<int> draw;
    bool consent;
  };
  using R = ResourceTypeEnum;
  // The arguments run food, production, gold, search, so side(0, 0, 2, 0) is 2 gold.
  auto side = [](int food, int production, int gold, int search, std::vector<R> res = {}) {
    CommercialExchangeSide s;
    s.food = food;
    s.production = production;
    s.gold = gold;
    s.search = search;
    s.resources = std::move(res);
    return s;
  };
  // The computer's city makes 10 of each; it has size 2.
  const Case cases[] = {
      {"food surplus over twice the size is exactly the 3 asked",
       side(3, 0, 0, 0),
       side(9, 0, 0, 0),
       7,
       {},
       false},
      {"food leaves one", side(3, 0, 0, 0), side(3, 0, 0, 0), 8, 49, true},
      {"all its production", side(0, 10, 0, 0), side(20, 0, 0, 0), 10, {}, false},
      {"all its gold", side(0, 0, 10, 0), side(20, 0, 0, 0), 10, {}, false},
      {"all its research", side(0, 0, 0, 10), side(20, 0, 0, 0), 10, {}, false},
      {"equal values, draw 49", side(0, 0, 2, 0), side(0, 0, 2, 0), 10, 49, true},
      {"equal values, draw 50", side(0, 0, 2, 0), side(0, 0, 2, 0), 10, 50, false},
      {"ten more received", side(0, 1, 0, 0), side(0, 0, 0, 11), 10, 99, true},
      {"eight more given", side(0, 9, 0, 0), side(0, 0, 1, 0), 10, 0, false},
      {"resource weights", side(0, 0, 0, 0, {R::Coal, R::Marble, R::Gems}),
       side(0, 0, 0, 0, {R::Horse, R::Sheep, R::Uranium}), 10, 79, true},
      {"resource weights, past the threshold", side(0, 0, 0, 0, {R::Coal, R::Marble, R::Gems}),
       side(0, 0, 0, 0, {R::Horse, R::Sheep, R::Uranium}), 10, 80, false},
      // 8 given against 5 received: T = 50 - 21
      {"other resources weigh one", side(0, 0, 0, 0, {R::Aluminium, R::Stone}),
       side(0, 0, 0, 0, {R::Wine, R::Fish, R::Oil, R::Sugar, R::Iron}), 10, 28, true},
      {"other resources weigh one, past the threshold", side(0, 0, 0, 0, {R::Aluminium, R::Stone}),
       side(0, 0, 0, 0, {R::Wine, R::Fish, R::Oil, R::Sugar, R::Iron}), 10, 29, false},
  };
  Player* computer = MakePlayer();
  Player* proposer = MakePlayer();
  City* theirs = MakeCity(computer, 4, 0, 2, 0);
  City* mine = MakeCity(proposer, 0, 0, 2, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Food is judged after keeping back twice the city's size, here 2 * 2 = 4. A city making 7 has
    // 3 to spare, and a request for all 3 is refused even with 9 offered in return; one making 8
    // keeps 1, and the proposal goes on to the draw.
    theirs->food = c.cityFood;
    theirs->production = theirs->gold = theirs->search = 10;
    CommercialExchange comm;
    comm.fromCity = c.receives;
    // Set after the side is copied from the table, because that copy replaces the whole struct,
    // its city pointer included.
    comm.fromCity.city = mine;
    comm.toCity = c.gives;
    comm.toCity.city = theirs;
    ScriptedRandom draws;
    if (c.draw) draws.PushInt(*c.draw);
    // Declared after draws and therefore destroyed first, so the scripted source outlives its use
    // as the random source.
    ScopedRandomSource scoped(draws);
    // Consent needs a draw below a threshold that moves with the balance of values. Equal values
    // put it at 50, so 49 agrees and 50 refuses; the weighted resources raise it to 80, and giving
    // 8 against 5 lowers it to 29, so 28 still agrees. Pairs of neighbouring draws fix each
    // threshold exactly.
    EXPECT_EQ(ReceiveTradeProposition(*computer, comm), c.consent);
    // Shows that a scripted draw was really used, so a case with a number cannot pass through one
    // of the early refusals.
    EXPECT_TRUE(draws.Exhausted());
  }
}

}  // namespace
}  // namespace rules_test
