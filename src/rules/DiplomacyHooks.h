#pragma once
// What diplomacy and trade routes ask of the interface and the world scene beyond the
// rules' own hooks: the diplomacy screen, the trade board, unit removal and the computer
// players' attack plans. Every call defaults to nothing.
namespace tarnwick::shared::game {

class Player;
class Unit;
class Tactical;
class CommercialExchange;
struct PlayersDiplomacyProposition;

struct IDiplomacyHooks {
  virtual ~IDiplomacyHooks() = default;

  // The diplomacy screen.
  virtual void InitDiplomacy(Player* /*player1*/, Player* /*player2*/) {}
  virtual void InitDiplomacy(PlayersDiplomacyProposition&) {}
  virtual void ShowDiplomacyPanel() {}
  virtual void HideDiplomacyPanel() {}
  virtual void RefuseProposition() {}
  virtual void ClearSelectedUnit() {}

  // The user's trade board, which keeps its own row of each route it shows.
  virtual void AddCommercial(CommercialExchange*) {}
  virtual bool ShowsCommInfo(const CommercialExchange*) { return false; }
  virtual void UpdateCommInfo(CommercialExchange*) {}
  virtual void DestroyCommInfo(CommercialExchange*) {}

  // The world scene removes a used-up trading unit.
  virtual void DeleteUnit(Unit*, bool /*fromNet*/) {}

  // The turn engine drops a computer player's attack plan (ComputerPlayerHooks() by default).
  virtual void CancelTactic(Player*, Tactical*);
};

IDiplomacyHooks& DiplomacyHooks();
void SetDiplomacyHooks(IDiplomacyHooks* hooks);

}  // namespace tarnwick::shared::game
