// Changes of another player's cities and units, as a hostile or an honest device sends them: the
// receiving device takes only what the rules let the sender do.
#include <functional>

#include "NetPartyFixture.h"
#include "TurnFixture.h"
#include "model/GameData.h"
#include "net/GameObjectXml.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/SpyResult.h"
#include "rules/Unit.h"
#include "scene/UnitController.h"

namespace turn_test {

using namespace party_test;
namespace Utils = tarnwick::shared::net::Utils;

namespace {

// Bob (22) is the user; Ann (11) owns a city and a unit; Cy (33) plays on a third device.
struct Trust {
  StandInDevice d{PartyMode::Joined};
  Player* cy = d.AddPlayer("Cy", 33, PlayerControlEnum::Human);
  City* arles = d.Found(d.ann, {4, 4}, "Arles");
  Unit* guard = d.Place(d.ann, {8, 8});
  Unit* raider = d.Place(cy, {8, 7});
  Unit* siege = d.Place(cy, {5, 4});

  Trust() {
    arles->AddBuilding(std::make_shared<Building>(arles, GameData::instance->GetBuildingType(BuildingTypeEnum::Granary)));
    built = arles->buildings.size();
  }
  size_t built = 0;  // the palace and the granary
  // The record of the city or the unit as it would be after `change`; the object itself is
  // written with the change and put back as it was.
  std::string CityAfter(const std::function<void(City&)>& change, int32_t sender) {
    Player* owner = arles->owner;
    const std::string name = arles->name();
    const int hp = arles->hp();
    const auto buildings = arles->buildings;
    change(*arles);
    const std::string record = Utils::GenerateXMLFromCity(*arles);
    arles->owner = owner;
    arles->name(name);
    arles->hp(hp);
    arles->buildings = buildings;
    return "<S15 Sender=\"" + std::to_string(sender) + "\">" + record + "</S15>";
  }
  std::string UnitAfter(const std::function<void(Unit&)>& change, int32_t sender, bool lastOwner = false) {
    Player* owner = guard->owner;
    const int hp = guard->currentHitPoints();
    change(*guard);
    const std::string record = Utils::GenerateXMLFromUnit(*guard);
    guard->owner = owner;
    guard->currentHitPoints(hp);
    return std::string("<S16") + (lastOwner ? " LastOwner=\"11\"" : "") + " Sender=\"" + std::to_string(sender) +
           "\">" + record + "</S16>";
  }
  std::string Attack(const Unit& by, const std::string& target) {
    return "<S29><FromUnit><Id>" + std::to_string(by.id) + "</Id><Owner>33</Owner></FromUnit>" + target +
           "<Action>Attack</Action></S29>";
  }
  std::string AtCity() {
    return "<ToCity><Id>" + std::to_string(arles->id) + "</Id><Owner>11</Owner></ToCity>";
  }
  std::string AtGuard() {
    return "<ToUnit><Id>" + std::to_string(guard->id) + "</Id><Owner>11</Owner></ToUnit>";
  }
  std::string Sabotage(BuildingTypeEnum building, bool production, int total = 0) {
    SpyResult r;
    r.fromPlayer = cy;
    r.toPlayer = d.ann;
    r.city = arles;
    r.result = SpyResultEnum::CitySabotage;
    r.buildingType = building;
    if (production) {
      r.constructType = ConstructTypeEnum::Building;
      r.totalProduction = total;
    }
    return "<S44>" + r.ToXML() + "</S44>";
  }
  size_t Buildings() const { return arles->buildings.size(); }
};

}  // namespace

// Nothing Cy's device says about Ann's city or unit takes where none of his units has been.
TEST_F(turn, ForgedForeignUpdatesAreRefused) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  const auto library = GameData::instance->GetBuildingType(BuildingTypeEnum::Library);
  const int hp = t.guard->currentHitPoints();
  const std::vector<std::string> forged = {
      t.CityAfter([&](City& c) { c.owner = t.cy; }, 33),
      t.CityAfter([](City& c) { c.name("Cyville"); }, 33),
      t.CityAfter([&](City& c) { c.buildings.push_back(std::make_shared<Building>(&c, library)); }, 33),
      t.CityAfter([](City& c) { c.hp(0); }, 33),
      t.UnitAfter([&](Unit& u) { u.owner = t.cy; }, 33, true),
      t.UnitAfter([](Unit& u) { u.currentHitPoints(1); }, 33),
      // No sender named: nobody's change.
      "<S15>" + Utils::GenerateXMLFromCity(*t.arles) + "</S15>",
      // The spy result of a mission Cy has not got in the city.
      t.Sabotage(BuildingTypeEnum::Granary, false),
  };
  for (const std::string& message : forged) t.d.Hear(message);
  EXPECT_EQ(t.arles->owner, t.d.ann);
  EXPECT_EQ(t.arles->name(), "Arles");
  EXPECT_EQ(t.Buildings(), t.built);
  EXPECT_GT(t.arles->hp(), 0);
  EXPECT_EQ(t.guard->owner, t.d.ann);
  EXPECT_EQ(t.guard->currentHitPoints(), hp);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);

  // Ann's own device may change all of it.
  t.d.Hear(t.CityAfter([](City& c) { c.name("Arelate"); }, 11));
  EXPECT_EQ(t.arles->name(), "Arelate");
}

