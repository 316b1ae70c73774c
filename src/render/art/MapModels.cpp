#include "render/art/MapModels.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/Effects.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "worldgen/Curves.h"

namespace tarnwick::vardo::art {

using engine::Color;
using engine::Mesh;
using namespace shared::game;

namespace {

constexpr float kPi = 3.14159265f;

// Flat-shaded faces: every face has vertices of its own, so each keeps its normal and colour.
struct Builder {
  std::vector<glm::vec3> v, n;
  std::vector<Color> c;
  std::vector<int> t;

  void Tri(glm::vec3 a, glm::vec3 b, glm::vec3 d, Color col) {
    glm::vec3 normal = glm::cross(b - a, d - a);
    const float len = glm::length(normal);
    normal = len > 0 ? normal / len : glm::vec3(0, 1, 0);
    const int base = static_cast<int>(v.size());
    for (const glm::vec3& p : {a, b, d}) {
      v.push_back(p);
      n.push_back(normal);
      c.push_back(col);
    }
    t.insert(t.end(), {base, base + 1, base + 2});
  }
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 d, glm::vec3 e, Color col) {
    Tri(a, b, d, col);
    Tri(a, d, e, col);
  }
  // A prism or frustum of `sides` faces about the vertical axis through `at`, from y0 to y1.
  void Frustum(glm::vec3 at, int sides, float r0, float r1, float y0, float y1, Color side, Color cap,
               float turn = 0) {
    for (int i = 0; i < sides; ++i) {
      const float a0 = turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
      const float a1 = turn + 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
      const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
      const glm::vec3 b0 = at + d0 * r0 + glm::vec3(0, y0, 0), b1 = at + d1 * r0 + glm::vec3(0, y0, 0);
      const glm::vec3 u0 = at + d0 * r1 + glm::vec3(0, y1, 0), u1 = at + d1 * r1 + glm::vec3(0, y1, 0);
      // Faces point outward: wound clockwise seen from outside.
      if (r1 > 0)
        Quad(b0, u0, u1, b1, side);
      else
        Tri(b0, u0, b1, side);
      if (r1 > 0) Tri(at + glm::vec3(0, y1, 0), u1, u0, cap);
      Tri(at + glm::vec3(0, y0, 0), b0, b1, cap);
    }
  }
  void Box(glm::vec3 centre, glm::vec3 size, Color col, Color top) {
    const glm::vec3 h = size * 0.5f;
    auto P = [&](float x, float y, float z) { return centre + glm::vec3(x * h.x, y * h.y, z * h.z); };
    Quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), top);
    Quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), col);
    Quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), col);
    Quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), col);
    Quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), col);
    Quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), col);
  }
  // A four-sided roof over a box top.
  void Roof(glm::vec3 centre, float halfX, float halfZ, float height, Color col) {
    const glm::vec3 top = centre + glm::vec3(0, height, 0);
    const glm::vec3 a = centre + glm::vec3(-halfX, 0, -halfZ), b = centre + glm::vec3(halfX, 0, -halfZ),
                    d = centre + glm::vec3(halfX, 0, halfZ), e = centre + glm::vec3(-halfX, 0, halfZ);
    Tri(a, top, b, col);
    Tri(b, top, d, col);
    Tri(d, top, e, col);
    Tri(e, top, a, col);
  }
  std::shared_ptr<Mesh> Make(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetColors(std::move(c));
    mesh->SetTriangles(std::move(t));
    return mesh;
  }
};

const Color kBase(0.22f, 0.22f, 0.24f), kBody(1, 1, 1), kTrim(0.75f, 0.75f, 0.78f),
    kSkin(0.95f, 0.82f, 0.68f), kWood(0.45f, 0.30f, 0.16f), kMetal(0.6f, 0.62f, 0.66f);

void Figure(Builder& b, glm::vec3 at, float scale, bool mounted) {
  if (mounted) {
    // The horse: a body on four legs, its head forward (+x).
    b.Box(at + glm::vec3(0, 0.30f, 0) * scale, glm::vec3(0.55f, 0.18f, 0.2f) * scale, kWood, kWood);
    for (float x : {-0.2f, 0.2f})
      for (float z : {-0.07f, 0.07f})
        b.Box(at + glm::vec3(x, 0.12f, z) * scale, glm::vec3(0.06f, 0.22f, 0.06f) * scale, kWood, kWood);
    b.Box(at + glm::vec3(0.32f, 0.42f, 0) * scale, glm::vec3(0.14f, 0.16f, 0.12f) * scale, kWood, kWood);
    at += glm::vec3(0, 0.3f, 0) * scale;
  }
  // The rider or walker: a body in the owner's colour, a head and a helmet.
  b.Frustum(at + glm::vec3(0, 0.02f, 0) * scale, 8, 0.17f * scale, 0.11f * scale, 0.0f, 0.5f * scale, kBody,
            kBody);
  b.Frustum(at + glm::vec3(0, 0.5f, 0) * scale, 6, 0.09f * scale, 0.09f * scale, 0.0f, 0.13f * scale, kSkin,
            kSkin);
  b.Frustum(at + glm::vec3(0, 0.63f, 0) * scale, 6, 0.1f * scale, 0.0f, 0.0f, 0.1f * scale, kBody, kBody);
}

