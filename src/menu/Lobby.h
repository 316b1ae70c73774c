#pragma once
// The network lobby's pieces: the game server as the lobby sees it, the rows of the party list and
// the host's seat list.
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameEnums.h"

namespace tarnwick::shared::game {
class Player;
}
namespace tarnwick::shared::hex {
class HexWorldParam;
}  // namespace tarnwick::shared::hex
namespace tarnwick::shared::net {
class Party;
class WorldServer;
}  // namespace tarnwick::shared::net

namespace tarnwick::shared::ui {

class UIMainMenu;

// The game server this device hosts for a party on the local network. The menu may not reach the
// server's library; the program shell installs one that runs the real server.
class ILanServer {
 public:
  virtual ~ILanServer() = default;
  // Starts the server; `started` runs, on the starting thread, once its listeners are open.
  // False when no listener could be opened; it runs from the call on, and not after a failure.
  virtual bool Start(std::function<void()> started) = 0;
  virtual void Stop() = 0;
  // Between a Start that did not fail and the Stop.
  virtual bool Running() const = 0;
  // Where this device's own client reaches the server: its preferred address and its port.
  virtual std::optional<std::string> Address() const = 0;
  virtual int Port() const = 0;

  // The process's server; none: this program cannot host.
  static inline ILanServer* instance = nullptr;
};

// A row of the list of parties a server holds.
class UIPartyInfoHelper : public engine::Component {
 public:
  std::shared_ptr<net::Party> party;
  UIMainMenu* mainMenu = nullptr;
  engine::ui::Label* txtNumAI = nullptr;
  engine::ui::Label* txtNumPlayers = nullptr;
  engine::ui::Label* txtNumFree = nullptr;
  engine::GameObject* panelWaiting = nullptr;
  engine::ui::Label* txtWaiting = nullptr;
  engine::ui::Label* txtJoin = nullptr;
  engine::ui::Label* txtWorld = nullptr;
  engine::ui::Label* txtPartyName = nullptr;
  bool partyIsRunning = false;
  engine::ui::Label* txtHack = nullptr;
  engine::ui::Image* background = nullptr;

  void Init(std::shared_ptr<net::Party> p, UIMainMenu* mm, bool isRunning);
  // The party's world settings, in the menu's view of them.
  void ShowWorld();
  void Join();
  // Covers the row once the civilization was accepted.
  void Block();
};

// The read-only view of a party's world settings.
class UIPartyWorldConfigHelper : public engine::Component {
 public:
  engine::ui::Slider* sliderNbVeryBigIslands = nullptr;
  engine::ui::Slider* sliderNbBigIslands = nullptr;
  engine::ui::Slider* sliderNbMediumIslands = nullptr;
  engine::ui::Slider* sliderNbSmallIslands = nullptr;
  engine::ui::Slider* sliderResourceAmount = nullptr;
  engine::ui::Toggle* toggleRandomBiome = nullptr;
  engine::ui::Label* txtClimat = nullptr;
  engine::ui::Slider *sliderPlain = nullptr, *sliderGrass = nullptr, *sliderForest = nullptr,
                     *sliderJungle = nullptr, *sliderDesert = nullptr, *sliderTundra = nullptr,
                     *sliderLake = nullptr, *sliderMarsh = nullptr;
  engine::ui::Slider *sliderAluminium = nullptr, *sliderCoal = nullptr, *sliderHorse = nullptr,
                     *sliderIron = nullptr, *sliderMarble = nullptr, *sliderOil = nullptr, *sliderStone = nullptr,
                     *sliderUranium = nullptr, *sliderGems = nullptr, *sliderOthers = nullptr;
  UIMainMenu* mainMenu = nullptr;

  // Shows the settings, writing nothing back.
  void InitFromWorldConfig(const hex::HexWorldParam& param, UIMainMenu* mm);
  void Close();
};

// A seat of the party being set up: a player, or "waiting" for a free seat.
class UIPartyPlayerHelper : public engine::Component {
 public:
  std::shared_ptr<game::Player> player;
  engine::ui::Label* txtPlayerName = nullptr;
  engine::ui::Button* btnDelete = nullptr;
  engine::ui::Label* txtCountry = nullptr;
  engine::ui::Image* imgCountry = nullptr;  // the flag's plate, the code over it without a flag
  engine::ui::Image* background = nullptr;

