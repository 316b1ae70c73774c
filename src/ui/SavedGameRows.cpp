/*
 * Builds the line under a saved game's title by reading the save file itself each time it is
 * asked, and lays it out on the row's button. SavedGameDetail answers an empty text for a row it
 * cannot describe, and AddSavedGameDetail then leaves the button untouched.
 */
#include "ui/SavedGameRows.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>

#include "model/Global.h"
#include "saves/SaveFiles.h"
#include "saves/SavedGameFormat.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

namespace fs = std::filesystem;
using vardo::Global;

namespace {

constexpr engine::Color kDetailColor{0.88f, 0.91f, 0.95f, 1};

std::string SavedAt(const fs::path& file) {
  std::error_code ec;
  // The overload with an error code does not throw for a missing file; the empty answer only drops
  // the date from the line.
  const auto written = fs::last_write_time(file, ec);
  if (ec) return {};
  // The file clock may count from another epoch and in finer ticks than the system clock, so the
  // time is converted and then cast before it becomes a time_t.
  const std::time_t time = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
  std::tm tm{};
  localtime_r(&time, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}

std::string CivilizationName(game::CivilizationEnum race) {
  // Without a matching entry in the list, the name falls back to the enum value's own text.
  for (const auto& civ : Global::civilizations)
    if (civ && civ->race == race) return civ->name;
  return std::string(ToString(race));
}

}  // namespace

std::string SavedGameDetail(const game::SaveGameInfo& info) {
  // These tests come before any reading, so folders and remote rows cost no file access.
  if (info.isFolder || info.filePlace != game::FilePlaceEnum::Local) return {};
  const fs::path file(info.fileName);
  if (file.extension() != ".vdxn" && file.extension() != ".vardo") return {};
  try {
    const std::string bytes = saves::ReadSavedGameFile(file);
    // A party's game may carry either extension: its text tells.
    const bool network = saves::IsNetSavedGameText(bytes);
    const saves::SavedGame game = network ? saves::ReadNetSavedGame(bytes) : saves::ReadSavedGame(bytes);
    // The three characters "{0}" give way to the number: "Turn {0}" with 12 becomes "Turn 12". A
    // translation without the mark is kept as it is.
    std::string text = build::Tr("SavedGameTurn");
    if (const size_t at = text.find("{0}"); at != std::string::npos)
      text.replace(at, 3, std::to_string(game.turnNumber));
    // A local game's first player is the user (a party's players are its seats); older files
    // and the placeholder name no civilization.
    if (!network && !game.players.empty() && game.players.front().civilization &&
        *game.players.front().civilization != game::CivilizationEnum::None)
      text += " · " + CivilizationName(*game.players.front().civilization);
    if (const std::string date = SavedAt(file); !date.empty()) text += " · " + date;
    return text;
  } catch (const std::exception& e) {
    // A file that fails to read loses only its detail; the error is logged and the caller's list
    // goes on.
    Global::WriteLog("SavedGameDetail Error with " + info.fileName + " : " + e.what());
    return {};
  }
}

void AddSavedGameDetail(engine::ui::Button& button, const game::SaveGameInfo& info) {
  const std::string detail = SavedGameDetail(info);
  if (detail.empty()) return;
  const glm::vec2 size = button.size;
  // On a button 52 high the title gets 28.6 and the detail 23.4, starting at 26.
  if (engine::ui::Label* title = build::Caption(button)) title->size = {size.x, size.y * 0.55f};
  auto* line = build::AddLabel(button.gameObject(), "txtSavedGameDetail", {0, size.y * 0.5f},
                               {size.x, size.y * 0.45f}, 14, kDetailColor);
  // The label takes no pointer hits, so a click on the detail reaches the row's button.
  line->raycastTarget = false;
  line->text = detail;
}

}  // namespace tarnwick::shared::ui
