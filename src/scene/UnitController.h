#pragma once
// The walk of one unit along a path of hexes, hex centre to hex centre, one step per frame.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "model/HexData.h"
#include "model/HexPoint.h"

namespace tarnwick::vardo {
class HexWorld;
}

namespace tarnwick::shared::game {

class Unit;

class UnitController : public engine::Component {
 public:
  // Links the controller to the unit; the world's table links the unit to it, and a deleted
  // unit is noticed through the weak link.
  void Attach(Unit* unit, vardo::HexWorld& world);
  Unit* unit = nullptr;
  // Read by the network reader thread before it queues a received walk; written here only.
  std::atomic<bool> isMoving{false};
  std::vector<hex::HexData*> unitPath;
  glm::vec3 unitDestPos{0.0f};
  int unitMovingNextIndexPath = 0;
  std::recursive_mutex lockMove;

  // A local walk: cut by move points and hostile hexes, then walked.
  void MoveUnitToHex(const std::vector<hex::HexData*>& hexes);
  // A road order toward the last hex: build here, or walk along the finished road.
  void RoadToHex(const std::vector<hex::HexData*>& hexes);
  // A walk received from `sender`'s device; refused (and logged) when it is not a path of
  // neighbouring hexes of the world, starting beside the unit, of a unit of that sender.
  bool MoveUnitToHexFromNet(const std::vector<hex::HexPoint>& pts, const Player* sender);

  // The hexes cut from a path (the walk's steps), with the hostile target where it was cut.
  struct Cut {
    std::vector<hex::HexData*> path;
    hex::HexData* hostileHex = nullptr;
    Unit* targetUnit = nullptr;
    City* targetCity = nullptr;
  };
  Cut CutPath(const std::vector<hex::HexData*>& hexes);

  // Shows a move the rules have already made: the model glides from `from` to where it stands
  // now in `seconds`, then rests there. Nothing of the game changes or waits on it, but the turn
  // that shows the move.
  void ShowStep(const glm::vec3& from, float seconds);
  bool showingStep() const;

  void OnDestroy() override;

 private:
  engine::Task ShowStepTask(glm::vec3 from, glm::vec3 to, float seconds);
  engine::TaskId showTask_ = 0;
  vardo::HexWorld& world() const;
  bool Alive() const;
  void StartWalk(std::vector<hex::HexData*> path, bool fromNet);
  engine::Task Walk(bool fromNet);
  // Moves the model toward unitDestPos; true when it stands there.
  bool Glide();
  // The first player met around a hex, made known (None); null when none.
  Player* FirstContact(hex::HexData* around, bool fromNet, bool all);
  void Arrive(hex::HexData* last, bool fromNet, const std::vector<hex::HexPoint>& moved);
  void StopAt(hex::HexData* hex, bool fromNet, const std::vector<hex::HexPoint>& moved);
  void Transport(hex::HexData* at);
  void RoadStep(hex::HexData* at);
  // The user's view and, in a network game, the owner's party view around a hex.
  void Reveal(hex::HexPoint around);
  void Play(UnitActionEnum action);
  std::weak_ptr<Unit> alive_;
  engine::ObjectRef<vardo::HexWorld> world_;
};

}  // namespace tarnwick::shared::game
