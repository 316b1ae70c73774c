#include "saves/WorldLoader.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/TranslationManager.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "render/IslandTerrain.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/Diplomacy.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "scene/BuildPacer.h"
#include "scene/CameraHelper.h"
#include "scene/CustomMapWorld.h"
#include "scene/LoadingDisplay.h"
#include "scene/SaveWorldBuild.h"
#include "scene/SaveWorldObjects.h"
#include "scene/SaveWorldState.h"
#include "scene/TerrainChanges.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldEvents.h"
#include "scene/WorldSources.h"
#include "worldgen/CustomTiles.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::saves {

using shared::hex::HexIsland;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;

namespace {

// What the slices of one load share between frames.
struct LoadState {
  LoadState(vardo::HexWorld& w, SavedGame game, GameData& d)
      : world(w),
        map(vardo::SaveStateOf(w).Map()),
        build(vardo::SaveBuildOf(w)),
        objects(vardo::SaveObjectsOf(w)),
        g(std::move(game)),
        data(d) {}
  vardo::HexWorld& world;
  // The world's hexes, its rebuild and the players' objects on it.
  shared::hex::HexWorld& map;
  vardo::SaveWorldBuild& build;
  vardo::SaveWorldObjects& objects;
  SavedGame g;
  GameData& data;
  float step = 0;
  float current = 0;
  std::map<int, City*> cities;
  std::map<int, Unit*> units;
  std::vector<SpyForSave> spies;
  std::vector<Unit*> idle;
  bool hubble = false;
  glm::vec3 userCamera{0.0f};

  void Advance() {
    current += step;
    // 100 is set once, by the last slice.
    if (vardo::LoadingDisplay* progress = build.Progress(); progress && current < 100.0f)
      progress->SetPercent(current);
  }
  template <class T>
  static T* Find(const std::map<int, T*>& table, std::optional<int> id) {
    if (!id) return nullptr;
    const auto it = table.find(*id);
    return it == table.end() ? nullptr : it->second;
  }
};

void ApplyHead(LoadState& s) {
  const SavedGame& g = s.g;
  HexWorldParam& param = *s.map.worldParam;
  param.useFogOfWar = g.useFogOfWar;
  param.resourcesAmount = g.resourcesAmount;
  // The climate fills its preset percentages; the file's own stand over them.
  if (g.climate) param.worldClimat(*g.climate);
  param.plainPercent = g.percents[0];
  param.grassPercent = g.percents[1];
  param.forestPercent = g.percents[2];
  param.desertPercent = g.percents[3];
  param.lakePercent = g.percents[4];
  param.junglePercent = g.percents[5];
  param.marshPercent = g.percents[6];
  param.mountainPercent = g.percents[7];
  param.tundraPercent = g.percents[8];
  Session().turnNumber = g.turnNumber;
  if (g.hackProduction) Session().hackProduction = *g.hackProduction;
  if (g.hackWar) Session().hackWar = *g.hackWar;
  if (g.network) {
    if (PartyOfSession().party) {
      PartyOfSession().party->turnTime = g.turnTime;
      if (g.hackProduction) PartyOfSession().party->hackProduction = *g.hackProduction;
      if (g.hackWar) PartyOfSession().party->hackWar = *g.hackWar;
    }
  }
  // A party's saved game does not hold the victory rules, nor does its party: they are this
  // device's own set-up's.
  if (g.network && Session().worldParam) {
    param.victories = Session().worldParam->victories;
    param.victoryTurns = Session().worldParam->victoryTurns;
  } else {
    param.victories = g.victories;
    param.victoryTurns = g.victoryTurns;
  }
  if (g.rarities) {
    s.data.useResourceRarity = true;
    for (const auto& [type, rarity] : *g.rarities)
      if (auto r = s.data.GetResourceFromResourceType(type)) r->rarity = rarity;
    if (!g.AtLeast(0.37f))
      if (auto whale = s.data.GetResourceFromResourceType(ResourceTypeEnum::Whale)) whale->rarity = 0;
    for (const auto& row : s.data.terrainResources) {
      if (!row) continue;
      row->resourceRarity.clear();
      int sum = 0;
      for (ResourceTypeEnum type : row->resources) {
        if (auto r = s.data.GetResourceFromResourceType(type)) sum += r->rarity;
        row->resourceRarity.push_back(sum);
      }
    }
  }
  if (g.customMap) Session().customMapSelected = "";
}

// The scene's side of the head: the grid, the sea, the camera's box and the tree art.
void PrepareWorld(LoadState& s) {
  const SavedGame& g = s.g;
  vardo::SaveWorldBuild& w = s.build;
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
      engine::WallClock::Now().time_since_epoch());
  w.Builder()._random.seed = static_cast<uint32_t>(static_cast<uint64_t>(ticks.count()));
  s.map.InitGrid(g.width, g.height);
  // Wanted only once the hexes are linked, so it is built while the islands are.
  w.Builder().StartHexGridAhead();
  w.Builder().StartFoamPainter();
  w.SetWorldSize(g.width / 8);
  if (g.useFogOfWar) w.StartFogOfWarAhead();
  s.map.maps.clear();
  w.Builder().InitWater();
  if (!g.network) w.Builder().SetMinMaxCamera();
  w.HideEverything();
  w.Builder().PrepareForestAndJungleTextures();
}

