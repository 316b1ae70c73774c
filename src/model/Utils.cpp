/*
 * Holds stateless helpers for sorting, rounding, geometry, mail addresses, logging and XML tables.
 * The readable parts rest on shared private helpers: the sort variants differ only in their key
 * order, and both table readers open their document through ParseListDocument. The one state kept
 * here is the flag that stops the log hook from being registered twice.
 */
#include "model/Utils.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <pugixml.hpp>

#include "engine/Log.h"
#include "engine/UI.h"
#include "model/GameRecords.h"
#include "model/Global.h"
#include "model/Translation.h"

namespace tarnwick::shared::utils {

namespace {

using Info = HexDataProductionInfo;

// The keys are member pointers given as template arguments, so each order gets its own comparison.
// With food, gold, prod as A, B, C, the entry 3,2,0 comes before 3,1,9: food is equal, gold
// decides, and prod is not looked at.
template <int Info::*A, int Info::*B, int Info::*C>
std::vector<Info> SortDescending(const std::vector<Info>& source) {
  std::vector<Info> out = source;
  // Stable, so equal entries keep their order on every platform.
  std::stable_sort(out.begin(), out.end(), [](const Info& l, const Info& r) {
    if (l.*A != r.*A) return l.*A > r.*A;
    if (l.*B != r.*B) return l.*B > r.*B;
    // Must stay a strict ">": an entry that compared before its equal would break the ordering
    // stable_sort requires.
    return l.*C > r.*C;
  });
  return out;
}

}  // namespace

std::vector<Info> Utils::SortDescendingFoodGoldProd(const std::vector<Info>& s) {
  return SortDescending<&Info::food, &Info::gold, &Info::prod>(s);
}
std::vector<Info> Utils::SortDescendingGoldFoodProd(const std::vector<Info>& s) {
  return SortDescending<&Info::gold, &Info::food, &Info::prod>(s);
}
std::vector<Info> Utils::SortDescendingFoodProdGold(const std::vector<Info>& s) {
  return SortDescending<&Info::food, &Info::prod, &Info::gold>(s);
}
std::vector<Info> Utils::SortDescendingProdFoodGold(const std::vector<Info>& s) {
  return SortDescending<&Info::prod, &Info::food, &Info::gold>(s);
}
std::vector<Info> Utils::SortDescendingGoldProdFood(const std::vector<Info>& s) {
  return SortDescending<&Info::gold, &Info::prod, &Info::food>(s);
}
std::vector<Info> Utils::SortDescendingProdGoldFood(const std::vector<Info>& s) {
  return SortDescending<&Info::prod, &Info::gold, &Info::food>(s);
}

// A `dec` outside 0 to 15 or a value that is not finite comes back unchanged. 0.125 at 2 places
// scales to 12.5, goes to the even 12 and gives 0.12.
float Utils::Round(float value, int dec) {
  // In double, a float times a power up to 1e12 is exact, so a half is seen as a true half.
  double v = static_cast<double>(value);
  if (dec < 0 || dec > 15 || !std::isfinite(v)) return value;
  // Exact powers of ten, as pow gives them, without its cost: every hex vertex is rounded.
  static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double power = kPowers[dec];
  const double scaled = v * power;
  // Halves to even, the default rounding mode's way; a value that rounds up to zero gives +0.
  double rounded = std::nearbyint(scaled);
  // -0.4 at 0 places gives -0.0, which compares equal to zero and is replaced by +0. An input of
  // -0 has a scaled value of zero and keeps its sign.
  if (rounded == 0.0 && scaled != 0.0) rounded = 0.0;
  return static_cast<float>(rounded / power);
}

// In a quaternion product the rightmost factor acts first. The point is moved so that the pivot is
// the origin, turned, and moved back: (1,0,0) around the origin with angles (0,0,90) ends at about
// (0,1,0).
glm::vec3 Utils::RotateAroundPivot(glm::vec3 point, glm::vec3 pivot, glm::vec3 angles) {
  glm::vec3 r = glm::radians(angles);
  // Z first, then X, then Y, as the engine's Euler angles compose.
  glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return q * (point - pivot) + pivot;
}

// rethrow_if_nested throws the inner exception if there is one and otherwise does nothing. The
// recursion then adds that message and goes on inward; a nested object not derived from
// std::exception ends the chain silently.
std::string Utils::GetExceptionMessage(const std::exception& ex) {
  std::string message = ex.what();
  try {
    std::rethrow_if_nested(ex);
  } catch (const std::exception& inner) {
    message += "\r\n" + GetExceptionMessage(inner);
  } catch (...) {
  }
  return message;
}

// A rect with negative width or height is turned round: x 10 with width -4 gives x 6 with width 4.
engine::ui::Rect Utils::GetScreenRect(const engine::ui::Widget& element) {
  engine::ui::Rect r = element.screenRect();
  float x0 = std::min(r.x, r.x + r.width), x1 = std::max(r.x, r.x + r.width);
  float y0 = std::min(r.y, r.y + r.height), y1 = std::max(r.y, r.y + r.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The pattern ^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,4}$, matched by hand: the suffix
// holds no dot, so it can only start after the last one.
bool Utils::ValidateEmail(std::string_view email) {
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto isAlnum = [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9'); };
  // The first "@" splits the address. A second one lands in the domain, where no character test
  // admits it.
  size_t at = email.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  for (char c : email.substr(0, at))
    if (!isAlnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') return false;
  std::string_view domain = email.substr(at + 1);
  size_t dot = domain.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  for (char c : domain.substr(0, dot))
    if (!isAlnum(c) && c != '.' && c != '-') return false;
  std::string_view suffix = domain.substr(dot + 1);
  if (suffix.size() < 2 || suffix.size() > 4) return false;
  for (char c : suffix)
    if (!isAlpha(c)) return false;
  return true;
}

// Plain messages and warnings are dropped here, so the hook can pass on whatever it receives.
void Utils::LogCallback(std::string_view condition, std::string_view stackTrace, LogType type) {
  if (type != LogType::Error && type != LogType::Assert && type != LogType::Exception) return;
  std::string message(kEngineErrorPrefix);
  message += condition;
  message += "\r\n";
  message += stackTrace;
  vardo::Global::WriteLog(message);
}

void Utils::RegisterLogCallback() {
  static bool registered = false;
  if (registered) return;
  // Set before the hook is added; a second hook would write each error twice.
  registered = true;
  engine::Log::AddHook([](engine::LogLevel level, std::string_view message, std::string_view stack) {
    // Levels not named below stay plain messages, which LogCallback drops.
    LogType type = LogType::Log;
    switch (level) {
      case engine::LogLevel::Error:
        type = LogType::Error;
        break;
      case engine::LogLevel::Assert:
        type = LogType::Assert;
        break;
      case engine::LogLevel::Exception:
        type = LogType::Exception;
        break;
      case engine::LogLevel::Warning:
        type = LogType::Warning;
        break;
      default:
        break;
    }
    LogCallback(message, stack, type);
  });
}

namespace {

// A missing child gives "", the same as an empty one.
std::string ChildText(const pugi::xml_node& node, const char* name) {
  return node.child(name).text().as_string();
}

// The XML of a list of public-field records; nothing for a text that is empty or not such a list.
bool ParseListDocument(std::string_view xml, const char* rootName, pugi::xml_document& doc,
                       pugi::xml_node& root) {
  // An empty text is a quiet failure; the other failures are logged.
  if (xml.empty()) return false;
  // No DTD or entity expansion: the default parse options handle neither.
  pugi::xml_parse_result result =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    engine::Log::Error(std::string("Deserialize: ") + result.description());
    return false;
  }
  // `root` is a handle into `doc`, so the caller must keep the document alive while it reads.
  root = doc.child(rootName);
  if (!root) {
    engine::Log::Error(std::string("Deserialize: missing root element ") + rootName);
    return false;
  }
  return true;
}

}  // namespace

// A root without keys gives an empty list, not nothing. Repeated ids are kept in file order, and
// LookUpTranslation then uses the first. A key without translations gets an empty list.
template <>
std::optional<std::vector<ui::Key>> Utils::Deserialize<std::vector<ui::Key>>(std::string_view xml) {
  pugi::xml_document doc;
  pugi::xml_node root;
  if (!ParseListDocument(xml, "ArrayOfKey", doc, root)) return std::nullopt;
  std::vector<ui::Key> keys;
  for (pugi::xml_node k : root.children("Key")) {
    ui::Key key;
    key.value = ChildText(k, "value");
    for (pugi::xml_node t : k.child("translations").children("Translation"))
      key.translations.push_back({ChildText(t, "lang"), ChildText(t, "value")});
    keys.push_back(std::move(key));
  }
  return keys;
}

template <>
std::optional<std::vector<game::Leader>> Utils::Deserialize<std::vector<game::Leader>>(std::string_view xml) {
  pugi::xml_document doc;
  pugi::xml_node root;
  if (!ParseListDocument(xml, "ArrayOfLeader", doc, root)) return std::nullopt;
  std::vector<game::Leader> leaders;
  for (pugi::xml_node l : root.children("Leader")) {
    game::Leader leader;
    std::string race = ChildText(l, "race");
    // One unknown race refuses the whole list, including the leaders already read.
    if (!Parse(race, leader.race)) {
      engine::Log::Error("Deserialize: unknown race " + race);
      return std::nullopt;
    }
    leader.name = ChildText(l, "name");
    leaders.push_back(std::move(leader));
  }
  return leaders;
}

}  // namespace tarnwick::shared::utils