// The computer players' objects change only from the device that plays them: the creator's, who
// holds the party's first seat.
TEST_F(turn, ComputerPlayersObjectsChangeOnlyFromTheCreatorsDevice) {
  party_test::StandInDevice d(PartyMode::Joined);
  Player* ai = d.AddPlayer("AI", -1, PlayerControlEnum::IA);
  City* town = d.Found(ai, {6, 6}, "Town");
  ASSERT_TRUE(town);
  const std::string renamed = [&] {
    town->name("Renamed");
    const std::string record = tarnwick::shared::net::Utils::GenerateXMLFromCity(*town);
    town->name("Town");
    return record;
  }();
  d.Hear("<S15 Sender=\"22\">" + renamed + "</S15>");
  EXPECT_EQ(town->name(), "Town") << "Bob did not create the party";
  d.Hear("<S15 Sender=\"11\">" + renamed + "</S15>");
  EXPECT_EQ(town->name(), "Renamed") << "Ann, in the first seat, plays the computers";
}

// After a fight with Ann's city and unit, Cy's device brings their damage and the unit's capture,
// never a new name or building; his spies' sabotage takes a building or production, never gives.
TEST_F(turn, FoughtAndSpiedUpdatesTakeOnlyTheirLoss) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  const auto library = GameData::instance->GetBuildingType(BuildingTypeEnum::Library);
  const int cityHp = t.arles->hp();
  const int hp = t.guard->currentHitPoints();
  t.d.Hear(t.Attack(*t.siege, t.AtCity()));
  t.d.Hear(t.CityAfter(
      [&](City& c) {
        c.hp(cityHp - 2);
        c.name("Cyville");
        c.buildings.push_back(std::make_shared<Building>(&c, library));
      },
      33));
  EXPECT_EQ(t.arles->hp(), cityHp - 2);
  EXPECT_EQ(t.arles->name(), "Arles");
  EXPECT_EQ(t.Buildings(), t.built);
  EXPECT_EQ(t.arles->owner, t.d.ann);

  t.d.Hear(t.Attack(*t.raider, t.AtGuard()));
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.currentHitPoints(hp - 4); }, 33));
  EXPECT_EQ(t.guard->currentHitPoints(), hp - 4);
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.currentHitPoints(hp); }, 33));
  EXPECT_EQ(t.guard->currentHitPoints(), hp - 4) << "no healing of another's unit";
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.owner = t.cy; }, 33, true));
  EXPECT_EQ(t.guard->owner, t.cy);
  EXPECT_TRUE(InGame(t.guard));

  // The next player's turn: the fights are over.
  t.d.Hear("<S25><Player>11</Player></S25>");
  t.d.Hear(t.CityAfter([](City& c) { c.hp(0); }, 33));
  EXPECT_EQ(t.arles->hp(), cityHp - 2);

  // Cy's spies in the city, as his device placed them in his turn.
  t.d.Hear("<S25><Player>33</Player></S25>");
  t.d.Hear("<S43><CityOwner>11</CityOwner><City>" + std::to_string(t.arles->id) +
           "</City><SpiesOwner>33</SpiesOwner><NbSpies>1</NbSpies><Action>Sabotage</Action><NbTurns>2</NbTurns></S43>");
  t.arles->totalProduction = 40;
  t.d.Hear(t.Sabotage(BuildingTypeEnum::None, true, 90));
  EXPECT_EQ(t.arles->totalProduction, 40) << "a sabotage never adds production";
  t.d.Hear(t.Sabotage(BuildingTypeEnum::None, true, 15));
  EXPECT_EQ(t.arles->totalProduction, 15);
  t.d.Hear(t.Sabotage(BuildingTypeEnum::Granary, false));
  EXPECT_EQ(t.Buildings(), t.built - 1);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

