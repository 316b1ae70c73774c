#pragma once
// A small world for the network records: a few data rows, two players with
// users 11 and 22 in the game's player list, and an 8 x 8 grid of four islands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "TestUnitTypes.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "net/XmlText.h"
#include "rules/Player.h"

namespace net_test {

using namespace tarnwick::shared::game;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexWorld;
using tarnwick::shared::hex::HexWorldParam;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

class NetRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    Session().players.clear();
    Global::civilizations.clear();
    GameData::instance = &data;
    HexWorld::instance = &world;
    for (auto tech : {TechnologyTypeEnum::None, TechnologyTypeEnum::Agriculture, TechnologyTypeEnum::Pottery,
                      TechnologyTypeEnum::Mining}) {
      auto row = std::make_shared<TechnologyType>();
      row->type = tech;
      row->name = std::string(ToString(tech));
      data.technologyTypes.push_back(row);
    }
    AddTestUnitTypes(data);
    for (auto kind : {BuildingTypeEnum::Palace, BuildingTypeEnum::Granary, BuildingTypeEnum::Walls}) {
      auto row = std::make_shared<BuildingType>();
      row->type = kind;
      row->name = std::string(ToString(kind));
      data.buildingTypes.push_back(row);
    }
    for (auto kind : {TerrainImprovementTypeEnum::Farm, TerrainImprovementTypeEnum::Mine}) {
      auto row = std::make_shared<TerrainImprovementType>();
      row->type = kind;
      data.terrainImprovements.push_back(row);
    }
    for (auto kind : {UrbanImprovementTypeEnum::Roads, UrbanImprovementTypeEnum::Railroads}) {
      auto row = std::make_shared<UrbanImprovementType>();
      row->type = kind;
      data.urbanImprovements.push_back(row);
    }
    for (auto race : {CivilizationEnum::French, CivilizationEnum::English}) {
      auto civ = std::make_shared<Civilization>();
      civ->race = race;
      civ->name = std::string(ToString(race));
      Global::civilizations.push_back(civ);
    }

    world.InitHexWorld(20.0f);
    world.InitGrid(8, 8);
    // Four islands of 4 x 4 hexes: a hex's place in its island differs from its world position on
    // every island but the first.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        auto hex = std::make_shared<HexData>(x, y, nullptr, tarnwick::shared::hex::HexTypeEnum::SevenVertices,
                                             BiomeEnum::Plain);
        hex->position = HexPoint(x % 4, y % 4);
        world.SetHexData(std::move(hex));
      }

    ann = AddPlayer(11, "Ann", PlayerControlEnum::Human);
    bob = AddPlayer(22, "Bob", PlayerControlEnum::IA);
  }

  void TearDown() override {
    Session().players.clear();
    Global::civilizations.clear();
    GameData::instance = nullptr;
    HexWorld::instance = nullptr;
  }

  Player* AddPlayer(int32_t userId, const std::string& name, PlayerControlEnum control) {
    auto player = std::make_shared<Player>();
    player->name = name;
    player->user->id = userId;
    player->user->name = name;
    player->control = control;
    Session().players.push_back(player);
    return player.get();
  }

  // The root element of a record's text.
  pugi::xml_node Root(const std::string& text) {
    documents.emplace_back(std::make_unique<pugi::xml_document>());
    tarnwick::shared::net::xml::Load(*documents.back(), text);
    return documents.back()->document_element();
  }

  // A carrying element around a record that has no root of its own.
  pugi::xml_node Wrapped(const std::string& children) { return Root("<Carrier>" + children + "</Carrier>"); }

  GameData data;
  HexWorld world;
  Player* ann = nullptr;
  Player* bob = nullptr;
  std::vector<std::unique_ptr<pugi::xml_document>> documents;
};

}  // namespace net_test

// Named after the area, so every test reads net.Behaviour.
class net : public net_test::NetRecords {};
