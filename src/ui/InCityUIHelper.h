#pragma once
// The city screen: heading and numbers of one city, its construction lists, buying, the
// construction queue, its buildings and their cards, its trade routes, renaming and razing, and
// the markers over the map of its worked hexes and of the hexes it may buy.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexData.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::ui {

class InCityUIHelper;
class UINotificationHelper;

// What the screen asks of the world scene beyond the rules; the world screen installs its own.
struct ICityScreenWorld {
  virtual ~ICityScreenWorld() = default;
  // The world's side of closing: its state, its resource bar, the banner, the notifications.
  virtual void CityScreenClosed(game::City*) {}
  // True once per game: the first close of a city screen (the flag is saved with the game).
  virtual bool TakeFirstCityScreenClose() { return false; }
  // Yes to the raze question.
  virtual void RazeCityConfirmed(game::City*) {}
};

// A row of the construction lists: an image first, the name and turns second.
class InCityConstructHelper : public engine::Component {
 public:
  std::shared_ptr<game::UnitType> unitType;
  std::shared_ptr<game::BuildingType> buildingType;
  ConstructTypeEnum constructType = ConstructTypeEnum::Nothing;
  engine::ui::Button* button = nullptr;
  engine::ui::Image* image = nullptr;
  engine::ui::Label* label = nullptr;
  InCityUIHelper* cityUIHelper = nullptr;
  // The row's press: the information part and the buy button show this construction.
  void UpdateConstructInfo();
};

// A row of the city's building list, with its delete button (none for unique buildings).
class InCityBuildingHelper : public engine::Component {
 public:
  InCityUIHelper* cityUIHelper = nullptr;
  engine::GameObject* buttonObject = nullptr;
  std::shared_ptr<game::Building> building;
  void InitFromBuilding(std::shared_ptr<game::Building> b);
  void Delete();
};

// A row of the construction-queue panel; index is the entry's place in the queue and the row's
// among its siblings.
class UIConstructionQueueItem : public engine::Component {
 public:
  engine::ui::Label* txtConstruction = nullptr;
  game::ConstructionQueueInfo constructInfo;
  int index = 0;
  game::City* city = nullptr;
  InCityUIHelper* cityUIHelper = nullptr;
  void Init(const game::ConstructionQueueInfo& q, game::City* c, int i);
  void MoveUp();
  void MoveDown();
  void Remove();

 private:
  void Move(int step);
  std::vector<UIConstructionQueueItem*> Siblings() const;
};

// The card of a building type: every value of the type.
class UIBuildingBoardInfo : public engine::Component {
 public:
  static inline const std::string strPercent = " %";
  std::shared_ptr<game::BuildingType> bt;
  engine::ui::Image* imgIcon = nullptr;
  engine::ui::Label *txtName = nullptr, *txtNameShadow = nullptr, *txtSpecial = nullptr,
                    *txtGoldValue = nullptr, *txtSearchValue = nullptr, *txtProductionValue = nullptr,
                    *txtFoodValue = nullptr, *txtHPValue = nullptr, *txtHappyValue = nullptr,
                    *txtDefenseValue = nullptr, *txtCultureValue = nullptr, *txtUnitBonusValue = nullptr,
                    *txtProdBonusValue = nullptr, *txtUniqueValue = nullptr, *txtWWValue = nullptr,
                    *txtMaintenanceValue = nullptr, *txtImpReqValue = nullptr, *txtResReqValue = nullptr,
                    *txtBuildReqValue = nullptr, *txtSpyProtectionValue = nullptr;
  static UIBuildingBoardInfo* Create(engine::GameObject& canvas);
  void InitFromBuilding(std::shared_ptr<game::BuildingType> type);
  void Close();
};

// A marker over a hex of the city: its food, production and gold, and in the custom mode a
// toggle to work it.
class WorkingTerrainHelper : public engine::Component {
 public:
  hex::HexData* hex = nullptr;
  bool isWorking = false;
  game::City* city = nullptr;
  InCityUIHelper* cityUIHelper = nullptr;
  std::string workingIcon, nonWorkingIcon;
  engine::ui::Image* btnWork = nullptr;
  void Init(hex::HexData* h, game::City* c);
  void Click();
  // The sprite of a yield: 1 to 4 by value, "big" for 5 and more.
  static std::string YieldSprite(const char* kind, int value);
};

// A marker over a free hex next to the city's territory, with its price.
class BuyingTerrainHelper : public engine::Component {
 public:
  int price = 0;
  hex::HexData* hex = nullptr;
  engine::ui::Label* txtPrice = nullptr;
  InCityUIHelper* cityUIHelper = nullptr;
  void Init(int p, hex::HexData* h);
  void Click();
};