std::shared_ptr<Mesh> LandUnit(const UnitType& type) {
  Builder b;
  // Every land unit stands on a dark round base.
  b.Frustum({0, 0, 0}, 10, 0.42f, 0.38f, 0.0f, 0.06f, kBase, kBase);
  const glm::vec3 on(0, 0.06f, 0);
  switch (type.combatType) {
    case UnitCombatTypeEnum::None:
      if (type.type == UnitTypeEnum::Settler || type.type == UnitTypeEnum::Caravan) {
        // A covered wagon and its driver.
        b.Box(on + glm::vec3(0.05f, 0.2f, 0), {0.5f, 0.16f, 0.3f}, kWood, kWood);
        b.Frustum(on + glm::vec3(0.05f, 0.28f, 0), 6, 0.16f, 0.16f, 0.0f, 0.2f, kBody, kBody);
        for (float x : {-0.13f, 0.23f})
          for (float z : {-0.17f, 0.17f})
            b.Box(on + glm::vec3(x, 0.09f, z), {0.16f, 0.16f, 0.03f}, kBase, kBase);
        Figure(b, on + glm::vec3(-0.28f, 0, 0.05f), 0.75f, false);
      } else {
        // A worker with a pick.
        Figure(b, on, 1.0f, false);
        b.Box(on + glm::vec3(0.2f, 0.35f, 0), {0.04f, 0.5f, 0.04f}, kWood, kWood);
        b.Box(on + glm::vec3(0.2f, 0.6f, 0), {0.22f, 0.05f, 0.05f}, kMetal, kMetal);
      }
      break;
    case UnitCombatTypeEnum::Siege:
      // A gun or engine on wheels.
      b.Box(on + glm::vec3(0, 0.14f, 0), {0.5f, 0.12f, 0.3f}, kBody, kBody);
      b.Box(on + glm::vec3(0.18f, 0.28f, 0), {0.5f, 0.09f, 0.09f}, kMetal, kMetal);
      for (float z : {-0.18f, 0.18f})
        b.Box(on + glm::vec3(-0.05f, 0.12f, z), {0.24f, 0.24f, 0.04f}, kWood, kWood);
      Figure(b, on + glm::vec3(-0.3f, 0, 0), 0.7f, false);
      break;
    case UnitCombatTypeEnum::Armored:
      // A tank: hull, tracks and turret.
      b.Box(on + glm::vec3(0, 0.12f, 0), {0.62f, 0.14f, 0.42f}, kBody, kBody);
      for (float z : {-0.2f, 0.2f}) b.Box(on + glm::vec3(0, 0.07f, z), {0.66f, 0.12f, 0.1f}, kBase, kBase);
      b.Frustum(on + glm::vec3(-0.04f, 0.19f, 0), 8, 0.16f, 0.13f, 0.0f, 0.12f, kBody, kBody);
      b.Box(on + glm::vec3(0.22f, 0.25f, 0), {0.34f, 0.05f, 0.05f}, kMetal, kMetal);
      break;
    default: {
      const bool mounted = type.combatType == UnitCombatTypeEnum::Mounted;
      Figure(b, on, mounted ? 0.8f : 1.0f, mounted);
      const float lift = mounted ? 0.24f : 0.0f;
      if (type.combatType == UnitCombatTypeEnum::Ranged) {
        // A bow held up.
        b.Box(on + glm::vec3(0.17f, 0.38f + lift, 0), {0.03f, 0.42f, 0.03f}, kWood, kWood);
      } else if (type.combatType == UnitCombatTypeEnum::Gunpowder) {
        b.Box(on + glm::vec3(0.16f, 0.36f + lift, 0), {0.04f, 0.48f, 0.04f}, kBase, kBase);
      } else {
        // A spear and a shield.
        b.Box(on + glm::vec3(0.18f, 0.45f + lift, 0), {0.03f, 0.8f, 0.03f}, kWood, kWood);
        b.Box(on + glm::vec3(0.19f, 0.87f + lift, 0), {0.05f, 0.08f, 0.05f}, kMetal, kMetal);
        b.Box(on + glm::vec3(0, 0.3f + lift, 0.17f), {0.22f, 0.26f, 0.03f}, kTrim, kTrim);
      }
    }
  }
  return b.Make(type.name);
}

