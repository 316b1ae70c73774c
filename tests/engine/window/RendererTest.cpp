// Drawing through the real GL renderer into the offscreen window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <tuple>

#include <stb_image.h>

#include "GlFixture.h"
#include "PlaceholderScene.h"
#include "engine/Time.h"
#include "engine/window/FramePainter.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;
using namespace tarnwick::engine::window::testing;

namespace {

eng::Color32 Pixel(const win::Image& image, int x, int y) {
  const win::Rgba8 p = image.At(x, y);
  return {p.r, p.g, p.b, p.a};
}

// Within a step of rounding per channel.
::testing::AssertionResult Near(eng::Color32 actual, eng::Color32 expected, int tolerance = 3) {
  auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
  // Alpha is not compared, and the tolerance is inclusive: against 100, a channel of 103 passes
  // and 104 fails.
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << "), wanted ("
           << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
  return ::testing::AssertionSuccess();
}

// Light that leaves the base colour as it is, for exact colour checks.
void Flat(win::SceneRenderer& renderer) {
  renderer.light.color = {0, 0, 0};
  renderer.light.ambient = {1, 1, 1};
}

}  // namespace

// Paints the world once, saves it as a PNG and judges the picture read back from disk, so the
// writer is exercised too. Most checks use counts and margins instead of exact pixels, because
// grain and light vary the values.
TEST_F(engine, PlaceholderFrameShowsLandAndSea) {
  REQUIRE_GL();
  eng::Scene scene;
  win::testing::BuildPlaceholderScene(scene);
  win::FramePainter painter(gl());
  painter.Paint(scene);
  const win::Image frame = gl().ReadPixels();
  // The panel in the top-left corner lies over the sea.
  const win::Rgba8 panel = frame.At(24, 60);
  // The panel starts at 16 and its children at 16 + 12 = 28, so x = 24 shows the bare panel. The
  // sea's base colour adds up to 40 + 90 + 150 = 280, far above this limit.
  EXPECT_LT(panel.r + panel.g + panel.b, 100);

  const auto file =
      std::filesystem::temp_directory_path() / ("vardo-window-test-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(win::WritePng(file, frame));
  int w = 0, h = 0, channels = 0;
  stbi_uc* png = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(w, frame.width);
  ASSERT_EQ(h, frame.height);
  std::set<uint32_t> colours;
  int land = 0, sea = 0;
  for (int i = 0; i < w * h; ++i) {
    const int r = png[i * 4], g = png[i * 4 + 1], b = png[i * 4 + 2];
    colours.insert(r << 16 | g << 8 | b);
    if (g > r + 20 && g > b + 20) ++land;  // grass
    // The sea's base colour of (40, 90, 150) passes with blue 110 above red and 60 above green,
    // which leaves room for grain and light.
    if (b > r + 40 && b > g + 20) ++sea;
  }
  stbi_image_free(png);
  std::filesystem::remove(file);
  EXPECT_GT(colours.size(), 50u);
  EXPECT_GT(land, w * h / 50);
  EXPECT_GT(sea, w * h / 50);
}

TEST_F(engine, FrameRowsStartAtTheTop) {
  REQUIRE_GL();
  eng::Scene scene;
  AddCamera(scene);
  auto red = std::make_shared<eng::Material>("Unlit");
  red->SetColor({1, 0, 0, 1});
  // Only the upper half of the view.
  auto upper = std::make_shared<eng::Mesh>();
  upper->SetVertices({{-50, 0, 5}, {50, 0, 5}, {50, 50, 5}, {-50, 50, 5}});
  upper->SetTriangles({0, 1, 2, 0, 2, 3});
  AddDrawn(scene, upper, red);
  win::SceneRenderer renderer(gl().renderer());
  renderer.clearColor = {0, 0, 1, 1};
  const win::Image frame = Draw(scene, renderer);
  // Row 2 is near the top and height - 3 near the bottom; an image stored from the bottom up would
  // swap the two colours.
  EXPECT_TRUE(Near(Pixel(frame, 16, 2), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(frame, 16, frame.height - 3), {0, 0, 255, 255}));
}

TEST_F(engine, TerrainBlendsLayersByVertexColourAndUv2) {
  REQUIRE_GL();
  // Channels are either 0 or 200, so a mix of two layers shows up as plain halves and quarters.
  const eng::Color32 layers[eng::kBlendLayerCount] = {
      {200, 200, 200, 255},  // plain
      {0, 200, 0, 255},      // grass
      {200, 200, 0, 255},    // desert
      {0, 0, 200, 255},      // tundra
      {200, 0, 200, 255},    // marsh
      {200, 0, 0, 255},      // hill
      {0, 200, 200, 255},    // mountain
  };
  struct Case {
    eng::Color weights;
    glm::vec2 uv2;
    eng::Color32 expected;
  };
  // The first seven cases show one layer at a time, with plain standing in when the weights are
  // zero. The mixtures follow by hand: half grass and half hill is (100, 100, 0); a quarter of
  // grass leaves 0.75 for plain, so green is 50 + 150 = 200 and the others 150; two weights of 1
  // are halved, so grass and desert give (100, 200, 0).
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0}, layers[0]},
      {{1, 0, 0, 0}, {0, 0}, layers[1]},
      {{0, 1, 0, 0}, {0, 0}, layers[2]},
      {{0, 0, 1, 0}, {0, 0}, layers[3]},
      {{0, 0, 0, 1}, {0, 0}, layers[4]},
      {{0, 0, 0, 0}, {1, 0}, layers[5]},
      {{0, 0, 0, 0}, {0, 1}, layers[6]},
      // A shore corner: half grass, half hill.
      {{0.5f, 0, 0, 0}, {0.5f, 0}, {100, 100, 0, 255}},
      // Weights short of one are filled up with plain.
      {{0.25f, 0, 0, 0}, {0, 0}, {150, 200, 150, 255}},
      // Weights over one are scaled back.
      {{1, 1, 0, 0}, {0, 0}, {100, 200, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.weights.r << " " << c.weights.g << " " << c.weights.b << " "
                                      << c.weights.a << " / " << c.uv2.x << " " << c.uv2.y);
    eng::Scene scene;
    AddCamera(scene);
    auto terrain = std::make_shared<eng::Material>("Layered");
    for (int i = 0; i < eng::kBlendLayerCount; ++i)
      terrain->SetTexture(eng::kBlendLayerProperties[i], Solid(layers[i]));
    // The four vertices carry the same weights, so interpolation cannot change them and one pixel
    // is enough for the case.
    AddDrawn(scene, ScreenQuad(5, std::vector<eng::Color>(4, c.weights), std::vector<glm::vec2>(4, c.uv2)),
             terrain);
    win::SceneRenderer renderer(gl().renderer());
    Flat(renderer);
    EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), c.expected));
  }
}

