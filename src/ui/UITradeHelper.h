#pragma once
// The trade dialog of a caravan or cargo ship in one of the user's cities: the target city and
// the duration are chosen, goods of both cities are moved into the two exchange lists, and the
// route is proposed (or a received proposal answered); and the rows and board of trade routes.
#include <array>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/ObjectTable.h"
#include "engine/UI.h"
#include "model/EnumNames.h"
#include "model/GameEnums.h"
#include "model/SceneHandles.h"
#include "rules/CommercialExchange.h"
#include "ui/UIDropDownHelper.h"

namespace tarnwick::shared::ui {

VARDO_ENUM(BaseResourceEnum, Gold, Food, Production, Search)
VARDO_ENUM(TradeItemEnum, BaseResource, LandResource)

class UITradeHelper;

// An offer row: a base resource with its amount buttons, or a map resource.
class UITradeItemHelper : public engine::Component {
 public:
  engine::ui::Button *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr, *btn4 = nullptr;
  engine::ui::Button* btnAdd = nullptr;
  engine::ui::Label* txtName = nullptr;
  TradeItemEnum itemType = TradeItemEnum::BaseResource;
  game::ResourceTypeEnum landResType = game::ResourceTypeEnum::None;
  BaseResourceEnum baseResType = BaseResourceEnum::Gold;
  UITradeHelper* tradeHelper = nullptr;
  bool onLeft = true;

  static engine::GameObject* MakeTemplate(engine::GameObject& holder);
  void Bind();
  void Init(BaseResourceEnum baseType, int max, UITradeHelper* helper, bool left);
  void Init(game::ResourceTypeEnum resType, UITradeHelper* helper, bool left);
  void AddToExchangeList(int num);
  // The amount buttons the row kept (btn1 first).
  std::vector<engine::ui::Button*> amountButtons() const;
};

// An exchange row: what one side gives per turn.
class UITradeExchangeItem : public engine::Component {
 public:
  BaseResourceEnum baseRes = BaseResourceEnum::Gold;
  game::ResourceTypeEnum landRes = game::ResourceTypeEnum::None;
  TradeItemEnum tradeType = TradeItemEnum::BaseResource;
  int num = 0;
  engine::ui::Label* txtName = nullptr;
  engine::ui::Button* btnRemove = nullptr;
  bool onLeft = true;
  UITradeHelper* tradeHelper = nullptr;

  static engine::GameObject* MakeTemplate(engine::GameObject& holder);
  void Bind();
  void Init(game::ResourceTypeEnum res, UITradeHelper* helper, bool left);
  void Init(BaseResourceEnum res, int amount, UITradeHelper* helper, bool left);
  void Remove();
};

// A city of the cities drop-down.
class UITradeCityHelper : public engine::Component {
 public:
  static constexpr size_t kIcons = 8;
  engine::ui::Label *txtCityName = nullptr, *txtPlayerName = nullptr;
  game::City* city = nullptr;
  std::array<engine::ui::Image*, kIcons> imgResource{};
  engine::ui::Image* imgColor = nullptr;

  static engine::GameObject* MakeTemplate(engine::Scene& scene);
  void Bind();
  void Init(game::City* c);
};

// A duration of the turns drop-down.
class UITradeTurnHelper : public engine::Component {
 public:
  int nbTurns = 0;
  engine::ui::Label* txtTurns = nullptr;
  engine::ui::Image* imgTurns = nullptr;

  static engine::GameObject* MakeTemplate(engine::Scene& scene);
  void Bind();
  void Init(int turn, engine::Color color);
};

class UITradeCitiesDropDown : public UIDropDownHelper {
 public:
  UITradeHelper* tradeHelper = nullptr;
  UITradeCityHelper* citySelected = nullptr;
  void ItemSelected(engine::GameObject* objSelected) override;
};

class UITradeTurnsDropDown : public UIDropDownHelper {
 public:
  UITradeHelper* tradeHelper = nullptr;
  UITradeTurnHelper* turnSelected = nullptr;
  void ItemSelected(engine::GameObject* objSelected) override;
};

class UITradeHelper : public engine::Component {
 public:
  engine::GameObject *lstResources = nullptr, *lstResources2 = nullptr;
  engine::GameObject *lstExchange1 = nullptr, *lstExchange2 = nullptr;
  UITradeCitiesDropDown* citiesDropDown = nullptr;
  UITradeTurnsDropDown* turnsDropDown = nullptr;
  const engine::GameObject* cityTemplate = nullptr;
  const engine::GameObject* itemTemplate = nullptr;
  const engine::GameObject* turnTemplate = nullptr;
  const engine::GameObject* exchangeTemplate = nullptr;
  game::Unit* fromUnit = nullptr;
  engine::ui::Label* txtUnitName = nullptr;
  engine::Color turnsColor{0.83f, 0.83f, 0.83f, 1};
  int maxItem = 2;
  int maxFood = 2, maxProd = 2, maxGold = 2, maxSearch = 2;
  int maxFood2 = 2, maxProd2 = 2, maxGold2 = 2, maxSearch2 = 2;
  std::shared_ptr<game::CommercialExchange> commFromNet;
  // The send and close buttons, which accept and refuse a received proposal.
  engine::ui::Button *btnSend = nullptr, *btnClose = nullptr;
  engine::ui::Label *txtLeftCity = nullptr, *txtRightCity = nullptr;

