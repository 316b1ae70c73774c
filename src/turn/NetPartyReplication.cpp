// The other devices' changes brought onto this device's game: units, cities, hexes, treaties,
// propositions, spies, players' state and notifications; and this device's answers for the
// computer players it plays.
#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "net/GameParty.h"
#include "net/client/VardoClient.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/Diplomacy.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/PlayerFields.h"
#include "rules/RulesHooks.h"
#include "rules/SpyResult.h"
#include "rules/Unit.h"
#include "rules/User.h"
#include "rules/WorldRules.h"
#include "scene/Battle.h"
#include "scene/CameraHelper.h"
#include "scene/SceneInterface.h"
#include "scene/TurnWorldFlow.h"
#include "scene/TurnWorldObjects.h"
#include "scene/UnitController.h"
#include "turn/NetParty.h"
#include "turn/TurnNotifications.h"
#include "turn/TurnText.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

using shared::net::PartyOfSession;
using vardo::Global;
using vardo::Session;

namespace {

constexpr float kBattleSeconds = 2.0f;
constexpr float kNewsSeconds = 2.0f;

bool IsComputer(const Player* p) { return p && p->control == PlayerControlEnum::IA; }

Player* PlayerByUserId(int32_t userId) {
  for (const auto& p : Session().players)
    if (p->UserId() == userId) return p.get();
  return nullptr;
}

// The user has met the player: his entry toward him is known. The user knows himself, whatever
// his own entry says (it stays Unknown in a game with fog of war).
bool Met(const Player* player) {
  const Player* user = Session().userPlayer;
  if (!user || !player || player->control == PlayerControlEnum::Barbarian) return false;
  return player == user || user->GetDiplomacy(player) != DiplomacyTypeEnum::Unknown;
}

// The news of a changed treaty, or nothing.
std::string TreatyNews(const Player& from, const Player& to, DiplomacyTypeEnum treaty) {
  if (from.control == PlayerControlEnum::Barbarian || to.control == PlayerControlEnum::Barbarian) return {};
  const bool a = Met(&from), b = Met(&to);
  const bool toUser = &to == Session().userPlayer;
  switch (treaty) {
    case DiplomacyTypeEnum::Friend:
      if (a && b && !toUser) return from.name + " and " + to.name + " are now friends";
      return {};
    case DiplomacyTypeEnum::Ally:
      if (toUser) return {};
      if (a && b) return from.name + " and " + to.name + " are now allied";
      if (a) return from.name + " and an unknown civilization are now allied";
      if (b) return "An unknown civilization is now allied with " + to.name;
      return {};
    case DiplomacyTypeEnum::War:
      if (a && b) return from.name + " declared war on " + to.name;
      if (a) return from.name + " declared war on a unknown civilization";
      if (b) return "An unknown civilization declared war on " + to.name;
      return {};
    default:
      return {};
  }
}

// The game's unit an update names: among its last owner's units when one is given.
Unit* FindUpdated(const Unit& record, std::optional<int32_t> lastOwner) {
  Player* owner = lastOwner ? PlayerByUserId(*lastOwner) : record.owner;
  if (!owner || !InGame(owner)) return nullptr;
  for (const auto& u : owner->units)
    if (u->id == record.id) return u.get();
  return nullptr;
}

void NewsBox(vardo::TurnWorldMessages& w, const std::string& text) {
  if (!text.empty()) w.ShowMessageBox(text, kNewsSeconds);
}

// A unit or city named by its owner's user id and its id, as the message named it: work that
// waits (behind a walk) looks it up again when it runs and is dropped when it is gone.
struct Ref {
  int32_t owner = 0;
  int32_t id = 0;
  bool set = false;
};
template <class T>
Ref RefOf(const T* object) {
  if (!object || !object->owner) return {};
  return {object->owner->UserId(), object->id, true};
}
template <class T>
T* Resolve(const Ref& ref, std::vector<std::shared_ptr<T>> Player::*list) {
  if (!ref.set) return nullptr;
  Player* owner = PlayerByUserId(ref.owner);
  if (!owner) return nullptr;
  for (const auto& o : (*owner).*list)
    if (o && o->id == ref.id) return o.get();
  return nullptr;
}
Unit* UnitOf(const Ref& ref) { return Resolve(ref, &Player::units); }
City* CityOf(const Ref& ref) { return Resolve(ref, &Player::cities); }
std::optional<int32_t> PlayerRef(const Player* p) {
  return p ? std::optional<int32_t>(p->UserId()) : std::nullopt;
}
Player* PlayerOf(std::optional<int32_t> userId) { return userId ? PlayerByUserId(*userId) : nullptr; }

// Whether user `sender` created the party. The creator holds the party's first seat, so the first
// human of the game, unless the party names him.
bool IsCreator(int32_t sender) {
  const auto& party = PartyOfSession().party;
  if (party && party->creator) return party->creator->UserId() == sender;
  for (const auto& p : Session().players)
    if (p && p->control == PlayerControlEnum::Human) return p->UserId() == sender;
  return false;
}

// Whether the device of user `sender` plays `player`: his own seat, or, for the party's creator,
// the computer players and the barbarians.
bool ActsFor(std::optional<int32_t> sender, const Player* player) {
  if (!sender || !player) return false;
  if (player->UserId() == *sender) return true;
  if (player->control != PlayerControlEnum::IA && player->control != PlayerControlEnum::Barbarian) return false;
  return IsCreator(*sender);
}

// Who sent a change: the server's name of him when it gives one. A party server of the written form
// names nobody; then it is the device whose turn it is, as every device knows from the server's
// turn messages: the player in action's, or the creator's for a computer or the barbarians.
std::optional<int32_t> SenderOf(std::optional<int32_t> named) {
  if (named) return named;
  const Player* inAction = Session().playerTurn;
  if (!inAction) return std::nullopt;
  if (inAction->control == PlayerControlEnum::Human) return inAction->UserId();
  const auto& party = PartyOfSession().party;
  if (party && party->creator) return party->creator->UserId();
  for (const auto& p : Session().players)
    if (p && p->control == PlayerControlEnum::Human) return p->UserId();
  return std::nullopt;
}

// Whether the device whose turn it is does not play `owner`: what only the owner's device sends
// (a new unit or city, a walk, its spies, its state) is then refused. Unknown while no turn has
// been named.
bool NotInTurn(const Player* owner) {
  const std::optional<int32_t> sender = SenderOf(std::nullopt);
  return sender && !ActsFor(sender, owner);
}

// Takes back the record the client added last with that id: a forged one may repeat the id of
// an object in play, which stays.
template <class T>
void DropNewest(std::vector<std::shared_ptr<T>>& list, int32_t id) {
  for (auto it = list.end(); it != list.begin();)
    if (*--it && (*it)->id == id) {
      list.erase(it);
      return;
    }
}

bool Allied(const Player* a, const Player* b) { return a && b && a->GetDiplomacy(b) == DiplomacyTypeEnum::Ally; }

// Why the rules do not allow the walk a device claims for its unit, or nothing: steps from
// neighbour to neighbour from where the unit stands, never through a hex held by a player it is
// not allied with (the last may be an undefended city, which the walk takes), within the unit's
// moves (the last step may overdraw them, as every walk does).
std::string WalkRefusal(const vardo::TurnWorldObjects& w, const Unit& unit,
                        const std::vector<hex::HexPoint>& points) {
  const hex::HexData* at = w.Map().GetHexData(unit.position);
  if (!at || points.empty()) return "no walk";
  const bool air = unit.type && unit.type->dimension == UnitDimensionEnum::Air;
  const bool ignore = unit.HasAbility(UnitAbilityTypeEnum::IgnoreTerrainCost);
  const float moves = std::max(static_cast<float>(unit.movePoints), unit.currentMovePoints);
  float spent = 0.0f;
  int steps = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const hex::HexData* h = w.Map().GetHexData(points[i]);
    if (!h) return "a hex outside the world";
    if (h == at && steps == 0) continue;  // the first point may repeat the start
    if (std::find(at->neighbors.begin(), at->neighbors.end(), h) == at->neighbors.end())
      return "steps that are not neighbours";
    if (spent >= moves || (air && steps >= moves)) return "more steps than the unit's moves";
    const Player* holder = h->units.empty() ? nullptr : h->units.front()->owner;
    if (holder && holder != unit.owner && !Allied(unit.owner, holder)) return "a hex held by another's unit";
    const City* city = h->city;
    if (h->units.empty() && city && city->owner != unit.owner && !Allied(unit.owner, city->owner) &&
        (i + 1 < points.size() || ignore || city->hp() > 0))
      return "another's city on the way";
    spent += w.StepCost(unit, *at, *h, false);
    ++steps;
    at = h;
  }
  return steps > 0 ? std::string() : "no step";
}