TEST_F(engine, MaterialsTintBlendAndCut) {
  REQUIRE_GL();
  struct Case {
    const char* shader;
    eng::Color color;
    eng::Color vertexColor;
    eng::Color32 texel;
    eng::Color32 expected;  // over a black ground
  };
  // Colour, vertex colour and texel are multiplied: 200 × 0.5 × 1 = 100 in red, 200 × 1 × 0.5 =
  // 100 in green. Blended materials scale by alpha over black, 200 × 128 / 255 ≈ 100. Cutout tests
  // alpha instead: 100 is dropped and shows the ground, 200 is kept at full strength, where
  // blending would give about 157.
  const Case cases[] = {
      {"Unlit", {1, 1, 1, 1}, {1, 1, 1, 1}, {40, 80, 120, 255}, {40, 80, 120, 255}},
      {"Unlit", {0.5f, 1, 1, 1}, {1, 0.5f, 1, 1}, {200, 200, 200, 255}, {100, 100, 200, 255}},
      {"Water", {1, 1, 1, 0.5f}, {1, 1, 1, 1}, {0, 0, 200, 255}, {0, 0, 100, 255}},
      {"Unlit/Transparent", {1, 1, 1, 1}, {1, 1, 1, 1}, {200, 0, 0, 128}, {100, 0, 0, 255}},
      {"Unlit/Cutout", {1, 1, 1, 1}, {1, 1, 1, 1}, {200, 0, 0, 100}, {0, 0, 0, 255}},
      {"Unlit/Cutout", {1, 1, 1, 1}, {1, 1, 1, 1}, {200, 0, 0, 200}, {200, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    eng::Scene scene;
    AddCamera(scene);
    auto ground = std::make_shared<eng::Material>("Unlit");
    // Black adds nothing to a blend, so the result is the material's colour times its alpha.
    ground->SetColor({0, 0, 0, 1});
    AddDrawn(scene, ScreenQuad(8), ground);
    auto material = std::make_shared<eng::Material>(c.shader);
    material->SetColor(c.color);
    material->SetMainTexture(Solid(c.texel));
    // Submitted after the ground but nearer: blending must not depend on the order given.
    AddDrawn(scene, ScreenQuad(5, std::vector<eng::Color>(4, c.vertexColor)), material);
    win::SceneRenderer renderer(gl().renderer());
    Flat(renderer);
    EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), c.expected));
  }
}

