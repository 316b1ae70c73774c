// Clicks and selection, the unit action panel, move orders, walks along paths and unit orders.
#include <optional>

#include "TestWorld.h"
#include "engine/Effects.h"
#include "model/HexPathFinder.h"
#include "rules/ComputerPlayerHooks.h"
#include "rules/PlayerDiplomacy.h"
#include "rules/RulesHooks.h"
#include "rules/WorldRules.h"
#include "scene/Battle.h"
#include "scene/UnitController.h"
#include "scene/UnitNet.h"
#include "scene/WorldSelection.h"

using namespace scene_test;
using tarnwick::shared::hex::pathfinding::HexPathFinder;
using tarnwick::vardo::NetUnitSends;
using State = Global::GameStateEnum;

namespace {

// Exercises the world's handling of the user's and other players' units: clicks, panel orders,
// walks, deletions and upgrades are triggered through the world or a unit's controller, then
// selection, positions, points and sent messages are compared with expected values. Each test
// makes an Orders on the fixture, calls Build to get a map, two related players and recording
// hooks, and then runs its scenario. Walks progress while the stage runs frames, so a scenario
// calls Settle before it reads where a unit ended. Players, game state, hooks and network senders
// are reached through global accessors, so the Orders destructor unhooks itself, and tests that
// build several worlds in one body clear the player list first.
Player* AddPlayer(const std::string& name, PlayerControlEnum control = PlayerControlEnum::IA) {
  auto p = std::make_shared<Player>(name, Race{}, glm::vec4(0.2f, 0.4f, 0.9f, 1), control);
  // The id is the list size before the push, so it equals the player's index: in an empty session
  // the first player gets 0 and the second 1.
  p->user->id = static_cast<int>(Session().players.size());
  // The session's list keeps the player alive after p goes out of scope; the raw pointer returned
  // is good for as long as the player stays in that list.
  Session().players.push_back(p);
  return p.get();
}

// Both sides' records of a relation.
void Relate(Player* a, Player* b, DiplomacyTypeEnum type, bool openBorders = false) {
  // A relation is stored once per side, so the loop runs for (a, b) and then for (b, a). Writing
  // one side alone would let the two players disagree about being at war.
  for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
    PlayerDiplomacy* d = x->GetPlayerDiplomacy(y);
    if (!d) {
      // A record is created just for a pair that has none. Later calls overwrite the same record,
      // which lets a test switch a pair from None to Ally or War halfway through.
      auto fresh = std::make_shared<PlayerDiplomacy>();
      fresh->player = y;
      x->diplomacy.push_back(fresh);
      d = fresh.get();
    }
    d->diplomacy = type;
    // Written on each call, so leaving the argument out closes borders that an earlier call had
    // opened.
    d->openBorders = openBorders;
  }
}

// The turn engine's share, as plain as the tests need: settlers build anywhere without a city,
// a unit's remaining path is a land path to its target.
struct TestComputerHooks : IComputerPlayerHooks {
  // The null checks come before the city check: a point without a hex gives false instead of a
  // dereference, and a hex that already holds a city is refused.
  bool SettlerCanBuild(Player*, HexPoint pt) override {
    return World::instance && World::instance->GetHexData(pt) && !World::instance->GetHexData(pt)->city;
  }
  // Returns the hexes still to be entered, or nullopt when the unit has no target, no land path
  // exists, or the path holds fewer than two hexes.
  std::optional<std::vector<HexData*>> GetUnitPath(Player*, Unit* unit) override {
    if (!unit->targetPosition) return std::nullopt;
    auto path = HexPathFinder::FindLandPath(World::instance->GetHexData(unit->position),
                                            World::instance->GetHexData(*unit->targetPosition), unit);
    if (!path || path->Count() < 2) return std::nullopt;
    auto hexes = path->GetPath();
    // The path begins with the unit's own hex, which a walk must not enter again. From (2,2) to
    // (5,2) the four hexes become (3,2), (4,2), (5,2); the count check above leaves at least one
    // hex after the erase.
    hexes.erase(hexes.begin());
    return hexes;
  }
  // A fixed name, so that the city founding test can compare the new city's name exactly.
  std::string GetNewCityName(const Player*) override { return "Newton"; }
};

// The unit action panel as the names it shows, in the panel's order.
struct ListedPanel : tarnwick::vardo::IUnitActionPanel {
  // Taken from the world's own button list, so a name missing there can never be shown here,
  // whatever the world offers.
  const std::vector<std::string> names = tarnwick::vardo::WorldSelection::ActionButtons();
  std::vector<std::string> shown;
  bool visible = false;
  // Cancel is kept without asking the world; each other name goes through the offered callback.
  // The second argument has no effect here.
  void Layout(const std::function<bool(const std::string&)>& offered, bool) override {
    Show([&](const std::string& n) { return n == "Cancel" || offered(n); });
  }
  // The names come out in the panel's order, not in the order of the argument, because Show walks
  // the full list and filters it.
  void ShowOnly(const std::vector<std::string>& only) override {
    Show([&](const std::string& n) { return std::find(only.begin(), only.end(), n) != only.end(); });
  }
  void Hide() override { visible = false; }
  // Greying is not recorded, so tests about a disabled button ask the world directly, as the
  // upgrade test does with IsUpgradeEnabled.
  void SetInteractable(const std::string&, bool) override {}
  // Visibility must be tested too, because Hide leaves the last list of names in place.
  bool Offers(const std::string& name) const {
    return visible && std::find(shown.begin(), shown.end(), name) != shown.end();
  }

 private:
  void Show(const std::function<bool(const std::string&)>& kept) {
    shown.clear();
    for (const std::string& n : names)
      if (kept(n)) shown.push_back(n);
    visible = true;
  }
};

// A world with the user and a neighbour; the walk messages are recorded in a network game.
// Runs its work once, inside the next frame.
struct InFrame : tarnwick::engine::Component {
  std::function<void()> run;
  void Update() override {
    // The exchange empties run before the call, so the work happens once even if the component is
    // updated in later frames, and the callable stays alive as a temporary until it returns.
    if (run) std::exchange(run, {})();
  }
};

// Holds one test's world together with the objects the world points to. Build must come first,
// since w, user and other are null until then. The hooks capture this object's address, so it has
// to stay in place while they are installed.
struct Orders {
  scene_test::GameFixture& f;
  explicit Orders(scene_test::GameFixture& fixture) : f(fixture) {}
  ListedPanel panel;
  // Declared after the panel and therefore destroyed before it, so the panel that the selection
  // points to outlives the scene.
  std::unique_ptr<Scene> stage;
  World* w = nullptr;
  Player* user = nullptr;
  Player* other = nullptr;
  TestComputerHooks computer;
  // One entry per moveUnit call: the unit's id and the hexes passed with it. Tests count the
  // entries to tell one message per walk from one per hex.
  std::vector<std::pair<int, std::vector<HexPoint>>> moves;
  // Ids in the order the deletions were sent. Ids are stored rather than pointers because the
  // units are gone when the test compares them.
  std::vector<int> deletions;

