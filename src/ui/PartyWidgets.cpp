/*
 * Runs the countdown of a turn, a list of preset messages and a connection indicator on the world
 * screen. Install builds them and wires them up: the countdown's end runs the world's end of turn,
 * and ConnectionWatch polls the connection on each update to start or stop the indicator. The
 * countdown is measured against an end time, so a pause is made good by moving that time. The
 * indicator is a coroutine sharing a flag with its controls; its frames are painted in code as one
 * sheet, which Start cuts up.
 */
#include "ui/PartyWidgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Time.h"
#include "model/Global.h"
#include "model/TranslationManager.h"
#include "model/HexWorld.h"
#include "net/client/VardoClient.h"
#include "scene/WorldUiScene.h"
#include "turn/LocalTurn.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using vardo::Global;
using vardo::Session;

// ---- Turn timer ----

float UIPartyTimeHelper::Now() const { return clock ? clock() : engine::Time::time(); }

std::string UIPartyTimeHelper::TimeText(int seconds) {
  if (seconds >= 60) return std::to_string(seconds / 60) + "m " + std::to_string(seconds % 60) + "s";
  return std::to_string(seconds) + "s";
}

// The label is written here at once, since the next refresh waits for what is left of timeLeft,
// which a new turn does not reset.
void UIPartyTimeHelper::Init(int time) {
  startTime = Now();
  endTime = startTime + static_cast<float>(time);
  if (txtPartyTime) txtPartyTime->text = TimeText(time);
  isPaused = false;
  gameObject().SetActive(true);
}

void UIPartyTimeHelper::Pause(const std::string& message) {
  isPaused = true;
  pauseTime = Now();
  if (txtPartyTime) txtPartyTime->text = Tr(message);
}

void UIPartyTimeHelper::Restart() {
  // Only a pause is given back: a restart while counting would add time that never passed.
  if (!isPaused) return;
  isPaused = false;
  // The end moves by the length of the pause. With an end at 100, a pause at 70 and a restart at
  // 85, the end becomes 115 and 30 s are left, as before.
  endTime += Now() - pauseTime;
}

// The clamp keeps the cast to int in range however far the clock is from the end time.
void UIPartyTimeHelper::UpdatePartyTime() {
  // Toward zero, so 0.9 s left reads 0s and ends the turn.
  const int s = static_cast<int>(std::clamp(endTime - Now(), -1e9f, 1e9f));
  if (txtPartyTime) txtPartyTime->text = TimeText(s);
  if (s > 0) return;
  // Set before the callback: if ending the turn leads to Init for a new one, its isPaused = false
  // must stay the last word. It also keeps Update from ending the same turn again a second later.
  isPaused = true;
  if (endOfTurn) endOfTurn();
}

// timeLeft merely paces the refresh. The time shown comes from endTime, so late or uneven frames
// do not add up to an error in the countdown.
void UIPartyTimeHelper::Update() {
  if (isPaused) return;
  timeLeft -= engine::Time::deltaTime();
  if (timeLeft > 0) return;
  UpdatePartyTime();
  timeLeft = 1;
}

// ---- Messages to all ----

void UIMessageToAllHelper::Init(net::CustomMessageEnum msg, const TranslationManager& trans,
                                engine::GameObject* panelToClose) {
  customMessage = msg;
  panel = panelToClose;
  const std::string name(ToString(msg));
  // The message's name doubles as its translation key, and is shown as it is when there is no
  // translation.
  if (txtMessage) txtMessage->text = trans.GetTranslation(name).value_or(name);
}

// What goes out is the name, not the translated label. With neither a sendToAll nor a client
// nothing is sent, but the panel still closes.
void UIMessageToAllHelper::SendMessageToAll() {
  const std::string name(ToString(customMessage));
  if (sendToAll)
    sendToAll(name);
  else if (net::VardoClient::current)
    net::VardoClient::current->SendMessageToAllPlayers(name);
  if (panel) panel->SetActive(false);
}

// ---- Connection indicator ----