// Whether the fight a device claims is one its unit can reach: next to the target, or for a
// ranged strike within the unit's range.
bool InReach(const Unit& attacker, hex::HexPoint target, UnitActionEnum action) {
  const int distance = attacker.position.DistanceTo(target);
  const bool air = attacker.type && attacker.type->dimension == UnitDimensionEnum::Air;
  if (action == UnitActionEnum::Attack && !air) return distance <= 1;
  return distance <= std::max({1, attacker.rangedAttackDistance, attacker.movePoints});
}

// A city's update from the device that plays it. The record does not carry how often the city's
// borders grew; each growth adds one hex, so the count follows the hexes it gained.
void TakeCityUpdate(City& city, City& record) {
  const size_t before = city.ownedTerrains.size();
  city.UpdateFromNet(record);
  if (city.ownedTerrains.size() > before)
    city.nbCityExpansions += static_cast<int>(city.ownedTerrains.size() - before);
}

void Refuse(const char* what, int32_t id, std::optional<int32_t> sender, const std::string& why) {
  engine::Log::Warning(std::string("Network party: refused an update of ") + what + " " + std::to_string(id) +
                       " from " + (sender ? std::to_string(*sender) : std::string("an unnamed sender")) + ": " +
                       why);
}

}  // namespace

void NetParty::Contact(const Player* by, hex::HexPoint at) {
  if (by) contacts_.emplace_back(by->UserId(), at);
}

