#pragma once
// Draws a scene's meshes as its cameras see them: every enabled camera in order of depth, each
// over the previous one, with the active MeshRenderers of its culling mask. Meshes and textures
// are uploaded again whenever they or their version change.
//
// Materials are read by shader name:
//   "Layered"            the seven textures "_Layer0Tex" to "_Layer6Tex", blended by the mesh's
//                        vertex colours (r, g, b, a) and uv2 (x, y)
//   "Unlit"              colour × "_MainTex" × vertex colours, without light
//   "Water", "Fog" and any name ending in "Transparent": alpha-blended (Fog unlit)
//   "Water" also lays the mask "_ShoreGray" over the surface by world position, its texture
//                        coordinates being x × "_OceanWidth" and z × "_OceanHeight", in the colour
//                        "_ShoreColor" (white foam when unset); "_WaveSpeed" above 0 runs waves
//                        through it and over the surface, in cycles per second of scene time
//   names ending in "Cutout": opaque, pixels under half alpha dropped
//   anything else        lit colour × "_MainTex" × vertex colours
// Any lit material with "_FaceNormals" above 0 is lit by the slope of each triangle instead of
// the mesh's normals (reliefs built with their normals all up).
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/window/Renderer.h"

namespace tarnwick::engine::window {

struct MaterialLook {
  Shading shading = Shading::Lit;
  bool transparent = false;
  bool cutout = false;
};
MaterialLook LookOfShader(std::string_view shader);

CameraView ViewOf(const Camera& camera, float screenAspect, float drawDistance = 1.0f);

// What the graphics quality level (QualitySettings) leaves of the picture: the share of each
// camera's far distance that is drawn, whether water waves move, whether the shore foam is
// blurred, whether the ground is textured, and the share of the window's pixels that the 3-D view is drawn at (the interface
// stays sharp). The lowest levels are for renderers that shade on the CPU. It never touches the game.
struct QualityDetail {
  float drawDistance = 1.0f;
  bool waves = true;
  bool softShore = true;
  float resolutionScale = 1.0f;
  bool texturedGround = true;  // else each ground layer in its mean colour
};
QualityDetail DetailOfQuality(int level);

class SceneRenderer {
 public:
  explicit SceneRenderer(Renderer& renderer);
  ~SceneRenderer();

  DirectionalLight light;
  glm::vec4 clearColor{0.05f, 0.07f, 0.10f, 1.0f};

  // Clears the frame and draws what the scene's cameras see; the frame is left cleared when
  // the scene has no enabled camera. Cameras are looked for in the current scene only.
  void Render(Scene& scene, int width, int height);
  // The GL texture name of an engine texture, uploaded on first use.
  uint32_t NativeTextureOf(const std::shared_ptr<Texture2D>& texture);
  // GPU copies kept for meshes and textures still alive.
  size_t cachedMeshes() const;
  size_t cachedTextures() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick::engine::window
