#pragma once
// The advisors' tooltips: a panel with the advisor's picture, the text, a picture of what it is
// about and one of eight arrows, placed around an interface element or the middle of the
// screen and closed after its display time; and a marker over an object of the world.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"
#include "model/GameEnums.h"

namespace tarnwick::shared::ui {

namespace eui = engine::ui;

class UITooltip2D : public engine::Component {
 public:
  static constexpr float kMargin = 50;
  eui::Image* imgAdvisor = nullptr;
  eui::Label* text = nullptr;
  eui::Image *imgLeft = nullptr, *imgRight = nullptr, *imgTop = nullptr, *imgDown = nullptr,
             *imgTopLeft = nullptr, *imgTopRight = nullptr, *imgBottomLeft = nullptr,
             *imgBottomRight = nullptr;
  eui::Image* imgTarget = nullptr;
  eui::Widget* rectTransform = nullptr;
  // The layer behind that blocks the interface; its rectangle, the middle of the screen, is the
  // reference for a tooltip about no element.
  eui::Widget* backgroundObj = nullptr;
  eui::Widget* backgroundRect = nullptr;
  float _timeToWait = 0;
  bool _isVisible = false;

  static UITooltip2D* Create(engine::GameObject& canvas);

  // Around the background's rectangle.
  void Show(const std::string& sprite, const std::string& message, game::AdvisorScreenPosEnum screenPos,
            TooltipArrow arrow, const std::string& target, float timeToDisplay, bool blockBackground);
  // Around an interface element.
  void Show(const std::string& sprite, const std::string& message, game::AdvisorScreenPosEnum screenPos,
            TooltipArrow arrow, const eui::Widget& destRect, const std::string& target, float timeToDisplay,
            bool blockBackground);
  // At an anchored position (lower-left corner, y up).
  void Show(const std::string& sprite, const std::string& message, TooltipArrow arrow, glm::vec2 destPos,
            const std::string& target, float timeToDisplay, bool blockBackground);
  void Close();
  void Update() override;
  bool shown() const { return rectTransform && rectTransform->gameObject().activeSelf(); }

  // The tooltip's lower-left corner (y up, in layout units) around a rectangle of centre c and
  // size r, for a tooltip of size w.
  static glm::vec2 Place(game::AdvisorScreenPosEnum screenPos, glm::vec2 c, glm::vec2 w, glm::vec2 r);
  // Where the tooltip stands now: its lower-left corner, y up.
  glm::vec2 position() const;

 private:
  void Init(const std::string& sprite, const std::string& message, TooltipArrow arrow,
            const std::string& target, float timeToDisplay, bool blockBackground);
  void PlaceAround(game::AdvisorScreenPosEnum screenPos, const eui::Rect& screenRect);
  void SetPosition(glm::vec2 lowerLeft);
};

class UITooltip3D : public engine::Component {
 public:
  eui::Image* imgAdvisor = nullptr;
  eui::Label* text = nullptr;
  eui::Image* imgTarget = nullptr;

  static UITooltip3D* Create(engine::GameObject& canvas);
  void Show(const std::string& advisor, const std::string& target, const glm::vec3& position);
  void Close();
  bool shown() const { return gameObject().activeSelf(); }
};

// Pictures drawn in code for the advisors and the tooltips' arrows, registered by name.
void RegisterAdvisorPictures();

}  // namespace tarnwick::shared::ui
