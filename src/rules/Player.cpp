/*
 * Keeps a player's knowledge, treaties, scores and economy, and plays the automatic part of the
 * turn. Technologies drive most of it: earning one adds its buildings, units and improvements to
 * the player's lists and may move the player to a later age. A change of treaty is written on both
 * sides, and a war spreads to the allies of the player who declares it. The end of the turn runs
 * in a fixed order, with the cities first, then gold, food and research, since each step reads
 * numbers left by the ones before. Static tables come from GameData, and the state shared between
 * players from the session.
 */
#include "rules/Player.h"

#include <algorithm>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/SafeName.h"
#include "rules/City.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"

namespace tarnwick::shared::game {

using engine::PlatformRandom;
using vardo::Global;
using vardo::Session;

namespace {

GameData* Data() { return GameData::instance; }

// A null pointer and the None row both mean that nothing is being researched, so callers need a
// single test.
bool IsNone(const std::shared_ptr<TechnologyType>& t) { return !t || t->type == TechnologyTypeEnum::None; }

template <class List, class Pred>
bool Any(const List& list, Pred pred) {
  return std::any_of(list.begin(), list.end(), pred);
}

}  // namespace

// The civilization and the user exist from the start, with race None standing for no civilization
// yet.
Player::Player() {
  civilization = std::make_shared<Civilization>();
  civilization->race = CivilizationEnum::None;
  user = std::make_shared<User>();
}

Player::Player(std::string name_, Race race_, glm::vec4 color_, PlayerControlEnum control_) : Player() {
  // A name that could break a saved game's line never enters.
  name = text::SanitizeName(name_);
  race = std::move(race_);
  color = color_;
  control = control_;
  // Without a world the player has only its identity: no palace, unit symbols, first technology or
  // age.
  if (!hex::HexWorld::instance) return;
  if (GameData* data = Data()) {
    if (auto palace = data->GetBuildingType(BuildingTypeEnum::Palace)) availableBuildings.push_back(palace);
  }
  InitUnitSymbols();
  // Available research is found by following what known technologies lead to, so a player with
  // none would never be offered any. This first one starts the chain.
  EarnTechnology(TechnologyTypeEnum::Agriculture);
  if (GameData* data = Data()) {
    civilizationAge = data->GetCivilizationAge(CivilizationAgeEnum::Ancient);
    currentSearch = data->GetTechnologyType(TechnologyTypeEnum::None);
  }
}

// Two players without users are not the same network player; both need a user, and the ids must
// match.
bool Player::IsTheSameNetworkPlayer(const Player& pl) const {
  return user && pl.user && user->id == pl.user->id;
}

std::shared_ptr<Civilization> Player::ChooseRandomCivilization(
    const std::vector<std::shared_ptr<Civilization>>& civs) {
  if (civs.empty()) return nullptr;
  // The upper bound of Range is exclusive here, so the size itself is never drawn as an index.
  civilization = civs[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(civs.size())))];
  if (civilization && civilization->leaderName && !civilization->leaderName->empty())
    name = *civilization->leaderName;
  return civilization;
}

// Spends six points on random abilities, each kind at most once. MilitaryTradition costs 2 points
// for value 1 while at least 2 points are left; any other ability is taken at value 1 for 1 point
// or value 2 for 2 points, with even odds. For example 2 + 2 + 1 + 1 uses up all six.
void Player::ChooseRandomAbilities() {
  const auto* offered = Session().abilities.get();
  if (!offered || offered->empty()) return;
  int points = 6;
  while (points > 0) {
    // Stop rather than draw forever once every offered kind is taken.
    if (std::all_of(offered->begin(), offered->end(),
                    [&](const CivilizationAbility& a) { return HasAbility(a.ability); }))
      return;
    const CivilizationAbility& drawn =
        (*offered)[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(offered->size())))];
    if (HasAbility(drawn.ability)) continue;
    if (points >= 2 && drawn.ability == CivilizationAbilityEnum::MilitaryTradition) {
      abilities.push_back({drawn.ability, 1});
      points -= 2;
      continue;
    }
    // Range(1, 3) gives 1 or 2. With one point left, a draw of 2 buys nothing and the loop draws
    // again, so the points never go below zero.
    if (PlatformRandom::Range(1, 3) == 1) {
      abilities.push_back({drawn.ability, 1});
      points -= 1;
    } else if (points >= 2) {
      abilities.push_back({drawn.ability, 2});
      points -= 2;
    }
  }
}

