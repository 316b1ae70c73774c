// Spy missions: resolution of every player's missions, the user's intelligence reports, and a
// computer player's spy placement and choice of missions.
#include <algorithm>
#include <map>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesMath.h"
#include "rules/Spy.h"
#include "rules/SpyResult.h"
#include "turn/ComputerPlayer.h"
#include "turn/TurnText.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

using engine::PlatformRandom;
using ui::ConstructTypeEnum;
using vardo::Global;
using vardo::Session;

namespace {

// Keeps the list free of duplicates while preserving the order of first appearance, so a city
// holding several spies of one player is handled once per pass. The scan is linear.
template <class T>
void AddOnce(std::vector<T*>& list, T* value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// False for null, so it also stays false while the session has no user player.
bool IsUser(const Player* p) { return p && p == Session().userPlayer; }

std::string BuildingName(const BuildingType* b) { return b ? b->name : std::string(); }

void Notify(NotificationTypeEnum type, City* city, Player* from, Player* to, std::string message = {},
            TechnologyTypeEnum tech = TechnologyTypeEnum::None) {
  TurnNotification n;
  n.type = type;
  n.city = city;
  n.fromPlayer = from;
  n.toPlayer = to;
  n.message = std::move(message);
  n.techStolen = tech;
  TurnWorld().Notify(n);
}

// Tells the other machines about a sabotage; without a network game it does nothing. The construct
// type is filled in only when production was hit, and RaiseSpyResult uses that field to tell lost
// production from a demolished building.
void SendSabotage(Player& player, City* city, BuildingTypeEnum building, bool production) {
  if (!IsNetworkGame()) return;
  SpyResult r;
  r.fromPlayer = &player;
  r.toPlayer = city->owner;
  r.city = city;
  r.nbSpies = 0;
  r.result = SpyResultEnum::CitySabotage;
  r.buildingType = building;
  if (production) {
    r.constructType = ConstructTypeEnum::Building;
    // Callers reduce the production first, so this is the amount left after the sabotage.
    r.totalProduction = city->totalProduction;
  }
  TurnWorld().SendSpyResult(r);
}

// Draws at random from the technologies the city's owner has and the spying player lacks. The city
// must have an owner.
void StealTech(Player& player, City* city) {
  Player* owner = city->owner;
  std::vector<TechnologyTypeEnum> candidates;
  for (const auto& t : owner->technologies)
    if (t && !player.KnowsTechnology(t->type)) candidates.push_back(t->type);
  // With nothing to learn, the user is told with the technology left at None. The mission still
  // counts as carried out, because CheckSpiesAction resets the spies afterwards.
  if (candidates.empty()) {
    if (IsUser(&player)) Notify(NotificationTypeEnum::SpyStealTech, city, &player, owner);
    return;
  }
  // Used as an index, the draw relies on Range leaving out its upper bound; the other integer
  // rolls here read the same way, so Range(0, 2) is 0 or 1.
  const TechnologyTypeEnum stolen =
      candidates[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(candidates.size())))];
  if (IsUser(&player)) Notify(NotificationTypeEnum::SpyStealTech, city, &player, owner, {}, stolen);
  if (IsUser(owner)) {
    auto tech = GameData::instance ? GameData::instance->GetTechnologyType(stolen) : nullptr;
    Notify(NotificationTypeEnum::TechStolen, city, &player, owner,
           FormatText(Translate("TechnologyStolen"), {tech ? tech->name : std::string(ToString(stolen))}));
  }
  player.EarnTechnology(stolen);
}

