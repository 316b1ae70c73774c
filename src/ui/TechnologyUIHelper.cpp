/*
 * Builds the research panel in code and runs it for one player: the list of technologies open to
 * research, the bar of the current one, three suggestions, and what a clicked technology unlocks.
 * Create builds it once and leaves it hidden; Init fills it for a player and shows it; Close
 * empties the lists and hides it. A click on a technology is a preview held in selectedSearch, and
 * the player's research changes when Close runs ClearSearchList. List entries are copies of hidden
 * templates whose helper components find the panel through the shared instance pointer.
 */
#include "ui/TechnologyUIHelper.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/UILayout.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexData.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "ui/TechIcons.h"
#include "ui/UINotificationHelper.h"
#include "ui/UITechTreeHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::ResourceTypeEnum;
using game::TechnologyCategoryEnum;
using game::TechnologyType;
using game::TechnologyTypeEnum;
using vardo::Global;
using vardo::Session;

namespace {

// Create centres this on a 1280 by 720 canvas, so the panel's corner lies at (80, 60).
constexpr glm::vec2 kPanel{1120, 600};
// Two of these with the grid's gap of 8 make 528, the width of a column: the left one spans 24 to
// 552 and the right one 580 to 1108, inside the panel's 1120.
constexpr glm::vec2 kItem{260, 46};
constexpr engine::Color kCaptionColor{0.75f, 0.78f, 0.85f, 1};

// No player, no research and a research record of type None all count as idle, so callers may read
// player->currentSearch without a check once this is true.
bool InProgress(const game::Player* p) {
  return p && p->currentSearch && p->currentSearch->type != TechnologyTypeEnum::None;
}

// A button with an icon as its first child image and a name as its second child label.
engine::GameObject* MakeItemTemplate(engine::GameObject& holder, const char* name, glm::vec2 size) {
  // The child names given here are what ItemIcon and ItemName search for in the copies; change
  // them together.
  auto* button = Add<eui::Button>(holder, name, {0, 0}, size);
  engine::GameObject& o = button->gameObject();
  auto* icon = Add<eui::Image>(o, "imgIcon", {6, (size.y - 32) / 2}, {32, 32});
  icon->preserveAspect = true;
  // Keeps the picture from taking the pointer, so that a click on it still belongs to the button.
  icon->raycastTarget = false;
  AddLabel(o, "txtName", {46, 0}, {size.x - 50, size.y}, 16);
  // The template stays inactive, and whoever copies it activates the copy once its icon, name and
  // listener are set.
  o.SetActive(false);
  return &o;
}

eui::Image* ItemIcon(const engine::GameObject& item) { return eui::Find<eui::Image>(item, "imgIcon"); }
eui::Label* ItemName(const engine::GameObject& item) { return eui::Find<eui::Label>(item, "txtName"); }

eui::Widget* AddGrid(engine::GameObject& parent, const char* name, glm::vec2 at, float width,
                     glm::vec2 cell) {
  // The height of 10 is a starting value, since the layout below is told to fit its content. The
  // callers pass a width of two cells plus one gap, which matches the constraint of 2.
  auto* grid = Add<eui::Widget>(parent, name, at, {width, 10});
  grid->raycastTarget = false;
  auto* layout = grid->gameObject().AddComponent<eui::GridLayoutGroup>();
  layout->cellSize = cell;
  layout->spacing = 8;
  layout->spacingY = 6;
  layout->constraintCount = 2;
  layout->fitContent = true;
  return grid;
}

// A caption on the left and its value after it.
eui::Label* AddStat(engine::GameObject& panel, const char* name, const char* caption, glm::vec2 at) {
  // Returns the value label alone; the caption is set once here and not touched again. A stat
  // takes 150 + 70 = 220 units, so one at x 14 ends at 234 and leaves room for the second column
  // at 270.
  AddLabel(panel, std::string(name) + "Caption", at, {150, 26}, 15, kCaptionColor)->text = Tr(caption);
  return AddLabel(panel, name, at + glm::vec2(150, 0), {70, 26}, 16);
}

std::string Number(int v) { return std::to_string(v); }
// Amount(10, true) gives "10%" and Amount(10, false) gives "10".
std::string Amount(int v, bool percent) { return std::to_string(v) + (percent ? "%" : ""); }

}  // namespace

