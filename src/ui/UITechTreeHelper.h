#pragma once
// The chart of every technology: a scrollable field of cards at their data positions, joined by
// lines to the technologies they lead to; known ones grey, the others green, the tapped one pulses.
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameRecords.h"
#include "scene/SmallAnimations.h"

namespace tarnwick::shared::ui {

namespace eui = engine::ui;

using vardo::AnimateColor;

class UITechPanelHelper : public engine::Component {
 public:
  eui::Label* txtTechName = nullptr;
  eui::Label *txtEarn1 = nullptr, *txtEarn2 = nullptr, *txtEarn3 = nullptr, *txtEarn4 = nullptr;
  eui::Image *imgEarn1 = nullptr, *imgEarn2 = nullptr, *imgEarn3 = nullptr, *imgEarn4 = nullptr;
  game::TechnologyTypeEnum techType = game::TechnologyTypeEnum::None;
  eui::Image* imgColor = nullptr;
  eui::Button* btnTech = nullptr;
  // Where the chart puts the card: x the column times 300, y minus the row times 250 (y up).
  glm::vec2 chartPosition{0};

  // Finds its widgets among the card's children (also in a copy of the template).
  void Bind();
  void InitFromTech(const game::TechnologyType& tech);
  // The unlock slots still there (those beyond the technology's unlocks are destroyed).
  int SlotCount() const;
};

class UITechTreeHelper : public engine::Component {
 public:
  static constexpr float kColumn = 300, kRow = 250, kCard = 200;
  inline static const engine::Color kKnown{0.42f, 0.42f, 0.45f, 1};
  inline static const engine::Color kUnknown{0.16f, 0.48f, 0.24f, 1};
  inline static const engine::Color kTappedBefore{0, 0, 0, 1};

  UITechPanelHelper* techPanelSelected = nullptr;
  AnimateColor* animateColor = nullptr;
  engine::GameObject* cardTemplate = nullptr;
  engine::GameObject* lineTemplate = nullptr;
  eui::ScrollView* scrollView = nullptr;
  eui::Widget* scrollViewContent = nullptr;
  engine::GameObject* lines = nullptr;  // under the cards
  std::vector<UITechPanelHelper*> panels;
  std::vector<eui::Line*> links;
  bool isInitialized = false;
  eui::Button* btnClose = nullptr;

  // Builds the chart's screen (hidden) under the canvas.
  static UITechTreeHelper* Create(engine::GameObject& canvas);

  void Show();
  void Init();
  void UpdateTree();
  void SelectTechPanel(UITechPanelHelper* panel);
  void Close();
  bool shown() const { return gameObject().activeSelf(); }
};

}  // namespace tarnwick::shared::ui
