// Battles: the outcome of an attack or bombardment with scripted draws, captures, atomic strikes,
// and the playback waits that must end on their own.
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "TestWorld.h"
#include "engine/Effects.h"
#include "engine/Time.h"
#include "rules/RulesMath.h"
#include "rules/WorldRules.h"
#include "scene/Battle.h"
#include "worldgen/Curves.h"

using namespace scene_test;
using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;
using tarnwick::vardo::Battle;

namespace {

// The id is the player's index in Session().players, taken before the push: the first player gets
// 0, the second 1. Session() owns the player, so the returned pointer lasts only until the list is
// cleared.
Player* AddPlayer(const std::string& name, PlayerControlEnum control) {
  auto p = std::make_shared<Player>(name, Race{}, glm::vec4(0.2f, 0.4f, 0.9f, 1), control);
  p->user->id = static_cast<int>(Session().players.size());
  Session().players.push_back(p);
  return p.get();
}

// A unit of a kind with the given hit points (the maximum 10); `edit` changes its own copy of the type.
Unit* Put(World* w, UnitTypeEnum kind, HexPoint at, Player* owner, int hp,
          const std::function<void(UnitType&)>& edit = {}) {
  // PlaceUnit can give null, which is passed on; callers assert the result before they use it.
  Unit* u = w->PlaceUnit(kind, at, owner, nullptr, false);
  if (!u) return nullptr;
  if (edit) {
    // The type is shared between units, so the edit goes into a private copy. Editing it in place
    // would change other units of the kind, in later cases too.
    auto copy = std::make_shared<UnitType>(*u->type);
    edit(*copy);
    u->type = copy;
  }
  u->hitPoints(10);
  u->currentHitPoints(hp);
  // Starts above zero, so a later check for 0 shows that the battle spent the points.
  u->currentMovePoints = 2;
  return u;
}

// Compares addresses and never reads through `u`, so it also works for a unit that the battle has
// already destroyed.
bool InGame(const Player* p, const Unit* u) {
  return std::any_of(p->units.begin(), p->units.end(), [&](const auto& o) { return o.get() == u; });
}

// A battle world: land everywhere except an ocean column at x = 7, a user and an enemy.
struct Arena {
  // The stage owns the scene's objects and is declared first, so it is destroyed after the other
  // members. The raw pointers below are only views into the game.
  Scene stage;
  World* w = nullptr;
  Player* user = nullptr;
  Player* enemy = nullptr;
  Battle* battle = nullptr;
  std::vector<std::pair<Unit*, HexPoint>> moves;
  std::vector<City*> selected;

  // Sets up a 12 x 12 world ready to fight in. The callbacks installed on the battle capture
  // `this`, so an Arena must stay where it was built and must not be copied or moved.
  explicit Arena(scene& f, bool animated) {
    Session().players.clear();  // the cases of a table each have their own game
    f.param().useFogOfWar = false;
    f.param().isUnitsAnimated = animated;
    w = f.Make(stage, 12, 12, [](int x, int) { return x == 7 ? BiomeEnum::Ocean : BiomeEnum::Grassland; });
    w->worldParam->isUnitsAnimated = animated;
    // Marks the world ready by hand, as its hexes come from the lambda above and not from a
    // generator run.
    w->isInitialized = true;
    user = AddPlayer("User", PlayerControlEnum::Human);
    Session().userPlayer = user;
    enemy = AddPlayer("Enemy", PlayerControlEnum::IA);
    battle = &Battle::Of(*w);
    // Moves the unit at once, without a walk over several frames, and records the move. The order
    // matters: RemoveUnit needs the hex of the old position, so it runs before u->position is
    // overwritten. Afterwards the hex's unit list, the position and unitHexData agree again.
    battle->moveUnitToHex = [this](Unit* u, HexData* h, bool) {
      moves.emplace_back(u, h->worldPosition);
      w->GetHexData(u->position)->RemoveUnit(u);
      u->position = h->worldPosition;
      h->AddUnit(u);
      u->unitHexData = h;
    };
    // Stands for the city screen opening: a case that expects a screen looks for one entry here,
    // the others for none.
    battle->selectCity = [this](City* c) { selected.push_back(c); };
    // The outcomes are read with the selection left alone.
    battle->goToNextUnitWithoutAction = nullptr;
  }
  // A replayed attack as the network handlers start it; `done` is set once it has ended.
  void Replay(Unit* from, Unit* to, bool& done) {
    battle->PlayUnitAnimation(from, UnitActionEnum::Attack, to, nullptr);
    // The coroutine takes its values as parameters because these are copied into its frame.
    // Captures would live in the lambda object, which is gone once Replay returns while the
    // coroutine still runs. `done` is held by address, so the caller's variable must outlive the
    // replay.
    auto run = [](Battle* b, Unit* f, Unit* t, bool* d) -> tarnwick::engine::Task {
      co_await b->NetCombat(f, t, nullptr, UnitActionEnum::Attack, 2);
      *d = true;
    };
    battle->StartCoroutine(run(battle, from, to, &done));
  }
  // Fights and runs frames of `dt` until the battle is over; the seconds it took.
  float FightToEnd(Unit* a, Unit* d, City* c, HexPoint target, UnitActionEnum action, double dt = 0.1,
                   int maxFrames = 1000) {
    // Measured on the engine's clock, which the frames below advance, so the result is game time
    // and does not depend on the machine's speed.
    const float start = tarnwick::engine::Time::time();
    tarnwick::vardo::Fight(*w, a, d, c, w->GetHexData(target), action);
    // Fight must enter the Battle state before it returns, or the loop below would run no frame.
    // EXPECT is used because the ASSERT macros work only in functions that return void.
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::Battle);
    // The frame limit turns a battle that hangs into a failed check: 1000 frames of 0.1 s allow
    // 100 s, after which the state is still Battle and the next expectation fails.
    for (int i = 0; i < maxFrames && Session().gameState == Global::GameStateEnum::Battle; ++i)
      stage.RunFrame(dt);
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    return tarnwick::engine::Time::time() - start;
  }
};

}  // namespace

