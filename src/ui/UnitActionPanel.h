#pragma once
// The unit action panel: one button per order, named after it, plus "Ok" and "Cancel"; it lays
// out the buttons it is told to show in at most two rows.
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "scene/WorldSelection.h"

namespace tarnwick::vardo {
struct WorldUiScene;
}

namespace tarnwick::shared::ui {

class UnitActionPanel : public engine::ui::Panel, public vardo::IUnitActionPanel {
 public:
  // A row is full once the running offset reaches this; the second row lies this far down.
  static constexpr float kRowWidth = 860.0f;
  static constexpr float kRowOffset = 80.0f;
  static constexpr float kButtonSize = 80.0f;
  // Where the panel's lowest row ends: above the switches along the bottom of the screen.
  static constexpr float kBottom = 720.0f - 12.0f - 40.0f - 10.0f;

  // Makes the panel on a canvas: a button per name, each running `pressed` with its name.
  static UnitActionPanel* Create(engine::GameObject& canvas, const std::vector<std::string>& names,
                                 const std::function<std::string(const std::string&)>& caption,
                                 std::function<void(const std::string&)> pressed);

  // Makes the world's panel on a canvas of its own: the world's orders, captioned in its
  // language, each press given back to the world.
  static UnitActionPanel* Install(vardo::WorldUiScene& world);

  // Shows the children that `shown` accepts ("Cancel" always), side by side from the left, the
  // step being the first child's height; with `wrap` a second row starts when a row is full.
  void Layout(const std::function<bool(const std::string&)>& shown, bool wrap) override;
  // Shows only the named buttons, in the panel's order, from its first place.
  void ShowOnly(const std::vector<std::string>& names) override;
  void Hide() override { SetActive(false); }
  void SetInteractable(const std::string& name, bool interactable) override;
  std::vector<engine::GameObject*> Children() const;
  engine::ui::Button* ButtonNamed(const std::string& name) const;
  // The names of the shown buttons, in the panel's order.
  std::vector<std::string> Shown() const;
  // The panel a selection is shown on; none when it has none or another kind.
  static UnitActionPanel* Of(const vardo::WorldSelection& selection);

 private:
  void Fit(float width, float height);
};

}  // namespace tarnwick::shared::ui