// Keeps one renderer for all its draws, since the point is the cache: a change to a mesh or
// texture has to reach the picture although the objects stay the same.
TEST_F(engine, EditedMeshesAndTexturesAreUploadedAgain) {
  REQUIRE_GL();
  eng::Scene scene;
  AddCamera(scene);
  auto texture = Solid({10, 20, 30, 255});
  auto material = std::make_shared<eng::Material>("Unlit");
  material->SetMainTexture(texture);
  auto mesh = ScreenQuad(5, std::vector<eng::Color>(4, eng::Color::white()));
  eng::GameObject* drawn = AddDrawn(scene, mesh, material);
  win::SceneRenderer renderer(gl().renderer());
  EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), {10, 20, 30, 255}));

  texture->SetPixel32(0, 0, {200, 100, 50, 255});
  texture->Apply();
  EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), {200, 100, 50, 255}));

  // Vertex colour multiplies the texel: 0.5 × 200 = 100, and the zeros remove green and blue.
  mesh->SetColors(std::vector<eng::Color>(4, {0.5f, 0, 0, 1}));
  EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), {100, 0, 0, 255}));

  // An emptied mesh draws nothing, and draws again once it has triangles.
  mesh->SetTriangles({});
  // No clear colour was set, so this is the renderer's default, about (13, 18, 26).
  EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), eng::Color32::From({0.05f, 0.07f, 0.10f, 1})));
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), {100, 0, 0, 255}));

  EXPECT_EQ(renderer.cachedMeshes(), 1u);
  // The owners have to let go before the cache can be expected to empty: the object holds mesh and
  // material, the material holds the texture, and the locals hold them too.
  scene.DestroyImmediate(drawn);
  scene.RunFrame();  // the object's memory goes at the end of a frame
  mesh.reset();
  material.reset();
  texture.reset();
  // One more draw comes before the counts are read, so the renderer has had a pass in which to
  // drop what is gone.
  Draw(scene, renderer);
  EXPECT_EQ(renderer.cachedMeshes(), 0u);
  EXPECT_EQ(renderer.cachedTextures(), 0u);
}

TEST_F(engine, HiddenAndMaskedObjectsAreNotDrawn) {
  REQUIRE_GL();
  auto red = std::make_shared<eng::Material>("Unlit");
  red->SetColor({1, 0, 0, 1});
  const eng::Color32 background = eng::Color32::From({0.05f, 0.07f, 0.10f, 1});
  // The variants leave the red quad out in different ways: 0 switches off the object, 1 its
  // renderer, 2 hides its layer from the camera and 3 spoils the mesh. If it were drawn after all,
  // the pixel would be red instead of background.
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    eng::Scene scene;
    eng::Camera* camera = AddCamera(scene);
    eng::GameObject* drawn = AddDrawn(scene, ScreenQuad(5), red);
    // A mesh whose colours do not match its vertices is left out (and logged), not read past its end.
    if (variant == 3) drawn->GetComponent<eng::MeshFilter>()->mesh->SetColors({eng::Color::white()});
    if (variant == 0) drawn->SetActive(false);
    if (variant == 1) drawn->GetComponent<eng::MeshRenderer>()->SetEnabled(false);
    if (variant == 2) {
      drawn->SetLayer(4);
      camera->cullingMask = ~(1 << 4);
    }
    win::SceneRenderer renderer(gl().renderer());
    EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), background));
  }
}

