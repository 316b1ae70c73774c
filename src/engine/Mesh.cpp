/*
 * Holds mesh channels, pixel textures and material properties in memory, and works out the boxes
 * that renderers occupy in the world. Mesh edits that succeed raise a version number, so a holder
 * of derived data can compare versions to see that it is out of date. Vertices must be set before
 * triangles, because indices are checked against the current vertex count. Texture reads outside
 * the picture are wrapped or clamped, while writes there are dropped. Material getters fall back
 * to defaults and never create a property; the setters do.
 */
#include "engine/Mesh.h"

#include <algorithm>

#include "engine/Log.h"

namespace tarnwick::engine {

// ---- Mesh ----

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
  vertices_ = std::move(vertices);
  // Triangles may never name a vertex that is gone: whoever draws or casts rays would read past the end.
  const int count = vertexCount();
  // Checking the upper end is enough, since SetTriangles refuses negative indices. One bad index
  // drops the whole list: going from 4 vertices to 3 with a triangle 0, 2, 3 clears them all.
  if (std::any_of(triangles_.begin(), triangles_.end(), [count](int i) { return i >= count; })) {
    Log::Warning("Mesh " + name + ": fewer vertices than its triangles use; triangles cleared");
    triangles_.clear();
  }
  RecalculateBounds();
  ++version_;
}

// Any length is taken as it is; Append later brings the channel to one entry per vertex.
void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  normals_ = std::move(normals);
  ++version_;
}

void Mesh::SetTangents(std::vector<glm::vec4> tangents) {
  tangents_ = std::move(tangents);
  ++version_;
}

void Mesh::SetUV(std::vector<glm::vec2> uv) {
  uv_ = std::move(uv);
  ++version_;
}

void Mesh::SetUV2(std::vector<glm::vec2> uv) {
  uv2_ = std::move(uv);
  ++version_;
}

void Mesh::SetColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  ++version_;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
  const int count = vertexCount();
  // An empty list passes and removes all triangles. On failure the old triangles and the version
  // stay as they were.
  if (triangles.size() % 3 != 0 ||
      std::any_of(triangles.begin(), triangles.end(), [count](int i) { return i < 0 || i >= count; })) {
    Log::Error("Mesh " + name + ": triangles refer to missing vertices or are not in threes");
    return false;
  }
  triangles_ = std::move(triangles);
  ++version_;
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  uv_.clear();
  uv2_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = {};
  // The count goes up rather than back to zero, so an emptied mesh still differs from the one seen
  // before.
  ++version_;
}

void Mesh::RecalculateNormals() {
  std::vector<glm::vec3> normals(vertices_.size(), glm::vec3(0));
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    // Triangles wound clockwise as seen from their front: (b - a) x (c - a) points out of it.
    const glm::vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    // The cross product is added unnormalised: its length is twice the triangle's area, so larger
    // faces weigh more in a shared vertex's normal. For example, (0,0,0), (0,1,0), (1,0,0) gives
    // (0,0,-1), towards a viewer looking along +z.
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (auto& n : normals) {
    const float length = glm::length(n);
    // A vertex in no triangle, or whose faces cancel out, keeps a zero normal instead of dividing
    // by zero.
    n = length > 0 ? n / length : glm::vec3(0);
  }
  normals_ = std::move(normals);
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from it.
  glm::vec3 lo = vertices_.front(), hi = vertices_.front();
  for (const auto& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::Append(const Mesh& other, const glm::mat4& matrix) {
  // Taken before any vertex is added: the other mesh's indices are shifted by this amount, so with
  // 3 vertices here its triangle 0, 1, 2 becomes 3, 4, 5.
  const int base = vertexCount();
  // The inverse transpose keeps normals perpendicular under uneven scale. Stretching x by 2 turns
  // the normal (1,1,0) into (0.5,1,0), still at right angles to the surface direction (1,-1,0),
  // which becomes (2,-1,0).
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
  // Channels that only one side has are padded so every channel keeps one entry per vertex.
  auto pad = [](auto& channel, size_t count, auto value) {
    if (!channel.empty() && channel.size() < count) channel.resize(count, value);
  };
  const size_t total = vertices_.size() + other.vertices_.size();
  auto merge = [&](auto& mine, const auto& theirs, auto value, auto convert) {
    if (mine.empty() && theirs.empty()) return;
    // Relies on vertices_ still having its old size, so the vertices are appended only after all
    // merges. With 3 vertices here without colours and 2 coloured ones coming, 3 whites are filled
    // in and then 2 colours follow.
    mine.resize(vertices_.size(), value);
    for (const auto& item : theirs) mine.push_back(convert(item));
    pad(mine, total, value);
  };
  auto same = [](const auto& x) { return x; };
  merge(normals_, other.normals_, glm::vec3(0), [&](const glm::vec3& n) {
    const glm::vec3 m = normalMatrix * n;
    return glm::length(m) > 0 ? glm::normalize(m) : m;
  });
  // Tangents lie along the surface, so they take the matrix itself, not the normal matrix; w
  // passes through unchanged and the length is not restored.
  merge(tangents_, other.tangents_, glm::vec4(0),
        [&](const glm::vec4& t) { return glm::vec4(glm::mat3(matrix) * glm::vec3(t), t.w); });
  merge(uv_, other.uv_, glm::vec2(0), same);
  merge(uv2_, other.uv2_, glm::vec2(0), same);
  merge(colors_, other.colors_, Color::white(), same);
  for (const auto& v : other.vertices_) vertices_.push_back(glm::vec3(matrix * glm::vec4(v, 1)));
  for (int index : other.triangles_) triangles_.push_back(index + base);
  RecalculateBounds();
  ++version_;
}

// ---- Texture2D ----

Texture2D::Texture2D(int width, int height, std::string name_)
    : name(std::move(name_)),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color32{255, 255, 255, 255}) {}

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels, std::string name_)
    : name(std::move(name_)), width_(std::max(0, width)), height_(std::max(0, height)) {
  // A pixel list of the wrong length is ignored and the texture is filled with opaque white, so
  // pixels_ always matches the size.
  if (pixels.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_))
    pixels_ = std::move(pixels);
  else
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color32{255, 255, 255, 255});
}