bool NetParty::Contacted(int32_t sender, hex::HexPoint at) const {
  return std::any_of(contacts_.begin(), contacts_.end(), [&](const auto& c) {
    return c.second == at && ActsFor(sender, PlayerByUserId(c.first));
  });
}

// ---------------------------------------------------------------- units

void NetParty::UnitCreated(Unit* unit) {
  if (!InGame(unit)) return;
  // A unit is made in its owner's turn, on the device that plays him.
  if (NotInTurn(unit->owner)) {
    Refuse("unit", unit->id, SenderOf(std::nullopt), "it is not the sender's to make");
    DropNewest(unit->owner->units, unit->id);
    return;
  }
  Objects().PlaceUnitFromUnit(unit);
}

void NetParty::UnitMoved(Unit* unit, const std::vector<hex::HexPoint>& points) {
  if (!InGame(unit)) return;
  vardo::TurnWorldObjects& w = Objects();
  if (NotInTurn(unit->owner)) {
    engine::Log::Warning("Network party: refused a walk of unit " + std::to_string(unit->id) +
                         ": it is not the sender's");
    return;
  }
  // A walk the rules do not allow neither moves the unit nor counts as its owner's reach.
  if (const std::string why = WalkRefusal(w, *unit, points); !why.empty()) {
    engine::Log::Warning("Network party: refused a walk of unit " + std::to_string(unit->id) + ": " + why);
    return;
  }
  Contact(unit->owner, points.back());
  for (const hex::HexPoint& point : points) walked_.emplace_back(unit->owner->UserId(), point);
  if (Seen(unit->position) && w.Camera() && unit->mainObject)
    w.Camera()->MovePositionToObject(unit->mainObject);
  // A unit without a model (a headless device) walks all the same: its controller is made.
  if (UnitController* walker = w.ControllerOf(unit)) walker->MoveUnitToHexFromNet(points, unit->owner);
}

void NetParty::UnitUpdated(Unit& record, std::optional<int32_t> lastOwner, std::optional<int32_t> named) {
  const std::optional<int32_t> sender = SenderOf(named);
  Unit* unit = FindUpdated(record, lastOwner);
  if (!unit) return;
  // The record's owner and home were looked up when the message was read; one that has left the
  // game since keeps the unit's own.
  if (record.owner && !InGame(record.owner)) record.owner = unit->owner;
  if (record.origin && !InGame(record.origin)) record.origin = unit->origin;
  if (ActsFor(sender, unit->owner)) return unit->UpdateFromUnit(record);
  // Another's unit: only a fight or a capture where the sender's units have been this turn.
  if (!sender || !Contacted(*sender, unit->position))
    return Refuse("unit", unit->id, sender, "none of the sender's units met it");
  if (record.owner != unit->owner && ActsFor(sender, record.owner)) {
    // Taken: the unit is the sender's from now on, where and as it was, only worse off; the
    // record's place, values and orders are not the captor's to write.
    const int hp = std::min(record.currentHitPoints(), unit->currentHitPoints());
    WorldRules::SetUnitOwner(unit, record.owner, true);
    unit->currentHitPoints(hp);
    return;
  }
  if (record.owner != unit->owner) Refuse("unit", unit->id, sender, "it cannot pass to a third player");
  if (record.currentHitPoints() < unit->currentHitPoints()) unit->currentHitPoints(record.currentHitPoints());
}

bool NetParty::Seen(hex::HexPoint at) const {
  const auto& param = Objects().Map().worldParam;
  if (!param || !param->useFogOfWar) return true;
  const Player* user = Session().userPlayer;
  return user && at.x >= 0 && at.x < static_cast<int>(user->hexVisibility.size()) && at.y >= 0 &&
         at.y < static_cast<int>(user->hexVisibility[at.x].size()) && user->hexVisibility[at.x][at.y];
}

bool NetParty::MayRemove(std::optional<int32_t> sender, const Player* owner, hex::HexPoint at) const {
  if (!sender) return false;
  if (ActsFor(sender, owner) || Contacted(*sender, at)) return true;
  // The creator takes away what a player who has left the party still had.
  return owner && owner->control == PlayerControlEnum::Human && owner->status == PlayerStatusEnum::None &&
         IsCreator(*sender);
}

