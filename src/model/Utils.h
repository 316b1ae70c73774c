#pragma once
// Small shared helpers: XML record lists, yield orderings, rounding, geometry, screen rects and the log
// callback.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "model/HexData.h"

namespace tarnwick::shared::ui {
struct Key;
}
namespace tarnwick::engine::ui {
struct Rect;
class Widget;
}  // namespace tarnwick::engine::ui
namespace tarnwick::shared::game {
struct Leader;
}

namespace tarnwick::shared::utils {

using hex::HexDataProductionInfo;

class Utils {
 public:
  // Reads a table in the XML form of a list of public-field records ("ArrayOfKey",
  // "ArrayOfLeader"). Nothing for an empty text; on failure the parser's message
  // goes to the engine log and the result is empty.
  template <class T>
  static std::optional<T> Deserialize(std::string_view xml);

  template <class T>
  static std::vector<T> Distinct(const std::vector<T>& source) {
    std::vector<T> out;
    for (const auto& e : source) {
      bool seen = false;
      for (const auto& o : out)
        if (o == e) {
          seen = true;
          break;
        }
      if (!seen) out.push_back(e);
    }
    return out;
  }

  template <class T>
  static std::vector<T> ToNewList(const std::vector<T>& source) {
    return source;
  }

  // Sorted copies, every key descending.
  static std::vector<HexDataProductionInfo> SortDescendingFoodGoldProd(
      const std::vector<HexDataProductionInfo>& s);
  static std::vector<HexDataProductionInfo> SortDescendingGoldFoodProd(
      const std::vector<HexDataProductionInfo>& s);
  static std::vector<HexDataProductionInfo> SortDescendingFoodProdGold(
      const std::vector<HexDataProductionInfo>& s);
  static std::vector<HexDataProductionInfo> SortDescendingProdFoodGold(
      const std::vector<HexDataProductionInfo>& s);
  static std::vector<HexDataProductionInfo> SortDescendingGoldProdFood(
      const std::vector<HexDataProductionInfo>& s);
  static std::vector<HexDataProductionInfo> SortDescendingProdGoldFood(
      const std::vector<HexDataProductionInfo>& s);

  // Rounded in double with halves to even, then narrowed back.
  static float Round(float value, int dec);

  // Euler angles in degrees, applied z, then x, then y.
  static glm::vec3 RotateAroundPivot(glm::vec3 point, glm::vec3 pivot, glm::vec3 angles);

  // The message, then each nested exception's message, joined by CR LF.
  static std::string GetExceptionMessage(const std::exception& ex);

  // The screen box around the element's four corners.
  static engine::ui::Rect GetScreenRect(const engine::ui::Widget& element);

  static bool ValidateEmail(std::string_view email);

  // Engine log hook: errors, assertions and exceptions reach the error log.
  enum class LogType { Error, Assert, Warning, Log, Exception };
  static void LogCallback(std::string_view condition, std::string_view stackTrace, LogType type);
  static constexpr std::string_view kEngineErrorPrefix = "Engine error - Error : ";
  // Registers LogCallback with the engine log once for the life of the process.
  static void RegisterLogCallback();
};

template <>
std::optional<std::vector<ui::Key>> Utils::Deserialize<std::vector<ui::Key>>(std::string_view xml);
template <>
std::optional<std::vector<game::Leader>> Utils::Deserialize<std::vector<game::Leader>>(std::string_view xml);

}  // namespace tarnwick::shared::utils
