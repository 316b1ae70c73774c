#pragma once
// The rules' hand-made world, with the computer players' hooks and a driver for their tasks.
#include <gtest/gtest.h>

#include "../rules/RulesFixture.h"
#include "engine/Task.h"
#include "engine/Time.h"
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
    SetTurnWorld(&turnWorld);
    tarnwick::engine::Time::Reset();
  }
  void TearDown() override {
    SetTurnWorld(nullptr);
    Reachability::Clear();
    rules::TearDown();
  }

  // Runs a task frame by frame until it ends; the frames it took, or -1 when it is still
  // running after `frames`.
  int Run(Task task, int frames = 10000) {
    tarnwick::engine::TaskScheduler scheduler;
    const auto id = scheduler.Start(std::move(task), nullptr, {});
    int i = 0;
    for (; i < frames && scheduler.IsRunning(id); ++i) {
      tarnwick::engine::Time::Advance();
      scheduler.ResumeFrameTasks();
      scheduler.ResumeEndOfFrameTasks();
    }
    return scheduler.IsRunning(id) ? -1 : i;
  }

  std::shared_ptr<UnitType> Soldier(int attack = 4, int defense = 4) {
    return AddUnitType(UnitTypeEnum::Warrior, attack, defense, 20);
  }

  RecordingTurnWorld turnWorld;
};

}  // namespace turn_test