void NetParty::UnitDeleted(Unit* unit, std::optional<int32_t> named) {
  const std::optional<int32_t> sender = SenderOf(named);
  if (!InGame(unit)) return;
  if (!MayRemove(sender, unit->owner, unit->position))
    return Refuse("unit", unit->id, sender, "none of the sender's units fought it");
  const bool fell = std::any_of(fought_.begin(), fought_.end(), [&](const auto& f) { return f.lock().get() == unit; });
  if (fell && Seen(unit->position)) TurnWorld().ShowFall(unit);
  TurnWorld().DeleteUnit(unit, nullptr, true);
}

namespace {
// Turns the attacker toward the target's hex and, when the target is a unit, it back; both hexes
// are taken at the height of the attacker's model.
void FaceOff(vardo::TurnWorldObjects& w, Unit* attacker, hex::HexPoint target, Unit* targetUnit) {
  const float height = attacker->mainObject ? attacker->mainObject->transform().position().y : 0.0f;
  const glm::vec3 from = w.Map().HexToPixel3(attacker->position.x, attacker->position.y, height);
  const glm::vec3 to = w.Map().HexToPixel3(target.x, target.y, height);
  w.RotateUnit(attacker, hex::HexWorld::GetAngleBetweenPoint(from, to));
  if (targetUnit) w.RotateUnit(targetUnit, hex::HexWorld::GetAngleBetweenPoint(to, from));
}
}  // namespace

void NetParty::FightAt(const Unit& attacker, hex::HexPoint target, UnitActionEnum action) {
  // An atomic strike reaches every hex of its blast.
  const int blast = attacker.type && action == UnitActionEnum::Bombarde ? vardo::AtomicRadius(attacker.type->type) : 0;
  if (blast <= 0) return Contact(attacker.owner, target);
  for (const hex::HexData* h : Objects().Map().GetHexDataInRadius(target, blast))
    Contact(attacker.owner, h->worldPosition);
}

void NetParty::UnitAttacked(Unit* attacker, Unit* target, UnitActionEnum action) {
  if (!InGame(attacker) || !InGame(target)) return;
  if (!InReach(*attacker, target->position, action))
    return engine::Log::Warning("Network party: refused a fight of unit " + std::to_string(attacker->id) +
                                ": its target is out of its reach");
  FightAt(*attacker, target->position, action);
  for (Unit* u : {attacker, target})
    if (auto held = WorldRules::Shared(u)) fought_.push_back(held);
  FaceOff(Objects(), attacker, target->position, target);
  vardo::Battle& battle = vardo::Battle::Of(world());
  battle.PlayUnitAnimation(attacker, action, target, nullptr);
  if (action == UnitActionEnum::Attack)
    battle.PlayUnitAnimation(target, UnitActionEnum::Attack, attacker, nullptr);
  battle.StartCoroutine(battle.NetCombat(attacker, target, nullptr, action, kBattleSeconds));
}

void NetParty::CityAttacked(Unit* attacker, City* target, UnitActionEnum action) {
  if (!InGame(attacker) || !InGame(target)) return;
  if (!InReach(*attacker, target->position, action))
    return engine::Log::Warning("Network party: refused a fight of unit " + std::to_string(attacker->id) +
                                ": its target is out of its reach");
  FightAt(*attacker, target->position, action);
  FaceOff(Objects(), attacker, target->position, nullptr);
  vardo::Battle& battle = vardo::Battle::Of(world());
  battle.PlayUnitAnimation(attacker, action, nullptr, target);
  battle.StartCoroutine(battle.NetCombat(attacker, nullptr, target, action, kBattleSeconds));
}

// ---------------------------------------------------------------- cities and hexes

void NetParty::CityCreated(City* city) {
  if (!InGame(city)) return;
  if (NotInTurn(city->owner)) {
    Refuse("city", city->id, SenderOf(std::nullopt), "it is not the sender's to found");
    DropNewest(city->owner->cities, city->id);
    return;
  }
  // The client put it in its owner's list; the owner's totals, which its loss takes back, count
  // it from now on.
  if (Player* owner = city->owner) {
    owner->population += city->size;
    owner->goldPerTurn += city->gold;
    owner->searchPointPerTurn += city->search;
  }
  try {
    city->CreateFromNet();
    // The record brings its buildings as they stand; a palace makes it its owner's capital here
    // as it did on the sender's device.
    if (Player* owner = city->owner)
      for (const auto& b : city->buildings)
        if (b && b->type && b->type->type == BuildingTypeEnum::Palace) {
          if (owner->capital && owner->capital != city) owner->capital->isCapital = false;
          owner->capital = city;
          city->isCapital = true;
        }
    Objects().PlaceCityFromCity(city);
  } catch (const std::exception& e) {
    // The city stays missing on this device.
    engine::Log::Warning(std::string("Network party: a received city could not be built: ") + e.what());
  }
}

