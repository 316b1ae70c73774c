// Spy records and the spy result's XML element as the other devices of a party read it.
#include "DiplomacyFixture.h"
#include "rules/SpyResult.h"

namespace rules_test {
namespace {

// Compared as one string, so the order of the elements, the spelling of the enum names and the
// lack of whitespace are all fixed. NbSpies and UnitType are written even though the test leaves
// them at their defaults.
constexpr const char* kSabotage =
    "<SpyResult><FromPlayer>1</FromPlayer><ToPlayer>2</ToPlayer><City>1</City><NbSpies>0</NbSpies>"
    "<ConstructType>Building</ConstructType><BuildingType>Granary</BuildingType><UnitType>None</UnitType>"
    "<TotalProduction>-5</TotalProduction><Result>CitySabotage</Result></SpyResult>";

TEST_F(rules, NewSpyRecords) {
  const Spy spy;
  EXPECT_EQ(spy.level, 1);
  EXPECT_EQ(spy.owner, nullptr);
  EXPECT_EQ(spy.city, nullptr);
  EXPECT_EQ(spy.nbTurns, 0);
  EXPECT_EQ(spy.action, SpyActionEnum::Nothing);
  const SpyForSave saved;
  EXPECT_EQ(saved.ownerId, 0);
  EXPECT_EQ(saved.cityId, 0);
  // A saved record starts at level 0 while a live Spy starts at 1, so the two defaults are not
  // interchangeable.
  EXPECT_EQ(saved.level, 0);
  EXPECT_EQ(saved.nbTurns, 0);
  EXPECT_EQ(saved.action, SpyActionEnum::Nothing);
  const SpyResult result;
  EXPECT_EQ(result.unitType, UnitTypeEnum::None);
  EXPECT_EQ(result.result, SpyResultEnum::Nothing);
  EXPECT_EQ(result.buildingType, BuildingTypeEnum::None);
  EXPECT_FALSE(result.IsResolved());
}

TEST_F(rules, SpyResultXmlMatchesTheGoldenFormAndRoundTrips) {
  Grid({"....."});
  Player* spying = MakePlayer();
  Player* target = MakePlayer();
  City* city = MakeCity(target, 2, 0, 3, 0);
  // The golden text names city 1. Stopping here keeps an unexpected id from looking like a fault
  // in the XML.
  ASSERT_EQ(city->id, 1);

  SpyResult r;
  r.fromPlayer = spying;
  r.toPlayer = target;
  r.city = city;
  r.result = SpyResultEnum::CitySabotage;
  r.constructType = ConstructTypeEnum::Building;
  r.buildingType = BuildingTypeEnum::Granary;
  r.totalProduction = -5;
  EXPECT_EQ(r.ToXML(), kSabotage);

  // The text carries only ids, so getting the same pointers back shows that reading looks the
  // players and the city up among the existing ones.
  const SpyResult back = SpyResult::FromXML(r.ToXML());
  EXPECT_EQ(back.fromPlayer, spying);
  EXPECT_EQ(back.toPlayer, target);
  EXPECT_EQ(back.city, city);
  EXPECT_EQ(back.result, SpyResultEnum::CitySabotage);
  EXPECT_EQ(back.constructType, ConstructTypeEnum::Building);
  EXPECT_EQ(back.buildingType, BuildingTypeEnum::Granary);
  EXPECT_EQ(back.unitType, UnitTypeEnum::None);
  EXPECT_EQ(back.totalProduction, -5);
  EXPECT_EQ(back.ToXML(), kSabotage);

  // NbSpies was 0 in the sabotage result, which a reader ignoring the element would also have
  // produced; the 3 here tells the two apart.
  SpyResult arrest;
  arrest.fromPlayer = spying;
  arrest.toPlayer = target;
  arrest.city = city;
  arrest.result = SpyResultEnum::CitySpyDiscovered;
  arrest.nbSpies = 3;
  const SpyResult arrestBack = SpyResult::FromXML(arrest.ToXML());
  EXPECT_EQ(arrestBack.nbSpies, 3);
  EXPECT_EQ(arrestBack.result, SpyResultEnum::CitySpyDiscovered);
  EXPECT_TRUE(arrestBack.IsResolved());
}

TEST_F(rules, SpyResultNamingUnknownPlayersOrCitiesCarriesNone) {
  Grid({"....."});
  Player* spying = MakePlayer();
  Player* target = MakePlayer();
  MakeCity(spying, 0, 0, 2, 0);  // id 1, not the target's
  MakeCity(target, 3, 0, 2, 0);  // id 2
  // Leaves out the construction elements, so these texts also show that a result can be read
  // without them.
  auto text = [](int from, int to, int city) {
    return "<SpyResult><FromPlayer>" + std::to_string(from) + "</FromPlayer><ToPlayer>" + std::to_string(to) +
           "</ToPlayer><City>" + std::to_string(city) +
           "</City><NbSpies>2</NbSpies><Result>CitySpyDiscovered</Result></SpyResult>";
  };
  struct Case {
    const char* name;
    int from, to, city;
    bool resolved;
  };
  // The city must belong to the receiving player. City 1 exists but is owned by player 1, so
  // naming it with target 2 fails just as the unknown id 9 does.
  const Case cases[] = {
      {"all known", 1, 2, 2, true},
      {"no sender", 0, 2, 2, false},
      {"no city", 1, 2, 0, false},
      {"unknown sender", 9, 2, 2, false},
      {"unknown target owner", 1, 9, 2, false},
      {"city of another player", 1, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpyResult r = SpyResult::FromXML(text(c.from, c.to, c.city));
    EXPECT_EQ(r.IsResolved(), c.resolved);
    if (!c.resolved) {
      // One unknown reference empties all three. With sender 9, target 2 and city 2 do exist, yet
      // they come back null as well, so a caller does not meet a half-resolved result.
      EXPECT_EQ(r.fromPlayer, nullptr);
      EXPECT_EQ(r.toPlayer, nullptr);
      EXPECT_EQ(r.city, nullptr);
    }
    // The values are read either way.
    EXPECT_EQ(r.nbSpies, 2);
    EXPECT_EQ(r.result, SpyResultEnum::CitySpyDiscovered);
  }
}

TEST_F(rules, SpyResultReadsChildrenInAnyOrderAndKeepsDefaults) {
  // Result stands before NbSpies, the reverse of the written order; the unknown Extra is skipped
  // and the blanks around the 3 are ignored. No player or city is named, which leaves the result
  // unresolved but is no format error.
  const SpyResult r = SpyResult::FromXML(
      "<SpyResult><Result>CitySpyDiscovered</Result><Extra>x</Extra><NbSpies> 3 </NbSpies></SpyResult>");
  EXPECT_EQ(r.result, SpyResultEnum::CitySpyDiscovered);
  EXPECT_EQ(r.nbSpies, 3);
  EXPECT_EQ(r.unitType, UnitTypeEnum::None);
  EXPECT_EQ(r.constructType, ConstructTypeEnum::Nothing);
  EXPECT_EQ(r.totalProduction, 0);
}

TEST_F(rules, MalformedSpyResultIsRefused) {
  // Besides broken structure, the cases pin down how strictly values are read. A number must use
  // up its whole text, so 12abc fails despite its leading digits, and it must fit: 99999999999 is
  // beyond a 32-bit integer. Enum names must match in case, so granary fails where Granary is
  // accepted above.
  const char* cases[] = {
      "<SpyResult><City>1</SpyResult>",
      "",
      "<Spy><City>1</City></Spy>",
      "<SpyResult><NbSpies>x</NbSpies></SpyResult>",
      "<SpyResult><NbSpies>12abc</NbSpies></SpyResult>",
      "<SpyResult><NbSpies></NbSpies></SpyResult>",
      "<SpyResult><City>99999999999</City></SpyResult>",
      "<SpyResult><TotalProduction>1.5</TotalProduction></SpyResult>",
      "<SpyResult><Result>Sabotaged</Result></SpyResult>",
      "<SpyResult><BuildingType>granary</BuildingType></SpyResult>",
      // A declared entity is never expanded into a value.
      "<!DOCTYPE SpyResult [<!ENTITY n \"4\">]><SpyResult><NbSpies>&n;</NbSpies></SpyResult>",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Each refusal must arrive as this one exception type, so callers need a single handler
    // whether the markup, a number or an enum name was at fault.
    EXPECT_THROW(SpyResult::FromXML(text), SpyResultFormatError);
  }
}

}  // namespace
}  // namespace rules_test
