// The players list, the rankings and the end-of-game table; the troop and city lists and the
// city banners, on a small game.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "rules/RulesHooks.h"
#include "ui/UIPlayersHelper.h"
#include "ui/UISpyHelper.h"
#include "ui/UITroopsHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::build::Tr;
using Calls = std::vector<std::string>;

namespace {

// The game with the list panels on one canvas. Members are built in the order written, so the
// panels exist before the user joins the game and before the constructor body hands them over.
struct Screen : GameScreen {
  shared::ui::UIPlayersHelper* players = shared::ui::UIPlayersHelper::Create(*canvas);
  shared::ui::UIScoreHelper* score = shared::ui::UIScoreHelper::Create(*canvas);
  shared::ui::UIEndGameHelper* endGame = shared::ui::UIEndGameHelper::Create(*canvas);
  shared::ui::UISpyHelper* spies = shared::ui::UISpyHelper::Create(*canvas);
  shared::ui::UITroopsHelper* troops = shared::ui::UITroopsHelper::Create(*canvas);
  shared::ui::UICitiesHelper* citiesList = shared::ui::UICitiesHelper::Create(*canvas);
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);

  // The game's call recorder gets these same panels, so code that reaches a list through it acts
  // on the instance the test inspects.
  Screen() {
    game.calls.spyHelper = spies;
    game.calls.uiScoreHelper = score;
    game.calls.uiPlayersHelper = players;
    game.calls.uiTroopsHelper = troops;
    game.calls.uiCitiesHelper = citiesList;
  }
  // Writes the rows in their present order as "name=text", such as "Ada=3", so one comparison
  // checks both the sorting and the measured values. It fits row types that have a player and a
  // txtMessage.
  template <typename Row>
  static std::vector<std::string> Names(const std::vector<Row*>& rows) {
    std::vector<std::string> out;
    for (auto* r : rows) out.push_back(r->player->name + "=" + r->txtMessage->text);
    return out;
  }
};

}  // namespace

// Follows two rows of the players list from creation through a change of diplomacy and clicks to
// removal. The calls recorded by the game stand for the panels that would open.
TEST_F(ui, PlayersListRowsFollowDiplomacyAndOpenTheirPanels) {
  Screen s;
  Player* bors = s.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  Player* cai = s.game.AddPlayer("Cai", {0.9f, 0.9f, 0.2f, 1});
  // Set before the row is created, which reads it at once. Nothing is set for Cai, so his row says
  // "None".
  s.user->GetPlayerDiplomacy(bors)->diplomacy = DiplomacyTypeEnum::War;
  s.players->AddPlayerHelper(bors);
  s.players->AddPlayerHelper(cai);
  auto rows = s.players->rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(s.players->RowOf(bors), rows[0]);
  EXPECT_EQ(rows[0]->txtPlayerName->text, "Bors");
  EXPECT_EQ(rows[0]->txtPlayerDiplomacy->text, Tr("War"));
  EXPECT_EQ(rows[1]->txtPlayerDiplomacy->text, Tr("None"));
  // Peace: the same row shows the new state, through the rules' refresh.
  shared::ui::InterfaceRulesHooks hooks;
  // The hooks object is a local of this test, so the global pointer to it is taken back as soon as
  // the refresh is done.
  shared::game::SetRulesHooks(&hooks);
  s.user->GetPlayerDiplomacy(bors)->diplomacy = DiplomacyTypeEnum::Friend;
  // The test makes the call that announces a change. The row is then expected to be the same
  // object with a new text, not a replacement.
  hooks.PlayerInfoChanged(bors);
  shared::game::SetRulesHooks(nullptr);
  EXPECT_EQ(s.players->rows()[0], rows[0]);
  EXPECT_EQ(rows[0]->txtPlayerDiplomacy->text, Tr("Friend"));

  s.players->gameObject().SetActive(true);
  rows[0]->btnPlayer->Click();
  // The order matters: the list closes before the diplomacy panel opens.
  EXPECT_EQ(s.game.calls.calls, (Calls{"HideUIPlayers", "ShowDiplomacy Ada Bors"}));
  // The record only grows, so it is emptied here to leave the next comparison with the calls of
  // one click.
  s.game.calls.calls.clear();
  rows[1]->btnSpy->Click();
  EXPECT_EQ(s.game.calls.calls, (Calls{"HideUIPlayers", "Advisor Domestic MaxSpiesOnVisibleCities"}));
  // The button aims the spy panel at the row's player, while ShowSpyProtection turns it to the
  // user himself.
  EXPECT_EQ(s.spies->player, cai);
  s.players->ShowSpyProtection();
  EXPECT_EQ(s.spies->player, s.user);

  // A player gone from the game loses its row at the next frame, and a late refresh of his
  // record reaches no row.
  auto gone = s.game.RemovePlayer(cai);
  // Rows of departed players are dropped during a frame. The removed player stays held in gone
  // because cai is still used as a key below.
  s.scene.RunFrame();
  ASSERT_EQ(s.players->rows().size(), 1u);
  EXPECT_EQ(s.players->RowOf(cai), nullptr);
  hooks.PlayerInfoChanged(cai);
  // Taking a row out directly works at once, without a frame, and although Bors is still in the
  // game.
  s.players->RemovePlayer(bors);
  EXPECT_TRUE(s.players->rows().empty());
  EXPECT_EQ(s.players->RowOf(bors), nullptr);
}