// Runs on a click on an entry of the research list. While a research is in progress
// UpdateCurrentSearch returns at once, but the unlocks are still listed, so the player can browse
// without changing the choice.
void TechnologySearchHelper::UpdateTechnologyInfo() {
  TechnologyUIHelper* panel = TechnologyUIHelper::instance;
  if (!panel || !technology) return;
  panel->UpdateCurrentSearch(technology);
  panel->UpdateUnitBuild(*technology);
}

// Runs on a click on an unlock. The type picks which of the two records is read, so
// UpdateUnitBuild has to set both the type and its matching record.
void TechnologyUnitBuildingHelper::UpdateInfo() {
  TechnologyUIHelper* panel = TechnologyUIHelper::instance;
  if (!panel) return;
  if (constructType == ConstructTypeEnum::Unit)
    panel->UpdateUnitInfo(unitType);
  else if (constructType == ConstructTypeEnum::Building)
    panel->UpdateBuildingInfo(buildingType);
}

TechnologyUIHelper* TechnologyUIHelper::Create(engine::GameObject& canvas) {
  // Without game data no icons are registered, and the panel is built all the same.
  if (game::GameData::instance) RegisterTechnologyIcons(*game::GameData::instance);
  auto* face = Add<eui::Image>(canvas, "TechnologyUI", {(1280 - kPanel.x) / 2, (720 - kPanel.y) / 2}, kPanel);
  face->color = kPanelColor;
  engine::GameObject& o = face->gameObject();
  auto* t = o.AddComponent<TechnologyUIHelper>();
  // The newest panel takes over the shared pointer, and the entries' click handlers act on that
  // one.
  instance = t;
  AddLabel(o, "txtTitle", {24, 10}, {500, 40}, 26, kTitleColor)->text = Tr("Technology");
  t->btnClose = AddButton(o, "btnClose", {kPanel.x - 160, 12}, {140, 38}, Tr("Close"));
  t->btnClose->onClick.AddListener([t] { t->Close(); });
  // Hidden until Init gets a player, the list turns out empty or a technology is chosen.
  t->btnClose->gameObject().SetActive(false);
  auto* tree = AddButton(o, "btnTechTree", {kPanel.x - 380, 12}, {200, 38}, Tr("Technology tree"));
  tree->onClick.AddListener([t] { t->ShowTechnologyTree(); });

  // Left: the research in progress, what may be researched, the suggestions.
  AddLabel(o, "lblCurrentSearch", {24, 60}, {500, 26}, 17, kCaptionColor)->text = Tr("Current research");
  t->sliderSearch = Add<eui::Slider>(o, "sliderSearch", {24, 92}, {520, 22});
  t->sliderSearch->interactable = false;
  // A progress bar: empty while nothing is being researched.
  t->sliderSearch->hasHandle = false;
  t->sliderSearch->showValue = false;
  // Cost and research points are whole numbers, so the bar moves in whole steps.
  t->sliderSearch->SetWholeNumbers(true);
  t->txtCurrentSearch =
      AddShadowedLabel(o, "txtCurrentSearch", {24, 118}, {520, 32}, 20, &t->txtCurrentSearchShadow);
  AddLabel(o, "lblSearch", {24, 160}, {500, 26}, 17, kCaptionColor)->text = Tr("Available research");
  t->gridSearch = &AddGrid(o, "gridSearch", {24, 192}, 2 * kItem.x + 8, kItem)->gameObject();
  AddLabel(o, "lblSuggestions", {24, 440}, {500, 26}, 17, kCaptionColor)->text = Tr("Suggested research");
  // Pairs a word with the address of the member label to fill. The word serves as the caption's
  // translation key and as part of the object names: "Health" gives SuggestionHealth and
  // txtTechHealth.
  const std::array<std::pair<const char*, eui::Label**>, 3> suggestions{
      {{"Health", &t->txtTechHealth}, {"Gold", &t->txtTechGold}, {"Army", &t->txtTechArmy}}};
  for (size_t i = 0; i < suggestions.size(); ++i) {
    // The rows start at 472, 510 and 548; the last is 34 high and ends at 582, within the panel's
    // 600.
    const float y = 472 + static_cast<float>(i) * 38;
    auto* row = Add<eui::Image>(o, std::string("Suggestion") + suggestions[i].first, {24, y}, {528, 34});
    row->color = kRowColor;
    row->raycastTarget = false;
    AddLabel(row->gameObject(), "Caption", {10, 0}, {140, 34}, 15, kCaptionColor)->text =
        Tr(suggestions[i].first);
    *suggestions[i].second =
        AddLabel(row->gameObject(), std::string("txtTech") + suggestions[i].first, {150, 0}, {370, 34}, 17);
  }

  // Right: what the chosen technology unlocks and the details of one unlock.
  AddLabel(o, "lblUnlocks", {580, 60}, {500, 26}, 17, kCaptionColor)->text = Tr("Unlocks");
  t->gridUnitBuild = &AddGrid(o, "gridUnitBuild", {580, 92}, 2 * kItem.x + 8, kItem)->gameObject();
  // Both detail panels are made at the same place and start hidden. UpdateUnitInfo and
  // UpdateBuildingInfo each hide the other's panel before showing their own, so the two don't
  // overlap.
  auto detail = [&](const char* name) {
    auto* panel = Add<eui::Image>(o, name, {580, 330}, {528, 252});
    panel->color = kRowColor;
    panel->raycastTarget = false;
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
  };
  t->panelUnitInfo = detail("panelUnitInfo");
  engine::GameObject& u = *t->panelUnitInfo;
  t->txtUnitInfo = AddLabel(u, "txtUnitInfo", {14, 8}, {360, 32}, 20, kTitleColor);
  t->txtUnitAttack = AddStat(u, "txtUnitAttack", "Attack", {14, 50});
  t->txtUnitDefense = AddStat(u, "txtUnitDefense", "Defense", {14, 80});
  t->txtUnitMove = AddStat(u, "txtUnitMove", "Move", {14, 110});
  t->txtUnitVisibility = AddStat(u, "txtUnitVisibility", "Sight", {270, 50});
  t->txtUnitBombarde = AddStat(u, "txtUnitBombarde", "Bombarde", {270, 80});
  t->txtUnitAttackDistance = AddStat(u, "txtUnitAttackDistance", "Range", {270, 110});
  auto* unitCard = AddButton(u, "btnUnitCard", {14, 200}, {180, 38}, Tr("Description"));
  unitCard->onClick.AddListener([t] { t->ShowUnitInfo(); });
  t->panelBuildingInfo = detail("panelBuildingInfo");
  engine::GameObject& b = *t->panelBuildingInfo;
  t->txtBuildingInfo = AddLabel(b, "txtBuildingInfo", {14, 8}, {360, 32}, 20, kTitleColor);
  t->txtBuildingFood = AddStat(b, "txtBuildingFood", "Food", {14, 50});
  t->txtBuildingProd = AddStat(b, "txtBuildingProd", "Production", {14, 80});
  t->txtBuildingGold = AddStat(b, "txtBuildingGold", "Gold", {14, 110});
  t->txtBuildingSearch = AddStat(b, "txtBuildingSearch", "Science", {14, 140});
  t->txtBuildingHappy = AddStat(b, "txtBuildingHappy", "Happiness", {270, 50});
  t->txtBuildingCulture = AddStat(b, "txtBuildingCulture", "Culture", {270, 80});
  t->txtBuildingDefense = AddStat(b, "txtBuildingDefense", "Defense", {270, 110});
  t->txtBuildingMaintenanceCost = AddStat(b, "txtBuildingMaintenanceCost", "Maintenance", {270, 140});
  auto* buildingCard = AddButton(b, "btnBuildingCard", {14, 200}, {180, 38}, Tr("Description"));
  buildingCard->onClick.AddListener([t] { t->ShowBuildingInfo(); });

  // The holder is inactive too, and it lies outside the two grids, so clearing a grid leaves the
  // templates in place.
  auto* templates = Add<eui::Widget>(o, "Templates", {0, 0}, {1, 1});
  templates->raycastTarget = false;
  templates->gameObject().SetActive(false);
  t->btnSearchItem = MakeItemTemplate(templates->gameObject(), "btnSearchItem", kItem);
  // The helper sits on the template so that each copy brings one along; InitSearchList uses the
  // copy's helper without a null check. The same goes for the unlock template below and
  // UpdateUnitBuild.
  t->btnSearchItem->AddComponent<TechnologySearchHelper>();
  t->btnUnitBuildItem = MakeItemTemplate(templates->gameObject(), "btnUnitBuildItem", kItem);
  t->btnUnitBuildItem->AddComponent<TechnologyUnitBuildingHelper>();
  // Created on the canvas rather than under this panel's object.
  t->techTreeHelper = UITechTreeHelper::Create(canvas);
  o.SetActive(false);
  return t;
}

