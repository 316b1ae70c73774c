#pragma once
// What the rules ask of the interface, the network client and the computer players' turn
// logic. Every call defaults to nothing, so the rules run on a bare grid; the world scene,
// the client and the turn engine install their own implementation.
#include <memory>
#include <string>

#include "model/GameEnums.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::shared::game {

class City;
class Unit;
class Player;
class Building;
class CommercialExchange;

struct IRulesHooks {
  virtual ~IRulesHooks() = default;

  // Interface refreshes.
  virtual void CityNameChanged(City*) {}                          // list row, banner, trade-route rows
  virtual void CityDefenseChanged(City*) {}                       // banner defence text
  virtual void CityHealthChanged(City*) {}                        // banner health bar
  virtual void CityInfoChanged(City*) {}                          // the user's city-list row
  virtual void UnitInfoChanged(Unit*) {}                          // troop-panel row
  virtual void UpdateBigMap(hex::HexData*) {}                     // redraw of one hex on the big map
  virtual void PlayerMet(Player* /*user*/, Player* /*other*/) {}  // players panel and ranking row
  virtual void PlayerInfoChanged(Player*) {}                      // players-panel row

  // Scene objects.
  virtual void UnitPlaced(Unit*, bool /*init*/) {}  // model, symbol, troop row
  virtual void UnitRemoved(Unit*) {}                // model and troop row
  virtual void UnitOwnerChanged(Unit*, Player* /*previous*/) {}
  virtual void UnitUpgraded(Unit*) {}
  virtual void UnitMoved(Unit*) {}
  virtual void CityRemoved(City*) {}  // list row and scene object
  virtual void CityOwnerChanged(City*, Player* /*previous*/) {}
  virtual void PlaceCityShield(City*) {}
  virtual void PlaceWeapon(City*, int /*slot*/, Building*) {}
  virtual void HideFogOfWar() {}
  virtual void InitUnitSymbols(Player*) {}

  // Network sends; called only in a network game and never for changes that came from it.
  virtual void SendUpdateCity(City*) {}
  virtual void SendCreateUnit(Unit*) {}
  virtual void SendUpdateUnit(Unit*, Player* /*previousOwner*/) {}
  virtual void SendDeleteCity(City*) {}
  virtual void SendNotification(NotificationTypeEnum, Player* /*from*/, City* /*city*/, int /*cityId*/,
                                int /*unitId*/, hex::HexPoint /*position*/, BuildingTypeEnum) {}
  virtual void SendUpdateDiplomacy(Player* /*from*/, Player* /*to*/, DiplomacyTypeEnum) {}

  // Trade routes live with the world (WorldTrade), which these default to.
  virtual void AddCommercialExchange(CommercialExchange*, bool fromNet);
  virtual void AddCommercialExchange(std::shared_ptr<CommercialExchange>, bool fromNet);
  virtual void RemoveCommercialExchange(CommercialExchange*, bool fromNet);

  // The computer players' own decisions; by default those of ComputerPlayerHooks().
  virtual void ConstructMostEquilibratedUnit(Player*, City*, UnitDimensionEnum);
  virtual void PlaceSpies(Player*);
  virtual void ChooseSpiesStrategy(Player*);
  virtual void BarbarianVillageCaptured(City*, Player* /*newOwner*/) {}
};

// The installed hooks, or the do-nothing ones.
IRulesHooks& RulesHooks();
void SetRulesHooks(IRulesHooks* hooks);

}  // namespace tarnwick::shared::game
