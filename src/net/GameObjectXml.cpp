/*
 * Turns units, cities, trade routes, hexes and diplomacy offers into XML text and builds new
 * objects from such XML. The unit and city writers put each element in a slot given by its rank
 * and then join the slots, so the order of the text does not depend on the order in which fields
 * are visited. The readers walk the child elements once, pass over names they do not know, and
 * look up ids that depend on an owner after that walk. Those look-ups go to the session's players,
 * the static game data and the hex world, which therefore have to be filled before a record is
 * read. Writer and reader must agree on list form: resources and unit ids end each item with a
 * semicolon, while points and buildings have it between items.
 */
#include "net/GameObjectXml.h"

#include <array>
#include <optional>
#include <type_traits>

#include "engine/Log.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexData.h"
#include "model/HexWorld.h"
#include "net/FieldXml.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/CityFields.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/UnitFields.h"

namespace tarnwick::shared::net::Utils {

using game::BuildingTypeEnum;
using game::City;
using game::CommercialExchange;
using game::CommercialExchangeSide;
using game::ConstructionQueueInfo;
using game::GameData;
using game::Player;
using game::ResourceTypeEnum;
using game::Unit;
using game::UnitTypeEnum;
using hex::HexData;
using hex::HexPoint;
using ui::ConstructTypeEnum;

namespace {

// A missing player and a player without a user both become 0, so the writers can emit an Owner
// element without checking first.
int32_t UserIdOf(const Player* player) { return player && player->user ? player->user->id : 0; }

// Gives null while no world exists; callers then leave the hex out or keep a null reference.
HexData* WorldHex(const HexPoint& point) {
  return hex::HexWorld::instance ? hex::HexWorld::instance->GetHexData(point) : nullptr;
}

// For records that give a city number without a usable owner. Players are searched in list order
// and the first city with the number wins.
City* FindCityOfAnyPlayer(int32_t cityId) {
  for (const auto& player : vardo::Session().players)
    if (City* city = FindCity(player.get(), cityId)) return city;
  return nullptr;
}

// The separator also follows the last value: two values A and B give "A;B;". ResourceList reads
// this form with SplitTerminated, so the two must change together.
template <class E>
std::string NamesFollowedBy(const std::vector<E>& values, char separator) {
  std::string text;
  for (E value : values) {
    text += ToString(value);
    text += separator;
  }
  return text;
}

// Joins positions with semicolons between them: hexes at 3;4 and 5;6 give "3;4;5;6", which
// GetTerrainsFromXMLNode takes apart in pairs.
std::string PointList(const std::vector<HexData*>& hexes) {
  std::string text;
  for (const HexData* hex : hexes) {
    if (!hex) continue;
    // Tests the text and not the loop position, so a skipped null hex at the front leaves no
    // leading semicolon.
    if (!text.empty()) text += ';';
    text += hex->worldPosition.ToSimpleString();
  }
  return text;
}

std::vector<ResourceTypeEnum> ResourceList(const pugi::xml_node& node) {
  // The loop below works on string views, so the text is held in a local that outlives it.
  const std::string text = xml::Text(node);
  std::vector<ResourceTypeEnum> resources;
  for (std::string_view name : xml::SplitTerminated(text, ';'))
    resources.push_back(xml::ParseEnum<ResourceTypeEnum>(name, node.name()));
  return resources;
}

// Shared by both catch blocks of GetCityFromXMLNode, so a bad value and a failed build are logged
// alike.
void LogCityError(const std::exception& e) {
  engine::Log::Warning(std::string(e.what()) + " : GetCityFromXMLNode");
}

}  // namespace

// The result points into the session's player list and is not owned by the caller. Empty slots and
// players without a user are skipped.
Player* FindPlayerByUserId(int32_t userId) {
  for (const auto& player : vardo::Session().players)
    if (player && player->user && player->user->id == userId) return player.get();
  return nullptr;
}

// Accepts a null owner and finds nothing then, so readers can pass on the result of
// FindPlayerByUserId unchecked.
City* FindCity(const Player* owner, int32_t cityId) {
  if (!owner) return nullptr;
  for (const auto& city : owner->cities)
    if (city && city->id == cityId) return city.get();
  return nullptr;
}

// Same contract as FindCity: a null owner finds nothing, and the unit stays owned by the player's
// list.
Unit* FindUnit(const Player* owner, int32_t unitId) {
  if (!owner) return nullptr;
  for (const auto& unit : owner->units)
    if (unit && unit->id == unitId) return unit.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Unit

std::string GenerateXMLFromUnit(const Unit& unit) {
  // One slot per element, indexed by rank; a slot that nothing fills stays empty and adds nothing
  // to the joined text.
  std::array<std::string, game::kUnitElementCount> elements;
  const game::UnitValues values = game::ValuesOf(unit);
  game::VisitFields(values, [&](const game::UnitField& field, const auto& value, auto, auto) {
    // A field with an empty element name has no place in the record. The reader applies the same
    // test, so such a field is neither written nor set.
    if (!field.element.empty()) xml::FieldElement(elements[field.rank], field, value);
  });
  // The owner is written by hand, into its own rank, because the record carries the user's number
  // and not the pointer.
  xml::Element(elements[game::kUnitOwnerRank], "Owner", UserIdOf(unit.owner));
  std::string body;
  for (const std::string& element : elements) body += element;
  std::string out;
  // The body is already markup, hence the raw form.
  xml::ElementRaw(out, "Unit", body);
  return out;
}

std::shared_ptr<Unit> GetUnitFromXMLNode(const pugi::xml_node& node) {
  game::UnitValues values;
  // Tells a Type that was read from the value the struct started with; without it a record lacking
  // Type would be built from that initial value.
  bool typeRead = false;
  Player* owner = nullptr;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "Owner") owner = FindPlayerByUserId(xml::ParseInt(child));
    if (name == "Type") typeRead = true;
    game::VisitFields(values, [&](const game::UnitField& field, auto& value, auto, auto) {
      // Leaves the visitor for this one field, not the reader. An element that matches no field is
      // thus ignored.
      if (field.element.empty() || field.element != name) return;
      xml::ParseFieldElement(child, value);
    });
  }
  // Looked up once the owner is known wherever its element stands: another player's city is never
  // the home of this player's unit.
  City* origin = nullptr;
  // With no known owner the city is sought among all players. A number that finds nothing leaves
  // the origin null, and the unit is still built.
  if (values.origin) origin = owner ? FindCity(owner, *values.origin) : FindCityOfAnyPlayer(*values.origin);
  if (!typeRead) throw FormatError("a unit record without Type");
  // Missing game data and a type without a row end in the same error, since the unit cannot be
  // constructed without its row.
  const auto type = GameData::instance ? GameData::instance->GetUnitType(values.type) : nullptr;
  if (!type) throw FormatError("no unit type row for the unit record");

