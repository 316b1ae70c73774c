/*
 * Fills a new game's parameters with defaults, rewrites the nine terrain percentages when a
 * climate is picked, and turns the device's language into a two-letter code. Both constructors end
 * in Init, which can also be called later to reset the object in place. The language passes
 * through two tables: the device's code becomes a name, then the name becomes a code the game
 * supports. A miss in either table ends in "en", so the language field is never left empty by this
 * path.
 */
#include "model/HexWorldParam.h"

#include "engine/Application.h"
#include "engine/PlatformRandom.h"

namespace tarnwick::shared::hex {

using game::ResourceTypeEnum;

HexWorldParam::HexWorldParam() : HexWorldParam(true) {}

// Init writes most of these fields again, but it does not touch playerName or barbarianQuantity,
// so for those two the values given here are the ones that remain.
HexWorldParam::HexWorldParam(bool withLanguage) {
  barbarianQuantity = 3;
  withBarbarians = true;
  difficultyLevel = game::AIDifficultyLevelEnum::Normal;
  playerName.clear();
  victories = {game::VictoryConditionEnum::Supremacy, game::VictoryConditionEnum::Discovery,
               game::VictoryConditionEnum::Cultural, game::VictoryConditionEnum::Score};
  victoryTurns = INT_MAX;
  Init(withLanguage);
}

// Resets an object in place, whatever it held before. playerName, barbarianQuantity,
// testPerformances and antiAliasing are not written, so they survive a second call.
void HexWorldParam::Init(bool withLanguage) {
  nbTrees = 6;
  nbBillBoards = 1;
  tessellationLevel = 2;
  numExtraBigIslands = numBigIslands = numMedIslands = numSmallIslands = 40;
  isRandom = false;
  isIsland = true;
  fogOfWar = FogOfWarEnum::AnimatedCloud;
  isResourceAnimated = false;
  isUnitsAnimated = true;
  // These nine values equal the Normal preset in worldClimat and add up to 100. _worldClimat is
  // assigned directly further down, without applying a preset, so a change to one set must be made
  // in the other too or the stored climate will no longer match its percentages.
  desertPercent = 10;
  tundraPercent = 10;
  mountainPercent = 10;
  plainPercent = 20;
  grassPercent = 10;
  forestPercent = 20;
  junglePercent = 10;
  lakePercent = 5;
  marshPercent = 5;
  beachResolution = 2.0f;
  resourcesAmount = 10;
  bumpMapping = false;
  shadow = true;
  showEnemyActions = false;
  useFogOfWar = true;
  musicVolume = 0.75f;
  soundVolume = 70.0f;
  bTutorial = false;
  onlyAI = false;
  worldWidth = 16;
  worldHeight = 16;
  nbAI = 7;
  oneClickUnitMovement = false;
  waterAnimated = true;
  withBarbarians = true;
  difficultyLevel = game::AIDifficultyLevelEnum::Normal;
  startAge = game::CivilizationAgeEnum::Ancient;
  _worldClimat = WorldClimatEnum::Normal;
  // The device is asked only when withLanguage is true. A device code "pt" becomes "Portuguese"
  // and then "pt" again; "en" becomes "English", which has no entry in the second table and so
  // falls back to "en".
  language = withLanguage ? LanguageCodeFromSystemLanguage(DeviceSystemLanguage()) : "en";
  InitResourceRarity();
  victories = {game::VictoryConditionEnum::Supremacy, game::VictoryConditionEnum::Discovery,
               game::VictoryConditionEnum::Cultural, game::VictoryConditionEnum::Score};
  victoryTurns = INT_MAX;
}

const std::vector<std::pair<ResourceTypeEnum, int>>& HexWorldParam::DefaultResourceRarities() {
  // Built once, on the first call, and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<std::pair<ResourceTypeEnum, int>> rarities = {
      {ResourceTypeEnum::Aluminium, 60}, {ResourceTypeEnum::Banana, 60}, {ResourceTypeEnum::Citrus, 60},
      {ResourceTypeEnum::Coal, 40},      {ResourceTypeEnum::Corn, 60},   {ResourceTypeEnum::Fish, 100},
      {ResourceTypeEnum::Gems, 40},      {ResourceTypeEnum::Gold, 80},   {ResourceTypeEnum::Horse, 60},
      {ResourceTypeEnum::Iron, 50},      {ResourceTypeEnum::Ivory, 40},  {ResourceTypeEnum::Marble, 50},
      {ResourceTypeEnum::Meat, 60},      {ResourceTypeEnum::Milk, 80},   {ResourceTypeEnum::Oil, 20},
      {ResourceTypeEnum::Sheep, 60},     {ResourceTypeEnum::Stone, 100}, {ResourceTypeEnum::Sugar, 80},
      {ResourceTypeEnum::Uranium, 10},   {ResourceTypeEnum::Wheat, 100}, {ResourceTypeEnum::Wine, 50},
      {ResourceTypeEnum::Whale, 25}};
  return rarities;
}

