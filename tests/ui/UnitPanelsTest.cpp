// The unit panels: the card's texts, the selected unit's numbers, the upgrade price and its
// refusals, and the combat preview's numbers; then, on a small world scene, an attack order
// that opens the preview through the world's hooks and whose fight button plays the battle, and
// the selected unit's panel when a caravan founds a route or the diplomacy screen opens.
#include <memory>
#include <string>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "rules/Building.h"
#include "rules/CommercialExchange.h"
#include "rules/Diplomacy.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "ui/SceneWorldUi.h"
#include "ui/UICombatPreview.h"
#include "ui/UITradeHelper.h"
#include "ui/UIUnitPanel.h"
#include "ui/UnitActionPanel.h"
#include "worldgen/HexMap.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::UICombatHelper;
using shared::ui::UIUnitBoardInfo;
using shared::ui::UIUnitInfoHelper;
using shared::ui::UIUpgradeHelper;
using vardo::Global;
using vardo::Session;

namespace {

// An ability can be aimed at a unit type, a dimension or a combat type. The last two default to
// None, while against has to be spelled out, so a call with None there and no more arguments aims
// at nothing.
UnitAbility Ability(UnitAbilityTypeEnum kind, int attack, int defense, UnitTypeEnum against,
                    UnitDimensionEnum dimension = UnitDimensionEnum::None,
                    UnitCombatTypeEnum combat = UnitCombatTypeEnum::None) {
  UnitAbility a;
  a.abilityType = kind;
  a.attackBonus = attack;
  a.defenseBonus = defense;
  a.againstUnitType = against;
  a.againstDimension = dimension;
  a.againstCombatType = combat;
  return a;
}

}  // namespace

TEST_F(ui, UnitCardSpecialLinesAndTransport) {
  GameScreen s;
  const std::string spearman = s.game.data->GetUnitType(UnitTypeEnum::Spearman)->name;
  struct Case {
    const char* name;
    std::vector<UnitAbility> abilities;
    std::string special;
  };
  // Each expected line ends in "\r\n", the last one too. Heal adds no line, so the four abilities
  // of the last case give three lines, in the order of the list.
  const std::vector<Case> cases{
      {"aimed at nothing gives no line",
       {Ability(UnitAbilityTypeEnum::BonusAgainstUnitType, 50, 0, UnitTypeEnum::None)},
       ""},
      {"no positive bonus: the target's name only",
       {Ability(UnitAbilityTypeEnum::BonusAgainstUnitType, 0, 0, UnitTypeEnum::Spearman)},
       spearman + "\r\n"},
      {"defence bonus against a dimension",
       {Ability(UnitAbilityTypeEnum::BonusAgainstUnitType, 0, 25, UnitTypeEnum::None,
                UnitDimensionEnum::Air)},
       "Defense Bonus vs Air\r\n"},
      {"city bonus of 0 is a weakness, others in order",
       {Ability(UnitAbilityTypeEnum::CityBonus, 0, 0, UnitTypeEnum::None),
        Ability(UnitAbilityTypeEnum::Heal, 0, 0, UnitTypeEnum::None),
        Ability(UnitAbilityTypeEnum::IgnoreTerrainCost, 0, 0, UnitTypeEnum::None),
        Ability(UnitAbilityTypeEnum::BonusAgainstUnitType, 0, 0, UnitTypeEnum::None, UnitDimensionEnum::None,
                UnitCombatTypeEnum::Mounted)},
       "Weak vs Cities\r\nIgnore Terrain Cost\r\nMounted\r\n"},
  };
  // One card serves the whole test, so each filling also has to replace what the unit before it
  // left in the texts.
  auto* card = UIUnitBoardInfo::Create(*s.canvas);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of the type, because its abilities are replaced below; changing the entry in the game
    // data would carry over into later cases and tests.
    auto type = std::make_shared<UnitType>(*s.game.data->GetUnitType(UnitTypeEnum::Warrior));
    type->abilities = c.abilities;
    card->InitFromUnitType(type);
    EXPECT_EQ(card->txtSpecial->text, c.special);
  }

  // The transport line: the missile carriers, the dimensions carried (ending in a blank), none.
  auto cruiser = std::make_shared<UnitType>(*s.game.data->GetUnitType(UnitTypeEnum::MissileCruiser));
  // The list says Air, yet the line has to read "Missile": for this unit the type decides, not the
  // dimensions. The carrier below, also with a list set by hand, shows its dimensions.
  cruiser->transportUnitDimensions = {UnitDimensionEnum::Air};
  card->InitFromUnitType(cruiser);
  EXPECT_EQ(card->txtTransportType->text, "Missile");
  // Two dimensions give "Air Land ": the order of the list, with a blank after each name, so also
  // at the end.
  auto carrier = std::make_shared<UnitType>(*s.game.data->GetUnitType(UnitTypeEnum::Carrier));
  carrier->transportUnitDimensions = {UnitDimensionEnum::Air, UnitDimensionEnum::Land};
  card->InitFromUnitType(carrier);
  EXPECT_EQ(card->txtTransportType->text, "Air Land ");
  EXPECT_EQ(card->txtNameShadow->text, card->txtName->text);
  EXPECT_EQ(card->txtTransportCapacity->text, std::to_string(carrier->transportCapacity));
  // The card still holds the carrier's line here, so the empty text shows that a unit without
  // transport clears it.
  card->InitFromUnitType(std::make_shared<UnitType>(*s.game.data->GetUnitType(UnitTypeEnum::Warrior)));
  EXPECT_EQ(card->txtTransportType->text, "");
  EXPECT_EQ(card->txtResourceRequired->text, "");
}