  // The constructor runs first and the record's values go over its results; in the other order the
  // type's starting values would replace what was read.
  auto unit = std::make_shared<Unit>(type->name, owner, values.position, type, origin, values.id);
  // What the record does not carry stays as the type made it.
  game::ApplyValues(*unit, values, [](const game::UnitField& field) { return !field.element.empty(); });
  return unit;
}

// ---------------------------------------------------------------------------------------------
// City

std::string GenerateXMLFromCityTerrains(const City& city) {
  std::string body;
  // Both lists are written even when they hold no hex; the reader takes an empty text as no
  // points.
  xml::Element(body, "OwnedTerrains", PointList(city.ownedTerrains));
  xml::Element(body, "WorkingTerrains", PointList(city.workingTerrains));
  std::string out;
  xml::ElementRaw(out, "Terrains", body);
  return out;
}

// Semicolons stand between names, with none at the end, to suit the plain Split in
// GetBuildingsFromXMLNode. Entries without a type are left out, so the text can be empty even if
// the list is not.
std::string GenerateXMLFromCityBuildings(const City& city) {
  std::string text;
  for (const auto& building : city.buildings) {
    if (!building || !building->type) continue;
    if (!text.empty()) text += ';';
    text += ToString(building->type->type);
  }
  std::string out;
  xml::Element(out, "Buildings", text);
  return out;
}