void Player::InitUnitSymbols() {
  unitSymbols.clear();
  if (GameData* data = Data()) {
    for (const auto& symbol : data->unitSymbols)
      if (symbol) unitSymbols[symbol->symbol] = symbol->material;
  }
  // Runs after the table is filled, so the hook finds the standard symbols in place.
  RulesHooks().InitUnitSymbols(this);
}

MaterialName Player::GetUnitSymbolMaterial(UnitSymbolEnum symbol) const {
  auto it = unitSymbols.find(symbol);
  return it == unitSymbols.end() ? MaterialName{} : it->second;
}

void Player::AddCity(std::shared_ptr<City> city) {
  if (!city) return;
  // The size is read before the move, which leaves the local pointer empty.
  population += city->size;
  cities.push_back(std::move(city));
}

void Player::AddUnit(std::shared_ptr<Unit> unit) {
  if (unit) units.push_back(std::move(unit));
}

bool Player::KnowsTechnology(TechnologyTypeEnum tech) const {
  return Any(technologies, [&](const auto& t) { return t && t->type == tech; });
}

// Does nothing without game data, for a technology that has no row, or for one already known, so
// earning the same technology twice cannot add its buildings and units again.
void Player::EarnTechnology(TechnologyTypeEnum tech) {
  GameData* data = Data();
  if (!data) return;
  auto row = data->GetTechnologyType(tech);
  if (!row || KnowsTechnology(tech)) return;
  technologies.push_back(row);

  // The path finder reads this value: 1 lets land units onto water hexes with a coast, 2 onto any
  // water.
  if (tech == TechnologyTypeEnum::Astronomy) landUnitOnWater = 2;
  if (tech == TechnologyTypeEnum::Optics) landUnitOnWater = 1;

  for (BuildingTypeEnum kind : row->buildings) {
    auto bt = data->GetBuildingType(kind);
    if (!bt) continue;
    if (kind == BuildingTypeEnum::Theatre && HasAbility(CivilizationAbilityEnum::TheatreBonus)) {
      // The row from GameData is shared by all players, so the bonus is written to a private copy.
      auto copy = BuildingType::CopyFromBuildingType(*bt);
      copy->maintenanceCost = 0;
      copy->gold = 1;
      copy->culture = 1;
      availableBuildings.push_back(copy);
    } else if (bt->isOnlyForCivilization && (bt->isUniqueInCivilization || !bt->isUniqueInWorld)) {
      if (civilization && civilization->race == bt->forCivilization) {
        availableBuildings.push_back(bt);
        // The player's own version takes the place of the ordinary building it replaces, if that
        // one is already in the list.
        auto replaced = std::find_if(availableBuildings.begin(), availableBuildings.end(),
                                     [&](const auto& b) { return b && b->type == bt->replaceBuilding; });
        if (bt->replaceBuilding != BuildingTypeEnum::None && replaced != availableBuildings.end())
          availableBuildings.erase(replaced);
      }
    } else if (bt->isUniqueInCivilization || bt->isUniqueInWorld) {
      // A unique building is offered only while the session's list does not hold one of its kind.
      if (!Any(Session().uniqueBuildings, [&](const auto& b) { return b && b->type == kind; }))
        availableBuildings.push_back(bt);
    } else if (!Any(availableBuildings, [&](const auto& b) { return b && b->replaceBuilding == kind; })) {
      // Reached only when no building in the list replaces this kind. Together with the removal
      // above, it keeps the ordinary building out whichever of the two is unlocked first.
      availableBuildings.push_back(bt);
    }
  }
  for (UnitTypeEnum kind : row->units)
    if (auto ut = data->GetUnitType(kind)) availableUnits.push_back(ut);
  for (TerrainImprovementTypeEnum kind : row->improvements)
    if (auto ti = data->GetTerrainImprovement(kind)) terrainImprovements.push_back(ti);

  // An age's rank is its position in the data's list, and -1 stands for an age that is not listed.
  auto ageIndex = [&](CivilizationAgeEnum age) {
    for (size_t i = 0; i < data->ages.size(); ++i)
      if (data->ages[i] && data->ages[i]->age == age) return static_cast<int>(i);
    return -1;
  };
  const int techAge = ageIndex(row->civilizationAge);
  const int ownAge = civilizationAge ? ageIndex(civilizationAge->age) : -1;
  // The age only moves forward. A technology of rank 3 takes a player at rank 1 straight to 3,
  // while an older technology learned late changes nothing; an unlisted age, at -1, never passes
  // this test.
  if (techAge > ownAge) {
    civilizationAge = data->ages[static_cast<size_t>(techAge)];
    if (auto* world = hex::HexWorld::instance) world->sceneHooks()->UpdateAllCitiesObject(this);
  }

  if (tech == TechnologyTypeEnum::Guilds) canConstructSpy = true;
  if (tech == TechnologyTypeEnum::Fertilizer)
    for (const auto& city : cities) city->UpdateNumbers();
}