class UIExpansionHelper;

// A row of the management-mode drop-down.
class UIManageButtonHelper : public engine::Component {
 public:
  engine::ui::Toggle* toggle = nullptr;
  CityManageEnum manage = CityManageEnum::Expansion;
  engine::ui::Label* txtManage = nullptr;
  UIExpansionHelper* expansionHelper = nullptr;
  void SetToggle();
};

// The management-mode drop-down of the city screen.
class UIExpansionHelper : public engine::Component {
 public:
  engine::GameObject* panelDropDown = nullptr;
  engine::ui::Label* txtManage = nullptr;
  InCityUIHelper* cityHelper = nullptr;
  UIManageButtonHelper *btnExpansion = nullptr, *btnProduction = nullptr, *btnBalanced = nullptr,
                       *btnCustom = nullptr, *btnGold = nullptr;
  void OpenDropDown();
  void CloseDropDown();
  void OpenCloseDropDown();
  void SetManage(CityManageEnum manage, const std::string& name);
  UIManageButtonHelper* Row(CityManageEnum manage) const;
};

// The city's trade routes, one row each.
class InCityUITradeHelper : public engine::Component {
 public:
  engine::GameObject* lstTrades = nullptr;
  const engine::GameObject* tradeTemplate = nullptr;  // a row with its UICommInfoHelper
  game::City* city = nullptr;
  void Init(game::City* fromCity);
  void Clear();
};

class InCityUIHelper : public engine::Component {
 public:
  // Builds the closed screen on the panel canvas; its markers go under the world canvas.
  static InCityUIHelper* Create(engine::GameObject& panelCanvas, engine::GameObject& worldCanvas);

  ICityScreenWorld* world = nullptr;  // none: the default, which does nothing
  UINotificationHelper* notificationHelper = nullptr;

  // State.
  game::City* citySelected = nullptr;
  ConstructTypeEnum constructionTypeSelected = ConstructTypeEnum::Nothing;
  std::shared_ptr<game::UnitType> unitConstructSelected;
  std::shared_ptr<game::BuildingType> buildingConstructSelected;
  std::string strBuyTranslated;
  engine::Color happyColor{0.655f, 0.655f, 0.655f, 1};
  std::recursive_mutex lockQueue;

  // Heading and numbers.
  engine::ui::Image* imgColor = nullptr;
  engine::ui::Label *txtCityName = nullptr, *txtCitySize = nullptr, *txtFood = nullptr,
                    *txtProduction = nullptr, *txtGold = nullptr, *txtSearch = nullptr, *txtHappy = nullptr,
                    *txtCulture = nullptr, *txtCityGrowth = nullptr, *txtCultureGrowth = nullptr,
                    *txtCityHealth = nullptr, *txtCityDefense = nullptr, *txtWorkers = nullptr,
                    *txtInConstruction = nullptr, *txtInConstructionShadow = nullptr;
  engine::ui::Slider* sliderInConstruction = nullptr;
  engine::ui::Image* imgInConstruction = nullptr;  // the slider's value as a filled bar
  engine::ui::Label* txtProgress = nullptr;
  engine::GameObject *sliderInConstructionObject = nullptr, *btnConstructObject = nullptr;
  engine::ui::Button* btnBuy = nullptr;
  engine::ui::Label* txtBuy = nullptr;
  engine::GameObject* panelChangeCityName = nullptr;
  engine::ui::InputField* txtNewCityName = nullptr;
  engine::ui::Label* txtNewCityNamePlaceholder = nullptr;
  UIBuildingBoardInfo* buildingBoardInfo = nullptr;
  engine::GameObject* buildingBoardInfoObject = nullptr;
  InCityUITradeHelper* tradeHelper = nullptr;
  UIExpansionHelper* expansionHelper = nullptr;

  // Construction side.
  engine::GameObject *gridUnitConstruction = nullptr, *gridBuildingConstruction = nullptr;
  engine::GameObject *scrollUnitConstruction = nullptr, *panelUnitInfo = nullptr,
                     *scrollBuildingConstruction = nullptr, *panelBuildingInfo = nullptr;
  engine::ui::Toggle *toggleUnitConstruction = nullptr, *toggleBuildingConstruction = nullptr;
  engine::ui::Label *txtUnitAttack = nullptr, *txtUnitBombarde = nullptr, *txtUnitAttackDistance = nullptr,
                    *txtUnitMovement = nullptr, *txtUnitVisibility = nullptr, *txtUnitDefense = nullptr,
                    *txtUnitInfo = nullptr;
  engine::ui::Label *txtBuildingFood = nullptr, *txtBuildingProd = nullptr, *txtBuildingGold = nullptr,
                    *txtBuildingSearch = nullptr, *txtBuildingHappy = nullptr, *txtBuildingCulture = nullptr,
                    *txtBuildingMaintenanceCost = nullptr, *txtBuildingDefense = nullptr,
                    *txtBuildingInfo = nullptr;
  engine::GameObject *gridBuildings = nullptr, *uiConstructionQueueObject = nullptr,
                     *lstConstructionQueue = nullptr;