// Either cuts the production of the building under construction or demolishes a finished one, with
// the damage scaled by the spies' power.
void Sabotage(Player& player, City* city, float power) {
  Player* owner = city->owner;
  const int r = PlatformRandom::Range(0, 2);
  // Whole hundreds of power, cut off and not rounded: 250 gives 2, which means 200 production lost
  // or a demolition limit of 300 to 498. Below 100 it is 0.
  const int P = static_cast<int>(power / 100.0f);
  // Sends at most one message: to the user as saboteur, otherwise to the user as victim. Between
  // two computer players nothing is shown.
  auto report = [&](const std::string& building) {
    if (IsUser(&player))
      Notify(NotificationTypeEnum::SpySabotage, city, &player, owner,
             FormatText(Translate("SabotageSuccessful"), {building, city->name()}));
    else if (IsUser(owner))
      Notify(NotificationTypeEnum::CitySabotage, city, &player, owner,
             FormatText(Translate("SabotageHappened"), {building, city->name()}));
  };
  const BuildingType* building = city->buildingInConstruction.get();
  // Half the rolls aim at production, but only if a real building is in progress. If the city
  // builds a unit, Wealth or Science, the same attempt falls through to demolition.
  if (r == 1 && city->constructType() == ConstructTypeEnum::Building && building &&
      building->type != BuildingTypeEnum::Wealth && building->type != BuildingTypeEnum::Science) {
    // Production never drops below zero: 150 stored with P at 2 leaves 0, not -50.
    city->totalProduction = std::max(0, city->totalProduction - 100 * P);
    report(BuildingName(building));
    SendSabotage(player, city, building->type, true);
    return;
  }
  // The highest construction cost this attempt can bring down: 150 to 249 times P. Unique
  // buildings are left out whatever they cost.
  const int t = (PlatformRandom::Range(0, 100) + 150) * P;
  std::vector<std::shared_ptr<Building>> candidates;
  for (const auto& b : city->buildings)
    if (b->type && !b->type->isUniqueInWorld && !b->type->isUniqueInCivilization &&
        b->type->constructionCost <= t)
      candidates.push_back(b);
  // A failed attempt is reported only to the user as saboteur; the victim hears nothing and no spy
  // result is sent.
  if (candidates.empty()) {
    if (IsUser(&player))
      Notify(NotificationTypeEnum::SpySabotage, city, &player, owner,
             FormatText(Translate("SabotageFailed"), {city->name()}));
    return;
  }
  const auto victim =
      candidates[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(candidates.size())))];
  // Type and name are read before the building is deleted, since the report and the network
  // message still need them.
  const BuildingTypeEnum kind = victim->type->type;
  const std::string name = BuildingName(victim->type.get());
  city->DeleteBuilding(victim);
  report(name);
  SendSabotage(player, city, kind, false);
}

// Rolls for the capture of some of the player's spies in the city, then for the consequences. The
// list is the city's own entry and is changed in place, so it must not be empty and no caller may
// be iterating over it.
void Arrest(Player& player, City* city, std::vector<std::shared_ptr<Spy>>& list) {
  // Grows with the city's defense and the size of the group: defense 5 and 4 spies give 18, so the
  // rolls 0 to 18 out of 0 to 99 lead to an arrest.
  const int chance = 2 * (city->spyDefense + static_cast<int>(list.size()));
  if (PlatformRandom::Range(0, 100) > chance) return;
  // At least one spy is taken, otherwise a draw that stays below half the group: 8 spies give 1 to
  // 3. The min on the next line keeps the erasing loop within the list.
  const int n = std::max(1, PlatformRandom::Range(1, static_cast<int>(list.size()) / 2));
  const int taken = std::min(n, static_cast<int>(list.size()));
  for (int i = 0; i < taken; ++i) {
    const auto spy = list.front();
    list.erase(list.begin());
    // A captured spy has to leave both the city's list and the player's, or it would still be
    // counted as working in the city. The local pointer keeps it alive until both are done.
    player.spies.erase(std::remove(player.spies.begin(), player.spies.end(), spy), player.spies.end());
  }
  Player* owner = city->owner;
  if (IsUser(&player))
    Notify(NotificationTypeEnum::SpyArrested, city, &player, owner,
           FormatText(Translate("OurSpiesCaptured"), {std::to_string(n), city->name()}));
  else if (IsUser(owner))
    Notify(NotificationTypeEnum::CitySpyDiscovered, city, &player, owner,
           FormatText(Translate("SpiesCaptured"), {std::to_string(n), player.name, city->name()}));
  // A network game sends the result and stops here, so the roll for war below belongs to local
  // games only.
  if (IsNetworkGame()) {
    SpyResult r;
    r.fromPlayer = &player;
    r.toPlayer = owner;
    r.city = city;
    r.nbSpies = n;
    r.result = SpyResultEnum::CitySpyDiscovered;
    TurnWorld().SendSpyResult(r);
    return;
  }
  // Two rolls: the first sets a threshold of 50 to 99, the second must fall below it. On average
  // an arrest leads to war about three times in four.
  const int w = PlatformRandom::Range(50, 100);
  if (PlatformRandom::Range(0, 100) < w && owner) {
    owner->SetDiplomacy(&player, DiplomacyTypeEnum::War, false);
    if (IsUser(&player)) {
      auto note = std::make_shared<NotificationType>();
      note->type = NotificationTypeEnum::WarDeclared;
      note->name = FormatText(Translate("WarOnUs"), {owner->name});
      player.notifications.push_back(note);
    }
  }
}