// Offers each technology that a known one leads to, provided it is not known yet and all its
// required technologies are. The order follows the order in which the player learned, and the end
// of the turn uses the first entry as its fallback.
std::vector<std::shared_ptr<TechnologyType>> Player::GetAvailableSearches() const {
  std::vector<std::shared_ptr<TechnologyType>> result;
  GameData* data = Data();
  if (!data) return result;
  for (const auto& known : technologies) {
    if (!known) continue;
    for (TechnologyTypeEnum next : known->leadsTo) {
      if (KnowsTechnology(next)) continue;
      // Two known technologies may lead to the same next one, which must be listed once.
      if (Any(result, [&](const auto& t) { return t->type == next; })) continue;
      auto row = data->GetTechnologyType(next);
      if (!row) continue;
      if (!std::all_of(row->requiredTechs.begin(), row->requiredTechs.end(),
                       [&](TechnologyTypeEnum r) { return KnowsTechnology(r); }))
        continue;
      result.push_back(row);
    }
  }
  return result;
}

int Player::GetArmyPower() const {
  int sum = 0;
  for (const auto& u : units) sum += u->GetUnitPoints();
  return sum;
}

int Player::GetPower() const {
  int sum = 0;
  for (const auto& c : cities) sum += c->GetCityPoints();
  return sum + GetArmyPower() + static_cast<int>(technologies.size());
}

int Player::GetDiscoveryPoints() const {
  int sum = 0;
  for (const auto& t : technologies) sum += t->cost;
  return sum;
}

int Player::GetCulturalPoints() const {
  int sum = 0;
  for (const auto& c : cities) {
    sum += c->totalCulture + c->culture;
    // Cities of size 2 or more add 10 points and 5 for each expansion: with 3 expansions that is
    // 25.
    if (c->size >= 2) sum += 5 * c->nbCityExpansions + 10;
  }
  return sum;
}

int Player::GetScorePoints() const {
  // Cultural points are counted once per city, as the ranking always has.
  const int culture = GetCulturalPoints();
  int score = 0;
  // Culture here is the total of all cities, added again for each one. Two cities of sizes 3 and 4
  // with a total culture of 50 give 53 + 54 = 107, before the discovery points. Without cities
  // only those points remain.
  for (const auto& c : cities) score += c->size + culture;
  return score + GetDiscoveryPoints();
}

// The pointer leads into the abilities vector, so it must not be kept across a change to that
// list.
const CivilizationAbility* Player::GetAbility(CivilizationAbilityEnum ability) const {
  for (const auto& a : abilities)
    if (a.ability == ability) return &a;
  return nullptr;
}

int Player::AbilityValue(CivilizationAbilityEnum ability) const {
  const auto* a = GetAbility(ability);
  return a ? a->value : 0;
}