TEST_F(engine, OrthographicCamerasDrawWithoutPerspective) {
  REQUIRE_GL();
  // A quad from x = 0.5 rightwards: its left edge lands at a different column in each projection.
  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    eng::Scene scene;
    eng::Camera* camera = AddCamera(scene);
    camera->orthographic = orthographic;
    camera->orthographicSize = 1;
    auto red = std::make_shared<eng::Material>("Unlit");
    red->SetColor({1, 0, 0, 1});
    auto quad = std::make_shared<eng::Mesh>();
    quad->SetVertices({{0.5f, -50, 5}, {50, -50, 5}, {50, 50, 5}, {0.5f, 50, 5}});
    quad->SetTriangles({0, 1, 2, 0, 2, 3});
    AddDrawn(scene, quad, red);
    win::SceneRenderer renderer(gl().renderer());
    renderer.clearColor = {0, 0, 1, 1};
    const win::Image frame = Draw(scene, renderer);
    const int w = frame.width;
    const float aspect = static_cast<float>(w) / frame.height;
    // Half the view's width at the quad, 5 units away. The orthographic half height is
    // orthographicSize = 1; in perspective it is tan(30°) × 5 ≈ 2.89, from half of a 60 degree
    // field of view. On a 640 by 360 frame the edge falls at column 410 and column 351.
    const float halfWidth = orthographic ? aspect : std::tan(glm::radians(30.0f)) * 5 * aspect;
    const int edge = static_cast<int>((0.5f / halfWidth + 1) * 0.5f * w);
    // Four columns on either side allow for rounding and still tell the two projections apart.
    EXPECT_TRUE(Near(Pixel(frame, edge - 4, 100), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(frame, edge + 4, 100), {255, 0, 0, 255}));
  }
}

TEST_F(engine, LaterCamerasDrawTheirLayersOverEarlierOnes) {
  REQUIRE_GL();
  eng::Scene scene;
  eng::Camera* ground = AddCamera(scene);
  // The two masks do not overlap, so neither camera sees the other's quad.
  ground->cullingMask = 1 << 0;
  eng::Camera* overlay = AddCamera(scene);
  overlay->cullingMask = 1 << 5;
  overlay->depth = 1;
  overlay->gameObject().SetTag("");
  auto red = std::make_shared<eng::Material>("Unlit");
  red->SetColor({1, 0, 0, 1});
  auto green = std::make_shared<eng::Material>("Unlit");
  green->SetColor({0, 1, 0, 1});
  AddDrawn(scene, ScreenQuad(5), red);
  // Farther than the red quad, yet drawn over it by the later camera.
  AddDrawn(scene, ScreenQuad(9), green)->SetLayer(5);
  win::SceneRenderer renderer(gl().renderer());
  // The green quad at 9 would lose a depth test against the red one at 5, so it can show only if
  // the later camera ignores the depths the first one left.
  EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), {0, 255, 0, 255}));
  overlay->depth = -1;  // now drawn first, and covered
  EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 16, 16), {255, 0, 0, 255}));
}