// Gives the user a chance to learn of a world wonder or a nuclear weapon being built in a city he
// spies on. Cities were collected before the missions ran, so one whose spies were just arrested
// is still visited.
void IntelligenceReports(Player& player, const std::vector<City*>& spied) {
  for (City* city : spied) {
    const float power = city->GetSpyPowerLevel(&player);
    // One tenth of the power is the chance in percent: 250 succeeds on rolls 0 to 24. From 1000 on
    // it cannot fail.
    if (!(power / 10.0f > static_cast<float>(PlatformRandom::Range(0, 100)))) continue;
    if (city->constructType() == ConstructTypeEnum::Building && city->buildingInConstruction &&
        city->buildingInConstruction->isUniqueInWorld)
      Notify(NotificationTypeEnum::SpyInfo, city, city->owner, city->owner,
             FormatText(Translate("SpyInformWW"),
                        {city->name(), city->owner->name, city->buildingInConstruction->name}));
    if (city->constructType() == ConstructTypeEnum::Unit && city->unitInConstruction &&
        (city->unitInConstruction->type == UnitTypeEnum::AtomicBomb ||
         city->unitInConstruction->type == UnitTypeEnum::NuclearMissile))
      Notify(NotificationTypeEnum::SpyInfo, city, city->owner, city->owner,
             FormatText(Translate("SpyInformNuclear"), {city->name(), city->owner->name}));
  }
}

}  // namespace

// Works in two passes: the first ages the spies and collects their cities, the second resolves
// each city once for its whole group. They are kept apart because Arrest removes entries from
// player.spies, which would break a loop still running over it.
void CheckSpiesAction(Player& player) {
  std::vector<City*> missions, spied;
  for (const auto& spy : player.spies) {
    // A city that has left the game takes its spies' missions with it.
    if (spy->city && !CityInGame(spy->city)) spy->city = nullptr;
    // A mission cannot outlive its city; this runs after the check that clears cities no longer in
    // the game.
    if (spy->action != SpyActionEnum::Nothing && !spy->city) spy->action = SpyActionEnum::Nothing;
    if (spy->action != SpyActionEnum::Nothing && spy->city) {
      AddOnce(missions, spy->city);
      ++spy->nbTurns;
    }
    if (spy->city) AddOnce(spied, spy->city);
  }
  for (City* city : missions) {
    auto it = city->spies.find(player.UserId());
    // Arrest can leave an empty list under the player's key, so finding the key is not enough
    // before front() is called.
    if (it == city->spies.end() || it->second.empty()) continue;
    auto& list = it->second;
    const std::shared_ptr<Spy> first = list.front();
    // The front spy stands for the group: its turns decide when the mission is due and its action
    // decides which one. With 5 turns required and a count starting at 0, the fifth call resolves
    // it.
    if (first->nbTurns >= city->TurnsRequiredForSpies(&player)) {
      const float power = city->GetSpyPowerLevel(&player);
      switch (first->action) {
        case SpyActionEnum::StealTech:
          StealTech(player, city);
          break;
        case SpyActionEnum::Sabotage:
          Sabotage(player, city, power);
          break;
        default:
          break;
      }
      // The whole group goes idle, including spies that joined late. This comes before Arrest,
      // which shortens the list.
      for (const auto& s : list) {
        s->nbTurns = 0;
        s->action = SpyActionEnum::Nothing;
      }
      Arrest(player, city, list);
    }
    // Sent whether or not a mission was due this turn, and looked up by the user's id rather than
    // that of the player being processed.
    if (IsNetworkGame() && Session().userPlayer && city->spies.count(Session().userPlayer->UserId()))
      TurnWorld().SendSetCitySpy(city, Session().userPlayer);
  }
  if (IsUser(&player)) IntelligenceReports(player, spied);
}