void TechnologyUIHelper::OnDestroy() {
  // When a newer panel has already replaced this one, its pointer must survive the destruction of
  // the older.
  if (instance == this) instance = nullptr;
}

// Fills the panel before showing it. InitSearchList appends to the grid and doesn't empty it, so a
// Close has to come between two calls or the entries appear twice. A null player gives an empty
// list and an idle bar.
void TechnologyUIHelper::Init(game::Player* p) {
  player = p;
  // The tables hold no record for "no research": a player always has one of the two.
  if (player) btnClose->gameObject().SetActive(true);
  // Starting from the present research means that closing without a click writes the same value
  // back.
  selectedSearch = player ? player->currentSearch : nullptr;
  panelUnitInfo->SetActive(false);
  panelBuildingInfo->SetActive(false);
  InitSearchList();
  ShowCurrentSearch();
  // A suggestion the player can no longer research (just discovered, or got another way) is
  // stale: the three are made again.
  if (player) {
    // The labels hold technology names, so staleness is judged by comparing names. An empty label
    // counts as fine, since there may have been nothing to suggest for it.
    const auto available = player->GetAvailableSearches();
    const auto offered = [&](const eui::Label* label) {
      return label->text.empty() || std::any_of(available.begin(), available.end(), [&](const auto& tech) {
               return tech && tech->name == label->text;
             });
    };
    // One stale label clears all three: if the Gold suggestion has been discovered, Health and
    // Army are emptied with it and chosen afresh.
    if (!offered(txtTechHealth) || !offered(txtTechGold) || !offered(txtTechArmy))
      for (eui::Label* label : {txtTechHealth, txtTechGold, txtTechArmy}) label->text.clear();
  }
  // New suggestions are made when no research is running and all three labels are empty. Labels
  // cleared during a running research therefore stay blank until the panel is opened while idle.
  if (!InProgress(player) && txtTechHealth->text.empty() && txtTechGold->text.empty() &&
      txtTechArmy->text.empty())
    FindNextTechSuggestion();
  gameObject().SetActive(true);
}

