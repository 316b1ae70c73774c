#include "rules/SpyResult.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"

namespace tarnwick::shared::game {

using vardo::Global;

namespace {

void Element(std::string& out, std::string_view name, std::string_view text) {
  out += '<';
  out += name;
  out += '>';
  out += text;
  out += "</";
  out += name;
  out += '>';
}

void Element(std::string& out, std::string_view name, int32_t value) {
  Element(out, name, std::to_string(value));
}

int32_t UserIdOf(const Player* p) { return p ? p->UserId() : 0; }

std::string_view Trimmed(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

int32_t ParseInt(const pugi::xml_node& node) {
  const std::string_view text = Trimmed(node.text().get());
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end)
    throw SpyResultFormatError("spy result: " + std::string(node.name()) + " is not a number: \"" +
                               std::string(text) + "\"");
  return value;
}

template <class E>
E ParseMember(const pugi::xml_node& node) {
  const std::string_view text = Trimmed(node.text().get());
  E value{};
  if (!Parse(text, value))
    throw SpyResultFormatError("spy result: " + std::string(node.name()) + " names no member: \"" +
                               std::string(text) + "\"");
  return value;
}

Player* FindPlayer(int32_t userId) {
  for (const auto& p : Global::players)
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
  Element(body, "City", static_cast<int32_t>(city ? city->id : 0));
  Element(body, "NbSpies", static_cast<int32_t>(nbSpies));
  Element(body, "ConstructType", ToString(constructType));
  Element(body, "BuildingType", ToString(buildingType));
  Element(body, "UnitType", ToString(unitType));
  Element(body, "TotalProduction", static_cast<int32_t>(totalProduction));
  Element(body, "Result", ToString(result));
  std::string out;
  Element(out, "SpyResult", body);
  return out;
}

SpyResult SpyResult::FromXMLNode(const pugi::xml_node& xml) {
  SpyResult r;
  int32_t fromId = 0, toId = 0, cityId = 0;
  for (pugi::xml_node child : xml.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "FromPlayer")
      fromId = ParseInt(child);
    else if (name == "ToPlayer")
      toId = ParseInt(child);
    else if (name == "City")
      cityId = ParseInt(child);
    else if (name == "NbSpies")
      r.nbSpies = ParseInt(child);
    else if (name == "TotalProduction")
      r.totalProduction = ParseInt(child);
    else if (name == "ConstructType")
      r.constructType = ParseMember<ui::ConstructTypeEnum>(child);
    else if (name == "BuildingType")
      r.buildingType = ParseMember<BuildingTypeEnum>(child);
    else if (name == "UnitType")
      r.unitType = ParseMember<UnitTypeEnum>(child);
    else if (name == "Result")
      r.result = ParseMember<SpyResultEnum>(child);
  }
  if (fromId == 0 || toId == 0 || cityId == 0) return r;
  Player* from = FindPlayer(fromId);
  Player* to = FindPlayer(toId);
  City* target = FindCity(to, cityId);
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
