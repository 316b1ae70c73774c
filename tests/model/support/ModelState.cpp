// The model's process-wide state as a fresh process has it: no game (a fresh session), no loaded
// tables. The folders, service keys, device and settings stay: they are the process's own, set
// once from its environment.
#include "../../engine/support/ProcessState.h"
#include "model/GameData.h"
#include "model/GameSession.h"
#include "model/Global.h"
#include "model/HexWorld.h"

namespace tarnwick::testing {
namespace {

using vardo::Global;
using vardo::Session;

const BeforeEveryTest modelState([] {
  // Each test plays its own game.
  vardo::BeginSession();
  Global::process = {};
  // The tables are read again by the next test that asks for them: a game translates their names.
  shared::game::GameData::DestroyInstance();
  shared::hex::HexWorld::instance = nullptr;
});

}  // namespace
}  // namespace tarnwick::testing