TEST_F(ui, SelectedUnitPanelShowsOwnAndAlliedUnitsWhole) {
  GameScreen s;
  Player* user = s.game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* other = s.game.AddPlayer("Bors", {0.9f, 0.2f, 0.2f, 1});
  auto* panel = UIUnitInfoHelper::Create(*s.canvas);
  struct Case {
    float current;
    int max;
    std::string shown;
  };
  // The current points show at most two decimals and no trailing zeros: 0.333 gives "0.33", 2.5
  // stays "2.5" and 2 is a plain "2". The maximum is a whole number.
  for (const Case& c :
       std::vector<Case>{{2.5f, 3, "2.5 / 3"}, {0.333f, 1, "0.33 / 1"}, {2, 2, "2 / 2"}, {0, 1, "0 / 1"}}) {
    Unit* u = s.game.AddUnit(user, UnitTypeEnum::Worker, 1, 1);
    u->currentMovePoints = c.current;
    u->movePoints = c.max;
    panel->InitFromUnit(u);
    EXPECT_EQ(panel->txtMp->text, c.shown);
    EXPECT_EQ(panel->txtMpShadow->text, c.shown);
  }
  Unit* worker = s.game.AddUnit(user, UnitTypeEnum::Worker, 1, 1);
  // The action line needs the three values together: the action's name, the improvement's name
  // after " : ", and the turns left after a blank, so this worker's line ends in " 5".
  worker->currentAction(UnitActionEnum::Improve);
  worker->improvement = TerrainImprovementTypeEnum::Farm;
  worker->turnsForEndingAction = 5;
  panel->InitFromUnit(worker);
  const auto farm = s.game.data->GetTerrainImprovement(TerrainImprovementTypeEnum::Farm);
  EXPECT_EQ(panel->txtAction->text,
            s.game.data->GetUnitAction(UnitActionEnum::Improve)->name + " : " + farm->name + " 5");
  EXPECT_TRUE(panel->txtAction->gameObject().activeSelf());

  // A foreign unit: numbers, but neither its order nor its cargo; in debug both, with its id.
  Unit* ship = s.game.AddUnit(other, UnitTypeEnum::Trireme, 3, 3);
  // The panel was last filled with the user's busy worker, whose action line was active, so the
  // foreign ship has to switch that line off and not merely leave it alone.
  panel->InitFromUnit(ship);
  EXPECT_FALSE(panel->txtAction->gameObject().activeSelf());
  EXPECT_FALSE(panel->btnTransportedUnits->activeSelf());
  EXPECT_EQ(panel->txtUnitName->text, ship->type->name);
  // The flag is static, so it is raised for this one call and lowered at once. The checks below
  // read what InitFromUnit has already written. Nothing was loaded on the ship, yet the cargo
  // button shows.
  Global::isDebug = true;
  panel->InitFromUnit(ship);
  Global::isDebug = false;
  EXPECT_TRUE(panel->txtAction->gameObject().activeSelf());
  EXPECT_TRUE(panel->btnTransportedUnits->activeSelf());
  EXPECT_EQ(panel->txtUnitName->text, ship->type->name + " : " + std::to_string(ship->id));
}

