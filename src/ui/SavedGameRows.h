#pragma once
// What a saved-game row shows under its title: the turn, the user's civilization and when the
// game was saved.
#include <string>

#include "engine/UI.h"
#include "model/SaveGameInfo.h"

namespace tarnwick::shared::ui {

// "Turn 12 · Romans · 2026-12-28 15:04" for a local saved game, read from the file (the date is
// the file's); a network saved game has no civilization of the user's. Empty for folders, cloud
// and online entries, and files that do not read.
std::string SavedGameDetail(const game::SaveGameInfo& info);

// Puts the detail on a second line of a row's button, under its title; a row without a detail
// keeps its single line.
void AddSavedGameDetail(engine::ui::Button& button, const game::SaveGameInfo& info);

// The height of a row with its two lines.
inline constexpr float kSavedGameRowHeight = 52;

}  // namespace tarnwick::shared::ui
