#pragma once
// Scrolls a water texture to make rivers flow.

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/GameObject.h"
#include "engine/Mesh.h"

namespace tarnwick::vardo {

// Makes a river's water flow by scrolling its material's textures; the river builder enables it
// once the ribbon exists.
class WaterFlow : public engine::Component {
 public:
  glm::vec2 direction{0.1f, 0.0f};  // texture units per second in u and v
  bool Bumpmap = false;             // move "_BumpMap" with "_MainTex"
  glm::vec3 textOffset{0.0f};

  void Start() override;
  void Update() override;
  // One step of the given frame time: the offset wraps modulo 1, keeping its sign.
  void Advance(float deltaTime);

 private:
  engine::MeshRenderer* _renderer = nullptr;
  std::shared_ptr<engine::Material> _material;  // this river's own copy
};

}  // namespace tarnwick::vardo
