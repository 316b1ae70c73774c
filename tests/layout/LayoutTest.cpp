// The tree keeps to the dependency table of docs/ARCHITECTURE.md: no include and no link of ours goes
// against it, and the check itself refuses what it must.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DependencyTable.h"

namespace fs = std::filesystem;
namespace layout = tarnwick::layout;

namespace {

struct Include {
  std::string text;
  bool angled = false;
  int line = 0;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number)
    if (std::smatch m; std::regex_search(line, m, directive)) out.push_back({m[2], m[1] == "<", number});
  return out;
}

// Every violation in the sources of src/, apps/ and tests/, one per line.
std::string ViolationsOfTree(const fs::path& root) {
  std::string found;
  for (const char* top : {"src", "apps", "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".hpp"))
        continue;
      const std::string path = entry.path().lexically_relative(root).generic_string();
      for (const Include& include : IncludesOf(entry.path())) {
        std::optional<std::string> local;
        if (!include.angled) {
          const fs::path beside = entry.path().parent_path() / include.text;
          if (fs::exists(beside)) local = beside.lexically_normal().lexically_relative(root).generic_string();
        }
        if (const auto why = layout::Violation(path, include.text, include.angled, local))
          found += path + ":" + std::to_string(include.line) + ": " + *why + "\n";
      }
    }
  }
  return found;
}

// The text of every source under src/, by its path from the top of the tree.
std::map<std::string, std::string> SourcesOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    files[entry.path().lexically_relative(root).generic_string()] = text.str();
  }
  return files;
}

// The sources of src/ and apps/ that include the world scene's hub, by path from the top of the
// tree. Tests are left out: their rigs drive the scene itself.
std::set<std::string> WorldSceneIncludersOf(const fs::path& root) {
  const fs::path hub = root / "src" / "scene" / "HexWorld.h";
  std::set<std::string> found;
  for (const char* top : {"src", "apps"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".hpp"))
        continue;
      const std::string path = entry.path().lexically_relative(root).generic_string();
      if (path.rfind("src/scene/", 0) == 0 || path.rfind("src/app/", 0) == 0) continue;
      for (const Include& include : IncludesOf(entry.path())) {
        const fs::path beside = (entry.path().parent_path() / include.text).lexically_normal();
        if (include.text == "scene/HexWorld.h" || (!include.angled && beside == hub.lexically_normal()))
          found.insert(path);
      }
    }
  }
  return found;
}

}  // namespace

TEST(layout, IncludesFollowTheDependencyTable) { EXPECT_EQ(ViolationsOfTree(VARDO_SOURCE_DIR), ""); }

TEST(layout, LinksFollowTheDependencyTable) {
  // "<target> <folder> <link>|<link>|..." for every target of the tree.
  std::ifstream in(VARDO_TARGETS_FILE);
  ASSERT_TRUE(in) << VARDO_TARGETS_FILE;
  std::map<std::string, std::string> folderOf;
  std::vector<std::pair<std::string, std::vector<std::string>>> links;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string target, folder, joined;
    fields >> target >> folder >> joined;
    folderOf[target] = folder;
    std::vector<std::string> linked;
    std::istringstream parts(joined);
    for (std::string part; std::getline(parts, part, '|');)
      if (!part.empty()) linked.push_back(part);
    links.emplace_back(target, linked);
  }
  ASSERT_TRUE(folderOf.contains("vardo_engine"));
  ASSERT_TRUE(folderOf.contains("vardo"));
  std::string found;
  for (const auto& [target, linked] : links) {
    const std::string includer = folderOf[target] + "/CMakeLists.txt";
    for (const std::string& dependency : linked) {
      std::optional<std::string> why;
      if (dependency.rfind("SDL2", 0) == 0 || dependency == "PkgConfig::IMGUI" ||
          dependency == "PkgConfig::EPOXY") {
        // The window system's libraries, as its headers.
        why = layout::Violation(includer, "SDL.h", true);
      } else if (const auto it = folderOf.find(dependency); it != folderOf.end()) {
        // Linking a target is using the library of its folder.
        if (const auto library = layout::OwnerOf(it->second + "/CMakeLists.txt"); library && !library->test)
          why = layout::UseViolation(includer, library->library);
      }
      if (why) found += target + " links " + dependency + ": " + *why + "\n";
    }
  }
  EXPECT_EQ(found, "");
}

