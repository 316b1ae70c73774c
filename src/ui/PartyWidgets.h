#pragma once
// The world screen's widgets of a network party: the turn timer, the preset messages to every
// player and the connection indicator.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "model/GameEnums.h"
#include "scene/SceneInterface.h"

namespace tarnwick::vardo {
class HexWorld;
}

namespace tarnwick::shared::ui {

class TranslationManager;

// Counts the user's turn time down on the label, refreshed once a second, and ends his turn when
// it is up. Counting stops while paused, and the pause's length is given back on restart.
class UIPartyTimeHelper : public engine::Component, public vardo::IPartyTime {
 public:
  engine::ui::Label* txtPartyTime = nullptr;
  float startTime = 0;
  float endTime = 0;
  bool isPaused = true;
  float pauseTime = 0;
  float timeLeft = 1;  // until the next refresh of the label
  // The game clock in seconds: scene time unless replaced.
  std::function<float()> clock;
  // The user's end of turn, when the time is up.
  std::function<void()> endOfTurn;

  void Init(int time) override;
  void Pause(const std::string& message) override;
  void Restart() override;
  void UpdatePartyTime();
  void Update() override;
  // "2m 5s" from a minute on, else "45s" (negative seconds too).
  static std::string TimeText(int seconds);

 private:
  float Now() const;
};

// One preset message of the list of messages to all: its button sends the message's name to
// every other player and closes the list.
class UIMessageToAllHelper : public engine::Component {
 public:
  engine::ui::Label* txtMessage = nullptr;
  net::CustomMessageEnum customMessage = net::CustomMessageEnum::CM_QuitGame;
  engine::GameObject* panel = nullptr;
  // What sends a text to all; the device's game client unless replaced.
  std::function<void(const std::string&)> sendToAll;

  void Init(net::CustomMessageEnum msg, const TranslationManager& trans, engine::GameObject* panelToClose);
  void SendMessageToAll();
};

// A picture animated from a sheet of frames until it is stopped, after which it shows the
// connected picture.
class UIPlayerConnect : public engine::Component {
 public:
  std::shared_ptr<engine::Texture2D> textureAnimation;
  engine::ui::Image* imgBackground = nullptr;
  engine::ui::SpriteFrame spriteConnected;
  engine::ui::SpriteFrame spriteNothing;
  int Columns = 5;
  int Rows = 5;
  float FramesPerSecond = 10;
  // The frames cut from the sheet, top row first, left to right.
  std::vector<engine::ui::SpriteFrame> sprites;
  bool animationIsOn = false;
  int spriteIndex = 0;
  int nbSprites = 0;

  float RunTimeInSeconds() const { return static_cast<float>(Columns * Rows) / FramesPerSecond; }
  void Start() override;
  void PlayAnimation();
  // The three stop the animation; the connected picture shows at once when no task is running,
  // else at the task's next step.
  void StopAnimation() { Stop(); }
  void ShowConnected() { Stop(); }
  void ShowNothing() { Stop(); }
  // Whether the animation task is running.
  bool animating() const;

 private:
  void Show(const engine::ui::SpriteFrame& frame);
  void Stop();
  engine::Task Animate();
  engine::TaskId task_ = 0;
};

// Keeps an indicator turning while there is no connection, and still once there is one.
class ConnectionWatch : public engine::Component {
 public:
  UIPlayerConnect* indicator = nullptr;
  // Whether the connection stands: the device's game client unless replaced.
  std::function<bool()> connected;
  void Update() override;
};

// The three on the world screen, with the controls that drive them.
struct PartyWidgets {
  engine::GameObject* panelPartyTime = nullptr;
  UIPartyTimeHelper* partyTime = nullptr;
  UIPlayerConnect* playerConnect = nullptr;
  ConnectionWatch* connectionWatch = nullptr;
  engine::ui::Button* btnSendMessageToAll = nullptr;  // only in an online party
  engine::GameObject* panelMessagesToAll = nullptr;
  engine::GameObject* lstMessagesToAll = nullptr;

  // Builds them on the canvas, the timer hidden until a turn time starts, and makes the timer
  // the world's.
  static PartyWidgets Install(engine::GameObject& canvas, vardo::HexWorld& world);
  // One entry per preset message, in order, in the list of messages to all.
  void InitCustomMessages(const TranslationManager& trans);
  std::vector<UIMessageToAllHelper*> messages() const;
};

// The indicator's pictures, drawn in code: a sheet of a turning ring, the connected picture and
// the still one.
std::shared_ptr<engine::Texture2D> ConnectionSheet(int columns, int rows, int frameSize);
engine::ui::SpriteFrame ConnectedPicture(int size);
engine::ui::SpriteFrame NothingPicture(int size);

}  // namespace tarnwick::shared::ui