TEST_F(scene, AttackOutcomeFollowsTheHitPointsLeftAndTheCoin) {
  struct Case {
    const char* name;
    int attackerHp, defenderHp;
    float toDefender, toAttacker;  // the scripted draws, in the rules' order
    std::optional<int> coin;
    int attackerLeft, defenderLeft;  // 0: removed
    bool attackerMoves;
  };
  // Each draw is subtracted from the other side's hit points. In the first row 10 - 4 leaves the
  // attacker 6 and 10 - 3 leaves the defender 7. When both would fall, the one less far below zero
  // survives with 1: with 2 each and draws 5 and 3, the defender is at -3 and the attacker at -1,
  // so the attacker stays. At -2 each the coin decides, 1 for the attacker and 0 for the defender.
  const std::vector<Case> cases{
      {"both keep hit points", 10, 10, 3, 4, {}, 6, 7, false},
      {"defender falls", 10, 3, 5, 2, {}, 8, 0, true},
      {"attacker falls, defender keeps what the fight left", 3, 10, 2, 5, {}, 0, 8, false},
      {"both fall, defender lower", 2, 2, 5, 3, {}, 1, 0, true},
      {"both fall, attacker lower", 2, 2, 3, 5, {}, 0, 1, false},
      {"equal, coin for the attacker", 2, 2, 4, 4, 1, 1, 0, true},
      {"equal, coin for the defender", 2, 2, 4, 4, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(*this, false);
    Unit* att = Put(a.w, UnitTypeEnum::Warrior, {3, 3}, a.user, c.attackerHp);
    Unit* def = Put(a.w, UnitTypeEnum::Warrior, {4, 3}, a.enemy, c.defenderHp);
    ASSERT_TRUE(att && def);
    // The first list holds the integer draws and the second the float draws. The coin is an
    // integer and is pushed only for the ties.
    ScriptedRandom draws({}, {c.toDefender, c.toAttacker});
    if (c.coin) draws.PushInt(*c.coin);
    ScopedRandomSource scoped(draws);
    a.FightToEnd(att, def, nullptr, {4, 3}, UnitActionEnum::Attack);
    // Every scripted draw must be used, so a coin tossed without a tie, or left out of one, shows
    // up here.
    EXPECT_TRUE(draws.Exhausted());
    EXPECT_EQ(InGame(a.user, att), c.attackerLeft > 0);
    EXPECT_EQ(InGame(a.enemy, def), c.defenderLeft > 0);
    // A fallen unit may already be freed, so its fields are read only when it is expected to
    // survive.
    if (c.attackerLeft > 0) {
      EXPECT_EQ(att->currentHitPoints(), c.attackerLeft);
      EXPECT_EQ(att->currentMovePoints, 0.0f);
      EXPECT_EQ(att->position, c.attackerMoves ? HexPoint(4, 3) : HexPoint(3, 3));
    }
    if (c.defenderLeft > 0) {
      EXPECT_EQ(def->currentHitPoints(), c.defenderLeft);
    }
    EXPECT_EQ(a.battle->unitSelected, nullptr);
    ExpectConsistent(*a.w);
  }
}

// The defender has 1 hit point against a draw of 5 and the attacker loses nothing, so the attacker
// wins in each case and only the advance differs. Unused draws are not checked here.
TEST_F(scene, AWinnerMovesOntoTheEmptyHexOnlyWhereItsKindCanStand) {
  struct Case {
    UnitTypeEnum attacker;
    HexPoint from, target;
    bool moves;
  };
  // x = 7 is ocean.
  const std::vector<Case> cases{
      {UnitTypeEnum::Warrior, {3, 3}, {4, 3}, true},   // land onto land
      {UnitTypeEnum::Warrior, {6, 3}, {7, 3}, false},  // land toward a boat at sea
      {UnitTypeEnum::Trireme, {7, 2}, {7, 3}, true},   // naval onto water
      {UnitTypeEnum::Fighter, {3, 3}, {4, 3}, false},  // air stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.attacker));
    Arena a(*this, false);
    Unit* att = Put(a.w, c.attacker, c.from, a.user, 10);
    // A target in the ocean column gets a boat, since a Warrior does not belong on water.
    Unit* def =
        Put(a.w, c.target.x == 7 ? UnitTypeEnum::Trireme : UnitTypeEnum::Warrior, c.target, a.enemy, 1);
    ASSERT_TRUE(att && def);
    ScriptedRandom draws({}, {5, 0, 0});
    ScopedRandomSource scoped(draws);
    a.FightToEnd(att, def, nullptr, c.target, UnitActionEnum::Attack);
    EXPECT_FALSE(InGame(a.enemy, def));
    EXPECT_EQ(att->position, c.moves ? c.target : c.from);
  }
}

TEST_F(scene, CitiesFallOnlyAtNoHitPointsAndBarbarianTownsOpenNoScreen) {
  struct Case {
    const char* name;
    UnitTypeEnum attacker;
    HexPoint from;
    PlayerControlEnum owner;
    bool defended;
    int cityHp;
    float toDefender;
    bool taken, attackerInside, screen;
    int hpLeft;
  };
  // clang-format off
  const std::vector<Case> cases{
      {"last defender of a city with hit points", UnitTypeEnum::Warrior, {3, 5}, PlayerControlEnum::IA, true, 5, 9, false, false, false, 5},
      {"last defender of a city at 0", UnitTypeEnum::Warrior, {3, 5}, PlayerControlEnum::IA, true, 0, 9, true, true, true, 0},
      {"undefended city, no damage drawn, still loses 1", UnitTypeEnum::Warrior, {3, 5}, PlayerControlEnum::IA, false, 3, 0, false, false, false, 2},
      {"undefended city at 1 falls", UnitTypeEnum::Warrior, {3, 5}, PlayerControlEnum::IA, false, 1, 0, true, true, true, 0},
      {"barbarian town, a ship stays outside", UnitTypeEnum::Trireme, {7, 5}, PlayerControlEnum::Barbarian, false, 1, 3, true, false, false, 0},
      {"player's harbour, a ship sails in", UnitTypeEnum::Trireme, {7, 5}, PlayerControlEnum::IA, false, 1, 3, true, true, true, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(*this, false);
    // The barbarian case adds a third player; the others use the enemy that Arena already made.
    Player* owner = c.owner == PlayerControlEnum::Barbarian ? AddPlayer("Barbarians", c.owner) : a.enemy;
    // Keeps the city next to its attacker: a ship at (7, 5) faces a coastal city at (6, 5), a
    // warrior at (3, 5) faces one at (4, 5).
    const HexPoint at = c.from.x == 7 ? HexPoint(6, 5) : HexPoint(4, 5);
    City* city = a.w->PlaceCity(a.w->HexToPixel3(at), at, CivilizationAgeEnum::Ancient, 3, "Town", owner);
    ASSERT_NE(city, nullptr);
    city->hpMax(10);
    city->hp(c.cityHp);
    // Gives the city something under construction, so that the switch to Nothing after a capture
    // can be seen.
    city->constructType(ConstructTypeEnum::Building);
    Unit* att = Put(a.w, c.attacker, c.from, a.user, 10);
    Unit* def = c.defended ? Put(a.w, UnitTypeEnum::Warrior, at, owner, 1) : nullptr;
    ASSERT_NE(att, nullptr);
    ScriptedRandom draws({}, {c.toDefender, 0, 0});
    ScopedRandomSource scoped(draws);
    // Fight gets either the unit or the city as its target. With a defender the city is passed as
    // null, and the battle has to find it through the target hex.
    a.FightToEnd(att, def, def ? nullptr : city, at, UnitActionEnum::Attack);
    EXPECT_EQ(city->owner, c.taken ? a.user : owner);
    EXPECT_EQ(city->hp(), c.hpLeft);
    EXPECT_EQ(att->position, c.attackerInside ? at : c.from);
    EXPECT_EQ(a.selected.size(), c.screen ? 1u : 0u);
    if (c.screen) {
      EXPECT_EQ(city->constructType(), ConstructTypeEnum::Nothing);
    }
  }
}

TEST_F(scene, BombardmentNeverTakesACityNorHurtsTheAttacker) {
  // Runs both ways of playing a battle, since the result must not depend on the animations.
  for (bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated" : "at once");
    Arena a(*this, animated);
    City* city =
        a.w->PlaceCity(a.w->HexToPixel3(5, 5), {5, 5}, CivilizationAgeEnum::Ancient, 3, "Town", a.enemy);
    ASSERT_NE(city, nullptr);
    city->hpMax(10);
    city->hp(1);
    Unit* cat = Put(a.w, UnitTypeEnum::Catapult, {3, 5}, a.user, 4);
    ASSERT_NE(cat, nullptr);
    ScriptedRandom draws({}, {0, 0});
    ScopedRandomSource scoped(draws);
    // The first round takes the city from 1 to 0 although the draw is 0. The second hits a city
    // already at 0, the condition under which an attack would capture it, and the owner must still
    // be the enemy.
    for (int round = 0; round < 2; ++round)
      a.FightToEnd(cat, nullptr, city, {5, 5}, UnitActionEnum::Bombarde);
    EXPECT_EQ(city->hp(), 0);
    EXPECT_EQ(city->owner, a.enemy);
    EXPECT_EQ(cat->currentHitPoints(), 4);
    EXPECT_EQ(cat->position, HexPoint(3, 5));
    EXPECT_EQ(cat->currentMovePoints, 0.0f);
  }
}

TEST_F(scene, AtomicStrikeHalvesCitiesLessFiveAndClearsEveryUnitAround) {
  struct Case {
    int size;
    bool destroyed;
    int sizeLeft;
  };
  // A city keeps size / 2 - 5 in integer arithmetic and is destroyed when nothing is left: 10
  // gives 5 - 5 = 0, 11 also gives 5 - 5 = 0, and 12 gives 6 - 5 = 1.
  for (const Case& c : std::vector<Case>{{10, true, 0}, {11, true, 0}, {12, false, 1}}) {
    SCOPED_TRACE(c.size);
    Arena a(*this, false);
    City* city =
        a.w->PlaceCity(a.w->HexToPixel3(3, 3), {3, 3}, CivilizationAgeEnum::Ancient, c.size, "Big", a.enemy);
    ASSERT_NE(city, nullptr);
    city->hpMax(20);
    city->hp(20);
    // Copied beforehand, because the strike may free the city and its id could then no longer be
    // read.
    const int cityId = city->id;
    Unit* guard = Put(a.w, UnitTypeEnum::Warrior, {3, 3}, a.enemy, 10);
    Unit* ownNear = Put(a.w, UnitTypeEnum::Warrior, {4, 4}, a.user, 10);  // within radius 2
    Unit* ownFar = Put(a.w, UnitTypeEnum::Warrior, {3, 6}, a.user, 10);   // 3 rows away
    // The bomb starts 4 rows from the target, outside the blast, so its removal comes from being
    // spent and not from the explosion.
    Unit* bomb = Put(a.w, UnitTypeEnum::AtomicBomb, {3, 7}, a.user, 10,
                     [](UnitType& t) { t.combatType = UnitCombatTypeEnum::Bomb; });
    ASSERT_TRUE(guard && ownNear && ownFar && bomb);
    // An empty script: the result of the strike is fixed and needs no draws.
    ScriptedRandom none;  // the rules are not consulted
    ScopedRandomSource scoped(none);
    a.FightToEnd(bomb, nullptr, city, {3, 3}, UnitActionEnum::Bombarde);
    EXPECT_FALSE(InGame(a.enemy, guard));
    // The blast makes no difference between owners; the user's own unit falls as the enemy's guard
    // does.
    EXPECT_FALSE(InGame(a.user, ownNear));
    EXPECT_TRUE(InGame(a.user, ownFar));
    EXPECT_FALSE(InGame(a.user, bomb));  // spent by its strike
    // Looked up by id in the owner's list, as the pointer may no longer be valid.
    const bool stillThere = std::any_of(a.enemy->cities.begin(), a.enemy->cities.end(),
                                        [&](const auto& k) { return k->id == cityId; });
    EXPECT_EQ(stillThere, !c.destroyed);
    if (!c.destroyed) {
      EXPECT_EQ(city->size, c.sizeLeft);
      EXPECT_EQ(city->hp(), 0);
    }
    ExpectConsistent(*a.w);
  }
}

TEST_F(scene, PlaybackWaitsEndWithinTheirBounds) {
  // An attacker whose attack clip lasts a minute: the battle gives up waiting after 2 s.
  {
    Arena a(*this, true);
    Unit* att = Put(a.w, UnitTypeEnum::Warrior, {3, 3}, a.user, 10,
                    [](UnitType& t) { t.attackAnimation = "strike"; });
    Unit* def = Put(a.w, UnitTypeEnum::Warrior, {4, 3}, a.enemy, 10);
    ASSERT_TRUE(att && def && att->sceneObject);
    // Overrides the clip's length in seconds on this unit's own component, which exists only once
    // the unit has been placed.
    att->sceneObject->GetComponent<tarnwick::engine::Animation>()->clips["strike"] = 60;
    ScriptedRandom draws({}, {1, 1});
    ScopedRandomSource scoped(draws);
    const float took = a.FightToEnd(att, def, nullptr, {4, 3}, UnitActionEnum::Attack);
    // The lower limit shows that the battle did wait for the clip, the upper one that it gave up.
    // The 0.2 s allow for two frames of 0.1 s. The damage still applies: 10 - 1 = 9.
    EXPECT_GE(took, Battle::kAnimationBound - 0.01f);
    EXPECT_LE(took, Battle::kAnimationBound + 0.2f);
    EXPECT_EQ(def->currentHitPoints(), 9);
  }
  // A weapon that never lands is given up at its own bound.
  {
    Arena a(*this, true);
    Unit* att = Put(a.w, UnitTypeEnum::Archer, {3, 3}, a.user, 10);
    Unit* def = Put(a.w, UnitTypeEnum::Warrior, {4, 3}, a.enemy, 10);
    ASSERT_TRUE(att && def);
    ScriptedRandom draws({}, {1, 1});
    ScopedRandomSource scoped(draws);
    // Calls Fight directly and not FightToEnd, because the stuck weapon has to be added after the
    // battle has begun and before its first frame.
    tarnwick::vardo::Fight(*a.w, att, def, nullptr, a.w->GetHexData(HexPoint(4, 3)), UnitActionEnum::Attack);
    // A bare object that nothing moves or removes, so the wait for weaponsPlayed to finish can end
    // only by its time limit.
    a.battle->weaponsPlayed.emplace_back(a.stage.CreateGameObject("Stuck arrow"));
    const float start = tarnwick::engine::Time::time();
    for (int i = 0; i < 1000 && Session().gameState == Global::GameStateEnum::Battle; ++i)
      a.stage.RunFrame(0.25);
    const float took = tarnwick::engine::Time::time() - start;
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    EXPECT_GE(took, Battle::kWeaponBound - 0.01f);
    // The margin covers one frame of 0.25 s, the step used in the loop above.
    EXPECT_LE(took, Battle::kWeaponBound + 0.3f);
  }
  // An air strike flies out and back at its speed, even with frames longer than the way.
  for (double dt : {0.02, 1.0}) {
    SCOPED_TRACE(dt);
    Arena a(*this, true);
    Unit* bomber = Put(a.w, UnitTypeEnum::Bomber, {2, 2}, a.user, 10);
    City* city =
        a.w->PlaceCity(a.w->HexToPixel3(5, 2), {5, 2}, CivilizationAgeEnum::Ancient, 3, "Town", a.enemy);
    ASSERT_TRUE(bomber && city && bomber->mainObject);
    city->hpMax(10);
    city->hp(10);
    // Taken before takeoff, as the reference for both the flight distance and the return.
    const glm::vec3 home = bomber->mainObject->transform().position();
    ScriptedRandom draws({}, {2});
    ScopedRandomSource scoped(draws);
    const float took = a.FightToEnd(bomber, nullptr, city, {5, 2}, UnitActionEnum::Bombarde, dt);
    // Both ends use the height of `home`, so only the horizontal distance counts.
    const float way = glm::length(a.w->HexToPixel3(HexPoint(5, 2), home.y) - home);
    // Out and back is twice the way at flying speed. Each leg may run on to the end of its last
    // frame, hence two extra frames: with dt = 1.0 that adds up to 2 s.
    EXPECT_LE(took, 2 * way / a.w->_flyingUnitMovingSpeed + 2 * dt + 0.01);
    EXPECT_EQ(city->hp(), 8);
    // A step of 1 s could carry the bomber past its goal, so this checks that it is put back
    // exactly at its start. Its hex position stays the same.
    EXPECT_NEAR(glm::length(bomber->mainObject->transform().position() - home), 0.0f, 1e-3f);
    EXPECT_EQ(bomber->position, HexPoint(2, 2));
  }
}

TEST_F(scene, ComputerAtomicStrikeAndRemoteReplaysEndByThemselves) {
  // The computer's strike: out, the strike, 5 s of wait, and the bomb is left to its caller.
  {
    Arena a(*this, true);
    City* city =
        a.w->PlaceCity(a.w->HexToPixel3(3, 3), {3, 3}, CivilizationAgeEnum::Ancient, 12, "Big", a.user);
    // Stands 5 rows from the city, outside the blast, so it can still be there after the strike.
    Unit* missile = Put(a.w, UnitTypeEnum::NuclearMissile, {3, 8}, a.enemy, 10,
                        [](UnitType& t) { t.combatType = UnitCombatTypeEnum::Bomb; });
    ASSERT_TRUE(city && missile);
    a.battle->StartCoroutine(a.battle->PlayAirBombarde(missile, a.w->GetHexData(HexPoint(3, 3))));
    const float start = tarnwick::engine::Time::time();
    // The coroutine is started without Fight, so gameState does not tell when it ends;
    // unitSelectedForAnimation going null does. It has to be set as soon as the coroutine starts,
    // or the loop would end at once and the lower time limit below would fail.
    for (int i = 0; i < 2000 && a.battle->unitSelectedForAnimation; ++i) a.stage.RunFrame(0.1);
    const float took = tarnwick::engine::Time::time() - start;
    EXPECT_EQ(a.battle->unitSelectedForAnimation, nullptr);
    EXPECT_GE(took, Battle::kAtomicWait);
    // The 5 s above the fixed wait leave room for the flight itself.
    EXPECT_LE(took, Battle::kAtomicWait + 5.0f);
    // The same arithmetic as for a player's strike: 12 / 2 - 5 = 1.
    EXPECT_EQ(city->size, 1);
    EXPECT_EQ(city->hp(), 0);
    // Unlike the bomb in a battle started by Fight, this one is not deleted; that is left to
    // whoever started the strike.
    EXPECT_TRUE(InGame(a.enemy, missile));
  }
  // A replayed attack changes no hit points and ends after its battle time at most.
  {
    Arena a(*this, true);
    Unit* att = Put(a.w, UnitTypeEnum::Warrior, {3, 3}, a.enemy, 10,
                    [](UnitType& t) { t.attackAnimation = "strike"; });
    Unit* def = Put(a.w, UnitTypeEnum::Warrior, {4, 3}, a.user, 7);
    ASSERT_TRUE(att && def);
    att->sceneObject->GetComponent<tarnwick::engine::Animation>()->clips["strike"] = 60;
    bool done = false;
    a.Replay(att, def, done);
    int frames = 0;
    for (; frames < 1000 && !done; ++frames) a.stage.RunFrame(0.1);
    EXPECT_TRUE(done);
    // 22 frames of 0.1 s are 2.2 s, just above the 2 passed to NetCombat and far below the 60 s of
    // the clip.
    EXPECT_LE(frames, 22);
    // The replay only shows the attack. The hit points come from the device that fought it, so
    // changing them here too would count the damage twice.
    EXPECT_EQ(att->currentHitPoints(), 10);
    EXPECT_EQ(def->currentHitPoints(), 7);
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::Nothing);
  }
}

// Whatever a battle removes, it and its playback hold no pointer to afterwards: a village that
// its capture destroys, a carrier that sinks with the bomb it launched.
TEST_F(scene, ABattleKeepsNoHoldOnWhatItRemoved) {
  struct Case {
    const char* name;
    bool animated;
    bool defended;  // a barbarian stands on the village
  };
  const std::vector<Case> villages{
      {"empty village, at once", false, false},
      {"empty village, animated", true, false},
      {"last defender of a village, at once", false, true},
      {"last defender of a village, animated", true, true},
  };
  for (const Case& c : villages) {
    SCOPED_TRACE(c.name);
    Arena a(*this, c.animated);
    Player* barbarians = AddPlayer("Barbarians", PlayerControlEnum::Barbarian);
    City* village = a.w->PlaceBarbarianVillage(a.w->HexToPixel3(4, 3), {4, 3}, CivilizationAgeEnum::Ancient,
                                               0, "Village", barbarians);
    ASSERT_NE(village, nullptr);
    Unit* att = Put(a.w, UnitTypeEnum::Warrior, {3, 3}, a.user, 10);
    Unit* def = c.defended ? Put(a.w, UnitTypeEnum::Warrior, {4, 3}, barbarians, 1) : nullptr;
    ASSERT_NE(att, nullptr);
    // The fight's draws, then the village's reward: a promotion with nobody on the hex to promote.
    ScriptedRandom draws({2}, {5, 0});
    ScopedRandomSource scoped(draws);
    a.FightToEnd(att, def, def ? nullptr : village, {4, 3}, UnitActionEnum::Attack);
    // From here on `village` may point at freed memory; the checks ask its former owner and the
    // hex, not the city itself.
    EXPECT_TRUE(barbarians->cities.empty());
    EXPECT_EQ(a.w->GetHexData(HexPoint(4, 3))->city, nullptr);
    EXPECT_EQ(att->position, HexPoint(4, 3));
    EXPECT_EQ(a.battle->targetBattleCity, nullptr);
    EXPECT_EQ(a.battle->targetBattleUnit, nullptr);
    // A barbarian village opens no city screen, and a destroyed one could not be shown in any
    // case.
    EXPECT_TRUE(a.selected.empty());
    ExpectConsistent(*a.w);
  }

  // An atomic bomb launched from a carrier that lies within its own blast.
  for (bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "bomb from a carrier, animated" : "bomb from a carrier, at once");
    Arena a(*this, animated);
    City* city =
        a.w->PlaceCity(a.w->HexToPixel3(5, 3), {5, 3}, CivilizationAgeEnum::Ancient, 12, "Big", a.enemy);
    Unit* carrier = Put(a.w, UnitTypeEnum::Carrier, {7, 3}, a.user, 10);  // 2 hexes from the city
    Unit* bomb = Put(a.w, UnitTypeEnum::AtomicBomb, {7, 3}, a.user, 10);
    ASSERT_TRUE(city && carrier && bomb);
    // Loads the bomb by hand: it leaves the hex's unit list, and both ends of the transport link
    // are set. It remains in the user's units, where the battle expects to find it.
    a.w->GetHexData(HexPoint(7, 3))->RemoveUnit(bomb);
    bomb->transportedInUnit = carrier;
    carrier->transportedUnits.push_back(bomb);
    // Every removal must find its unit still in the game.
    std::map<const Unit*, std::weak_ptr<Unit>> records;
    for (const auto& p : Session().players)
      for (const auto& u : p->units) records[u.get()] = u;
    int stale = 0;
    // The bomb can go in two ways, with its sinking carrier and as spent by its own strike. A
    // second removal, or one of an unknown unit, is counted and skipped here, so that the failure
    // shows as a number and not as a read of freed memory.
    a.battle->deleteUnit = [&](Unit* u, Unit* killer) {
      const auto it = records.find(u);
      if (it == records.end() || it->second.expired()) {
        ++stale;
        return;
      }
      a.w->DeleteUnit(u, killer, false);
    };
    ScriptedRandom none;
    ScopedRandomSource scoped(none);
    a.FightToEnd(bomb, nullptr, city, {5, 3}, UnitActionEnum::Bombarde);
    EXPECT_EQ(stale, 0);
    // Expired means that nothing holds a shared pointer any more, neither the player's list nor
    // the battle. The freed pointers are used only to look up the records.
    EXPECT_TRUE(records[carrier].expired());
    EXPECT_TRUE(records[bomb].expired());
    // Size 12 is the smallest used here that survives, 12 / 2 - 5 = 1, so the city can still be
    // read.
    EXPECT_EQ(city->size, 1);
    EXPECT_EQ(a.battle->unitSelected, nullptr);
    EXPECT_EQ(a.battle->unitSelectedForBattle, nullptr);
    EXPECT_EQ(a.w->selection().unitSelected, nullptr);
    ExpectConsistent(*a.w);
  }
}

