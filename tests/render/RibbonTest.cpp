/*
 * Checks ribbon building at two levels: the free function BuildRibbon, which turns a point list
 * and settings into vertices, triangles, texture coordinates and side strips, and the MeshGen
 * component, which puts such a build on a scene object. BuildRibbon also writes to the list it is
 * given, changing orientations and scales, so a second build on the same list can differ from the
 * first. The tests therefore either build repeatedly on one list on purpose or start from fresh
 * lists. Expected numbers rest on a default ribbon width of 1.2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "render/MeshGen.h"
#include "render/SnapPoint.h"

using namespace tarnwick::vardo;
using tarnwick::engine::Scene;

namespace {

// Points start with zero Euler angles, so they face +z until a build turns them; scale 1 leaves
// the ribbon at its plain width and false leaves them unsnapped.
RibbonPointList Points(const std::vector<glm::vec3>& positions) {
  RibbonPointList list;
  for (const auto& p : positions) list.points.push_back({p, glm::vec3(0.0f), glm::vec3(1.0f), false});
  return list;
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A failing ASSERT returns from this helper alone, so the calling test carries on with its next
// check.
void ExpectIndicesValid(const std::vector<int>& triangles, size_t vertices) {
  for (int t : triangles) {
    ASSERT_GE(t, 0);
    ASSERT_LT(static_cast<size_t>(t), vertices);
  }
}

}  // namespace

TEST(render, RibbonCounts) {
  // A single point is the lower edge: it gives no segments but still one pair of vertices.
  const struct { int n, subdivision; } cases[] = {{1, 1}, {1, 4}, {2, 1}, {2, 3}, {5, 1}, {5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " points, subdivision " << c.subdivision);
    std::vector<glm::vec3> positions;
    // Zigzag course, x in steps of 3 and z alternating between 0 and 2, so the counts are taken on
    // bends too.
    for (int k = 0; k < c.n; ++k) positions.emplace_back(3.0f * k, 0.0f, k % 2 ? 2.0f : 0.0f);
    RibbonPointList pts = Points(positions);
    RibbonSettings s;
    s.subdivision = c.subdivision;
    s.enableMeshBorders = true;
    const RibbonMesh m = BuildRibbon(s, pts);
    // L counts the ribbon's quads and K the vertices across a side strip. Five points at
    // subdivision 4 give L = 16: 34 vertices and 96 indices for the ribbon, 51 vertices and 192
    // indices for a side strip.
    const int L = c.subdivision * (c.n - 1), K = 3;
    // One centre sample per quad: the last point has a vertex pair but no entry here.
    EXPECT_EQ(m.navPointsBeta_p.size(), static_cast<size_t>(L));
    EXPECT_EQ(m.newVertices.size(), static_cast<size_t>(2 * L + 2));
    EXPECT_EQ(m.newUV.size(), m.newVertices.size());
    EXPECT_EQ(m.newTriangles.size(), static_cast<size_t>(6 * L));
    EXPECT_EQ(m.rightBorderVertices.size(), static_cast<size_t>(K * (L + 1)));
    EXPECT_EQ(m.leftBorderVertices.size(), static_cast<size_t>(K * (L + 1)));
    EXPECT_EQ(m.rightTriangles.size(), static_cast<size_t>(6 * L * (K - 1)));
    EXPECT_EQ(m.leftTriangles.size(), m.rightTriangles.size());
    EXPECT_EQ(m.rightUV.size(), m.rightBorderVertices.size());
    ExpectIndicesValid(m.newTriangles, m.newVertices.size());
    ExpectIndicesValid(m.rightTriangles, m.rightBorderVertices.size());
    ExpectIndicesValid(m.leftTriangles, m.leftBorderVertices.size());
    // With one point the triangle list is empty, and begin() + 6 would run past its end.
    if (L > 0) {
      // Vertices 0 and 1 are the first pair, 2 and 3 the next; the two triangles share the edge
      // from 1 to 2.
      EXPECT_EQ((std::vector<int>(m.newTriangles.begin(), m.newTriangles.begin() + 6)),
                (std::vector<int>{2, 1, 0, 2, 3, 1}));
    }
  }
}

TEST(render, RibbonStraightRunWidthsAndOrientation) {
  // Along +x: each point turns to face +x, its right axis is -z, the first vertex of a pair lies at +z.
  // The first build samples with the orientations from before it, so the river builds twice.
  RibbonPointList pts = Points({{0, 0, 0}, {6, 0, 0}, {12, 0, 0}});
  // scale.x multiplies the width: half of 1.2 is 0.6, so 0.5 gives 0.3 and 1.5 gives 0.9.
  pts.points[0].scale.x = 0.5f;
  pts.points[1].scale.x = 1.5f;
  RibbonSettings s;
  s.subdivision = 4;
  BuildRibbon(s, pts);
  for (int k = 0; k < 3; ++k) ExpectNear(pts.Rotation(k) * glm::vec3(0, 0, 1), {1, 0, 0});
  const RibbonMesh m = BuildRibbon(s, pts);

  ExpectNear(m.navPointsBeta_p[0], {0, 0, 0});
  // Sample k * subdivision falls on point k, so index 4 is point 1.
  ExpectNear(m.navPointsBeta_p[4], {6, 0, 0});
  for (int i = 0; i <= 4; ++i) {
    SCOPED_TRACE(i);
    // Half widths 0.3 and 0.9 at the points, linear in between.
    const float half = 0.3f + 0.6f * static_cast<float>(i) / 4.0f;
    const glm::vec3 a = m.newVertices[2 * i], b = m.newVertices[2 * i + 1];
    EXPECT_NEAR(a.z, half, 1e-4f);
    EXPECT_NEAR(b.z, -half, 1e-4f);
    // Equal x within a pair means the pair stands square to the course.
    EXPECT_NEAR(a.x, b.x, 1e-4f);
  }
  // The last pair stands across the last point with its own width factor.
  ExpectNear(m.newVertices[16], {12, 0, 0.6f});
  // Two segments of four samples make the last pair number 8, hence vertices 16 and 17. Point 2
  // kept scale 1, so its half width is 0.6.
  ExpectNear(m.newVertices[17], {12, 0, -0.6f});
  // Every quad is clockwise seen from above.
  for (size_t t = 0; t < m.newTriangles.size(); t += 3) {
    const glm::vec3 a = m.newVertices[m.newTriangles[t]], b = m.newVertices[m.newTriangles[t + 1]],
                    c = m.newVertices[m.newTriangles[t + 2]];
    // The sign of this cross product in the xz plane gives the winding. For triangle 2, 1, 0, with
    // the second pair d further along x and half widths 0.3 and 0.45, it is 0.15d - 0.75d = -0.6d.
    EXPECT_LT((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z), 0.0f);
  }
}

TEST(render, RibbonSubdivisionOneRunsThroughThePoints) {
  const std::vector<glm::vec3> positions{{0, 0, 0}, {4, 0, 3}, {4, 0, 9}, {-2, 0, 12}};
  RibbonPointList pts = Points(positions);
  // Default settings take one sample per segment, at its start, where the curve passes through the
  // point whatever the orientations are. One build is therefore enough here.
  const RibbonMesh m = BuildRibbon(RibbonSettings{}, pts);
  ASSERT_EQ(m.navPointsBeta_p.size(), 3u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Four points give four vertex pairs but three centre samples, so the last point is checked by
    // its pair alone.
    if (k < 3) ExpectNear(m.navPointsBeta_p[k], positions[k]);
    ExpectNear((m.newVertices[2 * k] + m.newVertices[2 * k + 1]) * 0.5f, positions[k]);
    // The pair stays 1.2 apart at the bends as well; corners are not widened.
    EXPECT_NEAR(glm::length(m.newVertices[2 * k] - m.newVertices[2 * k + 1]), 1.2f, 1e-4f);
  }
}

TEST(render, RibbonTextureModes) {
  auto build = [](int uvSet, int borderUvSet) {
    RibbonPointList pts = Points({{0, 0, 0}, {6, 0, 0}, {12, 0, 0}});
    RibbonSettings s;
    s.uvSet = uvSet;
    s.borderUvSet = borderUvSet;
    s.enableMeshBorders = true;
    return BuildRibbon(s, pts);
  };
  // By pair.
  const RibbonMesh byPair = build(0, 1);
  // u is 0 on the first vertex of a pair and 1 on the second, while v is the pair's index,
  // regardless of distance.
  EXPECT_EQ(byPair.newUV, (std::vector<glm::vec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  // Planar, for the side strips.
  for (size_t i = 0; i < byPair.rightBorderVertices.size(); ++i)
    EXPECT_EQ(byPair.rightUV[i], glm::vec2(byPair.rightBorderVertices[i].x, byPair.rightBorderVertices[i].z));
  // By length: 12 units at width 1.2 end at v = 10; side strips by key distance and length.
  const RibbonMesh byLength = build(2, 0);
  // Length divided by width: 6 / 1.2 = 5.
  EXPECT_NEAR(byLength.newUV[2].y, 5.0f, 1e-4f);
  EXPECT_NEAR(byLength.newUV[4].y, 10.0f, 1e-4f);
  EXPECT_NEAR(byLength.newUV[5].y, 10.0f, 1e-4f);
  EXPECT_EQ(byLength.newUV[5].x, 1.0f);
  // The first step across the strip measures 0.3 by 0.6, about 0.671, and becomes u of the strip's
  // second vertex.
  const float keyDistance = std::sqrt(0.3f * 0.3f + 0.6f * 0.6f);
  EXPECT_NEAR(byLength.leftUV[1].x, keyDistance, 1e-6f);
  // Strip vertices lie in rows of three, so 3 + 1 is row 1, column 1. Here v is the plain length,
  // 6 and then 12, not divided by the width as on the ribbon.
  EXPECT_NEAR(byLength.leftUV[3 + 1].y, 6.0f, 1e-4f);
  EXPECT_NEAR(byLength.leftUV[6 + 2].y, 12.0f, 1e-4f);
  // Stretched once along: v runs from 0 to 1.
  const RibbonMesh once = build(3, 0);
  // The points are evenly spaced, so the middle pair gets 0.5 whether v follows length or index.
  EXPECT_EQ(once.newUV, (std::vector<glm::vec2>{{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}}));
  // Planar ribbon, and an unknown mode leaving zeros.
  const RibbonMesh planar = build(1, 7);
  for (size_t i = 0; i < planar.newVertices.size(); ++i)
    EXPECT_EQ(planar.newUV[i], glm::vec2(planar.newVertices[i].x, planar.newVertices[i].z));
  for (const auto& uv : planar.leftUV) EXPECT_EQ(uv, glm::vec2(0.0f));
  // The loop binds to a member of the temporary mesh, which keeps that mesh alive until the loop
  // ends.
  for (const auto& uv : build(9, 0).newUV) EXPECT_EQ(uv, glm::vec2(0.0f));
}

TEST(render, RibbonSinglePointScaleFloorAndNoSubdivision) {
  RibbonPointList one = Points({{2, 0, 3}});
  // Zero and negative factors are raised to 0.001 in the caller's own list; 0.5 lies above the
  // floor and stays.
  one.points[0].scale = {0.0f, -1.0f, 0.5f};
  RibbonSettings s;
  s.enableMeshBorders = true;
  const RibbonMesh m = BuildRibbon(s, one);
  EXPECT_EQ(one.points[0].scale, glm::vec3(0.001f, 0.001f, 0.5f));
  EXPECT_EQ(m.newVertices.size(), 2u);
  EXPECT_TRUE(m.newTriangles.empty());
  EXPECT_EQ(m.rightBorderVertices.size(), 3u);
  EXPECT_TRUE(m.rightTriangles.empty());
  ExpectNear((m.newVertices[0] + m.newVertices[1]) * 0.5f, {2, 0, 3});

  RibbonPointList two = Points({{0, 0, 0}, {5, 0, 0}});
  // The zero scale is a marker: a build that got as far as the floor would raise it to 0.001.
  two.points[1].scale = glm::vec3(0.0f);
  for (int subdivision : {0, -2}) {
    s.subdivision = subdivision;
    const RibbonMesh none = BuildRibbon(s, two);
    EXPECT_TRUE(none.newVertices.empty());
    // With subdivision below 1 the build leaves the points alone: the scale is not raised, and the
    // point is not turned towards +x.
    EXPECT_EQ(two.points[1].scale, glm::vec3(0.0f));
    EXPECT_EQ(two.points[1].eulerAngles, glm::vec3(0.0f));
  }
}

TEST(render, RibbonSecondBuildUsesTheFirstOrientations) {
  // A bend; segment 0 is sampled with point 1's orientation from before the build that turns it.
  RibbonPointList pts = Points({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  RibbonSettings s;
  s.subdivision = 4;
  // Point 0 is turned before segment 0 is sampled, point 1 after it. Sample 2 of 4 is t = 0.5 with
  // weights 1/8, 3/8, 3/8, 1/8: x = (0 + 3 + 30 + 10) / 8 = 5.375 and z = 3 * -1 / 8 = -0.375.
  const RibbonMesh first = BuildRibbon(s, pts);
  // Point 0 faces +x, point 1 still +z: Bezier of (0,0,0), (1,0,0), (10,0,-1), (10,0,0) at t = 0.5.
  ExpectNear(first.navPointsBeta_p[2], {43.0f / 8, 0, -3.0f / 8});
  // Point 1 now faces the bisector of its neighbours, 45 degrees.
  ExpectNear(pts.Rotation(1) * glm::vec3(0, 0, 1), {0.70710677f, 0, 0.70710677f});
  const RibbonMesh second = BuildRibbon(s, pts);
  const float h = 0.70710677f;
  // The third control point is now point 1 minus its new unit direction, (10 - h, 0, -h), which
  // moves the sample to about (5.11, 0, -0.265).
  ExpectNear(second.navPointsBeta_p[2], {(3 + 3 * (10 - h) + 10) / 8, 0, -3 * h / 8});
  // Unchanged points: a third build repeats the second.
  const RibbonMesh third = BuildRibbon(s, pts);
  // Exact comparison works because the second build writes back the orientations it started from,
  // so the third has identical input.
  EXPECT_EQ(third.newVertices, second.newVertices);
}

TEST(render, RibbonSnappedPointsKeepTheirOrientation) {
  RibbonPointList pts = Points({{0, 0, 0}, {0, 0, -5}, {0, 0, -10}});
  pts.points[1].snapped = true;
  // The course runs along -z, so an unsnapped point here would be turned half round; 33 degrees
  // shows that the angle was left alone.
  pts.points[1].eulerAngles = {0, 33, 0};
  // Starts at 0, so the -1 expected below must have been written by the build.
  float xRelative = 0;
  RibbonSettings s;
  BuildRibbon(s, pts, &xRelative);
  EXPECT_EQ(pts.points[1].eulerAngles, glm::vec3(0, 33, 0));
  ExpectNear(pts.Rotation(0) * glm::vec3(0, 0, 1), {0, 0, -1});
  EXPECT_EQ(xRelative, -1.0f);  // the last point runs towards -z
  // Without curve control nothing turns.
  RibbonPointList still = Points({{0, 0, 0}, {5, 0, 0}});
  s.curveControlState = 0;
  BuildRibbon(s, still);
  // With curve control on, point 0 would have been turned to face +x.
  EXPECT_EQ(still.points[0].eulerAngles, glm::vec3(0.0f));
}

TEST(render, MeshGenBuildsOnItsObject) {
  Scene scene;
  auto* river = scene.CreateGameObject("River");
  river->transform().SetPosition({100, 2, 50});
  river->AddComponent<tarnwick::engine::MeshFilter>();
  auto* gen = river->AddComponent<MeshGen>();
  gen->enableMeshBorders = true;
  gen->uvSet = 2;

  // The argument asks for an update after the point is made; false skips it.
  NavPoint* first = gen->CreateNavPoint(false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "Nav Point 0");
  EXPECT_EQ(first->transform().position(), glm::vec3(100, 2, 50));
  EXPECT_EQ(first->transform().parent(), &river->transform());
  EXPECT_NE(first->GetComponent<SnapPoint>(), nullptr);
  EXPECT_EQ(first->assignedMeshGen.get(), gen);
  // A later point stands a deltaWidth ahead of the last one, at its height, turned like it.
  first->transform().SetEulerAngles({0, 90, 0});
  NavPoint* second = gen->CreateNavPoint(true);  // an unforced update does nothing
  EXPECT_EQ(second->gameObject().name(), "Nav Point 1");
  // A yaw of 90 degrees turns forward from +z to +x, so 1.2 ahead of x = 100 is 101.2.
  ExpectNear(second->transform().position(), {101.2f, 2, 50});
  EXPECT_EQ(gen->mesh(), nullptr);
  second->transform().SetPosition({106, 2, 50});
  NavPoint* third = gen->CreateNavPoint(false);
  third->transform().SetPosition({112, 2, 50});

  // Forcing the update makes the first mesh, from points now 6 apart as in the tests above.
  gen->UpdateData(true);
  ASSERT_NE(gen->mesh(), nullptr);
  EXPECT_EQ(river->GetComponent<tarnwick::engine::MeshFilter>()->mesh, gen->mesh());
  EXPECT_EQ(gen->mesh()->vertexCount(), 6);
  EXPECT_EQ(gen->mesh()->normals().size(), 6u);
  // Coordinates are relative to the ribbon object.
  ExpectNear(gen->mesh()->vertices()[0], {0, 0, 0.6f});
  EXPECT_NEAR(gen->mesh()->uv()[5].y, 10.0f, 1e-4f);

  // Side strips and colliders.
  auto* left = river->transform().Find("leftBorderMeshObj");
  auto* right = river->transform().Find("rightBorderMeshObj");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->position(), river->transform().position());
  // Three rows, one per point, of three vertices each.
  EXPECT_EQ(left->gameObject().GetComponent<tarnwick::engine::MeshFilter>()->mesh->vertexCount(), 9);
  // The collider shares the filter's mesh object rather than holding a copy.
  EXPECT_EQ(river->GetComponent<tarnwick::engine::MeshCollider>()->sharedMesh, gen->mesh());
  EXPECT_EQ(right->gameObject().GetComponent<tarnwick::engine::MeshCollider>()->sharedMesh,
            right->gameObject().GetComponent<tarnwick::engine::MeshFilter>()->mesh);

  gen->enableMeshBorders = false;
  gen->includeCollider = 0;
  // Rebuilding with both switches off takes away what the earlier build added. The pointers left
  // and right must not be used from here on; the strip is looked up again by name.
  gen->GenerateMesh();
  EXPECT_EQ(river->transform().Find("leftBorderMeshObj"), nullptr);
  EXPECT_EQ(river->GetComponent<tarnwick::engine::MeshCollider>(), nullptr);
}

TEST(render, MeshGenTakesABuildMadeElsewhereAsItsOwn) {
  // Two ribbons of the same settings and points, one built by itself, one from a build made
  // apart (as the world builder makes them on workers): the same mesh, side strips and side sign.
  Scene scene;
  const std::vector<glm::vec3> course{{0, 0, 0}, {4, 0, 1}, {9, 0, -2}, {12, 0, 3}};
  MeshGen* gens[2];
  for (MeshGen*& gen : gens) {
    auto* river = scene.CreateGameObject("River");
    river->AddComponent<tarnwick::engine::MeshFilter>();
    gen = river->AddComponent<MeshGen>();
    gen->enableMeshBorders = true;
    gen->subdivision = 4;
  }
  RibbonPointList own = Points(course);
  gens[0]->GenerateMesh(own);
  // Needs its own list: GenerateMesh has turned the points in the other one, and at subdivision 4
  // those orientations would change the curve.
  RibbonPointList apart = Points(course);
  // Copies just the settings out of the component, so the build itself works without the scene
  // object.
  const RibbonSettings settings = *gens[1];
  // The side sign goes in with the component's current value, may be changed by the build, and is
  // handed back along with the mesh.
  float side = gens[1]->xRelative;
  RibbonMesh build = BuildRibbon(settings, apart, &side);
  // The build is moved in, so it must not be read afterwards; the component's lastBuild is
  // compared instead.
  gens[1]->TakeBuild(std::move(build), side);

  ASSERT_NE(gens[1]->mesh(), nullptr);
  EXPECT_EQ(gens[1]->mesh()->vertices(), gens[0]->mesh()->vertices());
  EXPECT_EQ(gens[1]->mesh()->uv(), gens[0]->mesh()->uv());
  EXPECT_EQ(gens[1]->mesh()->triangles(), gens[0]->mesh()->triangles());
  EXPECT_EQ(gens[1]->xRelative, gens[0]->xRelative);
  EXPECT_EQ(gens[1]->lastBuild.leftBorderVertices, gens[0]->lastBuild.leftBorderVertices);
  EXPECT_EQ(gens[1]->lastBuild.rightBorderVertices, gens[0]->lastBuild.rightBorderVertices);
  for (const char* strip : {"leftBorderMeshObj", "rightBorderMeshObj"}) {
    auto* taken = gens[1]->transform().Find(strip);
    ASSERT_NE(taken, nullptr) << strip;
    EXPECT_EQ(taken->gameObject().GetComponent<tarnwick::engine::MeshFilter>()->mesh->vertices(),
              gens[0]->transform().Find(strip)->gameObject().GetComponent<tarnwick::engine::MeshFilter>()->mesh->vertices());
  }
}

TEST(render, MeshGenParentingAndSnappedEnd) {
  Scene scene;
  auto* river = scene.CreateGameObject("River");
  auto* gen = river->AddComponent<MeshGen>();
  gen->parentPoints = 1;
  NavPoint* a = gen->CreateNavPoint(false);
  NavPoint* b = gen->CreateNavPoint(false);
  // With parentPoints on, a new point hangs under the one before it instead of under the river.
  EXPECT_EQ(b->transform().parent(), &a->transform());

  gen->parentPoints = 0;
  // Holds the parenting mode last applied. Setting it apart from parentPoints makes the update see
  // a change and move the points back under the river.
  gen->lastParentPointsUpd = 1;
  gen->UpdateData(true);
  EXPECT_EQ(b->transform().parent(), &river->transform());
  EXPECT_EQ(gen->lastParentPointsUpd, 0);

  std::vector<std::string> warnings;
  const int hook = tarnwick::engine::Log::AddHook(
      [&](tarnwick::engine::LogLevel level, std::string_view message, std::string_view) {
        // The message is a view, so it is copied into a string to outlast the call.
        if (level == tarnwick::engine::LogLevel::Warning) warnings.emplace_back(message);
      });
  b->GetComponent<SnapPoint>()->snapped = true;
  // A snapped last point closes the ribbon's end: the call returns null, adds no point and logs a
  // warning naming that point.
  EXPECT_EQ(gen->CreateNavPoint(true), nullptr);
  // The hook refers to the local warnings vector, so it must go before the test ends. The check
  // above is an EXPECT, which cannot leave the test early and skip this line.
  tarnwick::engine::Log::RemoveHook(hook);
  EXPECT_EQ(gen->navPoints.size(), 2u);
  // Must stop the test on failure, since the next line reads warnings[0].
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Nav Point 1"), std::string::npos);
}
