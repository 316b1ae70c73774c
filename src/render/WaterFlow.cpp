/*
 * Adds direction times frame time to an offset and writes it to a material held by this component.
 */
#include "render/WaterFlow.h"

#include <cmath>

#include "engine/Time.h"

namespace tarnwick::vardo {

void WaterFlow::Start() { _renderer = GetComponent<engine::MeshRenderer>(); }

void WaterFlow::Update() { Advance(engine::Time::deltaTime()); }

void WaterFlow::Advance(float deltaTime) {
  // With direction 0.1, one second takes 0.95 to 1.05, which wraps to 0.05.
  textOffset.x = std::fmod(textOffset.x + direction.x * deltaTime, 1.0f);
  textOffset.y = std::fmod(textOffset.y + direction.y * deltaTime, 1.0f);
  // Advance may run before Start, so the lookup is repeated until it succeeds.
  if (!_renderer) _renderer = GetComponent<engine::MeshRenderer>();
  if (!_renderer || !_renderer->material()) return;
  // Rivers share the template's material; each scrolls a copy of its own.
  if (_renderer->material() != _material) {
    // Runs again whenever the renderer holds a different material.
    _material = std::make_shared<engine::Material>(*_renderer->material());
    _renderer->SetMaterial(_material);
  }
  const glm::vec2 offset{textOffset.x, textOffset.y};
  _material->SetTextureOffset("_MainTex", offset);
  if (Bumpmap) _material->SetTextureOffset("_BumpMap", offset);
}

}  // namespace tarnwick::vardo