// Gives three civilizations different cities, units and technologies, then checks each ranking
// against sums worked out from the same game data.
TEST_F(ui, RankingsMeasureEveryCivilizationAndSortHighestFirst) {
  Screen s;
  Player* bors = s.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  Player* cai = s.game.AddPlayer("Cai", {0.9f, 0.9f, 0.2f, 1});
  Player* wild = s.game.AddPlayer("Barbarians", {0.3f, 0.3f, 0.3f, 1}, PlayerControlEnum::Barbarian);
  // The rows start with no text and a value of 0; each Show call below measures and fills them.
  // The barbarians are left out on purpose.
  for (Player* p : {s.user, bors, cai}) s.score->AddHelper(p, "", 0);
  // The last argument is the radius of the territory: 1 gives 1 + 6 = 7 hexes, 2 gives 1 + 6 + 12
  // = 19, and 0 the city's own hex. The one before it is the city's size.
  s.game.AddCity(s.user, "Rome", 2, 2, 3, 1);       // 7 hexes
  s.game.AddCity(bors, "Tintagel", 8, 2, 1, 2);     // 19 hexes
  s.game.AddCity(bors, "Camelot", 8, 6, 1, 0);      // 1 hex
  s.game.AddUnit(cai, UnitTypeEnum::Archer, 5, 5);  // Cai: no city
  s.game.AddUnit(s.user, UnitTypeEnum::Warrior, 3, 3);
  s.game.AddUnit(wild, UnitTypeEnum::Tank, 0, 0);
  // Comes on top of Agriculture, which the players already hold, as the expected sums below show.
  bors->EarnTechnology(TechnologyTypeEnum::Writing);
  const int agriculture = s.game.data->GetTechnologyType(TechnologyTypeEnum::Agriculture)->cost;
  const int writing = s.game.data->GetTechnologyType(TechnologyTypeEnum::Writing)->cost;
  // Without any technology Cai must rank with 0 instead of dropping out.
  cai->technologies.clear();
  // A unit's power counts its attack and its ranged attack together.
  const int archer = s.game.data->GetUnitType(UnitTypeEnum::Archer)->attack +
                     s.game.data->GetUnitType(UnitTypeEnum::Archer)->rangedAttack;
  const int warrior = s.game.data->GetUnitType(UnitTypeEnum::Warrior)->attack +
                      s.game.data->GetUnitType(UnitTypeEnum::Warrior)->rangedAttack;
  // The figures come from the game data. If they were equal, the order of Ada and Cai would be
  // undecided and the comparison below would mean nothing.
  ASSERT_NE(archer, warrior);
  auto line = [](const std::string& name, int v) { return name + "=" + std::to_string(v); };
  // Sorts the expected rows by value, so a change of costs or attacks in the data does not break
  // the test.
  auto ordered = [&](std::vector<std::pair<std::string, int>> rows) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> out;
    for (const auto& [name, v] : rows) out.push_back(line(name, v));
    return out;
  };

  s.score->ShowBiggestScore();
  EXPECT_TRUE(s.score->gameObject().activeSelf());
  EXPECT_EQ(s.score->txtTitle->text, Tr("Biggest"));
  // Sizes are added over a player's cities: Bors has 1 + 1 = 2, behind Ada's single city of 3.
  EXPECT_EQ(Screen::Names(s.score->rows()), (std::vector<std::string>{"Ada=3", "Bors=2", "Cai=0"}));
  s.score->ShowWiderScore();
  // Bors has 19 + 1 = 20 hexes and overtakes Ada, so the order really changes between the two
  // measures.
  EXPECT_EQ(Screen::Names(s.score->rows()), (std::vector<std::string>{"Bors=20", "Ada=7", "Cai=0"}));
  // Another measure re-sorts the same rows and changes only the title.
  const auto before = s.score->rows();
  s.score->ShowPowerScore();
  EXPECT_EQ(s.score->txtTitle->text, Tr("Most Powerful"));
  EXPECT_EQ(Screen::Names(s.score->rows()), ordered({{"Ada", warrior}, {"Bors", 0}, {"Cai", archer}}));
  EXPECT_EQ(s.score->rows().size(), before.size());
  s.score->ShowMostIntelligentScore();
  EXPECT_EQ(Screen::Names(s.score->rows()),
            ordered({{"Ada", agriculture}, {"Bors", agriculture + writing}, {"Cai", 0}}));
  EXPECT_EQ(s.score->RowOf(wild), nullptr);  // barbarians have no row

  // A civilization that leaves the game is not ranked any more.
  auto gone = s.game.RemovePlayer(cai);
  // No frame runs between the removal and this call, so the ranking cannot count on one to drop
  // the row.
  s.score->ShowBiggestScore();
  EXPECT_EQ(Screen::Names(s.score->rows()), (std::vector<std::string>{"Ada=3", "Bors=2"}));
}

