/*
 * Turns the outcome of a spy mission into one XML element and back. Writing replaces the players
 * and the city by their ids. Reading first gathers ids and plain values, then looks the ids up in
 * the session, so the session's players and cities must be in place beforehand. Bad values and
 * malformed text both surface as SpyResultFormatError.
 */
#include "rules/SpyResult.h"

#include <cstdint>
#include <string_view>

#include "model/Global.h"
#include "model/TextCodec.h"
#include "rules/City.h"
#include "rules/Player.h"

namespace tarnwick::shared::game {

using text::Element;
using vardo::Global;
using vardo::Session;

namespace {

int32_t UserIdOf(const Player* p) { return p ? p->UserId() : 0; }

// The result is a plain pointer into the session's list and is valid only as long as the session
// keeps that player.
Player* FindPlayer(int32_t userId) {
  for (const auto& p : Session().players)
    if (p && p->UserId() == userId) return p.get();
  return nullptr;
}

City* FindCity(const Player* owner, int32_t cityId) {
  if (!owner) return nullptr;
  for (const auto& c : owner->cities)
    if (c && c->id == cityId) return c.get();
  return nullptr;
}

}  // namespace

std::string SpyResult::ToXML() const {
  std::string body;
  Element(body, "FromPlayer", UserIdOf(fromPlayer));
  Element(body, "ToPlayer", UserIdOf(toPlayer));
  // A missing city is written as 0, which the reader takes as unresolved.
  Element(body, "City", static_cast<int32_t>(city ? city->id : 0));
  Element(body, "NbSpies", static_cast<int32_t>(nbSpies));
  Element(body, "ConstructType", ToString(constructType));
  Element(body, "BuildingType", ToString(buildingType));
  Element(body, "UnitType", ToString(unitType));
  Element(body, "TotalProduction", static_cast<int32_t>(totalProduction));
  Element(body, "Result", ToString(result));
  std::string out;
  text::ElementRaw(out, "SpyResult", body);
  return out;
}

SpyResult SpyResult::FromXMLNode(const pugi::xml_node& xml) {
  SpyResult r;
  int32_t fromId = 0, toId = 0, cityId = 0;
  try {
    for (pugi::xml_node child : xml.children()) {
      if (child.type() != pugi::node_element) continue;
      // An unknown element name is passed over without an error, and when a name occurs twice the
      // later value wins.
      const std::string_view name = child.name();
      if (name == "FromPlayer")
        fromId = text::ParseInt(child);
      else if (name == "ToPlayer")
        toId = text::ParseInt(child);
      else if (name == "City")
        cityId = text::ParseInt(child);
      else if (name == "NbSpies")
        r.nbSpies = text::ParseInt(child);
      else if (name == "TotalProduction")
        r.totalProduction = text::ParseInt(child);
      else if (name == "ConstructType")
        r.constructType = text::ParseEnum<ui::ConstructTypeEnum>(child);
      else if (name == "BuildingType")
        r.buildingType = text::ParseEnum<BuildingTypeEnum>(child);
      else if (name == "UnitType")
        r.unitType = text::ParseEnum<UnitTypeEnum>(child);
      else if (name == "Result")
        r.result = text::ParseEnum<SpyResultEnum>(child);
    }
  } catch (const text::FormatError& e) {
    // Wrapped so that a caller has one exception type to catch for bad values and bad XML alike.
    throw SpyResultFormatError(std::string("spy result: ") + e.what());
  }
  // Without this test FindPlayer(0) would match the first player who has no user, since his
  // UserId() is 0 as well. The plain values already read are still returned.
  if (fromId == 0 || toId == 0 || cityId == 0) return r;
  Player* from = FindPlayer(fromId);
  Player* to = FindPlayer(toId);
  // The city is sought only among the target player's cities, so one that has since changed owner
  // stays unresolved.
  City* target = FindCity(to, cityId);
  // All three pointers are set together or not at all, so no half-resolved result comes out of
  // here.
  if (from && to && target) {
    r.fromPlayer = from;
    r.toPlayer = to;
    r.city = target;
  }
  return r;
}

SpyResult SpyResult::FromXML(const std::string& text) {
  pugi::xml_document doc;
  // Default parsing skips any document type declaration and expands only the built-in entities.
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
  if (!parsed) throw SpyResultFormatError(std::string("spy result: malformed XML: ") + parsed.description());
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "SpyResult")
    throw SpyResultFormatError("spy result: the element is <" + std::string(root.name()) +
                               ">, not <SpyResult>");
  return FromXMLNode(root);
}

}  // namespace tarnwick::shared::game