void RestorePlayer(LoadState& s, int m) {
  const PlayerRecord& r = s.g.players[static_cast<size_t>(m)];
  const bool net = s.g.network;
  auto p = std::make_shared<Player>(SanitizeName(r.name), Race{}, glm::vec4(r.color, 1.0f), r.control);
  // The local form holds neither the network line's fields nor what is only sent.
  ApplyValues(*p, r, [net](const RecordField& field) {
    return field.onLine() || field.lineTail() ? net || (field.use & kNetworkLine) == 0 : false;
  });
  if (net) {
    p->user = std::make_shared<User>();
    p->user->id = r.userId;
  } else {
    p->user->id = m;
  }
  if (r.hasCivilizationField) {
    // Empty, or "None", the placeholder every new player starts with (no table lists it): it stays.
    if (r.civilization && *r.civilization != CivilizationEnum::None)
      p->civilization = shared::hex::HexWorld::GetCivilization(*r.civilization);
  } else if (m > 0) {
    // Files older than civilizations: every player but the user draws one not yet taken.
    std::vector<std::shared_ptr<Civilization>> free;
    for (const auto& c : Global::civilizations) {
      bool taken = false;
      for (const auto& q : Session().players) taken = taken || (q->civilization == c);
      if (c && !taken) free.push_back(c);
    }
    if (!free.empty())
      p->civilization =
          free[static_cast<size_t>(engine::PlatformRandom::Range(0, static_cast<int>(free.size())))];
  }
  p->abilities = r.abilities;
  const int w = s.g.width, h = s.g.height;
  if (net) {
    p->hexVisibility.assign(static_cast<size_t>(w), std::vector<bool>(static_cast<size_t>(h), false));
    for (size_t i = 0; i < r.visibility.size(); ++i)
      if (r.visibility[i]) p->hexVisibility[i % static_cast<size_t>(w)][i / static_cast<size_t>(w)] = true;
  }
  Session().players.push_back(p);
  // In a party, the seat the server gave this device's user (an online account's id online).
  const bool isUser = net ? r.userId == s.objects.PartyUserId() : m == 0;
  if (isUser) {
    Session().userPlayer = p.get();
    if (net) {
      s.userCamera = r.cameraPosition;
      std::vector<HexPoint> seen;
      for (size_t i = 0; i < r.visibility.size(); ++i)
        if (r.visibility[i])
          seen.emplace_back(static_cast<int>(i % static_cast<size_t>(w)),
                            static_cast<int>(i / static_cast<size_t>(w)));
      if (!seen.empty()) s.build.SetMapVisibility(seen, shared::hex::HexVisibility::Visible);
    }
  }
  for (TechnologyTypeEnum t : r.technologies)
    if (t != TechnologyTypeEnum::Agriculture) p->EarnTechnology(t);
  const bool military = p->HasAbility(CivilizationAbilityEnum::MilitaryTradition);
  const bool freeMonument = p->HasAbility(CivilizationAbilityEnum::FreeMonumentTradingPostBonus);

  for (const CityRecord& c : r.cities) {
    auto city =
        std::make_shared<City>(SanitizeName(c.name), p.get(), c.size, c.position, nullptr, c.owned, nullptr);
    city->workingTerrains.clear();
    for (const HexPoint& pt : c.worked)
      if (HexData* hex = s.map.GetHexData(pt)) city->workingTerrains.push_back(hex);
    ApplyValues(*city, c, [](const RecordField& field) {
      return (field.use & (kMadeWith | kAfterBuildings | kSentOnly)) == 0;
    });
    s.cities[c.id] = city.get();
    if (c.isCapital) p->capital = city.get();
    if (c.constructType == ConstructTypeEnum::Building) {
      if (c.building) {
        city->buildingInConstruction = s.data.GetBuildingType(*c.building);
        // A wonder in construction is no longer offered to the player's other cities.
        if (const auto& b = city->buildingInConstruction; b->isUniqueInCivilization || b->isUniqueInWorld)
          std::erase_if(p->availableBuildings, [&](const auto& a) { return a && a->type == b->type; });
      } else
        city->constructType(ConstructTypeEnum::Nothing);
    } else if (c.constructType == ConstructTypeEnum::Unit) {
      if (c.unit)
        city->unitInConstruction = s.data.GetUnitType(*c.unit);
      else
        city->constructType(ConstructTypeEnum::Nothing);
    }
    p->AddCity(city);
    for (BuildingTypeEnum b : c.buildings) {
      if (b == BuildingTypeEnum::Wealth || b == BuildingTypeEnum::Science) continue;
      auto type = s.data.GetBuildingType(b);
      const bool free = military ? (b == BuildingTypeEnum::Barracks || b == BuildingTypeEnum::Krepost)
                                 : freeMonument && b == BuildingTypeEnum::Monument;
      if (free) {
        type = BuildingType::CopyFromBuildingType(*type);
        type->maintenanceCost = 0;
      }
      city->AddBuilding(std::make_shared<Building>(city.get(), type));
      if (b == BuildingTypeEnum::WW_Hubble_Telescope) s.hubble = true;
    }
    // The maximum as the game had it (a new city's counts its size), then the hit points after
    // the buildings, which may raise the maximum.
    ApplyValues(*city, c, [](const RecordField& field) { return (field.use & kAfterBuildings) != 0; });
    if (p->control == PlayerControlEnum::Barbarian)
      s.objects.PlaceBarbarianVillageFromCity(city.get());
    else
      s.objects.PlaceCityFromCity(city.get());
    for (const CityRecord::QueueEntry& e : c.queue) {
      ConstructionQueueInfo info;
      info.type = e.type;
      if (e.type == ConstructTypeEnum::Unit) {
        for (const auto& u : p->availableUnits)
          if (u && ToString(u->type) == e.name) info.unitType = u;
        if (!info.unitType) continue;
      } else {
        for (const auto& b : p->availableBuildings)
          if (b && ToString(b->type) == e.name) info.buildingType = b;
        if (!info.buildingType) continue;
      }
      city->constructionQueue.push_back(std::move(info));
    }
    city->UpdateNumbers();
  }

  for (const UnitRecord& u : r.units) {
    City* origin = nullptr;
    if (u.origin)
      for (const auto& c : p->cities)
        if (c->id == *u.origin) origin = c.get();
    auto unit =
        std::make_shared<Unit>(SanitizeName(u.name), p.get(), u.position, s.data.GetUnitType(u.type), origin);
    ApplyValues(*unit, u, [](const UnitField&) { return true; });
    if (!net && u.turnsForEndingAction < 0) unit->turnsForEndingAction = 1;
    unit->nbTurnDefending = u.nbTurnDefending;
    unit->nbTimesFindingNoPlace = u.nbTimesFindingNoPlace;
    if (unit->type->dimension == UnitDimensionEnum::Air && u.action == UnitActionEnum::Attack &&
        u.attack == 0)
      unit->currentAction(UnitActionEnum::Bombarde);
    if (unit->currentAction() == UnitActionEnum::Improve &&
        u.improvement == TerrainImprovementTypeEnum::None &&
        u.urbanImprovement == UrbanImprovementTypeEnum::None)
      unit->currentAction(UnitActionEnum::None);
    s.units[u.id] = unit.get();
    if (origin) origin->units.push_back(unit.get());
    s.objects.PlaceUnitFromUnit(unit.get());
    if (isUser && unit->currentAction() == UnitActionEnum::None) s.idle.push_back(unit.get());
    p->AddUnit(unit);
  }

  for (const SpyRecord& spy : r.spies)
    s.spies.push_back({net ? r.userId : m, spy.cityId, spy.level, spy.nbTurns, spy.action});
}