// Embeds each route in full as a Trade element, because the receiver makes its own route objects
// from them.
std::string GenerateXMLFromCityTrade(const City& city) {
  std::string body;
  for (const CommercialExchange* exchange : city.commExchanges)
    if (exchange) body += GenerateXMLFromCommercialExchange(*exchange);
  std::string out;
  xml::ElementRaw(out, "Trades", body);
  return out;
}

std::string GenerateXMLFromCity(const City& city) {
  namespace at = game::city_elements;
  // Same rank scheme as for units, with further slots for the lists that the field visit does not
  // cover.
  std::array<std::string, at::kCount> elements;
  const game::CityValues values = game::ValuesOf(city);
  game::VisitFields(values, [&](const game::RecordField& field, const auto& value, auto, auto) {
    if (!field.element.empty()) xml::FieldElement(elements[field.rank], field, value);
  });
  xml::Element(elements[at::kOwner], "Owner", UserIdOf(city.owner));
  // Queue, units, resources, buildings and trades are left out when their lists are empty; the
  // reader then keeps its own empty lists.
  if (!city.constructionQueue.empty()) {
    std::string queue;
    for (const ConstructionQueueInfo& entry : city.constructionQueue) {
      std::string construction;
      // Type has to come before Name: GetConstructionQueueFromXMLNode decides by the type already
      // read which enum the name belongs to.
      xml::Element(construction, "Type", entry.type);
      if (entry.type == ConstructTypeEnum::Building && entry.buildingType)
        xml::Element(construction, "Name", entry.buildingType->type);
      else if (entry.type == ConstructTypeEnum::Unit && entry.unitType)
        xml::Element(construction, "Name", entry.unitType->type);
      xml::ElementRaw(queue, "Construction", construction);
    }
    xml::ElementRaw(elements[at::kQueue], "ConstructionQueue", queue);
  }
  // Leaving the element out matters here: the reader refuses a city that has a Units element but
  // no known owner, while one without the element passes.
  if (!city.units.empty()) {
    std::string ids;
    for (const Unit* unit : city.units) {
      if (!unit) continue;
      // Each id is followed by a semicolon, so units 4 and 9 give "4;9;", the form the city reader
      // splits.
      ids += std::to_string(unit->id);
      ids += ';';
    }
    xml::Element(elements[at::kUnits], "Units", ids);
  }
  if (!city.resourcesAvailable.empty())
    xml::Element(elements[at::kResources], "ResourcesAvailable", NamesFollowedBy(city.resourcesAvailable, ';'));
  // Written without a check for hexes, unlike the lists around it.
  elements[at::kTerrains] = GenerateXMLFromCityTerrains(city);
  if (!city.buildings.empty()) elements[at::kBuildings] = GenerateXMLFromCityBuildings(city);
  if (!city.commExchanges.empty()) elements[at::kTrades] = GenerateXMLFromCityTrade(city);
  std::string body;
  for (const std::string& element : elements) body += element;
  std::string out;
  xml::ElementRaw(out, "City", body);
  return out;
}

