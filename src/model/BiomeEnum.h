#pragma once
// The kinds of land and water a hex can be.
#include "model/EnumNames.h"

namespace tarnwick::shared::hex::generator::map {

VARDO_ENUM(BiomeEnum, Ocean, Marsh, Ice, Lake, Mountain, Hill, Plain, Grassland, Forest, Jungle, Desert,
           Tundra)

}  // namespace tarnwick::shared::hex::generator::map

namespace tarnwick::shared::hex {
using generator::map::BiomeEnum;
}
