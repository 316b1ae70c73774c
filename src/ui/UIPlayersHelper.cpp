/*
 * Fills lists with one row per player: the players panel, whose rows lead to diplomacy and spying,
 * and the score tables used for the rankings and the end of the game. Each panel keeps one hidden
 * template row; adding a player copies it, then Bind finds the copy's own widgets by name before
 * anything is written to them. Rows hold plain player pointers, so they are checked with
 * IsLivePlayer before the player is read. Choosing a ranking creates no rows: it updates those
 * that AddHelper made earlier, then sorts and shows them.
 */
#include "ui/UIPlayersHelper.h"

#include <algorithm>
#include <cmath>

#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "ui/UINotificationHelper.h"
#include "ui/UISpyHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::Player;
using vardo::Global;
using vardo::Session;

namespace {

constexpr glm::vec2 kPlayersPanel{560, 520};
constexpr glm::vec2 kPlayerRow{520, 48};
constexpr glm::vec2 kScoreRow{520, 42};

// Relative luminance of a screen colour (sRGB), 0 for black to 1 for white.
float Luminance(const engine::Color& c) {
  // Undoes the sRGB curve for one channel, since the weights below apply to linear light. A
  // channel of 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

}  // namespace

// Turns a player's colour into a row background dark enough for light text, keeping the ratio
// between its channels. Pure blue passes at the first factor, 0.55. White takes seven more steps
// of 0.9 and ends as a grey of about 0.26. The result is opaque whatever alpha comes in.
engine::Color RowShade(const glm::vec4& c) {
  // Below this luminance white text stands out 9:1 and golden text 7:1.
  constexpr float kDarkEnough = 0.06f;
  float factor = 0.55f;
  engine::Color shade{c.r * factor, c.g * factor, c.b * factor, 1};
  // For channels up to 1 the luminance test ends the loop; the lower limit on the factor stops it
  // for brighter input as well.
  while (Luminance(shade) > kDarkEnough && factor > 0.05f) {
    factor *= 0.9f;
    shade = {c.r * factor, c.g * factor, c.b * factor, 1};
  }
  return shade;
}

// ---- Players list ----

void UIPlayerInfoHelper::Bind() {
  // The names must match those given to the template in UIPlayersHelper::Create. The player button
  // is the row object itself, while the others are children.
  const engine::GameObject& row = gameObject();
  txtPlayerName = eui::Find<eui::Label>(row, "txtPlayerName");
  txtPlayerDiplomacy = eui::Find<eui::Label>(row, "txtPlayerDiplomacy");
  btnPlayer = row.GetComponent<eui::Button>();
  btnSpy = eui::Find<eui::Button>(row, "btnSpy");
  imgBackground = eui::Find<eui::Image>(row, "imgBackground");
  // Clearing first keeps a second Bind from making one tap run Spy twice.
  btnSpy->onClick.RemoveAllListeners();
  btnSpy->onClick.AddListener([self = engine::ObjectRef<UIPlayerInfoHelper>(this)] {
    if (UIPlayerInfoHelper* r = self.get()) r->Spy();
  });
}

void UIPlayerInfoHelper::UpdateInfo() {
  if (!IsLivePlayer(player)) return;
  txtPlayerName->text = player->name;
  // The relation is read from the user's side, and without a user it is None, which is shown in
  // white.
  const game::DiplomacyTypeEnum state =
      Session().userPlayer ? Session().userPlayer->GetDiplomacy(player) : game::DiplomacyTypeEnum::None;
  txtPlayerDiplomacy->text = Tr(ToString(state));
  txtPlayerDiplomacy->color = state == game::DiplomacyTypeEnum::War    ? engine::Color{1, 0.45f, 0.4f, 1}
                              : state == game::DiplomacyTypeEnum::Ally ? engine::Color{0.5f, 1, 0.55f, 1}
                                                                       : engine::Color::white();
}

void UIPlayerInfoHelper::SelectPlayer() {
  if (IsLivePlayer(player)) WorldUi().ShowDiplomacy(Session().userPlayer, player);
}

void UIPlayerInfoHelper::Spy() {
  IWorldUi& world = WorldUi();
  // The players panel closes even if no spy window can be opened.
  world.HideUIPlayers();
  if (world.spyHelper && IsLivePlayer(player)) world.spyHelper->Show(player);
}

UIPlayersHelper* UIPlayersHelper::Create(engine::GameObject& canvas) {
  // Centred across a width of 1280: (1280 - 560) / 2 = 360.
  auto* root = Add<eui::Panel>(canvas, "PlayersPanel", {(1280 - kPlayersPanel.x) / 2, 90}, kPlayersPanel);
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UIPlayersHelper>();
  AddLabel(object, "txtTitle", {20, 14}, {300, 30}, 24, kTitleColor)->text = Tr("Players");
  AddButton(object, "btnClose", {kPlayersPanel.x - 120, 12}, {100, 32}, Tr("Close"))
      ->onClick.AddListener([self] { self->gameObject().SetActive(false); });
  // The list is 520 - 130 = 390 high and ends at 450, above the lower buttons, which start at 520
  // - 56 = 464.
  auto* view = Add<eui::ScrollView>(object, "Scroll", {20, 60}, {kPlayerRow.x, kPlayersPanel.y - 130});
  auto* grid = AddColumn(view->gameObject(), "gridPlayers", {0, 0}, kPlayerRow.x);
  view->content = &grid->gameObject();
  self->gridPlayers = &grid->gameObject();
  const float y = kPlayersPanel.y - 56;
  AddButton(object, "btnScore", {20, y}, {160, 38}, Tr("Rankings"))->onClick.AddListener([self] {
    self->ShowScoreWindow();
  });
  AddButton(object, "btnDiplomacyBoard", {200, y}, {160, 38}, Tr("Diplomacy Board"))
      ->onClick.AddListener([self] { self->ShowDiplomacyBoard(); });
  AddButton(object, "btnSpyProtection", {380, y}, {160, 38}, Tr("Spy Protection"))
      ->onClick.AddListener([self] { self->ShowSpyProtection(); });

  // The row template: the whole row opens the diplomacy, its small button the spies.
  auto* row = Add<eui::Button>(object, "playerInfoObject", {0, 0}, kPlayerRow);
  engine::GameObject& r = row->gameObject();
  // The background fills the row, so it is kept out of pointer hits and a tap reaches the row's
  // button.
  Add<eui::Image>(r, "imgBackground", {0, 0}, kPlayerRow)->raycastTarget = false;
  AddLabel(r, "txtPlayerName", {14, 12}, {230, 26}, 18);
  AddLabel(r, "txtPlayerDiplomacy", {250, 12}, {140, 26}, 17);
  AddButton(r, "btnSpy", {kPlayerRow.x - 110, 8}, {100, 32}, Tr("Spy"));
  r.AddComponent<UIPlayerInfoHelper>();
  // The template stays inactive; AddPlayerHelper switches each copy on.
  r.SetActive(false);
  self->playerInfoObject = &r;
  object.SetActive(false);
  return self;
}

// Each call adds a row without looking for an earlier one, so it is meant to be called once per
// player. The template must exist already, which Create sees to.
void UIPlayersHelper::AddPlayerHelper(Player* player) {
  if (!player) return;
  engine::GameObject* row = gameObject().scene().Instantiate(*playerInfoObject, &gridPlayers->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<UIPlayerInfoHelper>();
  // Bind has to come before UpdateInfo and the click listener, because both use the widgets it
  // looks up.
  helper->Bind();
  helper->player = player;
  helper->UpdateInfo();
  // Both objects are held by checked references, since Update can destroy the row while the panel
  // lives on.
  helper->btnPlayer->onClick.AddListener(
      [self = engine::ObjectRef<UIPlayersHelper>(this), r = engine::ObjectRef<UIPlayerInfoHelper>(helper)] {
        IWorldUi& world = WorldUi();
        world.HideUIPlayers();
        if (UIPlayerInfoHelper* h = r.get()) h->SelectPlayer();
      });
  helper->imgBackground->color = RowShade(player->color);
}

void UIPlayersHelper::RemovePlayer(Player* player) {
  // The rows come as a separate list, so destroying one inside the loop is allowed. Only the
  // pointer is compared, so the player need not be in the session any more.
  for (UIPlayerInfoHelper* row : rows())
    if (row->player == player) gameObject().scene().DestroyImmediate(&row->gameObject());
}

std::vector<UIPlayerInfoHelper*> UIPlayersHelper::rows() const {
  return RowsOf<UIPlayerInfoHelper>(gridPlayers);
}

namespace {

// A list's rows are its table of them: a row destroyed is found no more, and the rows of
// players gone from the game are destroyed before their records can be freed.
template <typename Row>
Row* RowOfPlayer(const std::vector<Row*>& rows, const Player* player) {
  // Score rows can have a null player, so a search for null would otherwise return one of those.
  if (!player) return nullptr;
  for (Row* row : rows)
    if (row->player == player) return row;
  return nullptr;
}

}  // namespace

UIPlayerInfoHelper* UIPlayersHelper::RowOf(const Player* player) const { return RowOfPlayer(rows(), player); }

// This keeps the rows' pointers from outliving their players for long. IsLivePlayer only compares
// addresses, so the check itself does not read a player that is gone.
void UIPlayersHelper::Update() {
  // A player gone from the game loses its row.
  for (UIPlayerInfoHelper* row : rows())
    if (!IsLivePlayer(row->player)) gameObject().scene().DestroyImmediate(&row->gameObject());
}

void UIPlayersHelper::ShowScoreWindow() {
  IWorldUi& world = WorldUi();
  world.HideUIPlayers();
  // The window opens on the city size ranking; its own buttons switch to the others.
  if (world.uiScoreHelper) world.uiScoreHelper->ShowBiggestScore();
}

void UIPlayersHelper::ShowDiplomacyBoard() {
  IWorldUi& world = WorldUi();
  world.HideUIPlayers();
  world.ShowDiplomacyBoard();
}

void UIPlayersHelper::ShowSpyProtection() {
  IWorldUi& world = WorldUi();
  world.HideUIPlayers();
  // The same window that a row's spy button opens for another player, here opened for the user's
  // own.
  if (world.spyHelper && Session().userPlayer) world.spyHelper->Show(Session().userPlayer);
}

// ---- Rankings and the final table ----

void CivilizationScoreHelper::Bind() {
  const engine::GameObject& row = gameObject();
  txtLeaderName = eui::Find<eui::Label>(row, "txtLeaderName");
  txtMessage = eui::Find<eui::Label>(row, "txtMessage");
  // Here the background is the row object itself, not a child as in the players list.
  imgBackground = row.GetComponent<eui::Image>();
}

// With a null player the template's name and colour stay in place until ShowUnknown sets them; the
// message and value are stored either way.
void CivilizationScoreHelper::Init(Player* p, const std::string& message, int v) {
  player = p;
  value = v;
  if (p) txtLeaderName->text = p->name;
  txtMessage->text = message;
  if (p) imgBackground->color = RowShade(p->color);
}

// Changes only the name and colour. The row keeps its value, so it is still sorted among the
// others.
void CivilizationScoreHelper::ShowUnknown(const std::string& name, const glm::vec4& colour) {
  txtLeaderName->text = name;
  imgBackground->color = RowShade(colour);
}

void CivilizationScoreHelper::UpdateInfo(const std::string& message, int v) {
  txtMessage->text = message;
  // The number is kept beside its text because SortAndShow orders rows by value, not by the label.
  value = v;
}

// Makes the widgets only. A Create method then adds its own component to the returned object and
// calls Bind, which finds these widgets again by the names used here.
engine::GameObject* UIScoreTable::Build(engine::GameObject& canvas, const char* name, glm::vec2 size) {
  auto* root = Add<eui::Panel>(canvas, name, {(1280 - size.x) / 2, 80}, size);
  engine::GameObject& object = root->gameObject();
  AddLabel(object, "txtTitle", {20, 14}, {size.x - 160, 32}, 24, kTitleColor);
  auto* view = Add<eui::ScrollView>(object, "Scroll", {20, 64}, {kScoreRow.x, size.y - 140});
  view->content = &AddColumn(view->gameObject(), "gridCivilization", {0, 0}, kScoreRow.x)->gameObject();
  auto* row = Add<eui::Image>(object, "scoreRow", {0, 0}, kScoreRow);
  AddLabel(row->gameObject(), "txtLeaderName", {14, 9}, {330, 26}, 18);
  AddLabel(row->gameObject(), "txtMessage", {360, 9}, {146, 26}, 18, kTitleColor);
  row->gameObject().AddComponent<CivilizationScoreHelper>();
  row->gameObject().SetActive(false);
  return &object;
}

void UIScoreTable::Bind(engine::GameObject& panel) {
  gridCivilization = &eui::Find<eui::Widget>(panel, "gridCivilization")->gameObject();
  rowTemplate = &eui::Find<eui::Image>(panel, "scoreRow")->gameObject();
  txtTitle = eui::Find<eui::Label>(panel, "txtTitle");
  // The panel starts hidden, and SortAndShow brings it up.
  panel.SetActive(false);
}

// The player may be null for a row that stands for no known player; the returned row can then be
// named through ShowUnknown.
CivilizationScoreHelper* UIScoreTable::AddHelper(Player* p, const std::string& message, int v) {
  engine::GameObject* row = gameObject().scene().Instantiate(*rowTemplate, &gridCivilization->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<CivilizationScoreHelper>();
  helper->Bind();
  helper->Init(p, message, v);
  return helper;
}

std::vector<CivilizationScoreHelper*> UIScoreTable::rows() const {
  return RowsOf<CivilizationScoreHelper>(gridCivilization);
}

CivilizationScoreHelper* UIScoreTable::RowOf(const Player* player) const { return RowOfPlayer(rows(), player); }

void UIScoreTable::RemovePlayer(Player* player) {
  for (CivilizationScoreHelper* row : rows())
    if (row->player == player) gameObject().scene().DestroyImmediate(&row->gameObject());
}

// Drops rows of players who are gone, refreshes the user's name, and then orders the rest from the
// highest value down. Rows with a null player are kept.
void UIScoreTable::SortAndShow(const std::string& title) {
  std::vector<CivilizationScoreHelper*> sorted;
  for (CivilizationScoreHelper* row : rows()) {
    // A row of a player gone from the game is never shown stale.
    if (row->player && !IsLivePlayer(row->player)) {
      // The destroyed row must not reach the sorted list, which is followed by pointer below.
      gameObject().scene().DestroyImmediate(&row->gameObject());
      continue;
    }
    // The user's row was made before the user gave a name.
    if (row->player && row->player == Session().userPlayer) row->txtLeaderName->text = row->player->name;
    sorted.push_back(row);
  }
  // Values 4, 9 and 7 are shown as 9, 7, 4. std::sort is not stable, so rows with equal values may
  // come in either order.
  std::sort(
      sorted.begin(), sorted.end(),
      [](const CivilizationScoreHelper* a, const CivilizationScoreHelper* b) { return a->value > b->value; });
  // The place among the siblings is the display order, so no row has to be rebuilt.
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i]->transform().SetSiblingIndex(static_cast<int>(i));
  txtTitle->text = title;
  gameObject().SetActive(true);
}

UIScoreHelper* UIScoreHelper::Create(engine::GameObject& canvas) {
  engine::GameObject* panel = Build(canvas, "ScorePanel", {560, 560});
  auto* self = panel->AddComponent<UIScoreHelper>();
  AddButton(*panel, "btnClose", {560 - 120, 12}, {100, 32}, Tr("Close"))->onClick.AddListener([self] {
    self->gameObject().SetActive(false);
  });
  const float y = 560 - 62;
  // Each key serves as part of the button's name and as the key of its caption; the method pointer
  // beside it is what the tap calls.
  const std::pair<const char*, void (UIScoreHelper::*)()> measures[] = {
      {"Biggest", &UIScoreHelper::ShowBiggestScore},
      {"Most Powerful", &UIScoreHelper::ShowPowerScore},
      {"Wider", &UIScoreHelper::ShowWiderScore},
      {"Most Intelligent", &UIScoreHelper::ShowMostIntelligentScore}};
  float x = 20;
  for (auto [key, show] : measures) {
    AddButton(*panel, std::string("btn") + key, {x, y}, {124, 40}, Tr(key))
        ->onClick.AddListener([self, show] { (self->*show)(); });
    // A button is 124 wide, so a step of 131 leaves a gap of 7. The four start at 20, 151, 282 and
    // 413, and the last ends at 537, inside the panel's 560.
    x += 131;
  }
  // Needs the widgets from Build and hides the finished panel.
  self->Bind(*panel);
  return self;
}

template <typename Measure>
void UIScoreHelper::ShowScore(const char* titleKey, Measure measure) {
  // Barbarians are passed over, and a player without a row is left out of the table, because no
  // row is made here.
  for (const auto& p : Session().players) {
    if (!p || p->control == game::PlayerControlEnum::Barbarian) continue;
    const int v = measure(*p);
    if (CivilizationScoreHelper* row = RowOf(p.get())) row->UpdateInfo(std::to_string(v), v);
  }
  SortAndShow(Tr(titleKey));
}

// Adds up the sizes of a player's cities: cities of size 3 and 5 score 8.
void UIScoreHelper::ShowBiggestScore() {
  ShowScore("Biggest", [](const Player& p) {
    int sum = 0;
    for (const auto& c : p.cities) sum += c->size;
    return sum;
  });
}

void UIScoreHelper::ShowPowerScore() {
  ShowScore("Most Powerful", [](const Player& p) { return p.GetArmyPower(); });
}

void UIScoreHelper::ShowWiderScore() {
  ShowScore("Wider", [](const Player& p) {
    int sum = 0;
    // Counts the terrains owned by each city, so a few cities with much land can rank above many
    // small ones.
    for (const auto& c : p.cities) sum += static_cast<int>(c->ownedTerrains.size());
    return sum;
  });
}

void UIScoreHelper::ShowMostIntelligentScore() {
  ShowScore("Most Intelligent", [](const Player& p) { return p.GetDiscoveryPoints(); });
}

UIEndGameHelper* UIEndGameHelper::Create(engine::GameObject& canvas) {
  engine::GameObject* panel = Build(canvas, "EndGamePanel", {560, 560});
  auto* self = panel->AddComponent<UIEndGameHelper>();
  // The single button is centred at (560 - 240) / 2 = 160.
  AddButton(*panel, "btnClose", {(560 - 240) / 2, 560 - 62}, {240, 44}, Tr("Quit Game"))
      ->onClick.AddListener([self] { self->Close(); });
  self->Bind(*panel);
  return self;
}

// Closing this table does not lead back to the map; it asks the world to quit the game.
void UIEndGameHelper::Close() { WorldUi().QuitGame(); }

}  // namespace tarnwick::shared::ui