// Sends each free spy to a randomly drawn player that self has met and that still owns a city.
// With no such player the free spies stay as they are.
void PlaceSpies(Player& self) {
  std::vector<Player*> candidates;
  for (const auto& p : Session().players)
    if (p.get() != &self && self.GetDiplomacy(p.get()) != DiplomacyTypeEnum::Unknown && !p->cities.empty())
      candidates.push_back(p.get());
  if (candidates.empty()) return;
  // A spy with no city to go to stays free and is tried again next turn.
  std::vector<std::shared_ptr<Spy>> unplaced;
  // Failed spies go into a separate list; putting them back into freeSpies here would keep the
  // loop from ending.
  while (!self.freeSpies.empty()) {
    const std::shared_ptr<Spy> spy = self.freeSpies.front();
    self.freeSpies.erase(self.freeSpies.begin());
    Player* other =
        candidates[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(candidates.size())))];
    if (!PlaceSpy(self, spy, other)) unplaced.push_back(spy);
  }
  self.freeSpies = std::move(unplaced);
}

// Tries the other player's cities from the largest size down, drawing one city per size. With
// sizes 12, 12 and 8, one of the two 12s is tried, then the 8. Returns false when the spy found no
// place.
bool PlaceSpy(Player& self, const std::shared_ptr<Spy>& spy, Player* otherPlayer) {
  if (!spy || !otherPlayer) return false;
  const int32_t key = self.UserId();
  std::map<int, std::vector<City*>, std::greater<int>> bySize;
  for (const auto& c : otherPlayer->cities) {
    if (IsNetworkGame()) {
      const auto& p = c->position;
      // In a network game only cities on hexes self can see are considered; the bounds are tested
      // before the grid is read.
      const bool seen = p.x >= 0 && static_cast<size_t>(p.x) < self.hexVisibility.size() && p.y >= 0 &&
                        static_cast<size_t>(p.y) < self.hexVisibility[static_cast<size_t>(p.x)].size() &&
                        self.hexVisibility[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)];
      if (!seen) continue;
    }
    bySize[c->size].push_back(c.get());
  }
  if (bySize.empty()) return false;
  auto join = [&](City* city) {
    auto& list = city->spies[key];
    // A newcomer takes over the mission of the group's front spy, so the group shares one action.
    // It must be read before push_back, after which an empty list would yield the new spy itself.
    spy->action = list.empty() ? SpyActionEnum::Nothing : list.front()->action;
    list.push_back(spy);
    spy->city = city;
  };
  City* firstDrawn = nullptr;
  for (auto& [size, group] : bySize) {
    City* city = group.size() == 1
                     ? group.front()
                     : group[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(group.size())))];
    if (!firstDrawn) firstDrawn = city;
    // Cities where self already has a power of 80 or more are passed over in favor of smaller
    // ones.
    if (city->GetSpyPowerLevel(&self) >= 80.0f) continue;
    auto it = city->spies.find(key);
    if (it == city->spies.end() || it->second.empty()) {
      join(city);
      return true;
    }
    if (static_cast<int>(it->second.size()) >= self.maxSpyInCity) continue;
    join(city);
    return true;
  }
  // Reached when each drawn city was either strong enough already or full. The largest one is then
  // used despite its power, unless it is at the limit. firstDrawn is set here because bySize was
  // not empty.
  auto it = firstDrawn->spies.find(key);
  if (it != firstDrawn->spies.end() && static_cast<int>(it->second.size()) >= self.maxSpyInCity) return false;
  join(firstDrawn);
  return true;
}

// Gives a mission to idle groups in cities of players with whom the relation is None or War; other
// relations are left alone.
void ChooseSpiesStrategy(Player& self) {
  std::vector<City*> cities;
  for (const auto& spy : self.spies)
    if (spy->city) AddOnce(cities, spy->city);
  for (City* city : cities) {
    const DiplomacyTypeEnum d = self.GetDiplomacy(city->owner);
    if (d != DiplomacyTypeEnum::None && d != DiplomacyTypeEnum::War) continue;
    auto it = city->spies.find(self.UserId());
    if (it == city->spies.end() || it->second.empty()) continue;
    if (it->second.front()->action != SpyActionEnum::Nothing) continue;
    if (city->GetSpyPowerLevel(&self) <= static_cast<float>(PlatformRandom::Range(60, 100))) {
      // Rolls 0, 1 and 2 out of 0 to 4 choose sabotage, so it comes up three times in five.
      const SpyActionEnum mission =
          PlatformRandom::Range(0, 5) < 3 ? SpyActionEnum::Sabotage : SpyActionEnum::StealTech;
      for (const auto& s : it->second) s->action = mission;
    }
  }
}

}  // namespace tarnwick::shared::game
