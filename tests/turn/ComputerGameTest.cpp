// Computer players against each other for many turns on a small two-island world: every turn
// ends, and the same seed plays the same game.
#include <sstream>

#include "TurnFixture.h"
#include "rules/Tactical.h"

namespace turn_test {

class turnGame : public turn {
 protected:
  // Builds the game afresh, plays `rounds` rounds and describes where everything ended.
  std::string Play(uint32_t seed, int rounds) {
    Global::players.clear();
    Global::currentCityId = 0;
    Global::currentUnitId = 0;
    Global::turnNumber = 1;
    data.unitTypes.clear();
    data.buildingTypes.clear();
    std::vector<std::string> rows;
    for (int y = 0; y < 16; ++y) {
      std::string row;
      for (int x = 0; x < 26; ++x) {
        const bool west = x >= 1 && x <= 10 && y >= 1 && y <= 14;
        const bool east = x >= 15 && x <= 24 && y >= 1 && y <= 14;
        row += west || east ? ((x + y) % 5 == 0 ? 'g' : ((x * y) % 7 == 3 ? 'f' : '.')) : '~';
      }
      rows.push_back(row);
    }
    Grid(rows);
    tarnwick::engine::PlatformRandom::Seed(seed);
    std::vector<std::shared_ptr<UnitType>> types = {
        AddUnitType(UnitTypeEnum::Settler, 0, 1, 30),
        AddUnitType(UnitTypeEnum::Worker, 0, 1, 20),
        AddUnitType(UnitTypeEnum::Warrior, 3, 2, 10),
        AddUnitType(UnitTypeEnum::Spearman, 4, 4, 16),
        AddUnitType(UnitTypeEnum::Archer, 2, 2, 14),
        AddUnitType(UnitTypeEnum::Trireme, 2, 3, 20, UnitDimensionEnum::Naval)};
    types[4]->rangedAttack = 3;
    types[4]->rangedAttackDistance = 2;
    types[5]->transportCapacity = 2;
    types[5]->transportUnitDimensions = {UnitDimensionEnum::Land};
    auto monument = AddBuildingType(BuildingTypeEnum::Monument, 20);
    auto granary = AddBuildingType(BuildingTypeEnum::Granary, 30);
    granary->food = 2;
    auto barracks = AddBuildingType(BuildingTypeEnum::Barracks, 30);
    barracks->expPoint = 1;
    struct Start {
      int x, y;
    } starts[] = {{3, 4}, {8, 11}, {18, 4}, {22, 11}};
    for (const Start& s : starts) {
      Player* p = MakePlayer();
      p->name = "P" + std::to_string(s.x);
      p->availableUnits = types;
      p->availableBuildings = {monument, granary, barracks};
      p->civilization = std::make_shared<Civilization>();
      p->civilization->cities = {"A", "B", "C", "D"};
      City* c = MakeCity(p, s.x, s.y, 2, 1);
      c->culture = 1;
      for (UnitTypeEnum kind : {UnitTypeEnum::Settler, UnitTypeEnum::Worker, UnitTypeEnum::Warrior,
                                UnitTypeEnum::Warrior, UnitTypeEnum::Archer}) {
        Unit* u = WorldRules::PlaceUnit(kind, HexPoint(s.x, s.y), p, c, true);
        u->currentMovePoints = static_cast<float>(u->movePoints);
      }
    }
    Player* barb = MakePlayer(PlayerControlEnum::Barbarian);
    City* village = MakeCity(barb, 13, 8, 0, 0);
    (void)village;
    Relation(Global::players[0].get(), Global::players[1].get(), DiplomacyTypeEnum::War);
    Relation(Global::players[2].get(), Global::players[3].get(), DiplomacyTypeEnum::War);
    for (const auto& p : Global::players) p->CheckIfAtWar();

    for (int round = 0; round < rounds; ++round) {
      const auto players = Global::players;
      for (const auto& p : players) {
        if (p->cities.empty() && p->units.empty()) continue;
        const int frames = Run(EndOfTurn_AI_New(p.get()), 200000);
        EXPECT_GE(frames, 0) << "turn " << round << " of " << p->name << " never ended";
        if (frames < 0) return "stuck";
      }
      ++Global::turnNumber;
    }
    std::ostringstream out;
    for (const auto& p : Global::players) {
      out << p->name << ":" << p->cities.size() << "c";
      for (const auto& c : p->cities) out << " " << c->name() << "@" << c->position.ToSimpleString();
      for (const auto& u : p->units)
        out << " " << ToString(u->type->type) << "@" << u->position.ToSimpleString() << "/"
            << u->currentHitPoints();
      out << " plans " << p->tacticals.size() << "\n";
    }
    return out.str();
  }
};

TEST_F(turnGame, SameSeedSameGame) {
  const std::string first = Play(5, 30);
  ASSERT_NE(first, "stuck");
  EXPECT_EQ(Play(5, 30), first);
  // The settlers founded cities.
  EXPECT_NE(first.find(" A@"), std::string::npos) << first;
}

}  // namespace turn_test