// A replay runs over frames while the attacker's device sends the outcome: a side removed by the
// network meanwhile is not read again, and the replay still ends by itself.
TEST_F(scene, AReplayLetsGoOfUnitsRemovedWhileItPlays) {
  struct Case {
    const char* name;
    UnitTypeEnum attacker;
    bool removeAttacker;
  };
  const std::vector<Case> cases{
      {"the defender falls while the attacker strikes", UnitTypeEnum::Warrior, false},
      {"the attacker falls while it strikes", UnitTypeEnum::Warrior, true},
      {"a bomber shot down in flight", UnitTypeEnum::Bomber, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(*this, true);
    Unit* att = Put(a.w, c.attacker, {2, 3}, a.enemy, 10, [](UnitType& t) { t.attackAnimation = "strike"; });
    Unit* def = Put(a.w, UnitTypeEnum::Warrior, {5, 3}, a.user, 7);
    ASSERT_TRUE(att && def && att->sceneObject);
    // The long clip makes sure that the replay is still running when the unit is removed.
    att->sceneObject->GetComponent<tarnwick::engine::Animation>()->clips["strike"] = 60;
    // Marker values: a replay that reaches its end sets the move points to 0 and the action to
    // Nothing, so finding 3 and Bombarde afterwards shows that the removed attacker was not
    // written to.
    att->currentMovePoints = 3;
    att->currentAction(UnitActionEnum::Bombarde);
    // The test keeps the removed record readable, to see that the replay left it alone.
    std::shared_ptr<Unit> keep = tarnwick::shared::game::WorldRules::Shared(c.removeAttacker ? att : def);
    ASSERT_NE(keep, nullptr);
    bool done = false;
    a.Replay(att, def, done);
    // One frame lets the replay begin; the assertion then confirms that the removal really falls
    // in the middle of it.
    a.stage.RunFrame(0.1);
    ASSERT_FALSE(done);
    a.w->DeleteUnit(keep.get(), nullptr, true);
    // At most 10 s of game time, far less than the clip, so the replay has to stop on its own.
    for (int frames = 0; frames < 100 && !done; ++frames) a.stage.RunFrame(0.1);
    EXPECT_TRUE(done);
    if (c.removeAttacker) {
      EXPECT_EQ(att->currentMovePoints, 3.0f);
      EXPECT_EQ(att->currentAction(), UnitActionEnum::Bombarde);
    } else {
      // When only the defender went, the attacker is still in the game and receives the normal end
      // of an attack.
      EXPECT_EQ(att->currentMovePoints, 0.0f);
      EXPECT_EQ(att->currentAction(), UnitActionEnum::Nothing);
    }
  }
}

// The defender answers the strike by its order (guarding on Defend, else at rest), also when the
// attacker fell in the fight.
TEST_F(scene, TheDefenderAnswersTheStrikeEvenWhenTheAttackerFalls) {
  struct Case {
    const char* name;
    int attackerHp;
    UnitActionEnum order;
    const char* clip;
  };
  const std::vector<Case> cases{
      {"attacker lives, defender on guard", 10, UnitActionEnum::Defend, "guard"},
      {"attacker falls, defender on guard", 1, UnitActionEnum::Defend, "guard"},
      {"attacker falls, defender idle", 1, UnitActionEnum::Nothing, "rest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(*this, false);
    Unit* att = Put(a.w, UnitTypeEnum::Warrior, {3, 3}, a.user, c.attackerHp);
    Unit* def = Put(a.w, UnitTypeEnum::Warrior, {4, 3}, a.enemy, 10, [](UnitType& t) {
      t.defendAnimation = "guard";
      t.idleAnimation = "rest";
    });
    ASSERT_TRUE(att && def && def->sceneObject);
    def->currentAction(c.order);
    auto* clips = def->sceneObject->GetComponent<tarnwick::engine::Animation>();
    // Replaces all clips with two of 100 s, so the answer is still playing when the fight is over
    // and can be told by name.
    clips->clips = {{"guard", 100.0f}, {"rest", 100.0f}};
    // The defender loses 2 of 10 and lives in each case. The attacker loses 3, so 10 leaves 7
    // while 1 falls, which is the `> 3` checked below.
    ScriptedRandom draws({}, {2, 3});
    ScopedRandomSource scoped(draws);
    a.FightToEnd(att, def, nullptr, {4, 3}, UnitActionEnum::Attack);
    EXPECT_EQ(InGame(a.user, att), c.attackerHp > 3);
    EXPECT_TRUE(clips->IsPlaying(c.clip));
  }
}

namespace {

// A ship's pose hangs below its rocking hull, the others' directly below the model. The result of
// Find is not checked, so the model must have that node.
glm::vec3 PoseAt(const Unit* u) {
  return u->sceneObject->transform().Find(u->type->dimension == UnitDimensionEnum::Naval ? "Hull/Pose" : "Pose")
      ->position();
}

}  // namespace

// Every unit model plays a clip of its own for each order, looks along its heading, and its attack
// goes at what it faces; a ship's hull rocks.
TEST_F(scene, UnitModelsPlayEveryClipAndFaceTheirHeading) {
  Arena a(*this, true);
  // A ship fires from where it lies; the others go at their target.
  const std::tuple<UnitTypeEnum, float, bool> kinds[] = {{UnitTypeEnum::Warrior, 1.0f, true},
                                                         {UnitTypeEnum::Trireme, 1.0f, false},
                                                         {UnitTypeEnum::Fighter, 1.0f, true}};
  for (const auto& [kind, attackLength, lunges] : kinds) {
    SCOPED_TRACE(ToString(kind));
    Unit* u = Put(a.w, kind, {3, 3}, a.user, 10);
    ASSERT_TRUE(u && u->sceneObject);
    auto* clips = u->sceneObject->GetComponent<tarnwick::engine::Animation>();
    ASSERT_TRUE(clips);
    const UnitType& t = *u->type;
    // Pairs each order with the clip name it must start. The names are read from the unit's type,
    // so a renamed clip needs no change here; None stands for the resting unit.
    const std::pair<UnitActionEnum, const std::string*> table[] = {
        {UnitActionEnum::Move, &t.moveAnimation},     {UnitActionEnum::None, &t.idleAnimation},
        {UnitActionEnum::Attack, &t.attackAnimation}, {UnitActionEnum::Improve, &t.workAnimation},
        {UnitActionEnum::Defend, &t.defendAnimation}, {UnitActionEnum::Die, &t.deathAnimation}};
    for (const auto& [action, clip] : table) {
      ASSERT_FALSE(clip->empty());
      a.battle->PlayUnitAnimation(u, action);
      EXPECT_TRUE(clips->IsPlaying(*clip)) << ToString(action);
    }
    // Turned toward the hex on its right, it looks there.
    HexData* here = a.w->GetHexData(3, 3);
    a.w->RotateUnit(u, World::GetAngleBetweenHex(here, here->neighbors[1]));
    const glm::vec3 toward = glm::normalize(a.w->HexToPixel3(here->neighbors[1]->worldPosition) -
                                            a.w->HexToPixel3(here->worldPosition));
    // Models look along their local +z axis. Both vectors have length 1, so a dot product of 1
    // means the same direction.
    const glm::vec3 forward = u->sceneObject->transform().rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(forward, toward), 1.0f, 1e-3f);
    // The blow goes forward and comes back; the battle's wait sees it play.
    a.battle->PlayUnitAnimation(u, UnitActionEnum::Attack);
    const glm::vec3 rest = u->mainObject->transform().position();
    float reach = 0, moved = 0;
    for (int i = 0; i < 8; ++i) {
      a.stage.RunFrame(0.1);
      // `reach` counts only movement toward the target, while `moved` counts it in any direction,
      // as a ship that fires does not go forward.
      reach = std::max(reach, glm::dot(PoseAt(u) - rest, toward));
      moved = std::max(moved, glm::distance(PoseAt(u), rest));
    }
    if (lunges)
      EXPECT_GT(reach, 0.1f * a.w->hexSize);
    else
      EXPECT_GT(moved, 0.02f * a.w->hexSize);
    // The 8 frames cover 0.8 s of a 1 s clip, so it is still playing; one more frame of the full
    // length takes it past its end, where the pose must be back at rest.
    EXPECT_TRUE(a.battle->UnitIsPlaying(u));
    a.stage.RunFrame(attackLength);
    EXPECT_FALSE(a.battle->UnitIsPlaying(u));
    EXPECT_NEAR(glm::distance(PoseAt(u), rest), 0.0f, 1e-3f);
    if (t.dimension == UnitDimensionEnum::Naval) {
      const auto& hull = u->sceneObject->transform().Find("Hull")->gameObject().transform();
      std::set<int> tilts;
      for (int i = 0; i < 80; ++i) {
        a.stage.RunFrame(0.1);
        float x = tarnwick::engine::EulerAngles(hull.localRotation()).x;
        // Maps angles to -180..180, so a tilt of 357 degrees becomes -3. Otherwise a small swing
        // around zero would look like a spread of almost a full turn.
        if (x > 180) x -= 360;
        tilts.insert(static_cast<int>(std::lround(x)));
      }
      // The set is sorted, so this is the largest tilt less the smallest over 8 s, in whole
      // degrees; -3 to 3 gives 6.
      EXPECT_GE(*tilts.rbegin() - *tilts.begin(), 6) << "rocks both ways";
    }
    // Frees hex (3, 3) for the next kind.
    a.w->DeleteUnit(u, false);
  }
  // A helicopter's rotor turns by itself, at its own rate.
  Unit* heli = Put(a.w, UnitTypeEnum::HelicopterGunship, {5, 5}, a.user, 10);
  ASSERT_TRUE(heli && heli->sceneObject);
  tarnwick::engine::Transform* rotor = heli->sceneObject->transform().Find("Pose/Rotor");
  ASSERT_TRUE(rotor);
  const auto* spin = rotor->gameObject().GetComponent<tarnwick::shared::geom::Rotate>();
  ASSERT_TRUE(spin);
  const glm::quat before = rotor->localRotation();
  a.stage.RunFrame(0.1);
  // The rotation between the two frames, in degrees, must be the rate times 0.1 s. A difference of
  // rotations cannot count full turns, so the frame has to stay short.
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(before) * rotor->localRotation())), spin->angle * 0.1f, 0.5f);
}

