/*
 * Turns a scene into draws on the GPU renderer. A frame drops the copies of dead resources, sorts
 * the active cameras by depth and reads the quality level; then, camera by camera, it culls the
 * mesh renderers, translates their materials and submits what is left. Meshes and textures are
 * uploaded on first use and cached by address, and a changed version number triggers a new upload.
 * The quality switches sit in the shared Impl and must be set before any material is translated.
 * The cache owns its GPU ids and frees them through the Renderer, which must therefore outlive the
 * SceneRenderer.
 */
#include "engine/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Time.h"

namespace tarnwick::engine::window {

// Exact names are tried before the prefix and suffix rules, which combine freely:
// "UnlitTransparent" comes out unlit and blended, "LeafCutout" lit and cut out. An empty name
// falls through to lit and opaque.
MaterialLook LookOfShader(std::string_view shader) {
  auto endsWith = [&](std::string_view tail) {
    return shader.size() >= tail.size() && shader.substr(shader.size() - tail.size()) == tail;
  };
  if (shader == "Layered") return {Shading::Layered, false, false};
  if (shader == "Water") return {Shading::Lit, true, false};
  if (shader == "Fog") return {Shading::Unlit, true, false};
  const bool transparent = endsWith("Transparent"), cutout = endsWith("Cutout");
  return {shader.substr(0, 5) == "Unlit" ? Shading::Unlit : Shading::Lit, transparent, cutout};
}

CameraView ViewOf(const Camera& camera, float screenAspect, float drawDistance) {
  const Transform& eye = camera.transform();
  const float aspect = camera.aspectOverride.value_or(screenAspect);
  // For a positive near plane the depth range cannot collapse, however small the share: near 0.3
  // and far 1000 give 350 at a share of 0.35, and 0.6 at a share of 0.
  const float farPlane =
      std::max(camera.nearClipPlane * 2.0f, camera.farClipPlane * std::clamp(drawDistance, 0.0f, 1.0f));
  if (camera.orthographic)
    return OrthographicCamera(eye.position(), eye.rotation(), camera.orthographicSize, aspect,
                              camera.nearClipPlane, farPlane);
  return PerspectiveCamera(eye.position(), eye.rotation(), camera.fieldOfView, aspect, camera.nearClipPlane,
                           farPlane);
}

// The values follow QualityDetail's field order, so reordering that struct changes every level
// here. Negative levels and those from 3 up get full detail.
QualityDetail DetailOfQuality(int level) {
  switch (level) {
    case 0:
      return {0.35f, false, false, 0.5f, false};
    case 1:
      return {0.5f, false, false, 0.75f, true};
    case 2:
      // The last value is left out and takes the member's default, so the ground stays textured.
      return {0.75f, true, true, 1.0f};
    default:
      return {1.0f, true, true, 1.0f};
  }
}

namespace {

// Whether a box of the mesh's space lies wholly outside one side of the view (it draws nothing
// then): the drawing's vertex work is the main thread's on a software renderer.
bool OutsideView(const Bounds& local, const glm::mat4& modelViewProjection) {
  // One bit for each of the six sides, kept only while every corner so far lies beyond that side;
  // the loop stops once none is left.
  unsigned outsideAll = 0x3f;
  for (int corner = 0; corner < 8 && outsideAll; ++corner) {
    const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
    // Compared with w in clip space, before any division, so a corner behind the eye (negative w)
    // does not flip to the opposite side.
    const glm::vec4 p = modelViewProjection * glm::vec4(local.center + local.extents * sign, 1.0f);
    unsigned outside = 0;
    if (p.x < -p.w) outside |= 1;
    if (p.x > p.w) outside |= 2;
    if (p.y < -p.w) outside |= 4;
    if (p.y > p.w) outside |= 8;
    if (p.z < -p.w) outside |= 16;
    if (p.z > p.w) outside |= 32;
    outsideAll &= outside;
  }
  // Errs towards drawing: a box whose corners are out by different sides is kept even if nothing
  // of it shows.
  return outsideAll != 0;
}

template <typename Resource, typename Id>
struct Cached {
  // Weak, so the cache never keeps a resource alive; expiry is what Sweep looks for.
  std::weak_ptr<const Resource> source;
  Id id = 0;
  std::optional<uint64_t> version;  // of the uploaded copy; none before the first upload
};

}  // namespace

// The constructor fills this by position, so a member added or moved here has to be matched in
// that list.
struct SceneRenderer::Impl {
  Renderer& renderer;
  // Keyed by address; the weak pointer tells a dead resource from a new one at the same address.
  std::map<const Mesh*, Cached<Mesh, MeshId>> meshes;
  std::map<const Texture2D*, Cached<Texture2D, TextureId>> textures;
  // Water waves move, shores are soft and ground layers textured at the frame's quality level.
  bool waves = true;
  bool softShore = true;
  bool texturedGround = true;
  // Mean colours of the ground layers, for the flat ground.
  struct Mean {
    std::weak_ptr<const Texture2D> source;
    uint64_t version = 0;
    glm::vec3 colour{1};
  };
  std::map<const Texture2D*, Mean> means;