void TechnologyUIHelper::InitSearchList() {
  const auto available =
      player ? player->GetAvailableSearches() : std::vector<std::shared_ptr<TechnologyType>>{};
  engine::Scene& scene = gameObject().scene();
  for (const auto& tech : available) {
    engine::GameObject* item = scene.Instantiate(*btnSearchItem, &gridSearch->transform());
    ItemIcon(*item)->sprite = tech->icon;
    ItemName(*item)->text = tech->name;
    auto* helper = item->GetComponent<TechnologySearchHelper>();
    // The entry shares ownership of the technology record, so the record lasts at least as long as
    // the entry needs it for a click.
    helper->technology = tech;
    // The listener keeps a checked reference instead of a plain pointer: if the entry is gone when
    // it runs, nothing happens.
    item->GetComponent<eui::Button>()->onClick.AddListener(
        [ref = engine::ObjectRef<TechnologySearchHelper>(helper)] {
          if (auto* h = ref.get()) h->UpdateTechnologyInfo();
        });
    item->SetActive(true);
  }
  // With nothing to choose, the panel must still be closable. This matters for a null player, for
  // whom Init doesn't show the button.
  if (available.empty()) btnClose->gameObject().SetActive(true);
}

// For a technology named Mining that takes 5 turns the text is "Mining(5 " followed by the
// translated word for turns and ")". The turns are worked out for the panel's player.
std::string TechnologyUIHelper::SearchText(const TechnologyType& technology) const {
  const int turns = hex::HexWorld::GetNumTurnsToSearchTechnology(player, &technology);
  return technology.name + "(" + std::to_string(turns) + " " + Tr("turns") + ")";
}

