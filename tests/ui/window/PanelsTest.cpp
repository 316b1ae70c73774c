// The in-game panels drawn over a small generated world, pressed through the window's mouse
// events; each picture is saved under pictures/ in the test's build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../SmallGame.h"
#include "WindowFixture.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/Image.h"
#include "engine/window/PointerInput.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldInterface.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
using namespace tarnwick::shared::game;
namespace win = engine::window;
namespace eui = engine::ui;
using shared::hex::HexData;
using shared::hex::HexPoint;
using vardo::Global;
using vardo::Session;

namespace {

// The world calls the panels make that would open screens built elsewhere: recorded.
struct Recording : shared::ui::WorldInterface {
  using WorldInterface::WorldInterface;
  // Calls in the order they were made. The tests compare either the whole list, which also proves
  // that nothing else was called, or only its last entry.
  std::vector<std::string> calls;
  // Records the name and does not forward to the base class, so no city screen covers the panel
  // under test. ShowDiplomacy and QuitGame work the same way.
  void SelectCity(City* c) override { calls.push_back("SelectCity " + c->name()); }
  void ShowDiplomacy(Player*, Player* other) override { calls.push_back("ShowDiplomacy " + other->name); }
  void QuitGame() override { calls.push_back("QuitGame"); }
  // Unlike the other overrides this one also forwards, so a test can check the exact target from
  // the text, such as "Camera 3,4" for hex (3, 4), and then watch the camera really move.
  void MoveCameraSlowly(HexPoint p, float speed) override {
    calls.push_back("Camera " + std::to_string(p.x) + "," + std::to_string(p.y));
    WorldInterface::MoveCameraSlowly(p, speed);
  }
};

// The rig for these tests: a generated 8 by 8 world in a scene shown in the window, with the
// recording interface on top. It fills the shared Session, so one instance at a time may live, and
// its destructor empties the players again.
class Drawn : public WindowRig {
 public:
  explicit Drawn(win::Window& w)
      : WindowRig(w), templates(vardo::window::WorldExtentOfCells(8), w.logicalWidth()) {
    // GameData outlives a single test, so it is created only when no earlier test in the process
    // has done so.
    if (!GameData::instance) GameData::CreateInstance();
    Global::LoadTranslations();
    auto param = std::make_unique<shared::hex::HexWorldParam>(false);
    // The 8 here and the 8 given to WorldExtentOfCells for the templates describe the same world
    // and must change together.
    param->worldWidth = param->worldHeight = 8;
    param->numExtraBigIslands = param->numBigIslands = param->numSmallIslands = 0;
    param->numMedIslands = 1;
    // The world takes its size and islands from the Session, so the parameters go in before the
    // scene is built and run. The local pointer is empty afterwards.
    Session().worldParam = std::move(param);
    // The tests sample pixels at the widgets' screen rectangles, so the screen must have the
    // window's logical size before anything is laid out.
    engine::Screen::SetSize(w.logicalWidth(), w.logicalHeight());
    scene = std::make_unique<engine::Scene>();
    Show(*scene);
    objects = vardo::window::BuildWorldScene(*scene, templates, 11u);
    // Stops on success or failure alike, or after the step limit. A constructor cannot hold a
    // gtest ASSERT, so each test checks isInitialized itself before it uses the world.
    scene->RunUntil([&] { return objects.world->isInitialized || objects.world->generationFailed; }, 5000);
    // The game here is made on the rules objects, with no exploring: the fog's camera stays off.
    if (objects.cameraHelper->fogOfWarCamera) objects.cameraHelper->fogOfWarCamera->SetActive(false);
    ui = std::make_unique<Recording>(*scene);
  }
  ~Drawn() {
    // The panels hold pointers to players and cities, so they go first, then the players.
    // userPlayer is a plain pointer and is cleared so that it does not dangle into the next test.
    ui.reset();
    Session().players.clear();
    Session().userPlayer = nullptr;
  }

