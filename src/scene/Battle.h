#pragma once
// Battles of the world scene: a fight starts at once, plays over frames while the game state is
// Battle, and ends with the combat outcome of the rules. Every wait is bounded on the scene clock.
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "model/GameEnums.h"
#include "model/HexData.h"

namespace tarnwick::shared::game {
class City;
class Unit;
struct UnitType;
}  // namespace tarnwick::shared::game

namespace tarnwick::vardo {

class HexWorld;

class Battle : public engine::Component {
 public:
  using Unit = shared::game::Unit;
  using City = shared::game::City;
  using HexData = shared::hex::HexData;
  using UnitActionEnum = shared::game::UnitActionEnum;

  // How long a battle waits for the attacker's animation.
  static constexpr float kAnimationBound = 2.0f;
  // Weapons still in flight this long after the battle started are given up, so a weapon that
  // never lands cannot hold the game in the Battle state.
  static constexpr float kWeaponBound = 10.0f;
  // The pause after an atomic strike of a computer player.
  static constexpr float kAtomicWait = 5.0f;
  // How long a fallen unit lies on the map after its death has played.
  static constexpr float kFallenLinger = 0.8f;

  // The battle of a world, made on the world's object on first use; it advances the world's
  // Battle state from then on.
  static Battle& Of(HexWorld& world);

  // Starts a battle of the user and returns at once; actions other than Attack and Bombarde only
  // select the attacker.
  void Fight(Unit* attacker, Unit* defender, City* city, HexData* targetHex, UnitActionEnum action);
  // A unit or city that left the game: the battle and its playback let go of it.
  void Forget(const Unit* unit);
  void Forget(const City* city);
  // One frame of the Battle state.
  void Step();
  // Applies the outcome of the battle held below.
  void Combat();

  // The animation, sound and weapons of an order; null targets default to the unit's own.
  void PlayUnitAnimation(Unit* unit, UnitActionEnum action, Unit* targetUnit = nullptr,
                         City* targetCity = nullptr);
  bool UnitIsPlaying(const Unit* unit) const;
  // Whether a weapon launched by a fight has not yet landed (with its explosion ended).
  bool WeaponsInFlight();
  void PlayExplosion(shared::game::ExplosionTypeEnum type, glm::vec3 position);
  // The replay of a battle another player of the party fought; changes no hit points.
  engine::Task NetCombat(Unit* fromUnit, Unit* toUnit, City* toCity, UnitActionEnum action, float battleTime);
  // What the network handlers of a received attack do: the two units face each other, play
  // their animations (the defender of a unit attack strikes back), and the replay runs.
  void ReplayBattle(Unit* fromUnit, Unit* toUnit, City* toCity, UnitActionEnum action);
  // The model of a unit that falls plays its death on the map and lingers, while the unit
  // itself goes at once; nothing waits for it.
  void LeaveFallen(Unit* unit);
  // A computer player's air strike: the flight to the hex and back, the atomic strike of the
  // atomic types. The caller waits until unitSelectedForAnimation is null again.
  engine::Task PlayAirBombarde(Unit* airUnit, HexData* destHex);

  // The battle in progress.
  Unit* unitSelected = nullptr;
  Unit* unitSelectedForAnimation = nullptr;
  Unit* unitSelectedForBattle = nullptr;
  Unit* targetBattleUnit = nullptr;
  City* targetBattleCity = nullptr;
  HexData* hexBattle = nullptr;
  UnitActionEnum _unitActionSelected = UnitActionEnum::None;
  float startBattleTime = 0, endBattleTime = 0;
  glm::vec3 _unitDestPos{0.0f};
  bool unitIsGoingAtHome = false;
  // The weapons in flight; each goes when its explosion has ended (its object is destroyed).
  std::vector<engine::ObjectRef<engine::GameObject>> weaponsPlayed;

  // What the battle asks of the orders, moves and panels: the world's own operations once the
  // battle is made (Connect); a test may replace them, and unset ones are left out.
  std::function<void(Unit*, HexData*, bool fastMovement)> moveUnitToHex;
  std::function<void(City*)> selectCity;
  std::function<void()> hideUnitActionPanel;
  std::function<void()> goToNextUnitWithoutAction;
  // Removes a unit beaten by `killer` (null: spent); unset, the world's DeleteUnit.
  std::function<void(Unit* unit, Unit* killer)> deleteUnit;
  std::function<void(Unit*, float angle)> rotateUnit;
  // The network client: the start of a battle, sent before it plays.
  std::function<void(Unit*, Unit*, City*, UnitActionEnum)> initBattle;
  std::function<void(const std::string& sound)> playEffect;
  std::function<void()> stopMoveSound;
  // The camera onto a replayed battle.
  std::function<void(glm::vec3)> moveCameraTo;

 private:
  void Connect();
  HexWorld& world() const;
  bool Waiting();
  // One step of a flight of `unit` toward `dest`; true once its model stands on it.
  bool FlyStep(Unit* unit, glm::vec3 dest) const;
  void Remove(Unit* unit, Unit* killer);
  void TakeCity(City* city, Unit* attacker);
  void AtomicStrike(Unit* attacker, shared::hex::HexPoint centre, int radius);
  void FinishAttack(bool animated);
  void EndBattle(bool selectNext);
  glm::vec3 HexCentre(shared::hex::HexPoint pt, float height) const;
  void Turn(Unit* unit, float angle);
  void Explode(const shared::game::UnitType* attacker, const Unit* defender, const City* city);
  bool WeaponHasTemplate(const Unit* unit) const;
  bool WeaponHasTemplate(const shared::game::UnitType* type) const;

  HexWorld* world_ = nullptr;
  // The attacker's type, for the strike's explosion once a fallen attacker's record is gone.
  std::shared_ptr<shared::game::UnitType> attackerType_;
};

// The entry point of attack and bombard orders.
void Fight(HexWorld& world, shared::game::Unit* attacker, shared::game::Unit* defender,
           shared::game::City* city, shared::hex::HexData* targetHex, shared::game::UnitActionEnum action);

// The atomic radius of a unit type, 0 for the others.
int AtomicRadius(shared::game::UnitTypeEnum type);

}  // namespace tarnwick::vardo
