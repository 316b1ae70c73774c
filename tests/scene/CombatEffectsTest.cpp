// Combat effects and small animations on the scene clock: the ballistic arc and the homing
// missile, weapon delays, effects that remove themselves, the sprite sheet, the colour pulse and
// the rocking of a model.
#include <memory>

#include "TestWorld.h"
#include "engine/Effects.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "scene/Battle.h"
#include "scene/CombatEffects.h"
#include "scene/SmallAnimations.h"

using namespace scene_test;
using tarnwick::engine::GameObject;
using tarnwick::engine::ParticleSystem;
using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;
using tarnwick::engine::Time;
using namespace tarnwick::vardo;

namespace {

// An explosion template whose particles play for `seconds`.
void RegisterTestExplosion(const std::string& path, float seconds) {
  // The factory holds its own copy of `seconds`, so it stays valid after this function returns.
  // The registration outlives the scene that uses it, so a test that calls this unregisters the
  // same path at its end.
  tarnwick::engine::Prefabs::Register(path, [seconds](Scene& s) {
    GameObject* o = s.CreateGameObject("TestExplosion");
    auto* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->duration = seconds;
    // Without a particle lifetime nothing lingers past `duration`, so a test can work out when the
    // effect ends from `seconds` alone.
    p->startLifetime = 0;
    return o;
  });
}

// Each call makes a new row, so a test that changes one cannot affect another. An empty `sound` is
// for tests that do not check what is played.
std::shared_ptr<WeaponType> Row(WeaponTypeEnum type, std::string sound = "") {
  auto row = std::make_shared<WeaponType>();
  row->type = type;
  row->sound = std::move(sound);
  return row;
}

// `path` must already be registered as a prefab when the weapon explodes. The sound differs from
// the launch sounds used here, so a test can tell the two apart.
std::shared_ptr<ExplosionType> Blast(const std::string& path) {
  auto e = std::make_shared<ExplosionType>();
  e->explosionObject = path;
  e->sound = "Boom";
  return e;
}

}  // namespace

TEST_F(scene, BallisticArcStartsAtTenAndEndsOnTheMovingTarget) {
  Scene stage;
  RegisterTestExplosion("Test/Blast", 0.5f);
  GameObject* from = stage.CreateGameObject("Launcher");
  from->transform().SetPosition({0, 37, 0});  // a tall unit: the weapon still starts at 10
  GameObject* target = stage.CreateGameObject("Target");
  target->transform().SetPosition({40, 0, 0});
  GameObject* w = stage.CreateGameObject("Rock");
  auto* mover = w->AddComponent<MissileSolSol>();
  // Here `speed` works as the seconds of flight, not as distance per second: 40 units at 2 a
  // second would take 20 s, yet the arc is expected to end after about 2 s.
  mover->speed = 2;
  mover->angle = 45;
  auto* weapon = w->AddComponent<Weapon>();
  std::vector<std::string> sounds;
  // `playEffect` is shared by every weapon and this lambda refers to a local vector, so it is
  // cleared again before the test returns.
  Weapon::playEffect = [&](const std::string& s) { sounds.push_back(s); };
  weapon->Init(Row(WeaponTypeEnum::Rock, "Whoosh"), from, target, Blast("Test/Blast"), 0);
  // No frame has run yet: with a delay of 0, `Init` itself places the weapon, launches it and
  // plays its sound.
  EXPECT_EQ(w->transform().position().y, 10.0f);
  EXPECT_TRUE(mover->isLaunched);
  EXPECT_EQ(sounds, std::vector<std::string>{"Whoosh"});
  // The scene destroys the weapon during the loop, which leaves `w`, `mover` and `weapon`
  // dangling. `ref` turns false at that moment and is the one handle that may be tested
  // afterwards.
  tarnwick::engine::ObjectRef<GameObject> ref(w);
  const float start = Time::time();
  float endedAt = -1;
  for (int i = 0; i < 200 && ref; ++i) {
    // Moved before the frame runs, so the weapon sees the new place in that same frame. By the
    // 40th frame, at 2 s, the target is at z = 19.5, well away from where it stood at launch.
    target->transform().SetPosition({40, 0, 0.5f * static_cast<float>(i)});  // it walks away
    stage.RunFrame(0.05);
    // The order of the two conditions matters: once `endedAt` is set, `mover` is no longer read,
    // and it may be gone by then. The 0.5 s explosion keeps the weapon alive for the frame that
    // sets it.
    if (endedAt < 0 && mover->_isExploded) {
      endedAt = Time::time() - start;
      // At height 0 or below for the first time: the explosion stands where the target is now.
      ASSERT_TRUE(mover->_explosion);
      const glm::vec3 p = mover->_explosion->transform().position();
      EXPECT_NEAR(p.x, 40, 1e-4);
      EXPECT_NEAR(p.z, target->transform().position().z, 1e-4);
      EXPECT_EQ(sounds.back(), "Boom");
    }
  }
  // t reaches 1 after 2 s; the target stood level with the ground, so about then.
  EXPECT_GE(endedAt, 2.0f - 0.01f);
  // The slack of 0.2 s is four frames of 0.05 s.
  EXPECT_LE(endedAt, 2.0f + 0.2f);
  EXPECT_FALSE(ref) << "gone once its explosion ended";
  Weapon::playEffect = nullptr;
  tarnwick::engine::Prefabs::Unregister("Test/Blast");
}

