// The world screen's head-up display: the resource bar's texts, the switches of the panels and
// the game states they set, the waiting message, the end-of-turn button, and the hex tooltip
// with its yields, kept on screen.
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "WorldScreen.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "ui/SceneWorldUi.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::hex::BiomeEnum;
using shared::hex::HexVisibility;
using shared::ui::HexTooltipHelper;
using shared::ui::WorldHud;
namespace build = shared::ui::build;

namespace {

// The world screen's interface, recording the advisor events it asks for.
struct RecordingUi : shared::ui::SceneWorldUi {
  using SceneWorldUi::SceneWorldUi;
  std::vector<std::string> advisor;
  bool ShowAdvisorEvent(const AdvisorEventType& e, const Advisor&) override {
    advisor.push_back(std::string(ToString(e.advisor)) + " " + e.name);
    return true;
  }
};

struct Screen : WorldScreen<RecordingUi> {
  WorldHud* hud = ui->hud;
};

}  // namespace

TEST_F(ui, ResourceBarReadsGoldIncomeResearchAndTurn) {
  struct Case {
    int gold, income;
    const char* text;
  };
  for (const Case& c : {Case{120, 5, "120 (+5)"}, Case{120, -3, "120 (-3)"}, Case{0, 0, "0 (+0)"}})
    EXPECT_EQ(WorldHud::GoldText(c.gold, c.income), c.text);

  Screen s;
  s.user->gold = 120;
  s.user->goldPerTurn = 5;
  vardo::Session().turnNumber = 12;
  // Nothing chosen yet: the bar asks for a research instead of naming one.
  s.hud->UpdateResources();
  EXPECT_EQ(s.hud->txtGold->text, "120 (+5)");
  EXPECT_EQ(WorldHud::SearchText(*s.user), "");
  EXPECT_FALSE(s.hud->txtSearch->text.empty());
  EXPECT_EQ(s.hud->txtTurn->text, build::Tr("TURN") + " : 12");

  // 40 points still to find at 12 a turn: four turns.
  auto tech = s.game.data->GetTechnologyType(TechnologyTypeEnum::Writing);
  ASSERT_TRUE(tech);
  s.user->currentSearch = tech;
  s.user->searchPoint = tech->cost - 40;
  s.user->searchPointPerTurn = 12;
  s.hud->UpdateResources();
  EXPECT_EQ(s.hud->txtSearch->text, build::Tr(tech->name) + " (4)");
  // Without research per turn (before the first city) there is no count of turns.
  s.user->searchPointPerTurn = 0;
  s.hud->UpdateResources();
  EXPECT_EQ(s.hud->txtSearch->text, build::Tr(tech->name) + " (~)");
  vardo::Session().turnNumber = 1;
}