  // Without a biome function the whole map is land. It sets up everything the scenarios share, so
  // a test changes fog, speed or relations after this call; earlier changes to them would be
  // overwritten.
  void Build(int W = 12, int H = 12, std::function<BiomeEnum(int, int)> biome = nullptr) {
    stage = std::make_unique<Scene>();
    Session().worldParam->useFogOfWar = false;
    w = biome ? f.Make(*stage, W, H, biome) : f.Land(*stage, W, H);
    w->_unitMovingSpeed = 1000;  // a hex per frame
    w->selection().unitActionPanel = &panel;
    user = AddPlayer("User", PlayerControlEnum::Human);
    Session().userPlayer = user;
    other = AddPlayer("Other");
    // None means the players have met and are neither allied nor at war. Unknown is the state
    // before a first contact, and tests that need it add a further player.
    Relate(user, other, DiplomacyTypeEnum::None);
    SetComputerPlayerHooks(&computer);
    // Both senders just record their arguments, so a test can check what would go out without a
    // connection.
    NetUnitSends().moveUnit = [this](Unit* u, const std::vector<HexPoint>& pts) {
      moves.push_back({u->id, pts});
    };
    NetUnitSends().deleteUnit = [this](Unit* u) { deletions.push_back(u->id); };
    Session().gameState = State::World;
  }
  // The body runs before the members are destroyed, so the global hook and the sending lambdas let
  // go of this object while it is still whole. Resetting the location keeps a network test from
  // turning the next test into a network game.
  ~Orders() {
    SetComputerPlayerHooks(nullptr);
    NetUnitSends() = {};
    Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  }
  static void ExpectConsistent(const World& world) { scene_test::GameFixture::ExpectConsistent(world); }
  void ClickTableByGameState();
  void ClicksOnAStackOfThreeCycleThroughIt();
  void ActionPanelShowsTheOrdersOffered();
  void UpgradeIsGreyedOutsideOwnAndAlliedTerritory();
  void StepCostsByKindOfUnitAndStep();
  void WarQuestionBeforeANeighboursTerritory();
  void MoveByTwoClicksWalksAndSendsOneMessage();
  void PathsAreCutByMovePointsAndHostileHexes();
  void ArrivalCapturesEmptyCitiesButNotAlliedOnes();
  void ReceivedWalksAreCheckedAndReplayedWithoutSending();
  void AWalkWhoseUnitIsDeletedOnTheWayStops();
  void DeletingACarrierDeletesItsCargoFirstAndPaysTheKiller();
  void UpgradeKeepsEarnedBonuses();
  void TradeReachesCitiesByWaterAndLandWithinTheirRange();
  void ExploreTriesTheNearBandThenTheFarOne();
  void SettlerFoundsACityThroughThePanel();
  void StandingOrdersMoveTheSelectionToTheNextWaitingUnit();
  void ALandUnitEndingOnWaterBoardsOrBecomesABoat();

  // Makes the session count as a network game, in which walks and deletions are expected to reach
  // the recording senders. The destructor puts it back to standalone.
  void Network() { Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan; }
  // Fills the move points from the unit's maximum so that it can act at once; tests that depend on
  // exact costs overwrite them afterwards.
  Unit* Put(UnitTypeEnum kind, HexPoint pt, Player* owner) {
    Unit* u = w->PlaceUnit(kind, pt, owner, nullptr, true);
    u->currentMovePoints = static_cast<float>(u->movePoints);
    return u;
  }
  HexData* At(int x, int y) { return w->GetHexData(x, y); }
  // Puts units aboard a carrier on its hex.
  void Board(Unit* carrier, std::initializer_list<Unit*> cargo) {
    for (Unit* u : cargo) {
      carrier->transportedUnits.push_back(u);
      u->transportedInUnit = carrier;
      carrier->unitHexData->RemoveUnit(u);
    }
  }
  // Runs frames until every walk has ended.
  void Settle() {
    stage->RunUntil([&] { return !w->unitIsMoving; }, 500);
  }
};

}  // namespace

// What a click on a hex does in each game state.
void Orders::ClickTableByGameState() {
  Build();
  Unit* mine = Put(UnitTypeEnum::Warrior, {3, 3}, user);
  Put(UnitTypeEnum::Warrior, {6, 6}, other);
  enum Target { Own, Foreign, Empty, Outside };
  struct Case {
    State state;
    Target target;
    bool endOfTurn;
    bool used;
    State after;
  };
  // The columns are start state, what is clicked, end of turn, the value ClickAt returns and the
  // state afterwards. The last two are independent: a foreign unit clicked in World uses the click
  // but leaves the state at World, while with a unit selected the same click returns false and
  // still changes the state.
  const std::vector<Case> cases = {
      {State::World, Own, false, true, State::UnitSelected},
      {State::World, Foreign, false, true, State::World},
      {State::World, Empty, false, false, State::World},
      {State::World, Outside, false, false, State::World},
      {State::World, Own, true, false, State::World},
      {State::InCity, Own, false, true, State::InCity},
      {State::Battle, Own, false, false, State::Battle},
      {State::Nothing, Own, false, false, State::Nothing},
      {State::Diplomacy, Own, false, false, State::Diplomacy},
      {State::InputBox, Own, false, false, State::InputBox},
      {State::Trade, Own, false, false, State::Trade},
      // With a unit selected: an empty hex keeps the selection, a foreign one drops it.
      {State::UnitSelected, Empty, false, false, State::UnitSelected},
      {State::UnitSelected, Foreign, false, false, State::World},
      {State::UnitSelected, Own, false, true, State::UnitSelected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.state)) + " target " + std::to_string(c.target));
    // Drops whatever the previous row left selected. The selection is made before the state is
    // written, because selecting can change the state itself and would spoil the row's starting
    // point.
    w->UnSelectUnit();
    if (c.state == State::UnitSelected) w->SelectUnit(mine);
    Session().gameState = c.state;
    w->isEndOfTurn = c.endOfTurn;
    // The first two points hold the units placed above, (8,2) is a hex with no unit, and (40,40)
    // lies outside the 12 by 12 map.
    const HexPoint pt = c.target == Own       ? HexPoint(3, 3)
                        : c.target == Foreign ? HexPoint(6, 6)
                        : c.target == Empty   ? HexPoint(8, 2)
                                              : HexPoint(40, 40);
    EXPECT_EQ(w->ClickAt(pt), c.used);
    EXPECT_EQ(Session().gameState, c.after);
    // Lowered again because the flag makes the world refuse clicks, as the row with end of turn
    // shows.
    w->isEndOfTurn = false;
  }
  // A click on the map through the ground plane lands on the same machine.
  w->UnSelectUnit();
  // The ground plane is x and z, so the height y is left out. Converting the hex to a position and
  // clicking there must lead back to the same hex and its unit.
  const glm::vec3 p = w->HexToPixel3(HexPoint(3, 3));
  EXPECT_TRUE(w->ClickAt(p.x, p.z));
  EXPECT_EQ(w->selection().unitSelected, mine);
}

void Orders::ClicksOnAStackOfThreeCycleThroughIt() {
  Build();
  Unit* a = Put(UnitTypeEnum::Warrior, {4, 4}, user);
  Unit* b = Put(UnitTypeEnum::Settler, {4, 4}, user);
  Unit* c = Put(UnitTypeEnum::Worker, {4, 4}, user);
  std::vector<Unit*> picked;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(w->ClickAt(HexPoint(4, 4)));
    picked.push_back(w->selection().unitSelected);
  }
  // Four clicks on three units: they come up in the order they were placed, and the fourth click
  // wraps round to the first.
  EXPECT_EQ(picked, (std::vector<Unit*>{a, b, c, a}));
  EXPECT_EQ(Session().gameState, State::UnitSelected);
}

