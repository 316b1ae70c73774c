#pragma once
// Small pictures drawn in code for the icon names of technologies and what they unlock: a disc
// in the colour of a technology's kind, a shield for units, a house for buildings, a field for
// improvements. Names the registry has already keep their picture.
#include "model/GameData.h"

namespace tarnwick::shared::ui {

void RegisterTechnologyIcons(const game::GameData& data);

}  // namespace tarnwick::shared::ui