// A computer player's plans, once every player's cities and units exist: a plan against a player
// read later keeps its target. A plan left without any target is dropped.
void RestoreTacticals(LoadState& s, Player& p, const PlayerRecord& r) {
  for (const TacticalRecord& t : r.tacticals) {
    auto tactical = std::make_shared<Tactical>();
    tactical->action = t.action;
    tactical->currentPower = t.currentPower;
    tactical->targetPower = t.targetPower;
    tactical->targetCity = LoadState::Find(s.cities, t.targetCity);
    tactical->targetUnit = LoadState::Find(s.units, t.targetUnit);
    if (!tactical->targetCity && !tactical->targetUnit) continue;
    if (City* c = LoadState::Find(s.cities, t.constructionCity)) {
      c->tactical = tactical.get();
      tactical->constructionInProgress = c;
    }
    for (int id : t.units)
      if (Unit* u = LoadState::Find(s.units, id)) {
        tactical->units.push_back(u);
        u->tactical = tactical.get();
      }
    p.tacticals.push_back(std::move(tactical));
  }
}

// Every hex's stack in the order the game had it; units without a place keep the order read.
void RestoreStacks(LoadState& s) {
  std::map<const Unit*, int> place;
  for (const PlayerRecord& p : s.g.players)
    for (const UnitRecord& u : p.units)
      if (u.stackIndex) place[s.units.at(u.id)] = *u.stackIndex;
  if (place.empty()) return;
  const auto key = [&](const Unit* u) {
    const auto it = place.find(u);
    return it == place.end() ? INT_MAX : it->second;
  };
  // Only the hexes the loaded units stand on hold a stack, taken in grid order.
  std::vector<HexData*> hexes;
  hexes.reserve(s.units.size());
  for (const auto& [id, unit] : s.units) {
    if (unit->unitHexData) hexes.push_back(unit->unitHexData);
    if (HexData* at = s.map.GetHexData(unit->position); at && at != unit->unitHexData) hexes.push_back(at);
  }
  const auto order = [](const HexData* a, const HexData* b) {
    return std::pair(a->worldPosition.x, a->worldPosition.y) < std::pair(b->worldPosition.x, b->worldPosition.y);
  };
  std::sort(hexes.begin(), hexes.end(), order);
  hexes.erase(std::unique(hexes.begin(), hexes.end()), hexes.end());
  for (HexData* hex : hexes)
    if (hex->units.size() > 1)
      hex->EditUnits([&](auto& units) {
        std::stable_sort(units.begin(), units.end(), [&](const Unit* a, const Unit* b) { return key(a) < key(b); });
      });
}