void Orders::ActionPanelShowsTheOrdersOffered() {
  Build();
  auto has = [&](const std::string& name) { return panel.Offers(name); };
  // A settler with half a move point: orders that cost a point are not offered.
  Unit* settler = Put(UnitTypeEnum::Settler, {5, 5}, user);
  w->SelectUnit(settler);
  EXPECT_TRUE(has("City"));
  EXPECT_TRUE(has("Cancel"));
  // Half a point is below the one point that founding a city costs, yet Move stays on offer
  // because a step may overdraw the points.
  settler->currentMovePoints = 0.5f;
  // The panel keeps the names of its last layout, so it has to be laid out again before the new
  // points show.
  w->ShowUnitActionPanel();
  EXPECT_FALSE(has("City"));
  EXPECT_TRUE(has("Move"));
  // Attack appears only beside a foreign unit.
  Unit* warrior = Put(UnitTypeEnum::Warrior, {8, 8}, user);
  EXPECT_FALSE(w->IsActionOffered(*warrior, UnitActionEnum::Attack));
  Put(UnitTypeEnum::Warrior, {9, 8}, other);
  // The relation is still None here, so a foreign unit on a neighbouring hex is enough for Attack
  // to be offered; no war is needed.
  EXPECT_TRUE(w->IsActionOffered(*warrior, UnitActionEnum::Attack));
  for (auto never : {UnitActionEnum::Repair, UnitActionEnum::Sentry, UnitActionEnum::Promotion})
    EXPECT_FALSE(w->IsActionOffered(*warrior, never));
}

void Orders::UpgradeIsGreyedOutsideOwnAndAlliedTerritory() {
  Build();
  City* mine =
      w->PlaceCity(w->HexToPixel3(HexPoint(2, 2)), {2, 2}, CivilizationAgeEnum::Ancient, 1, "Mine", user);
  City* theirs =
      w->PlaceCity(w->HexToPixel3(HexPoint(8, 8)), {8, 8}, CivilizationAgeEnum::Ancient, 1, "Theirs", other);
  ASSERT_TRUE(mine && theirs);
  Unit* u = Put(UnitTypeEnum::Warrior, {2, 3}, user);
  EXPECT_TRUE(w->IsUpgradeEnabled(*u));
  // Puts the unit on the hex directly, without a walk, so neither move points nor frames play a
  // part.
  WorldRules::MoveUnit(u, {5, 5});
  EXPECT_FALSE(w->IsUpgradeEnabled(*u)) << "no territory";
  WorldRules::MoveUnit(u, {8, 9});
  EXPECT_FALSE(w->IsUpgradeEnabled(*u)) << "a neighbour's territory";
  // The unit stays on (8,9); the changed relation alone turns the answer from no to yes.
  Relate(user, other, DiplomacyTypeEnum::Ally);
  EXPECT_TRUE(w->IsUpgradeEnabled(*u)) << "an ally's territory";
}

void Orders::StepCostsByKindOfUnitAndStep() {
  Build();
  Unit* land = Put(UnitTypeEnum::Warrior, {1, 1}, user);
  Unit* ship = Put(UnitTypeEnum::Trireme, {1, 1}, user);
  Unit* plane = Put(UnitTypeEnum::JetFighter, {1, 1}, user);
  // Gives a hex of row 0 the wanted biome. StepCost receives both hexes as arguments, so the units
  // can stay on (1,1) while the table is checked.
  auto hex = [&](int x, BiomeEnum b) {
    HexData* h = At(x, 0);
    h->SetBiome(b);
    return h;
  };
  HexData* grass = hex(0, BiomeEnum::Grassland);
  HexData* forest = hex(1, BiomeEnum::Forest);
  HexData* sea = hex(2, BiomeEnum::Ocean);
  HexData* lake = hex(3, BiomeEnum::Lake);
  struct Case {
    Unit* unit;
    HexData* from;
    HexData* to;
    // The expected cost within a longer walk, and the cost when the step is ordered on its own.
    float walk, single;
  };
  // Land to sea costs a warrior 10 within a walk but 100 as a single step; coming ashore costs 10
  // and 1. Between two water hexes it pays 1 within a walk, like a ship. The ship pays 1 and the
  // plane 0 in the rows listed, whatever the biome.
  const std::vector<Case> cases = {
      {land, grass, forest, 2, 2}, {land, grass, grass, 1, 1}, {land, grass, sea, 10, 100},
      {land, sea, grass, 10, 1},   {land, sea, lake, 1, 100},  {ship, sea, lake, 1, 1},
      {ship, grass, forest, 1, 1}, {plane, grass, sea, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit->name + " " + std::string(ToString(c.from->biome)) + " to " +
                 std::string(ToString(c.to->biome)));
    EXPECT_FLOAT_EQ(w->StepCost(*c.unit, *c.from, *c.to, false), c.walk);
    EXPECT_FLOAT_EQ(w->StepCost(*c.unit, *c.from, *c.to, true), c.single);
  }
  // A road divides the cost of the hex entered.
  w->roadRatio = 3;
  forest->SetUrbanImprovement(GameData::instance->GetUrbanImprovement(UrbanImprovementTypeEnum::Roads));
  // Without this check a missing improvement would show up below as a wrong cost instead of as the
  // real cause.
  ASSERT_NE(forest->urbanImprovement, nullptr);
  // The forest's cost of 2 divided by the road ratio of 3. The road lies on the hex entered; the
  // grass hex left behind has none.
  EXPECT_FLOAT_EQ(w->StepCost(*land, *grass, *forest, false), 2.0f / 3.0f);
  // A single step with half a point still enters the forest and overdraws; with none left it
  // does nothing.
  forest->SetUrbanImprovement(nullptr);
  At(2, 1)->SetBiome(BiomeEnum::Forest);
  land->currentMovePoints = 0.5f;
  w->MoveUnitToHex(land, At(2, 1), true);
  EXPECT_EQ(land->position, HexPoint(2, 1));
  // 0.5 points minus the forest's 2 gives -1.5. The debt is kept rather than set to zero, and the
  // next step to (3,1) is refused because of it.
  EXPECT_FLOAT_EQ(land->currentMovePoints, -1.5f);
  w->MoveUnitToHex(land, At(3, 1), true);
  EXPECT_EQ(land->position, HexPoint(2, 1));
  ExpectConsistent(*w);
}