// Keeps the order of the Construction elements, which is the order of the queue.
std::vector<ConstructionQueueInfo> GetConstructionQueueFromXMLNode(const pugi::xml_node& node) {
  std::vector<ConstructionQueueInfo> queue;
  for (pugi::xml_node construction : node.children("Construction")) {
    // Declared inside the loop so that an entry lacking Type or Name does not inherit them from
    // the entry before.
    auto type = ConstructTypeEnum::Nothing;
    auto unitType = UnitTypeEnum::None;
    auto buildingType = BuildingTypeEnum::None;
    for (pugi::xml_node child : construction.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = child.name();
      if (name == "Type") {
        type = xml::ParseEnum<ConstructTypeEnum>(child);
      } else if (name == "Name") {
        // Only after Type: the name is read as the kind the type says.
        if (type == ConstructTypeEnum::Unit)
          unitType = xml::ParseEnum<UnitTypeEnum>(child);
        else if (type == ConstructTypeEnum::Building)
          buildingType = xml::ParseEnum<BuildingTypeEnum>(child);
      }
    }
    // An entry without a Type, or with the type Nothing, is dropped and the rest of the queue is
    // still read.
    if (type == ConstructTypeEnum::Nothing) continue;
    ConstructionQueueInfo entry;
    entry.type = type;
    // Without game data the entry keeps its type but gets no row.
    if (GameData* data = GameData::instance) {
      // Nothing was skipped above, so whatever is not a unit takes the building row.
      if (type == ConstructTypeEnum::Unit)
        entry.unitType = data->GetUnitType(unitType);
      else
        entry.buildingType = data->GetBuildingType(buildingType);
    }
    queue.push_back(std::move(entry));
  }
  return queue;
}

// Clearing first makes a second Terrains element replace the first one's points. On a bad value
// the lists may be partly filled when the exception leaves, so callers should discard them.
void GetTerrainsFromXMLNode(const pugi::xml_node& node, std::vector<HexPoint>& ownedPoints,
                            std::vector<HexPoint>& workingPoints) {
  ownedPoints.clear();
  workingPoints.clear();
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    std::vector<HexPoint>* target = name == "OwnedTerrains"     ? &ownedPoints
                                    : name == "WorkingTerrains" ? &workingPoints
                                                                : nullptr;
    if (!target) continue;
    const std::string text = xml::Text(child);
    // An empty element means no hexes and must not reach the pair check.
    if (text.empty()) continue;
    const auto values = xml::Split(text, ';');
    // Guards the access to the second value of each pair below: "3;4;5;6" has four values and
    // gives two points, while "3;4;5" has three and throws.
    if (values.size() % 2 != 0) throw FormatError(std::string(name) + " holds an odd number of values");
    for (std::size_t i = 0; i < values.size(); i += 2)
      target->push_back(xml::ParsePoint(values[i], values[i + 1], name));
  }
}

std::vector<BuildingTypeEnum> GetBuildingsFromXMLNode(const pugi::xml_node& node) {
  std::vector<BuildingTypeEnum> buildings;
  const std::string text = xml::Text(node);
  // The writer can produce an empty Buildings element, which stands for no buildings and not for
  // one with an empty name.
  if (text.empty()) return buildings;
  for (std::string_view name : xml::Split(text, ';'))
    buildings.push_back(xml::ParseEnum<BuildingTypeEnum>(name, "Buildings"));
  return buildings;
}