void RestoreSpies(LoadState& s) {
  for (const SpyForSave& saved : s.spies) {
    Player* owner = nullptr;
    for (size_t i = 0; i < Session().players.size() && !owner; ++i)
      if (s.g.network ? Session().players[i]->UserId() == saved.ownerId : static_cast<int>(i) == saved.ownerId)
        owner = Session().players[i].get();
    if (!owner) continue;
    auto spy = std::make_shared<Spy>();
    spy->owner = owner;
    spy->city = LoadState::Find(s.cities, saved.cityId);
    spy->level = saved.level;
    spy->nbTurns = saved.nbTurns;
    spy->action = saved.action;
    if (spy->city) {
      spy->city->spies[owner->UserId()].push_back(spy);
    } else {
      if (!s.g.network) spy->action = SpyActionEnum::Nothing;
      owner->freeSpies.push_back(spy);
    }
    owner->spies.push_back(spy);
  }
}

Player* PlayerNamed(const std::string& name) {
  for (const auto& p : Session().players)
    if (p->name == name) return p.get();
  return nullptr;
}

void RestoreLinks(LoadState& s) {
  const SavedGame& g = s.g;
  vardo::HexWorld& w = s.world;
  vardo::SaveWorldObjects& objects = s.objects;
  // Improvements, row by row. Placed as the user's own work (not from the network), each goes to
  // the server of a network game ("C14").
  for (size_t i = 0; i < g.terrainImprovements.size(); ++i) {
    // Most hexes have neither: the hex is looked up only for one that has.
    if (g.terrainImprovements[i] < 0 && g.urbanImprovements[i] < 0) continue;
    HexData* hex = s.map.GetHexData(static_cast<int>(i % static_cast<size_t>(g.width)),
                                    static_cast<int>(i / static_cast<size_t>(g.width)));
    if (!hex) continue;
    // Placed as if built on the spot: the cities of the territory learn their resources.
    if (g.terrainImprovements[i] >= 0)
      objects.PlaceTerrainImprovement(
          hex->worldPosition, static_cast<TerrainImprovementTypeEnum>(g.terrainImprovements[i]), false);
    if (g.urbanImprovements[i] >= 0)
      objects.PlaceUrbanImprovement(hex->worldPosition,
                                    static_cast<UrbanImprovementTypeEnum>(g.urbanImprovements[i]), false);
  }
  // Placing improvements chose worked hexes again; the saved ones stand.
  for (const PlayerRecord& p : g.players)
    for (const CityRecord& c : p.cities) {
      City* city = s.cities.at(c.id);
      city->workingTerrains.clear();
      for (const HexPoint& pt : c.worked)
        if (HexData* hex = s.map.GetHexData(pt)) city->workingTerrains.push_back(hex);
      city->UpdateNumbers();
    }
  // Targets and carriage, now that every player's units exist.
  for (const PlayerRecord& p : g.players)
    for (const UnitRecord& u : p.units) {
      Unit* unit = s.units.at(u.id);
      unit->targetUnit = LoadState::Find(s.units, u.targetUnit);
      unit->targetCity = LoadState::Find(s.cities, u.targetCity);
      for (int id : u.carried) {
        Unit* carried = LoadState::Find(s.units, id);
        if (!carried || carried->transportedInUnit) continue;
        unit->transportedUnits.push_back(carried);
        carried->transportedInUnit = unit;
        if (carried->sceneObject) carried->sceneObject->SetActive(false);
        if (carried->unitHexData) carried->unitHexData->RemoveUnit(carried);
        std::erase(s.idle, carried);
      }
    }
  RestoreStacks(s);
  for (size_t i = 0; i < g.players.size(); ++i) RestoreTacticals(s, *Session().players[i], g.players[i]);
  // Diplomacy: entry j is toward player j.
  for (size_t i = 0; i < g.players.size(); ++i) {
    Player& player = *Session().players[i];
    const PlayerRecord& r = g.players[i];
    for (size_t j = 0; j < r.diplomacy.size(); ++j) {
      auto entry = std::make_shared<PlayerDiplomacy>();
      entry->player = Session().players[j].get();
      entry->diplomacy = r.diplomacy[j];
      if (j < r.diplomacyResults.size()) {
        const DiplomacyResultRecord& result = r.diplomacyResults[j];
        entry->lastCommunication = result.lastCommunication;
        entry->lastPropositionResult.result = result.lastResult;
        entry->openBorders = result.openBorders;
        entry->nbSame = result.nbSame;
        entry->preparingAttack = result.preparingAttack;
        if (result.lastProposition) {
          // Only the offering side is read again: its gold and technologies.
          auto offer = std::make_shared<PlayersDiplomacyProposition>();
          offer->player1 = std::make_shared<DiplomacyProposition>();
          offer->player1->player = &player;
          offer->player1->gold = result.lastProposition->gold;
          offer->player1->technologies = result.lastProposition->technologies;
          offer->player2 = std::make_shared<DiplomacyProposition>();
          offer->player2->player = entry->player;
          entry->lastProposition = std::move(offer);
        }
      }
      player.diplomacy.push_back(std::move(entry));
    }
  }
  if (s.hubble)
    for (const auto& p : Session().players)
      for (const auto& d : p->diplomacy)
        if (d->player != p.get() && d->diplomacy == DiplomacyTypeEnum::Unknown)
          d->diplomacy = DiplomacyTypeEnum::None;
  // Notifications.
  SaveSceneHooks& hooks = SaveHooks();
  hooks.ClearNotifications(w);
  for (const NotificationRecord& n : g.notifications) {
    Unit* unit = LoadState::Find(s.units, n.unitId);
    City* city = LoadState::Find(s.cities, n.cityId);
    Player* from = nullptr;
    Player* to = nullptr;
    // The standing notes of idle units and of no research name nobody; the others need both players.
    const bool standing =
        n.type == NotificationTypeEnum::UnitNoAction || n.type == NotificationTypeEnum::SearchNothing;
    if (!standing && !n.unitId && !n.cityId) {
      from = PlayerNamed(n.fromPlayer);
      to = PlayerNamed(n.toPlayer);
      if (!from || !to) continue;
    }
    hooks.AddNotification(w, n, unit, city, from, to);
  }
  // Trade routes, between cities the file holds (checked before the load began).
  for (const TradeRouteRecord& r : g.tradeRoutes) {
    auto comm = std::make_shared<CommercialExchange>();
    comm->nbTurns = r.nbTurns;
    for (auto [side, record] : {std::pair{&comm->fromCity, &r.from}, std::pair{&comm->toCity, &r.to}}) {
      side->city = s.cities.at(record->cityId);
      side->food = record->food;
      side->production = record->production;
      side->gold = record->gold;
      side->search = record->search;
      side->resources = record->resources;
    }
    WorldTrade::AddCommercialExchange(comm, g.network);
  }
  if (!g.network) {
    if (g.advisors)
      for (const AdvisorRecord& a : *g.advisors)
        if (auto advisor = s.data.GetAdvisor(a.type)) advisor->activated = a.activated;
    if (g.advisorEvents)
      for (const AdvisorEventRecord& e : *g.advisorEvents)
        if (auto event = s.data.GetAdvisorEventType(e.advisor, e.name)) {
          event->alreadyDisplayed = e.alreadyDisplayed;
          event->lastCity = LoadState::Find(s.cities, e.lastCity);
          event->lastPlayer =
              e.lastPlayer ? Session().players[static_cast<size_t>(*e.lastPlayer)].get() : nullptr;
          event->lastTurn = e.lastTurn;
          event->lastUnit = LoadState::Find(s.units, e.lastUnit);
        }
    const auto flags = TutorialFlagsOf(w);
    for (size_t i = 0; i < g.tutorial.size(); ++i) {
      if (!g.tutorial[i]) continue;
      if (flags[i])
        *flags[i] = *g.tutorial[i];
      else
        hooks.SetInterfaceFlag(w, static_cast<int>(i), *g.tutorial[i]);
    }
    Session().currentCityId = g.lastCityId;
    Session().currentUnitId = g.lastUnitId;
  }
  std::vector<NotificationRecord> strip = hooks.Notifications(w);
  if (!s.idle.empty() && std::none_of(strip.begin(), strip.end(), [](const NotificationRecord& n) {
        return n.type == NotificationTypeEnum::UnitNoAction;
      })) {
    NotificationRecord idle;
    idle.type = NotificationTypeEnum::UnitNoAction;
    hooks.AddNotification(w, idle, nullptr, nullptr, nullptr, nullptr);
    strip.push_back(idle);
  }
  if (!strip.empty()) hooks.ShowNotifications(w);
  // The cities placed again cleared their hexes once more: the notes are the file's.
  vardo::SetTerrainChanges(w, {g.clearedToPlain, g.resourcesRemoved});
  objects.SetIdleUnits(s.idle);
  objects.UpdateResources();
  Session().turnNumber = g.turnNumber;
  if (!Session().userPlayer && !Session().players.empty()) Session().userPlayer = Session().players.front().get();
}