  static UITradeHelper* Create(engine::GameObject& canvas);

  void Init(game::Unit* unit, const std::vector<game::City*>& cities, const std::vector<int>& nbTurns);
  void InitTurns(const std::vector<int>& turns);
  void InitResources();
  void InitCities(const std::vector<game::City*>& cities);
  void LoadResources2(game::City* city);
  void InitFromNet(std::shared_ptr<game::CommercialExchange> comm);
  void InitFromTrade(const game::CommercialExchangeSide& side, bool onLeft);
  void AddToExchangeList(int num, TradeItemEnum itemType, game::ResourceTypeEnum landResType,
                         BaseResourceEnum baseResType, bool onLeft);
  void RestoreToUser(BaseResourceEnum baseRes, game::ResourceTypeEnum resType, TradeItemEnum tradeType,
                     bool onLeft);
  void ClearResources2();
  void ClearExchange1();
  void ClearExchange2();
  void ClearLists();
  std::shared_ptr<game::CommercialExchange> GenerateCommercialExchange() const;
  void SendProposition();
  void Close();

  bool IsOpen() const;
  // The trade unit's city.
  game::City* FromCity() const;
  std::vector<UITradeItemHelper*> offers(bool left) const;
  std::vector<UITradeExchangeItem*> exchange(bool left) const;

 private:
  void AddOffers(engine::GameObject& list, game::City* city, bool left, bool withSearch);
  int& MaxOf(BaseResourceEnum res, bool left);
  void Hide();
  void Captions();
};

// One trade route: its two cities, the turns left and what each city gives.
class UICommBoardHelper;

class UICommInfoHelper : public engine::Component {
 public:
  game::CommercialExchange* commExchange = nullptr;
  engine::ObjectRef<UICommBoardHelper> board;  // none on the city screen's rows
  engine::ui::Label *txtFrom = nullptr, *txtTo = nullptr, *txtFromCity = nullptr, *txtToCity = nullptr,
                    *txtTurns = nullptr, *txtNbTurns = nullptr;
  engine::ui::Label *txtGold = nullptr, *txtProduction = nullptr, *txtFood = nullptr, *txtSearch = nullptr;
  engine::ui::Label *txtGold2 = nullptr, *txtProduction2 = nullptr, *txtFood2 = nullptr,
                    *txtSearch2 = nullptr;
  // 1 to 4 the first city's map resources, 5 to 8 the second city's.
  std::array<engine::ui::Image*, 8> imgResource{};

  // The row template, hidden, under `holder` (the city screen makes its rows from one too).
  static engine::GameObject* MakeTemplate(engine::GameObject& holder);
  void Bind();
  void Init(game::CommercialExchange* comm);
  void UpdateInfo();
  void OnDestroy() override;
};

// The trade routes that touch the user's cities.
class UICommBoardHelper : public engine::Component {
 public:
  const engine::GameObject* panelComm = nullptr;
  engine::GameObject* gridComm = nullptr;

  static UICommBoardHelper* Create(engine::GameObject& canvas);
  void AddCommercial(game::CommercialExchange* comm);
  std::vector<UICommInfoHelper*> rows() const;
  // The board's row of each route it shows; a row that goes takes its entry.
  engine::ObjectTable<game::CommercialExchange, UICommInfoHelper> rowsByRoute;
};

// The map resources' pictures for the interface, under the data's icon names.
void RegisterResourceIcons();

}  // namespace tarnwick::shared::ui