TEST_F(engine, WaterLaysItsShoreMaskByWorldPositionAndWavesRunThroughIt) {
  REQUIRE_GL();
  // The mask is opaque in its right half; the quad's x runs from about -5 to 5 across the view,
  // and x × 0.2 is the mask's u, so the right quarter of the view is foam, the rest water.
  auto mask = std::make_shared<eng::Texture2D>(64, 64, "Shore");
  // Clamping matters for x below 0: x = -1 gives u = -0.2, which clamps to the transparent edge,
  // while repeating would read 0.8 and put foam there.
  mask->wrapMode = eng::TextureWrapMode::Clamp;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) mask->SetPixel32(x, y, {0, 0, 0, static_cast<uint8_t>(x < 32 ? 0 : 255)});
  mask->Apply();
  struct Case {
    const char* name;
    bool withMask;
    float waveSpeed;
  };
  for (const Case c : {Case{"no mask", false, 0}, Case{"still", true, 0}, Case{"waves", true, 0.5f}}) {
    SCOPED_TRACE(c.name);
    // The waves depend on the clock, so each case starts from the same time.
    eng::Time::Reset();
    eng::Scene scene;
    AddCamera(scene);
    auto water = std::make_shared<eng::Material>("Water");
    water->SetMainTexture(Solid({0, 0, 200, 255}));
    water->SetColor({1, 1, 1, 1});
    if (c.withMask) water->SetTexture("_ShoreGray", mask);
    water->SetColor("_ShoreColor", {1, 1, 1, 1});
    water->SetFloat("_OceanWidth", 0.2f);
    water->SetFloat("_OceanHeight", 0.2f);
    water->SetFloat("_WaveSpeed", c.waveSpeed);
    AddDrawn(scene, ScreenQuad(5), water);
    win::SceneRenderer renderer(gl().renderer());
    Flat(renderer);
    const win::Image first = Draw(scene, renderer);
    const int right = first.width - 8, left = 8, y = first.height / 2;
    if (c.waveSpeed == 0) {
      EXPECT_TRUE(Near(Pixel(first, left, y), {0, 0, 200, 255}));
      EXPECT_TRUE(Near(Pixel(first, first.width / 2, y), {0, 0, 200, 255}));
      EXPECT_TRUE(Near(Pixel(first, right, y),
                       c.withMask ? eng::Color32{255, 255, 255, 255} : eng::Color32{0, 0, 200, 255}));
      continue;
    }
    // Waves shade the open water and move the foam's bands from one moment to the next.
    eng::Time::AdvanceBy(1.0);
    const win::Image later = Draw(scene, renderer);
    // A tolerance of 1 means that some channel has to change by at least 2 within the second.
    EXPECT_FALSE(Near(Pixel(first, left, y), Pixel(later, left, y), 1));
    EXPECT_FALSE(Near(Pixel(first, right, y), Pixel(later, right, y), 1));
    // Foam is white and the water has no red, so red tells them apart even while waves shade both.
    EXPECT_GT(Pixel(later, right, y).r, 120) << "foam stays light";
    EXPECT_LT(Pixel(later, left, y).r, 40) << "open water stays blue";
  }
}

TEST_F(engine, FaceNormalsLightAReliefWhoseNormalsAllPointUp) {
  REQUIRE_GL();
  // The quad faces the eye and the light comes from behind the eye; its stored normals point up.
  for (const bool faceNormals : {false, true}) {
    SCOPED_TRACE(faceNormals ? "face normals" : "stored normals");
    eng::Scene scene;
    AddCamera(scene);
    auto mesh = ScreenQuad(5);
    mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
    auto ground = std::make_shared<eng::Material>("Ground");
    if (faceNormals) ground->SetFloat("_FaceNormals", 1);
    AddDrawn(scene, mesh, ground);
    win::SceneRenderer renderer(gl().renderer());
    // The light travels along z, at a right angle to the stored normals, so they receive none of
    // it and with ambient at 0 the quad is black. The normal of the face itself points back at the
    // light and takes it in full, which gives white.
    renderer.light.direction = {0, 0, 1};
    renderer.light.color = {1, 1, 1};
    renderer.light.ambient = {0, 0, 0};
    const eng::Color32 expected = faceNormals ? eng::Color32{255, 255, 255, 255} : eng::Color32{0, 0, 0, 255};
    EXPECT_TRUE(Near(Pixel(Draw(scene, renderer), 320, 180), expected));
  }
}
