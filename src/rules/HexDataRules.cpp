// The hex and world operations that need cities, units and players.
#include "model/Global.h"
#include "model/HexData.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"

namespace tarnwick::shared::hex {

using game::City;
using game::Player;
using game::Unit;

// Scores a unit by current hit points plus defence, so a unit with 8 hit points and 5 defence
// counts 13. With an attacker given, the defence is the one worked out against that unit; with
// null it is the plain defense field.
game::Unit* HexData::GetBestDefendingUnit(game::Unit* attackingUnit) {
  return PickBestDefender(units.list(), [&](Unit* u) {
    const int defence =
        attackingUnit ? game::SaturatingTrunc(u->CalculateDefenseAgainstUnit(attackingUnit)) : u->defense;
    return u->currentHitPoints() + defence;
  });
}

void HexData::GetFoodProductionGold(int& food, int& production, int& gold, int& search) {
  // Land outside a territory passes a null context, so no owner abilities or buildings enter the
  // yields.
  if (!territory) {
    GetFoodProductionGold(nullptr, food, production, gold, search);
    return;
  }
  TerritoryYieldContext ctx;
  // An ownerless territory leaves the abilities at their default, while its buildings still count.
  if (territory->owner) ctx.ownerAbilities = territory->owner->abilities;
  for (const auto& b : territory->buildings)
    if (b->type) ctx.buildings.push_back(b->type->type);
  GetFoodProductionGold(&ctx, food, production, gold, search);
}

std::vector<std::shared_ptr<TerrainImprovementType>> HexData::GetAvailableImprovements(game::Player* player) {
  // A null player leaves the context as constructed: no known improvements and no land rights set
  // from here.
  ImprovementContext ctx;
  if (player) {
    for (const auto& t : player->terrainImprovements)
      if (t) ctx.known.push_back(t->type);
    if (territory && territory->owner) {
      const auto relation = player->GetDiplomacy(territory->owner);
      // The player's own land qualifies whatever relation the lookup returns for a player with
      // himself.
      ctx.fullLandRights = territory->owner == player || relation == game::DiplomacyTypeEnum::Friend ||
                           relation == game::DiplomacyTypeEnum::Ally;
    }
  }
  return GetAvailableImprovements(ctx);
}

// The pointers are borrowed from the players' lists, so they are valid only while those cities
// exist.
std::vector<game::City*> HexWorld::GetAllCitiesFromMap(const HexMap* map) const {
  std::vector<City*> result;
  for (const auto& p : vardo::Session().players)
    for (const auto& c : p->cities)
      if (c->cityHexData && c->cityHexData->map == map) result.push_back(c.get());
  return result;
}

std::vector<game::City*> HexWorld::GetAllCoastalCities() const {
  std::vector<City*> result;
  for (const auto& p : vardo::Session().players)
    for (const auto& c : p->cities)
      if (c->distanceToOcean == 1 && c->cityHexData && c->cityHexData->visibility != HexVisibility::FogOfWar)
        result.push_back(c.get());
  return result;
}

int HexWorld::GetNumTurnsToSearchTechnology(game::Player* player, const game::TechnologyType* tech) {
  if (!player) return 0;
  return NumTurnsToSearch(tech, player->searchPoint, player->searchPointPerTurn);
}

}  // namespace tarnwick::shared::hex