bool Player::HasUniqueBuilding(BuildingTypeEnum kind) const {
  return Any(uniqueBuildings, [&](const auto& b) { return b && b->type && b->type->type == kind; });
}

// Returns null when there is no record about that player. The record stays owned by this player's
// diplomacy list.
PlayerDiplomacy* Player::GetPlayerDiplomacy(const Player* player) const {
  for (const auto& d : diplomacy)
    if (d && d->player == player) return d.get();
  return nullptr;
}

DiplomacyTypeEnum Player::GetDiplomacy(const Player* player) const {
  const PlayerDiplomacy* d = GetPlayerDiplomacy(player);
  return d ? d->diplomacy : DiplomacyTypeEnum::None;
}

// The flag is derived from the records, so it has to be worked out again whenever a relation stops
// being War.
void Player::CheckIfAtWar() {
  isAtWar = Any(diplomacy, [](const auto& d) { return d && d->diplomacy == DiplomacyTypeEnum::War; });
}

void Player::SetDiplomacy(Player* player, DiplomacyTypeEnum newDipl, bool fromNet) {
  if (!player) return;
  if (player == this) {
    if (auto* own = GetPlayerDiplomacy(this)) own->diplomacy = newDipl;
    return;
  }
  Player* user = Session().userPlayer;
  // The meeting is announced before the relation is written, because afterwards it would no longer
  // read Unknown. Only meetings that involve the local user are announced.
  if (this == user && GetDiplomacy(player) == DiplomacyTypeEnum::Unknown)
    RulesHooks().PlayerMet(this, player);
  if (player == user && player->GetDiplomacy(this) == DiplomacyTypeEnum::Unknown)
    RulesHooks().PlayerMet(player, this);
  // Besides saving work, this ends the spread of a war: an ally whose record already says War
  // returns here.
  if (newDipl == GetDiplomacy(player)) return;

  PlayerDiplomacy* mine = GetPlayerDiplomacy(player);
  PlayerDiplomacy* theirs = player->GetPlayerDiplomacy(this);
  // Both records are written before the allies are called below, so a call that comes back to this
  // pair finds the new state.
  if (mine) mine->diplomacy = newDipl;
  if (theirs) theirs->diplomacy = newDipl;
  if (newDipl == DiplomacyTypeEnum::War) {
    if (mine) mine->openBorders = false;
    if (theirs) theirs->openBorders = false;
    isAtWar = true;
    player->isAtWar = true;
    // Only the allies of this player join in, not those of the player attacked. Each ally runs the
    // whole method, so its own allies follow and its own trade with the enemy ends too.
    for (const auto& d : diplomacy)
      if (d && d->player && d->player != this && d->player != player &&
          d->diplomacy == DiplomacyTypeEnum::Ally)
        d->player->SetDiplomacy(player, DiplomacyTypeEnum::War, fromNet);
    // The exchanges with the enemy's cities are collected first and removed after the walk, so no
    // city's list is changed while it is being read. The search in the collected list keeps an
    // exchange from being removed twice.
    std::vector<CommercialExchange*> ended;
    for (const auto& city : cities)
      for (CommercialExchange* comm : city->commExchanges) {
        const City* other = comm->fromCity.city == city.get() ? comm->toCity.city : comm->fromCity.city;
        if (other && other->owner == player && std::find(ended.begin(), ended.end(), comm) == ended.end())
          ended.push_back(comm);
      }
    for (CommercialExchange* comm : ended) RulesHooks().RemoveCommercialExchange(comm, false);
  } else {
    // Peace with one player does not end other wars, so both flags are worked out from all the
    // records instead of being cleared.
    CheckIfAtWar();
    player->CheckIfAtWar();
  }
  if (control != PlayerControlEnum::Barbarian && player->control != PlayerControlEnum::Barbarian) {
    if (this == user) RulesHooks().PlayerInfoChanged(player);
    if (player == user) RulesHooks().PlayerInfoChanged(this);
  }
  // A change that came from the network is not sent out again, or it would echo between the
  // machines.
  if (IsNetworkGame() && !fromNet) RulesHooks().SendUpdateDiplomacy(this, player, newDipl);
}

