// The computer turn on the world scene itself: its cities and units get their scene objects.
#include <algorithm>
#include <type_traits>

#include "../scene/TestWorld.h"
#include "engine/Effects.h"
#include "TurnFixture.h"
#include "turn/LocalTurn.h"
#include "turn/SceneTurnWorld.h"
#include "turn/TurnDisplay.h"
#include "turn/TurnNotifications.h"
#include "turn/TurnQueues.h"

namespace turn_test {

namespace {
// The scene area's world maker, used from a turn test.
struct SceneWorld : scene_test::GameFixture {
  void TestBody() override {}
};

// What the turn showed, in order; the message box and a tooltip stay open a few frames each.
struct RecordingDisplay : ITurnDisplay {
  std::vector<std::string> shown;
  int boxFrames = 0, tooltipFrames = 0, statistics = 0;
  std::vector<std::string> endGame;
  bool MessageBoxOpen() override { return boxFrames-- > 0; }
  bool ShowAdvisorEvent(const AdvisorEventType& e, const Advisor&) override {
    shown.push_back("hint " + e.name);
    tooltipFrames = 3;
    return true;
  }
  bool AdvisorTooltipOpen() override { return tooltipFrames-- > 0; }
  void ShowEndGame(const VictoryOutcome& outcome) override { endGame.push_back(outcome.titleKey); }
  void SendPlayerStatistics() override { ++statistics; }
};

// The scene's turn, recording what it sends to the party.
struct PartySceneTurn : SceneTurnWorld {
  using SceneTurnWorld::SceneTurnWorld;
  std::vector<std::string> sent;
  void UpdatePlayerInParty(Player* p) override { sent.push_back("C30 " + p->name); }
  void EndOfTurn(Player* p) override { sent.push_back("C25 " + p->name); }
};

// Runs a test body on a scene world of 12 x 12 hexes with the scene's turn installed.
template <class Turn = SceneTurnWorld, class Body>
void OnSceneWorld(Body body) {
  GameData::instance = nullptr;
  SetRulesHooks(nullptr);
  SetTurnWorld(nullptr);
  {
    SceneWorld s;
    s.SetUp();
    {
      tarnwick::engine::Scene stage;
      auto* w = s.Land(stage, 12, 12);
      Turn sceneTurn(*w);
      sceneTurn.Install();
      if constexpr (std::is_invocable_v<Body, tarnwick::engine::Scene&, tarnwick::vardo::HexWorld&>)
        body(stage, *w);
      else
        body(stage, *w, sceneTurn);
      sceneTurn.Uninstall();
    }
    s.TearDown();
  }
  GameData::DestroyInstance();
}

std::shared_ptr<Player> AddPlayer(const char* name, PlayerControlEnum control) {
  auto p = std::make_shared<Player>(name, Race{}, glm::vec4(1.0f), control);
  p->user->id = static_cast<int32_t>(Session().players.size()) + 1;
  Session().players.push_back(p);
  return p;
}

// The computer's unit attacks the defender with its last move point, as part of one plan.
void AimAttack(Player& computer, Unit* attacker, Unit* defender) {
  auto plan = std::make_shared<Tactical>();
  plan->units = {attacker};
  attacker->tactical = plan.get();
  computer.tacticals.push_back(plan);
  attacker->currentAction(UnitActionEnum::Attack);
  attacker->targetUnit = defender;
  attacker->targetPosition = defender->position;
  attacker->currentMovePoints = 1;
}

}  // namespace

// A computer's fight the user sees (his own unit in it, or enemy moves shown on a hex he sees)
// leaves the fallen unit's model on the map playing its death; an unseen one removes it at once.
// Either way the unit itself leaves the game at once.
TEST_F(turn, FallenUnitsOfSeenComputerFightsPlayTheirDeath) {
  struct Case {
    const char* name;
    bool usersDefender, enemyMovesShown, hexesSeen, attackerFalls, deathShown;
  };
  const Case cases[] = {
      {"the user's unit falls", true, false, false, false, true},
      {"the attacker falls on the user's unit", true, false, false, true, true},
      {"shown on a seen hex", false, true, true, false, true},
      {"shown but out of sight", false, true, false, false, false},
      {"seen but enemy moves not shown", false, false, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OnSceneWorld([&](tarnwick::engine::Scene& stage, tarnwick::vardo::HexWorld& w) {
      w.worldParam->isUnitsAnimated = true;
      w.worldParam->showEnemyActions = k.enemyMovesShown;
      auto user = AddPlayer("User", PlayerControlEnum::Human);
      auto computer = AddPlayer("Computer", PlayerControlEnum::IA);
      auto other = AddPlayer("Other", PlayerControlEnum::IA);
      Session().userPlayer = user.get();
      for (HexPoint at : {HexPoint(5, 5), HexPoint(6, 5)})
        w.GetHexData(at)->visibility = k.hexesSeen ? tarnwick::shared::hex::HexVisibility::Visible : tarnwick::shared::hex::HexVisibility::Hidden;
      Player* defenderOwner = k.usersDefender ? user.get() : other.get();
      Unit* attacker =
          w.PlaceUnit(k.attackerFalls ? UnitTypeEnum::Warrior : UnitTypeEnum::Tank, {5, 5}, computer.get(), nullptr, false);
      Unit* defender =
          w.PlaceUnit(k.attackerFalls ? UnitTypeEnum::Tank : UnitTypeEnum::Warrior, {6, 5}, defenderOwner, nullptr, false);
      ASSERT_TRUE(attacker && defender && attacker->sceneObject && defender->sceneObject);
      (k.attackerFalls ? attacker : defender)->currentHitPoints(1);
      Unit* fallen = k.attackerFalls ? attacker : defender;
      Player* fallenOwner = k.attackerFalls ? computer.get() : defenderOwner;
      const tarnwick::engine::ObjectRef<tarnwick::engine::GameObject> model(fallen->sceneObject);
      // The fight of a plan: a unit without one chooses afresh at the start of its turn.
      AimAttack(*computer, attacker, defender);
      bool done = false;
      auto run = [](Unit* u, bool* d) -> Task {
        co_await EndOfTurn_AI_Unit(u);
        *d = true;
      };
      stage.StartTask(run(attacker, &done));
      auto inGame = [&] {
        return std::any_of(fallenOwner->units.begin(), fallenOwner->units.end(),
                           [&](const auto& u) { return u.get() == fallen; });
      };
      for (int i = 0; i < 200 && inGame(); ++i) stage.RunFrame(0.02);
      ASSERT_FALSE(inGame()) << "the fight did not end with a fall";
      if (!k.deathShown) {
        EXPECT_FALSE(model);
        return;
      }
      ASSERT_TRUE(model) << "the fallen model lies on the map";
      const auto* clips = model->GetComponent<tarnwick::engine::Animation>();
      ASSERT_TRUE(clips);
      EXPECT_EQ(clips->clip(), "Death");
      for (int i = 0; i < 100 && model; ++i) stage.RunFrame(0.1);
      EXPECT_FALSE(model) << "removed once its death has played";
      EXPECT_TRUE(done);
    });
  }
}

// A computer-played civilization with BonusUnitKilled is paid for a kill in its own turn (25
// gold, 1 culture to the killer's home city), as on the battle path; the user's unit it killed,
// selected before the end of turn, is no longer selected, nor its panel shown.
TEST_F(turn, ComputerKillInItsOwnTurnPaysTheBonusAndLeavesTheSelection) {
  OnSceneWorld([](tarnwick::engine::Scene& stage, tarnwick::vardo::HexWorld& w) {
    w.worldParam->isUnitsAnimated = false;
    auto user = AddPlayer("User", PlayerControlEnum::Human);
    auto computer = AddPlayer("Computer", PlayerControlEnum::IA);
    Session().userPlayer = user.get();
    computer->abilities.push_back(CivilizationAbility{CivilizationAbilityEnum::BonusUnitKilled});
    City* home = w.PlaceCity(w.HexToPixel3({3, 5}), {3, 5}, CivilizationAgeEnum::Ancient, 1, "Home",
                             computer.get());
    ASSERT_NE(home, nullptr);
    Unit* attacker = w.PlaceUnit(UnitTypeEnum::Tank, {5, 5}, computer.get(), home, false);
    Unit* defender = w.PlaceUnit(UnitTypeEnum::Warrior, {6, 5}, user.get(), nullptr, false);
    ASSERT_TRUE(attacker && defender);
    defender->currentHitPoints(1);
    w.SelectUnit(defender);
    ASSERT_EQ(w.selection().unitSelected, defender);
    w.selection().targetBattleUnit = w.selection().unitSelectedForAnimation = defender;
    AimAttack(*computer, attacker, defender);
    const int gold = computer->gold, culture = home->totalCulture;
    stage.StartTask(EndOfTurn_AI_Unit(attacker));
    auto inGame = [&] {
      return std::any_of(user->units.begin(), user->units.end(), [&](const auto& u) { return u.get() == defender; });
    };
    for (int i = 0; i < 200 && inGame(); ++i) stage.RunFrame(0.02);
    ASSERT_FALSE(inGame()) << "the fight did not end with a fall";
    EXPECT_EQ(computer->gold, gold + 25);
    EXPECT_EQ(home->totalCulture, culture + 1);
    EXPECT_EQ(w.selection().unitSelected, nullptr);
    EXPECT_EQ(w.selection().targetBattleUnit, nullptr);
    EXPECT_EQ(w.selection().unitSelectedForAnimation, nullptr);
    EXPECT_NE(Session().gameState, tarnwick::vardo::Global::GameStateEnum::UnitSelected);
  });
}

// This test runs on the scene's world and the real data tables instead of the bare grid.
TEST_F(turn, SceneWorldFoundsCitiesAndRemovesUnitsThroughTheScene) {
  OnSceneWorld([](tarnwick::engine::Scene&, tarnwick::vardo::HexWorld& world) {
    auto* w = &world;
    auto p = AddPlayer("Computer", PlayerControlEnum::IA);
    Unit* settler = w->PlaceUnit(UnitTypeEnum::Settler, {5, 5}, p.get(), nullptr, false);
    ASSERT_NE(settler, nullptr);
    DoUnitAction(*p, settler);
    ASSERT_EQ(p->cities.size(), 1u);
    City* city = p->cities.front().get();
    EXPECT_EQ(city->position, HexPoint(5, 5));
    EXPECT_NE(city->cityObject, nullptr);
    EXPECT_EQ(settler->currentHitPoints(), 0);

    Unit* soldier = w->PlaceUnit(UnitTypeEnum::Warrior, {6, 6}, p.get(), city, false);
    w->_attackedUnits.push_back(soldier);
    TurnWorld().DeleteUnit(soldier, nullptr, false);
    TurnWorld().DeleteUnit(settler, nullptr, false);
    EXPECT_TRUE(p->units.empty());
    EXPECT_TRUE(w->_attackedUnits.empty());
    EXPECT_TRUE(city->units.empty());
    scene_test::GameFixture::ExpectConsistent(*w);
  });
}

// A unit the scene removes (a battle's loser) leaves every plan, target and attack list at once,
// so no pointer to its freed memory stays behind for a new unit to be mistaken for; a captured
// unit leaves its former owner's plan; a destroyed city leaves the plans and targets too.
TEST_F(turn, RemovedUnitOrCityLeavesEveryPlanAndTarget) {
  OnSceneWorld([](tarnwick::engine::Scene&, tarnwick::vardo::HexWorld& w) {
    auto computer = AddPlayer("Computer", PlayerControlEnum::IA);
    auto other = AddPlayer("Other", PlayerControlEnum::IA);
    Unit* soldier = w.PlaceUnit(UnitTypeEnum::Warrior, {5, 5}, computer.get(), nullptr, false);
    Unit* taken = w.PlaceUnit(UnitTypeEnum::Warrior, {5, 6}, computer.get(), nullptr, false);
    Unit* hunter = w.PlaceUnit(UnitTypeEnum::Warrior, {7, 7}, other.get(), nullptr, false);
    auto plan = std::make_shared<Tactical>();
    plan->units = {soldier, taken};
    soldier->tactical = taken->tactical = plan.get();
    computer->tacticals.push_back(plan);
    auto hunt = std::make_shared<Tactical>();
    hunt->targetUnit = soldier;
    other->tacticals.push_back(hunt);
    hunter->targetUnit = soldier;
    w._attackedUnits = {soldier};

    w.DeleteUnit(soldier, false);
    EXPECT_EQ(plan->units, std::vector<Unit*>{taken});
    EXPECT_EQ(hunt->targetUnit, nullptr);
    EXPECT_EQ(hunter->targetUnit, nullptr);
    EXPECT_TRUE(w._attackedUnits.empty());

    w.SetUnitOwner(taken, other.get(), false);
    PruneTactic(*plan, computer.get());
    EXPECT_TRUE(plan->units.empty());
    EXPECT_EQ(taken->tactical, nullptr);

    // A destroyed city likewise.
    City* town =
        w.PlaceCity(w.HexToPixel3({3, 3}), {3, 3}, CivilizationAgeEnum::Ancient, 1, "Town", other.get());
    ASSERT_NE(town, nullptr);
    hunt->targetCity = town;
    plan->constructionInProgress = town;
    hunter->targetCity = town;
    w.DestroyCity(town, false);
    EXPECT_EQ(hunt->targetCity, nullptr);
    EXPECT_EQ(plan->constructionInProgress, nullptr);
    EXPECT_EQ(hunter->targetCity, nullptr);
  });
}

// Queued messages show one after another, each while the box stays open, then the advisors'
// hints follow, each when the tooltip before it has closed; a hint with a chain queues it.
TEST_F(turn, QueuedMessagesAndHintsShowOneAfterAnother) {
  OnSceneWorld([](tarnwick::engine::Scene& stage, tarnwick::vardo::HexWorld& w) {
    RecordingDisplay display;
    SetTurnDisplay(&display);
    auto user = AddPlayer("User", PlayerControlEnum::Human);
    Session().userPlayer = user.get();
    struct Messages : scene_test::TestEvents {
      Messages(tarnwick::vardo::HexWorld& w, RecordingDisplay& display) : TestEvents(w), display(display) {}
      void MessageRequested(const std::string& text, float seconds) override {
        display.shown.push_back(text + " " + std::to_string(static_cast<int>(seconds)));
        display.boxFrames = 3;
      }
      RecordingDisplay& display;
    } messages(w, display);
    GameData& data = *GameData::instance;
    for (const auto& a : data.advisors) a->activated = a->type == AdvisorTypeEnum::Domestic;
    auto event = [&](const char* name, AdvisorTypeEnum advisor, const char* next) {
      auto e = std::make_shared<AdvisorEventType>();
      e->name = name;
      e->advisor = advisor;
      e->nextEvent = next;
      data.advisorEvents.push_back(e);
      return e;
    };
    auto queued = event("TestQueued", AdvisorTypeEnum::Domestic, "");
    auto silent = event("TestSilent", AdvisorTypeEnum::Military, "");
    event("TestFirst", AdvisorTypeEnum::Domestic, "TestSecond");
    event("TestSecond", AdvisorTypeEnum::Domestic, "");
    AddNotification(user.get(), NotificationTypeEnum::PlayerEliminated, "one");
    AddNotification(user.get(), NotificationTypeEnum::PlayerEliminated, "two");
    w.advisorEvents = {queued, silent};

    w.StartCoroutine(ShowPlayerNotifications(w));
    stage.RunFrames(3);
    EXPECT_EQ(display.shown, std::vector<std::string>{"one 4"}) << "the second waits for the box";
    ASSERT_TRUE(stage.RunUntil([&] { return w.advisorEvents.empty(); }, 100));
    EXPECT_EQ(display.shown, (std::vector<std::string>{"one 4", "two 4", "hint TestQueued"}));
    EXPECT_TRUE(user->notifications.empty());
    EXPECT_TRUE(queued->alreadyDisplayed);
    EXPECT_FALSE(silent->alreadyDisplayed) << "an advisor who may not speak is passed over";

    display.shown.clear();
    ShowAdvisorEvent(w, AdvisorTypeEnum::Domestic, "TestFirst", false);
    ASSERT_TRUE(stage.RunUntil([&] { return w.advisorEvents.empty(); }, 100));
    EXPECT_EQ(display.shown, (std::vector<std::string>{"hint TestFirst", "hint TestSecond"}));
    ShowAdvisorEvent(w, AdvisorTypeEnum::Domestic, "TestFirst", false);
    ShowAdvisorEvent(w, AdvisorTypeEnum::Domestic, "NoSuchHint", true);
    EXPECT_TRUE(w.advisorEvents.empty()) << "shown once, never again unless replayed";
    SetTurnDisplay(nullptr);
  });
}

// The whole local turn of a user alone: his walk ends on its target and the unit waits for
// orders; he has won by supremacy, the end-game table opens and no turn starts again. The
// statistics go out at the hundredth turn.
TEST_F(turn, LocalTurnEndsOnVictoryWithTheUsersOrdersDone) {
  OnSceneWorld([](tarnwick::engine::Scene& stage, tarnwick::vardo::HexWorld& w) {
    RecordingDisplay display;
    SetTurnDisplay(&display);
    auto user = AddPlayer("User", PlayerControlEnum::Human);
    Session().userPlayer = user.get();
    Session().gameState = Global::GameStateEnum::World;
    Session().turnNumber = 100;
    Session().worldParam->victories = {VictoryConditionEnum::Supremacy};
    Unit* scout = w.PlaceUnit(UnitTypeEnum::Warrior, {5, 5}, user.get(), nullptr, false);
    scout->currentAction(UnitActionEnum::Move);
    scout->targetPosition = HexPoint(6, 5);
    scout->currentMovePoints = 2;

    ASSERT_TRUE(DoEndOfTurn(w));
    EXPECT_FALSE(DoEndOfTurn(w)) << "a turn is ending";
    ASSERT_TRUE(stage.RunUntil([&] { return !w.isEndOfTurn; }, 2000));
    stage.RunFrame();
    EXPECT_EQ(Session().turnNumber, 101);
    EXPECT_EQ(display.statistics, 1);
    EXPECT_EQ(scout->position, HexPoint(6, 5));
    EXPECT_EQ(scout->currentAction(), UnitActionEnum::None);
    EXPECT_EQ(w.lstUnitsNoAction, std::vector<Unit*>{scout});
    EXPECT_EQ(display.endGame, std::vector<std::string>{"WonBySupremacy"});
    EXPECT_TRUE(EndOfTurnRefused(w)) << "the game is over";
    TurnWorld().gameOver = false;
    SetTurnDisplay(nullptr);
    Session().turnNumber = 1;
  });
}

// In a network party the end of the turn carries out the user's orders and then sends his state
// and the end of his turn; nobody else plays here, and the turn stays ended until the party
// gives it back.
TEST_F(turn, PartyEndOfTurnSendsTheUsersStateThenItsEnd) {
  OnSceneWorld<PartySceneTurn>(
      [](tarnwick::engine::Scene& stage, tarnwick::vardo::HexWorld& w, PartySceneTurn& party) {
        auto user = AddPlayer("User", PlayerControlEnum::Human);
        auto other = AddPlayer("Other", PlayerControlEnum::IA);
        Session().userPlayer = user.get();
        Session().gameState = Global::GameStateEnum::InCity;  // a party ends the turn from any state
        Unit* scout = w.PlaceUnit(UnitTypeEnum::Warrior, {5, 5}, user.get(), nullptr, false);
        scout->currentAction(UnitActionEnum::Move);
        scout->targetPosition = HexPoint(6, 5);
        scout->currentMovePoints = 2;
        Unit* rival = w.PlaceUnit(UnitTypeEnum::Warrior, {1, 1}, other.get(), nullptr, false);
        rival->currentMovePoints = 0;
        Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;

        ASSERT_TRUE(DoEndOfTurn(w));
        EXPECT_TRUE(w.isEndOfTurn);
        EXPECT_FALSE(DoEndOfTurn(w)) << "a turn is ending";
        ASSERT_TRUE(stage.RunUntil([&] { return party.sent.size() >= 2; }, 2000));
        for (int i = 0; i < 10; ++i) stage.RunFrame();
        Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
        Session().gameState = Global::GameStateEnum::World;
        EXPECT_EQ(party.sent, (std::vector<std::string>{"C30 User", "C25 User"}));
        EXPECT_EQ(scout->position, HexPoint(6, 5));
        EXPECT_EQ(w.lstUnitsNoAction, std::vector<Unit*>{scout});
        EXPECT_TRUE(w.isEndOfTurn) << "until the party gives the turn back";
        EXPECT_EQ(Session().turnNumber, 1);
        EXPECT_EQ(rival->currentMovePoints, 0.0f) << "the computer player plays on the party's own turn";
      });
}

}  // namespace turn_test
