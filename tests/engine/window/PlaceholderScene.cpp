/*
 * Steers a camera around a ground point and builds a small hex world in code. Input changes the
 * target, distance or yaw, and Place() then clamps those fields and derives the transform from
 * them, so code that writes them directly must call it too. BuildPlaceholderScene() adds the
 * island, sea, trees, road and units in turn, then the camera and last the panel, whose button
 * keeps a copy of the starting target. Land, trees, road and units take their positions from
 * HexCentre(), which keeps them on one grid.
 */
#include "PlaceholderScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Mesh.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace tarnwick::engine::window::testing {

// ---- camera ----

void OrbitCameraControl::Start() {
  // The handler takes just the sign of deltaPinch, so a pinch event counts as one whole notch
  // however far the fingers moved. The lambda captures this, which is why the id is kept for
  // OnDestroy().
  pinchListener_ = Input::onPinch().AddListener([this](const Gesture& pinch) {
    if (pinch.isOverGui || pinch.deltaPinch == 0) return;
    Zoom(pinch.deltaPinch > 0 ? -1.0f : 1.0f);  // opening fingers come closer
  });
  Place();
}

void OrbitCameraControl::OnDestroy() {
  // Without the removal the event would go on calling a lambda whose component is gone. An id of 0
  // stands for no registration.
  if (pinchListener_) Input::onPinch().RemoveListener(pinchListener_);
}

std::optional<glm::vec3> OrbitCameraControl::GroundPoint(glm::vec2 screenPoint) const {
  const Camera* camera = GetComponent<Camera>();
  if (!camera) return std::nullopt;
  const Ray ray = camera->ScreenPointToRay({screenPoint, 0});
  if (ray.direction.y > -1e-4f) return std::nullopt;  // above the horizon
  // Cuts the ray with the plane y = 0: from a height of 10 with direction.y = -0.5 the point lies
  // -10 / -0.5 = 20 along the ray. The test above keeps the divisor away from zero.
  return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

void OrbitCameraControl::PanTo(glm::vec2 screenPoint) {
  // grab_ is empty when the touch began over the UI or above the horizon, or once a second finger
  // came down; such drags leave the map alone.
  if (!grab_) return;
  const auto now = GroundPoint(screenPoint);
  if (!now) return;
  // Moving the camera parallel to the ground moves every ground point under a pixel alike.
  target.x += grab_->x - now->x;
  target.z += grab_->z - now->z;
  // grab_ stays as it was, since after the shift the finger is over that same point again: with
  // grab x = 3 and now x = 2 the target moves by 1. At the bounds Place() holds the target back
  // and the point slips from under the finger.
  Place();
}

void OrbitCameraControl::Zoom(float notches) {
  distance += notches * zoomStep;
  Place();
}

void OrbitCameraControl::Turn(float degrees) {
  // fmod keeps the sign of its first operand, so 360 is added to keep the sum positive for turns
  // of less than a full circle: yaw 5 turned by -20 gives 345.
  yawDegrees = std::fmod(yawDegrees + degrees + 360.0f, 360.0f);
  Place();
}

void OrbitCameraControl::Place() {
  target.x = std::clamp(target.x, minBounds.x, maxBounds.x);
  target.z = std::clamp(target.z, minBounds.y, maxBounds.y);
  distance = std::clamp(distance, minDistance, maxDistance);
  const glm::quat rotation = Euler(pitchDegrees, yawDegrees, 0);
  transform().SetRotation(rotation);
  transform().SetPosition(target - (rotation * kForward) * distance);
}

void OrbitCameraControl::Update() {
  const int touches = Input::touchCount();
  if (touches == 1) {
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
      grab_ = Input::IsPointerOverUI(touch.fingerId) ? std::nullopt : GroundPoint(touch.position);
    } else if (touch.phase == TouchPhase::Moved) {
      PanTo(touch.position);
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      grab_.reset();
    }
  } else {
    // When one of two fingers lifts, the other is in mid-touch and sends no new Began, so panning
    // waits for a fresh touch instead of jumping.
    grab_.reset();
  }
  if (touches == 2) {
    // Two fingers turning about each other turn the map with them.
    const glm::vec2 d = Input::GetTouch(1).position - Input::GetTouch(0).position;
    const float angle = glm::degrees(std::atan2(d.y, d.x));
    if (twoFingerAngle_) {
      float change = angle - *twoFingerAngle_;
      // atan2 jumps at ±180, so a step from 179 to -179 reads as -358 and is put back to 2. Both
      // angles lie within ±180, so one correction is enough.
      if (change > 180) change -= 360;
      if (change < -180) change += 360;
      Turn(-change);
    }
    twoFingerAngle_ = angle;
  } else {
    twoFingerAngle_.reset();
  }
  const float wheel = Input::mouseScrollDelta().y;
  if (wheel != 0 && !Input::IsPointerOverUI()) Zoom(-wheel);
  const glm::vec2 mouse(Input::mousePosition());
  if (Input::GetMouseButton(1)) {
    // The first frame of a drag just records the position, or the map would jump by the distance
    // from the previous drag. After that, 100 units of mouse travel turn it by 30 degrees.
    if (rightDragging_) Turn((mouse.x - lastRightDrag_.x) * 0.3f);
    rightDragging_ = true;
    lastRightDrag_ = mouse;
  } else {
    rightDragging_ = false;
  }
}

