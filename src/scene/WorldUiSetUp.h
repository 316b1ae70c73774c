#pragma once
// What the window's scene sets on a new world scene before its first frame: the builder's art,
// the templates of the loading display and the selector, the fog's material. The world scene
// implements it.
#include <memory>

namespace tarnwick::engine {
class GameObject;
class Material;
}  // namespace tarnwick::engine

namespace tarnwick::vardo {

class HexWorld;
class WorldBuilder;

struct WorldUiSetUp {
  // The fog's layer: a camera of its own draws it over the map's picture.
  static constexpr int kFogLayer = 8;

  virtual ~WorldUiSetUp() = default;
  // The building and dressing of the world, which takes the islands' art.
  virtual WorldBuilder& builder() = 0;
  // Plain objects stand in for the templates not given.
  virtual void SetTemplates(const engine::GameObject* loading, const engine::GameObject* selector) = 0;
  // The fog's material of the cloud styles.
  virtual void SetFogMaterial(std::shared_ptr<engine::Material> material) = 0;
};

// A new world scene on the object: it starts building on its first frame.
HexWorld& AddWorldScene(engine::GameObject& object);
WorldUiSetUp& WorldUiSetUpOf(HexWorld& world);

}  // namespace tarnwick::vardo
