// Relations, proposition values, carrying out an accepted proposition and the computer
// players' proposals and answers, with scripted draws.
#include <cmath>

#include "DiplomacyFixture.h"

namespace rules_test {
namespace {

using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;
using tarnwick::shared::net::NetGameLocationEnum;
using D = DiplomacyTypeEnum;

// Records what the scene is asked to reveal.
struct VisibilityHooks : tarnwick::shared::hex::IWorldSceneHooks {
  // Position and radius are enough to tell the two kinds of reveal apart: a unit's surroundings
  // come with its sight radius, a city's cells one by one with radius 0.
  std::vector<std::pair<HexPoint, int>> revealed;
  void SetMapVisibility(int x, int y, tarnwick::shared::hex::HexVisibility, int radius) override {
    revealed.emplace_back(HexPoint(x, y), radius);
  }
};

void GiveTechs(Player* p, std::initializer_list<std::shared_ptr<TechnologyType>> techs) {
  for (const auto& t : techs) p->technologies.push_back(t);
}

// The computer's proposition with exactly these integer draws.
std::shared_ptr<PlayersDiplomacyProposition> AnalyseWithDraws(Player& c, Player& x,
                                                              const std::vector<int>& ints) {
  // The script stays installed only for this one call. The Exhausted check catches an analysis
  // that stops early or skips a step, because its leftover draws would otherwise go unnoticed.
  ScriptedRandom draws;
  for (int v : ints) draws.PushInt(v);
  ScopedRandomSource scoped(draws);
  auto n = DiplomacyAnalyse(c, x);
  EXPECT_TRUE(draws.Exhausted());
  return n;
}

// Each side lists what its own player gives or does. What the proposer asks for therefore goes on
// player2, the receiver's side.
PlayersDiplomacyProposition MakeProposition(Player* proposer, Player* receiver) {
  PlayersDiplomacyProposition prop;
  prop.player1 = std::make_shared<DiplomacyProposition>();
  prop.player2 = std::make_shared<DiplomacyProposition>();
  prop.player1->player = proposer;
  prop.player2->player = receiver;
  return prop;
}

// Each case starts a pair of players in one relation, changes it from a's side only, and then
// reads both players, since a relation must never differ between its two ends.
TEST_F(rules, RelationChangesApplyToBothSides) {
  struct Case {
    const char* name;
    D before;
    bool bordersBefore;
    D after;
    bool atWar;
    bool bordersAfter;
    // One change is sent once although two players' records are altered, and setting the relation
    // that already holds sends nothing.
    int sends;
  };
  const Case cases[] = {
      {"war closes borders", D::Friend, true, D::War, true, false, 1},
      {"peace ends the war", D::War, false, D::None, false, false, 1},
      {"alliance keeps borders", D::Friend, true, D::Ally, false, true, 1},
      {"friendship from none", D::None, false, D::Friend, false, false, 1},
      {"same relation sends nothing", D::Ally, true, D::Ally, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiplomacyScope scope;
    Session().players.clear();
    // The scope's destructor returns the session to Standalone at the end of each pass, so the
    // network location has to be set again inside the loop.
    Session().netGameLocation = NetGameLocationEnum::Lan;
    Player* a = MakePlayer();
    Player* b = MakePlayer();
    Relation(a, b, c.before, c.bordersBefore);
    // Brings isAtWar in line with the starting relation, so that the peace case begins with a
    // raised flag for SetDiplomacy to clear.
    a->CheckIfAtWar();
    b->CheckIfAtWar();
    a->SetDiplomacy(b, c.after, false);
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      EXPECT_EQ(x->GetDiplomacy(y), c.after);
      EXPECT_EQ(x->GetPlayerDiplomacy(y)->openBorders, c.bordersAfter);
      EXPECT_EQ(x->isAtWar, c.atWar);
    }
    EXPECT_EQ(static_cast<int>(scope.rulesHooks.diplomacySent.size()), c.sends);
    // A change that came from another device is never sent back.
    a->SetDiplomacy(b, D::Friend, true);
    // The relation does change here, and from the other player's side, yet the number of sends
    // must remain what it was after the first change.
    b->SetDiplomacy(a, D::None, true);
    EXPECT_EQ(static_cast<int>(scope.rulesHooks.diplomacySent.size()), c.sends);
  }
}

// The relation is Unknown before and after, so nothing changes, but the meeting must still be
// reported. The call is made on the other player, while the hook gets the user first.
TEST_F(rules, MeetingTheUserAddsHimEvenWithoutChange) {
  DiplomacyScope scope;
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  Player* other = MakePlayer();
  Relation(user, other, D::Unknown);
  other->SetDiplomacy(user, D::Unknown, false);
  ASSERT_EQ(scope.rulesHooks.met.size(), 1u);
  EXPECT_EQ(scope.rulesHooks.met[0], std::make_pair(user, other));
  EXPECT_EQ(user->GetDiplomacy(other), D::Unknown);
}

// Player a is allied with third and trades with both b and third. Declaring war on b must pull
// third in and end the routes ab and ba, while the route to the ally goes on.
TEST_F(rules, WarDragsAlliesAndEndsOnlyTheTwoPlayersRoutes) {
  Grid({"......", "......"});
  DiplomacyScope scope;
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Player* third = MakePlayer();
  Player* loner = MakePlayer();
  Relation(a, third, D::Ally);
  Relation(a, b, D::Friend, true);
  City* ca = MakeCity(a, 0, 0, 3, 0);
  City* cb = MakeCity(b, 3, 0, 3, 0);
  City* ct = MakeCity(third, 5, 0, 3, 0);
  auto ab = Route(ca, cb, 5);
  auto ba = Route(cb, ca, 5);
  auto at = Route(ca, ct, 5);
  // Food set on the origin's end is received by the destination: ab runs from ca to cb, so cb
  // shows 2 food once the route is added. The war has to take that income back as well as the
  // route.
  ab->fromCity.food = 2;
  ba->toCity.gold = 1;
  for (const auto& r : {ab, ba, at}) WorldTrade::AddCommercialExchange(r, false);
  ASSERT_EQ(cb->foodComm, 2);

  a->SetDiplomacy(b, D::War, false);
  EXPECT_EQ(third->GetDiplomacy(b), D::War);
  // Only the route to third is left in the world's list and in ca's own list. Both are checked
  // because a route is entered in each of them.
  EXPECT_EQ(world.allCommExchanges, std::vector<CommercialExchange*>{at.get()});
  EXPECT_EQ(ca->commExchanges, std::vector<CommercialExchange*>{at.get()});
  EXPECT_TRUE(cb->commExchanges.empty());
  EXPECT_EQ(cb->foodComm, 0);
  EXPECT_EQ(cb->goldComm, 0);

  // Nobody is allied with the loner's enemy: nobody follows.
  loner->SetDiplomacy(b, D::War, false);
  // a and third are at war with b rather than allied with it, so neither takes b's side against
  // the loner.
  EXPECT_EQ(a->GetDiplomacy(loner), D::None);
  EXPECT_EQ(third->GetDiplomacy(loner), D::None);
  // The lists hold raw pointers and the local shared_ptr ends with this test, so the surviving
  // route must be taken out first.
  WorldTrade::RemoveCommercialExchange(at.get(), false);
}

// Items are added one at a time and the running total is checked after each: 1 empty, 91 with the
// technology, 105 with the unit, 133 with the city, 153 with the gold. Adding the same item twice
// must return false and leave the total alone.
TEST_F(rules, PropositionValueGrowsWithEachItem) {
  Grid({"....", "...."});
  AddTech(TechnologyTypeEnum::Pottery, 90, TechnologyCategoryEnum::Health);
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 6, 2, 10);
  Player* p = MakePlayer();
  City* city = MakeCity(p, 1, 1, 4, 0);
  city->defense(3);
  Unit* unit = MakeUnit(p, warrior, 0, 0);
  // Ranged attack counts along with attack: 6 + 1 gives the 7 used in the unit's value here and
  // again in the answer's weighing below.
  unit->rangedAttack = 1;

