#pragma once
// The outlines of city territories and zones, in their owner's colour.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "render/SplineShape.h"

namespace tarnwick::vardo {

// Drives the outline shape on its object from outline points (world x, world z, height), as the
// outline grid gives them. The points are given in world space with the object standing upright at
// (-X, 1, 0); the object is then turned flat over the map, so (with an unrotated parent) a point
// (x, z, h) is drawn at world (x, 1 - h, z - 1).
class OutlineShapeHelper : public engine::Component {
 public:
  void Awake() override;

  // Replaces the shape by the smooth closed curve through the points; at least three are needed
  // (std::invalid_argument otherwise).
  void SetPoints(const std::vector<glm::vec3>& vertices);
  // Sets the first six control points to a hexagon of radius 0.9 hex sizes around pos, at height 1:
  // the outline of a city before its territory is known. Throws std::out_of_range when the shape
  // has fewer than six points.
  void SetPosition(const glm::vec3& pos);
  void SetOutlineColor(const engine::Color& color);
  void SetFillColor(const engine::Color& color);
  void RefreshMesh();

  // a + (b - a) t, unclamped.
  static glm::vec3 Vector3Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

  SplineShape* splineShape() const { return _splineShape; }

 protected:
  // The world x that the object is placed against before the points are given.
  virtual float OutlineX() const { return transform().position().x; }

  SplineShape* _splineShape = nullptr;
};

// A city's territory border, in its owner's colour.
class CityTerritoryHelper : public OutlineShapeHelper {
 public:
  void Awake() override;

  // The owner's colour as a border: red, green and blue below 1 halved, alpha 0.7.
  static engine::Color OwnerOutlineColor(const engine::Color& ownerColor);

 protected:
  // The city object's x.
  float OutlineX() const override { return _cityPosition ? _cityPosition->position().x : 0.0f; }

 private:
  engine::Transform* _cityPosition = nullptr;  // the parent, the city object
};

// The outline of a zone of hexes, such as the reach of a bombardment.
class HexZoneHelper : public OutlineShapeHelper {};

}  // namespace tarnwick::vardo
