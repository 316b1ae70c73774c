#pragma once
// River ribbons: points laid along a course and the mesh built from them.

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "render/RibbonBuilder.h"

namespace tarnwick::vardo {

class MeshGen;

// A control point of a ribbon. The transform gives its place and axes; the scale lives here
// because scene transforms scale uniformly.
class NavPoint : public engine::Component {
 public:
  engine::ObjectRef<MeshGen> assignedMeshGen;
  glm::vec3 localScale{1.0f};  // x: width factor, z: handle length, y: kept above the floor only
};

// Builds a river ribbon on its object from the chain of control points "Nav Point 0", "Nav Point 1", ...
// (each with a NavPoint and a SnapPoint), with optional side strips and mesh colliders. The object
// must be neither rotated nor scaled; mesh coordinates are relative to its position.
class MeshGen : public engine::Component, public RibbonSettings {
 public:
  int parentPoints = 0;     // 1: each point is a child of the previous one, else of the ribbon object
  int includeCollider = 1;  // 1: mesh colliders on the ribbon and its side strips, else none

  std::vector<engine::ObjectRef<NavPoint>> navPoints;
  int lastParentPointsUpd = 0;
  float xRelative = 1.0f;
  engine::ObjectRef<engine::GameObject> leftBorderMeshObj;
  engine::ObjectRef<engine::GameObject> rightBorderMeshObj;
  RibbonMesh lastBuild;

  // Appends a point a deltaWidth ahead of the last one (the first stands on the ribbon object).
  // Refused with a warning, returning null, while the last point is snapped.
  NavPoint* CreateNavPoint(bool updateData);
  // Does nothing unless forced: the game only rebuilds on purpose.
  void UpdateData(bool force);
  void GenerateMesh();
  // Builds the ribbon of plain control points (relative to this object) instead of the chain.
  void GenerateMesh(RibbonPoints& points);
  // A build of this ribbon's settings made elsewhere (BuildRibbon, on any thread) taken as
  // GenerateMesh takes its own: the mesh, the side strips and the colliders; `x` is the side sign
  // the build left.
  void TakeBuild(RibbonMesh build, float x);

  // The mesh of the last build, also given to the object's MeshFilter when it has one.
  const std::shared_ptr<engine::Mesh>& mesh() const { return _mesh; }

 private:
  std::vector<NavPoint*> LivePoints() const;
  void ReparentPoints(bool reparent);
  void EnableBorders(bool state);
  void UpdateCollider(const std::shared_ptr<engine::Mesh>& colMesh);
  engine::GameObject* BorderObject(engine::ObjectRef<engine::GameObject>& slot, const std::string& name);

  std::shared_ptr<engine::Mesh> _mesh;
};

}  // namespace tarnwick::vardo