// Only an offer another player made to the loaded game's user has a window to answer it: a line
// naming the user as the one who offers, or one player on both sides, would open the user's own
// proposition as if he had received it.
bool OfferAwaitsUser(const PendingOfferRecord& r) {
  const auto player = [](int i) {
    return i >= 0 && static_cast<size_t>(i) < Session().players.size() ? Session().players[static_cast<size_t>(i)].get()
                                                                     : nullptr;
  };
  const Player* to = player(r.to);
  return to && to == Session().userPlayer && player(r.from) && player(r.from) != to;
}

std::shared_ptr<PlayersDiplomacyProposition> RestoreOffer(const LoadState& s, const PendingOfferRecord& r) {
  const auto side = [&s](const OfferSideRecord& record, int player) {
    auto out = std::make_shared<DiplomacyProposition>();
    out->player = Session().players[static_cast<size_t>(player)].get();
    out->gold = record.gold;
    out->openBorders = record.openBorders;
    out->treaty = record.treaty;
    if (record.declareWarOn) out->declareWarOnPlayer = Session().players[static_cast<size_t>(*record.declareWarOn)].get();
    out->technologies = record.technologies;
    for (int id : record.cities)
      if (City* c = LoadState::Find(s.cities, id)) out->cities.push_back(c);
    for (int id : record.units)
      if (Unit* u = LoadState::Find(s.units, id)) out->units.push_back(u);
    out->resources = record.resources;
    return out;
  };
  auto offer = std::make_shared<PlayersDiplomacyProposition>();
  offer->player1 = side(r.offered, r.from);
  offer->player2 = side(r.asked, r.to);
  // What changed hands since is no longer on offer.
  KeepWhatIsOwned(*offer->player1);
  KeepWhatIsOwned(*offer->player2);
  return offer;
}

