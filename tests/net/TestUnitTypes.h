#pragma once
// The three unit types the network tests build their units from.
#include <memory>
#include <string>

#include "model/GameData.h"

namespace net_test {

inline void AddTestUnitTypes(tarnwick::shared::game::GameData& data) {
  using namespace tarnwick::shared::game;
  for (auto kind : {UnitTypeEnum::Settler, UnitTypeEnum::Warrior, UnitTypeEnum::Caravan}) {
    auto row = std::make_shared<UnitType>();
    row->type = kind;
    row->name = std::string(ToString(kind));
    row->hp = 10;
    row->mp = 2;
    row->attack = 1;
    row->defense = 1;
    data.unitTypes.push_back(row);
  }
}

}  // namespace net_test