void HexWorldParam::InitResourceRarity() {
  // Emptying the map first drops entries for types that the default list does not name. The map
  // then sorts by enum value, so the order of the list is not kept in it.
  resourceRarity.clear();
  for (const auto& [type, weight] : DefaultResourceRarities()) resourceRarity[type] = weight;
}

void HexWorldParam::worldClimat(WorldClimatEnum value) {
  // The parameters are nine plain ints in the order of the fields, so two swapped numbers would
  // still compile. Each preset below adds up to 100, for example Wet: 5 + 5 + 10 + 5 + 10 + 15 +
  // 25 + 5 + 20.
  auto set = [this](int desert, int tundra, int mountain, int plain, int grass, int forest, int jungle,
                    int lake, int marsh) {
    desertPercent = desert;
    tundraPercent = tundra;
    mountainPercent = mountain;
    plainPercent = plain;
    grassPercent = grass;
    forestPercent = forest;
    junglePercent = jungle;
    lakePercent = lake;
    marshPercent = marsh;
  };
  using engine::PlatformRandom;
  switch (value) {
    case WorldClimatEnum::Barren:
      set(30, 25, 10, 10, 5, 5, 5, 5, 5);
      break;
    case WorldClimatEnum::Normal:
      set(10, 10, 10, 20, 10, 20, 10, 5, 5);
      break;
    case WorldClimatEnum::Wet:
      set(5, 5, 10, 5, 10, 15, 25, 5, 20);
      break;
    case WorldClimatEnum::Random:
      // Drawn one by one so the order of the draws is fixed.
      desertPercent = PlatformRandom::Range(0, 30);
      tundraPercent = PlatformRandom::Range(0, 30);
      mountainPercent = PlatformRandom::Range(0, 30);
      plainPercent = PlatformRandom::Range(0, 30);
      grassPercent = PlatformRandom::Range(0, 30);
      forestPercent = PlatformRandom::Range(0, 30);
      junglePercent = PlatformRandom::Range(0, 30);
      lakePercent = PlatformRandom::Range(0, 30);
      marshPercent = PlatformRandom::Range(0, 30);
      break;
    // Custom lands here: the percentages stay as the caller has set them and only the climate's
    // name changes below.
    default:
      break;
  }
  _worldClimat = value;
}

std::string HexWorldParam::LanguageCodeFromSystemLanguage(std::string_view lang) {
  static const std::pair<std::string_view, std::string_view> codes[] = {{"Chinese", "zh"},
                                                                        {"ChineseSimplified", "zh"},
                                                                        {"ChineseTraditional", "zh"},
                                                                        {"Dutch", "nl"},
                                                                        {"French", "fr"},
                                                                        {"German", "de"},
                                                                        {"Italian", "it"},
                                                                        {"Japanese", "ja"},
                                                                        {"Korean", "ko"},
                                                                        {"Polish", "pl"},
                                                                        {"Portuguese", "pt"},
                                                                        {"Russian", "ru"},
                                                                        {"Spanish", "es"},
                                                                        {"Turkish", "tr"}};
  // The match is exact and case-sensitive. The three Chinese names share "zh", so going back from
  // a code to a name cannot tell them apart.
  for (const auto& [name, code] : codes)
    if (name == lang) return std::string(code);
  return "en";
}

std::string HexWorldParam::DeviceSystemLanguage() {
  const std::string code = engine::Application::systemLanguage();
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"zh", "Chinese"},  {"nl", "Dutch"},   {"fr", "French"}, {"de", "German"},     {"it", "Italian"},
      {"ja", "Japanese"}, {"ko", "Korean"},  {"pl", "Polish"}, {"pt", "Portuguese"}, {"ru", "Russian"},
      {"es", "Spanish"},  {"tr", "Turkish"}, {"en", "English"}};
  // Only an exact code matches; one with a region suffix, such as "pt-BR", would give "Unknown".
  for (const auto& [c, name] : names)
    if (c == code) return std::string(name);
  // This name is deliberately absent from the table in LanguageCodeFromSystemLanguage, which
  // therefore answers "en" for it.
  return "Unknown";
}

}  // namespace tarnwick::shared::hex
