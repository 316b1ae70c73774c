/*
 * Pins how the enumerations of the model turn into names, numbers and counts and back again, so
 * that a renamed, moved or added enumerator fails here first.
 */
#include <gtest/gtest.h>

#include "model/GameEnums.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"

using namespace tarnwick::shared;

TEST(model, EnumNamesBothWays) {
  EXPECT_EQ(ToString(game::UnitActionEnum::GoForDesembark), "GoForDesembark");
  EXPECT_EQ(static_cast<int>(game::UnitTypeEnum::None), 52);
  EXPECT_EQ(static_cast<int>(game::UnitTypeEnum::Spy), 56);
  EXPECT_EQ(EnumCount(game::TechnologyTypeEnum{}), 81);
  EXPECT_EQ(EnumCount(game::BuildingTypeEnum{}), 121);
  EXPECT_EQ(static_cast<int>(game::BuildingTypeEnum::AirTowerDefense), 120);
  EXPECT_EQ(static_cast<int>(game::CivilizationAbilityEnum::DiscountTile50), 10);
  EXPECT_EQ(EnumCount(game::CivilizationEnum{}), 29);
  EXPECT_EQ(EnumCount(game::NotificationTypeEnum{}), 24);
  EXPECT_EQ(ToString(hex::BiomeEnum::Tundra), "Tundra");

  game::ExplosionTypeEnum e{};
  EXPECT_TRUE(Parse("Balistic", e));
  EXPECT_EQ(e, game::ExplosionTypeEnum::Balistic);
  EXPECT_FALSE(Parse("balistic", e));  // exact case
  EXPECT_FALSE(Parse("", e));
  // Both failed parses left e as the earlier success had set it, so a caller may put a default
  // into the output argument beforehand.
  EXPECT_EQ(e, game::ExplosionTypeEnum::Balistic);
  // A number outside the enumeration gives an empty name instead of failing.
  EXPECT_EQ(ToString(static_cast<game::ExplosionTypeEnum>(99)), "");

  // Nested enumerations are found the same way.
  EXPECT_EQ(ToString(tarnwick::vardo::Global::GameStateEnum::Trade), "Trade");
  EXPECT_EQ(tarnwick::ParseEnum<hex::HexWorldParam::WorldClimatEnum>("Wet"),
            hex::HexWorldParam::WorldClimatEnum::Wet);
}
