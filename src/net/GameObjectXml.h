#pragma once
// The records of game objects that travel during a network game: unit, city,
// trade route, hex and diplomacy offer. Objects are named by number (players by user id, units
// and cities by their id within their owner) and looked up in the game's
// player list; a number that finds nothing leaves the reference unset. Positions are world hexes
// ("col;row"); one beyond any world is refused.
// Readers make new, detached objects; they throw FormatError on a bad value,
// except the city reader, which logs and gives none.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "model/HexPoint.h"
#include "net/XmlText.h"
#include "rules/CommercialExchange.h"

namespace tarnwick::shared::game {
class City;
class DiplomacyProposition;
class Player;
class Unit;
struct PlayersDiplomacyProposition;
struct ConstructionQueueInfo;
}  // namespace tarnwick::shared::game
namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::shared::net::Utils {

std::string GenerateXMLFromUnit(const game::Unit& unit);
// Fails without a Type. The unit is in no player's or hex's list. Origin is looked up after the whole
// record, in the owner's cities when the owner is known.
std::shared_ptr<game::Unit> GetUnitFromXMLNode(const pugi::xml_node& node);

std::string GenerateXMLFromCity(const game::City& city);
std::string GenerateXMLFromCityTerrains(const game::City& city);
std::string GenerateXMLFromCityBuildings(const game::City& city);
std::string GenerateXMLFromCityTrade(const game::City& city);
// None when any value is bad (logged): a city read in part is never handed out.
// The trade routes read with the city live as long as the returned city.
std::shared_ptr<game::City> GetCityFromXMLNode(const pugi::xml_node& node);
std::vector<game::ConstructionQueueInfo> GetConstructionQueueFromXMLNode(const pugi::xml_node& node);
void GetTerrainsFromXMLNode(const pugi::xml_node& node, std::vector<hex::HexPoint>& ownedPoints,
                            std::vector<hex::HexPoint>& workingPoints);
std::vector<game::BuildingTypeEnum> GetBuildingsFromXMLNode(const pugi::xml_node& node);

std::string GenerateXMLFromCommercialExchange(const game::CommercialExchange& exchange);
std::string GenerateXMLFromCommercialExchangeCity(const game::CommercialExchangeSide& side);
std::shared_ptr<game::CommercialExchange> GetCommercialExchangeFromXML(const pugi::xml_node& node);
game::CommercialExchangeSide GetCommercialExchangeCityFromXMLNode(const pugi::xml_node& node);

std::string GenerateXMLFromHexData(const hex::HexData& hex);
// Detached from the world's grid; the caller copies its values into the world's hex.
std::shared_ptr<hex::HexData> GetHexDataFromXMLNode(const pugi::xml_node& node);

// FromPlayer (the proposer's side) then ToPlayer, with no root around them.
std::string GenerateXMLFromDiplomacyPropositions(const game::PlayersDiplomacyProposition& propositions);
// The children of one side's element.
std::string GenerateXMLFromDiplomacyProposition(const game::DiplomacyProposition& proposition);
// Reads a FromPlayer or ToPlayer element; units and cities listed after Id are looked up, once the
// whole element is read, in the player the last Id names.
std::shared_ptr<game::DiplomacyProposition> GetDiplomacyPropositionFromXMLNode(const pugi::xml_node& node);

// Look-ups of the records' references in the game's player list, first match.
game::Player* FindPlayerByUserId(int32_t userId);
game::City* FindCity(const game::Player* owner, int32_t cityId);
game::Unit* FindUnit(const game::Player* owner, int32_t unitId);

}  // namespace tarnwick::shared::net::Utils
