// The usage events of the world scene: the parameters of a new world, and the user's figures
// every hundredth turn. They go to the platform's analytics service and carry no identifier.
#include "engine/Analytics.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "rules/Player.h"
#include "scene/HexWorld.h"

namespace tarnwick::vardo {

using engine::Analytics;

// Both events read the same parameter object: the session's own copy if it has one, otherwise the
// world's. The first event holds the display and resource choices, the second the island counts
// and land percentages.
void HexWorld::SendAnalyticsWorldParam() {
  // The user's choices, before any island counts raised to fill the world.
  const shared::hex::HexWorldParam* p = Session().worldParam ? Session().worldParam.get() : worldParam.get();
  // With no parameters in either place, neither event is sent.
  if (!p) return;
  // The fog setting goes out as the text from ToString, so a change to those texts changes the
  // values reported.
  Analytics::CustomEvent("StartNewGameWithParam", {{"BumpMapping", p->bumpMapping},
                                                   {"FogOfWar", std::string(ToString(p->fogOfWar))},
                                                   {"IsIsland", p->isIsland},
                                                   {"ResourceAnimated", p->isResourceAnimated},
                                                   {"UnitsAnimated", p->isUnitsAnimated},
                                                   {"NbTrees", p->nbTrees},
                                                   {"NbBillboards", p->nbBillBoards},
                                                   {"ResourcesAmount", p->resourcesAmount},
                                                   {"Shadow", p->shadow},
                                                   {"Language", p->language}});
  Analytics::CustomEvent("StartNewGameWorldParam", {{"VeryBigIslands", p->numExtraBigIslands},
                                                    {"BigIslands", p->numBigIslands},
                                                    {"MediumIslands", p->numMedIslands},
                                                    {"SmallIslands", p->numSmallIslands},
                                                    {"PlainPercent", p->plainPercent},
                                                    {"ForestPercent", p->forestPercent},
                                                    {"DesertPercent", p->desertPercent},
                                                    {"LakePercent", p->lakePercent}});
}

// There is no test of the turn number here: each call sends one event, and the caller decides how
// often that happens.
void HexWorld::SendPlayerStatistics() {
  const shared::game::Player* user = Session().userPlayer;
  // A session without a user player, which has no figures to report, sends nothing.
  if (!user) return;
  // A player without an age object is reported as Ancient, so the event cannot tell the two cases
  // apart.
  const auto age =
      user->civilizationAge ? user->civilizationAge->age : shared::game::CivilizationAgeEnum::Ancient;
  // The collections go out as their sizes, cast from an unsigned type to int. Nothing is kept
  // between calls, so each event shows the state at that moment and not the change since the last.
  Analytics::CustomEvent("EndOfTurn", {{"TurnNumber", Session().turnNumber},
                                       {"NbCities", static_cast<int>(user->cities.size())},
                                       {"NbUnits", static_cast<int>(user->units.size())},
                                       {"UniqueBuildings", static_cast<int>(user->uniqueBuildings.size())},
                                       {"Population", user->population},
                                       {"CivilizationAge", std::string(ToString(age))},
                                       {"Technologies", static_cast<int>(user->technologies.size())},
                                       {"GoldPerTurn", user->goldPerTurn},
                                       {"SearchPerTurn", user->searchPointPerTurn},
                                       {"IsAtWar", user->isAtWar}});
}

}  // namespace tarnwick::vardo