// A capture after a fight hands over the unit or city where and as it stood: the captor's record
// neither moves it nor makes it stronger, richer or wider.
TEST_F(turn, CaptureTakesTheOwnerAlone) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  const HexPoint at = t.guard->position;
  const int attack = t.guard->attack, defense = t.guard->defense;
  t.d.Hear(t.Attack(*t.raider, t.AtGuard()));
  const std::string taken = t.UnitAfter(
      [&](Unit& u) {
        u.owner = t.cy;
        u.position = HexPoint(1, 1);
        u.attack = 99;
        u.defense = 99;
      },
      33, true);
  t.guard->position = at;
  t.guard->attack = attack;
  t.guard->defense = defense;
  t.d.Hear(taken);
  EXPECT_EQ(t.guard->owner, t.cy);
  EXPECT_EQ(t.guard->position, at);
  EXPECT_EQ(t.guard->attack, attack);
  EXPECT_EQ(t.guard->defense, defense);

  t.arles->totalProduction = 10;
  const auto land = t.arles->ownedTerrains;
  const int hpMax = t.arles->hpMax();
  t.d.Hear(t.Attack(*t.siege, t.AtCity()));
  const std::string capture = t.CityAfter(
      [&](City& c) {
        c.owner = t.cy;
        c.totalProduction = 900;
        c.hpMax(hpMax + 50);
        c.ownedTerrains.push_back(t.d.world->GetHexData(HexPoint(9, 9)));
      },
      33);
  t.arles->totalProduction = 10;
  t.arles->ownedTerrains = land;
  t.arles->hpMax(hpMax);
  t.d.Hear(capture);
  EXPECT_EQ(t.arles->owner, t.cy);
  EXPECT_EQ(t.arles->totalProduction, 10);
  EXPECT_EQ(t.arles->hpMax(), hpMax);
  EXPECT_EQ(t.arles->ownedTerrains, land);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

}  // namespace turn_test

namespace turn_test {

namespace {
std::string Deleted(const char* code, int32_t id, int32_t owner, int32_t sender) {
  return std::string("<") + code + " Sender=\"" + std::to_string(sender) + "\"><Id>" + std::to_string(id) +
         "</Id><Owner>" + std::to_string(owner) + "</Owner></" + code + ">";
}
std::string Walk(const Unit& unit, const std::vector<HexPoint>& path) {
  std::string points;
  for (const HexPoint& p : path) points += "<Point>" + std::to_string(p.x) + ";" + std::to_string(p.y) + "</Point>";
  return "<S10><Id>" + std::to_string(unit.id) + "</Id><Owner>" + std::to_string(unit.owner->UserId()) +
         "</Owner><List>" + points + "</List></S10>";
}
}  // namespace

// A hex is improved only where the sender's units stand or walked this turn, or within a city of
// his; a record never brings a resource.
TEST_F(turn, ImprovementsOnlyWhereTheSendersUnitsOrCitiesAre) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  HexPoint ownLand{-1, -1};
  for (const HexData* h : t.arles->ownedTerrains)
    if (h && h->units.empty() && !h->city && !h->urbanImprovement) ownLand = h->worldPosition;
  ASSERT_NE(ownLand, HexPoint(-1, -1)) << "Arles holds land of its own";
  const auto road = [&](std::optional<int32_t> sender, HexPoint at, const char* extra = "") {
    return std::string("<S14") + (sender ? " Sender=\"" + std::to_string(*sender) + "\"" : std::string()) +
           "><HexData><Position>" + at.ToSimpleString() + "</Position><Biome>Grassland</Biome>" + extra +
           "<Urban>Roads</Urban></HexData></S14>";
  };
  const auto paved = [&](HexPoint at) {
    const HexData* h = t.d.world->GetHexData(at);
    return h && h->urbanImprovement && h->urbanImprovement->type == UrbanImprovementTypeEnum::Roads;
  };
  struct Case {
    std::optional<int32_t> sender;
    HexPoint at;
    bool applied;
  };
  const Case cases[] = {
      {33, ownLand, false},           // Cy, on Ann's land
      {33, {1, 1}, false},            // where nobody is
      {33, {8, 8}, false},            // under Ann's unit
      {std::nullopt, {8, 7}, false},  // nobody named
      {33, {8, 7}, true},             // under his raider
      {11, {8, 8}, true},             // Ann, under her unit
      {11, ownLand, true},            // and on her land
  };
  for (const Case& c : cases) {
    t.d.Hear(road(c.sender, c.at));
    EXPECT_EQ(paved(c.at), c.applied) << (c.sender ? *c.sender : 0) << " at " << c.at.ToSimpleString();
  }

