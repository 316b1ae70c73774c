#include "render/TerritoryOutline.h"

#include <stdexcept>

#include "engine/Math.h"
#include "model/HexWorld.h"

namespace tarnwick::vardo {

void OutlineShapeHelper::Awake() {
  _splineShape = GetComponent<SplineShape>();
  if (!_splineShape) _splineShape = gameObject().AddComponent<SplineShape>();
}

void CityTerritoryHelper::Awake() {
  OutlineShapeHelper::Awake();
  // The city's x does not change when SetPoints moves this object, so repeated calls place the
  // outline against the same x.
  _cityPosition = transform().parent();
}

void OutlineShapeHelper::SetPoints(const std::vector<glm::vec3>& p) {
  if (p.size() < 3) throw std::invalid_argument("An outline needs at least three points");
  const size_t n = p.size();
  // The points are world positions taken in against the upright object; turning it afterwards
  // lays the shape's x-y plane flat over the map.
  transform().SetPosition({-OutlineX(), 1.0f, 0.0f});
  transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // InverseTransformPoint's own steps, on the object's place read once for all the points.
  const engine::Transform& t = transform();
  const float scale = t.lossyScale();
  const glm::quat inverse = glm::inverse(t.rotation());
  const glm::vec3 origin = t.position();
  const auto local = [&](const glm::vec3& world) {
    const glm::vec3 v = inverse * (world - origin);
    return scale != 0 ? v / scale : v;
  };
  _splineShape->points.clear();
  _splineShape->points.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    SplineControlPoint c;
    c.position = local(p[i]);
    c.inControl = local(Vector3Lerp(p[i], p[(i + 1) % n], -0.1f));
    c.outControl = local(Vector3Lerp(p[i], p[(i + n - 1) % n], -0.1f));
    c.width = 1.0f;
    c.natural = false;
    _splineShape->points.push_back(c);
  }
  _splineShape->vertexDensity = 5;
  _splineShape->RefreshMesh();
  transform().SetRotation(engine::Euler(90.0f, 0.0f, 0.0f));
}

void OutlineShapeHelper::SetPosition(const glm::vec3& pos) {
  if (_splineShape->points.size() < 6) throw std::out_of_range("The outline shape has fewer than six points");
  const shared::hex::HexWorld* world = shared::hex::HexWorld::instance;
  // Without a world the hex size counts as 20, giving a = 18 and a half width w of about 15.59.
  const float a = 0.9f * (world ? world->hexSize : 20.0f);
  const float w = a * 0.8660254f;
  // Upper right, lower right, bottom, lower left, upper left, top; in world space at height 1.
  const glm::vec3 corners[6] = {{pos.x + w, 1.0f, pos.z + a / 2}, {pos.x + w, 1.0f, pos.z - a / 2},
                                {pos.x, 1.0f, pos.z - a},         {pos.x - w, 1.0f, pos.z - a / 2},
                                {pos.x - w, 1.0f, pos.z + a / 2}, {pos.x, 1.0f, pos.z + a}};
  // Taken in against the object as it stands; the object itself is not moved.
  for (int i = 0; i < 6; ++i) {
    SplineControlPoint& c = _splineShape->points[static_cast<size_t>(i)];
    c.position = transform().InverseTransformPoint(corners[i]);
    // Handles lying on their points make the segments between these corners straight, so the
    // hexagon keeps sharp corners.
    c.inControl = c.position;
    c.outControl = c.position;
  }
  _splineShape->RefreshMesh();
}

void OutlineShapeHelper::SetOutlineColor(const engine::Color& color) {
  _splineShape->outlineColor = color;
  _splineShape->RefreshMesh();
}

void OutlineShapeHelper::SetFillColor(const engine::Color& color) {
  _splineShape->fillColor = color;
  _splineShape->RefreshMesh();
}

void OutlineShapeHelper::RefreshMesh() { _splineShape->RefreshMesh(); }

engine::Color CityTerritoryHelper::OwnerOutlineColor(const engine::Color& c) {
  // A channel at 1 or more stays as it is: (1, 0.8, 0) becomes (1, 0.4, 0), so full channels keep
  // their strength.
  auto half = [](float v) { return v < 1.0f ? v * 0.5f : v; };
  return {half(c.r), half(c.g), half(c.b), 0.7f};
}

}  // namespace tarnwick::vardo