void UIPlayerConnect::Show(const engine::ui::SpriteFrame& frame) {
  if (!imgBackground) return;
  imgBackground->texture = frame.texture;
  // The whole texture is the fallback for a frame without a usable size.
  imgBackground->uvRect = {0, 0, 1, 1};
  if (frame.texture && frame.rect.width > 0 && frame.texture->width() > 0 && frame.texture->height() > 0) {
    const float w = static_cast<float>(frame.texture->width()),
                h = static_cast<float>(frame.texture->height());
    // Pixels become fractions of the texture: in a 320 x 320 sheet of 64-pixel frames, the top
    // left one at (0, 256) gives {0, 0.8, 0.2, 0.2}.
    imgBackground->uvRect = {frame.rect.x / w, frame.rect.y / h, frame.rect.width / w, frame.rect.height / h};
  }
}

void UIPlayerConnect::Start() {
  if (!imgBackground) imgBackground = GetComponent<engine::ui::Image>();
  // Without a sheet or a valid grid, sprites stays empty, and Animate then goes straight to the
  // connected picture.
  if (!textureAnimation || Columns <= 0 || Rows <= 0) return;
  nbSprites = Columns * Rows;
  // Whole pixels per frame: a remainder of the division is left out of the frames.
  const int w = textureAnimation->width() / Columns, h = textureAnimation->height() / Rows;
  sprites.clear();
  // Texture rows count from the bottom; frames from the top.
  for (int row = 0; row < Rows; ++row)
    for (int column = 0; column < Columns; ++column)
      sprites.push_back(
          {textureAnimation,
           {static_cast<float>(column * w), static_cast<float>(textureAnimation->height() - (row + 1) * h),
            static_cast<float>(w), static_cast<float>(h)}});
  spriteIndex = 0;
  Show(sprites[0]);
  // Covers a flag set before the frames were cut; PlayAnimation returns early while it is set and
  // would not start the task later.
  if (animationIsOn) task_ = StartCoroutine(Animate());
}

bool UIPlayerConnect::animating() const { return task_ != 0 && scene().tasks().IsRunning(task_); }

void UIPlayerConnect::PlayAnimation() {
  if (animationIsOn) return;
  animationIsOn = true;
  // A stop not yet seen by the running task is undone by this; a second task would run the
  // frames twice as fast.
  if (!animating()) task_ = StartCoroutine(Animate());
}

void UIPlayerConnect::Stop() {
  animationIsOn = false;
  // A connection that stands from the start would otherwise keep the still first frame of the
  // turning ring, which reads as "connecting".
  if (!animating()) Show(spriteConnected);
}

engine::Task UIPlayerConnect::Animate() {
  while (animationIsOn && !sprites.empty()) {
    // Steps before showing, as Start has already shown frame 0. The index is a member, so a
    // resumed animation goes on from where it stopped; with 25 frames, 24 wraps to 0.
    spriteIndex = spriteIndex + 1 >= static_cast<int>(sprites.size()) ? 0 : spriteIndex + 1;
    Show(sprites[static_cast<size_t>(spriteIndex)]);
    // At 10 frames a second this waits 0.1 s, so a stop can take that long to show. A rate of zero
    // or less waits 0 s instead of dividing by it.
    co_await engine::WaitSeconds(FramesPerSecond > 0 ? 1.0 / FramesPerSecond : 0.0);
  }
  Show(spriteConnected);
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Paints a round dot of radius r at (cx, cy), blended over what is there.
void Dot(engine::Texture2D& t, float cx, float cy, float r, engine::Color color) {
  // The box reaches a pixel past the radius to take in the soft edge.
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Opacity falls from 1 to 0 over one pixel around the radius, measured from pixel centres:
      // for r = 5, a distance of 4.5 gives 1, 5 gives 0.5 and 5.5 gives 0.
      const float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f) * color.a;
      if (a <= 0 || x < 0 || y < 0 || x >= t.width() || y >= t.height()) continue;
      const engine::Color under = t.GetPixel(x, y);
      t.SetPixel(x, y,
                 {color.r * a + under.r * (1 - a), color.g * a + under.g * (1 - a),
                  color.b * a + under.b * (1 - a), a + under.a * (1 - a)});
    }
}

std::shared_ptr<engine::Texture2D> Blank(int width, int height) {
  auto t = std::make_shared<engine::Texture2D>(width, height);
  t->wrapMode = engine::TextureWrapMode::Clamp;
  // Dot blends over the pixels already there, so they must start out transparent.
  t->Fill({0, 0, 0, 0});
  return t;
}