TEST_F(scene, ArcsThatNeverComeDownAndMissilesWithoutTargetEndByThemselves) {
  Scene stage;
  GameObject* from = stage.CreateGameObject("Launcher");
  GameObject* high = stage.CreateGameObject("HighTarget");
  high->transform().SetPosition({10, 200, 0});  // far above any arc of 5 degrees
  GameObject* w = stage.CreateGameObject("Arrow");
  auto* arc = w->AddComponent<MissileSolSol>();
  arc->speed = 1;
  arc->angle = 5;
  w->AddComponent<Weapon>()->Init(Row(WeaponTypeEnum::Arrow), from, high, nullptr, 0);
  tarnwick::engine::ObjectRef<GameObject> ref(w);
  int frames = 0;
  // The limit of 1000 frames only stops a weapon that never ends from hanging the test; `frames`
  // then holds how many it really took.
  for (; frames < 1000 && ref; ++frames) stage.RunFrame(0.1);
  EXPECT_FALSE(ref);
  // 40 frames of 0.1 s are 4 s, against the 1 s at which an arc of speed 1 has its t at 1.
  EXPECT_LE(frames, 40);
  // Launched at nothing: over at once, gone the next frame.
  for (bool homing : {false, true}) {
    GameObject* o = stage.CreateGameObject("Blind");
    if (homing)
      o->AddComponent<MissileSolAir>();
    else
      o->AddComponent<MissileSolSol>();
    o->AddComponent<Weapon>()->Init(Row(homing ? WeaponTypeEnum::MissileSolAir : WeaponTypeEnum::Arrow), from,
                                    nullptr, nullptr, 0);
    tarnwick::engine::ObjectRef<GameObject> blind(o);
    stage.RunFrame(0.1);
    stage.RunFrame(0.1);
    EXPECT_FALSE(blind) << homing;
  }
}

