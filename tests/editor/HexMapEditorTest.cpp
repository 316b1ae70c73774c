// The map editor's scene without a window: what it shows after a save, and a map that cannot be
// loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/HexMapEditor.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "model/Global.h"

using namespace tarnwick;
using namespace tarnwick::shared::hex;
using vardo::Global;

namespace {

struct Editor {
  std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("vardo-editor-scene-" + std::to_string(::getpid()));
  engine::Scene scene;
  HexMapEditor* editor = nullptr;

  Editor() {
    std::filesystem::create_directories(data);
    Global::InitPaths(data);
    std::filesystem::create_directories(Global::mapsFolder);
    engine::Screen::SetSize(1280, 720);
    BuildMapEditor(scene);
    editor = scene.FindObjectOfType<HexMapEditor>();
    scene.RunFrame();  // starts the first cycle
    Idle();
  }
  ~Editor() { std::filesystem::remove_all(data); }
  void Idle() {
    EXPECT_TRUE(scene.RunUntil([&] { return editor->isAction == false; }, 1000));
  }
  // Paints hex (x, y) with terrain entry `entry` through the camera, as a tap does.
  void Paint(int x, int y, int entry) {
    editor->SelectBiomeFromDropDown(entry);
    const glm::vec3 s = editor->mainCamera->WorldToScreenPoint(HexMapEditor::HexCentre(x, y));
    editor->PaintAt({s.x, s.y});
    ASSERT_NE(editor->GetHexData(x, y)->biome, BiomeEnum::Ocean) << x << ", " << y;
  }
  engine::Material* Shown(int x, int y) {
    return editor->HexObject(x, y)->GetComponent<engine::MeshRenderer>()->material().get();
  }
};

constexpr int kPlain = 2, kMountain = 8;

}  // namespace

TEST(editor, SavingRedrawsTheHexesTheExtractionChanged) {
  Editor e;
  // An islet inside a closed lagoon, and land painted on the outer ring.
  for (int y = 10; y <= 16; ++y)
    for (int x = 10; x <= 16; ++x)
      if (y == 10 || y == 16 || x == 10 || x == 16) e.Paint(x, y, kPlain);
  e.Paint(13, 13, kMountain);
  e.Paint(0, 20, kPlain);
  e.Paint(30, 0, kMountain);
  ASSERT_TRUE(e.editor->SaveMap(Global::mapsFolder + "Lagoon.vdxmap"));

  const CustomMap map = ReadCustomMapFile(Global::mapsFolder + "Lagoon.vdxmap");
  ASSERT_EQ(map.islands.size(), 1u);
  for (const auto& [x, y, biome] :
       {std::tuple{13, 13, BiomeEnum::Lake}, std::tuple{0, 20, BiomeEnum::Ocean},
        std::tuple{30, 0, BiomeEnum::Ocean}, std::tuple{10, 10, BiomeEnum::Plain}}) {
    EXPECT_EQ(e.editor->GetHexData(x, y)->biome, biome) << x << ", " << y;
    EXPECT_EQ(e.Shown(x, y), e.editor->GetMaterialFromBiome(biome).get()) << x << ", " << y;
  }
}

TEST(editor, AMapThatCannotBeReadLeavesTheDrawingAsItIs) {
  Editor e;
  e.Paint(20, 20, kMountain);
  const auto broken = std::filesystem::path(Global::mapsFolder) / "Broken.vdxmap";
  std::ofstream(broken) << "1.0\n1\nMedium\n1;Lava;1;1;\n";
  for (const std::filesystem::path& path :
       {broken, std::filesystem::path(Global::mapsFolder) / "None.vdxmap"}) {
    SCOPED_TRACE(path.filename().string());
    e.editor->LoadMap(path.string());
    e.Idle();
    EXPECT_FALSE(e.editor->lastError.empty());
    EXPECT_EQ(e.editor->txtMessage->text, e.editor->lastError);
    EXPECT_TRUE(e.editor->uiLoadSave->activeSelf());
    EXPECT_EQ(e.editor->worldHexWidth, 64);
    EXPECT_EQ(e.editor->GetHexData(20, 20)->biome, BiomeEnum::Mountain);
    ASSERT_NE(e.editor->HexObject(20, 20), nullptr);
    EXPECT_EQ(e.Shown(20, 20), e.editor->GetMaterialFromBiome(BiomeEnum::Mountain).get());
  }
}

TEST(editor, ATapOnTheLineBetweenTwoHexesPaintsTheHexUnderIt) {
  Editor e;
  e.editor->SelectBiomeFromDropDown(kMountain);
  // Points on the thin line drawn between hexes: by the tips, by the sides, by a corner.
  for (const glm::vec2 offset :
       {glm::vec2{3.1f, 17.8f}, glm::vec2{16.6f, 0}, glm::vec2{-16.6f, 9.2f}, glm::vec2{0, -19.5f}}) {
    const glm::vec3 at = HexMapEditor::HexCentre(20, 33) + glm::vec3(offset, 0);
    // The hex under the point is the one whose centre is nearest.
    HexDataEditor* under = nullptr;
    float best = 1e9f;
    for (int y = 31; y <= 35; ++y)
      for (int x = 18; x <= 22; ++x)
        if (const float d = glm::distance(glm::vec3(at), HexMapEditor::HexCentre(x, y)); d < best) {
          best = d;
          under = e.editor->GetHexData(x, y);
        }
    ASSERT_NE(under, nullptr);
    under->biome = BiomeEnum::Ocean;
    const glm::vec3 s = e.editor->mainCamera->WorldToScreenPoint(at);
    e.editor->PaintAt({s.x, s.y});
    EXPECT_EQ(under->biome, BiomeEnum::Mountain) << offset.x << ", " << offset.y;
  }
}