// Eight dots on a ring, the brightest one turning clockwise from the top as `turn` goes 0 to 1.
void Ring(engine::Texture2D& t, int x0, int y0, int size, float turn, engine::Color color) {
  // For a size of 64 the ring's radius is 20.48 and the largest dot's 8.32. Together they stay
  // under the half size of 32, so a ring does not spill into the neighbouring frame of a sheet.
  const float c = static_cast<float>(size) / 2, radius = static_cast<float>(size) * 0.32f;
  for (int i = 0; i < 8; ++i) {
    const float angle = (static_cast<float>(i) / 8 + turn) * 2 * kPi;
    // The dot at the head is full, those behind it fade.
    const float behind = std::fmod(8 - static_cast<float>(i), 8.0f) / 8;
    // Dot 0 is the head with fade 1. Dot 7, just behind it, has behind = 1/8 and fade 0.9; dot 1,
    // the tail's end, has 7/8 and 0.3.
    const float fade = 1 - behind * 0.8f;
    Dot(t, static_cast<float>(x0) + c + radius * std::sin(angle),
        static_cast<float>(y0) + c + radius * std::cos(angle),
        static_cast<float>(size) * (0.08f + 0.05f * fade), {color.r, color.g, color.b, fade});
  }
}

}  // namespace

std::shared_ptr<engine::Texture2D> ConnectionSheet(int columns, int rows, int frameSize) {
  auto t = Blank(columns * frameSize, rows * frameSize);
  const int frames = columns * rows;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const int k = row * columns + column;
      // Rows are flipped so that frame 0 lands at the top, in the order Start cuts them. Dividing
      // by the frame count leaves the last of 25 at 0.96 of a turn, so the wrap to frame 0 is a
      // step like the others.
      Ring(*t, column * frameSize, (rows - 1 - row) * frameSize, frameSize, static_cast<float>(k) / frames,
           {1.0f, 0.74f, 0.22f, 1});
    }
  t->Apply();
  return t;
}

engine::ui::SpriteFrame ConnectedPicture(int size) {
  auto t = Blank(size, size);
  const float s = static_cast<float>(size), c = s / 2;
  Dot(*t, c, c, s * 0.42f, {0.16f, 0.62f, 0.3f, 1});
  // A tick: down-right stroke then the long up-right one, as a row of dots.
  const glm::vec2 a{s * 0.28f, s * 0.52f}, b{s * 0.44f, s * 0.34f}, d{s * 0.74f, s * 0.7f};
  // Both strokes are drawn in 20 steps, each much shorter than a dot is wide, so the dots merge
  // into lines. y counts upward here, which is why b lies below a.
  for (int i = 0; i <= 20; ++i) {
    const float f = static_cast<float>(i) / 20;
    const glm::vec2 p = a + (b - a) * f, q = b + (d - b) * f;
    Dot(*t, p.x, p.y, s * 0.06f, engine::Color::white());
    Dot(*t, q.x, q.y, s * 0.06f, engine::Color::white());
  }
  t->Apply();
  return {t, {0, 0, s, s}};
}

engine::ui::SpriteFrame NothingPicture(int size) {
  auto t = Blank(size, size);
  Ring(*t, 0, 0, size, 0, {0.55f, 0.58f, 0.62f, 1});
  t->Apply();
  const float s = static_cast<float>(size);
  return {t, {0, 0, s, s}};
}

// ---- On the world screen ----

void ConnectionWatch::Update() {
  if (!indicator) return;
  // A replaced check takes precedence over the client; having no client counts as not connected.
  // Both calls below bear being repeated on each update.
  if (connected ? connected() : net::VardoClient::current && net::VardoClient::current->IsConnected())
    indicator->ShowConnected();
  else
    indicator->PlayAnimation();
}

