/*
 * Keeps meshes and textures as GL objects behind numeric ids and draws queued meshes with one
 * shader program. Initialize builds the program and must succeed before anything is drawn; Submit
 * then collects draws, and Render sorts, draws and drops them. Draws name their mesh and textures
 * by id, and the ids are looked up only when Render runs. The GL context must be current for
 * Initialize, for the calls that create, update or destroy resources, and for Render.
 */
#include "engine/window/Renderer.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace tarnwick::engine::window {
namespace {

// The attribute locations 0 to 4 must agree with the pointers set in CreateMesh. The texture
// transform is scale in xy and offset in zw: u 0.25 with scale 2 and offset 0.5 becomes 1.0. The
// world position is passed on because the waves, the overlay and the face normals work from it.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec2 aUv2;
layout(location = 4) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uMainTextureST;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv2;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uMainTextureST.xy + uMainTextureST.zw;
    vUv2 = aUv2;
    vColor = aColor;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// uShading carries the Shading enum's number: 0 lit, 1 layered, 2 unlit. In layered mode, weights
// adding up to 0.4 leave 0.6 for layer 0; weights adding up to 2 leave it nothing and are halved.
// The layers are sampled one by one because GLSL 3.30 lets a sampler array be indexed by constants
// only. The overlay comes before the cutoff test, so foam can raise the alpha of a fragment that
// would otherwise be dropped.
const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv2;
in vec4 vColor;
in vec3 vWorld;
uniform int uShading;
uniform vec4 uColor;
uniform bool uUseTexture;
uniform bool uUseVertexColor;
uniform float uAlphaCutoff;
uniform sampler2D uMainTexture;
uniform sampler2D uLayer[7];
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uUseOverlay;
uniform sampler2D uOverlay;
uniform vec2 uOverlayScale;
uniform vec4 uOverlayColor;
uniform bool uFaceNormals;
uniform vec3 uEye;
uniform bool uWaves;
uniform float uWavePhase;
out vec4 fragColor;
const float TAU = 6.2831853;
// The mask blurred over a few texels, so a hard-edged mask fades out softly.
float OverlayMask(vec2 at) {
    vec2 texel = 1.0 / vec2(textureSize(uOverlay, 0));
    float sum = 0.0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            sum += texture(uOverlay, at + vec2(i, j) * texel * 1.5).a;
    return sum / 25.0;
}
void main() {
    vec4 base;
    if (uShading == 1) {
        // Layer 0 fills whatever the six weights leave; weights above one are normalised.
        float w[7];
        w[1] = vColor.r; w[2] = vColor.g; w[3] = vColor.b; w[4] = vColor.a;
        w[5] = vUv2.x; w[6] = vUv2.y;
        float sum = w[1] + w[2] + w[3] + w[4] + w[5] + w[6];
        w[0] = max(0.0, 1.0 - sum);
        float total = max(sum + w[0], 1e-4);
        vec3 ground = texture(uLayer[0], vUv).rgb * w[0];
        ground += texture(uLayer[1], vUv).rgb * w[1];
        ground += texture(uLayer[2], vUv).rgb * w[2];
        ground += texture(uLayer[3], vUv).rgb * w[3];
        ground += texture(uLayer[4], vUv).rgb * w[4];
        ground += texture(uLayer[5], vUv).rgb * w[5];
        ground += texture(uLayer[6], vUv).rgb * w[6];
        base = vec4(ground / total, 1.0) * uColor;
    } else {
        base = uColor;
        if (uUseTexture) base *= texture(uMainTexture, vUv);
        if (uUseVertexColor) base *= vColor;
    }
    if (uWaves) {
        // Two crossing swells that shade the surface a little lighter and darker.
        float swell = sin(dot(vWorld.xz, vec2(0.11, 0.07)) + uWavePhase * TAU) +
                      sin(dot(vWorld.xz, vec2(-0.05, 0.13)) - uWavePhase * TAU * 0.7);
        base.rgb *= 1.0 + 0.05 * swell;
    }
    if (uUseOverlay) {
        float mask = OverlayMask(vWorld.xz * uOverlayScale);
        // Bands that run through the masked zone, strongest where the mask is full.
        float band = uWaves ? 0.5 + 0.5 * sin(mask * 14.0 - uWavePhase * TAU) : 1.0;
        float amount = smoothstep(0.05, 0.9, mask) * (0.55 + 0.45 * band) * uOverlayColor.a;
        base.rgb = mix(base.rgb, uOverlayColor.rgb, amount);
        base.a = max(base.a, amount);
    }
    if (base.a < uAlphaCutoff) discard;
    if (uShading == 2) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    if (uFaceNormals) {
        n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
        if (dot(n, uEye - vWorld) < 0.0) n = -n;
    }
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    fragColor = vec4(base.rgb * (uAmbient + uLightColor * diffuse), base.a);
}
)";