std::shared_ptr<Mesh> NavalUnit(const UnitType& type) {
  Builder b;
  // A hull pointed at +x, a deck and a mast with a sail (or a superstructure for steel ships).
  const float y0 = 0.0f, y1 = 0.16f;
  const glm::vec3 stern0(-0.45f, y0, 0), bow(0.5f, y1, 0);
  const glm::vec3 l0(-0.45f, y0, -0.14f), r0(-0.45f, y0, 0.14f), l1(-0.5f, y1, -0.2f), r1(-0.5f, y1, 0.2f),
      lm0(0.2f, y0, -0.12f), rm0(0.2f, y0, 0.12f), lm1(0.2f, y1, -0.2f), rm1(0.2f, y1, 0.2f),
      bow0(0.45f, y0, 0);
  b.Quad(l0, l1, lm1, lm0, kBase);
  b.Quad(r0, rm0, rm1, r1, kBase);
  b.Quad(lm0, lm1, bow, bow0, kBase);
  b.Quad(rm0, bow0, bow, rm1, kBase);
  b.Quad(l0, r0, r1, l1, kBase);
  b.Quad(l1, r1, rm1, lm1, kBody);
  b.Tri(lm1, rm1, bow, kBody);
  (void)stern0;
  const bool steam = type.rangedAttack > 8 || type.symbol == UnitSymbolEnum::Battleship ||
                     type.symbol == UnitSymbolEnum::Submarine;
  if (steam) {
    b.Box({-0.05f, 0.25f, 0}, {0.4f, 0.18f, 0.22f}, kTrim, kTrim);
    b.Frustum({-0.1f, 0.34f, 0}, 6, 0.05f, 0.05f, 0.0f, 0.18f, kBody, kBody);
  } else {
    b.Box({0, 0.5f, 0}, {0.03f, 0.7f, 0.03f}, kWood, kWood);
    b.Quad({0.01f, 0.3f, -0.22f}, {0.01f, 0.8f, -0.18f}, {0.01f, 0.8f, 0.18f}, {0.01f, 0.3f, 0.22f}, kBody);
    b.Quad({-0.01f, 0.3f, -0.22f}, {-0.01f, 0.3f, 0.22f}, {-0.01f, 0.8f, 0.18f}, {-0.01f, 0.8f, -0.18f},
           kBody);
  }
  return b.Make(type.name);
}

std::shared_ptr<Mesh> AirUnit(const UnitType& type) {
  Builder b;
  b.Box({0, 0.2f, 0}, {0.8f, 0.12f, 0.12f}, kBody, kBody);
  b.Box({0.05f, 0.2f, 0}, {0.22f, 0.03f, 0.9f}, kTrim, kTrim);
  b.Box({-0.35f, 0.28f, 0}, {0.1f, 0.14f, 0.03f}, kTrim, kTrim);
  b.Box({-0.35f, 0.22f, 0}, {0.1f, 0.03f, 0.3f}, kTrim, kTrim);
  // A helicopter's rotor is a part of its own, which turns.
  if (type.symbol == UnitSymbolEnum::Helico)
    b.Frustum({0, 0.26f, 0}, 6, 0.03f, 0.03f, 0.0f, 0.04f, kBase, kBase);
  return b.Make(type.name);
}

// Two crossed blades about the vertical axis through the origin.
std::shared_ptr<Mesh> Rotor() {
  Builder b;
  b.Box({0, 0, 0}, {0.9f, 0.02f, 0.05f}, kBase, kBase);
  b.Box({0, 0, 0}, {0.05f, 0.02f, 0.9f}, kBase, kBase);
  return b.Make("Rotor");
}

struct AgeStyle {
  Color wall, roof;
  float height;
  bool flat;
};

AgeStyle StyleOf(CivilizationAgeEnum age) {
  switch (age) {
    case CivilizationAgeEnum::Medieval:
      return {{0.78f, 0.76f, 0.70f}, {0.35f, 0.37f, 0.42f}, 0.16f, false};
    case CivilizationAgeEnum::Industrial:
      return {{0.66f, 0.36f, 0.26f}, {0.3f, 0.3f, 0.32f}, 0.2f, false};
    case CivilizationAgeEnum::Modern:
      return {{0.82f, 0.85f, 0.9f}, {0.45f, 0.55f, 0.65f}, 0.3f, true};
    default:
      return {{0.93f, 0.86f, 0.68f}, {0.70f, 0.28f, 0.16f}, 0.13f, false};
  }
}

void House(Builder& b, glm::vec3 at, float w, float h, const AgeStyle& s) {
  b.Box(at + glm::vec3(0, h * 0.5f, 0), {w, h, w * 0.8f}, s.wall, s.wall);
  if (s.flat)
    b.Box(at + glm::vec3(0, h + 0.01f, 0), {w * 1.05f, 0.02f, w * 0.85f}, s.roof, s.roof);
  else
    b.Roof(at + glm::vec3(0, h, 0), w * 0.58f, w * 0.48f, w * 0.55f, s.roof);
}

// The houses of a city of this size: a ring of them, then taller ones and a tower in the middle.
int HouseCount(int size) { return size >= 12 ? 10 : size >= 8 ? 8 : size >= 4 ? 6 : 5; }

}  // namespace