  DiplomacyProposition side;
  side.player = p;
  EXPECT_EQ(side.point, 1);
  EXPECT_FALSE(side.IsOfferingSomething());

  p->searchPointPerTurn = 0;  // no research: the full cost
  EXPECT_TRUE(side.AddTechnology(TechnologyTypeEnum::Pottery));
  EXPECT_EQ(side.point, 91);
  EXPECT_FALSE(side.AddTechnology(TechnologyTypeEnum::Pottery));
  EXPECT_EQ(side.point, 91);
  EXPECT_TRUE(side.AddUnit(unit));
  EXPECT_FALSE(side.AddUnit(unit));
  EXPECT_EQ(side.point, 91 + 2 * 7);
  EXPECT_TRUE(side.AddCity(city));
  EXPECT_FALSE(side.AddCity(city));
  EXPECT_EQ(side.point, 105 + 4 * 7);
  side.SetGold(30);
  // Setting gold replaces the earlier amount instead of adding to it, so the total rises by 20 and
  // not by 50.
  side.SetGold(20);
  EXPECT_EQ(side.point, 133 + 20);
  EXPECT_TRUE(side.IsOfferingSomething());

  // The answer weighs the same items differently: cities and units far more.
  p->searchPointPerTurn = 20;
  // The sum is 1 + 412 + 140 + 4 + 20 = 577, against 153 points for the same side. With 20
  // research points a turn the technology counts as 90 / 20, which integer division cuts to 4.
  EXPECT_EQ(GeneratePointsFromProposition(side), 1 + (400 + 12) + 20 * 7 + 90 / 20 + 20);

  // Fills the fields the steps above left empty, so that ClearProposition has something to reset
  // in each of them. The side's own player serves as war target because only a non-null pointer is
  // needed.
  side.treaty = D::Friend;
  side.openBorders = true;
  side.declareWarOnPlayer = p;
  side.resources.push_back(ResourceTypeEnum::Iron);
  side.ClearProposition();
  EXPECT_EQ(side.point, 1);
  EXPECT_EQ(side.gold, 0);
  EXPECT_FALSE(side.treaty.has_value());
  EXPECT_FALSE(side.openBorders);
  EXPECT_EQ(side.declareWarOnPlayer, nullptr);
  EXPECT_FALSE(side.IsOfferingSomething());

  // Open borders, a treaty, resources or a war request are not an offer.
  side.openBorders = true;
  side.treaty = D::Ally;
  side.resources.push_back(ResourceTypeEnum::Iron);
  side.declareWarOnPlayer = p;
  EXPECT_FALSE(side.IsOfferingSomething());
}

// One agreement carries gold, technologies, a city, units, a treaty, open borders and a war
// declaration, so the handover is checked in both directions at once. Here the receiver b is the
// user and the proposer a is a computer.
TEST_F(rules, AcceptedPropositionHandsItemsOverBothWays) {
  Grid({"......", "......", "......"});
  DiplomacyScope scope;
  VisibilityHooks scene;
  world.SetSceneHooks(&scene);
  auto none = data.GetTechnologyType(TechnologyTypeEnum::None);
  auto pottery = AddTech(TechnologyTypeEnum::Pottery, 40, TechnologyCategoryEnum::Health);
  auto writing = AddTech(TechnologyTypeEnum::Writing, 40, TechnologyCategoryEnum::Search);
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 6, 2, 10);
  auto worker = AddUnitType(UnitTypeEnum::Worker, 0, 1, 10);

