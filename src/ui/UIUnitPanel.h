#pragma once
// The world screen's panels about units: the card of a unit type, the selected unit's numbers,
// the units stacked on a hex or carried aboard, and the upgrade dialog with its price.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexData.h"
#include "model/SceneHandles.h"

namespace tarnwick::vardo {
struct WorldUiCommands;
}

namespace tarnwick::shared::ui {

// Move points as "#0.##": at most two decimals, no trailing zeros.
std::string FormatMovePoints(float value);
// A unit's current order as the lists show it, in the user's language.
std::string OrderText(game::UnitActionEnum action);
// The card's special lines of a unit type, each ended by "\r\n".
std::string UnitSpecialText(const game::UnitType& type);
// The card's transport line: "Missile" for the missile carriers, else the dimensions carried.
std::string UnitTransportText(const game::UnitType& type);
// What an upgrade from one type to another costs, with the Pentagon's discount for `buyer`.
int32_t UpgradePrice(const game::UnitType& from, const game::UnitType& to, const game::Player* buyer);

class UIUnitBoardInfo : public engine::Component {
 public:
  using Label = engine::ui::Label;
  std::shared_ptr<game::UnitType> unitType;
  Label *txtName = nullptr, *txtNameShadow = nullptr, *txtDimension = nullptr, *txtCombatType = nullptr,
        *txtSpecial = nullptr, *txtAttack = nullptr, *txtDefense = nullptr, *txtRangedAttack = nullptr,
        *txtRangedAttackDistance = nullptr, *txtMovePoints = nullptr, *txtHitPoints = nullptr,
        *txtDistanceVisibility = nullptr, *txtTransportCapacity = nullptr, *txtTransportType = nullptr,
        *txtResourceRequired = nullptr, *txtBuildingRequired = nullptr;
  engine::ui::Image* imgIcon = nullptr;

  static UIUnitBoardInfo* Create(engine::GameObject& canvas);
  void InitFromUnitType(std::shared_ptr<game::UnitType> type);
  void Close();
};

class UIUnitInfoHelper : public engine::Component {
 public:
  using Label = engine::ui::Label;
  game::Unit* _unit = nullptr;
  Label *txtHp = nullptr, *txtHpShadow = nullptr, *txtMp = nullptr, *txtMpShadow = nullptr;
  Label *txtAttack = nullptr, *txtAttackShadow = nullptr, *txtBombarde = nullptr,
        *txtBombardeShadow = nullptr;
  Label *txtDefense = nullptr, *txtDefenseShadow = nullptr, *txtAction = nullptr, *txtActionShadow = nullptr;
  Label *txtUnitName = nullptr, *txtUnitNameShadow = nullptr;
  Label *txtEmbarkedUnits = nullptr, *txtEmbarkedUnitsShadow = nullptr;
  engine::GameObject* btnTransportedUnits = nullptr;
  // Opens the list of what the shown unit carries; the world screen sets it.
  std::function<void(game::Unit*)> showTransported;

  static UIUnitInfoHelper* Create(engine::GameObject& canvas);
  void InitFromUnit(game::Unit* unit);
  // Keeps the panel away from the unit it shows.
  void Update() override;
  void UpdateNumbers();
  void InitTransportedUnits();
  void ShowTransportedUnits();
};

class UIStackedUnit : public engine::Component {
 public:
  using Label = engine::ui::Label;
  Label *txtUnit = nullptr, *txtAction = nullptr, *txtAttack = nullptr, *txtDefense = nullptr,
        *txtHP = nullptr, *txtMP = nullptr, *txtSelect = nullptr;
  engine::ui::Button* btnSelect = nullptr;
  game::Unit* unit = nullptr;
  std::function<void()> selected;

  void Bind();
  void Init(game::Unit* u, const std::string& selectName);
  void Select();
};

class UIStackedUnitsHelper : public engine::Component {
 public:
  const engine::GameObject* rowTemplate = nullptr;
  engine::GameObject* lstUnits = nullptr;
  hex::HexData* hexData = nullptr;
  engine::ui::Label* txtNumber = nullptr;
  game::Unit* transportUnit = nullptr;
  vardo::WorldUiCommands* world = nullptr;

  static UIStackedUnitsHelper* Create(engine::GameObject& canvas);
  void Show(hex::HexData* hex);
  void Show(game::Unit* unit);
  void Close();
  // A unit gone from the game: the list of its cargo closes, its own row goes.
  void Forget(const game::Unit* unit);
  void LoadList(const std::vector<game::Unit*>& units);
  void ClearList();
  std::vector<UIStackedUnit*> rows() const;
  // Follows the units listed: a unit gone from the hex or the hold leaves the list, an empty
  // list closes.
  void Update() override;

 private:
  // The units the list shows, in its order.
  std::vector<game::Unit*> listed_;
};

// One improvement a worker can be ordered to build.
class UIButtonImprovementHelper : public engine::Component {
 public:
  std::shared_ptr<game::TerrainImprovementType> improvement;
};

class UIImprovementHelper : public engine::Component {
 public:
  engine::GameObject* gridImprovement = nullptr;
  const engine::GameObject* btnImprovement = nullptr;
  engine::ui::Widget* panelImprovement = nullptr;
  vardo::WorldUiCommands* world = nullptr;

  static UIImprovementHelper* Create(engine::GameObject& canvas);
  // The buttons of what the unit may build where it stands; their number.
  int32_t InitFromUnit(game::Unit* unit);
  void ClearList();
  std::vector<UIButtonImprovementHelper*> buttons() const;
};

class UIUpgradeHelper : public engine::Component {
 public:
  using Label = engine::ui::Label;
  engine::ui::Image *imgUnit = nullptr, *imgUpgrade = nullptr, *imgResource = nullptr;
  Label *txtUnitName = nullptr, *txtUnitAttack = nullptr, *txtUnitDefense = nullptr, *txtUnitMove = nullptr,
        *txtUnitTransport = nullptr, *txtUnitRangedAttack = nullptr, *txtUnitHP = nullptr,
        *txtUnitVisibility = nullptr, *txtUnitRangedDistance = nullptr;
  Label *txtUpgradeName = nullptr, *txtUpgradeAttack = nullptr, *txtUpgradeDefense = nullptr,
        *txtUpgradeMove = nullptr, *txtUpgradeTransport = nullptr, *txtUpgradeRangedAttack = nullptr,
        *txtUpgradeHP = nullptr, *txtUpgradeVisibility = nullptr, *txtUpgradeRangedDistance = nullptr;
  Label *txtResource = nullptr, *txtGold = nullptr, *txtMessage = nullptr;
  engine::ui::Button* btnUpgrade = nullptr;
  int32_t goldRequired = 0;
  game::Unit* unitSelected = nullptr;
  vardo::WorldUiCommands* world = nullptr;

  static UIUpgradeHelper* Create(engine::GameObject& canvas);
  void Show(game::Unit* unit);
  // The dialog's buttons.
  void Upgrade();
  void Close();
};

}  // namespace tarnwick::shared::ui
