#pragma once
// A trade route record: what each side's city gives the other every turn.
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::shared::ui {
class UICommInfoHelper;
}

namespace tarnwick::shared::game {

class City;
class Unit;

class CommercialExchangeSide {
public:
    City* city = nullptr;
    std::vector<ResourceTypeEnum> resources;
    int gold = 0;
    int production = 0;
    int food = 0;
    int search = 0;
};

class CommercialExchange {
public:
    Unit* withUnit = nullptr;
    int nbTurns = 0;
    ui::UICommInfoHelper* infoHelper = nullptr;
    CommercialExchangeSide fromCity;
    CommercialExchangeSide toCity;
};

}  // namespace tarnwick::shared::game
