// The map as a player first meets it, through the window's own events: the start view and the
// camera's range, the hexes' edges, the fog over seen and unseen hexes, and units on resources.
// Pictures beside the test.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <algorithm>
#include <vector>

#include "GameRig.h"
#include "engine/Physics.h"
#include "scene/CameraHelper.h"
#include "scene/WorldBuilder.h"

using namespace tarnwick;
using app_test::Rig;
using shared::hex::HexPoint;
using shared::hex::HexVisibility;
using vardo::Global;
using vardo::Session;
using Style = shared::hex::HexWorldParam::FogOfWarEnum;

namespace {

bool IsLand(const shared::hex::HexData* h) {
  return h && h->biome != shared::hex::BiomeEnum::Ocean && h->biome != shared::hex::BiomeEnum::Lake;
}

// Where a world point is drawn, from the top left; nothing when it lies off the screen.
std::optional<glm::ivec2> OnScreen(const glm::vec3& point) {
  const glm::vec3 s = engine::Camera::main()->WorldToScreenPoint(point);
  const int x = static_cast<int>(s.x), y = engine::Screen::height() - 1 - static_cast<int>(s.y);
  if (s.z <= 0 || x < 0 || y < 0 || x >= engine::Screen::width() || y >= engine::Screen::height())
    return std::nullopt;
  return glm::ivec2(x, y);
}

float Brightness(const engine::Rgba8& c) { return (c.r + c.g + c.b) / 3.0f; }

}  // namespace

// The name given, the game opens at the top of the camera's range over the user's units, with
// every hex they see on the screen; the wheel then runs the whole range and no further.
TEST(app, NewGameOpensOverItsWholeStartArea) {
  Rig rig("glance-");
  vardo::HexWorld* world = rig.Started(true);
  if (!world) return;
  vardo::CameraHelper& camera = *world->_camHelper;
  const engine::Image start = rig.player->Picture("start-view");
  EXPECT_FLOAT_EQ(camera.transform().position().y, static_cast<float>(camera.maximumHeight));
  // The edges between land hexes are drawn darker than the ground on either side of them.
  float onEdges = 0, beside = 0;
  int edges = 0;
  for (const auto& [a, b] : world->builder().LandHexEdges()) {
    const glm::vec3 middle = (a + b) * 0.5f, across = glm::vec3(b.z - a.z, 0, a.x - b.x) * 0.3f;
    const auto on = OnScreen(middle), left = OnScreen(middle + across), right = OnScreen(middle - across);
    if (!on || !left || !right || on->y < 60 || on->y > 640) continue;
    ++edges;
    onEdges += Brightness(start.At(on->x, on->y));
    beside += (Brightness(start.At(left->x, left->y)) + Brightness(start.At(right->x, right->y))) / 2;
  }
  ASSERT_GT(edges, 10);
  EXPECT_LT(onEdges, beside * 0.85f) << "the hexes' edges hardly show";
  int seen = 0;
  for (int x = 0; x < world->worldHexWidth(); ++x)
    for (int y = 0; y < world->worldHexHeight(); ++y)
      if (world->GetHexData(x, y)->visibility == HexVisibility::Visible) {
        ++seen;
        EXPECT_TRUE(OnScreen(world->HexToPixel3(x, y)))
            << "the seen hex " << x << "," << y << " is off the screen";
      }
  EXPECT_GE(seen, 7) << "the start shows the hexes around the units";

  const glm::vec2 middle{640, 360};
  rig.player->Wheel(middle, 40);
  EXPECT_FLOAT_EQ(camera.transform().position().y, static_cast<float>(camera.minimumHeight));
  rig.player->Picture("closest");
  rig.player->Wheel(middle, -40);
  EXPECT_FLOAT_EQ(camera.transform().position().y, static_cast<float>(camera.maximumHeight));
}