TEST_F(scene, HomingMissileHitsAtItsLifeTimeAndExplodesOnTheTargetNextFrame) {
  Scene stage;
  RegisterTestExplosion("Test/Blast", 0.3f);
  GameObject* from = stage.CreateGameObject("Launcher");
  GameObject* target = stage.CreateGameObject("Plane");
  // To get within 4 of the target in 5 s the missile would have to cover about 1000 units a
  // second, so it is `lifeTime` that ends the flight.
  target->transform().SetPosition({0, 50, 5000});  // far out of reach
  GameObject* w = stage.CreateGameObject("Missile");
  auto* m = w->AddComponent<MissileSolAir>();
  m->missileType = MissileSolAir::MissileType::Guided;
  m->lifeTime = 5;
  m->detonationDistance = 4;
  w->AddComponent<Weapon>()->Init(Row(WeaponTypeEnum::MissileSolAir), from, target, Blast("Test/Blast"), 0);
  const float start = Time::time();
  float hitAt = -1;
  // The loop leaves in the frame of the explosion, while its 0.3 s effect still plays, so `m` can
  // be read after it.
  for (int i = 0; i < 200 && !m->_isExploded; ++i) {
    stage.RunFrame(0.1);
    // Only the first frame with `isHit` is noted. `_isExploded` is still false then, so the loop
    // goes round once more and the check below finds exactly one frame of 0.1 s between the two.
    if (m->isHit && hitAt < 0) hitAt = Time::time() - start;
  }
  ASSERT_TRUE(m->_isExploded);
  EXPECT_GE(hitAt, 5.0f - 0.01f);
  EXPECT_LE(hitAt, 5.25f);
  EXPECT_NEAR(Time::time() - start - hitAt, 0.1f, 1e-3f) << "the explosion comes the frame after the hit";
  ASSERT_TRUE(m->_explosion);
  EXPECT_NEAR(glm::length(m->_explosion->transform().position() - target->transform().position()), 0, 1e-3f);
  tarnwick::engine::Prefabs::Unregister("Test/Blast");
}

TEST_F(scene, AWeaponWithADelayLaunchesAndSoundsOnlyOnceItIsPast) {
  Scene stage;
  GameObject* from = stage.CreateGameObject("Launcher");
  GameObject* target = stage.CreateGameObject("Target");
  target->transform().SetPosition({30, 0, 0});
  GameObject* w = stage.CreateGameObject("Arrow");
  auto* mover = w->AddComponent<MissileSolSol>();
  // Holds the clock time of each sound rather than its name, since the moment of launch is what is
  // checked.
  std::vector<float> sounds;
  Weapon::playEffect = [&](const std::string&) { sounds.push_back(Time::time()); };
  w->AddComponent<Weapon>()->Init(Row(WeaponTypeEnum::Arrow, "Twang"), from, target, nullptr, 0.5f);
  EXPECT_TRUE(sounds.empty());
  const float made = Time::time();
  while (!mover->isLaunched && Time::time() - made < 2) stage.RunFrame(0.15);
  // Exactly one sound, and it must stop the test otherwise, because the next check reads
  // `sounds[0]`.
  ASSERT_EQ(sounds.size(), 1u);
  // The first frame more than 0.5 s after it was made (0.6 with frames of 0.15).
  EXPECT_NEAR(sounds[0] - made, 0.6f, 1e-3f);
  Weapon::playEffect = nullptr;
}

TEST_F(scene, SeveralWeaponsEachWaitTheirOwnDraw) {
  Scene stage;
  param().useFogOfWar = false;
  World* w = Land(stage, 8, 8);
  auto user = std::make_shared<Player>("User", Race{}, glm::vec4(1), PlayerControlEnum::Human);
  auto enemy = std::make_shared<Player>("Enemy", Race{}, glm::vec4(1, 0, 0, 1), PlayerControlEnum::IA);
  Session().players = {user, enemy};
  Session().userPlayer = user.get();
  Battle& battle = Battle::Of(*w);
  // 0 is expected to launch one weapon just as 1 does; 3 is the case that needs random delays.
  for (int n : {0, 1, 3}) {
    SCOPED_TRACE(n);
    Unit* a = w->PlaceUnit(UnitTypeEnum::Archer, {2, 2}, user.get(), nullptr, false);
    Unit* d = w->PlaceUnit(UnitTypeEnum::Warrior, {3, 2}, enemy.get(), nullptr, false);
    ASSERT_TRUE(a && d);
    // The unit's type is copied before the count is changed, so other units that share the
    // original keep theirs.
    auto type = std::make_shared<UnitType>(*a->type);
    type->nbWeaponLaunched = n;
    a->type = type;
    battle.weaponsPlayed.clear();
    // The larger value comes first on purpose. Delays that were sorted or added up would give 0.3
    // or 1.0 somewhere, while separate draws give 0.7 and then 0.3.
    ScriptedRandom draws({}, {0.7f, 0.3f});
    // Declared after `draws`, so it is destroyed first and the script outlives its use as the
    // random source.
    ScopedRandomSource scoped(draws);
    battle.PlayUnitAnimation(a, UnitActionEnum::Attack, d, nullptr);
    const size_t expected = n < 2 ? 1u : static_cast<size_t>(n);
    ASSERT_EQ(battle.weaponsPlayed.size(), expected);
    EXPECT_EQ(draws.Exhausted(), n == 3) << "one draw for each weapon after the first";
    std::vector<float> delays;
    for (const auto& ref : battle.weaponsPlayed) delays.push_back(ref->GetComponent<Weapon>()->delay);
    EXPECT_EQ(delays.front(), 0.0f);
    if (n == 3) {
      EXPECT_EQ(delays[1], 0.7f);
      EXPECT_EQ(delays[2], 0.3f);
    }
    // The weapons are flown to their end before the units go, as they were launched from one at
    // the other. Both units must go because the next pass places its own on the same two hexes.
    for (int i = 0; i < 200 && battle.WeaponsInFlight(); ++i) stage.RunFrame(0.1);
    EXPECT_FALSE(battle.WeaponsInFlight());
    w->DeleteUnit(a, false);
    w->DeleteUnit(d, false);
  }
}

