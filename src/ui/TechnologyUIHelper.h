#pragma once
// The research panel: what the user may research next, the research in progress with its bar
// and turns, what a technology unlocks, three suggestions; the choice takes effect on closing.
#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::ui {

namespace eui = engine::ui;
class UITechTreeHelper;
class UINotificationHelper;

class TechnologySearchHelper : public engine::Component {
 public:
  std::shared_ptr<game::TechnologyType> technology;
  void UpdateTechnologyInfo();
};

class TechnologyUnitBuildingHelper : public engine::Component {
 public:
  std::shared_ptr<game::BuildingType> buildingType;
  std::shared_ptr<game::UnitType> unitType;
  ConstructTypeEnum constructType = ConstructTypeEnum::Nothing;
  void UpdateInfo();
};

class TechnologyUIHelper : public engine::Component {
 public:
  // The scene's research panel.
  static inline TechnologyUIHelper* instance = nullptr;

  eui::Button* btnClose = nullptr;
  engine::GameObject* btnSearchItem = nullptr;
  game::Player* player = nullptr;
  engine::GameObject* gridSearch = nullptr;
  eui::Slider* sliderSearch = nullptr;
  eui::Label *txtCurrentSearch = nullptr, *txtCurrentSearchShadow = nullptr;
  std::shared_ptr<game::TechnologyType> selectedSearch;
  engine::GameObject* gridUnitBuild = nullptr;
  engine::GameObject* btnUnitBuildItem = nullptr;
  engine::GameObject *panelUnitInfo = nullptr, *panelBuildingInfo = nullptr;
  std::shared_ptr<game::UnitType> unitSelected;
  std::shared_ptr<game::BuildingType> buildingSelected;
  eui::Label *txtUnitInfo = nullptr, *txtUnitAttack = nullptr, *txtUnitMove = nullptr,
             *txtUnitBombarde = nullptr, *txtUnitVisibility = nullptr, *txtUnitAttackDistance = nullptr,
             *txtUnitDefense = nullptr;
  eui::Label *txtBuildingInfo = nullptr, *txtBuildingFood = nullptr, *txtBuildingProd = nullptr,
             *txtBuildingGold = nullptr, *txtBuildingSearch = nullptr, *txtBuildingHappy = nullptr,
             *txtBuildingCulture = nullptr, *txtBuildingMaintenanceCost = nullptr,
             *txtBuildingDefense = nullptr;
  UITechTreeHelper* techTreeHelper = nullptr;
  eui::Label *txtTechHealth = nullptr, *txtTechGold = nullptr, *txtTechArmy = nullptr;
  // The strip whose research notification goes once a research is chosen.
  UINotificationHelper* notificationHelper = nullptr;
  // The unit-type and building cards of the detail panels, when the screen has them.
  std::function<void(const game::UnitType&)> showUnitCard;
  std::function<void(const game::BuildingType&)> showBuildingCard;

  // Builds the panel (hidden) under the canvas, with its tree.
  static TechnologyUIHelper* Create(engine::GameObject& canvas);
  void OnDestroy() override;

  void Init(game::Player* player);
  void InitSearchList();
  void ShowCurrentSearch();
  void UpdateCurrentSearch(const std::shared_ptr<game::TechnologyType>& technology);
  void UpdateUnitBuild(const game::TechnologyType& technology);
  void UpdateUnitInfo(const std::shared_ptr<game::UnitType>& ut);
  void UpdateBuildingInfo(const std::shared_ptr<game::BuildingType>& bt);
  void ShowUnitInfo();
  void ShowBuildingInfo();
  void ShowTechnologyTree();
  void Close();
  void ClearSearchList();
  void ClearUnitBuildList();
  void FindNextTechSuggestion();

  bool shown() const { return gameObject().activeSelf(); }

 private:
  // The research and its turns: "Name(3 turns)".
  std::string SearchText(const game::TechnologyType& technology) const;
};

}  // namespace tarnwick::shared::ui
