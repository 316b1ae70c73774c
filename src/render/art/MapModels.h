#pragma once
// The map's procedural models: units by kind, city houses by age and size, barbarian villages,
// resources and terrain improvements, registered as templates under the data tables' paths.
#include <map>
#include <memory>
#include <string>

#include "engine/Color.h"
#include "engine/Effects.h"
#include "engine/Mesh.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"

namespace tarnwick::vardo::art {

// The template path of the barbarian village model.
inline constexpr const char* kBarbarianVillagePath = "Cities/BarbarianVillage";
// The template path of the boat that carries a land unit over the water.
inline constexpr const char* kLandNavalPath = "Units/LandNaval";

// Registers a model for every unit, city, resource and improvement path of the game data that
// has no template yet, and the barbarian village. Registering again changes nothing.
void RegisterMapModels();

// A unit body about one unit tall, looking along +z, in light tones that the owner's colour tints (material
// colour), with a dark base; flat-shaded with per-vertex colours.
std::shared_ptr<engine::Mesh> UnitModel(const shared::game::UnitType& type);
// The motions of a unit's clips by kind ("Idle", "Move", "Attack", "Defend", "Work", "Death"),
// moving its body ("Pose", on ships "Hull/Pose") below the model's root.
std::map<std::string, engine::AnimationMotion> UnitMotions(shared::game::UnitDimensionEnum dimension);
// A cluster of houses one unit across, more and taller with the size, styled by the age.
std::shared_ptr<engine::Mesh> CityModel(shared::game::CivilizationAgeEnum age, int size);
// A ring of huts with a fire, one unit across.
std::shared_ptr<engine::Mesh> VillageModel();
std::shared_ptr<engine::Mesh> ResourceModel(shared::game::ResourceTypeEnum resource);
std::shared_ptr<engine::Mesh> ImprovementModel(shared::game::TerrainImprovementTypeEnum improvement);
// The symbol shown over a unit: a white sign on a transparent ground, tinted by the owner.
std::shared_ptr<engine::Texture2D> UnitSymbolTexture(shared::game::UnitSymbolEnum symbol);

}  // namespace tarnwick::vardo::art