  // A unit lays its road on the way: the hex Cy's siege engine left counts as walked.
  const HexPoint left = t.siege->position;
  HexPoint next{-1, -1};
  for (const HexData* h : t.d.world->GetHexData(left)->neighbors)
    if (h && h->units.empty() && !h->city) next = h->worldPosition;
  ASSERT_NE(next, HexPoint(-1, -1));
  t.d.Hear(Walk(*t.siege, {left, next}));
  ASSERT_TRUE(t.d.RunUntil([&] { return !Walking(*t.d.world, t.siege); }));
  ASSERT_EQ(t.siege->position, next);
  t.d.Hear(road(33, left));
  EXPECT_TRUE(paved(left));

  // Nothing makes a resource, not even on the sender's own land.
  const HexData* land = t.d.world->GetHexData(ownLand);
  ASSERT_EQ(land->resourceType, ResourceTypeEnum::None);
  t.d.Hear(road(11, ownLand, "<Resource>Gold</Resource>"));
  EXPECT_EQ(land->resourceType, ResourceTypeEnum::None);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

// Cy's device takes Ann's unit or city away only after his units fought it; Ann's own device, and
// the creator's for a player who has left, may always.
TEST_F(turn, ForeignDeletionsTakeOnlyWhatTheSenderFought) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  Unit* scout = t.d.Place(t.d.ann, {2, 9});
  t.d.Hear(Deleted("S17", t.guard->id, 11, 33));
  t.d.Hear(Deleted("S18", t.arles->id, 11, 33));
  EXPECT_TRUE(InGame(t.guard));
  EXPECT_TRUE(InGame(t.arles));

  t.d.Hear(t.Attack(*t.raider, t.AtGuard()));
  t.d.Hear(Deleted("S17", t.guard->id, 11, 33));
  EXPECT_FALSE(InGame(t.guard)) << "killed in Cy's fight";
  t.d.Hear(Deleted("S18", t.arles->id, 11, 33));
  EXPECT_TRUE(InGame(t.arles)) << "no fight at the city";
  t.d.Hear(Deleted("S17", scout->id, 11, 33));
  EXPECT_TRUE(InGame(scout));