void Orders::WarQuestionBeforeANeighboursTerritory() {
  Build();
  Player* barbarian = AddPlayer("Barbarians", PlayerControlEnum::Barbarian);
  Relate(user, barbarian, DiplomacyTypeEnum::None);
  City* city =
      w->PlaceCity(w->HexToPixel3(HexPoint(8, 8)), {8, 8}, CivilizationAgeEnum::Ancient, 1, "Theirs", other);
  City* village = w->PlaceCity(w->HexToPixel3(HexPoint(2, 9)), {2, 9}, CivilizationAgeEnum::Ancient, 1,
                               "Camp", barbarian);
  ASSERT_TRUE(city && village);
  Unit* u = Put(UnitTypeEnum::Warrior, {4, 4}, user);
  HexData* field = At(8, 9);
  // The rows below depend on (8,9) belonging to the neighbour's city, so the test stops here if
  // the territory turns out differently.
  ASSERT_EQ(field->territory, city);
  struct Case {
    DiplomacyTypeEnum relation;
    bool openBorders;
    HexData* hex;
    bool asked;
  };
  // Open borders lift the question for the field but not for the city's own hex (8,8). War lifts
  // it even for the city, while friendship without open borders does not. The last two rows ask
  // nothing although borders are closed: (4,7) and the barbarians' city.
  const std::vector<Case> cases = {
      {DiplomacyTypeEnum::None, false, field, true},     {DiplomacyTypeEnum::None, true, field, false},
      {DiplomacyTypeEnum::None, true, At(8, 8), true},   {DiplomacyTypeEnum::War, false, At(8, 8), false},
      {DiplomacyTypeEnum::Friend, false, field, true},   {DiplomacyTypeEnum::None, false, At(4, 7), false},
      {DiplomacyTypeEnum::None, false, At(2, 9), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex->worldPosition.ToString() + " " + std::string(ToString(c.relation)));
    Relate(user, other, c.relation, c.openBorders);
    EXPECT_EQ(w->NeedsWarQuestion(*u, *c.hex), c.asked);
  }
  // Through the clicks: the question comes before any path; Yes declares war and shows the path.
  Relate(user, other, DiplomacyTypeEnum::None);
  struct Question : TestEvents {
    using TestEvents::TestEvents;
    // Keeps both answers instead of calling one, so the test can look at the world between the
    // question and the reply.
    void YesNoAsked(const std::string& text, std::function<void()> y, std::function<void()> n) override {
      asked = text;
      yes = std::move(y);
      no = std::move(n);
    }
    std::string asked;
    std::function<void()> yes, no;
  } question(*w);
  w->SelectUnit(u);
  w->UnitAction_Move();
  EXPECT_TRUE(w->ClickAt(field->worldPosition));
  EXPECT_EQ(question.asked, "Are you sure you want to declare war ?");
  // The click counts as used, yet no path may exist before the answer; otherwise a second click
  // could confirm a walk the user had not agreed to.
  EXPECT_TRUE(w->selection()._unitPath.empty());
  ASSERT_TRUE(question.yes);
  question.yes();
  // Both directions are read because each player has a record of its own, and an update of one
  // side alone would go unnoticed.
  EXPECT_EQ(user->GetDiplomacy(other), DiplomacyTypeEnum::War);
  EXPECT_EQ(other->GetDiplomacy(user), DiplomacyTypeEnum::War);
  ASSERT_FALSE(w->selection()._unitPath.empty());
  EXPECT_EQ(w->selection()._unitPath.back(), field);
  EXPECT_FALSE(w->selection().bMoveStart) << "the new path waits for Ok";
}

// Two clicks choose and confirm; the walk goes hex by hex and ends where it was sent, and in a
// network game one message lists every hex.
void Orders::MoveByTwoClicksWalksAndSendsOneMessage() {
  Build();
  Network();
  Unit* u = Put(UnitTypeEnum::Scout, {2, 2}, user);
  // Five points for three hexes of cost 1, which leaves the 2 checked after the walk.
  u->currentMovePoints = 5;
  w->SelectUnit(u);
  w->UnitAction_Move();
  ASSERT_TRUE(w->selection().bMoveStart);
  EXPECT_TRUE(w->ClickAt(HexPoint(5, 2)));
  // Three hexes from (2,2) to (5,2): the path leaves out the hex the unit stands on.
  ASSERT_EQ(w->selection()._unitPath.size(), 3u);
  EXPECT_EQ(w->selection().unitPathObject->activeSelf(), true);
  EXPECT_EQ(panel.shown, (std::vector<std::string>{"Ok", "Cancel"}));
  EXPECT_EQ(u->position, HexPoint(2, 2)) << "the first click only shows the path";
  // Clicking the same hex again confirms the path, with the same effect as Ok.
  EXPECT_TRUE(w->ClickAt(HexPoint(5, 2)));
  EXPECT_EQ(Session().gameState, State::World);
  // The selection is dropped as soon as the walk sets out, so the walking unit cannot be given
  // another order by a click.
  EXPECT_EQ(w->selection().unitSelected, nullptr);
  ASSERT_NE(w->WalkerOf(u), nullptr);
  EXPECT_TRUE(w->WalkerOf(u)->isMoving);
  EXPECT_TRUE(At(2, 2)->units.empty()) << "a walking unit belongs to no hex";
  Settle();
  EXPECT_EQ(u->position, HexPoint(5, 2));
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Move);
  EXPECT_EQ(u->targetPosition, HexPoint(5, 2));
  EXPECT_FLOAT_EQ(u->currentMovePoints, 2.0f);
  // Exactly one message for three hexes; one per step would make the count 3.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].second, (std::vector<HexPoint>{{3, 2}, {4, 2}, {5, 2}}));
  ExpectConsistent(*w);
}

void Orders::PathsAreCutByMovePointsAndHostileHexes() {
  Build();
  Network();
  struct Combat : TestEvents {
    using TestEvents::TestEvents;
    // Takes down the attacker and the action in place of the combat window; a later request would
    // overwrite an earlier one.
    void CombatRequested(Unit* a, Unit*, City*, UnitActionEnum act, HexData*) override {
      unit = a;
      action = act;
    }
    Unit* unit = nullptr;
    UnitActionEnum action = UnitActionEnum::None;
  } combat(*w);
  // An enemy on the second hex: one hex is walked and the combat window opens with Attack.
  Unit* u = Put(UnitTypeEnum::Warrior, {2, 2}, user);
  Unit* enemy = Put(UnitTypeEnum::Warrior, {4, 2}, other);
  u->currentMovePoints = 3;
  auto* c = w->ControllerOf(u);
  // Three points would pay for all three hexes, so it is the unit on (4,2) that cuts the path to
  // (3,2) alone. The players are not at war here: a relation of None is enough to stop the walk.
  c->MoveUnitToHex({At(3, 2), At(4, 2), At(5, 2)});
  Settle();
  EXPECT_EQ(u->position, HexPoint(3, 2));
  // A walk that was stopped leaves Nothing as the action, while one that reached its goal in the
  // two-click test leaves Move.
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Nothing);
  EXPECT_EQ(combat.unit, u);
  EXPECT_EQ(combat.action, UnitActionEnum::Attack);
  // An ally's units never cut a path.
  Relate(user, other, DiplomacyTypeEnum::Ally);
  u->currentMovePoints = 3;
  // This path leads straight through the other player's unit on (4,2), so arriving at (5,2) shows
  // that the ally was ignored.
  c->MoveUnitToHex({At(4, 2), At(5, 2)});
  Settle();
  EXPECT_EQ(u->position, HexPoint(5, 2));
  (void)enemy;
  // One point left still enters a forest (cost 2); the cut ends after it.
  At(6, 2)->SetBiome(BiomeEnum::Forest);
  // A hex is still entered while points are above zero: 1 minus 2 gives -1, so the forest is
  // reached and (7,2) is cut off.
  u->currentMovePoints = 1;
  c->MoveUnitToHex({At(6, 2), At(7, 2)});
  Settle();
  EXPECT_EQ(u->position, HexPoint(6, 2));
  EXPECT_FLOAT_EQ(u->currentMovePoints, -1.0f);
  // Without points the path is cut to nothing: no walk, no message.
  moves.clear();
  c->MoveUnitToHex({At(7, 2)});
  Settle();
  EXPECT_EQ(u->position, HexPoint(6, 2));
  // The list was cleared just before the order, so an entry here could come only from the walk
  // that was cut to nothing.
  EXPECT_TRUE(moves.empty());
  ExpectConsistent(*w);
}