std::shared_ptr<Mesh> UnitModel(const UnitType& type) {
  std::shared_ptr<Mesh> mesh;
  switch (type.dimension) {
    case UnitDimensionEnum::Naval:
      mesh = NavalUnit(type);
      break;
    case UnitDimensionEnum::Air:
      mesh = AirUnit(type);
      break;
    default:
      mesh = LandUnit(type);
  }
  // The shapes are drawn looking along +x; a heading of 0 looks along +z, as the map turns units.
  auto turn = [](glm::vec3 p) { return glm::vec3(-p.z, p.y, p.x); };
  std::vector<glm::vec3> v = mesh->vertices(), n = mesh->normals();
  for (glm::vec3& p : v) p = turn(p);
  for (glm::vec3& p : n) p = turn(p);
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::move(n));
  mesh->RecalculateBounds();
  return mesh;
}

std::map<std::string, engine::AnimationMotion> UnitMotions(UnitDimensionEnum dimension) {
  using engine::AnimationKey;
  using engine::AnimationMotion;
  // Poses in the model's own units (it is about one tall), looking along +z; a positive x turn
  // leans it forward.
  auto K = [](float t, glm::vec3 p, glm::vec3 r = glm::vec3(0), float s = 1) {
    return AnimationKey{t, p, r, s};
  };
  const glm::vec3 o(0);
  const std::string target = dimension == UnitDimensionEnum::Naval ? "Hull/Pose" : "Pose";
  auto M = [&](bool loop, std::vector<AnimationKey> keys) {
    return AnimationMotion{target, loop, std::move(keys)};
  };
  std::map<std::string, AnimationMotion> m;
  switch (dimension) {
    case UnitDimensionEnum::Naval:
      m["Idle"] = M(true, {K(0, o), K(1.5f, {0, 0.02f, 0}), K(3, o)});
      m["Move"] = M(true, {K(0, o, {-3, 0, 0}), K(0.6f, {0, 0.03f, 0}, {3, 0, 0}), K(1.2f, o, {-3, 0, 0})});
      // A broadside: the hull heels away from the shot and rights itself.
      m["Attack"] = M(false, {K(0, o), K(0.2f, {0, 0, -0.08f}, {-6, 0, 8}),
                              K(0.6f, {0, 0, 0.04f}, {2, 0, -3}), K(1.0f, o)});
      m["Defend"] =
          M(false, {K(0, o), K(0.15f, {0.06f, 0, 0}, {0, 0, -12}), K(0.5f, o, {0, 0, 4}), K(0.8f, o)});
      m["Work"] = M(true, {K(0, o), K(0.5f, {0, -0.03f, 0}, {4, 0, 0}), K(1, o)});
      // Lists and goes down by the bow.
      m["Death"] =
          M(false, {K(0, o), K(0.5f, {0, -0.05f, 0}, {8, 0, 20}), K(1.6f, {0, -0.7f, 0}, {25, 0, 35}, 0.9f)});
      break;
    case UnitDimensionEnum::Air:
      m["Idle"] = M(true, {K(0, o), K(1, {0, 0.06f, 0}, {0, 0, 3}), K(2, o)});
      m["Move"] = M(true, {K(0, o, {0, 0, -6}), K(0.5f, {0, 0.05f, 0}, {0, 0, 6}), K(1, o, {0, 0, -6})});
      // A dive at the target and the pull-up.
      m["Attack"] = M(false, {K(0, o), K(0.35f, {0, -0.35f, 0.5f}, {25, 0, 0}),
                              K(0.7f, {0, 0.1f, 0.2f}, {-15, 0, 0}), K(1.0f, o)});
      m["Defend"] =
          M(false, {K(0, o), K(0.2f, {0.15f, 0, -0.1f}, {0, 0, -25}), K(0.6f, o, {0, 0, 6}), K(0.8f, o)});
      m["Work"] = m["Idle"];
      m["Death"] = M(false, {K(0, o), K(0.4f, {0, -0.2f, 0.1f}, {20, 0, 40}),
                             K(1.4f, {0, -1.2f, 0.4f}, {70, 0, 120}, 0.8f)});
      break;
    default:
      m["Idle"] = M(true, {K(0, o), K(1.2f, {0, 0.025f, 0}), K(2.4f, o)});
      m["Move"] = M(true, {K(0, o, {6, 0, 0}), K(0.2f, {0, 0.1f, 0}, {8, 0, 0}), K(0.4f, o, {6, 0, 0})});
      // The wind-up, the blow towards the enemy and the way back.
      m["Attack"] =
          M(false, {K(0, o), K(0.25f, {0, 0, -0.15f}, {-14, 0, 0}), K(0.5f, {0, 0.08f, 0.6f}, {24, 0, 0}),
                    K(0.75f, {0, 0, 0.25f}, {8, 0, 0}), K(1.0f, o)});
      // The blow taken: thrown back, then steady again.
      m["Defend"] = M(false, {K(0, o), K(0.15f, {0, 0.04f, -0.35f}, {-20, 0, 0}),
                              K(0.45f, {0, 0, -0.15f}, {-8, 0, 0}), K(0.8f, o)});
      m["Work"] = M(true, {K(0, o), K(0.3f, {0, -0.03f, 0.06f}, {22, 0, 0}), K(0.8f, o)});
      // Falls on its back and sinks into the ground.
      m["Death"] =
          M(false, {K(0, o), K(0.3f, {0, 0.1f, -0.1f}, {-18, 0, 0}), K(0.9f, {0, 0, -0.35f}, {-90, 0, 0}),
                    K(1.5f, {0, -0.35f, -0.4f}, {-90, 0, 0}, 0.85f)});
  }
  return m;
}

