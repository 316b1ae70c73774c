/*
 * Draws meshes with OpenGL through numeric ids: textures and meshes are uploaded once, draws are
 * queued by Submit, and Render draws the queue for one camera and then empties it. Impl holds the
 * state these steps share: the id maps, the queue, the shader programs and the smaller picture.
 * Initialize needs a current GL context and comes before drawing. Each material picks a shader
 * variant, which is compiled the first time Render meets it. When BeginFrame and EndFrame bracket
 * the Render calls, the cameras may draw into a smaller picture that EndFrame stretches over the
 * window.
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

// The attribute locations have to match the ones CreateMesh sets up. uMainTextureST holds the
// scale in xy and the offset in zw; aUv2 passes through unscaled because layered materials read
// two blend weights from it. vWorld feeds the overlay, the waves and the face normals.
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

// Compiled once per kind of material (the defines below): a software rasteriser pays for the
// branches a pixel does not take, so what a material does not use is not in its shader.
//   LAYERED, UNLIT   the shading (neither: lit); FLAT_LAYERS: layers of one colour each
//   OVERLAY          the shore mask; SOFT_OVERLAY blurs it over 5 x 5 samples
//   WAVES, FACE_NORMALS
const char* kFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv2;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uColor;
uniform bool uUseTexture;
uniform bool uUseVertexColor;
uniform float uAlphaCutoff;
uniform sampler2D uMainTexture;
uniform sampler2D uLayer[7];
uniform vec3 uLayerColor[7];
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform sampler2D uOverlay;
uniform vec2 uOverlayScale;
uniform vec4 uOverlayColor;
uniform vec3 uEye;
uniform float uWavePhase;
out vec4 fragColor;
const float TAU = 6.2831853;
float OverlayMask(vec2 at) {
#ifdef SOFT_OVERLAY
    // Blurred over a few texels, so a hard-edged mask fades out softly.
    vec2 texel = 1.0 / vec2(textureSize(uOverlay, 0));
    float sum = 0.0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            sum += texture(uOverlay, at + vec2(i, j) * texel * 1.5).a;
    return sum / 25.0;
#else
    return texture(uOverlay, at).a;
#endif
}
void main() {
    vec4 base;
#ifdef LAYERED
    // Layer 0 fills whatever the six weights leave; weights above one are normalised.
    float w[7];
    w[1] = vColor.r; w[2] = vColor.g; w[3] = vColor.b; w[4] = vColor.a;
    w[5] = vUv2.x; w[6] = vUv2.y;
    float sum = w[1] + w[2] + w[3] + w[4] + w[5] + w[6];
    w[0] = max(0.0, 1.0 - sum);
    float total = max(sum + w[0], 1e-4);
#ifdef FLAT_LAYERS
    vec3 ground = uLayerColor[0] * w[0];
    for (int i = 1; i < 7; ++i) ground += uLayerColor[i] * w[i];
#else
    vec3 ground = texture(uLayer[0], vUv).rgb * w[0];
    ground += texture(uLayer[1], vUv).rgb * w[1];
    ground += texture(uLayer[2], vUv).rgb * w[2];
    ground += texture(uLayer[3], vUv).rgb * w[3];
    ground += texture(uLayer[4], vUv).rgb * w[4];
    ground += texture(uLayer[5], vUv).rgb * w[5];
    ground += texture(uLayer[6], vUv).rgb * w[6];
#endif
    base = vec4(ground / total, 1.0) * uColor;
#else
    base = uColor;
    if (uUseTexture) base *= texture(uMainTexture, vUv);
    if (uUseVertexColor) base *= vColor;
#endif
#ifdef WAVES
    // Two crossing swells that shade the surface a little lighter and darker.
    float swell = sin(dot(vWorld.xz, vec2(0.11, 0.07)) + uWavePhase * TAU) +
                  sin(dot(vWorld.xz, vec2(-0.05, 0.13)) - uWavePhase * TAU * 0.7);
    base.rgb *= 1.0 + 0.05 * swell;
#endif
#ifdef OVERLAY
    float mask = OverlayMask(vWorld.xz * uOverlayScale);
#ifdef WAVES
    // Bands that run through the masked zone, strongest where the mask is full.
    float band = 0.5 + 0.5 * sin(mask * 14.0 - uWavePhase * TAU);
#else
    float band = 1.0;
#endif
    float amount = smoothstep(0.05, 0.9, mask) * (0.55 + 0.45 * band) * uOverlayColor.a;
    base.rgb = mix(base.rgb, uOverlayColor.rgb, amount);
    base.a = max(base.a, amount);
#endif
    if (base.a < uAlphaCutoff) discard;
#ifdef UNLIT
    fragColor = base;
#else
#ifdef FACE_NORMALS
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
#else
    vec3 n = normalize(vNormal);
#endif
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    fragColor = vec4(base.rgb * (uAmbient + uLightColor * diffuse), base.a);
#endif
}
)";

// The scaled-down frame stretched over the viewport: one triangle that covers it.
const char* kStretchVertexShader = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Blending is off when this runs, so the frame's alpha is copied along with its colour. The
// smoothing between pixels comes from the linear filter set on the scaled texture.
const char* kStretchFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame;
out vec4 fragColor;
void main() { fragColor = texture(uFrame, vUv); }
)";

// Returns 0 on failure, with the driver's log in error and the shader already deleted. On success
// error keeps whatever it held, so an earlier message stays readable.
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

// Plain GL names with no destructor, so the struct can be copied into the mesh map. The buffers
// are freed by DestroyMesh or by the Renderer's destructor.
struct GpuMesh {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ebo = 0;
  GLsizei indexCount = 0;
  glm::vec3 centre{0};  // for sorting transparent draws
};

// One interleaved vertex as the buffer holds it. Layered shading reads color and uv2 as the
// weights of layers 1 to 6, so there they are not a tint and a second texture coordinate.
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

// Defines the texture's whole storage again, so an update may bring another size or filter under
// the same GL name. It leaves the texture bound on the active unit.
void Upload(GLuint texture, const Texture2D& source) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Both keep row 0 at the bottom.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width(), source.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               source.pixels32().data());
  const bool mipmaps = source.filterMode == FilterMode::Trilinear;
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  const GLint mag = source.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // The minifying filter has to be set even without mipmaps: GL's default one expects them, and a
  // texture lacking them would count as incomplete and not show its picture.
  const GLint min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  const GLint wrap = source.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Normals, uv, uv2 and colours may each be absent, but one that is present needs an entry for
// every vertex, since Fill reads them all by the same index. With 4 vertices the indices 0 to 3
// pass, while a 4 or a -1 rejects the mesh before GL could read outside the buffer.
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

// Absent arrays get defaults: a normal pointing up, zero uv and white. In layered shading white
// means weight 1 for layers 1 to 4; their sum of 4 leaves nothing for layer 0, and after
// normalising each of the four counts a quarter.
void Fill(GpuMesh& gpu, const MeshView& mesh) {
  std::vector<Vertex> vertices(mesh.vertices.size());
  glm::vec3 sum(0);
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i] = {mesh.vertices[i], mesh.normals.empty() ? glm::vec3(0, 1, 0) : mesh.normals[i],
                   mesh.uv.empty() ? glm::vec2(0) : mesh.uv[i], mesh.uv2.empty() ? glm::vec2(0) : mesh.uv2[i],
                   mesh.colors.empty() ? glm::vec4(1) : ToVec4(mesh.colors[i])};
    sum += mesh.vertices[i];
  }
  // The mean of the vertices in model space, which Render carries into the world to sort by. Valid
  // has ruled out an empty mesh, so this does not divide by zero.
  gpu.centre = sum / static_cast<float>(vertices.size());
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  // The element buffer binding is part of the vertex array's state, so it has to happen while
  // gpu.vao is bound; drawing later binds the vertex array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(int)),
               mesh.triangles.data(), GL_STATIC_DRAW);
  gpu.indexCount = static_cast<GLsizei>(mesh.triangles.size());
  glBindVertexArray(0);
}

}  // namespace

// Gathers a Mesh's arrays into the form that CreateMesh and UpdateMesh take.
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

// The field of view is the vertical one and aspect is width over height. A point 5 units ahead of
// the camera has z = 5 in its space, and the mirror makes it -5, where glm::perspective expects
// visible things. Mirroring also reverses the winding of triangles, which has no effect while
// Render keeps face culling off.
CameraView PerspectiveCamera(const glm::vec3& position, const glm::quat& rotation, float fieldOfViewDegrees,
                             float aspect, float nearPlane, float farPlane) {
  CameraView camera;
  camera.position = position;
  // The camera looks along its +z; GL's eye space looks along −z, so z is mirrored.
  glm::mat4 world = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
  camera.view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
  camera.projection = glm::perspective(glm::radians(fieldOfViewDegrees), aspect, nearPlane, farPlane);
  return camera;
}

CameraView OrthographicCamera(const glm::vec3& position, const glm::quat& rotation, float halfHeight,
                              float aspect, float nearPlane, float farPlane) {
  CameraView camera = PerspectiveCamera(position, rotation, 60, aspect, nearPlane, farPlane);
  camera.projection =
      glm::ortho(-halfHeight * aspect, halfHeight * aspect, -halfHeight, halfHeight, nearPlane, farPlane);
  return camera;
}

namespace {

// Uniform locations of one program. A uniform that the variant does not use has location -1, which
// GL ignores when it is set, so the drawing code need not ask which ones exist. ProgramOf fills
// the members by position, so a new one has to go in the same place in both lists.
struct Uniforms {
  GLint model, viewProjection, normalMatrix, mainST, color, useTexture, useVertexColor, mainTexture, layers,
      lightDirection, lightColor, ambient, alphaCutoff, overlay, overlayScale, overlayColor, wavePhase, eye,
      layerColors;
};

// The shader variant a material needs (see kFragmentShader).
unsigned VariantOf(const DrawMaterial& m) {
  // The low two bits hold the shading and each feature adds a bit of its own: a soft overlay with
  // waves adds 4 + 8 + 16 = 28. Options that would change nothing are dropped, such as softOverlay
  // without a mask or face normals on an unlit material, so such materials share one program.
  const bool overlay = m.overlayMask != 0;
  return static_cast<unsigned>(m.shading) | (overlay ? 4u : 0u) | (overlay && m.softOverlay ? 8u : 0u) |
         (m.waves ? 16u : 0u) | (m.faceNormals && m.shading != Shading::Unlit ? 32u : 0u) |
         (m.flatLayers && m.shading == Shading::Layered ? 64u : 0u);
}

// GLSL wants the version line ahead of everything else, so it starts here and kFragmentShader has
// none. Lit shading has no define of its own: it is what remains without LAYERED and UNLIT.
std::string DefinesOf(unsigned variant) {
  std::string defines = "#version 330 core\n";
  if ((variant & 3u) == static_cast<unsigned>(Shading::Layered)) defines += "#define LAYERED\n";
  if ((variant & 3u) == static_cast<unsigned>(Shading::Unlit)) defines += "#define UNLIT\n";
  if (variant & 4u) defines += "#define OVERLAY\n";
  if (variant & 8u) defines += "#define SOFT_OVERLAY\n";
  if (variant & 16u) defines += "#define WAVES\n";
  if (variant & 32u) defines += "#define FACE_NORMALS\n";
  if (variant & 64u) defines += "#define FLAT_LAYERS\n";
  return defines;
}

}  // namespace

// The renderer's whole state, GL names included.
struct Renderer::Impl {
  struct Program {
    GLuint id = 0;
    Uniforms u{};
    uint64_t frame = 0;  // the last Render that set its per-frame uniforms
  };
  GLuint vertexShader = 0;
  std::unordered_map<unsigned, Program> programs;  // by variant; id 0 when it did not build
  uint64_t frame = 0;
  std::string error;
  std::unordered_map<uint32_t, GLuint> textures;
  std::unordered_map<uint32_t, GpuMesh> meshes;
  // Textures and meshes draw from the same counter. It starts at 1, which leaves 0 free to mean no
  // texture or a failed creation.
  uint32_t nextId = 1;
  // Stands in for unknown texture ids; multiplying by white leaves the material's colour as it is.
  GLuint whiteTexture = 0;
  // The smaller picture the cameras draw into when the frame is scaled down.
  GLuint scaledFramebuffer = 0, scaledColor = 0, scaledDepth = 0;
  GLuint stretchProgram = 0, stretchVao = 0;
  // The size the scaled texture and depth buffer were last allocated with; zero makes BeginFrame
  // allocate them.
  glm::ivec2 scaledSize{0};
  // The framebuffer that was bound when BeginFrame switched to the scaled one; EndFrame draws into
  // it.
  GLint outerFramebuffer = 0;
  bool scaled = false;
  // Material and matrix are kept by value, so the caller may change or drop its own after Submit.
  struct Draw {
    MeshId mesh;
    DrawMaterial material;
    glm::mat4 model;
  };
  std::vector<Draw> queue;

  GLuint Texture(TextureId id) const {
    auto it = textures.find(id);
    return it == textures.end() ? whiteTexture : it->second;
  }

  // Built on first use; one that does not build keeps id 0 and is not tried again.
  Program& ProgramOf(unsigned variant) {
    // The entry exists before anything is compiled, which is how a failure is remembered.
    // References to elements of an unordered_map survive later insertions, so the returned program
    // stays valid when other variants are added.
    auto [it, added] = programs.try_emplace(variant);
    if (!added) return it->second;
    Program& p = it->second;
    const std::string defines = DefinesOf(variant);
    const std::string fragment = defines + kFragmentShader;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment.c_str(), error);
    if (!fs) return p;
    p.id = glCreateProgram();
    glAttachShader(p.id, vertexShader);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // GL keeps an attached shader until its program is deleted, so this frees nothing too early.
    // The vertex shader is not deleted here because all variants link against it.
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
      error = std::string("shader link: ") + log;
      glDeleteProgram(p.id);
      p.id = 0;
      return p;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.u = {at("uModel"),        at("uViewProjection"), at("uNormalMatrix"),   at("uMainTextureST"),
           at("uColor"),        at("uUseTexture"),     at("uUseVertexColor"), at("uMainTexture"),
           at("uLayer"),        at("uLightDirection"), at("uLightColor"),     at("uAmbient"),
           at("uAlphaCutoff"),  at("uOverlay"),        at("uOverlayScale"),   at("uOverlayColor"),
           at("uWavePhase"),    at("uEye"),            at("uLayerColor")};
    // glUniform calls act on the program in use. The sampler units stay the same for the program's
    // life, so they are set once here, and drawOne binds its textures to matching units.
    glUseProgram(p.id);
    glUniform1i(p.u.mainTexture, 0);
    const GLint units[kBlendLayerCount] = {1, 2, 3, 4, 5, 6, 7};
    glUniform1iv(p.u.layers, kBlendLayerCount, units);
    glUniform1i(p.u.overlay, kOverlayUnit);
    glUseProgram(0);
    return p;
  }
};

// Makes no GL call, so a Renderer can be built before there is a context.
Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Deletes GL objects, so the context they were made in must still be current.
Renderer::~Renderer() {
  for (auto& [id, mesh] : impl_->meshes) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
  }
  for (auto& [id, texture] : impl_->textures) glDeleteTextures(1, &texture);
  if (impl_->whiteTexture) glDeleteTextures(1, &impl_->whiteTexture);
  for (auto& [variant, program] : impl_->programs)
    if (program.id) glDeleteProgram(program.id);
  if (impl_->vertexShader) glDeleteShader(impl_->vertexShader);
  if (impl_->scaledFramebuffer) glDeleteFramebuffers(1, &impl_->scaledFramebuffer);
  if (impl_->scaledColor) glDeleteTextures(1, &impl_->scaledColor);
  if (impl_->stretchProgram) glDeleteProgram(impl_->stretchProgram);
  if (impl_->stretchVao) glDeleteVertexArrays(1, &impl_->stretchVao);
  if (impl_->scaledDepth) glDeleteRenderbuffers(1, &impl_->scaledDepth);
}

const char* Renderer::lastError() const { return impl_->error.c_str(); }

// On false, lastError tells why. Without a vertex shader Render still clears the screen but draws
// nothing.
bool Renderer::Initialize() {
  Impl& r = *impl_;
  r.vertexShader = Compile(GL_VERTEX_SHADER, kVertexShader, r.error);
  if (!r.vertexShader) return false;
  // The plainest variant tells whether the shaders build at all; the others are built when
  // first drawn.
  if (!r.ProgramOf(VariantOf(DrawMaterial{})).id) return false;

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The single texel has no mipmaps, so the default minifying filter would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

// Returns 0 for an empty picture or one whose pixel count does not match its size, since GL would
// read past the pixels. The width is widened before multiplying: 50000 x 50000 does not fit an
// int.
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

// The id and the GL name stay the same, so materials that hold the id show the new picture without
// being changed. On false the old picture remains.
bool Renderer::UpdateTexture(TextureId id, const Texture2D& source) {
  auto it = impl_->textures.find(id);
  if (it == impl_->textures.end() ||
      source.pixels32().size() != static_cast<size_t>(source.width()) * source.height())
    return false;
  Upload(it->second, source);
  return true;
}

// An unknown id is ignored. Materials that still name a destroyed texture draw with the white one.
void Renderer::DestroyTexture(TextureId id) {
  auto it = impl_->textures.find(id);
  if (it == impl_->textures.end()) return;
  glDeleteTextures(1, &it->second);
  impl_->textures.erase(it);
}

// An unknown id gives the white texture's name, not 0, once Initialize has made that texture.
uint32_t Renderer::NativeTexture(TextureId id) const { return impl_->Texture(id); }

MeshId Renderer::CreateMesh(const MeshView& mesh) {
  if (!Valid(mesh)) return 0;
  GpuMesh gpu;
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ebo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so vbo is bound
  // first. The vertex array remembers the buffer and the offsets, not its contents, so Fill can
  // load new data later without repeating this.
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

// A mesh that fails the check leaves the old one as it was. The vertex and triangle counts may
// differ from before.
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

// A draw with an unknown mesh is dropped without notice, which includes the 0 of a failed
// CreateMesh.
void Renderer::Submit(MeshId mesh, const DrawMaterial& material, const glm::mat4& model) {
  if (impl_->meshes.count(mesh)) impl_->queue.push_back({mesh, material, model});
}

// Empties the queue, so a second camera needs its draws submitted again. While a scaled frame is
// open, width and height are ignored in favour of the size BeginFrame returned.
void Renderer::Render(int width, int height, const glm::vec4& clearColor, const CameraView& camera,
                      const DirectionalLight& light, Clear clear) {
  Impl& r = *impl_;
  ++r.frame;
  if (r.scaled) {
    width = r.scaledSize.x;
    height = r.scaledSize.y;
  }
  glViewport(0, 0, width, height);
  glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
  // The depth mask applies to glClear too: left off, it would keep the old depths. DepthOnly keeps
  // the colours of an earlier camera, so that this one draws over them.
  glDepthMask(GL_TRUE);
  glClear(clear == Clear::DepthOnly ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!r.vertexShader) {
    // Dropped here as well, or the queue would grow with each frame.
    r.queue.clear();
    return;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  const glm::mat4 viewProjection = camera.projection * camera.view;
  // The light's direction must not be zero, as it could not be normalised.
  const glm::vec3 direction = glm::normalize(light.direction);

  // Opaque first in submission order, then the transparent ones from far to near.
  std::vector<const Impl::Draw*> opaque, transparent;
  // The lists point into the queue, which must not change before both have been drawn.
  for (const Impl::Draw& d : r.queue) (d.material.transparent ? transparent : opaque).push_back(&d);
  // The squared distance gives the same order as the distance and needs no root: an offset of (3,
  // 0, 4) gives 25. A mesh is sorted as a whole by its centre, not by triangle.
  auto depth = [&](const Impl::Draw* d) {
    const glm::vec3 centre = glm::vec3(d->model * glm::vec4(r.meshes[d->mesh].centre, 1));
    const glm::vec3 offset = centre - camera.position;
    return glm::dot(offset, offset);
  };
  // Stable, so draws at equal distance keep the order they were submitted in.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [&](const Impl::Draw* a, const Impl::Draw* b) { return depth(a) > depth(b); });

  GLuint current = 0;
  auto use = [&](const DrawMaterial& m) -> Impl::Program* {
    const unsigned variant = VariantOf(m);
    Impl::Program* p = &r.ProgramOf(variant);
    if (!p->id) return nullptr;
    if (p->id != current) {
      glUseProgram(p->id);
      current = p->id;
    }
    // Uniform values stay with their program, so camera and light are sent once per program and
    // Render. The counter is raised before drawing and a new program starts at 0, so its first use
    // always sends them.
    if (p->frame != r.frame) {
      p->frame = r.frame;
      glUniformMatrix4fv(p->u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
      glUniform3fv(p->u.lightDirection, 1, glm::value_ptr(direction));
      glUniform3fv(p->u.lightColor, 1, glm::value_ptr(light.color));
      glUniform3fv(p->u.ambient, 1, glm::value_ptr(light.ambient));
      glUniform3fv(p->u.eye, 1, glm::value_ptr(camera.position));
    }
    return p;
  };
  auto drawOne = [&](const Impl::Draw& d) {
    const DrawMaterial& m = d.material;
    const Impl::Program* p = use(m);
    if (!p) return;  // a variant that does not build draws nothing (its error is in lastError)
    const Uniforms& u = p->u;
    const GpuMesh& mesh = r.meshes[d.mesh];
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(d.model));
    // Normals need the inverse transpose to stay perpendicular under uneven scale: a model
    // stretched by 2 along x has its normals' x halved. The fragment shader restores their length.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(u.mainST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                m.mainTextureOffset.y);
    glUniform4fv(u.color, 1, glm::value_ptr(m.color));
    glUniform1i(u.useTexture, m.mainTexture != 0);
    glUniform1i(u.useVertexColor, m.useVertexColor);
    glUniform1f(u.alphaCutoff, m.alphaCutoff);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.Texture(m.mainTexture));
    if (m.shading == Shading::Layered && m.flatLayers) {
      glUniform3fv(u.layerColors, kBlendLayerCount, glm::value_ptr(m.layerColors[0]));
    } else if (m.shading == Shading::Layered) {
      for (int i = 0; i < kBlendLayerCount; ++i) {
        // Layer i goes to unit 1 + i, as ProgramOf told the samplers.
        glActiveTexture(GL_TEXTURE1 + i);
        glBindTexture(GL_TEXTURE_2D, r.Texture(m.layers[i]));
      }
    }
    if (m.overlayMask) {
      glUniform2f(u.overlayScale, m.overlayScale.x, m.overlayScale.y);
      glUniform4fv(u.overlayColor, 1, glm::value_ptr(m.overlayColor));
      glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
      glBindTexture(GL_TEXTURE_2D, r.Texture(m.overlayMask));
    }
    glUniform1f(u.wavePhase, m.wavePhase);
    glBindVertexArray(mesh.vao);
    // The null pointer means offset 0 in the vertex array's element buffer. The indices were
    // stored as int, and Valid admits no negative ones, so they read the same as unsigned.
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
  };
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Impl::Draw* d : opaque) drawOne(*d);
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that an opaque picture stays opaque: 0.5 drawn over 1 gives
  // 0.5 + 1 x 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent draws are still tested against the opaque ones but write no depth, so they do not
  // hide each other.
  glDepthMask(GL_FALSE);
  for (const Impl::Draw* d : transparent) drawOne(*d);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  r.queue.clear();
}

// Returns the size the cameras will draw at, which is the given one when no scaling takes place.
// Each scaled frame needs its EndFrame before the next BeginFrame, or the scaled framebuffer would
// be recorded as the outer one.
glm::ivec2 Renderer::BeginFrame(int width, int height, float scale) {
  Impl& r = *impl_;
  // Cleared first, so that each early return below leaves Render drawing at full size.
  r.scaled = false;
  if (scale >= 0.999f || width <= 0 || height <= 0) return {width, height};
  if (!r.stretchProgram) {
    // A texture drawn over the viewport rather than a framebuffer blit: the software
    // rasteriser's blit costs several times a plain textured draw.
    std::string ignored;
    // A failure here does not reach lastError; the frame is drawn at full size and the next scaled
    // BeginFrame tries again.
    const GLuint vs = Compile(GL_VERTEX_SHADER, kStretchVertexShader, ignored);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kStretchFragmentShader, ignored) : 0;
    if (!fs) {
      if (vs) glDeleteShader(vs);
      return {width, height};
    }
    r.stretchProgram = glCreateProgram();
    glAttachShader(r.stretchProgram, vs);
    glAttachShader(r.stretchProgram, fs);
    glLinkProgram(r.stretchProgram);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(r.stretchProgram, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(r.stretchProgram);
      r.stretchProgram = 0;
      return {width, height};
    }
    glUseProgram(r.stretchProgram);
    glUniform1i(glGetUniformLocation(r.stretchProgram, "uFrame"), 0);
    glUseProgram(0);
    // The core profile draws nothing without a vertex array bound, even though this shader reads
    // no attributes.
    glGenVertexArrays(1, &r.stretchVao);
  }
  // Rounds to the nearest pixel and keeps at least one: 801 at a scale of 0.5 gives 400.5 + 0.5,
  // so 401.
  const glm::ivec2 size{std::max(1, static_cast<int>(width * scale + 0.5f)),
                        std::max(1, static_cast<int>(height * scale + 0.5f))};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &r.outerFramebuffer);
  if (!r.scaledFramebuffer) {
    glGenFramebuffers(1, &r.scaledFramebuffer);
    glGenTextures(1, &r.scaledColor);
    glGenRenderbuffers(1, &r.scaledDepth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, r.scaledFramebuffer);
  if (size != r.scaledSize) {
    glBindTexture(GL_TEXTURE_2D, r.scaledColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, r.scaledDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.scaledColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.scaledDepth);
    r.scaledSize = size;
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Drawn at full size then.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(r.outerFramebuffer));
    // Forgetting the size makes the next BeginFrame allocate and attach the storage anew.
    r.scaledSize = {0, 0};
    return {width, height};
  }
  r.scaled = true;
  return size;
}

// Does nothing unless BeginFrame chose to scale, so it can be called after every frame. It leaves
// the depth test and blending off and the viewport at full size.
void Renderer::EndFrame(int width, int height) {
  Impl& r = *impl_;
  if (!r.scaled) return;
  r.scaled = false;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(r.outerFramebuffer));
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(r.stretchProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, r.scaledColor);
  glBindVertexArray(r.stretchVao);
  // The shader makes the corners (-1, -1), (3, -1) and (-1, 3) from the vertex numbers 0 to 2;
  // what lies outside the viewport is clipped, and vUv runs from 0 to 1 across the rest.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthMask(GL_TRUE);
}

}  // namespace tarnwick::engine::window
