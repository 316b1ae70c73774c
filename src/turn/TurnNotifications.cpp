/*
 * Turns what happened since the user's last turn into notifications and then opens their window.
 * Of the two entry points, GenerateNotifications works from the spy results the party reported,
 * while RaiseTurnNotifications works from the recorded city and unit events and resolves the
 * user's own spies. Both wake units on alert first, because these join the caller's list of idle
 * units, and both remove units that are gone before that list is reported. Notices about idle
 * units and missing research come last.
 */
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

void Raise(N type, Unit* unit, City* city, Player* from = nullptr, Player* to = nullptr,
           std::string message = {}) {
  TurnNotification n;
  n.type = type;
  n.unit = unit;
  n.city = city;
  n.fromPlayer = from;
  n.toPlayer = to;
  n.message = std::move(message);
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
  // Looks one hex beyond the unit's sight: a visibility of 2 searches a radius of 3. The unit's
  // own hex is skipped.
  for (const hex::HexData* h : world->GetHexDataInRadius(unit.position, unit.distanceVisibility + 1)) {
    if (h->worldPosition == unit.position || h->units.empty()) continue;
    // The first unit's owner stands for all units on the hex.
    const Player* other = h->units.front()->owner;
    if (other != &user && user.GetDiplomacy(other) == DiplomacyTypeEnum::War) return true;
  }
  return false;
}

}  // namespace

// Adds to the given player's own list and ignores a null player, whereas Raise passes its
// notification to TurnWorld().
void AddNotification(Player* player, NotificationTypeEnum type, std::string text) {
  if (!player) return;
  auto note = std::make_shared<NotificationType>();
  note->type = type;
  note->name = std::move(text);
  player->notifications.push_back(std::move(note));
}

namespace {

// Units not attacked since the last turn began lose their mark; the user's units on alert that
// see an enemy at war wake up and wait for orders. The woken units.
std::vector<Unit*> WakeAlertUnits(Player& user, std::vector<Unit*>& unitsNoAction) {
  ITurnWorld& w = TurnWorld();
  std::vector<Unit*>& attacked = w.AttackedUnits();
  std::vector<Unit*> woken;
  for (const auto& p : vardo::Session().players)
    for (const auto& u : p->units) {
      // Comes before the filter below because the mark is cleared for the units of all players,
      // while only the user's are woken.
      if (!Contains(attacked, u.get())) u->lastTurnAttacked = false;
      if (p.get() != &user || u->currentAction() != UnitActionEnum::Alert || !SeesEnemy(user, *u)) continue;
      u->currentAction(UnitActionEnum::None);
      if (w.UnitsAnimated()) w.PlayUnitAnimation(u.get(), UnitActionEnum::None, nullptr, nullptr);
      woken.push_back(u.get());
      // The unit may already be waiting for orders and must not be listed twice.
      if (!Contains(unitsNoAction, u.get())) unitsNoAction.push_back(u.get());
    }
  // This is the world's own list, emptied only after all units were compared with it, so that the
  // next turn starts a fresh record.
  attacked.clear();
  return woken;
}

void RaiseEmptyQueues(Player& user) {
  for (const auto& city : user.cities)
    if (city->constructType() == ConstructTypeEnum::Nothing)
      Raise(N::CityConstructionQueueEmpty, nullptr, city.get());
}

void ForgetGoneIdleUnits(std::vector<Unit*>& unitsNoAction) {
  // The test for being in the game comes first, so the hit points are never read from a unit that
  // has left it.
  std::erase_if(unitsNoAction, [](Unit* u) { return !UnitInGame(u) || u->currentHitPoints() < 1; });
}

void RaiseIdleUnitsAndResearch(Player& user, const std::vector<Unit*>& unitsNoAction) {
  // One notice covers the whole list and names no unit.
  if (!unitsNoAction.empty()) Raise(N::UnitNoAction, nullptr, nullptr);
  // A search of type None counts as no research. Nothing is raised when no technology is available
  // to choose.
  const bool researching = user.currentSearch && user.currentSearch->type != TechnologyTypeEnum::None;
  if (!researching && !user.GetAvailableSearches().empty()) Raise(N::SearchNothing, nullptr, nullptr);
}

// What a city builds now, by name; empty when it builds nothing.
std::string BuildingNow(const City& city) {
  if (city.constructType() == ConstructTypeEnum::Building && city.buildingInConstruction)
    return city.buildingInConstruction->name;
  if (city.constructType() == ConstructTypeEnum::Unit && city.unitInConstruction)
    return city.unitInConstruction->name;
  return {};
}

std::string BuildingName(BuildingTypeEnum type) {
  // Falls back to the name of the enum value when the game data or the row is missing.
  auto row = GameData::instance ? GameData::instance->GetBuildingType(type) : nullptr;
  return row ? row->name : std::string(ToString(type));
}

std::string UserName(const Player* p) { return p && p->user ? p->user->name : std::string(); }

// A spy result the party reported, told to the user when it hit him, an ally or a friend.
void RaiseSpyResult(Player& user, const SpyResult& r) {
  // Results without a city or a target player are dropped, as the texts below need both.
  if (!r.city || !r.toPlayer) return;
  const std::string city = r.city->name();
  const std::string arrested =
      std::to_string(r.nbSpies) + " spies from " + UserName(r.fromPlayer) + " have been arrested at " + city;
  if (r.toPlayer == &user) {
    if (r.result == SpyResultEnum::CitySabotage) {
      std::string message;
      // A construct type means production was hit, so the text names what the city builds now; if
      // it builds nothing, the notification goes out without a message. Otherwise the demolished
      // building is named.
      if (r.constructType != ConstructTypeEnum::Nothing) {
        if (const std::string now = BuildingNow(*r.city); !now.empty())
          message = "Sabotage happened on " + now + " at " + city;
      } else {
        message = "Sabotage happened on " + BuildingName(r.buildingType) + " at " + city;
      }
      Raise(N::CitySabotage, nullptr, r.city, r.fromPlayer, &user, std::move(message));
    } else if (r.result == SpyResultEnum::CitySpyDiscovered) {
      Raise(N::CitySpyDiscovered, nullptr, r.city, r.fromPlayer, &user, arrested);
    }
    return;
  }
  const std::string whose = " (" + UserName(r.toPlayer) + ")";
  const DiplomacyTypeEnum relation = user.GetDiplomacy(r.toPlayer);
  // An ally's sabotages and arrests are both passed on, marked with his name. For a friend only
  // arrests are told, without the number of spies or who sent them; for other relations nothing
  // is.
  if (relation == DiplomacyTypeEnum::Ally) {
    if (r.result == SpyResultEnum::CitySabotage) {
      std::string now = BuildingNow(*r.city);
      if (now.empty()) now = BuildingName(r.buildingType);
      Raise(N::CitySabotage, nullptr, r.city, r.fromPlayer, r.toPlayer,
            "Sabotage happened on " + now + " at " + city + whose);
    } else if (r.result == SpyResultEnum::CitySpyDiscovered) {
      Raise(N::CitySpyDiscovered, nullptr, r.city, r.fromPlayer, r.toPlayer, arrested + whose);
    }
  } else if (relation == DiplomacyTypeEnum::Friend && r.result == SpyResultEnum::CitySpyDiscovered) {
    Raise(N::CitySpyDiscovered, nullptr, r.city, r.fromPlayer, r.toPlayer,
          "Spies have been arrested at " + city + whose);
  }
}

}  // namespace

