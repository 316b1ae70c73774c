#pragma once
// The diplomacy panels: the proposition panel, where the user moves what two players could give
// into a proposition and sends it (or answers one made to him), and the board of the relations
// between every pair of players as the user knows them.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::ui {

enum class DiplomacyItemType {
  None,
  Gold,
  Technology,
  Treaty,
  Resource,
  Unit,
  City,
  OpenBorders,
  DeclareWarOnOther
};

// What an offer stands for: the gold amount, a technology, a relation, a resource, a unit, a
// city, nothing (open borders) or the players war may be declared on.
using DiplomacyItemValue =
    std::variant<std::monostate, int, game::TechnologyTypeEnum, game::DiplomacyTypeEnum,
                 game::ResourceTypeEnum, game::Unit*, game::City*, std::vector<game::Player*>>;

class UIDiplomacyHelper;

// One offer: something a side's player could give or promise.
class DiplomacyItemHelper : public engine::Component {
 public:
  std::string itemName;
  game::Player* player = nullptr;
  DiplomacyItemType itemType = DiplomacyItemType::None;
  DiplomacyItemValue obj;
  UIDiplomacyHelper* helper = nullptr;
  engine::ui::Label* txtItemName = nullptr;
  engine::ui::InputField* txtInputValue = nullptr;
  engine::ui::Button* btnAdd = nullptr;
  engine::ui::Dropdown* dropDownCivilization = nullptr;

  // The row template, hidden, under `holder`.
  static engine::GameObject* MakeTemplate(engine::GameObject& holder);
  // Finds the row's own widgets (a copy's fields still point at the template's).
  void Bind();

  void InitForGold(game::Player* p, UIDiplomacyHelper* h);
  void InitForTechnology(game::Player* p, UIDiplomacyHelper* h, game::TechnologyTypeEnum tech);
  void InitForTreaty(game::Player* p, UIDiplomacyHelper* h, game::DiplomacyTypeEnum dipl);
  void InitForResource(game::Player* p, UIDiplomacyHelper* h, game::ResourceTypeEnum res);
  void InitForUnit(game::Player* p, UIDiplomacyHelper* h, game::Unit* unit);
  void InitForCity(game::Player* p, UIDiplomacyHelper* h, game::City* city);
  void InitForOpenBorders(game::Player* p, UIDiplomacyHelper* h);
  void InitForDeclareWarOnOther(game::Player* p, UIDiplomacyHelper* h,
                                const std::vector<game::Player*>& players);
  // The gold input's handler: the amount typed, 0 when empty or not a number.
  void InputValueChanged(const std::string& value);

  // The candidates of a declare-war offer (empty for any other kind).
  const std::vector<game::Player*>& candidates() const;

 private:
  void Set(game::Player* p, UIDiplomacyHelper* h, DiplomacyItemType type, std::string name,
           DiplomacyItemValue value);
};

// One line of the proposition.
class ExchangeItemHelper : public engine::Component {
 public:
  game::Player* player = nullptr;
  DiplomacyItemType itemType = DiplomacyItemType::None;
  DiplomacyItemValue obj;
  game::Player* targetPlayer = nullptr;
  engine::ui::Label* itemName = nullptr;
  engine::ui::Button* btnDel = nullptr;

  static engine::GameObject* MakeTemplate(engine::GameObject& holder);
  void Bind();
  // From an offer row moved into the proposition.
  void Init(const DiplomacyItemHelper& item);
  // A fixed row of a received proposition.
  void Init(game::Player* p, DiplomacyItemType type, DiplomacyItemValue value, const std::string& name,
            game::Player* target);
};

class UIDiplomacyHelper : public engine::Component {
 public:
  game::Player* player1 = nullptr;
  game::Player* player2 = nullptr;
  engine::GameObject* lstItems1 = nullptr;
  engine::GameObject* lstItems2 = nullptr;
  engine::GameObject* lstExchangeItems1 = nullptr;
  engine::GameObject* lstExchangeItems2 = nullptr;
  const engine::GameObject* diplomacyItem = nullptr;
  const engine::GameObject* exchangeItem = nullptr;
  engine::ui::Label *txtUserName1 = nullptr, *txtUserName1Shadow = nullptr;
  engine::ui::Label *txtUserName2 = nullptr, *txtUserName2Shadow = nullptr;
  engine::ui::Image *imgBackgroundUser1 = nullptr, *imgBackgroundUser2 = nullptr;
  bool listsAreLocked = false;
  // The send and cancel buttons, which accept and refuse a received proposition.
  engine::ui::Button *btnSend = nullptr, *btnCancel = nullptr;

  // Builds the hidden panel under the canvas.
  static UIDiplomacyHelper* Create(engine::GameObject& canvas);

  void Init(game::Player* p1, game::Player* p2);
  void Init(game::PlayersDiplomacyProposition& prop);
  void InitLists();
  void InitPlayer1();
  void InitPlayer2();
  void AddAllyForPlayer1();
  void AddWarForPlayer1();
  void AddPeaceForPlayer1();
  void AddItem(DiplomacyItemHelper* item);
  void AddItem(game::Player* player, DiplomacyItemType itemType, DiplomacyItemValue obj,
               const std::string& name, game::Player* targetPlayer);
  void RemoveItem(ExchangeItemHelper* item);
  void ClearLists();
  std::shared_ptr<game::PlayersDiplomacyProposition> GenerateDiplomacyProposition() const;
  void SendProposition();
  void RefuseProposition();

  void Show();
  void Hide();
  bool IsOpen() const;
  // Open on another player's proposition to the user, which only his answer closes.
  bool AwaitsUsersAnswer() const;

  std::vector<DiplomacyItemHelper*> offers(int side) const;
  std::vector<ExchangeItemHelper*> proposition(int side) const;

 private:
  DiplomacyItemHelper* NewOffer(int side);
  void AddTreatyOffers();
  void AddWarOffer(game::Player* self, game::Player* other, int side);
  void Close();
  void Layout();
};

class UIDiplomacyCellHelper : public engine::Component {
 public:
  engine::ui::Image* imgBackground = nullptr;
  engine::ui::Image* imgIcon = nullptr;
  engine::ui::Label* txtCell = nullptr;
  game::Player* player1 = nullptr;
  game::Player* player2 = nullptr;
  void Bind();
};

class UIDiplomacyBoardHelper : public engine::Component {
 public:
  engine::GameObject* grid = nullptr;
  const engine::GameObject* cellTemplate = nullptr;
  std::string imgNone, imgFriend, imgUnknown, imgAlly, imgWar;
  std::vector<UIDiplomacyCellHelper*> cells;

  static UIDiplomacyBoardHelper* Create(engine::GameObject& canvas);

  void Show();
  void Init();
  void Refresh();
  void ClearGrid();
  void Hide();

  // The icon of a relation.
  const std::string& Icon(game::DiplomacyTypeEnum relation) const;

 private:
  UIDiplomacyCellHelper* AddCell();
  void HeaderCell(UIDiplomacyCellHelper* cell, game::Player* p);
};

// The pictures of the relations, made in code, under the board's icon names.
void RegisterDiplomacyIcons();

}  // namespace tarnwick::shared::ui