  // Land hexes of the world, far from the edges.
  std::vector<HexData*> Land() const {
    std::vector<HexData*> land;
    const auto* world = objects.world;
    // Walks row by row, leaving out two hexes on each side. The order is fixed for a given world,
    // which matters because MakeGame and the spy test pick hexes by their index in this list.
    for (int y = 2; y < world->worldHexHeight() - 2; ++y)
      for (int x = 2; x < world->worldHexWidth() - 2; ++x)
        if (HexData* h = world->GetHexData(x, y); h && h->biome != shared::hex::BiomeEnum::Ocean &&
                                                  h->biome != shared::hex::BiomeEnum::Lake &&
                                                  h->biome != shared::hex::BiomeEnum::Mountain)
          land.push_back(h);
    return land;
  }

  // Members are destroyed in reverse order, so the templates, declared first, outlive the scene
  // that was built from them.
  vardo::window::WorldTemplates templates;
  std::unique_ptr<engine::Scene> scene;
  vardo::window::WorldSceneObjects objects;
  std::unique_ptr<Recording> ui;
};

// Bright text pixels in a rectangle: white or gold letters on the dark panels.
int Bright(const win::Image& frame, const eui::Rect& r) {
  // The rectangle is cut to whole pixels and rows count from the top, as in the image. It must lie
  // inside the frame, since nothing is clipped here; an empty rectangle gives 0.
  int count = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const win::Rgba8 p = frame.At(x, y);
      // Blue is left out of the test so that gold counts as well as white: (255, 215, 0) passes,
      // while an orange (255, 100, 0) fails on green.
      count += p.r > 200 && p.g > 180;
    }
  return count;
}

// Plain pointers into the running game, valid while the Drawn they were made in lives. The cities
// stand in a fixed order: 0 and 1 are the user's, 2 belongs to Bors and 3 to Cai.
struct Game {
  Player* user = nullptr;
  Player* bors = nullptr;
  Player* cai = nullptr;
  std::vector<City*> cities;
};

// Makes the game straight on the rules objects, without playing any turns. It returns a value, so
// it can only EXPECT; the callers must ASSERT the number of cities before they index them.
Game MakeGame(Drawn& d) {
  Game g;
  using vardo::testing::AddMetPlayer;
  g.user = AddMetPlayer("Ada Lovelace", {0.25f, 0.5f, 1, 1}, PlayerControlEnum::Human, true);
  g.bors = AddMetPlayer("Bors the Bold", {0.9f, 0.25f, 0.2f, 1}, PlayerControlEnum::IA);
  g.cai = AddMetPlayer("Cai", {0.95f, 0.85f, 0.2f, 1}, PlayerControlEnum::IA);
  // The tests rely on these relations: the first row of the players list must read "War" because
  // Bors is added to it first.
  g.user->GetPlayerDiplomacy(g.bors)->diplomacy = DiplomacyTypeEnum::War;
  g.user->GetPlayerDiplomacy(g.cai)->diplomacy = DiplomacyTypeEnum::Ally;
  const std::vector<HexData*> land = d.Land();
  EXPECT_GE(land.size(), 12u);
  const std::pair<Player*, const char*> places[] = {
      {g.user, "Constantinople"}, {g.user, "Ostia"}, {g.bors, "Tintagel"}, {g.cai, "Caerleon"}};
  // Spreads the cities evenly over the land: with 12 hexes they take indices 0, 3, 6 and 9. The
  // second condition stops early on a small island, so 7 hexes give only three cities; at least 10
  // are needed for all four.
  for (size_t i = 0; i < 4 && i * 3 < land.size(); ++i) {
    HexData* hex = land[i * land.size() / 4];
    auto city = std::make_shared<City>(places[i].second, places[i].first, 3 + static_cast<int>(i),
                                       hex->position, nullptr, std::vector<HexPoint>{hex->position}, nullptr);
    places[i].first->AddCity(city);
    hex->visibility = shared::hex::HexVisibility::Visible;
    city->hpMax(20);
    // The first city has 12 of 20 points, so its health bar is 60 percent full; the others are at
    // full health. The banner test samples both parts of that bar.
    city->hp(i == 0 ? 12 : 20);
    city->defense(4 + static_cast<int>(i));
    g.cities.push_back(city.get());
  }
  return g;
}