TEST_F(scene, EffectsRemoveThemselvesOnceTheirParticlesEnd) {
  // `removedAt` is the later of 2 s and `plays`: particles of 1 s are kept until 2 s, those of 5 s
  // until 5 s.
  struct Case {
    float plays;
    float removedAt;
  };
  // No sooner than 2 s after it was made, then in the first frame in which nothing plays.
  for (const Case& c : std::vector<Case>{{1.0f, 2.0f}, {5.0f, 5.0f}}) {
    SCOPED_TRACE(c.plays);
    Scene stage;
    const float start = Time::time();
    GameObject* o = stage.CreateGameObject("Smoke");
    auto* p = o->AddComponent<ParticleSystem>();
    p->duration = c.plays;
    p->startLifetime = 0;
    p->Play();
    o->AddComponent<ParticleAutoDestroy>();
    tarnwick::engine::ObjectRef<GameObject> ref(o);
    float gone = -1;
    for (int i = 0; i < 200 && gone < 0; ++i) {
      stage.RunFrame(0.1);
      if (!ref) gone = Time::time() - start;
    }
    EXPECT_GE(gone, c.removedAt - 1e-3f);
    // One frame of 0.1 s is allowed, since removal can only be noticed at the end of a frame.
    EXPECT_LE(gone, c.removedAt + 0.1f + 1e-3f);
  }
}

TEST_F(scene, SpriteSheetStepsFromTheTopLeftCellAndStartsOverWhenShownAgain) {
  Scene stage;
  GameObject* o = stage.CreateGameObject("Sheet");
  o->AddComponent<tarnwick::engine::MeshRenderer>()->SetMaterial(
      std::make_shared<tarnwick::engine::Material>("Unlit"));
  auto* sheet = o->AddComponent<SpriteSheet>();
  std::vector<glm::vec2> offsets;
  // Only changes are kept, so the length of `offsets` counts the cells shown and not the frames
  // sampled.
  auto record = [&] {
    const glm::vec2 at =
        o->GetComponent<tarnwick::engine::MeshRenderer>()->material()->GetTextureOffset("_MainTex");
    if (offsets.empty() || offsets.back() != at) offsets.push_back(at);
  };
  // 70 frames of 0.05 s are 3.5 s, a second more than the 2.5 s pass, so a sheet that looped would
  // add further offsets.
  for (int i = 0; i < 70; ++i) {
    stage.RunFrame(0.05);
    record();
  }
  ASSERT_EQ(offsets.size(), 25u) << "one pass, then it stays";
  EXPECT_NEAR(offsets.front().x, 0.0f, 1e-6);
  // Texture offsets count from the bottom. With five rows of 0.2 the top row starts at 0.8, and
  // the last cell, at the bottom right, is (0.8, 0).
  EXPECT_NEAR(offsets.front().y, 0.8f, 1e-6);
  EXPECT_NEAR(offsets.back().x, 0.8f, 1e-6);
  EXPECT_NEAR(offsets.back().y, 0.0f, 1e-6);
  EXPECT_EQ(sheet->materialCopy->GetTextureScale("_MainTex"), glm::vec2(0.2f, 0.2f));
  EXPECT_NEAR(sheet->RunTimeInSeconds(), 2.5f, 1e-5);
  o->SetActive(false);
  stage.RunFrame(0.05);
  o->SetActive(true);
  stage.RunFrame(0.05);
  record();
  EXPECT_NEAR(offsets.back().y, 0.8f, 1e-6) << "enabled again, it plays from the top";
}