// Checks that the final table sorts by number and keeps its rows separate from those of the
// rankings, even for the same player.
TEST_F(ui, EndOfGameTableSortsWhateverTheOrderAndItsButtonLeaves) {
  Screen s;
  Player* bors = s.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  Player* cai = s.game.AddPlayer("Cai", {0.9f, 0.9f, 0.2f, 1});
  // Bors has a row in both tables; each table's RowOf must find its own.
  auto* ranked = s.score->AddHelper(bors, "", 0);
  // The rows arrive as 120, 45, 300, in neither rising nor falling order. Sorted as text, "45"
  // would come first, so the result also proves that the number decides.
  s.endGame->AddHelper(cai, "120", 120);
  s.endGame->AddHelper(s.user, "45", 45);
  auto* top = s.endGame->AddHelper(bors, "300", 300);
  EXPECT_EQ(s.endGame->RowOf(bors), top);
  EXPECT_EQ(s.score->RowOf(bors), ranked);
  s.endGame->SortAndShow(Tr("WonByScore"));
  EXPECT_TRUE(s.endGame->gameObject().activeSelf());
  EXPECT_EQ(s.endGame->txtTitle->text, Tr("WonByScore"));
  EXPECT_EQ(Screen::Names(s.endGame->rows()), (std::vector<std::string>{"Bors=300", "Cai=120", "Ada=45"}));
  engine::ui::Find<engine::ui::Button>(s.endGame->gameObject(), "btnClose")->Click();
  EXPECT_EQ(s.game.calls.calls, (Calls{"QuitGame"}));

  // The rankings measured after the end fill their own rows and leave the final table as it was.
  s.game.AddCity(bors, "Tintagel", 8, 2, 4, 0);
  // Bors now has one city of size 4, which goes into his ranking row, while his final row keeps
  // 300.
  s.score->ShowBiggestScore();
  EXPECT_EQ(ranked->txtMessage->text, "4");
  EXPECT_EQ(top->txtMessage->text, "300");
  EXPECT_EQ(top->value, 300);
}

// Light colours (the neutral one of players not met among them) made the rows' texts hard to read.
TEST_F(ui, RankingAndPlayerRowsStayReadableWhateverThePlayersColour) {
  // Relative luminance: the channels are made linear first, then weighted by how bright each
  // looks, green the most.
  auto luminance = [](const engine::Color& c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
  };
  // Runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white, whichever of the two is
  // given first.
  auto contrast = [&](const engine::Color& a, const engine::Color& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  };
  Screen s;
  const glm::vec4 unknown{0.78f, 0.65f, 0.65f, 1};  // the world's colour of players not met
  const glm::vec4 colours[] = {
      {1, 1, 1, 1}, {1, 1, 0.2f, 1}, {0.3f, 1, 1, 1}, {1, 0.3f, 0.2f, 1}, {0, 0, 0.6f, 1}};
  Player* user = s.user;
  auto* unknownRow = s.score->AddHelper(s.game.AddPlayer("Hidden", {0.2f, 0.8f, 0.2f, 1}), "", 0);
  // The row's own player is green, but the row must show the neutral colour and name; it is then
  // measured along with the others.
  unknownRow->ShowUnknown(Tr("Unknown"), unknown);
  EXPECT_EQ(unknownRow->txtLeaderName->text, Tr("Unknown"));
  std::vector<shared::ui::CivilizationScoreHelper*> rows{unknownRow};
  int n = 0;
  for (const glm::vec4& c : colours) {
    Player* p = s.game.AddPlayer("P" + std::to_string(n++), c);
    rows.push_back(s.score->AddHelper(p, "12", 12));
    // Must come before AddPlayerHelper, since the row takes its diplomacy text when it is made.
    user->GetPlayerDiplomacy(p)->diplomacy = DiplomacyTypeEnum::War;  // the red text
    s.players->AddPlayerHelper(p);
  }
  for (auto* row : rows) {
    // Measured against the background the row really draws, which need not be the player's exact
    // colour.
    const engine::Color ground = row->imgBackground->color;
    EXPECT_GE(contrast(row->txtLeaderName->color, ground), 7.0f) << row->txtLeaderName->text;
    EXPECT_GE(contrast(row->txtMessage->color, ground), 4.5f) << row->txtLeaderName->text;
  }
  for (auto* row : s.players->rows()) {
    EXPECT_GE(contrast(row->txtPlayerName->color, row->imgBackground->color), 7.0f) << row->player->name;
    // The lower bar leaves room for the red of war, which cannot be as dark or as light as a plain
    // text.
    EXPECT_GE(contrast(row->txtPlayerDiplomacy->color, row->imgBackground->color), 3.0f) << row->player->name;
  }
  // The colour still tells the players apart.
  EXPECT_NE(rows[1]->imgBackground->color, rows[2]->imgBackground->color);
}