std::shared_ptr<Mesh> CityModel(CivilizationAgeEnum age, int size) {
  const AgeStyle s = StyleOf(age);
  Builder b;
  // The ground of the town, a paved disc one unit across.
  b.Frustum({0, 0, 0}, 12, 0.5f, 0.48f, 0.0f, 0.02f, {0.55f, 0.5f, 0.42f}, {0.62f, 0.57f, 0.48f});
  const int n = HouseCount(size);
  for (int i = 0; i < n - 1; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n - 1) + 0.4f;
    const float r = 0.31f;
    House(b, {r * std::cos(a), 0.02f, r * std::sin(a)}, 0.23f,
          s.height * (1.0f + 0.15f * static_cast<float>(i % 3)), s);
  }
  // The middle: a keep for small towns, a tower for larger ones.
  const float tower = s.height * (size >= 8 ? 3.6f : size >= 4 ? 3.0f : 2.4f);
  b.Box({0, 0.02f + tower * 0.5f, 0}, {0.22f, tower, 0.22f}, s.wall, s.wall);
  if (s.flat)
    b.Box({0, 0.03f + tower, 0}, {0.22f, 0.02f, 0.22f}, s.roof, s.roof);
  else
    b.Roof({0, 0.02f + tower, 0}, 0.14f, 0.14f, 0.18f, s.roof);
  return b.Make("City");
}

std::shared_ptr<Mesh> VillageModel() {
  Builder b;
  const Color straw(0.78f, 0.62f, 0.32f), mud(0.5f, 0.36f, 0.22f);
  b.Frustum({0, 0, 0}, 10, 0.5f, 0.48f, 0.0f, 0.015f, {0.42f, 0.34f, 0.2f}, {0.47f, 0.38f, 0.24f});
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 5.0f;
    const glm::vec3 at(0.3f * std::cos(a), 0.015f, 0.3f * std::sin(a));
    b.Frustum(at, 7, 0.1f, 0.09f, 0.0f, 0.1f, mud, mud);
    b.Frustum(at + glm::vec3(0, 0.1f, 0), 7, 0.13f, 0.0f, 0.0f, 0.14f, straw, straw);
  }
  // The fire in the middle.
  b.Frustum({0, 0.015f, 0}, 5, 0.06f, 0.0f, 0.0f, 0.12f, {1.0f, 0.45f, 0.1f}, {1.0f, 0.45f, 0.1f});
  return b.Make("BarbarianVillage");
}

namespace {

// Resources are drawn around the rim of their hex, small and low, so the middle stays free for
// the unit or city standing there; the model is fitted to the hex by its full extent, one unit.
constexpr float kRim = 0.4f;

// `count` places on the rim, each with the heading along it; the first at `turn` radians.
template <typename Place>
void AroundTheRim(int count, float turn, Place place) {
  for (int i = 0; i < count; ++i) {
    const float a = turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(count);
    place(glm::vec3(kRim * std::cos(a), 0, kRim * std::sin(a)), a);
  }
}

// A point of a shape drawn along +x, turned to a heading about the vertical axis.
glm::vec3 Turned(glm::vec3 at, float heading, glm::vec3 p) {
  const float c = std::cos(heading), s = std::sin(heading);
  return at + glm::vec3(p.x * c - p.z * s, p.y, p.x * s + p.z * c);
}

// A four-legged animal along its heading: body, legs and head, `size` long.
void Animal(Builder& b, glm::vec3 at, float heading, float size, Color coat, Color legs) {
  const auto box = [&](glm::vec3 centre, glm::vec3 extent, Color col) {
    // Small boxes turned by their corners: the builder's boxes stay axis-aligned.
    const glm::vec3 h = extent * 0.5f;
    auto P = [&](float x, float y, float z) {
      return Turned(at, heading, centre + glm::vec3(x * h.x, y * h.y, z * h.z));
    };
    b.Quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), col);
    b.Quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), col);
    b.Quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), col);
    b.Quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), col);
    b.Quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), col);
  };
  const float s = size;
  box({0, 0.55f * s, 0}, {0.8f * s, 0.4f * s, 0.42f * s}, coat);
  for (float x : {-0.28f, 0.28f})
    for (float z : {-0.13f, 0.13f}) box({x * s, 0.18f * s, z * s}, {0.1f * s, 0.36f * s, 0.1f * s}, legs);
  box({0.5f * s, 0.78f * s, 0}, {0.26f * s, 0.24f * s, 0.22f * s}, coat);
}

