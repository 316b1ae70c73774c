#pragma once
// The two queues the world scene empties between turns: the user's messages, shown one after
// another in the message box, and the advisors' hints, shown one tooltip at a time.
#include <string>

#include "engine/Task.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"

namespace tarnwick::vardo {
class HexWorld;
}

namespace tarnwick::shared::game {

// Seconds each queued message stays in the message box.
inline constexpr float kNotificationSeconds = 4.0f;

// Shows one hint at once; false when its advisor may not speak or no tooltip can show it (it
// stays not displayed).
bool ShowAdvisorEvent(AdvisorEventType& e);
// The hint of an advisor by name: shown at once, or queued with the hints that follow it.
// Nothing for an unknown name, or for a hint shown before unless `replay`.
void ShowAdvisorEvent(vardo::HexWorld& world, AdvisorTypeEnum advisor, const std::string& name, bool replay);
// Empties the world's advisor events, each shown when the previous tooltip has closed.
engine::Task ShowAdvisorEvents(vardo::HexWorld& world);
// The game's first hints take the queue's place: on the first turn each speaking advisor's
// opening hint with those that follow it, later nothing.
void CheckAdvisorEvents(vardo::HexWorld& world);
// Empties the user's notifications, each in the message box for its time, then the advisor
// events follow.
engine::Task ShowPlayerNotifications(vardo::HexWorld& world);

}  // namespace tarnwick::shared::game