TEST_F(ui, PanelSwitchesKeepTheListsApartAndSetTheirGameStates) {
  Screen s;
  engine::GameObject* trade = s.scene.CreateGameObject("Trade");
  trade->SetActive(false);
  s.hud->commercialObject = trade;
  engine::GameObject& players = s.ui->uiPlayersHelper->gameObject();
  engine::GameObject& cities = s.ui->uiCitiesHelper->gameObject();
  s.ui->SwitchUIPlayers();
  EXPECT_TRUE(players.activeSelf());
  s.ui->SwitchUICities();
  EXPECT_FALSE(players.activeSelf()) << "opening the cities closes the players";
  EXPECT_TRUE(cities.activeSelf());
  s.hud->SwitchUICommercial();
  EXPECT_FALSE(cities.activeSelf());
  EXPECT_TRUE(trade->activeSelf());
  s.ui->SwitchUITroops();
  EXPECT_FALSE(trade->activeSelf()) << "the trade routes are one of the four lists";
  s.ui->SwitchUITroops();
  EXPECT_FALSE(s.ui->uiTroopsHelper->gameObject().activeSelf()) << "the same switch closes its list";

  // While a turn ends the guarded switches do nothing.
  s.world->isEndOfTurn = true;
  s.hud->SwitchUICommercial();
  s.hud->SwitchNotificationWindow();
  s.hud->OpenTechnologyUI();
  EXPECT_FALSE(trade->activeSelf());
  EXPECT_TRUE(s.ui->advisor.empty());
  s.world->isEndOfTurn = false;

  // Only the settings and the question box change the game state, and both give it back.
  vardo::Session().gameState = vardo::Global::GameStateEnum::UnitSelected;
  s.hud->ShowUISettings();
  EXPECT_EQ(vardo::Session().gameState, vardo::Global::GameStateEnum::Settings);
  s.hud->CloseUISettings();
  EXPECT_EQ(vardo::Session().gameState, vardo::Global::GameStateEnum::UnitSelected);
  s.hud->ShowInputBox("Disband?", false, shared::ui::UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", "");
  EXPECT_EQ(vardo::Session().gameState, vardo::Global::GameStateEnum::InputBox);
  EXPECT_TRUE(s.ui->inputBoxHelper->btnYes->active());
  s.ui->inputBoxHelper->btnNo->OnPointerClick();
  EXPECT_EQ(vardo::Session().gameState, vardo::Global::GameStateEnum::UnitSelected);
  s.hud->SwitchUIResources();
  EXPECT_TRUE(s.world->builder().showUIResources);
  EXPECT_EQ(vardo::Session().gameState, vardo::Global::GameStateEnum::UnitSelected);

  // The bar's controls click.
  engine::Audio::ClearPlayed();
  s.hud->btnScore->OnPointerClick();
  ASSERT_FALSE(engine::Audio::played().empty());
  EXPECT_EQ(engine::Audio::played().back().clip, "Button");

  // The scientist explains the technologies the first time only.
  s.hud->OpenTechnologyUI();
  s.hud->OpenTechnologyUI();
  EXPECT_EQ(s.ui->advisor, std::vector<std::string>{"Scientist FirstTechToChoose"});
}

TEST_F(ui, WaitingMessageAndTheEndOfTurnButtonFollowTheTurn) {
  Screen s;
  s.world->isInitialized = true;
  engine::GameObject& waiting = s.ui->waitingHelper->gameObject();
  // The turn shows it through its display while the computers play, and takes it down after.
  shared::game::ITurnDisplay& display = *s.ui;
  s.world->isEndOfTurn = true;
  display.ShowWaitingMessage("Bors AI is playing, please wait ...");
  EXPECT_TRUE(s.hud->isWaitingOn);
  EXPECT_TRUE(waiting.activeSelf());
  EXPECT_EQ(s.ui->waitingHelper->txtWaiting->text, "Bors AI is playing, please wait ...");
  s.scene.RunFrame();
  EXPECT_FALSE(s.hud->btnEndTurn->interactable);
  s.world->isEndOfTurn = false;
  display.HideWaitingMessage();
  EXPECT_FALSE(waiting.activeSelf());
  EXPECT_FALSE(s.hud->isWaitingOn);

  struct Case {
    vardo::Global::GameStateEnum state;
    bool pending, takes;
  };
  using State = vardo::Global::GameStateEnum;
  for (const Case& c : {Case{State::World, false, true}, Case{State::UnitSelected, false, true},
                        Case{State::InCity, false, false}, Case{State::World, true, false}}) {
    vardo::Session().gameState = c.state;
    s.user->notifications.clear();
    if (c.pending) s.user->notifications.push_back(std::make_shared<NotificationType>());
    s.scene.RunFrame();
    EXPECT_EQ(s.hud->btnEndTurn->IsInteractable(), c.takes) << ToString(c.state) << " " << c.pending;
  }
  s.user->notifications.clear();
}

TEST_F(ui, HexTooltipShowsTheYieldsOfWhatTheUserSees) {
  Screen s;
  HexTooltipHelper* tip = s.ui->hexTooltip;
  struct Case {
    BiomeEnum biome;
    bool river;
    int food, production, gold;
  };
  for (const Case& c : {Case{BiomeEnum::Ocean, false, 1, 0, 1}, Case{BiomeEnum::Marsh, true, 0, 0, 0},
                        Case{BiomeEnum::Grassland, true, 3, 0, 0}, Case{BiomeEnum::Hill, false, 0, 2, 0},
                        Case{BiomeEnum::Jungle, false, 2, 1, 0}, Case{BiomeEnum::Lake, false, 2, 0, 1}}) {
    HexData hex(1, 1, nullptr, shared::hex::HexTypeEnum::SevenVertices, c.biome);
    hex.hasRiver = c.river;
    hex.visibility = HexVisibility::Visible;
    tip->ShowHexTooltip(hex, 400, 500);
    ASSERT_TRUE(tip->panel->active()) << ToString(c.biome);
    EXPECT_EQ(tip->txtTerrain->text, build::Tr(ToString(c.biome)));
    EXPECT_EQ(tip->txtFood->text, std::to_string(c.food)) << ToString(c.biome);
    EXPECT_EQ(tip->txtProduction->text, std::to_string(c.production)) << ToString(c.biome);
    EXPECT_EQ(tip->txtGold->text, std::to_string(c.gold)) << ToString(c.biome);
    // No resource: the small panel, "+0" bonuses and no improvement.
    EXPECT_EQ(tip->panel->size, HexTooltipHelper::kPlainSize);
    EXPECT_EQ(tip->txtFoodBonus->text, "+0");
    EXPECT_EQ(tip->txtSearchBonus->text, "+0");
    EXPECT_EQ(tip->txtImprovement->text, "");
  }

  // Oil is exploited by a platform at sea and a well on land.
  for (const auto& [biome, key] :
       {std::pair{BiomeEnum::Ocean, "Offshore Platform"}, std::pair{BiomeEnum::Lake, "Offshore Platform"},
        std::pair{BiomeEnum::Hill, "Oil Well"}}) {
    HexData hex(1, 1, nullptr, shared::hex::HexTypeEnum::SevenVertices, biome);
    hex.resourceType = ResourceTypeEnum::Oil;
    hex.visibility = HexVisibility::Visible;
    tip->ShowHexTooltip(hex, 400, 500);
    EXPECT_EQ(tip->txtImprovement->text, build::Tr(key)) << ToString(biome);
    EXPECT_EQ(tip->txtResource->text, build::Tr("Oil"));
    EXPECT_EQ(tip->panel->size, HexTooltipHelper::kIconSize);
  }
  // The bonuses are the first improvement's.
  HexData wheat(1, 1, nullptr, shared::hex::HexTypeEnum::SevenVertices, BiomeEnum::Plain);
  wheat.resourceType = ResourceTypeEnum::Wheat;
  wheat.visibility = HexVisibility::Visible;
  tip->ShowHexTooltip(wheat, 400, 500);
  const auto& farm = s.game.data->GetResourceFromResourceType(ResourceTypeEnum::Wheat)->improvements.front();
  EXPECT_EQ(tip->txtFoodBonus->text, "+" + std::to_string(farm.food));
  EXPECT_EQ(tip->txtProdBonus->text, "+" + std::to_string(farm.production));
  EXPECT_EQ(tip->txtImprovement->text, build::Tr(farm.name));

  // A hex in the fog or never seen leaves the tooltip as it was.
  tip->Hide();
  for (HexVisibility v : {HexVisibility::FogOfWar, HexVisibility::Hidden}) {
    wheat.visibility = v;
    tip->ShowHexTooltip(wheat, 400, 500);
    EXPECT_FALSE(tip->panel->active());
  }
  // Through the world's hook, as the camera's double tap calls it.
  wheat.visibility = HexVisibility::Visible;
  ASSERT_TRUE(s.world->events);
  s.world->events->HexTooltipRequested(10, 700, wheat);
  EXPECT_TRUE(tip->panel->active());
  s.world->events->TooltipHidden();
  EXPECT_FALSE(tip->panel->active());
}

TEST_F(ui, HexTooltipIsPushedBackOnScreenBySizeItHadBefore) {
  Screen s;
  HexTooltipHelper* tip = s.ui->hexTooltip;
  engine::Screen::SetSize(1280, 720);
  const std::string icon = "Icons/Resources/Wheat";
  struct Case {
    const char* what;
    float x, y;
    bool before, now;  // an icon in the panel before this call, and in this call
    glm::vec2 at;      // the panel's top-left corner in screen points, from the bottom left
  };
  for (const Case& c : {
           Case{"in the middle", 500, 400, false, false, {500, 400}},
           Case{"right edge", 1200, 400, false, false, {980, 400}},
           Case{"bottom", 500, 60, false, false, {500, 146}},
           Case{"bottom right corner", 1279, 0, false, false, {980, 146}},
           // The size that counts is the one before the call: a large panel becoming small...
           Case{"bottom, was large", 500, 60, true, false, {500, 280}},
           // ...and a small one becoming large.
           Case{"bottom, becomes large", 500, 60, false, true, {500, 146}},
       }) {
    tip->DisplayAt("Plain", 1, 1, 0, c.before ? icon : "", "", 0, 640, 360, 0, 0, 0, "");
    tip->DisplayAt("Plain", 1, 1, 0, c.now ? icon : "", "", 0, c.x, c.y, 0, 0, 0, "");
    EXPECT_EQ(glm::vec2(tip->_vec3Position), c.at) << c.what;
    // The layout counts from the top of the screen.
    EXPECT_EQ(tip->panel->anchoredPosition, glm::vec2(c.at.x, 720 - c.at.y)) << c.what;
  }
}
