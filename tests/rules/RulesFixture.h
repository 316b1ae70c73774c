/*
 * Lets a rules test build a playable situation in a few lines and inspect what the rules did to
 * it. SetUp points the global world, data and hooks at members of the fixture, and TearDown
 * detaches them again. A test normally draws its map with Grid first, then makes players, and then
 * cities and units, which need both an owner and a hex. The Make functions return raw pointers to
 * objects handed to the session or to their owner, so these pointers are good only as long as that
 * holder keeps the object.
 */
#pragma once
// A small hand-made world for the rules: a grid drawn as text, a few data rows, and the
// process-wide state reset around every test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"

namespace rules_test {

using namespace tarnwick::shared::game;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexWorld;
using tarnwick::shared::hex::HexWorldParam;
using tarnwick::shared::ui::CityManageEnum;
using tarnwick::shared::ui::ConstructTypeEnum;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

// '.' Plain, 'g' Grassland, 'f' Forest, 'j' Jungle, 'd' Desert, 't' Tundra, 'm' Marsh,
// 'h' Hill, '^' Mountain, '~' Ocean, 'l' Lake.
inline BiomeEnum BiomeOf(char c) {
  switch (c) {
    case 'g':
      return BiomeEnum::Grassland;
    case 'f':
      return BiomeEnum::Forest;
    case 'j':
      return BiomeEnum::Jungle;
    case 'd':
      return BiomeEnum::Desert;
    case 't':
      return BiomeEnum::Tundra;
    case 'm':
      return BiomeEnum::Marsh;
    case 'h':
      return BiomeEnum::Hill;
    case '^':
      return BiomeEnum::Mountain;
    case '~':
      return BiomeEnum::Ocean;
    case 'l':
      return BiomeEnum::Lake;
    // Any character without a case of its own, '.' included, ends up here, so a mistyped map gives
    // plain ground and no error.
    default:
      return BiomeEnum::Plain;
  }
}

// Records what the rules ask of the scene, the client and the computer players.
struct RecordingHooks : IRulesHooks {
  // The hooks are a member of the fixture, which is built anew for each test, so the counters
  // start at zero. The arguments are dropped: a test can tell how often a hook ran, but not for
  // which city.
  int weaponsPlaced = 0;
  int shieldsPlaced = 0;
  int citiesSent = 0;
  int reinforcementsAsked = 0;
  void PlaceWeapon(City*, int, Building*) override { ++weaponsPlaced; }
  void PlaceCityShield(City*) override { ++shieldsPlaced; }
  void SendUpdateCity(City*) override { ++citiesSent; }
  void ConstructMostEquilibratedUnit(Player*, City*, UnitDimensionEnum) override { ++reinforcementsAsked; }
};

// Named after the area so the tests read rules.Behaviour.
class rules : public ::testing::Test {
 protected:
  // The session and the process's values are a fresh process's already (tests/model/support).
  void SetUp() override {
    // This is the session's own parameter object; Grid gives the world a separate one.
    Session().worldParam = std::make_unique<HexWorldParam>(false);
    // The globals borrow the fixture's members without owning them, so they must be cleared before
    // the fixture is destroyed.
    HexWorld::instance = &world;
    GameData::instance = &data;
    SetRulesHooks(&hooks);
    BuildData();
  }

  void TearDown() override {
    Session().players.clear();
    // Points at one of the players just released, so it has to be reset together with the list.
    Session().userPlayer = nullptr;
    Session().uniqueBuildings.clear();
    Session().abilities.reset();
    SetRulesHooks(nullptr);
    // The list holds raw pointers to routes that tests often keep as locals. Those are gone by
    // now, so the list is emptied without looking at its entries.
    world.allCommExchanges.clear();
    HexWorld::instance = nullptr;
    GameData::instance = nullptr;
  }

