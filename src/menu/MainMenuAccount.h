#pragma once
// The main menu's account pages: login, registration and password recovery on the web service.
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace tarnwick::shared::ui {
class UIMainMenu;
}

namespace tarnwick::vardo::menu {

// The login button and the "Connected as" label of the main page, and the three account pages.
void BuildAccountPages(shared::ui::UIMainMenu& menu, engine::GameObject& canvas);

// The two-letter country codes a new account may choose, from the resource "Countries".
const std::vector<std::string>& CountryCodes();

}  // namespace tarnwick::vardo::menu
