// The frame-rate label and the development scenes' scripts, without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../online/cloud/TranslationStandIn.h"
#include "DevtoolsFixture.h"
#include "devtools/TestMissileLauncher.h"
#include "devtools/TestRoads.h"
#include "devtools/TestTasks.h"
#include "devtools/TestTerritory.h"
#include "devtools/TestWidgets.h"
#include "devtools/UIFPS.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "online/GoogleTranslation.h"
#include "online/OnlineSettings.h"

using namespace tarnwick;
using tarnwick::ui::UIFPS;
using vardo::HexRoad;
using vardo::TestRoads;

namespace {

// The development log's lines while it lives.
struct LogCapture {
  std::vector<std::string> lines;
  int hook;
  LogCapture() {
    hook = engine::Log::AddHook([this](engine::LogLevel, std::string_view message, std::string_view) {
      lines.emplace_back(message);
    });
  }
  ~LogCapture() { engine::Log::RemoveHook(hook); }
};

bool SameColour(engine::Color a, engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

TEST_F(devtools, FrameRateColourTextAndInterval) {
  const engine::Color red = UIFPS::RateColor(0), yellow = UIFPS::RateColor(20), green = UIFPS::RateColor(60);
  EXPECT_FALSE(SameColour(red, yellow));
  EXPECT_FALSE(SameColour(yellow, green));
  struct Case {
    float rate;
    engine::Color colour;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{9.99f, red, "9.99 FPS"},
                                         {10, yellow, "10.00 FPS"},
                                         {29.99f, yellow, "29.99 FPS"},
                                         {30, green, "30.00 FPS"},
                                         {144.5f, green, "144.50 FPS"}}) {
    SCOPED_TRACE(c.rate);
    EXPECT_TRUE(SameColour(UIFPS::RateColor(c.rate), c.colour));
    EXPECT_EQ(UIFPS::RateText(c.rate), c.text);
  }

  engine::Scene scene;
  auto* object = scene.CreateGameObject("Fps");
  auto* label = object->AddComponent<engine::ui::Label>();
  auto* fps = object->AddComponent<UIFPS>();
  fps->txtFPS = label;
  // The first frame shows its own rate at once.
  fps->Tick(1 / 16.0f, 1);
  EXPECT_EQ(label->text, "16.00 FPS");
  EXPECT_TRUE(SameColour(label->color, yellow));
  // Then the mean rate of the frames of each half second: four at 16 and eight at 32 a second.
  for (int i = 0; i < 4; ++i) fps->Tick(1 / 16.0f, 1);
  for (int i = 0; i < 7; ++i) fps->Tick(1 / 32.0f, 1);
  EXPECT_EQ(label->text, "16.00 FPS");
  fps->updateInterval = 0;  // from now on every frame shows its own rate
  fps->Tick(1 / 32.0f, 1);
  EXPECT_EQ(label->text, "26.67 FPS");
  // The time scale counts: a frame at half speed is half a frame.
  fps->Tick(1 / 32.0f, 0.5f);
  EXPECT_EQ(label->text, "16.00 FPS");
  // A frame that took no time leaves the sums alone instead of making the rate infinite.
  fps->Tick(0, 1);
  EXPECT_EQ(fps->accum, 0);
}

TEST_F(devtools, RoadMeshCellsAndAtlasCorners) {
  // No road: one cell at (0, 0) with the atlas corner (0, 0).
  auto empty = TestRoads::BuildMesh({});
  ASSERT_EQ(empty->vertices().size(), 6u);
  EXPECT_EQ(empty->vertices()[0], glm::vec3(17.320507f, 0, 40));
  EXPECT_EQ(empty->uv()[3], glm::vec2(0.0625f, 0));
  EXPECT_EQ(empty->triangles(), (std::vector<int>{0, 1, 2, 2, 3, 0, 3, 5, 0, 3, 4, 5}));

  EXPECT_EQ(TestRoads::GetUVFromRoadValue(9), glm::vec2(0.125f, 0.125f));
  EXPECT_EQ(TestRoads::GetUVFromRoadValue(63), glm::vec2(0.875f, 0.875f));
  // The first road listed at a hex wins.
  const std::vector<HexRoad> roads{{1, 1, 9}, {1, 1, 3}, {2, 0, 1}};
  EXPECT_EQ(TestRoads::GetUVFromRoad(roads, 1, 1), glm::vec2(0.125f, 0.125f));
  EXPECT_EQ(TestRoads::GetUVFromRoad(roads, 0, 1), glm::vec2(0, 0));

  // A 3 x 2 box, row by row; odd rows half a hex to the right, rows 30 apart from z = 20.
  auto mesh = TestRoads::BuildMesh(roads);
  ASSERT_EQ(mesh->vertices().size(), 6u * 6);
  ASSERT_EQ(mesh->triangles().size(), 12u * 6);
  auto centre = [&](int cell) {
    const auto& v = mesh->vertices();
    return glm::vec3(v[cell * 6].x, 0, (v[cell * 6].z + v[cell * 6 + 3].z) / 2);
  };
  EXPECT_EQ(centre(0), glm::vec3(17.320507f, 0, 20));
  EXPECT_NEAR(centre(1).x - centre(0).x, 34.641014f, 1e-4f);
  EXPECT_NEAR(centre(3).x - centre(0).x, 17.320507f, 1e-4f);  // (0, 1)
  EXPECT_EQ(centre(3).z, 50);
  EXPECT_EQ(mesh->uv()[4 * 6 + 3], glm::vec2(0.125f + 0.0625f, 0.125f));  // (1, 1): tile 9
  for (const glm::vec3& n : mesh->normals()) EXPECT_EQ(n, glm::vec3(0, 1, 0));
  // The last cell's last triangle closes on its own vertices.
  EXPECT_EQ(mesh->triangles().back(), 5 * 6 + 5);
}

TEST_F(devtools, TerritoryFileStopsAtTheFirstBadLine) {
  struct Case {
    const char* name;
    const char* text;
    bool whole;
    std::vector<std::pair<int, int>> points;
  };
  const std::vector<Case> cases = {
      {"good lines, CR LF and a last line without its break",
       "3;4\r\n-1;7\n10;2",
       true,
       {{3, 4}, {-1, 7}, {10, 2}}},
      {"no semicolon", "3;4\n5 6\n7;8\n", false, {{3, 4}}},
      {"not a number", "3;4\nx;6\n7;8\n", false, {{3, 4}}},
      {"a blank line", "3;4\n\n7;8\n", false, {{3, 4}}},
      {"an empty file", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<vardo::iVector2D> pts;
    EXPECT_EQ(vardo::TestCityTerritory::ReadPoints(c.text, pts), c.whole);
    std::vector<std::pair<int, int>> got;
    for (const auto& p : pts) got.emplace_back(p.x, p.y);
    EXPECT_EQ(got, c.points);
  }

  // A missing file leaves the grid made and no points.
  engine::Scene scene;
  auto* territory = scene.CreateGameObject("Territory")->AddComponent<vardo::TestCityTerritory>();
  territory->pts.emplace_back(1, 1);
  territory->file = "/nonexistent/TestTerritory.txt";
  territory->Start();
  EXPECT_TRUE(territory->_hexGrid);
  EXPECT_TRUE(territory->pts.empty());
  territory->UpdateTerritory();  // no helper, no points: nothing drawn, nothing thrown
}

TEST_F(devtools, OutlineFillFansFromTheMiddle) {
  using shared::hex::HexGrid;
  using shared::hex::HexPoint;
  using shared::hex::TestHexGrid;
  const HexGrid grid(16, 16, 15, true, 20);
  // An outline with no corner builds nothing: no points, or one off the grid.
  EXPECT_EQ(TestHexGrid::BuildOutlineMesh(grid, {}), nullptr);
  EXPECT_EQ(TestHexGrid::BuildOutlineMesh(grid, {HexPoint(3, 3), HexPoint(40, 3)}), nullptr);

  const std::vector<HexPoint> pair{HexPoint(3, 3), HexPoint(4, 3)};
  const auto corners = grid.GetTerritory(pair);
  auto mesh = TestHexGrid::BuildOutlineMesh(grid, pair);
  ASSERT_NE(mesh, nullptr);
  const int n = static_cast<int>(corners.size());
  ASSERT_EQ(static_cast<int>(mesh->vertices().size()), n + 1);
  for (int k = 0; k < n; ++k) EXPECT_EQ(mesh->vertices()[k], corners[k]->position);
  // The middle of the corners' box, at height 0.
  float minX = 1e9f, maxX = -1e9f;
  for (const auto* c : corners) {
    minX = std::min(minX, c->position.x);
    maxX = std::max(maxX, c->position.x);
  }
  EXPECT_NEAR(mesh->vertices()[n].x, (minX + maxX) / 2, 0.006f);
  EXPECT_EQ(mesh->vertices()[n].y, 0);
  const auto& t = mesh->triangles();
  ASSERT_EQ(static_cast<int>(t.size()), 3 * n);
  EXPECT_EQ((std::vector<int>(t.begin(), t.begin() + 3)), (std::vector<int>{n, 0, 1}));
  EXPECT_EQ((std::vector<int>(t.end() - 3, t.end())), (std::vector<int>{n, n - 1, 0}));

  // The scene's three point lists, through the component.
  engine::Scene scene;
  auto* script = scene.CreateGameObject("Grid")->AddComponent<TestHexGrid>();
  script->GenerateCustom();
  auto* filter = script->gameObject().GetComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_GT(filter->mesh->vertices().size(), 12u);
  script->centerPoint = {8.7f, 8.2f};  // cut to (8, 8)
  script->radius = 0;
  script->GenerateRadius();
  EXPECT_EQ(filter->mesh->vertices().size(), 7u);  // one hexagon and its middle
  auto before = filter->mesh;
  script->points = {};
  script->Generate();
  EXPECT_EQ(filter->mesh, before);  // nothing to show: the last mesh stays
}

TEST_F(devtools, MissileLaunchesOrAcquiresOnSpaceAndLandsAtItsTarget) {
  engine::Time::Reset();
  engine::Input::Reset();
  for (const bool readyAtStart : {true, false}) {
    SCOPED_TRACE(readyAtStart ? "target ready" : "target cleared in the scene");
    engine::Scene scene;
    auto* target = scene.CreateGameObject("Target");
    target->transform().SetPosition({40, 0, 0});
    auto* missile = scene.CreateGameObject("Missile");
    auto* launcher = missile->AddComponent<vardo::TestMissileLauncher>();
    auto* body = missile->AddComponent<vardo::BallisticBody>();
    body->mass = 1e6f;  // the push toward the target's place is negligible
    launcher->rigidBody = body;
    launcher->targetTransform = &target->transform();
    launcher->targetRange = 40;
    launcher->targetReady = readyAtStart;
    scene.RunFrame();
    engine::ScriptedRandom draws{1};  // the offset (1, 0, 0)
    engine::ScopedRandomSource scoped(draws);

    engine::Input::SetKey(engine::KeyCode::Space, true);
    scene.RunFrame();
    engine::Input::SetKey(engine::KeyCode::Space, false);
    if (!readyAtStart) {
      // The first press acquires: no throw yet.
      EXPECT_TRUE(launcher->targetReady);
      EXPECT_TRUE(draws.Exhausted());
      EXPECT_EQ(target->transform().position(), glm::vec3(40, 0, 0));
      EXPECT_EQ(glm::length(body->velocity), 0);
      scene.RunFrame();
      engine::Input::SetKey(engine::KeyCode::Space, true);
      scene.RunFrame();
      engine::Input::SetKey(engine::KeyCode::Space, false);
    }
    EXPECT_GT(body->velocity.y, 0);
    // In flight it points where it goes; at 45 degrees it comes down by the target.
    scene.RunFrames(5);
    EXPECT_TRUE(launcher->_rotate);
    EXPECT_NEAR(glm::dot(missile->transform().forward(), glm::normalize(body->velocity)), 1, 1e-3f);
    ASSERT_TRUE(scene.RunUntil([&] { return body->touching(); }, 2000));
    EXPECT_FALSE(launcher->_rotate);
    EXPECT_NEAR(missile->transform().position().x, 40, 2.0f);
    EXPECT_NEAR(missile->transform().position().z, 0, 0.5f);
  }
  // Straight up no throw comes down at the target: the launcher refuses instead of flying NaN.
  engine::Scene scene;
  auto* target = scene.CreateGameObject("Target");
  target->transform().SetPosition({10, 0, 0});
  auto* missile = scene.CreateGameObject("Missile");
  auto* launcher = missile->AddComponent<vardo::TestMissileLauncher>();
  launcher->rigidBody = missile->AddComponent<vardo::BallisticBody>();
  launcher->targetTransform = &target->transform();
  launcher->angle = 0;
  launcher->Launch();
  EXPECT_EQ(launcher->rigidBody->velocity, glm::vec3(0));
}

TEST_F(devtools, ElementPlacedAgainstTheLeftEdgeOfTheTarget) {
  engine::Scene scene;
  auto* canvas = scene.CreateGameObject("Canvas")->AddComponent<engine::ui::Canvas>();
  canvas->scaleFactor = 1.5f;
  auto add = [&](const char* name, glm::vec2 at, glm::vec2 size) {
    auto* object = scene.CreateGameObject(name, &canvas->transform());
    auto* widget = object->AddComponent<engine::ui::Image>();
    widget->anchoredPosition = at;
    widget->size = size;
    return widget;
  };
  auto* target = add("Target", {400, 300}, {200, 100});
  auto* moving = add("Moving", {10, 20}, {60, 40});
  auto* holder = scene.CreateGameObject("Holder");
  holder->SetActive(false);
  auto* script = holder->AddComponent<vardo::Test3Dto2D>();
  script->objTarget = target;
  script->uiToMove = moving;
  script->UpdateUIMove();
  EXPECT_TRUE(holder->activeSelf());
  const auto t = vardo::Test3Dto2D::GetScreenRect(*target);
  const auto m = vardo::Test3Dto2D::GetScreenRect(*moving);
  EXPECT_NEAR(m.x + m.width, t.x, 1e-3f);
  EXPECT_NEAR(m.y + m.height / 2, t.y + t.height / 2, 1e-3f);
  EXPECT_NEAR(m.width, 60 * 1.5f, 1e-3f);
}

TEST_F(devtools, VectorLogLinesAndTaskTicks) {
  LogCapture log;
  engine::Scene scene;
  auto* helper = scene.CreateGameObject("Vectors")->AddComponent<vardo::Vector3Helper>();
  helper->vec1 = {1, 0, 0};
  helper->vec2 = {0, 0, 2};
  helper->value = 0.5f;
  helper->Action();
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], "Lerp: (0.5, 0.0, 1.0)");
  // Half-way round the quarter turn, half-way in length.
  EXPECT_EQ(log.lines[1], "SLerp: (1.1, 0.0, 1.1)");
  EXPECT_EQ(log.lines[2], "Cross:(0.0, -2.0, 0.0)");
  const glm::vec3 s = vardo::Vector3Helper::Slerp({1, 0, 0}, {-2, 0, 0}, 0.5f);  // opposite vectors
  EXPECT_NEAR(glm::length(s), 1.5f, 1e-4f);

