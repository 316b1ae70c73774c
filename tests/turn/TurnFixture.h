/*
 * Lets turn code run in a test without a real frame loop and with results that can be repeated.
 * SetUp puts a recording world behind the turn's hooks and scripts the clock, and TearDown takes
 * both out again. Tasks go through Run, which plays the part of the engine's loop, one frame at a
 * time. A test builds its world with the inherited helpers, with Mission for spies, or with Play,
 * which runs whole computer turns through Run and returns a text to compare.
 */
#pragma once
// The rules' hand-made world, with the computer players' hooks and a driver for their tasks.
#include <gtest/gtest.h>

#include <sstream>

#include "../rules/RulesFixture.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "rules/Spy.h"
#include "rules/Tactical.h"
#include "turn/ComputerPlayer.h"
#include "turn/ComputerTurn.h"
#include "turn/Reachability.h"
#include "turn/TurnWorld.h"

namespace turn_test {

using namespace rules_test;
using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;
using tarnwick::engine::Task;

// Records what the turn shows and sends.
struct RecordingTurnWorld : ITurnWorld {
  std::vector<TurnNotification> notes;
  std::vector<Player*> ended;
  // EndOfTurn and UpdatePlayerInParty each add their label here, so a test can check which came
  // first; Notify adds none.
  std::vector<std::string> order;
  void Notify(const TurnNotification& n) override { notes.push_back(n); }
  void UpdatePlayerInParty(Player*) override { order.push_back("C30"); }
  void EndOfTurn(Player* p) override {
    order.push_back("C25");
    ended.push_back(p);
  }
};

class turn : public rules {
 protected:
  void SetUp() override {
    rules::SetUp();
    // Only a pointer is handed over and the fixture owns the object, so TearDown must reset it
    // before the fixture is destroyed.
    SetTurnWorld(&turnWorld);
    tarnwick::engine::Time::Reset();
    StepsFillTheirFrames();
  }
  void TearDown() override {
    tarnwick::engine::Time::SetRealtimeClock({});
    SetTurnWorld(nullptr);
    // What Reachability keeps lives outside the fixture and would otherwise carry over into the
    // next test.
    Reachability::Clear();
    rules::TearDown();
  }

  // Each look at the real-time clock finds a second gone: every step of the turn that may wait
  // for the next frame does, however fast the machine, so the frames a task takes are the same
  // in every run.
  static void StepsFillTheirFrames() {
    // The counter lives in the lambda's own capture: the first look gives 1.0, the next 2.0, and a
    // new call of this function starts again from 0.
    tarnwick::engine::Time::SetRealtimeClock([now = 0.0]() mutable { return now += 1.0; });
  }

  // Runs a task frame by frame until it ends; the frames it took, or -1 when it is still
  // running after `frames`.
  int Run(Task task, int frames = 10000) {
    tarnwick::engine::TaskScheduler scheduler;
    const auto id = scheduler.Start(std::move(task), nullptr, {});
    int i = 0;
    // A task already over when Start returns skips the loop and gives 0, so callers must test for
    // 0 or more, not for more than 0.
    for (; i < frames && scheduler.IsRunning(id); ++i) {
      // Time moves first, so the steps resumed below see the new frame.
      tarnwick::engine::Time::Advance();
      scheduler.ResumeFrameTasks();
      scheduler.ResumeEndOfFrameTasks();
    }
    // Asks the scheduler rather than comparing `i` with the limit: a task that ends on the very
    // last frame allowed still counts as ended.
    return scheduler.IsRunning(id) ? -1 : i;
  }

  std::shared_ptr<UnitType> Soldier(int attack = 4, int defense = 4) {
    return AddUnitType(UnitTypeEnum::Warrior, attack, defense, 20);
  }

  // Spy missions: `count` spies of the thief in the victim's city, on a mission due this turn.
  void Mission(SpyActionEnum action, int count, int spyDefense = 0) {
    Grid({"....."});
    // Each call adds two more players, so a test that calls this in a loop clears the session's
    // players first.
    thief = MakePlayer();
    victim = MakePlayer();
    thief->name = "Thief";
    victim->name = "Victim";
    city = MakeCity(victim, 2, 0, 1, 0);
    city->spyDefense = spyDefense;
    auto& list = city->spies[thief->UserId()];
    for (int i = 0; i < count; ++i) {
      auto spy = std::make_shared<Spy>();
      spy->owner = thief;
      spy->city = city;
      spy->action = action;
      spy->nbTurns = 100;
      // The city's list and the thief's list share the same Spy object, so an arrest has to take
      // it out of both.
      list.push_back(spy);
      thief->spies.push_back(spy);
    }
  }
  // Null until Mission runs. The session owns what these point to, so they dangle once its players
  // are cleared.
  Player* thief = nullptr;
  Player* victim = nullptr;
  City* city = nullptr;

