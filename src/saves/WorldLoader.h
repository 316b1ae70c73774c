#pragma once
// The loaders of saved games as the world scene's world source: a resumable task that reads
// and checks the whole file first, then rebuilds the world one slice per frame behind the
// loading display. A file that cannot be read ends the start-up with a translated reason.
#include <filesystem>
#include <string>

#include "engine/Task.h"
#include "saves/SavedGame.h"

namespace tarnwick::vardo {
class HexWorld;
}
namespace tarnwick::engine {
class Scene;
}

namespace tarnwick::saves {

// The local saved game of Session().savedGameToLoad and the network one of Session().netFileGame.
engine::Task LoadWorldFile(vardo::HexWorld& world);
engine::Task LoadNetGameFile(vardo::HexWorld& world);
// Chooses between the two; a saved game whose second line is "N" moves to Session().netFileGame.
engine::Task LoadSavedWorld(vardo::HexWorld& world);
// The loaders themselves, over a document that has been read already.
engine::Task LoadWorld(vardo::HexWorld& world, SavedGame game);
engine::Task LoadNetGame(vardo::HexWorld& world, SavedGame game);

// Reads and checks the whole saved game (local or network) as the loaders will; "" when it can be
// loaded, else the user's message in the current language.
std::string CheckSavedGameFile(const std::filesystem::path& file);
// The main menu's load: when the file can be loaded, names it to the world scene and loads the
// scene `worldScene` ("" then); otherwise returns the user's message and changes nothing, so
// the menu stays as it was.
std::string StartSavedGame(engine::Scene& scene, const std::filesystem::path& file,
                           std::string_view worldScene = "World");

// Makes the loaders the world scene's sources for saved and network saved games, and the writers
// its autosave and crash save.
void RegisterWorldLoaders();

// The loading display's step for a document: one per island, player and (with fog) fog, two
// per grid row, then the fixed steps of each form.
float LoadingStep(const SavedGame& game);

}  // namespace tarnwick::saves