  Player* a = MakePlayer();
  Player* b = MakePlayer(PlayerControlEnum::Human, true);
  Player* enemy = MakePlayer();
  Relation(a, b, D::None);
  a->gold = 100;
  b->gold = 50;
  GiveTechs(a, {pottery});
  GiveTechs(b, {writing});
  // The user is researching the very technology he is about to be given. The gift must end that
  // research and drop the 12 points gathered, or he would go on paying for something he knows.
  b->currentSearch = pottery;
  b->searchPoint = 12;
  City* given = MakeCity(a, 1, 1, 2, 1);
  City* aimed = MakeCity(b, 4, 1, 2, 0);
  Unit* soldier = MakeUnit(a, warrior, 0, 0);
  soldier->distanceVisibility = 2;
  soldier->currentAction(UnitActionEnum::Move);
  soldier->targetPosition = HexPoint(5, 2);
  // The soldier is on its way to one of b's cities when b receives it. Unless its orders are
  // cleared, the user would own a unit marching on his own city.
  soldier->targetCity = aimed;
  Unit* improving = MakeUnit(b, worker, 5, 2);
  improving->currentAction(UnitActionEnum::Improve);
  // Two plans of a, one aimed at b's city and one without a target city. Friendship with b must
  // cancel the first and leave the second.
  auto plan = std::make_shared<Tactical>();
  plan->targetCity = aimed;
  auto elsewhere = std::make_shared<Tactical>();
  a->tacticals = {plan, elsewhere};

  PlayersDiplomacyProposition prop = MakeProposition(a, b);
  prop.player1->gold = 30;
  prop.player1->AddTechnology(TechnologyTypeEnum::Pottery);
  prop.player1->AddCity(given);
  prop.player1->AddUnit(soldier);
  prop.player1->treaty = D::Friend;
  prop.player1->openBorders = true;
  // The war is on a's side of the proposition, so a is the one who declares it.
  prop.player1->declareWarOnPlayer = enemy;
  prop.player2->gold = 10;
  prop.player2->AddTechnology(TechnologyTypeEnum::Writing);
  prop.player2->AddUnit(improving);

  // The answer names no relation of its own, so the proposed treaty, Friend, takes effect.
  WorldDiplomacy::AcceptDiplomacyProposition(prop, {"Accepted", true, std::nullopt});

  // Both sides' gold moves: a ends with 80 and b with 70, and the sum of 150 is kept.
  EXPECT_EQ(a->gold, 100 - 30 + 10);
  EXPECT_EQ(b->gold, 50 + 30 - 10);
  EXPECT_TRUE(b->KnowsTechnology(TechnologyTypeEnum::Pottery));
  EXPECT_TRUE(a->KnowsTechnology(TechnologyTypeEnum::Writing));
  // No research is represented by the data's None entry, not by a null pointer.
  EXPECT_EQ(b->currentSearch, none);  // the research it was given is over
  EXPECT_EQ(b->searchPoint, 0);
  EXPECT_EQ(given->owner, b);
  EXPECT_EQ(soldier->owner, b);
  EXPECT_EQ(improving->owner, a);
  // The user's new unit waits for orders and shows the map around it.
  EXPECT_EQ(soldier->currentAction(), UnitActionEnum::None);
  EXPECT_EQ(soldier->targetCity, nullptr);
  EXPECT_FALSE(soldier->targetPosition.has_value());
  // This unit went from the user to a computer player, and there it keeps the order it had.
  EXPECT_EQ(improving->currentAction(), UnitActionEnum::Improve);
  // The reveal is centred on the soldier's cell (0, 0) and uses its own sight distance of 2.
  EXPECT_NE(std::find(scene.revealed.begin(), scene.revealed.end(), std::make_pair(HexPoint(0, 0), 2)),
            scene.revealed.end());
  for (HexData* h : given->ownedTerrains)
    EXPECT_NE(std::find(scene.revealed.begin(), scene.revealed.end(), std::make_pair(h->worldPosition, 0)),
              scene.revealed.end());

  EXPECT_EQ(a->GetDiplomacy(b), D::Friend);
  EXPECT_EQ(b->GetDiplomacy(a), D::Friend);
  EXPECT_TRUE(a->GetPlayerDiplomacy(b)->openBorders);
  EXPECT_TRUE(b->GetPlayerDiplomacy(a)->openBorders);
  EXPECT_EQ(scope.diplomacyHooks.cancelled, std::vector<Tactical*>{plan.get()});
  EXPECT_EQ(a->GetDiplomacy(enemy), D::War);
  // b is now only a friend of a, not an ally, so a's new war does not draw it in.
  EXPECT_EQ(b->GetDiplomacy(enemy), D::None);
}

// Records what the scene is asked to show to whom in a network party.
struct PartyVisibilityHooks : VisibilityHooks {
  // Keeps the cell and the player it is marked for; the flag and the radius are dropped, as the
  // test compares only who sees what.
  std::vector<std::pair<HexPoint, Player*>> seen;
  void SetMapVisibilityForParty(int x, int y, bool, int, Player* p) override {
    seen.emplace_back(HexPoint(x, y), p);
  }
};