void NetParty::CityUpdated(City& record, std::optional<int32_t> named) {
  const std::optional<int32_t> sender = SenderOf(named);
  // Ids are counted by owner, and a capture keeps the id: the hex tells two cities of one id apart.
  City* city = nullptr;
  for (const auto& p : Session().players)
    for (const auto& c : p->cities)
      if (c->id == record.id && (!city || c->position == record.position)) city = c.get();
  if (!city) return;
  // As for a unit: an owner that has left the game since the message was read keeps the city's.
  if (record.owner && !InGame(record.owner)) record.owner = city->owner;
  if (ActsFor(sender, city->owner)) return TakeCityUpdate(*city, record);
  if (!sender || !Contacted(*sender, city->position))
    return Refuse("city", city->id, sender, "none of the sender's units met it");
  const bool taken = record.owner != city->owner && ActsFor(sender, record.owner);
  if (record.owner != city->owner && !taken)
    Refuse("city", city->id, sender, "it cannot pass to a third player");
  if (record.name() != city->name()) Refuse("city", city->id, sender, "its name is its owner's");
  // A fight or a capture takes: never a new name, a new building or a bigger city.
  record.name(city->name());
  record.size = std::min(record.size, city->size);
  record.hp(std::min(record.hp(), city->hp()));
  // Nor a wider territory, more hit points, more in store or a new trade route.
  record.ownedTerrains = city->ownedTerrains;
  record.hpMax(std::min(record.hpMax(), city->hpMax()));
  record.totalProduction = std::min(record.totalProduction, city->totalProduction);
  record.totalFood = std::min(record.totalFood, city->totalFood);
  record.totalCulture = std::min(record.totalCulture, city->totalCulture);
  std::erase_if(record.commExchanges, [&](const CommercialExchange* comm) {
    return std::none_of(city->commExchanges.begin(), city->commExchanges.end(), [&](const CommercialExchange* own) {
      return comm && own && own->fromCity.city == comm->fromCity.city && own->toCity.city == comm->toCity.city;
    });
  });
  std::erase_if(record.buildings, [&](const std::shared_ptr<Building>& b) {
    return !b || !b->type ||
           std::none_of(city->buildings.begin(), city->buildings.end(),
                        [&](const auto& own) { return own && own->type && own->type->type == b->type->type; });
  });
  if (taken) return city->UpdateFromNet(record);
  // Not taken: the fight's damage alone.
  if (record.hp() < city->hp()) city->hp(record.hp());
}

void NetParty::CityDeleted(City* city, std::optional<int32_t> named) {
  const std::optional<int32_t> sender = SenderOf(named);
  if (!InGame(city)) return;
  if (!MayRemove(sender, city->owner, city->position))
    return Refuse("city", city->id, sender, "none of the sender's units fought it");
  Objects().DestroyCity(city, true);
}

void NetParty::HexDataUpdated(const hex::HexData& record, std::optional<int32_t> named) {
  const std::optional<int32_t> sender = SenderOf(named);
  vardo::TurnWorldObjects& w = Objects();
  hex::HexData* hex = w.Map().GetHexData(record.worldPosition);
  if (!hex) return;
  // A unit builds where it stands or walks; a city's own hexes are its owner's to improve.
  const bool sendersHex =
      sender && (std::any_of(hex->units.begin(), hex->units.end(),
                             [&](const Unit* u) { return u && ActsFor(sender, u->owner); }) ||
                 std::any_of(walked_.begin(), walked_.end(),
                             [&](const auto& step) {
                               return step.second == hex->worldPosition &&
                                      ActsFor(sender, PlayerByUserId(step.first));
                             }) ||
                 (hex->territory && ActsFor(sender, hex->territory->owner)) ||
                 (hex->city && ActsFor(sender, hex->city->owner)));
  if (!sendersHex) {
    engine::Log::Warning("Network party: refused a change of hex " + hex->worldPosition.ToSimpleString() +
                         " from " + (sender ? std::to_string(*sender) : std::string("an unnamed sender")) +
                         ": none of the sender's units or cities is there");
    return;
  }
  // Only the improvements the record adds: nothing here is ever taken away, and resources are
  // the world's, never made in play.
  if (record.terrainImprovement &&
      (!hex->terrainImprovement || hex->terrainImprovement->type != record.terrainImprovement->type))
    w.PlaceTerrainImprovement(hex->worldPosition, record.terrainImprovement->type, true);
  if (record.urbanImprovement &&
      (!hex->urbanImprovement || hex->urbanImprovement->type != record.urbanImprovement->type))
    w.PlaceUrbanImprovement(hex->worldPosition, record.urbanImprovement->type, true);
}

// ---------------------------------------------------------------- diplomacy and trade

