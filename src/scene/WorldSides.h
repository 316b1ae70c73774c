#pragma once
// The world scene's answers to the narrow interfaces of the turn layer and the saved games; each
// world has one.
#include "scene/SaveWorldBuild.h"
#include "scene/SaveWorldObjects.h"
#include "scene/SaveWorldState.h"
#include "scene/TurnWorldFlow.h"
#include "scene/TurnWorldObjects.h"

namespace tarnwick::vardo {

class WorldSides final : public TurnWorldFlow,
                         public TurnWorldObjects,
                         public SaveWorldState,
                         public SaveWorldBuild,
                         public SaveWorldObjects {
 public:
  explicit WorldSides(HexWorld& world) : world_(world) {}

  // Shared by several.
  shared::hex::HexWorld& Map() override;
  const shared::hex::HexWorld& Map() const override;
  void ShowMessageBox(const std::string& text, float seconds) override;
  bool& FirstSpyCreated() override;
  void PlaceUnitFromUnit(shared::game::Unit* unit) override;
  void PlaceCityFromCity(shared::game::City* city) override;
  void PlaceTerrainImprovement(shared::hex::HexPoint pt, shared::game::TerrainImprovementTypeEnum type,
                               bool fromNet) override;
  void PlaceUrbanImprovement(shared::hex::HexPoint pt, shared::game::UrbanImprovementTypeEnum type,
                             bool fromNet) override;

  // The turn's messages.
  std::vector<std::shared_ptr<shared::game::AdvisorEventType>>& AdvisorEvents() override;
  ISceneInterface* Panels() override;
  void Run(engine::Task task) override;

  // The end of turn.
  bool EndingTurn() const override;
  void SetEndingTurn(bool ending) override;
  bool UnitMoving() const override;
  IPartyTime* PartyTime() override;
  std::vector<shared::game::Unit*>& IdleUnits() override;
  void ResetUnitMovement() override;
  void GoFirstUnit() override;
  void ForgetPlayer(const shared::game::Player* player) override;
  void RestartComputerClock() override;
  std::optional<glm::vec3> ViewPosition() const override;
  void QuitGame() override;
  WorldPlay* Play() const override;
  void SetPlay(WorldPlay* play) override;

  // The turn's map objects.
  engine::GameObject& Object() override;
  void DeleteUnit(shared::game::Unit* unit, shared::game::Unit* withUnit, bool fromNet) override;
  void DestroyCity(shared::game::City* city, bool fromNet) override;
  void SetCityOwner(shared::game::City* city, shared::game::Player* player, bool fromNet) override;
  shared::game::City* PlaceCity(shared::hex::HexPoint pt, shared::game::CivilizationAgeEnum age, int citySize,
                                const std::string& name, shared::game::Player* owner) override;
  void RotateUnit(shared::game::Unit* unit, float angle) override;
  shared::game::UnitController* ControllerOf(shared::game::Unit* unit) override;
  shared::game::UnitController* WalkerOf(const shared::game::Unit* unit) const override;
  float StepCost(const shared::game::Unit& unit, const shared::hex::HexData& from,
                 const shared::hex::HexData& to, bool singleStep) const override;
  std::vector<shared::game::Unit*>& AttackedUnits() override;
  CameraHelper* Camera() override;
  const std::string& UnknownName() const override;

  // The saved game's state.
  std::weak_ptr<void> Life() const override;
  std::optional<glm::vec3> CameraPosition() const override;
  WorldSelection& Selection() override;
  bool& FirstCityConstructed() override;

  // The loader's rebuild.
  WorldBuilder& Builder() override;
  engine::Transform& Root() override;
  void SetWorldSize(int cells) override;
  void HideEverything() override;
  void StartFogOfWarAhead() override;
  void CreateFogOfWar() override;
  void SetMapVisibility(const std::vector<shared::hex::HexPoint>& pts,
                        shared::hex::HexVisibility visibility) override;
  void SetResourceYawByPlace(bool byPlace) override;
  LoadingDisplay* Progress() override;
  void DropProgress() override;
  engine::GameObject* CameraObject() override;
  void SetInitialized() override;
  void FailWorld(std::string reason) override;
  void WaitForTheParty() override;
  void ResumeNetworkParty() override;
  WorldEvents* Events() override;

  // The loader's objects.
  void PlaceBarbarianVillageFromCity(shared::game::City* city) override;
  void SetIdleUnits(std::vector<shared::game::Unit*> units) override;
  void UpdateResources() override;
  int32_t PartyUserId() const override;

 private:
  HexWorld& world_;
};

}  // namespace tarnwick::vardo