  void Start() override;
  // The host rejects the seat's player; the seat becomes free at the same place.
  void Remove();
};

// The host's seat list.
class UICreateParty : public engine::Component {
 public:
  // Makes an empty seat row at the end of the grid (the layout's row).
  std::function<UIPartyPlayerHelper*(engine::GameObject& grid)> makeSeatRow;
  engine::GameObject* gridPlayers = nullptr;
  std::vector<UIPartyPlayerHelper*> players;

  void ClearPlayers();
  UIPartyPlayerHelper* AddPlayer(game::PlayerControlEnum control, std::shared_ptr<game::Player> player);
  // The local player first, then every other human seat (free ones empty); no computer seats.
  void InitFromParty(const net::Party& party);
  void Init();
  void AddAIPlayer();
  void AddHumanPlayer();
};

// A row of the list of online party servers.
class UIWorldServerHelper : public engine::Component {
 public:
  engine::ui::Image* colorLevel = nullptr;
  engine::ui::Label* txtServerName = nullptr;
  engine::ui::Label* lblLoadLevel = nullptr;
  engine::ui::Label* txtLoadLevelValue = nullptr;
  std::shared_ptr<net::WorldServer> server;
  engine::ui::Image* imgIcon = nullptr;
  engine::ui::Label* txtMessage = nullptr;
  UIMainMenu* mainMenu = nullptr;
  static constexpr engine::Color orangeColor{1, 0.5f, 0, 1};

  void InitFromWorldServer(std::shared_ptr<net::WorldServer> worldServer, UIMainMenu* menu);
  // Only a server that is up can be chosen.
  void Select();
};

// A row of the user's online parties, with the invitation's state and buttons.
class UIOnlinePartyHelper : public engine::Component {
 public:
  engine::ui::Label* txtPartyName = nullptr;
  engine::ui::Label* txtTurn = nullptr;
  engine::ui::Label* txtUpdateDate = nullptr;
  std::shared_ptr<net::Party> party;
  UIMainMenu* mainMenu = nullptr;
  engine::ui::Label* txtInvite = nullptr;
  engine::ui::Label* txtInvitationDate = nullptr;
  engine::ui::Button* btnInvite = nullptr;
  engine::ui::Button* btnAccept = nullptr;
  engine::ui::Button* btnReject = nullptr;
  engine::ui::Image* background = nullptr;

  void InitFromParty(std::shared_ptr<net::Party> p, UIMainMenu* menu);
  void Select();
  void Invite();
  void Accept();
  void Reject();
  // After the server confirmed an invitation change.
  void UpdateInvitation(std::optional<std::chrono::system_clock::time_point> invitationDate,
                        std::optional<bool> status);
};

// An invitee of an online party with the answer given.
class UIPlayerInvitationHelper : public engine::Component {
 public:
  engine::ui::Image* imgStatus = nullptr;
  engine::ui::Label* txtName = nullptr;
  engine::Color spriteAccepted{0.2f, 0.7f, 0.3f, 1};
  engine::Color spriteRejected{0.8f, 0.2f, 0.2f, 1};
  engine::Color spriteNoResponse{0.55f, 0.55f, 0.55f, 1};
  engine::ui::Label* txtStatus = nullptr;

  void Init(const std::string& name, std::optional<bool> status);
};

// A month of days to pick one from; days before today cannot be told apart from the others
// here: the lobby decides what a picked day means.
class UIDatePicker : public engine::Component {
 public:
  engine::ui::Label* txtMonth = nullptr;
  std::vector<engine::ui::Button*> days;  // 42 cells, Monday first
  // The shown month (tm_year and tm_mon), and the day picked in it, if any.
  std::tm shownMonth{};
  std::optional<std::tm> selectedDate;
  std::function<void()> onDatePicked;

  // Builds a hidden picker under the canvas.
  static UIDatePicker* Create(engine::GameObject& canvas);
  // Opens on the month of `today`, nothing picked.
  void Show(const std::tm& today);
  void ShowMonth(int year, int month);
  void NextMonth(int step);
  void PickDay(int day);
};

}  // namespace tarnwick::shared::ui

namespace tarnwick::vardo::menu {

// Adds the lobby's pages to the menu's canvas, with the discovery and the main-thread queue.
void BuildLobbyPages(shared::ui::UIMainMenu& menu, engine::GameObject& canvas);
// Adds the view of a party's world settings, hidden, over the menu's canvas.
void BuildPartyWorldView(shared::ui::UIMainMenu& menu, engine::GameObject& canvas);
// Adds the pages of online play: servers, the user's parties, invitations and the date pickers.
void BuildOnlineLobbyPages(shared::ui::UIMainMenu& menu, engine::GameObject& canvas);

}  // namespace tarnwick::vardo::menu
