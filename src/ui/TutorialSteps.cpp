/*
 * Builds the scripted walk through the prepared game and tells whether that game is the one
 * loaded. TutorialGameSteps returns fifty steps, numbered 0 to 49 by their place in the vector;
 * nothing is played here, the list is plain data for its caller. Simple messages go through Say,
 * while steps that name a unit, an action, a construction or a research are written out field by
 * field. Unit and city ids are tied to the prepared file and to the moment of play, so moving,
 * adding or dropping a step means checking the ids and numbers after it.
 */
#include "ui/TutorialSteps.h"

#include "engine/Paths.h"
#include "model/Global.h"

namespace tarnwick::shared::ui {

using game::BuildingTypeEnum;
using game::UnitActionEnum;
using game::UnitTypeEnum;
using A = TutorialActionEnum;
using I = IconVisibilityEnum;

std::filesystem::path TutorialGameFile() { return engine::ResourcesFolder() / "Tutorial" / "Tutorial.vardo"; }

bool IsTutorialGame() {
  const std::string& loaded = vardo::Session().savedGameToLoad;
  // An empty path means no save was named for loading, so the answer is no before the disk is
  // touched.
  if (loaded.empty()) return false;
  std::error_code error;
  // Compares the files themselves and not the spelling of their paths, so a relative path or a
  // link to the same file still counts. The overload with an error_code returns false instead of
  // throwing when a file is missing or can't be examined.
  return std::filesystem::equivalent(loaded, TutorialGameFile(), error);
}

namespace {

// A message that waits for Next, pointing at an element or, without one, big in the middle.
TutorialStep Say(const char* key, const char* element = "", I arrow = I::None) {
  // Designated initializers must follow the order in which TutorialStep declares its fields, here
  // and in the longer steps below. Given a key alone, the element is empty and the arrow None.
  return {.action = A::ShowMessage, .message = key, .position2D = element, .messageDirection = arrow};
}

}  // namespace

// The prepared game gives the user a settler (unit 1) and a warrior (unit 2); the settler's city
// becomes city 1, and once the settler is gone the warrior is unit 1 and the worker unit 2.
std::vector<TutorialStep> TutorialGameSteps() {
  // The index in this vector is the step number the ranges below count by; step 3 closes the first
  // group and opens the second.
  std::vector<TutorialStep> s;
  // 0-3: the first city.
  s.push_back(Say("TutorialWelcome"));
  s.push_back({.action = A::SelectUnit, .fromUnitId = 1, .message = "TutorialSelectSettler"});
  s.push_back({.action = A::SelectUnitAction,
               .fromUnitId = 1,
               .unitAction = UnitActionEnum::City,
               .message = "TutorialFoundCity",
               .messageDirection = I::Bottom});
  // 3-9: the city screen the new city opens.
  s.push_back(Say("TutorialCityFounded"));
  s.push_back(Say("TutorialCityHeading", "panelHeading", I::Top));
  s.push_back(Say("TutorialCityNumbers", "panelNumbers", I::Left));
  s.push_back(Say("TutorialCityHexes"));
  s.push_back(Say("TutorialCityManagement", "btnExpansionDropDown", I::Left));
  s.push_back(Say("TutorialCityConstruction", "panelConstruction", I::Right));
  s.push_back(Say("TutorialCloseCity", "panelHeading/btnClose", I::Top));
  // 10-16: the world screen.
  s.push_back(Say("TutorialGold", "txtGold", I::Top));
  s.push_back(Say("TutorialSearchBar", "btnSearch", I::Top));
  s.push_back(Say("TutorialTurn", "txtTurn", I::Top));
  s.push_back(Say("TutorialPlayers", "btnPlayers", I::Bottom));
  s.push_back(Say("TutorialTroops", "btnTroops", I::Bottom));
  s.push_back(Say("TutorialCities", "btnCities", I::Bottom));
  s.push_back(Say("TutorialMap", "btnMiniMap", I::Bottom));
  // 17-21: a building.
  s.push_back(Say("TutorialBuildingIntro"));
  // Choosing and confirming are two steps, 18 and 19, with the same city and building; the first
  // points at the toggle, the second at the construct button. Another building has to be changed
  // in both.
  s.push_back({.action = A::ShowMessage,
               .fromCityId = 1,
               .buildingToConstruct = BuildingTypeEnum::Monument,
               .message = "TutorialChooseMonument",
               .position2D = "toggleBuildingConstruction",
               .messageDirection = I::Right});
  s.push_back({.action = A::ShowMessage,
               .fromCityId = 1,
               .buildingToConstruct = BuildingTypeEnum::Monument,
               .message = "TutorialConstructMonument",
               .position2D = "btnConstruct",
               .messageDirection = I::Right});
  s.push_back(Say("TutorialMonumentStarted", "panelConstruction", I::Right));
  s.push_back(Say("TutorialLeaveCity", "panelHeading/btnClose", I::Top));
  // 22-30: a turn, a unit's move, what a turn brings.
  s.push_back(Say("TutorialEndTurn", "btnEndTurn", I::Right));
  // Step 23 uses id 1 as step 1 did, but for another unit. Placed before step 2 the same id would
  // still mean the settler.
  s.push_back({.action = A::SelectUnit, .fromUnitId = 1, .message = "TutorialSelectWarrior"});
  s.push_back({.action = A::SelectUnitAction,
               .fromUnitId = 1,
               .unitAction = UnitActionEnum::Move,
               .message = "TutorialMoveWarrior",
               .messageDirection = I::Bottom});
  s.push_back(Say("TutorialHexInfo"));
  s.push_back(Say("TutorialFog"));
  s.push_back(Say("TutorialNotifications"));
  s.push_back(Say("TutorialTradeRoutes", "btnTradeRoutes", I::Bottom));
  s.push_back(Say("TutorialScore", "btnScore", I::Top));
  s.push_back(Say("TutorialResearchIntro"));
  // 31-35: a research.
  s.push_back(Say("TutorialScienceIntro"));
  s.push_back(Say("TutorialOpenResearch", "btnTechnology", I::Bottom));
  s.push_back(Say("TutorialResearchPanel", "TechnologyUI/gridSearch", I::Left));
  // Step 34 carries no particular technology, so the choice is left to the user.
  s.push_back({.action = A::ChooseTechnology,
               .message = "TutorialChooseResearch",
               .position2D = "TechnologyUI/gridSearch",
               .messageDirection = I::Left});
  s.push_back(Say("TutorialCloseResearch", "TechnologyUI/btnClose", I::Top));
  // 36-41: a unit.
  s.push_back(Say("TutorialResearchChosen"));
  s.push_back(Say("TutorialWorkerIntro"));
  // The same pair as for the monument, with unitToConstruct in place of buildingToConstruct and
  // the unit toggle in place of the building toggle.
  s.push_back({.action = A::ShowMessage,
               .fromCityId = 1,
               .unitToConstruct = UnitTypeEnum::Worker,
               .message = "TutorialChooseWorker",
               .position2D = "toggleUnitConstruction",
               .messageDirection = I::Right});
  s.push_back({.action = A::ShowMessage,
               .fromCityId = 1,
               .unitToConstruct = UnitTypeEnum::Worker,
               .message = "TutorialConstructWorker",
               .position2D = "btnConstruct",
               .messageDirection = I::Right});
  s.push_back({.action = A::ShowMessage,
               .unitToConstruct = UnitTypeEnum::Worker,
               .message = "TutorialLeaveCityWorker",
               .position2D = "panelHeading/btnClose",
               .messageDirection = I::Top});
  // A step with an action of its own instead of ShowMessage, naming the unit whose creation is
  // awaited. It has to stand before step 42, because id 2 belongs to the worker from there on.
  s.push_back({.action = A::EndOfTurnWaitCreation,
               .unitToConstruct = UnitTypeEnum::Worker,
               .message = "TutorialWaitWorker",
               .position2D = "btnEndTurn",
               .messageDirection = I::Right});
  // 42-47: an improvement.
  s.push_back({.action = A::SelectUnit, .fromUnitId = 2, .message = "TutorialSelectWorker"});
  s.push_back({.action = A::SelectUnitAction,
               .fromUnitId = 2,
               .unitAction = UnitActionEnum::Move,
               .message = "TutorialMoveWorker",
               .messageDirection = I::Bottom});
  s.push_back({.action = A::SelectUnit, .fromUnitId = 2, .message = "TutorialSelectWorkerAgain"});
  s.push_back({.action = A::SelectUnitAction,
               .fromUnitId = 2,
               .unitAction = UnitActionEnum::Improve,
               .message = "TutorialImprove",
               .messageDirection = I::Bottom});
  s.push_back(Say("TutorialChooseFarm", "Improvements", I::Left));
  s.push_back(Say("TutorialImprovementsDone"));
  // 48-49: the end.
  s.push_back(Say("TutorialGoOn", "btnEndTurn", I::Right));
  // Index 49. A step inserted anywhere above shifts this one and the ranges in the group comments.
  s.push_back(Say("TutorialEnd"));
  return s;
}

}  // namespace tarnwick::shared::ui
