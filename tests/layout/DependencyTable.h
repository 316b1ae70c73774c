#pragma once
// The allowed dependencies of docs/ARCHITECTURE.md as data, and the check of one include against them.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::layout {

// The code that a source belongs to: a library (by its folder under src/, "net/server"), the
// programs ("apps"), or the tests of a library.
struct Owner {
  std::string library;
  bool test = false;
};

// Library → the libraries it may include. Libraries that do not exist yet are listed too, so
// their first file is already held to the table.
const std::map<std::string, std::set<std::string>, std::less<>>& DependencyTable();

// Whose code a file is, by its path from the top of the tree ("src/ui/window/WorldScene.cpp",
// "tests/engine/window/RendererTest.cpp"); none for a folder the table does not know.
std::optional<Owner> OwnerOf(std::string_view path);

// The library a quoted include names ("engine/window/Window.h" → "engine/window"); none when
// its first folder is no library (a header of the same folder, a generated one).
std::optional<std::string> LibraryOfInclude(std::string_view include);

// Why the include breaks the table, or nothing when it may stay. `angled` for <...> includes.
// `localTarget`: the file a quoted include names beside the includer, when there is one.
std::optional<std::string> Violation(std::string_view includer, std::string_view include, bool angled,
                                     std::optional<std::string_view> localTarget = std::nullopt);

// Why the file's code may not use the library at all (link to it), or nothing when it may.
std::optional<std::string> UseViolation(std::string_view user, const std::string& library);

// A type declared ahead ("class X;") in a library that may not use the library defining it.
struct UpwardDeclaration {
  std::string path;
  int line = 0;
  std::string type;
  std::string declarer;  // the library of the declaring file
  std::string definer;   // a library whose file defines the type
};

// The upward declarations of `files` (path from the top of the tree → text). A type is a
// library's when one of its files defines it; a type that no file of `files` defines passes.
std::vector<UpwardDeclaration> UpwardDeclarations(const std::map<std::string, std::string>& files);

}  // namespace tarnwick::layout