// Never-seen hexes lie under a dark fog that nothing on them shows through; hexes a saved game
// kept as seen before show the map dimmed; seen hexes are clear. In every fog style.
TEST(app, FogDarkensUnseenHexesAndDimsTheOnesSeenBefore) {
  struct Case {
    Style style;
    const char* picture;
  };
  for (const Case& c : {Case{Style::AnimatedCloud, "fog-clouds"}, Case{Style::Cloud, "fog-still-clouds"},
                        Case{Style::Simple, "fog-simple"}}) {
    SCOPED_TRACE(c.picture);
    Rig rig("glance-");
    vardo::HexWorld* world = rig.Started(true, c.style);
    if (!world) return;
    ASSERT_TRUE(world->_fogObj);
    // A band of the hexes not yet seen around the seen ones, as a saved game's fogged hexes
    // come back, with never-seen hexes beyond it.
    const HexPoint home = Session().userPlayer->units.front()->position;
    int sight = 0;
    for (int x = 0; x < world->worldHexWidth(); ++x)
      for (int y = 0; y < world->worldHexHeight(); ++y)
        if (world->GetHexData(x, y)->visibility == HexVisibility::Visible)
          sight = std::max(sight, home.DistanceTo({x, y}));
    std::vector<HexPoint> before;
    for (int x = 0; x < world->worldHexWidth(); ++x)
      for (int y = 0; y < world->worldHexHeight(); ++y)
        if (world->GetHexData(x, y)->visibility == HexVisibility::Hidden &&
            home.DistanceTo({x, y}) <= sight + 3)
          before.push_back({x, y});
    ASSERT_FALSE(before.empty());
    world->SetMapVisibility(before, HexVisibility::FogOfWar);
    // From high above, where all three show side by side.
    world->_camHelper->SetEnabled(false);
    world->_camHelper->transform().SetPosition(world->HexToPixel3(home) + glm::vec3(0, 300, -210));
    const engine::Image frame = rig.player->Picture(c.picture);

    // Each hex is judged where its piece of fog is drawn, a hex size over the ground; only hexes
    // whose neighbours share their state have one alpha all over.
    std::vector<float> clear, dimmed, dark;
    for (int x = 0; x < world->worldHexWidth(); ++x)
      for (int y = 0; y < world->worldHexHeight(); ++y) {
        const shared::hex::HexData* hex = world->GetHexData(x, y);
        bool uniform = true;
        for (const shared::hex::HexData* n : hex->neighbors)
          uniform = uniform && n && n->visibility == hex->visibility;
        if (!uniform || !hex->units.empty() || hex->resourceObject) continue;
        const auto at =
            OnScreen(world->HexToPixel3(x, y) + glm::vec3(0, world->hexSize, -0.25f * world->hexSize));
        // Clear of the bars.
        if (!at || at->y < 60 || at->y > 640) continue;
        const float b = Brightness(frame.At(at->x, at->y));
        if (hex->visibility == HexVisibility::Hidden) dark.push_back(b);
        if (!IsLand(hex)) continue;
        if (hex->visibility == HexVisibility::FogOfWar) dimmed.push_back(b);
        if (hex->visibility == HexVisibility::Visible) clear.push_back(b);
      }
    auto mean = [](const std::vector<float>& v) {
      float sum = 0;
      for (float b : v) sum += b;
      return v.empty() ? 0.0f : sum / static_cast<float>(v.size());
    };
    ASSERT_FALSE(clear.empty());
    ASSERT_FALSE(dimmed.empty());
    ASSERT_FALSE(dark.empty());
    EXPECT_LT(*std::max_element(dark.begin(), dark.end()), 90.0f) << "a never-seen hex shows through";
    EXPECT_LT(mean(dimmed), mean(clear) * 0.8f) << "hexes seen before are not dimmed";
    EXPECT_GT(mean(dimmed), mean(dark) + 15.0f) << "hexes seen before are as dark as unseen ones";
  }
}

// A unit on a resource stays in full view whatever the resource, and a click on it still
// selects it.
TEST(app, UnitsStandClearOfTheResourcesUnderThem) {
  Rig rig("glance-");
  vardo::HexWorld* world = rig.Started();
  if (!world) return;
  app_test::Player& player = *rig.player;
  player.Wheel({640, 360}, 10);
  shared::game::Unit* warrior = app_test::UserUnit(shared::game::UnitTypeEnum::Warrior);
  ASSERT_NE(warrior, nullptr);
  shared::hex::HexData* hex = world->GetHexData(warrior->position);
  const auto kept = hex->resourceType;
  if (hex->resourceObject) hex->resourceObject->SetActive(false);
  auto units = [&](bool shown) {
    for (const shared::game::Unit* u : hex->units)
      if (u->mainObject) u->mainObject->SetActive(shown);
  };
  units(false);
  const engine::Image ground = player.Picture("unit-alone-ground");
  units(true);
  const engine::Image alone = player.Picture("unit-alone");
  auto differs = [](engine::Rgba8 a, engine::Rgba8 b, int by) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > by;
  };
  std::vector<glm::ivec2> body;
  for (int y = 0; y < alone.height; ++y)
    for (int x = 0; x < alone.width; ++x)
      if (differs(alone.At(x, y), ground.At(x, y), 60)) body.push_back({x, y});
  ASSERT_GT(body.size(), 500u) << "the units are drawn";
  for (int r = 1; r <= static_cast<int>(shared::game::ResourceTypeEnum::Whale); ++r) {
    hex->resourceType = static_cast<shared::game::ResourceTypeEnum>(r);
    SCOPED_TRACE(ToString(hex->resourceType));
    world->PlaceResource(hex);
    ASSERT_NE(hex->resourceObject, nullptr);
    const engine::Image frame = player.Picture("unit-on-resource");
    size_t hidden = 0;
    for (const glm::ivec2 p : body) hidden += differs(frame.At(p.x, p.y), alone.At(p.x, p.y), 60);
    EXPECT_LT(hidden, body.size() / 20) << "the resource hides the unit";
    rig.scene->DestroyImmediate(hex->resourceObject);
    hex->resourceObject = nullptr;
  }
  // On sheep, a click on the units still reaches them: one of them is selected.
  hex->resourceType = shared::game::ResourceTypeEnum::Sheep;
  world->PlaceResource(hex);
  player.Picture("unit-on-sheep");
  world->UnSelectUnit();
  player.ClickWorld(world->HexToPixel3(warrior->position));
  ASSERT_NE(world->selection().unitSelected, nullptr);
  EXPECT_EQ(world->selection().unitSelected->unitHexData, hex);
  hex->resourceType = kept;
}

#endif