int Texture2D::Index(int x, int y) const {
  if (width_ == 0 || height_ == 0) return -1;
  if (wrapMode == TextureWrapMode::Repeat) {
    // The remainder of a negative number is negative in C++, hence the second step: at width 4, x
    // = -1 gives -1, then 3, the last column.
    x = ((x % width_) + width_) % width_;
    y = ((y % height_) + height_) % height_;
  } else {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
  }
  return y * width_ + x;
}

void Texture2D::SetPixel(int x, int y, const Color& color) { SetPixel32(x, y, Color32::From(color)); }

void Texture2D::SetPixel32(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  const int index = Index(x, y);
  return index < 0 ? Color32{0, 0, 0, 0} : pixels_[static_cast<size_t>(index)];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Pixel centres sit at half steps, hence the 0.5. At width 4, u = 0.5 gives 1.5, an even blend
  // of pixels 1 and 2.
  const float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
  // Floor, not a plain cast, which would round -0.5 up to 0 and make the blend weight negative. At
  // u = 0 the left neighbour is -1, which Index wraps or clamps.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  const Color bottom = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  const Color top = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::Lerp(bottom, top, ty);
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != pixels_.size()) {
    Log::Error("Texture " + name + ": pixel count does not match its size");
    return;
  }
  pixels_ = std::move(pixels);
}

void Texture2D::Fill(const Color& color) { std::fill(pixels_.begin(), pixels_.end(), Color32::From(color)); }

// ---- Material ----

void Material::SetColor(std::string_view property, const Color& color) {
  colors_[std::string(property)] = color;
}

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::white() : it->second;
}

void Material::SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

Material::TextureSlot& Material::Slot(std::string_view property) {
  auto it = textures_.find(property);
  // A slot is created on first use, so setting just an offset or scale already makes HasProperty
  // true.
  if (it == textures_.end()) it = textures_.emplace(std::string(property), TextureSlot{}).first;
  return it->second;
}

const Material::TextureSlot* Material::FindSlot(std::string_view property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : &it->second;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
  TextureSlot& slot = Slot(property);
  // The name must be read before the move below empties the pointer. A null texture clears the
  // name too, while offset and scale stay.
  slot.name = texture ? texture->name : std::string();
  slot.texture = std::move(texture);
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
  const TextureSlot* slot = FindSlot(property);
  return slot ? slot->texture : nullptr;
}

void Material::SetTextureName(std::string_view property, std::string textureName) {
  TextureSlot& slot = Slot(property);
  // The old texture is dropped so that it cannot disagree with the new name; GetTexture returns
  // null until SetTexture is called again.
  slot.texture.reset();
  slot.name = std::move(textureName);
}

std::string Material::GetTextureName(std::string_view property) const {
  const TextureSlot* slot = FindSlot(property);
  return slot ? slot->name : std::string();
}

void Material::SetTextureOffset(std::string_view property, const glm::vec2& offset) {
  Slot(property).offset = offset;
}

glm::vec2 Material::GetTextureOffset(std::string_view property) const {
  const TextureSlot* slot = FindSlot(property);
  return slot ? slot->offset : glm::vec2(0, 0);
}

void Material::SetTextureScale(std::string_view property, const glm::vec2& scale) {
  Slot(property).scale = scale;
}

glm::vec2 Material::GetTextureScale(std::string_view property) const {
  const TextureSlot* slot = FindSlot(property);
  return slot ? slot->scale : glm::vec2(1, 1);
}

bool Material::HasProperty(std::string_view property) const {
  return colors_.find(property) != colors_.end() || floats_.find(property) != floats_.end() ||
         textures_.find(property) != textures_.end();
}

// ---- Renderer ----

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
  // Only the first material is replaced; any further ones stay.
  if (materials.empty())
    materials.push_back(std::move(material));
  else
    materials.front() = std::move(material);
}

// Transforms all eight corners, since after a rotation any of them may be the outermost. The
// result encloses the turned box, so it can be larger than the mesh itself needs.
Bounds TransformBounds(const Bounds& local, const Transform& transform) {
  const glm::vec3 lo = local.min(), hi = local.max();
  Bounds world{transform.TransformPoint(lo), glm::vec3(0)};
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of corner pick the high or low side for x, y and z: 5 is binary 101, giving hi.x,
    // lo.y, hi.z.
    const glm::vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
    world.Encapsulate(transform.TransformPoint(p));
  }
  return world;
}

Bounds MeshRenderer::bounds() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  // With no mesh to measure, the result is a box of zero size at the object's position.
  if (!filter || !filter->mesh) return {transform().position(), glm::vec3(0)};
  return TransformBounds(filter->mesh->bounds(), transform());
}

}  // namespace tarnwick::engine