// All a loader relies on, checked before the world is touched.
void CheckLoadable(const SavedGame& g) {
  ValidateSavedGame(g);
  for (const CustomIslandRecord& island : g.customIslands) {
    try {
      shared::hex::ParseIslandTiles(island.tiles, std::min(g.width, g.height));
    } catch (const shared::hex::CustomMapError& e) {
      throw SaveFormatError(0, "custom island " + std::to_string(island.id) + ": " + e.what());
    }
  }
}

// The islands of the lines. Their objects are made at once, switched off, in the order of the
// lines; each frame switches on a batch, which builds in the next frame. Islands whose maps the
// workers have finished go first, so a large map still in the making holds nothing up. The world
// takes them in the order of the lines all the same, and nothing an island builds depends on
// another: the same world on any number of cores.
engine::Task BuildIslands(LoadState& s, shared::hex::IslandPool& pool,
                          const std::vector<shared::hex::IslandPool::Key>& keys) {
  vardo::SaveWorldBuild& world = s.build;
  const size_t count = s.g.islands.size();
  std::vector<engine::GameObject*> objects;
  // The lines were checked against the world's size as the file was read.
  for (size_t i = 0; i < count; ++i) {
    objects.push_back(world.Builder().AddIslandFromLine(s.g.islands[i]));
    objects.back()->SetActive(false);
  }
  // Switched off again below, or by the loader when an island fails.
  world.SetResourceYawByPlace(true);
  std::vector<bool> started(count, false);
  size_t taken = 0, done = 0;
  vardo::BuildPacer pacer;
  std::vector<size_t> batch;
  while (taken < count) {
    batch.clear();
    const size_t most = static_cast<size_t>(pacer.batch());
    for (;;) {
      for (size_t i = taken; i < count && batch.size() < most; ++i)
        if (!started[i] && pool.Ready(&s.map, keys[i])) batch.push_back(i);
      if (!batch.empty()) break;
      const size_t more = pool.WaitForMore(&s.map, done);
      if (more == done) break;  // nothing more comes from the workers
      done = more;
    }
    // Without workers: the next ones in line, which build themselves.
    if (batch.empty())
      for (size_t i = taken; i < count && batch.size() < most; ++i)
        if (!started[i]) batch.push_back(i);
    for (size_t i : batch) {
      started[i] = true;
      objects[i]->SetActive(true);
    }
    co_await engine::NextFrame();
    pacer.Started(static_cast<int>(batch.size()));
    for (size_t n = 0; n < batch.size(); ++n) s.Advance();
    for (; taken < count && started[taken]; ++taken) {
      auto* island = objects[taken]->GetComponent<shared::hex::HexIsland>();
      if (!island || !world.Builder().TakeIsland(*island))
        engine::Log::Warning("Saved game: the island " + std::to_string(s.g.islands[taken].id) +
                             " has no terrain");
      if (island && island->rivers) island->rivers->Clean();
    }
  }
  world.SetResourceYawByPlace(false);
}