// Fixes the view by hand. The camera stands 180 above the city and 150 in front of it, aimed 25
// beyond it, so it looks down at about 46 degrees (180 over 175) with the city a little below the
// middle of the picture. The helper is switched off so that it does not steer the camera
// meanwhile; a test that needs a glide must switch it on again.
void LookAt(Drawn& d, const City* city) {
  d.objects.cameraHelper->SetEnabled(false);
  const glm::vec3 at = d.objects.world->HexToPixel3(city->position);
  d.objects.camera->transform().SetPosition(at + glm::vec3(0, 180, -150));
  d.objects.camera->transform().LookAt(at + glm::vec3(0, 0, 25));
}

}  // namespace

TEST_F(ui, BannersStandOverCitiesAndNotificationsTakeTheCameraThere) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Drawn d(*window);
  ASSERT_TRUE(d.objects.world->isInitialized) << d.objects.world->generationError;
  Game g = MakeGame(d);
  ASSERT_GE(g.cities.size(), 2u);
  std::vector<shared::ui::CityUIHelper*> banners;
  // Banner i belongs to city i; the checks below use the same index for both.
  for (City* c : g.cities) banners.push_back(d.ui->AddCityBanner(c));
  LookAt(d, g.cities[0]);
  NotificationType kinds[] = {{"", NotificationTypeEnum::CityAttacked, {}},
                              {"", NotificationTypeEnum::UnitNoAction, {}},
                              {"", NotificationTypeEnum::SearchNothing, {}},
                              {"", NotificationTypeEnum::SpyStealTech, {}}};
  // Only this notification names a city, the user's Ostia, so its hex is where the tap must send
  // the camera.
  auto* attacked = d.ui->notificationHelper->AddNotification(kinds[0], nullptr, g.cities[1], g.bors, g.user);
  for (int i = 1; i < 4; ++i)
    d.ui->notificationHelper->AddNotification(kinds[i], nullptr, nullptr, g.bors, g.user);
  // All the pixel checks up to the tap read this one picture, so nothing may move or change
  // between it and them.
  const win::Image frame = d.Shot("banners-and-notifications");

  // The first city's banner stands where its hex is, with its owner's plate and a part-full bar.
  auto* anchor = banners[0]->GetComponent<eui::WorldAnchor>();
  ASSERT_TRUE(anchor->onScreen());
  const glm::vec3 hexOnScreen = d.objects.camera->WorldToScreenPoint(anchor->worldPosition());
  const eui::Rect plate = banners[0]->imgColor->screenRect();
  // Only the horizontal position is compared, because the banner floats above its hex. The 1.5
  // pixels leave room for rounding.
  EXPECT_NEAR(plate.x + plate.width / 2, hexOnScreen.x, 1.5);
  const win::Rgba8 plateColour =
      frame.At(static_cast<int>(plate.x + plate.width - 40), static_cast<int>(plate.y + 4));
  // The user's colour (0.25, 0.5, 1) is roughly (64, 128, 255), so blue leads red by about 190 on
  // a plain plate; the margin of 40 still holds if the plate is blended with what lies behind.
  EXPECT_GT(plateColour.b, plateColour.r + 40) << "the user's plate is blue";
  EXPECT_GT(Bright(frame, banners[0]->txtCityName->screenRect()), 20) << "the name is written";
  const eui::Rect health = banners[0]->healthScroll->screenRect();
  // At 60 percent full, a point 4 pixels from the left end lies in the filled part and one 4
  // pixels from the right end in the empty part.
  const win::Rgba8 full = frame.At(static_cast<int>(health.x + 4), static_cast<int>(health.y + 3));
  const win::Rgba8 empty =
      frame.At(static_cast<int>(health.x + health.width - 4), static_cast<int>(health.y + 3));
  EXPECT_GT(full.g, full.r + 60);
  EXPECT_LT(empty.g, 80);
  // The strip, top right, shows its four buttons with their titles.
  for (auto* b : d.ui->notificationHelper->buttons())
    EXPECT_GT(Bright(frame, b->GetComponent<eui::Widget>()->screenRect()), 30) << ToString(b->type);

  // A tap on the attacked city's button glides the camera there and takes the button away.
  engine::ObjectRef<shared::ui::UINotificationButton> ref(attacked);
  const glm::vec3 before = d.objects.camera->transform().position();
  // LookAt switched the helper off; without this the tap would be recorded but the camera would
  // not glide.
  d.objects.cameraHelper->SetEnabled(true);
  // The tap destroys the button, so from here on `attacked` must not be used; `ref` notices the
  // destruction and turns false.
  d.Click(*attacked->GetComponent<eui::Widget>());
  EXPECT_EQ(d.ui->calls, (std::vector<std::string>{"Camera " + std::to_string(g.cities[1]->position.x) + "," +
                                                   std::to_string(g.cities[1]->position.y)}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(d.ui->notificationHelper->buttons().size(), 3u);
  for (int i = 0; i < 60; ++i) d.Frame();
  // Shows only that the camera has left its place. Where it is heading is checked by the recorded
  // call above.
  EXPECT_GT(glm::distance(d.objects.camera->transform().position(), before), 1.0f);
  d.Shot("notification-tapped");
}

namespace {

// A window and a small game over a generated world, or a skip.
#define OPEN_GAME(d, g)                                                            \
  std::string error;                                                               \
  auto window = OpenTestWindow(error);                                             \
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;                 \
  Drawn d(*window);                                                                \
  ASSERT_TRUE(d.objects.world->isInitialized) << d.objects.world->generationError; \
  Game g = MakeGame(d);                                                            \
  ASSERT_GE(g.cities.size(), 4u)

// Every row's texts are drawn: bright letters inside each label's rectangle.
template <typename Row>
void ExpectWritten(const win::Image& frame, const std::vector<Row*>& rows,
                   std::initializer_list<eui::Label * Row::*> labels) {
  // Each label is given as a pointer to a member and looked up in every row. With no rows nothing
  // is checked, so a test that depends on the rows should also check their number.
  for (Row* row : rows)
    for (auto field : labels) EXPECT_GT(Bright(frame, (row->*field)->screenRect()), 8) << (row->*field)->text;
}

}  // namespace

TEST_F(ui, PlayersListRankingsAndEndOfGameTableOpen) {
  // Declares error, window, d and g in the test's own scope. It may return from the function on a
  // skip or a failed assertion, so it has to stand directly in the test body.
  OPEN_GAME(d, g);
  LookAt(d, g.cities[0]);
  auto* players = d.ui->uiPlayersHelper;
  // The players list gets only the others, while the rankings below also include the user.
  for (Player* p : {g.bors, g.cai}) players->AddPlayerHelper(p);
  for (Player* p : {g.user, g.bors, g.cai}) d.ui->uiScoreHelper->AddHelper(p, "", 0);
  players->gameObject().SetActive(true);
  const win::Image list = d.Shot("players");
  ASSERT_EQ(players->rows().size(), 2u);
  ExpectWritten(list, players->rows(), {&shared::ui::UIPlayerInfoHelper::txtPlayerName});
  EXPECT_EQ(players->rows()[0]->txtPlayerDiplomacy->text, shared::ui::build::Tr("War"));

  // The rankings button leads to the rankings by size; another measure re-sorts them.
  d.Click(*eui::Find<eui::Button>(players->gameObject(), "btnScore"));
  EXPECT_FALSE(players->gameObject().activeSelf());
  auto* score = d.ui->uiScoreHelper;
  ASSERT_TRUE(score->gameObject().activeSelf());
  d.Click(*eui::Find<eui::Button>(score->gameObject(), "btnWider"));
  const win::Image ranks = d.Shot("rankings");
  EXPECT_EQ(score->txtTitle->text, shared::ui::build::Tr("Wider"));
  ExpectWritten(ranks, score->rows(), {&shared::ui::CivilizationScoreHelper::txtLeaderName});
  // Compares each row with the one before it, highest first; equal values may stand in either
  // order.
  for (size_t i = 1; i < score->rows().size(); ++i)
    EXPECT_GE(score->rows()[i - 1]->value, score->rows()[i]->value);
  d.Click(*eui::Find<eui::Button>(score->gameObject(), "btnClose"));
  EXPECT_FALSE(score->gameObject().activeSelf());

  auto* end = d.ui->endGameHelper;
  // Added out of order on purpose of the check below: sorted as numbers 2400 comes first, whereas
  // sorted as text "980" would lead, and Bors would stand in the first row.
  end->AddHelper(g.cai, "1210", 1210);
  end->AddHelper(g.user, "2400", 2400);
  end->AddHelper(g.bors, "980", 980);
  end->SortAndShow(shared::ui::build::Tr("WonByScore"));
  const win::Image table = d.Shot("end-of-game");
  EXPECT_EQ(end->rows()[0]->player, g.user);
  ExpectWritten(table, end->rows(), {&shared::ui::CivilizationScoreHelper::txtLeaderName});
  EXPECT_GT(Bright(table, end->txtTitle->screenRect()), 30);
  d.Click(*eui::Find<eui::Button>(end->gameObject(), "btnClose"));
  // Closing the table ends the game, which is recorded instead of carried out. Comparing the whole
  // list also shows that no earlier press in this test reached a recorded call.
  EXPECT_EQ(d.ui->calls, (std::vector<std::string>{"QuitGame"}));
}

TEST_F(ui, TroopAndCityListsAndTheSpyPanelOpen) {
  OPEN_GAME(d, g);
  LookAt(d, g.cities[0]);
  for (auto kind : {UnitTypeEnum::Warrior, UnitTypeEnum::Archer, UnitTypeEnum::Settler}) {
    auto type = GameData::instance->GetUnitType(kind);
    auto unit = std::make_shared<Unit>(type->name, g.user, g.cities[0]->position, type, nullptr);
    // The player shares ownership of the unit, so the plain pointer handed to the list stays valid
    // after the local one is gone.
    g.user->AddUnit(unit);
    unit->currentAction(kind == UnitTypeEnum::Archer ? UnitActionEnum::Sentry : UnitActionEnum::Nothing);
    d.ui->uiTroopsHelper->AddUnitHelper(unit.get());
  }
  d.ui->uiTroopsHelper->gameObject().SetActive(true);
  const win::Image troops = d.Shot("troops");
  ExpectWritten(troops, d.ui->uiTroopsHelper->rows(),
                {&shared::ui::UITroopInfoHelper::txtName, &shared::ui::UITroopInfoHelper::txtHealth});
  // A real press on a row: the list answers at the press, before the release, as a list that may
  // be dragged must.
  {
    // The rectangle is read before the press, while the list is still open and laid out.
    const eui::Rect at = d.ui->uiTroopsHelper->rows()[1]->buttonSelectUnit->screenRect();
    const glm::vec2 middle{at.x + at.width / 2, at.y + at.height / 2};
    using Kind = win::PointerEvent::Kind;
    // Each event gets its own frame, so that the pointer is already over the row when the press
    // arrives and the press is handled before the release is posted.
    d.window.PostMouseEvent({.kind = Kind::MouseMove, .position = middle});
    d.Frame();
    d.window.PostMouseEvent({.kind = Kind::MouseDown, .position = middle});
    d.Frame();
    EXPECT_FALSE(d.ui->uiTroopsHelper->gameObject().activeSelf()) << "the row waited for the release";
    // The release is still sent, so that the button does not stay down for the clicks that follow.
    d.window.PostMouseEvent({.kind = Kind::MouseUp, .position = middle});
    d.Frame();
  }
  EXPECT_FALSE(d.ui->uiTroopsHelper->gameObject().activeSelf());

  g.cities[0]->buildingInConstruction = GameData::instance->GetBuildingType(BuildingTypeEnum::Granary);
  g.cities[0]->constructType(ConstructTypeEnum::Building);
  g.cities[0]->production = 6;
  for (City* c : {g.cities[0], g.cities[1]}) d.ui->uiCitiesHelper->AddCityHelper(c);
  d.ui->uiCitiesHelper->gameObject().SetActive(true);
  const win::Image cities = d.Shot("cities");
  ExpectWritten(cities, d.ui->uiCitiesHelper->rows(),
                {&shared::ui::UICityInfoHelper::txtName, &shared::ui::UICityInfoHelper::txtConstruction});
  d.Click(*d.ui->uiCitiesHelper->rows()[1]->btnSelectCity);
  // Only the last call is compared, as the earlier press on a troop row may have recorded one of
  // its own.
  EXPECT_EQ(d.ui->calls.back(), "SelectCity Ostia");
  EXPECT_FALSE(d.ui->uiCitiesHelper->gameObject().activeSelf());

  // Spies in the other players' cities the user sees; one city at work on a theft.
  for (int i = 0; i < 5; ++i) {
    // Each spy goes into both lists as the same object: `spies` holds all five, `freeSpies` those
    // not yet placed, which is the number the panel counts down.
    auto spy = std::make_shared<Spy>();
    spy->owner = g.user;
    g.user->spies.push_back(spy);
    g.user->freeSpies.push_back(spy);
  }
  d.ui->firstTimePlaceSpy = true;
  // The last land hex cannot be one that MakeGame used: its last city is at three quarters of the
  // list, index 9 of 12, and this one is at 11.
  HexData* far = d.Land()[d.Land().size() - 1];
  far->visibility = shared::hex::HexVisibility::Visible;
  g.bors->AddCity(std::make_shared<City>("Camelot", g.bors, 7, far->position, nullptr,
                                         std::vector<HexPoint>{far->position}, nullptr));
  ASSERT_EQ(g.bors->cities.size(), 2u);
  // The user's units in the field have redrawn what is seen: these two are in sight.
  for (auto& c : g.bors->cities) c->cityHexData->visibility = shared::hex::HexVisibility::Visible;
  // The panel lists the cities in sight when it opens, so their visibility must be set before this
  // call.
  d.ui->spyHelper->Show(g.bors);
  ASSERT_EQ(d.ui->spyHelper->cities.size(), 2u);
  auto* row = d.ui->spyHelper->cities[0];
  // Two spies go in before the mission is chosen, because adding one afterwards raises the
  // question tested below. Five spies less two leaves the 3 expected as free.
  d.Click(*row->btnAddSpy);
  d.Click(*row->btnAddSpy);
  d.Click(*row->btnStealTech);
  EXPECT_EQ(row->action, SpyActionEnum::StealTech);
  const win::Image spies = d.Shot("spies");
  EXPECT_EQ(row->txtNbSpies->text, "2");
  EXPECT_EQ(d.ui->spyHelper->txtFreeSpies->text, "3");
  ExpectWritten(spies, d.ui->spyHelper->cities,
                {&shared::ui::UISpyCityHelper::txtCityName, &shared::ui::UISpyCityHelper::txtAction});
  // A spy more under a running mission asks first.
  d.Click(*row->btnAddSpy);
  ASSERT_TRUE(d.ui->inputBoxHelper->gameObject().activeSelf());
  d.Shot("spies-question");
  d.Click(*d.ui->inputBoxHelper->btnYes);
  // Yes does two things: the third spy joins the city and the running theft is dropped, so the
  // action is back to Nothing.
  EXPECT_EQ(row->txtNbSpies->text, "3");
  EXPECT_EQ(row->action, SpyActionEnum::Nothing);
}

TEST_F(ui, MessageBoxQuestionBoxDropDownHourPickerAndBusyIndicatorShow) {
  OPEN_GAME(d, g);
  LookAt(d, g.cities[0]);
  d.ui->messageBoxHelper->ShowMessage(shared::ui::build::Tr("CannotPlaceMoreSpies"), 3, true, nullptr);
  const win::Image box = d.Shot("message-box");
  EXPECT_GT(Bright(box, d.ui->messageBoxHelper->txtMessage->screenRect()), 40);
  // The backdrop darkens the map around the box.
  const win::Rgba8 corner = box.At(20, 700);
  // The three channels together must stay below 450, an average of 150 each.
  EXPECT_LT(corner.r + corner.g + corner.b, 3 * 150);
  // Nothing is clicked here: the box has to close by itself within 100 frames, and the loop ends
  // as soon as it does.
  for (int i = 0; i < 100 && d.ui->messageBoxHelper->gameObject().activeSelf(); ++i) d.Frame();
  EXPECT_FALSE(d.ui->messageBoxHelper->gameObject().activeSelf());

  std::string typed;
  // Nothing is typed in this test, so the text the callback reads on Ok is the one Show put into
  // the field, "Nova Roma" and not "Rome".
  d.ui->inputBoxHelper->Show(
      shared::ui::build::Tr("Enter a name :"), true, shared::ui::UIInputBoxHelper::InputBoxTypeEnum::OkCancel,
      "Rome", Global::GameStateEnum::World, "Nova Roma",
      [&] { typed = d.ui->inputBoxHelper->inputField->text(); }, nullptr, nullptr, nullptr);
  const win::Image question = d.Shot("question-box");
  EXPECT_GT(Bright(question, d.ui->inputBoxHelper->txtMessage->screenRect()), 40);
  EXPECT_GT(Bright(question, shared::ui::build::Caption(*d.ui->inputBoxHelper->btnOk)->screenRect()), 10);
  d.Click(*d.ui->inputBoxHelper->btnOk);
  EXPECT_EQ(typed, "Nova Roma");
  EXPECT_FALSE(d.ui->inputBoxHelper->gameObject().activeSelf());

  auto* list = shared::ui::UIDropDownHelper::Create(*d.ui->panelCanvas, {40, 100}, {220, 34});
  engine::GameObject* item = shared::ui::UIDropDownHelper::MakeItemTemplate(*d.scene, {220, 32});
  for (const char* turns : {"10", "20", "30"}) {
    engine::GameObject* added = list->AddItem(*item);
    // The text goes on the object that AddItem returned, not on the template, which serves for all
    // three entries.
    eui::Find<eui::Label>(*added, "Text")->text = std::string(turns) + " " + shared::ui::build::Tr("Turns");
  }
  list->SelectItem(0);
  d.Click(*list->btnDropDown);
  EXPECT_TRUE(list->lstDropDown->activeSelf());
  auto* picker = shared::ui::UIHourPicker::Create(*d.ui->panelCanvas);
  // The picker stays up for the rest of the test while an entry of the list is still to be
  // clicked, so it is made non-modal before it is shown.
  picker->isModal = false;
  std::tm at{};
  at.tm_hour = 7;
  at.tm_min = 45;
  picker->Show(at);
  d.ui->waitingHelper->SetText(shared::ui::build::Tr("AI is playing, please wait ..."));
  d.ui->waitingHelper->gameObject().SetActive(true);
  const win::Image widgets = d.Shot("drop-down-hour-picker-busy");
  EXPECT_EQ(picker->hour, 7);
  EXPECT_EQ(picker->minute, 45);
  EXPECT_GT(Bright(widgets, d.ui->waitingHelper->txtWaiting->screenRect()), 40);
  // Index 2 is the third entry, "30" turns. The first was selected before, so this click has to
  // change the selection as well as close the list.
  d.Click(*list->gridDropDown->transform().children()[2]->gameObject().GetComponent<eui::Button>());
  EXPECT_EQ(list->objectSelected.get(), &list->gridDropDown->transform().children()[2]->gameObject());
  EXPECT_FALSE(list->lstDropDown->activeSelf());
}