// Compares troop and city rows with their models at creation, after a change and after the model
// has left the user.
TEST_F(ui, TroopAndCityRowsShowTheModelAndFollowItsChanges) {
  Screen s;
  shared::ui::InterfaceRulesHooks hooks;
  // Installed before the unit changes, so that a new hit point value reaches the row without a
  // frame.
  shared::game::SetRulesHooks(&hooks);
  Unit* warrior = s.game.AddUnit(s.user, UnitTypeEnum::Warrior, 3, 3);
  warrior->hitPoints(10);
  warrior->currentHitPoints(7);
  warrior->currentAction(UnitActionEnum::Sentry);
  auto* row = s.troops->AddUnitHelper(warrior);
  EXPECT_EQ(shared::ui::TroopRowOf(warrior), row);
  EXPECT_EQ(row->txtName->text, s.game.data->GetUnitType(UnitTypeEnum::Warrior)->name);
  EXPECT_EQ(row->txtHealth->text, "7 / 10");
  EXPECT_EQ(row->txtAction->text, "Sentry");
  warrior->currentHitPoints(4);  // hit: the row changes at once
  EXPECT_EQ(row->txtHealth->text, "4 / 10");
  s.troops->gameObject().SetActive(true);
  row->buttonSelectUnit->Click();
  EXPECT_EQ(s.game.calls.calls, (Calls{"SelectUnitAndSeeIt " + warrior->name, "HideUITroops"}));

  struct Case {
    const char* name;
    ConstructTypeEnum kind;
    int production;
    const char* construction;
    // "-" when nothing is built and "~" when there is no production to finish it. Empty means the
    // number is taken from the city's own TurnsNeeded().
    const char* turns;
  } cases[] = {
      {"Idle", ConstructTypeEnum::Nothing, 5, "Nothing", "-"},
      {"Stalled", ConstructTypeEnum::Unit, 0, "Warrior", "~"},
      {"Busy", ConstructTypeEnum::Building, 7, "Granary", ""},
  };
  s.citiesList->gameObject().SetActive(true);
  for (const Case& c : cases) {
    City* city = s.game.AddCity(s.user, c.name, 6, 4, 2);
    // Both a unit and a building are set in each case, so the kind alone decides which name the
    // row shows.
    city->unitInConstruction = s.game.data->GetUnitType(UnitTypeEnum::Warrior);
    city->buildingInConstruction = s.game.data->GetBuildingType(BuildingTypeEnum::Granary);
    city->constructType(c.kind);
    city->production = c.production;
    auto* cityRow = s.citiesList->AddCityHelper(city);
    const std::string construction = c.kind == ConstructTypeEnum::Nothing ? Tr("Nothing")
                                     : c.kind == ConstructTypeEnum::Unit  ? city->unitInConstruction->name
                                                                         : city->buildingInConstruction->name;
    EXPECT_EQ(cityRow->txtName->text, c.name);
    EXPECT_EQ(cityRow->txtConstruction->text, construction) << c.name;
    // Tests the first character: an empty text falls through to the computed count.
    const std::string turns = *c.turns ? c.turns : std::to_string(city->TurnsNeeded());
    EXPECT_EQ(cityRow->txtNbTurns->text, turns) << c.name;
  }
  s.game.calls.calls.clear();
  s.citiesList->rows()[0]->btnSelectCity->Click();
  // Choosing a city closes the troop list as well as the city list.
  EXPECT_EQ(s.game.calls.calls, (Calls{"SelectCity Idle", "HideUICities", "HideUITroops"}));

  // A unit gone and a city taken by another player: their rows go, their links are cleared.
  Player* bors = s.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  // The second row is "Stalled". Its owner alone is changed, and the next frame has to notice that
  // the row no longer belongs here.
  City* taken = s.citiesList->rows()[1]->city;
  taken->owner = bors;
  // This may destroy the unit, so the checks below count rows and entries and do not use warrior
  // again.
  std::erase_if(s.user->units, [warrior](const auto& u) { return u.get() == warrior; });
  s.scene.RunFrame();
  EXPECT_TRUE(s.troops->rows().empty());
  ASSERT_EQ(s.citiesList->rows().size(), 2u);
  EXPECT_EQ(shared::ui::CityRowOf(taken), nullptr);
  EXPECT_EQ(s.troops->rowsByUnit.size(), 0u) << "no entry outlives its row";
  // hooks was declared after the screen and is destroyed before it, so the pointer must be cleared
  // while both still exist.
  shared::game::SetRulesHooks(nullptr);
}

