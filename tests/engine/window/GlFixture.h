#pragma once
// One hidden offscreen window shared by the GL tests, and a scene whose camera looks along +z
// at a screen-filling quad.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/window/SceneRenderer.h"
#include "engine/window/Window.h"

namespace tarnwick::engine::window::testing {

// Every test of the area shares this fixture (one suite, one fixture class); only the tests that
// draw open the window, through REQUIRE_GL.
class Fixture : public ::testing::Test {
 protected:
  static Window* OpenShared() {
    if (!window_ && !tried_) {
      tried_ = true;
      window_ = Window::Open({.width = 640, .height = 360, .offscreen = true}, &error_).release();
    }
    return window_;
  }
  static const std::string& glError() { return error_; }
  Window& gl() { return *window_; }
  // Draws the scene and reads the frame back.
  Image Draw(Scene& scene, SceneRenderer& renderer) {
    renderer.Render(scene, window_->width(), window_->height());
    return window_->ReadPixels();
  }

 private:
  static inline Window* window_ = nullptr;  // kept for the whole run: GL start-up is slow
  static inline bool tried_ = false;
  static inline std::string error_;
};

#define REQUIRE_GL()                                                                       \
  do {                                                                                     \
    if (!OpenShared()) GTEST_SKIP() << "no OpenGL 3.3 context can be made: " << glError(); \
  } while (0)

inline Camera* AddCamera(Scene& scene) {
  GameObject* object = scene.CreateGameObject("Camera");
  object->SetTag("MainCamera");
  return object->AddComponent<Camera>();
}

// A quad across the whole view at distance z, with optional per-vertex colours and uv2.
inline std::shared_ptr<Mesh> ScreenQuad(float z, std::vector<Color> colors = {},
                                        std::vector<glm::vec2> uv2 = {}) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices({{-50, -50, z}, {50, -50, z}, {50, 50, z}, {-50, 50, z}});
  mesh->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)));
  if (!colors.empty()) mesh->SetColors(std::move(colors));
  if (!uv2.empty()) mesh->SetUV2(std::move(uv2));
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

inline GameObject* AddDrawn(Scene& scene, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
  GameObject* object = scene.CreateGameObject("Drawn");
  object->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  object->AddComponent<MeshRenderer>()->SetMaterial(std::move(material));
  return object;
}

inline std::shared_ptr<Texture2D> Solid(Color32 colour) {
  auto texture = std::make_shared<Texture2D>(1, 1);
  texture->SetPixel32(0, 0, colour);
  texture->Apply();
  return texture;
}

}  // namespace tarnwick::engine::window::testing

// The suite name of every test here.
using engine = tarnwick::engine::window::testing::Fixture;
