#pragma once
// The spy record as far as cities and players keep them; missions live with the turn engine.
#include "model/EnumNames.h"

namespace tarnwick::shared::game {

class Player;
class City;

VARDO_ENUM(SpyActionEnum, Nothing, StealTech, Sabotage)
VARDO_ENUM(SpyResultEnum, Nothing, CitySabotage, CitySpyDiscovered, TechStolen)

class Spy {
public:
    Spy() = default;

    Player* owner = nullptr;
    City* city = nullptr;  // none while free
    int level = 1;
    int nbTurns = 0;
    SpyActionEnum action = SpyActionEnum::Nothing;
};

}  // namespace tarnwick::shared::game
