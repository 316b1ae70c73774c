#pragma once
// The 3-D half of the window back end: meshes and textures kept on the GPU and drawn with their
// materials under a perspective camera and one directional light. Needs the window's GL context;
// this header itself stays free of GL so callers outside the back end can use it.
#include <cstdint>
#include <memory>
#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Color.h"
#include "engine/Mesh.h"
#include "engine/window/Image.h"

namespace tarnwick::engine::window {

// Zero is "none" for both.
using TextureId = uint32_t;
using MeshId = uint32_t;

// Vertex arrays to upload; every array but vertices and triangles may be empty, and is then
// filled with a neutral value (normal up, uv 0, colour white).
struct MeshView {
  std::span<const glm::vec3> vertices;
  std::span<const glm::vec3> normals;
  std::span<const glm::vec2> uv;
  std::span<const glm::vec2> uv2;
  std::span<const Color> colors;
  std::span<const int> triangles;
};

MeshView ViewOf(const Mesh& mesh);

enum class Shading {
  Lit,      // colour × texture × (vertex colour), lit by the sun
  Layered,  // seven textures blended by vertex colour and uv2, lit
  Unlit,    // colour × texture × (vertex colour), as is (billboards, overlays)
};

struct DrawMaterial {
  Shading shading = Shading::Lit;
  glm::vec4 color{1};
  TextureId mainTexture = 0;
  glm::vec2 mainTextureScale{1};
  glm::vec2 mainTextureOffset{0};
  bool useVertexColor = false;
  // Alpha-blended after the opaque meshes, farthest first, without writing depth (water, fog).
  bool transparent = false;
  // Fragments less opaque than this are dropped (cut-out leaves and road pieces).
  float alphaCutoff = 0.003f;
  // Layered only: one texture per layer; with flatLayers each layer is its texture's mean colour
  // instead (no texture read: the cheapest ground a software renderer can shade).
  TextureId layers[kBlendLayerCount] = {};
  bool flatLayers = false;
  glm::vec3 layerColors[kBlendLayerCount] = {};
  // Lit by each triangle's own slope instead of the mesh's normals, turned towards the eye: for
  // reliefs whose stored normals all point up.
  bool faceNormals = false;
  // A mask laid over the surface by world position: its alpha at (x, z) × overlayScale mixes
  // overlayColor in, softened at its edges (foam along coasts). With waves, bands run through
  // the masked zone and the surface ripples; wavePhase is their progress in cycles.
  TextureId overlayMask = 0;
  // The mask blurred over a few texels (soft edges) rather than read once.
  bool softOverlay = true;
  glm::vec2 overlayScale{0};
  glm::vec4 overlayColor{1};
  bool waves = false;
  float wavePhase = 0;
};

// View and projection as GL wants them, built from a world where z is forward (left-handed).
struct CameraView {
  glm::mat4 view{1};
  glm::mat4 projection{1};
  glm::vec3 position{0};
};
CameraView PerspectiveCamera(const glm::vec3& position, const glm::quat& rotation, float fieldOfViewDegrees,
                             float aspect, float nearPlane, float farPlane);
// halfHeight: half the view's height in world units.
CameraView OrthographicCamera(const glm::vec3& position, const glm::quat& rotation, float halfHeight,
                              float aspect, float nearPlane, float farPlane);

struct DirectionalLight {
  glm::vec3 direction{0.3f, -1.0f, 0.4f};  // the way the light travels
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  glm::vec3 ambient{0.38f, 0.40f, 0.45f};
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False (with the reason in lastError) when the shaders do not build.
  bool Initialize();
  const char* lastError() const;

  TextureId CreateTexture(const Texture2D& texture);
  bool UpdateTexture(TextureId id, const Texture2D& texture);
  void DestroyTexture(TextureId texture);
  // The GL texture name, for the interface drawer.
  uint32_t NativeTexture(TextureId texture) const;

  // Zero when the view has no triangles or an index points past the vertices.
  MeshId CreateMesh(const MeshView& mesh);
  bool UpdateMesh(MeshId id, const MeshView& mesh);
  void DestroyMesh(MeshId mesh);

  // Queues a draw for the next Render.
  void Submit(MeshId mesh, const DrawMaterial& material, const glm::mat4& model);
  // A frame's cameras drawn at `scale` of the viewport (below one: into a smaller picture, for a
  // renderer that shades on the CPU); the size they draw at. EndFrame stretches that picture
  // over the viewport; between the two every Render draws at that size.
  glm::ivec2 BeginFrame(int width, int height, float scale);
  void EndFrame(int width, int height);
  // Clears the viewport, draws the queue (opaque, then transparent far to near) and empties it.
  // A camera drawn over another keeps the colours and clears only the depth.
  enum class Clear { ColorAndDepth, DepthOnly };
  void Render(int width, int height, const glm::vec4& clearColor, const CameraView& camera,
              const DirectionalLight& light, Clear clear = Clear::ColorAndDepth);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick::engine::window
