// Fog of war, units and cities on the map, captures and village rewards, taps on hexes, roads and
// the outline of a bombardment zone.
#include <cmath>
#include <set>
#include <tuple>

#include "TestWorld.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Screen.h"
#include "render/HexUrban.h"
#include "render/SplineShape.h"
#include "render/TerritoryOutline.h"
#include "render/UrbanHelper.h"
#include "rules/WorldRules.h"
#include "scene/CameraHelper.h"
#include "scene/UnitNet.h"

using namespace scene_test;
using tarnwick::engine::Color;

namespace {

float Alpha(const World& w, int v) { return w._fogFilter->mesh->colors()[static_cast<size_t>(v)].a; }

Player* AddPlayer(const std::string& name, PlayerControlEnum control = PlayerControlEnum::IA) {
  auto p = std::make_shared<Player>(name, Race{}, glm::vec4(0.2f, 0.4f, 0.9f, 1), control);
  p->user->id = static_cast<int>(Session().players.size());
  Session().players.push_back(p);
  return p.get();
}

Player* AddUser() {
  Player* user = AddPlayer("User", PlayerControlEnum::Human);
  Session().userPlayer = user;
  return user;
}

}  // namespace

TEST_F(scene, FogMeshSharesCornersAndCountsForAnyWorld) {
  for (auto [W, H] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {4, 5}, {5, 4}}) {
    SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
    Scene stage;
    World* w = Land(stage, W, H);
    ASSERT_NE(w->_fogFilter, nullptr);
    const auto& mesh = *w->_fogFilter->mesh;
    EXPECT_EQ(mesh.vertexCount(), 4 * W + 2 + (H - 1) * (2 * W + 2));
    EXPECT_EQ(mesh.triangles().size(), static_cast<size_t>(12 * W * H));
    // One vertex per corner point: no two share a place.
    std::set<std::pair<int, int>> places;
    for (const glm::vec3& v : mesh.vertices())
      places.insert({static_cast<int>(std::lround(v.x * 100)), static_cast<int>(std::lround(v.z * 100))});
    EXPECT_EQ(places.size(), static_cast<size_t>(mesh.vertexCount()));
    for (const Color& c : mesh.colors()) EXPECT_EQ(c.a, 1.0f);  // all hidden
    EXPECT_EQ(w->_fogObj->layer(), 8);
  }
}

TEST_F(scene, FogMadeAheadIsTheFogMadeAtOnce) {
  // Made on a worker for the world it was started for; a world whose fog changed since gets its
  // own at once.
  using FogEnum = HexWorldParam::FogOfWarEnum;
  for (auto [W, H, later] : std::vector<std::tuple<int, int, FogEnum>>{
           {5, 4, FogEnum::AnimatedCloud}, {24, 24, FogEnum::AnimatedCloud}, {6, 6, FogEnum::Simple}}) {
    SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
    Scene stage;
    World* w = Land(stage, W, H);
    w->worldParam->fogOfWar = FogEnum::AnimatedCloud;
    w->StartFogOfWarAhead();
    w->worldParam->fogOfWar = later;
    w->CreateFogOfWar();
    const auto ahead = w->_fogFilter->mesh;
    w->CreateFogOfWar();
    const auto& atOnce = *w->_fogFilter->mesh;
    EXPECT_EQ(ahead->vertices(), atOnce.vertices());
    EXPECT_EQ(ahead->triangles(), atOnce.triangles());
    EXPECT_EQ(ahead->uv(), atOnce.uv());
    EXPECT_EQ(ahead->normals(), atOnce.normals());
    ASSERT_EQ(ahead->colors().size(), atOnce.colors().size());
    for (size_t i = 0; i < atOnce.colors().size(); ++i) ASSERT_EQ(ahead->colors()[i], atOnce.colors()[i]) << i;
    // The corners a reveal clears are those of the mesh in place.
    w->SetMapVisibility(2, 2, HexVisibility::Visible, 1);
    int clear = 0;
    for (const Color& c : w->_fogFilter->mesh->colors()) clear += c.a == 0.0f;
    EXPECT_EQ(clear, 24);
  }
}

TEST_F(scene, RadiusTwoRevealsNineteenHexesOnEvenAndOddRows) {
  Scene stage;
  World* w = Land(stage, 12, 12);
  struct BigMap : TestEvents {
    using TestEvents::TestEvents;
    void BigMapChanged(const std::vector<HexData*>& hexes) override { calls.push_back(hexes.size()); }
    std::vector<size_t> calls;
  } bigMap(*w);
  std::vector<size_t>& bigMapCalls = bigMap.calls;
  struct Case {
    HexPoint centre;
    size_t revealed;
  };
  // Even row, odd row, and a corner where only the hexes inside the world count.
  for (const Case& c : std::vector<Case>{{{5, 4}, 19}, {{6, 7}, 19}, {{0, 0}, 7}}) {
    SCOPED_TRACE(c.centre.ToString());
    const auto range = w->VisibilityRange(c.centre.x, c.centre.y, 2);
    EXPECT_EQ(range.size(), c.revealed);
    std::set<std::pair<int, int>> seen;
    for (const HexPoint& p : range) {
      EXPECT_LE(p.DistanceTo(c.centre), 2);
      seen.insert({p.x, p.y});
    }
    EXPECT_EQ(seen.size(), range.size());
    // Exactly the hexes the model counts within 2.
    EXPECT_EQ(w->GetHexDataInRadius(c.centre, 2).size(), c.revealed);
  }
  w->SetMapVisibility(5, 4, HexVisibility::Visible, 2);
  EXPECT_EQ(bigMapCalls, std::vector<size_t>{19});  // one redraw for the call
  w->SetMapVisibility(5, 4, HexVisibility::Visible, 1);
  EXPECT_EQ(bigMapCalls.size(), 1u);  // nothing newly visible: no redraw
  // Corners of a visible hex are clear, and a hidden hex keeps the corners it shares with none.
  int visible = 0;
  for (const auto& column : w->hexes())
    for (const auto& h : column) visible += h->visibility == HexVisibility::Visible;
  EXPECT_EQ(visible, 19);
  const auto& colors = w->_fogFilter->mesh->colors();
  EXPECT_EQ(std::count_if(colors.begin(), colors.end(), [](const Color& c) { return c.a == 0.0f; }) > 19,
            true);
  // Visibility asked for outside the world is ignored.
  w->SetMapVisibility(-1, 3, HexVisibility::Visible);
  w->SetMapVisibility(40, 40, HexVisibility::Visible, 0);
  w->SetMapVisibility({HexPoint(-3, 0), HexPoint(99, 1)}, HexVisibility::Visible);
  EXPECT_EQ(bigMapCalls.size(), 1u);
}