// Both loaders: the world, then the players, then what links them.
engine::Task Build(vardo::HexWorld& scene, SavedGame game) {
  std::string failure;
  vardo::SaveWorldBuild& world = vardo::SaveBuildOf(scene);
  GameData* data = GameData::instance;
  if (!data) {
    world.FailWorld(LoadFailedMessage("the data tables are not loaded"));
    co_return;
  }
  LoadState s(scene, std::move(game), *data);
  try {
    CheckLoadable(s.g);
    Session().players.clear();
    Session().userPlayer = nullptr;
    // The wonders of the world are the file's: none of an earlier game stays built.
    Session().uniqueBuildings.clear();
    if (engine::GameObject* camera = world.CameraObject())
      camera->transform().SetPosition({-10000.0f, 0.0f, 0.0f});
    ApplyHead(s);
    // The islands' maps are built ahead on worker threads, as a new world's are; each island takes
    // its own as it starts. They read the world's settings alone, which the head has just set.
    std::vector<shared::hex::IslandPool::Key> keys;
    for (const IslandLine& line : s.g.islands)
      keys.push_back({line.hexSize, line.seed, line.islandSeed, line.shape, line.islandFactor, line.size,
                      line.randomBiome});
    shared::hex::IslandPool& pool = shared::hex::IslandPool::Shared();
    world.Builder().ShareTerrainInputs();
    pool.Start(&s.map, keys, s.map.generateBeach ? &shared::hex::PrepareBeachHexRecords : nullptr);
    PrepareWorld(s);
    s.step = LoadingStep(s.g);
    s.current = 0;
    // Islands, one per frame; each rebuilds its hexes from its line (or a drawn map's tiles)
    // when its object starts.
    for (const CustomIslandRecord& record : s.g.customIslands) {
      auto* island = world.Builder()
                         .AddCustomIsland(record.tiles, record.seed, record.islandSeed)
                         ->GetComponent<HexIsland>();
      island->hexMap = std::make_unique<shared::hex::HexMap>();
      island->hexMap->id = record.id;
      island->hexMap->_mapSize = shared::hex::HexMapSizeEnum::Small;
      co_await engine::NextFrame();
      if (!world.Builder().TakeCustomIsland(*island))
        throw SaveFormatError(0, "the custom island " + std::to_string(record.id) + " could not be built");
      s.Advance();
    }
    co_await BuildIslands(s, pool, keys);
    vardo::BuildPacer pacer;
    world.Builder().FillOcean();
    const int w = s.g.width;
    if (s.g.useFogOfWar) {
      world.CreateFogOfWar();
      s.Advance();
      co_await pacer.Step();
      if (!s.g.network)
        for (const auto visibility :
             {shared::hex::HexVisibility::Visible, shared::hex::HexVisibility::FogOfWar}) {
          std::vector<HexPoint> points;
          for (size_t i = 0; i < s.g.fog.size(); ++i)
            if (s.g.fog[i] == static_cast<uint8_t>(visibility))
              points.emplace_back(static_cast<int>(i % static_cast<size_t>(w)),
                                  static_cast<int>(i / static_cast<size_t>(w)));
          if (!points.empty()) world.SetMapVisibility(points, visibility);
        }
    } else {
      for (auto& column : s.map._hexes)
        for (auto& hex : column) hex->visibility = shared::hex::HexVisibility::Visible;
    }
    co_await world.Builder().LinkRiversAndFoam([&s] { s.Advance(); });
    // What the game changed of the terrain since the islands were made, before the cities.
    vardo::ApplyTerrainChanges(scene, {s.g.clearedToPlain, s.g.resourcesRemoved});
    for (int m = 0; m < static_cast<int>(s.g.players.size()); ++m) {
      RestorePlayer(s, m);
      s.Advance();
      co_await pacer.Step();
    }
    RestoreSpies(s);
    co_await pacer.Step();
    RestoreLinks(s);
    if (vardo::LoadingDisplay* progress = world.Progress(); progress && progress->percent < 100.0f)
      progress->SetPercent(100.0f);
    co_await engine::NextFrame();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  world.SetResourceYawByPlace(false);
  if (!failure.empty()) {
    world.FailWorld(LoadFailedMessage(failure));
    co_return;
  }
  world.DropProgress();
  if (s.g.network) {
    Session().playerTurn = nullptr;
    for (const auto& p : Session().players)
      if (p->UserId() == s.g.playerTurn) Session().playerTurn = p.get();
    // The user acts once the party says it is his turn.
    world.WaitForTheParty();
    SaveHooks().NetworkGameReady();
    world.ResumeNetworkParty();
  }
  if (engine::GameObject* cameraObject = world.CameraObject()) {
    cameraObject->transform().SetPosition(s.g.network ? s.userCamera : s.g.camera);
    if (s.g.useFogOfWar)
      if (auto* camera = cameraObject->GetComponent<vardo::CameraHelper>(); camera && camera->fogOfWarCamera)
        camera->fogOfWarCamera->SetActive(true);
  }
  // Last: whatever the load itself drew, the game goes on with the draws of the game that wrote it.
  if (!s.g.randomState.empty() && !engine::PlatformRandom::SetState(s.g.randomState))
    engine::Log::Warning("Saved game: the random source's state cannot be restored");
  world.SetInitialized();
  // The offer that waited for the user's answer waits again.
  if (s.g.pendingOffer && !s.g.network && OfferAwaitsUser(*s.g.pendingOffer))
    SaveHooks().ShowPendingOffer(scene, *RestoreOffer(s, *s.g.pendingOffer));
}

}  // namespace

float LoadingStep(const SavedGame& g) {
  const int islands = static_cast<int>(g.customMap ? g.customIslands.size() : g.islands.size());
  const int fixed = g.network ? (g.AtLeast(0.2f) ? 1 : 0) + 3 : 4;
  return 100.0f / static_cast<float>(islands + static_cast<int>(g.players.size()) + (g.useFogOfWar ? 1 : 0) +
                                     g.height + g.width + fixed);
}