// Works in two stages: the first parses everything into plain values, the second builds the city
// from them. A throw in either is logged and gives null, so no exception derived from
// std::exception gets out.
std::shared_ptr<City> GetCityFromXMLNode(const pugi::xml_node& node) {
  game::CityValues values;
  // Stands when the record does not set the value itself.
  values.manage = ui::CityManageEnum::Balanced;
  Player* owner = nullptr;
  std::vector<ConstructionQueueInfo> queue;
  std::vector<std::shared_ptr<CommercialExchange>> trades;
  // Optional, because an absent Units element and an empty one differ: the second still demands a
  // known owner.
  std::optional<std::vector<int32_t>> unitIds;
  std::vector<ResourceTypeEnum> resources;
  std::vector<BuildingTypeEnum> buildings;
  std::vector<HexPoint> owned, working;

  try {
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view element = child.name();
      // Every child is offered to the field table first and then to the names below, which need
      // more than a single value parsed.
      game::VisitFields(values, [&](const game::RecordField& field, auto& value, auto, auto) {
        if (!field.element.empty() && field.element == element) xml::ParseFieldElement(child, value);
      });
      if (element == "Owner")
        owner = FindPlayerByUserId(xml::ParseInt(child));
      else if (element == "ConstructionQueue")
        queue = GetConstructionQueueFromXMLNode(child);
      else if (element == "Units") {
        // Marks the element as present even if its text is empty, and drops the ids of an earlier
        // Units element.
        unitIds.emplace();
        const std::string text = xml::Text(child);
        for (std::string_view piece : xml::SplitTerminated(text, ';'))
          unitIds->push_back(xml::ParseInt(piece, element));
      } else if (element == "ResourcesAvailable")
        resources = ResourceList(child);
      else if (element == "Terrains")
        GetTerrainsFromXMLNode(child, owned, working);
      else if (element == "Buildings")
        buildings = GetBuildingsFromXMLNode(child);
      else if (element == "Trades") {
        // Takes each child element as a route, whatever its name. The new city does not exist yet,
        // so a route side that names it resolves to a city already in the session's list, or to
        // none.
        for (pugi::xml_node trade : child.children())
          if (trade.type() == pugi::node_element) trades.push_back(GetCommercialExchangeFromXML(trade));
      }
    }
  } catch (const std::exception& e) {
    // Building the city from the values before the bad one would hand out a
    // city that silently lost its later fields; the record is refused instead.
    LogCityError(e);
    return nullptr;
  }

  // The deleter holds copies of the route pointers. It deletes the city first and releases the
  // routes afterwards, so the raw pointers in commExchanges stay valid during the city's
  // destruction.
  try {
    // The routes read with the city stay alive as long as the city record.
    std::shared_ptr<City> city(new City(), [trades](City* c) { delete c; });
    // Points for which the world has no hex are dropped without failing the record.
    for (const HexPoint& point : owned)
      if (HexData* hex = WorldHex(point)) city->ownedTerrains.push_back(hex);
    // Sets the reference only; the city is not added to the owner's list here.
    city->owner = owner;
    city->position = values.position;
    game::ApplyValues(*city, values, [](const game::RecordField& field) { return !field.element.empty(); });
    city->cityHexData = WorldHex(values.position);
    // Leaves the list with just the units the record names.
    city->units.clear();
    if (unitIds) {
      // Unit ids count within an owner, so they mean nothing without one. The throw is caught
      // below and the whole city is refused.
      if (!owner) throw std::runtime_error("the city's units name no known owner");
      // Links units the owner already has and creates none; an id that is not found is skipped.
      for (int32_t unitId : *unitIds)
        if (Unit* unit = FindUnit(owner, unitId)) city->units.push_back(unit);
    }
    GameData* data = GameData::instance;
    // Both are optional: the pointer is left alone if the record named nothing or there is no game
    // data.
    if (values.building && data) city->buildingInConstruction = data->GetBuildingType(*values.building);
    if (values.unit && data) city->unitInConstruction = data->GetUnitType(*values.unit);
    for (BuildingTypeEnum kind : buildings) {
      // A building this device has no row for is left out; the city itself is still good.
      const auto row = data ? data->GetBuildingType(kind) : nullptr;
      if (!row) continue;
      // Each building gets what CopyFromBuildingType makes from the row, not the row itself.
      city->buildings.push_back(
          std::make_shared<game::Building>(city.get(), game::BuildingType::CopyFromBuildingType(*row)));
    }
    city->resourcesAvailable = resources;
    for (const HexPoint& point : working)
      if (HexData* hex = WorldHex(point)) city->workingTerrains.push_back(hex);
    // Raw pointers are enough here because the city's deleter keeps the routes alive.
    for (const auto& trade : trades) city->commExchanges.push_back(trade.get());
    city->constructionQueue = std::move(queue);
    return city;
  } catch (const std::exception& e) {
    LogCityError(e);
    return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Trade route

std::string GenerateXMLFromCommercialExchangeCity(const CommercialExchangeSide& side) {
  std::string out;
  // A side without a city is written with Id 0 and Owner 0, and the reader looks up no city for
  // that.
  xml::Element(out, "Id", static_cast<int32_t>(side.city ? side.city->id : 0));
  xml::Element(out, "Owner", UserIdOf(side.city ? side.city->owner : nullptr));
  // Amounts of zero or less are left out: food 3 with gold 0 gives a Food element and no Gold, and
  // the reading side keeps its initial gold.
  if (side.food > 0) xml::Element(out, "Food", static_cast<int32_t>(side.food));
  if (side.production > 0) xml::Element(out, "Production", static_cast<int32_t>(side.production));
  if (side.gold > 0) xml::Element(out, "Gold", static_cast<int32_t>(side.gold));
  if (side.search > 0) xml::Element(out, "Search", static_cast<int32_t>(side.search));
  if (!side.resources.empty()) xml::Element(out, "Resources", NamesFollowedBy(side.resources, ';'));
  return out;
}

std::string GenerateXMLFromCommercialExchange(const CommercialExchange& exchange) {
  std::string unit;
  // The unit is named by id and owner together, since its id is sought within one player's units.
  xml::Element(unit, "Id", static_cast<int32_t>(exchange.withUnit ? exchange.withUnit->id : 0));
  xml::Element(unit, "Owner", UserIdOf(exchange.withUnit ? exchange.withUnit->owner : nullptr));
  std::string body;
  xml::ElementRaw(body, "Unit", unit);
  xml::Element(body, "Turns", static_cast<int32_t>(exchange.nbTurns));
  // The side writer returns bare children, so the same function serves both ends and the element
  // name tells them apart.
  xml::ElementRaw(body, "FromCity", GenerateXMLFromCommercialExchangeCity(exchange.fromCity));
  xml::ElementRaw(body, "ToCity", GenerateXMLFromCommercialExchangeCity(exchange.toCity));
  std::string out;
  xml::ElementRaw(out, "Trade", body);
  return out;
}

CommercialExchangeSide GetCommercialExchangeCityFromXMLNode(const pugi::xml_node& node) {
  CommercialExchangeSide side;
  // Id and owner wait in locals until the loop ends, so the two elements may come in either order.
  int32_t cityId = 0;
  Player* owner = nullptr;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "Id")
      cityId = xml::ParseInt(child);
    else if (name == "Owner")
      owner = FindPlayerByUserId(xml::ParseInt(child));
    else if (name == "Food")
      side.food = xml::ParseInt(child);
    else if (name == "Production")
      side.production = xml::ParseInt(child);
    else if (name == "Gold")
      side.gold = xml::ParseInt(child);
    else if (name == "Search")
      side.search = xml::ParseInt(child);
    else if (name == "Resources")
      side.resources = ResourceList(child);
  }
  // Both parts are required and 0 counts as no city. If nothing is found the side keeps its
  // amounts and has no city.
  if (owner && cityId > 0) side.city = FindCity(owner, cityId);
  return side;
}

