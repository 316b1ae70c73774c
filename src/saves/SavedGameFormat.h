#pragma once
// The two text forms of a saved game: the local ".vardo" file and the network ".vdxn" text with
// its "###" transit form. Writers always write the current version; readers take 0.2 to 0.38.
#include <optional>
#include <string>
#include <string_view>

#include "saves/SaveText.h"
#include "saves/SavedGame.h"

namespace tarnwick::saves {

// The bytes of a ".vardo" file: the byte-order mark, then one line per record.
std::string WriteSavedGame(const SavedGame& game);
// Reads the bytes of a ".vardo" file (one leading byte-order mark is dropped); every count,
// size and name is checked. Throws SaveFormatError.
SavedGame ReadSavedGame(std::string_view bytes);

// The network text: U+FEFF, then the lines. Written to a file through a writer with its own
// mark it starts with two marks.
std::string WriteNetSavedGame(const SavedGame& game);
// Reads a network saved game's file bytes or text; its first line may hold U+FEFF before the
// version. Throws SaveFormatError.
SavedGame ReadNetSavedGame(std::string_view bytes);

// Every "###" of the transit form (net::Utils::ToTransitForm) back to CR LF.
std::string FromTransit(std::string_view transit);

// The version of a local or network saved game (line 2 of the first, line 1 of the second);
// nothing when it does not read as a number.
std::optional<float> ReadSavedGameVersion(std::string_view bytes);
// The second line is exactly "N".
bool IsNetSavedGameText(std::string_view bytes);

}  // namespace tarnwick::saves
