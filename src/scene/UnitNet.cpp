#include "scene/UnitNet.h"

#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"

namespace tarnwick::vardo {

UnitSends& NetUnitSends() {
  static UnitSends sends;
  return sends;
}

void SendMoveUnit(shared::game::Unit* unit, const std::vector<shared::hex::HexPoint>& points) {
  if (!shared::game::IsNetworkGame() || points.empty() || !NetUnitSends().moveUnit) return;
  NetUnitSends().moveUnit(unit, points);
}

void SendDeleteUnit(shared::game::Unit* unit) {
  if (shared::game::IsNetworkGame() && NetUnitSends().deleteUnit) NetUnitSends().deleteUnit(unit);
}

void SendUpdateHexData(const shared::hex::HexData& hex) {
  if (shared::game::IsNetworkGame() && NetUnitSends().updateHexData) NetUnitSends().updateHexData(hex);
}

void SendUpdateUnit(shared::game::Unit* unit) {
  if (shared::game::IsNetworkGame()) shared::game::RulesHooks().SendUpdateUnit(unit, nullptr);
}

}  // namespace tarnwick::vardo
