#pragma once
// The parameters of a new world and game: size, islands, climate, players, difficulty, victory.
#include <climits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::shared::hex {

// The choices of one game together with the user's display and sound preferences.
class HexWorldParam {
 public:
  VARDO_NESTED_ENUM(WorldClimatEnum, Barren, Normal, Wet, Custom, Random)
  VARDO_NESTED_ENUM(FogOfWarEnum, Simple, Cloud, AnimatedCloud)

  // Defaults with the device's language.
  HexWorldParam();
  // withLanguage false starts from "en" (readers of saved games and network records).
  explicit HexWorldParam(bool withLanguage);

  int nbTrees = 6;
  int nbBillBoards = 1;
  int tessellationLevel = 2;
  int numExtraBigIslands = 40;
  int numBigIslands = 40;
  int numMedIslands = 40;
  int numSmallIslands = 40;
  bool isRandom = false;
  bool isIsland = true;
  FogOfWarEnum fogOfWar = FogOfWarEnum::AnimatedCloud;
  bool isResourceAnimated = false;
  bool isUnitsAnimated = true;
  int desertPercent = 10;
  int tundraPercent = 10;
  int mountainPercent = 10;
  int plainPercent = 20;
  int grassPercent = 10;
  int forestPercent = 20;
  int junglePercent = 10;
  int lakePercent = 5;
  int marshPercent = 5;
  float beachResolution = 2.0f;
  // A finer step asks for ever more cross-sections per coast edge (40 at this one).
  static constexpr float kMinBeachResolution = 0.5f;
  int resourcesAmount = 10;
  bool bumpMapping = false;
  bool shadow = true;
  bool showEnemyActions = false;
  bool useFogOfWar = true;
  bool testPerformances = false;
  float musicVolume = 0.75f;
  float soundVolume = 70.0f;  // kept as the stored files have it; the audio layer clamps to 1
  bool bTutorial = false;
  bool onlyAI = false;
  int worldWidth = 16;
  int worldHeight = 16;
  int nbAI = 7;
  bool oneClickUnitMovement = false;
  bool waterAnimated = true;
  std::map<game::ResourceTypeEnum, int> resourceRarity;
  int barbarianQuantity = 3;
  std::string playerName;
  int antiAliasing = 0;
  bool withBarbarians = true;
  game::AIDifficultyLevelEnum difficultyLevel = game::AIDifficultyLevelEnum::Normal;
  game::CivilizationAgeEnum startAge = game::CivilizationAgeEnum::Ancient;
  std::vector<game::VictoryConditionEnum> victories;
  int victoryTurns = INT_MAX;
  std::string language = "en";

  void Init(bool withLanguage);
  void InitResourceRarity();

  WorldClimatEnum worldClimat() const { return _worldClimat; }
  // Applies the climate's preset percentages, then stores it.
  void worldClimat(WorldClimatEnum value);

  // The default weights, in the order they are entered.
  static const std::vector<std::pair<game::ResourceTypeEnum, int>>& DefaultResourceRarities();
  // "pt" for "Portuguese", ...; "en" for any language without a code of its own.
  static std::string LanguageCodeFromSystemLanguage(std::string_view systemLanguage);
  // The device's language name ("French", "German", ...; "Unknown" for others).
  static std::string DeviceSystemLanguage();

 private:
  WorldClimatEnum _worldClimat = WorldClimatEnum::Normal;
};

}  // namespace tarnwick::shared::hex