// Here the proposer receives the unit, the reverse of the soldier in the previous test. Orders are
// cleared and the map is revealed only if the new owner is the user, whereas the marking for the
// network party happens in both cases.
TEST_F(rules, UnitsReceivedByTheUserWaitForOrdersWhicheverSideProposed) {
  Grid({"......", "......"});
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 6, 2, 10);
  struct Case {
    const char* name;
    bool userProposes;  // else neither side is the user
    bool ordersCleared;
  };
  const Case cases[] = {{"the user proposed", true, true}, {"two computers", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    // The first case makes its player the user. Without this reset the second case, which is
    // between two computers, would still find a user from the pass before.
    Session().userPlayer = nullptr;
    DiplomacyScope scope;
    Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
    PartyVisibilityHooks scene;
    world.SetSceneHooks(&scene);
    Player* a = MakePlayer(c.userProposes ? PlayerControlEnum::Human : PlayerControlEnum::IA, c.userProposes);
    Player* b = MakePlayer();
    Unit* unit = MakeUnit(b, warrior, 3, 1);
    unit->currentAction(UnitActionEnum::Attack);
    PlayersDiplomacyProposition prop = MakeProposition(a, b);
    // The unit stands on player2's side, so it passes from b to a, the one who made the proposal.
    prop.player2->AddUnit(unit);
    WorldDiplomacy::AcceptDiplomacyProposition(prop, {"Accepted", true, std::nullopt});
    EXPECT_EQ(unit->owner, a);
    EXPECT_EQ(unit->currentAction(), c.ordersCleared ? UnitActionEnum::None : UnitActionEnum::Attack);
    // The user's own map is revealed exactly when the orders were cleared, so both effects hang on
    // the same condition.
    EXPECT_EQ(scene.revealed.empty(), !c.ordersCleared);
    // The other devices mark the cells around the unit seen by its new owner.
    EXPECT_EQ(scene.seen, (std::vector<std::pair<HexPoint, Player*>>{{HexPoint(3, 1), a}}));
    // The scene object ends with this pass of the loop, so the world must let go of its pointer
    // before then.
    world.SetSceneHooks(nullptr);
  }
}

// The proposal offers friendship and open borders, but the agreement ends in war. The steps that
// belong to a friendly outcome must then be left out: borders stay closed and a's plan against b's
// city survives.
TEST_F(rules, AgreementEndingAtWarKeepsBordersAndPlans) {
  DiplomacyScope scope;
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Relation(a, b, D::None);
  Grid({"...."});
  City* target = MakeCity(b, 1, 0, 1, 0);
  auto plan = std::make_shared<Tactical>();
  // The same kind of plan is cancelled when the agreement ends in friendship, so it shows that the
  // final relation decides, not the proposed treaty.
  plan->targetCity = target;
  a->tacticals = {plan};
  PlayersDiplomacyProposition prop = MakeProposition(a, b);
  prop.player1->treaty = D::Friend;
  prop.player1->openBorders = true;
  // The answer's relation holds over the proposed treaty.
  WorldDiplomacy::AcceptDiplomacyProposition(prop, {"", true, D::War});
  EXPECT_EQ(a->GetDiplomacy(b), D::War);
  EXPECT_FALSE(a->GetPlayerDiplomacy(b)->openBorders);
  EXPECT_FALSE(b->GetPlayerDiplomacy(a)->openBorders);
  EXPECT_TRUE(scope.diplomacyHooks.cancelled.empty());
}

