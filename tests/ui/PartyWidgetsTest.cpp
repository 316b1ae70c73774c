// A network party's widgets on the world screen: the turn timer's texts, refreshes, pauses and
// the end of the user's turn; the preset messages to all; the connection indicator's frames.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "WorldScreen.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "scene/HexWorld.h"
#include "ui/PartyWidgets.h"
#include "ui/SceneWorldUi.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::net::CustomMessageEnum;
using shared::net::NetGameLocationEnum;
using shared::ui::UIPartyTimeHelper;
using shared::ui::UIPlayerConnect;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;
namespace build = shared::ui::build;

namespace {

// A timer on its own, on a clock the test moves, counting the turns it ends.
struct Timer {
  engine::Scene scene;
  engine::GameObject* object = scene.CreateGameObject("panelPartyTime");
  UIPartyTimeHelper* timer = object->AddComponent<UIPartyTimeHelper>();
  float now = 1000;
  int turnsEnded = 0;
  Timer() {
    timer->txtPartyTime = object->AddComponent<eui::Label>();
    timer->clock = [this] { return now; };
    timer->endOfTurn = [this] { ++turnsEnded; };
  }
  const std::string& text() const { return timer->txtPartyTime->text; }
  // One frame of that length, on the game clock and the frame time alike.
  void Frame(float seconds) {
    now += seconds;
    engine::Time::AdvanceBy(seconds);
    timer->Update();
  }
};

// The world screen of a party on a network location, set once the small game has put the
// shared state back and before the panels are built.
struct AtLocation {
  AtLocation() { Session().netGameLocation = where; }
  static inline NetGameLocationEnum where = NetGameLocationEnum::Standalone;
};
struct PartyUi : AtLocation, shared::ui::SceneWorldUi {
  using SceneWorldUi::SceneWorldUi;
};
struct PartyScreen {
  explicit PartyScreen(NetGameLocationEnum where) {
    AtLocation::where = where;
    Global::LoadTranslations();
    screen = std::make_unique<WorldScreen<PartyUi>>();
  }
  ~PartyScreen() {
    screen.reset();
    Session().translations.reset();
  }
  std::unique_ptr<WorldScreen<PartyUi>> screen;
  shared::ui::PartyWidgets& party() { return screen->ui->party; }
};

}  // namespace

TEST_F(ui, PartyTimerShowsMinutesFromAMinuteOnAndEndsTheTurnAtZero) {
  struct Start {
    int seconds;
    const char* text;
  };
  for (const Start& c : {Start{125, "2m 5s"}, Start{45, "45s"}, Start{60, "1m 0s"}, Start{59, "59s"}}) {
    Timer t;
    t.timer->Init(c.seconds);
    EXPECT_EQ(t.text(), c.text) << c.seconds;
    EXPECT_FALSE(t.timer->isPaused);
    EXPECT_TRUE(t.object->activeSelf());
  }

  // The seconds left drop their fraction toward zero; a stalled frame reads below zero.
  struct Left {
    float left;
    const char* text;
    bool ends;
  };
  for (const Left& c : {Left{60.5f, "1m 0s", false}, Left{59.9f, "59s", false}, Left{1.0f, "1s", false},
                        Left{0.9f, "0s", true}, Left{-3.2f, "-3s", true}}) {
    Timer t;
    t.timer->Init(100);
    t.now = t.timer->endTime - c.left;
    t.timer->UpdatePartyTime();
    EXPECT_EQ(t.text(), c.text) << c.left;
    EXPECT_EQ(t.turnsEnded, c.ends ? 1 : 0) << c.left;
    EXPECT_EQ(t.timer->isPaused, c.ends) << c.left;
  }
}

TEST_F(ui, PartyTimerRefreshesOnceASecondAndEndsTheTurnOnce) {
  Timer t;
  t.timer->Init(2);
  std::vector<std::string> shown;
  for (int frame = 0; frame < 40; ++frame) {
    t.Frame(0.25f);
    if (shown.empty() || shown.back() != t.text()) shown.push_back(t.text());
  }
  // The first refresh comes within a second of the start; after the end nothing counts.
  EXPECT_EQ(shown, (std::vector<std::string>{"2s", "1s", "0s"}));
  EXPECT_EQ(t.turnsEnded, 1);

  // A frame stalled past the end: one refresh with the negative seconds, one end of turn.
  Timer stalled;
  stalled.timer->Init(5);
  stalled.Frame(8.4f);
  EXPECT_EQ(stalled.text(), "-3s");
  stalled.Frame(1);
  EXPECT_EQ(stalled.turnsEnded, 1);
}

