#pragma once
// The controller of the world scene: it brings the scene up step by step, has its world built
// and dressed (WorldBuilder), and plays the game on it: players, map objects, fog, selection.
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/ObjectTable.h"
#include "engine/Task.h"
#include "model/HexWorld.h"
#include "scene/LoadingDisplay.h"
#include "scene/SceneHooks.h"
#include "scene/SceneInterface.h"
#include "scene/WorldEvents.h"
#include "scene/WorldSelection.h"
#include "scene/WorldUiDebug.h"
#include "scene/WorldUiScene.h"
#include "scene/WorldUiSetUp.h"
#include "worldgen/Water.h"

namespace tarnwick::shared::game {
class City;
class Unit;
class Player;
class UnitController;
struct AdvisorEventType;
class GameData;
}  // namespace tarnwick::shared::game

namespace tarnwick::vardo {

class CameraHelper;
class UrbanHelper;
class HexZoneHelper;
class WorldBuilder;
struct WorldPlay;
class WorldSides;

class HexWorld : public engine::Component,
                 public shared::hex::HexWorld,
                 public WorldUiScene,
                 public WorldUiDebug,
                 public WorldUiSetUp {
 public:
  HexWorld();
  ~HexWorld() override;

  // The running world scene.
  static inline HexWorld* instance = nullptr;
  // The id the party's server knows this device's user by: the game client's (an online
  // account's on an online server), else the local network's.
  static int32_t PartyUserId();

  // The building and dressing of the world.
  WorldBuilder& builder() override { return *builder_; }
  const WorldBuilder& builder() const { return *builder_; }

  // The world's parameters.
  int worldWidth = 0, worldHeight = 0;  // in cells
  bool isDebug = false;
  int tessellationLevel = 0;
  int numVerticesPerMountain = 0;
  float _unitMovingSpeed = 50;
  float _flyingUnitMovingSpeed = 80;
  float onlyAIStartTime = 0;
  bool isInitialized = false;

  // Templates the scene gives; plain objects stand in when they are missing.
  const engine::GameObject* selectorTemplate = nullptr;
  const engine::GameObject* progressLoading = nullptr;

  // Scene objects made here.
  engine::GameObject* selectorObject = nullptr;
  engine::GameObject* _camObj = nullptr;
  LoadingDisplay* _progress = nullptr;

  // The columns and rows the user has explored.
  shared::hex::ExploredArea explored;

  // The outcome of building the world: set once, when it is complete or has failed.
  bool generationFailed = false;
  std::string generationError;
  engine::Event<const std::string&> GenerationFailed;
  void FailWorld(std::string reason) { Fail(std::move(reason)); }

  void Start() override;
  void OnDestroy() override;

  // Start-up, one step per frame, then the world source.
  engine::Task Init();
  void InitProgressLoading();
  void InitWorldParam();
  void InitObjects();
  void InitSelector();
  void InitNumVerticesPerMountain();
  void StartGame();
  // Leaves the world scene for the main menu.
  void QuitGame() override;
  // Usage events: the new world's parameters; the user's figures (every hundredth turn).
  void SendAnalyticsWorldParam();
  void SendPlayerStatistics() override;
  void Update() override;

  // ---- The layers above (turn, saves, ui); the process's own registrations are Sources(). ----
  // What the turn layer and the saved games reach of this world: a few narrow interfaces each
  // (scene/TurnWorld*.h, scene/SaveWorld*.h), answered by its sides.
  WorldSides& sides() const { return *sides_; }
  // The turn layer's side of playing on this world; none: the world's own answers.
  WorldPlay* play = nullptr;
  WorldPlay& Play();
  // An error escaped a frame of this world's scene while the game ran: the game stops (the crash
  // flag), is saved, and the user is asked about the report. Once per game.
  void GameCrashed(const std::string& what, const std::string& stackTrace);
  // The panels over the world; none headless.
  ISceneInterface* sceneInterface = nullptr;
  // The in-game interface's panels, boxes and questions; none headless. Without it the name
  // prompt takes its default text at once, messages go to the log, a Yes/No question is answered
  // No, no error report is sent and the crash save's notice is a message.
  WorldEvents* events = nullptr;
  // The party's turn timer; none headless.
  IPartyTime* partyTime = nullptr;
  // The diplomacy panel and the trade-route board over the world; none headless.
  shared::game::IDiplomacyHooks* diplomacyInterface = nullptr;

  // ---- Taps: a point of the ground to its hex, then to the handlers above. ----
  bool ClickAt(float x, float z) override;
  void ShowStackedUnits(float x, float z);
  void ShowHexTooltip(float screenX, float screenY, const glm::vec3& hit) override;
  void HideTooltipHelper() override;
  // The hex under a screen point, by a ray from the main camera into the scene's colliders.
  shared::hex::HexData* HexAtScreenPoint(const glm::vec2& screenPoint) const;
  CameraHelper* _camHelper = nullptr;

  // ---- Clicks, selection and the unit action panel (WorldClicks.cpp). ----
  WorldSelection& selection() override { return selection_; }
  const WorldSelection& selection() const { return selection_; }
  bool ClickAt(shared::hex::HexPoint pt);
  bool SelectUnit(shared::hex::HexData* hex);
  void SelectUnit(shared::game::Unit* unit) override;
  void SelectUnitAndSeeIt(shared::game::Unit* unit);
  void SelectTransportedUnit(shared::game::Unit* unit);
  void UnSelectUnit() override;
  void ShowUnitActionPanel();
  void ExplainMissingCityAction(const shared::game::Unit& unit);
  void ShowTransportedUnitActionPanel();
  void ShowUnitActionPanelCancel();
  void ShowUnitActionPanelOkCancel();
  void HideUnitActionPanel(bool selector, bool unitInfo, bool hexTarget, bool hexZone, bool unitPath);
  void HideUnitActionPanelAll() override { HideUnitActionPanel(true, true, true, true, true); }
  // Whether the panel offers the order to the unit now (the move points and the order's rule).
  bool IsActionOffered(const shared::game::Unit& unit, shared::game::UnitActionEnum action) const;
  bool IsUpgradeEnabled(const shared::game::Unit& unit) const;
  void ApplyUnitAction(const std::string& action) override;
  void ShowUnitInfo(shared::game::Unit* unit);
  void ShowSelector(glm::vec3 position);
  void HideSelector();
  void GoToNextUnit();
  void GoToNextUnitWithoutAction();
  void GoFirstUnit();
  // The strip's button of idle units goes once no unit of the user waits for an order.
  void CheckUnitsNoAction();
  void SelectCity(shared::game::City* city) override;
  void GoOutFromCity();
  void RestoreTransportedModels();
  // The selection of a unit: the user's gets the panel and its remaining path (also for the
  // standing orders that walk when `pathToo`), another player's only the information.
  void TakeSelection(shared::game::Unit* unit, bool pathToo);
  // The highlight object of a list of hexes, made on first use in its colour.
  void ShowHighlight(engine::GameObject*& object, const char* name, engine::Color color,
                     const std::vector<shared::hex::HexData*>& hexes);

  // ---- Move orders, paths and single steps (UnitMoves.cpp). ----
  // What a step onto `to` costs the unit: in a walk, or as a single step.
  float StepCost(const shared::game::Unit& unit, const shared::hex::HexData& from,
                 const shared::hex::HexData& to, bool singleStep) const;
  void UnitAction_Move();
  void UnitAction_RoadTo();
  void UnitAction_Move_GeneratePath(shared::hex::HexPoint destination);
  void UnitAction_MoveOk();
  void UnitAction_RoadToOk();
  // Whether a destination needs the declare-war question first.
  bool NeedsWarQuestion(const shared::game::Unit& unit, const shared::hex::HexData& hex) const;
  void DeclareWarConfirmed();
  void DeclareWarCanceled();
  void UpdateUnitPath();
  void ShowUnitPath();
  void HideUnitPath();
  void MoveUnitToHex(shared::game::Unit* unit, shared::hex::HexData* direction, bool fastMovement);
  void MoveUnit(shared::game::Unit* unit, shared::hex::HexPoint pt);
  void RotateUnit(shared::game::Unit* unit, float angle);
  bool IsBoat(const shared::game::Unit& unit) const;
  void ChangeLandUnitToNavalUnit(shared::game::Unit* unit);
  void ChangeNavalUnitToLandUnit(shared::game::Unit* unit);
  // The unit's walker, made on its model when it has none.
  shared::game::UnitController* ControllerOf(shared::game::Unit* unit);
  // The unit's walker if it has one; a unit that has never walked has none.
  shared::game::UnitController* WalkerOf(const shared::game::Unit* unit) const { return walkers.Find(unit); }
  // The walkers by unit: a removed unit's entry goes at once, as a new unit may take its address.
  engine::ObjectTable<shared::game::Unit, shared::game::UnitController> walkers;
  void FastMove(shared::game::Unit* unit, const std::vector<shared::hex::HexData*>& path);
  // The path mesh of hexes: six vertices and four triangles each, at height 0.1.
  std::shared_ptr<engine::Mesh> BuildHexTargetMesh(const std::vector<shared::hex::HexData*>& hexes) const;

  // ---- Unit orders (UnitOrders.cpp). ----
  void UnitAction_City();
  void UnitAction_Disband();
  void DeleteUnitConfirmed();
  void DeleteUnitCanceled();
  void UnitAction_Defend();
  void UnitAction_Alert();
  void UnitAction_Rest();
  void UnitAction_Nothing();
  void UnitAction_AutoImprove();
  void UnitAction_Improve();
  void ConstructImprovement(shared::game::TerrainImprovementTypeEnum type) override;
  void UnitAction_Trade();
  std::vector<shared::game::City*> TradeCandidates(const shared::game::Unit& unit) const;
  void UnitAction_Upgrade();
  void UnitAction_Promotion() {}
  void UnitAction_Explore();
  void UnitAction_AirTransport();
  void UnitAction_Attack();
  void UnitAction_Bombarde();
  void UnitAction_Ok();
  void UnitAction_Cancel();
  void UpdateHexTarget();
  void ShowHexTarget();
  void HideHexTarget();
  // The outline of the hexes within the radius of the centre, shown over the map; the hexes,
  // centre included, come back.
  std::vector<shared::hex::HexData*> ShowHexZone(shared::hex::HexPoint center, int radius);
  void HideHexZone();
  engine::GameObject* hexZoneObject = nullptr;
  HexZoneHelper* hexZoneHelper = nullptr;
  void InitHexZone();
  void ResetUnitMovement();
  // A unit killed by `withUnit` (or null) leaves the game, the units it carries first.
  void DeleteUnit(shared::game::Unit* unit, shared::game::Unit* withUnit, bool fromNet);
  void UpgradeUnit(shared::game::Unit* unit, shared::game::UnitTypeEnum upgradeUnit, bool fromNet);
  // Improvement and road countdowns, shorter with the Pyramids and Hagia Sophia.
  static int ImprovementTurns(const shared::game::Player* owner, bool road);
  // Targets of an attack or bombardment within a radius.
  std::vector<shared::hex::HexData*> TargetsAround(const shared::game::Unit& unit, int radius) const;
  void LandAirUnit(shared::hex::HexData* target);
  void FinishOrder(shared::game::Unit* unit);

  // ---- The game: players, start places, barbarians (new game). ----
  shared::game::Player* barbarianPlayer = nullptr;
  bool isEndOfTurn = false;
  bool unitIsMoving = false;
  bool firstCityConstructed = false;
  std::string strUnknown = "Unknown";
  glm::vec4 colorUnknown{0.78f, 0.65f, 0.65f, 1.0f};
  float barbarianVillageRatio = 2.3f;
  std::vector<shared::game::Unit*> lstUnitsNoAction;
  std::vector<shared::game::Unit*> _attackedUnits;
  // The advisors' hints waiting to be shown, the next first; the advisor's first-spy hint given.
  std::vector<std::shared_ptr<shared::game::AdvisorEventType>> advisorEvents;
  bool firstSpyCreated = false;
  // Set when no start place was found; the game then leaves after the message.
  std::string startFailure;
  // Draws of a start place before the search gives up (no hex qualifies).
  static constexpr int kStartPlaceRefusals = 1000;
  static constexpr int kStartPlaceDraws = 100000;
  static constexpr int kVillageDraws = 100;
  // Where the no-start-place message sends the user.
  static inline std::string supportAddress = "support@vardo.game";
  void InitPlayers();
  // A hex for a local computer or network player; none when the search gives up.
  std::optional<shared::hex::HexPoint> GetRandomStartPlace();
  void SetStartTechnologiesForPlayer(shared::game::Player* pl);
  void InitBarbarians();
  shared::game::City* PlaceBarbarianVillage(glm::vec3 place, shared::hex::HexPoint pt,
                                            shared::game::CivilizationAgeEnum age, int citySize,
                                            const std::string& cityName, shared::game::Player* owner);
  void NoLandPlacePlayers();
  // The answer to the name prompt; false when it was blank and the prompt is shown again.
  bool UserNameEntered(const std::string& text) override;
  void PlaceAllUnits();
  // The camera onto the user's first unit (selection itself comes with clicks).
  void LookAtFirstUnit();

  // ---- Map objects. ----
  engine::GameObject* allUnitsObj = nullptr;
  engine::GameObject* allCitiesObj = nullptr;
  engine::GameObject* allResourcesObj = nullptr;
  // While set, a resource model is turned by its hex's place rather than by the play stream: the
  // islands of a load build in the order their maps come in from the workers.
  bool resourceYawByPlace = false;
  engine::GameObject* allImprovements = nullptr;
  // The road and railroad meshes, one per kind (InitObjects makes them).
  UrbanHelper* urbanHelper = nullptr;
  void InitUrbans();
  // Makes this world's answers the hooks every lower layer calls (start-up step 1 does it).
  void InstallHooks() { hooks_.Install(); }
  // The scene objects of a unit whose record exists; fresh ones face the default way.
  void BuildUnitObjects(shared::game::Unit* unit, bool fresh);
  // A unit's model from its template, fitted to a hex (times `scale`), in its owner's colour, under
  // the unit's root; `ownHeight`, when given, gets the template's own height.
  engine::GameObject* NewUnitModel(const shared::game::Unit& unit, engine::GameObject& root,
                                   const std::string& path, const std::string& name, float scale,
                                   float* ownHeight = nullptr);
  // The boat of a land unit on the water, and its turn against the unit's own model.
  std::string landNavalModel;
  glm::vec3 landNavalRotation{0.0f};
  shared::game::Unit* PlaceUnit(shared::game::UnitTypeEnum type, shared::hex::HexPoint pt,
                                shared::game::Player* player, shared::game::City* origin, bool init) override;
  void PlaceUnitFromUnit(shared::game::Unit* unit);
  shared::game::City* PlaceCity(glm::vec3 place, shared::hex::HexPoint pt,
                                shared::game::CivilizationAgeEnum age, int citySize,
                                const std::string& cityName, shared::game::Player* owner) override;
  void PlaceCityFromCity(shared::game::City* playerCity);
  void PlaceBarbarianVillageFromCity(shared::game::City* city);
  void SetCityOwner(shared::game::City* city, shared::game::Player* player, bool fromNet);
  void SetUnitOwner(shared::game::Unit* unit, shared::game::Player* player, bool fromNet);
  void DestroyCity(shared::game::City* city, bool fromNet);
  // Removes a unit and the units it carries from the game (no reward here); every removal ends
  // here, so the selection forgets them here.
  void DeleteUnit(shared::game::Unit* unit, bool fromNet);
  // Clears what the selection holds of a unit that leaves the game; the panel of a selected one
  // is hidden.
  void Deselect(const shared::game::Unit* unit);
  // The reward of a captured barbarian village, drawn from the platform's random source.
  void PayVillageReward(shared::hex::HexPoint pt, shared::game::Player* player);
  // The city the raze question is about (the city screen's city until that screen exists).
  shared::game::City* cityToRaze = nullptr;
  void RazeCityConfirmed();
  void RazeCityCancelled();
  void CityAction_ChangeCityName(shared::game::City* city, const std::string& newName);
  void UpdateCitySize(shared::game::City* city);
  void UpdateCityBorders(shared::game::City* city);
  void UpdateAllCitiesObject(shared::game::Player* player);
  void UpdateCityObject(shared::game::City* city, int oldSize, int newSize, bool force);
  void PlaceCityShield(shared::game::City* city);
  void PlaceResource(shared::hex::HexData* hex);
  void RemoveResource(shared::hex::HexData* hex);
  void PlaceTerrainImprovement(shared::hex::HexPoint pt, shared::game::TerrainImprovementTypeEnum ti,
                               bool fromNet) override;
  void PlaceUrbanImprovement(shared::hex::HexPoint pt, shared::game::UrbanImprovementTypeEnum ut,
                             bool fromNet);
  void ClearForestToPlain(shared::hex::HexData* mapInfo);
  void ClearForestToPlain(shared::hex::HexPoint pt);
  void ClearForestToPlain(int x, int y);
  void UpdateResources() override;
  // The owner's symbol material for a unit symbol, made once per player and symbol.
  std::shared_ptr<engine::Material> SymbolMaterial(const shared::game::Player* player,
                                                   shared::game::UnitSymbolEnum symbol);
  // The messages to the user of the map operations (village rewards, ...).
  void ShowMessageBox(const std::string& text, float seconds) override;

  // ---- The in-game interface's side (WorldUiLinks.cpp). ----
  void UpgradeUserUnit(shared::game::Unit* unit, shared::game::UnitTypeEnum upgrade) override;
  void RazeCity(shared::game::City* city) override;
  bool TakeFirstCityConstructed() override;
  void Fight(shared::game::Unit* attacker, shared::game::Unit* defender, shared::game::City* city,
             shared::hex::HexData* targetHex, shared::game::UnitActionEnum action) override;
  Battle& battle() override;
  shared::hex::HexWorld& Map() override { return *this; }
  const shared::hex::HexWorld& Map() const override { return *this; }
  void SetExplored(const shared::hex::ExploredArea& area) override { explored = area; }
  void UpdateCameraBounds() override;
  engine::GameObject* Water() override;
  engine::GameObject* CitiesObject() override { return allCitiesObj; }
  engine::GameObject* FogObject() override { return _fogObj; }
  engine::GameObject* UnitsObject() override { return allUnitsObj; }
  void SetTemplates(const engine::GameObject* loading, const engine::GameObject* selector) override {
    progressLoading = loading;
    selectorTemplate = selector;
  }
  void SetFogMaterial(std::shared_ptr<engine::Material> material) override { fogMaterial = std::move(material); }
  engine::Component& Host() override { return *this; }
  bool Initialized() const override { return isInitialized; }
  bool EndingTurn() const override { return isEndOfTurn; }
  void QueueAdvisorEvent(std::shared_ptr<shared::game::AdvisorEventType> event) override {
    advisorEvents.push_back(std::move(event));
  }
  bool AdvisorEventsWaiting() const override { return !advisorEvents.empty(); }
  void ShowUIResources() override;
  void HideUIResources() override;
  bool UIResourcesShown() const override;
  const std::string& UnknownName() const override { return strUnknown; }
  glm::vec4 UnknownColor() const override { return colorUnknown; }
  void SetSceneInterface(ISceneInterface* panels) override { sceneInterface = panels; }
  void SetDiplomacyInterface(shared::game::IDiplomacyHooks* diplomacy) override { diplomacyInterface = diplomacy; }
  void SetPartyTime(IPartyTime* time) override { partyTime = time; }
  void SetEvents(WorldEvents* e) override { events = e; }
  void SetUnitActionPanel(IUnitActionPanel* panel) override { selection_.unitActionPanel = panel; }
  void ReleasePanels(const ISceneInterface* panels, const shared::game::IDiplomacyHooks* diplomacy,
                     const IPartyTime* time, const WorldEvents* e, const IUnitActionPanel* panel) override;

  // ---- Fog of war. ----
  engine::GameObject* _fogObj = nullptr;
  engine::MeshFilter* _fogFilter = nullptr;
  std::shared_ptr<engine::Material> fogMaterial;
  glm::vec2 _fogOffset{0.0f};
  float _fogNextAction = 0;
  void SetMapVisibility(int xPos, int yPos, shared::hex::HexVisibility visibility);
  void SetMapVisibility(int xPos, int yPos, shared::hex::HexVisibility visibility, int radius);
  void SetMapVisibility(const std::vector<shared::hex::HexPoint>& pts, shared::hex::HexVisibility visibility);
  void SetMapVisibilityForParty(int xPos, int yPos, bool visible, int radius, shared::game::Player* player);
  void HideFogOfWar();
  // The hexes a radius visits, in the fog's order, clipped to the world.
  std::vector<shared::hex::HexPoint> VisibilityRange(int xPos, int yPos, int radius) const;

  // The camera off the world while it is built.
  void HideEverything();
  // The fog mesh over the whole world: one hexagon per hex, alpha 1 (hidden) everywhere.
  void CreateFogOfWar();
  // Starts making the fog mesh's arrays on a worker, for a CreateFogOfWar to come: they depend
  // on the world's size and hex metrics alone.
  void StartFogOfWarAhead();

 protected:
  // A world of a kind of its own may be built by a builder of its own.
  std::unique_ptr<WorldBuilder> builder_;

 private:
  void Fail(std::string reason);
  engine::Task NoPlaceAfterMessage();
  // The two kinds of new game's players; false when a start place is not found.
  bool InitLocalPlayers(std::vector<std::shared_ptr<shared::game::Civilization>>& civs,
                        std::vector<glm::vec4>& colors);
  bool InitPartyPlayers(std::vector<std::shared_ptr<shared::game::Civilization>>& civs,
                        std::vector<glm::vec4>& colors);
  void FinishPlayers(bool network);
  // A Hard or VeryHard computer player's extra technologies and units at its start place.
  void GiveDifficultyHeadStart(shared::game::Player& ai, shared::hex::HexPoint place, bool init);
  // What a party's player gets that a local player has from its constructor.
  void PreparePartyPlayer(shared::game::Player& p, int slot);
  engine::Task ChooseWorldSource();
  engine::GameObject* MakeCityRoot(glm::vec3 place, const shared::game::Player& owner);
  // A hex taken for a city or village leaves the territory of the city that held it.
  void LeaveTerritory(shared::hex::HexData* hex);
  void BuildCityHouse(shared::game::City* city, const shared::game::CitySize& row);
  void WriteFogAlpha(std::vector<engine::Color>& colors, const shared::hex::HexData& hex,
                     shared::hex::HexVisibility visibility) const;
  // The first of a hex's six fog vertices, by hex; built with the fog mesh.
  std::vector<std::array<int, 6>> fogCorners_;
  struct FogShape;
  std::future<std::shared_ptr<FogShape>> fogAhead_;
  // What every resource model of a kind has alike, taken from its first copy in this world:
  // a world places hundreds, and each would look its template up and measure itself again.
  struct ResourceModel {
    std::function<engine::GameObject*(engine::Scene&)> make;
    float ownHeight = 0;
    float scale = 1;
    bool randomRotation = false;
  };
  // A new model of the kind (null when it has no template) and what its kind has alike.
  engine::GameObject* MakeResourceModel(shared::game::ResourceTypeEnum type, const ResourceModel*& kind);
  std::map<shared::game::ResourceTypeEnum, ResourceModel> resourceModels_;
  const shared::game::GameData* resourceModelsData_ = nullptr;
  std::map<std::pair<const shared::game::Player*, shared::game::UnitSymbolEnum>,
           std::shared_ptr<engine::Material>>
      symbolMaterials_;
  // One picture per sign, which every owner's material tints.
  std::map<shared::game::UnitSymbolEnum, std::shared_ptr<engine::Texture2D>> symbolTextures_;
  WorldSceneHooks hooks_{*this};
  WorldSelection selection_;
  std::unique_ptr<WorldSides> sides_;
  // The log hook that sees the errors escaping this scene's frames.
  void WatchForCrashes();
  void StopWatchingForCrashes();
  int crashWatch_ = -1;
};

}  // namespace tarnwick::vardo