TEST_F(ui, WorkersAreOfferedEveryImprovementOnlyOnTheirOwnLand) {
  GameScreen s;
  Player* user = s.game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  // The user gets every improvement in the game data, so only the hex and its owner can shorten
  // the list.
  for (const auto& t : s.game.data->terrainImprovements) user->terrainImprovements.push_back(t);
  auto* list = shared::ui::UIImprovementHelper::Create(*s.canvas);
  auto isRoad = [](const shared::ui::UIButtonImprovementHelper* b) {
    return b->improvement->type == TerrainImprovementTypeEnum::Roads ||
           b->improvement->type == TerrainImprovementTypeEnum::Railroads;
  };
  Unit* worker = s.game.AddUnit(user, UnitTypeEnum::Worker, 2, 2);
  HexData* here = s.game.world.GetHexData(2, 2);
  // Outside every territory: roads only.
  const int32_t abroad = list->InitFromUnit(worker);
  // Stops the test on an empty list, for which the loop below would pass without checking a single
  // button.
  ASSERT_GT(abroad, 0);
  for (auto* b : list->buttons()) EXPECT_TRUE(isRoad(b)) << b->improvement->name;
  // The panel grows by 47 units for each button, so two buttons make it 94 high.
  EXPECT_EQ(list->panelImprovement->size.y, 47.0f * static_cast<float>(abroad));
  // In the territory of the user's city: everything the hex allows, roads among them.
  City* city = s.game.AddCity(user, "Camelot", 3, 2, 3);
  // The city stands at 3, 2 and the worker at 2, 2. Only the hex's territory changes between the
  // two fillings, so the longer list comes from that alone.
  here->SetTerritory(city);
  const int32_t home = list->InitFromUnit(worker);
  EXPECT_GT(home, abroad);
  // Buttons left over from the first filling would make the size abroad + home.
  EXPECT_EQ(static_cast<int32_t>(list->buttons().size()), home) << "the old buttons went";
  // Aboard a ship at sea: nothing.
  here->SetBiome(shared::hex::BiomeEnum::Ocean);
  // The hex still belongs to the city and the worker has not moved; the biome alone empties the
  // list, and the panel shrinks to a height of 0 with it.
  EXPECT_EQ(list->InitFromUnit(worker), 0);
  EXPECT_EQ(list->panelImprovement->size.y, 0.0f);
}

