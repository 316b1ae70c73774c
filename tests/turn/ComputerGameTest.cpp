// Computer players against each other for many turns on a small two-island world: every turn
// ends, and the same seed plays the same game.
#include <sstream>

#include "TurnFixture.h"
#include "rules/Tactical.h"

namespace turn_test {

TEST_F(turn, SameSeedSameGame) {
  const std::string first = Play(5, 30);
  ASSERT_NE(first, "stuck");
  EXPECT_EQ(Play(5, 30), first);
  // The settlers founded cities.
  EXPECT_NE(first.find(" A@"), std::string::npos) << first;
}

}  // namespace turn_test
