/*
 * Builds the world screen's bar and end-of-turn button and keeps them in step with the game.
 * Create wires the controls to the methods below; Update then rewrites the texts from the
 * session's user player and decides from the game state what is visible. The panel methods reach
 * their targets through pointers and callbacks that may be unset, and some refuse while a turn is
 * ending. Settings and the input box also change Session().gameState, which Update reads, so
 * opening one takes the bar away at the next Update.
 */
#include "ui/WorldHud.h"

#include <cmath>
#include <memory>

#include "model/GameRecords.h"
#include "model/HexWorld.h"
#include "rules/Player.h"
#include "scene/WorldUiScene.h"
#include "turn/LocalTurn.h"
#include "turn/TurnQueues.h"
#include "ui/SoundManager.h"
#include "ui/UiBuild.h"
#include "ui/WorldInterface.h"

namespace tarnwick::shared::ui {

using namespace build;
using vardo::Global;
using vardo::Session;

namespace {

// A round token for the bar: a disc with a darker rim and a lighter highlight.
std::shared_ptr<engine::Texture2D> Token(engine::Color face, int size = 32) {
  auto texture = std::make_shared<engine::Texture2D>(size, size);
  // The centre falls between pixels for an even size: 32 gives 15.5, so columns 0 and 31 are
  // equally far from it. The size must be above 1, because c is a divisor below.
  const float c = (static_cast<float>(size) - 1) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
      const float r = std::sqrt(dx * dx + dy * dy) / c;
      engine::Color color = face;
      // r is the distance as a share of the radius, so at size 32 the rim starts about 12 pixels
      // from the centre (0.78 * 15.5).
      if (r > 0.78f) color = {face.r * 0.6f, face.g * 0.6f, face.b * 0.6f, 1};
      // The highlight fills one quadrant of the inner disc. Each channel is capped at 1: a red of
      // 0.95 would otherwise become 1.2.
      if (r < 0.35f && dx < 0 && dy > 0)
        color = {std::min(1.0f, face.r + 0.25f), std::min(1.0f, face.g + 0.25f),
                 std::min(1.0f, face.b + 0.25f), 1};
      // Alpha is set last and replaces the face's own. A corner pixel has r of about 1.41 and
      // turns transparent, which makes the square texture look round.
      color.a = r <= 1.0f ? 1.0f : 0.0f;
      texture->SetPixel(x, y, color);
    }
  texture->Apply();
  return texture;
}

eui::Image* AddToken(engine::GameObject& parent, std::string name, glm::vec2 at, engine::Color face) {
  auto* image = Add<eui::Image>(parent, std::move(name), at, {24, 24});
  image->texture = Token(face);
  // The token takes no raycasts, so it does not stand between the pointer and a button it lies on,
  // as imgSearch does on btnSearch.
  image->raycastTarget = false;
  return image;
}

}  // namespace

std::string WorldHud::GoldText(int gold, int goldPerTurn) {
  // A negative number brings its own minus sign, so a sign is added only from zero up: 0 gives
  // "(+0)" and -3 gives "(-3)".
  return std::to_string(gold) + (goldPerTurn >= 0 ? " (+" : " (") + std::to_string(goldPerTurn) + ")";
}

std::string WorldHud::SearchText(game::Player& player) {
  const auto& search = player.currentSearch;
  // No research may be a null pointer or the None entry; UpdateResources turns the empty result
  // into the "Research ..." prompt.
  if (!search || search->type == game::TechnologyTypeEnum::None) return {};
  // No research per turn (no city yet) has no count of turns.
  if (player.searchPointPerTurn <= 0) return Tr(search->name) + " (~)";
  const int turns = hex::HexWorld::GetNumTurnsToSearchTechnology(&player, search.get());
  return Tr(search->name) + " (" + std::to_string(turns) + ")";
}

std::string WorldHud::TurnText(int turn) { return Tr("TURN") + " : " + std::to_string(turn); }

