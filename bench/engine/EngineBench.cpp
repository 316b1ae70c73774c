// The frame loop's own cost with many components and waiting tasks, and ray casts against a
// large terrain mesh (a tap on the map).
#include <benchmark/benchmark.h>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {
using namespace tarnwick::engine;

struct Counter : Component {
  int updates = 0;
  void Update() override { ++updates; }
};

// Never finishes: each resume adds one to steps and suspends again. The reference points at a
// local of FrameLoop, so no task may be resumed once that function has returned.
Task EveryFrame(int& steps) {
  for (;;) {
    co_await NextFrame();
    ++steps;
  }
}

void FrameLoop(benchmark::State& state) {
  Time::Reset();
  Scene scene;
  int steps = 0;
  for (int i = 0; i < state.range(0); ++i) {
    auto* counter = scene.CreateGameObject("object")->AddComponent<Counter>();
    counter->StartCoroutine(EveryFrame(steps));
  }
  for (auto _ : state) scene.RunFrame();
  benchmark::DoNotOptimize(steps);
  // One item is one object in one frame: 1000 objects over 50 frames count as 50000.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameLoop)->Arg(100)->Arg(1000)->Arg(10000);

// A grid of side n quads with gentle relief.
std::shared_ptr<Mesh> Terrain(int n) {
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) vertices.emplace_back(x, 0.5f * static_cast<float>((x * 7 + z * 13) % 5), z);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Vertices lie row by row, n + 1 to a row, so b is the vertex one row after a. With n = 64,
      // x = 2 and z = 1 give a = 67 and b = 132.
      const int a = z * (n + 1) + x, b = a + n + 1;
      triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

void RaycastTerrain(benchmark::State& state) {
  Scene scene;
  const int n = static_cast<int>(state.range(0));
  scene.CreateGameObject("island")->AddComponent<MeshCollider>(Terrain(n));
  float x = 0;
  for (auto _ : state) {
    // Moves the start by 1.37 and wraps to 0 beyond side n. From height 50 a ray drifts about 5 in
    // x and 10 in z on its way down.
    x = x + 1.37f > n ? 0 : x + 1.37f;
    auto hit = Physics::Raycast(Ray{{x, 50, n * 0.5f}, glm::normalize(glm::vec3(0.1f, -1, 0.2f))});
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(RaycastTerrain)->Arg(64)->Arg(256);

}  // namespace