std::shared_ptr<CommercialExchange> GetCommercialExchangeFromXML(const pugi::xml_node& node) {
  auto exchange = std::make_shared<CommercialExchange>();
  int32_t unitId = 0;
  Player* owner = nullptr;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "Unit") {
      // The unit's Id and Owner are nested one level deeper and need a loop of their own.
      for (pugi::xml_node part : child.children()) {
        if (part.type() != pugi::node_element) continue;
        if (std::string_view(part.name()) == "Id")
          unitId = xml::ParseInt(part);
        else if (std::string_view(part.name()) == "Owner")
          owner = FindPlayerByUserId(xml::ParseInt(part));
      }
    } else if (name == "Turns")
      exchange->nbTurns = xml::ParseInt(child);
    else if (name == "FromCity")
      exchange->fromCity = GetCommercialExchangeCityFromXMLNode(child);
    else if (name == "ToCity")
      exchange->toCity = GetCommercialExchangeCityFromXMLNode(child);
  }
  // As with the cities, the look-up waits until both numbers are in. A route whose unit is not
  // found is still returned.
  if (owner && unitId > 0) exchange->withUnit = FindUnit(owner, unitId);
  return exchange;
}

// ---------------------------------------------------------------------------------------------
// Hex

std::string GenerateXMLFromHexData(const HexData& hex) {
  std::string body;
  xml::Element(body, "Position", hex.worldPosition.ToSimpleString());
  xml::Element(body, "Biome", hex.biome.value());
  // Written even when the hex has no resource, whereas the improvements below appear only if set.
  xml::Element(body, "Resource", hex.resourceType);
  if (hex.terrainImprovement) xml::Element(body, "Improvement", hex.terrainImprovement->type);
  if (hex.urbanImprovement) xml::Element(body, "Urban", hex.urbanImprovement->type);
  // The territory is written as the id of the city that holds the hex, without that city's owner.
  if (hex.territory) xml::Element(body, "Territory", static_cast<int32_t>(hex.territory->id));
  if (hex.city) xml::Element(body, "City", static_cast<int32_t>(hex.city->id));
  std::string out;
  xml::ElementRaw(out, "HexData", body);
  return out;
}

