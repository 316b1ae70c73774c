#pragma once
// What the local turn shows between turns: the waiting message, the notification window, the
// message box it waits on, the advisors' hints, the end-game table and the statistics sent every
// hundred turns. The world screen's interface installs one; headless nothing is shown and
// nothing is waited for.
#include <string>

#include "model/GameRecords.h"
#include "turn/Victory.h"

namespace tarnwick::shared::game {

struct ITurnDisplay {
  virtual ~ITurnDisplay() = default;
  virtual void ShowWaitingMessage(const std::string& /*text*/) {}
  virtual void HideWaitingMessage() {}
  virtual void ShowNotificationWindow() {}
  virtual void HideNotificationWindow() {}
  virtual void ClearNotificationWindow() {}
  // Whether the world's message box is open; the queues wait while it is.
  virtual bool MessageBoxOpen() { return false; }
  // One advisor's hint; false when it cannot be shown (no tooltip). The queue waits while open.
  virtual bool ShowAdvisorEvent(const AdvisorEventType&, const Advisor&) { return false; }
  virtual bool AdvisorTooltipOpen() { return false; }
  // The end-game table with the outcome's rows and its title; its button leaves the game.
  virtual void ShowEndGame(const VictoryOutcome&) {}
  // After a finished research: the technology tree opens for the next choice.
  virtual void OpenTechnologyUI() {}
  // The gold and research bar.
  virtual void UpdateResources() {}
  // The players' statistics, sent at turns that are multiples of 100.
  virtual void SendPlayerStatistics() {}
};

// The installed display, or the one that shows nothing.
ITurnDisplay& TurnDisplay();
void SetTurnDisplay(ITurnDisplay* display);

}  // namespace tarnwick::shared::game
