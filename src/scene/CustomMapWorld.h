#pragma once
// The world scene's custom-map source: a playable world built from a map drawn in the map editor.
#include <string>

#include "engine/Task.h"
#include "scene/HexWorld.h"

namespace tarnwick::vardo {

// Reads Session().customMapSelected whole and checks it before anything is built; a map that cannot
// be read fails the world with CustomMapFailedMessage (logged), never a half-built world.
engine::Task LoadCustomMap(HexWorld& world);

// "The map cannot be played (...)", translated.
std::string CustomMapFailedMessage(const std::string& detail);

}  // namespace tarnwick::vardo
