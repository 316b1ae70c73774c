#pragma once
// A test scene's resumable tasks and machine translation, and the empty scripts of the
// development scenes.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Task.h"

namespace tarnwick::vardo::devtools {

// What a translation call gives back: the HTTP status and the translated texts.
struct TranslationReply {
  int status = 503;
  std::vector<std::string> translatedTexts;
};
// Translates a text from one language into another; unset while the program has no client.
using Translator =
    std::function<TranslationReply(const std::string& text, const std::string& from, const std::string& to)>;

}  // namespace tarnwick::vardo::devtools

class TestTasks : public tarnwick::engine::Component {
 public:
  float updateInterval = 0.1f;
  float timeleft = 0;
  int index = 0;  // ticks of updateInterval seconds
  tarnwick::vardo::devtools::Translator translator;

  void Start() override;
  void Update() override;
  void Tick(float deltaTime);

  // Logs the English of "Comment vas-tu ?" when the service answers 200, "Not connected" when
  // there is no translation client.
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
