/*
 * Copies a running game into a SavedGame record, and checks such a record for contradictions. Both
 * captures start with CaptureCommon, which walks the world, the islands and the players; the full
 * save then adds camera, advisors, pending offer, random state and tutorial flags, the network
 * save the party's settings and whose turn it is. Links between objects are written as ids, hex
 * positions or list indexes. What the scene or interface holds is asked of the current
 * SaveSceneHooks object, which SetSaveHooks can exchange. ValidateSavedGame needs only the record
 * and the loaded data tables, and throws at the first rule broken.
 */
#include "saves/SaveState.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "rules/City.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveText.h"
#include "scene/SaveWorldState.h"
#include "scene/TerrainChanges.h"
#include "scene/WorldSelection.h"
#include "worldgen/HexIsland.h"
#include "worldgen/HexMap.h"
#include "worldgen/IslandLine.h"

namespace tarnwick::saves {

using shared::net::PartyOfSession;

namespace {

SaveSceneHooks defaultHooks;
// Never null, because SetSaveHooks puts the default object back when given null; the captures call
// through it without a test. The object is not owned here, so whoever sets one must reset it
// before destroying it.
SaveSceneHooks* hooks = &defaultHooks;

// An empty optional keeps "no city" apart from every real id, so no number has to be reserved for
// it.
std::optional<int> IdOf(const City* c) { return c ? std::optional<int>(c->id) : std::nullopt; }
std::optional<int> IdOf(const Unit* u) { return u ? std::optional<int>(u->id) : std::nullopt; }

// Row by row, x running fastest, so a hex lands at y * width + x in the lists filled through it:
// in a world 8 wide, hex (3, 2) has index 19. The fog, improvement and visibility lists all rely
// on this order. The callback also runs where there is no hex data and then gets null; skipping
// such places would shift all later entries.
template <class F>
void EachHex(const shared::hex::HexWorld& world, F&& f) {
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) f(x, y, world.GetHexData(x, y));
}

CityRecord CaptureCity(const City& c) {
  CityRecord r;
  // Assigns only the CityValues part of the record; the lists below hold what that part leaves
  // out.
  static_cast<CityValues&>(r) = ValuesOf(c);
  for (const HexData* h : c.ownedTerrains)
    if (h) r.owned.push_back(h->worldPosition);
  for (const HexData* h : c.workingTerrains)
    if (h) r.worked.push_back(h->worldPosition);
  for (const auto& b : c.buildings)
    if (b && b->type) r.buildings.push_back(b->type->type);
  // Counts every queue entry, while the loop below skips those without a matching unit or building
  // type. The count can therefore be larger than the list.
  r.queueCount = static_cast<int>(c.constructionQueue.size());
  for (const ConstructionQueueInfo& e : c.constructionQueue) {
    if (e.type == ConstructTypeEnum::Unit && e.unitType)
      r.queue.push_back({e.type, std::string(ToString(e.unitType->type))});
    else if (e.type == ConstructTypeEnum::Building && e.buildingType)
      r.queue.push_back({e.type, std::string(ToString(e.buildingType->type))});
  }
  return r;
}

UnitRecord CaptureUnit(const Unit& u) {
  UnitRecord r;
  static_cast<UnitValues&>(r) = ValuesOf(u);
  for (const Unit* c : u.transportedUnits)
    if (c) r.carried.push_back(c->id);
  // The place in the hex's stack is kept because the order of units there is not implied by the
  // order of the player's list. A carried unit, or one its hex does not list, keeps the record's
  // default index.
  if (const HexData* hex = u.unitHexData; hex && !u.transportedInUnit)
    if (const auto it = std::find(hex->units.begin(), hex->units.end(), &u); it != hex->units.end())
      r.stackIndex = static_cast<int>(it - hex->units.begin());
  r.nbTurnDefending = u.nbTurnDefending;
  r.nbTimesFindingNoPlace = u.nbTimesFindingNoPlace;
  return r;
}

PlayerRecord CapturePlayer(const Player& p, const shared::hex::HexWorld& world) {
  PlayerRecord r;
  static_cast<PlayerValues&>(r) = ValuesOf(p);
  // Without fog of war the list stays empty. With it, the table is indexed by x first and may be
  // smaller than the world; hexes beyond its edge count as not seen.
  if (world.worldParam && world.worldParam->useFogOfWar) {
    EachHex(world, [&](int x, int y, const HexData*) {
      const bool seen = static_cast<size_t>(x) < p.hexVisibility.size() &&
                        static_cast<size_t>(y) < p.hexVisibility[static_cast<size_t>(x)].size() &&
                        p.hexVisibility[static_cast<size_t>(x)][static_cast<size_t>(y)];
      r.visibility.push_back(seen ? 1 : 0);
    });
  }
  r.abilities = p.abilities;
  for (const auto& d : p.diplomacy) {
    // A missing relation still adds one entry here and an empty result below, so both lists stay
    // in step and a relation keeps its index. The lists further down skip missing entries instead,
    // as they are not read by position against another list here.
    r.diplomacy.push_back(d ? d->diplomacy : DiplomacyTypeEnum::None);
    DiplomacyResultRecord result;
    if (d) {
      result.lastCommunication = d->lastCommunication;
      result.lastResult = d->lastPropositionResult.result;
      result.openBorders = d->openBorders;
      result.nbSame = d->nbSame;
      result.preparingAttack = d->preparingAttack;
      // Only the gold and technologies of the first side are kept. A proposition without that side
      // still gives an empty offer, so the record tells it from no proposition at all.
      if (d->lastProposition) {
        PropositionRecord offer;
        if (const auto& side = d->lastProposition->player1) {
          offer.gold = side->gold;
          offer.technologies = side->technologies;
        }
        result.lastProposition = std::move(offer);
      }
    }
    r.diplomacyResults.push_back(std::move(result));
  }
  for (const auto& t : p.technologies)
    if (t) r.technologies.push_back(t->type);
  for (const auto& c : p.cities)
    if (c) r.cities.push_back(CaptureCity(*c));
  for (const auto& u : p.units)
    if (u) r.units.push_back(CaptureUnit(*u));
  for (const auto& t : p.tacticals) {
    if (!t) continue;
    TacticalRecord tr;
    tr.action = t->action;
    // In a tactical, -1 stands for no city or unit; the spies below write 0 for no city.
    tr.constructionCity = t->constructionInProgress ? t->constructionInProgress->id : -1;
    tr.currentPower = t->currentPower;
    tr.targetCity = t->targetCity ? t->targetCity->id : -1;
    tr.targetPower = t->targetPower;
    tr.targetUnit = t->targetUnit ? t->targetUnit->id : -1;
    for (const Unit* u : t->units)
      if (u) tr.units.push_back(u->id);
    r.tacticals.push_back(std::move(tr));
  }
  for (const auto& s : p.spies)
    if (s) r.spies.push_back({s->city ? s->city->id : 0, s->level, s->nbTurns, s->action});
  return r;
}

// What both forms share: the world, its islands and improvements, the players, the
// notifications and the trade routes.
SavedGame CaptureCommon(const vardo::HexWorld& world) {
  const shared::hex::HexWorld& hexes = vardo::SaveStateOf(world).Map();
  SavedGame g;
  const HexWorldParam& param = *hexes.worldParam;
  g.width = hexes.worldHexWidth();
  g.height = hexes.worldHexHeight();
  g.useFogOfWar = param.useFogOfWar;
  g.resourcesAmount = param.resourcesAmount;
  g.percents = {param.plainPercent,  param.grassPercent,    param.forestPercent,
                param.desertPercent, param.lakePercent,     param.junglePercent,
                param.marshPercent,  param.mountainPercent, param.tundraPercent};
  g.turnNumber = vardo::Session().turnNumber;
  g.climate = param.worldClimat();
  g.hackProduction = vardo::Session().hackProduction;
  g.hackWar = vardo::Session().hackWar;
  std::vector<std::pair<ResourceTypeEnum, int>> rarities;
  if (const GameData* data = GameData::instance)
    for (const auto& r : data->resources)
      if (r) rarities.emplace_back(r->resourceType, r->rarity);
  g.rarities = std::move(rarities);
  // Decides how the islands are written: on a custom map with id, seeds and the parent's tiles,
  // otherwise as the line IslandLineOf makes. Only one of the two lists is filled.
  g.customMap = vardo::Session().customMapSelected.has_value();
  for (const shared::hex::HexMap* map : shared::hex::IslandsInScanOrder(hexes)) {
    if (g.customMap) {
      CustomIslandRecord island;
      island.id = map->id;
      island.seed = map->_seed;
      island.islandSeed = map->_islandSeed;
      // An island without a parent keeps an empty tile list.
      if (map->parent) island.tiles = map->parent->mapTiles;
      g.customIslands.push_back(std::move(island));
    } else {
      g.islands.push_back(shared::hex::IslandLineOf(*map));
    }
  }
  // One pass fills three lists of width times height entries each. A place without hex data gets
  // fog 0 and improvements -1, and -1 also marks a hex without an improvement.
  EachHex(hexes, [&](int, int, const HexData* h) {
    g.fog.push_back(h ? static_cast<uint8_t>(h->visibility) : 0);
    g.terrainImprovements.push_back(
        h && h->terrainImprovement ? static_cast<int8_t>(h->terrainImprovement->type) : -1);
    g.urbanImprovements.push_back(h && h->urbanImprovement ? static_cast<int8_t>(h->urbanImprovement->type)
                                                           : -1);
  });
  // An empty list, not one full of zeros, is what a game without fog of war carries.
  if (!g.useFogOfWar) g.fog.clear();
  const vardo::TerrainChanges changes = vardo::TerrainChangesOf(world);
  g.clearedToPlain = changes.clearedToPlain;
  g.resourcesRemoved = changes.resourcesRemoved;
  for (const auto& p : vardo::Session().players)
    if (p) g.players.push_back(CapturePlayer(*p, hexes));
  g.notifications = hooks->Notifications(world);
  for (const CommercialExchange* c : hexes.allCommExchanges) {
    if (!c) continue;
    TradeRouteRecord r;
    r.nbTurns = c->nbTurns;
    // Handles both ends of the route with the same code. The pairs hold pointers, so the copies
    // made by the loop still write into r. An end without a city gets id 0, which names no city.
    for (auto [side, out] : {std::pair{&c->fromCity, &r.from}, std::pair{&c->toCity, &r.to}}) {
      out->cityId = side->city ? side->city->id : 0;
      out->food = side->food;
      out->production = side->production;
      out->gold = side->gold;
      out->search = side->search;
      out->resources = side->resources;
    }
    g.tradeRoutes.push_back(std::move(r));
  }
  return g;
}

// Gives the position in the session's player list, compared by address, so the pointer is never
// followed. The result is -1 for a player who is not in that list, and callers then leave the
// field or the whole offer out.
int PlayerIndex(const Player* p) {
  for (size_t i = 0; i < vardo::Session().players.size(); ++i)
    if (vardo::Session().players[i].get() == p) return static_cast<int>(i);
  return -1;
}

// Cities and units are stored by id and the player to declare war on by index. When that player is
// no longer in the session, the field stays empty while the rest of the side is kept.
OfferSideRecord CaptureOfferSide(const DiplomacyProposition& side) {
  OfferSideRecord r;
  r.gold = side.gold;
  r.openBorders = side.openBorders;
  r.treaty = side.treaty;
  if (const int i = PlayerIndex(side.declareWarOnPlayer); i >= 0) r.declareWarOn = i;
  r.technologies = side.technologies;
  for (const City* c : side.cities)
    if (c) r.cities.push_back(c->id);
  for (const Unit* u : side.units)
    if (u) r.units.push_back(u->id);
  r.resources = side.resources;
  return r;
}

// Both sides must be present, which CaptureSavedGame tests before the call. If either player is no
// longer in the session, the offer is left out of the save and the save itself goes on.
std::optional<PendingOfferRecord> CaptureOffer(const PlayersDiplomacyProposition& offer) {
  const int from = PlayerIndex(offer.player1->player), to = PlayerIndex(offer.player2->player);
  if (from < 0 || to < 0) return std::nullopt;
  return PendingOfferRecord{from, to, CaptureOfferSide(*offer.player1), CaptureOfferSide(*offer.player2)};
}

[[noreturn]] void Refuse(const std::string& why) { throw SaveFormatError(0, why); }

// Units that carry one another, in a ring however long, would hold each other off the map for
// good, and removing one of them would never end.
void RefuseCarryingRings(const SavedGame& g) {
  // The pointers lead into g, which must not change while they are in use. Ids must already be
  // known to be unique, since a second unit with the same id would replace the first in this map.
  std::map<int, const std::vector<int>*> carried;
  for (const PlayerRecord& p : g.players)
    for (const UnitRecord& u : p.units) carried[u.id] = &u.carried;
  // Peel off the units no one left carries; what stays is a ring.
  std::map<int, int> carriers;
  for (const auto& [id, list] : carried) {
    // Gives a unit that nobody carries its entry of 0, without which it would never be found as a
    // starting point. It leaves a count alone that an earlier carrier has already raised.
    carriers.try_emplace(id, 0);
    // An id that no unit in the save has is passed over, here and in the peeling below, so it
    // cannot hold up the count.
    for (int c : *list)
      if (carried.count(c)) ++carriers[c];
  }
  std::vector<int> loose;
  for (const auto& [id, n] : carriers)
    if (n == 0) loose.push_back(id);
  size_t peeled = 0;
  // Example: 1 carries 2 and 2 carries 3, so the counts are 0, 1 and 1. Peeling 1 frees 2, which
  // frees 3, and all three are peeled. If 1 and 2 carry each other, both counts are 1, nothing is
  // loose, and 0 peeled against 2 units is refused. The loop ends because a count reaches 0 once
  // at most, so no unit is queued twice.
  while (!loose.empty()) {
    const int id = loose.back();
    loose.pop_back();
    ++peeled;
    for (int c : *carried[id])
      if (carried.count(c) && --carriers[c] == 0) loose.push_back(c);
  }
  if (peeled != carried.size()) Refuse("units carry one another");
}

}  // namespace