// ---- the scene ----

namespace {

constexpr float kHexSize = 1.0f;  // centre to corner
const float kHexWidth = std::sqrt(3.0f) * kHexSize;
constexpr int kColumns = 9, kRows = 7;

// Odd rows sit half a tile to the right: column 2 of row 1 is at x = 2 × 1.732 + 0.866 = 4.33 and
// z = 1.5.
glm::vec3 HexCentre(int column, int row) {
  return {column * kHexWidth + (row % 2 ? kHexWidth * 0.5f : 0.0f), 0, row * 1.5f * kHexSize};
}

// Corners in the tile order: top, upper right, lower right, bottom, lower left, upper left.
std::array<glm::vec3, 6> HexCorners(const glm::vec3& c, float inset = 1.0f) {
  const float h = kHexWidth * 0.5f * inset, s = kHexSize * inset;
  return {c + glm::vec3(0, 0, s),  c + glm::vec3(h, 0, s * 0.5f),   c + glm::vec3(h, 0, -s * 0.5f),
          c + glm::vec3(0, 0, -s), c + glm::vec3(-h, 0, -s * 0.5f), c + glm::vec3(-h, 0, s * 0.5f)};
}

// The blend layer of a tile (0 to 6, one per texture of the layered material), or nothing for
// the sea around the island.
constexpr int kFlat = 0, kGreen = 1, kLow = 5, kHigh = 6;
std::optional<int> LayerAt(int column, int row) {
  if (row == 0 || row == kRows - 1 || column == 0 || column == kColumns - 1) return std::nullopt;
  static const int pattern[] = {kGreen, kFlat, 2, kLow, kGreen, 3, 4, kHigh, kGreen};
  // The formula gives the same island on each run: column 4 of row 3 yields (12 + 15) % 9 = 0,
  // which is green. The inner rows together reach all nine entries, so each layer shows up.
  return pattern[(column * 3 + row * 5) % 9];
}

// The blend weights of a layer: vertex colour (layers 1 to 4) and uv2 (layers 5 and 6).
std::pair<Color, glm::vec2> WeightsOf(int layer) {
  // Layer 0 leaves both at zero, and the blend fills the missing weight with it. Layer 3 gives
  // colour (0, 0, 1, 0) and layer 6 gives uv2 (0, 1).
  Color colour{0, 0, 0, 0};
  glm::vec2 uv2{0, 0};
  if (layer >= 1 && layer <= 4) (&colour.r)[layer - 1] = 1;
  if (layer >= 5) uv2[layer - 5] = 1;
  return {colour, uv2};
}

uint32_t Noise(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// A tileable picture of one colour with grain, so lit ground shows many shades.
std::shared_ptr<Texture2D> Grainy(Rgba8 base, uint32_t seed) {
  Image image(32, 32);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // The low byte of the noise spreads the factor over 0.8 to 1.2, so a channel of 150 ends up
      // between 120 and 180.
      const float grain = 0.8f + 0.4f * static_cast<float>(Noise(x, y, seed) & 0xffu) / 255.0f;
      image.Set(x, y, ToRgba8(glm::vec4(glm::vec3(ToVec4(base)) * grain, 1)));
    }
  return MakeTexture(image, "Grain");
}

// A round crown on a trunk, on a transparent background.
std::shared_ptr<Texture2D> TreePicture() {
  Image image(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Half a pixel is added to measure from pixel centres. The crown is a disc of radius 10
      // around (16, 12); it is tested first and so covers the trunk in rows 20 and 21.
      const float dx = x + 0.5f - 16, dy = y + 0.5f - 12;
      if (dx * dx + dy * dy < 100)
        image.Set(x, y, {36, 100, 48, 255});
      else if (y >= 20 && x >= 14 && x < 18)
        image.Set(x, y, {92, 64, 38, 255});
    }
  return MakeTexture(image, "Tree", TextureWrapMode::Clamp);
}

// A coloured block standing on the ground, one unit tall.
std::shared_ptr<Mesh> Block(const Color& colour) {
  auto mesh = std::make_shared<Mesh>();
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  const float h = 0.3f;
  // The underside has no face, as it rests on the ground. Faces do not share vertices, so the
  // computed normals stay flat and the edges sharp.
  const glm::vec3 faces[5][4] = {{{-h, 1, -h}, {-h, 1, h}, {h, 1, h}, {h, 1, -h}},  // top
                                 {{-h, 0, -h}, {-h, 1, -h}, {h, 1, -h}, {h, 0, -h}},
                                 {{h, 0, -h}, {h, 1, -h}, {h, 1, h}, {h, 0, h}},
                                 {{h, 0, h}, {h, 1, h}, {-h, 1, h}, {-h, 0, h}},
                                 {{-h, 0, h}, {-h, 1, h}, {-h, 1, -h}, {-h, 0, -h}}};
  for (const auto& face : faces) {
    const int first = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), face, face + 4);
    for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(first + i);
  }
  mesh->SetVertices(std::move(vertices));
  // Five faces of four vertices make 20; the renderer leaves out a mesh whose colour count does
  // not match.
  mesh->SetColors(std::vector<Color>(20, colour));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

