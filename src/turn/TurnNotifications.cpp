#include "turn/TurnNotifications.h"

#include <algorithm>
#include <memory>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "turn/ComputerPlayer.h"
#include "turn/TurnDisplay.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

namespace {

using N = NotificationTypeEnum;

void Raise(N type, Unit* unit, City* city) {
  TurnNotification n;
  n.type = type;
  n.unit = unit;
  n.city = city;
  TurnWorld().Notify(n);
}

template <class T>
bool Contains(const std::vector<T>& list, const T& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A unit on alert that sees a unit of a player at war with the user stops waiting.
bool SeesEnemy(const Player& user, const Unit& unit) {
  const auto* world = hex::HexWorld::instance;
  if (!world) return false;
  for (const hex::HexData* h : world->GetHexDataInRadius(unit.position, unit.distanceVisibility + 1)) {
    if (h->worldPosition == unit.position || h->units.empty()) continue;
    const Player* other = h->units.front()->owner;
    if (other != &user && user.GetDiplomacy(other) == DiplomacyTypeEnum::War) return true;
  }
  return false;
}

}  // namespace

void AddNotification(Player* player, NotificationTypeEnum type, std::string text) {
  if (!player) return;
  auto note = std::make_shared<NotificationType>();
  note->type = type;
  note->name = std::move(text);
  player->notifications.push_back(std::move(note));
}

void RaiseTurnNotifications(Player& user, std::vector<Unit*>& unitsNoAction) {
  ITurnWorld& w = TurnWorld();
  std::vector<Unit*>& attacked = w.AttackedUnits();
  std::vector<Unit*> woken;
  for (const auto& p : vardo::Global::players)
    for (const auto& u : p->units) {
      if (!Contains(attacked, u.get())) u->lastTurnAttacked = false;
      if (p.get() != &user || u->currentAction() != UnitActionEnum::Alert || !SeesEnemy(user, *u)) continue;
      u->currentAction(UnitActionEnum::None);
      if (w.UnitsAnimated()) w.PlayUnitAnimation(u.get(), UnitActionEnum::None, nullptr, nullptr);
      woken.push_back(u.get());
      if (!Contains(unitsNoAction, u.get())) unitsNoAction.push_back(u.get());
    }
  attacked.clear();

  // Taken out first: a notification may run code that starts another turn's lists.
  const auto cities = std::move(w.citiesNotifications);
  const auto units = std::move(w.unitsNotifications);
  w.citiesNotifications.clear();
  w.unitsNotifications.clear();
  // A taken city is left at 0 hit points, and so may be one still his: only a city that left
  // the game is destroyed.
  for (const auto& c : cities)
    Raise(!CityInGame(c.get()) ? N::CityDestroyed
          : c->owner == &user  ? N::CityAttacked
                               : N::CityCaptured,
          nullptr, c.get());
  for (const auto& u : units)
    Raise(u->currentHitPoints() < 1 ? N::UnitDestroyed
          : u->owner == &user       ? N::UnitAttacked
                                    : N::UnitCaptured,
          u.get(), nullptr);
  for (Unit* u : woken)
    if (std::none_of(units.begin(), units.end(), [u](const auto& n) { return n.get() == u; }))
      Raise(N::EnemyUnitsApproaching, u, nullptr);
  for (const auto& city : user.cities)
    if (city->constructType() == ConstructTypeEnum::Nothing)
      Raise(N::CityConstructionQueueEmpty, nullptr, city.get());

  std::erase_if(unitsNoAction, [](Unit* u) { return !UnitInGame(u) || u->currentHitPoints() < 1; });
  CheckSpiesAction(user);
  if (!unitsNoAction.empty()) Raise(N::UnitNoAction, nullptr, nullptr);
  const bool researching = user.currentSearch && user.currentSearch->type != TechnologyTypeEnum::None;
  if (!researching && !user.GetAvailableSearches().empty()) Raise(N::SearchNothing, nullptr, nullptr);
  TurnDisplay().ShowNotificationWindow();
}

}  // namespace tarnwick::shared::game