TEST_F(ui, UpgradePriceWithThePentagonAndItsRefusals) {
  struct Case {
    int ratio, from, to;
    bool pentagon;
    int price;
  };
  // The ratio is static and the cases overwrite it, so it is kept here and put back after the
  // loop. The dialog further down then works out its price with the ordinary ratio.
  const int kept = Global::constructionCostRatio;
  GameScreen s;
  Player* user = s.game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  // The rows fit (to - from) x ratio + 25, where the Pentagon takes the 25 away: (60 - 40) x 4 +
  // 25 = 105, and 75 + 25 = 100 against 75. A cheaper target gives 0 - 24 + 25 = 1, and with the
  // Pentagon 0 instead of -24.
  for (const Case& c : std::vector<Case>{{4, 40, 60, false, 105},
                                         {1, 0, 75, false, 100},
                                         {1, 0, 75, true, 75},
                                         {1, 24, 0, true, 0},
                                         {1, 24, 0, false, 1}}) {
    Global::constructionCostRatio = c.ratio;
    UnitType from, to;
    from.cost = c.from;
    to.cost = c.to;
    // Cleared in every round: the Pentagon left from the fourth row would turn the 1 of the fifth
    // into 0.
    user->uniqueBuildings.clear();
    if (c.pentagon) {
      user->uniqueBuildings.push_back(
          std::make_shared<Building>(nullptr, s.game.data->GetBuildingType(BuildingTypeEnum::WW_Pentagon)));
    }
    EXPECT_EQ(shared::ui::UpgradePrice(from, to, user), c.price) << c.from << " -> " << c.to;
  }
  Global::constructionCostRatio = kept;
  user->uniqueBuildings.clear();

  // A unit outside every territory lacks the resource; with too little gold both reasons show.
  auto* dialog = UIUpgradeHelper::Create(*s.canvas);
  Unit* unit = nullptr;
  // Looks for the first unit type whose upgrade needs a resource, so the test is not tied to a
  // pair of names in the data. Empty entries are passed over, and the assertion below stops the
  // test if no type fits.
  for (const auto& t : s.game.data->unitTypes)
    if (t && t->upgradeUnit != UnitTypeEnum::None)
      if (auto next = s.game.data->GetUnitType(t->upgradeUnit);
          next && next->resourceRequired != ResourceTypeEnum::None) {
        unit = s.game.AddUnit(user, t->type, 2, 2);
        break;
      }
  ASSERT_NE(unit, nullptr);
  const auto next = s.game.data->GetUnitType(unit->type->upgradeUnit);
  const std::string resource = s.game.data->GetResourceFromResourceType(next->resourceRequired)->name;
  // With no gold and no territory both refusals apply at once. The message has to give the
  // resource first and the money after it, parted by " //// ".
  user->gold = 0;
  dialog->Show(unit);
  EXPECT_FALSE(dialog->btnUpgrade->interactable);
  EXPECT_EQ(dialog->txtMessage->text, "Resource required: " + resource + " //// Not enough money");
  // The price is worked out even when the upgrade is refused, and the second half of the test uses
  // goldRequired from this dialog to set the gold.
  EXPECT_EQ(dialog->txtGold->text, std::to_string(dialog->goldRequired));
  EXPECT_EQ(dialog->txtUpgradeName->text, next->name);
  // Pressed anyway, nothing is paid and nothing changes.
  dialog->Upgrade();
  EXPECT_EQ(user->gold, 0);
  EXPECT_NE(unit->type->type, next->type);

  // In a city that has the resource, with the gold: the button works once the dialog opens.
  City* city = s.game.AddCity(user, "Camelot", 2, 2, 3);
  // The resource is reached through the unit's hex: the city has it, and the hex has to be that
  // city's territory, so this line and the next are both needed.
  city->resourcesAvailable.push_back(next->resourceRequired);
  s.game.world.GetHexData(2, 2)->SetTerritory(city);
  // Exactly the price, which has to be enough: a check for more gold than required would fail
  // here.
  user->gold = dialog->goldRequired;
  dialog->Show(unit);
  EXPECT_TRUE(dialog->btnUpgrade->interactable);
  EXPECT_EQ(dialog->txtMessage->text, "");
  // The gold went elsewhere before the click: still refused.
  user->gold -= 1;
  // The button was enabled when the dialog opened and has not been refreshed. Upgrade therefore
  // has to look at the gold again, and with one coin too few it must leave the purse as it is.
  dialog->Upgrade();
  EXPECT_EQ(user->gold, dialog->goldRequired - 1);
}

