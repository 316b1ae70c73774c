// The model's process-wide state as a fresh process has it: no game, no players, no loaded
// tables or translations. The folders, service keys, device and settings stay: they are the
// process's own, set once from its environment.
#include "../../engine/support/ProcessState.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"

namespace tarnwick::testing {
namespace {

using vardo::Global;

// The values a fresh process starts with, taken before any test runs (Global's members are
// initialised before this object, which follows their definitions).
struct Defaults {
  int unitLayer = Global::unitLayer;
  int constructionCostRatio = Global::constructionCostRatio;
  std::string autoSavePattern = Global::autoSavePattern;
  vardo::Color playerColor = Global::playerColor;
  std::vector<vardo::Color> playerColors = Global::playerColors;
  int civilizationPoints = Global::civilizationPoints;
  std::string mainMenuScene = Global::mainMenuScene;
  std::string qel2AdId = Global::qel2AdId;
  shared::net::NetGameLocationEnum netGameLocation = Global::netGameLocation;
  shared::net::PartyMode partyMode = Global::partyMode;
  int hackProduction = Global::hackProduction;
  int32_t playerId = Global::playerId;
};
const Defaults defaults;

const BeforeEveryTest modelState([] {
  Global::worldParam.reset();
  Global::players.clear();
  Global::userPlayer = nullptr;
  Global::playerTurn = nullptr;
  Global::gameState = Global::GameStateEnum::Nothing;
  Global::turnNumber = 1;
  Global::uniqueBuildings.clear();
  Global::savedGameToLoad.clear();
  Global::savedGameSelected.reset();
  Global::savedGames.clear();
  Global::currentMapId = Global::currentCityId = Global::currentUnitId = 0;
  Global::unitLayer = defaults.unitLayer;
  Global::isDebug = false;
  Global::constructionCostRatio = defaults.constructionCostRatio;
  Global::autoSavePattern = defaults.autoSavePattern;
  Global::abilities.reset();
  Global::playerColor = defaults.playerColor;
  Global::playerColors = defaults.playerColors;
  Global::civilizationPoints = defaults.civilizationPoints;
  Global::mainMenuScene = defaults.mainMenuScene;
  Global::errorLog.reset();
  Global::gameCrashed = false;
  Global::civilizations.clear();
  Global::civSelected.reset();
  Global::customMapSelected.reset();
  Global::advisorsDisabled = false;
  Global::netGameLocation = defaults.netGameLocation;
  // A party's start picks this device's seat by it.
  Global::playerId = defaults.playerId;
  Global::vardoServer = nullptr;
  Global::vardoClient = nullptr;
  Global::vardoChatClient = nullptr;
  Global::partyMode = defaults.partyMode;
  Global::party.reset();
  Global::mainMenu = nullptr;
  Global::netFileGame.reset();
  Global::worldServer.reset();
  Global::qel2AdId = defaults.qel2AdId;
  Global::translations.reset();
  Global::onlinePartySelected.reset();
  Global::hackGold = 0;
  Global::hackTechnology = false;
  Global::hackProduction = defaults.hackProduction;
  Global::hackWar = false;
  // The tables are read again by the next test that asks for them: a game translates their names.
  shared::game::GameData::DestroyInstance();
  shared::hex::HexWorld::instance = nullptr;
});

}  // namespace
}  // namespace tarnwick::testing
