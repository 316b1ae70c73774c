/*
 * Builds a ribbon mesh on its object from a chain of control points, together with optional side
 * strips and mesh colliders. GenerateMesh wraps the live points in an adapter, hands that to
 * BuildRibbon and passes the result to TakeBuild, which also accepts a build made elsewhere.
 * TakeBuild stores the build before anything else, because the side strips are cut from lastBuild.
 * Colliders come last, since they take the meshes that the strips' filters hold by then.
 */
#include "render/MeshGen.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "render/SnapPoint.h"

namespace tarnwick::vardo {

namespace {

// The control points as scene objects, positions relative to the ribbon object. A ribbon reads each
// point's world place many times; it is worked out through the parents once and kept until a turn of
// that point (or of one before it, which may be its parent) can move it.
class TransformPoints : public RibbonPoints {
 public:
  // The origin is read once here, so the ribbon object must stay in place while this adapter is in
  // use. kept_ is sized from the member points_, which therefore has to be declared before it.
  TransformPoints(std::vector<NavPoint*> points, const engine::Transform& ribbon)
      : points_(std::move(points)), origin_(ribbon.position()), kept_(points_.size()) {}

  int Count() const override { return static_cast<int>(points_.size()); }
  // Only the origin is subtracted, with no rotation or scale undone: a point at (12, 0, 5) on a
  // ribbon at (10, 0, 5) gives (2, 0, 0).
  glm::vec3 Position(int k) const override { return Kept(k).position - origin_; }
  glm::quat Rotation(int k) const override { return Kept(k).rotation; }
  glm::vec3 LocalEulerAngles(int k) const override {
    return engine::EulerAngles(At(k).transform().localRotation());
  }
  void SetLocalEulerAngles(int k, const glm::vec3& d) override {
    At(k).transform().SetLocalRotation(engine::Euler(d));
    // With five points, turning point 2 drops the places of 2, 3 and 4; 0 and 1 stay, as a parent
    // comes earlier in the chain.
    for (size_t j = static_cast<size_t>(std::max(k, 0)); j < kept_.size(); ++j) kept_[j].valid = false;
  }
  glm::vec3 Scale(int k) const override { return At(k).localScale; }
  // Scale lives on the NavPoint and not in its transform, so no kept place has to be dropped.
  void SetScale(int k, const glm::vec3& s) override { At(k).localScale = s; }
  bool Snapped(int k) const override {
    const SnapPoint* snap = At(k).GetComponent<SnapPoint>();
    return snap && snap->snapped;
  }

 private:
  struct Place {
    bool valid = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
  };
  // An index out of range, negative ones included, throws std::out_of_range.
  NavPoint& At(int k) const { return *points_.at(static_cast<size_t>(k)); }
  const Place& Kept(int k) const {
    Place& p = kept_.at(static_cast<size_t>(k));
    if (!p.valid) {
      const engine::Transform& t = At(k).transform();
      p.position = t.position();
      p.rotation = t.rotation();
      p.valid = true;
    }
    return p;
  }
  std::vector<NavPoint*> points_;
  glm::vec3 origin_;
  // Mutable because the const getters fill it on first read; one adapter must not be read from
  // several threads at once.
  mutable std::vector<Place> kept_;
};

std::shared_ptr<engine::Mesh> MakeMesh(std::vector<glm::vec3> vertices, std::vector<glm::vec2> uv,
                                       std::vector<int> triangles) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices(std::move(vertices));
  mesh->SetUV(std::move(uv));
  mesh->SetTriangles(std::move(triangles));
  // Normals are derived from vertices and triangles, so both must be set first.
  mesh->RecalculateNormals();
  return mesh;
}

// Null is accepted, as the side strip slots are empty while borders are off.
void RemoveCollider(engine::GameObject* object) {
  if (!object) return;
  if (auto* collider = object->GetComponent<engine::MeshCollider>()) object->scene().Destroy(collider);
}

}  // namespace

// Keeps chain order but skips empty references, so an index here can differ from the index in
// navPoints.
std::vector<NavPoint*> MeshGen::LivePoints() const {
  std::vector<NavPoint*> live;
  for (const auto& p : navPoints)
    if (p) live.push_back(p.get());
  return live;
}

NavPoint* MeshGen::CreateNavPoint(bool updateData) {
  const std::vector<NavPoint*> live = LivePoints();
  NavPoint* last = live.empty() ? nullptr : live.back();
  if (last) {
    const SnapPoint* snap = last->GetComponent<SnapPoint>();
    if (snap && snap->snapped) {
      engine::Log::Warning(last->gameObject().name() + " is snapped: unsnap it before adding points.");
      return nullptr;
    }
  }
  engine::Transform* parent = (parentPoints == 1 && last) ? &last->transform() : &transform();
  // The number counts empty slots too: with three slots, one of them empty, the new point is "Nav
  // Point 3".
  engine::GameObject* object =
      scene().CreateGameObject("Nav Point " + std::to_string(navPoints.size()), parent);
  auto* point = object->AddComponent<NavPoint>();
  point->assignedMeshGen = this;
  object->AddComponent<SnapPoint>();
  if (!last) {
    object->transform().SetPosition(transform().position());
  } else {
    const engine::Transform& lt = last->transform();
    glm::vec3 position = lt.position() + lt.forward() * deltaWidth;
    // The height is taken from the last point, so a tilted point does not make the chain climb or
    // sink.
    position.y = lt.position().y;
    object->transform().SetPosition(position);
    object->transform().SetRotation(lt.rotation());
  }
  navPoints.emplace_back(point);
  if (updateData) UpdateData(false);
  return point;
}

