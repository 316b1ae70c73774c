#pragma once
// The world scene as the in-game interface sees it: its narrow parts together, for the code that
// builds the interface and hands each panel the part it needs. The world scene implements it.
#include "scene/WorldUiCommands.h"
#include "scene/WorldUiGame.h"
#include "scene/WorldUiMap.h"
#include "scene/WorldUiPanels.h"

namespace tarnwick::vardo {

class HexWorld;

struct WorldUiScene : WorldUiCommands, WorldUiMap, WorldUiGame, WorldUiPanels {};

// The interface's parts of a world scene. The turn and saves functions the interface calls take
// the world itself, which it then holds unopened.
WorldUiScene& WorldUiOf(HexWorld& world);

}  // namespace tarnwick::vardo
