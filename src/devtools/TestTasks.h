#pragma once
// A test scene's resumable tasks and machine translation, and the empty scripts of the
// development scenes.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Task.h"

class TestTasks : public tarnwick::engine::Component {
 public:
  float updateInterval = 0.1f;
  float timeleft = 0;
  int index = 0;                  // ticks of updateInterval seconds
  int lastTranslationStatus = 0;  // the service's last answer, for the scene to show

  void Start() override;
  void Update() override;
  void Tick(float deltaTime);

  // Logs the English of "Comment vas-tu ?" when the translation service answers 200.
  void TestTranslation();
  // Cloud storage failure handlers that nothing attaches.
  void OnFolderFailure(int request, const std::string& error);
  void OnLinkFailure(int request, const std::string& error);

  // Ten rounds of a five-second wait, then two log lines a frame apart.
  tarnwick::engine::Task TestMe();
  tarnwick::engine::Task DoWait(int i);
  tarnwick::engine::Task DoSomeTasks(int i);
};

class TestBehaviour : public tarnwick::engine::Component {
 public:
  void Start() override {}
};

class TestCompression : public tarnwick::engine::Component {
 public:
  void Start() override {}
  void Update() override {}
};

class TestClass {
 public:
  std::string myString;
  tarnwick::engine::GameObject* go = nullptr;
  std::string go_id;
  glm::vec3 somePosition{0};
  tarnwick::engine::Color color;
  std::vector<int> myArray{2, 43, 12};
};