void Orders::ArrivalCapturesEmptyCitiesButNotAlliedOnes() {
  Build();
  Relate(user, other, DiplomacyTypeEnum::War);
  City* empty =
      w->PlaceCity(w->HexToPixel3(HexPoint(5, 5)), {5, 5}, CivilizationAgeEnum::Ancient, 1, "Open", other);
  ASSERT_NE(empty, nullptr);
  // With hit points at 0 and no unit inside, the city has nothing left to hold the warrior off, so
  // arriving takes it over.
  empty->hp(0);
  Unit* u = Put(UnitTypeEnum::Warrior, {4, 5}, user);
  w->ControllerOf(u)->MoveUnitToHex({At(5, 5)});
  Settle();
  EXPECT_EQ(u->position, HexPoint(5, 5));
  EXPECT_EQ(empty->owner, user);
  // A unit that ignores terrain costs stops before such a city.
  Player* third = AddPlayer("Third");
  Relate(user, third, DiplomacyTypeEnum::Ally);
  City* allied =
      w->PlaceCity(w->HexToPixel3(HexPoint(8, 5)), {8, 5}, CivilizationAgeEnum::Ancient, 1, "Friend", third);
  ASSERT_NE(allied, nullptr);
  // The same starting point as the city captured above, so the alliance alone decides that the
  // owner stays.
  allied->hp(0);
  Unit* v = Put(UnitTypeEnum::Warrior, {7, 5}, user);
  w->ControllerOf(v)->MoveUnitToHex({At(8, 5)});
  Settle();
  EXPECT_EQ(v->position, HexPoint(8, 5));
  EXPECT_EQ(allied->owner, third) << "an allied city entered is not captured";
  ExpectConsistent(*w);
}

// A walk from another device is checked before it is replayed: nothing outside the world, no
// jumps, only the sender's own units.
void Orders::ReceivedWalksAreCheckedAndReplayedWithoutSending() {
  Build();
  Network();
  Unit* theirs = Put(UnitTypeEnum::Scout, {3, 3}, other);
  auto* c = w->ControllerOf(theirs);
  struct Case {
    const char* what;
    std::vector<HexPoint> pts;
    const Player* sender;
  };
  // Each row breaks one rule and keeps the others. In the first and third rows the opening step to
  // (4,3) is valid, which shows that the whole walk is checked before the unit moves; (6,6) is on
  // the map but not next to (3,3).
  const std::vector<Case> refused = {
      {"outside the world", {{4, 3}, {99, 3}}, other},
      {"negative point", {{-1, 3}}, other},
      {"a jump", {{4, 3}, {7, 3}}, other},
      {"not beside the unit", {{6, 6}}, other},
      {"another player's unit", {{4, 3}}, user},
      {"no sender", {{4, 3}}, nullptr},
      {"no hex", {}, other},
  };
  for (const Case& r : refused) {
    SCOPED_TRACE(r.what);
    // A refusal must leave nothing behind: no walk under way and the unit still on its hex, so
    // that a later valid message starts from the right place.
    EXPECT_FALSE(c->MoveUnitToHexFromNet(r.pts, r.sender));
    EXPECT_FALSE(c->isMoving);
    EXPECT_EQ(theirs->position, HexPoint(3, 3));
  }
  // Without unit animation a received walk must still reach its last hex.
  w->worldParam->isUnitsAnimated = false;
  ASSERT_TRUE(c->MoveUnitToHexFromNet({{4, 3}, {5, 3}, {6, 3}}, other));
  Settle();
  EXPECT_EQ(theirs->position, HexPoint(6, 3));
  // The last hex received becomes the unit's target, as in a local walk.
  EXPECT_EQ(theirs->targetPosition, HexPoint(6, 3));
  EXPECT_TRUE(moves.empty()) << "a received walk is not sent again";
  ExpectConsistent(*w);
}

void Orders::AWalkWhoseUnitIsDeletedOnTheWayStops() {
  Build();
  Network();
  // At one hex per frame the walk would be over before the deletion; the slower speed makes the
  // deletion fall in the middle of it.
  w->_unitMovingSpeed = 10;  // several frames per hex
  Unit* u = Put(UnitTypeEnum::Scout, {2, 2}, user);
  u->currentMovePoints = 5;
  w->ControllerOf(u)->MoveUnitToHex({At(3, 2), At(4, 2), At(5, 2)});
  stage->RunFrames(5);
  // If the walk had already ended, the deletion below would prove nothing.
  ASSERT_TRUE(w->unitIsMoving);
  w->DeleteUnit(u, nullptr, false);
  Settle();
  // The flag has to fall although the unit that raised it no longer exists; otherwise the world
  // would count as moving from then on.
  EXPECT_FALSE(w->unitIsMoving);
  EXPECT_TRUE(user->units.empty());
  ExpectConsistent(*w);
  // A unit killed on the way (hit points 0) ends where it last stood.
  Unit* v = Put(UnitTypeEnum::Scout, {2, 6}, user);
  v->currentMovePoints = 5;
  w->ControllerOf(v)->MoveUnitToHex({At(3, 6), At(4, 6), At(5, 6)});
  // Index 1 means that the first hex (3,6) has been reached and (4,6) is next, so (3,6) is where
  // the unit last stood.
  stage->RunUntil([&] { return w->WalkerOf(v)->unitMovingNextIndexPath == 1; }, 200);
  v->currentHitPoints(0);
  Settle();
  const UnitController* walker = w->WalkerOf(v);
  // Either outcome is accepted: no walker at all, or one that has stopped.
  EXPECT_FALSE(walker && walker->isMoving);
  EXPECT_EQ(v->position, HexPoint(3, 6));
  // A walking unit belongs to no hex, so ending the walk has to put it back into the list of the
  // hex it stands on.
  EXPECT_NE(std::find(At(3, 6)->units.begin(), At(3, 6)->units.end(), v), At(3, 6)->units.end());

  // Deleted within a frame, as the turn deletes units: its model goes at the frame's end, but its
  // walker is no longer found at once, for the next unit made may take the gone one's address.
  Unit* x = Put(UnitTypeEnum::Scout, {2, 9}, user);
  // Makes sure there is a walker to lose; otherwise the lookup after the deletion would find
  // nothing for the wrong reason.
  ASSERT_TRUE(w->ControllerOf(x));
  // Starts as true so that the test fails if the frame never runs the work.
  bool walkerFound = true;
  // The lookup runs in the same Update as the deletion, before the frame's end can remove the
  // model.
  stage->CreateGameObject("Turn")->AddComponent<InFrame>()->run = [&] {
    w->DeleteUnit(x, nullptr, false);
    walkerFound = w->WalkerOf(x) != nullptr;
  };
  stage->RunFrames(1);
  EXPECT_FALSE(walkerFound);
}