GameObject* AddMeshObject(Scene& scene, std::string name, std::shared_ptr<Mesh> mesh,
                          std::shared_ptr<Material> material) {
  GameObject* object = scene.CreateGameObject(std::move(name));
  object->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  object->AddComponent<MeshRenderer>()->SetMaterial(std::move(material));
  return object;
}

std::shared_ptr<Mesh> BuildTerrain() {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uv, uv2;
  std::vector<Color> colors;
  std::vector<int> triangles;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const auto layer = LayerAt(column, row);
      if (!layer) continue;
      const glm::vec3 centre = HexCentre(column, row);
      const auto [colour, weights] = WeightsOf(*layer);
      // A tile owns seven vertices, the corners at first + 0 to first + 5 and the centre at first
      // + 6. If tiles shared them, the weights of one would run into its neighbour.
      const int first = static_cast<int>(vertices.size());
      for (const glm::vec3& corner : HexCorners(centre)) vertices.push_back(corner);
      // Just the centre is raised; the corners stay at y = 0, so a hill meets its flat neighbours
      // without a gap.
      const float peak = *layer == kHigh ? 0.9f : *layer == kLow ? 0.35f : 0.0f;
      vertices.push_back(centre + glm::vec3(0, peak, 0));
      for (int i = 0; i < 7; ++i) {
        uv.push_back(glm::vec2(vertices[first + i].x, vertices[first + i].z) * 0.35f);
        uv2.push_back(weights);
        colors.push_back(colour);
      }
      for (int k = 0; k < 6; ++k) {
        triangles.push_back(first + 6);
        triangles.push_back(first + k);
        triangles.push_back(first + (k + 1) % 6);
      }
    }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Terrain";
  mesh->SetVertices(std::move(vertices));
  mesh->SetUV(std::move(uv));
  mesh->SetUV2(std::move(uv2));
  mesh->SetColors(std::move(colors));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

