#include "DependencyTable.h"

#include <initializer_list>
#include <regex>
#include <sstream>
#include <vector>

namespace tarnwick::layout {
namespace {

// The SDL, OpenGL and Dear ImGui headers, which only the window back end may use.
bool IsWindowSystem(std::string_view include) {
  for (std::string_view prefix : {"SDL", "GL/", "epoxy/", "imgui", "backends/imgui"})
    if (include.substr(0, prefix.size()) == prefix) return true;
  return false;
}

// The drawing half of an area (engine/window, ui/window, menu/window...).
bool IsWindowHalf(std::string_view library) {
  constexpr std::string_view kWindow = "/window";
  return library.size() > kWindow.size() && library.substr(library.size() - kWindow.size()) == kWindow;
}

// The longest library of the table that `folder` is, or is inside.
std::optional<std::string> LibraryOfFolder(std::string_view folder) {
  const auto& table = DependencyTable();
  std::string_view best;
  for (const auto& [library, allowed] : table) {
    const bool inside =
        folder == library || (folder.size() > library.size() && folder.substr(0, library.size()) == library &&
                              folder[library.size()] == '/');
    if (inside && library.size() > best.size()) best = library;
  }
  if (best.empty()) return std::nullopt;
  // An area's window/ subfolder is the drawing half of that area, even before the table names it;
  // the shell, which may use everything, is one library with its window part.
  const std::string_view rest = folder.substr(best.size());
  if (!IsWindowHalf(best) && best != "app" && (rest == "/window" || rest.substr(0, 8) == "/window/"))
    return std::string(best) + "/window";
  return std::string(best);
}

std::string_view FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// What a library (or a window half the table does not list) may include.
std::set<std::string> AllowedFor(const std::string& library) {
  const auto& table = DependencyTable();
  if (const auto it = table.find(library); it != table.end()) return it->second;
  if (IsWindowHalf(library)) {
    const std::string area = library.substr(0, library.size() - 7);
    std::set<std::string> allowed = AllowedFor(area);
    allowed.insert(area);
    allowed.insert("engine/window");
    return allowed;
  }
  return {};
}

}  // namespace

const std::map<std::string, std::set<std::string>, std::less<>>& DependencyTable() {
  static const auto table = [] {
    std::map<std::string, std::set<std::string>, std::less<>> t;
    // Each library with what it names, and everything those may include.
    auto with = [&t](std::initializer_list<std::string> libraries) {
      std::set<std::string> allowed;
      for (const std::string& library : libraries) {
        allowed.insert(library);
        allowed.insert(t[library].begin(), t[library].end());
      }
      return allowed;
    };
    t["engine"] = {};
    t["engine/window"] = with({"engine"});
    t["model"] = with({"engine"});
    t["rules"] = t["worldgen"] = with({"model"});
    t["render"] = with({"worldgen"});
    t["render/art"] = with({"render"});
    t["net"] = with({"rules"});
    t["net/server"] = t["net/client"] = with({"net"});
    t["online"] = with({"net"});
    t["scene"] = with({"render", "render/art", "rules", "net", "net/client"});
    t["turn"] = t["saves"] = with({"scene"});
    t["ui"] = with({"turn", "saves"});
    t["ui/window"] = with({"ui", "engine/window"});
    t["menu"] = t["editor"] = t["devtools"] = with({"ui", "online"});
    std::set<std::string> everything;
    for (const auto& [library, allowed] : t) everything.insert(library);
    t["app"] = everything;
    t["apps"] = {"app"};
    return t;
  }();
  return table;
}

std::optional<Owner> OwnerOf(std::string_view path) {
  const std::string_view folder = FolderOf(path);
  if (folder.substr(0, 4) == "src/")
    if (auto library = LibraryOfFolder(folder.substr(4)); library && *library != "apps")
      return Owner{*library};
  if (folder == "apps" || folder.substr(0, 5) == "apps/") return Owner{"apps"};
  if (folder.substr(0, 6) == "tests/") {
    std::string_view area = folder.substr(6);
    // The server's tests, until they stand under the path of their code.
    if (area == "server" || area.substr(0, 7) == "server/") return Owner{"net/server", true};
    // The house's own checks test no library and may use none.
    if (area == "layout") return Owner{"", true};
    if (auto library = LibraryOfFolder(area)) return Owner{*library, true};
  }
  return std::nullopt;
}

std::optional<std::string> LibraryOfInclude(std::string_view include) {
  const std::string_view folder = FolderOf(include);
  if (folder.empty()) return std::nullopt;
  auto library = LibraryOfFolder(folder);
  if (!library || *library == "apps") return std::nullopt;
  return library;
}

namespace {

std::string NameOf(const Owner& owner) {
  if (!owner.test) return owner.library;
  return "the tests of " + (owner.library.empty() ? std::string("the layout") : owner.library);
}

bool MayUse(const Owner& owner, const std::string& library) {
  return library == owner.library || AllowedFor(owner.library).contains(library);
}

}  // namespace

std::optional<std::string> UseViolation(std::string_view user, const std::string& library) {
  const auto owner = OwnerOf(user);
  if (!owner) return std::string(user) + " is in no library of the dependency table";
  if (MayUse(*owner, library)) return std::nullopt;
  return NameOf(*owner) + " may not use " + library;
}

std::optional<std::string> Violation(std::string_view includer, std::string_view include, bool angled,
                                     std::optional<std::string_view> localTarget) {
  const auto owner = OwnerOf(includer);
  if (!owner) return std::string(includer) + " is in no library of the dependency table";
  const std::string who = NameOf(*owner);
  if (angled) {
    if (IsWindowSystem(include) && owner->library != "engine/window")
      return who + " may not include <" + std::string(include) +
             ">: only engine/window uses SDL, GL and ImGui";
    return std::nullopt;
  }
  std::optional<std::string> target;
  if (localTarget) {
    // A header beside the includer: the same code, or a test's own support.
    const auto targetOwner = OwnerOf(*localTarget);
    if (targetOwner && targetOwner->library == owner->library) return std::nullopt;
    if (targetOwner) target = targetOwner->library;
  } else {
    target = LibraryOfInclude(include);
  }
  if (!target || MayUse(*owner, *target)) return std::nullopt;
  return who + " may not include \"" + std::string(include) + "\" (" + *target + ")";
}

std::vector<UpwardDeclaration> UpwardDeclarations(const std::map<std::string, std::string>& files) {
  static const std::regex definition(
      R"(^\s*(?:template\s*<.*>\s*)?(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{)");
  static const std::regex declaration(R"(^\s*(?:class|struct)\s+(\w+)\s*;)");
  // Each type name → the libraries whose files define it.
  std::map<std::string, std::set<std::string>> definers;
  for (const auto& [path, text] : files) {
    const auto owner = OwnerOf(path);
    if (!owner || owner->test) continue;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (std::smatch m; std::regex_search(line, m, definition)) definers[m[1]].insert(owner->library);
  }
  std::vector<UpwardDeclaration> found;
  for (const auto& [path, text] : files) {
    const auto owner = OwnerOf(path);
    if (!owner || owner->test) continue;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, declaration)) continue;
      const auto it = definers.find(m[1]);
      if (it == definers.end()) continue;
      // A name defined in several libraries passes when the declarer may use one of them.
      bool mayUse = false;
      for (const std::string& library : it->second) mayUse = mayUse || MayUse(*owner, library);
      if (!mayUse) found.push_back({path, number, m[1], owner->library, *it->second.begin()});
    }
  }
  return found;
}

}  // namespace tarnwick::layout
