#pragma once
// What the world scene tells the panels drawn over it: the rules' refreshes and the arrival of
// players and cities. The window's interface installs one; headless there is none.
#include <functional>
#include <memory>
#include <string>

#include "model/GameEnums.h"
#include "rules/RulesHooks.h"

namespace tarnwick::vardo {

struct ISceneInterface : shared::game::IRulesHooks {
  // A player of the game gets a ranking row (the others' rows stay unnamed until met).
  virtual void PlayerAdded(shared::game::Player*) {}
  // A city or village has its scene objects: its banner, and a list row for the user's.
  virtual void CityPlaced(shared::game::City*) {}
  // A city grew or starved: its banner shows the new size.
  virtual void CitySizeChanged(shared::game::City*) {}
  // An event for the user in the notification strip.
  virtual void Notify(shared::game::NotificationTypeEnum, shared::game::Unit*, shared::game::City*,
                      shared::game::Player* /*from*/, shared::game::Player* /*to*/,
                      const std::string& /*message*/, shared::game::TechnologyTypeEnum /*techStolen*/) {}
  // A standing event of the strip is over: its buttons go.
  virtual void Withdraw(shared::game::NotificationTypeEnum) {}

  // A network party's boxes. The timed message box: a blocking one covers the screen; `end`
  // runs when its time is over, unless another message or HidePartyMessage replaced it first.
  virtual void ShowPartyMessage(const std::string& /*text*/, float /*seconds*/, bool /*blocking*/,
                                std::function<void()> /*end*/) {}
  virtual void HidePartyMessage() {}
  // The question box: with `no` empty it has the single button Ok, which runs `yes`.
  virtual void AskParty(const std::string& /*text*/, std::function<void()> /*yes*/,
                        std::function<void()> /*no*/) {}
  // The whole big map drawn again; the trade dialog on a route another device proposed.
  virtual void UpdateWholeBigMap() {}
  virtual void ShowTradeFromNet(std::shared_ptr<shared::game::CommercialExchange>) {}
};

// The party's turn timer over the world, built by the interface; none headless.
struct IPartyTime {
  virtual ~IPartyTime() = default;
  // Starts a turn time of that many seconds.
  virtual void Init(int time) = 0;
  // Stops counting and shows the message in place of the time.
  virtual void Pause(const std::string& message) = 0;
  // Resumes counting with the time that was left at the pause.
  virtual void Restart() = 0;
};

}  // namespace tarnwick::vardo