void TechnologyUIHelper::ShowCurrentSearch() {
  if (!InProgress(player)) {
    // Zero of one draws an empty bar and gives the slider a range that isn't zero.
    sliderSearch->SetMaxValue(1);
    sliderSearch->SetValue(0);
    SetShadowed(txtCurrentSearchShadow, txtCurrentSearch, Tr("None"));
    return;
  }
  // The maximum is set before the value, so the value is measured against the new range. A cost of
  // 80 with 20 points gathered fills a quarter of the bar.
  sliderSearch->SetMaxValue(static_cast<float>(player->currentSearch->cost));
  sliderSearch->SetValue(static_cast<float>(player->searchPoint));
  SetShadowed(txtCurrentSearchShadow, txtCurrentSearch, SearchText(*player->currentSearch));
}

// Previews a choice without touching the player. Another click replaces it, so the last technology
// clicked before closing is the one that counts; a running research can't be replaced here.
void TechnologyUIHelper::UpdateCurrentSearch(const std::shared_ptr<TechnologyType>& technology) {
  if (InProgress(player) || !technology) return;
  sliderSearch->SetMaxValue(static_cast<float>(technology->cost));
  // Points the player has already gathered are shown against the new technology's cost, so the bar
  // may start partly filled.
  sliderSearch->SetValue(static_cast<float>(player ? player->searchPoint : 0));
  SetShadowed(txtCurrentSearchShadow, txtCurrentSearch, SearchText(*technology));
  btnClose->gameObject().SetActive(true);
  selectedSearch = technology;
}

// Lists buildings first, then units, then terrain improvements. The old entries go first, so
// without game data the list ends up empty. Types the data has no record for are skipped.
void TechnologyUIHelper::UpdateUnitBuild(const TechnologyType& technology) {
  ClearUnitBuildList();
  const auto* data = game::GameData::instance;
  if (!data) return;
  engine::Scene& scene = gameObject().scene();
  // Returns the new entry's helper so that the caller can attach the type and record afterwards.
  // That order works because the listener reads them at the click, not when it is added.
  auto add = [&](const std::string& name, const std::string& icon) {
    engine::GameObject* item = scene.Instantiate(*btnUnitBuildItem, &gridUnitBuild->transform());
    ItemIcon(*item)->sprite = icon;
    ItemName(*item)->text = name;
    auto* helper = item->GetComponent<TechnologyUnitBuildingHelper>();
    item->GetComponent<eui::Button>()->onClick.AddListener(
        [ref = engine::ObjectRef<TechnologyUnitBuildingHelper>(helper)] {
          if (auto* h = ref.get()) h->UpdateInfo();
        });
    item->SetActive(true);
    return helper;
  };
  // Taken from the session's user, not from the panel's player; null when either the user or the
  // civilization is absent.
  const game::Civilization* civ = Session().userPlayer && Session().userPlayer->civilization
                                      ? Session().userPlayer->civilization.get()
                                      : nullptr;
  for (auto type : technology.buildings) {
    auto b = data->GetBuildingType(type);
    if (!b) continue;
    // A building reserved for one civilization is listed when the user's race matches it. With no
    // known civilization, reserved buildings are left out.
    if (b->isOnlyForCivilization && (!civ || civ->race != b->forCivilization)) continue;
    auto* h = add(b->name, b->icon);
    h->constructType = ConstructTypeEnum::Building;
    h->buildingType = b;
  }
  for (auto type : technology.units) {
    auto u = data->GetUnitType(type);
    if (!u) continue;
    auto* h = add(u->name, u->icon);
    h->constructType = ConstructTypeEnum::Unit;
    h->unitType = u;
  }
  // Improvements get a picture and a name, but no type or record is set on their helper.
  for (auto type : technology.improvements)
    if (auto i = data->GetTerrainImprovement(type)) add(i->name, i->icon);
}