TEST_F(ui, PartyTimerPauseShowsItsTextAndRestartGivesThePauseBack) {
  Global::LoadTranslations();
  Timer t;
  t.timer->Init(100);
  t.Frame(10);
  const float end = t.timer->endTime;
  t.timer->Pause("Paused");
  EXPECT_EQ(t.text(), build::Tr("Paused"));
  for (int i = 0; i < 20; ++i) t.Frame(1);
  EXPECT_EQ(t.text(), build::Tr("Paused"));
  EXPECT_EQ(t.turnsEnded, 0);

  t.timer->Restart();
  EXPECT_FLOAT_EQ(t.timer->endTime, end + 20);
  EXPECT_EQ(t.text(), build::Tr("Paused"));  // until the next refresh
  t.Frame(1);
  EXPECT_EQ(t.text(), "1m 29s");
  // A restart while counting gives no time.
  t.timer->Restart();
  EXPECT_FLOAT_EQ(t.timer->endTime, end + 20);
  Session().translations.reset();
}

TEST_F(ui, PartyTimerIsTheWorldsAndItsEndOfTurnPausesIt) {
  PartyScreen s(NetGameLocationEnum::Lan);
  vardo::HexWorld& world = *s.screen->world;
  auto& party = s.party();
  ASSERT_EQ(world.partyTime, party.partyTime);
  EXPECT_FALSE(party.panelPartyTime->activeSelf());
  EXPECT_EQ(party.btnSendMessageToAll, nullptr);  // the preset messages are an online party's
  EXPECT_EQ(party.lstMessagesToAll, nullptr);

  world.partyTime->Init(30);
  EXPECT_TRUE(party.panelPartyTime->activeSelf());
  party.partyTime->endTime = party.partyTime->startTime;
  party.partyTime->UpdatePartyTime();
  EXPECT_TRUE(world.isEndOfTurn);
  EXPECT_EQ(party.partyTime->txtPartyTime->text, build::Tr("EndOfTurn"));
  EXPECT_TRUE(party.partyTime->isPaused);

  // The indicator turns while the connection is down and stands still once it is up.
  bool up = false;
  party.connectionWatch->connected = [&] { return up; };
  party.connectionWatch->Update();
  EXPECT_TRUE(party.playerConnect->animationIsOn);
  up = true;
  party.connectionWatch->Update();
  EXPECT_FALSE(party.playerConnect->animationIsOn);

  s.screen->ui.reset();
  EXPECT_EQ(world.partyTime, nullptr);
}

// A city screen opened while the timer runs lies over it: the screen's buttons under the timer
// are the topmost controls there.
TEST_F(ui, CityScreenLiesOverThePartyTimer) {
  PartyScreen s(NetGameLocationEnum::Lan);
  s.screen->world->partyTime->Init(30);
  ASSERT_TRUE(s.party().panelPartyTime->activeSelf());
  City* city = s.screen->game.AddCity(s.screen->user, "Lyon", 2, 2, 1);
  s.screen->world->events->CityScreenRequested(city);
  auto& cityScreen = s.screen->ui->inCityUIHelper->gameObject();
  for (const char* name : {"btnRaze", "btnClose"}) {
    auto* button = eui::Find<eui::Button>(cityScreen, name);
    ASSERT_NE(button, nullptr) << name;
    const eui::Rect r = button->screenRect();
    ASSERT_LT(s.party().panelPartyTime->GetComponent<eui::Widget>()->screenRect().x, r.x + r.width)
        << "the timer no longer covers " << name << "; the test shows nothing";
    std::vector<eui::RaycastResult> hits;
    // Near the button's top right corner, where the timer stands (the point from the bottom).
    const float fromBottom = static_cast<float>(engine::Screen::height()) - (r.y + 10);
    eui::Raycast(*s.screen->ui->panelCanvas, {r.x + r.width - 10, fromBottom}, hits);
    ASSERT_FALSE(hits.empty()) << name;
    EXPECT_EQ(hits.front().widget, button) << name << " lies under " << hits.front().gameObject->name();
  }
}

TEST_F(ui, MessagesToAllListThePresetsInOrderAndSendTheirNames) {
  PartyScreen s(NetGameLocationEnum::Wan);
  auto& party = s.party();
  ASSERT_NE(party.btnSendMessageToAll, nullptr);
  const auto entries = party.messages();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->customMessage, CustomMessageEnum::CM_QuitGame);
  EXPECT_EQ(entries[1]->customMessage, CustomMessageEnum::CM_GameBlocked);
  EXPECT_EQ(entries[0]->txtMessage->text, build::Tr("CM_QuitGame"));
  EXPECT_EQ(entries[1]->txtMessage->text, build::Tr("CM_GameBlocked"));
  EXPECT_NE(entries[1]->txtMessage->text, "CM_GameBlocked");

  std::vector<std::string> sent;
  for (auto* entry : entries) entry->sendToAll = [&](const std::string& text) { sent.push_back(text); };
  party.btnSendMessageToAll->Click();
  EXPECT_TRUE(party.panelMessagesToAll->activeSelf());
  entries[1]->GetComponent<eui::Button>()->Click();
  EXPECT_EQ(sent, std::vector<std::string>{"CM_GameBlocked"});
  EXPECT_FALSE(party.panelMessagesToAll->activeSelf());
}

