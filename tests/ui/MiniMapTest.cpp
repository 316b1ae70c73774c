// The map picture on its pixel buffer: stamps, colours, marks, bounds that only grow and set the
// camera's limits, and a tap turned into a world point.
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "ui/UIMiniMapHelper.h"
#include "ui/UISettingsHelper.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using engine::Color32;
using shared::hex::BiomeEnum;
using shared::hex::HexVisibility;
using shared::ui::UIMiniMapHelper;

namespace {

struct Map : GameScreen {
  UIMiniMapHelper* map = UIMiniMapHelper::Create(*canvas);
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  int limits = 0;
  std::vector<glm::vec3> moves;
  Map() {
    map->updateCameraMinMax = [this] { ++limits; };
    map->moveCamera = [this](const glm::vec3& p) { moves.push_back(p); };
    map->isEndOfTurn = [this] { return endOfTurn; };
  }
  bool endOfTurn = false;
  HexData* Hex(int x, int y) { return game.world.GetHexData(x, y); }
  void See(int x, int y) { Hex(x, y)->visibility = HexVisibility::Visible; }
  // The colour at the middle of a hex's stamp.
  Color32 At(int x, int y) const {
    const glm::ivec2 o = map->StampOrigin(x, y);
    return map->Pixel(o.x + 3, o.y + 3);
  }
};

}  // namespace

TEST_F(ui, MiniMapStartsAroundTheSevenHexesSeen) {
  Map m;  // 12 x 8 hexes
  const HexPoint centre(5, 4);
  m.See(5, 4);
  for (HexData* n : m.Hex(5, 4)->neighbors) n->visibility = HexVisibility::Visible;
  m.Hex(0, 0)->visibility = HexVisibility::FogOfWar;
  m.map->InitBigMap();
  ASSERT_TRUE(m.map->isInitialized);
  EXPECT_EQ(m.map->textWidth, 4 + 8 * 12);
  EXPECT_EQ(m.map->textHeight, 6 * 8 + 2);
  EXPECT_EQ(m.map->StampOrigin(3, 5), glm::ivec2(4 + 24, 30));
  // The bounds hold the seven hexes: rows 3 to 5; columns 4 to 6 (row 4) and 4 to 5 (odd rows).
  EXPECT_EQ(m.map->minX, 4);
  EXPECT_EQ(m.map->maxX, 6);
  EXPECT_EQ(m.map->minY, 3);
  EXPECT_EQ(m.map->maxY, 5);
  EXPECT_EQ(m.map->minUVx, 32);
  EXPECT_EQ(m.map->maxUVx, 6 * 8 + 8);
  EXPECT_EQ(m.map->minUVy, 18);
  EXPECT_EQ(m.map->maxUVy, 30 + 6 + 2);
  EXPECT_EQ(m.limits, 1);
  EXPECT_EQ(m.map->bigMap->uvRect.x, 32.0f / m.map->textWidth);
  EXPECT_EQ(m.map->bigMap->uvRect.height, 20.0f / m.map->textHeight);
  EXPECT_EQ(m.map->bigMap->texture, m.map->mapTexture);
  EXPECT_EQ(m.map->miniMap->texture, m.map->mapTexture);
  // Unseen and fogged hexes stay clear; the corners of a stamp are left alone.
  EXPECT_EQ(m.At(0, 0).a, 0);
  EXPECT_EQ(m.At(5, 4), m.map->forestColor) << "a plain hex is drawn as forest";
}