  // Ticks of the interval, counted from the start (binary fractions: no rounding).
  auto* tasks = scene.CreateGameObject("Tasks")->AddComponent<TestTasks>();
  EXPECT_EQ(tasks->updateInterval, 0.1f);
  tasks->updateInterval = 0.125f;
  tasks->Start();
  for (int i = 0; i < 23; ++i) tasks->Tick(1 / 32.0f);
  EXPECT_EQ(tasks->index, 5);

  // Translation, from the service's stand-in: the first text on 200, nothing on a refusal.
  online_test::TranslationStandIn service;
  service.known["Comment vas-tu ?"] = "How are you?";
  service.Start();
  vardo::OnlineSettings& settings = vardo::OnlineSettings::Current();
  const vardo::OnlineSettings kept = settings;
  settings.translationAddress = service.Url();
  log.lines.clear();
  for (const std::string& k : {service.key, std::string("wrong key")}) {
    settings.translationKey = k;
    tasks->TestTranslation();
  }
  settings = kept;
  EXPECT_EQ(log.lines, (std::vector<std::string>{"How are you?"}));
  EXPECT_EQ(tasks->lastTranslationStatus, 400);
  ASSERT_EQ(service.Seen().size(), 2u);
  EXPECT_EQ(service.Seen()[0].path, "/language/translate/v2");
  tasks->OnLinkFailure(3, "expired");
  EXPECT_EQ(log.lines.back(), "Link Failure : expired");
}

