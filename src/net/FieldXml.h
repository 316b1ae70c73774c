#pragma once
// A record field's value as a network element, for the records whose fields are listed
// (rules/RecordFields.h): a value of no kind that travels has no element form.
#include <optional>
#include <string>
#include <type_traits>

#include <glm/vec3.hpp>
#include <pugixml.hpp>

#include "model/HexPoint.h"
#include "net/XmlText.h"
#include "rules/RecordFields.h"

namespace tarnwick::shared::net::xml {

template <class T>
constexpr bool kOptional = false;
template <class T>
constexpr bool kOptional<std::optional<T>> = true;

// A record field's element; an absent value writes none. Only the kinds of fields that travel
// have an element form.
template <class T>
inline void FieldElement(std::string& out, const game::RecordField& field, const T& value) {
  const std::string_view name = field.element;
  using hex::HexPoint;
  if constexpr (std::is_same_v<T, std::string>) {
    if (field.cdata())
      xml::ElementCData(out, name, value);
    else
      xml::Element(out, name, value);
  } else if constexpr (kOptional<T>) {
    if (value) FieldElement(out, field, *value);
  } else if constexpr (std::is_same_v<T, HexPoint>)
    xml::Element(out, name, value.ToSimpleString());
  else if constexpr (std::is_same_v<T, int>)
    xml::Element(out, name, static_cast<int32_t>(value));
  else if constexpr (std::is_same_v<T, glm::vec3>)
    xml::Element(out, name,
                 FormatDecimal(value.x) + "/" + FormatDecimal(value.y) + "/" + FormatDecimal(value.z));
  else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_enum_v<T>)
    xml::Element(out, name, value);
}

template <class T>
inline void ParseFieldElement(const pugi::xml_node& node, T& value) {
  const std::string_view name = node.name();
  using hex::HexPoint;
  if constexpr (std::is_same_v<T, std::string>)
    value = xml::Text(node);
  else if constexpr (kOptional<T>) {
    // An empty element names no kind; an empty number is no number.
    if constexpr (std::is_enum_v<typename T::value_type>)
      if (xml::Text(node).empty()) return;
    typename T::value_type read{};
    ParseFieldElement(node, read);
    value = read;
  } else if constexpr (std::is_same_v<T, HexPoint>)
    value = xml::ParsePoint(xml::Text(node), name);
  else if constexpr (std::is_same_v<T, int>)
    value = xml::ParseInt(node);
  else if constexpr (std::is_same_v<T, bool>)
    value = xml::ParseBool(node);
  else if constexpr (std::is_same_v<T, float>)
    value = xml::ParseFloat(xml::Text(node), name);
  else if constexpr (std::is_same_v<T, glm::vec3>) {
    const std::string text = xml::Text(node);
    const auto parts = Split(text, '/');
    if (parts.size() != 3)
      throw FormatError(std::string(name) + " '" + text + "' does not hold three values");
    value = glm::vec3(ParseFloat(parts[0], name), ParseFloat(parts[1], name), ParseFloat(parts[2], name));
  } else if constexpr (std::is_enum_v<T>)
    value = xml::ParseEnum<T>(node);
}

}  // namespace tarnwick::shared::net::xml