TEST_F(scene, FoggedListWinsSharedCornersAndFogOffChangesNothing) {
  Scene stage;
  World* w = Land(stage, 6, 6);
  w->SetMapVisibility({HexPoint(2, 2)}, HexVisibility::Visible);
  w->SetMapVisibility({HexPoint(3, 2)}, HexVisibility::FogOfWar);
  // (2,2)'s upper right is (3,2)'s upper left: the list written last sets it.
  EXPECT_EQ(w->GetHexData(3, 2)->visibility, HexVisibility::FogOfWar);
  const std::vector<float> alphas = [&] {
    std::vector<float> out;
    for (int v = 0; v < w->_fogFilter->mesh->vertexCount(); ++v) out.push_back(Alpha(*w, v));
    return out;
  }();
  EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 0.5f), 6);
  EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 0.0f), 4);

  auto player = std::make_shared<Player>();
  player->hexVisibility.assign(6, std::vector<bool>(6, false));
  w->SetMapVisibilityForParty(1, 1, true, 1, player.get());
  EXPECT_TRUE(player->hexVisibility[1][1]);
  EXPECT_TRUE(player->hexVisibility[2][1]);
  EXPECT_FALSE(player->hexVisibility[4][4]);
  w->SetMapVisibilityForParty(-2, 9, true, 0, player.get());  // ignored

  w->worldParam->useFogOfWar = false;
  w->SetMapVisibility(0, 0, HexVisibility::Visible, 2);
  w->SetMapVisibilityForParty(4, 4, true, 0, player.get());
  EXPECT_EQ(w->GetHexData(0, 0)->visibility, HexVisibility::Hidden);
  EXPECT_FALSE(player->hexVisibility[4][4]);
  w->HideFogOfWar();  // still marks everything visible
  for (const auto& column : w->hexes())
    for (const auto& h : column) EXPECT_EQ(h->visibility, HexVisibility::Visible);
  EXPECT_FALSE(w->_fogObj->activeSelf());
}

TEST_F(scene, PlacedUnitsFitTheirHexWearTheOwnersColourAndAirUnitsHover) {
  Scene stage;
  World* w = Land(stage, 10, 10);
  Player* user = AddUser();
  for (UnitTypeEnum kind : {UnitTypeEnum::Warrior, UnitTypeEnum::Trireme, UnitTypeEnum::Fighter}) {
    SCOPED_TRACE(ToString(kind));
    Unit* u = w->PlaceUnit(kind, {4, 4}, user, nullptr, false);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u->mainObject, nullptr);
    EXPECT_EQ(u->mainObject->transform().parent(), &w->allUnitsObj->transform());
    const auto* body = u->sceneObject->GetComponentInChildren<tarnwick::engine::MeshRenderer>();
    const glm::vec3 size = body->bounds().size();
    EXPECT_NEAR(std::max({size.x, size.y, size.z}), w->hexSize * u->type->scale, 0.01f);
    EXPECT_EQ(body->material()->color(), Color(0.2f, 0.4f, 0.9f, 1));
    const float lift = kind == UnitTypeEnum::Fighter ? w->_tile_s : 0.0f;
    EXPECT_FLOAT_EQ(u->mainObject->transform().position().y, lift);
    const glm::vec3 centre = w->HexToPixel3(4, 4);
    EXPECT_FLOAT_EQ(u->mainObject->transform().position().x, centre.x);
    EXPECT_EQ(u->unitSymbolObject->transform().localPosition(), glm::vec3(0, 20, 0));
    EXPECT_EQ(u->mainObject->layer(), Global::unitLayer);
    EXPECT_EQ(u->unitSymbolObject->GetComponent<tarnwick::engine::MeshRenderer>()->material()->color(),
              Color(0.2f, 0.4f, 0.9f, 1));
  }
  // The user's unit reveals its sight.
  EXPECT_EQ(w->GetHexData(4, 6)->visibility, HexVisibility::Visible);
  // Removing a unit leaves no hex listing it.
  Unit* gone = user->units.front().get();
  w->DeleteUnit(gone, false);
  EXPECT_EQ(std::count(w->GetHexData(4, 4)->units.begin(), w->GetHexData(4, 4)->units.end(), gone), 0);
  EXPECT_EQ(user->units.size(), 2u);
  ExpectConsistent(*w);
}

