/*
 * Holds the lookups and the start-up steps over the game's rule tables. CreateInstance loads the
 * tables and publishes them through instance; the Get methods then search them row by row.
 * InitResourceRarity turns the world's settings into cumulative weights, which DrawMaxForBiome and
 * PickResourceFromBiome use together to place resources. InitTranslation reads the advisors' texts
 * and then rewrites row names and interface texts in place. Many rows are handed out as shared
 * pointers to the table's own objects, so a change made through one is seen by every later lookup.
 */
#include "model/GameData.h"

#include <algorithm>

#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "model/TranslationManager.h"
#include "model/Utils.h"

namespace tarnwick::shared::game {

namespace {

// Searches in table order, so the first of two rows with the same key wins. Empty rows are
// skipped, and no match gives null, which callers must check.
template <class T, class Pred>
std::shared_ptr<T> FindFirst(const GameData::Table<T>& table, Pred pred) {
  for (const auto& row : table)
    if (row && pred(*row)) return row;
  return nullptr;
}

}  // namespace

// Builds a new object on each call, so changing the result leaves the tables alone. Fields not set
// here keep their defaults.
std::shared_ptr<TerrainImprovementType> ResourceImprovement::ToTerrainImprovementType() const {
  auto t = std::make_shared<TerrainImprovementType>();
  t->name = name;
  t->food = food;
  t->production = production;
  t->gold = gold;
  t->search = search;
  t->type = improvement;
  t->randomRotation = true;
  t->scale = 1.0f;
  return t;
}

std::optional<std::string> Advisor::GetTranslation(std::string_view key) const {
  return GetTranslation(ui::TranslationManager::CurrentLanguage(), key);
}

std::optional<std::string> Advisor::GetTranslation(std::string_view lang, std::string_view id) const {
  return ui::LookUpTranslation(translations, lang, id);
}

namespace {
// Owns the tables, while GameData::instance is only a plain pointer to them; the two must be
// changed together.
std::unique_ptr<GameData>& OwnedInstance() {
  static std::unique_ptr<GameData> owned;
  return owned;
}
}  // namespace

GameData* GameData::CreateInstance() {
  // The new tables are read before the old ones are released, so if loading throws, the previous
  // instance stays in use. Once it succeeds, plain pointers to the previous GameData are no longer
  // valid.
  OwnedInstance() = LoadFromFolder(engine::ResourcesFolder() / "Tables");
  instance = OwnedInstance().get();
  return instance;
}

void GameData::DestroyInstance() {
  // Cleared first, so that instance does not point to an object that is being destroyed.
  instance = nullptr;
  OwnedInstance().reset();
}

std::shared_ptr<UnitType> GameData::GetUnitType(UnitTypeEnum t) const {
  return FindFirst(unitTypes, [t](const UnitType& r) { return r.type == t; });
}
std::shared_ptr<BuildingType> GameData::GetBuildingType(BuildingTypeEnum t) const {
  return FindFirst(buildingTypes, [t](const BuildingType& r) { return r.type == t; });
}
std::shared_ptr<TechnologyType> GameData::GetTechnologyType(TechnologyTypeEnum t) const {
  return FindFirst(technologyTypes, [t](const TechnologyType& r) { return r.type == t; });
}
std::shared_ptr<TerrainImprovementType> GameData::GetTerrainImprovement(TerrainImprovementTypeEnum t) const {
  return FindFirst(terrainImprovements, [t](const TerrainImprovementType& r) { return r.type == t; });
}
std::shared_ptr<UrbanImprovementType> GameData::GetUrbanImprovement(UrbanImprovementTypeEnum t) const {
  return FindFirst(urbanImprovements, [t](const UrbanImprovementType& r) { return r.type == t; });
}
std::shared_ptr<Resource> GameData::GetResourceFromResourceType(ResourceTypeEnum t) const {
  return FindFirst(resources, [t](const Resource& r) { return r.resourceType == t; });
}
// A resource without a row gives a default template, so callers need no null check on the row.
SceneTemplate GameData::GetResourceMapObject(ResourceTypeEnum t) const {
  auto r = GetResourceFromResourceType(t);
  return r ? r->mapObject : SceneTemplate();
}
Sprite GameData::GetResourceIcon(ResourceTypeEnum t) const {
  auto r = GetResourceFromResourceType(t);
  return r ? r->icon : Sprite();
}
std::shared_ptr<CivilizationAge> GameData::GetCivilizationAge(CivilizationAgeEnum a) const {
  return FindFirst(ages, [a](const CivilizationAge& r) { return r.age == a; });
}
std::shared_ptr<UnitAction> GameData::GetUnitAction(UnitActionEnum a) const {
  return FindFirst(unitActions, [a](const UnitAction& r) { return r.action == a; });
}
std::shared_ptr<NotificationType> GameData::GetNotification(NotificationTypeEnum t) const {
  return FindFirst(notifications, [t](const NotificationType& r) { return r.type == t; });
}
std::shared_ptr<WeaponType> GameData::GetWeapon(WeaponTypeEnum t) const {
  return FindFirst(weapons, [t](const WeaponType& r) { return r.type == t; });
}
std::shared_ptr<ExplosionType> GameData::GetExplosion(ExplosionTypeEnum t) const {
  return FindFirst(explosions, [t](const ExplosionType& r) { return r.explosionType == t; });
}
std::shared_ptr<Advisor> GameData::GetAdvisor(AdvisorTypeEnum t) const {
  return FindFirst(advisors, [t](const Advisor& r) { return r.type == t; });
}
// A name identifies an event only together with its advisor; two advisors may use the same name.
std::shared_ptr<AdvisorEventType> GameData::GetAdvisorEventType(AdvisorTypeEnum advisor,
                                                                std::string_view name) const {
  return FindFirst(advisorEvents,
                   [&](const AdvisorEventType& r) { return r.advisor == advisor && r.name == name; });
}

// The pointer is borrowed from the table's row and must not outlive it.
const TerrainResources* GameData::FindTerrainResources(BiomeEnum biome) const {
  for (const auto& row : terrainResources)
    if (row && row->biome == biome) return row.get();
  return nullptr;
}

int GameData::GetDefenseBonusFromBiome(BiomeEnum biome) const {
  const TerrainResources* row = FindTerrainResources(biome);
  return row ? row->BonusDefensePercent : 0;
}

// Gives the highest number that PickResourceFromBiome can still turn into a resource, or nothing
// if the biome has none. Four resources without rarity give 3; cumulative weights of 50, 80 and
// 100 give 99. A missing weight list counts as a total of 0 and gives -1, for which the pick
// answers None.
std::optional<double> GameData::DrawMaxForBiome(BiomeEnum biome) const {
  const TerrainResources* row = FindTerrainResources(biome);
  if (!row || row->resources.empty()) return std::nullopt;
  if (!useResourceRarity) return static_cast<double>(row->resources.size()) - 1.0;
  int total = row->resourceRarity.empty() ? 0 : row->resourceRarity.back();
  return static_cast<double>(total) - 1.0;
}

ResourceTypeEnum GameData::PickResourceFromBiome(BiomeEnum biome, int64_t d) const {
  const TerrainResources* row = FindTerrainResources(biome);
  if (!row || row->resources.empty()) return ResourceTypeEnum::None;
  if (!useResourceRarity) {
    if (d < 0 || d >= static_cast<int64_t>(row->resources.size())) return ResourceTypeEnum::None;
    return row->resources[static_cast<size_t>(d)];
  }
  // Each resource owns the range from the previous bound up to, but not including, its own. With
  // bounds 50, 80 and 100, a draw of 49 picks the first, 50 and 79 the second, 80 the third, and
  // 100 none. A resource of weight 0 has an empty range and is never picked.
  int64_t previous = 0;
  // Stops at the shorter list, so neither index can run past its end.
  size_t n = std::min(row->resources.size(), row->resourceRarity.size());
  for (size_t i = 0; i < n; ++i) {
    int64_t upTo = row->resourceRarity[i];
    if (d >= previous && d < upTo) return row->resources[i];
    previous = upTo;
  }
  return ResourceTypeEnum::None;
}

// Finds the largest city entry that citySize reaches. With sizes 1, 5 and 10, a city of 7 gets the
// entry for 5, one of 12 the entry for 10, and one of 0 gets null. The entries must be in rising
// order, since the loop stops at the first one that is too large.
const CitySize* GameData::GetCityFromAge(CivilizationAgeEnum age, int citySize) const {
  auto row = GetCivilizationAge(age);
  if (!row) return nullptr;
  const CitySize* found = nullptr;
  for (const CitySize& c : row->cities) {
    if (citySize < c.size) break;
    found = &c;
  }
  return found;
}

void GameData::InitResourceRarity(const hex::HexWorldParam& worldParam) {
  useResourceRarity = true;
  // Every rarity has to be set before the sums below read it. A resource the world settings don't
  // mention gets 50.
  for (auto& r : resources) {
    auto it = worldParam.resourceRarity.find(r->resourceType);
    r->rarity = it == worldParam.resourceRarity.end() ? 50 : it->second;
  }
  for (auto& row : terrainResources) {
    // Rarities of 50, 30 and 20 become 50, 80 and 100. The list is built anew, so calling this
    // again with other settings replaces the old sums instead of adding to them.
    std::vector<int> cumulative;
    int sum = 0;
    for (ResourceTypeEnum t : row->resources) {
      auto r = GetResourceFromResourceType(t);
      // Skipping the entry would shift the later sums against the resources they belong to, so the
      // load stops here.
      if (!r)
        throw GameDataError("terrainResources: " + std::string(ToString(row->biome)) +
                            " lists a resource without a row: " + std::string(ToString(t)));
      sum += r->rarity;
      cumulative.push_back(sum);
    }
    row->resourceRarity = std::move(cumulative);
  }
}

void GameData::InitResourceRarity() {
  // The default settings are stored in the session, so later readers see the same ones that the
  // rarities came from.
  if (!vardo::Session().worldParam) vardo::Session().worldParam = std::make_unique<hex::HexWorldParam>();
  InitResourceRarity(*vardo::Session().worldParam);
}

// Returns events on turn 1 only. Each opening event of an active advisor is followed directly by
// its chain, whatever event type the chained ones have.
std::vector<std::shared_ptr<AdvisorEventType>> GameData::GetAdvisorEvents() const {
  std::vector<std::shared_ptr<AdvisorEventType>> result;
  if (vardo::Session().turnNumber != 1) return result;
  for (const auto& e : advisorEvents) {
    if (e->eventType != AdvisorEventTypeEnum::WhenGameStarted) continue;
    auto advisor = GetAdvisor(e->advisor);
    if (!advisor || !advisor->activated) continue;
    result.push_back(e);
    GetSubEvents(*e, result);
  }
  return result;
}

// Appends the events that follow e, but not e itself. The chain starts with e, so a link back to
// it also ends the walk: first, second, third and back to first appends the second and third.
void GameData::GetSubEvents(const AdvisorEventType& e,
                            std::vector<std::shared_ptr<AdvisorEventType>>& all) const {
  const AdvisorEventType* current = &e;
  std::vector<const AdvisorEventType*> chain{current};
  while (!current->nextEvent.empty()) {
    auto next = GetAdvisorEventType(current->advisor, current->nextEvent);
    // The data is validated against loops; this guard only keeps a bad table from hanging.
    if (!next || std::find(chain.begin(), chain.end(), next.get()) != chain.end()) break;
    all.push_back(next);
    chain.push_back(next.get());
    current = next.get();
  }
}

// Silences the advisors in GetAdvisorEvents; their texts still serve TranslateInterfaceText.
void GameData::DisableAdvisors() {
  for (auto& a : advisors) a->activated = false;
}

void GameData::LoadTranslations() {
  static const std::pair<AdvisorTypeEnum, const char*> tables[] = {
      {AdvisorTypeEnum::Domestic, "Translations/DomesticAdvisor"},
      {AdvisorTypeEnum::Economic, "Translations/EconomicAdvisor"},
      {AdvisorTypeEnum::Military, "Translations/MilitaryAdvisor"},
      {AdvisorTypeEnum::Scientist, "Translations/ScientistAdvisor"}};
  if (advisorTablesRead_) return;
  // Set before reading, so a missing or unreadable text is not tried again; that advisor is left
  // with an empty list.
  advisorTablesRead_ = true;
  for (const auto& [type, path] : tables) {
    auto advisor = GetAdvisor(type);
    if (!advisor) continue;
    auto text = engine::LoadTextResource(path);
    auto keys = text ? utils::Utils::Deserialize<std::vector<ui::Key>>(*text) : std::nullopt;
    advisor->translations = keys ? std::move(*keys) : std::vector<ui::Key>{};
  }
}

void GameData::InitTranslation(const std::vector<std::string*>& interfaceTexts) {
  // Has to come first, because TranslateInterfaceText below also searches the advisors' texts.
  LoadTranslations();
  const std::string lang = ui::TranslationManager::CurrentLanguage();
  if (lang != "en" && vardo::Session().translations) {
    const auto& table = *vardo::Session().translations;
    // The name is both the key and the target: a hit overwrites it, and a name without a
    // translation stays as it is.
    auto translate = [&](std::string& name) {
      if (auto t = ui::LookUpTranslation(table, lang, name)) name = *t;
    };
    for (auto& r : technologyTypes) translate(r->name);
    for (auto& r : unitTypes) translate(r->name);
    for (auto& r : buildingTypes) translate(r->name);
    for (auto& r : terrainImprovements) translate(r->name);
    for (auto& r : urbanImprovements) translate(r->name);
    for (auto& r : resources) translate(r->name);
  }
  for (std::string* text : interfaceTexts)
    if (text) {
      if (auto t = TranslateInterfaceText(*text)) *text = *t;
    }
}

// Passes pointers to the labels' own texts, so the translations land directly in the scene. They
// are used only during this call.
void GameData::InitTranslation(engine::Scene& scene) {
  std::vector<std::string*> texts;
  for (auto* label : scene.FindObjectsOfType<engine::ui::Label>(true)) texts.push_back(&label->text);
  InitTranslation(texts);
}

// The session's table goes before the advisors' texts, which are tried in table order; the first
// hit wins.
std::optional<std::string> GameData::TranslateInterfaceText(std::string_view text) const {
  const std::string lang = ui::TranslationManager::CurrentLanguage();
  if (vardo::Session().translations)
    if (auto t = ui::LookUpTranslation(*vardo::Session().translations, lang, text)) return t;
  for (const auto& a : advisors)
    if (auto t = a->GetTranslation(lang, text)) return t;
  return std::nullopt;
}

}  // namespace tarnwick::shared::game