void TechnologyUIHelper::UpdateUnitInfo(const std::shared_ptr<game::UnitType>& ut) {
  if (!ut) return;
  // Remembered for the Description button, which passes it to ShowUnitInfo. A null type returns
  // before this and leaves the details as they were.
  unitSelected = ut;
  panelBuildingInfo->SetActive(false);
  txtUnitInfo->text = ut->name;
  txtUnitAttack->text = Number(ut->attack);
  txtUnitAttackDistance->text = Number(ut->rangedAttackDistance);
  txtUnitBombarde->text = Number(ut->rangedAttack);
  txtUnitDefense->text = Number(ut->defense);
  txtUnitMove->text = Number(ut->mp);
  txtUnitVisibility->text = Number(ut->distanceVisibility);
  panelUnitInfo->SetActive(true);
}

void TechnologyUIHelper::UpdateBuildingInfo(const std::shared_ptr<game::BuildingType>& bt) {
  if (!bt) return;
  buildingSelected = bt;
  panelUnitInfo->SetActive(false);
  txtBuildingInfo->text = bt->name;
  txtBuildingCulture->text = Amount(bt->culture, bt->cultureIsPercent);
  txtBuildingDefense->text = Amount(bt->defense, bt->defenseIsPercent);
  txtBuildingFood->text = Amount(bt->food, bt->foodIsPercent);
  txtBuildingGold->text = Amount(bt->gold, bt->goldIsPercent);
  txtBuildingHappy->text = Amount(bt->happy, bt->happyIsPercent);
  txtBuildingProd->text = Amount(bt->production, bt->productionIsPercent);
  txtBuildingSearch->text = Amount(bt->search, bt->searchIsPercent);
  // The cost is shown without its sign, so -2 and 2 both read "2".
  txtBuildingMaintenanceCost->text = Number(std::abs(bt->maintenanceCost));
  panelBuildingInfo->SetActive(true);
}

void TechnologyUIHelper::ShowUnitInfo() {
  // Does nothing until a unit has been clicked and a handler for the card has been set;
  // ShowBuildingInfo follows the same rule.
  if (unitSelected && showUnitCard) showUnitCard(*unitSelected);
}

void TechnologyUIHelper::ShowBuildingInfo() {
  if (buildingSelected && showBuildingCard) showBuildingCard(*buildingSelected);
}

void TechnologyUIHelper::ShowTechnologyTree() {
  if (techTreeHelper) techTreeHelper->Show();
}

// ClearSearchList must come first because it hands the choice to the player. The check after it
// then sees the new research and withdraws the "nothing researched" notification; if nothing was
// chosen, the notification stays.
void TechnologyUIHelper::Close() {
  ClearSearchList();
  ClearUnitBuildList();
  if (InProgress(player) && notificationHelper)
    notificationHelper->RemoveNotifications(game::NotificationTypeEnum::SearchNothing);
  gameObject().SetActive(false);
}

void TechnologyUIHelper::ClearSearchList() {
  // The choice is stored here, not at the click. A running research is left alone, and the
  // resource display is refreshed once the new one is in place.
  if (player && !InProgress(player)) {
    player->currentSearch = selectedSearch;
    if (hex::HexWorld::instance) hex::HexWorld::instance->sceneHooks()->UpdateResources();
  }
  ClearChildren(*gridSearch);
}

void TechnologyUIHelper::ClearUnitBuildList() { ClearChildren(*gridUnitBuild); }