// A fish along its heading, `size` long: a body pointed at both ends, a forked tail, a dark back.
void Fish(Builder& b, glm::vec3 at, float heading, float size, Color belly, Color back) {
  const float s = size;
  auto P = [&](float x, float y, float z) { return Turned(at, heading, glm::vec3(x * s, y * s, z * s)); };
  const glm::vec3 nose = P(0.5f, 0.12f, 0), tail = P(-0.3f, 0.12f, 0), top = P(0.05f, 0.34f, 0),
                  bottom = P(0.05f, -0.06f, 0), left = P(0.05f, 0.12f, -0.13f),
                  right = P(0.05f, 0.12f, 0.13f);
  // Wound so that every face looks outward, as the light reads it.
  b.Tri(nose, left, top, back);
  b.Tri(nose, top, right, back);
  b.Tri(tail, top, left, back);
  b.Tri(tail, right, top, back);
  b.Tri(nose, bottom, left, belly);
  b.Tri(nose, right, bottom, belly);
  b.Tri(tail, left, bottom, belly);
  b.Tri(tail, bottom, right, belly);
  // The tail fin, seen from both sides.
  const glm::vec3 up = P(-0.5f, 0.32f, 0), down = P(-0.5f, -0.04f, 0);
  b.Tri(tail, up, down, back);
  b.Tri(tail, down, up, back);
}

}  // namespace

std::shared_ptr<Mesh> ResourceModel(ResourceTypeEnum resource) {
  Builder b;
  using R = ResourceTypeEnum;
  switch (resource) {
    case R::Wheat:
    case R::Corn:
    case R::Sugar:
    case R::Banana:
    case R::Citrus:
    case R::Wine: {
      // Sheaves or bushes around the hex, in the crop's colour, with its fruit on top.
      const Color plant = resource == R::Wheat   ? Color(0.92f, 0.76f, 0.26f)
                          : resource == R::Corn  ? Color(0.72f, 0.78f, 0.25f)
                          : resource == R::Sugar ? Color(0.6f, 0.82f, 0.4f)
                                                 : Color(0.2f, 0.55f, 0.2f);
      const Color fruit = resource == R::Banana   ? Color(1.0f, 0.9f, 0.2f)
                          : resource == R::Citrus ? Color(1.0f, 0.55f, 0.1f)
                          : resource == R::Wine   ? Color(0.45f, 0.15f, 0.5f)
                                                  : plant;
      AroundTheRim(6, 0.3f, [&](glm::vec3 at, float) {
        b.Frustum(at, 5, 0.07f, 0.0f, 0.0f, 0.15f, plant, plant);
        b.Frustum(at + glm::vec3(0, 0.09f, 0), 4, 0.045f, 0.0f, 0.0f, 0.06f, fruit, fruit);
      });
      break;
    }
    case R::Horse:
    case R::Sheep:
    case R::Meat:
    case R::Milk:
    case R::Ivory: {
      // A few animals grazing along the rim, walking round it.
      const Color coat = resource == R::Sheep   ? Color(0.95f, 0.93f, 0.86f)
                         : resource == R::Horse ? Color(0.5f, 0.32f, 0.18f)
                         : resource == R::Milk  ? Color(0.92f, 0.92f, 0.9f)
                         : resource == R::Ivory ? Color(0.55f, 0.55f, 0.58f)
                                                : Color(0.6f, 0.38f, 0.25f);
      const float size = resource == R::Ivory ? 0.2f : 0.15f;
      AroundTheRim(3, 0.5f, [&](glm::vec3 at, float a) { Animal(b, at, a + kPi / 2, size, coat, kWood); });
      break;
    }
    case R::Fish:
      // A small shoal leaping out of the water round the hex.
      AroundTheRim(4, 0.2f, [&](glm::vec3 at, float a) {
        Fish(b, at, a + kPi / 2, 0.22f, {0.9f, 0.92f, 0.95f}, {0.95f, 0.55f, 0.2f});
      });
      break;
    case R::Whale:
      AroundTheRim(2, 0.8f, [&](glm::vec3 at, float a) {
        Fish(b, at, a + kPi / 2, 0.26f, {0.7f, 0.72f, 0.76f}, {0.18f, 0.22f, 0.3f});
      });
      break;
    case R::Oil:
    case R::Coal:
    case R::Uranium:
    case R::Aluminium: {
      // Dark heaps or pools, their tops in the resource's colour.
      const Color top = resource == R::Uranium     ? Color(0.4f, 0.9f, 0.3f)
                        : resource == R::Aluminium ? Color(0.8f, 0.82f, 0.86f)
                        : resource == R::Oil       ? Color(0.05f, 0.05f, 0.07f)
                                                   : Color(0.2f, 0.2f, 0.22f);
      AroundTheRim(3, 0.9f, [&](glm::vec3 at, float) {
        b.Frustum(at, 6, 0.09f, 0.04f, 0.0f, 0.07f, {0.15f, 0.15f, 0.17f}, top);
      });
      break;
    }
    default: {
      // Stone, metals and gems: heaps of rock, each with a coloured stone.
      const Color rock(0.6f, 0.58f, 0.55f);
      const Color shine = resource == R::Gold   ? Color(1, 0.85f, 0.2f)
                          : resource == R::Gems ? Color(0.3f, 0.8f, 0.9f)
                          : resource == R::Iron ? Color(0.55f, 0.35f, 0.3f)
                                                : Color(0.9f, 0.9f, 0.88f);
      AroundTheRim(3, 0.1f, [&](glm::vec3 at, float) {
        b.Frustum(at, 5, 0.09f, 0.02f, 0.0f, 0.12f, rock, rock);
        b.Frustum(at + glm::vec3(0.04f, 0, 0.04f), 5, 0.05f, 0.01f, 0.0f, 0.09f, shine, shine);
      });
    }
  }
  return b.Make(std::string(ToString(resource)));
}

