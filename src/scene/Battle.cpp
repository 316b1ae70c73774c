/*
 * Plays out one fight at a time on the hex map, first as a show and then as a result. Fight stores
 * the attacker, target, hex and action in the battle's fields, starts the clips and puts the game
 * into the Battle state; Step then runs once per frame, waits for clips, weapons or a flight to
 * end, calls Combat for the damage, and closes with EndBattle. Units and cities are held as raw
 * pointers that a removal can free, so Remove and TakeCity clear them through Forget, and code
 * that runs after Combat must read the fields again. NetCombat and PlayAirBombarde are coroutines
 * that show fights outside Step, and they check the unit again after each wait.
 */
#include "scene/Battle.h"

#include <algorithm>

#include "engine/Effects.h"
#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/CameraHelper.h"
#include "scene/CombatEffects.h"
#include "scene/HexWorld.h"
#include "scene/UnitController.h"
#include "scene/UnitNet.h"

namespace tarnwick::vardo {

using shared::game::City;
using shared::game::GameData;
using shared::game::IsNetworkGame;
using shared::game::Unit;
using shared::game::UnitActionEnum;
using shared::game::UnitCombatTypeEnum;
using shared::game::UnitDimensionEnum;
using shared::game::UnitTypeEnum;
using shared::hex::BiomeEnum;
using shared::hex::HexData;
using shared::hex::HexPoint;

namespace {

bool OnWater(const HexData* h) { return h && (h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake); }

UnitDimensionEnum DimensionOf(const Unit* u) {
  return u && u->type ? u->type->dimension : UnitDimensionEnum::Land;
}

bool IsBomb(const Unit* u) { return u && u->type && u->type->combatType == UnitCombatTypeEnum::Bomb; }

// Animations count as switched on while the session has no world parameters.
bool Animated() { return !Session().worldParam || Session().worldParam->isUnitsAnimated; }

// Whether a unit that a playback holds across frames is still in the game; a removal frees the
// record, so the weak hold is asked before the pointer is read.
bool InGame(const std::weak_ptr<Unit>& held, const Unit* unit) {
  // The address is compared only after the lock succeeds, and the rules' own lookup must still
  // give the same record. A record kept alive by some other holder therefore does not count as
  // being in the game.
  const auto u = held.lock();
  return u && u.get() == unit && shared::game::WorldRules::Shared(u.get()) == u;
}

// A fallen unit's model, left on the map while its death plays, then removed.
class FallenModel : public engine::Component {
 public:
  // Game time in seconds, set by LeaveFallen right after the component is added.
  float removeAt = 0;
  void Update() override {
    if (engine::Time::time() >= removeAt) scene().Destroy(&gameObject());
  }
};

}  // namespace

// Gives the blast radius in hexes. Zero means the type is not atomic, and callers use that as the
// test between AtomicStrike and ordinary damage.
int AtomicRadius(UnitTypeEnum type) {
  if (type == UnitTypeEnum::AtomicBomb) return 2;
  if (type == UnitTypeEnum::NuclearMissile) return 3;
  return 0;
}

// The component is created on the first call for a world and reused afterwards. world_ has to be
// set before Connect, which copies the pointer into its callbacks.
Battle& Battle::Of(HexWorld& world) {
  Battle* b = world.gameObject().GetComponent<Battle>();
  if (!b) {
    b = world.gameObject().AddComponent<Battle>();
    b->world_ = &world;
    b->Connect();
    RegisterCombatEffects();
  }
  return *b;
}

void Fight(HexWorld& world, Unit* attacker, Unit* defender, City* city, HexData* targetHex,
           UnitActionEnum action) {
  Battle::Of(world).Fight(attacker, defender, city, targetHex, action);
}

HexWorld& Battle::world() const { return *world_; }

// Fills the callbacks through which the battle acts on the world. They capture the plain world
// pointer, and the battle sits on that world's own game object. Code that calls them tests for an
// empty callback first, and Turn and Remove have a fallback of their own.
void Battle::Connect() {
  HexWorld* w = world_;
  moveUnitToHex = [w](Unit* u, HexData* h, bool fast) { w->MoveUnitToHex(u, h, fast); };
  selectCity = [w](City* c) { w->SelectCity(c); };
  hideUnitActionPanel = [w] { w->HideUnitActionPanelAll(); };
  goToNextUnitWithoutAction = [w] { w->GoToNextUnitWithoutAction(); };
  deleteUnit = [w](Unit* u, Unit* killer) { w->DeleteUnit(u, killer, false); };
  rotateUnit = [w](Unit* u, float angle) { w->RotateUnit(u, angle); };
  moveCameraTo = [w](glm::vec3 at) {
    if (w->_camHelper) w->_camHelper->MoveToPosition(at);
  };
}

glm::vec3 Battle::HexCentre(HexPoint pt, float height) const { return world().HexToPixel3(pt, height); }

// Without a rotateUnit callback the angle is written to both the unit and its object, so that the
// record and the picture agree.
void Battle::Turn(Unit* unit, float angle) {
  if (!unit) return;
  if (rotateUnit) {
    rotateUnit(unit, angle);
    return;
  }
  unit->angle = angle;
  if (unit->mainObject) unit->mainObject->transform().SetEulerAngles({0.0f, angle, 0.0f});
}

void Battle::Fight(Unit* attacker, Unit* defender, City* city, HexData* targetHex, UnitActionEnum action) {
  if (!attacker || !targetHex) return;
  // The fight is announced before anything local changes, while attacker and defender are still as
  // they were when the order was given.
  if (IsNetworkGame() && initBattle)
    initBattle(attacker, defender, city, action);
  else if (auto* client = NetClient())
    client->InitBattle(attacker, defender, city, action);
  unitSelected = world().selection().unitSelected = attacker;
  unitSelectedForAnimation = world().selection().unitSelectedForAnimation = attacker;
  // The type is kept apart from the unit because FinishAttack still needs its explosion and weapon
  // after the attacker has fallen and its record is gone.
  attackerType_ = attacker->type;
  // A land unit on water is turned back into its land shape before its height is read and its clip
  // starts. FinishAttack reverses this after an attack if the unit is still afloat.
  if (DimensionOf(attacker) == UnitDimensionEnum::Land && OnWater(world().GetHexData(attacker->position)))
    world().ChangeNavalUnitToLandUnit(attacker);
  // Other actions stop here: the unit is selected and announced, but the game does not enter the
  // Battle state.
  if (action != UnitActionEnum::Attack && action != UnitActionEnum::Bombarde) return;

  const float height = attacker->mainObject ? attacker->mainObject->transform().position().y : 0.0f;
  HexData* own = world().GetHexData(attacker->position);
  targetBattleCity = city;
  targetBattleUnit = defender;
  if (action == UnitActionEnum::Bombarde) {
    // The destination is taken at the attacker's own height, because FlyStep later uses the same
    // point as the flight's goal and an aircraft should cross the map level.
    _unitDestPos = HexCentre(targetHex->worldPosition, height);
    const glm::vec3 start = HexCentre(attacker->position, height);
    Turn(attacker, shared::hex::HexWorld::GetAngleBetweenPoint(start, _unitDestPos));
    if (defender) Turn(defender, shared::hex::HexWorld::GetAngleBetweenPoint(_unitDestPos, start));
  } else {
    Turn(attacker, shared::hex::HexWorld::GetAngleBetweenHex(own, targetHex));
    if (defender) Turn(defender, shared::hex::HexWorld::GetAngleBetweenHex(targetHex, own));
  }
  auto& attacked = world()._attackedUnits;
  // The list holds a unit once, however often it is attacked.
  if (defender && std::find(attacked.begin(), attacked.end(), defender) == attacked.end())
    attacked.push_back(defender);
  if (Animated()) {
    PlayUnitAnimation(attacker, action);
    // In an attack the defender strikes back, so it plays its attack clip. Under bombardment it
    // only takes the hit and plays the defend clip.
    if (defender)
      PlayUnitAnimation(defender,
                        action == UnitActionEnum::Bombarde ? UnitActionEnum::Defend : UnitActionEnum::Attack);
  }
  if (action == UnitActionEnum::Bombarde) {
    if (DimensionOf(attacker) == UnitDimensionEnum::Air) {
      unitSelectedForAnimation = attacker;
      // A carried aircraft is made visible for its flight; Step hides it again when it is back on
      // its carrier.
      if (attacker->transportedInUnit && attacker->mainObject) attacker->mainObject->SetActive(true);
    }
    // Bombarding uses up the move points at once, while an attacker keeps its points until
    // EndBattle.
    attacker->currentMovePoints = 0;
  }
  unitIsGoingAtHome = false;
  startBattleTime = engine::Time::time();
  endBattleTime = startBattleTime + kAnimationBound;
  hexBattle = targetHex;
  _unitActionSelected = action;
  Session().gameState = Global::GameStateEnum::Battle;
  std::erase(world().lstUnitsNoAction, attacker);
}

// True while the show must go on: a launched weapon is still in the air within kWeaponBound, or
// the attacker's clip is still playing within kAnimationBound. The bounds keep a looping clip or a
// stuck weapon from holding the battle for good.
bool Battle::Waiting() {
  const float now = engine::Time::time();
  // An entry turns false once its weapon object is destroyed, so what remains is still in flight.
  std::erase_if(weaponsPlayed, [](const auto& w) { return !w; });
  // endBattleTime is the animation bound; weapons get a longer one from the same start.
  if (!weaponsPlayed.empty() && now < endBattleTime - kAnimationBound + kWeaponBound) return true;
  // Weapons left over after their bound are dropped from the list, though not destroyed, and no
  // longer delay the result.
  weaponsPlayed.clear();
  return now < endBattleTime && UnitIsPlaying(unitSelected);
}

// Moves the unit one frame towards dest and returns true on arrival. A unit without an object
// counts as arrived, so the fight goes on without a flight.
bool Battle::FlyStep(Unit* unit, glm::vec3 dest) const {
  if (!unit || !unit->mainObject) return true;
  engine::Transform& t = unit->mainObject->transform();
  const glm::vec3 at = t.position();
  const glm::vec3 delta = dest - at;
  const float step = world()._flyingUnitMovingSpeed * engine::Time::deltaTime();
  const float distance = glm::length(delta);
  // The last step lands exactly on dest instead of passing it. With 5 units to go and a step of 2,
  // the frames leave 3, then 1, then 0, and the third returns true.
  t.SetPosition(distance <= step || distance == 0.0f ? dest : at + delta / distance * step);
  if (unit->sceneObject) unit->sceneObject->transform().SetLocalPosition(glm::vec3(0.0f));
  return glm::length(dest - t.position()) < 1e-3f;
}

// Expects unitSelected to be the living attacker, or null when it fell or was spent. Both the
// battle's and the world's selection are cleared, and the state returns to World before the next
// unit is chosen, so that choice runs outside the battle.
void Battle::EndBattle(bool selectNext) {
  if (unitSelected) {
    unitSelected->currentMovePoints = 0;
    unitSelected->currentAction(UnitActionEnum::Nothing);
  }
  unitSelected = world().selection().unitSelected = nullptr;
  unitSelectedForAnimation = world().selection().unitSelectedForAnimation = nullptr;
  if (hideUnitActionPanel) hideUnitActionPanel();
  Session().gameState = Global::GameStateEnum::World;
  if (selectNext && goToNextUnitWithoutAction) goToNextUnitWithoutAction();
}

void Battle::Step() {
  if (!unitSelected) {
    // The attacker left the game another way (a network removal): nothing is left to play.
    Session().gameState = Global::GameStateEnum::World;
    return;
  }
  const bool bombard = _unitActionSelected == UnitActionEnum::Bombarde;
  // Without animations the whole fight is settled in this single call, and the turn moves straight
  // on to the next unit.
  if (!Animated()) {
    Combat();
    // Combat parks the attacker in unitSelectedForBattle, and Forget clears that field if the
    // attacker falls. The result here is a living unit or null, and the calls below accept null.
    unitSelected = unitSelectedForBattle;
    if (!bombard) {
      FinishAttack(false);
    } else if (DimensionOf(unitSelected) == UnitDimensionEnum::Air && IsBomb(unitSelected)) {
      Remove(unitSelected, nullptr);
      unitSelected = nullptr;
    }
    EndBattle(true);
    return;
  }
  // An air bombardment has two legs told apart by unitIsGoingAtHome: out to the target, where the
  // damage falls, and back to the unit's own hex. Each frame returns here until FlyStep reports
  // arrival.
  if (bombard && DimensionOf(unitSelected) == UnitDimensionEnum::Air) {
    Unit* flier = unitSelectedForAnimation ? unitSelectedForAnimation : unitSelected;
    if (!FlyStep(flier, _unitDestPos)) return;
    if (unitIsGoingAtHome) {
      if (flier->transportedInUnit && flier->mainObject) flier->mainObject->SetActive(false);
      unitIsGoingAtHome = false;
      if (stopMoveSound) stopMoveSound();
      // A flier still on a carrier does not advance the selection. If the strike sank the carrier,
      // AtomicStrike has already cleared transportedInUnit, and the flier counts as uncarried.
      const bool carried = flier->transportedInUnit != nullptr;
      EndBattle(!carried);
      return;
    }
    PlayExplosion(flier->type ? flier->type->explosionType : shared::game::ExplosionTypeEnum::None,
                  _unitDestPos);
    Combat();
    // A bomb is used up by its strike, so it is removed here and has no flight home.
    if (IsBomb(unitSelected)) {
      Remove(unitSelected, nullptr);
      unitSelected = nullptr;
      EndBattle(false);
      return;
    }
    const float height = flier->mainObject ? flier->mainObject->transform().position().y : 0.0f;
    const glm::vec3 home = HexCentre(flier->position, height);
    Turn(flier, shared::hex::HexWorld::GetAngleBetweenPoint(_unitDestPos, home));
    // The same destination field now holds the way home, at the height the flier has at this
    // moment. The following frames fly this leg.
    _unitDestPos = home;
    unitIsGoingAtHome = true;
    return;
  }
  // This overwrites the start on every frame of waiting, which is why Waiting works the start out
  // from endBattleTime instead. For a fight begun at 100, endBattleTime is 100 + kAnimationBound,
  // and subtracting the bound gives 100 back.
  startBattleTime = engine::Time::time();
  if (Waiting()) return;
  if (bombard) {
    // A flying weapon is given its own explosion at launch, so one is shown here only when none
    // flew. It must come before Combat, which may remove the defender whose position is read.
    if (!WeaponHasTemplate(unitSelected)) {
      const Unit* d = targetBattleUnit;
      const City* c = targetBattleCity;
      const glm::vec3 p = d ? HexCentre(d->position, 0) : c ? HexCentre(c->position, 0) : glm::vec3(0.0f);
      PlayExplosion(
          unitSelected->type ? unitSelected->type->explosionType : shared::game::ExplosionTypeEnum::None, p);
    }
    Combat();
    unitSelected = unitSelectedForBattle;
    if (unitSelected && unitSelected->currentHitPoints() > 0)
      PlayUnitAnimation(unitSelected, UnitActionEnum::None);
    EndBattle(false);
    return;
  }
  Combat();
  unitSelected = unitSelectedForBattle;
  FinishAttack(true);
  EndBattle(false);
}

bool Battle::WeaponHasTemplate(const Unit* unit) const { return unit && WeaponHasTemplate(unit->type.get()); }

// Works from the type alone, so it can still be asked once the unit is gone. The answer decides
// who shows the explosion: the launched weapon, or the battle itself.
bool Battle::WeaponHasTemplate(const shared::game::UnitType* type) const {
  if (!type || !GameData::instance) return false;
  const auto row = GameData::instance->GetWeapon(type->weaponType);
  // Only weapons that fly have a template: one without a mover would never land.
  return row && WeaponFlies(row->type) && !row->sceneObject.empty() &&
         engine::Prefabs::Exists(row->sceneObject);
}

void Battle::Explode(const shared::game::UnitType* attacker, const Unit* defender, const City* city) {
  if (!attacker) return;
  if (defender)
    PlayExplosion(attacker->explosionType, HexCentre(defender->position, 0));
  else if (city)
    PlayExplosion(attacker->explosionType, HexCentre(city->position, 0));
  else if (hexBattle)  // the defender fell: it stood on the battle's hex
    PlayExplosion(attacker->explosionType, HexCentre(hexBattle->worldPosition, 0));
}

// Tidies up after Combat has settled an attack: clips go back to rest, the explosion is shown, and
// the attacker returns to its naval shape if needed. It must run before EndBattle, which clears
// unitSelected.
void Battle::FinishAttack(bool animated) {
  // Null when the attacker fell: the strike still lands and the defender still answers it.
  Unit* a = unitSelected;
  const bool alive = a && a->currentHitPoints() > 0;
  if (alive) PlayUnitAnimation(a, UnitActionEnum::None);
  Unit* d = targetBattleUnit;
  const shared::game::UnitType* type = a ? a->type.get() : attackerType_.get();
  // Without animations the explosion always marks the target; with them only where no weapon flies.
  if (!animated || !WeaponHasTemplate(type)) Explode(type, d, d ? nullptr : targetBattleCity);
  if (d && d->currentHitPoints() > 0)
    PlayUnitAnimation(
        d, d->currentAction() == UnitActionEnum::Defend ? UnitActionEnum::Defend : UnitActionEnum::None);
  // An embarked land unit fought in its own shape; it boards again unless it walked ashore.
  const shared::game::UnitController* walker = a ? world().WalkerOf(a) : nullptr;
  // A unit that Combat has just sent into the conquered hex may still be recorded on water while
  // it walks, so a moving unit is left in its land shape.
  if (alive && DimensionOf(a) == UnitDimensionEnum::Land && OnWater(world().GetHexData(a->position)) &&
      !(walker && walker->isMoving))
    world().ChangeLandUnitToNavalUnit(a);
}

// Clears each of the battle's four unit pointers that names this unit. Callers rely on this: after
// a removal, a null field is how they learn that the unit fell.
void Battle::Forget(const Unit* unit) {
  if (!unit) return;
  for (Unit** p : {&targetBattleUnit, &unitSelected, &unitSelectedForAnimation, &unitSelectedForBattle})
    if (*p == unit) *p = nullptr;
}

void Battle::Forget(const City* city) {
  if (city && targetBattleCity == city) targetBattleCity = nullptr;
}

// Does nothing unless the unit has a model whose animation knows the death clip. In that case the
// unit's model simply goes with the unit.
void Battle::LeaveFallen(Unit* unit) {
  if (!unit || !unit->type || !unit->sceneObject || unit->type->deathAnimation.empty()) return;
  engine::GameObject* model = unit->sceneObject;
  auto* animation = model->GetComponent<engine::Animation>();
  if (!animation || !animation->clips.contains(unit->type->deathAnimation)) return;
  // The model leaves the unit, which goes at once, and falls where it stood.
  model->transform().SetParent(world().allUnitsObj ? &world().allUnitsObj->transform() : nullptr, true);
  // Once detached, the model is no longer reached through the unit, so the unit's removal leaves
  // it on the map.
  unit->sceneObject = nullptr;
  animation->Play(unit->type->deathAnimation);
  // The clip table gives the length in seconds. A clip of 2 seconds started at time 50 keeps the
  // model until 52 + kFallenLinger.
  model->AddComponent<FallenModel>()->removeAt =
      engine::Time::time() + animation->clips.at(unit->type->deathAnimation) + kFallenLinger;
}

// The order matters: the model is detached while the unit still exists, then the lists and fields
// let go of it, and only then is the record deleted. After this call the caller must not use the
// unit pointer.
void Battle::Remove(Unit* unit, Unit* killer) {
  if (!unit) return;
  if (Animated()) LeaveFallen(unit);
  std::erase(world()._attackedUnits, unit);
  // The record is freed with the removal: nothing here may point at it afterwards.
  Forget(unit);
  if (deleteUnit)
    deleteUnit(unit, killer);
  else
    world().DeleteUnit(unit, false);
}

// Removes the units in the radius, shrinks or destroys the cities there, and redraws the hexes
// touched. The attacker is left alone even when it stands inside the blast.
void Battle::AtomicStrike(Unit* attacker, HexPoint centre, int radius) {
  std::vector<HexData*> redraw;
  if (HexData* own = world().GetHexData(attacker->position)) redraw.push_back(own);
  const auto area = world().GetHexDataInRadius(centre, radius);
  for (HexData* h : area) {
    // The striking unit itself is spent by its caller, not here; it has left its carrier, which
    // must not take it along when the blast sinks it.
    for (Unit* u : std::vector<Unit*>(h->units)) {
      if (u == attacker) continue;
      if (attacker->transportedInUnit == u) {
        std::erase(u->transportedUnits, attacker);
        attacker->transportedInUnit = nullptr;
      }
      Remove(u, attacker);
    }
    if (City* c = h->city) {
      const int before = c->size;
      // A city loses half its size and five more. Size 20 becomes 5 and the owner's population
      // drops by 15; size 12 becomes 1, and size 11 or less becomes 0, which destroys the city.
      c->size = std::max(0, c->size / 2 - 5);
      if (c->owner) c->owner->population -= before - c->size;  // the owner's total follows its cities
      c->UpdateNumbers();
      if (c->size > 0) {
        // A surviving city is left with no hit points, the condition under which Combat lets a
        // unit that clears its hex take it.
        c->hp(0);
        if (IsNetworkGame()) shared::game::RulesHooks().SendUpdateCity(c);
      } else {
        if (c == targetBattleCity) targetBattleCity = nullptr;
        world().DestroyCity(c, false);
      }
    }
    redraw.push_back(h);
  }
  if (world().events) world().events->BigMapChanged(redraw);
}

// Hands the city to the attacker's owner and moves the attacker in. The old owner's control and
// the hex are read first, because the change of owner can alter or free the city.
void Battle::TakeCity(City* city, Unit* attacker) {
  const auto k = city->owner ? city->owner->control : shared::game::PlayerControlEnum::Human;
  const bool barbarian = k == shared::game::PlayerControlEnum::Barbarian;
  HexData* hex = city->cityHexData ? city->cityHexData : world().GetHexData(city->position);
  // A village is destroyed by its capture (it pays its reward instead): nothing may read it after.
  const std::weak_ptr<City> held = shared::game::WorldRules::Shared(city);
  world().SetCityOwner(city, attacker->owner, false);
  // If the weak hold has expired, the city was destroyed by the capture. Its pointer is then only
  // compared in Forget and not read.
  const bool gone = held.expired();
  if (gone) Forget(city);
  const auto dim = DimensionOf(attacker);
  // Land units enter whatever they capture, and naval units do so unless the city was barbarian.
  // Air units stay where they are. The move is the fast one when animations are off.
  if (moveUnitToHex && hex &&
      (dim == UnitDimensionEnum::Land || (dim == UnitDimensionEnum::Naval && !barbarian)))
    moveUnitToHex(attacker, hex, !Animated());
  if (!barbarian && !gone) {
    city->constructType(shared::game::ConstructTypeEnum::Nothing);
    if (selectCity) selectCity(city);
  }
}

// Applies the result of the fight exactly once, after the show. Removals clear the battle's fields
// while the local copies keep their old values, so once a unit has been removed its local copy
// must not be used.
void Battle::Combat() {
  Unit* a = unitSelected;
  unitSelectedForBattle = a;
  if (!a) return;
  Unit* d = targetBattleUnit;
  City* c = targetBattleCity;
  HexData* hex = hexBattle;
  if (_unitActionSelected == UnitActionEnum::Bombarde) {
    if (const int radius = a->type ? AtomicRadius(a->type->type) : 0; radius > 0) {
      // The blast is centred on the target unit, or on the city when there is no unit.
      if (d || c) AtomicStrike(a, d ? d->position : c->position, radius);
    } else if (d) {
      const auto info = a->AttackUnit(d, UnitActionEnum::Bombarde);
      // Bombardment costs the attacker nothing: only the defender's share of the damage is
      // applied.
      d->currentHitPoints(d->currentHitPoints() - info.damageToDefender);
      if (d->currentHitPoints() <= 0) {
        // The hex is looked up before the removal, since the unit's position cannot be read
        // afterwards.
        HexData* dh = world().GetHexData(d->position);
        Remove(d, a);
        if (dh && world().events) world().events->BigMapChanged({dh});
      }
    } else if (c) {
      const auto info = a->AttackCity(c, UnitActionEnum::Bombarde);
      // A hit takes at least 1 point from a city, even when the computed damage is 0. Bombardment
      // alone does not capture the city; that happens only in the attack branch.
      c->hp(c->hp() - std::max(1, info.damageToDefender));
    }
  } else if (_unitActionSelected == UnitActionEnum::Attack) {
    const auto info = d ? a->AttackUnit(d, UnitActionEnum::Attack) : a->AttackCity(c, UnitActionEnum::Attack);
    a->currentHitPoints(a->currentHitPoints() - info.damageToAttacker);
    bool defenderFalls = false;
    if (!d) {
      if (c) {
        c->hp(c->hp() - std::max(1, info.damageToDefender));
        if (c->hp() == 0) TakeCity(c, a);
      }
    } else {
      d->currentHitPoints(d->currentHitPoints() - info.damageToDefender);
      // Both sides have taken their damage by now, so the strikes count as simultaneous and the
      // four outcomes are sorted from the two remaining values.
      const int ah = a->currentHitPoints(), dh = d->currentHitPoints();
      if (ah > 0 && dh <= 0) {
        defenderFalls = true;
      } else if (ah <= 0 && dh > 0) {
        Remove(a, d);
        a = nullptr;
      } else if (ah <= 0 && dh <= 0) {
        // When both would fall, the one with more points left wins and survives with 1. With -3
        // for the attacker and -8 for the defender, the attacker wins; equal values are decided by
        // a random draw.
        const bool attackerWins = ah != dh ? dh < ah : engine::PlatformRandom::Range(0, 2) == 1;
        if (attackerWins) {
          a->currentHitPoints(1);
          defenderFalls = true;
        } else {
          d->currentHitPoints(1);
          Remove(a, d);
          a = nullptr;
        }
      }
    }
    if (defenderFalls) {
      Remove(d, a);
      // The attacker advances only if no other unit still holds the hex. A city there blocks the
      // way until its hit points are 0, and then it is captured.
      if (hex && hex->units.empty()) {
        if (hex->city) {
          if (hex->city->hp() == 0) TakeCity(hex->city, a);
        } else if (moveUnitToHex) {
          const auto dim = DimensionOf(a);
          // The unit moves in only where it belongs: land units onto dry hexes and naval units
          // onto water.
          if ((dim == UnitDimensionEnum::Land && !OnWater(hex)) ||
              (dim == UnitDimensionEnum::Naval && OnWater(hex)))
            moveUnitToHex(a, hex, !Animated());
        }
      }
    }
    std::vector<HexData*> redraw;
    if (a)
      if (HexData* ah = world().GetHexData(a->position)) redraw.push_back(ah);
    if (hex) redraw.push_back(hex);
    if (world().events) world().events->BigMapChanged(redraw);
  }
  if (IsNetworkGame()) {
    auto& hooks = shared::game::RulesHooks();
    if (a && a->currentHitPoints() > 0) hooks.SendUpdateUnit(a, nullptr);
    // The field is read here and not the local d, because Forget has cleared the field if the
    // defender was removed. Only survivors are sent.
    if (targetBattleUnit && targetBattleUnit->currentHitPoints() > 0)
      hooks.SendUpdateUnit(targetBattleUnit, nullptr);
    if (targetBattleCity && targetBattleCity->size > 0) hooks.SendUpdateCity(targetBattleCity);
  }
}

// Starts the clip for an action and, for attacks and bombardments, also launches the weapons or
// plays their sound. With no target passed, as from Fight, the unit's own targets are used; with
// none there either, no weapon is launched.
void Battle::PlayUnitAnimation(Unit* unit, UnitActionEnum action, Unit* targetUnit, City* targetCity) {
  if (!unit || !unit->type) return;
  if (!targetUnit) targetUnit = unit->targetUnit;
  if (!targetCity) targetCity = unit->targetCity;
  const auto& t = *unit->type;
  const std::string* clip = nullptr;
  switch (action) {
    case UnitActionEnum::Move:
      clip = &t.moveAnimation;
      break;
    case UnitActionEnum::Nothing:
    case UnitActionEnum::None:
      clip = &t.idleAnimation;
      break;
    case UnitActionEnum::Attack:
    case UnitActionEnum::Bombarde:
      clip = &t.attackAnimation;
      break;
    case UnitActionEnum::Improve:
      clip = &t.workAnimation;
      break;
    case UnitActionEnum::Defend:
    case UnitActionEnum::Alert:
      clip = &t.defendAnimation;
      break;
    case UnitActionEnum::Die:
      clip = &t.deathAnimation;
      break;
    default:
      return;
  }
  if (unit->sceneObject && !clip->empty())
    if (auto* anim = unit->sceneObject->GetComponent<engine::Animation>()) anim->Play(*clip);
  if (action == UnitActionEnum::Move && !t.moveSound.empty() && playEffect) playEffect(t.moveSound);
  if (action != UnitActionEnum::Attack && action != UnitActionEnum::Bombarde) return;
  if (t.weaponType != shared::game::WeaponTypeEnum::None && (targetUnit || targetCity) &&
      GameData::instance) {
    if (const auto row = GameData::instance->GetWeapon(t.weaponType)) {
      // A weapon without a template is only heard. Its explosion is shown by the battle once the
      // wait is over.
      if (!WeaponHasTemplate(unit)) {
        if (!row->sound.empty() && playEffect) playEffect(row->sound);
      } else if (unit->mainObject) {
        engine::GameObject* to = targetUnit   ? targetUnit->mainObject
                                 : targetCity ? targetCity->cityObject
                                              : nullptr;
        const auto explosion = GameData::instance->GetExplosion(t.explosionType);
        const int n = std::max(1, t.nbWeaponLaunched);
        for (int i = 0; i < n; ++i) {
          engine::GameObject* w = scene().Instantiate(
              row->sceneObject, unit->mainObject->transform().position(), glm::quat(1, 0, 0, 0));
          auto* weapon = w ? w->GetComponent<Weapon>() : nullptr;
          if (!weapon) continue;
          // Each later weapon waits its own draw, not the sum of the earlier ones.
          const float delay = i == 0 ? 0.0f : engine::PlatformRandom::Range(0.3f, 1.0f);
          // Listing the weapon here makes Waiting, NetCombat and WeaponsInFlight wait for it or
          // report it.
          weaponsPlayed.emplace_back(w);
          weapon->Init(row, unit->mainObject, to, explosion, delay);
        }
      }
    }
  }
  // For an aircraft the attack is also a flight, so its movement sound starts with it. The flight
  // code stops the sound when the aircraft is back home.
  if (t.dimension == UnitDimensionEnum::Air && !t.moveSound.empty() && playEffect) playEffect(t.moveSound);
}

bool Battle::WeaponsInFlight() {
  std::erase_if(weaponsPlayed, [](const auto& w) { return !w; });
  return !weaponsPlayed.empty();
}

// A unit without a model or animation is not playing, so a wait on it ends at once.
bool Battle::UnitIsPlaying(const Unit* unit) const {
  if (!unit || !unit->sceneObject) return false;
  const auto* anim = unit->sceneObject->GetComponent<engine::Animation>();
  return anim && anim->isPlaying();
}

void Battle::PlayExplosion(shared::game::ExplosionTypeEnum type, glm::vec3 position) {
  if (!GameData::instance) return;
  const auto row = GameData::instance->GetExplosion(type);
  if (!row || row->explosionObject.empty()) return;
  engine::GameObject* e = scene().Instantiate(row->explosionObject, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  if (!e) return;
  const glm::vec3 p = e->transform().position();
  // Only x and z come from the caller and the height stays the object's own, so a point at flight
  // height can be passed without lifting the explosion into the air.
  e->transform().SetPosition({position.x, p.y, position.z});
  e->SetActive(true);
  if (auto* ps = e->GetComponent<engine::ParticleSystem>()) ps->Play();
  if (!row->sound.empty() && playEffect) playEffect(row->sound);
}

// Shows a fight settled elsewhere: it waits, flies and explodes, but applies no damage and removes
// no unit.
engine::Task Battle::NetCombat(Unit* fromUnit, Unit* toUnit, City* toCity, UnitActionEnum, float battleTime) {
  if (!fromUnit) co_return;
  // The replay spans frames in which the network may remove either side: each step looks again.
  const std::weak_ptr<Unit> fromHeld = shared::game::WorldRules::Shared(fromUnit);
  const std::weak_ptr<Unit> toHeld = shared::game::WorldRules::Shared(toUnit);
  // The presence of a target is noted now, because after the first wait the target pointers may no
  // longer be read without a check. The city is not read again at all.
  const bool target = toUnit || toCity;
  glm::vec3 dest = HexCentre(fromUnit->position, 0);
  if (target) {
    const HexPoint pt = toUnit ? toUnit->position : toCity->position;
    dest = HexCentre(pt, 0);
    const auto* user = Session().userPlayer;
    const bool fog = world().worldParam && world().worldParam->useFogOfWar;
    // The visibility table is checked for size before it is read, so a position outside it counts
    // as unseen. The camera then stays put under fog and does not give away a hidden fight.
    const bool seen = user && pt.x >= 0 && pt.x < static_cast<int>(user->hexVisibility.size()) && pt.y >= 0 &&
                      pt.y < static_cast<int>(user->hexVisibility[pt.x].size()) &&
                      user->hexVisibility[pt.x][pt.y];
    if ((seen || !fog) && moveCameraTo) moveCameraTo(dest);
  }
  if (fromUnit->transportedInUnit && fromUnit->mainObject) fromUnit->mainObject->SetActive(true);
  if (DimensionOf(fromUnit) != UnitDimensionEnum::Air) {
    const float start = engine::Time::time();
    const float end = start + battleTime;
    while (InGame(fromHeld, fromUnit)) {
      const float now = engine::Time::time();
      std::erase_if(weaponsPlayed, [](const auto& w) { return !w; });
      // The same two limits as in Waiting, but counted from this replay's own start, so a battle
      // running in Step does not disturb them.
      const bool weapons = !weaponsPlayed.empty() && now < start + kWeaponBound;
      if (!weapons && !(now < end && UnitIsPlaying(fromUnit))) break;
      co_await engine::NextFrame();
    }
    if (!InGame(fromHeld, fromUnit)) co_return;
    if (fromUnit->currentHitPoints() > 0) PlayUnitAnimation(fromUnit, UnitActionEnum::None);
    // The target's hex, where it stood when the replay began (a fallen defender is gone by now).
    if (!WeaponHasTemplate(fromUnit) && target && fromUnit->type)
      PlayExplosion(fromUnit->type->explosionType, dest);
    if (toUnit && InGame(toHeld, toUnit) && toUnit->currentHitPoints() > 0)
      PlayUnitAnimation(toUnit, toUnit->currentAction() == UnitActionEnum::Defend ? UnitActionEnum::Defend
                                                                                  : UnitActionEnum::None);
    fromUnit->currentMovePoints = 0;
    fromUnit->currentAction(UnitActionEnum::Nothing);
  } else {
    bool home = false;
    // The same two-leg flight as in Step, with dest as the goal of the current leg and home
    // telling which leg it is.
    while (true) {
      if (!InGame(fromHeld, fromUnit)) co_return;
      if (FlyStep(fromUnit, dest)) {
        if (home) {
          if (fromUnit->transportedInUnit && fromUnit->mainObject) fromUnit->mainObject->SetActive(false);
          fromUnit->currentAction(UnitActionEnum::Nothing);
          if (stopMoveSound) stopMoveSound();
          break;
        }
        PlayExplosion(fromUnit->type ? fromUnit->type->explosionType : shared::game::ExplosionTypeEnum::None,
                      dest);
        if (IsBomb(fromUnit)) {
          engine::Log::Info("Is Bomb");
          // The bomb ends its replay at the target. Its record is not removed here.
          break;
        }
        const float height = fromUnit->mainObject ? fromUnit->mainObject->transform().position().y : 0.0f;
        const glm::vec3 back = HexCentre(fromUnit->position, height);
        Turn(fromUnit, shared::hex::HexWorld::GetAngleBetweenPoint(dest, back));
        dest = back;
        home = true;
      }
      co_await engine::NextFrame();
    }
  }
  // Both branches reach this line in the same frame as their last InGame check, so the unit can
  // still be read.
  if (fromUnit->transportedInUnit && fromUnit->mainObject) fromUnit->mainObject->SetActive(false);
}

void Battle::ReplayBattle(Unit* fromUnit, Unit* toUnit, City* toCity, UnitActionEnum action) {
  if (!fromUnit) return;
  HexData* from = world().GetHexData(fromUnit->position);
  HexData* to = toUnit   ? world().GetHexData(toUnit->position)
                : toCity ? world().GetHexData(toCity->position)
                         : nullptr;
  // The units turn to face each other only when both hexes are known; the clips and the replay
  // start in either case.
  if (from && to) {
    Turn(fromUnit, shared::hex::HexWorld::GetAngleBetweenHex(from, to));
    if (toUnit) Turn(toUnit, shared::hex::HexWorld::GetAngleBetweenHex(to, from));
  }
  PlayUnitAnimation(fromUnit, action, toUnit, toCity);
  // The defender's answer needs the attacker passed as its target, so that its weapons fly back at
  // it.
  if (toUnit && action == UnitActionEnum::Attack)
    PlayUnitAnimation(toUnit, UnitActionEnum::Attack, fromUnit, nullptr);
  StartCoroutine(NetCombat(fromUnit, toUnit, toCity, action, kAnimationBound));
}

// Flies an aircraft to a hex and back outside the normal battle. unitSelectedForAnimation is the
// signal to the caller: it names the unit while the flight lasts and is null when it is over. It
// shares _unitDestPos with Step, so the two must not fly at the same time.
engine::Task Battle::PlayAirBombarde(Unit* airUnit, HexData* destHex) {
  if (!airUnit || !destHex) {
    unitSelectedForAnimation = nullptr;
    co_return;
  }
  unitSelectedForAnimation = airUnit;
  const float height = airUnit->mainObject ? airUnit->mainObject->transform().position().y : 0.0f;
  _unitDestPos = HexCentre(destHex->worldPosition, height);
  Turn(airUnit,
       shared::hex::HexWorld::GetAngleBetweenPoint(HexCentre(airUnit->position, height), _unitDestPos));
  PlayUnitAnimation(airUnit, UnitActionEnum::Move);
  const std::weak_ptr<Unit> held = shared::game::WorldRules::Shared(airUnit);
  co_await engine::NextFrame();
  bool home = false;
  while (true) {
    if (!InGame(held, airUnit)) {
      // Removed on the way: its caller stops waiting, and nothing here reads it again.
      if (unitSelectedForAnimation == airUnit) unitSelectedForAnimation = nullptr;
      if (stopMoveSound) stopMoveSound();
      co_return;
    }
    if (FlyStep(airUnit, _unitDestPos)) {
      if (home) {
        if (airUnit->transportedInUnit && airUnit->mainObject) airUnit->mainObject->SetActive(false);
        airUnit->currentAction(UnitActionEnum::Nothing);
        unitSelectedForAnimation = nullptr;
        if (stopMoveSound) stopMoveSound();
        co_await engine::NextFrame();
        co_return;
      }
      PlayExplosion(airUnit->type ? airUnit->type->explosionType : shared::game::ExplosionTypeEnum::None,
                    _unitDestPos);
      // Of the strikes flown here only an atomic one changes the world. For other types this is
      // just the flight and the explosion.
      if (const int radius = airUnit->type ? AtomicRadius(airUnit->type->type) : 0; radius > 0) {
        AtomicStrike(airUnit, destHex->worldPosition, radius);
        co_await engine::WaitSeconds(kAtomicWait);
        // The wait spans several frames in which the unit may have been removed, so it is checked
        // again before its type is read.
        if (!InGame(held, airUnit)) {
          if (unitSelectedForAnimation == airUnit) unitSelectedForAnimation = nullptr;
          co_return;
        }
      }
      if (IsBomb(airUnit)) {
        // A bomb does not fly home. It is reported as finished, and its removal is left to others.
        unitSelectedForAnimation = nullptr;
        co_await engine::NextFrame();
        co_return;
      }
      const float h = airUnit->mainObject ? airUnit->mainObject->transform().position().y : 0.0f;
      const glm::vec3 back = HexCentre(airUnit->position, h);
      Turn(airUnit, shared::hex::HexWorld::GetAngleBetweenPoint(_unitDestPos, back));
      _unitDestPos = back;
      home = true;
    }
    co_await engine::NextFrame();
  }
}

}  // namespace tarnwick::vardo
