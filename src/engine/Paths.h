#pragma once
// Where the program keeps its own files and where it finds its read-only resources.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::engine {

// The writable data folder: $VARDO_DATA_DIR, else $XDG_DATA_HOME/vardo, else ~/.local/share/vardo.
// Created when missing.
std::filesystem::path DataFolder();

// The read-only resources: $VARDO_RESOURCES, else share/vardo beside the executable's bin folder
// (installed), else a "data" folder next to the executable or up to three levels above it.
std::filesystem::path ResourcesFolder();

// A text resource by path ("Translations/Vardo", "Leaders"): the exact file, else the path with
// ".xml", ".txt" or ".json" appended. Empty when absent or when the path leaves the resources.
std::optional<std::string> LoadTextResource(std::string_view path);

// Every file of a resource folder ("Civilizations") as (file stem, text), sorted by stem.
std::vector<std::pair<std::string, std::string>> LoadTextResources(std::string_view folder);

// Whole file as text; empty when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);

// Writes through a temporary file in the same folder: written, flushed to disk, renamed over
// the target, then the folder flushed, so neither a crash nor a power loss leaves a partial file
// in place of the old one. False (the old file untouched, no temporary file left) on failure.
// ownerOnly makes the file readable and writable by its owner alone.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         bool ownerOnly = false);

// Whether `name` is a temporary file name of WriteFileAtomically.
bool IsTemporaryFileName(std::string_view name);

// Removes the temporary files that a write cut short by a kill left in `folder` (not its
// subfolders); those of a process still running are kept. The number removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// The steps of WriteFileAtomically, for tests that stop a process at one of them.
enum class WriteStep { Created, Written, Flushed, Renamed, FolderFlushed };
using WriteStepHook = void (*)(WriteStep step, const std::filesystem::path& temporary);
void SetWriteStepHook(WriteStepHook hook);

}  // namespace tarnwick::engine
