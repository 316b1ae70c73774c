#pragma once
// The players the user has met, with the state of diplomacy toward each; the rankings of every
// civilization by size, army, territory or knowledge; and the final table of the game.
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::ui {

// The ground of a player's row: the player's colour, dark enough that the row's white and
// golden texts stay readable on it whatever that colour is.
engine::Color RowShade(const glm::vec4& colour);

class UIPlayerInfoHelper : public engine::Component {
 public:
  game::Player* player = nullptr;
  engine::ui::Label* txtPlayerName = nullptr;
  engine::ui::Label* txtPlayerDiplomacy = nullptr;
  engine::ui::Button* btnPlayer = nullptr;
  engine::ui::Button* btnSpy = nullptr;
  engine::ui::Image* imgBackground = nullptr;

  void Bind();
  void UpdateInfo();
  void SelectPlayer();
  void Spy();
};

class UIPlayersHelper : public engine::Component {
 public:
  const engine::GameObject* playerInfoObject = nullptr;
  engine::GameObject* gridPlayers = nullptr;

  static UIPlayersHelper* Create(engine::GameObject& canvas);

  void AddPlayerHelper(game::Player* player);
  // Takes the row of a player that leaves the game.
  void RemovePlayer(game::Player* player);
  void ShowScoreWindow();
  void ShowDiplomacyBoard();
  void ShowSpyProtection();
  std::vector<UIPlayerInfoHelper*> rows() const;
  // The player's row, while the list has one.
  UIPlayerInfoHelper* RowOf(const game::Player* player) const;
  void Update() override;
};

class CivilizationScoreHelper : public engine::Component {
 public:
  game::Player* player = nullptr;
  engine::ui::Label* txtLeaderName = nullptr;
  engine::ui::Label* txtMessage = nullptr;
  engine::ui::Image* imgBackground = nullptr;
  int value = 0;

  void Bind();
  void Init(game::Player* p, const std::string& message, int value);
  void UpdateInfo(const std::string& message, int value);
  // The row of a player the user has not met: a name that tells nothing and a neutral colour.
  void ShowUnknown(const std::string& name, const glm::vec4& colour);
};

// The rankings window and the end-of-game table share their rows and their ordering.
class UIScoreTable : public engine::Component {
 public:
  engine::GameObject* gridCivilization = nullptr;
  const engine::GameObject* rowTemplate = nullptr;
  engine::ui::Label* txtTitle = nullptr;

  CivilizationScoreHelper* AddHelper(game::Player* p, const std::string& message, int value);
  // Rows by value, highest first; the title; the panel shown.
  void SortAndShow(const std::string& title);
  void RemovePlayer(game::Player* player);
  // The rows in their order on screen.
  std::vector<CivilizationScoreHelper*> rows() const;
  // The player's row in this table, while it has one.
  CivilizationScoreHelper* RowOf(const game::Player* player) const;

 protected:
  static engine::GameObject* Build(engine::GameObject& canvas, const char* name, glm::vec2 size);
  void Bind(engine::GameObject& panel);
};

class UIScoreHelper : public UIScoreTable {
 public:
  static UIScoreHelper* Create(engine::GameObject& canvas);
  void ShowBiggestScore();
  void ShowPowerScore();
  void ShowWiderScore();
  void ShowMostIntelligentScore();

 private:
  template <typename Measure>
  void ShowScore(const char* titleKey, Measure measure);
};

class UIEndGameHelper : public UIScoreTable {
 public:
  static UIEndGameHelper* Create(engine::GameObject& canvas);
  // Leaves the game for the main menu.
  void Close();
};

}  // namespace tarnwick::shared::ui