std::shared_ptr<Mesh> ImprovementModel(TerrainImprovementTypeEnum improvement) {
  Builder b;
  using T = TerrainImprovementTypeEnum;
  const Color wall(0.6f, 0.55f, 0.45f);
  switch (improvement) {
    case T::Fort:
      b.Frustum({0, 0, 0}, 6, 0.45f, 0.45f, 0.0f, 0.2f, wall, wall);
      break;
    case T::Mine:
    case T::Quarry:
      b.Frustum({0, 0, 0}, 6, 0.4f, 0.2f, 0.0f, 0.25f, {0.4f, 0.35f, 0.3f}, {0.2f, 0.18f, 0.15f});
      b.Box({0.25f, 0.2f, 0}, {0.05f, 0.4f, 0.05f}, kWood, kWood);
      break;
    case T::Oil_well:
    case T::Offshore_Platform:
      b.Frustum({0, 0, 0}, 4, 0.25f, 0.03f, 0.0f, 0.8f, kMetal, kMetal);
      break;
    case T::Pasture:
    case T::Camp:
      for (int i = 0; i < 6; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 6.0f;
        b.Box({0.4f * std::cos(a), 0.1f, 0.4f * std::sin(a)}, {0.05f, 0.2f, 0.05f}, kWood, kWood);
      }
      break;
    case T::Fishing_Boats:
      b.Box({0, 0.05f, 0}, {0.4f, 0.1f, 0.15f}, kWood, kWood);
      break;
    default:
      // A hut for the others (trading post, lumber mill, plantation).
      House(b, {0, 0, 0}, 0.4f, 0.3f, StyleOf(CivilizationAgeEnum::Ancient));
  }
  return b.Make(std::string(ToString(improvement)));
}

std::shared_ptr<engine::Texture2D> UnitSymbolTexture(UnitSymbolEnum symbol) {
  constexpr int kSize = 32;
  auto texture = std::make_shared<engine::Texture2D>(kSize, kSize, "Symbol" + std::string(ToString(symbol)));
  texture->wrapMode = engine::TextureWrapMode::Clamp;
  // A banner: a dark-edged disc in the owner's colour with a white sign, told apart by symbol.
  const int kind = static_cast<int>(symbol);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1,
                  v = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::hypot(u, v);
      Color c = Color::clear();
      if (r < 1.0f) c = r > 0.82f ? Color(0.1f, 0.1f, 0.1f, 1) : Color(0.8f, 0.8f, 0.8f, 1);
      bool sign = false;
      switch (kind % 4) {
        case 0:
          sign = std::abs(u) < 0.14f && std::abs(v) < 0.55f;
          break;  // bar
        case 1: {
          // A blade along the diagonal with its guard and grip; an upright cross would read as
          // the "+" of a place to found a city.
          const float along = (u + v) * 0.7071f, across = (u - v) * 0.7071f;
          sign = (std::abs(across) < 0.1f && along > -0.32f && along < 0.62f) ||
                 (std::abs(along + 0.26f) < 0.07f && std::abs(across) < 0.28f) ||
                 (std::abs(across) < 0.06f && along >= -0.55f && along <= -0.32f);
          break;  // blade
        }
        case 2:
          sign = v > -0.4f && v < 0.5f && std::abs(u) < (0.5f - v) * 0.6f;
          break;  // arrow
        default:
          sign = r < 0.32f;
          break;  // dot
      }
      if (kind >= 4 && kind % 8 >= 4) sign = sign || (r > 0.6f && r < 0.7f);  // with a ring
      if (sign && r < 0.82f) c = Color(1, 1, 1, 1);
      texture->SetPixel(x, y, c);
    }
  texture->Apply();
  return texture;
}