std::shared_ptr<Mesh> Quad(const std::vector<glm::vec3>& corners, float uvScale) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices(corners);
  mesh->SetUV({{0, 0}, {uvScale, 0}, {uvScale, uvScale}, {0, uvScale}});
  mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

std::shared_ptr<Mesh> BuildTrees() {
  // Two crossed quads per tree, so they read from any side.
  auto trees = std::make_shared<Mesh>();
  const std::array<glm::vec2, 3> spots{glm::vec2{-0.35f, 0.2f}, {0.3f, 0.3f}, {0.0f, -0.35f}};
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      // An empty layer compares unequal to kGreen, so sea tiles drop out here as well. The parity
      // test thins the woods: tile (1, 1) gets trees, while (4, 3), which carries the road, has an
      // odd sum and stays clear.
      if (LayerAt(column, row) != kGreen || (column + row) % 2) continue;
      for (const glm::vec2& spot : spots) {
        const glm::vec3 base = HexCentre(column, row) + glm::vec3(spot.x, 0, spot.y);
        const float w = 0.35f, h = 0.9f;
        for (const glm::vec3& across : {glm::vec3(w, 0, 0), glm::vec3(0, 0, w)}) {
          auto quad = Quad({base - across, base + across, base + across + glm::vec3(0, h, 0),
                            base - across + glm::vec3(0, h, 0)},
                           1.0f);
          trees->Append(*quad);
        }
      }
    }
  trees->name = "Trees";
  return trees;
}