std::shared_ptr<HexData> GetHexDataFromXMLNode(const pugi::xml_node& node) {
  HexPoint position;
  // These initial values stand for elements the record lacks: a hex without Biome reads as ocean.
  auto biome = hex::BiomeEnum::Ocean;
  auto resource = ResourceTypeEnum::None;
  auto improvement = game::TerrainImprovementTypeEnum::None;
  auto urban = game::UrbanImprovementTypeEnum::None;
  int32_t territoryId = 0, cityId = 0;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "Position")
      position = xml::ParsePoint(xml::Text(child), name);
    else if (name == "Biome")
      biome = xml::ParseEnum<hex::BiomeEnum>(child);
    else if (name == "Resource")
      resource = xml::ParseEnum<ResourceTypeEnum>(child);
    else if (name == "Improvement")
      improvement = xml::ParseEnum<game::TerrainImprovementTypeEnum>(child);
    else if (name == "Urban")
      urban = xml::ParseEnum<game::UrbanImprovementTypeEnum>(child);
    else if (name == "Territory")
      territoryId = xml::ParseInt(child);
    else if (name == "City")
      cityId = xml::ParseInt(child);
  }
  // Built after the loop because the constructor needs the position and biome, whose elements may
  // come in any order.
  auto hex =
      std::make_shared<HexData>(position.x, position.y, nullptr, hex::HexTypeEnum::SevenVertices, biome);
  // Improvements are rows of the game data; without it they stay unset even if the record names
  // them.
  if (GameData* data = GameData::instance) {
    if (improvement != game::TerrainImprovementTypeEnum::None)
      hex->terrainImprovement = data->GetTerrainImprovement(improvement);
    if (urban != game::UrbanImprovementTypeEnum::None)
      hex->SetUrbanImprovement(data->GetUrbanImprovement(urban));
  }
  hex->resourceType = resource;
  if (territoryId != 0) {
    // The record gives no owner for the city, so all players are searched.
    hex->SetTerritory(FindCityOfAnyPlayer(territoryId));
    // The city is set only as the centre of its own territory: Territory 7 with City 7 sets both,
    // Territory 7 with City 9 sets the territory alone, and City 7 without Territory sets neither.
    if (hex->territory && cityId != 0 && cityId == territoryId) hex->SetCity(hex->territory);
  }
  return hex;
}

// ---------------------------------------------------------------------------------------------
// Diplomacy offer

std::string GenerateXMLFromDiplomacyProposition(const game::DiplomacyProposition& proposition) {
  std::string out;
  // Has to come before the unit and city lists, because the reader passes over those that stand
  // ahead of the first Id.
  xml::Element(out, "Id", UserIdOf(proposition.player));
  if (proposition.gold > 0) xml::Element(out, "Gold", static_cast<int32_t>(proposition.gold));
  if (proposition.openBorders) xml::Element(out, "OpenBorders", true);
  if (proposition.treaty) xml::Element(out, "Treaty", *proposition.treaty);
  // Wraps one item element per value in a named list and writes nothing for an empty one. The last
  // argument turns a value into its text.
  const auto list = [&out](std::string_view name, std::string_view item, const auto& values, auto text) {
    if (values.empty()) return;
    std::string items;
    for (const auto& value : values) xml::Element(items, item, text(value));
    xml::ElementRaw(out, name, items);
  };
  list("Resources", "Resource", proposition.resources,
       [](ResourceTypeEnum r) { return std::string(ToString(r)); });
  list("Technologies", "Technology", proposition.technologies,
       [](game::TechnologyTypeEnum t) { return std::string(ToString(t)); });
  // A null entry is written as 0 instead of being skipped, here and for cities.
  list("Units", "Unit", proposition.units, [](const Unit* u) { return std::to_string(u ? u->id : 0); });
  list("Cities", "City", proposition.cities, [](const City* c) { return std::to_string(c ? c->id : 0); });
  if (proposition.declareWarOnPlayer)
    xml::Element(out, "DeclareWarOnPlayer", UserIdOf(proposition.declareWarOnPlayer));
  return out;
}