// The order is that of the tutorial list in the saved game, so an entry must not be moved. The
// pointers lead to the live flags, can be read or written through, and are good only as long as
// the world is. The null entries, at index 7 and 10, are flags the world does not hold;
// CaptureSavedGame asks the hooks for those.
std::array<bool*, kTutorialFlags> TutorialFlagsOf(vardo::HexWorld& world) {
  vardo::SaveWorldState& w = vardo::SaveStateOf(world);
  vardo::WorldSelection& s = w.Selection();
  return {&s.firstCaravanUnitSelected,
          &w.FirstCityConstructed(),
          &s.firstFlighingUnitSelected,
          &s.firstMeleeUnitSelected,
          &s.firstNavalUnitSelected,
          &s.firstRangedUnitSelected,
          &s.firstWorkerSelected,
          nullptr,
          &s.firstCargoShipSelected,
          &w.FirstSpyCreated(),
          nullptr};
}

void SaveSceneHooks::Adopt(const vardo::HexWorld& world) {
  // Calling it again for the same world changes nothing, so the stored notifications and tutorial
  // flags survive.
  if (owned_ && Owner() == &world) return;
  // What another game left is no record of this one.
  if (owned_) {
    notifications.clear();
    tutorial = {};
  }
  owned_ = true;
  owner_ = &world;
  ownerLife_ = vardo::SaveStateOf(world).Life();
}