  // Markers over the map.
  engine::GameObject* uiWorkingTerrainsObject = nullptr;

  // ---- The screen ----
  void InitFromCity(game::City* city);
  void UpdateNumbers();
  void UpdateConstructionSlider();
  void Close();
  void GoNextCity();
  void GoPrevCity();
  void ChangeCityName();
  void ChangeCityName_Accepted();
  void ChangeCityName_Cancelled();
  void RazeCity();
  void ShowTrade();
  void HideTrade();
  void ShowBuildingInfo();
  void ShowUnitInfo();
  // The Card button: the card of the pick on the list shown.
  void ShowCard();
  // Fills and shows the unit-type card, which the unit panels own.
  std::function<void(std::shared_ptr<game::UnitType>)> showUnitCard;
  void SetCityName(const std::string& name);
  void SetCitySize(int size);
  void SetColor(const engine::Color& color);
  // The heading's form of a name: over 20 characters, the first 17 and "...".
  static std::string ShortName(const std::string& name);
  // A whole number of turns: the quotient rounded up, never below 0.
  static int TurnsFor(int missing, int perTurn);

  // ---- Construction ----
  void InitConstructionList();
  void ClearConstructionList();
  void InitBuildingList();
  void ClearBuildingList();
  void UpdateConstructInfo(ConstructTypeEnum constructType, std::shared_ptr<game::BuildingType> buildingType,
                           std::shared_ptr<game::UnitType> unitType);
  void ShowUnitConstruction(bool value);
  void ShowBuildingConstruction(bool value);
  void StartConstruction();
  void BuyConstruction();
  void BuyConfirmed();
  void BuyCancelled();
  void ShowConstructionQueue();
  void CloseConstructionQueue();
  void AddToConstructionQueue();
  // The two rules for a unit's reduced cost: the progress bar's (integer division first) and
  // the lists' (single-precision floats).
  static int BarUnitCost(const game::City& city, const game::UnitType& type);
  static int ListUnitCost(const game::City& city, const game::UnitType& type);
  // A row's text: the name and "(turns)", or "(~)" with no production.
  static std::string WithTurns(const std::string& name, int cost, const game::City& city);
  // What picking the construction would cost now.
  int UnitPrice(const game::UnitType& type) const;
  int BuildingPrice(const game::BuildingType& type) const;

  // ---- Worked hexes, management and tile buying ----
  void LoadWorkingTerrains();
  void PlaceBuyingTerrains();
  void RefreshWorkingTerrains();
  void ClearWorkingTerrains();
  void InitExpansion();
  void DisableExpansion();
  // The price factor of the city's hexes, in percent.
  static float TilePriceFactor(const game::City& city);
  // The gold a free hex at distance d costs with factor f; never below 0.
  static int TilePrice(float factor, int distance);
  // The markers placed now.
  std::vector<WorkingTerrainHelper*> workingMarkers() const;
  std::vector<BuyingTerrainHelper*> buyingMarkers() const;

  // Rows shown now.
  std::vector<InCityConstructHelper*> unitRows() const;
  std::vector<InCityConstructHelper*> buildingRows() const;
  std::vector<InCityBuildingHelper*> buildingListRows() const;
  std::vector<UIConstructionQueueItem*> queueRows() const;

  bool IsOpen() const { return citySelected != nullptr; }
  // A city gone from the game, or taken by another player, while its screen is open closes it.
  void Update() override;
  // The world's side of leaving the city without the refreshes of Close (razing, the world
  // closing the screen itself).
  void GoOut();
  // The city's changes, to the other devices of a network game.
  static void SendCity(game::City* city);

 private:
  ICityScreenWorld& World();
  game::Player* openedFor_ = nullptr;  // the city's owner when the screen opened
  // The screen's question on the question box; the box's two answers hold copies of it.
  std::shared_ptr<int> question_;
  void Ask(const std::string& text, std::function<void()> yes, std::function<void()> no);
  void DismissQuestion();
  bool OwnOrDebug(const game::City* city) const;
  void ClearRows(engine::GameObject* container);
  void LeaveCity();
  void FillRow(InCityConstructHelper& row, const std::string& icon, const std::string& text, bool available);
  InCityConstructHelper* AddConstructRow(engine::GameObject& grid);
  void ShowPrice(int price, bool usable);
};

}  // namespace tarnwick::shared::ui