void MeshGen::UpdateData(bool force) {
  // An unforced call, like the one in CreateNavPoint, leaves the mesh as it was until GenerateMesh
  // or a forced update runs.
  if (!force) return;
  if (parentPoints != lastParentPointsUpd) ReparentPoints(parentPoints != 0);
  GenerateMesh();
}

void MeshGen::ReparentPoints(bool reparent) {
  const std::vector<NavPoint*> live = LivePoints();
  // The first point hangs on the ribbon object in both modes. With three points chained, 1 goes
  // under 0 and 2 under 1; otherwise all go under the ribbon.
  for (size_t i = 0; i < live.size(); ++i)
    live[i]->transform().SetParent(reparent && i > 0 ? &live[i - 1]->transform() : &transform(), true);
  lastParentPointsUpd = parentPoints;
}

void MeshGen::GenerateMesh() {
  if (subdivision <= 0) return;
  TransformPoints points(LivePoints(), transform());
  GenerateMesh(points);
}

void MeshGen::GenerateMesh(RibbonPoints& points) {
  if (subdivision <= 0) return;
  // BuildRibbon works on a copy of the side sign; the member changes only in TakeBuild, together
  // with the build it belongs to.
  float x = xRelative;
  RibbonMesh build = BuildRibbon(*this, points, &x);
  TakeBuild(std::move(build), x);
}

void MeshGen::TakeBuild(RibbonMesh build, float x) {
  if (subdivision <= 0) return;
  lastBuild = std::move(build);
  xRelative = x;
  // The lists are copied, so lastBuild stays complete after the mesh is made.
  _mesh = MakeMesh(lastBuild.newVertices, lastBuild.newUV, lastBuild.newTriangles);
  if (auto* filter = GetComponent<engine::MeshFilter>()) filter->mesh = _mesh;
  EnableBorders(enableMeshBorders);
  UpdateCollider(_mesh);
}

// Creates the strip object only when the slot is empty, so rebuilds reuse it. It stands at the
// ribbon's position without rotation because the strip vertices use the ribbon's coordinates.
engine::GameObject* MeshGen::BorderObject(engine::ObjectRef<engine::GameObject>& slot,
                                          const std::string& name) {
  if (!slot) {
    engine::GameObject* object = scene().CreateGameObject(name, &transform());
    object->transform().SetPosition(transform().position());
    object->transform().SetRotation(glm::quat(1, 0, 0, 0));
    object->AddComponent<engine::MeshFilter>();
    object->AddComponent<engine::MeshRenderer>();
    slot = object;
  }
  return slot.get();
}

void MeshGen::EnableBorders(bool state) {
  if (!state) {
    if (leftBorderMeshObj) scene().Destroy(leftBorderMeshObj.get());
    if (rightBorderMeshObj) scene().Destroy(rightBorderMeshObj.get());
    // Emptied slots make BorderObject create new strips when borders are turned on again.
    leftBorderMeshObj = nullptr;
    rightBorderMeshObj = nullptr;
    return;
  }
  auto give = [](engine::GameObject* object, std::shared_ptr<engine::Mesh> mesh) {
    auto* filter = object->GetComponent<engine::MeshFilter>();
    if (!filter) filter = object->AddComponent<engine::MeshFilter>();
    filter->mesh = std::move(mesh);
  };
  give(BorderObject(leftBorderMeshObj, "leftBorderMeshObj"),
       MakeMesh(lastBuild.leftBorderVertices, lastBuild.leftUV, lastBuild.leftTriangles));
  give(BorderObject(rightBorderMeshObj, "rightBorderMeshObj"),
       MakeMesh(lastBuild.rightBorderVertices, lastBuild.rightUV, lastBuild.rightTriangles));
}

void MeshGen::UpdateCollider(const std::shared_ptr<engine::Mesh>& colMesh) {
  if (includeCollider != 1) {
    RemoveCollider(&gameObject());
    RemoveCollider(leftBorderMeshObj.get());
    RemoveCollider(rightBorderMeshObj.get());
    return;
  }
  auto* collider = GetComponent<engine::MeshCollider>();
  if (!collider) collider = gameObject().AddComponent<engine::MeshCollider>();
  collider->sharedMesh = colMesh;
  // Going on with borders off would make BorderObject recreate the strips that EnableBorders has
  // just removed.
  if (!enableMeshBorders) return;
  for (engine::GameObject* side : {BorderObject(leftBorderMeshObj, "leftBorderMeshObj"),
                                   BorderObject(rightBorderMeshObj, "rightBorderMeshObj")}) {
    auto* sideCollider = side->GetComponent<engine::MeshCollider>();
    if (!sideCollider) sideCollider = side->AddComponent<engine::MeshCollider>();
    const auto* filter = side->GetComponent<engine::MeshFilter>();
    sideCollider->sharedMesh = filter ? filter->mesh : nullptr;
  }
}

}  // namespace tarnwick::vardo