  // Rows listed from row 0 up; every row the same length.
  void Grid(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    // The width comes from the first row, so the map needs at least one row, and a shorter row
    // further down would be read past its end.
    const int w = static_cast<int>(rows.front().size());
    world.InitHexWorld(20.0f);
    world.InitGrid(w, h);
    world.worldParam = std::make_unique<HexWorldParam>(false);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        world.SetHexData(
            std::make_shared<HexData>(x, y, nullptr, tarnwick::shared::hex::HexTypeEnum::SevenVertices,
                                      BiomeOf(rows[static_cast<size_t>(y)][static_cast<size_t>(x)])));
    // Neighbours are linked in a second pass, because a hex to the right or in the next row does
    // not exist yet while the first pass is filling the grid.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        HexData* hex = world.GetHexData(x, y);
        for (int d = 0; d < 6; ++d) {
          // In this offset layout the step for a direction depends on whether the row is odd,
          // hence the parity argument. At the border the target lies outside the grid, and the
          // neighbour slot takes whatever GetHexData returns for it.
          HexPoint o = HexData::NeighborOffset(d, (y & 1) == 1);
          hex->neighbors[static_cast<size_t>(d)] = world.GetHexData(x + o.x, y + o.y);
        }
      }
  }

  // Around (2, 2): grassland at (1, 2) and (3, 2), forest at (2, 1) and (1, 3), hill at
  // (1, 1) and ocean at (2, 3); returns a computer player.
  Player* EconomyWorld() {
    // Strings are rows and characters are columns: the '~' at index 2 of the fourth string is the
    // hex At(2, 3).
    Grid({".....", ".hf..", ".g.g.", ".f~..", "....."});
    return MakePlayer(PlayerControlEnum::IA);
  }

  HexData* At(int x, int y) { return world.GetHexData(x, y); }

  std::shared_ptr<BuildingType> AddBuildingType(BuildingTypeEnum kind, int cost = 50) {
    auto b = std::make_shared<BuildingType>();
    b->type = kind;
    b->name = std::string(ToString(kind));
    b->constructionCost = cost;
    // The data and the caller share one object, so a test can go on filling in fields such as
    // culture or food after this call.
    data.buildingTypes.push_back(b);
    return b;
  }

  std::shared_ptr<UnitType> AddUnitType(UnitTypeEnum kind, int attack, int defense, int cost,
                                        UnitDimensionEnum dim = UnitDimensionEnum::Land) {
    auto u = std::make_shared<UnitType>();
    u->type = kind;
    u->name = std::string(ToString(kind));
    u->attack = attack;
    u->defense = defense;
    // Hit points, move points and the melee type are the same for every unit type made here; a
    // test that needs others can set them on the returned row.
    u->hp = 10;
    u->mp = 2;
    u->cost = cost;
    u->dimension = dim;
    u->combatType = UnitCombatTypeEnum::Melee;
    data.unitTypes.push_back(u);
    return u;
  }

  std::shared_ptr<TechnologyType> AddTech(TechnologyTypeEnum kind, int cost, TechnologyCategoryEnum category,
                                          std::vector<TechnologyTypeEnum> leadsTo = {},
                                          std::vector<TechnologyTypeEnum> required = {}) {
    auto t = std::make_shared<TechnologyType>();
    t->type = kind;
    t->cost = cost;
    t->category = category;
    t->leadsTo = std::move(leadsTo);
    t->requiredTechs = std::move(required);
    data.technologyTypes.push_back(t);
    return t;
  }

  void BuildData() {
    // Counts through the enum's values from 0, so a biome added at its end gets a row without a
    // change here.
    for (int b = 0; b < EnumCount(BiomeEnum{}); ++b) {
      auto row = std::make_shared<TerrainResources>();
      row->biome = static_cast<BiomeEnum>(b);
      data.terrainResources.push_back(row);
    }
    auto age = std::make_shared<CivilizationAge>();
    age->age = CivilizationAgeEnum::Ancient;
    data.ages.push_back(age);
    AddTech(TechnologyTypeEnum::None, 0, TechnologyCategoryEnum::Health);
  }