void Player::DoEndOfTurn() {
  if (control == PlayerControlEnum::Barbarian) {
    // On every fifteenth turn, each barbarian city with at most two units gets one more. The
    // cities are walked through a separate list, so placing units cannot disturb the loop.
    if (Session().turnNumber % 15 == 0) {
      std::vector<City*> own;
      for (const auto& c : cities) own.push_back(c.get());
      for (City* c : own)
        if (c->units.size() <= 2) WorldRules::PlaceUnit(UnitTypeEnum::Barbarian, c->position, this, c, false);
    }
  } else {
    CheckIfAtWar();
    WorldRules::DoCitiesActions(this);

    if (goldPerTurn < 0) RearrangeCitiesForGold();
    // A saved game edited by hand may hold gold near the limit; it stays there.
    gold = SaturatingAdd(gold, goldPerTurn);

    int F = 0;
    if (!cities.empty()) {
      // The surplus is the food left after two per point of city size, averaged over the cities.
      // Cities with 10 food at size 3 and 5 food at size 2 leave 4 and 1, so F is 5 / 2 = 2 and
      // nothing is rearranged.
      int surplus = 0;
      for (const auto& c : cities) surplus += c->food - 2 * c->size;
      F = surplus / static_cast<int>(cities.size());
      if (F <= 1) RearrangeCitiesForFood();
    }

    GameData* data = Data();
    if (!IsNone(currentSearch)) {
      searchPoint += searchPointPerTurn;
      const int cost = ScaleCostForDifficulty(this, currentSearch->cost);
      if (searchPoint >= cost) {
        // Points beyond the cost carry over: 130 points against a cost of 100 leave 30 for the
        // next technology. At most one technology is earned in a turn.
        searchPoint -= cost;
        EarnTechnology(currentSearch->type);
        currentSearch = data ? data->GetTechnologyType(TechnologyTypeEnum::None) : nullptr;
      }
    }

    // Runs in the same turn in which a technology was completed, since the research was just set
    // back to None. If nothing is available it stays None, and no points are added in later turns.
    if (IsNone(currentSearch)) {
      auto available = GetAvailableSearches();
      if (!available.empty()) {
        TechnologyCategoryEnum wanted;
        // The first need that applies wins: money, then food, then war, and only then a random
        // choice. F is the value from before the food rearrangement, and it is 0 for a player
        // without cities, which leads to Health.
        if (goldPerTurn <= 0) {
          wanted = TechnologyCategoryEnum::Money;
        } else if (F < 2) {
          wanted = TechnologyCategoryEnum::Health;
        } else if (isAtWar) {
          wanted = TechnologyCategoryEnum::Army;
        } else {
          // Gives 0, 1 or 2. On 0 the player also starts culture buildings, then draws its
          // category from all five.
          const int r = PlatformRandom::Range(0, 3);
          if (r == 1) {
            wanted = TechnologyCategoryEnum::Search;
          } else if (r == 2) {
            wanted = TechnologyCategoryEnum::Culture;
          } else {
            StartCultureBuildings();
            static const TechnologyCategoryEnum order[] = {
                TechnologyCategoryEnum::Army, TechnologyCategoryEnum::Search, TechnologyCategoryEnum::Culture,
                TechnologyCategoryEnum::Health, TechnologyCategoryEnum::Money};
            wanted = order[PlatformRandom::Range(0, 5)];
          }
        }
        std::shared_ptr<TechnologyType> chosen;
        // The last available technology of the wanted category is kept. If there is none, the
        // first available one is taken, so research never stands idle while something can be
        // learned.
        for (const auto& t : available)
          if (t->category == wanted) chosen = t;
        currentSearch = chosen ? chosen : available.front();
      }
    }
  }
  RulesHooks().PlaceSpies(this);
  RulesHooks().ChooseSpiesStrategy(this);
}