void NetParty::DiplomacyUpdated(Player* from, Player* to, DiplomacyTypeEnum treaty, std::optional<int32_t> named) {
  const std::optional<int32_t> sender = SenderOf(named);
  if (!InGame(from) || !InGame(to)) return;
  // A treaty is one of its two sides' to change. Another device may only tell what every device
  // already holds (a war its allies are drawn into, a term of a deal the other side also sends)
  // or that the two have met (a wonder that shows the whole world).
  const DiplomacyTypeEnum now = from->GetDiplomacy(to);
  if (!ActsFor(sender, from) && !ActsFor(sender, to) && now != treaty &&
      !(now == DiplomacyTypeEnum::Unknown && treaty == DiplomacyTypeEnum::None)) {
    engine::Log::Warning("Network party: refused a treaty between " + std::to_string(from->UserId()) + " and " +
                         std::to_string(to->UserId()) + " from " +
                         (sender ? std::to_string(*sender) : std::string("an unnamed sender")));
    return;
  }
  from->SetDiplomacy(to, treaty, true);
  NewsBox(Flow(), TreatyNews(*from, *to, treaty));
}

void NetParty::DiplomacyPropositionReceived(const std::shared_ptr<PlayersDiplomacyProposition>& prop) {
  if (!prop || !prop->player1 || !prop->player2 || !InGame(prop->player1->player) ||
      !InGame(prop->player2->player))
    return;
  Player* addressee = prop->player2->player;
  if (IsComputer(addressee)) {
    const DiplomacyPropositionResult result = ReceiveDiplomacyProposition(*addressee, *prop);
    if (auto* client = Client()) client->SendResponseForDiplomacyProposition(result.result, *prop);
    if (result.result) WorldDiplomacy::AcceptDiplomacyProposition(*prop, result);
    return;
  }
  // The window answers it; the proposition lives as long as the window may show it.
  shownProposition_ = prop;
  TurnWorld().ShowDiplomacy(*prop);
}

void NetParty::DiplomacyPropositionAnswered(bool accept, PlayersDiplomacyProposition& prop) {
  if (!prop.player1 || !prop.player2 || !InGame(prop.player1->player) || !InGame(prop.player2->player))
    return;
  DiplomacyTypeEnum treaty;
  if (prop.player1->treaty)
    treaty = *prop.player1->treaty;
  else if (prop.player2->treaty)
    treaty = *prop.player2->treaty;
  else
    treaty = Session().userPlayer ? Session().userPlayer->GetDiplomacy(prop.player2->player)
                                : DiplomacyTypeEnum::Unknown;
  DiplomacyPropositionResult result;
  result.result = false;
  result.diplomacyResult = treaty;
  if (IsComputer(prop.player1->player)) {
    if (accept) WorldDiplomacy::AcceptDiplomacyProposition(prop, result);
    TurnWorld().waitingOnLanDiplomacy = false;
    return;
  }
  if (accept) WorldDiplomacy::AcceptDiplomacyProposition(prop, result);
  NewsBox(Flow(), accept ? "Accepted" : "Rejected");
}

void NetParty::TradePropositionReceived(const std::shared_ptr<CommercialExchange>& comm) {
  if (!comm || !InGame(comm->fromCity.city) || !InGame(comm->toCity.city)) return;
  Player* owner = comm->toCity.city->owner;
  if (IsComputer(owner)) {
    const bool accept = ReceiveTradeProposition(*owner, *comm);
    if (auto* client = Client()) client->SendResponseForTradeProposition(accept, *comm);
    if (accept) RulesHooks().AddCommercialExchange(comm, false);
    return;
  }
  if (vardo::ISceneInterface* panels = Flow().Panels()) panels->ShowTradeFromNet(comm);
}

void NetParty::TradePropositionAnswered(bool accept, const std::shared_ptr<CommercialExchange>& comm) {
  if (!comm || !InGame(comm->fromCity.city) || !InGame(comm->toCity.city)) return;
  City* proposing = comm->fromCity.city;
  auto open = [&] {
    RulesHooks().AddCommercialExchange(comm, false);
    if (auto* client = Client()) client->UpdateCity(*proposing);
  };
  if (IsComputer(proposing->owner)) {
    if (accept) open();
    TurnWorld().waitingOnLanTrade = false;
    return;
  }
  if (accept) open();
  NewsBox(Flow(), accept ? "Accepted" : "Rejected");
}

// ---------------------------------------------------------------- spies, players, notifications

void NetParty::SpyCityReceived(City* city, Player* owner, int32_t count, SpyActionEnum action,
                               int32_t turns) {
  if (!InGame(city) || !InGame(owner)) return;
  if (NotInTurn(owner)) {
    engine::Log::Warning("Network party: refused the spies of player " + std::to_string(owner->UserId()) +
                         " in city " + std::to_string(city->id) + ": they are not the sender's");
    return;
  }
  auto& placed = city->spies[owner->UserId()];
  placed.clear();
  std::erase_if(owner->spies, [city](const std::shared_ptr<Spy>& s) { return s && s->city == city; });
  for (int32_t i = 0; i < count; ++i) {
    auto spy = std::make_shared<Spy>();
    spy->owner = owner;
    spy->city = city;
    spy->level = 1;
    spy->action = action;
    spy->nbTurns = turns;
    placed.push_back(spy);
    owner->spies.push_back(spy);
  }
}

