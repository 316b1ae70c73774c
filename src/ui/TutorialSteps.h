#pragma once
// The tutorial's prepared game shipped with the data, and the step list written for it.
#include <filesystem>
#include <vector>

#include "ui/TutorialHelper.h"

namespace tarnwick::shared::ui {

// The prepared game: "Tutorial/Tutorial.vardo" of the resources.
std::filesystem::path TutorialGameFile();
// Whether the game being played was loaded from the prepared tutorial game.
bool IsTutorialGame();

// The steps, in order; some are known by their place, so their order is part of the game.
std::vector<TutorialStep> TutorialGameSteps();

}  // namespace tarnwick::shared::ui