  void SetDefenseBonus(BiomeEnum biome, int percent) {
    // Works on the rows made by BuildData; a biome that has no row is passed over silently.
    for (auto& row : data.terrainResources)
      if (row->biome == biome) row->BonusDefensePercent = percent;
  }

  // A player in Session().players; the first one made with user = true is the local user.
  Player* MakePlayer(PlayerControlEnum control = PlayerControlEnum::IA, bool user = false) {
    auto p = std::make_shared<Player>();
    p->control = control;
    // Read before the player is pushed, so ids follow the order of creation: 1 for the first, 2
    // for the second. Clearing the session's players starts the numbering again at 1, and tests
    // that spell out ids in text rely on this.
    p->user->id = static_cast<int32_t>(Session().players.size()) + 1;
    Session().players.push_back(p);
    // The new player is already in the list, so it also gets an entry about itself. Making a third
    // player gives it entries for 1, 2 and 3, and gives players 1 and 2 one entry each for player
    // 3, which keeps every list in session order.
    for (const auto& q : Session().players) {
      auto entry = std::make_shared<PlayerDiplomacy>();
      entry->player = q.get();
      entry->diplomacy = DiplomacyTypeEnum::None;
      if (q.get() != p.get()) {
        p->diplomacy.push_back(entry);
        auto back = std::make_shared<PlayerDiplomacy>();
        back->player = p.get();
        back->diplomacy = DiplomacyTypeEnum::None;
        q->diplomacy.push_back(back);
      } else {
        p->diplomacy.push_back(entry);
      }
    }
    if (user) Session().userPlayer = p.get();
    return p.get();
  }

  void Relation(Player* a, Player* b, DiplomacyTypeEnum d, bool openBorders = false) {
    // Each player holds its own entry about the other, so both are written to keep the relation
    // symmetric. The entries must already exist, which MakePlayer sees to.
    a->GetPlayerDiplomacy(b)->diplomacy = d;
    b->GetPlayerDiplomacy(a)->diplomacy = d;
    a->GetPlayerDiplomacy(b)->openBorders = openBorders;
    b->GetPlayerDiplomacy(a)->openBorders = openBorders;
  }

  // A city at (x, y) owning the disk of the given radius around it.
  City* MakeCity(Player* owner, int x, int y, int size, int radius = 1) {
    std::vector<HexPoint> pts;
    for (HexData* h : world.GetHexDataInRadius(HexPoint(x, y), radius)) pts.push_back(h->worldPosition);
    // The name is made from the counter before the city exists: City1 while the counter stands at
    // 0.
    auto city = std::make_shared<City>("City" + std::to_string(Session().currentCityId + 1), owner, size,
                                       HexPoint(x, y), nullptr, pts, nullptr);
    owner->AddCity(city);
    return city.get();
  }

  Unit* MakeUnit(Player* owner, const std::shared_ptr<UnitType>& type, int x, int y) {
    auto unit = std::make_shared<Unit>(type->name, owner, HexPoint(x, y), type, nullptr);
    owner->AddUnit(unit);
    // The owner holds the unit by shared pointer and the hex by raw pointer, and the rules may
    // look in either place. A unit without a hex is entered only with its owner.
    if (unit->unitHexData) unit->unitHexData->AddUnit(unit.get());
    return unit.get();
  }

  int SumOfCityGold(const Player* p) {
    // Adds the rates straight from the cities, which gives tests an independent figure to hold
    // against the player's own goldPerTurn. Without cities the sum is 0.
    int sum = 0;
    for (const auto& c : p->cities) sum += c->gold;
    return sum;
  }
  int SumOfCitySearch(const Player* p) {
    int sum = 0;
    for (const auto& c : p->cities) sum += c->search;
    return sum;
  }

  HexWorld world;
  GameData data;
  RecordingHooks hooks;
};

}  // namespace rules_test