TEST_F(ui, CombatPreviewShowsBothSidesOfTheEstimate) {
  GameScreen s;
  Player* user = s.game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* other = s.game.AddPlayer("Bors", {0.9f, 0.2f, 0.2f, 1});
  Unit* archer = s.game.AddUnit(user, UnitTypeEnum::Archer, 2, 2);
  Unit* warrior = s.game.AddUnit(other, UnitTypeEnum::Warrior, 3, 2);
  City* city = s.game.AddCity(other, "Tintagel", 5, 5, 3);
  // Sets hit points that differ from a fresh city's, so the 7 expected below can only have been
  // read from this city.
  city->hp(7);
  auto* preview = UICombatHelper::Create(*s.canvas);
  struct Case {
    const char* name;
    UnitActionEnum action;
    bool onCity;
  };
  for (const Case& c : std::vector<Case>{{"attack a unit", UnitActionEnum::Attack, false},
                                         {"bombard a unit", UnitActionEnum::Bombarde, false},
                                         {"attack a city", UnitActionEnum::Attack, true}}) {
    SCOPED_TRACE(c.name);
    // One of the two targets is null each time: the warrior when a city is attacked, the city when
    // a unit is. The same preview is filled three times, so texts from the case before have to be
    // replaced.
    preview->Init(archer, c.onCity ? nullptr : warrior, c.onCity ? city : nullptr, c.action, nullptr);
    const CombatInfo& e = preview->combatInfo;
    // The estimate is made a second time on its own and compared with the one the preview keeps.
    // This works only as long as an estimate gives the same numbers twice and changes nothing on
    // either side.
    const CombatInfo expect = c.onCity ? archer->EstimateAttackToCity(city, c.action)
                                       : archer->EstimateAttackToUnit(warrior, c.action);
    EXPECT_EQ(e.damageToDefender, expect.damageToDefender);
    // An attack shows the archer's attack, a bombardment its rangedAttack, so a preview that
    // ignored the action would show the wrong power in one of them.
    const int power = c.action == UnitActionEnum::Attack ? archer->attack : archer->rangedAttack;
    EXPECT_EQ(preview->txtUnitAttackPower->text, "Power : " + std::to_string(power));
    EXPECT_EQ(preview->txtUnitAttackDamage->text,
              "Approximate Damage Inflicted : " + std::to_string(e.damageToDefender));
    EXPECT_EQ(preview->txtUnitAttackHp->text,
              "Current HitPoints : " + std::to_string(archer->currentHitPoints()));
    EXPECT_EQ(preview->txtUnitDefendName->text, c.onCity ? "Tintagel" : warrior->type->name);
    // The defender's side is mirrored: the number comes first and the label after it, where the
    // attacker's texts have the label first.
    EXPECT_EQ(preview->txtUnitDefendPower->text,
              std::to_string(c.onCity ? city->defense() : warrior->defense) + " : Power");
    EXPECT_EQ(preview->txtUnitDefendHp->text,
              std::to_string(c.onCity ? 7 : warrior->currentHitPoints()) + " : Current HitPoints");
    // Only an attack on a unit is answered. A bombardment and an attack on a city have to show 0,
    // whatever the estimate holds in damageToAttacker.
    const std::string strikeBack =
        c.action == UnitActionEnum::Attack && !c.onCity
            ? std::to_string(e.damageToAttacker) + " : Approximate Damage Inflicted"
            : "0 : Approximate Damage Inflicted";
    EXPECT_EQ(preview->txtUnitDefendDamage->text, strikeBack);
    EXPECT_EQ(preview->txtUnitDefendDamageShadow->text, strikeBack);
  }
}

namespace {

// A world scene that does not build itself: a grid of grassland, the scene's hooks, its panels.
struct StillWorld : vardo::HexWorld {
  // Front lays the grid by hand after adding the component, so nothing may run at Start that would
  // build a world over it.
  void Start() override {}
};

// A grid of 8 x 6 hexes, fully visible, with a human player and a computer player who have met.
// The scene owns the world, to which the struct keeps a plain pointer. The session, the instances
// and the rules' hooks are shared by the whole program, so the constructor sets them and the
// destructor clears them.
struct Front {
  engine::Scene scene;
  std::unique_ptr<shared::hex::HexMap> map;
  StillWorld* world = nullptr;
  std::unique_ptr<shared::ui::SceneWorldUi> panels;
  Player* user = nullptr;
  Player* enemy = nullptr;

