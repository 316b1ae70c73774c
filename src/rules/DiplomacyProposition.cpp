/*
 * Builds one side of a proposal and values it in two ways. The Add methods and SetGold keep point
 * in step as items come in, while GeneratePointsFromProposition recounts from the lists with
 * weights of its own, so the two totals can differ. Both start from 1, and ClearProposition
 * returns point to that base.
 */
#include "rules/DiplomacyProposition.h"

#include <algorithm>

#include "model/GameData.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"

namespace tarnwick::shared::game {

namespace {

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Integer division drops the remainder: cost 50 at 8 points per turn gives 6. Without a positive
// rate the full cost counts, which also avoids dividing by zero; an unknown technology weighs 0.
int TechnologyPoints(const Player* player, TechnologyTypeEnum tech) {
  const GameData* data = GameData::instance;
  const auto row = data ? data->GetTechnologyType(tech) : nullptr;
  const int cost = row ? row->cost : 0;
  if (player && player->searchPointPerTurn > 0) return cost / player->searchPointPerTurn;
  return cost;
}

bool DiplomacyProposition::AddTechnology(TechnologyTypeEnum tech) {
  if (Contains(technologies, tech)) return false;
  technologies.push_back(tech);
  point += TechnologyPoints(player, tech);
  return true;
}

bool DiplomacyProposition::AddUnit(Unit* unit) {
  if (!unit || Contains(units, unit)) return false;
  units.push_back(unit);
  point += 2 * unit->GetUnitPoints();
  return true;
}

bool DiplomacyProposition::AddCity(City* city) {
  if (!city || Contains(cities, city)) return false;
  cities.push_back(city);
  point += 4 * city->GetCityPoints();
  return true;
}

// Adding the difference lets gold be set repeatedly: going from 30 to 50 adds 20, and back to 0
// takes 50 off.
void DiplomacyProposition::SetGold(int amount) {
  point += amount - gold;
  gold = amount;
}

bool DiplomacyProposition::IsOfferingSomething() const {
  return gold > 0 || !technologies.empty() || !units.empty() || !cities.empty();
}

void DiplomacyProposition::ClearProposition() {
  gold = 0;
  technologies.clear();
  units.clear();
  cities.clear();
  treaty.reset();
  openBorders = false;
  point = 1;
  declareWarOnPlayer = nullptr;
}

int GeneratePointsFromProposition(const DiplomacyProposition& side) {
  int points = 1;
  for (const City* c : side.cities) points += 100 * c->size + 4 * c->defense();
  for (const Unit* u : side.units) points += 20 * u->GetUnitPoints();
  for (TechnologyTypeEnum t : side.technologies) points += TechnologyPoints(side.player, t);
  return points + side.gold;
}

}  // namespace tarnwick::shared::game