TEST_F(devtools, TaskRoundsWaitFiveSecondsOfTheClockEach) {
  // A clock that moves one second each time it is read.
  auto now = std::chrono::system_clock::time_point{};
  engine::WallClock::Set([&] { return now += std::chrono::seconds(1); });
  LogCapture log;
  {
    engine::Scene scene;
    auto* tasks = scene.CreateGameObject("Tasks")->AddComponent<TestTasks>();
    tasks->StartCoroutine(tasks->TestMe());
    ASSERT_TRUE(scene.RunUntil([&] { return !log.lines.empty() && log.lines.back() == "End TestMe"; }, 1000));
  }
  engine::WallClock::Reset();
  ASSERT_EQ(log.lines.size(), 2u + 10 * 4);
  EXPECT_EQ(log.lines[0], "TestMe");
  for (int t = 0; t < 10; ++t) {
    SCOPED_TRACE(t);
    const std::string i = std::to_string(t);
    EXPECT_EQ(log.lines[1 + 4 * t], "Before wait 5 seconds : " + i);
    EXPECT_EQ(log.lines[2 + 4 * t], "After wait 5 seconds : " + i);
    EXPECT_EQ(log.lines[3 + 4 * t], "Task Start " + i);
    EXPECT_EQ(log.lines[4 + 4 * t], "Task End " + i);
  }
}
