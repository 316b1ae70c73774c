#pragma once
// The development scenes, each trying out one piece of the game alone: the road mesh, the city
// border and the outline fill, the missile, an element placed beside another, vector arithmetic,
// and timed tasks with the translation client.
#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace tarnwick::vardo::devtools {

struct TestScene {
  std::string name;
  std::function<void(engine::Scene&)> build;
};

// Every development scene, by name.
const std::vector<TestScene>& TestScenes();
const TestScene* FindTestScene(std::string_view name);

}  // namespace tarnwick::vardo::devtools
