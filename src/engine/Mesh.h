#pragma once
// CPU-side meshes, textures and materials. Code builds and edits them; the window back end
// uploads them when their version changes, the headless one only keeps them.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace tarnwick::engine {

class Mesh {
 public:
  std::string name;

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<glm::vec3>& normals() const { return normals_; }
  const std::vector<glm::vec4>& tangents() const { return tangents_; }
  const std::vector<glm::vec2>& uv() const { return uv_; }
  const std::vector<glm::vec2>& uv2() const { return uv2_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<int>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Setting the vertices recomputes the bounds, and drops triangles that would name a vertex
  // no longer there. Triangles that name a missing vertex are refused (logged) and leave the
  // old triangles.
  void SetVertices(std::vector<glm::vec3> vertices);
  void SetNormals(std::vector<glm::vec3> normals);
  void SetTangents(std::vector<glm::vec4> tangents);
  void SetUV(std::vector<glm::vec2> uv);
  void SetUV2(std::vector<glm::vec2> uv);
  void SetColors(std::vector<Color> colors);
  bool SetTriangles(std::vector<int> triangles);
  void Clear();

  // Per-vertex normals: the normalised sum of the faces around each vertex.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  // Appends another mesh with its vertices and normals carried by `matrix`.
  void Append(const Mesh& other, const glm::mat4& matrix = glm::mat4(1));

  // Grows at every change, so the back end knows when to upload again.
  uint64_t version() const { return version_; }

 private:
  std::vector<glm::vec3> vertices_, normals_;
  std::vector<glm::vec4> tangents_;
  std::vector<glm::vec2> uv_, uv2_;
  std::vector<Color> colors_;
  std::vector<int> triangles_;
  Bounds bounds_;
  uint64_t version_ = 0;
};

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

// RGBA8 pixels, row 0 at the bottom. Apply() marks the pixels for upload.
class Texture2D {
 public:
  Texture2D(int width, int height, std::string name = {});
  // Pixels drawn ahead, row-major from the bottom row; a list of another size leaves it white.
  Texture2D(int width, int height, std::vector<Color32> pixels, std::string name = {});
  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  int width() const { return width_; }
  int height() const { return height_; }
  // Outside the texture: SetPixel does nothing, GetPixel wraps or clamps as the wrap mode says.
  void SetPixel(int x, int y, const Color& color);
  void SetPixel32(int x, int y, Color32 color);
  Color GetPixel(int x, int y) const;
  Color32 GetPixel32(int x, int y) const;
  // Bilinear sample at normalised coordinates.
  Color GetPixelBilinear(float u, float v) const;
  void SetPixels32(std::vector<Color32> pixels);
  const std::vector<Color32>& pixels32() const { return pixels_; }
  void Fill(const Color& color);
  void Apply() { ++version_; }
  uint64_t version() const { return version_; }

 private:
  int Index(int x, int y) const;
  int width_, height_;
  std::vector<Color32> pixels_;
  uint64_t version_ = 0;
};

// The "Layered" shader blends seven textures by the mesh's weights: layer 0 shows where every
// weight is zero, layers 1 to 6 follow the vertex colour (r, g, b, a) and uv2 (x, y).
inline constexpr int kBlendLayerCount = 7;
inline constexpr const char* kBlendLayerProperties[kBlendLayerCount] = {
    "_Layer0Tex", "_Layer1Tex", "_Layer2Tex", "_Layer3Tex", "_Layer4Tex", "_Layer5Tex", "_Layer6Tex"};

// A shader name with colours, numbers, textures and texture offsets and scales by property
// name ("_Color", "_MainTex", "_BumpMap").
class Material {
 public:
  explicit Material(std::string shader = {}) : shader(std::move(shader)) {}
  std::string name;
  std::string shader;

  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& color) { SetColor("_Color", color); }
  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture2D> texture) { SetTexture("_MainTex", std::move(texture)); }

  void SetColor(std::string_view property, const Color& color);
  Color GetColor(std::string_view property) const;  // white when unset
  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;  // 0 when unset
  void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
  std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
  // Texture by name only, for textures the back end loads itself.
  void SetTextureName(std::string_view property, std::string textureName);
  std::string GetTextureName(std::string_view property) const;
  void SetTextureOffset(std::string_view property, const glm::vec2& offset);
  glm::vec2 GetTextureOffset(std::string_view property) const;  // (0, 0) when unset
  void SetTextureScale(std::string_view property, const glm::vec2& scale);
  glm::vec2 GetTextureScale(std::string_view property) const;  // (1, 1) when unset
  bool HasProperty(std::string_view property) const;

 private:
  struct TextureSlot {
    std::shared_ptr<Texture2D> texture;
    std::string name;
    glm::vec2 offset{0, 0};
    glm::vec2 scale{1, 1};
  };
  TextureSlot& Slot(std::string_view property);
  const TextureSlot* FindSlot(std::string_view property) const;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
};

// Holds the mesh of an object.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

// Draws the object's mesh with its materials; bounds are in world space.
class MeshRenderer : public Component {
 public:
  std::vector<std::shared_ptr<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
  void SetMaterial(std::shared_ptr<Material> material);
  // The world box around the mesh of this object's MeshFilter; empty at the position without one.
  Bounds bounds() const;
};

// Box of the mesh's local bounds carried into world space by a transform.
Bounds TransformBounds(const Bounds& local, const Transform& transform);

}  // namespace tarnwick::engine