SaveSceneHooks& SaveHooks() { return *hooks; }
void SetSaveHooks(SaveSceneHooks* h) { hooks = h ? h : &defaultHooks; }

SavedGame CaptureSavedGame(const vardo::HexWorld& world, const std::string& title) {
  SavedGame g = CaptureCommon(world);
  g.title = title;
  const vardo::SaveWorldState& state = vardo::SaveStateOf(world);
  // Without a camera position the record keeps its default one.
  if (const auto camera = state.CameraPosition()) g.camera = *camera;
  g.lastCityId = vardo::Session().currentCityId;
  g.lastUnitId = vardo::Session().currentUnitId;
  g.victoryTurns = state.Map().worldParam->victoryTurns;
  g.victories = state.Map().worldParam->victories;
  // Without data tables both lists stay unset, which differs from set but empty; ValidateSavedGame
  // then skips its test of the advisor events.
  if (const GameData* data = GameData::instance) {
    std::vector<AdvisorRecord> advisors;
    for (const auto& a : data->advisors)
      if (a) advisors.push_back({a->type, a->activated});
    std::vector<AdvisorEventRecord> events;
    for (const auto& e : data->advisorEvents) {
      if (!e) continue;
      AdvisorEventRecord r;
      r.advisor = e->advisor;
      r.name = e->name;
      r.alreadyDisplayed = e->alreadyDisplayed;
      r.lastCity = IdOf(e->lastCity);
      if (const int i = PlayerIndex(e->lastPlayer); i >= 0) r.lastPlayer = i;
      r.lastTurn = e->lastTurn;
      r.lastUnit = IdOf(e->lastUnit);
      events.push_back(std::move(r));
    }
    g.advisors = std::move(advisors);
    g.advisorEvents = std::move(events);
  }
  if (const auto offer = hooks->PendingOffer(world); offer && offer->player1 && offer->player2)
    g.pendingOffer = CaptureOffer(*offer);
  // The draws the game goes on with: a loaded game makes the same ones.
  g.randomState = engine::PlatformRandom::State();
  // The cast is needed because TutorialFlagsOf hands out writable pointers. The flags are only
  // read here, so the world stays as it is.
  const auto flags = TutorialFlagsOf(const_cast<vardo::HexWorld&>(world));
  // A null pointer marks a flag kept by the interface, which is asked for by the same index.
  for (size_t i = 0; i < g.tutorial.size(); ++i)
    g.tutorial[i] = flags[i] ? *flags[i] : hooks->InterfaceFlag(world, static_cast<int>(i));
  return g;
}