// Only the scene and the program shell see the whole world scene; every other layer calls it
// through a narrow interface of its own (scene/WorldEvents.h and the like).
TEST(layout, OnlyTheSceneAndTheShellIncludeTheWorldScene) {
  std::string added;
  for (const std::string& path : WorldSceneIncludersOf(VARDO_SOURCE_DIR))
    added += path + " includes scene/HexWorld.h\n";
  EXPECT_EQ(added, "");
}

TEST(layout, CheckRefusesIncludesAgainstTheTable) {
  struct Case {
    const char* includer;
    const char* include;
    bool angled;
    bool allowed;
  };
  const Case cases[] = {
      // Downward is fine, upward and sideways are not.
      {"src/model/HexData.cpp", "engine/Log.h", false, true},
      {"src/model/HexData.cpp", "scene/HexWorld.h", false, false},
      {"src/rules/City.cpp", "worldgen/Random.h", false, false},
      {"src/net/PartyXml.cpp", "worldgen/IslandLine.h", false, false},
      {"src/net/server/VardoServer.cpp", "net/Party.h", false, true},
      {"src/net/server/VardoServer.cpp", "scene/HexWorld.h", false, false},
      {"src/scene/HexWorld.cpp", "render/art/ProceduralArt.h", false, true},
      {"src/render/art/ProceduralArt.cpp", "render/MeshGen.h", false, true},
      {"src/render/MeshGen.cpp", "render/art/ProceduralArt.h", false, false},
      {"src/render/art/ProceduralArt.cpp", "engine/window/Image.h", false, false},
      // SDL, GL and ImGui stay in the window back end, even for other window halves.
      {"src/engine/window/Window.cpp", "SDL.h", true, true},
      {"src/engine/window/Renderer.cpp", "epoxy/gl.h", true, true},
      {"src/ui/window/WorldScene.cpp", "SDL.h", true, false},
      {"src/engine/Input.cpp", "imgui.h", true, false},
      {"src/app/window/FrameLoop.cpp", "backends/imgui_impl_sdl.h", true, false},
      {"src/engine/Input.cpp", "glm/glm.hpp", true, true},
      // Libraries still to come are held to the table from their first file.
      {"src/menu/MainMenu.cpp", "ui/ProgressLoading.h", false, true},
      {"src/menu/MainMenu.cpp", "online/Cloud.h", false, true},
      {"src/menu/MainMenu.cpp", "editor/Editor.h", false, false},
      {"src/menu/window/MenuDrawer.cpp", "engine/window/Window.h", false, true},
      {"src/menu/MainMenu.cpp", "engine/window/Window.h", false, false},
      {"src/turn/Turn.cpp", "saves/SaveGame.h", false, false},
      {"src/saves/SaveGame.cpp", "scene/HexWorld.h", false, true},
      {"src/online/Cloud.cpp", "scene/HexWorld.h", false, false},
      {"src/net/client/Client.cpp", "net/Framing.h", false, true},
      {"src/devtools/Console.cpp", "app/Program.h", false, false},
      {"src/app/Program.cpp", "devtools/Console.h", false, true},
      // The programs call only the shell.
      {"apps/vardo/main.cpp", "app/Program.h", false, true},
      {"apps/vardo/main.cpp", "scene/HeadlessNewWorld.h", false, false},
      // A test may use its library and what that may use, and nothing above.
      {"tests/render/art/ArtTest.cpp", "render/art/ProceduralArt.h", false, true},
      {"tests/render/art/ArtTest.cpp", "engine/window/Window.h", false, false},
      {"tests/engine/window/RendererTest.cpp", "engine/window/Window.h", false, true},
      {"tests/engine/window/RendererTest.cpp", "SDL.h", true, true},
      {"tests/engine/window/RendererTest.cpp", "render/art/ProceduralArt.h", false, false},
      {"tests/ui/window/LoadingDisplayTest.cpp", "SDL.h", true, false},
      {"tests/model/HexTest.cpp", "rules/City.h", false, false},
      {"tests/server/SessionTest.cpp", "net/server/VardoServer.h", false, true},
      {"tests/net/server/SessionTest.cpp", "scene/HexWorld.h", false, false},
      {"tests/app/ProgramTest.cpp", "ui/window/WorldScene.h", false, true},
      {"tests/layout/LayoutTest.cpp", "engine/Log.h", false, false},
      // A folder the table does not know is refused until the table names it.
      {"src/gadgets/Gadget.cpp", "engine/Log.h", false, false},
      // Generated headers and headers of no library are no dependency.
      {"src/model/Global.cpp", "vardo/version.h", false, true},
  };
  for (const Case& c : cases) {
    const auto why = layout::Violation(c.includer, c.include, c.angled);
    EXPECT_EQ(!why.has_value(), c.allowed)
        << c.includer << " includes " << c.include << ": " << why.value_or("");
  }

  // A header beside a test is its own support; one beside another area's tests is that area's.
  EXPECT_FALSE(layout::Violation("tests/engine/window/RendererTest.cpp", "GlFixture.h", false,
                                 "tests/engine/window/GlFixture.h"));
  EXPECT_TRUE(
      layout::Violation("tests/model/HexTest.cpp", "../ui/UiFixture.h", false, "tests/ui/UiFixture.h"));
}

