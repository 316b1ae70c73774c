#pragma once
// Pictures of cities by age and size for the interface (spy rows, city cards): houses drawn in
// code, white so an owner's colour tints them, registered under the icon names of the data.
#include <memory>

#include "engine/Mesh.h"
#include "model/GameData.h"

namespace tarnwick::shared::ui {

// A 64 x 64 picture of a town: more houses for a later step of size, taller ones in later ages.
std::shared_ptr<engine::Texture2D> MakeCityIcon(int sizeStep, int age);
// Every city icon the ages of the data name, in the sprite registry.
void RegisterCityIcons(const game::GameData& data);

}  // namespace tarnwick::shared::ui