void NetParty::SpyResultReceived(const SpyResult& result) {
  // What has left the game since the message was read is not kept.
  SpyResult kept = result;
  if (!InGame(kept.fromPlayer)) kept.fromPlayer = nullptr;
  if (!InGame(kept.toPlayer)) kept.toPlayer = nullptr;
  if (!InGame(kept.city)) kept.city = nullptr;
  TurnWorld().lastSpyResults.push_back(kept);
  City* city = kept.city;
  const bool sabotage = result.constructType != ui::ConstructTypeEnum::Nothing ||
                        result.buildingType != BuildingTypeEnum::None;
  if (!city || !sabotage) return;
  // The server lets a device speak only for the spies it plays; the city must be another's, and
  // the spying player must have spies there (every device hears where a player's spies stand, a
  // computer's from the device that plays it).
  const Player* spying = kept.fromPlayer;
  const auto placed = spying ? city->spies.find(spying->UserId()) : city->spies.end();
  if (result.result != SpyResultEnum::CitySabotage || !spying || city->owner == spying ||
      kept.toPlayer != city->owner || placed == city->spies.end() || placed->second.empty()) {
    engine::Log::Warning("Network party: refused a spy result for city " + std::to_string(city->id) +
                         ": no mission of its sender there");
    return;
  }
  if (result.constructType != ui::ConstructTypeEnum::Nothing) {
    // A sabotage only ever takes production away.
    city->totalProduction = std::min(city->totalProduction, std::max(0, result.totalProduction));
  } else {
    const auto it = std::find_if(city->buildings.begin(), city->buildings.end(), [&](const auto& b) {
      return b && b->type && b->type->type == result.buildingType && !b->type->isUniqueInWorld &&
             !b->type->isUniqueInCivilization;
    });
    if (it != city->buildings.end()) city->DeleteBuilding(std::shared_ptr<Building>(*it));
  }
}

void NetParty::PlayerInPartyUpdated(const Player& record) {
  Player* p = PlayerByUserId(record.UserId());
  if (!p) return;
  // A player's state goes out at the end of his turn, from the device that plays him.
  if (NotInTurn(p)) {
    engine::Log::Warning("Network party: refused the state of player " + std::to_string(p->UserId()) +
                         ": it is not the sender's");
    return;
  }
  ApplyValues(*p, ValuesOf(record), [](const RecordField& field) { return field.update(); });
  p->technologies = record.technologies;
  p->freeSpies = record.freeSpies;
  for (const auto& spy : p->freeSpies)
    if (spy) spy->owner = p;
}

void NetParty::NotificationReceived(NotificationTypeEnum type, Player* from, int32_t objId) {
  if (type != NotificationTypeEnum::WWConstructedByOther || !Session().userPlayer) return;
  const GameData* data = GameData::instance;
  const auto building = data ? data->GetBuildingType(static_cast<BuildingTypeEnum>(objId)) : nullptr;
  const std::string who = InGame(from) && Met(from) ? from->name : Objects().UnknownName();
  AddNotification(Session().userPlayer, NotificationTypeEnum::WWConstructedByOther,
                  FormatText(Translate("WWConstructedByOther"), {who, building ? building->name : ""}));
}

// ---------------------------------------------------------------- handlers