// The display keeps plain pointers to the world and the panels, and the button listeners use them
// later, so both must outlive it.
WorldHud* WorldHud::Create(engine::GameObject& canvas, vardo::HexWorld& world, WorldInterface& panels) {
  // A bar along the top left, clear of the notification strip on the right.
  // The display's own object stays active; its bar and button step aside for covering screens.
  auto* root = Add<eui::Widget>(canvas, "Hud", {0, 0}, {0, 0});
  root->raycastTarget = false;
  auto* self = root->gameObject().AddComponent<WorldHud>();
  auto* bar = Add<eui::Panel>(root->gameObject(), "ResourceBar", {8, 6}, {820, 42});
  engine::GameObject& object = bar->gameObject();
  self->bar = bar;
  self->world_ = &world;
  self->game_ = &vardo::WorldUiOf(world);
  self->panels_ = &panels;
  AddFace(object, bar->size)->color = kPanelColor;
  AddToken(object, "imgGold", {10, 9}, {0.95f, 0.78f, 0.25f, 1});
  self->txtGold = AddLabel(object, "txtGold", {40, 6}, {150, 30}, 20, kTitleColor);
  self->btnSearch = AddButton(object, "btnSearch", {196, 4}, {330, 34});
  AddToken(self->btnSearch->gameObject(), "imgSearch", {6, 5}, {0.35f, 0.65f, 0.95f, 1});
  self->txtSearch = Caption(*self->btnSearch);
  self->txtSearch->anchoredPosition = {36, 0};
  self->txtSearch->size = {290, 34};
  self->txtSearch->fontSize = 18;
  self->btnSearch->onClick.AddListener([self] { self->OpenTechnologyUI(); });
  self->txtTurn = AddLabel(object, "txtTurn", {536, 6}, {120, 30}, 20);
  self->btnResources = AddButton(object, "btnResources", {660, 4}, {74, 34}, Tr("Resources"));
  Caption(*self->btnResources)->fontSize = 14;
  self->btnResources->onClick.AddListener([self] { self->SwitchUIResources(); });
  self->btnScore = AddButton(object, "btnScore", {738, 4}, {74, 34}, Tr("Score"));
  self->btnScore->onClick.AddListener([self] { self->ShowScoreBoard(Tr("Score")); });

  // Bottom right, where the thumb of a right hand rests.
  self->btnEndTurn = AddButton(root->gameObject(), "btnEndTurn", {1080, 650}, {180, 50}, Tr("EndOfTurn"));
  Caption(*self->btnEndTurn)->fontSize = 20;
  // The commercial panel closes only when DoEndOfTurn returns true; after a refusal it stays as it
  // was.
  self->btnEndTurn->onClick.AddListener([self] {
    if (self->world_ && game::DoEndOfTurn(*self->world_)) self->HideUICommBoard();
  });
  // Every control of the bar clicks.
  for (eui::Button* button : {self->btnSearch, self->btnResources, self->btnScore, self->btnEndTurn})
    button->onClick.AddListener([] {
      // This is a second listener beside the button's own, so the click sounds even when the
      // action is refused, such as opening the technology panel while a turn is ending.
      if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    });
  // Fills the texts at once instead of leaving them for the first Update.
  self->UpdateResources();
  return self;
}

bool WorldHud::EndingTurn() const { return game_ && game_->EndingTurn(); }

void WorldHud::UpdateResources() {
  game::Player* user = Session().userPlayer;
  // Written before the user check, so the turn number follows the session even when there is no
  // user player.
  if (txtTurn) txtTurn->text = TurnText(Session().turnNumber);
  if (!user) return;
  if (txtGold) txtGold->text = GoldText(user->gold, user->goldPerTurn);
  if (txtSearch) {
    const std::string search = SearchText(*user);
    txtSearch->text = search.empty() ? Tr("Research") + " ..." : search;
  }
}

void WorldHud::ShowWaitingMessage(const std::string& message) {
  isWaitingOn = true;
  if (!panels_ || !panels_->waitingHelper) return;
  panels_->waitingHelper->SetText(message);
  panels_->waitingHelper->gameObject().SetActive(true);
}

void WorldHud::HideWaitingMessage() {
  if (panels_ && panels_->waitingHelper) panels_->waitingHelper->gameObject().SetActive(false);
  isWaitingOn = false;
}

void WorldHud::SwitchUICommercial() {
  if (EndingTurn() || !commercialObject || !panels_) return;
  // The three lists are hidden on each switch, whether the commercial panel is about to open or
  // close, so none of them is left beside it.
  panels_->HideUICities();
  panels_->HideUIPlayers();
  panels_->HideUITroops();
  commercialObject->SetActive(!commercialObject->activeSelf());
}

void WorldHud::HideUICommBoard() {
  if (commercialObject) commercialObject->SetActive(false);
}

void WorldHud::SwitchMiniMap() {
  // The object is only tested for presence; the callback does the toggling.
  if (miniMapObject && miniMapShowHide) miniMapShowHide();
}