  Front() {
    // Created once and left in place: the destructor does not remove it, so later tests find it
    // ready.
    if (!GameData::instance) GameData::CreateInstance();
    Session().players.clear();
    Session().worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    Session().worldParam->useFogOfWar = false;
    // With animation on, a fight takes a number of frames, so the tests can look at the state in
    // the middle of a battle.
    Session().worldParam->isUnitsAnimated = true;
    world = scene.CreateGameObject("World")->AddComponent<StillWorld>();
    // There are two instance pointers, one for the game's world class and one for the shared
    // class. Both have to be set here and cleared again in the destructor.
    vardo::HexWorld::instance = world;
    shared::hex::HexWorld::instance = world;
    world->InitHexWorld(world->hexSize);
    // The world gets a copy of its own, so a later change to the session's parameters does not
    // reach it. The fog and animation settings above have to be made before this line.
    world->worldParam = std::make_unique<shared::hex::HexWorldParam>(*Session().worldParam);
    world->InitGrid(8, 6);
    map = std::make_unique<shared::hex::HexMap>(world->_tile_s, glm::vec2(0.0f), HexPoint(0, 0), world, 0u,
                                                0u, shared::hex::HexMapShapeEnum::Square, 0.0f,
                                                shared::hex::HexMapSizeEnum::Nothing, nullptr, false);
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 6; ++y)
        world->SetHexData(std::make_shared<HexData>(x, y, map.get(), shared::hex::HexTypeEnum::SevenVertices,
                                                    shared::hex::BiomeEnum::Grassland));
    // Runs after the loops above, so that each row is linked when the whole grid is filled.
    for (int y = 0; y < 6; ++y) world->builder().LinkRow(y);
    for (auto& column : world->_hexes)
      for (auto& hex : column) hex->visibility = shared::hex::HexVisibility::Visible;
    world->InitObjects();
    world->InstallHooks();
    user = AddMetPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
    enemy = AddMetPlayer("Bors", {0.9f, 0.2f, 0.2f, 1}, PlayerControlEnum::IA);
    panels = std::make_unique<shared::ui::SceneWorldUi>(scene, *world);
    world->isInitialized = true;
  }
  ~Front() {
    // The order matters. The panels were built on the scene and the world, so they go first. The
    // world goes next, by hand, because its hexes were given a plain pointer to map, and as a
    // member map would be freed before the scene. The pointers and hooks are cleared last, so that
    // nothing can reach the destroyed world through them.
    panels.reset();
    scene.DestroyImmediate(&world->gameObject());
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().worldParam.reset();
    vardo::HexWorld::instance = nullptr;
    shared::hex::HexWorld::instance = nullptr;
    shared::game::SetRulesHooks(nullptr);
  }
  Unit* Put(UnitTypeEnum kind, HexPoint at, Player* owner) {
    Unit* u = world->PlaceUnit(kind, at, owner, nullptr, false);
    // Gives the unit its full move points, so a test can order it about at once without playing a
    // turn first.
    u->currentMovePoints = static_cast<float>(u->movePoints);
    return u;
  }
  bool PanelUp() const { return panels->unitActionPanel->gameObject().activeSelf(); }
  UIUnitInfoHelper& Info() const { return *panels->unitPanels.unitInfoHelper; }
};

}  // namespace

TEST_F(ui, AttackOrderOpensThePreviewWhoseButtonsFightOrCancel) {
  for (bool fight : {false, true}) {
    SCOPED_TRACE(fight ? "fight" : "cancel");
    Front f;
    Unit* warrior = f.Put(UnitTypeEnum::Warrior, {2, 2}, f.user);
    Unit* enemy = f.Put(UnitTypeEnum::Warrior, {3, 2}, f.enemy);
    ASSERT_TRUE(warrior && enemy);
    ASSERT_TRUE(f.world->SelectUnit(f.world->GetHexData(2, 2)));
    ASSERT_EQ(Session().gameState, Global::GameStateEnum::UnitSelected);
    EXPECT_TRUE(f.panels->unitPanels.unitInfoHelper->gameObject().activeSelf())
        << "the selection shows the unit";
    // The order by itself only arms the attack; the click on the enemy's hex supplies the target.
    // Even then no blow is struck: the preview opens and waits for one of its buttons.
    f.world->ApplyUnitAction("Attack");
    EXPECT_TRUE(f.world->ClickAt(HexPoint(3, 2)));
    UICombatHelper* preview = f.panels->unitPanels.uiCombatHelper;
    ASSERT_TRUE(preview->gameObject().activeSelf());
    EXPECT_EQ(preview->attacker, warrior);
    EXPECT_EQ(preview->defender, enemy);
    EXPECT_EQ(preview->txtUnitDefendName->text, enemy->type->name);
    if (!fight) {
      preview->btnCancel->Click();
      EXPECT_FALSE(preview->gameObject().activeSelf());
      EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
      EXPECT_EQ(f.world->selection().unitSelected, nullptr);
      // Opening the preview must not declare war. The two players are still without a relation
      // here, while after the fight button the same call gives War.
      EXPECT_EQ(f.user->GetDiplomacy(f.enemy), DiplomacyTypeEnum::None);
      continue;
    }
    // Replaces the random source from here to the end of the round, so the whole battle draws from
    // this script. The scripted 3 comes back below as the enemy's loss, before - 3.
    engine::ScriptedRandom draws({}, {3, 2});
    engine::ScopedRandomSource scoped(draws);
    // Taken before the click, since the fight changes the number.
    const int before = enemy->currentHitPoints();
    preview->btnFight->Click();
    EXPECT_FALSE(preview->gameObject().activeSelf());
    // The click only starts the battle. The war is already declared at this point, while the
    // outcome is checked after the frames below.
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::Battle);
    EXPECT_EQ(f.world->selection().unitSelected, warrior)
        << "the attacker stays selected while the battle plays";
    EXPECT_EQ(f.user->GetDiplomacy(f.enemy), DiplomacyTypeEnum::War);
    // At most 300 frames of 0.05 seconds, 15 seconds of game time. The loop ends as soon as the
    // battle does, and a battle that hangs shows up in the state check after it.
    for (int i = 0; i < 300 && Session().gameState == Global::GameStateEnum::Battle; ++i)
      f.scene.RunFrame(0.05);
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    EXPECT_EQ(enemy->currentHitPoints(), before - 3);
    // The attack uses up what is left of the warrior's points, however many it had.
    EXPECT_EQ(warrior->currentMovePoints, 0.0f);
    EXPECT_EQ(f.world->selection().unitSelected, nullptr);
    EXPECT_FALSE(f.panels->unitPanels.unitInfoHelper->gameObject().activeSelf());
    // Compared as a whole list, so the enemy has to be in it exactly once and nobody else beside
    // it.
    EXPECT_EQ(f.world->_attackedUnits, std::vector<Unit*>{enemy});
  }
}