SavedGame CaptureNetSavedGame(const vardo::HexWorld& world) {
  // Changes the session, although the world is const: when no one has the turn, the first player
  // in the list gets it, and he is the one written as playerTurn below.
  if (!vardo::Session().playerTurn && !vardo::Session().players.empty())
    vardo::Session().playerTurn = vardo::Session().players.front().get();
  SavedGame g = CaptureCommon(world);
  g.network = true;
  // Must come after CaptureCommon, which filled both hack fields from the session; in a party, the
  // party's values replace them. Without a party the session's values stand.
  if (const auto& party = PartyOfSession().party) {
    g.turnTime = party->turnTime;
    g.hackProduction = party->hackProduction;
    g.hackWar = party->hackWar;
  }
  // 0 is written when no player has the turn.
  g.playerTurn = vardo::Session().playerTurn ? vardo::Session().playerTurn->UserId() : 0;
  return g;
}

// Checks run from the whole to the parts, and later ones lean on earlier ones: the size is settled
// before positions are tested, and the city ids of all players are collected before the trade
// routes are. It changes nothing, so a refused record leaves the running game untouched.
void ValidateSavedGame(const SavedGame& g) {
  const GameData* data = GameData::instance;
  if (!data) Refuse("the data tables are not loaded");
  // 64 by 64 passes; 64 by 72 is not square, and 60 by 60 leaves a remainder of 4.
  if (g.width != g.height || g.width % 8 != 0) Refuse("the world is not square in blocks of 8 hexes");
  const auto inside = [&](const HexPoint& p) {
    return p.x >= 0 && p.y >= 0 && p.x < g.width && p.y < g.height;
  };
  if (g.players.empty()) Refuse("the saved game holds no player");
  std::set<int> cityIds, unitIds;
  for (const PlayerRecord& p : g.players) {
    // Fewer relations than players are accepted, more are not.
    if (p.diplomacy.size() > g.players.size())
      Refuse("a player has relations toward players that are not in the game");
    // None means no research and has no entry in the tables, so it must be let through before the
    // lookup.
    if (p.currentSearch != TechnologyTypeEnum::None && !data->GetTechnologyType(p.currentSearch))
      Refuse("an unknown technology is under research");
    for (TechnologyTypeEnum t : p.technologies)
      if (!data->GetTechnologyType(t))
        Refuse(std::string("the technology ") + std::string(ToString(t)) + " is unknown");
    for (const DiplomacyResultRecord& r : p.diplomacyResults)
      if (r.lastProposition)
        for (TechnologyTypeEnum t : r.lastProposition->technologies)
          if (!data->GetTechnologyType(t))
            Refuse(std::string("an offered technology ") + std::string(ToString(t)) + " is unknown");
    for (const CityRecord& c : p.cities) {
      // 0 names no city; in a party, a player's ids count from his seat, the barbarians' below 0.
      if (c.id == 0 || !cityIds.insert(c.id).second)
        Refuse("city id " + std::to_string(c.id) + " is not unique");
      if (!inside(c.position)) Refuse("the city " + std::to_string(c.id) + " lies outside the world");
      for (const auto* list : {&c.owned, &c.worked})
        for (const HexPoint& h : *list)
          if (!inside(h))
            Refuse("the city " + std::to_string(c.id) + " owns or works a hex outside the world");
      // Wealth and Science are accepted even when the building table has no entry for them.
      for (BuildingTypeEnum b : c.buildings)
        if (!data->GetBuildingType(b) && b != BuildingTypeEnum::Wealth && b != BuildingTypeEnum::Science)
          Refuse(std::string("the building ") + std::string(ToString(b)) + " is unknown");
      if (c.building && !data->GetBuildingType(*c.building)) Refuse("an unknown building is in construction");
      if (c.unit && !data->GetUnitType(*c.unit)) Refuse("an unknown unit is in construction");
    }
    for (const UnitRecord& u : p.units) {
      // Unit ids are unique across all players, but are kept apart from city ids, so a unit and a
      // city may share a number.
      if (!unitIds.insert(u.id).second) Refuse("unit id " + std::to_string(u.id) + " is not unique");
      if (!inside(u.position)) Refuse("the unit " + std::to_string(u.id) + " lies outside the world");
      if (u.targetPosition && !inside(*u.targetPosition))
        Refuse("the unit " + std::to_string(u.id) + " is sent outside the world");
      if (!data->GetUnitType(u.type))
        Refuse(std::string("the unit type ") + std::string(ToString(u.type)) + " is unknown");
      // The ring check would refuse this too, as such a unit always has a carrier left; the test
      // here gives it a clearer message.
      for (int carried : u.carried)
        if (carried == u.id) Refuse("a unit carries itself");
    }
  }
  // Waits until the loop is done, since it needs the units of all players and ids already proven
  // unique.
  RefuseCarryingRings(g);
  // A route may join cities of different players, so it can be tested only when every player's
  // cities are in the set.
  for (const TradeRouteRecord& r : g.tradeRoutes)
    if (!cityIds.count(r.from.cityId) || !cityIds.count(r.to.cityId))
      Refuse("a trade route names a city that is not in the saved game");
  // The player is an index into the list, so with 3 players 0 to 2 are valid; an event without a
  // player passes.
  if (g.advisorEvents)
    for (const AdvisorEventRecord& e : *g.advisorEvents)
      if (e.lastPlayer && (*e.lastPlayer < 0 || *e.lastPlayer >= static_cast<int>(g.players.size())))
        Refuse("an advisor event names a player that is not in the game");
}

}  // namespace tarnwick::saves