// Returns 0 on failure with the driver's log in error, cut to fit the buffer. A shader that
// compiled belongs to the caller, who must delete it.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Holds plain GL names and frees nothing itself, so it can be copied into the map; DestroyMesh or
// the renderer's destructor deletes the objects.
struct GpuMesh {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ebo = 0;
  GLsizei indexCount = 0;
  glm::vec3 centre{0};  // for sorting transparent draws
};

// One interleaved vertex of 14 floats. CreateMesh takes its offsets from here, so a new member
// needs an attribute there and an input in the vertex shader.
struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec2 uv2;
  glm::vec4 color;
};

// Texture unit 0 is the main texture, then the layers, then the overlay mask.
constexpr int kOverlayUnit = 1 + kBlendLayerCount;

static_assert(sizeof(Color32) == 4, "pixels go to GL as packed RGBA8");

glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Defines the whole image anew, so an update may also change the texture's size. Leaves the
// texture bound to whichever unit is active.
void Upload(GLuint texture, const Texture2D& source) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Both keep row 0 at the bottom.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width(), source.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               source.pixels32().data());
  // Only trilinear textures get mipmaps. The others need a minifying filter without mipmaps, since
  // GL treats a texture that lacks the levels its filter asks for as incomplete.
  const bool mipmaps = source.filterMode == FilterMode::Trilinear;
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  const GLint mag = source.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  const GLint min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  const GLint wrap = source.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Guards Fill and the draw call: optional arrays must be empty or match the vertex count, since
// Fill reads them by vertex index, and an index outside 0 to n - 1 would make GL read beyond the
// buffer.
bool Valid(const MeshView& mesh) {
  if (mesh.vertices.empty() || mesh.triangles.empty() || mesh.triangles.size() % 3 != 0) return false;
  const size_t n = mesh.vertices.size();
  auto fits = [n](size_t size) { return size == 0 || size == n; };
  if (!fits(mesh.normals.size()) || !fits(mesh.uv.size()) || !fits(mesh.uv2.size()) ||
      !fits(mesh.colors.size()))
    return false;
  return std::all_of(mesh.triangles.begin(), mesh.triangles.end(),
                     [n](int i) { return i >= 0 && static_cast<size_t>(i) < n; });
}

// Expects a view that has passed Valid. It replaces the contents of the buffers but keeps their
// names, so the attribute pointers recorded in the vertex array still hold after an update.
void Fill(GpuMesh& gpu, const MeshView& mesh) {
  std::vector<Vertex> vertices(mesh.vertices.size());
  glm::vec3 sum(0);
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i] = {mesh.vertices[i], mesh.normals.empty() ? glm::vec3(0, 1, 0) : mesh.normals[i],
                   mesh.uv.empty() ? glm::vec2(0) : mesh.uv[i], mesh.uv2.empty() ? glm::vec2(0) : mesh.uv2[i],
                   mesh.colors.empty() ? glm::vec4(1) : ToVec4(mesh.colors[i])};
    sum += mesh.vertices[i];
  }
  // The mean of the vertices in model space; Valid has ruled out a division by zero.
  gpu.centre = sum / static_cast<float>(vertices.size());
  // The vertex array comes first because it records the element buffer binding made below; without
  // it the indices would be attached to whatever array was bound.
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(int)),
               mesh.triangles.data(), GL_STATIC_DRAW);
  gpu.indexCount = static_cast<GLsizei>(mesh.triangles.size());
  glBindVertexArray(0);
}

}  // namespace

// The spans own nothing, so the view must be used before the mesh's arrays change or go away.
MeshView ViewOf(const Mesh& mesh) {
  MeshView view;
  view.vertices = mesh.vertices();
  view.normals = mesh.normals();
  view.uv = mesh.uv();
  view.uv2 = mesh.uv2();
  view.colors = mesh.colors();
  view.triangles = mesh.triangles();
  return view;
}