// Checks the shortening of names by itself, then one city's banner through changes, clicks and the
// city's removal.
TEST_F(ui, CityBannersCutLongNamesShowHealthAndOpenTheirCity) {
  // A name of 10 characters stays whole; the longer ones here keep their first 8 and get three
  // dots. Counted in UTF-8 bytes, 8 would end at "Święto", because two of its letters take two
  // bytes each.
  struct Name {
    const char* full;
    const char* banner;
  } names[] = {
      {"Constantinople", "Constant..."},  // 14 characters
      {"Alexandria", "Alexandria"},       // exactly 10
      {"Kraków", "Kraków"},
      {"Świętokrzyskie", "Świętokr..."},  // characters, not bytes
  };
  for (const Name& n : names) EXPECT_EQ(shared::ui::CityUIHelper::ShortName(n.full), n.banner) << n.full;

  Screen s;
  // Placed above and behind the city's hex and turned towards it; the onScreen check below depends
  // on this view.
  engine::GameObject* cam = s.scene.CreateGameObject("Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({60, 300, -200});
  cam->transform().LookAt({60, 0, 60});
  cam->AddComponent<engine::Camera>();
  City* city = s.game.AddCity(s.user, "Constantinople", 3, 3, 4);
  // Set before the banner is made, which must show 20 / 20 = 1 from the start.
  city->hpMax(20);
  city->hp(20);
  shared::ui::InterfaceRulesHooks hooks;
  shared::game::SetRulesHooks(&hooks);
  auto* banner = shared::ui::CityUIHelper::Create(*s.canvas, city);
  EXPECT_EQ(shared::ui::BannerOf(city), banner);
  EXPECT_EQ(banner->txtCityName->text, "Constant...");
  EXPECT_EQ(banner->txtCitySize->text, "4");
  EXPECT_FLOAT_EQ(banner->healthScroll->fillAmount, 1);
  city->hp(10);
  // 10 of 20 hit points, seen without running a frame: the change comes through the hooks.
  EXPECT_FLOAT_EQ(banner->healthScroll->fillAmount, 0.5f);
  city->defense(9);
  EXPECT_EQ(banner->txtCityDefense->text, "9");
  // Gives the anchor a frame to place the banner from the camera before it is asked.
  s.scene.RunFrame();
  EXPECT_TRUE(banner->GetComponent<engine::ui::WorldAnchor>()->onScreen());
  banner->btnCity->Click();
  EXPECT_EQ(s.game.calls.calls, (Calls{"SelectCity Constantinople"}));
  banner->HideCityInfo();
  EXPECT_FALSE(banner->cityInfoObject->activeSelf());
  banner->ShowCityInfo();
  EXPECT_TRUE(banner->cityInfoObject->activeSelf());
  // The city is razed: its banner goes with it.
  engine::ObjectRef<shared::ui::CityUIHelper> ref(banner);
  // The city is held in kept, so the banner has to go because the city left the game, not because
  // it was destroyed.
  auto kept = s.game.RemoveCity(city);
  s.scene.RunFrame();
  // The reference turns false once the banner is destroyed; the plain pointer could not be asked.
  EXPECT_FALSE(ref);
  EXPECT_EQ(s.game.calls.cityBanners->byCity.size(), 0u);
  shared::game::SetRulesHooks(nullptr);
}
