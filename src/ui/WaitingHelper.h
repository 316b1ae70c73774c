#pragma once
// The busy indicator of the game scene: a text with its shadow and a picture that turns while
// the computer players play.
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/UI.h"

namespace tarnwick::shared::ui {

class WaitingHelper : public engine::Component {
 public:
  engine::ui::Label* txtWaitingShadow = nullptr;
  engine::ui::Label* txtWaiting = nullptr;
  engine::GameObject* imgWaiting = nullptr;
  bool rotateImage = true;
  glm::vec3 _vecRotate{0, 0, 1};
  float angle = 45;  // degrees a second

  // Builds a hidden indicator under the canvas, bottom centre.
  static WaitingHelper* Create(engine::GameObject& canvas);
  // A ring with a gap, so its turning shows.
  static std::shared_ptr<engine::Texture2D> MakeSpinnerTexture(int size);

  void SetText(const std::string& text);
  void Update() override;
};

}  // namespace tarnwick::shared::ui