namespace {
engine::Task Refuse(vardo::HexWorld& world, std::string reason) {
  vardo::SaveBuildOf(world).FailWorld(LoadFailedMessage(reason));
  co_return;
}
}  // namespace

engine::Task LoadWorld(vardo::HexWorld& world, SavedGame game) { return Build(world, std::move(game)); }
engine::Task LoadNetGame(vardo::HexWorld& world, SavedGame game) { return Build(world, std::move(game)); }

namespace {

// Reads the whole file into a checked document before the world is touched.
engine::Task LoadFile(vardo::HexWorld& world, std::string path, bool network) {
  std::optional<SavedGame> game;
  std::string failure;
  try {
    const std::string bytes = ReadSavedGameFile(path);
    game = network ? ReadNetSavedGame(bytes) : ReadSavedGame(bytes);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!game) {
    Global::WriteLog("LoadWorld : " + path + " : " + failure);
    vardo::SaveBuildOf(world).FailWorld(LoadFailedMessage(failure));
    co_return;
  }
  co_await Build(world, std::move(*game));
}

bool IsNetFile(const std::string& path) {
  try {
    return IsNetSavedGame(path);
  } catch (const std::exception&) {
    return false;  // the loader reports the missing file
  }
}

}  // namespace

engine::Task LoadWorldFile(vardo::HexWorld& world) { return LoadFile(world, Session().savedGameToLoad, false); }
engine::Task LoadNetGameFile(vardo::HexWorld& world) {
  return LoadFile(world, Session().netFileGame.value_or(""), true);
}

engine::Task LoadSavedWorld(vardo::HexWorld& world) {
  if (!Session().netFileGame && !Session().savedGameToLoad.empty() && IsNetFile(Session().savedGameToLoad)) {
    Session().netFileGame = Session().savedGameToLoad;
    Session().savedGameToLoad.clear();
  }
  if (Session().netFileGame) return LoadNetGameFile(world);
  if (!Session().savedGameToLoad.empty()) return LoadWorldFile(world);
  return Refuse(world, "a world built from a custom map cannot be started yet");
}

std::string CheckSavedGameFile(const std::filesystem::path& file) {
  try {
    if (!GameData::instance) GameData::CreateInstance();
    const std::string bytes = ReadSavedGameFile(file);
    CheckLoadable(IsNetSavedGameText(bytes) ? ReadNetSavedGame(bytes) : ReadSavedGame(bytes));
  } catch (const std::exception& e) {
    Global::WriteLog("LoadWorld : " + file.string() + " : " + e.what());
    return LoadFailedMessage(e.what());
  }
  return {};
}

std::string StartSavedGame(engine::Scene& scene, const std::filesystem::path& file,
                           std::string_view worldScene) {
  if (std::string refused = CheckSavedGameFile(file); !refused.empty()) return refused;
  // The scene's start-up sends a network party's file on to its own loader.
  Session().savedGameToLoad = file.string();
  Session().netFileGame.reset();
  Session().customMapSelected.reset();
  scene.LoadScene(worldScene);
  return {};
}

namespace {

struct SavedGameLoaders final : vardo::WorldLoaders {
  engine::Task LoadNetGame(vardo::HexWorld& world) override { return LoadNetGameFile(world); }
  engine::Task LoadWorld(vardo::HexWorld& world) override { return LoadWorldFile(world); }
  engine::Task LoadCustomMap(vardo::HexWorld& world) override { return vardo::LoadCustomMap(world); }
  bool IsNetSavedGame(const std::string& path) override { return IsNetFile(path); }
};

struct SavedGameWriters final : vardo::GameWriters {
  bool Autosave(vardo::HexWorld& world) override { return SaveAutosave(world); }
  void SaveCrashedGame(vardo::HexWorld& world) override {
    saves::SaveCrashedGame(world);
    const std::string notice =
        shared::ui::TranslationManager().GetTranslation("AutoSaveCrash").value_or("AutoSave Crash");
    vardo::SaveWorldBuild& scene = vardo::SaveBuildOf(world);
    if (vardo::WorldEvents* events = scene.Events())
      events->CrashSavedNotice(notice);
    else
      scene.ShowMessageBox(notice, 5.0f);
  }
  std::string WriteCrashSave(vardo::HexWorld& world) override {
    if (!saves::SaveCrashedGame(world)) return {};
    try {
      return GetSavedGameContent(CrashSavePath());
    } catch (const std::exception&) {
      return {};
    }
  }
  void SaveNoPlaceGame(vardo::HexWorld& world) override { saves::SaveNoPlaceGame(world); }
  std::string SaveNetGame(const vardo::HexWorld& world, const std::optional<std::string>& file) override {
    return saves::SaveNetGame(world, file ? std::optional<std::filesystem::path>(*file) : std::nullopt);
  }
};

}  // namespace

void RegisterWorldLoaders() {
  static SavedGameLoaders loaders;
  static SavedGameWriters writers;
  vardo::Sources().loaders = &loaders;
  vardo::Sources().writers = &writers;
}

}  // namespace tarnwick::saves
