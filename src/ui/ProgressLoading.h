#pragma once
// The loading display: an animated picture over a progress bar at the bottom of the screen,
// drawn in the immediate-mode pass. Its percentage and visibility are the world builders'
// LoadingDisplay on the same object, so there is one loading state whoever drives it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Event.h"
#include "engine/GUI.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/UI.h"
#include "scene/LoadingDisplay.h"

namespace tarnwick::shared::anim {

class ProgressLoading : public engine::Component {
 public:
  std::shared_ptr<engine::Texture2D> window;  // optional frame behind the animation
  std::shared_ptr<engine::Texture2D> background;
  std::shared_ptr<engine::Texture2D> animationPercentage;  // columns x rows of equal frames
  std::shared_ptr<engine::Texture2D> progressBarEmpty;
  std::shared_ptr<engine::Texture2D> progressBarFull;
  std::shared_ptr<engine::Texture2D> progressBarShadow;      // optional
  std::shared_ptr<engine::Texture2D> progressBarBackground;  // optional
  int loadingAnimation1TileX = 1;
  int loadingAnimation1TileY = 1;
  float animationPositionX = 0, animationPositionY = 0;
  bool animationTransparent = false;
  bool drawTextPercent = false;
  std::string font;
  int fontSize = 15;

  glm::vec2 _loadingAnimation1TexSize{1};
  engine::ui::Rect _backgroundTexCoord;
  engine::ui::Rect _texCoord;
  engine::ui::Rect _backgroundTexSize;
  engine::ui::Rect _animationPosition;
  engine::ui::Rect _textPosition;
  engine::GuiStyle _textStyle;
  engine::ui::Rect _progressBarRect;

  // Raised on every percentage of 100 or more, with the display as sender.
  engine::Event<ProgressLoading*> ProgressCompleted;
  // Seconds since the program started, which pace the animation; scene time unless replaced.
  std::function<double()> clock;

  void Start() override;
  void OnGUI() override;
  void OnDestroy() override;

  // The message is not drawn; callers pass an empty one.
  void Show(std::optional<float> percent = std::nullopt, const std::string& message = {});
  void SetPercent(float percent, const std::string& message = {});
  void Hide();
  float percent() const;
  bool isActive() const;
  // The shared loading state (made on this object when it has none).
  vardo::LoadingDisplay& state();

 private:
  void SetUp();
  void DrawAnimation(float x, float y);
  void DrawBar();

  // A copy (a template's instance) binds to its own object's state, never to the original's.
  struct Link {
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }
    engine::ObjectRef<vardo::LoadingDisplay> display;
    engine::ListenerId forwarder = 0;
    bool setUp = false;
  };
  Link link_;
};

}  // namespace tarnwick::shared::anim