void GenerateNotifications(Player& user, std::vector<Unit*>& unitsNoAction) {
  for (Unit* u : WakeAlertUnits(user, unitsNoAction)) Raise(N::EnemyUnitsApproaching, u, nullptr);
  RaiseEmptyQueues(user);
  ForgetGoneIdleUnits(unitsNoAction);
  ITurnWorld& w = TurnWorld();
  const std::vector<SpyResult> results = std::move(w.lastSpyResults);
  // Emptied before anything is raised, so results that arrive meanwhile are kept for the next
  // call.
  w.lastSpyResults.clear();
  for (const SpyResult& r : results) RaiseSpyResult(user, r);
  RaiseIdleUnitsAndResearch(user, unitsNoAction);
  TurnDisplay().ShowNotificationWindow();
}

void RaiseTurnNotifications(Player& user, std::vector<Unit*>& unitsNoAction) {
  ITurnWorld& w = TurnWorld();
  std::vector<Unit*> woken = WakeAlertUnits(user, unitsNoAction);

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
  // Hit points are tested before the owner, so a unit that was lost is reported as destroyed
  // whoever owns it; only a survivor can count as attacked or captured.
  for (const auto& u : units)
    Raise(u->currentHitPoints() < 1 ? N::UnitDestroyed
          : u->owner == &user       ? N::UnitAttacked
                                    : N::UnitCaptured,
          u.get(), nullptr);
  // A woken unit already reported above gets no second message about approaching enemies.
  for (Unit* u : woken)
    if (std::none_of(units.begin(), units.end(), [u](const auto& n) { return n.get() == u; }))
      Raise(N::EnemyUnitsApproaching, u, nullptr);
  RaiseEmptyQueues(user);
  ForgetGoneIdleUnits(unitsNoAction);
  // Adds the spy messages before the closing notices, and the research check that follows sees the
  // state after any theft.
  CheckSpiesAction(user);
  RaiseIdleUnitsAndResearch(user, unitsNoAction);
  TurnDisplay().ShowNotificationWindow();
}

}  // namespace tarnwick::shared::game
