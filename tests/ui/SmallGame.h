#pragma once
// A small game on the rules objects for the panels: a grid of plain hexes, the real data
// tables, players that have all met, cities and units; the shared state is put back after.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/Unit.h"
#include "ui/UITroopsHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::vardo::testing {

using namespace shared::game;
using shared::hex::HexData;
using shared::hex::HexPoint;

// Records what the panels ask of the world scene.
struct RecordingWorld : shared::ui::IWorldUi {
  std::vector<std::string> calls;
  void SelectCity(City* c) override { calls.push_back("SelectCity " + c->name()); }
  void SelectUnitAndSeeIt(Unit* u) override { calls.push_back("SelectUnitAndSeeIt " + u->name); }
  void GoToNextUnitWithoutAction() override { calls.push_back("GoToNextUnitWithoutAction"); }
  void OpenTechnologyUI() override { calls.push_back("OpenTechnologyUI"); }
  void ShowDiplomacy(Player* a, Player* b) override {
    calls.push_back("ShowDiplomacy " + a->name + " " + b->name);
  }
  void ShowDiplomacyBoard() override { calls.push_back("ShowDiplomacyBoard"); }
  void ShowAdvisorEvent(AdvisorTypeEnum a, std::string_view key, bool) override {
    calls.push_back("Advisor " + std::string(ToString(a)) + " " + std::string(key));
  }
  void QuitGame() override { calls.push_back("QuitGame"); }
  void MoveCameraSlowly(HexPoint p, float speed) override {
    calls.push_back("Camera " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                    std::to_string(speed).substr(0, 3));
  }
  void HideUIPlayers() override { calls.push_back("HideUIPlayers"); }
  void HideUITroops() override { calls.push_back("HideUITroops"); }
  void HideUICities() override { calls.push_back("HideUICities"); }
  void SetCitySpy(City* c) override { calls.push_back("SetCitySpy " + c->name()); }
};

// A player in Session().players that has met every earlier one (relation None); with user, the
// local user.
inline Player* AddMetPlayer(std::string name, glm::vec4 color, PlayerControlEnum control, bool user = false) {
  auto p = std::make_shared<Player>(std::move(name), Race{}, color, control);
  p->user->id = static_cast<int32_t>(Session().players.size()) + 1;
  auto self = std::make_shared<PlayerDiplomacy>();
  self->player = p.get();
  p->diplomacy.push_back(self);
  for (const auto& q : Session().players) {
    auto to = std::make_shared<PlayerDiplomacy>();
    to->player = q.get();
    to->diplomacy = DiplomacyTypeEnum::None;
    p->diplomacy.push_back(to);
    auto back = std::make_shared<PlayerDiplomacy>();
    back->player = p.get();
    back->diplomacy = DiplomacyTypeEnum::None;
    q->diplomacy.push_back(back);
  }
  Session().players.push_back(p);
  if (user) Session().userPlayer = p.get();
  return p.get();
}

class SmallGame {
 public:
  explicit SmallGame(int width = 12, int height = 8) {
    data = GameData::LoadFromFolder(std::filesystem::path(VARDO_SOURCE_DIR) / "data" / "Tables");
    GameData::instance = data.get();
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().currentCityId = 0;
    Session().currentUnitId = 0;
    Session().netGameLocation = shared::net::NetGameLocationEnum::Standalone;
    Session().worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    shared::hex::HexWorld::instance = &world;
    world.InitHexWorld(20.0f);
    world.InitGrid(width, height);
    world.worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        world.SetHexData(std::make_shared<HexData>(x, y, nullptr, shared::hex::HexTypeEnum::SevenVertices,
                                                   shared::hex::BiomeEnum::Plain));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int d = 0; d < 6; ++d) {
          const HexPoint o = HexData::NeighborOffset(d, (y & 1) == 1);
          world.GetHexData(x, y)->neighbors[static_cast<size_t>(d)] = world.GetHexData(x + o.x, y + o.y);
        }
    shared::ui::SetWorldUi(&calls);
  }
  ~SmallGame() {
    shared::ui::SetWorldUi(nullptr);
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().worldParam.reset();
    Session().netGameLocation = shared::net::NetGameLocationEnum::Standalone;
    shared::hex::HexWorld::instance = nullptr;
    GameData::instance = nullptr;
  }

  Player* AddPlayer(std::string name, glm::vec4 color, PlayerControlEnum control = PlayerControlEnum::IA,
                    bool user = false) {
    return AddMetPlayer(std::move(name), color, control, user);
  }

  City* AddCity(Player* owner, std::string name, int x, int y, int size, int radius = 1) {
    std::vector<HexPoint> pts;
    for (HexData* h : world.GetHexDataInRadius(HexPoint(x, y), radius)) pts.push_back(h->worldPosition);
    auto city = std::make_shared<City>(std::move(name), owner, size, HexPoint(x, y), nullptr, pts, nullptr);
    owner->AddCity(city);
    return city.get();
  }

  Unit* AddUnit(Player* owner, UnitTypeEnum kind, int x, int y) {
    auto type = data->GetUnitType(kind);
    auto unit = std::make_shared<Unit>(type->name, owner, HexPoint(x, y), type, nullptr);
    owner->AddUnit(unit);
    return unit.get();
  }

  void See(const City* city, shared::hex::HexVisibility v = shared::hex::HexVisibility::Visible) {
    world.GetHexData(city->position.x, city->position.y)->visibility = v;
  }

  // Removes a city from play, as the world scene does when it is razed; kept alive here so a
  // stale pointer would still read as the old city.
  std::shared_ptr<City> RemoveCity(City* city) {
    std::shared_ptr<City> kept;
    for (const auto& c : city->owner->cities)
      if (c.get() == city) kept = c;
    std::erase_if(city->owner->cities, [city](const auto& c) { return c.get() == city; });
    return kept;
  }

  // A player leaves the game (kept alive here, as above).
  std::shared_ptr<Player> RemovePlayer(Player* player) {
    std::shared_ptr<Player> kept;
    for (const auto& p : Session().players)
      if (p.get() == player) kept = p;
    std::erase_if(Session().players, [player](const auto& p) { return p.get() == player; });
    return kept;
  }

  std::unique_ptr<GameData> data;
  shared::hex::HexWorld world;
  RecordingWorld calls;
};

// A small game with a scene and an interface canvas to build panels on.
struct GameScreen {
  SmallGame game;
  engine::Scene scene;
  engine::GameObject* canvas = &shared::ui::build::AddCanvas(scene, "Canvas", 0)->gameObject();
  // Banners made on the canvas are the world's, as the world interface's are.
  GameScreen() { game.calls.cityBanners = &shared::ui::CityBanners::On(*canvas); }
};

}  // namespace tarnwick::vardo::testing