TEST_F(scene, ColourPulseReachesBothEndsExactly) {
  using tarnwick::engine::Color;
  Scene stage;
  GameObject* o = stage.CreateGameObject("Pulse");
  auto* img = o->AddComponent<tarnwick::engine::ui::Image>();
  auto* pulse = o->AddComponent<AnimateColor>();
  pulse->img = img;
  pulse->color1 = Color(0.1f, 0.2f, 0.3f, 1);
  // Each channel has its own distance to cover, and alpha falls while the others rise, so one
  // shared increment could not reach both ends.
  pulse->color2 = Color(0.9f, 0.7f, 0.35f, 0.5f);
  pulse->speed = 0.1f;
  pulse->step = 0;  // counts as one step
  pulse->Play();
  EXPECT_EQ(pulse->step, 1);
  std::vector<Color> seen;
  for (int i = 0; i < 4; ++i) {
    // A frame as long as `speed` advances the pulse by one step, so with a single step every frame
    // lands on the opposite end.
    stage.RunFrame(0.1);
    seen.push_back(img->color);
  }
  EXPECT_EQ(seen, (std::vector<Color>{pulse->color2, pulse->color1, pulse->color2, pulse->color1}));
  // Seven steps there and back, many times over: the ends stay exact.
  pulse->Stop();
  pulse->step = 7;
  pulse->Play();
  int ends = 0;
  // 140 frames with an end every seventh give the 20 expected below. The colours are compared
  // exactly, so rounding that built up over the passes would lose some.
  for (int i = 0; i < 7 * 2 * 10; ++i) {
    stage.RunFrame(0.1);
    if (img->color == pulse->color1 || img->color == pulse->color2) ++ends;
  }
  EXPECT_EQ(ends, 20);
  // Playing while it runs changes nothing; stopped, the image keeps its colour.
  const Color now = img->color;
  pulse->Play();
  // A single `Stop` has to be enough after two calls of `Play`; a second pulse left running would
  // change the colour in the next frame.
  pulse->Stop();
  stage.RunFrame(0.1);
  EXPECT_EQ(img->color, now);
}

TEST_F(scene, ShipRocksAboutItsAxisAndTurnsBackOnlyWhenNearlyStill) {
  Scene stage;
  GameObject* o = stage.CreateGameObject("Ship");
  auto* ship = o->AddComponent<AnimateShip>();
  ship->isAnimated = true;
  std::vector<float> reversals;
  float lowest = 0, highest = 0;
  // Starting from `maxAngle` keeps a first swing towards it from counting as a reversal.
  glm::vec3 last = ship->maxAngle;
  for (int i = 0; i < 300; ++i) {
    stage.RunFrame(1.0 / 30);
    if (ship->destAngle != last) {
      reversals.push_back(Time::time());
      last = ship->destAngle;
    }
    float x = tarnwick::engine::EulerAngles(o->transform().localRotation()).x;
    // The angle is read as 0 to 360, so a tilt of -3 arrives as 357 and is brought back to -3.
    if (x > 90) x -= 360;
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  // Two reversals are the fewest that give the loop below a gap to measure.
  ASSERT_GE(reversals.size(), 2u);
  for (size_t i = 1; i < reversals.size(); ++i)
    EXPECT_GE(reversals[i] - reversals[i - 1], ship->speed - 1e-4f);
  EXPECT_GT(highest, 3.0f);
  EXPECT_LT(lowest, -3.0f);
  EXPECT_GE(lowest, -5.01f);
  EXPECT_LE(highest, 5.01f);
}
