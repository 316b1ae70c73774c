/*
 * Checks how FormatText replaces numbered placeholders with its arguments.
 */
#include <gtest/gtest.h>

#include "TurnFixture.h"
#include "turn/TurnText.h"

using tarnwick::shared::game::FormatText;
using turn_test::turn;

TEST_F(turn, FormatTextFillsNumberedPlaceholders) {
  EXPECT_EQ(FormatText("{1} spies of {0} caught in {2}", {"Rome", "3", "Paris"}),
            "3 spies of Rome caught in Paris");
  // {9} is past the only argument and {x} is no number: both stay as written.
  EXPECT_EQ(FormatText("{0} and {9} and {x}", {"a"}), "a and {9} and {x}");
}