TEST_F(scene, NewCitiesTakeFreeHexesPalaceAndFreeBuildings) {
  Scene stage;
  World* w =
      Make(stage, 12, 12, [](int x, int) { return x == 5 ? BiomeEnum::Forest : BiomeEnum::Grassland; });
  Player* user = AddUser();
  Player* other = AddPlayer("Other");
  other->abilities.push_back({CivilizationAbilityEnum::MilitaryTradition, 1});
  City* first = w->PlaceCity(w->HexToPixel3(3, 4), {3, 4}, CivilizationAgeEnum::Ancient, 1, "First", other);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->HasBuilding(BuildingTypeEnum::Palace));
  EXPECT_TRUE(first->HasBuilding(BuildingTypeEnum::Barracks));
  EXPECT_EQ(first->ownedTerrains.size(), 7u);
  // Next door on the forest: the neighbours already held stay, the centre is taken and cleared.
  City* next = w->PlaceCity(w->HexToPixel3(5, 4), {5, 4}, CivilizationAgeEnum::Ancient, 1, "Next", user);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->HasBuilding(BuildingTypeEnum::Palace));  // the user's first
  EXPECT_EQ(w->GetHexData(5, 4)->biome, BiomeEnum::Plain);
  EXPECT_EQ(w->GetHexData(5, 4)->territory, next);
  EXPECT_EQ(w->GetHexData(4, 4)->territory, first);
  EXPECT_EQ(std::count(first->ownedTerrains.begin(), first->ownedTerrains.end(), w->GetHexData(5, 4)), 0);
  EXPECT_LT(next->ownedTerrains.size(), 7u);
  // A second city of the same owner gets no palace.
  City* second = w->PlaceCity(w->HexToPixel3(8, 8), {8, 8}, CivilizationAgeEnum::Ancient, 1, "Second", other);
  EXPECT_FALSE(second->HasBuilding(BuildingTypeEnum::Palace));
  EXPECT_TRUE(second->HasBuilding(BuildingTypeEnum::Barracks));
  for (const auto& b : second->buildings) {
    if (b->type->type == BuildingTypeEnum::Barracks) {
      EXPECT_EQ(b->type->maintenanceCost, 0);
    }
  }
  // Its house fits the hex across, and its border is drawn.
  const auto houseSize =
      next->houseObject->GetComponent<tarnwick::engine::MeshFilter>()->mesh->bounds().size() *
      next->houseObject->transform().localScale();
  EXPECT_NEAR(std::max(houseSize.x, houseSize.z), w->hexSize, 0.01f);
  EXPECT_EQ(w->GetHexData(5, 4)->visibility, HexVisibility::Visible);  // the user's city reveals
  // No model for the size: nothing is made.
  EXPECT_EQ(w->PlaceCity(glm::vec3(0), {1, 10}, CivilizationAgeEnum::Ancient, 0, "None", user), nullptr);
  ExpectConsistent(*w);
}

TEST_F(scene, CapturedAndDestroyedCitiesLeaveNothingPointingAtThem) {
  Scene stage;
  World* w = Land(stage, 12, 12);
  Player* user = AddUser();
  Player* enemy = AddPlayer("Enemy");
  City* city = w->PlaceCity(w->HexToPixel3(4, 4), {4, 4}, CivilizationAgeEnum::Ancient, 4, "Town", enemy);
  ASSERT_NE(city, nullptr);
  Unit* worker = w->PlaceUnit(UnitTypeEnum::Worker, {4, 4}, enemy, city, true);
  Unit* soldier = w->PlaceUnit(UnitTypeEnum::Warrior, {4, 4}, enemy, city, true);
  w->SetCityOwner(city, user, false);
  EXPECT_EQ(city->owner, user);
  EXPECT_EQ(worker->owner, user);
  EXPECT_EQ(soldier->owner, enemy);
  EXPECT_EQ(soldier->origin, nullptr);
  EXPECT_TRUE(enemy->cities.empty());
  ExpectConsistent(*w);

  auto spy = std::make_shared<Spy>();
  spy->owner = enemy;
  spy->city = city;
  spy->action = SpyActionEnum::StealTech;
  enemy->spies.push_back(spy);
  city->spies[enemy->UserId()].push_back(spy);
  w->DestroyCity(city, false);
  EXPECT_TRUE(user->cities.empty());
  EXPECT_EQ(spy->city, nullptr);  // freed, not left in a city that is gone
  EXPECT_EQ(spy->action, SpyActionEnum::Nothing);
  EXPECT_EQ(enemy->freeSpies.size(), 1u);
  EXPECT_EQ(w->GetHexData(4, 4)->city, nullptr);
  for (const auto& column : w->hexes())
    for (const auto& h : column) EXPECT_NE(h->territory, city);
  for (const auto& p : Session().players)
    for (const auto& u : p->units) EXPECT_EQ(u->origin, nullptr);
  ExpectConsistent(*w);
}

TEST_F(scene, RazingPaysBySizeAndLeavesASettler) {
  for (auto [size, gold, expected] : std::vector<std::tuple<int, int, int>>{{4, 3, 70}, {3, 3, 0}}) {
    SetUp();
    Scene stage;
    World* w = Land(stage, 10, 10);
    Player* user = AddUser();
    City* city = w->PlaceCity(w->HexToPixel3(4, 4), {4, 4}, CivilizationAgeEnum::Ancient, size, "Town", user);
    ASSERT_NE(city, nullptr);
    user->goldPerTurn += gold - city->gold;
    city->gold = gold;
    w->cityToRaze = city;
    w->RazeCityConfirmed();
    EXPECT_EQ(user->gold, expected);
    ASSERT_EQ(user->units.size(), 1u);
    EXPECT_EQ(user->units[0]->type->type, UnitTypeEnum::Settler);
    EXPECT_EQ(user->units[0]->currentMovePoints, 0.0f);
    EXPECT_TRUE(user->cities.empty());
    ExpectConsistent(*w);
  }
}

