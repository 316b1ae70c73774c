/*
 * Empties the user's messages and the advisors' hints one at a time, as coroutines that poll the
 * display each frame until the box or tooltip has closed. The messages go first and then start the
 * hint queue. That queue lives in the world's messages and is shared by the tasks working on it.
 */
#include "turn/TurnQueues.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "scene/TurnWorldMessages.h"
#include "turn/TurnDisplay.h"

namespace tarnwick::shared::game {

using engine::NextFrame;
using vardo::Global;
using vardo::Session;
using vardo::HexWorld;

// The hint is marked as displayed only once the display has accepted it.
bool ShowAdvisorEvent(AdvisorEventType& e) {
  const auto advisor = GameData::instance ? GameData::instance->GetAdvisor(e.advisor) : nullptr;
  if (!advisor || !advisor->activated) return false;
  // Without a tooltip to show it in, the hint stays to be shown another time.
  if (!TurnDisplay().ShowAdvisorEvent(e, *advisor)) return false;
  e.alreadyDisplayed = true;
  return true;
}

void ShowAdvisorEvent(HexWorld& world, AdvisorTypeEnum advisor, const std::string& name, bool replay) {
  const GameData* data = GameData::instance;
  const auto e = data ? data->GetAdvisorEventType(advisor, name) : nullptr;
  if (!e || (e->alreadyDisplayed && !replay)) return;
  std::vector<std::shared_ptr<AdvisorEventType>> chain;
  data->GetSubEvents(*e, chain);
  // A hint with no followers skips the queue, even if others are waiting; otherwise it is queued
  // just ahead of its followers.
  if (chain.empty()) {
    ShowAdvisorEvent(*e);
    return;
  }
  vardo::TurnWorldMessages& messages = vardo::TurnMessagesOf(world);
  messages.AdvisorEvents().push_back(e);
  messages.AdvisorEvents().insert(messages.AdvisorEvents().end(), chain.begin(), chain.end());
  messages.Run(ShowAdvisorEvents(world));
}

engine::Task ShowAdvisorEvents(HexWorld& world) {
  std::vector<std::shared_ptr<AdvisorEventType>>& events = vardo::TurnMessagesOf(world).AdvisorEvents();
  while (!events.empty()) {
    // This copy keeps the hint alive during the waits, even if CheckAdvisorEvents clears the list
    // meanwhile.
    const std::shared_ptr<AdvisorEventType> e = events.front();
    // The result is ignored on purpose of progress: a refused hint leaves the queue too, or the
    // loop would never end.
    ShowAdvisorEvent(*e);
    co_await NextFrame();
    while (TurnDisplay().AdvisorTooltipOpen()) co_await NextFrame();
    // The hint shown is the one removed: another queue task may have taken the first already.
    auto it = std::find(events.begin(), events.end(), e);
    if (it != events.end()) events.erase(it);
  }
}

void CheckAdvisorEvents(HexWorld& world) {
  std::vector<std::shared_ptr<AdvisorEventType>>& events = vardo::TurnMessagesOf(world).AdvisorEvents();
  // Cleared first, so that without game data the queue ends up empty.
  events.clear();
  if (GameData::instance) events = GameData::instance->GetAdvisorEvents();
}

engine::Task ShowPlayerNotifications(HexWorld& world) {
  vardo::TurnWorldMessages& messages = vardo::TurnMessagesOf(world);
  // The player stays alive: a removed one is kept until the next game.
  Player* user = Session().userPlayer;
  // The size is read again on each pass, so a message added during a wait is shown as well. A null
  // entry gives an empty text.
  for (size_t i = 0; user && i < user->notifications.size(); ++i) {
    const std::string text = user->notifications[i] ? user->notifications[i]->name : std::string();
    messages.ShowMessageBox(text, kNotificationSeconds);
    co_await NextFrame();
    while (TurnDisplay().MessageBoxOpen()) co_await NextFrame();
  }
  // Cleared only after the last box has closed, which keeps the index valid during the waits.
  if (user) user->notifications.clear();
  if (!messages.AdvisorEvents().empty()) messages.Run(ShowAdvisorEvents(world));
}

}  // namespace tarnwick::shared::game