TEST_F(ui, ConnectionIndicatorCutsItsSheetTopRowFirstAndRunsOneAnimation) {
  engine::Scene scene;
  engine::GameObject* object = scene.CreateGameObject("PlayerConnect");
  auto* image = object->AddComponent<eui::Image>();
  auto* connect = object->AddComponent<UIPlayerConnect>();
  connect->Columns = 4;
  connect->Rows = 2;
  connect->textureAnimation = std::make_shared<engine::Texture2D>(256, 128);
  connect->FramesPerSecond = 8;
  connect->spriteConnected = shared::ui::ConnectedPicture(16);
  EXPECT_FLOAT_EQ(UIPlayerConnect{}.RunTimeInSeconds(), 2.5f);
  EXPECT_FLOAT_EQ(connect->RunTimeInSeconds(), 1.0f);
  scene.RunFrame();

  EXPECT_EQ(connect->imgBackground, image);
  ASSERT_EQ(connect->nbSprites, 8);
  ASSERT_EQ(connect->sprites.size(), 8u);
  EXPECT_EQ(connect->sprites[0].rect, (eui::Rect{0, 64, 64, 64}));  // top left
  EXPECT_EQ(connect->sprites[3].rect, (eui::Rect{192, 64, 64, 64}));
  EXPECT_EQ(connect->sprites[4].rect, (eui::Rect{0, 0, 64, 64}));  // bottom left
  EXPECT_EQ(image->uvRect, (eui::Rect{0, 0.5f, 0.25f, 0.5f}));     // frame 0, still
  EXPECT_FALSE(connect->animating());

  connect->PlayAnimation();
  connect->PlayAnimation();
  EXPECT_EQ(connect->spriteIndex, 1);  // the task's first frame
  EXPECT_EQ(scene.tasks().Count(), 1u);
  // One frame of the sheet per 1/8 s, round from the last to the first.
  for (int i = 0; i < 8; ++i) scene.RunFrame(0.125);
  EXPECT_EQ(connect->spriteIndex, 1);
  EXPECT_EQ(image->uvRect, (eui::Rect{0.25f, 0.5f, 0.25f, 0.5f}));

  // A stop and a new start before the task's next step keep one task.
  connect->StopAnimation();
  connect->PlayAnimation();
  EXPECT_EQ(scene.tasks().Count(), 1u);

  connect->ShowNothing();
  scene.RunFrame(0.125);
  EXPECT_FALSE(connect->animating());
  EXPECT_EQ(image->texture, connect->spriteConnected.texture);
  EXPECT_EQ(image->uvRect, (eui::Rect{0, 0, 1, 1}));
}

TEST_F(ui, ConnectionIndicatorShowsTheConnectedPictureWhenTheConnectionStandsFromTheStart) {
  engine::Scene scene;
  engine::GameObject* object = scene.CreateGameObject("PlayerConnect");
  auto* image = object->AddComponent<eui::Image>();
  auto* connect = object->AddComponent<UIPlayerConnect>();
  connect->textureAnimation = shared::ui::ConnectionSheet(connect->Columns, connect->Rows, 16);
  connect->spriteConnected = shared::ui::ConnectedPicture(16);
  auto* watch = object->AddComponent<shared::ui::ConnectionWatch>();
  watch->indicator = connect;
  bool up = true;
  watch->connected = [&] { return up; };
  scene.RunFrames(3);
  EXPECT_FALSE(connect->animating());
  EXPECT_EQ(image->texture, connect->spriteConnected.texture);
  EXPECT_EQ(image->uvRect, (eui::Rect{0, 0, 1, 1}));

  // Lost, the ring turns; back, the task ends on the connected picture.
  up = false;
  scene.RunFrame(0.1);
  EXPECT_TRUE(connect->animating());
  EXPECT_EQ(image->texture, connect->textureAnimation);
  up = true;
  for (int i = 0; i < 3; ++i) scene.RunFrame(0.2);
  EXPECT_FALSE(connect->animating());
  EXPECT_EQ(image->texture, connect->spriteConnected.texture);
}