std::shared_ptr<Mesh> BuildRoad() {
  // A road across three tiles of the middle row: right, right and left, left.
  constexpr float cell = 0.125f, half = 0.0625f, quarter = 0.03125f;
  const std::array<glm::vec2, 6> offsets{glm::vec2{half, cell}, {cell, half + quarter},
                                         {cell, quarter},       {half, 0},
                                         {0, quarter},          {0, half + quarter}};
  const std::array<std::pair<int, int>, 3> tiles{{{3, 2}, {4, 18}, {5, 16}}};
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uv;
  std::vector<int> triangles;
  for (const auto& [column, mask] : tiles) {
    const int first = static_cast<int>(vertices.size());
    // The mask picks a cell in a grid of eight columns: 18 gives column 2, row 2 and the corner
    // (0.25, 0.25).
    const glm::vec2 corner((mask % 8) * cell, (mask / 8) * cell);
    // Raised by 0.03 so the road does not flicker against flat ground at the same depth.
    const auto corners = HexCorners(HexCentre(column, 3) + glm::vec3(0, 0.03f, 0));
    for (int i = 0; i < 6; ++i) {
      vertices.push_back(corners[i]);
      uv.push_back(corner + offsets[i]);
    }
    for (int i : {0, 1, 2, 2, 3, 0, 3, 5, 0, 3, 4, 5}) triangles.push_back(first + i);
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Road";
  mesh->SetVertices(std::move(vertices));
  mesh->SetUV(std::move(uv));
  mesh->SetNormals(std::vector<glm::vec3>(18, glm::vec3(0, 1, 0)));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

void BuildPanel(Scene& scene, OrbitCameraControl* control) {
  GameObject* canvasObject = scene.CreateGameObject("Canvas");
  canvasObject->AddComponent<ui::Canvas>();
  GameObject* panelObject = scene.CreateGameObject("Panel", &canvasObject->transform());
  auto* panel = panelObject->AddComponent<ui::Panel>();
  panel->anchoredPosition = {16, 16};
  panel->size = {240, 96};
  GameObject* labelObject = scene.CreateGameObject("Title", &panelObject->transform());
  auto* label = labelObject->AddComponent<ui::Label>();
  label->anchoredPosition = {12, 10};
  label->size = {216, 24};
  label->fontSize = 18;
  label->text = "Vardo";
  GameObject* buttonObject = scene.CreateGameObject("Centre", &panelObject->transform());
  auto* button = buttonObject->AddComponent<ui::Button>();
  button->anchoredPosition = {12, 50};
  button->size = {216, 34};
  GameObject* captionObject = scene.CreateGameObject("Text", &buttonObject->transform());
  auto* caption = captionObject->AddComponent<ui::Label>();
  caption->size = button->size;
  caption->text = "Centre the map";
  // The listener holds an ObjectRef and checks it, so a click after the camera is gone does
  // nothing. The target is copied now and must therefore be set before this call; a click restores
  // it but not the yaw or distance.
  ObjectRef<OrbitCameraControl> camera(control);
  const glm::vec3 home = control->target;
  button->onClick.AddListener([camera, home] {
    if (!camera) return;
    camera->target = home;
    camera->Place();
  });
}

}  // namespace

Camera* BuildPlaceholderScene(Scene& scene) {
  // Pale, green, yellow, blue, purple, red and cyan ground.
  const Rgba8 grounds[kBlendLayerCount] = {{180, 170, 110, 255}, {70, 150, 50, 255}, {210, 180, 100, 255},
                                           {170, 180, 190, 255}, {90, 110, 80, 255}, {130, 110, 70, 255},
                                           {120, 115, 110, 255}};
  auto layers = std::make_shared<Material>("Layered");
  for (int i = 0; i < kBlendLayerCount; ++i)
    layers->SetTexture(kBlendLayerProperties[i], Grainy(grounds[i], static_cast<uint32_t>(i)));
  AddMeshObject(scene, "Island", BuildTerrain(), layers);

  const glm::vec3 far = HexCentre(kColumns - 1, kRows - 1);
  const float margin = 30;
  auto water = std::make_shared<Material>("Water");
  water->SetColor({1, 1, 1, 0.85f});
  water->SetMainTexture(Grainy({40, 90, 150, 255}, 7));
  // The sea lies 0.08 below the land so the two do not compete for the same depth. Dividing the
  // width by 4 repeats the picture every 4 units in x.
  AddMeshObject(scene, "Ocean",
                Quad({{-margin, -0.08f, -margin},
                      {far.x + margin, -0.08f, -margin},
                      {far.x + margin, -0.08f, far.z + margin},
                      {-margin, -0.08f, far.z + margin}},
                     (far.x + 2 * margin) / 4),
                water);

  auto trees = std::make_shared<Material>("Unlit/Cutout");
  trees->SetMainTexture(TreePicture());
  AddMeshObject(scene, "Trees", BuildTrees(), trees);

  auto road = std::make_shared<Material>("Cutout");
  road->SetMainTexture(Grainy({150, 120, 84, 255}, 8));
  AddMeshObject(scene, "Roads", BuildRoad(), road);

  // None of these tiles has a peak that would swallow a block; (1, 0) belongs to the sea around
  // the island.
  const std::array<std::tuple<Color, int, int>, 4> units{{{{0.85f, 0.15f, 0.12f, 1}, 3, 2},
                                                          {{0.15f, 0.35f, 0.9f, 1}, 6, 4},
                                                          {{0.85f, 0.15f, 0.12f, 1}, 1, 0},
                                                          {{0.15f, 0.35f, 0.9f, 1}, 5, 4}}};
  auto unitMaterial = std::make_shared<Material>("Lit");
  for (const auto& [colour, column, row] : units) {
    GameObject* unit = AddMeshObject(scene, "Unit", Block(colour), unitMaterial);
    // A block's origin is in its base, so a tile centre at y = 0 sets it on the ground and scaling
    // keeps it there.
    unit->transform().SetPosition(HexCentre(column, row));
    unit->transform().SetLocalScale(0.7f);
  }

  GameObject* cameraObject = scene.CreateGameObject("WorldCamera");
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->fieldOfView = 45;
  auto* control = cameraObject->AddComponent<OrbitCameraControl>();
  control->target = far * 0.5f;
  control->minBounds = {0, 0};
  control->maxBounds = {far.x, far.z};
  // Placed here as well as in Start(), so the camera already looks at the island before its first
  // update. The bounds go first, because Place() clamps the target to them.
  control->Place();
  BuildPanel(scene, control);
  return camera;
}

}  // namespace tarnwick::engine::window::testing