  // Cy leaves the party: Ann, who created it, clears what he had.
  t.cy->status = PlayerStatusEnum::None;
  const int32_t siege = t.siege->id;
  t.d.Hear(Deleted("S17", siege, 33, 11));
  EXPECT_FALSE(InGame(t.siege));
  // Ann's own device.
  t.d.Hear(Deleted("S18", t.arles->id, 11, 11));
  EXPECT_FALSE(InGame(t.arles));
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

// A walk or a fight the rules do not allow gives its sender no reach: the unit stays, and the
// damage or capture claimed after it is refused.
TEST_F(turn, WalksAndFightsOutOfReachClaimNothing) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  Unit* far = t.d.Place(t.cy, {1, 10});
  const HexPoint start = far->position;
  const int hp = t.guard->currentHitPoints();
  const std::vector<std::vector<HexPoint>> refused = {
      {{7, 8}, {8, 8}},                                          // not from where it stands
      {{1, 9}, {1, 8}, {1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}},  // beyond its moves
  };
  for (const auto& path : refused) {
    t.d.Hear(Walk(*far, path));
    ASSERT_TRUE(t.d.RunUntil([&] { return !Walking(*t.d.world, far); }));
    EXPECT_EQ(far->position, start);
  }
  // Through Ann's unit to her city.
  t.d.Hear(Walk(*t.raider, {{8, 8}, {7, 8}}));
  EXPECT_EQ(t.raider->position, HexPoint(8, 7));
  // A fight from afar.
  t.d.Hear(t.Attack(*far, t.AtGuard()));
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.currentHitPoints(hp - 3); }, 33));
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.owner = t.cy; }, 33, true));
  EXPECT_EQ(t.guard->currentHitPoints(), hp);
  EXPECT_EQ(t.guard->owner, t.d.ann);

  // The raider's one step onto the guard's neighbour, then its fight, are the rules'.
  t.d.Hear(t.Attack(*t.raider, t.AtGuard()));
  t.d.Hear(t.UnitAfter([&](Unit& u) { u.currentHitPoints(hp - 3); }, 33));
  EXPECT_EQ(t.guard->currentHitPoints(), hp - 3);
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

// An atomic strike's damage reaches every hex of its blast, and no further.
TEST_F(turn, AtomicStrikeReachesItsBlast) {
  Trust t;
  ASSERT_TRUE(t.arles && t.guard && t.raider && t.siege);
  Unit* missile = t.d.Place(t.cy, {4, 6}, UnitTypeEnum::NuclearMissile);
  Unit* near = t.d.Place(t.d.ann, {6, 4});  // two hexes from the city
  ASSERT_TRUE(missile && near);
  ASSERT_GT(missile->position.DistanceTo(t.guard->position), 3) << "the guard stands outside the blast";
  const int nearHp = near->currentHitPoints(), guardHp = t.guard->currentHitPoints();
  t.d.Hear("<S29><FromUnit><Id>" + std::to_string(missile->id) + "</Id><Owner>33</Owner></FromUnit>" + t.AtCity() +
           "<Action>Bombarde</Action></S29>");
  auto hit = [&](Unit* u) {
    const Player* owner = u->owner;
    const int hp = u->currentHitPoints();
    u->currentHitPoints(1);
    const std::string record = Utils::GenerateXMLFromUnit(*u);
    u->currentHitPoints(hp);
    u->owner = const_cast<Player*>(owner);
    return "<S16 Sender=\"33\">" + record + "</S16>";
  };
  t.d.Hear(hit(near));
  t.d.Hear(hit(t.guard));
  EXPECT_EQ(near->currentHitPoints(), 1) << nearHp;
  EXPECT_EQ(t.guard->currentHitPoints(), guardHp);
  t.d.Hear(Deleted("S17", near->id, 11, 33));
  EXPECT_FALSE(InGame(near));
  scene_test::GameFixture::ExpectConsistent(*t.d.world);
}

}  // namespace turn_test

namespace turn_test {

// The creator's device speaks for the computer players' spies only where every device has heard
// that they stand: a sabotage in their name in a city they were never placed in takes nothing.
TEST_F(turn, ComputerSabotageTakesOnlyWhereItsSpiesWereHeard) {
  Trust t;
  ASSERT_TRUE(t.arles);
  Player* ai = t.d.AddPlayer("AI", -1, PlayerControlEnum::IA);
  const auto sabotage = [&] {
    SpyResult r;
    r.fromPlayer = ai;
    r.toPlayer = t.d.ann;
    r.city = t.arles;
    r.result = SpyResultEnum::CitySabotage;
    r.buildingType = BuildingTypeEnum::Granary;
    return "<S44>" + r.ToXML() + "</S44>";
  }();
  t.d.Hear(sabotage);
  EXPECT_EQ(t.Buildings(), t.built) << "no spy of the computer was heard of in Arles";
  t.d.Hear("<S43><CityOwner>11</CityOwner><City>" + std::to_string(t.arles->id) +
           "</City><SpiesOwner>-1</SpiesOwner><NbSpies>1</NbSpies><Action>Sabotage</Action><NbTurns>3</NbTurns></S43>");
  t.d.Hear(sabotage);
  EXPECT_EQ(t.Buildings(), t.built - 1);
}

}  // namespace turn_test

