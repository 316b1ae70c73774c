#pragma once
// The hex tooltip: a hex's terrain, its food, production and gold, its resource with the
// improvement that exploits it and what that adds; kept on screen near the point asked for.
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/BiomeEnum.h"

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::shared::ui {

// What the tooltip shows for a biome (its own figures, not the rules' yields).
struct TooltipYield {
  const char* key;  // translation key of the terrain's name; empty for an unknown biome
  int food, production, gold;
};
TooltipYield TooltipYieldOf(hex::BiomeEnum biome);

class HexTooltipHelper : public engine::Component {
 public:
  // The panel's two sizes: without and with a resource icon.
  static constexpr glm::vec2 kPlainSize{300, 146};
  static constexpr glm::vec2 kIconSize{300, 280};

  // Builds a hidden tooltip under the canvas.
  static HexTooltipHelper* Create(engine::GameObject& canvas);

  engine::ui::Label *txtTerrain = nullptr, *txtFood = nullptr, *txtProduction = nullptr,
                    *txtResource = nullptr;
  engine::ui::Image* imgResource = nullptr;
  engine::ui::Label *txtGold = nullptr, *txtImprovement = nullptr;
  engine::ui::Label *txtFoodBonus = nullptr, *txtProdBonus = nullptr, *txtGoldBonus = nullptr,
                    *txtSearchBonus = nullptr;
  engine::ui::Widget* panel = nullptr;
  // The panel's top-left corner in screen points (from the bottom left); z never changes.
  glm::vec3 _vec3Position{0};
  engine::ui::Widget* _currentRectTransform = nullptr;  // its scale scales the panel

  // Fills and shows the panel at a screen point (from the bottom left), pushed back inside the
  // screen by the size the panel had before this call.
  void DisplayAt(const std::string& terrain, int food, int production, int gold,
                 const std::string& resourceIcon, const std::string& resource, int bonusFood, float x,
                 float y, int bonusProd, int bonusGold, int bonusSearch, const std::string& impNeeded);
  // The tooltip of a hex the user sees now; nothing for a hex in the fog or never seen.
  void ShowHexTooltip(const hex::HexData& hex, float x, float y);
  void Hide();
};

}  // namespace tarnwick::shared::ui