// A route founded with a caravan uses it up: the user's own hands the panel, the information and
// the selection on to the next unit waiting for orders, ready for its next order; another
// player's caravan leaves the user's selection as it was.
TEST_F(ui, ACaravansRouteHandsTheSelectionToTheNextWaitingUnit) {
  for (bool users : {true, false}) {
    SCOPED_TRACE(users ? "the user's caravan" : "another player's caravan");
    Front f;
    City* home = f.world->PlaceCity(f.world->HexToPixel3(HexPoint(1, 1)), {1, 1},
                                    CivilizationAgeEnum::Ancient, 1, "Home", f.user);
    City* port = f.world->PlaceCity(f.world->HexToPixel3(HexPoint(6, 4)), {6, 4},
                                    CivilizationAgeEnum::Ancient, 1, "Port", f.user);
    ASSERT_TRUE(home && port);
    Unit* guard = f.Put(UnitTypeEnum::Warrior, {2, 3}, f.user);
    // The guard joins the user's units before the others but already has an order. Choosing the
    // next unit has to pass it over and find the one at 4, 2.
    guard->currentAction(UnitActionEnum::Defend);
    Unit* caravan = f.Put(UnitTypeEnum::Caravan, {1, 1}, f.user);
    Unit* waiting = f.Put(UnitTypeEnum::Warrior, {4, 2}, f.user);
    if (users) {
      f.world->SelectUnit(caravan);
      ASSERT_TRUE(f.PanelUp());
      f.panels->unitActionPanel->ButtonNamed("Trade")->Click();
      shared::ui::UITradeHelper& trade = *f.panels->uiTrade;
      ASSERT_TRUE(trade.IsOpen());
      trade.btnSend->Click();
      // Asserted before the checks on the selection, which mean something only once the route
      // exists.
      ASSERT_EQ(f.world->allCommExchanges.size(), 1u);
      EXPECT_FALSE(trade.IsOpen());
      // Three units were placed for the user, so two are left: the guard and the waiting warrior.
      EXPECT_EQ(f.user->units.size(), 2u) << "the caravan is used up";
      EXPECT_EQ(f.world->selection().unitSelected, waiting);
      EXPECT_EQ(Session().gameState, Global::GameStateEnum::UnitSelected);
      EXPECT_TRUE(f.PanelUp());
      EXPECT_TRUE(f.Info().gameObject().activeSelf());
      // The information has to change its unit as well; left on the caravan it would describe a
      // unit that is used up.
      EXPECT_EQ(f.Info()._unit, waiting);
      // The next order is the waiting unit's: a move by two clicks.
      f.world->ApplyUnitAction("Move");
      // The same hex is clicked twice because it takes both clicks to send the unit off.
      f.world->ClickAt(HexPoint(5, 2));
      f.world->ClickAt(HexPoint(5, 2));
      // The move plays over frames, so the position is read once unitIsMoving has dropped, or
      // after 500 frames at the latest.
      f.scene.RunUntil([&] { return !f.world->unitIsMoving; }, 500);
      EXPECT_EQ(waiting->position, HexPoint(5, 2));
    } else {
      City* away = f.world->PlaceCity(f.world->HexToPixel3(HexPoint(6, 1)), {6, 1},
                                      CivilizationAgeEnum::Ancient, 1, "Away", f.enemy);
      Unit* theirs = f.Put(UnitTypeEnum::Caravan, {6, 1}, f.enemy);
      // The user looks at a unit that is not the next waiting one.
      f.world->SelectUnit(guard);
      // The other player has no panel to click, so the route is put together by hand, from their
      // city to the user's, and handed in through the rules' hook. withUnit names the caravan that
      // gets used up.
      auto route = std::make_shared<CommercialExchange>();
      route->fromCity.city = away;
      route->toCity.city = home;
      route->nbTurns = 10;
      route->withUnit = theirs;
      shared::game::RulesHooks().AddCommercialExchange(route, false);
      EXPECT_TRUE(f.enemy->units.empty()) << "their caravan is used up";
      // If this caravan moved the selection on as the user's own does, the warrior at 4, 2 would
      // be selected here. The guard was chosen so that the difference shows.
      EXPECT_EQ(f.world->selection().unitSelected, guard);
      EXPECT_EQ(Session().gameState, Global::GameStateEnum::UnitSelected);
      EXPECT_TRUE(f.PanelUp());
      EXPECT_EQ(f.Info()._unit, guard);
    }
    // Holds in both rounds: being passed over or merely looked at must not take the guard's order
    // away.
    EXPECT_EQ(guard->currentAction(), UnitActionEnum::Defend);
  }
}