CameraView PerspectiveCamera(const glm::vec3& position, const glm::quat& rotation, float fieldOfViewDegrees,
                             float aspect, float nearPlane, float farPlane) {
  CameraView camera;
  camera.position = position;
  // The camera looks along its +z; GL's eye space looks along −z, so z is mirrored.
  glm::mat4 world = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
  // A point 5 units ahead of the camera has z = 5 after the inverse and -5 after the mirror, which
  // is where GL's projection expects visible points.
  camera.view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
  camera.projection = glm::perspective(glm::radians(fieldOfViewDegrees), aspect, nearPlane, farPlane);
  return camera;
}

CameraView OrthographicCamera(const glm::vec3& position, const glm::quat& rotation, float halfHeight,
                              float aspect, float nearPlane, float farPlane) {
  // Borrowed for the view matrix and position; the 60 degrees only shape a projection that the
  // next statement replaces. With halfHeight 5 and aspect 1.6 the view spans -8 to 8 across and -5
  // to 5 up.
  CameraView camera = PerspectiveCamera(position, rotation, 60, aspect, nearPlane, farPlane);
  camera.projection =
      glm::ortho(-halfHeight * aspect, halfHeight * aspect, -halfHeight, halfHeight, nearPlane, farPlane);
  return camera;
}

struct Renderer::Impl {
  GLuint program = 0;
  std::string error;
  std::unordered_map<uint32_t, GLuint> textures;
  std::unordered_map<uint32_t, GpuMesh> meshes;
  // Shared by textures and meshes, and starts at 1 because 0 means none.
  uint32_t nextId = 1;
  GLuint whiteTexture = 0;
  // Holds the material and matrix by value, so the caller may change its own copies after Submit.
  struct Draw {
    MeshId mesh;
    DrawMaterial material;
    glm::mat4 model;
  };
  std::vector<Draw> queue;
  // Initialize fills these by position. They are all GLint, so an order that differs from the list
  // there would still compile and send values to the wrong uniforms.
  struct {
    GLint model, viewProjection, normalMatrix, mainST, shading, color, useTexture, useVertexColor,
        mainTexture, layers, lightDirection, lightColor, ambient, alphaCutoff, useOverlay, overlay,
        overlayScale, overlayColor, waves, wavePhase, faceNormals, eye;
  } u{};