  glm::vec3 MeanOf(const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return glm::vec3(1);
    Mean& m = means[texture.get()];
    // A new entry has an empty weak pointer, which counts as expired, so its starting version 0 is
    // never mistaken for a computed mean.
    if (m.source.expired() || m.source.lock() != texture || m.version != texture->version()) {
      glm::dvec3 sum(0);
      for (const Color32& p : texture->pixels32()) sum += glm::dvec3(p.r, p.g, p.b);
      // A texture without pixels divides by 1 and comes out black rather than as NaN. Two pixels
      // with red 255 and 0 give 255 / (2 × 255) = 0.5.
      const double n = std::max<double>(1.0, static_cast<double>(texture->pixels32().size()));
      m = {texture, texture->version(), glm::vec3(sum / (n * 255.0))};
    }
    return m.colour;
  }

  // Needs a non-null mesh, which Render checks first. The id holds only until the next change of
  // version, which may replace it, so ask again for each draw.
  MeshId MeshOf(const std::shared_ptr<Mesh>& mesh) {
    auto& entry = meshes[mesh.get()];
    if (entry.source.expired() || entry.source.lock() != mesh) {
      if (entry.id) renderer.DestroyMesh(entry.id);
      entry = {mesh, 0, std::nullopt};
    }
    if (entry.version == mesh->version()) return entry.id;
    // Noted before the upload is tried, so a mesh that cannot be uploaded is tried and logged once
    // per version, not once per frame.
    entry.version = mesh->version();
    const MeshView view = ViewOf(*mesh);
    if (entry.id && renderer.UpdateMesh(entry.id, view)) return entry.id;
    if (entry.id) renderer.DestroyMesh(entry.id);
    // An emptied mesh draws nothing until it has triangles again.
    entry.id = renderer.CreateMesh(view);
    // Zero is normal for a mesh without triangles, so only one that has some is worth a warning.
    if (!entry.id && !mesh->triangles().empty())
      Log::Warning("renderer: mesh \"" + mesh->name + "\" has vertex arrays of different lengths; not drawn");
    return entry.id;
  }

  TextureId TextureOf(const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return 0;
    auto& entry = textures[texture.get()];
    if (entry.source.expired() || entry.source.lock() != texture) {
      if (entry.id) renderer.DestroyTexture(entry.id);
      entry = {texture, 0, std::nullopt};
    }
    if (entry.version == texture->version()) return entry.id;
    entry.version = texture->version();
    if (entry.id && renderer.UpdateTexture(entry.id, *texture)) return entry.id;
    if (entry.id) renderer.DestroyTexture(entry.id);
    entry.id = renderer.CreateTexture(*texture);
    return entry.id;
  }

