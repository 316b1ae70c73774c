#pragma once
// The network lobby's pieces: the game server as the lobby sees it, the rows of the party list and
// the host's seat list.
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
namespace tarnwick::shared::net {
class Party;
}

namespace tarnwick::shared::ui {

class UIMainMenu;

// The game server this device hosts for a party on the local network. The menu may not reach the
// server's library; the program shell installs one that runs the real server.
class ILanServer {
 public:
  virtual ~ILanServer() = default;
  // Starts the server; `started` runs, on the starting thread, once its listeners are open.
  // False when no listener could be opened. Sets Global::vardoServer, and clears it on failure.
  virtual bool Start(std::function<void()> started) = 0;
  // Stops the server and clears Global::vardoServer.
  virtual void Stop() = 0;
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
  void Join();
  // Covers the row once the civilization was accepted.
  void Block();
};

// A seat of the party being set up: a player, or "waiting" for a free seat.
class UIPartyPlayerHelper : public engine::Component {
 public:
  std::shared_ptr<game::Player> player;
  engine::ui::Label* txtPlayerName = nullptr;
  engine::ui::Button* btnDelete = nullptr;
  engine::ui::Label* txtCountry = nullptr;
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

}  // namespace tarnwick::shared::ui

namespace tarnwick::vardo::menu {

// Adds the lobby's pages to the menu's canvas, with the discovery and the main-thread queue.
void BuildLobbyPages(shared::ui::UIMainMenu& menu, engine::GameObject& canvas);

}  // namespace tarnwick::vardo::menu