void Orders::DeletingACarrierDeletesItsCargoFirstAndPaysTheKiller() {
  // Columns 0 to 5 are land and 6 to 11 are sea, so the ship on (8,4) floats while the other
  // player's city stands ashore.
  Build(12, 12, [](int x, int) { return x < 6 ? BiomeEnum::Grassland : BiomeEnum::Ocean; });
  Network();
  Unit* ship = Put(UnitTypeEnum::Trireme, {8, 4}, user);
  Unit* a = Put(UnitTypeEnum::Warrior, {8, 4}, user);
  Unit* b = Put(UnitTypeEnum::Settler, {8, 4}, user);
  Board(ship, {a, b});
  // Read before the deletion, since the units cannot be asked afterwards. The order is the
  // boarding order, with the carrier last.
  const std::vector<int> ids = {a->id, b->id, ship->id};
  City* home =
      w->PlaceCity(w->HexToPixel3(HexPoint(2, 2)), {2, 2}, CivilizationAgeEnum::Ancient, 1, "Home", other);
  // The killer is given its home city, which is where the culture for its kills goes.
  Unit* killer = w->PlaceUnit(UnitTypeEnum::Warrior, {2, 3}, other, home, true);
  other->abilities.push_back(CivilizationAbility{CivilizationAbilityEnum::BonusUnitKilled});
  const int gold = other->gold, culture = home->totalCulture;
  w->DeleteUnit(ship, killer, false);
  EXPECT_EQ(deletions, ids) << "each unit sends its own deletion, the cargo first";
  EXPECT_TRUE(user->units.empty());
  // 25 gold for each of the three units lost, 75 in all: the cargo pays as well as the ship.
  // Culture rises by 1 per unit in the same way.
  EXPECT_EQ(other->gold, gold + 25 * 3);
  EXPECT_EQ(home->totalCulture, culture + 3);
  ExpectConsistent(*w);
  // A deletion received from the network sends nothing.
  deletions.clear();
  Unit* ship2 = Put(UnitTypeEnum::Trireme, {9, 4}, user);
  Unit* c = Put(UnitTypeEnum::Warrior, {9, 4}, user);
  Board(ship2, {c});
  // The last argument marks the deletion as received. It has to hold for the cargo too, or the
  // warrior on board would send a message of its own.
  w->DeleteUnit(ship2, nullptr, true);
  EXPECT_TRUE(deletions.empty());
  EXPECT_TRUE(user->units.empty());
}

void Orders::UpgradeKeepsEarnedBonuses() {
  Build();
  Unit* u = Put(UnitTypeEnum::Warrior, {4, 4}, user);
  const auto& old = *u->type;
  const auto next = GameData::instance->GetUnitType(old.upgradeUnit);
  ASSERT_NE(next, nullptr);
  // One point above the type's own attack stands for an earned bonus. The upgrade has to carry
  // this difference over to the new type's value, not the old total.
  u->attack = old.attack + 1;
  u->distanceVisibility = 3;
  // One move point and one hit point are values the upgrade must change: the points are used up to
  // 0 and the hit points are filled to the new maximum.
  u->currentMovePoints = 1;
  u->currentHitPoints(1);
  w->UpgradeUnit(u, old.upgradeUnit, false);
  EXPECT_EQ(u->type, next);
  EXPECT_EQ(u->attack, next->attack + 1);
  // No defence bonus was earned, so the new type's value applies unchanged.
  EXPECT_EQ(u->defense, next->defense);
  EXPECT_FLOAT_EQ(u->currentMovePoints, 0.0f);
  EXPECT_EQ(u->currentHitPoints(), u->hitPoints());
  EXPECT_EQ(u->distanceVisibility, 3);
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Nothing);
  ExpectConsistent(*w);
}

void Orders::TradeReachesCitiesByWaterAndLandWithinTheirRange() {
  // One row of land with a sea row below it: a caravan walks the land, a ship sails the sea.
  Build(40, 3, [](int, int y) { return y == 0 ? BiomeEnum::Grassland : BiomeEnum::Ocean; });
  // All cities stand on row 0, so the column difference plus one is the number of hexes on the
  // land path from the first city.
  auto city = [&](int x, Player* owner) {
    return w->PlaceCity(w->HexToPixel3(HexPoint(x, 0)), {x, 0}, CivilizationAgeEnum::Ancient, 1,
                        "C" + std::to_string(x), owner);
  };
  City* start = city(0, user);
  City* near = city(19, user);     // a land path of 20 hexes, both ends counted
  City* far = city(20, user);      // 21
  City* theirs = city(10, other);  // met, not at war
  Player* stranger = AddPlayer("Stranger");
  // Not yet met, so the city at column 5 is left out although it is closer than the others on
  // offer.
  Relate(user, stranger, DiplomacyTypeEnum::Unknown);
  City* unknown = city(5, stranger);
  ASSERT_TRUE(start && near && far && theirs && unknown);
  Unit* caravan = Put(UnitTypeEnum::Caravan, {0, 0}, user);
  auto offered = w->TradeCandidates(*caravan);
  auto has = [&](City* c) { return std::find(offered.begin(), offered.end(), c) != offered.end(); };
  // 20 hexes are within the caravan's range and 21 are not, so the two neighbouring cities mark
  // the exact limit.
  EXPECT_TRUE(has(near));
  EXPECT_FALSE(has(far));
  EXPECT_TRUE(has(theirs));
  EXPECT_FALSE(has(unknown));
  // The city the caravan stands in is no destination.
  EXPECT_FALSE(has(start));
  Relate(user, other, DiplomacyTypeEnum::War);
  // The earlier result is a snapshot, so the candidates have to be fetched again after the
  // relation changes.
  offered = w->TradeCandidates(*caravan);
  EXPECT_FALSE(has(theirs));
  // A warrior trades with nobody; the order says so and the unit leaves the waiting list.
  Unit* warrior = Put(UnitTypeEnum::Warrior, {1, 0}, user);
  EXPECT_TRUE(w->TradeCandidates(*warrior).empty());
}

void Orders::ExploreTriesTheNearBandThenTheFarOne() {
  Build(20, 20);
  // With each hex seen there is nothing left to explore, so a hex hidden later is the only
  // possible goal.
  for (auto& column : w->_hexes)
    for (auto& hex : column) hex->visibility = HexVisibility::Visible;
  Unit* scout = Put(UnitTypeEnum::Scout, {10, 10}, user);
  // The outer radius of the near band: the scout's full move points plus 3.
  const int near = scout->movePoints + 3;
  struct Messages : TestEvents {
    using TestEvents::TestEvents;
    void MessageRequested(const std::string& text, float) override { message = text; }
    std::string message;
  } messages(*w);
  w->SelectUnit(scout);
  w->UnitAction_Explore();
  EXPECT_EQ(messages.message, "Nothing to explore");
  EXPECT_EQ(w->selection().unitSelected, scout) << "the unit stays selected";
  // Only a hex of the far band is unseen: it is found, and the order keeps no target.
  HexData* far = w->GetHexDataInRadius(scout->position, near + 1, near + 1).front();
  far->visibility = HexVisibility::Hidden;
  w->UnitAction_Explore();
  EXPECT_EQ(scout->currentAction(), UnitActionEnum::Explore);
  EXPECT_FALSE(scout->targetPosition.has_value());
  EXPECT_EQ(Session().gameState, State::World);
  // Beyond the far band nothing counts.
  scout->currentAction(UnitActionEnum::None);
  // Seen again, so that the hex hidden on the ring at near + 3 is the only unseen one.
  far->visibility = HexVisibility::Visible;
  w->GetHexDataInRadius(scout->position, near + 3, near + 3).front()->visibility = HexVisibility::Hidden;
  // The expected text is the same as before; without clearing it the old message would satisfy the
  // check.
  messages.message.clear();
  w->SelectUnit(scout);
  w->UnitAction_Explore();
  EXPECT_EQ(messages.message, "Nothing to explore");
}