  // Id 0 and destroyed ids give the white texture, which leaves a colour unchanged when multiplied
  // in.
  GLuint Texture(TextureId id) const {
    auto it = textures.find(id);
    return it == textures.end() ? whiteTexture : it->second;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Deletes GL objects, so the context must still be current if anything was created. With nothing
// created it makes no GL calls.
Renderer::~Renderer() {
  for (auto& [id, mesh] : impl_->meshes) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
  }
  for (auto& [id, texture] : impl_->textures) glDeleteTextures(1, &texture);
  if (impl_->whiteTexture) glDeleteTextures(1, &impl_->whiteTexture);
  if (impl_->program) glDeleteProgram(impl_->program);
}

const char* Renderer::lastError() const { return impl_->error.c_str(); }

// On failure the program stays 0, and Render then clears the viewport without drawing.
bool Renderer::Initialize() {
  Impl& r = *impl_;
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, r.error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, r.error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  r.program = glCreateProgram();
  glAttachShader(r.program, vs);
  glAttachShader(r.program, fs);
  glLinkProgram(r.program);
  // GL keeps an attached shader alive until its program is deleted, so both can be released here
  // whether or not the link worked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(r.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(r.program, sizeof log, nullptr, log);
    r.error = std::string("shader link: ") + log;
    glDeleteProgram(r.program);
    // Zero tells Render and the destructor that there is no program.
    r.program = 0;
    return false;
  }
  auto at = [&](const char* name) { return glGetUniformLocation(r.program, name); };
  // The order must follow the members of u. A uniform that the driver has optimised away gets -1,
  // which the glUniform calls ignore.
  r.u = {at("uModel"),          at("uViewProjection"),
         at("uNormalMatrix"),   at("uMainTextureST"),
         at("uShading"),        at("uColor"),
         at("uUseTexture"),     at("uUseVertexColor"),
         at("uMainTexture"),    at("uLayer"),
         at("uLightDirection"), at("uLightColor"),
         at("uAmbient"),        at("uAlphaCutoff"),
         at("uUseOverlay"),     at("uOverlay"),
         at("uOverlayScale"),   at("uOverlayColor"),
         at("uWaves"),          at("uWavePhase"),
         at("uFaceNormals"),    at("uEye")};
  // glUniform writes to the program in use. Sampler units are part of the program's state, so
  // setting them once is enough.
  glUseProgram(r.program);
  glUniform1i(r.u.mainTexture, 0);
  // Render binds layer i to unit 1 + i. If kBlendLayerCount changes, this list must change too,
  // along with the array size and the weights in the fragment shader.
  const GLint units[kBlendLayerCount] = {1, 2, 3, 4, 5, 6, 7};
  glUniform1iv(r.u.layers, kBlendLayerCount, units);
  glUniform1i(r.u.overlay, kOverlayUnit);
  glUseProgram(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

// Returns 0 unless the pixel count matches the size, since GL reads width × height pixels from the
// array. The cast comes before the multiplication so that the product is computed in size_t.
TextureId Renderer::CreateTexture(const Texture2D& source) {
  if (source.width() <= 0 || source.height() <= 0 ||
      source.pixels32().size() != static_cast<size_t>(source.width()) * source.height())
    return 0;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  Upload(texture, source);
  const TextureId id = impl_->nextId++;
  impl_->textures[id] = texture;
  return id;
}

// Keeps both the id and the GL name, so values handed out by NativeTexture stay good. When it
// returns false the old image is untouched.
bool Renderer::UpdateTexture(TextureId id, const Texture2D& source) {
  auto it = impl_->textures.find(id);
  if (it == impl_->textures.end() ||
      source.pixels32().size() != static_cast<size_t>(source.width()) * source.height())
    return false;
  Upload(it->second, source);
  return true;
}

// Unknown ids are ignored. A queued draw that still names the texture gets the white one, as the
// lookup waits until Render.
void Renderer::DestroyTexture(TextureId id) {
  auto it = impl_->textures.find(id);
  if (it == impl_->textures.end()) return;
  glDeleteTextures(1, &it->second);
  impl_->textures.erase(it);
}

// Gives the white texture's name, not 0, for an unknown id.
uint32_t Renderer::NativeTexture(TextureId id) const { return impl_->Texture(id); }

MeshId Renderer::CreateMesh(const MeshView& mesh) {
  if (!Valid(mesh)) return 0;
  GpuMesh gpu;
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ebo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
  // the vertex buffer has to be bound before these.
  auto attribute = [](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
  };
  attribute(0, 3, offsetof(Vertex, position));
  attribute(1, 3, offsetof(Vertex, normal));
  attribute(2, 2, offsetof(Vertex, uv));
  attribute(3, 2, offsetof(Vertex, uv2));
  attribute(4, 4, offsetof(Vertex, color));
  glBindVertexArray(0);
  Fill(gpu, mesh);
  const MeshId id = impl_->nextId++;
  impl_->meshes[id] = gpu;
  return id;
}

// Returns false for an unknown id or a view that is not valid, and then leaves the uploaded mesh
// as it was.
bool Renderer::UpdateMesh(MeshId id, const MeshView& mesh) {
  auto it = impl_->meshes.find(id);
  if (it == impl_->meshes.end() || !Valid(mesh)) return false;
  Fill(it->second, mesh);
  return true;
}

void Renderer::DestroyMesh(MeshId id) {
  auto it = impl_->meshes.find(id);
  if (it == impl_->meshes.end()) return;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ebo);
  impl_->meshes.erase(it);
}

// Drops ids that name no mesh, 0 among them.
void Renderer::Submit(MeshId mesh, const DrawMaterial& material, const glm::mat4& model) {
  if (impl_->meshes.count(mesh)) impl_->queue.push_back({mesh, material, model});
}

void Renderer::Render(int width, int height, const glm::vec4& clearColor, const CameraView& camera,
                      const DirectionalLight& light, Clear clear) {
  Impl& r = *impl_;
  glViewport(0, 0, width, height);
  glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
  // glClear respects the depth mask, so with writes off the old depth would survive the clear.
  glDepthMask(GL_TRUE);
  glClear(clear == Clear::DepthOnly ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!r.program) {
    // Without this the queue would grow with every frame when the shaders failed to build.
    r.queue.clear();
    return;
  }
  glEnable(GL_DEPTH_TEST);
  // With less-or-equal, a surface drawn later at exactly the same depth still shows over the
  // earlier one.
  glDepthFunc(GL_LEQUAL);
  // Both sides of a triangle are drawn, so neither its winding nor a mirrored transform can hide
  // it.
  glDisable(GL_CULL_FACE);
  glUseProgram(r.program);
  const glm::mat4 viewProjection = camera.projection * camera.view;
  glUniformMatrix4fv(r.u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  // The shader takes the dot product with this as a cosine, so its length must be 1; the light's
  // direction must not be zero.
  const glm::vec3 direction = glm::normalize(light.direction);
  glUniform3fv(r.u.lightDirection, 1, glm::value_ptr(direction));
  glUniform3fv(r.u.lightColor, 1, glm::value_ptr(light.color));
  glUniform3fv(r.u.ambient, 1, glm::value_ptr(light.ambient));
  glUniform3fv(r.u.eye, 1, glm::value_ptr(camera.position));

  // Opaque first in submission order, then the transparent ones from far to near.
  std::vector<const Impl::Draw*> opaque, transparent;
  // The pointers lead into the queue, which must not grow or shrink until drawing is done.
  for (const Impl::Draw& d : r.queue) (d.material.transparent ? transparent : opaque).push_back(&d);
  // Squared distance from the eye to the mesh's centre in world space, which sorts the same as the
  // distance: an offset of (3, 0, 4) gives 25.
  auto depth = [&](const Impl::Draw* d) {
    const glm::vec3 centre = glm::vec3(d->model * glm::vec4(r.meshes[d->mesh].centre, 1));
    const glm::vec3 offset = centre - camera.position;
    return glm::dot(offset, offset);
  };
  // Stable, so draws at equal distance keep the order they were submitted in.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [&](const Impl::Draw* a, const Impl::Draw* b) { return depth(a) > depth(b); });

  auto draw = [&](const Impl::Draw& d) {
    const GpuMesh& mesh = r.meshes[d.mesh];
    const DrawMaterial& m = d.material;
    glUniformMatrix4fv(r.u.model, 1, GL_FALSE, glm::value_ptr(d.model));
    // The inverse transpose keeps normals perpendicular under uneven scale. With scale (2, 1, 1),
    // the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the slope (1, -1, 0)
    // stretched to (2, -1, 0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(r.u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(r.u.mainST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                m.mainTextureOffset.y);
    glUniform1i(r.u.shading, static_cast<int>(m.shading));
    glUniform4fv(r.u.color, 1, glm::value_ptr(m.color));
    glUniform1i(r.u.useTexture, m.mainTexture != 0);
    glUniform1i(r.u.useVertexColor, m.useVertexColor);
    glUniform1f(r.u.alphaCutoff, m.alphaCutoff);
    glActiveTexture(GL_TEXTURE0);
    // Each unit is bound again for each draw, with white for missing textures, so nothing stays
    // behind from the draw before.
    glBindTexture(GL_TEXTURE_2D, r.Texture(m.mainTexture));
    for (int i = 0; i < kBlendLayerCount; ++i) {
      glActiveTexture(GL_TEXTURE1 + i);
      glBindTexture(GL_TEXTURE_2D, r.Texture(m.layers[i]));
    }
    glUniform1i(r.u.useOverlay, m.overlayMask != 0);
    glUniform2f(r.u.overlayScale, m.overlayScale.x, m.overlayScale.y);
    glUniform4fv(r.u.overlayColor, 1, glm::value_ptr(m.overlayColor));
    glUniform1i(r.u.faceNormals, m.faceNormals);
    glUniform1i(r.u.waves, m.waves);
    glUniform1f(r.u.wavePhase, m.wavePhase);
    glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
    glBindTexture(GL_TEXTURE_2D, r.Texture(m.overlayMask));
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
  };
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Impl::Draw* d : opaque) draw(*d);
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 ×
  // 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Depth is still tested, so opaque meshes hide transparent ones, but transparent ones do not
  // block each other.
  glDepthMask(GL_FALSE);
  for (const Impl::Draw* d : transparent) draw(*d);
  // Writes go back on so that later drawing in this context does not inherit the disabled mask.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  // Upload binds to the active unit, so unit 0 is made active again.
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  r.queue.clear();
}

}  // namespace tarnwick::engine::window