TEST_F(ui, MiniMapColoursByCityTerritoryAndBiome) {
  Map m;
  City* city = m.game.AddCity(m.user, "Ostia", 5, 4, 3, 1);
  for (HexData* h : m.game.world.GetHexDataInRadius(HexPoint(5, 4), 1)) {
    h->SetTerritory(city);
    h->visibility = HexVisibility::Visible;
  }
  m.Hex(5, 4)->SetCity(city);
  struct Case {
    int x, y;
    BiomeEnum biome;
    Color32 expected;
  };
  const Case cases[] = {
      {1, 1, BiomeEnum::Lake, m.map->waterColor},        {2, 1, BiomeEnum::Ocean, m.map->waterColor},
      {3, 1, BiomeEnum::Mountain, m.map->mountainColor}, {8, 1, BiomeEnum::Desert, m.map->forestColor},
      {9, 1, BiomeEnum::Plain, m.map->forestColor},
  };
  for (const Case& c : cases) {
    m.Hex(c.x, c.y)->SetBiome(c.biome);
    m.See(c.x, c.y);
  }
  m.map->InitBigMap();
  for (const Case& c : cases) EXPECT_EQ(m.At(c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(m.At(5, 4), m.map->cityColor);
  // A stamp leaves its corners as they were.
  const glm::ivec2 o = m.map->StampOrigin(9, 1);
  EXPECT_EQ(m.map->Pixel(o.x, o.y).a, 0);
  EXPECT_EQ(m.At(6, 4), (Color32{51, 102, 255, 255})) << "the owner's colour";
}

TEST_F(ui, MiniMapMarksTheUsersUnitsAndEnemiesAtWarOnlyWhenAsked) {
  Map m;
  Player* enemy = m.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  Player* neutral = m.game.AddPlayer("Cai", {0.9f, 0.9f, 0.2f, 1});
  m.user->GetPlayerDiplomacy(enemy)->diplomacy = DiplomacyTypeEnum::War;
  const std::pair<Player*, int> units[] = {{m.user, 1}, {enemy, 3}, {neutral, 5}};
  for (auto [owner, x] : units) {
    m.See(x, 2);
    m.Hex(x, 2)->AddUnit(m.game.AddUnit(owner, UnitTypeEnum::Warrior, x, 2));
  }
  m.map->InitBigMap();
  const Color32 plain = m.map->forestColor, unit = m.map->unitColors[3 * 8 + 3],
                danger = m.map->dangerColors[3 * 8 + 3];
  struct Case {
    bool mine, enemies;
    Color32 user, war, peace;
  };
  const Case cases[] = {{false, false, plain, plain, plain},
                        {true, false, unit, plain, plain},
                        {false, true, plain, danger, plain},
                        {true, true, unit, danger, plain}};
  for (const Case& c : cases) {
    m.map->ShowHidePlayerUnits(c.mine);
    m.map->ShowHideEnemyUnits(c.enemies);
    EXPECT_EQ(m.At(1, 2), c.user);
    EXPECT_EQ(m.At(3, 2), c.war);
    EXPECT_EQ(m.At(5, 2), c.peace) << "units of players at peace are never marked";
  }
}

TEST_F(ui, MiniMapUpdatesInPlaceAndItsBoundsOnlyGrow) {
  Map m;
  for (int y = 3; y <= 5; ++y) m.See(5, y);
  m.map->InitBigMap();
  const float minUVx = m.map->minUVx;
  // A hidden hex at the edge: one pixel cleared, the camera limits widened, the picture's
  // window too.
  m.map->UpdateBigMap(m.Hex(9, 4));
  EXPECT_EQ(m.map->maxX, 9);
  EXPECT_EQ(m.limits, 2);
  EXPECT_EQ(m.map->maxUVx, 4 * 0 + 9 * 8 + 8);
  // Inside the bounds nothing is widened and the limits are left.
  m.See(7, 4);
  m.map->UpdateBigMap(m.Hex(7, 4));
  EXPECT_EQ(m.At(7, 4), m.map->forestColor);
  EXPECT_EQ(m.limits, 2);
  // A list of hidden hexes widens the hex bounds but not the shown area.
  m.map->UpdateBigMap(std::vector<HexData*>{m.Hex(1, 1), m.Hex(2, 1)});
  EXPECT_EQ(m.map->minX, 1);
  EXPECT_EQ(m.map->minY, 1);
  EXPECT_EQ(m.map->minUVx, minUVx);
  EXPECT_EQ(m.limits, 3);
  // A hex that went out of sight keeps its last picture in a full redraw.
  m.Hex(7, 4)->visibility = HexVisibility::FogOfWar;
  m.map->UpdateBigMap();
  EXPECT_EQ(m.At(7, 4), m.map->forestColor);
  EXPECT_EQ(m.map->minX, 1) << "never reset";
}

TEST_F(ui, MiniMapTapOnTheBigMapMovesTheCameraAndCloses) {
  Map m;
  for (int y = 2; y <= 5; ++y)
    for (int x = 3; x <= 8; ++x) m.See(x, y);
  m.map->InitBigMap();
  m.map->ShowHide();
  m.map->SwitchMap();
  ASSERT_TRUE(m.map->panelBigMap->activeSelf());
  // The middle of the picture is the middle of the shown area.
  const engine::ui::Rect r = m.map->bigMap->screenRect();
  m.map->ClickOnBigMap({r.x + r.width / 2, 720 - (r.y + r.height / 2)});
  ASSERT_EQ(m.moves.size(), 1u);
  const float u = (m.map->minUVx + m.map->maxUVx) / 2, v = (m.map->minUVy + m.map->maxUVy) / 2;
  EXPECT_NEAR(m.moves[0].x, u * m.map->ratioX, 1e-3);
  EXPECT_NEAR(m.moves[0].z, v * m.map->ratioY, 1e-3);
  EXPECT_EQ(m.moves[0].y, 0);
  EXPECT_FALSE(m.map->panelBigMap->activeSelf());
  EXPECT_FALSE(m.map->panelMiniMap->activeSelf());
  // The picture spans the world: its last pixel is past the far side of the last hex.
  const glm::vec2 last = m.game.world.HexToPixel(11, 7);
  EXPECT_NEAR(m.map->ratioX * m.map->textWidth, last.x + 20 * 0.8660254f * 2, 1e-3);
  EXPECT_NEAR(m.map->ratioY * m.map->textHeight, last.y + 40, 1e-3);
  // While a turn ends the map stays as it is.
  m.endOfTurn = true;
  m.map->ShowHide();
  EXPECT_FALSE(m.map->panelMiniMap->activeSelf());
}

TEST_F(ui, MiniMapGivesUpOnABadStampAndFreesTheCamera) {
  Map m;
  m.See(5, 4);
  m.map->dangerColors.resize(10);
  m.map->InitBigMap();
  EXPECT_TRUE(m.map->isOnError);
  EXPECT_FALSE(m.map->isInitialized);
  EXPECT_EQ(m.map->maxX, 11);
  EXPECT_EQ(m.map->maxY, 7);
  EXPECT_EQ(m.map->minX, 0);
  EXPECT_EQ(m.limits, 1);
  m.map->UpdateBigMap();
  m.map->UpdateBigMap(m.Hex(5, 4));
  EXPECT_EQ(m.limits, 1) << "every later update returns at once";
}

TEST_F(ui, MiniMapEndOfTurnLeavesTheBigMapAndRedrawsAfter) {
  Map m;
  m.map->worldReady = [] { return true; };
  m.See(4, 4);
  m.scene.RunFrame();
  ASSERT_TRUE(m.map->isInitialized);
  m.map->ShowHide();
  m.map->SwitchMap();
  ASSERT_TRUE(m.map->panelBigMap->activeSelf());
  m.endOfTurn = true;
  m.scene.RunFrame();
  EXPECT_FALSE(m.map->panelBigMap->activeSelf()) << "the turn's end leaves the big map";
  EXPECT_TRUE(m.map->panelMiniMap->activeSelf());
  // A small map stays as it is while the turn ends, and the picture is redrawn once it is over.
  m.See(5, 4);
  m.scene.RunFrame();
  EXPECT_TRUE(m.map->panelMiniMap->activeSelf());
  EXPECT_EQ(m.At(5, 4).a, 0);
  m.endOfTurn = false;
  m.scene.RunFrame();
  EXPECT_EQ(m.At(5, 4).a, 255);
}

// The small map stayed on screen beside the save panel, whose right edge covered a strip of it.
TEST_F(ui, SmallMapLiesClearOfTheSavePanel) {
  Map m;
  auto* settings = shared::ui::UISettingsHelper::Create(*m.canvas);
  const engine::ui::Rect face =
      engine::ui::Find<engine::ui::Image>(settings->gameObject(), "Face")->screenRect();
  const engine::ui::Rect small = m.map->panelMiniMap->GetComponent<engine::ui::Widget>()->screenRect();
  EXPECT_GE(small.x, face.x + face.width) << "the small map reaches under the save panel";
  EXPECT_LE(small.x + small.width, static_cast<float>(engine::Screen::width()));
}