// The receiving computer weighs what it gives against what it gets, in points that start at 1 for
// each side. The relation then sets how high a draw it needs, and the draws sit just on either
// side of each limit.
TEST_F(rules, ComputerAnswersByRelationAndValue) {
  struct Case {
    const char* name;
    D relation;
    // Empty means that no treaty is named. An accepted proposal then leads to Friend, except
    // between allies, who remain allies.
    std::optional<D> treaty;
    int offered;  // gold of the proposer's side
    int asked;    // gold asked of the computer
    // An empty list means the answer falls without chance. With 21 given for 11, v is about 1.909,
    // so the limits are 66.8 for a friend, 38.2 for an ally and 95.5 without a relation. An ally
    // thus accepts the same poor deal most easily, and a player with no relation least easily.
    // When the computer gains, the draw must exceed k: 51 passes and 50 fails.
    std::vector<int> draws;
    bool accepted;
    // The relation that follows from the answer, left empty on a refusal so that nothing is
    // changed.
    std::optional<D> result;
  };
  // Asking 20 for 10: give 21, get 11, v = 21/11.
  // Asking 49 for 99: give 50, get 100, k = 50.
  const Case cases[] = {
      {"nothing asked, none", D::None, {}, 0, 0, {}, true, D::Friend},
      {"nothing asked, unknown, alliance offered", D::Unknown, D::Ally, 0, 0, {}, true, D::Ally},
      {"nothing asked, friend", D::Friend, {}, 0, 0, {}, true, D::Friend},
      {"nothing asked, ally", D::Ally, {}, 0, 0, {}, true, D::Ally},
      {"war proposed", D::Friend, D::War, 10, 20, {}, true, D::War},
      {"gives more while at war", D::War, D::Friend, 10, 20, {}, false, {}},
      {"friend, draw above v*35", D::Friend, {}, 10, 20, {67}, true, D::Friend},
      {"friend, draw at v*35", D::Friend, {}, 10, 20, {66}, false, {}},
      {"ally, draw above v*20", D::Ally, {}, 10, 20, {39}, true, D::Ally},
      {"ally, draw below v*20", D::Ally, {}, 10, 20, {38}, false, {}},
      {"none, draw above v*50", D::None, {}, 10, 20, {96}, true, D::Friend},
      {"none, draw below v*50", D::None, {}, 10, 20, {95}, false, {}},
      {"gets more, draw above k", D::None, {}, 99, 49, {51}, true, D::Friend},
      {"gets more, draw at k", D::Friend, {}, 99, 49, {50}, false, {}},
      {"gets more as ally", D::Ally, D::Ally, 99, 49, {51}, true, D::Ally},
      {"gets more, alliance offered", D::Friend, D::Ally, 99, 49, {90}, true, D::Ally},
      {"peace offered with a bare none treaty", D::War, D::None, 0, 0, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    Player* computer = MakePlayer();
    Player* proposer = MakePlayer();
    Relation(computer, proposer, c.relation);
    PlayersDiplomacyProposition prop = MakeProposition(proposer, computer);
    prop.player1->treaty = c.treaty;
    prop.player1->SetGold(c.offered);
    prop.player2->SetGold(c.asked);
    ScriptedRandom draws;
    for (int d : c.draws) draws.PushInt(d);
    ScopedRandomSource scoped(draws);
    // The proposition is not only read: a declaration of war empties it, as checked below.
    const DiplomacyPropositionResult r = ReceiveDiplomacyProposition(*computer, prop);
    EXPECT_EQ(r.result, c.accepted);
    EXPECT_EQ(r.diplomacyResult, c.result);
    EXPECT_TRUE(draws.Exhausted());
    // War comes back as accepted but carries no message, and the gold on both sides is wiped so
    // that the declaration hands nothing over. An empty treaty compares unequal to War and takes
    // the other branch.
    if (c.treaty == D::War) {
      EXPECT_EQ(r.message, "");
      EXPECT_EQ(prop.player1->gold, 0);
      EXPECT_EQ(prop.player2->gold, 0);
    } else {
      EXPECT_EQ(r.message, c.accepted ? "Accepted" : "Rejected");
    }
  }
}

// With no units or cities, power here equals the number of technologies. The stronger computer
// needs a draw above 83.33 to make peace, the weaker one just above 16.67, so the side that is
// winning is much harder to talk out of the war.
TEST_F(rules, ComputerAtWarWeighsPeaceByPower) {
  auto t1 = AddTech(TechnologyTypeEnum::Pottery, 10, TechnologyCategoryEnum::Health);
  auto t2 = AddTech(TechnologyTypeEnum::Writing, 10, TechnologyCategoryEnum::Health);
  auto t3 = AddTech(TechnologyTypeEnum::Mining, 10, TechnologyCategoryEnum::Health);
  struct Case {
    int computerTechs, proposerTechs;
    float draw;
    bool accepted;
  };
  // Power 3 against 1: t = 100 - 50/3; power 1 against 3: t = 50/3.
  const Case cases[] = {{3, 1, 83.4f, true}, {3, 1, 83.3f, false}, {1, 3, 16.7f, true}, {1, 3, 16.6f, false}};
  for (const Case& c : cases) {
    Session().players.clear();
    Player* computer = MakePlayer();
    Player* proposer = MakePlayer();
    Relation(computer, proposer, D::War);
    const std::shared_ptr<TechnologyType> techs[] = {t1, t2, t3};
    for (int i = 0; i < c.computerTechs; ++i) computer->technologies.push_back(techs[i]);
    for (int i = 0; i < c.proposerTechs; ++i) proposer->technologies.push_back(techs[i]);
    PlayersDiplomacyProposition prop = MakeProposition(proposer, computer);
    // The draw is a fraction here, hence the second list of the script; the first, for integers,
    // stays empty.
    ScriptedRandom draws({}, {c.draw});
    ScopedRandomSource scoped(draws);
    const auto r = ReceiveDiplomacyProposition(*computer, prop);
    EXPECT_EQ(r.result, c.accepted) << c.draw;
    if (c.accepted) {
      // Peace without a treaty leads to None, not to friendship.
      EXPECT_EQ(r.diplomacyResult, D::None);
    }
  }

  // Open borders asked of a computer under half the proposer's power: refused at once.
  Session().players.clear();
  Player* computer = MakePlayer();
  Player* proposer = MakePlayer();
  // Power 1 against 3 is below the half, 1.5. The empty script stands for the rule that this
  // refusal comes before any draw.
  computer->technologies = {t1};
  proposer->technologies = {t1, t2, t3};
  PlayersDiplomacyProposition prop = MakeProposition(proposer, computer);
  prop.player1->openBorders = true;
  ScriptedRandom none;
  ScopedRandomSource scoped(none);
  EXPECT_FALSE(ReceiveDiplomacyProposition(*computer, prop).result);
}

// Both the number of cities asked for and their rank by size count. Of three cities either of the
// two smaller may go but not the largest; two may go out of five but not out of four.
TEST_F(rules, ComputerGivesOnlyItsSmallestCities) {
  Grid({"........", "........"});
  struct Case {
    const char* name;
    int owned;
    std::vector<int> askedIndex;  // into the cities, sizes 1, 2, 3, ...
    bool accepted;
  };
  const Case cases[] = {
      {"one of two", 2, {0}, false},
      {"smallest of three", 3, {0}, true},
      {"second smallest of three", 3, {1}, true},
      {"largest of three", 3, {2}, false},
      {"two of four", 4, {0, 1}, false},
      {"two of five", 5, {0, 2}, true},
      {"three of seven", 7, {0, 1, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    Player* computer = MakePlayer();
    Player* proposer = MakePlayer();
    std::vector<City*> cities;
    // City i has size i + 1, so an index in askedIndex is also the city's rank from the smallest
    // up.
    for (int i = 0; i < c.owned; ++i) cities.push_back(MakeCity(computer, i, 0, i + 1, 0));
    PlayersDiplomacyProposition prop = MakeProposition(proposer, computer);
    for (int i : c.askedIndex) prop.player2->AddCity(cities[static_cast<size_t>(i)]);
    // The huge payment takes value out of the question, so a refusal can only come from the rule
    // about cities.
    prop.player1->SetGold(100000);  // pays far more than the cities are worth
    // The high draw is on offer if the answer needs one. Whether it was used is not checked, so a
    // case may be decided before it.
    ScriptedRandom draws({99});
    ScopedRandomSource scoped(draws);
    EXPECT_EQ(ReceiveDiplomacyProposition(*computer, prop).result, c.accepted);
  }
}

// Three conditions are tried in turn: the computer's relation to the target, the armies, and the
// payment. Each refused case breaks one of them and keeps the others favourable.
TEST_F(rules, ComputerJoinsAWarOnlyWhenStrongEnoughAndPaid) {
  Grid({"........"});
  auto soldier = AddUnitType(UnitTypeEnum::Warrior, 4, 1, 10);
  struct Case {
    const char* name;
    // In the first two cases five soldiers face one and 500 gold is paid, so only the relation to
    // the target can cause the refusal.
    D towardTarget;
    // Strength is soldiers times 4. Three against four gives 12 against 0.75 * 16 = 12, which is
    // just enough. One soldier gives 4 and fails, but with the proposer's three added it makes 16.
    int computerArmy, proposerArmy, targetArmy;  // in soldiers of attack 4
    // The proposer's army counts only if it is already fighting the target; the last two cases
    // differ in nothing else.
    bool proposerAtWarWithTarget;
    // With equal armies 500 gold is accepted and 49 is not, so being strong enough does not do
    // away with the price.
    int offered;
    bool accepted;
  };
  const Case cases[] = {
      {"never met the target", D::Unknown, 5, 0, 1, false, 500, false},
      {"allied with the target", D::Ally, 5, 0, 1, false, 500, false},
      {"strong enough and paid", D::None, 3, 0, 4, false, 500, true},  // 12 >= trunc(0.75 * 16)
      {"strong enough, paid too little", D::None, 3, 0, 4, false, 49, false},
      {"too weak alone, no shared war", D::None, 1, 3, 4, false, 500, false},
      {"too weak alone, proposer already fights", D::None, 1, 3, 4, true, 500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    Player* computer = MakePlayer();
    Player* proposer = MakePlayer();
    Player* target = MakePlayer();
    Relation(computer, target, c.towardTarget);
    if (c.proposerAtWarWithTarget) Relation(proposer, target, D::War);
    for (int i = 0; i < c.computerArmy; ++i) MakeUnit(computer, soldier, 0, 0);
    for (int i = 0; i < c.proposerArmy; ++i) MakeUnit(proposer, soldier, 1, 0);
    for (int i = 0; i < c.targetArmy; ++i) MakeUnit(target, soldier, 2, 0);
    PlayersDiplomacyProposition prop = MakeProposition(proposer, computer);
    prop.player1->SetGold(c.offered);
    // The request goes on player2's side, because it is the receiving computer that would have to
    // declare the war.
    prop.player2->declareWarOnPlayer = target;
    ScriptedRandom draws({99});
    ScopedRandomSource scoped(draws);
    EXPECT_EQ(ReceiveDiplomacyProposition(*computer, prop).result, c.accepted);
  }
}

TEST_F(rules, ComputerProposesNothingBeforeTenTurnsOrOnALowDraw) {
  Player* c = MakePlayer();
  Player* x = MakePlayer();
  Session().turnNumber = 30;
  // Turn 30 less turn 21 is nine turns, one short of the ten that must pass between two
  // approaches.
  c->GetPlayerDiplomacy(x)->lastCommunication = 21;
  ScriptedRandom none;  // no draw may happen inside the gate
  {
    ScopedRandomSource scoped(none);
    EXPECT_EQ(DiplomacyAnalyse(*c, *x), nullptr);
  }
  // Now exactly ten turns have passed, so the waiting time is met and the first draw decides. 89
  // is too low, and Exhausted shows that the draw was really made.
  c->GetPlayerDiplomacy(x)->lastCommunication = 20;
  ScriptedRandom low({89});
  ScopedRandomSource scoped(low);
  EXPECT_EQ(DiplomacyAnalyse(*c, *x), nullptr);
  EXPECT_TRUE(low.Exhausted());
}

// The computer passes the gate with 95 and draws 10 for open borders, which is too low. With
// nothing to take from a player without gold or technologies and nothing to offer him, no
// proposition is built at all.
TEST_F(rules, ComputerAgainstAPowerlessPlayerAsksNothing) {
  auto t = AddTech(TechnologyTypeEnum::Pottery, 10, TechnologyCategoryEnum::Health);
  Player* c = MakePlayer();
  Player* x = MakePlayer();  // power 0: the ratio is past every threshold
  c->technologies = {t};
  Session().turnNumber = 20;
  ScriptedRandom draws({95, 10});
  ScopedRandomSource scoped(draws);
  EXPECT_EQ(DiplomacyAnalyse(*c, *x), nullptr);
  EXPECT_TRUE(draws.Exhausted());
}

// Each player knows one technology that the other lacks, so power is 1 against 1 and the exchange
// asks for one and offers the other.
TEST_F(rules, ComputerOfEqualPowerProposesAnExchange) {
  auto pottery = AddTech(TechnologyTypeEnum::Pottery, 60, TechnologyCategoryEnum::Health);
  auto writing = AddTech(TechnologyTypeEnum::Writing, 50, TechnologyCategoryEnum::Search);
  Player* c = MakePlayer();
  Player* x = MakePlayer();
  c->technologies = {pottery};
  x->technologies = {writing};
  x->gold = 100;
  // Research makes a technology cheaper in points: x's side counts Writing as 50 / 5 = 10, while
  // c, without research, has Pottery counted at its full 60.
  x->searchPointPerTurn = 5;
  Session().turnNumber = 20;
  // gate, open borders, the gold divisor
  ScriptedRandom draws({95, 80, 10});
  ScopedRandomSource scoped(draws);
  auto n = DiplomacyAnalyse(*c, *x);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(draws.Exhausted());
  EXPECT_EQ(n->player1->player, c);
  EXPECT_EQ(n->player2->player, x);
  EXPECT_TRUE(n->player1->openBorders);
  EXPECT_EQ(n->player1->treaty, D::Friend);
  EXPECT_EQ(n->player1->technologies, std::vector<TechnologyTypeEnum>{TechnologyTypeEnum::Pottery});
  EXPECT_EQ(n->player2->technologies, std::vector<TechnologyTypeEnum>{TechnologyTypeEnum::Writing});
  // The last draw divides the other player's gold: 100 / 10 = 10 is asked for.
  EXPECT_EQ(n->player2->gold, 10);
  // 1 + 10 gold + 10 for Writing makes 21, against 61 on the computer's side.
  EXPECT_EQ(n->player2->point, 1 + 10 + 50 / 5);
  EXPECT_EQ(n->player1->point, 1 + 60);
}

// A computer that is losing a war offers gold and technology for friendship and also asks for help
// against another enemy. If its last offer was refused, it builds on that offer instead of
// starting afresh.
TEST_F(rules, WeakerComputerAtWarBuysPeaceAndAsksForHelp) {
  auto pottery = AddTech(TechnologyTypeEnum::Pottery, 60, TechnologyCategoryEnum::Health);
  auto writing = AddTech(TechnologyTypeEnum::Writing, 50, TechnologyCategoryEnum::Search);
  auto mining = AddTech(TechnologyTypeEnum::Mining, 50, TechnologyCategoryEnum::Search);
  auto archery = AddTech(TechnologyTypeEnum::Archery, 50, TechnologyCategoryEnum::Army);
  auto sailing = AddTech(TechnologyTypeEnum::Sailing, 50, TechnologyCategoryEnum::Army);
  auto calendar = AddTech(TechnologyTypeEnum::Calendar, 50, TechnologyCategoryEnum::Army);
  struct Case {
    const char* name;
    bool previousRejected;
    // Draws of 4 and 2 raise the gold: 0 + 4 = 4 on a first offer, 3 + 2 = 5 after the refused 3.
    // The 60 lets the war request through, and 0 picks its target.
    std::vector<int> draws;
    int gold;
    std::vector<TechnologyTypeEnum> techs;
  };
  const Case cases[] = {
      // gate, the gold raise, the war request, its target
      {"first offer", false, {95, 4, 60, 0}, 4, {TechnologyTypeEnum::Pottery}},
      // a rejected offer of 3 gold and Mining: raised from 3, Mining again plus a first technology
      {"after a refusal", true, {95, 2, 60, 0}, 5, {TechnologyTypeEnum::Mining, TechnologyTypeEnum::Pottery}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Session().players.clear();
    Player* c = MakePlayer();
    Player* x = MakePlayer();
    Player* y = MakePlayer();
    Relation(c, x, D::War);
    // y is c's second enemy and has no war with x, which makes it the one player x can be asked to
    // fight.
    Relation(c, y, D::War);
    c->technologies = {pottery, mining};
    x->technologies = {writing, archery, sailing, calendar};  // power 4 against 2
    c->gold = 50;
    Session().turnNumber = 40;
    PlayerDiplomacy* d = c->GetPlayerDiplomacy(x);
    if (k.previousRejected) {
      auto prev = std::make_shared<PlayersDiplomacyProposition>(MakeProposition(c, x));
      prev->player1->gold = 3;
      prev->player1->technologies = {TechnologyTypeEnum::Mining};
      // Both the old proposition and its refusal are stored, since the analysis needs the offer to
      // raise and the knowledge that it failed.
      d->lastProposition = prev;
      d->lastPropositionResult = {"Rejected", false, std::nullopt};
    }
    auto n = AnalyseWithDraws(*c, *x, k.draws);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->player1->gold, k.gold);
    EXPECT_EQ(n->player1->technologies, k.techs);
    EXPECT_EQ(n->player1->treaty, D::Friend);
    EXPECT_TRUE(n->player1->units.empty());
    EXPECT_EQ(n->player2->declareWarOnPlayer, y);
  }
}

// The computer's power lies in soldiers of attack 4, while the other player's comes mainly from
// technologies. Being well ahead, it asks for gold and technologies and gives nothing but
// friendship.
TEST_F(rules, StrongerComputerDemandsTribute) {
  Grid({"........"});
  auto soldier = AddUnitType(UnitTypeEnum::Warrior, 4, 1, 10);
  auto t1 = AddTech(TechnologyTypeEnum::Pottery, 10, TechnologyCategoryEnum::Health);
  auto t2 = AddTech(TechnologyTypeEnum::Writing, 10, TechnologyCategoryEnum::Health);
  auto t3 = AddTech(TechnologyTypeEnum::Mining, 10, TechnologyCategoryEnum::Health);
  using T = TechnologyTypeEnum;
  struct Case {
    const char* name;
    int computerSoldiers, otherSoldiers;
    std::vector<std::shared_ptr<TechnologyType>> otherTechs;
    // The gold divisor 3 turns 90 gold into a demand for 30. Each technology draw is an index into
    // those still left: with three known, 1 takes Writing, and 1 again then takes Mining from
    // Pottery and Mining.
    std::vector<int> draws;  // gate, open borders, gold divisor, technologies
    std::vector<T> asked;
  };
  const Case cases[] = {
      // power 8 against 3; an unarmed player gives two technologies
      {"two technologies", 2, 0, {t1, t2, t3}, {95, 10, 3, 1, 1}, {T::Writing, T::Mining}},
      // power 12 against 5; an army a tenth as strong gives only one
      {"one technology", 3, 1, {t1}, {95, 10, 3, 0}, {T::Pottery}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Session().players.clear();
    Player* c = MakePlayer();
    Player* x = MakePlayer();
    for (int i = 0; i < k.computerSoldiers; ++i) MakeUnit(c, soldier, 0, 0);
    for (int i = 0; i < k.otherSoldiers; ++i) MakeUnit(x, soldier, 5, 0);
    x->technologies = k.otherTechs;
    x->gold = 90;
    Session().turnNumber = 20;
    auto n = AnalyseWithDraws(*c, *x, k.draws);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->player2->gold, 30);
    EXPECT_EQ(n->player2->technologies, k.asked);
    EXPECT_FALSE(n->player1->IsOfferingSomething());
    // The second draw, 10, is too low for open borders, unlike the 80 in the test of equal powers.
    EXPECT_FALSE(n->player1->openBorders);
    EXPECT_EQ(n->player1->treaty, D::Friend);
  }
}

// The giant's attack of 5000 puts the computer hopelessly behind, so it gives up units and a city
// to get out of the war. The treaty is still Friend, and nothing is asked in return.
TEST_F(rules, MuchWeakerComputerAtWarOffersUnitsAndItsSmallestCity) {
  Grid({"........", "........"});
  auto soldier = AddUnitType(UnitTypeEnum::Warrior, 4, 1, 10);
  auto giant = AddUnitType(UnitTypeEnum::Tank, 5000, 1, 10);
  struct Case {
    const char* name;
    bool smallestIsCapital;
    // The second draw is the number of units to give. With 1, a further draw of 1 picks the unit
    // at index 1; with 2 all units go, so no draw is needed to choose among them.
    std::vector<int> draws;  // gate, unit count, units
    std::vector<int> units;  // indices of the offered units
    // If the smallest city is the capital, no city is offered; the larger one does not take its
    // place.
    bool cityOffered;
  };
  const Case cases[] = {
      {"one drawn unit and the smallest city", false, {95, 1, 1}, {1}, true},
      {"all units, the capital kept", true, {95, 2}, {0, 1}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Session().players.clear();
    Player* c = MakePlayer();
    Player* x = MakePlayer();
    Relation(c, x, D::War);
    MakeCity(c, 0, 0, 3, 0);
    City* small = MakeCity(c, 4, 0, 1, 0);
    small->isCapital = k.smallestIsCapital;
    std::vector<Unit*> units = {MakeUnit(c, soldier, 0, 1), MakeUnit(c, soldier, 1, 1)};
    MakeUnit(x, giant, 7, 1);
    Session().turnNumber = 20;
    auto n = AnalyseWithDraws(*c, *x, k.draws);
    ASSERT_NE(n, nullptr);
    std::vector<Unit*> expected;
    for (int i : k.units) expected.push_back(units[static_cast<size_t>(i)]);
    EXPECT_EQ(n->player1->units, expected);
    EXPECT_EQ(n->player1->cities, k.cityOffered ? std::vector<City*>{small} : std::vector<City*>{});
    EXPECT_EQ(n->player1->treaty, D::Friend);
    EXPECT_FALSE(n->player2->IsOfferingSomething());
  }
}

// Opening, closing and refusing are run one after the other on the same scope, so the hook
// counters add up across the steps.
TEST_F(rules, DiplomacyScreenOpensUnlessWarIsForcedAndRefusesForComputers) {
  DiplomacyScope scope;
  Player* a = MakePlayer(PlayerControlEnum::Human, true);
  Player* b = MakePlayer();
  Session().gameState = Global::GameStateEnum::World;
  // While war is forced the call must do nothing: the panel stays closed and the game state
  // remains World.
  Session().hackWar = true;
  WorldDiplomacy::ShowDiplomacy(a, b);
  EXPECT_EQ(scope.diplomacyHooks.shown, 0);
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  Session().hackWar = false;
  WorldDiplomacy::ShowDiplomacy(a, b);
  EXPECT_EQ(scope.diplomacyHooks.shown, 1);
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::Diplomacy);
  WorldDiplomacy::HideDiplomacy();
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);

  PlayersDiplomacyProposition prop = MakeProposition(b, a);
  world.worldParam = std::make_unique<HexWorldParam>(false);
  // With only computer players in the world nobody can answer on a screen, so the incoming
  // proposition is refused at once.
  world.worldParam->onlyAI = true;
  WorldDiplomacy::ShowDiplomacy(prop);
  EXPECT_EQ(scope.diplomacyHooks.refused, 1);
  // The count includes the earlier HideDiplomacy call; the refusal adds the second.
  EXPECT_EQ(scope.diplomacyHooks.hidden, 2);
}

}  // namespace
}  // namespace rules_test