void WorldHud::SwitchNotificationWindow() {
  if (EndingTurn() || !panels_ || !panels_->notificationHelper) return;
  engine::GameObject& window = panels_->notificationHelper->gameObject();
  window.SetActive(!window.activeSelf());
}

void WorldHud::ShowNotificationWindow() {
  if (panels_ && panels_->notificationHelper) panels_->notificationHelper->gameObject().SetActive(true);
}

void WorldHud::HideNotificationWindow() {
  if (panels_ && panels_->notificationHelper) panels_->notificationHelper->gameObject().SetActive(false);
}

void WorldHud::ClearNotificationWindow() {
  if (panels_ && panels_->notificationHelper) panels_->notificationHelper->ClearList();
}

void WorldHud::ShowScoreBoard(const std::string& title) {
  if (panels_ && panels_->uiScoreHelper) panels_->uiScoreHelper->SortAndShow(title);
}

void WorldHud::ShowUISettings() {
  if (uiSettingsObject) uiSettingsObject->SetActive(true);
  if (settingsInit) settingsInit();
  oldGameState = Session().gameState;
  Session().gameState = GameStateEnum::Settings;
}

void WorldHud::CloseUISettings() {
  if (uiSettingsObject) uiSettingsObject->SetActive(false);
  // Needs an earlier ShowUISettings: without one, oldGameState is still Nothing and that is what
  // the session would get.
  Session().gameState = oldGameState;
}

void WorldHud::OpenTechnologyUI() {
  if (EndingTurn()) return;
  // The panel is filled before it is made active, so it does not appear with its earlier content.
  if (technologyInit) technologyInit();
  if (technologyUIObject) technologyUIObject->SetActive(true);
  // The flag is set before the advisor is called, so opening the panel again does not repeat the
  // event.
  if (!firstTimeChooseTech) {
    firstTimeChooseTech = true;
    if (world_) game::ShowAdvisorEvent(*world_, game::AdvisorTypeEnum::Scientist, "FirstTechToChoose", false);
  }
}

void WorldHud::CloseTechnologyUI() {
  if (technologyUIObject) technologyUIObject->SetActive(false);
}

void WorldHud::ShowUIResources() {
  if (game_) game_->ShowUIResources();
}

void WorldHud::HideUIResources() {
  if (game_) game_->HideUIResources();
}

void WorldHud::SwitchUIResources() {
  // The shown state is asked of the game side, not kept here, so the switch stays right when
  // something else shows or hides the icons.
  if (game_ && game_->UIResourcesShown())
    HideUIResources();
  else
    ShowUIResources();
}

void WorldHud::ShowMessageBox(const std::string& message, float timeToDisplay) {
  if (!panels_ || !panels_->messageBoxHelper) return;
  panels_->messageBoxHelper->SetMessage(message, timeToDisplay, false, {});
  panels_->messageBoxHelper->gameObject().SetActive(true);
}

void WorldHud::ShowInputBox(const std::string& message, bool withInputField,
                            UIInputBoxHelper::InputBoxTypeEnum type, const std::string& placeHolder,
                            const std::string& inputFieldDefault) {
  // Without a box the game state must stay untouched, or it would become InputBox with nothing on
  // the screen to answer.
  if (!panels_ || !panels_->inputBoxHelper) return;
  // Show records the state to give back; the box is the state from now on.
  panels_->inputBoxHelper->Show(message, withInputField, type, placeHolder, Session().gameState,
                                inputFieldDefault, {}, {}, {}, {});
  Session().gameState = GameStateEnum::InputBox;
}

void WorldHud::Update() {
  // The texts are rewritten on each update, so code that changes gold, research or the turn need
  // not notify the bar.
  UpdateResources();
  const bool playing = game_ && game_->Initialized() && Session().userPlayer;
  // Screens over the map (a city, a treaty, the settings) have the places of the bar and button.
  const GameStateEnum state = Session().gameState;
  const bool onMap =
      state == GameStateEnum::World || state == GameStateEnum::UnitSelected || state == GameStateEnum::Battle;
  // Update belongs to the root object, not to the bar, so hiding the bar does not stop it from
  // being shown again.
  if (bar) bar->SetActive(onMap);
  if (btnEndTurn) {
    btnEndTurn->SetActive(playing && onMap);
    // A refused end of turn leaves the button visible but not pressable. The world can be
    // dereferenced because playing requires game_, which Create sets together with world_.
    btnEndTurn->interactable = playing && !game::EndOfTurnRefused(*world_);
  }
}

}  // namespace tarnwick::shared::ui