// Fills the three suggestion labels for the session's user. The Health label prefers the
// technology that would serve the most unimproved resources in the user's cities; otherwise the
// labels take the first available technology of a fitting category.
void TechnologyUIHelper::FindNextTechSuggestion() {
  game::Player* user = Session().userPlayer;
  if (!user) return;
  // The order has to match kTechOf below, because a group's number indexes both that array and the
  // counts. kGroups, being last, is the number of groups.
  enum Group { Hunting, Mining, Plantation, Herding, kGroups };
  static const std::map<ResourceTypeEnum, Group> kGroupOf{
      {ResourceTypeEnum::Meat, Hunting},      {ResourceTypeEnum::Ivory, Hunting},
      {ResourceTypeEnum::Gold, Mining},       {ResourceTypeEnum::Coal, Mining},
      {ResourceTypeEnum::Uranium, Mining},    {ResourceTypeEnum::Iron, Mining},
      {ResourceTypeEnum::Aluminium, Mining},  {ResourceTypeEnum::Gems, Mining},
      {ResourceTypeEnum::Banana, Plantation}, {ResourceTypeEnum::Wine, Plantation},
      {ResourceTypeEnum::Sugar, Plantation},  {ResourceTypeEnum::Citrus, Plantation},
      {ResourceTypeEnum::Horse, Herding},     {ResourceTypeEnum::Sheep, Herding}};
  static constexpr std::array<TechnologyTypeEnum, kGroups> kTechOf{
      TechnologyTypeEnum::Trapping, TechnologyTypeEnum::Mining, TechnologyTypeEnum::Calendar,
      TechnologyTypeEnum::Animal_Husbandry};
  std::array<int, kGroups> count{};
  for (const auto& city : user->cities)
    for (const hex::HexData* hex : city->ownedTerrains) {
      // Land that already has an improvement doesn't count, nor do resources missing from the map
      // above.
      if (!hex || hex->resourceType == ResourceTypeEnum::None || hex->terrainImprovement) continue;
      if (auto it = kGroupOf.find(hex->resourceType); it != kGroupOf.end()) ++count[it->second];
    }
  // A known technology can't be suggested, so its count must not set the maximum: with Mining
  // known, 5 mining and 2 hunting resources leave 2 as the best.
  for (int g = 0; g < kGroups; ++g)
    if (user->KnowsTechnology(kTechOf[g])) count[g] = 0;
  const int best = *std::max_element(count.begin(), count.end());
  const auto available = user->GetAvailableSearches();
  for (const auto& tech : available) {
    const auto group = std::find(kTechOf.begin(), kTechOf.end(), tech->type);
    // These four technologies are judged by resources alone and never by category, hence the
    // continue even when the count is too low.
    if (group != kTechOf.end()) {
      const int c = count[static_cast<size_t>(group - kTechOf.begin())];
      // With 2 hunting and 3 mining resources best is 3, so Mining is named and Trapping isn't.
      // This overwrites a name set by category earlier in the loop, and on a tie the later
      // technology in the list wins. The test for c > 0 keeps out the case where all counts are
      // zero.
      if (c > 0 && c >= best) txtTechHealth->text = tech->name;
      continue;
    }
    eui::Label* into = nullptr;
    switch (tech->category) {
      case TechnologyCategoryEnum::Health:
      case TechnologyCategoryEnum::Expansion:
        into = txtTechHealth;
        break;
      case TechnologyCategoryEnum::Army:
        into = txtTechArmy;
        break;
      case TechnologyCategoryEnum::Money:
        into = txtTechGold;
        break;
      default:
        break;
    }
    // The first technology of a category keeps the label, so the order of the available list
    // decides.
    if (into && into->text.empty()) into->text = tech->name;
  }
  // Culture and Search have no label of their own, so the first of either fills Health if that is
  // still empty.
  if (txtTechHealth->text.empty())
    for (const auto& tech : available)
      if (tech->category == TechnologyCategoryEnum::Culture ||
          tech->category == TechnologyCategoryEnum::Search) {
        txtTechHealth->text = tech->name;
        break;
      }
}

}  // namespace tarnwick::shared::ui