  // The id is stored nowhere else, so the GPU copy is freed before its entry is erased.
  template <typename Map, typename Destroy>
  void Sweep(Map& map, Destroy destroy) {
    for (auto it = map.begin(); it != map.end();) {
      if (it->second.source.expired()) {
        if (it->second.id) destroy(it->second.id);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Uploads the textures it meets as a side effect, so it needs the GL context.
  DrawMaterial Translate(const Material& material) {
    DrawMaterial out;
    const MaterialLook look = LookOfShader(material.shader);
    out.shading = look.shading;
    out.transparent = look.transparent;
    if (look.cutout) out.alphaCutoff = 0.5f;
    const Color c = material.color();
    out.color = {c.r, c.g, c.b, c.a};
    out.mainTexture = TextureOf(material.mainTexture());
    out.mainTextureScale = material.GetTextureScale("_MainTex");
    out.mainTextureOffset = material.GetTextureOffset("_MainTex");
    // Layered ground uses the vertex colours as blend weights, so they must not tint it as well.
    out.useVertexColor = look.shading != Shading::Layered;
    if (look.shading == Shading::Layered) {
      out.flatLayers = !texturedGround;
      for (int i = 0; i < kBlendLayerCount; ++i) {
        const auto layer = material.GetTexture(kBlendLayerProperties[i]);
        out.layers[i] = TextureOf(layer);
        if (out.flatLayers) out.layerColors[i] = MeanOf(layer);
      }
    }
    out.faceNormals = material.GetFloat("_FaceNormals") > 0;
    if (material.shader == "Water") {
      out.overlayMask = TextureOf(material.GetTexture("_ShoreGray"));
      out.softOverlay = softShore;
      out.overlayScale = {material.GetFloat("_OceanWidth"), material.GetFloat("_OceanHeight")};
      const Color foam = material.HasProperty("_ShoreColor") ? material.GetColor("_ShoreColor")
                                                             : Color(0.96f, 0.98f, 1.0f, 0.9f);
      out.overlayColor = {foam.r, foam.g, foam.b, foam.a};
      const float speed = material.GetFloat("_WaveSpeed");
      out.waves = waves && speed > 0;
      // Only the fraction of a cycle is kept: 10 s at speed 0.25 is 2.5 cycles, a phase of 0.5.
      out.wavePhase = std::fmod(Time::time() * speed, 1.0f);
    }
    return out;
  }
};

SceneRenderer::SceneRenderer(Renderer& renderer)
    : impl_(std::make_unique<Impl>(Impl{renderer, {}, {}, true, true, true, {}})) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, entry] : impl_->meshes)
    if (entry.id) impl_->renderer.DestroyMesh(entry.id);
  for (auto& [key, entry] : impl_->textures)
    if (entry.id) impl_->renderer.DestroyTexture(entry.id);
}

// Shares the cache with the 3-D draws, so a texture used by both is uploaded once. Zero for no
// texture; the name may change with the texture's version, so do not store it.
uint32_t SceneRenderer::NativeTextureOf(const std::shared_ptr<Texture2D>& texture) {
  const TextureId id = impl_->TextureOf(texture);
  return id ? impl_->renderer.NativeTexture(id) : 0;
}

size_t SceneRenderer::cachedMeshes() const { return impl_->meshes.size(); }
size_t SceneRenderer::cachedTextures() const { return impl_->textures.size(); }

void SceneRenderer::Render(Scene& scene, int width, int height) {
  Impl& r = *impl_;
  Renderer& gpu = r.renderer;
  // Swept before the early return below, so frames without a camera free dead copies too.
  r.Sweep(r.meshes, [&](MeshId id) { gpu.DestroyMesh(id); });
  r.Sweep(r.textures, [&](TextureId id) { gpu.DestroyTexture(id); });
  std::erase_if(r.means, [](const auto& entry) { return entry.second.source.expired(); });

  std::vector<Camera*> cameras;
  if (Scene::CurrentOrNull() == &scene)
    for (Camera* camera : scene.cameras())
      if (camera->enabled() && camera->gameObject().activeInHierarchy()) cameras.push_back(camera);
  // Stable, so cameras of equal depth keep the scene's order.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (cameras.empty()) {
    // This path stays outside BeginFrame and EndFrame, and the default camera does not matter as
    // nothing was submitted.
    gpu.Render(width, height, clearColor, {}, light);
    return;
  }
  const float aspect = height > 0 ? static_cast<float>(width) / height : 1.0f;
  const QualityDetail detail = DetailOfQuality(QualitySettings::GetQualityLevel());
  r.waves = detail.waves;
  r.softShore = detail.softShore;
  r.texturedGround = detail.texturedGround;
  gpu.BeginFrame(width, height, detail.resolutionScale);
  const std::vector<MeshRenderer*> drawers = scene.FindObjectsOfType<MeshRenderer>();
  for (size_t i = 0; i < cameras.size(); ++i) {
    const Camera* camera = cameras[i];
    const CameraView view = ViewOf(*camera, aspect, detail.drawDistance);
    const glm::mat4 viewProjection = view.projection * view.view;
    for (MeshRenderer* drawer : drawers) {
      if (!drawer->enabled()) continue;
      GameObject& object = drawer->gameObject();
      // Layer 5 tests bit 32 of the mask; the & 31 keeps the shift within the width of an int.
      if (!(camera->cullingMask & (1 << (object.layer() & 31)))) continue;
      auto* filter = object.GetComponent<MeshFilter>();
      if (!filter || !filter->mesh) continue;
      const MeshId mesh = r.MeshOf(filter->mesh);
      if (!mesh) continue;
      const Transform& t = object.transform();
      // Reads right to left: scale, then rotate, then move into the world.
      const glm::mat4 model = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()) *
                              glm::scale(glm::mat4(1), glm::vec3(t.lossyScale()));
      // Tested after MeshOf, so a mesh out of view is already uploaded when a camera turns to it.
      if (OutsideView(filter->mesh->bounds(), viewProjection * model)) continue;
      const auto material = drawer->material();
      // Without a material the mesh is drawn lit, white and untextured.
      gpu.Submit(mesh, material ? r.Translate(*material) : DrawMaterial{}, model);
    }
    // Empties the queue, so one camera's draws must be rendered before the next camera submits its
    // own.
    gpu.Render(width, height, clearColor, view, light,
               i == 0 ? Renderer::Clear::ColorAndDepth : Renderer::Clear::DepthOnly);
  }
  gpu.EndFrame(width, height);
}

}  // namespace tarnwick::engine::window
