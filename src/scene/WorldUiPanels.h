#pragma once
// Where the in-game interface plugs its panels into the world scene: the scene's news, the
// diplomacy panel, the party's timer, the boxes and questions, the unit action panel. Each is
// none until set, and the interface takes back what it set before it goes.
namespace tarnwick::shared::game {
struct IDiplomacyHooks;
}

namespace tarnwick::vardo {

struct ISceneInterface;
struct IPartyTime;
struct IUnitActionPanel;
struct WorldEvents;

struct WorldUiPanels {
  virtual ~WorldUiPanels() = default;

  virtual void SetSceneInterface(ISceneInterface* panels) = 0;
  virtual void SetDiplomacyInterface(shared::game::IDiplomacyHooks* diplomacy) = 0;
  virtual void SetPartyTime(IPartyTime* time) = 0;
  virtual void SetEvents(WorldEvents* events) = 0;
  virtual void SetUnitActionPanel(IUnitActionPanel* panel) = 0;
  // Clears each of the world's links that still holds one of these (null ones are skipped).
  virtual void ReleasePanels(const ISceneInterface* panels, const shared::game::IDiplomacyHooks* diplomacy,
                             const IPartyTime* time, const WorldEvents* events,
                             const IUnitActionPanel* panel) = 0;
};

}  // namespace tarnwick::vardo