// A defender that falls with animations lies on the map while its death plays, then goes.
TEST_F(scene, AFallenDefenderPlaysItsDeathThenGoes) {
  Arena a(*this, true);
  Unit* att = Put(a.w, UnitTypeEnum::Warrior, {3, 3}, a.user, 10);
  Unit* def = Put(a.w, UnitTypeEnum::Warrior, {4, 3}, a.enemy, 1);
  ASSERT_TRUE(att && def);
  // Becomes false once the object is destroyed. It is taken before the fight because `def` itself
  // may be freed while its model stays on the map.
  const tarnwick::engine::ObjectRef<tarnwick::engine::GameObject> held(def->sceneObject);
  ScriptedRandom draws({}, {5, 1});
  ScopedRandomSource scoped(draws);
  // The defender falls, 1 - 5 being below zero. The battle ends without waiting for the model to
  // disappear.
  a.FightToEnd(att, def, nullptr, {4, 3}, UnitActionEnum::Attack);
  ASSERT_FALSE(InGame(a.enemy, def));
  ASSERT_TRUE(held) << "still on the map";
  auto* clips = held->GetComponent<tarnwick::engine::Animation>();
  ASSERT_TRUE(clips);
  EXPECT_EQ(clips->clip(), "Death");
  // Gives the death up to 4 s to play and stops as soon as the object is gone.
  for (int i = 0; i < 40 && held; ++i) a.stage.RunFrame(0.1);
  EXPECT_FALSE(held) << "removed once its death has played";
}