std::string GenerateXMLFromDiplomacyPropositions(const game::PlayersDiplomacyProposition& propositions) {
  std::string out;
  // Both sides are written even if one is missing; that side becomes an empty element.
  xml::ElementRaw(
      out, "FromPlayer",
      propositions.player1 ? GenerateXMLFromDiplomacyProposition(*propositions.player1) : std::string());
  xml::ElementRaw(
      out, "ToPlayer",
      propositions.player2 ? GenerateXMLFromDiplomacyProposition(*propositions.player2) : std::string());
  return out;
}

std::shared_ptr<game::DiplomacyProposition> GetDiplomacyPropositionFromXMLNode(const pugi::xml_node& node) {
  auto proposition = std::make_shared<game::DiplomacyProposition>();
  // The items go straight into the lists: the running value is not recomputed.
  const auto items = [](const pugi::xml_node& list, auto each) {
    for (pugi::xml_node item : list.children())
      if (item.type() == pugi::node_element) each(item);
  };
  // Lists that follow an Id are looked up once the whole record is read, in the player it finally names.
  bool idRead = false;
  // Ids wait here because a later Id can change the player: with Id 3, a unit 5 and then Id 8,
  // unit 5 is sought among player 8's units.
  std::vector<int32_t> unitIds, cityIds;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "Id") {
      proposition->player = FindPlayerByUserId(xml::ParseInt(child));
      // Set even if no player was found. The ids are then collected, but FindUnit and FindCity get
      // a null owner and find nothing.
      idRead = true;
    } else if (name == "DeclareWarOnPlayer")
      proposition->declareWarOnPlayer = FindPlayerByUserId(xml::ParseInt(child));
    else if (name == "Gold")
      proposition->gold = xml::ParseInt(child);
    else if (name == "OpenBorders")
      proposition->openBorders = xml::ParseBool(child);
    else if (name == "Treaty")
      proposition->treaty = xml::ParseEnum<game::DiplomacyTypeEnum>(child);
    else if (name == "Resources")
      items(child, [&](const pugi::xml_node& item) {
        // Needs no player, so it goes in at once; a name that cannot be parsed throws and no offer
        // is returned.
        proposition->resources.push_back(xml::ParseEnum<ResourceTypeEnum>(item));
      });
    else if (name == "Technologies")
      items(child, [&](const pugi::xml_node& item) {
        proposition->technologies.push_back(xml::ParseEnum<game::TechnologyTypeEnum>(item));
      });
    else if (name == "Units" && idRead)
      items(child, [&](const pugi::xml_node& item) { unitIds.push_back(xml::ParseInt(item)); });
    else if (name == "Cities" && idRead)
      items(child, [&](const pugi::xml_node& item) { cityIds.push_back(xml::ParseInt(item)); });
  }
  // Ids that find nothing are dropped, so the offer may hold fewer units or cities than the record
  // listed.
  for (int32_t id : unitIds)
    if (Unit* unit = FindUnit(proposition->player, id)) proposition->units.push_back(unit);
  for (int32_t id : cityIds)
    if (City* city = FindCity(proposition->player, id)) proposition->cities.push_back(city);
  return proposition;
}

}  // namespace tarnwick::shared::net::Utils
