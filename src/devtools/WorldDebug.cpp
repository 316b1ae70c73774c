/*
 * Gives developers switches for parts of the world and ways to fill it with cities, units and
 * farms under load. The fills draw random hexes through DrawSite and place things on those that
 * pass a test. TestPerformances gives each player but the barbarians technologies, then cities,
 * then units, because the cities take the player's age and the units come from the cities;
 * RegisterPerformanceTest makes it reachable through Sources().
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
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldSources.h"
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

// Switches the object's own active flag; a null object is ignored.
void Flip(engine::GameObject* object) {
  if (object) object->SetActive(!object->activeSelf());
}

bool IsBuildableLand(BiomeEnum biome) {
  return biome != BiomeEnum::Ocean && biome != BiomeEnum::Lake && biome != BiomeEnum::Mountain;
}

// A hex drawn inside a margin of three hexes, again until `fits` takes it; none when the draws
// run out. A grid too small for the margin has no such hex.
template <typename Fits>
std::optional<HexPoint> DrawSite(const HexWorld& world, Fits fits) {
  const int w = world.worldHexWidth(), h = world.worldHexHeight();
  // Columns run from 3 to w - 4, so a width of 7 leaves only column 3 and a width of 6 leaves
  // none.
  if (w - 3 <= 3 || h - 3 <= 3) return std::nullopt;
  for (int draw = 0; draw < kSiteDraws; ++draw) {
    const int x = PlatformRandom::Range(3, w - 3);
    const int y = PlatformRandom::Range(3, h - 3);
    if (fits(HexPoint(x, y))) return HexPoint(x, y);
  }
  return std::nullopt;
}

CivilizationAgeEnum AgeOf(const Player& p) {
  // A player without an age counts as Ancient.
  return p.civilizationAge ? p.civilizationAge->age : CivilizationAgeEnum::Ancient;
}

void EarnRandomTechnologies(Player& p) {
  const int n = PlatformRandom::Range(60, 80);
  for (int i = 0; i < n; ++i) {
    // Asked again each round, so the choice follows what was just earned; the loop stops early
    // when nothing is left.
    const auto searches = p.GetAvailableSearches();
    if (searches.empty()) break;
    p.EarnTechnology(searches[PlatformRandom::Range(0, static_cast<int>(searches.size()))]->type);
  }
}

void PlaceRandomCities(HexWorld& world, Player& p) {
  const int m = PlatformRandom::Range(5, 20);
  for (int i = 0; i < m; ++i) {
    // When no site is found only this city is skipped. Its number is skipped too, so the user's
    // city names can have gaps.
    const auto site = DrawSite(world, [&](HexPoint pt) { return IsFreeCitySite(world, pt); });
    if (!site) continue;
    const std::string name =
        &p == Session().userPlayer ? "NewCity " + std::to_string(i) : shared::game::GetNewCityName(p);
    world.PlaceCity(world.HexToPixel3(site->x, site->y, 0.0f), *site, AgeOf(p), 1, name, &p);
  }
}

void PlaceRandomUnits(HexWorld& world, Player& p) {
  // By index: placing units adds none of the player's cities, but the list is his to change.
  for (size_t c = 0; c < p.cities.size(); ++c) {
    shared::game::City* city = p.cities[c].get();
    const int k = PlatformRandom::Range(2, 6);
    for (int j = 0; j < k; ++j) {
      const auto types = city->GetAvailableUnits();
      if (types.empty()) break;
      const auto& type = types[PlatformRandom::Range(0, static_cast<int>(types.size()))];
      // A drawn spy uses up its turn without being placed, so a city may get fewer than k units.
      if (type->type != UnitTypeEnum::Spy) world.PlaceUnit(type->type, city->position, &p, city, false);
    }
  }
}

}  // namespace

void ShowHideDebugWindow(shared::ui::UIDebugHelper* debugHelper) {
  if (debugHelper) Flip(&debugHelper->gameObject());
}

void Debug_Water(HexWorld& world) { Flip(world.builder()._waterObj); }
void Debug_Cities(HexWorld& world) { Flip(world.allCitiesObj); }
void Debug_Fog(HexWorld& world) { Flip(world._fogObj); }
void Debug_Units(HexWorld& world) { Flip(world.allUnitsObj); }

void Debug_World(HexWorld& world) {
  // Maps may be null or lack a parent; those are passed over.
  for (shared::hex::HexMap* map : world.maps)
    if (map && map->parent) Flip(&map->parent->gameObject());
}

void Test(HexWorld& world) {
  shared::game::ShowAdvisorEvent(world, AdvisorTypeEnum::Domestic, "FirstSettler", false);
}

// Besides being buildable land on the grid, the hex must have no territory within a radius of 1. A
// point off the grid is refused.
bool IsFreeCitySite(const HexWorld& world, HexPoint pt) {
  const HexData* hex = world.GetHexData(pt);
  if (!hex || !IsBuildableLand(hex->biome)) return false;
  for (const HexData* around : world.GetHexDataInRadius(pt, 1))
    if (around->territory) return false;
  return true;
}

void TestPerformances(HexWorld& world) {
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

// Tries 200 cities for the user; a try that finds no site is dropped, so there may be fewer.
// Without a user player nothing happens.
void PlaceCitiesForPerformance(HexWorld& world) {
  Player* user = Session().userPlayer;
  if (!user) return;
  for (int i = 0; i < 200; ++i) {
    const auto site = DrawSite(world, [&](HexPoint pt) { return IsFreeCitySite(world, pt); });
    if (!site) continue;
    world.PlaceCity(world.HexToPixel3(site->x, site->y, 0.0f), *site, CivilizationAgeEnum::Medieval, 1,
                    "New City", user);
  }
}

void PlaceUnitsForPerformance(HexWorld& world) {
  Player* user = Session().userPlayer;
  if (!user) return;
  for (int i = 0; i < 200; ++i) {
    const auto site = DrawSite(world, [&](HexPoint pt) {
      const HexData* hex = world.GetHexData(pt);
      // Frigates go only on ocean hexes that hold no unit, and they belong to no city.
      return hex && hex->biome == BiomeEnum::Ocean && hex->units.empty();
    });
    if (!site) continue;
    world.PlaceUnit(UnitTypeEnum::Frigate, *site, user, nullptr, false);
  }
}

void PlaceIrrigationForTest(HexWorld& world) {
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) {
      const HexData* hex = world.GetHexData(x, y);
      if (!hex || !IsBuildableLand(hex->biome)) continue;
      // The draw is 0 to 99 and only 51 to 99 pass, so about 49 in 100 buildable hexes are tried
      // as farms.
      if (PlatformRandom::Range(0, 100) > 50)
        world.PlaceTerrainImprovement(HexPoint(x, y), TerrainImprovementTypeEnum::Farm, false);
    }
}

void RegisterPerformanceTest() {
  struct Fills final : DeveloperFills {
    // The devtools:: prefix is needed: inside the struct the bare name means this method, which
    // would call itself.
    void TestPerformances(HexWorld& world) override { devtools::TestPerformances(world); }
  };
  // Static because Sources() keeps a pointer to it after this function returns; registering again
  // stores the same pointer.
  static Fills fills;
  Sources().developerFills = &fills;
}

}  // namespace tarnwick::vardo::devtools