TEST_F(scene, VillageRewards) {
  struct Case {
    const char* name;
    std::vector<int> draws;  // the platform's integer draws in order
    int researchCost;        // 0: no research under way
    UnitTypeEnum onHex;
    std::function<void(const World&, Player&)> check;
    bool asksForResearch = false;  // the strip asks for the next research at once
  };
  const std::vector<Case> cases = {
      {"gold", {0, 10}, 0, UnitTypeEnum::Warrior, [](const World&, Player& p) { EXPECT_EQ(p.gold, 35 + 2); }},
      {"research",
       {1, 30},
       100,
       UnitTypeEnum::Warrior,
       [](const World&, Player& p) { EXPECT_EQ(p.searchPoint, 55); }},
      {"research that completes",
       {1, 30},
       50,
       UnitTypeEnum::Warrior,
       [](const World&, Player& p) {
         EXPECT_EQ(p.searchPoint, 0);
         EXPECT_TRUE(p.KnowsTechnology(TechnologyTypeEnum::Pottery));
         EXPECT_TRUE(!p.currentSearch || p.currentSearch->type == TechnologyTypeEnum::None);
       },
       true},
      {"a unit without research",
       {1, 2},
       0,
       UnitTypeEnum::Warrior,
       [](const World&, Player& p) {
         ASSERT_EQ(p.units.size(), 2u);
         EXPECT_EQ(p.units[1]->type->type, UnitTypeEnum::Spearman);
         EXPECT_EQ(p.units[1]->position, HexPoint(6, 6));
       }},
      {"a warrior is upgraded",
       {2},
       0,
       UnitTypeEnum::Warrior,
       [](const World&, Player& p) { EXPECT_EQ(p.units[0]->type->type, UnitTypeEnum::Spearman); }},
      {"a scout is promoted",
       {2},
       0,
       UnitTypeEnum::Scout,
       [](const World&, Player& p) {
         EXPECT_EQ(p.units[0]->attack, p.units[0]->type->attack + 3);
         EXPECT_EQ(p.units[0]->defense, p.units[0]->type->defense + 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Scene stage;
    World* w = Land(stage, 12, 12);
    Player* user = AddUser();
    user->abilities.push_back({CivilizationAbilityEnum::BarbarianMoreGold, 2});
    if (c.researchCost > 0) {
      auto research = std::make_shared<TechnologyType>(
          *GameData::instance->GetTechnologyType(TechnologyTypeEnum::Pottery));
      research->cost = c.researchCost;
      user->currentSearch = research;
    }
    Player* barbarian = AddPlayer("Barbarian", PlayerControlEnum::Barbarian);
    City* village = w->PlaceBarbarianVillage(w->HexToPixel3(6, 6), {6, 6}, CivilizationAgeEnum::Ancient, 0,
                                             "Village", barbarian);
    ASSERT_NE(village, nullptr);
    ASSERT_NE(village->cityObject, nullptr);
    w->PlaceUnit(c.onHex, {6, 6}, user, nullptr, true);
    struct Messages : TestEvents {
      using TestEvents::TestEvents;
      void MessageRequested(const std::string& text, float) override { shown.push_back(text); }
      std::vector<std::string> shown;
    } messageBox(*w);
    std::vector<std::string>& messages = messageBox.shown;
    struct Strip : tarnwick::vardo::ISceneInterface {
      std::vector<NotificationTypeEnum> raised;
      void Notify(NotificationTypeEnum type, Unit*, City*, Player*, Player*, const std::string&,
                  TechnologyTypeEnum) override {
        raised.push_back(type);
      }
    } strip;
    w->sceneInterface = &strip;
    tarnwick::engine::ScriptedRandom script;
    for (int d : c.draws) script.PushInt(d);
    {
      tarnwick::engine::ScopedRandomSource use(script);
      w->SetCityOwner(village, user, false);
    }
    EXPECT_TRUE(script.Exhausted());
    EXPECT_TRUE(barbarian->cities.empty());  // the village is gone
    EXPECT_EQ(w->GetHexData(6, 6)->city, nullptr);
    EXPECT_EQ(messages.size(), 1u);  // the user hears of it
    c.check(*w, *user);
    EXPECT_EQ(std::count(strip.raised.begin(), strip.raised.end(), NotificationTypeEnum::SearchNothing),
              c.asksForResearch ? 1 : 0);
    w->sceneInterface = nullptr;
    ExpectConsistent(*w);
  }
}

TEST_F(scene, FarmLookAndClearedForest) {
  Scene stage;
  World* w = Make(stage, 6, 6, [](int, int) { return BiomeEnum::Forest; });
  HexData* hex = w->GetHexData(2, 2);
  auto terrain = std::make_shared<tarnwick::engine::Mesh>();
  terrain->SetVertices(std::vector<glm::vec3>(10));
  terrain->SetUV(std::vector<glm::vec2>(10, glm::vec2(0.25f, 0.25f)));
  hex->meshFilter = terrain.get();
  hex->vertexIndex = 2;
  auto u = [&](int i) { return terrain->uv()[static_cast<size_t>(i)].x; };
  w->PlaceTerrainImprovement({2, 2}, TerrainImprovementTypeEnum::Farm, true);
  EXPECT_FLOAT_EQ(u(2), 0.75f);
  EXPECT_FLOAT_EQ(u(8), 0.75f);
  EXPECT_FLOAT_EQ(u(9), 0.25f);  // only the hex's seven
  w->PlaceTerrainImprovement({2, 2}, TerrainImprovementTypeEnum::Farm, true);
  EXPECT_FLOAT_EQ(u(2), 0.75f);  // a farm over a farm: unchanged
  w->PlaceTerrainImprovement({2, 2}, TerrainImprovementTypeEnum::Mine, true);
  EXPECT_FLOAT_EQ(u(2), 0.25f);
  EXPECT_NE(hex->terrainImprovementObject, nullptr);
  w->PlaceTerrainImprovement({2, 2}, TerrainImprovementTypeEnum::Farm, true);
  hex->resourceType = ResourceTypeEnum::Wheat;
  w->RemoveResource(hex);  // gives the farm's texture back and the improvement goes
  EXPECT_FLOAT_EQ(u(2), 0.25f);
  EXPECT_EQ(hex->terrainImprovement, nullptr);
  EXPECT_EQ(hex->resourceType, ResourceTypeEnum::None);
  w->PlaceTerrainImprovement({-1, 40}, TerrainImprovementTypeEnum::Farm, true);  // outside: nothing

  // The trees of a cleared hex sink under the ground; the hex becomes plain.
  auto* trees = stage.CreateGameObject("Trees");
  auto treeMesh = std::make_shared<tarnwick::engine::Mesh>();
  treeMesh->SetVertices(std::vector<glm::vec3>(6, glm::vec3(1, 3, 1)));
  trees->AddComponent<tarnwick::engine::MeshFilter>()->mesh = treeMesh;
  hex->forestjungleObject = trees;
  hex->forestjungleStartVertex = 1;
  hex->forestjungleNbVertices = 3;
  w->ClearForestToPlain(2, 2);
  EXPECT_EQ(hex->biome, BiomeEnum::Plain);
  EXPECT_EQ(treeMesh->vertices()[0].y, 3.0f);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(treeMesh->vertices()[static_cast<size_t>(i)].y, -1.0f);
  EXPECT_EQ(treeMesh->vertices()[4].y, 3.0f);
}

TEST_F(scene, TapFindsTheHexUnderTheScreenPoint) {
  tarnwick::engine::Screen::SetSize(1280, 720);
  Scene stage;
  World* w = Land(stage, 12, 12);
  // The ground the rays hit, and the map camera over hex (5, 4) at the scene's pitch.
  auto* ground = stage.CreateGameObject("Ground");
  auto plane = std::make_shared<tarnwick::engine::Mesh>();
  plane->SetVertices({{-100, 0, -100}, {-100, 0, 1000}, {1000, 0, 1000}, {1000, 0, -100}});
  plane->SetTriangles({0, 1, 2, 0, 2, 3});
  ground->AddComponent<tarnwick::engine::MeshCollider>(plane);
  auto* eye = stage.CreateGameObject("WorldCamera");
  eye->SetTag("MainCamera");
  eye->AddComponent<tarnwick::engine::Camera>();
  auto* camera = eye->AddComponent<tarnwick::vardo::CameraHelper>();
  const glm::vec3 target = w->HexToPixel3(5, 4);
  const float h = 60, pitch = 55;
  eye->transform().SetRotation(tarnwick::engine::Euler({pitch, 0, 0}));
  eye->transform().SetPosition({target.x, h, target.z - h * std::tan(glm::radians(90.0f - pitch))});
  w->InitObjects();  // the camera's taps go to the scene
  std::vector<HexPoint> clicked, stacked;
  struct Taps : tarnwick::vardo::WorldPlay {
    explicit Taps(std::vector<HexPoint>& clicked) : clicked(clicked) {}
    bool HexTapped(World&, HexData& hex) override {
      clicked.push_back(hex.worldPosition);
      return true;
    }
    std::vector<HexPoint>& clicked;
  } taps(clicked);
  w->play = &taps;
  struct Stacks : TestEvents {
    Stacks(World& w, std::vector<HexPoint>& stacked) : TestEvents(w), stacked(stacked) {}
    void StackedUnitsRequested(HexData& hex) override { stacked.push_back(hex.worldPosition); }
    std::vector<HexPoint>& stacked;
  } stacks(*w, stacked);
  HexData* middle = w->HexAtScreenPoint({640, 360});
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->worldPosition, HexPoint(5, 4));
  tarnwick::engine::Touch touch;
  touch.position = {640, 360};
  EXPECT_TRUE(camera->TouchDownAction(touch));
  EXPECT_TRUE(camera->TouchLongPressedAction(touch));
  EXPECT_EQ(clicked, std::vector<HexPoint>{HexPoint(5, 4)});
  EXPECT_EQ(stacked, std::vector<HexPoint>{HexPoint(5, 4)});
  // A point over no ground selects nothing.
  touch.position = {640, 719};
  eye->transform().SetRotation(tarnwick::engine::Euler({-30, 0, 0}));
  EXPECT_FALSE(camera->TouchDownAction(touch));
  EXPECT_EQ(clicked.size(), 1u);
}

// An upgrade swaps the model only: the unit keeps its place in the hex's stack, and a unit
// carried aboard a ship stays off the hex's list.
TEST_F(scene, UpgradedUnitKeepsItsPlaceOnTheHex) {
  Scene stage;
  World* w = Land(stage, 10, 10);
  Player* p = AddPlayer("Computer");
  Unit* first = w->PlaceUnit(UnitTypeEnum::Warrior, {5, 5}, p, nullptr, false);
  Unit* second = w->PlaceUnit(UnitTypeEnum::Archer, {5, 5}, p, nullptr, false);
  WorldRules::UpgradeUnit(first, UnitTypeEnum::Spearman, false);
  EXPECT_EQ(first->type->type, UnitTypeEnum::Spearman);
  EXPECT_NE(first->mainObject, nullptr);
  EXPECT_EQ(w->GetHexData(5, 5)->units, (std::vector<Unit*>{first, second}));

  Unit* ship = w->PlaceUnit(UnitTypeEnum::Trireme, {3, 3}, p, nullptr, false);
  Unit* aboard = w->PlaceUnit(UnitTypeEnum::Warrior, {3, 3}, p, nullptr, false);
  HexData* port = w->GetHexData(3, 3);
  port->RemoveUnit(aboard);
  ship->transportedUnits.push_back(aboard);
  aboard->transportedInUnit = ship;
  WorldRules::UpgradeUnit(aboard, UnitTypeEnum::Spearman, false);
  EXPECT_EQ(aboard->type->type, UnitTypeEnum::Spearman);
  EXPECT_EQ(port->units, (std::vector<Unit*>{ship}));
}

// An improvement made on this device reaches the party's other devices; one received from them,
// or made outside a party, is not sent.
TEST_F(scene, ImprovementsMadeHereReachTheParty) {
  struct Case {
    const char* name;
    bool urban, network, fromNet;
    bool sent;
  };
  const std::vector<Case> cases{
      {"a mine in a party", false, true, false, true}, {"a road in a party", true, true, false, true},
      {"a mine received", false, true, true, false},   {"a road received", true, true, true, false},
      {"a mine alone", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene stage;
    World* w = Land(stage, 6, 6);
    std::vector<HexPoint> sent;
    tarnwick::vardo::NetUnitSends().updateHexData = [&](const HexData& h) {
      sent.push_back(h.worldPosition);
    };
    Session().netGameLocation = c.network ? tarnwick::shared::net::NetGameLocationEnum::Lan
                                        : tarnwick::shared::net::NetGameLocationEnum::Standalone;
    if (c.urban)
      w->PlaceUrbanImprovement({2, 3}, UrbanImprovementTypeEnum::Roads, c.fromNet);
    else
      w->PlaceTerrainImprovement({2, 3}, TerrainImprovementTypeEnum::Mine, c.fromNet);
    Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
    tarnwick::vardo::NetUnitSends() = {};
    const std::vector<HexPoint> expected = c.sent ? std::vector<HexPoint>{{2, 3}} : std::vector<HexPoint>{};
    EXPECT_EQ(sent, expected);
  }
}

// A unit rebuilt from its record (a loaded game, a received unit, an upgrade) looks as a walk
// left it: a land unit at sea that no ship carries is a boat.
TEST_F(scene, ALandUnitRebuiltAtSeaIsABoatUnlessAShipCarriesIt) {
  Scene stage;
  World* w = Make(stage, 8, 8, [](int x, int) { return x >= 4 ? BiomeEnum::Ocean : BiomeEnum::Grassland; });
  Player* p = AddPlayer("Computer");
  Unit* ashore = w->PlaceUnit(UnitTypeEnum::Warrior, {2, 2}, p, nullptr, false);
  Unit* afloat = w->PlaceUnit(UnitTypeEnum::Warrior, {5, 2}, p, nullptr, false);
  Unit* ship = w->PlaceUnit(UnitTypeEnum::Trireme, {5, 5}, p, nullptr, false);
  Unit* aboard = w->PlaceUnit(UnitTypeEnum::Warrior, {5, 5}, p, nullptr, false);
  ASSERT_TRUE(ashore && afloat && ship && aboard);
  w->GetHexData(5, 5)->RemoveUnit(aboard);
  ship->transportedUnits.push_back(aboard);
  aboard->transportedInUnit = ship;
  WorldRules::UpgradeUnit(aboard, UnitTypeEnum::Spearman, false);  // rebuilt while carried
  EXPECT_FALSE(w->IsBoat(*ashore));
  EXPECT_TRUE(w->IsBoat(*afloat));
  EXPECT_FALSE(w->IsBoat(*ship));
  EXPECT_FALSE(w->IsBoat(*aboard));

  // Taking to the water and back exchanges the models and keeps the heading.
  auto forward = [](const Unit* u) { return u->sceneObject->transform().rotation() * glm::vec3(0, 0, 1); };
  w->RotateUnit(ashore, 150.0f);
  const glm::vec3 heading = forward(ashore);
  const tarnwick::engine::ObjectRef<tarnwick::engine::GameObject> own(ashore->sceneObject);
  w->ChangeLandUnitToNavalUnit(ashore);
  EXPECT_FALSE(own) << "the unit's own model went";
  ASSERT_TRUE(w->IsBoat(*ashore));
  EXPECT_NE(ashore->sceneObject->transform().Find("Hull/Pose"), nullptr) << "a boat, not the soldier";
  EXPECT_NEAR(glm::dot(forward(ashore), heading), 1.0f, 1e-3f);
  w->ChangeNavalUnitToLandUnit(ashore);
  EXPECT_FALSE(w->IsBoat(*ashore));
  EXPECT_NE(ashore->sceneObject->transform().Find("Pose"), nullptr);
  EXPECT_NEAR(glm::dot(forward(ashore), heading), 1.0f, 1e-3f);
  EXPECT_EQ(ashore->sceneObject->transform().parent(), &ashore->mainObject->transform());
}

// The domestic advisor greets the user's new cities until a city screen has been closed once (that
// close sets the flag and shows the next hint); the flag is not the new city's to set.
TEST_F(scene, TheUsersNewCityIsGreetedUntilACityScreenWasClosed) {
  Scene stage;
  World* w = Land(stage, 12, 12);
  Player* user = AddUser();
  Player* other = AddPlayer("Other");
  struct Advisors : TestEvents {
    using TestEvents::TestEvents;
    void AdvisorEventRaised(AdvisorTypeEnum a, const std::string& e) override { shown.emplace_back(a, e); }
    std::vector<std::pair<AdvisorTypeEnum, std::string>> shown;
  } advisors(*w);
  std::vector<std::pair<AdvisorTypeEnum, std::string>>& shown = advisors.shown;
  ASSERT_NE(w->PlaceCity(w->HexToPixel3(2, 2), {2, 2}, CivilizationAgeEnum::Ancient, 1, "Theirs", other),
            nullptr);
  EXPECT_TRUE(shown.empty());
  ASSERT_NE(w->PlaceCity(w->HexToPixel3(6, 6), {6, 6}, CivilizationAgeEnum::Ancient, 1, "Mine", user),
            nullptr);
  const std::vector<std::pair<AdvisorTypeEnum, std::string>> greeting{
      {AdvisorTypeEnum::Domestic, "FirstCity"}};
  EXPECT_EQ(shown, greeting);
  EXPECT_FALSE(w->firstCityConstructed);
  w->firstCityConstructed = true;  // the first city screen was closed
  ASSERT_NE(w->PlaceCity(w->HexToPixel3(9, 9), {9, 9}, CivilizationAgeEnum::Ancient, 1, "Later", user),
            nullptr);
  EXPECT_EQ(shown, greeting);
}

namespace {

std::vector<HexPoint> Drawn(const World& w, UrbanImprovementTypeEnum type) {
  std::vector<HexPoint> out;
  for (const auto& info : w.urbanHelper->urbans)
    if (info.urbanType == type)
      for (const HexData* h : info.hexUrban->hexVertices()) out.push_back(h->worldPosition);
  return out;
}

}  // namespace

// Roads and railroads show on their own meshes, with tiles that join their neighbours of either
// kind; a city founded on a road or taken leaves it drawn.
TEST_F(scene, RoadsAndRailroadsAreDrawnAndJoinEachOther) {
  Scene stage;
  World* w = Land(stage, 12, 12);
  ASSERT_NE(w->urbanHelper, nullptr);
  ASSERT_EQ(w->urbanHelper->urbans.size(), 2u);
  const auto Roads = UrbanImprovementTypeEnum::Roads, Rails = UrbanImprovementTypeEnum::Railroads;
  HexData* a = w->GetHexData(4, 4);
  HexData* b = a->neighbors[1];  // to the right
  ASSERT_NE(b, nullptr);
  auto tileOf = [&](const HexData* h) {
    for (const auto& info : w->urbanHelper->urbans) {
      const auto& blocks = info.hexUrban->hexVertices();
      const auto it = std::find(blocks.begin(), blocks.end(), h);
      if (it != blocks.end())
        return info.hexUrban->mesh()->uv()[static_cast<size_t>(it - blocks.begin()) * 6];
    }
    return glm::vec2(-1);
  };

  w->PlaceUrbanImprovement(a->worldPosition, Roads, false);
  EXPECT_EQ(Drawn(*w, Roads), std::vector<HexPoint>{a->worldPosition});
  EXPECT_TRUE(Drawn(*w, Rails).empty());
  const glm::vec2 alone = tileOf(a);
  // A railroad beside it: the road's tile turns towards it.
  w->PlaceUrbanImprovement(b->worldPosition, Rails, false);
  EXPECT_EQ(Drawn(*w, Rails), std::vector<HexPoint>{b->worldPosition});
  EXPECT_NE(tileOf(a), alone);
  EXPECT_EQ(tileOf(a), HexUrban::GetUVFromValue(1 << 1) + glm::vec2(0.0625f, 0.125f));
  // The road becomes a railroad: it leaves the road mesh for the railroad mesh.
  w->PlaceUrbanImprovement(a->worldPosition, Rails, false);
  EXPECT_TRUE(Drawn(*w, Roads).empty());
  EXPECT_EQ(Drawn(*w, Rails), (std::vector<HexPoint>{b->worldPosition, a->worldPosition}));

  Player* user = AddUser();
  Player* enemy = AddPlayer("Enemy");
  City* city = w->PlaceCity(w->HexToPixel3(b->worldPosition), b->worldPosition, CivilizationAgeEnum::Ancient,
                            2, "Town", enemy);
  ASSERT_NE(city, nullptr);
  w->SetCityOwner(city, user, false);
  EXPECT_EQ(Drawn(*w, Rails), (std::vector<HexPoint>{b->worldPosition, a->worldPosition}));
  EXPECT_NE(b->urbanImprovement, nullptr);
}

namespace {

// The outline's control points where they are drawn, on the ground plane.
std::vector<glm::vec3> OutlineOnMap(const World& w) {
  std::vector<glm::vec3> out;
  const auto& t = w.hexZoneObject->transform();
  for (const auto& c : w.hexZoneHelper->splineShape()->points) out.push_back(t.TransformPoint(c.position));
  return out;
}

}  // namespace

// The bombard order outlines the unit's reach around the unit and keeps its hexes; the cancel
// takes the outline away. Zones of each radius go round all of their hexes.
TEST_F(scene, BombardOrderOutlinesTheReachUntilCancelled) {
  Scene stage;
  param().useFogOfWar = false;
  World* w = Land(stage, 16, 16);
  ASSERT_NE(w->hexZoneObject, nullptr);
  EXPECT_FALSE(w->hexZoneObject->activeSelf());

  for (int radius : {0, 1, 2, 3}) {
    const HexPoint centre{7, 7};
    const auto zone = w->ShowHexZone(centre, radius);
    EXPECT_EQ(zone.size(), static_cast<size_t>(1 + 3 * radius * (radius + 1))) << radius;
    ASSERT_TRUE(w->hexZoneObject->activeSelf());
    const auto outline = OutlineOnMap(*w);
    // A control point per corner on the zone's boundary (the border grid lies inside the hexes, so
    // a notch between two outer hexes has a corner of each), all just above the ground and round
    // the zone: no farther than an outer hex's corner, and beyond the inner hexes.
    EXPECT_EQ(outline.size(), static_cast<size_t>(6 + 18 * radius)) << radius;
    const glm::vec3 c = w->HexToPixel3(centre);
    for (const glm::vec3& p : outline) {
      EXPECT_NEAR(p.y, 1.0f, 1e-3f);
      const float d = glm::length(glm::vec2(p.x - c.x, p.z + 1.0f - c.z));
      EXPECT_LE(d, radius * w->_tile_w + w->_tile_s + 1e-3f) << radius;
      EXPECT_GE(d, std::max(0.5f * w->_tile_s, 0.9f * radius * w->_tile_w)) << radius;
    }
    w->HideHexZone();
    EXPECT_FALSE(w->hexZoneObject->activeSelf());
  }

  // The order: a catapult of the user beside an enemy at war.
  Player* user = AddPlayer("User", PlayerControlEnum::Human);
  Session().userPlayer = user;
  Player* enemy = AddPlayer("Enemy", PlayerControlEnum::IA);
  user->SetDiplomacy(enemy, DiplomacyTypeEnum::War, false);
  Unit* catapult = w->PlaceUnit(UnitTypeEnum::Catapult, {5, 5}, user, nullptr, false);
  ASSERT_TRUE(w->PlaceUnit(UnitTypeEnum::Warrior, {6, 5}, enemy, nullptr, false));
  ASSERT_GT(catapult->rangedAttackDistance, 0);
  Session().gameState = Global::GameStateEnum::World;
  ASSERT_TRUE(w->ClickAt(catapult->position));
  ASSERT_EQ(w->selection().unitSelected, catapult);
  w->ApplyUnitAction("Bombarde");
  EXPECT_TRUE(w->hexZoneObject->activeSelf());
  EXPECT_EQ(w->selection().bombardeZone.size(),
            w->GetHexDataInRadius(catapult->position, catapult->rangedAttackDistance).size());
  EXPECT_EQ(OutlineOnMap(*w).size(), static_cast<size_t>(6 + 18 * catapult->rangedAttackDistance));
  w->ApplyUnitAction("Cancel");
  EXPECT_FALSE(w->hexZoneObject->activeSelf());
}

// The lines of the land's grid: every edge between two land hexes once, on the corners both
// hexes share, and none along a coast or a lake.
TEST_F(scene, LandHexEdgesRunBetweenLandHexesOnly) {
  Scene stage;
  // Land with a sea column, a lake and a mountain.
  World* w = Make(stage, 6, 5, [](int x, int y) {
    if (x == 0) return BiomeEnum::Ocean;
    if (x == 3 && y == 2) return BiomeEnum::Lake;
    if (x == 4 && y == 1) return BiomeEnum::Mountain;
    return BiomeEnum::Grassland;
  });
  auto land = [](const HexData* h) {
    return h && h->biome != BiomeEnum::Ocean && h->biome != BiomeEnum::Lake;
  };
  size_t pairs = 0;
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 5; ++y)
      for (const HexData* n : w->GetHexData(x, y)->neighbors) pairs += land(w->GetHexData(x, y)) && land(n);
  const auto edges = w->builder().LandHexEdges();
  EXPECT_EQ(edges.size() * 2, pairs);
  // A corner of a hex lies one hex size from its centre.
  auto corner = [&](const glm::vec3& p, const HexData* h) {
    const glm::vec3 c = w->HexToPixel3(h->worldPosition);
    return std::abs(std::hypot(p.x - c.x, p.z - c.z) - w->hexSize) < 1e-3f;
  };
  std::set<std::pair<long, long>> middles;
  for (const auto& [a, b] : edges) {
    EXPECT_NEAR(std::hypot(a.x - b.x, a.z - b.z), w->hexSize, 1e-3f);
    EXPECT_GT(a.y, 0.0f);
    // The hexes on either side of the edge's middle are both land, and the edge is their shared side.
    const glm::vec3 middle = (a + b) * 0.5f, across = glm::vec3(b.z - a.z, 0, a.x - b.x) * 0.1f;
    const HexData* one = w->PixelToHexData(middle.x + across.x, middle.z + across.z);
    const HexData* other = w->PixelToHexData(middle.x - across.x, middle.z - across.z);
    ASSERT_TRUE(land(one) && land(other));
    EXPECT_NE(one, other);
    for (const HexData* h : {one, other}) EXPECT_TRUE(corner(a, h) && corner(b, h));
    middles.insert({std::lround(middle.x * 100), std::lround(middle.z * 100)});
  }
  EXPECT_EQ(middles.size(), edges.size()) << "an edge drawn twice";
  // No material, no lines: the headless world draws nothing.
  w->builder().CreateHexEdges();
  EXPECT_EQ(w->builder().hexEdgesObj, nullptr);
}