namespace turn_test {

// A treaty changes only from a device that plays one of its two sides; any other may tell only
// that the two have met, or what every device holds already.
TEST_F(turn, TreatiesChangeOnlyFromOneOfTheirSides) {
  Trust t;
  Player* ai = t.d.AddPlayer("AI", -1, PlayerControlEnum::IA);
  using D = DiplomacyTypeEnum;
  struct Case {
    int32_t sender, from, to;
    D treaty;
    D after;  // from's treaty toward to, then
  };
  const Case cases[] = {
      {33, 11, 22, D::War, D::Unknown},  // Cy, between Ann and Bob
      {33, 11, 22, D::None, D::None},    // that they have met
      {33, 11, 22, D::Ally, D::None},
      {11, 11, 22, D::War, D::War},      // Ann's own
      {33, 22, 11, D::War, D::War},      // what is so already
      {33, 33, 11, D::Ally, D::Ally},    // Cy's own, with Ann
      {33, -1, 22, D::War, D::Unknown},  // the computer, whom Ann's device plays
      {11, -1, 22, D::War, D::War},
  };
  for (const Case& c : cases) {
    Player* from = Utils::FindPlayerByUserId(c.from);
    Player* to = Utils::FindPlayerByUserId(c.to);
    ASSERT_TRUE(from && to);
    t.d.netParty->DiplomacyUpdated(from, to, c.treaty, c.sender);
    EXPECT_EQ(from->GetDiplomacy(to), c.after) << c.sender << ": " << c.from << " " << ToString(c.treaty) << " " << c.to;
    EXPECT_EQ(to->GetDiplomacy(from), c.after) << "both sides";
  }
  EXPECT_EQ(ai->GetDiplomacy(t.d.bob), DiplomacyTypeEnum::War);
}

// A party server of the written form names no sender: a change is then the device's whose turn it
// is (the creator's for a computer), and held to what that device may change.
TEST_F(turn, UnnamedChangesAreJudgedByWhoseTurnItIs) {
  Trust t;
  Player* ai = t.d.AddPlayer("AI", -1, PlayerControlEnum::IA);
  using D = DiplomacyTypeEnum;
  struct Case {
    Player* inAction;
    Player *from, *to;
    D treaty;
    D after;
  };
  const Case cases[] = {
      {nullptr, t.cy, t.d.ann, D::War, D::Unknown},  // nobody's turn: nobody sent it
      {t.cy, t.d.ann, t.d.bob, D::War, D::Unknown},  // in Cy's turn, between Ann and Bob
      {t.cy, t.cy, t.d.ann, D::Ally, D::Ally},       // Cy's own
      {t.d.bob, t.cy, t.d.ann, D::War, D::Ally},     // Bob's turn: not Cy's to change
      {ai, ai, t.d.bob, D::War, D::War},             // the computer's, played by Ann's device
      {t.cy, ai, t.d.bob, D::Ally, D::War},          // the computer, not in its turn
  };
  for (const Case& c : cases) {
    Session().playerTurn = c.inAction;
    t.d.netParty->DiplomacyUpdated(c.from, c.to, c.treaty, std::nullopt);
    EXPECT_EQ(c.from->GetDiplomacy(c.to), c.after)
        << (c.inAction ? c.inAction->name : "nobody") << ": " << c.from->name << " " << ToString(c.treaty) << " "
        << c.to->name;
  }
  // A road under Cy's raider, unnamed: his in his turn, nobody's in Ann's.
  const auto road = "<S14><HexData><Position>8;7</Position><Biome>Grassland</Biome><Urban>Roads</Urban></HexData></S14>";
  const HexData* h = t.d.world->GetHexData({8, 7});
  Session().playerTurn = t.d.ann;
  t.d.Hear(road);
  EXPECT_FALSE(h->urbanImprovement);
  Session().playerTurn = t.cy;
  t.d.Hear(road);
  EXPECT_TRUE(h->urbanImprovement);
  Session().playerTurn = nullptr;
}

}  // namespace turn_test
