#pragma once
// The spy panel: the cities of one player that the user sees, with the user's spies in each,
// their power and their mission, and buttons to place, remove and task them. Opened on the
// user's own cities it places spies at home, without the mission buttons.
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/SceneHandles.h"
#include "rules/Spy.h"

namespace tarnwick::shared::ui {

using game::SpyActionEnum;

class UISpyCityHelper : public engine::Component {
 public:
  engine::ui::Image* imgCity = nullptr;
  engine::ui::Label *txtNbSpies = nullptr, *txtCitySize = nullptr, *txtCityName = nullptr;
  engine::ui::Image* imgSpyLevel = nullptr;
  engine::ui::Label* txtAction = nullptr;
  engine::ui::Image* imgProgressBar = nullptr;
  SpyActionEnum action = SpyActionEnum::Nothing;
  game::City* city = nullptr;
  engine::ui::Label *lblNbSpies = nullptr, *txtRemoveSpy = nullptr, *txtAddSpy = nullptr,
                    *txtSabotage = nullptr, *txtStealTech = nullptr, *txtSpyLevel = nullptr;
  engine::ui::Button *btnSabotage = nullptr, *btnStealTech = nullptr;
  engine::ui::Button *btnAddSpy = nullptr, *btnRemoveSpy = nullptr;

  // The row template, hidden, under `holder`.
  static engine::GameObject* MakeTemplate(engine::GameObject& holder);

  // Finds the row's own widgets by name (a copy's fields still point at the template's).
  void Bind();
  void Init(game::City* city);
  void AddSpy();
  void RemoveSpy();
  void ConfirmAddSpy();
  void ConfirmRemoveSpy();
  void StealTech();
  void Sabotage();
  void SetCurrentAction();
  void Translate();
  void RefreshLevel();

 private:
  // The user's spies in the city when one more may join (a free spy, fewer than 8 there);
  // null otherwise, with the refusal shown when the city is full.
  std::vector<std::shared_ptr<game::Spy>>* RoomForASpy();
  void AskThen(const char* question, void (UISpyCityHelper::*confirm)());
  void SetMission(SpyActionEnum mission);
  void RefreshFreeSpies();
  void SendSpies();
};

class UISpyHelper : public engine::Component {
 public:
  static constexpr size_t kMaxSpiesPerCity = 8;

  engine::GameObject* lstCitiesObj = nullptr;
  const engine::GameObject* panelCityTemplate = nullptr;
  std::vector<UISpyCityHelper*> cities;
  engine::ui::Label* txtFreeSpies = nullptr;
  float scrollSpeed = 0.5f;
  float offset = 0;
  engine::ui::Rect progressRect{0, 0, 3, 1};
  game::Player* player = nullptr;

  // Builds the hidden panel under the canvas.
  static UISpyHelper* Create(engine::GameObject& canvas);

  void Show(game::Player* player);
  void Hide();
  void Init();
  void Clear();
  void Update() override;
  // The number of the user's spies placed nowhere, on the label.
  void RefreshFreeSpies();

 private:
  engine::ui::Label* txtTitle = nullptr;
};

}  // namespace tarnwick::shared::ui