namespace {

// `model` makes the mesh, only for a path not registered yet: every world scene registers again.
// Each copy gets its own material, so an owner's colour tints its copies only; copies that no owner
// tints share one (`shared`).
template <typename Model>
void RegisterMesh(const std::string& path, Model model, bool shared = false) {
  if (path.empty() || engine::Prefabs::Exists(path)) return;
  std::shared_ptr<Mesh> mesh = model();
  auto material = shared ? std::make_shared<engine::Material>("Standard") : nullptr;
  std::string name = path.substr(path.rfind('/') + 1);
  engine::Prefabs::Register(path, [mesh, material, name = std::move(name)](engine::Scene& scene) {
    engine::GameObject* object = scene.CreateGameObject(name);
    object->AddComponent<engine::MeshFilter>()->mesh = mesh;
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->SetMaterial(material ? material : std::make_shared<engine::Material>("Standard"));
    return object;
  });
}

}  // namespace

// A unit: its root takes the heading and plays the clips, which move the body ("Pose") below it;
// a ship's body rides on a hull ("Hull") that the scene may rock.
static void RegisterUnit(const UnitType& type, const std::string& path) {
  if (path.empty() || engine::Prefabs::Exists(path)) return;
  auto mesh = UnitModel(type);
  const auto motions = UnitMotions(type.dimension);
  // The clips the type names, each with the motion of its kind.
  std::map<std::string, engine::AnimationMotion, std::less<>> named;
  const std::pair<const std::string*, const char*> clips[] = {
      {&type.idleAnimation, "Idle"},     {&type.moveAnimation, "Move"}, {&type.attackAnimation, "Attack"},
      {&type.defendAnimation, "Defend"}, {&type.workAnimation, "Work"}, {&type.deathAnimation, "Death"}};
  for (const auto& [name, kind] : clips)
    if (!name->empty()) named[*name] = motions.at(kind);
  const bool naval = type.dimension == UnitDimensionEnum::Naval;
  const bool rotor = type.symbol == UnitSymbolEnum::Helico;
  engine::Prefabs::Register(path, [mesh, named, naval, rotor, name = path](engine::Scene& scene) {
    engine::GameObject* object = scene.CreateGameObject(name.substr(name.rfind('/') + 1));
    engine::Transform* parent = &object->transform();
    if (naval) parent = &scene.CreateGameObject("Hull", parent)->transform();
    engine::GameObject* pose = scene.CreateGameObject("Pose", parent);
    pose->AddComponent<engine::MeshFilter>()->mesh = mesh;
    pose->AddComponent<engine::MeshRenderer>()->SetMaterial(std::make_shared<engine::Material>("Standard"));
    if (rotor) {
      static const std::shared_ptr<Mesh> blades = Rotor();
      engine::GameObject* spin = scene.CreateGameObject("Rotor", &pose->transform());
      spin->transform().SetLocalPosition({0, 0.31f, 0});
      spin->AddComponent<engine::MeshFilter>()->mesh = blades;
      spin->AddComponent<engine::MeshRenderer>()->SetMaterial(std::make_shared<engine::Material>("Standard"));
      auto* turn = spin->AddComponent<shared::geom::Rotate>();
      turn->axis = {0, 1, 0};
      turn->angle = 540;  // degrees a second
    }
    auto* animation = object->AddComponent<engine::Animation>();
    // Units all over the world idle at once; only those in view need their pose.
    animation->cullOutsideView = true;
    for (const auto& [clip, motion] : named) {
      animation->motions[clip] = motion;
      animation->clips[clip] = motion.keys.empty() ? 0.0f : motion.keys.back().time;
    }
    return object;
  });
}

void RegisterMapModels() {
  RegisterMesh(kBarbarianVillagePath, [] { return VillageModel(); });
  const GameData* data = GameData::instance;
  if (!data) return;
  for (const auto& unit : data->unitTypes)
    if (unit) RegisterUnit(*unit, unit->unitObject());
  // The boat of a land unit on the water: a small sailing ship with the clips every unit has.
  UnitType boat;
  boat.name = "LandNaval";
  boat.dimension = UnitDimensionEnum::Naval;
  boat.idleAnimation = "Idle";
  boat.moveAnimation = "Move";
  boat.attackAnimation = "Attack";
  boat.defendAnimation = "Defend";
  boat.workAnimation = "Work";
  boat.deathAnimation = "Death";
  RegisterUnit(boat, kLandNavalPath);
  for (const auto& age : data->ages)
    if (age)
      for (const CitySize& row : age->cities)
        RegisterMesh(row.cityObject, [&] { return CityModel(age->age, row.size); });
  for (const auto& resource : data->resources)
    if (resource) {
      const auto model = [&] { return ResourceModel(resource->resourceType); };
      RegisterMesh(resource->mapObject, model, true);
    }
  for (const auto& improvement : data->terrainImprovements)
    if (improvement && improvement->type != TerrainImprovementTypeEnum::Farm &&
        improvement->type != TerrainImprovementTypeEnum::Roads &&
        improvement->type != TerrainImprovementTypeEnum::Railroads)
      RegisterMesh(improvement->sceneObject, [&] { return ImprovementModel(improvement->type); });
}

}  // namespace tarnwick::vardo::art
