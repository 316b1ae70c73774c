#pragma once
// The world scene's developer aids: layer switches, the debug text window, an advisor check, and
// the fills that load a new world with cities, units and technologies to measure a long game.
#include "model/HexPoint.h"

namespace tarnwick::vardo {
class HexWorld;
struct WorldUiDebug;
}
namespace tarnwick::shared::ui {
class UIDebugHelper;
}

namespace tarnwick::vardo::devtools {

// Draws of a site before the fill gives that city or ship up: a world with no free place left
// would otherwise never let the fill finish.
inline constexpr int kSiteDraws = 10000;

// Each switch turns its scene object's own active flag over; a second press undoes the first.
void ShowHideDebugWindow(shared::ui::UIDebugHelper* debugHelper);
void Debug_Water(WorldUiDebug& world);
void Debug_Cities(WorldUiDebug& world);
// Every island object, each by its own flag.
void Debug_World(WorldUiDebug& world);
void Debug_Fog(WorldUiDebug& world);
void Debug_Units(WorldUiDebug& world);
// The domestic advisor's "FirstSettler" hint, unless it was shown already.
void Test(HexWorld& world);

// A land hex that is no lake or mountain, and that neither it nor a neighbour lies in a territory.
bool IsFreeCitySite(const WorldUiDebug& world, shared::hex::HexPoint pt);

// For every player but the barbarians: 60 to 79 technologies, 5 to 19 cities, up to five units in
// each city, and war on everybody. Every draw comes from the platform's random source.
void TestPerformances(WorldUiDebug& world);
// 200 cities of the user.
void PlaceCitiesForPerformance(WorldUiDebug& world);
// 200 frigates of the user, one per ocean hex.
void PlaceUnitsForPerformance(WorldUiDebug& world);
// A farm on about half the land that is no lake or mountain.
void PlaceIrrigationForTest(WorldUiDebug& world);

// Makes the performance test the one a new world runs when its parameters ask for it.
void RegisterPerformanceTest();

}  // namespace tarnwick::vardo::devtools