PartyWidgets PartyWidgets::Install(engine::GameObject& canvas, vardo::HexWorld& world) {
  PartyWidgets w;
  // Right of the resource bar, clear of the game menu and the notification strip.
  constexpr glm::vec2 kAt{836, 6}, kSize{200, 42};
  auto* panel = Add<eui::Panel>(canvas, "panelPartyTime", kAt, kSize);
  w.panelPartyTime = &panel->gameObject();
  AddFace(*w.panelPartyTime, kSize)->color = kPanelColor;
  w.partyTime = w.panelPartyTime->AddComponent<UIPartyTimeHelper>();
  w.partyTime->txtPartyTime =
      AddLabel(*w.panelPartyTime, "txtPartyTime", {48, 6}, {146, 30}, 20, kTitleColor);
  // Holds the world by reference, so the world must outlive the timer.
  w.partyTime->endOfTurn = [&world] { game::DoEndOfTurn(world); };
  vardo::WorldUiScene& links = vardo::WorldUiOf(world);
  links.SetPartyTime(w.partyTime);

  auto* image = Add<eui::Image>(*w.panelPartyTime, "imgConnection", {9, 4}, {34, 34});
  image->raycastTarget = false;
  w.playerConnect = image->gameObject().AddComponent<UIPlayerConnect>();
  // Drawn with the component's own grid, because Start cuts it by the same Columns and Rows. It
  // has to be set before Start, which does the cutting once.
  w.playerConnect->textureAnimation = ConnectionSheet(w.playerConnect->Columns, w.playerConnect->Rows, 64);
  w.playerConnect->spriteConnected = ConnectedPicture(64);
  w.playerConnect->spriteNothing = NothingPicture(64);
  w.connectionWatch = image->gameObject().AddComponent<ConnectionWatch>();
  w.connectionWatch->indicator = w.playerConnect;
  // Shown by the first turn time.
  w.panelPartyTime->SetActive(false);

  // The preset messages are an online party's; elsewhere neither the button nor the list exists.
  if (Session().netGameLocation != net::NetGameLocationEnum::Wan) return w;
  w.btnSendMessageToAll = AddButton(canvas, "btnSendMessageToAll", {kAt.x, kAt.y + kSize.y + 6},
                                    {kSize.x, 34}, Tr("MessageToAll"));
  // Narrow enough to leave the notification strip on the right uncovered.
  constexpr glm::vec2 kListSize{276, 150};
  // The button spans y 54 to 88, so the list at 94 opens 6 below it.
  auto* list = Add<eui::Panel>(canvas, "panelMessagesToAll", {kAt.x, kAt.y + kSize.y + 46}, kListSize);
  w.panelMessagesToAll = &list->gameObject();
  AddFace(*w.panelMessagesToAll, kListSize);
  AddLabel(*w.panelMessagesToAll, "txtMessagesToAll", {12, 6}, {kListSize.x - 24, 28}, 18, kTitleColor)
      ->text = Tr("MessageToAll");
  w.lstMessagesToAll =
      &AddColumn(*w.panelMessagesToAll, "lstMessagesToAll", {10, 40}, kListSize.x - 20)->gameObject();
  w.panelMessagesToAll->SetActive(false);
  // The listener keeps this pointer by value, since w is a local that is returned and cannot be
  // referred to later.
  engine::GameObject* shown = w.panelMessagesToAll;
  w.btnSendMessageToAll->onClick.AddListener([shown] { shown->SetActive(!shown->activeSelf()); });
  // Needs lstMessagesToAll and panelMessagesToAll, so it comes after both are set.
  w.InitCustomMessages(links.Map().translationManager);
  return w;
}

void PartyWidgets::InitCustomMessages(const TranslationManager& trans) {
  if (!lstMessagesToAll) return;
  // The index is cast to the enum, which therefore has to run from 0 without gaps.
  for (int i = 0; i < EnumCount(net::CustomMessageEnum{}); ++i) {
    const float width = lstMessagesToAll->GetComponent<eui::Widget>()->size.x;
    auto* row = AddButton(*lstMessagesToAll, "MessageToAll", {0, 0}, {width, 44});
    auto* entry = row->gameObject().AddComponent<UIMessageToAllHelper>();
    entry->txtMessage = Caption(*row);
    // The label must be assigned first, because Init writes the text into it.
    entry->Init(static_cast<net::CustomMessageEnum>(i), trans, panelMessagesToAll);
    row->onClick.AddListener([entry] { entry->SendMessageToAll(); });
  }
  // The rows were all added at (0, 0); the layout pass puts them in their places.
  eui::RebuildLayouts(*lstMessagesToAll);
}

std::vector<UIMessageToAllHelper*> PartyWidgets::messages() const {
  return RowsOf<UIMessageToAllHelper>(lstMessagesToAll);
}

}  // namespace tarnwick::shared::ui