void Orders::SettlerFoundsACityThroughThePanel() {
  Build();
  struct CityScreen : TestEvents {
    using TestEvents::TestEvents;
    void CityScreenRequested(City* c) override { opened = c; }
    City* opened = nullptr;
  } screen(*w);
  Unit* settler = Put(UnitTypeEnum::Settler, {5, 5}, user);
  // The click both selects the settler and lays out the panel, so the order can then be given by
  // its button name.
  ASSERT_TRUE(w->ClickAt(HexPoint(5, 5)));
  ASSERT_TRUE(panel.Offers("City"));
  w->ApplyUnitAction("City");
  ASSERT_EQ(user->cities.size(), 1u);
  EXPECT_EQ(user->cities[0]->position, HexPoint(5, 5));
  // The name comes from the test hook above, which shows that founding a city asks the hook for
  // it.
  EXPECT_EQ(user->cities[0]->name(), "Newton");
  EXPECT_EQ(screen.opened, user->cities[0].get());
  EXPECT_EQ(Session().gameState, State::InCity);
  // Founding the city uses up the settler, so its pointer must not be followed from here on.
  EXPECT_TRUE(user->units.empty());
  (void)settler;
  ExpectConsistent(*w);
}

void Orders::StandingOrdersMoveTheSelectionToTheNextWaitingUnit() {
  Build();
  Unit* a = Put(UnitTypeEnum::Warrior, {2, 2}, user);
  Unit* b = Put(UnitTypeEnum::Warrior, {4, 4}, user);
  w->SelectUnit(a);
  w->ApplyUnitAction("Defend");
  EXPECT_EQ(a->currentAction(), UnitActionEnum::Defend);
  // Defend gives the first unit an order, so it no longer waits and the selection passes to the
  // second one.
  EXPECT_EQ(w->selection().unitSelected, b);
  // The only waiting unit is the selected one: it stays selected; when none waits, nothing is.
  w->GoToNextUnitWithoutAction();
  EXPECT_EQ(w->selection().unitSelected, b);
  w->ApplyUnitAction("Alert");
  // Both units now have orders. The selection has to become empty rather than return to a unit
  // that already has one.
  EXPECT_EQ(w->selection().unitSelected, nullptr);
  EXPECT_EQ(Session().gameState, State::World);
  // Cancel after choosing an attack clears the order.
  Unit* c = Put(UnitTypeEnum::Warrior, {7, 7}, user);
  Put(UnitTypeEnum::Warrior, {8, 7}, other);
  w->SelectUnit(c);
  w->UnitAction_Attack();
  EXPECT_EQ(c->currentAction(), UnitActionEnum::Attack);
  // The only foreign unit next to (7,7) is on (8,7), so it is the single target.
  EXPECT_EQ(w->selection().hexTargets, (std::vector<HexData*>{At(8, 7)}));
  w->UnitAction_Cancel();
  EXPECT_EQ(c->currentAction(), UnitActionEnum::None);
  EXPECT_EQ(w->selection().unitSelected, nullptr);
}

void Orders::ALandUnitEndingOnWaterBoardsOrBecomesABoat() {
  // Columns 0 to 4 are land and 5 onwards is sea, so each warrior on column 4 is one step from the
  // water.
  Build(12, 12, [](int x, int) { return x < 5 ? BiomeEnum::Grassland : BiomeEnum::Ocean; });
  Unit* ship = Put(UnitTypeEnum::Trireme, {5, 4}, user);
  Unit* a = Put(UnitTypeEnum::Warrior, {4, 4}, user);
  // Enough for the step onto water, which costs 10 in a walk, with 10 left over to be checked.
  a->currentMovePoints = 20;
  w->ControllerOf(a)->MoveUnitToHex({At(5, 4)});
  Settle();
  EXPECT_EQ(a->transportedInUnit, ship);
  EXPECT_FLOAT_EQ(a->currentMovePoints, 10.0f) << "embarking costs 10 in a walk";
  Unit* b = Put(UnitTypeEnum::Warrior, {4, 8}, user);
  b->currentMovePoints = 20;
  w->ControllerOf(b)->MoveUnitToHex({At(5, 8)});
  Settle();
  // No ship waits on (5,8), so the same step that boarded the first warrior turns this one into a
  // boat.
  EXPECT_EQ(b->transportedInUnit, nullptr);
  EXPECT_TRUE(w->IsBoat(*b));
  // Back on land it is itself again; a carried unit disembarks one hex with all its points.
  w->ControllerOf(b)->MoveUnitToHex({At(4, 8)});
  Settle();
  EXPECT_FALSE(w->IsBoat(*b));
  a->currentMovePoints = 3;
  // The path has two hexes and 3 points would cover both on land, but leaving the ship takes all
  // the points and ends the walk on (4,4).
  w->ControllerOf(a)->MoveUnitToHex({At(4, 4), At(3, 4)});
  Settle();
  EXPECT_EQ(a->position, HexPoint(4, 4));
  EXPECT_EQ(a->transportedInUnit, nullptr);
  EXPECT_FLOAT_EQ(a->currentMovePoints, 0.0f);
}