void NetPartyEvents::VardoClient_UnitCreated(Unit* unit) {
  Post([ref = RefOf(unit)](NetParty& p) {
    if (Unit* unit = UnitOf(ref)) p.UnitCreated(unit);
  });
}
void NetPartyEvents::VardoClient_UnitMoved(Unit* unit, const std::vector<hex::HexPoint>& points) {
  const Ref ref = RefOf(unit);
  Post(
      [ref, points](NetParty& p) {
        if (Unit* unit = UnitOf(ref)) p.UnitMoved(unit, points);
      },
      [ref] { return UnitOf(ref); });
}
void NetPartyEvents::VardoClient_UnitUpdated(const std::shared_ptr<Unit>& record,
                                             std::optional<int32_t> lastOwner, std::optional<int32_t> sender) {
  if (!record) return;
  Post([record, lastOwner, sender](NetParty& p) { p.UnitUpdated(*record, lastOwner, sender); },
       [record, lastOwner] { return FindUpdated(*record, lastOwner); });
}
void NetPartyEvents::VardoClient_UnitDeleted(Unit* unit, std::optional<int32_t> sender) {
  Post([ref = RefOf(unit), sender](NetParty& p) {
    if (Unit* unit = UnitOf(ref)) p.UnitDeleted(unit, sender);
  });
}
void NetPartyEvents::VardoClient_UnitAttacked(Unit* attacker, Unit* target, UnitActionEnum action) {
  Post([from = RefOf(attacker), to = RefOf(target), action](NetParty& p) {
    Unit* a = UnitOf(from);
    Unit* t = UnitOf(to);
    if (a && t) p.UnitAttacked(a, t, action);
  });
}
void NetPartyEvents::VardoClient_CityAttacked(Unit* attacker, City* target, UnitActionEnum action) {
  Post([from = RefOf(attacker), to = RefOf(target), action](NetParty& p) {
    Unit* a = UnitOf(from);
    City* t = CityOf(to);
    if (a && t) p.CityAttacked(a, t, action);
  });
}
void NetPartyEvents::VardoClient_CityCreated(City* city) {
  Post([ref = RefOf(city)](NetParty& p) {
    if (City* city = CityOf(ref)) p.CityCreated(city);
  });
}
void NetPartyEvents::VardoClient_CityUpdated(const std::shared_ptr<City>& record, std::optional<int32_t> sender) {
  Post([record, sender](NetParty& p) {
    if (record) p.CityUpdated(*record, sender);
  });
}
void NetPartyEvents::VardoClient_CityDeleted(City* city, std::optional<int32_t> sender) {
  Post([ref = RefOf(city), sender](NetParty& p) {
    if (City* city = CityOf(ref)) p.CityDeleted(city, sender);
  });
}
void NetPartyEvents::VardoClient_HexDataUpdated(const std::shared_ptr<hex::HexData>& record,
                                                std::optional<int32_t> sender) {
  Post([record, sender](NetParty& p) {
    if (record) p.HexDataUpdated(*record, sender);
  });
}
void NetPartyEvents::VardoClient_DiplomacyUpdated(Player* from, Player* to, DiplomacyTypeEnum treaty,
                                                  std::optional<int32_t> sender) {
  Post([from = PlayerRef(from), to = PlayerRef(to), treaty, sender](NetParty& p) {
    p.DiplomacyUpdated(PlayerOf(from), PlayerOf(to), treaty, sender);
  });
}
void NetPartyEvents::VardoClient_DiplomacyPropositionReceived(
    const std::shared_ptr<PlayersDiplomacyProposition>& prop) {
  Post([prop](NetParty& p) { p.DiplomacyPropositionReceived(prop); });
}
void NetPartyEvents::VardoClient_DiplomacyPropositionAcceptedRejected(
    bool accept, const std::shared_ptr<PlayersDiplomacyProposition>& prop) {
  Post([accept, prop](NetParty& p) {
    if (prop) p.DiplomacyPropositionAnswered(accept, *prop);
  });
}
void NetPartyEvents::VardoClient_TradePropositionReceived(const std::shared_ptr<CommercialExchange>& comm) {
  Post([comm](NetParty& p) { p.TradePropositionReceived(comm); });
}
void NetPartyEvents::VardoClient_TradePropositionAcceptedRejected(
    bool accept, const std::shared_ptr<CommercialExchange>& comm) {
  Post([accept, comm](NetParty& p) { p.TradePropositionAnswered(accept, comm); });
}
void NetPartyEvents::VardoClient_SpyCityReceived(City* city, Player* owner, int32_t count,
                                                 SpyActionEnum action, int32_t turns) {
  Post([ref = RefOf(city), spies = PlayerRef(owner), count, action, turns](NetParty& p) {
    City* city = CityOf(ref);
    Player* owner = PlayerOf(spies);
    if (city && owner) p.SpyCityReceived(city, owner, count, action, turns);
  });
}
void NetPartyEvents::VardoClient_SpyResultReceived(const std::shared_ptr<SpyResult>& result) {
  if (!result) return;
  Post([result, city = RefOf(result->city), from = PlayerRef(result->fromPlayer),
        to = PlayerRef(result->toPlayer)](NetParty& p) {
    // Named again here: what is gone since the message was read stays unnamed.
    SpyResult named = *result;
    named.city = CityOf(city);
    named.fromPlayer = PlayerOf(from);
    named.toPlayer = PlayerOf(to);
    p.SpyResultReceived(named);
  });
}
void NetPartyEvents::VardoClient_PlayerInPartyUpdated(const std::shared_ptr<Player>& record) {
  Post([record](NetParty& p) {
    if (record) p.PlayerInPartyUpdated(*record);
  });
}
void NetPartyEvents::VardoClient_NotificationReceived(NotificationTypeEnum type, Player* from, int32_t,
                                                      int32_t, hex::HexPoint, int32_t objId) {
  Post([=](NetParty& p) { p.NotificationReceived(type, from, objId); });
}

}  // namespace tarnwick::shared::game
