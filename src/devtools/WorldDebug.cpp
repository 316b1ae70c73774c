/*
 * Switches parts of a running world on and off and fills it with cities, units and farms for load
 * tests. The fillers share one pattern: draw random hexes until a predicate accepts one, then
 * place something there through the world's own Place calls, so a crowded map yields fewer objects
 * instead of an error. The full test works player by player, technologies first, then cities, then
 * the units those cities offer. Nothing here runs by itself: the registration at the end stores a
 * hook through which other code starts the full test.
 */
#include "devtools/WorldDebug.h"

#include <optional>
#include <string>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/PlayerDiplomacy.h"
#include "model/HexWorld.h"
#include "scene/WorldSources.h"
#include "scene/WorldUiDebug.h"
#include "turn/ComputerPlayer.h"
#include "turn/TurnQueues.h"
#include "ui/UIDropDownHelper.h"
#include "worldgen/HexIsland.h"
#include "worldgen/HexMap.h"

namespace tarnwick::vardo::devtools {

using engine::PlatformRandom;
using shared::game::AdvisorTypeEnum;
using shared::game::CivilizationAgeEnum;
using shared::game::DiplomacyTypeEnum;
using shared::game::Player;
using shared::game::PlayerControlEnum;
using shared::game::TerrainImprovementTypeEnum;
using shared::game::UnitTypeEnum;
using shared::hex::BiomeEnum;
using shared::hex::HexData;
using shared::hex::HexPoint;

namespace {

// Inverts the object's own active flag, so a second call restores it; null is ignored.
void Flip(engine::GameObject* object) {
  if (object) object->SetActive(!object->activeSelf());
}

bool IsBuildableLand(BiomeEnum biome) {
  return biome != BiomeEnum::Ocean && biome != BiomeEnum::Lake && biome != BiomeEnum::Mountain;
}

// A hex drawn inside a margin of three hexes, again until `fits` takes it; none when the draws
// run out. A grid too small for the margin has no such hex.
template <typename Fits>
std::optional<HexPoint> DrawSite(const WorldUiDebug& world, Fits fits) {
  const int w = world.Map().worldHexWidth(), h = world.Map().worldHexHeight();
  // The draw below needs a non-empty range: a width of 6 gives 3 to 3 and is refused, while 7
  // leaves column 3 alone.
  if (w - 3 <= 3 || h - 3 <= 3) return std::nullopt;
  // The cap keeps a full map from looping forever; a hex may be drawn twice.
  for (int draw = 0; draw < kSiteDraws; ++draw) {
    const int x = PlatformRandom::Range(3, w - 3);
    const int y = PlatformRandom::Range(3, h - 3);
    if (fits(HexPoint(x, y))) return HexPoint(x, y);
  }
  return std::nullopt;
}

// A player without an age record counts as Ancient.
CivilizationAgeEnum AgeOf(const Player& p) {
  return p.civilizationAge ? p.civilizationAge->age : CivilizationAgeEnum::Ancient;
}

void EarnRandomTechnologies(Player& p) {
  const int n = PlatformRandom::Range(60, 80);
  for (int i = 0; i < n; ++i) {
    // Asked again after each technology, because earning one changes what can be searched next.
    const auto searches = p.GetAvailableSearches();
    if (searches.empty()) break;
    p.EarnTechnology(searches[PlatformRandom::Range(0, static_cast<int>(searches.size()))]->type);
  }
}

void PlaceRandomCities(WorldUiDebug& world, Player& p) {
  const int m = PlatformRandom::Range(5, 20);
  for (int i = 0; i < m; ++i) {
    const auto site = DrawSite(world, [&](HexPoint pt) { return IsFreeCitySite(world, pt); });
    // A failed draw uses up its turn, so fewer than m cities may appear and the numbers in the
    // user's city names can skip.
    if (!site) continue;
    const std::string name =
        &p == Session().userPlayer ? "NewCity " + std::to_string(i) : shared::game::GetNewCityName(p);
    world.PlaceCity(world.Map().HexToPixel3(site->x, site->y, 0.0f), *site, AgeOf(p), 1, name, &p);
  }
}

void PlaceRandomUnits(WorldUiDebug& world, Player& p) {
  // By index: placing units adds none of the player's cities, but the list is his to change.
  for (size_t c = 0; c < p.cities.size(); ++c) {
    shared::game::City* city = p.cities[c].get();
    const int k = PlatformRandom::Range(2, 6);
    for (int j = 0; j < k; ++j) {
      const auto types = city->GetAvailableUnits();
      if (types.empty()) break;
      const auto& type = types[PlatformRandom::Range(0, static_cast<int>(types.size()))];
      // A drawn spy is dropped without a redraw, so a city can get fewer than k units.
      if (type->type != UnitTypeEnum::Spy) world.PlaceUnit(type->type, city->position, &p, city, false);
    }
  }
}

}  // namespace

void ShowHideDebugWindow(shared::ui::UIDebugHelper* debugHelper) {
  if (debugHelper) Flip(&debugHelper->gameObject());
}

void Debug_Water(WorldUiDebug& world) { Flip(world.Water()); }
void Debug_Cities(WorldUiDebug& world) { Flip(world.CitiesObject()); }
void Debug_Fog(WorldUiDebug& world) { Flip(world.FogObject()); }
void Debug_Units(WorldUiDebug& world) { Flip(world.UnitsObject()); }

void Debug_World(WorldUiDebug& world) {
  // Each map's parent is flipped on its own, so maps in different states swap them and don't end
  // up alike.
  for (shared::hex::HexMap* map : world.Map().maps)
    if (map && map->parent) Flip(&map->parent->gameObject());
}

void Test(HexWorld& world) {
  shared::game::ShowAdvisorEvent(world, AdvisorTypeEnum::Domestic, "FirstSettler", false);
}

// True for buildable land with no territory on the hexes within radius 1. A point without hex data
// is refused, so callers may pass any point.
bool IsFreeCitySite(const WorldUiDebug& world, HexPoint pt) {
  const HexData* hex = world.Map().GetHexData(pt);
  if (!hex || !IsBuildableLand(hex->biome)) return false;
  for (const HexData* around : world.Map().GetHexDataInRadius(pt, 1))
    if (around->territory) return false;
  return true;
}

void TestPerformances(WorldUiDebug& world) {
  // The list is read again at every step.
  for (size_t i = 0; i < Session().players.size(); ++i) {
    Player& p = *Session().players[i];
    if (p.control == PlayerControlEnum::Barbarian) continue;
    EarnRandomTechnologies(p);
    PlaceRandomCities(world, p);
    PlaceRandomUnits(world, p);
    // Straight to war with everyone, the barbarians included, without a message.
    for (const auto& entry : p.diplomacy) entry->diplomacy = DiplomacyTypeEnum::War;
  }
}

// Makes 200 attempts for the user's player, not 200 cities: each city's territory can rule out
// later sites. Does nothing without a user player.
void PlaceCitiesForPerformance(WorldUiDebug& world) {
  Player* user = Session().userPlayer;
  if (!user) return;
  for (int i = 0; i < 200; ++i) {
    const auto site = DrawSite(world, [&](HexPoint pt) { return IsFreeCitySite(world, pt); });
    if (!site) continue;
    world.PlaceCity(world.Map().HexToPixel3(site->x, site->y, 0.0f), *site, CivilizationAgeEnum::Medieval, 1,
                    "New City", user);
  }
}

void PlaceUnitsForPerformance(WorldUiDebug& world) {
  Player* user = Session().userPlayer;
  if (!user) return;
  for (int i = 0; i < 200; ++i) {
    // Accepts only ocean hexes that hold no unit; lakes don't count.
    const auto site = DrawSite(world, [&](HexPoint pt) {
      const HexData* hex = world.Map().GetHexData(pt);
      return hex && hex->biome == BiomeEnum::Ocean && hex->units.empty();
    });
    if (!site) continue;
    world.PlaceUnit(UnitTypeEnum::Frigate, *site, user, nullptr, false);
  }
}

void PlaceIrrigationForTest(WorldUiDebug& world) {
  const shared::hex::HexWorld& map = world.Map();
  for (int y = 0; y < map.worldHexHeight(); ++y)
    for (int x = 0; x < map.worldHexWidth(); ++x) {
      const HexData* hex = map.GetHexData(x, y);
      if (!hex || !IsBuildableLand(hex->biome)) continue;
      // The upper bound is excluded, so 51 to 99 pass: 49 draws in 100 place a farm.
      if (PlatformRandom::Range(0, 100) > 50)
        world.PlaceTerrainImprovement(HexPoint(x, y), TerrainImprovementTypeEnum::Farm, false);
    }
}

void RegisterPerformanceTest() {
  struct Fills final : DeveloperFills {
    void TestPerformances(HexWorld& world) override { devtools::TestPerformances(WorldUiDebugOf(world)); }
  };
  // Static because its address is kept in the shared sources after this function returns;
  // registering again stores the same object.
  static Fills fills;
  Sources().developerFills = &fills;
}

}  // namespace tarnwick::vardo::devtools