// No lower layer declares a higher layer's type ahead: a higher layer keeps its rows in tables of
// its own. The one exception: the model's records (hexes, the session's players) point at the
// record classes of the rules and of world generation, named in model/SceneHandles.h alone.
TEST(layout, LowerLayersDeclareNoTypeOfAHigherOne) {
  const std::set<std::pair<std::string, std::string>> stillHeld = {
      {"src/model/SceneHandles.h", "City"},
      {"src/model/SceneHandles.h", "Unit"},
      {"src/model/SceneHandles.h", "Player"},
      {"src/model/SceneHandles.h", "Building"},
      {"src/model/SceneHandles.h", "CommercialExchange"},
      {"src/model/SceneHandles.h", "DiplomacyProposition"},
      {"src/model/SceneHandles.h", "HexMap"},
      {"src/model/SceneHandles.h", "HexIsland"},
      {"src/model/SceneHandles.h", "HexGrid"},
  };
  std::string added;
  auto gone = stillHeld;
  for (const auto& d : layout::UpwardDeclarations(SourcesOf(VARDO_SOURCE_DIR))) {
    if (gone.erase({d.path, d.type}) || stillHeld.contains({d.path, d.type})) continue;
    added += d.path + ":" + std::to_string(d.line) + ": " + d.declarer + " declares " + d.type + " of " +
             d.definer + "\n";
  }
  EXPECT_EQ(added, "");
  for (const auto& [path, type] : gone) ADD_FAILURE() << path << " no longer declares " << type;
}

TEST(layout, CheckRefusesTypesDeclaredBelowTheirLayer) {
  const std::map<std::string, std::string> tree = {
      {"src/ui/UnitCard.h", "namespace tarnwick::shared::ui {\nclass UnitCard : public Panel {\n};\n}\n"},
      {"src/rules/Unit.h", "namespace ui {\nclass UnitCard;\n}\nclass Unit {\n  ui::UnitCard* card;\n};\n"},
      {"src/rules/Combat.h", "class Unit;\nstruct Odds final {\n};\n"},
      {"src/model/Records.h", "class Unit;\nclass Odds;\nclass Mesh;\n"},
      {"src/engine/Mesh.h", "template <class V>\nclass Mesh {\n};\n"},
      {"src/turn/Turn.h", "class UnitCard;\n"},
      {"tests/rules/UnitTest.cpp", "class UnitCard;\n"},
  };
  std::vector<std::string> found;
  for (const auto& d : layout::UpwardDeclarations(tree))
    found.push_back(d.path + ":" + std::to_string(d.line) + " " + d.type + " " + d.declarer + " " + d.definer);
  // Upward ones are found, under any namespace; one within its library, one downward (to a
  // template of the engine) and a test's pass.
  EXPECT_EQ(found, (std::vector<std::string>{"src/model/Records.h:1 Unit model rules",
                                             "src/model/Records.h:2 Odds model rules",
                                             "src/rules/Unit.h:2 UnitCard rules ui",
                                             "src/turn/Turn.h:1 UnitCard turn ui"}));
}