namespace {

struct Yields {
  int food = 0, production = 0, gold = 0, search = 0;
};

Yields YieldsOf(HexData* hex) {
  Yields y;
  hex->GetFoodProductionGold(y.food, y.production, y.gold, y.search);
  return y;
}

bool Contains(const std::vector<HexData*>& list, const HexData* h) {
  return std::find(list.begin(), list.end(), h) != list.end();
}

// Starts the first available building that yields what `yields` says, unless the one in
// construction already does.
template <class Yields>
bool StartFirstBuildingThat(City& city, Yields yields) {
  // False means that nothing was started, either because the current construction already fits or
  // because no available building does. Otherwise the first match in the city's own order is
  // begun, even if something else was in construction.
  if (city.buildingInConstruction && yields(*city.buildingInConstruction)) return false;
  for (const auto& bt : city.GetAvailableBuildings())
    if (yields(*bt)) {
      city.StartBuildingConstruction(bt);
      return true;
    }
  return false;
}

}  // namespace

// In each city that loses gold, trades worked cells of little use for unworked ones that yield
// gold, one for one, so the number of worked cells stays the same. A building is the second
// resort.
void Player::RearrangeCitiesForGold() {
  for (const auto& city : cities) {
    if (city->gold >= 0) continue;
    for (HexData* cell : std::vector<HexData*>(city->ownedTerrains)) {
      if (city->gold >= 0) break;
      if (YieldsOf(cell).gold <= 0 || Contains(city->workingTerrains, cell)) continue;
      auto& worked = city->workingTerrains;
      // Only a cell with at most 1 food and no gold may be given up, so the search for gold does
      // not take the city's good food cells.
      auto poor = std::find_if(worked.begin(), worked.end(), [](HexData* w) {
        Yields y = YieldsOf(w);
        return y.food <= 1 && y.gold == 0;
      });
      if (poor == worked.end()) continue;
      worked.erase(poor);
      worked.push_back(cell);
      // The city's gold has to be current before the next cell is looked at, since the loop stops
      // on it.
      city->UpdateNumbers();
    }
    if (city->gold < 0) StartFirstBuildingThat(*city, [](const BuildingType& b) { return b.gold > 0; });
  }
}

// Works like the gold version, for cities that make less than two food per point of size.
void Player::RearrangeCitiesForFood() {
  for (const auto& city : cities) {
    if (city->food - 2 * city->size >= 0) continue;
    for (HexData* cell : std::vector<HexData*>(city->ownedTerrains)) {
      // The loop aims for a real surplus, not just balance. A city of size 3 needs 6: at 5 it
      // starts trading, at 6 it goes on, and at 7 it stops.
      if (city->food - 2 * city->size > 0) break;
      const int cellFood = YieldsOf(cell).food;
      if (cellFood <= 0 || Contains(city->workingTerrains, cell)) continue;
      auto& worked = city->workingTerrains;
      // Takes the first worked cell with strictly less food, not the poorest one. Equal cells are
      // never exchanged, so each trade brings in a cell with more food.
      auto poorer =
          std::find_if(worked.begin(), worked.end(), [&](HexData* w) { return YieldsOf(w).food < cellFood; });
      if (poorer == worked.end()) continue;
      worked.erase(poorer);
      worked.push_back(cell);
      city->UpdateNumbers();
    }
    if (city->food - 2 * city->size < 0)
      StartFirstBuildingThat(*city, [](const BuildingType& b) { return b.food > 0; });
  }
}

// Cities without any culture come first, and every one of them that can starts a building. Only if
// none did so are the cities with 1 to 3 culture tried; those with 4 or more are left alone.
void Player::StartCultureBuildings() {
  auto pass = [&](auto cultureMatches) {
    bool started = false;
    for (const auto& city : cities) {
      if (!cultureMatches(city->culture)) continue;
      if (StartFirstBuildingThat(*city, [](const BuildingType& b) { return b.culture > 0; })) started = true;
    }
    return started;
  };
  if (pass([](int c) { return c == 0; })) return;
  pass([](int c) { return c >= 1 && c <= 3; });
}

}  // namespace tarnwick::shared::game