// The diplomacy screen takes the map's selection away: the panel and the information go, and a unit shown aboard its ship gives the ship's model back.
TEST_F(ui, DiplomacyScreenTakesTheSelectedUnitsPanelAway) {
  for (bool aboard : {false, true}) {
    SCOPED_TRACE(aboard ? "aboard a ship" : "on land");
    Front f;
    Unit* unit = f.Put(UnitTypeEnum::Warrior, {2, 2}, f.user);
    Unit* ship = nullptr;
    if (aboard) {
      ship = f.Put(UnitTypeEnum::Trireme, {3, 3}, f.user);
      // Boards the unit by hand. It has to leave its hex, be listed by the ship, point back to the
      // ship and take over its position; with one of these missing, the unit would be in two
      // places or in none.
      f.world->GetHexData(2, 2)->RemoveUnit(unit);
      ship->transportedUnits.push_back(unit);
      unit->transportedInUnit = ship;
      unit->position = ship->position;
    }
    f.world->SelectUnit(unit);
    ASSERT_TRUE(f.PanelUp());
    ASSERT_TRUE(f.Info().gameObject().activeSelf());
    if (ship) {
      // While the carried unit is selected, the ship's model is hidden. Without this check the one
      // after the screen opens would also pass for a ship that had never been hidden.
      ASSERT_FALSE(ship->mainObject->activeSelf()) << "the carried unit is shown instead";
    }
    // The state becomes Diplomacy and the selection is dropped in the same call; no frame runs
    // before the checks, so the panels have to go at once.
    f.panels->ShowDiplomacy(f.user, f.enemy);
    EXPECT_TRUE(f.panels->DiplomacyWindowOpen());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::Diplomacy);
    EXPECT_FALSE(f.PanelUp());
    EXPECT_FALSE(f.Info().gameObject().activeSelf());
    EXPECT_EQ(f.world->selection().unitSelected, nullptr);
    if (ship) {
      EXPECT_TRUE(ship->mainObject->activeSelf());
    }
    // Closing leads to the plain World state, not back to UnitSelected, because the selection was
    // dropped and is not restored.
    shared::game::WorldDiplomacy::HideDiplomacy();
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  }
}