  // Computer players against each other:
  // Builds the game afresh, plays `rounds` rounds and describes where everything ended.
  std::string Play(uint32_t seed, int rounds) {
    Session().players.clear();
    // The ids restart too, so that a second play in the same test numbers its cities and units
    // like the first.
    Session().currentCityId = 0;
    Session().currentUnitId = 0;
    Session().turnNumber = 1;
    data.unitTypes.clear();
    data.buildingTypes.clear();
    std::vector<std::string> rows;
    for (int y = 0; y < 16; ++y) {
      std::string row;
      for (int x = 0; x < 26; ++x) {
        // Two blocks of land, 10 by 14 hexes, with four columns of water (x from 11 to 14) between
        // them. The land varies by a fixed rule: (5, 5) gives 'g' as 10 % 5 is 0, and (1, 3) gives
        // 'f' as 3 % 7 is 3.
        const bool west = x >= 1 && x <= 10 && y >= 1 && y <= 14;
        const bool east = x >= 15 && x <= 24 && y >= 1 && y <= 14;
        row += west || east ? ((x + y) % 5 == 0 ? 'g' : ((x * y) % 7 == 3 ? 'f' : '.')) : '~';
      }
      rows.push_back(row);
    }
    Grid(rows);
    tarnwick::engine::PlatformRandom::Seed(seed);
    std::vector<std::shared_ptr<UnitType>> types = {
        AddUnitType(UnitTypeEnum::Settler, 0, 1, 30),
        AddUnitType(UnitTypeEnum::Worker, 0, 1, 20),
        AddUnitType(UnitTypeEnum::Warrior, 3, 2, 10),
        AddUnitType(UnitTypeEnum::Spearman, 4, 4, 16),
        AddUnitType(UnitTypeEnum::Archer, 2, 2, 14),
        AddUnitType(UnitTypeEnum::Trireme, 2, 3, 20, UnitDimensionEnum::Naval)};
    // Index 4 is the Archer and 5 the Trireme; a type inserted earlier in the list would shift
    // both.
    types[4]->rangedAttack = 3;
    types[4]->rangedAttackDistance = 2;
    types[5]->transportCapacity = 2;
    types[5]->transportUnitDimensions = {UnitDimensionEnum::Land};
    auto monument = AddBuildingType(BuildingTypeEnum::Monument, 20);
    auto granary = AddBuildingType(BuildingTypeEnum::Granary, 30);
    granary->food = 2;
    auto barracks = AddBuildingType(BuildingTypeEnum::Barracks, 30);
    barracks->expPoint = 1;
    struct Start {
      int x, y;
    } starts[] = {{3, 4}, {8, 11}, {18, 4}, {22, 11}};
    for (const Start& s : starts) {
      Player* p = MakePlayer();
      p->name = "P" + std::to_string(s.x);
      p->availableUnits = types;
      p->availableBuildings = {monument, granary, barracks};
      p->civilization = std::make_shared<Civilization>();
      p->civilization->cities = {"A", "B", "C", "D"};
      City* c = MakeCity(p, s.x, s.y, 2, 1);
      c->culture = 1;
      for (UnitTypeEnum kind : {UnitTypeEnum::Settler, UnitTypeEnum::Worker, UnitTypeEnum::Warrior,
                                UnitTypeEnum::Warrior, UnitTypeEnum::Archer}) {
        Unit* u = WorldRules::PlaceUnit(kind, HexPoint(s.x, s.y), p, c, true);
        u->currentMovePoints = static_cast<float>(u->movePoints);
      }
    }
    // Made after the four computer players, so that indexes 0 to 3 below still mean them.
    Player* barb = MakePlayer(PlayerControlEnum::Barbarian);
    City* village = MakeCity(barb, 13, 8, 0, 0);
    (void)village;
    // Each war is between the two players of one block of land: 0 and 1 in the west, 2 and 3 in
    // the east.
    Relation(Session().players[0].get(), Session().players[1].get(), DiplomacyTypeEnum::War);
    Relation(Session().players[2].get(), Session().players[3].get(), DiplomacyTypeEnum::War);
    for (const auto& p : Session().players) p->CheckIfAtWar();

    for (int round = 0; round < rounds; ++round) {
      // A copy, so the loop stays valid and the players stay alive even if a turn changes the
      // session's list.
      const auto players = Session().players;
      for (const auto& p : players) {
        if (p->cities.empty() && p->units.empty()) continue;
        // The limit is far above Run's default because a whole turn may spend a frame on each of
        // its many steps.
        const int frames = Run(EndOfTurn_AI_New(p.get()), 200000);
        EXPECT_GE(frames, 0) << "turn " << round << " of " << p->name << " never ended";
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and the play is left here.
        if (frames < 0) return "stuck";
      }
      ++Session().turnNumber;
    }
    // Cities and units are written in list order, so two plays match only if that order agrees as
    // well as the positions and hit points.
    std::ostringstream out;
    for (const auto& p : Session().players) {
      out << p->name << ":" << p->cities.size() << "c";
      for (const auto& c : p->cities) out << " " << c->name() << "@" << c->position.ToSimpleString();
      for (const auto& u : p->units)
        out << " " << ToString(u->type->type) << "@" << u->position.ToSimpleString() << "/"
            << u->currentHitPoints();
      out << " plans " << p->tacticals.size() << "\n";
    }
    return out.str();
  }

  RecordingTurnWorld turnWorld;
};

}  // namespace turn_test