// The temporary Orders lives until the statement ends, so the hooks stay installed for the whole
// scenario and are removed right after it, even when an ASSERT leaves the method early.
TEST_F(scene, ClickTableByGameState) { Orders(*this).ClickTableByGameState(); }
TEST_F(scene, ClicksOnAStackOfThreeCycleThroughIt) { Orders(*this).ClicksOnAStackOfThreeCycleThroughIt(); }
TEST_F(scene, ActionPanelShowsTheOrdersOffered) { Orders(*this).ActionPanelShowsTheOrdersOffered(); }
TEST_F(scene, UpgradeIsGreyedOutsideOwnAndAlliedTerritory) {
  Orders(*this).UpgradeIsGreyedOutsideOwnAndAlliedTerritory();
}
TEST_F(scene, StepCostsByKindOfUnitAndStep) { Orders(*this).StepCostsByKindOfUnitAndStep(); }
TEST_F(scene, WarQuestionBeforeANeighboursTerritory) {
  Orders(*this).WarQuestionBeforeANeighboursTerritory();
}
TEST_F(scene, MoveByTwoClicksWalksAndSendsOneMessage) {
  Orders(*this).MoveByTwoClicksWalksAndSendsOneMessage();
}
TEST_F(scene, PathsAreCutByMovePointsAndHostileHexes) {
  Orders(*this).PathsAreCutByMovePointsAndHostileHexes();
}
TEST_F(scene, ArrivalCapturesEmptyCitiesButNotAlliedOnes) {
  Orders(*this).ArrivalCapturesEmptyCitiesButNotAlliedOnes();
}
TEST_F(scene, ReceivedWalksAreCheckedAndReplayedWithoutSending) {
  Orders(*this).ReceivedWalksAreCheckedAndReplayedWithoutSending();
}
TEST_F(scene, AWalkWhoseUnitIsDeletedOnTheWayStops) { Orders(*this).AWalkWhoseUnitIsDeletedOnTheWayStops(); }
TEST_F(scene, DeletingACarrierDeletesItsCargoFirstAndPaysTheKiller) {
  Orders(*this).DeletingACarrierDeletesItsCargoFirstAndPaysTheKiller();
}
TEST_F(scene, UpgradeKeepsEarnedBonuses) { Orders(*this).UpgradeKeepsEarnedBonuses(); }
TEST_F(scene, TradeReachesCitiesByWaterAndLandWithinTheirRange) {
  Orders(*this).TradeReachesCitiesByWaterAndLandWithinTheirRange();
}
TEST_F(scene, ExploreTriesTheNearBandThenTheFarOne) { Orders(*this).ExploreTriesTheNearBandThenTheFarOne(); }
TEST_F(scene, SettlerFoundsACityThroughThePanel) { Orders(*this).SettlerFoundsACityThroughThePanel(); }
TEST_F(scene, StandingOrdersMoveTheSelectionToTheNextWaitingUnit) {
  Orders(*this).StandingOrdersMoveTheSelectionToTheNextWaitingUnit();
}
TEST_F(scene, ALandUnitEndingOnWaterBoardsOrBecomesABoat) {
  Orders(*this).ALandUnitEndingOnWaterBoardsOrBecomesABoat();
}

// A walk sets out with the move animation and sound and ends at rest (a received one whatever the
// settings); in a network party each hex it shows joins its owner's view, which the party's saved
// games keep.
TEST_F(scene, WalksAnimateAndKeepTheOwnersPartyView) {
  struct Case {
    const char* name;
    bool received, animated;
  };
  const std::vector<Case> cases{
      {"local, animated", false, true},
      {"local, not animated", false, false},
      {"received, animated", true, true},
      {"received, not animated", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids are list indexes, so players left from the previous case would shift the new ones and
    // keep their old records.
    Session().players.clear();
    Orders o(*this);
    o.Build();
    o.Network();
    // Build switches fog off; here it has to be on, since the view kept for the owner is what is
    // checked.
    o.w->worldParam->useFogOfWar = true;
    o.w->worldParam->isUnitsAnimated = c.animated;
    Player* owner = c.received ? o.other : o.user;
    Unit* u = o.Put(UnitTypeEnum::Scout, {2, 2}, owner);
    // A copy of the type is changed, because the original is shared game data and other units
    // would take on the test's animation and sound names.
    auto type = std::make_shared<UnitType>(*u->type);
    type->moveAnimation = "walk";
    type->idleAnimation = "rest";
    type->moveSound = "MoveLand";
    u->type = type;
    auto* clips = u->sceneObject->GetComponent<tarnwick::engine::Animation>();
    ASSERT_TRUE(clips);
    clips->clips = {{"walk", 100.0f}, {"rest", 100.0f}};
    std::vector<std::string> sounds;
    tarnwick::vardo::Battle::Of(*o.w).playEffect = [&](const std::string& s) { sounds.push_back(s); };
    // One flag per hex of the default 12 by 12 map, indexed by x and then y, all unseen at the
    // start.
    owner->hexVisibility.assign(12, std::vector<bool>(12, false));
    u->currentMovePoints = 5;
    if (c.received)
      ASSERT_TRUE(o.w->ControllerOf(u)->MoveUnitToHexFromNet({{3, 2}, {4, 2}, {5, 2}}, owner));
    else
      o.w->ControllerOf(u)->MoveUnitToHex({o.At(3, 2), o.At(4, 2), o.At(5, 2)});
    EXPECT_EQ(clips->IsPlaying("walk"), c.animated);
    // The sound follows the same setting as the walk clip, even for a received walk, and is played
    // once rather than once per hex.
    EXPECT_EQ(sounds, c.animated ? std::vector<std::string>{"MoveLand"} : std::vector<std::string>{});
    o.Settle();
    ASSERT_EQ(u->position, HexPoint(5, 2));
    // A received walk ends in the rest clip even with animation off; a local one without animation
    // starts no clip at all.
    EXPECT_EQ(clips->IsPlaying("rest"), c.animated || c.received);
    int unseen = 0;
    // Takes what the unit sees from each hex walked, not just from the last, and counts the gaps
    // so that a failure gives one number instead of many messages.
    for (HexPoint along : {HexPoint(3, 2), HexPoint(4, 2), HexPoint(5, 2)})
      for (HexData* h : o.w->GetHexDataInRadius(along, u->distanceVisibility))
        if (!owner->hexVisibility[static_cast<size_t>(h->worldPosition.x)]
                                 [static_cast<size_t>(h->worldPosition.y)])
          ++unseen;
    EXPECT_EQ(unseen, 0) << "hexes the walk showed but the party view lacks";
    o.ExpectConsistent(*o.w);
  }
}

// After a walk the user's unit is selected again while it can still act (a worker also without
// points, for its work), but not while the diplomacy window of a first contact is open.
TEST_F(scene, ArrivalSelectsTheUnitAgainUnlessADiplomacyWindowOpened) {
  struct Case {
    const char* name;
    UnitTypeEnum kind;
    float points;
    bool stranger;
    bool selected;
  };
  // A step onto grassland costs 1: the scout keeps 1 of its 2 points, while worker and warrior
  // drop to 0 and differ only in kind. The last row repeats the first with a stranger in view.
  const std::vector<Case> cases{
      {"points left", UnitTypeEnum::Scout, 2, false, true},
      {"a worker without points", UnitTypeEnum::Worker, 1, false, true},
      {"a warrior without points", UnitTypeEnum::Warrior, 1, false, false},
      {"points left, a stranger met", UnitTypeEnum::Scout, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    Orders o(*this);
    o.Build();
    Unit* u = o.Put(c.kind, {2, 2}, o.user);
    u->currentMovePoints = c.points;
    struct Diplomacy : TestEvents {
      using TestEvents::TestEvents;
      // Counts the requests, so a window opened twice for the same meeting would fail as well.
      void DiplomacyRequested(Player*, Player*) override { ++windows; }
      int windows = 0;
    } diplomacy(*o.w);
    if (c.stranger) {
      Player* stranger = AddPlayer("Stranger");
      Relate(o.user, stranger, DiplomacyTypeEnum::Unknown);
      // Just out of sight from (2,2) and just in sight from (3,2): with a visibility of 2 the
      // stranger stands on (5,2), three hexes from the start and two from the goal. The first
      // contact therefore happens during the walk.
      o.Put(UnitTypeEnum::Warrior, {3 + u->distanceVisibility, 2}, stranger);
    }
    o.w->ControllerOf(u)->MoveUnitToHex({o.At(3, 2)});
    o.Settle();
    ASSERT_EQ(u->position, HexPoint(3, 2));
    EXPECT_EQ(diplomacy.windows, c.stranger ? 1 : 0);
    EXPECT_EQ(o.w->selection().unitSelected == u, c.selected);
  }
}
