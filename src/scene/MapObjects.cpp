// Units, cities, villages, resources and improvements on the map, in step with their records.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "render/HexGrid.h"
#include "render/HexUrban.h"
#include "render/TerritoryOutline.h"
#include "render/UrbanHelper.h"
#include "render/art/MapModels.h"
#include "render/art/ProceduralArt.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/ComputerPlayerHooks.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/HexWorld.h"
#include "scene/SmallAnimations.h"
#include "scene/TerrainChanges.h"
#include "scene/UnitNet.h"
#include "worldgen/Random.h"

namespace tarnwick::vardo {

using namespace shared::game;
using namespace shared::hex;
using engine::GameObject;
using engine::MeshRenderer;
using engine::PlatformRandom;

namespace {

engine::Color ToColor(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }

bool IsNetwork() { return Session().netGameLocation != shared::net::NetGameLocationEnum::Standalone; }

// Measures the first mesh found on the model or, with children set, beneath it. A null model or
// one without a mesh gives zero, which Fit turns into a factor of 1. Where the result feeds Fit,
// it is taken before the new scale is applied, since Fit expects the size the model came with.
glm::vec3 SizeOf(const GameObject* model, bool children) {
  if (!model) return glm::vec3(0);
  const MeshRenderer* r =
      children ? model->GetComponentInChildren<MeshRenderer>(true) : model->GetComponent<MeshRenderer>();
  return r ? r->bounds().size() : glm::vec3(0);
}

// hexSize over the largest extent; a model without a mesh keeps its own size.
float Fit(float hexSize, glm::vec3 size, bool withHeight) {
  // With hexSize 10 and a size of (4, 8, 5), the flat fit is 10 / 5 = 2. With height counted it is
  // 10 / 8 = 1.25, so a tall model shrinks until its height fits as well.
  float m = std::max(size.x, size.z);
  if (withHeight) m = std::max(m, size.y);
  return m > 0 ? hexSize / m : 1.0f;
}

// An empty or unregistered path gives a bare object under the fallback name. The callers can then
// scale, parent and store it like a real model, and its lack of a mesh leaves the fit at 1.
GameObject* Copy(engine::Scene& scene, const std::string& path, const std::string& fallbackName) {
  if (!path.empty() && engine::Prefabs::Exists(path)) return scene.Instantiate(path);
  return scene.CreateGameObject(fallbackName);
}

void RandomYaw(GameObject* object) {
  object->transform().SetLocalRotation(engine::Euler({0.0f, PlatformRandom::Range(0.0f, 360.0f), 0.0f}));
}

// Sets the layer on the object and then recurses through its children. It reaches those attached
// at the time of the call, so it has to run after the tree is built.
void SetLayerDeep(GameObject* object, int layer) {
  object->SetLayer(layer);
  for (engine::Transform* child : object->transform().children()) SetLayerDeep(&child->gameObject(), layer);
}

// One mesh, built on first use and handed to each unit's symbol, so changing its vertices later
// would change the symbols of other units too. It is 8 wide and 8 high, with its origin in the
// middle of the bottom edge.
std::shared_ptr<engine::Mesh> SymbolSquare() {
  static const auto mesh = [] {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "UnitSymbol";
    m->SetVertices({{-4, 0, 0}, {4, 0, 0}, {-4, 8, 0}, {4, 8, 0}});
    // Both triangles run in the same direction and share the edge between corners 1 and 2, so the
    // two halves face the same side.
    m->SetTriangles({0, 2, 1, 2, 3, 1});
    m->SetUV({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
    return m;
  }();
  return mesh;
}

// Finds the border by its component, as no record keeps a pointer to it. A null city, a city
// without scene objects, or one whose object carries no border gives null, and UpdateCityBorders
// then does nothing.
CityTerritoryHelper* BorderOf(const City* city) {
  return city && city->cityObject ? city->cityObject->GetComponentInChildren<CityTerritoryHelper>(true)
                                  : nullptr;
}

}  // namespace

std::shared_ptr<engine::Material> HexWorld::SymbolMaterial(const Player* player, UnitSymbolEnum symbol) {
  // The slot is a reference into the cache, so filling it below stores the material for the next
  // unit of the same player and symbol. The player's colour is read just once, when the pair is
  // first asked for.
  auto& slot = symbolMaterials_[{player, symbol}];
  if (!slot) {
    slot = std::make_shared<engine::Material>("UnlitTransparent");
    slot->name = player ? player->GetUnitSymbolMaterial(symbol) : std::string();
    // Textures are cached by symbol alone: two players with the same symbol share one texture, and
    // the tint on their separate materials tells them apart.
    auto& texture = symbolTextures_[symbol];
    if (!texture) texture = art::UnitSymbolTexture(symbol);
    slot->SetMainTexture(texture);
    if (player) slot->SetColor(ToColor(player->color));
  }
  return slot;
}

Unit* HexWorld::PlaceUnit(UnitTypeEnum type, HexPoint pt, Player* player, City* origin, bool init) {
  // The record, its bonuses, the reveal and the send; its objects come back through UnitPlaced.
  return WorldRules::PlaceUnit(type, pt, player, origin, init);
}

// Makes the visible body under the unit's root: copy, measure, scale, parent, then tint. The root
// carries the place on the map, so the body itself ends at local zero.
GameObject* HexWorld::NewUnitModel(const Unit& unit, GameObject& root, const std::string& path,
                                   const std::string& name, float scale, float* ownHeight) {
  GameObject* model = Copy(scene(), path, name);
  // The height the template was given has to be read here, because the position is reset to zero
  // two steps further on. BuildUnitObjects adds it to the root's height instead.
  if (ownHeight) *ownHeight = model->transform().localPosition().y;
  const float fit = Fit(hexSize, SizeOf(model, true), true);
  model->transform().SetPosition(glm::vec3(0));
  model->transform().SetLocalScale(scale * fit);
  model->transform().SetParent(&root.transform(), false);
  model->transform().SetLocalPosition(glm::vec3(0));
  // A ship's hull rocks on the waves.
  if (engine::Transform* hull = model->transform().Find("Hull"))
    hull->gameObject().AddComponent<AnimateShip>()->isAnimated = true;
  // The owner's colour tints the body.
  if (unit.owner)
    for (MeshRenderer* r : model->GetComponentsInChildren<MeshRenderer>(true))
      if (auto m = r->material()) m->SetColor(ToColor(unit.owner->color));
  SetLayerDeep(model, Global::unitLayer);
  return model;
}

// Builds a root with two children, the model and the symbol, and stores all three on the record. A
// unit that already has its root is left alone, so a second call makes no duplicate. With fresh
// set, the unit also gets its starting direction.
void HexWorld::BuildUnitObjects(Unit* unit, bool fresh) {
  if (!unit || !unit->type || unit->mainObject) return;
  const UnitType& type = *unit->type;
  GameObject* main = scene().CreateGameObject(unit->name, allUnitsObj ? &allUnitsObj->transform() : nullptr);
  float ownHeight = 0;
  GameObject* model = NewUnitModel(*unit, *main, type.unitObject(), type.name, type.scale, &ownHeight);
  // Aircraft fly one _tile_s above the height of their template. With an own height of 2 and a
  // _tile_s of 10, an air unit's root stands at 12 and a land unit's at 2.
  const float h = ownHeight + (type.dimension == UnitDimensionEnum::Air ? _tile_s : 0.0f);

  // The symbol hangs on the root and not on the model, so turning the model leaves the symbol's
  // tilt and direction as they are.
  GameObject* symbol = scene().CreateGameObject("Symbol", &main->transform());
  symbol->AddComponent<engine::MeshFilter>()->mesh = SymbolSquare();
  symbol->AddComponent<MeshRenderer>()->SetMaterial(SymbolMaterial(unit->owner, type.symbol));
  symbol->transform().SetLocalPosition({0, 20, 0});
  symbol->transform().SetLocalRotation(engine::Euler({40.0f, 0.0f, 0.0f}));

  main->transform().SetPosition(HexToPixel3(unit->position, h));
  unit->mainObject = main;
  unit->sceneObject = model;
  unit->unitSymbolObject = symbol;
  if (fresh) {
    // The angle on the record and the rotation of the model describe the same direction and are
    // set together to stay in step.
    unit->angle = 90.0f;
    model->transform().SetLocalRotation(engine::Euler({0.0f, 90.0f, 0.0f}));
  }
  // Repeated from the root because the symbol was added outside NewUnitModel and needs the unit
  // layer too.
  SetLayerDeep(main, Global::unitLayer);
}

// Gives scene objects to a unit whose record already exists, then enters it in its hex and tells
// the interface. The objects come first, so the boat change below finds them in place.
void HexWorld::PlaceUnitFromUnit(Unit* unit) {
  if (!unit) return;
  BuildUnitObjects(unit, false);
  // A land unit at sea that no ship carries shows as its boat, as a walk onto the water left it.
  const HexData* at = GetHexData(unit->position);
  if (unit->type && unit->type->dimension == UnitDimensionEnum::Land && !unit->transportedInUnit && at &&
      (at->biome == BiomeEnum::Ocean || at->biome == BiomeEnum::Lake))
    ChangeLandUnitToNavalUnit(unit);
  if (unit->unitHexData) unit->unitHexData->AddUnit(unit);
  // A unit of the user joins the troop list, a loaded one too.
  if (sceneInterface) sceneInterface->UnitPlaced(unit, false);
}

// Takes the unit out of the lists and selections that hold it, and drops the owner's reference
// last. The steps in between still read the record, including its position, origin and carrier.
// After the call the caller must not use the pointer again, since the owner's list may have held
// the last reference.
void HexWorld::DeleteUnit(Unit* unit, bool fromNet) {
  if (!unit) return;
  // Walks a copy of the list: deleting a carried unit erases it from this unit's transportedUnits,
  // which would upset a loop over the list itself.
  for (Unit* carried : std::vector<Unit*>(unit->transportedUnits)) DeleteUnit(carried, fromNet);
  Deselect(unit);
  unit->currentHitPoints(0);
  std::erase(lstUnitsNoAction, unit);
  if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
  // Any hex that still lists it (a walk cut short) forgets it too.
  if (HexData* hex = GetHexData(unit->position)) hex->RemoveUnit(unit);
  if (unit->origin) std::erase(unit->origin->units, unit);
  // A carried unit also leaves its carrier's list, and the carrier's object is switched on again
  // in case it was hidden.
  if (Unit* carrier = unit->transportedInUnit) {
    std::erase(carrier->transportedUnits, unit);
    if (carrier->mainObject) carrier->mainObject->SetActive(true);
  }
  std::erase(_attackedUnits, unit);
  // Both hooks are told while the record is still alive and still names its owner, so they can
  // look things up through it.
  RulesHooks().UnitRemoved(unit);
  ComputerPlayerHooks().UnitRemoved(unit);
  if (Player* owner = unit->owner) {
    std::shared_ptr<Unit> keep = WorldRules::Shared(unit);  // alive until this call returns
    if (keep) std::erase(owner->units, keep);
  }
}

// Clears the three selection pointers one by one, because a unit can be the target of a battle or
// the subject of an animation without being the selected one. DeleteUnit relies on this to leave
// no pointer to a dead unit in the selection.
void HexWorld::Deselect(const Unit* unit) {
  if (selection_.unitSelected == unit) {
    // Its orders go with it: a button pressed later would reach a unit that is gone.
    HideUnitActionPanelAll();
    selection_.unitSelected = nullptr;
    selection_._unitActionSelected = UnitActionEnum::None;
    selection_.bMoveStart = selection_.bEmbarkStart = selection_.bBombardeStart = false;
    // Another state, such as one opened on top of the selection, is left as it is; just
    // UnitSelected falls back to World.
    if (Session().gameState == Global::GameStateEnum::UnitSelected)
      Session().gameState = Global::GameStateEnum::World;
  }
  if (selection_.unitSelectedForAnimation == unit) selection_.unitSelectedForAnimation = nullptr;
  if (selection_.targetBattleUnit == unit) selection_.targetBattleUnit = nullptr;
}

// Shared by PlaceCity and PlaceCityFromCity. The border child starts without points;
// UpdateCityBorders finds it later and fills them in, once the city's terrain is known.
GameObject* HexWorld::MakeCityRoot(glm::vec3 place, const Player& owner) {
  GameObject* root = scene().CreateGameObject("City", allCitiesObj ? &allCitiesObj->transform() : nullptr);
  root->transform().SetPosition(place);
  // The border outline, in the owner's colour.
  GameObject* borderObject = scene().CreateGameObject("Border", &root->transform());
  borderObject->AddComponent<engine::MeshFilter>();
  borderObject->AddComponent<MeshRenderer>()->SetMaterial(
      std::make_shared<engine::Material>("UnlitTransparent"));
  auto* border = borderObject->AddComponent<CityTerritoryHelper>();
  border->splineShape()->outlineWidth = 1.5f;
  border->SetOutlineColor(CityTerritoryHelper::OwnerOutlineColor(ToColor(owner.color)));
  return root;
}

// Takes the hex away from the city that holds it. Both lists are cleaned before UpdateNumbers, so
// the old city's figures are worked out without the lost hex. A hex without a holder is left
// untouched.
void HexWorld::LeaveTerritory(HexData* hex) {
  City* other = hex ? hex->territory.value() : nullptr;
  if (!other) return;
  std::erase(other->ownedTerrains, hex);
  std::erase(other->workingTerrains, hex);
  hex->SetTerritory(nullptr);
  other->UpdateNumbers();
}

// Puts the houses for one row of the size table under the city's root. It overwrites houseObject
// without destroying the old model, so a caller replacing houses must destroy them first, as
// UpdateCityObject does.
void HexWorld::BuildCityHouse(City* city, const CitySize& row) {
  GameObject* house = Copy(scene(), row.cityObject, "Houses");
  // Height is left out of the fit, so tall buildings are not made smaller than low ones with the
  // same footprint.
  const float fit = Fit(hexSize, SizeOf(house, false), false);
  house->transform().SetParent(city->cityObject ? &city->cityObject->transform() : nullptr, false);
  house->transform().SetLocalPosition(row.position);
  house->transform().SetLocalScale(row.scale * fit);
  // A rotation of zero in the row means "no fixed direction" and gives a random turn. A row that
  // wants a set direction therefore needs a value other than zero.
  if (row.rotation == glm::vec3(0))
    RandomYaw(house);
  else
    house->transform().SetLocalRotation(engine::Euler(row.rotation));
  city->houseObject = house;
}

// Founds a new city: objects, record, starting buildings, borders, visibility, then the message to
// other players and to the interface. A missing table row, hex or owner returns null before
// anything is created, so a failed call leaves nothing behind.
City* HexWorld::PlaceCity(glm::vec3 place, HexPoint pt, CivilizationAgeEnum age, int citySize,
                          const std::string& cityName, Player* owner) {
  const CitySize* row = GameData::instance ? GameData::instance->GetCityFromAge(age, citySize) : nullptr;
  HexData* hex = GetHexData(pt);
  if (!row || !hex || !owner) return nullptr;
  GameObject* root = MakeCityRoot(place, *owner);

  // The city's hexes: its own and the neighbours no city holds yet.
  std::vector<HexPoint> pts;
  for (const HexPoint& p : GetHexPointInRadius(pt, 1, true)) {
    const HexData* h = GetHexData(p);
    if (!h) continue;
    // The centre goes in even when another city holds it, because LeaveTerritory frees it below.
    // Neighbours already held are skipped: with six neighbours and two of them taken, the new city
    // starts with 1 + 4 = 5 hexes.
    if (!(p == pt) && h->territory) continue;
    pts.push_back(p);
  }
  ClearForestToPlain(hex);
  // Has to come before LeaveTerritory: RemoveResource uses the hex's territory to strike the
  // resource from the old holder's list, and that link is gone afterwards.
  RemoveResource(hex);
  // Runs before the new record is made. It clears whichever city holds the hex, so after the new
  // city had taken it, it would strip the new city.
  LeaveTerritory(hex);
  auto record = std::make_shared<City>(cityName, owner, citySize, pt, root, pts, nullptr);
  City* city = record.get();
  BuildCityHouse(city, *row);
  // The owner keeps a shared reference from here on, which is what keeps the raw city pointer
  // valid for callers after this method returns.
  owner->AddCity(record);
  // Counted after AddCity, so 1 means the list was empty before. The palace goes to that city.
  if (owner->cities.size() == 1) {
    if (auto palace = GameData::instance->GetBuildingType(BuildingTypeEnum::Palace))
      city->AddBuilding(std::make_shared<Building>(city, palace));
    if (city->manage != CityManageEnum::Custom) city->SetManage(city->manage);
  }
  auto freeBuilding = [&](BuildingTypeEnum kind) {
    if (auto type = GameData::instance->GetBuildingType(kind)) {
      // The type is copied before its maintenance is set to zero. Changing the shared table entry
      // would make the building free for everyone. A kind missing from the table adds nothing.
      auto copy = BuildingType::CopyFromBuildingType(*type);
      copy->maintenanceCost = 0;
      city->AddBuilding(std::make_shared<Building>(city, copy));
    }
  };
  if (owner->HasAbility(CivilizationAbilityEnum::MilitaryTradition))
    freeBuilding(owner->civilization && owner->civilization->race == CivilizationEnum::Russian
                     ? BuildingTypeEnum::Krepost
                     : BuildingTypeEnum::Barracks);
  if (owner->HasAbility(CivilizationAbilityEnum::FreeMonumentTradingPostBonus))
    freeBuilding(BuildingTypeEnum::Monument);
  // Comes after the record exists, since the outline is drawn from the city's ownedTerrains.
  UpdateCityBorders(city);
  hex->SetCity(city);
  city->UpdateNumbers();
  if (owner == Session().userPlayer) {
    SetMapVisibility(pt.x, pt.y, HexVisibility::Visible, 1);
    if (events) events->BigMapChanged(city->ownedTerrains);
  }
  if (IsNetwork()) SetMapVisibilityForParty(pt.x, pt.y, true, 1, owner);
  // Sent after the starting buildings and the territory are in place on the record.
  SendCreateCity(city);
  if (sceneInterface) sceneInterface->CityPlaced(city);
  // The domestic advisor greets the user's cities until the first city screen is closed, which
  // sets the flag and shows the next hint.
  if (owner == Session().userPlayer && !firstCityConstructed && events)
    events->AdvisorEventRaised(AdvisorTypeEnum::Domestic, "FirstCity");
  return city;
}

// Builds the scene side of a city whose record already exists. Unlike PlaceCity it claims no
// neighbours, grants no buildings and sends nothing; it takes size, owner and position from the
// record as they stand.
void HexWorld::PlaceCityFromCity(City* playerCity) {
  if (!playerCity || !playerCity->owner || !GameData::instance) return;
  const CivilizationAgeEnum age = playerCity->owner->civilizationAge ? playerCity->owner->civilizationAge->age
                                                                     : CivilizationAgeEnum::Ancient;
  const CitySize* row = GameData::instance->GetCityFromAge(age, playerCity->size);
  if (!row) return;
  playerCity->cityObject = MakeCityRoot(HexToPixel3(playerCity->position), *playerCity->owner);
  BuildCityHouse(playerCity, *row);
  UpdateCityBorders(playerCity);
  if (HexData* hex = GetHexData(playerCity->position)) {
    hex->SetCity(playerCity);
    ClearForestToPlain(hex);
    RemoveResource(hex);
  }
  playerCity->UpdateNumbers();
  // Called once cityObject and houseObject are both set on the record.
  playerCity->AddBuildingsObject();
  if (sceneInterface) sceneInterface->CityPlaced(playerCity);
}

// A village is a single model that serves as cityObject itself, without the border and houses that
// MakeCityRoot and BuildCityHouse give a city.
void HexWorld::PlaceBarbarianVillageFromCity(City* city) {
  if (!city) return;
  GameObject* village = Copy(scene(), art::kBarbarianVillagePath, "BarbarianVillage");
  const float fit = Fit(hexSize, SizeOf(village, false), false);
  village->transform().SetLocalScale(barbarianVillageRatio * fit);
  RandomYaw(village);
  village->transform().SetParent(allCitiesObj ? &allCitiesObj->transform() : nullptr, false);
  // Set after parenting, and as a world position, so the village lands on its hex wherever the
  // parent object stands.
  village->transform().SetPosition(HexToPixel3(city->position));
  if (HexData* hex = GetHexData(city->position)) {
    ClearForestToPlain(hex);
    RemoveResource(hex);
    hex->SetCity(city);
  }
  city->cityObject = village;
  if (sceneInterface) sceneInterface->CityPlaced(city);
}

void HexWorld::UpdateCitySize(City* city) {
  if (city && sceneInterface) sceneInterface->CitySizeChanged(city);
}

// Redraws the outline from the hexes the city holds now, and takes the owner's colour afresh so
// that a change of owner shows. With no terrain, or an outline of fewer than three points, the
// previous outline stays.
void HexWorld::UpdateCityBorders(City* city) {
  CityTerritoryHelper* border = BorderOf(city);
  if (!border || !_hexGrid || city->ownedTerrains.empty()) return;
  std::vector<HexPoint> pts;
  for (const HexData* h : city->ownedTerrains) pts.push_back(h->worldPosition);
  if (city->owner)
    border->SetOutlineColor(CityTerritoryHelper::OwnerOutlineColor(ToColor(city->owner->color)));
  const auto outline = _hexGrid->GetTerritoryForSpline(pts);
  if (outline.size() >= 3) border->SetPoints(outline);
}

void HexWorld::UpdateAllCitiesObject(Player* player) {
  if (!player) return;
  // Old and new size are equal here, so both lookups give the same row and nothing would be
  // rebuilt without force. That is how the houses follow a new age while the size stays.
  for (const auto& city : player->cities) UpdateCityObject(city.get(), city->size, city->size, true);
}

// Swaps the houses when the size moves to another row of the table. If sizes 3 and 4 share a row,
// growing from 3 to 4 changes nothing. Both rows are looked up under the owner's current age, so a
// change of age alone cannot be seen here and needs force.
void HexWorld::UpdateCityObject(City* city, int oldSize, int newSize, bool force) {
  if (!city || !city->owner || !city->cityObject || !GameData::instance || city->size == 0) return;
  const CivilizationAgeEnum age =
      city->owner->civilizationAge ? city->owner->civilizationAge->age : CivilizationAgeEnum::Ancient;
  const CitySize* before = GameData::instance->GetCityFromAge(age, oldSize);
  const CitySize* after = GameData::instance->GetCityFromAge(age, newSize);
  if (!after || (before == after && !force)) return;
  if (city->houseObject) scene().DestroyImmediate(city->houseObject);
  BuildCityHouse(city, *after);
  // The dome is sized from the houses, so it is rebuilt after them and just where one stood
  // before.
  if (city->shieldObject) {
    scene().DestroyImmediate(city->shieldObject);
    city->shieldObject = nullptr;
    PlaceCityShield(city);
  }
}

void HexWorld::PlaceCityShield(City* city) {
  if (!city || !city->cityObject) return;
  // A dome over the houses, as wide as they are and twice as high.
  const glm::vec3 house = SizeOf(city->houseObject, false);
  GameObject* shield = scene().CreateGameObject("Shield", &city->cityObject->transform());
  shield->transform().SetLocalPosition(glm::vec3(0));
  auto mesh = std::make_shared<engine::Mesh>();
  // Houses of 10 by 8 and 3 high give r = 5 and top = max(6, 5) = 6. At a height of 1 the top
  // would be max(2, 5) = 5: the radius is the floor that keeps the dome from lying flat over low
  // houses.
  const float r = std::max(house.x, house.z) * 0.5f, top = std::max(2 * house.y, r);
  std::vector<glm::vec3> v{{0, top, 0}};
  std::vector<int> t;
  // Vertex 0 is the tip and 1 to 12 are the rim, 30 degrees apart. The modulo closes the ring: for
  // i = 11 the triangle is {0, 1, 12}, joining the last rim point to the first.
  for (int i = 0; i < 12; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
    v.push_back({r * std::cos(a), 0, r * std::sin(a)});
    t.insert(t.end(), {0, 1 + (i + 1) % 12, 1 + i});
  }
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  mesh->RecalculateNormals();
  shield->AddComponent<engine::MeshFilter>()->mesh = mesh;
  auto material = std::make_shared<engine::Material>("UnlitTransparent");
  material->SetColor(engine::Color(0.4f, 0.7f, 1.0f, 0.35f));
  shield->AddComponent<MeshRenderer>()->SetMaterial(material);
  city->shieldObject = shield;
}

void HexWorld::SetCityOwner(City* city, Player* player, bool fromNet) {
  // Villages pay their reward through BarbarianVillageCaptured; the rest is the rules' change.
  WorldRules::SetCityOwner(city, player, fromNet);
}

void HexWorld::SetUnitOwner(Unit* unit, Player* player, bool fromNet) {
  WorldRules::SetUnitOwner(unit, player, fromNet);
}

void HexWorld::DestroyCity(City* city, bool fromNet) { WorldRules::DestroyCity(city, fromNet); }

// One draw picks the reward: gold, then research or a new unit, then a better unit. The reward
// goes to whichever player took the village, while messages and the refresh of the bar are for the
// user alone.
void HexWorld::PayVillageReward(HexPoint pt, Player* player) {
  if (!player) return;
  const bool forUser = player == Session().userPlayer;
  auto say = [&](const std::string& text) {
    if (forUser) ShowMessageBox(translationManager.GetTranslation(text).value_or(text), 2.0f);
  };
  switch (PlatformRandom::Range(0, 3)) {
    case 0: {
      // A draw of 10 with an ability value of 15 gives 10 + 25 + 15 = 50 gold.
      const int amount = PlatformRandom::Range(0, 50) + 25 +
                         player->AbilityValue(CivilizationAbilityEnum::BarbarianMoreGold);
      player->gold += amount;
      if (forUser) {
        const std::string tail = " gold found in the village";
        ShowMessageBox(std::to_string(amount) + translationManager.GetTranslation(tail).value_or(tail), 2.0f);
        UpdateResources();
      }
      break;
    }
    case 1:
      // A player with no research under way cannot use the points and gets a unit in the else
      // branch instead.
      if (player->currentSearch && player->currentSearch->type != TechnologyTypeEnum::None) {
        player->searchPoint += PlatformRandom::Range(25, 75) + 25;
        // Points beyond the cost are lost: with 70 stored, 65 gained and a cost of 100, the total
        // of 135 earns the technology and the count restarts at 0. The technology is granted
        // before currentSearch is replaced, as its type is read from there.
        if (player->searchPoint >= player->currentSearch->cost) {
          player->searchPoint = 0;
          player->EarnTechnology(player->currentSearch->type);
          player->currentSearch = GameData::instance->GetTechnologyType(TechnologyTypeEnum::None);
        }
        if (forUser) UpdateResources();
        say("Some help in research has been found");
        // The research it completed leaves none: the strip asks for the next one now.
        if (forUser && sceneInterface &&
            (!player->currentSearch || player->currentSearch->type == TechnologyTypeEnum::None))
          sceneInterface->Notify(NotificationTypeEnum::SearchNothing, nullptr, nullptr, nullptr, nullptr, "",
                                 TechnologyTypeEnum::None);
      } else {
        const int pick = PlatformRandom::Range(0, 3);
        const UnitTypeEnum kind = pick == 2   ? UnitTypeEnum::Spearman
                                  : pick == 1 ? UnitTypeEnum::Archer
                                              : UnitTypeEnum::Warrior;
        PlaceUnit(kind, pt, player, nullptr, false);
        say("Some unit has been found");
      }
      break;
    default: {
      HexData* hex = GetHexData(pt);
      // An empty hex means no reward and no message. Otherwise the first unit listed on the hex
      // gets it.
      if (!hex || hex->units.empty()) break;
      Unit* unit = hex->units.front();
      const UnitTypeEnum kind = unit->type ? unit->type->type : UnitTypeEnum::None;
      if (kind == UnitTypeEnum::Warrior) {
        WorldRules::UpgradeUnit(unit, UnitTypeEnum::Spearman, false);
        say("Your unit has been upgraded");
      } else {
        if (kind == UnitTypeEnum::Scout) {
          unit->attack += 3;
          unit->defense += 3;
        } else {
          // The cast cuts off the fraction: 7 becomes 8.4 and then 8, while 4 becomes 4.8 and
          // stays 4. Scouts take the flat 3 above instead.
          unit->attack = static_cast<int>(static_cast<float>(unit->attack) * 1.2f);
          unit->defense = static_cast<int>(static_cast<float>(unit->defense) * 1.2f);
          unit->rangedAttack = static_cast<int>(static_cast<float>(unit->rangedAttack) * 1.2f);
        }
        say("Your unit has been promoted");
      }
    }
  }
}

void HexWorld::RazeCityConfirmed() {
  City* city = cityToRaze;
  // Cleared before the work starts, so a second confirmation finds no city and does nothing.
  cityToRaze = nullptr;
  if (!city || !Session().userPlayer) return;
  // Position, size and gold are copied out first, because the city must not be read after
  // DestroyCity.
  const HexPoint pt = city->position;
  const int size = city->size, gold = city->gold;
  DestroyCity(city, false);
  if (Unit* settler = PlaceUnit(UnitTypeEnum::Settler, pt, Session().userPlayer, nullptr, false))
    settler->currentMovePoints = 0;
  // A city of size 5 holding 20 gold pays (5 + 20) * 10 = 250. At size 3 or less nothing is paid
  // and the settler is the whole return.
  if (size > 3) Session().userPlayer->gold += (size + gold) * 10;
  UpdateResources();
}

void HexWorld::RazeCityCancelled() { cityToRaze = nullptr; }

void HexWorld::CityAction_ChangeCityName(City* city, const std::string& newName) {
  if (city) city->name(newName);
}

// Returns a new model of the resource and, through kind, its cached height, scale and rotation
// rule. The caller must make sure GameData exists. On a null return kind is not set, so the model
// has to be checked first.
GameObject* HexWorld::MakeResourceModel(ResourceTypeEnum type, const ResourceModel*& kind) {
  const GameData* data = GameData::instance;
  // The cached entries were read from one GameData. When another instance takes its place they are
  // dropped, as its paths and rows may differ.
  if (data != resourceModelsData_) {
    resourceModels_.clear();
    resourceModelsData_ = data;
  }
  if (auto it = resourceModels_.find(type); it != resourceModels_.end()) {
    kind = &it->second;
    return kind->make(scene());
  }
  // A kind without a template is looked up again next time: templates may come later.
  const std::string path = data->GetResourceMapObject(type);
  const engine::Prefabs::Factory* factory = path.empty() ? nullptr : engine::Prefabs::Get(path);
  if (!factory || !*factory) return nullptr;
  ResourceModel made;
  made.make = *factory;
  // The first copy is measured as it comes, before scaling, and then handed out as the model asked
  // for, so no extra object is left in the scene.
  GameObject* first = made.make(scene());
  if (!first) return nullptr;
  made.ownHeight = first->transform().localPosition().y;
  made.scale = Fit(hexSize, SizeOf(first, true), true);
  auto row = data->GetResourceFromResourceType(type);
  made.randomRotation = row && row->randomRotation;
  kind = &resourceModels_.emplace(type, std::move(made)).first->second;
  return first;
}

void HexWorld::PlaceResource(HexData* hex) {
  if (!hex || hex->resourceType == ResourceTypeEnum::None || !GameData::instance) return;
  const ResourceModel* kind = nullptr;
  GameObject* model = MakeResourceModel(hex->resourceType, kind);
  if (!model) return;
  model->transform().SetLocalScale(kind->scale);
  if (kind->randomRotation) {
    // Seeding from the hex position gives a hex the same turn however many resources were placed
    // before it. The casts to unsigned make large products wrap instead of overflowing.
    if (resourceYawByPlace) {
      shared::utils::Random place(static_cast<uint32_t>(hex->worldPosition.x) * 73856093u ^
                                  static_cast<uint32_t>(hex->worldPosition.y) * 19349663u ^ 0x9E3779B9u);
      model->transform().SetLocalRotation(engine::Euler({0.0f, place.NextFloatRange(0.0f, 360.0f), 0.0f}));
    } else {
      RandomYaw(model);
    }
  }
  model->transform().SetParent(allResourcesObj ? &allResourcesObj->transform() : nullptr, false);
  model->transform().SetPosition(HexToPixel3(hex->worldPosition, kind->ownHeight));
  // The old object goes after the new one is ready, so a kind without a template leaves the
  // existing object standing.
  if (hex->resourceObject) scene().DestroyImmediate(hex->resourceObject);
  hex->resourceObject = model;
}

namespace {
// The farm look: the hex's seven texture coordinates move onto the farm half of the texture.
void ShiftFarm(HexData& hex, float by) {
  engine::Mesh* mesh = hex.meshFilter;
  if (!mesh) return;
  auto uv = mesh->uv();
  // The shift is relative, so +0.5 and -0.5 have to come in pairs: 0.25 moves to 0.75 and back.
  // Callers check for a farm first, as a second +0.5 would push the coordinates past the farm
  // half. The size check stops the loop at the end of the texture list.
  for (int i = hex.vertexIndex; i < hex.vertexIndex + 7 && i < static_cast<int>(uv.size()); ++i)
    uv[i].x += by;
  mesh->SetUV(std::move(uv));
}
bool IsFarm(const HexData& hex) {
  return hex.terrainImprovement && hex.terrainImprovement->type == TerrainImprovementTypeEnum::Farm;
}
}  // namespace

// Removes the resource and, with it, the improvement on the hex. An improvement on a hex without a
// resource is kept, because the method returns before reaching it. The resource type is cleared
// late, since the lookups before it still need it.
void HexWorld::RemoveResource(HexData* hex) {
  if (!hex) return;
  if (hex->resourceObject) {
    scene().DestroyImmediate(hex->resourceObject);
    hex->resourceObject = nullptr;
  }
  if (hex->resourceType == ResourceTypeEnum::None) return;
  if (hex->terrainImprovement) {
    if (IsFarm(*hex)) {
      ShiftFarm(*hex, -0.5f);
    } else if (auto row = GameData::instance
                              ? GameData::instance->GetResourceFromResourceType(hex->resourceType)
                              : nullptr) {
      const bool listed = std::any_of(row->improvements.begin(), row->improvements.end(), [&](const auto& i) {
        return i.improvement == hex->terrainImprovement->type;
      });
      if (listed && hex->territory) {
        auto& available = hex->territory->resourcesAvailable;
        // Erases a single entry: the list holds one per supplying hex, and the same resource may
        // still come from another one.
        if (auto it = std::find(available.begin(), available.end(), hex->resourceType); it != available.end())
          available.erase(it);
      }
    }
    if (hex->terrainImprovementObject) {
      scene().DestroyImmediate(hex->terrainImprovementObject);
      hex->terrainImprovementObject = nullptr;
    }
    hex->terrainImprovement = nullptr;
  }
  hex->resourceType = ResourceTypeEnum::None;
  NoteResourceRemoved(*this, hex->worldPosition);
  if (hex->territory) hex->territory->UpdateNumbers();
}

void HexWorld::PlaceTerrainImprovement(HexPoint pt, TerrainImprovementTypeEnum ti, bool fromNet) {
  HexData* hex = GetHexData(pt);
  if (!hex || !GameData::instance) return;
  // Read before the improvement is replaced, as it decides below whether the texture has to move
  // at all.
  const bool wasFarm = IsFarm(*hex);
  if (hex->terrainImprovement) {
    // Placing a farm over a farm leaves the texture as it was.
    if (wasFarm && ti != TerrainImprovementTypeEnum::Farm) ShiftFarm(*hex, -0.5f);
    if (hex->terrainImprovementObject) {
      scene().DestroyImmediate(hex->terrainImprovementObject);
      hex->terrainImprovementObject = nullptr;
    }
  }
  auto row = GameData::instance->GetTerrainImprovement(ti);
  // A farm shows through the ground texture and has no object of its own; other kinds show as a
  // model where their row names a registered one.
  if (ti == TerrainImprovementTypeEnum::Farm) {
    if (!wasFarm) ShiftFarm(*hex, 0.5f);
  } else if (row && !row->sceneObject.empty() && engine::Prefabs::Exists(row->sceneObject)) {
    GameObject* model = scene().Instantiate(row->sceneObject);
    const float ownHeight = model->transform().localPosition().y;
    model->transform().SetLocalScale(row->scale * Fit(hexSize, SizeOf(model, true), true));
    if (row->randomRotation) RandomYaw(model);
    model->transform().SetParent(allImprovements ? &allImprovements->transform() : nullptr, false);
    model->transform().SetPosition(HexToPixel3(pt, ownHeight));
    hex->terrainImprovementObject = model;
  }
  hex->terrainImprovement = hex->resourceType != ResourceTypeEnum::None
                                ? GetTerrainImprovementTypeWithResource(ti, hex->resourceType)
                                : row;
  if (City* city = hex->territory) {
    // The city gains the resource just when this improvement is among those listed for it.
    // RemoveResource takes the entry out again by the same test.
    if (hex->resourceType != ResourceTypeEnum::None)
      if (auto res = GameData::instance->GetResourceFromResourceType(hex->resourceType))
        if (std::any_of(res->improvements.begin(), res->improvements.end(),
                        [&](const auto& i) { return i.improvement == ti; }))
          city->resourcesAvailable.push_back(hex->resourceType);
    if (city->manage != CityManageEnum::Custom) city->SetManage(city->manage);
    city->UpdateNumbers();
  }
  // A change that came from the network is not sent on, or it would be echoed back to the players
  // who already have it.
  if (!fromNet) SendUpdateHexData(*hex);
}

// Builds one mesh object for roads and one for railroads and registers both with the helper,
// through which PlaceUrbanImprovement adds and removes hexes. A second call returns at once.
void HexWorld::InitUrbans() {
  if (urbanHelper) return;
  GameObject* root = scene().CreateGameObject("Urbans", &transform());
  urbanHelper = root->AddComponent<UrbanHelper>();
  // The atlases are the same for every world: drawn once.
  static const auto roadAtlas = engine::MakeTexture(art::RoadAtlas(false), "RoadAtlas");
  static const auto railAtlas = engine::MakeTexture(art::RoadAtlas(true), "RailroadAtlas");
  for (const auto& [type, name, atlas] : {std::tuple{UrbanImprovementTypeEnum::Roads, "Roads", roadAtlas},
                                          std::tuple{UrbanImprovementTypeEnum::Railroads, "Railroads", railAtlas}}) {
    GameObject* object = scene().CreateGameObject(name, &root->transform());
    object->AddComponent<engine::MeshFilter>();
    // The atlas's empty parts let the ground through.
    auto material = std::make_shared<engine::Material>("UnlitCutout");
    material->SetMainTexture(atlas);
    object->AddComponent<MeshRenderer>()->SetMaterial(material);
    auto* mesh = object->AddComponent<HexUrban>();
    mesh->urbanType = type;
    mesh->urbanHelper = urbanHelper;
    urbanHelper->urbans.push_back({type, mesh});
  }
}

void HexWorld::InitHexZone() {
  if (hexZoneObject) return;
  hexZoneObject = scene().CreateGameObject("HexZone", &transform());
  hexZoneObject->AddComponent<engine::MeshFilter>();
  hexZoneObject->AddComponent<MeshRenderer>()->SetMaterial(std::make_shared<engine::Material>("UnlitTransparent"));
  hexZoneHelper = hexZoneObject->AddComponent<HexZoneHelper>();
  // Wider than a city's border and in a colour no player wears, so the reach reads over them.
  hexZoneHelper->splineShape()->outlineWidth = 2.5f;
  hexZoneHelper->splineShape()->outlineColor = {1.0f, 0.3f, 0.15f, 0.95f};
  // Stays hidden until ShowHexZone has an outline to show.
  hexZoneObject->SetActive(false);
}

std::vector<HexData*> HexWorld::ShowHexZone(HexPoint center, int radius) {
  std::vector<HexData*> zone = GetHexDataInRadius(center, radius);
  // The hexes in reach are returned even when no outline can be drawn, so callers can rely on the
  // list without any display.
  if (!hexZoneObject || !hexZoneHelper || !_hexGrid) return zone;
  std::vector<HexPoint> pts;
  pts.reserve(zone.size());
  for (const HexData* h : zone) pts.push_back(h->worldPosition);
  hexZoneObject->transform().SetPosition(HexToPixel3(center, 0.0f));
  const auto outline = _hexGrid->GetTerritoryForSpline(pts);
  if (outline.size() < 3) return zone;
  hexZoneHelper->SetPoints(outline);
  hexZoneObject->SetActive(true);
  return zone;
}

void HexWorld::HideHexZone() {
  if (hexZoneObject) hexZoneObject->SetActive(false);
}

void HexWorld::PlaceUrbanImprovement(HexPoint pt, UrbanImprovementTypeEnum ut, bool fromNet) {
  HexData* hex = GetHexData(pt);
  if (!hex || !GameData::instance) return;
  // The old improvement leaves the helper before the hex takes the new one, so changing roads to
  // railroads does not leave the hex entered under both. Without a helper the record alone
  // changes.
  if (hex->urbanImprovement && urbanHelper) urbanHelper->RemoveUrban(pt.x, pt.y);
  hex->SetUrbanImprovement(GameData::instance->GetUrbanImprovement(ut));
  if (urbanHelper) urbanHelper->AddUrban(pt.x, pt.y, ut);
  if (!fromNet) SendUpdateHexData(*hex);
}

// Other biomes return at once, so callers may pass any hex without checking it first.
void HexWorld::ClearForestToPlain(HexData* mapInfo) {
  if (!mapInfo || (mapInfo->biome != BiomeEnum::Forest && mapInfo->biome != BiomeEnum::Jungle)) return;
  if (mapInfo->forestjungleObject)
    if (auto* filter = mapInfo->forestjungleObject->GetComponent<engine::MeshFilter>();
        filter && filter->mesh) {
      auto vertices = filter->mesh->vertices();
      const int end = std::min<int>(mapInfo->forestjungleStartVertex + mapInfo->forestjungleNbVertices,
                                    static_cast<int>(vertices.size()));
      // The trees of several hexes can share one mesh, so this hex's vertices are sunk to -1 and
      // not erased: removing them would shift the start index of the others. The range is clamped
      // to the mesh: start 100 and count 40 in a mesh of 120 touches 100 to 119.
      for (int i = std::max(0, mapInfo->forestjungleStartVertex); i < end; ++i) vertices[i].y = -1.0f;
      filter->mesh->SetVertices(std::move(vertices));
    }
  mapInfo->SetBiome(BiomeEnum::Plain);
  NoteClearedToPlain(*this, mapInfo->worldPosition);
}

void HexWorld::ClearForestToPlain(HexPoint pt) { ClearForestToPlain(GetHexData(pt)); }
void HexWorld::ClearForestToPlain(int x, int y) { ClearForestToPlain(GetHexData(x, y)); }

void HexWorld::UpdateResources() {
  // The gold and research bar reads the user's numbers each frame.
}

// Without an events receiver the text goes to the log, so the message is not lost when no
// interface is attached.
void HexWorld::ShowMessageBox(const std::string& text, float seconds) {
  if (events)
    events->MessageRequested(text, seconds);
  else
    engine::Log::Info(text);
}

}  // namespace tarnwick::vardo
