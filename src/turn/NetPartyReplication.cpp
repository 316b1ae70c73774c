// The other devices' changes brought onto this device's game: units, cities, hexes, treaties,
// propositions, spies, players' state and notifications; and this device's answers for the
// computer players it plays.
#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/Diplomacy.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/SpyResult.h"
#include "rules/Unit.h"
#include "rules/User.h"
#include "scene/Battle.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/UnitController.h"
#include "turn/NetParty.h"
#include "turn/TurnNotifications.h"
#include "turn/TurnText.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

using vardo::Global;
using vardo::HexWorld;

namespace {

constexpr float kBattleSeconds = 2.0f;
constexpr float kNewsSeconds = 2.0f;

bool IsComputer(const Player* p) { return p && p->control == PlayerControlEnum::IA; }

Player* PlayerByUserId(int32_t userId) {
  for (const auto& p : Global::players)
    if (p->UserId() == userId) return p.get();
  return nullptr;
}

// The user has met the player: his entry toward him is known. The user knows himself, whatever
// his own entry says (it stays Unknown in a game with fog of war).
bool Met(const Player* player) {
  const Player* user = Global::userPlayer;
  if (!user || !player || player->control == PlayerControlEnum::Barbarian) return false;
  return player == user || user->GetDiplomacy(player) != DiplomacyTypeEnum::Unknown;
}

// The news of a changed treaty, or nothing.
std::string TreatyNews(const Player& from, const Player& to, DiplomacyTypeEnum treaty) {
  if (from.control == PlayerControlEnum::Barbarian || to.control == PlayerControlEnum::Barbarian) return {};
  const bool a = Met(&from), b = Met(&to);
  const bool toUser = &to == Global::userPlayer;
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

void NewsBox(HexWorld& w, const std::string& text) {
  if (!text.empty()) w.ShowMessageBox(text, kNewsSeconds);
}

}  // namespace

// ---------------------------------------------------------------- units

void NetParty::UnitCreated(Unit* unit) {
  if (InGame(unit)) world().PlaceUnitFromUnit(unit);
}

void NetParty::UnitMoved(Unit* unit, const std::vector<hex::HexPoint>& points) {
  if (!InGame(unit)) return;
  HexWorld& w = world();
  const Player* user = Global::userPlayer;
  const hex::HexPoint at = unit->position;
  bool seen = !w.worldParam || !w.worldParam->useFogOfWar;
  if (!seen && user && at.x >= 0 && at.x < static_cast<int>(user->hexVisibility.size()) && at.y >= 0 &&
      at.y < static_cast<int>(user->hexVisibility[at.x].size()))
    seen = user->hexVisibility[at.x][at.y];
  if (seen && w._camHelper && unit->mainObject) w._camHelper->MovePositionToObject(unit->mainObject);
  if (UnitController* walker = unit->mainObject ? w.ControllerOf(unit) : nullptr)
    walker->MoveUnitToHexFromNet(points, unit->owner);
}

void NetParty::UnitUpdated(Unit& record, std::optional<int32_t> lastOwner) {
  Unit* unit = FindUpdated(record, lastOwner);
  if (!unit) return;
  // The record's owner and home were looked up when the message was read; one that has left the
  // game since keeps the unit's own.
  if (record.owner && !InGame(record.owner)) record.owner = unit->owner;
  if (record.origin && !InGame(record.origin)) record.origin = unit->origin;
  unit->UpdateFromUnit(record);
}

void NetParty::UnitDeleted(Unit* unit) {
  if (InGame(unit)) TurnWorld().DeleteUnit(unit, nullptr, true);
}

namespace {
// Turns the attacker toward the target's hex and, when the target is a unit, it back; both hexes
// are taken at the height of the attacker's model.
void FaceOff(HexWorld& w, Unit* attacker, hex::HexPoint target, Unit* targetUnit) {
  const float height = attacker->mainObject ? attacker->mainObject->transform().position().y : 0.0f;
  const glm::vec3 from = w.HexToPixel3(attacker->position.x, attacker->position.y, height);
  const glm::vec3 to = w.HexToPixel3(target.x, target.y, height);
  w.RotateUnit(attacker, HexWorld::GetAngleBetweenPoint(from, to));
  if (targetUnit) w.RotateUnit(targetUnit, HexWorld::GetAngleBetweenPoint(to, from));
}
}  // namespace

void NetParty::UnitAttacked(Unit* attacker, Unit* target, UnitActionEnum action) {
  if (!InGame(attacker) || !InGame(target)) return;
  FaceOff(world(), attacker, target->position, target);
  vardo::Battle& battle = vardo::Battle::Of(world());
  battle.PlayUnitAnimation(attacker, action, target, nullptr);
  if (action == UnitActionEnum::Attack)
    battle.PlayUnitAnimation(target, UnitActionEnum::Attack, attacker, nullptr);
  battle.StartCoroutine(battle.NetCombat(attacker, target, nullptr, action, kBattleSeconds));
}

void NetParty::CityAttacked(Unit* attacker, City* target, UnitActionEnum action) {
  if (!InGame(attacker) || !InGame(target)) return;
  FaceOff(world(), attacker, target->position, nullptr);
  vardo::Battle& battle = vardo::Battle::Of(world());
  battle.PlayUnitAnimation(attacker, action, nullptr, target);
  battle.StartCoroutine(battle.NetCombat(attacker, nullptr, target, action, kBattleSeconds));
}

// ---------------------------------------------------------------- cities and hexes

void NetParty::CityCreated(City* city) {
  if (!InGame(city)) return;
  // The client put it in its owner's list; the owner's totals, which its loss takes back, count
  // it from now on.
  if (Player* owner = city->owner) {
    owner->population += city->size;
    owner->goldPerTurn += city->gold;
    owner->searchPointPerTurn += city->search;
  }
  try {
    city->CreateFromNet();
    world().PlaceCityFromCity(city);
  } catch (const std::exception& e) {
    // The city stays missing on this device.
    engine::Log::Warning(std::string("Network party: a received city could not be built: ") + e.what());
  }
}

void NetParty::CityUpdated(City& record) {
  for (const auto& p : Global::players)
    for (const auto& c : p->cities)
      if (c->id == record.id) {
        // As for a unit: an owner that has left the game since the message was read keeps the city's.
        if (record.owner && !InGame(record.owner)) record.owner = c->owner;
        c->UpdateFromNet(record);
        return;
      }
}

void NetParty::CityDeleted(City* city) {
  if (InGame(city)) world().DestroyCity(city, true);
}

void NetParty::HexDataUpdated(const hex::HexData& record) {
  HexWorld& w = world();
  hex::HexData* hex = w.GetHexData(record.worldPosition);
  if (!hex) return;
  // Only what the record adds: nothing here is ever taken away.
  if (record.terrainImprovement &&
      (!hex->terrainImprovement || hex->terrainImprovement->type != record.terrainImprovement->type))
    w.PlaceTerrainImprovement(hex->worldPosition, record.terrainImprovement->type, true);
  if (record.urbanImprovement &&
      (!hex->urbanImprovement || hex->urbanImprovement->type != record.urbanImprovement->type))
    w.PlaceUrbanImprovement(hex->worldPosition, record.urbanImprovement->type, true);
  if (record.resourceType != ResourceTypeEnum::None && hex->resourceType == ResourceTypeEnum::None) {
    hex->resourceType = record.resourceType;
    w.PlaceResource(hex);
  }
}

// ---------------------------------------------------------------- diplomacy and trade

void NetParty::DiplomacyUpdated(Player* from, Player* to, DiplomacyTypeEnum treaty) {
  if (!InGame(from) || !InGame(to)) return;
  from->SetDiplomacy(to, treaty, true);
  NewsBox(world(), TreatyNews(*from, *to, treaty));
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
    treaty = Global::userPlayer ? Global::userPlayer->GetDiplomacy(prop.player2->player)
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
  NewsBox(world(), accept ? "Accepted" : "Rejected");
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
  if (world().sceneInterface) world().sceneInterface->ShowTradeFromNet(comm);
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
  NewsBox(world(), accept ? "Accepted" : "Rejected");
}

// ---------------------------------------------------------------- spies, players, notifications

void NetParty::SpyCityReceived(City* city, Player* owner, int32_t count, SpyActionEnum action,
                               int32_t turns) {
  if (!InGame(city) || !InGame(owner)) return;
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
  if (!city) return;
  if (result.constructType != ui::ConstructTypeEnum::Nothing) {
    city->totalProduction = result.totalProduction;
  } else if (result.buildingType != BuildingTypeEnum::None) {
    const auto it = std::find_if(city->buildings.begin(), city->buildings.end(), [&](const auto& b) {
      return b && b->type && b->type->type == result.buildingType;
    });
    if (it != city->buildings.end()) city->DeleteBuilding(std::shared_ptr<Building>(*it));
  }
}

void NetParty::PlayerInPartyUpdated(const Player& record) {
  Player* p = PlayerByUserId(record.UserId());
  if (!p) return;
  p->gold = record.gold;
  p->goldPerTurn = record.goldPerTurn;
  p->technologies = record.technologies;
  p->unitId = record.unitId;
  p->cityId = record.cityId;
  p->currentSearch = record.currentSearch;
  p->searchPoint = record.searchPoint;
  p->cameraPosition = record.cameraPosition;
  p->freeSpies = record.freeSpies;
  for (const auto& spy : p->freeSpies)
    if (spy) spy->owner = p;
}

void NetParty::NotificationReceived(NotificationTypeEnum type, Player* from, int32_t objId) {
  if (type != NotificationTypeEnum::WWConstructedByOther || !Global::userPlayer) return;
  const GameData* data = GameData::instance;
  const auto building = data ? data->GetBuildingType(static_cast<BuildingTypeEnum>(objId)) : nullptr;
  const std::string who = InGame(from) && Met(from) ? from->name : world().strUnknown;
  AddNotification(Global::userPlayer, NotificationTypeEnum::WWConstructedByOther,
                  FormatText(Translate("WWConstructedByOther"), {who, building ? building->name : ""}));
}

// ---------------------------------------------------------------- handlers

void NetPartyEvents::VardoClient_UnitCreated(Unit* unit) {
  Post([unit](NetParty& p) { p.UnitCreated(unit); });
}
void NetPartyEvents::VardoClient_UnitMoved(Unit* unit, const std::vector<hex::HexPoint>& points) {
  Post([unit, points](NetParty& p) { p.UnitMoved(unit, points); }, [unit] { return unit; });
}
void NetPartyEvents::VardoClient_UnitUpdated(const std::shared_ptr<Unit>& record,
                                             std::optional<int32_t> lastOwner) {
  if (!record) return;
  Post([record, lastOwner](NetParty& p) { p.UnitUpdated(*record, lastOwner); },
       [record, lastOwner] { return FindUpdated(*record, lastOwner); });
}
void NetPartyEvents::VardoClient_UnitDeleted(Unit* unit) {
  Post([unit](NetParty& p) { p.UnitDeleted(unit); });
}
void NetPartyEvents::VardoClient_UnitAttacked(Unit* attacker, Unit* target, UnitActionEnum action) {
  Post([=](NetParty& p) { p.UnitAttacked(attacker, target, action); });
}
void NetPartyEvents::VardoClient_CityAttacked(Unit* attacker, City* target, UnitActionEnum action) {
  Post([=](NetParty& p) { p.CityAttacked(attacker, target, action); });
}
void NetPartyEvents::VardoClient_CityCreated(City* city) {
  Post([city](NetParty& p) { p.CityCreated(city); });
}
void NetPartyEvents::VardoClient_CityUpdated(const std::shared_ptr<City>& record) {
  Post([record](NetParty& p) {
    if (record) p.CityUpdated(*record);
  });
}
void NetPartyEvents::VardoClient_CityDeleted(City* city) {
  Post([city](NetParty& p) { p.CityDeleted(city); });
}
void NetPartyEvents::VardoClient_HexDataUpdated(const std::shared_ptr<hex::HexData>& record) {
  Post([record](NetParty& p) {
    if (record) p.HexDataUpdated(*record);
  });
}
void NetPartyEvents::VardoClient_DiplomacyUpdated(Player* from, Player* to, DiplomacyTypeEnum treaty) {
  Post([=](NetParty& p) { p.DiplomacyUpdated(from, to, treaty); });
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
  Post([=](NetParty& p) { p.SpyCityReceived(city, owner, count, action, turns); });
}
void NetPartyEvents::VardoClient_SpyResultReceived(const std::shared_ptr<SpyResult>& result) {
  Post([result](NetParty& p) {
    if (result) p.SpyResultReceived(*result);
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
