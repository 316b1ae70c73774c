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

// The values a fresh process starts with, taken before any test runs (Global's members are
// initialised before this object, which follows their definitions).
struct Defaults {
  int unitLayer = Global::unitLayer;
  int constructionCostRatio = Global::constructionCostRatio;
  std::string autoSavePattern = Global::autoSavePattern;
  std::vector<vardo::Color> playerColors = Global::playerColors;
  std::string mainMenuScene = Global::mainMenuScene;
  std::string qel2AdId = Global::qel2AdId;
  int32_t playerId = Global::playerId;
};
const Defaults defaults;

const BeforeEveryTest modelState([] {
  // Each test plays its own game.
  vardo::BeginSession();
  Global::savedGames.clear();
  Global::unitLayer = defaults.unitLayer;
  Global::isDebug = false;
  Global::constructionCostRatio = defaults.constructionCostRatio;
  Global::autoSavePattern = defaults.autoSavePattern;
  Global::playerColors = defaults.playerColors;
  Global::mainMenuScene = defaults.mainMenuScene;
  Global::errorLog.reset();
  Global::civilizations.clear();
  Global::advisorsDisabled = false;
  Global::qel2AdId = defaults.qel2AdId;
  // A party's start picks this device's seat by it.
  Global::playerId = defaults.playerId;
  // The tables are read again by the next test that asks for them: a game translates their names.
  shared::game::GameData::DestroyInstance();
  shared::hex::HexWorld::instance = nullptr;
});

}  // namespace
}  // namespace tarnwick::testing
